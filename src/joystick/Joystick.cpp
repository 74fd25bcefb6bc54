// The GUI-thread side of a Joystick: construction, properties, binding to a vehicle, the
// assignable actions and the button bindings. The polling loop is in JoystickPolling.cpp, the
// settings in JoystickSettings.cpp.

#include "Joystick.h"

#include "AssignableButtonAction.h"
#include "JoystickVehicle.h"
#include "KVXCorePlugin.h"
#include "KVXLoggingCategory.h"
#include "MavlinkAction.h"
#include "MavlinkActionManager.h"
#include "MavlinkActionsSettings.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleJoystickAdapter.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QSettings>

#include <algorithm>
#include <cmath>

// Edits made on the GUI thread reach the polling thread through _poll: a setter checks its input,
// writes the field under _mutex, lets the lock go, and then saves and signals where that applies.
// Binding to a vehicle connects its signals, copies its state into the same struct and sees that
// the loop runs; unbinding reverses this and asks the loop to stop. Two atomic flags carry
// requests the other way round the lock, one to end the loop and one to restart the throttle
// accumulator. The transmitter mode is process-wide, so a change of mode permutes the
// function-to-axis table from the old mode to the new one before the mode itself is replaced.
KVX_LOGGING_CATEGORY(JoystickLog, "kvx.joystick.joystick")

namespace {

// Function at each stick slot, per transmitter mode 1 to 4. Each row is its own inverse.
constexpr int modeTable[4][Joystick::FunctionCount] = {
    { Joystick::Yaw, Joystick::Pitch, Joystick::Roll, Joystick::Throttle, Joystick::GimbalPitch, Joystick::GimbalYaw },
    { Joystick::Yaw, Joystick::Throttle, Joystick::Roll, Joystick::Pitch, Joystick::GimbalPitch, Joystick::GimbalYaw },
    { Joystick::Roll, Joystick::Pitch, Joystick::Yaw, Joystick::Throttle, Joystick::GimbalPitch, Joystick::GimbalYaw },
    { Joystick::Roll, Joystick::Throttle, Joystick::Yaw, Joystick::Pitch, Joystick::GimbalPitch, Joystick::GimbalYaw },
};

// Shared by every joystick; GUI thread only.
int processTransmitterMode = 2;

// Null when there is no vehicle manager yet, so a joystick can be constructed before or without
// one.
JoystickVehicle* activeJoystickVehicle()
{
    MultiVehicleManager* const vehicles = MultiVehicleManager::instance();
    return vehicles ? VehicleJoystickAdapter::forVehicle(vehicles->activeVehicle()) : nullptr;
}

} // namespace

// Negative counts from a device are taken as zero before any container is sized. Each hat adds
// four buttons after the real ones: 10 buttons and 1 hat give 14, with the hat's directions at 10
// to 13. The derived counts read members initialised before them, so the declaration order in the
// class matters.
Joystick::Joystick(const QString& name, int axisCount, int buttonCount, int hatCount, QObject* parent)
    : QThread(parent)
    , _name(name)
    , _axisCount(std::max(axisCount, 0))
    , _buttonCount(std::max(buttonCount, 0))
    , _hatCount(std::max(hatCount, 0))
    , _hatButtonCount(4 * _hatCount)
    , _totalButtonCount(_buttonCount + _hatButtonCount)
    , _axisValues(size_t(_axisCount), 0)
    , _buttonStates(size_t(_totalButtonCount), 0)
{
    _poll.calibrations.resize(size_t(_axisCount));
    // A null binding means the button has no action, so every button starts unassigned.
    _poll.bindings.resize(size_t(_totalButtonCount));
    Fact* const actionsFile = SettingsManager::instance()
        ? SettingsManager::instance()->mavlinkActionsSettings()->joystickActionsFile()
        : nullptr;
    _actionManager = new MavlinkActionManager(actionsFile, this);
    _assignableActions = new QmlObjectListModel(this);

    JoystickVehicle* const vehicle = activeJoystickVehicle();
    // Needs both the action manager and the list model, so it comes after the two are created.
    rebuildAssignableActions(vehicle);
    selectTransmitterModeKey(vehicle);
    restoreSettings();

    // Connected last, so that the slots find the lists, the key and the restored settings already
    // in place.
    if (MultiVehicleManager* const vehicles = MultiVehicleManager::instance()) {
        connect(vehicles, &MultiVehicleManager::activeVehicleChanged, this, &Joystick::_activeVehicleChanged);
        connect(vehicles->vehicles(), &QmlObjectListModel::countChanged, this, &Joystick::_vehicleCountChanged);
    }
}

