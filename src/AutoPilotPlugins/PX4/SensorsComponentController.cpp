/*
 * Runs the vehicle's sensor calibrations for the setup page by sending a command and then
 * following the status texts that come back. The calibrate methods go through _startCalibration;
 * each text then passes _handleUASTextMessage, which deals with progress and logging and hands the
 * rest to _handleCalText, and that updates the per-side flags or ends the run in _stopCalibration.
 * _inProgress tells which sensor is being calibrated and shapes both the side handling and the
 * ending, so it is cleared last. The page has to set its log, progress bar and help text items
 * before a calibration starts.
 */
#include "SensorsComponentController.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLink.h"
#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"

#include <QtCore/QTimer>
#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(SensorsComponentControllerLog, "SensorsComponentControllerLog")

namespace {

const QString calPrefix = QStringLiteral("[cal] ");
const QString progressMarker = QStringLiteral("progress <");
constexpr int preflightStorageCommand = 245; // MAV_CMD_PREFLIGHT_STORAGE
constexpr int allSidesMask = 63;

// Bit of CAL_MAG_SIDES for each side, in Side order.
constexpr int magSideBits[SensorsComponentController::SideCount] = { 1 << 5, 1 << 4, 1 << 2, 1 << 3, 1 << 1, 1 << 0 };
// The firmware's word for each side, in Side order.
const char* const sideWords[SensorsComponentController::SideCount] = { "down", "up", "left", "right", "front", "back" };

// Shared by all controllers; a new value applies from the next start, while a timer already
// running keeps its old wait.
int gStartWaitMsecs = 10000;

} // namespace

int SensorsComponentController::startWaitMsecs()
{
    return gStartWaitMsecs;
}

void SensorsComponentController::setStartWaitMsecs(int msecs)
{
    gStartWaitMsecs = msecs;
}

SensorsComponentController::SensorsComponentController(QObject* parent)
    : FactPanelController(parent)
{
    _startTimer.setSingleShot(true);
    connect(&_startTimer, &QTimer::timeout, this, &SensorsComponentController::_startTimedOut);
    if (_vehicle) {
        connect(
            _vehicle, &Vehicle::sensorsParametersResetAck, this, &SensorsComponentController::_handleParametersReset);
    }
}

void SensorsComponentController::registerQmlType()
{
    qmlRegisterType<SensorsComponentController>("Korvane.Controllers", 1, 0, "SensorsComponentController");
}

void SensorsComponentController::setShowOrientationCalArea(bool show)
{
    if (show != _showOrientationCalArea) {
        _showOrientationCalArea = show;
        emit showOrientationCalAreaChanged();
    }
}

void SensorsComponentController::setWaitingForCancel(bool waiting)
{
    if (waiting != _waitingForCancel) {
        _waitingForCancel = waiting;
        emit waitingForCancelChanged();
    }
}

void SensorsComponentController::_setFlag(Flag flag, Side side, bool value)
{
    if (_flags[flag][side] != value) {
        _flags[flag][side] = value;
        _emitFlagSignal(flag);
    }
}

// Writes without a signal, so that a caller can change several flags and then notify once; the
// caller has to emit.
void SensorsComponentController::_setAll(Flag flag, bool value)
{
    _flags[flag].fill(value);
}

// Used both as the neutral state at a start and as the final state after success. All three arrays
// are written before the first signal, so a receiver reads consistent flags; visibility is left as
// it was.
void SensorsComponentController::_markAllSidesDone()
{
    _setAll(FlagDone, true);
    _setAll(FlagInProgress, false);
    _setAll(FlagRotate, false);
    emit orientationCalSidesRotateChanged();
    emit orientationCalSidesDoneChanged();
    emit orientationCalSidesInProgressChanged();
}

void SensorsComponentController::_emitFlagSignal(Flag flag)
{
    switch (flag) {
    case FlagDone:
        emit orientationCalSidesDoneChanged();
        break;
    case FlagVisible:
        emit orientationCalSidesVisibleChanged();
        break;
    case FlagInProgress:
        emit orientationCalSidesInProgressChanged();
        break;
    case FlagRotate:
    case FlagCount:
        emit orientationCalSidesRotateChanged();
        break;
    }
}

void SensorsComponentController::calibrateCompass()
{
    _startCalibration(KVXMAVLink::CalibrationMag);
}

void SensorsComponentController::calibrateGyro()
{
    _startCalibration(KVXMAVLink::CalibrationGyro);
}

void SensorsComponentController::calibrateAccel()
{
    _startCalibration(KVXMAVLink::CalibrationAccel);
}

void SensorsComponentController::calibrateLevel()
{
    _startCalibration(KVXMAVLink::CalibrationLevel);
}

