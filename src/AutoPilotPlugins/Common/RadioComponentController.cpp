/*
 * Runs the radio calibration as a table of steps driven by incoming channel values and the page's
 * buttons. While _currentStep is -1 values only update the display and the channel count;
 * otherwise each value also goes to the current step's rule, which records ranges and directions
 * in _channels and may advance the wizard. _functionMapping and the function field of _channels
 * are two views of one assignment and must change together, with chanMax meaning unmapped. The
 * last step validates and writes the parameters; stopping drops the captured values and loads the
 * stored ones.
 */
#include "RadioComponentController.h"

#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLink.h"
#include "Vehicle.h"

#include <QtCore/QSettings>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>

#include <algorithm>
#include <cstdlib>

KVX_LOGGING_CATEGORY(RadioComponentControllerLog, "RadioComponentControllerLog")
KVX_LOGGING_CATEGORY(RadioComponentControllerVerboseLog, "RadioComponentControllerVerboseLog")

namespace {

const char* const settingsGroup = "RadioCalibration";
const char* const transmitterModeKey = "TransmitterMode";
constexpr int mavTypeHelicopter = 4;

// QT_TRANSLATE_NOOP only marks these texts for translation and leaves them as plain C strings;
// _beginStep translates them with tr() when they are shown.
const char* const px4StartText = QT_TRANSLATE_NOOP("RadioComponentController",
    "Lower the Throttle stick all the way down as shown in diagram.\n\n"
    "It is recommended to disconnect all motors for additional safety, however, the system is designed to not "
    "arm during the calibration.\n\nClick Next to continue");
const char* const otherStartText = QT_TRANSLATE_NOOP("RadioComponentController",
    "Lower the Throttle stick all the way down as shown in diagram.\nReset all transmitter trims to center.\n\n"
    "Please ensure all motor power is disconnected AND all props are removed from the vehicle.\n\n"
    "Click Next to continue");
const char* const roverStartText = QT_TRANSLATE_NOOP("RadioComponentController",
    "Center the Throttle stick as shown in diagram.\nReset all transmitter trims to center.\n\n"
    "Please ensure all motor power is disconnected from the vehicle.\n\nClick Next to continue");

} // namespace