Joystick::~Joystick()
{
    if (!_stop.load()) {
        qCWarning(JoystickLog) << "thread still running!";
    }
    // A running QThread must not be destroyed: the loop ends within one pass once asked.
    _stop = true;
    wait();
}

// The mode counts from 1 and the table from 0: mode 2, slot 1 reads modeTable[1][1], Throttle.
// Neither argument is checked here, so callers must pass a mode of 1 to 4 and a slot below
// FunctionCount.
int Joystick::functionAtSlot(int mode, int slot)
{
    return modeTable[mode - 1][slot];
}

// Keeps each axis at its physical stick slot and changes the function found there. From mode 2 to
// mode 1 with Throttle on axis 1 and Pitch on axis 3, slot 1 gives result[Pitch] = table[Throttle]
// = 1 and slot 3 gives result[Throttle] = table[Pitch] = 3. Every row of modeTable names each
// function once, so every entry of the result is written, and equal modes return the table
// unchanged.
std::array<int, Joystick::FunctionCount> Joystick::remapFunctionAxes(
    int fromMode, int toMode, const std::array<int, FunctionCount>& table)
{
    std::array<int, FunctionCount> result {};
    for (int slot = 0; slot < FunctionCount; slot++) {
        result[size_t(functionAtSlot(toMode, slot))] = table[size_t(functionAtSlot(fromMode, slot))];
    }
    return result;
}

int Joystick::transmitterMode()
{
    return processTransmitterMode;
}

void Joystick::_setProcessTransmitterMode(int mode)
{
    processTransmitterMode = mode;
}

void Joystick::setAccumulator(bool accumulator)
{
    if (accumulator == _poll.accumulator) {
        return;
    }
    {
        // The lock covers the write alone. QMutex is not recursive, so a slot that reacts to the
        // signal below by calling another setter would deadlock if the lock were still held.
        QMutexLocker locker(&_mutex);
        _poll.accumulator = accumulator;
    }
    // The accumulated value belongs to the polling thread, so it is not touched here; the flag
    // asks that thread to reset it.
    _resetAccumulator = true;
    storeSettings();
    emit accumulatorChanged(accumulator);
}

void Joystick::setCalibrated(bool calibrated)
{
    {
        QMutexLocker locker(&_mutex);
        _poll.calibrated = calibrated;
    }
    // Sent even when the flag has not changed, unlike the signals of the option setters.
    emit calibratedChanged(calibrated);
}

void Joystick::setCircleCorrection(bool circleCorrection)
{
    if (circleCorrection == _poll.circleCorrection) {
        return;
    }
    {
        QMutexLocker locker(&_mutex);
        _poll.circleCorrection = circleCorrection;
    }
    storeSettings();
    emit circleCorrectionChanged(circleCorrection);
}

void Joystick::setNegativeThrust(bool negativeThrust)
{
    if (negativeThrust == _poll.negativeThrust) {
        return;
    }
    {
        QMutexLocker locker(&_mutex);
        _poll.negativeThrust = negativeThrust;
    }
    storeSettings();
    emit negativeThrustChanged(negativeThrust);
}

