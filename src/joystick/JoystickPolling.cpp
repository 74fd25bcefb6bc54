// The polling loop of a Joystick, on its own thread: the button pass on every iteration, the axis
// pass at the axis rate, the shaping of the sticks into manual control and the button actions.

#include "Joystick.h"

#include "JoystickVehicle.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

KVX_LOGGING_CATEGORY(JoystickValuesLog, "kvx.joystick.joystickvalues")

KVX_DECLARE_LOGGING_CATEGORY(JoystickLog)

namespace {

// The button pass's period; the axis pass keeps its own deadlines between.
constexpr qint64 loopSleepNsecs = 2'000'000;
// Buttons from this index on have no saved earlier state: their presses are still handled, but
// their release queues no action.
constexpr int previousStateCount = 256;

using ActionEmitter = void (*)(Joystick*);
// One row of an action table: the action's name and the function that emits its signal on the
// given joystick.
struct DownOnlyAction {
    const char* name;
    ActionEmitter fire;
};

// True when the table names the action; it fires on the button going down only.
template <size_t N>
bool performDownOnly(const DownOnlyAction (&table)[N], const QString& action, bool buttonDown, Joystick* joystick)
{
    for (const DownOnlyAction& entry : table) {
        if (action == QLatin1String(entry.name)) {
            // A release matches as well but fires nothing; returning true for it tells the caller
            // that the action has been dealt with.
            if (buttonDown) {
                entry.fire(joystick);
            }
            return true;
        }
    }
    return false;
}

} // namespace

// Thread body: opens the device, loops until _stop is set and closes the device on this same
// thread. Nothing here wakes the sleep, so a stop is noticed at the next loop check.
void Joystick::run()
{
    openDevice();
    _clock.start();
    {
        // The interval and the bindings sit in _poll, which is read under _mutex throughout the
        // loop.
        QMutexLocker locker(&_mutex);
        _axisSchedule.start(_clock.nsecsElapsed(), _poll.axisIntervalNsecs);
        for (std::unique_ptr<ButtonBinding>& binding : _poll.bindings) {
            if (binding) {
                // Gives _decideButtonActions a starting point for elapsed(); a repeating button
                // pressed right after the start therefore waits until one interval has passed.
                binding->repeatTimer.start();
            }
        }
    }
    while (!_stop.load()) {
        // A device that is gone reads nothing and sends nothing until it is replaced.
        if (pollDevice()) {
            _buttonPass();
            if (_axisCount != 0) {
                _axisPass();
            }
        }
        // To the deadline itself: a fixed sleep would land the pass up to one sleep late every time.
        std::this_thread::sleep_for(
            std::chrono::nanoseconds(_axisSchedule.sleepFor(_clock.nsecsElapsed(), loopSleepNsecs)));
    }
    closeDevice();
}

// Maps a raw reading to -1..1, scaling each side of the centre by its own length so that an
// off-centre stick still reaches both ends. The deadband is in raw units and is subtracted, so the
// output rises from 0 at its edge without a jump. With centre 0, max 100 and deadband 20, a
// reading of 60 gives (60 - 20) / 80 = 0.5, and 20 or less gives 0. A side with no length, or one
// swallowed by the deadband, gives 0 instead of a division by zero.
float Joystick::normaliseAxis(int value, const AxisCalibration& calibration, bool withDeadband)
{
    float n = 0;
    float length = 0;
    float sign = 1;
    if (value > calibration.center) {
        n = float(value - calibration.center);
        length = float(calibration.max - calibration.center);
    } else {
        n = float(calibration.center - value);
        length = float(calibration.center - calibration.min);
        sign = -1;
    }
    float p = 0;
    if (withDeadband) {
        const float span = length - float(calibration.deadband);
        p = n > float(calibration.deadband) && span > 0 ? (n - float(calibration.deadband)) / span : 0;
    } else {
        p = length > 0 ? n / length : 0;
    }
    float result = sign * p;
    if (calibration.reversed) {
        result = -result;
    }
    return std::clamp(result, -1.0f, 1.0f);
}