// The order of the rows matters. For each stick the detect step comes first, because it assigns
// the channel and direction that the opposite-extreme step reads. A null rule ignores channel
// values, and a null next action disables the Next button, so such a step can advance only through
// its rule.
const RadioComponentController::Step* RadioComponentController::_stepTable(bool px4)
{
    using C = RadioComponentController;
    // The two tables differ only in the instructions of step 0.
    static const std::array<Step, stepCount> otherSteps = { {
        { rcFunctionNone, otherStartText, "radioHome.png", &C::_inputAny, &C::_saveTrims, nullptr },
        { rcFunctionThrottle,
            QT_TRANSLATE_NOOP(
                "RadioComponentController", "Move the Throttle stick all the way up and hold it there..."),
            "radioThrottleUp.png", &C::_inputStickDetect, nullptr, nullptr },
        { rcFunctionThrottle,
            QT_TRANSLATE_NOOP(
                "RadioComponentController", "Move the Throttle stick all the way down and leave it there..."),
            "radioThrottleDown.png", &C::_inputOppositeExtreme, nullptr, nullptr },
        { rcFunctionYaw,
            QT_TRANSLATE_NOOP(
                "RadioComponentController", "Move the Yaw stick all the way to the right and hold it there..."),
            "radioYawRight.png", &C::_inputStickDetect, nullptr, nullptr },
        { rcFunctionYaw,
            QT_TRANSLATE_NOOP(
                "RadioComponentController", "Move the Yaw stick all the way to the left and hold it there..."),
            "radioYawLeft.png", &C::_inputOppositeExtreme, nullptr, nullptr },
        { rcFunctionRoll,
            QT_TRANSLATE_NOOP(
                "RadioComponentController", "Move the Roll stick all the way to the right and hold it there..."),
            "radioRollRight.png", &C::_inputStickDetect, nullptr, nullptr },
        { rcFunctionRoll,
            QT_TRANSLATE_NOOP(
                "RadioComponentController", "Move the Roll stick all the way to the left and hold it there..."),
            "radioRollLeft.png", &C::_inputOppositeExtreme, nullptr, nullptr },
        { rcFunctionPitch,
            QT_TRANSLATE_NOOP("RadioComponentController", "Move the Pitch stick all the way up and hold it there..."),
            "radioPitchUp.png", &C::_inputStickDetect, nullptr, nullptr },
        { rcFunctionPitch,
            QT_TRANSLATE_NOOP("RadioComponentController", "Move the Pitch stick all the way down and hold it there..."),
            "radioPitchDown.png", &C::_inputOppositeExtreme, nullptr, nullptr },
        { rcFunctionPitch,
            QT_TRANSLATE_NOOP("RadioComponentController", "Allow the Pitch stick to move back to center..."),
            "radioHome.png", &C::_inputCenterWait, nullptr, nullptr },
        { rcFunctionNone,
            QT_TRANSLATE_NOOP("RadioComponentController",
                "Move all the transmitter switches and/or dials back and forth to their extreme positions."),
            "radioSwitchMinMax.png", &C::_inputSwitchRange, &C::_advanceStep, nullptr },
        { rcFunctionNone,
            QT_TRANSLATE_NOOP("RadioComponentController",
                "All settings have been captured. Click Next to write the new parameters to your board."),
            "radioThrottleDown.png", nullptr, &C::_writeCalibration, nullptr },
    } };
    // Copied from otherSteps, which must therefore be declared above it; changes to the shared
    // rows then reach both tables.
    static const std::array<Step, stepCount> px4Steps = [] {
        std::array<Step, stepCount> steps = otherSteps;
        steps[0].instructions = px4StartText;
        return steps;
    }();
    return px4 ? px4Steps.data() : otherSteps.data();
}

RadioComponentController::RadioComponentController(QObject* parent)
    : FactPanelController(parent)
{
    _elapsed.start();
    // _settled takes its time from this function, in milliseconds since the timer was started
    // above.
    _clock = [this] { return _elapsed.elapsed(); };

    // Channel 1 decides the form for all channels: RCn_REVERSED holds a boolean, while RCn_REV
    // holds -1 for reversed and 1 for normal. Reading and writing both follow _revParamIsBool, so
    // it must agree with the format.
    if (parameterExists(-1, QStringLiteral("RC1_REVERSED"))) {
        _revParamFormat = QStringLiteral("RC%1_REVERSED");
        _revParamIsBool = true;
    } else {
        _revParamFormat = QStringLiteral("RC%1_REV");
        _revParamIsBool = false;
    }
    connect(_vehicle, &Vehicle::rcChannelsChanged, this, &RadioComponentController::_rcChannelsChanged);

    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    const int mode = settings.value(QLatin1String(transmitterModeKey), 2).toInt();
    // A stored mode other than 1 or 2 falls back to 2, because the help images exist only under
    // those two mode folders.
    _transmitterMode = (mode == 1 || mode == 2) ? mode : 2;

    _resetInternalValues();
}

RadioComponentController::~RadioComponentController()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    // The mode is saved only here, so a change made on the page reaches the settings when the
    // controller is destroyed.
    settings.setValue(QLatin1String(transmitterModeKey), _transmitterMode);
}

void RadioComponentController::registerQmlType()
{
    qmlRegisterType<RadioComponentController>("Korvane.Controllers", 1, 0, "RadioComponentController");
}

// ---- Items the page hands in ----

void RadioComponentController::setStatusText(QQuickItem* item)
{
    if (item != _statusText) {
        _statusText = item;
        emit statusTextChanged();
    }
}