void Joystick::setAxisFrequencyHz(float frequency)
{
    // NaN needs its own case: std::clamp would let it through, since every comparison with it is
    // false, and the equality test below would never match. Other values are held to the limits,
    // so 500 becomes 200.
    frequency = std::isnan(frequency) ? 25.0f : std::clamp(frequency, minAxisFrequency, maxAxisFrequency);
    if (frequency == _axisFrequencyHz) {
        return;
    }
    // The frequency is kept for the property; the polling thread is given only the interval
    // derived from it.
    _axisFrequencyHz = frequency;
    {
        QMutexLocker locker(&_mutex);
        _poll.axisIntervalNsecs = JoystickAxisSchedule::intervalForFrequency(frequency);
    }
    storeSettings();
    emit axisFrequencyHzChanged();
}

void Joystick::setButtonFrequencyHz(float frequency)
{
    // The lower limit also keeps the division below away from zero.
    frequency = std::isnan(frequency) ? 5.0f : std::clamp(frequency, minButtonFrequency, maxButtonFrequency);
    if (frequency == _buttonFrequencyHz) {
        return;
    }
    _buttonFrequencyHz = frequency;
    {
        QMutexLocker locker(&_mutex);
        // Whole milliseconds, rounded down: 5 Hz gives 200, 30 Hz gives 33, and the limits of 0.25
        // and 50 Hz give 4000 and 20.
        _poll.buttonIntervalMsecs = int(1000.0f / frequency);
    }
    storeSettings();
    emit buttonFrequencyHzChanged();
}

void Joystick::setExponential(float exponential)
{
    if (exponential == _poll.exponential) {
        return;
    }
    {
        QMutexLocker locker(&_mutex);
        _poll.exponential = exponential;
    }
    storeSettings();
    emit exponentialChanged(exponential);
}

void Joystick::setThrottleMode(int mode)
{
    if (mode != CenterZero && mode != FullDown) {
        qCWarning(JoystickLog) << "Invalid throttle mode" << mode;
        return;
    }
    if (mode == _poll.throttleMode) {
        return;
    }
    {
        QMutexLocker locker(&_mutex);
        _poll.throttleMode = mode;
    }
    // Choosing FullDown also switches the accumulator off, with its own signal so that the
    // property's readers follow. Going back to CenterZero does not switch it on again.
    if (mode == FullDown && _poll.accumulator) {
        {
            QMutexLocker locker(&_mutex);
            _poll.accumulator = false;
        }
        storeSettings();
        emit accumulatorChanged(false);
    }
    storeSettings();
    emit throttleModeChanged(mode);
}

// The position in the list is the button index, so unassigned buttons get the disabled name
// instead of being left out.
QStringList Joystick::buttonActions() const
{
    QStringList actions;
    actions.reserve(_totalButtonCount);
    for (const std::unique_ptr<ButtonBinding>& binding : _poll.bindings) {
        actions.append(binding ? binding->action : disabledActionName());
    }
    return actions;
}

// The range includes the hat directions, which are numbered after the real buttons.
bool Joystick::_validButton(int button) const
{
    if (button < 0 || button >= _totalButtonCount) {
        qCWarning(JoystickLog) << "Invalid button index" << button;
        return false;
    }
    return true;
}

bool Joystick::_validAxis(int axis) const
{
    return axis >= 0 && axis < _axisCount;
}

void Joystick::_warnInvalidAxis(int axis) const
{
    qCWarning(JoystickLog) << "Invalid axis index" << axis;
}

// A linear search in which the first entry with the name wins. The found flag separates an action
// that cannot repeat from one that is not listed at present, such as a flight mode while no
// vehicle supplies it.
bool Joystick::_actionCanRepeat(const QString& action, bool* found) const
{
    for (int i = 0; i < _assignableActions->count(); i++) {
        auto* const assignable = _assignableActions->objectAt<AssignableButtonAction*>(i);
        if (assignable && assignable->action() == action) {
            *found = true;
            return assignable->canRepeat();
        }
    }
    *found = false;
    return false;
}

