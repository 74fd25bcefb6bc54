/*
 * Runs a joystick calibration from a table: _currentStep picks a row of _steps, and the row
 * decides which capture method gets the raw axis values and what the Next button does. A step ends
 * when its stick has settled or when Next is pressed, and _enterStep then takes a fresh baseline
 * for the following one. Captured values stay in _axes until _writeCalibration checks them and
 * hands them to the joystick. _endCalibration is the common way out: it goes idle and reloads
 * _axes from the joystick, so results that were not written are dropped.
 */
#include "JoystickConfigController.h"

#include "Joystick.h"
#include "JoystickManager.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"

#include <QtQml/QQmlEngine>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

KVX_LOGGING_CATEGORY(JoystickConfigControllerLog, "JoystickConfigControllerLog")

const JoystickConfigController::Step JoystickConfigController::_steps[stepCount] = {
    { 6, QT_TR_NOOP("Allow all sticks to center as shown in diagram.\nClick Next to continue"), Centred,
        Input::Deadband, Next::Trims },
    { Joystick::Throttle, QT_TR_NOOP("Move the Throttle stick all the way up and hold it there..."), ThrottleUp,
        Input::Detect, Next::None },
    { Joystick::Throttle, QT_TR_NOOP("Move the Throttle stick all the way down and hold it there..."), ThrottleDown,
        Input::Extreme, Next::None },
    { Joystick::Yaw, QT_TR_NOOP("Move the Yaw stick all the way to the right and hold it there..."), YawRight,
        Input::Detect, Next::None },
    { Joystick::Yaw, QT_TR_NOOP("Move the Yaw stick all the way to the left and hold it there..."), YawLeft,
        Input::Extreme, Next::None },
    { Joystick::Roll, QT_TR_NOOP("Move the Roll stick all the way to the right and hold it there..."), RollRight,
        Input::Detect, Next::None },
    { Joystick::Roll, QT_TR_NOOP("Move the Roll stick all the way to the left and hold it there..."), RollLeft,
        Input::Extreme, Next::None },
    { Joystick::Pitch, QT_TR_NOOP("Move the Pitch stick all the way up and hold it there..."), PitchUp, Input::Detect,
        Next::None },
    { Joystick::Pitch, QT_TR_NOOP("Move the Pitch stick all the way down and hold it there..."), PitchDown,
        Input::Extreme, Next::None },
    { Joystick::Pitch, QT_TR_NOOP("Allow the Pitch stick to move back to center..."), Centred, Input::Centre,
        Next::None },
    { 6, QT_TR_NOOP("All settings have been captured.\nClick Next to enable the joystick."), Centred, Input::None,
        Next::Write },
};

JoystickConfigController::JoystickConfigController(QObject* parent)
    : JoystickConfigController(*JoystickManager::instance(), parent)
{
}

JoystickConfigController::JoystickConfigController(JoystickManager& manager, QObject* parent)
    : FactPanelController(parent)
    , _manager(manager)
{
    // The array starts as zeros, which _mapped would read as every function sitting on axis 0; -1
    // is the mark for unmapped.
    _functionAxis.fill(-1);
    connect(&manager, &JoystickManager::activeJoystickChanged, this, &JoystickConfigController::_activeJoystickChanged);
    _activeJoystickChanged(manager.activeJoystick());
    // Without an active joystick the call above returns before the position sets are filled, so
    // they are built here for _setStickPositions below to read.
    _updateStickPositions();
    // Drops what the call above loaded: functions read as unmapped until start() or another reload
    // fetches the stored calibration again.
    _clearCalibrationValues();
    _setStickPositions(Centred);
}

JoystickConfigController::~JoystickConfigController()
{
    // The pointer is null if the joystick was destroyed first. One that still exists must leave
    // calibration mode here, as no wizard remains to end it.
    if (_activeJoystick) {
        _activeJoystick->setCalibrating(false);
    }
}

void JoystickConfigController::registerQmlType()
{
    qmlRegisterType<JoystickConfigController>("Korvane.Controllers", 1, 0, "JoystickConfigController");
}

int JoystickConfigController::_reversed(int function) const
{
    // An unmapped function (-1) or an axis outside the current list fails the range test and reads
    // as 0, not reversed.
    const int axis = _functionAxis[size_t(function)];
    return axis >= 0 && axis < int(_axes.size()) && _axes[size_t(axis)].reversed ? 1 : 0;
}

