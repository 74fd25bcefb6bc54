#pragma once

// A driver's callback and clocks in virtual time: the driver reads what the receiver model sent
// (in chunks of at most chunkSize, so frames arrive split), a read that finds nothing moves the
// clock on by its time-out, and every result the driver reports is recorded. A configure that
// waits seconds on a silent receiver thus takes microseconds, and the order of events is exact.
//
// Threading: the test's thread only.

#include "GPSDriverClock.h"
#include "GPSDriverTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <deque>
#include <functional>

class ReceiverModel;

class VirtualLine : public GPSDriverClock
{
public:
    explicit VirtualLine(ReceiverModel& model);

    static int callback(GPSCallbackKind kind, void* data, int data1, void* user);

    uint64_t steadyMicros() const override { return _nowMicros; }
    uint64_t wallMicros() const override { return uint64_t(int64_t(wallStartMicros + _nowMicros) + _wallStepMicros); }
    // Moves the wall clock only, as a time step of the system would.
    void stepWallClock(int64_t micros) { _wallStepMicros += micros; }
    uint64_t nowMs() const { return _nowMicros / 1000; }

    // Receiver output that arrives afterMs from now, at the receiver's current rate.
    void inject(const QByteArray& bytes, uint32_t afterMs = 0);
    // From now on every read fails, as when the port is gone or the host stops the driver.
    void closePort() { _closed = true; }
    bool idle() const { return _pending.empty(); }

    uint32_t hostBaud = 9600;
    int chunkSize = 64;
    int readLimit = 200000; // a driver that loops without end fails its test instead of hanging
    uint64_t wallStartMicros = 1765000000ull * 1000000ull;
    // Called before every read with the read count; lets a test act at a chosen moment.
    std::function<void(int)> beforeRead;

    QList<uint32_t> baudChanges;
    QList<QByteArray> rtcmFrames;
    QList<SurveyInStatus> surveyIn;
    QList<GPSClockTime> clocks;
    int relativePositions = 0;
    int reads = 0;
    bool runaway = false;

private:
    struct Pending {
        uint64_t atMicros;
        QByteArray bytes;
        uint32_t baud;
    };

    int _read(uint8_t* buffer, int size);
    int _write(const uint8_t* data, int count);

    ReceiverModel& _model;
    std::deque<Pending> _pending;
    uint64_t _nowMicros = 1000000;
    int64_t _wallStepMicros = 0;
    bool _closed = false;
};
