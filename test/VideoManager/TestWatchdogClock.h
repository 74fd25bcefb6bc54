#pragma once

// The receiver's watchdog clock for tests: whole "seconds" that last a real second until the test
// shortens them (setSecondMs), so a stream can start at its own pace and then be watched in
// milliseconds. Thread-safe: the receiver reads it on its worker and streaming threads.

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>

class TestWatchdogClock
{
public:
    TestWatchdogClock() { _timer.start(); }

    qint64 now() const
    {
        QMutexLocker lock(&_mutex);
        return _baseSeconds + (_timer.elapsed() - _baseMs) / _secondMs;
    }

    void setSecondMs(qint64 milliseconds)
    {
        const qint64 current = now();
        QMutexLocker lock(&_mutex);
        _baseSeconds = current;
        _baseMs = _timer.elapsed();
        _secondMs = milliseconds;
    }

private:
    mutable QMutex _mutex;
    QElapsedTimer _timer;
    qint64 _baseSeconds = 1000; // never 0, which the receiver reads as "no frame yet"
    qint64 _baseMs = 0;
    qint64 _secondMs = 1000;
};