// The binding changes under _mutex because the polling thread may be reading it, and the signal
// goes out once the lock has been released. The action is not checked against the assignable list,
// so a name that is not offered at present can still be bound.
void Joystick::setButtonAction(int button, const QString& action)
{
    if (!_validButton(button)) {
        return;
    }
    QSettings settings;
    settings.beginGroup(_settingsGroup());
    const QString nameKey = QStringLiteral("ButtonActionName%1").arg(button);
    const QString repeatKey = QStringLiteral("ButtonActionRepeat%1").arg(button);
    // An empty name and "No Action" both unassign the button. Both stored keys go as well, so
    // neither the old action nor its repeat flag stays behind in the settings.
    if (action.isEmpty() || action == disabledActionName()) {
        {
            QMutexLocker locker(&_mutex);
            _poll.bindings[size_t(button)].reset();
        }
        settings.remove(nameKey);
        settings.remove(repeatKey);
    } else {
        // Held to the end of this branch, since the reference into the bindings is used until the
        // settings are written.
        QMutexLocker locker(&_mutex);
        std::unique_ptr<ButtonBinding>& binding = _poll.bindings[size_t(button)];
        // A button that already has an action keeps its repeat flag unless the new action is known
        // not to repeat. With repeat on, going from "Step Zoom In" to "Step Zoom Out" leaves it
        // on, while going to "Arm" clears it; an unlisted action leaves it as it was.
        if (binding) {
            bool found = false;
            const bool canRepeat = _actionCanRepeat(action, &found);
            binding->action = action;
            if (found && !canRepeat) {
                binding->repeat = false;
            }
        } else {
            binding = std::make_unique<ButtonBinding>();
            binding->action = action;
            // Started at once because the elapsed time of a QElapsedTimer that was never started
            // is undefined.
            binding->repeatTimer.start();
        }
        settings.setValue(nameKey, binding->action);
        settings.setValue(repeatKey, binding->repeat);
    }
    emit buttonActionsChanged();
}

QString Joystick::getButtonAction(int button) const
{
    if (!_validButton(button)) {
        return disabledActionName();
    }
    const std::unique_ptr<ButtonBinding>& binding = _poll.bindings[size_t(button)];
    return binding ? binding->action : disabledActionName();
}

// The repeat flag lives in the binding, so a button without an action has nowhere to keep it and
// the call does nothing. The index test must come first, as it guards the array access after it.
void Joystick::setButtonRepeat(int button, bool repeat)
{
    if (!_validButton(button) || !_poll.bindings[size_t(button)]) {
        return;
    }
    {
        QMutexLocker locker(&_mutex);
        ButtonBinding& binding = *_poll.bindings[size_t(button)];
        binding.repeat = repeat;
        // Restarted so that the repeat interval counts from this change and not from an earlier
        // press.
        binding.repeatTimer.start();
    }
    QSettings settings;
    settings.beginGroup(_settingsGroup());
    settings.setValue(QStringLiteral("ButtonActionRepeat%1").arg(button), repeat);
}

bool Joystick::getButtonRepeat(int button) const
{
    if (!_validButton(button)) {
        return false;
    }
    const std::unique_ptr<ButtonBinding>& binding = _poll.bindings[size_t(button)];
    return binding && binding->repeat;
}

// Copies the vehicle's state in one locked step, so a pass never sees the armed state of one
// moment with the flight modes of another. Without a vehicle the flags are false and the list is
// empty. The vehicle's getters run while _mutex is held, so they must not lead back into code that
// locks it.
void Joystick::_publishVehicleState()
{
    QMutexLocker locker(&_mutex);
    JoystickVehicle* const vehicle = _poll.vehicle;
    _poll.vehicleJoystickEnabled = vehicle && vehicle->joystickEnabled();
    _poll.vehicleArmed = vehicle && vehicle->armed();
    _poll.vehicleCenterZero = vehicle && vehicle->supportsThrottleModeCenterZero();
    _poll.vehicleNegativeThrust = vehicle && vehicle->supportsNegativeThrust();
    _poll.vehicleFlightModes = vehicle ? vehicle->flightModes() : QStringList();
}