bool JoystickConfigController::deadbandToggle() const
{
    return _activeJoystick && _activeJoystick->deadbandEnabled();
}

void JoystickConfigController::setDeadbandToggle(bool enabled)
{
    if (!_activeJoystick) {
        return;
    }
    _activeJoystick->setDeadbandEnabled(enabled);
    _emitMappingSignals();
    emit deadbandToggled(enabled);
}

void JoystickConfigController::setTransmitterMode(int mode)
{
    // Refused while the wizard runs, because the reload at the end would replace the values
    // captured so far with the stored ones.
    if (mode < 1 || mode > 4 || calibrating()) {
        return;
    }
    _transmitterMode = mode;
    _updateStickPositions();
    if (_activeJoystick) {
        _activeJoystick->setTransmitterMode(mode);
    }
    // Reads the mode back from Joystick and announces it. The shown stick positions need no
    // refresh: outside the wizard they are centred, which looks the same in every mode.
    _loadCalibrationFromJoystick();
}

bool JoystickConfigController::nextEnabled() const
{
    // The calibrating() test comes first because idle is step -1, which is no index into _steps.
    // Only the first and last rows have a Next action; the stick steps advance by themselves.
    return calibrating() && _steps[_currentStep].next != Next::None;
}

void JoystickConfigController::_activeJoystickChanged(Joystick* joystick)
{
    // Remembered before the block below sets the pointer to null: a direct change from one
    // joystick to another must end the wizard too.
    const bool hadJoystick = !_activeJoystick.isNull();
    const bool wasCalibrating = calibrating();
    if (_activeJoystick) {
        // The wizard lets go of this joystick: left in calibration mode it would show enabled and
        // send no manual control when it becomes active again.
        _activeJoystick->setCalibrating(false);
        disconnect(_activeJoystick, &Joystick::rawAxisValueChanged, this, &JoystickConfigController::_axisValueChanged);
        // Has to run while _axes still has its entries, so that each axis's deadband is announced
        // as 0; on an empty list the loop would announce nothing.
        _clearCalibrationValues();
        _axes.clear();
        _savedValues.clear();
        _rawValues.clear();
        _rawSeen.clear();
        _activeJoystick = nullptr;
    }
    if (!joystick) {
        // An unplugged joystick goes through none before the manager makes another active: the
        // wizard ends here, or it would go on with the next joystick out of calibration mode.
        if (wasCalibrating) {
            _endCalibration();
        }
        return;
    }
    _activeJoystick = joystick;
    if (hadJoystick) {
        // The axis list is still empty here, so this resets the wizard but loads no axis; the new
        // joystick's calibration follows below, once the lists have its size.
        _endCalibration();
    }
    joystick->setCalibrating(false);
    const size_t count = size_t(joystick->axisCount());
    // These four lists must keep the same length: _axisValueChanged checks an index against _axes
    // alone and then uses it on the others.
    _axes.assign(count, AxisInfo());
    _savedValues.assign(count, 0);
    _rawValues.assign(count, 0);
    _rawSeen.assign(count, false);
    _loadCalibrationFromJoystick();
    connect(joystick, &Joystick::rawAxisValueChanged, this, &JoystickConfigController::_axisValueChanged);
}

void JoystickConfigController::_loadCalibrationFromJoystick()
{
    if (!_activeJoystick) {
        return;
    }
    // Old entries go first, since the second loop writes only the functions that have an axis in
    // range.
    _functionAxis.fill(-1);
    for (size_t axis = 0; axis < _axes.size(); axis++) {
        const AxisCalibration calibration = _activeJoystick->calibration(int(axis));
        AxisInfo& info = _axes[axis];
        info.function = 6;
        info.trim = calibration.center;
        info.min = calibration.min;
        info.max = calibration.max;
        info.reversed = calibration.reversed;
        info.deadband = calibration.deadband;
        emit axisDeadbandChanged(int(axis), info.deadband);
    }
    for (int function = 0; function < Joystick::FunctionCount; function++) {
        const int axis = _activeJoystick->functionAxis(function);
        if (axis >= 0 && axis < int(_axes.size())) {
            _functionAxis[size_t(function)] = axis;
            // If the joystick gives two functions the same axis, _functionAxis keeps both while
            // the axis entry names the later one.
            _axes[size_t(axis)].function = function;
        }
    }
    _transmitterMode = Joystick::transmitterMode();
    _updateStickPositions();
    _emitMappingSignals();
}