void RadioComponentController::setCancelButton(QQuickItem* item)
{
    if (item != _cancelButton) {
        _cancelButton = item;
        emit cancelButtonChanged();
    }
}

void RadioComponentController::setNextButton(QQuickItem* item)
{
    if (item != _nextButton) {
        _nextButton = item;
        emit nextButtonChanged();
    }
}

void RadioComponentController::setSkipButton(QQuickItem* item)
{
    if (item != _skipButton) {
        _skipButton = item;
        emit skipButtonChanged();
    }
}

void RadioComponentController::_setItemText(QQuickItem* item, const QString& text)
{
    // A null item is skipped, so the wizard also works while the page has not handed in its items.
    if (item) {
        item->setProperty("text", text);
    }
}

void RadioComponentController::_setItemEnabled(QQuickItem* item, bool enabled)
{
    if (item) {
        item->setEnabled(enabled);
    }
}

// ---- Channel values ----

void RadioComponentController::_rcChannelsChanged(int channelCount, const QList<int>& pwmValues)
{
    int count = channelCount;
    if (count == 0) {
        // The vehicle reports unused channels as -1, over all 18 values.
        count = 0;
        // With a reported count of 0, the values that are not -1 are counted instead: eight real
        // values followed by -1 entries give 8.
        for (int i = 0; i < chanMax && i < pwmValues.size(); i++) {
            if (pwmValues[i] != -1) {
                count++;
            }
        }
    }
    // The smallest of the three limits keeps the loop inside both _currentValues and the received
    // list, whatever count the vehicle reports.
    const int used = std::min({ count, chanMax, int(pwmValues.size()) });
    for (int channel = 0; channel < used; channel++) {
        const int value = pwmValues[channel];
        if (value == -1) {
            continue;
        }
        // Stored before the rule runs, because a rule that advances makes _beginStep copy
        // _currentValues as the new starting position.
        _currentValues[channel] = value;
        emit channelRCValueChanged(channel, value);
        switch (_channels[channel].function) {
        case rcFunctionRoll:
            emit rollChannelRCValueChanged(value);
            break;
        case rcFunctionPitch:
            emit pitchChannelRCValueChanged(value);
            break;
        case rcFunctionYaw:
            emit yawChannelRCValueChanged(value);
            break;
        case rcFunctionThrottle:
            emit throttleChannelRCValueChanged(value);
            break;
        default:
            break;
        }
        // The count is followed only while idle. During calibration it stays as it was at the
        // start, so the trims, the validation and RC_CHAN_CNT all work with the same number. The
        // step is looked up again for every channel: once a rule advances, the remaining channels
        // of this message go to the next step's rule.
        if (_currentStep == -1) {
            if (_chanCount != count) {
                _chanCount = count;
                emit channelCountChanged(_chanCount);
            }
        } else if (const Step* const step = _step(_currentStep); step->rule) {
            (this->*step->rule)(step->function, channel, value);
            // A rule that finished the wizard (there is none) or a cancel from a signal ends the pass.
            if (_currentStep == -1) {
                break;
            }
        }
    }
}

int RadioComponentController::_channelRCValue(int function) const
{
    const int channel = _functionMapping[function];
    // An unmapped function has no channel to read, so the center value is shown for it.
    return channel < chanMax ? _currentValues[channel] : rcCalPWMCenterPoint;
}

int RadioComponentController::_channelReversed(int function) const
{
    const int channel = _functionMapping[function];
    return channel < chanMax ? int(_channels[channel].reversed) : 0;
}

// ---- The wizard ----

const RadioComponentController::Step* RadioComponentController::_step(int step) const
{
    // A bad index, -1 included, falls back to step 0 with a warning, so the returned pointer is
    // never null. Callers that can run while idle check _currentStep first.
    if (step < 0 || step >= stepCount) {
        qCWarning(RadioComponentControllerLog) << "Bad step value" << step;
        step = 0;
    }
    return &_stepTable(_px4())[step];
}

