/*
 * A small state machine that moves on with each onIntervalAck. A public request only records what
 * is wanted and starts the machine if it is idle. Each run first empties _restoreStack in
 * RateRestoring and only then works through _applyList in RateApplying, so two sets are never
 * raised together.
 */
#include "StreamRateConfig.h"

#include <utility>

namespace {

constexpr int attitudeQuaternion = 31; // ATTITUDE_QUATERNION
constexpr int localPositionNed = 32; // LOCAL_POSITION_NED
constexpr int navControllerOutput = 62; // NAV_CONTROLLER_OUTPUT
constexpr int vfrHud = 74; // VFR_HUD
constexpr int attitudeTarget = 83; // ATTITUDE_TARGET
constexpr int positionTargetLocalNed = 85; // POSITION_TARGET_LOCAL_NED

} // namespace

StreamRateConfig::StreamRateConfig(Setter setter)
    : _setter(std::move(setter))
{
}

void StreamRateConfig::restoreDefaults()
{
    // There is one slot for a pending request, so this also replaces a raise that has not begun
    // yet.
    _pendingAction = RateActionRestore;
    if (_state == RateIdle) {
        _state = RateRestoring;
        _restoreNext();
    }
}

void StreamRateConfig::setHighRateRateAndAttitude()
{
    _requestHighRate(attitudeQuaternion, attitudeTarget);
}

void StreamRateConfig::setHighRateVelocityAndPosition()
{
    _requestHighRate(localPositionNed, positionTargetLocalNed);
}

void StreamRateConfig::setHighRateAltitudeAirspeed()
{
    _requestHighRate(navControllerOutput, vfrHud);
}

void StreamRateConfig::_requestHighRate(int firstMessageId, int secondMessageId)
{
    // Applied from the back: the second message goes first.
    _nextApplyList = { { firstMessageId, highRateIntervalUs }, { secondMessageId, highRateIntervalUs } };
    _pendingAction = RateActionApply;
    if (_state == RateIdle) {
        _state = RateRestoring;
        _restoreNext();
    }
}

void StreamRateConfig::onIntervalAck()
{
    if (_state == RateRestoring) {
        _restoreNext();
    } else if (_state == RateApplying) {
        _applyNext();
    }
}

// The state is brought up to date before the setter runs: its outcome may come back at once (a
// refused command), re-entering onIntervalAck.
void StreamRateConfig::_restoreNext()
{
    if (!_restoreStack.isEmpty()) {
        const int messageId = _restoreStack.takeLast();
        // In MAV_CMD_SET_MESSAGE_INTERVAL an interval of 0 asks for the default rate.
        _setter(messageId, 0);
        return;
    }
    if (_pendingAction == RateActionApply) {
        _state = RateApplying;
        _applyList = std::exchange(_nextApplyList, {});
        _pendingAction = RateActionNone;
        _applyNext();
        return;
    }
    _pendingAction = RateActionNone;
    _state = RateIdle;
}

void StreamRateConfig::_applyNext()
{
    // A newer request ends this set early: with 83 raised and 31 still to come, 31 is dropped and
    // 83 is restored first.
    if (_pendingAction != RateActionNone) {
        _applyList.clear();
        _state = RateRestoring;
        _restoreNext();
        return;
    }
    if (_applyList.isEmpty()) {
        _state = RateIdle;
        return;
    }
    const QPair<int, int> next = _applyList.takeLast();
    // Noted before the outcome is known, so a raise whose acknowledgement was lost is undone as
    // well.
    _restoreStack.append(next.first);
    _setter(next.first, next.second);
}