void SensorsComponentController::calibrateAirspeed()
{
    _startCalibration(KVXMAVLink::CalibrationPX4Airspeed);
}

void SensorsComponentController::_startCalibration(int calibrationType)
{
    if (!_vehicle) {
        qCWarning(SensorsComponentControllerLog) << "Internal error";
        return;
    }
    // Listening and the timer are set up before the command goes out, so even an immediate answer
    // is handled and stops the timer.
    _startListening();
    // Until the firmware's first text the page would otherwise show nothing at all.
    _appendLog(tr("Calibration requested. Waiting for the vehicle to start it..."));
    _startTimer.start(gStartWaitMsecs);
    _vehicle->startCalibration(static_cast<KVXMAVLink::CalibrationType>(calibrationType));
}

// Gives the buttons back but leaves the text connection in place, so a calibration that starts
// late is still followed.
void SensorsComponentController::_startTimedOut()
{
    // Whole seconds are shown without decimals: 10000 gives "10" and 2500 gives "2.5".
    _appendLog(tr("The vehicle did not start the calibration: it sent no calibration message within %1 seconds. "
                  "Check that it is connected and disarmed, then try again.")
                   .arg(gStartWaitMsecs / 1000.0, 0, 'f', gStartWaitMsecs % 1000 == 0 ? 0 : 1));
    _setButtonsEnabled(true);
    _setItemEnabled(_cancelButton, false);
}

// Needs a vehicle, which _startCalibration has checked. Clearing the version flag gives each run a
// fresh chance after an unsupported one.
void SensorsComponentController::_startListening()
{
    _unknownFirmwareVersion = false;
    _showOrientationCalArea = false;
    emit showOrientationCalAreaChanged();
    // One connection however often a calibration is started.
    disconnect(_textConnection);
    _textConnection
        = connect(_vehicle, &Vehicle::textMessageReceived, this, &SensorsComponentController::_handleUASTextMessage);
    // Enabled when the firmware reports that the calibration started.
    _setItemEnabled(_cancelButton, false);
}

void SensorsComponentController::cancelCalibration()
{
    // Set before the command is sent: the firmware's cancelled text is then read as the operator's
    // wish instead of a failure. The text connection stays until that answer arrives.
    setWaitingForCancel(true);
    _setItemEnabled(_cancelButton, false);
    if (_vehicle) {
        _vehicle->stopCalibration(true);
    }
}

bool SensorsComponentController::usingUDPLink() const
{
    if (!_vehicle || !_vehicle->vehicleLinkManager()) {
        return false;
    }
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    return link && link->linkConfiguration() && link->linkConfiguration()->type() == LinkConfiguration::TypeUdp;
}

void SensorsComponentController::resetFactoryParameters()
{
    if (_vehicle) {
        // The answer arrives later through sensorsParametersResetAck, and _handleParametersReset
        // tells the operator.
        _vehicle->sendCommandLong(_vehicle->defaultComponentId(), preflightStorageCommand, true, 3.0f, -1.0f);
    }
}

void SensorsComponentController::_handleUASTextMessage(int uasId, int, int, QString text)
{
    if (!_vehicle || uasId != _vehicle->id()) {
        return;
    }
    // The firmware has taken up the request.
    if (text.startsWith(calPrefix)) {
        _startTimer.stop();
    }
    const int marker = text.indexOf(progressMarker);
    if (marker >= 0) {
        // The marker holds a "<", so open is valid here. "[cal] progress <42>" yields 42 and a bar
        // value of 0.42; without a closing ">" close is -1 and the text counts as malformed.
        const int open = int(text.lastIndexOf(QLatin1Char('<')));
        const int close = int(text.indexOf(QLatin1Char('>'), open));
        bool ok = false;
        const int percent = close > open ? text.mid(open + 1, close - open - 1).toInt(&ok) : 0;
        if (ok) {
            // Progress texts stay out of the log, and they move the bar even when the firmware
            // version is unsupported.
            _setProgress(double(float(percent) / 100.0f));
            return;
        }
        // Not a number: logged as any other text, but changes nothing else.
        qCDebug(SensorsComponentControllerLog) << "Malformed progress text" << text;
    }
    _appendLog(text);
    // After an unsupported version the texts are only logged, since their wording may not match
    // what the handlers expect.
    if (_unknownFirmwareVersion || marker >= 0 || !text.startsWith(calPrefix)) {
        return;
    }
    _handleCalText(text.mid(calPrefix.size()));
}

