#pragma once

// When the polling loop runs its axis pass: on a grid of deadlines one interval apart, each
// deadline a whole interval after the previous one rather than after the pass that met it, so the
// loop's own sleep and wake-up delays do not stretch every interval (with a 2 ms sleep and
// "restart after the pass", 200 Hz came out near 150 a second). A pass more than an interval late
// (a stalled thread) starts the grid anew from then instead of sending the missed ones in a burst.
// The loop sleeps until the next deadline or its button poll, whichever comes first.
//
// Times are nanoseconds of any monotonic clock the caller reads (the loop: a QElapsedTimer; tests:
// a clock of their own). Threading: the polling thread's own object.

#include <QtCore/QtGlobal>

#include <algorithm>

class JoystickAxisSchedule
{
public:
    static qint64 intervalForFrequency(float frequencyHz) { return qint64(1e9 / double(frequencyHz)); }

    // The first deadline is one interval after now.
    void start(qint64 now, qint64 intervalNsecs)
    {
        _interval = std::max<qint64>(intervalNsecs, 1);
        _deadline = now + _interval;
    }

    // A new rate counts from the deadline last met.
    void setInterval(qint64 intervalNsecs)
    {
        intervalNsecs = std::max<qint64>(intervalNsecs, 1);
        if (intervalNsecs != _interval) {
            _deadline += intervalNsecs - _interval;
            _interval = intervalNsecs;
        }
    }

    // True when the pass is due; the deadline then moves on.
    bool due(qint64 now)
    {
        if (now < _deadline) {
            return false;
        }
        _deadline += _interval;
        if (_deadline <= now) {
            _deadline = now + _interval;
        }
        return true;
    }

    // How long the loop may sleep: until the next deadline, at most the button poll's period. A
    // deadline already gone is one no pass looked at (no device, no axes): a whole period then.
    qint64 sleepFor(qint64 now, qint64 pollNsecs) const
    {
        const qint64 remaining = _deadline - now;
        return remaining > 0 ? std::min(remaining, pollNsecs) : pollNsecs;
    }

    qint64 deadline() const { return _deadline; }
    qint64 interval() const { return _interval; }

private:
    qint64 _interval = 40'000'000;
    qint64 _deadline = 0;
};