void Joystick::_disconnectVehicle()
{
    // Only the handles recorded by _connectVehicle() are cut, which leaves other listeners'
    // connections alone. std::as_const keeps the loop from detaching the shared list.
    for (const QMetaObject::Connection& connection : std::as_const(_vehicleConnections)) {
        disconnect(connection);
    }
    _vehicleConnections.clear();
}

// Connects in two groups. The first tracks the vehicle's end and its state and is made for any
// bound vehicle; the second carries the actions and is made only if the joystick switch is on at
// this moment. A later change of the switch republishes state but adds no action connections, so
// those come with a bind made while it is on. Every handle must be added to _vehicleConnections,
// or it would outlive the binding and be doubled by the next one.
void Joystick::_connectVehicle(JoystickVehicle* vehicle)
{
    _vehicleConnections << connect(vehicle, &JoystickVehicle::vehicleGoing, this, [this, vehicle] { vehicleGone(vehicle); });
    // State the polling thread reads: republished on every change.
    _vehicleConnections << connect(vehicle, &JoystickVehicle::joystickEnabledChanged, this, [this](bool enabled) {
        if (enabled) {
            // Requested before the state is published, so a pass that sees the switch on can also
            // see the request to reset.
            _resetAccumulator = true;
        }
        _publishVehicleState();
    });
    _vehicleConnections << connect(vehicle, &JoystickVehicle::armedChanged, this, &Joystick::_publishVehicleState);
    _vehicleConnections << connect(
        vehicle, &JoystickVehicle::flightModesChanged, this, &Joystick::_publishVehicleState);
    if (!vehicle->joystickEnabled()) {
        return;
    }
    _vehicleConnections << connect(this, &Joystick::setArmed, vehicle, &JoystickVehicle::setArmed);
    _vehicleConnections << connect(
        this, &Joystick::setVtolInFwdFlight, vehicle, &JoystickVehicle::setVtolInFwdFlight);
    _vehicleConnections << connect(this, &Joystick::setFlightMode, vehicle, &JoystickVehicle::setFlightMode);
    _vehicleConnections << connect(this, &Joystick::gimbalYawLock, vehicle, &JoystickVehicle::gimbalYawLock);
    _vehicleConnections << connect(this, &Joystick::centerGimbal, vehicle, &JoystickVehicle::centerGimbal);
    _vehicleConnections << connect(this, &Joystick::gimbalPitchStart, vehicle, &JoystickVehicle::gimbalPitchStart);
    _vehicleConnections << connect(this, &Joystick::gimbalYawStart, vehicle, &JoystickVehicle::gimbalYawStart);
    _vehicleConnections << connect(this, &Joystick::gimbalPitchStop, vehicle, &JoystickVehicle::gimbalPitchStop);
    _vehicleConnections << connect(this, &Joystick::gimbalYawStop, vehicle, &JoystickVehicle::gimbalYawStop);
    _vehicleConnections << connect(this, &Joystick::emergencyStop, vehicle, &JoystickVehicle::emergencyStop);
    _vehicleConnections << connect(this, &Joystick::gripperAction, vehicle, &JoystickVehicle::sendGripperAction);
    _vehicleConnections << connect(
        this, &Joystick::landingGearDeploy, vehicle, &JoystickVehicle::landingGearDeploy);
    _vehicleConnections << connect(
        this, &Joystick::landingGearRetract, vehicle, &JoystickVehicle::landingGearRetract);
    _vehicleConnections << connect(
        vehicle, &JoystickVehicle::flightModesChanged, this, &Joystick::_flightModesChanged);
}