// Expects the text without "[cal] ". Side messages are matched by their end because they begin
// with the side, as in "down orientation detected"; a text that matches nothing has already been
// logged and changes no state.
void SensorsComponentController::_handleCalText(const QString& rest)
{
    if (rest.startsWith(QLatin1String("calibration started: "))) {
        _handleStart(rest.mid(int(qstrlen("calibration started: "))));
    } else if (rest.endsWith(QLatin1String("orientation detected"))) {
        _handleSideDetected(rest);
    } else if (rest.endsWith(QLatin1String("side done, rotate to a different side"))) {
        _handleSideDone(rest);
    } else if (rest.endsWith(QLatin1String("side already completed"))) {
        _setHelpText(tr("Orientation already completed, place you vehicle into one of the incomplete orientations "
                        "shown below and hold it still"));
    } else if (rest.startsWith(QLatin1String("calibration done:"))) {
        _stopCalibration(StopResult::Success);
    } else if (rest.startsWith(QLatin1String("calibration cancelled"))) {
        // A cancelled text can also arrive when no cancel was asked for here; without the waiting
        // flag it is treated as a failure, with its log kept.
        _stopCalibration(_waitingForCancel ? StopResult::Cancelled : StopResult::Failed);
    } else if (rest.startsWith(QLatin1String("calibration failed"))) {
        _stopCalibration(StopResult::Failed);
    }
}

void SensorsComponentController::_handleStart(const QString& rest)
{
    const QStringList words = rest.split(QLatin1Char(' '));
    bool versionOk = false;
    const int version = words.isEmpty() ? 0 : words.first().toInt(&versionOk);
    // Exactly a version and a kind are accepted. This return comes before any button or side flag
    // changes, so the page stays usable while the log carries on.
    if (words.size() != 2 || !versionOk || version != supportedFirmwareCalVersion) {
        _unknownFirmwareVersion = true;
        _appendLog(tr("Unsupported calibration firmware version, using log"));
        return;
    }
    _setButtonsEnabled(false);
    _setItemEnabled(_cancelButton, true);

    // Ends any leftover side state first; accel, mag and gyro then clear the done flags again,
    // while airspeed and level leave the sides marked done.
    _markAllSidesDone();
    _setProgress(0);

    const QString kind = words.at(1);
    if (kind == QLatin1String("accel") || kind == QLatin1String("mag") || kind == QLatin1String("gyro")) {
        _setAll(FlagDone, false);
        _setAll(FlagVisible, false);
        _setAll(FlagInProgress, false);
        _setHelpText(tr("Place your vehicle into one of the Incomplete orientations shown below and hold it still"));
        if (kind == QLatin1String("accel")) {
            _inProgress[CalAccel] = true;
            _setAll(FlagVisible, true);
        } else if (kind == QLatin1String("mag")) {
            _inProgress[CalCompass] = true;
            Fact* const sidesFact = getParameterFact(-1, QStringLiteral("CAL_MAG_SIDES"), false);
            // Read as a float and truncated, as the firmware stores it.
            const int sides = sidesFact ? int(sidesFact->rawValue().toFloat()) : allSidesMask;
            for (int side = 0; side < SideCount; ++side) {
                // A value of 38 (32 + 4 + 2) shows down, left and front.
                _flags[FlagVisible][side] = (sides & magSideBits[side]) != 0;
            }
        } else {
            _inProgress[CalGyro] = true;
            // The gyro is calibrated in one position, so the other five sides stay hidden.
            _flags[FlagVisible][SideDown] = true;
        }
        emit orientationCalSidesDoneChanged();
        emit orientationCalSidesVisibleChanged();
        emit orientationCalSidesInProgressChanged();
        _showOrientationCalArea = true;
        emit showOrientationCalAreaChanged();
    } else if (kind == QLatin1String("airspeed")) {
        _inProgress[CalAirspeed] = true;
    } else if (kind == QLatin1String("level")) {
        _inProgress[CalLevel] = true;
    }
}

// Returns the index in Side order, so "down" gives 0, or -1 for a word that matches none exactly;
// callers must check before indexing _flags.
int SensorsComponentController::_sideForWord(const QString& word)
{
    for (int side = 0; side < SideCount; ++side) {
        if (word == QLatin1String(sideWords[side])) {
            return side;
        }
    }
    return -1;
}

void SensorsComponentController::_handleSideDetected(const QString& rest)
{
    const int side = _sideForWord(rest.section(QLatin1Char(' '), 0, 0));
    if (side < 0) {
        qCDebug(SensorsComponentControllerLog) << "Unknown side" << rest;
        return;
    }
    const bool compass = _inProgress[CalCompass];
    _flags[FlagInProgress][side] = true;
    // Only the compass needs turning on each side; the other kinds are held still, as the help
    // text below says.
    if (compass) {
        _flags[FlagRotate][side] = true;
    }
    _setHelpText(compass ? tr("Rotate the vehicle continuously as shown in the diagram until marked as Completed")
                         : tr("Hold still in the current orientation"));
    emit orientationCalSidesInProgressChanged();
    emit orientationCalSidesRotateChanged();
}