float Joystick::circleCorrected(float value)
{
    // tan(asin(v)) equals v / sqrt(1 - v * v), so 0.5 becomes about 0.577 and 0.7071 becomes about
    // 1. The inner clamp keeps v away from 1, where the result would grow without limit; the outer
    // one cuts what still exceeds 1.
    constexpr float bound = 0.7853982f;
    return std::clamp(std::tan(std::asin(std::clamp(value, -bound, bound))), -1.0f, 1.0f);
}

float Joystick::exponentialShaped(float value, float exponential)
{
    // The ends stay fixed, since 1 gives 1 for any exponential, while a negative value flattens
    // the middle: with -0.5, an input of 0.5 gives 0.25 + 0.0625 = 0.3125.
    return (1 + exponential) * value - exponential * value * value * value;
}

// Turns the latest raw axis values into the four control values; the caller holds _mutex because
// _poll is read throughout. The order matters: each step expects values in -1..1, so the throttle
// moves to its final range last. With the accumulator on, a call also advances _accumulatorValue,
// so one call belongs to one send.
Joystick::ShapedAxes Joystick::_shapeAxes()
{
    const PollState& poll = _poll;
    auto axis = [this, &poll](int function, bool deadband) {
        const int index = poll.functionAxis[size_t(function)];
        // A function with no axis assigned, or with an axis this device lacks, reads as centred.
        if (index < 0 || index >= _axisCount) {
            return 0.0f;
        }
        return normaliseAxis(_axisValues[size_t(index)], poll.calibrations[size_t(index)], deadband);
    };
    ShapedAxes axes;
    axes.roll = axis(Roll, poll.deadband);
    axes.pitch = axis(Pitch, poll.deadband);
    axes.yaw = axis(Yaw, poll.deadband);
    // In FullDown mode the middle of the throttle is an ordinary setting, 0.5 after the shift
    // below, so it gets no flat zone.
    axes.throttle = axis(Throttle, poll.deadband && poll.throttleMode != FullDown);
    if (poll.accumulator) {
        // The stick sets a rate here: a deflection moves the stored value a little on each pass,
        // and a centred stick keeps it where it is. Clamping the stored value itself means that
        // reversing the stick takes effect at once after a long push against the limit.
        _accumulatorValue = std::clamp(_accumulatorValue + axes.throttle * accumulatorStep, -1.0f, 1.0f);
        axes.throttle = _accumulatorValue;
    }
    if (poll.circleCorrection) {
        axes.roll = circleCorrected(axes.roll);
        axes.pitch = circleCorrected(axes.pitch);
        axes.yaw = circleCorrected(axes.yaw);
        axes.throttle = circleCorrected(axes.throttle);
    }
    if (poll.exponential < -0.01f) {
        axes.roll = exponentialShaped(axes.roll, poll.exponential);
        axes.pitch = exponentialShaped(axes.pitch, poll.exponential);
        axes.yaw = exponentialShaped(axes.yaw, poll.exponential);
    }
    // Unless both the stick mode and the vehicle put zero at the centre, -1..1 is shifted to 0..1:
    // -1 gives 0, 0 gives 0.5 and 1 gives 1. When both do, the centre stays 0 and the lower half
    // is cut to 0, unless the vehicle supports negative thrust and the setting allows it.
    if (poll.throttleMode != CenterZero || !poll.vehicleCenterZero) {
        axes.throttle = (axes.throttle + 1) * 0.5f;
    } else if (!(poll.vehicleNegativeThrust && poll.negativeThrust)) {
        axes.throttle = std::max(axes.throttle, 0.0f);
    }
    return axes;
}

// Packs held buttons into a mask with button i at bit i, so buttons 0 and 3 give 9. States 1 and 2
// both count as held; buttons past maxButtonBits are left out.
uint16_t Joystick::_buttonBits() const
{
    uint16_t bits = 0;
    const int count = std::min(_totalButtonCount, int(maxButtonBits));
    for (int i = 0; i < count; i++) {
        if (_buttonStates[size_t(i)] != 0) {
            bits |= uint16_t(1u << i);
        }
    }
    return bits;
}