// Sets up the page and clears the detection state, so nothing half detected carries over from the
// previous step. _currentStep must already hold the new step. On a rover, step 0 asks for a
// centered throttle and gets its own text and image.
void RadioComponentController::_beginStep()
{
    const Step* const step = _step(_currentStep);
    const bool roverStart = _currentStep == 0 && _rover();
    _setItemText(_statusText, tr(roverStart ? roverStartText : step->instructions));
    _setHelpImage(roverStart ? "radioCenter.png" : step->image);
    _stickDetectChannel = chanMax;
    _stickDetectSettleStarted = false;
    // The resting position against which _inputStickDetect measures movement and direction.
    _savedValues = _currentValues;
    _setItemEnabled(_nextButton, step->nextAction != nullptr);
    _setItemEnabled(_skipButton, step->skipAction != nullptr);
}

// Has no upper limit of its own: the last step has no rule, and its Next action writes and stops
// instead of advancing.
void RadioComponentController::_advanceStep()
{
    _currentStep++;
    _beginStep();
}

void RadioComponentController::_setHelpImage(const char* imageFile)
{
    QString mode;
    if (_transmitterMode == 1) {
        mode = QStringLiteral("mode1/");
    } else if (_transmitterMode == 2) {
        mode = QStringLiteral("mode2/");
    } else {
        qCWarning(RadioComponentControllerLog) << "Internal error: Bad _transmitterMode value";
        return;
    }
    // In mode 2, "radioYawRight.png" becomes "calibration/mode2/radioYawRight.png".
    _imageHelp = QStringLiteral("calibration/") + mode + QLatin1String(imageFile);
    emit imageHelpChanged(_imageHelp);
}

// Tells whether the watched stick has been held still long enough. A value too far from the
// reference becomes the new reference and cancels the timing; the first close value starts the
// clock; later close values succeed once more than rcCalSettleMsecs have passed. The comparison is
// with the reference, not the previous value, so slow drift also restarts the wait. Callers set
// the reference and clear the started flag when they pick a channel.
bool RadioComponentController::_settled(int value)
{
    if (std::abs(_stickDetectValue - value) > rcCalSettleDelta) {
        _stickDetectValue = value;
        _stickDetectSettleStarted = false;
        return false;
    }
    if (!_stickDetectSettleStarted) {
        _stickDetectSettleStarted = true;
        _stickDetectSettleStartMsecs = _clock();
        return false;
    }
    return _clock() - _stickDetectSettleStartMsecs > rcCalSettleMsecs;
}

void RadioComponentController::_inputAny(int, int, int)
{
    _setItemEnabled(_nextButton, true);
}

void RadioComponentController::_inputStickDetect(int function, int channel, int value)
{
    // A channel that already carries a function is never detected again.
    if (_channels[channel].function != rcFunctionNone) {
        return;
    }
    // The first unassigned channel that moves far enough from its resting value is picked. From
    // then on the step listens to that channel alone, so movement on another stick cannot take the
    // function.
    if (_stickDetectChannel == chanMax) {
        if (std::abs(_savedValues[channel] - value) > rcCalMoveDelta) {
            _stickDetectChannel = channel;
            _stickDetectValue = value;
            _stickDetectSettleStarted = false;
        }
        return;
    }
    if (channel != _stickDetectChannel || !_settled(value)) {
        return;
    }
    ChannelInfo& info = _channels[channel];
    // Both directions of the assignment are set together, as the display and the later steps look
    // it up either way.
    _functionMapping[function] = channel;
    info.function = function;
    // The detect steps ask for up or right, which should raise the value. From rest at 1500,
    // holding at 2000 means normal and sets rcMax to 2000, while holding at 1000 means reversed
    // and sets rcMin to 1000.
    info.reversed = value < _savedValues[channel];
    if (info.reversed) {
        info.rcMin = value;
    } else {
        info.rcMax = value;
    }
    // Signaled only once mapping and direction are complete, because the signals carry what the
    // getters read from them.
    _signalAllMappings();
    _advanceStep();
}

