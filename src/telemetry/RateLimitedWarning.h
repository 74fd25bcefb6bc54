#pragma once

// Lets a repeated warning through at most once per interval for each key (a block, a message
// kind), so a peer that keeps sending bad data cannot flood the console log.
//
// Threading: used by one thread (its owner's).

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QString>

class RateLimitedWarning
{
public:
    explicit RateLimitedWarning(int intervalMsecs = 60000)
        : _intervalMsecs(intervalMsecs)
    {
        _clock.start();
    }

    void setInterval(int intervalMsecs) { _intervalMsecs = intervalMsecs; }

    // True when the warning under key may be logged now; the next one under that key waits an interval.
    bool allow(const QString& key)
    {
        const qint64 now = _clock.elapsed();
        const auto found = _lastLogged.constFind(key);
        if (found != _lastLogged.constEnd() && now - found.value() < _intervalMsecs) {
            return false;
        }
        _lastLogged.insert(key, now);
        return true;
    }

private:
    int _intervalMsecs;
    QElapsedTimer _clock;
    QHash<QString, qint64> _lastLogged;
};