// Makes the vehicle the bound one and sees to it that the loop runs. A null vehicle skips the
// first part and leaves an existing binding as it is; unbindVehicle() is what removes one. The old
// connections are cut first, so the former vehicle's signals no longer arrive while the new one is
// set up.
void Joystick::bindToVehicle(JoystickVehicle* vehicle)
{
    if (vehicle) {
        _disconnectVehicle();
        {
            QMutexLocker locker(&_mutex);
            _poll.vehicle = vehicle;
        }
        // A device with axes that is not calibrated may not steer, so the vehicle's joystick
        // switch is turned off. A device with no axes has nothing to calibrate and is let through.
        // This must precede _connectVehicle(), which reads the switch to decide whether to connect
        // the actions.
        if (_axisCount != 0 && !_poll.calibrated) {
            vehicle->setJoystickEnabled(false);
        }
        emit calibratedChanged(_poll.calibrated);
        rebuildAssignableActions(vehicle);
        if (vehicle->joystickEnabled()) {
            // Polling now serves the vehicle as well, so the end of a calibration must not stop
            // it.
            _pollingStartedForCalibration = false;
        }
        _connectVehicle(vehicle);
        _publishVehicleState();
        _resetAccumulator = true;
    }
    // Three cases: an idle thread is started, one that has been asked to stop is started again
    // when it finishes, and one in normal running just carries on. _stop is cleared before
    // start(), or the new loop would meet the old request.
    if (!isRunning()) {
        _stop = false;
        start();
    } else if (_stop.load()) {
        // The loop is ending: poll again once it has.
        connect(
            this, &QThread::finished, this,
            [this] {
                // Two binds during the same shutdown leave two of these handlers; the first
                // restarts the thread and this test makes the second do nothing.
                if (!isRunning()) {
                    _stop = false;
                    start();
                }
            },
            Qt::SingleShotConnection);
    }
}

// Asks the loop to stop but does not wait for it, so the thread may still run for a moment after
// the return. bindToVehicle() handles a new bind in that interval, and stopAndWait() is the
// blocking form.
void Joystick::unbindVehicle()
{
    _disconnectVehicle();
    {
        QMutexLocker locker(&_mutex);
        _poll.vehicle = nullptr;
    }
    _publishVehicleState();
    if (isRunning()) {
        _stop = true;
    }
}

// The comparison keeps a late notice from a former vehicle from dropping the present one. Taking
// _mutex waits for a pass that is using the vehicle, so once this returns the polling thread no
// longer holds the pointer. Unlike unbindVehicle(), it leaves the loop running.
void Joystick::vehicleGone(JoystickVehicle* vehicle)
{
    if (vehicle && _poll.vehicle == vehicle) {
        _disconnectVehicle();
        {
            QMutexLocker locker(&_mutex);
            _poll.vehicle = nullptr;
        }
        _publishVehicleState();
    }
}

// Blocks the calling thread until the loop has ended. It must not be called with _mutex held,
// since a pass waiting for that lock could then never finish.
void Joystick::stopAndWait()
{
    _stop = true;
    wait();
}

void Joystick::setCalibrating(bool calibrating)
{
    {
        QMutexLocker locker(&_mutex);
        _poll.calibrationMode = calibrating;
    }
    if (calibrating && !isRunning()) {
        // Remembers that polling began only for the calibration, so that its end stops it again; a
        // loop that was already running is left alone at both ends. The flag is set before the
        // bind because bindToVehicle() clears it when the vehicle has its joystick switch on.
        _pollingStartedForCalibration = true;
        bindToVehicle(activeJoystickVehicle());
    } else if (!calibrating) {
        // Stick movements made while calibrating should not carry over into the accumulated
        // throttle.
        _resetAccumulator = true;
        if (_pollingStartedForCalibration) {
            _pollingStartedForCalibration = false;
            unbindVehicle();
        }
    }
}

// Returns a copy; an invalid axis gets the default calibration, full range with the centre at 0.
AxisCalibration Joystick::calibration(int axis) const
{
    if (!_validAxis(axis)) {
        _warnInvalidAxis(axis);
        return {};
    }
    return _poll.calibrations[size_t(axis)];
}