void RadioComponentController::_inputOppositeExtreme(int function, int channel, int value)
{
    if (channel != _functionMapping[function]) {
        return;
    }
    ChannelInfo& info = _channels[channel];
    if (_stickDetectChannel == chanMax) {
        // The opposite end is high on a reversed channel and low on a normal one. The stick must
        // pass that threshold before settling is timed, so resting at the first extreme or at the
        // center does not count.
        if (info.reversed ? value > rcCalHighExtreme : value < rcCalLowExtreme) {
            _stickDetectChannel = channel;
            _stickDetectValue = value;
            _stickDetectSettleStarted = false;
        }
        return;
    }
    if (!_settled(value)) {
        return;
    }
    // Fills the end that the detect step left open: a reversed channel captured at 1000 and now
    // held at 2000 gets rcMax 2000.
    if (info.reversed) {
        info.rcMax = value;
    } else {
        info.rcMin = value;
    }
    // The throttle's trim is its bottom position, replacing the one from _saveTrims; the other
    // sticks keep the trim recorded at the first step.
    if (function == rcFunctionThrottle) {
        info.rcTrim = value;
    }
    _advanceStep();
}

// Waits for the stick to come near the center and then to stay still, so passing through the
// center on the way elsewhere is not enough.
void RadioComponentController::_inputCenterWait(int function, int channel, int value)
{
    if (channel != _functionMapping[function]) {
        return;
    }
    if (_stickDetectChannel == chanMax) {
        if (std::abs(value - rcCalPWMCenterPoint) < rcCalCenterTolerance) {
            _stickDetectChannel = channel;
            _stickDetectValue = value;
            _stickDetectSettleStarted = false;
        }
        return;
    }
    if (_settled(value)) {
        _advanceStep();
    }
}

// Widens the range of channels without a stick function for as long as the step lasts; it does not
// advance, as only the user knows when all switches have been moved. Values near the center are
// ignored, so jitter on an untouched channel does not alter its limits.
void RadioComponentController::_inputSwitchRange(int, int channel, int value)
{
    ChannelInfo& info = _channels[channel];
    if (info.function != rcFunctionNone || std::abs(value - rcCalPWMCenterPoint) <= rcCalMoveDelta) {
        return;
    }
    if (value < rcCalPWMCenterPoint) {
        info.rcMin = std::min(info.rcMin, value);
    } else {
        info.rcMax = std::max(info.rcMax, value);
    }
}

void RadioComponentController::_saveTrims()
{
    // The channel count comes from the vehicle and may exceed the array, hence the second limit.
    // This runs when Next is clicked on the first step, so the sticks' positions at that moment
    // become the trims.
    for (int channel = 0; channel < _chanCount && channel < chanMax; channel++) {
        _channels[channel].rcTrim = _currentValues[channel];
    }
    _advanceStep();
}

// ---- Buttons ----

void RadioComponentController::start()
{
    // Brings the buttons, texts and image to the idle state, whatever the page showed before.
    _stopCalibration();
    _readStoredValues();
}

void RadioComponentController::nextButtonClicked()
{
    // One button serves both states: during calibration it runs the step's action, otherwise it
    // starts a new calibration.
    if (_currentStep != -1) {
        const Step* const step = _step(_currentStep);
        if (step->nextAction) {
            (this->*step->nextAction)();
        }
        return;
    }
    if (_chanCount < chanMinimum) {
        KVXAppServices::showAppMessage(tr("Detected %1 radio channels. To operate PX4, you need at least %2 channels.")
                                           .arg(_chanCount)
                                           .arg(chanMinimum));
        return;
    }
    // The stored assignment must be cleared first: _inputStickDetect passes over channels that
    // already have a function, so with the old mapping in place it would not find the sticks.
    _resetInternalValues();
    _vehicle->startCalibration(KVXMAVLink::CalibrationRadio);
    _setItemText(_nextButton, tr("Next"));
    _setItemEnabled(_cancelButton, true);
    // Must be set before _beginStep, which reads its step from _currentStep.
    _currentStep = 0;
    _beginStep();
}