void JoystickConfigController::_clearCalibrationValues()
{
    for (size_t axis = 0; axis < _axes.size(); axis++) {
        // A default entry has function 6, a range of 0 to 0 and no deadband. The wizard must start
        // from this state, as _detectStickAxis accepts only axes with function 6.
        _axes[axis] = AxisInfo();
        emit axisDeadbandChanged(int(axis), 0);
    }
    _functionAxis.fill(-1);
    _emitMappingSignals();
}

// Sends the values without comparing them with earlier ones, so receivers also hear of values that
// did not change.
void JoystickConfigController::_emitMappingSignals()
{
    emit rollAxisMappedChanged(rollAxisMapped());
    emit pitchAxisMappedChanged(pitchAxisMapped());
    emit yawAxisMappedChanged(yawAxisMapped());
    emit throttleAxisMappedChanged(throttleAxisMapped());
    emit rollAxisReversedChanged(rollAxisReversed());
    emit pitchAxisReversedChanged(pitchAxisReversed());
    emit yawAxisReversedChanged(yawAxisReversed());
    emit throttleAxisReversedChanged(throttleAxisReversed());
    emit transmitterModeChanged(_transmitterMode);
}

void JoystickConfigController::_endCalibration()
{
    // Goes idle before the signals below, so that a receiver asking calibrating() or nextEnabled()
    // already gets false.
    _currentStep = -1;
    if (_activeJoystick) {
        _activeJoystick->setCalibrating(false);
    }
    // After a cancel this puts the stored calibration back over the captured values; after a write
    // it shows what the joystick really took.
    _loadCalibrationFromJoystick();
    _setStatusText(QString());
    emit calibratingChanged();
    emit nextEnabledChanged();
    _setStickPositions(Centred);
}

void JoystickConfigController::start()
{
    // Only brings the page to idle with the stored calibration loaded; the wizard itself begins in
    // nextButtonClicked.
    _endCalibration();
}

void JoystickConfigController::cancelButtonClicked()
{
    _endCalibration();
}

void JoystickConfigController::skipButtonClicked()
{
    // No step of the wizard can be skipped.
}

void JoystickConfigController::nextButtonClicked()
{
    // The button has two roles: during the wizard it runs the current step's action, if there is
    // one, and when idle it starts the wizard.
    if (calibrating()) {
        switch (_steps[_currentStep].next) {
        case Next::Trims:
            _captureTrims();
            break;
        case Next::Write:
            _writeCalibration();
            break;
        case Next::None:
            break;
        }
        return;
    }
    if (!_activeJoystick) {
        return;
    }
    // Each flight function claims an axis of its own. With three axes, throttle, yaw and roll
    // would use them up and the pitch step would wait forever.
    if (int(_axes.size()) < minimumAxes) {
        KVXAppServices::showAppMessage(tr("Detected %1 joystick axes. To operate PX4, you need at least %2 axes.")
                                           .arg(_axes.size())
                                           .arg(minimumAxes));
        return;
    }
    _activeJoystick->setCalibrating(true);
    _clearCalibrationValues();
    _currentStep = 0;
    // An axis that has sent nothing yet holds 0 here, which is no real position. _restKnown stays
    // false for it, and _captureDeadband takes its first value as the rest position instead.
    _restValues = _rawValues;
    _restKnown = _rawSeen;
    _enterStep();
    emit calibratingChanged();
}

void JoystickConfigController::_enterStep()
{
    const Step& step = _steps[_currentStep];
    _setStatusText(tr(step.instructions));
    _detectionAxis = -1;
    _settleStarted = false;
    // Baseline for this step: _detectStickAxis measures movement from where each axis stood when
    // the step began, so a stick already off centre does not count as moved.
    _savedValues = _rawValues;
    _setStickPositions(step.positions);
    emit nextEnabledChanged();
    emit skipEnabledChanged();
}

void JoystickConfigController::_nextStep()
{
    // Needs no bound check: the last row takes no input and its Next action ends the wizard, so
    // the index does not pass 10.
    _currentStep++;
    _enterStep();
}

