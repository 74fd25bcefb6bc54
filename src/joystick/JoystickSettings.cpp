// A Joystick's settings: "Joysticks"/<name> holds its calibration, options and button bindings,
// "Joysticks"/"TXMode_<class>" the transmitter mode per vehicle class. The function axes are stored
// in transmitter mode 2 terms. Values that do not read as numbers, or a calibration the sticks
// cannot use, leave the joystick uncalibrated; values out of range are clamped.

#include "Joystick.h"

#include "JoystickVehicle.h"
#include "KVXLoggingCategory.h"
#include "MultiVehicleManager.h"
#include "VehicleJoystickAdapter.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QSettings>

#include <algorithm>
#include <cmath>

// The mutex taken here guards _poll, the block of state that the restore steps fill. Settings are
// read through a separate QSettings object in each method, so every step opens its own group and
// none depends on a group left open by another.
KVX_DECLARE_LOGGING_CATEGORY(JoystickLog)

namespace {

// Indexed by the function number, so the order of the names must match the function enum. The
// names are stored keys: changing one makes the next restore find nothing under it and fall back
// to -1, no axis.
const char* const functionKeys[Joystick::FunctionCount]
    = { "RollAxis", "PitchAxis", "YawAxis", "ThrottleAxis", "GimbalPitchAxis", "GimbalYawAxis" };

// The range of a signed 16-bit axis reading. These are both the clamping limits for stored values
// and the defaults for an axis with no stored minimum or maximum.
constexpr int rawMin = -32768;
constexpr int rawMax = 32767;

// Builds the key of one calibration value: axis 2 with "Trim" gives "Axis2Trim". Restore and store
// both go through it, so their keys agree.
QString axisKey(int axis, const char* what)
{
    return QStringLiteral("Axis%1%2").arg(axis).arg(QLatin1String(what));
}

// The stored value as a finite float, else the default.
float readFloat(const QSettings& settings, const QString& key, float fallback)
{
    bool ok = false;
    const float value = settings.value(key, fallback).toFloat(&ok);
    // The finite test matters because callers clamp the result, and std::clamp passes a NaN
    // through unchanged.
    return ok && std::isfinite(value) ? value : fallback;
}

// The stored value as an int clamped into [low, high]; ok false when it is no number.
int readInt(const QSettings& settings, const QString& key, int fallback, int low, int high, bool& ok)
{
    // A missing key yields the fallback with ok true, so a new joystick does not count as damaged;
    // ok turns false when a value is present but unreadable. A stored maximum of 40000 is readable
    // and becomes 32767 with ok still true.
    const int value = settings.value(key, fallback).toInt(&ok);
    return ok ? std::clamp(value, low, high) : fallback;
}

} // namespace

// The path is built from the name alone, so two joysticks with the same name share one set of
// settings.
QString Joystick::_settingsGroup() const
{
    return QStringLiteral("Joysticks/") + _name;
}

// Loads the transmitter mode, then options, axes, functions and buttons. The steps collect
// problems in one flag instead of stopping, so the readable values are still applied when another
// is bad.
void Joystick::restoreSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Joysticks"));
    MultiVehicleManager* const vehicles = MultiVehicleManager::instance();
    JoystickVehicle* const vehicle = vehicles ? VehicleJoystickAdapter::forVehicle(vehicles->activeVehicle()) : nullptr;
    // Without a key or an active vehicle the transmitter mode stays as it was.
    if (!_transmitterModeKey.isEmpty() && vehicle) {
        bool ok = false;
        // The vehicle's default applies when nothing is stored. A stored 7 is readable but outside
        // 1 to 4, so it is logged and the current mode is kept.
        const int mode = settings.value(_transmitterModeKey, vehicle->defaultJoystickTxMode()).toInt(&ok);
        if (ok && mode >= 1 && mode <= 4) {
            _setProcessTransmitterMode(mode);
        } else {
            qCWarning(JoystickLog) << "Invalid mode:" << settings.value(_transmitterModeKey);
        }
    }
    settings.endGroup();

    // The order matters: _restoreFunctions needs the transmitter mode set above to remap its
    // table, and the calibrations from _restoreAxes to check that the flight axes are usable.
    bool bad = false;
    _restoreOptions(bad);
    _restoreAxes(bad);
    _restoreFunctions(bad);
    _restoreButtons();
    // This must come after _restoreOptions, which loads the stored calibrated flag. Writing false
    // to the settings as well lets applyDefaultCalibration act later, since it returns early on a
    // stored true.
    if (bad) {
        {
            QMutexLocker locker(&_mutex);
            _poll.calibrated = false;
        }
        QSettings group;
        group.beginGroup(_settingsGroup());
        group.setValue(QStringLiteral("Calibrated4"), false);
    }
}