void RadioComponentController::cancelButtonClicked()
{
    _stopCalibration();
}

void RadioComponentController::skipButtonClicked()
{
    if (_currentStep == -1) {
        qCWarning(RadioComponentControllerLog) << "Internal error: _currentStep == -1";
        return;
    }
    const Step* const step = _step(_currentStep);
    if (!step->skipAction) {
        qCWarning(RadioComponentControllerLog) << "Internal error: nullptr _getStateMachineEntry return";
        return;
    }
    (this->*step->skipAction)();
}

// Used for cancel as well as for the end of a write. The captured values in _channels are replaced
// by the stored parameters here, so whatever is to be kept must be written before this call.
void RadioComponentController::_stopCalibration()
{
    // Set first, so that channel values arriving from here on no longer reach a step's rule.
    _currentStep = -1;
    _vehicle->stopCalibration(_px4());
    _readStoredValues();
    _setItemText(_statusText, QString());
    _setItemText(_nextButton, tr("Calibrate"));
    _setItemEnabled(_nextButton, true);
    _setItemEnabled(_cancelButton, false);
    _setItemEnabled(_skipButton, false);
    _setHelpImage("radioCenter.png");
}

void RadioComponentController::copyTrims()
{
    _vehicle->startCalibration(KVXMAVLink::CalibrationCopyTrims);
}

void RadioComponentController::spektrumBindMode(int mode)
{
    _vehicle->startRadioPairing(0, mode);
}

void RadioComponentController::crsfBindMode()
{
    _vehicle->startRadioPairing(1, 0);
}

void RadioComponentController::setTransmitterMode(int mode)
{
    if (mode != 1 && mode != 2) {
        return;
    }
    if (mode != _transmitterMode) {
        _transmitterMode = mode;
        emit transmitterModeChanged(mode);
    }
    // The step's image lies in a folder per mode, so a change during calibration has to load it
    // again; the step and its captured values are left as they are.
    if (_currentStep != -1) {
        const bool roverStart = _currentStep == 0 && _rover();
        _setHelpImage(roverStart ? "radioCenter.png" : _step(_currentStep)->image);
    }
}

// ---- Values and parameters ----

bool RadioComponentController::_px4() const
{
    return _vehicle->px4Firmware();
}

bool RadioComponentController::_rover() const
{
    return _vehicle->rover();
}

QString RadioComponentController::_mappingParameter(int function) const
{
    // Indexed by function, so the names must follow the order roll, pitch, yaw, throttle of the
    // function constants.
    static const char* const px4Names[rcFunctionNone]
        = { "RC_MAP_ROLL", "RC_MAP_PITCH", "RC_MAP_YAW", "RC_MAP_THROTTLE" };
    static const char* const otherNames[rcFunctionNone]
        = { "RCMAP_ROLL", "RCMAP_PITCH", "RCMAP_YAW", "RCMAP_THROTTLE" };
    return QLatin1String(_px4() ? px4Names[function] : otherNames[function]);
}

Fact* RadioComponentController::_parameter(const QString& name)
{
    return getParameterFact(-1, name, true);
}

// The mapping is cleared together with the channels, whose function field goes back to its
// default, and only then are the changes signaled.
void RadioComponentController::_resetInternalValues()
{
    for (ChannelInfo& info : _channels) {
        info = ChannelInfo();
    }
    _functionMapping.fill(chanMax);
    _signalAllMappings();
}