void JoystickConfigController::_setStatusText(const QString& text)
{
    _statusText = text;
    emit statusTextChanged();
}

void JoystickConfigController::_updateStickPositions()
{
    const std::array<double, 4> centred { 0.25, 0.5, 0.75, 0.5 };
    // Every set starts centred, and each place() call below moves one slot of one set; the other
    // three slots stay at rest.
    _positionSets.fill(centred);
    const int mode = _transmitterMode;
    if (mode < 1 || mode > 4) {
        return;
    }
    auto place = [&](Positions set, int function, bool towardsStart) {
        int slot = 0;
        // The search has no limit of its own. It relies on the mode being 1 to 4, checked above,
        // and on each of the four functions having a slot in that mode.
        while (Joystick::functionAtSlot(mode, slot) != function) {
            slot++;
        }
        std::array<double, 4>& positions = _positionSets[size_t(set)];
        if (slot == 1 || slot == 3) {
            // These slots rest at 0.5 and move by 0.1916 to either side.
            positions[size_t(slot)] = towardsStart ? 0.3084 : 0.6916;
        } else if (slot == 0) {
            positions[0] = towardsStart ? 0.1542 : 0.3458;
        } else {
            positions[2] = towardsStart ? 0.6542 : 0.8423;
        }
    };
    // Up and left count as towards the start, down and right as away from it.
    place(ThrottleUp, Joystick::Throttle, true);
    place(ThrottleDown, Joystick::Throttle, false);
    place(YawLeft, Joystick::Yaw, true);
    place(YawRight, Joystick::Yaw, false);
    place(RollLeft, Joystick::Roll, true);
    place(RollRight, Joystick::Roll, false);
    place(PitchUp, Joystick::Pitch, true);
    place(PitchDown, Joystick::Pitch, false);
}

void JoystickConfigController::_setStickPositions(Positions positions)
{
    _stickPositions.clear();
    for (const double value : _positionSets[size_t(positions)]) {
        _stickPositions.append(value);
    }
    emit stickPositionsChanged();
}

void JoystickConfigController::_axisValueChanged(int axis, int value)
{
    if (axis < 0 || axis >= int(_axes.size())) {
        return;
    }
    // Stored before the dispatch, because a step that ends on this very value copies _rawValues as
    // the baseline of the next step.
    _rawValues[size_t(axis)] = value;
    _rawSeen[size_t(axis)] = true;
    emit axisValueChanged(axis, value);
    if (!calibrating()) {
        return;
    }
    const Step& step = _steps[_currentStep];
    // Steps advance only when a value arrives. A settle wait that has run out is therefore noticed
    // at the next value of that axis, not at the moment it expires.
    switch (step.input) {
    case Input::Deadband:
        _captureDeadband(axis, value);
        break;
    case Input::Detect:
        _detectStickAxis(step.function, axis, value);
        break;
    case Input::Extreme:
        _captureStickExtreme(step.function, axis, value);
        break;
    case Input::Centre:
        _waitForCenter(axis, value);
        break;
    case Input::None:
        break;
    }
}

void JoystickConfigController::_axisDeadbandChanged(int axis, int value)
{
    if (axis < 0 || axis >= int(_axes.size())) {
        return;
    }
    // The sign is dropped and the size limited: -500 becomes 500, and 40000 becomes 32767. This
    // changes the controller's copy only; setDeadbandValue passes it on to the joystick.
    _axes[size_t(axis)].deadband = std::min(std::abs(value), 32767);
    emit axisDeadbandChanged(axis, _axes[size_t(axis)].deadband);
}

void JoystickConfigController::setDeadbandValue(int axis, int value)
{
    if (!_activeJoystick || axis < 0 || axis >= int(_axes.size())) {
        return;
    }
    _axisDeadbandChanged(axis, value);
    // Starting from the stored calibration changes the deadband alone; range, centre and direction
    // go back as they were.
    AxisCalibration calibration = _activeJoystick->calibration(axis);
    calibration.deadband = _axes[size_t(axis)].deadband;
    if (!_activeJoystick->storeAxisCalibration(axis, calibration)) {
        // A deadband as wide as the axis's travel is refused: the axis keeps the one it had, and
        // the monitor shows that one rather than the drag the joystick did not take.
        _axisDeadbandChanged(axis, _activeJoystick->calibration(axis).deadband);
    }
}