bool Joystick::storeAxisCalibration(int axis, const AxisCalibration& calibration)
{
    if (!_validAxis(axis)) {
        _warnInvalidAxis(axis);
        return false;
    }
    // Checked before anything is written, so the polling thread never divides by an empty or
    // negative range. With the centre at 0 and a deadband of 1000, a min of -500 is refused
    // because 500 - 1000 is below zero, while a min of 0 is accepted as an empty half if max is
    // 32767.
    if (!calibration.usable()) {
        qCWarning(JoystickLog) << "Unusable axis calibration refused, axis" << axis << "min" << calibration.min
                               << "center" << calibration.center << "max" << calibration.max << "deadband"
                               << calibration.deadband;
        return false;
    }
    {
        QMutexLocker locker(&_mutex);
        _poll.calibrations[size_t(axis)] = calibration;
    }
    storeSettings();
    return true;
}

// Returns the index of the axis that drives the function, or -1 for a function outside 0 to 5.
int Joystick::functionAxis(int function) const
{
    if (function < 0 || function >= FunctionCount) {
        qCWarning(JoystickLog) << "Invalid function" << function;
        return -1;
    }
    return _poll.functionAxis[size_t(function)];
}

// Other functions are left as they are, so two functions can share an axis until one of them is
// reassigned.
void Joystick::assignFunctionAxis(int function, int axis)
{
    if (function < 0 || function >= FunctionCount) {
        qCWarning(JoystickLog) << "Invalid function" << function;
        return;
    }
    if (!_validAxis(axis)) {
        _warnInvalidAxis(axis);
        return;
    }
    {
        QMutexLocker locker(&_mutex);
        _poll.functionAxis[size_t(function)] = axis;
    }
    storeSettings();
}

void Joystick::_remapFunctionTable(int fromMode, int toMode)
{
    // Reading the old table and writing the new one under a single lock keeps a pass from using a
    // half-changed mapping. The result is built in a separate array, so overwriting the source at
    // the end is harmless.
    QMutexLocker locker(&_mutex);
    _poll.functionAxis = remapFunctionAxes(fromMode, toMode, _poll.functionAxis);
}

void Joystick::setTransmitterMode(int mode)
{
    if (mode < 1 || mode > 4) {
        qCWarning(JoystickLog) << "Invalid mode:" << mode;
        return;
    }
    // Must run while processTransmitterMode still holds the old mode; with the order reversed,
    // both modes would be equal and the table would not change.
    _remapFunctionTable(processTransmitterMode, mode);
    processTransmitterMode = mode;
    storeSettings();
}

void Joystick::setDeadbandEnabled(bool enabled)
{
    if (enabled == _poll.deadband) {
        return;
    }
    {
        QMutexLocker locker(&_mutex);
        _poll.deadband = enabled;
    }
    storeSettings();
}