// Emits all eight signals without comparing old and new values, so call it after both the mapping
// and the channel data are final.
void RadioComponentController::_signalAllMappings()
{
    emit rollChannelMappedChanged(rollChannelMapped());
    emit pitchChannelMappedChanged(pitchChannelMapped());
    emit yawChannelMappedChanged(yawChannelMapped());
    emit throttleChannelMappedChanged(throttleChannelMapped());
    emit rollChannelReversedChanged(rollChannelReversed());
    emit pitchChannelReversedChanged(pitchChannelReversed());
    emit yawChannelReversedChanged(yawChannelReversed());
    emit throttleChannelReversedChanged(throttleChannelReversed());
}

// Loads limits and directions per channel, then the mapping per function. Both sides of the old
// assignment are cleared first, since a function stored as unmapped would otherwise keep its
// former channel.
void RadioComponentController::_readStoredValues()
{
    for (ChannelInfo& info : _channels) {
        info.function = rcFunctionNone;
    }
    _functionMapping.fill(chanMax);
    for (int channel = 0; channel < chanMax; channel++) {
        ChannelInfo& info = _channels[channel];
        const int n = channel + 1;
        // RCn_MIN stands for the whole channel: without it the channel gets fixed values and its
        // other parameters are not looked up.
        if (!parameterExists(-1, QStringLiteral("RC%1_MIN").arg(n))) {
            info.rcTrim = rcCalPWMCenterPoint;
            info.rcMin = 1100;
            info.rcMax = 1900;
            info.reversed = false;
            continue;
        }
        if (Fact* const trim = _parameter(QStringLiteral("RC%1_TRIM").arg(n))) {
            info.rcTrim = trim->rawValue().toInt();
        }
        if (Fact* const min = _parameter(QStringLiteral("RC%1_MIN").arg(n))) {
            info.rcMin = min->rawValue().toInt();
        }
        if (Fact* const max = _parameter(QStringLiteral("RC%1_MAX").arg(n))) {
            info.rcMax = max->rawValue().toInt();
        }
        // Cleared first, so a missing reversal parameter reads as normal and not as the direction
        // left from before.
        info.reversed = false;
        if (Fact* const reversal = _parameter(_revParamFormat.arg(n))) {
            if (_revParamIsBool) {
                info.reversed = reversal->rawValue().toBool();
            } else {
                bool ok = false;
                const float value = reversal->rawValue().toFloat(&ok);
                // Only exactly -1 means reversed; a value that does not convert, or any other
                // number, counts as normal.
                info.reversed = ok && value == -1.0f;
            }
        }
    }
    for (int function = 0; function < rcFunctionNone; function++) {
        if (Fact* const mapping = _parameter(_mappingParameter(function))) {
            const int value = mapping->rawValue().toInt();
            // Stored channel numbers start at 1: 3 becomes index 2, while 0 or a number above
            // chanMax leaves the function unmapped. If two functions name one channel, both map to
            // it, but the channel's own function is the later one.
            if (value >= 1 && value <= chanMax) {
                _functionMapping[function] = value - 1;
                _channels[value - 1].function = function;
            }
        }
    }
    _signalAllMappings();
}

// Makes the captured values fit for writing; the order of the cases matters. Channels beyond the
// detected count are reset completely. A range that does not reach both valid limits is replaced
// by the defaults but keeps its direction. Only then are the trims of usable ranges adjusted.
void RadioComponentController::_validateCalibration()
{
    for (int channel = 0; channel < chanMax; channel++) {
        ChannelInfo& info = _channels[channel];
        if (channel >= _chanCount) {
            info.reversed = false;
            info.rcMin = rcCalPWMDefaultMinValue;
            info.rcMax = rcCalPWMDefaultMaxValue;
            info.rcTrim = rcCalPWMCenterPoint;
        } else if (info.rcMin > rcCalPWMValidMinValue || info.rcMax < rcCalPWMValidMaxValue) {
            info.rcMin = rcCalPWMDefaultMinValue;
            info.rcMax = rcCalPWMDefaultMaxValue;
            info.rcTrim = rcCalPWMCenterPoint;
        } else if (info.function != rcFunctionNone) {
            // A stick at rest may lie just outside the captured range: with limits 1000 and 2000,
            // a trim of 2010 becomes 2000.
            info.rcTrim = std::clamp(info.rcTrim, info.rcMin, info.rcMax);
        } else {
            // Channels without a stick function get the middle of their range, rounded down: 1000
            // to 1901 gives 1450.
            info.rcTrim = info.rcMin + (info.rcMax - info.rcMin) / 2;
        }
    }
}

