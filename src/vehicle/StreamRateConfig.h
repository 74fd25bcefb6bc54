#pragma once

// The PID-tuning rates of one vehicle: raises a set of two messages to 100 Hz and later puts every
// raised message back to its default rate, one MAV_CMD_SET_MESSAGE_INTERVAL at a time. Each step
// waits for the outcome of the previous command, whatever it was (accepted, refused or never
// answered), so a lost acknowledgement never leaves a rate raised or the sequence stuck. A request
// made while a sequence runs is remembered, and only the most recent one is applied: earlier raises
// are undone first.
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QPair>

#include <functional>

class StreamRateConfig
{
public:
    enum State { RateIdle = 0, RateRestoring = 1, RateApplying = 2 };
    enum PendingAction { RateActionNone = 0, RateActionRestore = 1, RateActionApply = 2 };

    // Sends the interval command for (message id, interval in microseconds); the owner calls
    // onIntervalAck once with its outcome.
    using Setter = std::function<void(int messageId, int intervalUs)>;

    explicit StreamRateConfig(Setter setter);

    void restoreDefaults();
    void setHighRateRateAndAttitude();
    void setHighRateVelocityAndPosition();
    void setHighRateAltitudeAirspeed();
    // The outcome of the last interval command arrived.
    void onIntervalAck();

    State state() const { return _state; }
    PendingAction pendingAction() const { return _pendingAction; }
    const QList<int>& restoreStack() const { return _restoreStack; }

    static constexpr int highRateIntervalUs = 10000; // 100 Hz

private:
    using IntervalList = QList<QPair<int, int>>; // (message id, interval µs)

    void _requestHighRate(int firstMessageId, int secondMessageId);
    void _restoreNext();
    void _applyNext();

    State _state = RateIdle;
    PendingAction _pendingAction = RateActionNone;
    IntervalList _applyList;
    IntervalList _nextApplyList;
    QList<int> _restoreStack;
    Setter _setter;
};