void Joystick::_axisPass()
{
    {
        QMutexLocker locker(&_mutex);
        // Taken over on each pass, so a changed axis rate takes effect while the thread runs.
        _axisSchedule.setInterval(_poll.axisIntervalNsecs);
    }
    if (!_axisSchedule.due(_clock.nsecsElapsed())) {
        return;
    }
    // Raw values are read and announced before the vehicle checks below, so listeners get them
    // during calibration and with no vehicle bound.
    for (int i = 0; i < _axisCount; i++) {
        const int value = readAxis(i);
        _axisValues[size_t(i)] = value;
        emit rawAxisValueChanged(i, value);
    }
    // Reads and clears the request in one step, so a request that arrives just afterwards is kept
    // for the next axis pass.
    if (_resetAccumulator.exchange(false)) {
        _accumulatorValue = 0;
    }
    ShapedAxes axes;
    {
        // Held while sending, so the vehicle cannot be unbound between the check and the send.
        QMutexLocker locker(&_mutex);
        // Leaving here also skips _shapeAxes, so the accumulator stands still while nothing is
        // being sent.
        if (!_poll.vehicle || !_poll.vehicleJoystickEnabled || _poll.calibrationMode || !_poll.calibrated) {
            return;
        }
        axes = _shapeAxes();
        _poll.vehicle->sendManualControl(axes.roll, axes.pitch, axes.yaw, axes.throttle, _buttonBits());
    }
    // Emitted after the lock is released, so a directly connected slot does not run while this
    // thread holds _mutex.
    emit axisValues(axes.roll, axes.pitch, axes.yaw, axes.throttle);
}

void Joystick::_updateButtonState(int index, bool pressed)
{
    // A state is 0 when up, 1 when newly pressed and 2 when pressed and already handled by
    // _decideButtonActions. Writing 1 only from 0 keeps a held button from looking like a new
    // press on the next pass.
    uint8_t& state = _buttonStates[size_t(index)];
    if (pressed && state == 0) {
        state = 1;
        emit rawButtonPressedChanged(index, true);
    } else if (!pressed && state != 0) {
        state = 0;
        emit rawButtonPressedChanged(index, false);
    }
}

// Saves the old states, reads the device, decides the actions under the lock and performs them
// after releasing it. The old states are needed to recognise a release, because _updateButtonState
// overwrites them.
void Joystick::_buttonPass()
{
    uint8_t previous[previousStateCount] = {};
    for (int i = 0; i < _buttonCount; i++) {
        if (i < previousStateCount) {
            previous[i] = _buttonStates[size_t(i)];
        }
        _updateButtonState(i, readButton(i));
    }
    for (int hat = 0; hat < _hatCount; hat++) {
        for (int direction = HatUp; direction <= HatRight; direction++) {
            // Hat directions follow the real buttons, four to a hat: with 10 buttons, direction 2
            // of hat 1 is button 10 + 4 + 2 = 16.
            const int index = _buttonCount + 4 * hat + direction;
            if (index < previousStateCount) {
                previous[index] = _buttonStates[size_t(index)];
            }
            _updateButtonState(index, readHat(hat, direction));
        }
    }
    QVarLengthArray<PendingAction, 8> pending;
    ActionContext context;
    {
        QMutexLocker locker(&_mutex);
        _decideButtonActions(previous, pending);
        if (pending.isEmpty()) {
            return;
        }
        // Copies what the actions need, so that they can emit signals without holding _mutex; the
        // vehicle pointer itself stays behind the lock.
        context.bound = _poll.vehicle != nullptr;
        context.joystickEnabled = _poll.vehicleJoystickEnabled;
        context.armed = _poll.vehicleArmed;
        context.flightModes = _poll.vehicleFlightModes;
    }
    for (const PendingAction& action : pending) {
        _performButtonAction(action.action, action.buttonDown, context);
    }
}