void RadioComponentController::_writeChannelParameters(int channel)
{
    const ChannelInfo& info = _channels[channel];
    const int n = channel + 1;
    if (Fact* const trim = _parameter(QStringLiteral("RC%1_TRIM").arg(n))) {
        trim->setRawValue(float(info.rcTrim));
    }
    if (Fact* const min = _parameter(QStringLiteral("RC%1_MIN").arg(n))) {
        min->setRawValue(float(info.rcMin));
    }
    if (Fact* const max = _parameter(QStringLiteral("RC%1_MAX").arg(n))) {
        max->setRawValue(float(info.rcMax));
    }
    // On ArduPilot vehicles other than multirotors the reversal parameter is left as it is.
    if (!_px4() && !_vehicle->multiRotor()) {
        return;
    }
    bool reversed = info.reversed;
    // ArduPilot's pitch stick runs the other way round from the channel's raw direction.
    if (!_px4() && channel == _functionMapping[rcFunctionPitch]) {
        reversed = !reversed;
    }
    if (Fact* const reversal = _parameter(_revParamFormat.arg(n))) {
        if (_revParamIsBool) {
            reversal->setRawValue(reversed);
        } else {
            // The numeric form has no 0 for normal: it is 1 or -1, matching the test in
            // _readStoredValues.
            reversal->setRawValue(reversed ? -1.0f : 1.0f);
        }
    }
}

// Refuses or writes the captured calibration and then returns to the idle state either way. A
// reversed throttle on an ArduPilot multirotor or helicopter is only reported by a signal, and no
// parameter is written.
void RadioComponentController::_writeCalibration()
{
    const int throttleChannel = _functionMapping[rcFunctionThrottle];
    const bool multiRotor = _vehicle->vehicleType() == mavTypeHelicopter || _vehicle->multiRotor();
    if (!_px4() && multiRotor && throttleChannel < chanMax && _channels[throttleChannel].reversed) {
        emit throttleReversedCalFailure();
    } else {
        // Comes before the writing loop, which takes its values straight from _channels.
        _validateCalibration();
        for (int channel = 0; channel < chanMax; channel++) {
            if (parameterExists(-1, QStringLiteral("RC%1_MIN").arg(channel + 1))) {
                _writeChannelParameters(channel);
            }
        }
        for (int function = 0; function < rcFunctionNone; function++) {
            const int channel = _functionMapping[function];
            // Back to numbers starting at 1, with 0 for an unmapped function: index 2 is written
            // as 3.
            const int value = channel < chanMax ? channel + 1 : 0;
            Fact* const mapping = _parameter(_mappingParameter(function));
            // A mapping that already holds the value is not written again.
            if (mapping && mapping->rawValue().toInt() != value) {
                mapping->setRawValue(value);
            }
        }
        // The parameter is fetched without a null check, so its existence is tested first.
        if (_px4() && parameterExists(-1, QStringLiteral("RC_CHAN_CNT"))) {
            _parameter(QStringLiteral("RC_CHAN_CNT"))->setRawValue(_chanCount);
        }
    }
    // Must follow the writes, because it overwrites the captured channel data with the stored
    // parameters.
    _stopCalibration();
    _readStoredValues();
}