bool JoystickConfigController::_stickSettled(int value)
{
    // With the reference at 20000, a value of 20500 counts as still, while 20700 becomes the new
    // reference and restarts the wait. Small moves leave the reference alone, so a slow creep also
    // restarts it once it adds up to more than 600.
    if (std::abs(_detectionReference - value) > settleCounts) {
        _detectionReference = value;
        _settleStarted = false;
        return false;
    }
    // The wait starts at the first value near the reference, so it takes at least one more near
    // value, later than _settleMsecs, to report a settled stick.
    if (!_settleStarted) {
        _settleStarted = true;
        _settleTimer.start();
        return false;
    }
    return _settleTimer.elapsed() > _settleMsecs;
}

// Measured from where the stick rests, not from raw 0: a stick resting off centre is no noise.
void JoystickConfigController::_captureDeadband(int axis, int value)
{
    if (!_restKnown[size_t(axis)]) {
        _restValues[size_t(axis)] = value;
        _restKnown[size_t(axis)] = true;
        return;
    }
    // Adds a tenth as margin: resting at 100, a value of 400 deviates by 300 and gives a deadband
    // of 330. A later value of 350 gives 275 and is ignored, so the widest noise seen decides.
    const float deviation = float(std::abs(value - _restValues[size_t(axis)])) * 1.1f;
    if (deviation > float(_axes[size_t(axis)].deadband) && deadbandToggle()) {
        _axes[size_t(axis)].deadband = std::min(std::abs(int(deviation)), 32767);
        emit axisDeadbandChanged(axis, _axes[size_t(axis)].deadband);
    }
}

void JoystickConfigController::_detectStickAxis(int function, int axis, int value)
{
    AxisInfo& info = _axes[size_t(axis)];
    // An axis claimed in an earlier step is skipped, so a throttle stick still moving cannot be
    // taken for yaw.
    if (info.function != 6) {
        return;
    }
    if (_detectionAxis == -1) {
        // From a baseline of -200, a value of 17000 has moved 17200 counts and makes this axis the
        // candidate; 16000 would not be enough.
        if (std::abs(_savedValues[size_t(axis)] - value) > detectionCounts) {
            _detectionAxis = axis;
            _detectionStart = value;
            _detectionReference = value;
        }
        return;
    }
    if (_detectionAxis != axis || !_stickSettled(value)) {
        return;
    }
    _functionAxis[size_t(function)] = axis;
    info.function = function;
    // The detect steps ask for up or right, so a value below the baseline means the axis runs
    // backwards. From 0 to a settled -32000, the axis is reversed and -32000 is its minimum; the
    // following step supplies the maximum.
    info.reversed = value < _savedValues[size_t(axis)];
    if (info.reversed) {
        info.min = value;
    } else {
        info.max = value;
    }
    _emitMappingSignals();
    _nextStep();
}

void JoystickConfigController::_captureStickExtreme(int function, int axis, int value)
{
    if (_functionAxis[size_t(function)] != axis) {
        return;
    }
    AxisInfo& info = _axes[size_t(axis)];
    if (_detectionAxis == -1) {
        // Waits for the side opposite the detected one, measured from raw 0. The stick is usually
        // still held at the first end when the step begins, and those values must not be captured.
        if ((!info.reversed && value < -detectionCounts) || (info.reversed && value > detectionCounts)) {
            _detectionAxis = axis;
            _detectionStart = value;
            _detectionReference = value;
        }
        return;
    }
    if (!_stickSettled(value)) {
        return;
    }
    // Fills the end that _detectStickAxis left open, so it depends on the direction found there.
    if (info.reversed) {
        info.max = value;
    } else {
        info.min = value;
    }
    _nextStep();
}

// Near the trim the pitch axis rests, which need not be raw 0.
void JoystickConfigController::_waitForCenter(int axis, int value)
{
    if (_functionAxis[Joystick::Pitch] != axis) {
        return;
    }
    const AxisInfo& info = _axes[size_t(axis)];
    if (_detectionAxis == -1) {
        // A deadband wider than 500 widens the window with it. With a trim of 300 and a deadband
        // of 330 the limit stays 500, so values from -199 to 799 are accepted.
        const int threshold = deadbandToggle() ? std::max(centreCounts, info.deadband) : centreCounts;
        if (std::abs(value - info.trim) < threshold) {
            _detectionAxis = axis;
            _detectionStart = value;
            _detectionReference = value;
        }
        return;
    }
    // Nothing is stored in this step: the trim was taken in the first one, and this only holds the
    // wizard until the stick is steady.
    if (_stickSettled(value)) {
        _nextStep();
    }
}