void Joystick::_restoreOptions(bool& bad)
{
    QSettings settings;
    settings.beginGroup(_settingsGroup());
    // Rates are clamped as the property writes clamp them: a stored 0 would run the pass every loop.
    _axisFrequencyHz = std::clamp(
        readFloat(settings, QStringLiteral("AxisFrequency"), 25.0f), minAxisFrequency, maxAxisFrequency);
    // With the default of 5 Hz the interval computed below is int(1000 / 5) = 200 ms.
    _buttonFrequencyHz = std::clamp(
        readFloat(settings, QStringLiteral("ButtonFrequency"), 5.0f), minButtonFrequency, maxButtonFrequency);
    bool ok = false;
    // A missing key reads as FullDown and is accepted. Text that is no number, or a number for
    // neither mode, marks the restore bad and falls back to FullDown.
    int throttleMode = settings.value(QStringLiteral("ThrottleMode"), int(FullDown)).toInt(&ok);
    if (!ok || (throttleMode != CenterZero && throttleMode != FullDown)) {
        bad = true;
        throttleMode = FullDown;
    }
    QMutexLocker locker(&_mutex);
    _poll.calibrated = settings.value(QStringLiteral("Calibrated4"), false).toBool();
    // Zero or negative; below -1 the curve would no longer be monotonic.
    _poll.exponential = std::clamp(readFloat(settings, QStringLiteral("Exponential"), 0.0f), -1.0f, 0.0f);
    _poll.accumulator = settings.value(QStringLiteral("Accumulator"), false).toBool();
    _poll.deadband = settings.value(QStringLiteral("Deadband"), false).toBool();
    _poll.circleCorrection = settings.value(QStringLiteral("Circle_Correction"), false).toBool();
    _poll.negativeThrust = settings.value(QStringLiteral("NegativeThrust"), false).toBool();
    _poll.throttleMode = throttleMode;
    // The polling state holds intervals, not rates, so both are derived again from the clamped
    // frequencies whenever these are loaded.
    _poll.axisIntervalNsecs = JoystickAxisSchedule::intervalForFrequency(_axisFrequencyHz);
    _poll.buttonIntervalMsecs = int(1000.0f / _buttonFrequencyHz);
}

void Joystick::_restoreAxes(bool& bad)
{
    QSettings settings;
    settings.beginGroup(_settingsGroup());
    // Filled locally and moved into _poll in one step under the mutex, so no half-read set is
    // visible there. It has one entry per axis, which the later indexing by axis number relies on.
    std::vector<AxisCalibration> calibrations(static_cast<size_t>(_axisCount));
    for (int axis = 0; axis < _axisCount; axis++) {
        AxisCalibration& calibration = calibrations[size_t(axis)];
        bool ok[4] = {};
        calibration.center = readInt(settings, axisKey(axis, "Trim"), 0, rawMin, rawMax, ok[0]);
        calibration.min = readInt(settings, axisKey(axis, "Min"), rawMin, rawMin, rawMax, ok[1]);
        calibration.max = readInt(settings, axisKey(axis, "Max"), rawMax, rawMin, rawMax, ok[2]);
        calibration.deadband = readInt(settings, axisKey(axis, "Deadbnd"), 0, 0, rawMax, ok[3]);
        calibration.reversed = settings.value(axisKey(axis, "Rev"), false).toBool();
        // All four values are read before this test, and bad is never reset, so one unreadable
        // value on one axis marks the whole joystick while the other axes still load.
        bad = bad || !ok[0] || !ok[1] || !ok[2] || !ok[3];
    }
    QMutexLocker locker(&_mutex);
    _poll.calibrations = std::move(calibrations);
}

// Reads which axis drives each function, checks the flight functions, then converts the table from
// mode 2 to the current transmitter mode.
void Joystick::_restoreFunctions(bool& bad)
{
    QSettings settings;
    settings.beginGroup(_settingsGroup());
    std::array<int, FunctionCount> table {};
    for (int function = 0; function < FunctionCount; function++) {
        bool ok = false;
        const int axis = settings.value(QLatin1String(functionKeys[function]), -1).toInt(&ok);
        // -1 is the legal value for no axis and also the default. With 4 axes, 0 to 3 and -1 are
        // accepted, while 4 or -2 is replaced by -1 and marks the restore bad.
        if (!ok || axis >= _axisCount || axis < -1) {
            bad = true;
            table[size_t(function)] = -1;
            continue;
        }
        table[size_t(function)] = axis;
    }
    // The four flight functions each need an axis whose calibration gives values.
    for (int function = Roll; function <= Throttle; function++) {
        const int axis = table[size_t(function)];
        // The test for a negative axis must come first, because it keeps -1 from being used as an
        // index. Gimbal functions lie outside this loop and may stay without an axis.
        if (axis < 0 || !_poll.calibrations[size_t(axis)].usable()) {
            bad = true;
        }
    }
    QMutexLocker locker(&_mutex);
    // storeSettings applies the reverse conversion, so the two must keep opposite directions.
    _poll.functionAxis = remapFunctionAxes(2, transmitterMode(), table);
}