// Queues presses and releases for _buttonPass and moves handled presses from state 1 to 2. The
// caller holds _mutex, since the bindings may be read only under it.
void Joystick::_decideButtonActions(const uint8_t* previous, QVarLengthArray<PendingAction, 8>& pending)
{
    for (int j = 0; j < _totalButtonCount; j++) {
        uint8_t& state = _buttonStates[size_t(j)];
        ButtonBinding* const binding = _poll.bindings[size_t(j)].get();
        const bool bound = binding && !binding->action.isEmpty() && binding->action != disabledActionName();
        if (state == 0) {
            // A release is queued whether or not the press fired; actions that have no button-up
            // half ignore it.
            if (j < previousStateCount && previous[j] != 0 && bound) {
                pending.append({ binding->action, false });
            }
            continue;
        }
        if (!binding) {
            state = 2;
            continue;
        }
        if (!bound) {
            continue;
        }
        if (binding->repeat) {
            // The timer restarts when the action fires and not when the button goes down, so quick
            // tapping is held to the same rate as holding. With an interval of 100 ms, a press 40
            // ms after the last firing waits until more than 100 ms have passed.
            if (binding->repeatTimer.elapsed() > _poll.buttonIntervalMsecs) {
                binding->repeatTimer.restart();
                pending.append({ binding->action, true });
            }
            state = 2;
            continue;
        }
        if (state == 1) {
            // Buttons that share an action form a chord. If 3 and 5 have the same one, pressing 3
            // alone queues nothing, and pressing 5 while 3 is still held queues the action.
            bool allHeld = true;
            for (int other = 0; other < _totalButtonCount && allHeld; other++) {
                const ButtonBinding* const otherBinding = _poll.bindings[size_t(other)].get();
                allHeld = other == j || !otherBinding || otherBinding->action != binding->action
                    || _buttonStates[size_t(other)] != 0;
            }
            if (allHeld) {
                pending.append({ binding->action, true });
            }
            // Marked as handled even when the chord is incomplete: the button that completes it is
            // still at 1 and does the firing.
            state = 2;
        }
    }
}

// Offers the action to one group after another and stops at the first that claims it. The order
// settles name clashes: an arming action wins over a flight mode of the same name, and a flight
// mode wins over the camera, gimbal and vehicle actions.
void Joystick::_performButtonAction(const QString& action, bool buttonDown, const ActionContext& context)
{
    if (!context.bound || !context.joystickEnabled || action == disabledActionName()) {
        return;
    }
    if (_performArmingAction(action, buttonDown, context)) {
        return;
    }
    if (context.flightModes.contains(action)) {
        if (buttonDown) {
            emit setFlightMode(action);
        }
        return;
    }
    if (_performCameraOrGimbalAction(action, buttonDown) || _performVehicleAction(action, buttonDown)) {
        return;
    }
    // No group claimed the name, so a press is passed on as a possible MAVLink action. A QThread
    // object belongs to the thread that created it and not to the one it runs, so the queued call
    // leaves this loop; the lambda copies the name because the pending list is gone by then.
    if (buttonDown) {
        emit unknownAction(action);
        // The action list and the vehicle's command queue belong to the GUI thread.
        QMetaObject::invokeMethod(this, [this, action] { _sendMavlinkAction(action); }, Qt::QueuedConnection);
    }
}

// Returns true for a matching name on press and release alike, so a release is not offered to the
// later groups.
bool Joystick::_performArmingAction(const QString& action, bool buttonDown, const ActionContext& context)
{
    if (action == QLatin1String("Arm")) {
        if (buttonDown) {
            emit setArmed(true);
        }
    } else if (action == QLatin1String("Disarm")) {
        if (buttonDown) {
            emit setArmed(false);
        }
    } else if (action == QLatin1String("Toggle Arm")) {
        if (buttonDown) {
            // Uses the armed state copied at the start of this round of actions, not one changed
            // by an earlier action in it.
            emit setArmed(!context.armed);
        }
    } else if (action == QLatin1String("VTOL: Fixed Wing")) {
        if (buttonDown) {
            emit setVtolInFwdFlight(true);
        }
    } else if (action == QLatin1String("VTOL: Multi-Rotor")) {
        if (buttonDown) {
            emit setVtolInFwdFlight(false);
        }
    } else {
        return false;
    }
    return true;
}