void JoystickConfigController::_captureTrims()
{
    for (size_t axis = 0; axis < _axes.size(); axis++) {
        // Uses the latest value of each axis at the moment Next is pressed; an axis that has sent
        // nothing gets 0.
        _axes[axis].trim = _rawValues[axis];
    }
    _nextStep();
}

void JoystickConfigController::_writeCalibration()
{
    if (!_activeJoystick) {
        return;
    }
    Joystick* const joystick = _activeJoystick;
    std::vector<AxisCalibration> calibrations;
    for (size_t axis = 0; axis < _axes.size(); axis++) {
        AxisInfo& info = _axes[axis];
        // Values beyond 16 bits are replaced by the full range, whose midpoint in whole numbers is
        // -1.
        if (info.min < -32768 || info.max > 32767) {
            info.min = -32768;
            info.max = 32767;
            info.trim = -1;
        }
        if (info.function >= 0 && info.function < Joystick::FunctionCount) {
            // A rest position outside the captured travel is pulled to its nearer end: a trim of
            // -32768 with a minimum of -32000 becomes -32000.
            info.trim = std::clamp(info.trim, info.min, info.max);
        } else {
            info.trim = info.min + (info.max - info.min) / 2;
        }
        AxisCalibration calibration;
        calibration.min = info.min;
        calibration.max = info.max;
        calibration.center = info.trim;
        calibration.deadband = info.deadband;
        calibration.reversed = info.reversed;
        calibrations.push_back(calibration);
    }
    // All or nothing: a flight axis the joystick would refuse leaves the earlier calibration and
    // mapping as they were, and the operator is told which axis and why.
    for (size_t axis = 0; axis < _axes.size(); axis++) {
        const int function = _axes[axis].function;
        if (function >= Joystick::Roll && function <= Joystick::Throttle && !calibrations[axis].usable()) {
            // Indexed by function number, so the order must match the values of Roll to Throttle.
            static const char* const names[]
                = { QT_TR_NOOP("Roll"), QT_TR_NOOP("Pitch"), QT_TR_NOOP("Yaw"), QT_TR_NOOP("Throttle") };
            KVXAppServices::showAppMessage(tr("Joystick axis %1 (%2) was refused: from where it rests, its travel is "
                                              "no wider than its deadband. The calibration was not saved.")
                                               .arg(axis)
                                               .arg(tr(names[function])));
            // Nothing has been stored yet, so the reload brings back the earlier calibration.
            _endCalibration();
            return;
        }
    }
    for (size_t axis = 0; axis < _axes.size(); axis++) {
        // An axis no step touched has no range: it keeps the calibration it had.
        if (_axes[axis].function != 6 || calibrations[axis].usable()) {
            joystick->storeAxisCalibration(int(axis), calibrations[axis]);
        }
    }
    bool allFlightFunctions = true;
    for (int function = 0; function < Joystick::FunctionCount; function++) {
        const int axis = _functionAxis[size_t(function)];
        // A function the wizard did not map is left alone and keeps whatever axis the joystick had
        // for it.
        if (axis >= 0) {
            joystick->assignFunctionAxis(function, axis);
        }
        if (function <= Joystick::Throttle) {
            // Reading the centre back shows whether the joystick accepted the calibration; a
            // different centre makes the result incomplete.
            allFlightFunctions
                = allFlightFunctions && axis >= 0 && joystick->calibration(axis).center == _axes[size_t(axis)].trim;
        }
    }
    // Only a complete wizard calibrates the joystick.
    if (allFlightFunctions) {
        joystick->setCalibrated(true);
        joystick->storeSettings();
    }
    // Takes the joystick out of calibration mode before the vehicle enables it below, as in that
    // mode it sends no manual control.
    _endCalibration();
    if (MultiVehicleManager* const vehicles = MultiVehicleManager::instance()) {
        if (Vehicle* const vehicle = vehicles->activeVehicle(); vehicle && allFlightFunctions) {
            vehicle->setJoystickEnabled(true);
            vehicle->saveJoystickSettings();
        }
    }
}