void Joystick::_restoreButtons()
{
    QSettings settings;
    settings.beginGroup(_settingsGroup());
    QMutexLocker locker(&_mutex);
    for (int button = 0; button < _totalButtonCount; button++) {
        const QString action = settings.value(QStringLiteral("ButtonActionName%1").arg(button)).toString();
        // An empty name and the disabled action both mean no binding, so nothing is created for
        // that button.
        if (action.isEmpty() || action == disabledActionName()) {
            continue;
        }
        // The binding is filled in and its timer started before it is moved into the table, which
        // then owns it.
        auto binding = std::make_unique<ButtonBinding>();
        binding->action = action;
        binding->repeat = settings.value(QStringLiteral("ButtonActionRepeat%1").arg(button), false).toBool();
        binding->repeatTimer.start();
        _poll.bindings[size_t(button)] = std::move(binding);
    }
}

// Writes what restoreSettings reads, under the same keys and with the function table converted
// back to mode 2.
void Joystick::storeSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Joysticks"));
    // The mode is stored beside the joysticks, not under one, so all joysticks share it for a
    // vehicle class. With no key it is not stored.
    if (!_transmitterModeKey.isEmpty()) {
        settings.setValue(_transmitterModeKey, transmitterMode());
    }
    // Nested inside "Joysticks", this reaches the same path that _settingsGroup gives in one step.
    settings.beginGroup(_name);
    settings.setValue(QStringLiteral("Calibrated4"), _poll.calibrated);
    settings.setValue(QStringLiteral("Exponential"), _poll.exponential);
    settings.setValue(QStringLiteral("Accumulator"), _poll.accumulator);
    settings.setValue(QStringLiteral("Deadband"), _poll.deadband);
    settings.setValue(QStringLiteral("AxisFrequency"), _axisFrequencyHz);
    settings.setValue(QStringLiteral("ButtonFrequency"), _buttonFrequencyHz);
    settings.setValue(QStringLiteral("ThrottleMode"), _poll.throttleMode);
    settings.setValue(QStringLiteral("NegativeThrust"), _poll.negativeThrust);
    settings.setValue(QStringLiteral("Circle_Correction"), _poll.circleCorrection);
    for (int axis = 0; axis < _axisCount; axis++) {
        const AxisCalibration& calibration = _poll.calibrations[size_t(axis)];
        settings.setValue(axisKey(axis, "Trim"), calibration.center);
        settings.setValue(axisKey(axis, "Min"), calibration.min);
        settings.setValue(axisKey(axis, "Max"), calibration.max);
        settings.setValue(axisKey(axis, "Rev"), calibration.reversed);
        settings.setValue(axisKey(axis, "Deadbnd"), calibration.deadband);
    }
    // Stored in mode 2 terms, the table does not depend on the mode in use now, and a restore
    // under another mode can still convert it.
    const std::array<int, FunctionCount> table = remapFunctionAxes(transmitterMode(), 2, _poll.functionAxis);
    for (int function = 0; function < FunctionCount; function++) {
        settings.setValue(QLatin1String(functionKeys[function]), table[size_t(function)]);
    }
    settings.endGroup();
    settings.endGroup();
    storeButtonActions();
}

void Joystick::storeButtonActions()
{
    QSettings settings;
    settings.beginGroup(_settingsGroup());
    for (int button = 0; button < _totalButtonCount; button++) {
        // A null slot is a button without an action; nothing is written for it.
        const ButtonBinding* const binding = _poll.bindings[size_t(button)].get();
        if (binding) {
            settings.setValue(QStringLiteral("ButtonActionName%1").arg(button), binding->action);
            settings.setValue(QStringLiteral("ButtonActionRepeat%1").arg(button), binding->repeat);
        }
    }
}

// Gives a joystick without a stored calibration a working setup and saves it. The stored flag is
// tested, not the one in _poll, so a saved calibration is never overwritten here.
void Joystick::applyDefaultCalibration()
{
    {
        QSettings settings;
        settings.beginGroup(_settingsGroup());
        if (settings.value(QStringLiteral("Calibrated4"), false).toBool()) {
            return;
        }
    }
    {
        QMutexLocker locker(&_mutex);
        for (int axis = 0; axis < _axisCount; axis++) {
            AxisCalibration& calibration = _poll.calibrations[size_t(axis)];
            calibration = AxisCalibration();
            // With the layout below, axis 1 is throttle and axis 3 is pitch, so these are the two
            // vertical stick axes. The others keep their direction.
            calibration.reversed = axis == 1 || axis == 3;
        }
        // The usual pad layout: left stick yaw and throttle, right stick roll and pitch, triggers
        // for the gimbal.
        _poll.functionAxis = { 2, 3, 0, 1, 4, 5 };
        _poll.exponential = 0;
        _poll.accumulator = false;
        _poll.calibrated = true;
        _poll.circleCorrection = false;
        _poll.deadband = false;
        _poll.throttleMode = FullDown;
        // These intervals belong to 25 Hz and 5 Hz (1000 / 5 = 200 ms) and must agree with the two
        // rates set after the block, because the rates are what gets stored and the next restore
        // derives the intervals from them.
        _poll.axisIntervalNsecs = JoystickAxisSchedule::intervalForFrequency(25.0f);
        _poll.buttonIntervalMsecs = 200;
    }
    _axisFrequencyHz = 25.0f;
    _buttonFrequencyHz = 5.0f;
    // Comes last so that it saves the finished defaults, including the calibrated flag that makes
    // a later call return early.
    storeSettings();
}