bool Joystick::_performCameraOrGimbalAction(const QString& action, bool buttonDown)
{
    // Actions with a button-up half: the continuous zoom and the gimbal rates stop on release.
    if (action == QLatin1String("Continuous Zoom In") || action == QLatin1String("Continuous Zoom Out")) {
        // Both directions share the branch: the sign comes from the end of the name, and the stop
        // signal needs no direction.
        if (buttonDown) {
            emit startContinuousZoom(action.endsWith(QLatin1String("In")) ? 1 : -1);
        } else {
            emit stopContinuousZoom();
        }
        return true;
    }
    if (action == QLatin1String("Gimbal Up") || action == QLatin1String("Gimbal Down")) {
        if (buttonDown) {
            emit gimbalPitchStart(action.endsWith(QLatin1String("Up")) ? 1 : -1);
        } else {
            emit gimbalPitchStop();
        }
        return true;
    }
    if (action == QLatin1String("Gimbal Left") || action == QLatin1String("Gimbal Right")) {
        if (buttonDown) {
            // Left is negative and right is positive, while up is positive for the pitch above.
            emit gimbalYawStart(action.endsWith(QLatin1String("Left")) ? -1 : 1);
        } else {
            emit gimbalYawStop();
        }
        return true;
    }
    // The lambdas capture nothing, so they convert to plain function pointers, and one static
    // table serves all joysticks; the object to emit from is passed in.
    static const DownOnlyAction downOnly[] = {
        { "Step Zoom In", [](Joystick* j) { emit j->stepZoom(1); } },
        { "Step Zoom Out", [](Joystick* j) { emit j->stepZoom(-1); } },
        { "Next Video Stream", [](Joystick* j) { emit j->stepStream(1); } },
        { "Previous Video Stream", [](Joystick* j) { emit j->stepStream(-1); } },
        { "Next Camera", [](Joystick* j) { emit j->stepCamera(1); } },
        { "Previous Camera", [](Joystick* j) { emit j->stepCamera(-1); } },
        { "Trigger Camera", [](Joystick* j) { emit j->triggerCamera(); } },
        { "Start Recording Video", [](Joystick* j) { emit j->startVideoRecord(); } },
        { "Stop Recording Video", [](Joystick* j) { emit j->stopVideoRecord(); } },
        { "Toggle Recording Video", [](Joystick* j) { emit j->toggleVideoRecord(); } },
        { "Gimbal Center", [](Joystick* j) { emit j->centerGimbal(); } },
        { "Gimbal Yaw Lock", [](Joystick* j) { emit j->gimbalYawLock(true); } },
        { "Gimbal Yaw Follow", [](Joystick* j) { emit j->gimbalYawLock(false); } },
    };
    return performDownOnly(downOnly, action, buttonDown, this);
}

bool Joystick::_performVehicleAction(const QString& action, bool buttonDown)
{
    // Consulted after the camera and gimbal group has declined; a name missing here as well goes
    // on as a possible MAVLink action.
    static const DownOnlyAction downOnly[] = {
        { "Emergency Stop", [](Joystick* j) { emit j->emergencyStop(); } },
        { "Gripper Close", [](Joystick* j) { emit j->gripperAction(1); } },
        { "Gripper Open", [](Joystick* j) { emit j->gripperAction(0); } },
        { "Landing gear deploy", [](Joystick* j) { emit j->landingGearDeploy(); } },
        { "Landing gear retract", [](Joystick* j) { emit j->landingGearRetract(); } },
    };
    return performDownOnly(downOnly, action, buttonDown, this);
}