// Builds the list afresh, since the flight modes depend on the vehicle; without one they are left
// out. The names are also what setButtonAction() saves, so rewording one here would leave stored
// bindings with the old text.
void Joystick::rebuildAssignableActions(JoystickVehicle* vehicle)
{
    _assignableActions->clearAndDeleteContents();
    _assignableActionTitles.clear();
    // Appends to the model and the titles together, so an index means the same action in both.
    auto add = [this](const QString& action, bool canRepeat = false) {
        _assignableActions->append(new AssignableButtonAction(action, canRepeat, _assignableActions));
        _assignableActionTitles.append(action);
    };
    // The first entry must stay equal to disabledActionName(), which is how setButtonAction()
    // recognises a request to unassign.
    for (const char* action : { "No Action", "Arm", "Disarm", "Toggle Arm" }) {
        add(QString::fromLatin1(action));
    }
    if (vehicle) {
        for (const QString& mode : vehicle->flightModes()) {
            add(mode);
        }
    }
    for (const char* action : { "VTOL: Fixed Wing", "VTOL: Multi-Rotor" }) {
        add(QString::fromLatin1(action));
    }
    // The built-in actions that may repeat while held; the other built-in ones take the default of
    // false.
    for (const char* action : { "Continuous Zoom In", "Continuous Zoom Out", "Step Zoom In", "Step Zoom Out" }) {
        add(QString::fromLatin1(action), true);
    }
    for (const char* action : { "Next Video Stream", "Previous Video Stream", "Next Camera", "Previous Camera",
             "Trigger Camera", "Start Recording Video", "Stop Recording Video", "Toggle Recording Video",
             "Gimbal Down", "Gimbal Up", "Gimbal Left", "Gimbal Right", "Gimbal Center", "Gimbal Yaw Lock",
             "Gimbal Yaw Follow", "Emergency Stop", "Gripper Close", "Gripper Open", "Landing gear deploy",
             "Landing gear retract" }) {
        add(QString::fromLatin1(action));
    }
    if (KVXCorePlugin* const plugin = KVXCorePlugin::instance()) {
        for (const KVXCorePlugin::JoystickAction& action : plugin->customJoystickActions()) {
            add(action.name, action.canRepeat);
        }
    }
    QmlObjectListModel* const mavlinkActions = _actionManager->actions();
    for (int i = 0; i < mavlinkActions->count(); i++) {
        if (auto* const action = mavlinkActions->objectAt<MavlinkAction*>(i)) {
            add(action->label());
        }
    }
    // Sent once, after both lists are complete, so that listeners do not read a partly filled one.
    emit assignableActionsChanged();
}

// An empty key is normal without a vehicle; with one it is worth a warning, and
// _activeVehicleChanged() then uses the vehicle's default mode.
void Joystick::selectTransmitterModeKey(JoystickVehicle* vehicle)
{
    _transmitterModeKey = vehicle ? vehicle->transmitterModeKey() : QString();
    if (vehicle && _transmitterModeKey.isEmpty()) {
        qCWarning(JoystickLog) << "No valid joystick TXmode settings key for selected vehicle";
    }
}

void Joystick::_activeVehicleChanged(Vehicle* activeVehicle)
{
    JoystickVehicle* const vehicle = VehicleJoystickAdapter::forVehicle(activeVehicle);
    selectTransmitterModeKey(vehicle);
    // With no vehicle the key has been cleared, but the mode and the axis table stay as they were.
    if (!vehicle) {
        return;
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("Joysticks"));
    const int fallback = vehicle->defaultJoystickTxMode();
    // Stays true when the fallback is used, as toInt() is then not called. A stored value that is
    // not a number sets it to false, and like a mode outside 1 to 4 it leaves the mapping
    // unchanged.
    bool ok = true;
    const int mode = _transmitterModeKey.isEmpty() ? fallback
                                                   : settings.value(_transmitterModeKey, fallback).toInt(&ok);
    if (!ok || mode < 1 || mode > 4) {
        qCWarning(JoystickLog) << "Invalid mode:" << settings.value(_transmitterModeKey);
        return;
    }
    _remapFunctionTable(processTransmitterMode, mode);
    processTransmitterMode = mode;
    storeSettings();
}

void Joystick::_vehicleCountChanged(int count)
{
    // Only the loss of the last vehicle matters here; other counts leave the binding alone.
    if (count == 0) {
        unbindVehicle();
    }
}

void Joystick::_flightModesChanged()
{
    rebuildAssignableActions(_poll.vehicle);
}

// Looks the action up by its label and sends the first match; a name without a match, or no bound
// vehicle, does nothing. It reads the vehicle pointer and the action list without _mutex, so it
// belongs on the GUI thread.
void Joystick::_sendMavlinkAction(const QString& action)
{
    JoystickVehicle* const vehicle = _poll.vehicle;
    if (!vehicle) {
        return;
    }
    QmlObjectListModel* const actions = _actionManager->actions();
    for (int i = 0; i < actions->count(); i++) {
        auto* const mavlinkAction = actions->objectAt<MavlinkAction*>(i);
        if (mavlinkAction && mavlinkAction->label() == action) {
            vehicle->sendMavlinkAction(*mavlinkAction);
            return;
        }
    }
}