void SensorsComponentController::_handleSideDone(const QString& rest)
{
    const int side = _sideForWord(rest.section(QLatin1Char(' '), 0, 0));
    if (side < 0) {
        qCDebug(SensorsComponentControllerLog) << "Unknown side" << rest;
        return;
    }
    _flags[FlagInProgress][side] = false;
    _flags[FlagDone][side] = true;
    _flags[FlagRotate][side] = false;
    _setHelpText(tr("Place you vehicle into one of the orientations shown below and hold it still"));
    emit orientationCalSidesInProgressChanged();
    emit orientationCalSidesDoneChanged();
    emit orientationCalSidesRotateChanged();
}

// Ends a run in one of three ways. The text connection is cut early, so later texts, even plain
// log lines, are ignored until the next start. Every ending returns the buttons, clears the cancel
// request and fetches the parameters again; they differ in the log, the orientation area and the
// messages.
void SensorsComponentController::_stopCalibration(StopResult result)
{
    _startTimer.stop();
    disconnect(_textConnection);
    _setButtonsEnabled(true);
    _setItemEnabled(_cancelButton, false);

    if (result == StopResult::Success) {
        _markAllSidesDone();
        _setProgress(1);
        setWaitingForCancel(false);
        _refreshParams();
        _setHelpText(tr("Calibration complete"));
        // The log of an airspeed or level calibration is all the operator gets to see.
        if (!_inProgress[CalAirspeed] && !_inProgress[CalLevel]) {
            emit resetStatusTextArea();
        }
        if (_inProgress[CalCompass]) {
            emit magCalComplete();
        }
    } else {
        _setProgress(0);
        setWaitingForCancel(false);
        _refreshParams();
        if (result == StopResult::Cancelled) {
            // A cancel the operator asked for has the log emptied without a message; a failure
            // keeps the log, because its message points to it.
            emit resetStatusTextArea();
            _showOrientationCalArea = false;
            emit showOrientationCalAreaChanged();
        } else {
            _showOrientationCalArea = false;
            emit showOrientationCalAreaChanged();
            KVXAppServices::showAppMessage(tr("Calibration failed. Calibration log will be displayed."));
        }
    }
    _inProgress.fill(false);
}

void SensorsComponentController::_refreshParams()
{
    ParameterManager* const parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    if (!parameters) {
        return;
    }
    for (const char* name :
        { "CAL_MAG0_ID", "CAL_MAG1_ID", "CAL_MAG2_ID", "CAL_MAG0_ROT", "CAL_MAG1_ROT", "CAL_MAG2_ROT" }) {
        parameters->refreshParameter(-1, QLatin1String(name));
    }
    parameters->refreshParametersPrefix(-1, QStringLiteral("CAL_"));
    parameters->refreshParametersPrefix(-1, QStringLiteral("SENS_"));
}

void SensorsComponentController::_handleParametersReset(bool success)
{
    if (!success) {
        KVXAppServices::showAppMessage(tr("Reset failed"));
        return;
    }
    KVXAppServices::showAppMessage(tr("Reset successful"));
    // Waits before reading back the parameters; with this as the context, the call is dropped if
    // the controller is destroyed in the meantime.
    QTimer::singleShot(resetRefreshDelayMsecs, this, &SensorsComponentController::_refreshParams);
}

void SensorsComponentController::_appendLog(const QString& text)
{
    if (!_statusLog) {
        qCWarning(SensorsComponentControllerLog) << "Internal error";
        return;
    }
    // Qt looks up append by name and argument type at run time, so a log item without it fails
    // with a warning, not at compile time.
    QMetaObject::invokeMethod(_statusLog, "append", Q_ARG(QString, text));
}

void SensorsComponentController::_setProgress(double value)
{
    if (!_progressBar) {
        qCWarning(SensorsComponentControllerLog) << "Internal error";
        return;
    }
    _progressBar->setProperty("value", value);
}

void SensorsComponentController::_setHelpText(const QString& text)
{
    if (!_orientationCalAreaHelpText) {
        qCWarning(SensorsComponentControllerLog) << "Internal error";
        return;
    }
    _orientationCalAreaHelpText->setProperty("text", text);
}

void SensorsComponentController::_setButtonsEnabled(bool enabled)
{
    // The cancel button is left out because the callers switch it the opposite way; buttons the
    // page has not set are null and are skipped.
    for (QQuickItem* button : { _compassButton.data(), _gyroButton.data(), _accelButton.data(), _airspeedButton.data(),
             _levelButton.data(), _setOrientationsButton.data() }) {
        _setItemEnabled(button, enabled);
    }
}

void SensorsComponentController::_setItemEnabled(QQuickItem* item, bool enabled)
{
    if (item) {
        item->setEnabled(enabled);
    }
}
