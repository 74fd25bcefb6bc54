/*
 * Runs the sensor calibrations for a QML page: it sends the start command, follows the vehicle's
 * messages and keeps the page's log, buttons, progress bar and side pictures current. A start
 * method records the type in _calTypeInProgress, then _startLogCalibration or
 * _startVisualCalibration connects the message sources and prepares the page. The type must be set
 * before those helpers run, because they and the message handlers choose their behaviour by it.
 * Runs converge on _stopCalibration, which undoes the preparation and reports the outcome. The
 * compass run has an extra step, since it begins only after the vehicle has accepted a cancel.
 */
#include "APMSensorsComponentController.h"

#include "APMSensorsComponent.h"
#include "AutoPilotPlugin.h"
#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "mavlink_enums.h"
#include "mavlink_wire.h"
#include "msgs/command_ack.h"
#include "msgs/command_long.h"
#include "msgs/mag_cal_progress.h"
#include "msgs/mag_cal_report.h"

#include <QtQuick/QQuickItem>

#include <algorithm>

KVX_LOGGING_CATEGORY(APMSensorsComponentControllerLog, "APMSensorsComponentControllerLog")
KVX_LOGGING_CATEGORY(APMSensorsComponentControllerVerboseLog, "APMSensorsComponentControllerVerboseLog")

namespace {

constexpr int defaultComponent = -1;
constexpr int missionPlannerComponent = 190; // MAV_COMP_ID_MISSIONPLANNER
constexpr int msgIdCommandLong = 76;
constexpr int msgIdCommandAck = 77;
constexpr int msgIdMagCalProgress = 191;
constexpr int msgIdMagCalReport = 192;
constexpr int cmdPreflightCalibration = 241;
constexpr int cmdFixedMagCalYaw = 42006;
constexpr int cmdDoStartMagCal = 42424;
constexpr int cmdDoCancelMagCal = 42426;
constexpr int cmdAccelCalVehiclePos = 42429;
// These two arrive in the float param1 of a COMMAND_LONG. They are 2^24 - 1 and 2^24, both exact
// in a float, so converting to int and comparing for equality works.
constexpr int accelCalPosSuccess = 16777215;
constexpr int accelCalPosFailed = 16777216;
constexpr int resultAccepted = 0;
constexpr int resultInProgress = 5;
constexpr int magCalSuccess = 4;
constexpr int compassCount = 3;

const QString compassCalFitName = QStringLiteral("COMPASS_CAL_FIT");

struct CompassEnableParams {
    const char* devId;
    const char* use;
};
// The index here is also the compass's bit in the calibration masks and its place in _compasses,
// so the order must not change.
constexpr CompassEnableParams compassEnableParams[compassCount] = {
    { "COMPASS_DEV_ID", "COMPASS_USE" },
    { "COMPASS_DEV_ID2", "COMPASS_USE2" },
    { "COMPASS_DEV_ID3", "COMPASS_USE3" },
};

} // namespace

APMSensorsComponentController::APMSensorsComponentController(QObject* parent)
    : FactPanelController(parent)
{
    // The component is found by type in the plugin's list. Without it both setup-needed queries
    // answer false and setupNeededChanged is not forwarded, but calibrations can still be started.
    if (_autopilot) {
        for (const QVariant& element : _autopilot->vehicleComponents()) {
            if (auto* const sensors = qobject_cast<APMSensorsComponent*>(element.value<QObject*>())) {
                _sensorsComponent = sensors;
                break;
            }
        }
    }
    if (_sensorsComponent) {
        connect(_sensorsComponent, &VehicleComponent::setupCompleteChanged, this,
            &APMSensorsComponentController::setupNeededChanged);
    } else {
        qCWarning(APMSensorsComponentControllerLog) << "Sensors component is missing";
    }
}

APMSensorsComponentController::~APMSensorsComponentController()
{
    // Covers a page closed in the middle of a compass calibration, which would otherwise leave
    // COMPASS_CAL_FIT at its temporary value. With nothing pending the call does nothing.
    _restoreCompassCalFitness();
}

bool APMSensorsComponentController::compassSetupNeeded() const
{
    return _sensorsComponent && _sensorsComponent->compassSetupNeeded();
}

bool APMSensorsComponentController::accelSetupNeeded() const
{
    return _sensorsComponent && _sensorsComponent->accelSetupNeeded();
}

bool APMSensorsComponentController::usingUDPLink() const
{
    const SharedLinkInterfacePtr link = _vehicle ? _vehicle->vehicleLinkManager()->primaryLink() : nullptr;
    return link && link->linkConfiguration() && link->linkConfiguration()->type() == LinkConfiguration::TypeUdp;
}

Fact* APMSensorsComponentController::_defaultParameter(const QString& name)
{
    // Existence is tested first so that a parameter this firmware lacks comes back as null, which
    // the callers check for, instead of being requested.
    return parameterExists(defaultComponent, name) ? getParameterFact(defaultComponent, name) : nullptr;
}

void APMSensorsComponentController::_appendStatusLog(const QString& text)
{
    if (!_statusLog) {
        return;
    }
    // A TextArea's append takes a string; a page's own item may offer a script function instead.
    if (_statusLog->metaObject()->indexOfMethod("append(QString)") >= 0) {
        QMetaObject::invokeMethod(_statusLog, "append", Q_ARG(QString, text));
    } else {
        QMetaObject::invokeMethod(_statusLog, "append", Q_ARG(QVariant, QVariant(text)));
    }
}

void APMSensorsComponentController::_setProgress(double value)
{
    if (_progressBar) {
        _progressBar->setProperty("value", value);
    }
}

void APMSensorsComponentController::_setButtonEnabled(QQuickItem* button, bool enabled)
{
    if (button) {
        button->setEnabled(enabled);
    }
}

void APMSensorsComponentController::_setHelpText(const QString& text)
{
    if (_orientationCalAreaHelpText) {
        _orientationCalAreaHelpText->setProperty("text", text);
    }
}

void APMSensorsComponentController::_setShowOrientationCalArea(bool show)
{
    _showOrientationCalArea = show;
    emit showOrientationCalAreaChanged();
}

void APMSensorsComponentController::_setWaitingForCancel(bool waiting)
{
    _waitingForCancel = waiting;
    emit waitingForCancelChanged();
}

// Changes the stored state only; the page learns of it when the caller emits the side signals. The
// visible flag is left as it is.
void APMSensorsComponentController::_setAllSides(bool done, bool inProgress, bool rotate)
{
    for (SideState& side : _sides) {
        side.done = done;
        side.inProgress = inProgress;
        side.rotate = rotate;
    }
}

void APMSensorsComponentController::_emitSideSignals()
{
    emit orientationCalSidesDoneChanged();
    emit orientationCalSidesInProgressChanged();
    emit orientationCalSidesRotateChanged();
}

void APMSensorsComponentController::_startLogCalibration()
{
    _setShowOrientationCalArea(false);
    // A unique connection keeps a second start without a stop in between from delivering each
    // text, and below each message, twice.
    connect(_vehicle, &Vehicle::textMessageReceived, this, &APMSensorsComponentController::_handleUASTextMessage,
        Qt::UniqueConnection);
    emit setAllCalButtonsEnabled(false);
    // Next is of use in the simple accelerometer and compass-motor runs, Cancel in the compass
    // run. The gyro, level and pressure runs get neither and end with the vehicle's
    // acknowledgement.
    _setButtonEnabled(_nextButton,
        _calTypeInProgress == KVXMAVLink::CalibrationAccel
            || _calTypeInProgress == KVXMAVLink::CalibrationAPMCompassMot);
    _setButtonEnabled(_cancelButton, _calTypeInProgress == KVXMAVLink::CalibrationMag);
    connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived, this,
        &APMSensorsComponentController::_mavlinkMessageReceived, Qt::UniqueConnection);
}

void APMSensorsComponentController::_startVisualCalibration()
{
    emit setAllCalButtonsEnabled(false);
    // Stays disabled until the vehicle asks for the level position, when _handleVehiclePosition
    // enables it.
    _setButtonEnabled(_nextButton, false);
    _setAllSides(true, false, false);
    _emitSideSignals();
    _setProgress(0);
    connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived, this,
        &APMSensorsComponentController::_mavlinkMessageReceived, Qt::UniqueConnection);
    _setButtonEnabled(_cancelButton, false);
    _setHelpText(tr("Hold still in the current orientation and press Next when ready"));
    // The final starting state: six sides to do, shown and none active. The vehicle's first
    // position request then marks the first one as in progress.
    for (SideState& side : _sides) {
        side.done = false;
        side.visible = true;
        side.inProgress = false;
    }
    emit orientationCalSidesDoneChanged();
    emit orientationCalSidesVisibleChanged();
    emit orientationCalSidesInProgressChanged();
    // Shown last, so the area appears with its sides and help text already prepared.
    _setShowOrientationCalArea(true);
}

void APMSensorsComponentController::calibrateGyro()
{
    _calTypeInProgress = KVXMAVLink::CalibrationGyro;
    // Communication-lost handling stays off until _stopCalibration turns it back on, so a way out
    // that skipped that method would leave it off for the rest of the session.
    _vehicle->vehicleLinkManager()->setCommunicationLostEnabled(false);
    _startLogCalibration();
    _appendStatusLog(tr("Requesting gyro calibration..."));
    _vehicle->startCalibration(KVXMAVLink::CalibrationGyro);
}

void APMSensorsComponentController::levelHorizon()
{
    _calTypeInProgress = KVXMAVLink::CalibrationLevel;
    _vehicle->vehicleLinkManager()->setCommunicationLostEnabled(false);
    _startLogCalibration();
    _appendStatusLog(tr("Hold the vehicle in its level flight position."));
    _vehicle->startCalibration(KVXMAVLink::CalibrationLevel);
}

void APMSensorsComponentController::calibratePressure()
{
    _calTypeInProgress = KVXMAVLink::CalibrationAPMPressureAirspeed;
    _vehicle->vehicleLinkManager()->setCommunicationLostEnabled(false);
    _startLogCalibration();
    _appendStatusLog(tr("Requesting pressure calibration..."));
    _vehicle->startCalibration(KVXMAVLink::CalibrationAPMPressureAirspeed);
}

void APMSensorsComponentController::calibrateMotorInterference()
{
    // _handleCommandAck ignores this type, so an acknowledgement does not end the run; the
    // operator's click on Next does.
    _calTypeInProgress = KVXMAVLink::CalibrationAPMCompassMot;
    _vehicle->vehicleLinkManager()->setCommunicationLostEnabled(false);
    _startLogCalibration();
    _appendStatusLog(tr("Raise the throttle slowly to between 50% ~ 75% (the props will spin!) for 5 ~ 10 seconds."));
    _appendStatusLog(tr("Quickly bring the throttle back down to zero"));
    _appendStatusLog(tr("Press the Next button to complete the calibration"));
    _vehicle->startCalibration(KVXMAVLink::CalibrationAPMCompassMot);
}

void APMSensorsComponentController::calibrateAccel(bool doSimpleAccelCal)
{
    _calTypeInProgress = KVXMAVLink::CalibrationAccel;
    if (doSimpleAccelCal) {
        // Next is enabled because the type is still Accel when the buttons are set.
        _startLogCalibration();
        // The switch matters for the ending too: _handleCommandAck completes the simple type but
        // ignores CalibrationAccel, whose run ends with a position report instead.
        _calTypeInProgress = KVXMAVLink::CalibrationAPMAccelSimple;
        _vehicle->startCalibration(KVXMAVLink::CalibrationAPMAccelSimple);
        return;
    }
    _vehicle->vehicleLinkManager()->setCommunicationLostEnabled(false);
    _startVisualCalibration();
    _vehicle->startCalibration(KVXMAVLink::CalibrationAccel);
}

void APMSensorsComponentController::_connectCommandResults()
{
    // The stored handle keeps this to one connection when a compass calibration is requested
    // twice, so a result is not handled twice.
    if (!_commandResultConnection) {
        _commandResultConnection
            = connect(_vehicle, &Vehicle::mavCommandResult, this, &APMSensorsComponentController::_mavCommandResult);
    }
}

void APMSensorsComponentController::_disconnectCommandResults()
{
    disconnect(_commandResultConnection);
    // Cleared so that the test in _connectCommandResults sees no connection and makes a new one
    // next time.
    _commandResultConnection = {};
}

void APMSensorsComponentController::calibrateCompass()
{
    // The calibration itself starts once the vehicle accepts the cancel of any earlier one.
    _connectCommandResults();
    // Results are connected before the command goes out, so the answer cannot be missed. An
    // accepted cancel leads through _mavCommandResult to _startMagCalibration; a refused one
    // starts nothing.
    _vehicle->sendCommandLong(_vehicle->defaultComponentId(), cmdDoCancelMagCal, false);
}

void APMSensorsComponentController::calibrateCompassNorth(float lat, float lon, int mask)
{
    _startLogCalibration();
    _connectCommandResults();
    // The parameters are yaw, compass mask, latitude and longitude. Yaw 0 states that the vehicle
    // points north, and a mask of 5 selects the first and third compass. The outcome comes back
    // through _mavCommandResult.
    _vehicle->sendCommandLong(_vehicle->defaultComponentId(), cmdFixedMagCalYaw, true, 0, float(mask), lat, lon);
}

// Builds the mask with bit i set for a usable compass in slot i. Take device ids 100, 200 and 0.
// Without priority parameters, slots 0 and 1 are set and the mask is 3. With priorities 300, 100
// and 200, the unknown 300 becomes 0 and drops slot 0, while 100 and 200 set bits 1 and 2, giving
// 6.
int APMSensorsComponentController::knownHeadingCompassMask()
{
    QList<qint64> deviceIds;
    for (const CompassEnableParams& params : compassEnableParams) {
        Fact* const devId = _defaultParameter(QLatin1String(params.devId));
        // A missing parameter is stored as 0 to keep three entries, so that index i below stays
        // valid and matches its compass.
        deviceIds.append(devId ? devId->rawValue().toLongLong() : 0);
    }
    // The firmware numbers the compasses of this calibration in priority order, which the operator
    // may have changed from the order of the device ids.
    const bool byPriority = _defaultParameter(QStringLiteral("COMPASS_PRIO1_ID")) != nullptr;
    int mask = 0;
    for (int i = 0; i < compassCount; i++) {
        qint64 id = deviceIds.at(i);
        if (byPriority) {
            Fact* const priority = _defaultParameter(QStringLiteral("COMPASS_PRIO%1_ID").arg(i + 1));
            id = priority ? priority->rawValue().toLongLong() : 0;
            // A priority entry can name a device that is not among the detected ids; such a slot
            // is left out of the mask.
            if (!deviceIds.contains(id)) {
                id = 0;
            }
        }
        if (id > 0) {
            mask |= 1 << i;
        }
    }
    return mask;
}

void APMSensorsComponentController::_startMagCalibration()
{
    _calTypeInProgress = KVXMAVLink::CalibrationMag;
    // A reported flag left from an earlier run would make _handleMagCalReport disregard the new
    // report, and old progress would count in the bar's sum.
    for (CompassState& compass : _compasses) {
        compass.reported = false;
        compass.progress = 0;
    }
    _startLogCalibration();
    uint8_t mask = 0;
    for (int i = 0; i < compassCount; i++) {
        Fact* const devId = _defaultParameter(QLatin1String(compassEnableParams[i].devId));
        Fact* const use = _defaultParameter(QLatin1String(compassEnableParams[i].use));
        // A compass that takes no part sends no report to wait for, so it is entered as reported
        // and successful in advance. With the first and third in use the mask is 1 + 4 = 5 and the
        // second is preset; otherwise the run could not complete.
        const bool takesPart = devId && use && devId->rawValue().toInt() >= 1 && use->rawValue().toBool();
        if (takesPart) {
            mask |= uint8_t(1 << i);
        } else {
            _compasses[size_t(i)].reported = true;
            _compasses[size_t(i)].succeeded = true;
            _compasses[size_t(i)].fitness = 0;
        }
    }
    // The fit value is set to 100 for the duration of the run. The old value and the pending flag
    // are stored before the write so that _restoreCompassCalFitness can put it back; if the
    // parameter does not exist, nothing is pending.
    if (Fact* const fit = _defaultParameter(compassCalFitName)) {
        _previousCompassCalFitness = fit->rawValue().toFloat();
        _restoreCompassCalFitnessPending = true;
        fit->setRawValue(100);
    }
    _appendStatusLog(tr("Rotate the vehicle randomly around all axes until the progress bar fills all the way to "
                        "the right ."));
    // After the mask come retry on failure, off, and automatic saving of the result, on.
    _vehicle->sendCommandLong(_vehicle->defaultComponentId(), cmdDoStartMagCal, true, float(mask), 0, 1);
}

void APMSensorsComponentController::_mavCommandResult(int vehicleId, int, int command, int result, int)
{
    if (vehicleId != _vehicle->id()) {
        return;
    }
    switch (command) {
    case cmdDoCancelMagCal:
        if (result != resultAccepted) {
            _disconnectCommandResults();
            return;
        }
        // Kept connected: the start command's result must reach us, or a refused start would
        // leave COMPASS_CAL_FIT at 100 and the page busy.
        _startMagCalibration();
        break;
    case cmdDoStartMagCal:
        // This is the last result awaited. After an accepted start the run continues through the
        // MAG_CAL_PROGRESS and MAG_CAL_REPORT messages.
        _disconnectCommandResults();
        if (result == resultAccepted) {
            break;
        }
        if (_calTypeInProgress == KVXMAVLink::CalibrationMag) {
            // Stopping a compass calibration restores the fit value.
            _appendStatusLog(tr("Failed"));
            _stopCalibration(StopFailed);
        } else {
            // With no compass run active there is nothing to stop, and the fit value is the one
            // thing left to undo.
            _restoreCompassCalFitness();
        }
        break;
    case cmdFixedMagCalYaw:
        _disconnectCommandResults();
        if (result == resultAccepted) {
            _appendStatusLog(tr("Successfully completed"));
            _stopCalibration(StopSuccessKeepLog);
        } else {
            _appendStatusLog(tr("Failed"));
            _stopCalibration(StopFailed);
        }
        break;
    default:
        break;
    }
}

// Tells the vehicle that the operator is ready for the next step. The click travels as a
// COMMAND_ACK with command 0 and result 1 on the primary link; without a link nothing is sent.
void APMSensorsComponentController::nextClicked()
{
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (link) {
        mavlink_message_t message {};
        mavlink_pack_command_ack(uint8_t(MAVLinkProtocol::instance()->systemId()), missionPlannerComponent,
            link->mavlinkChannel(), &message, 0, 1, 0, 0, 0, 0);
        _vehicle->transmitOnLink(link.get(), message);
    }
    // No message handler ends a compass-motor run, so the click itself counts as its completion.
    // Other types wait for the vehicle to report.
    if (_calTypeInProgress == KVXMAVLink::CalibrationAPMCompassMot) {
        _stopCalibration(StopSuccess);
    }
}

void APMSensorsComponentController::cancelCalibration()
{
    // Disabled at once so that a second click cannot send another cancel.
    _setButtonEnabled(_cancelButton, false);
    if (_calTypeInProgress == KVXMAVLink::CalibrationMag) {
        // This cancel's acceptance must not read as the go-ahead of a new calibration.
        _disconnectCommandResults();
        _vehicle->sendCommandLong(_vehicle->defaultComponentId(), cmdDoCancelMagCal, true);
        // A compass run is closed here without waiting for the answer, which also restores the fit
        // value. StopCancelled clears the log and shows no failure message.
        _stopCalibration(StopCancelled);
        return;
    }
    // The calibration ends with the vehicle's failure report or answer.
    _setWaitingForCancel(true);
    _vehicle->stopCalibration(true);
}

void APMSensorsComponentController::_disconnectMessageSources()
{
    // Both sources are dropped whichever start helper was used; disconnecting one that was not
    // connected has no effect.
    disconnect(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived, this,
        &APMSensorsComponentController::_mavlinkMessageReceived);
    disconnect(_vehicle, &Vehicle::textMessageReceived, this, &APMSensorsComponentController::_handleUASTextMessage);
}

// Common end of a calibration. The message sources go first, so late messages cannot act on a
// finished run; then the page is released and the outcome shown. StopSuccess fills the bar and
// clears the log, StopSuccessKeepLog leaves the log readable and sets the bar to 0, and a failure
// hides the side pictures and shows a message.
void APMSensorsComponentController::_stopCalibration(StopOutcome outcome)
{
    _disconnectMessageSources();
    _vehicle->vehicleLinkManager()->setCommunicationLostEnabled(true);
    emit setAllCalButtonsEnabled(true);
    _setButtonEnabled(_nextButton, false);
    _setButtonEnabled(_cancelButton, false);
    // Depends on the type still being set, which is one reason it is cleared at the very end.
    if (_calTypeInProgress == KVXMAVLink::CalibrationMag) {
        _restoreCompassCalFitness();
    }
    const int calType = _calTypeInProgress;
    if (outcome == StopSuccess) {
        _setAllSides(true, false, false);
        _emitSideSignals();
        _setProgress(1);
        if (Fact* const learn = _defaultParameter(QStringLiteral("COMPASS_LEARN"))) {
            learn->setRawValue(0);
        }
        _setWaitingForCancel(false);
        _refreshParams();
        _setHelpText(tr("Calibration complete"));
        emit resetStatusTextArea();
        emit calibrationComplete(calType);
    } else {
        _setProgress(0);
        _setWaitingForCancel(false);
        _refreshParams();
        switch (outcome) {
        case StopSuccessKeepLog:
            emit calibrationComplete(calType);
            break;
        case StopCancelled:
            emit resetStatusTextArea();
            _setShowOrientationCalArea(false);
            break;
        // Reached by StopFailed. Hiding the orientation area makes room for the log that the
        // message refers to.
        default:
            _setShowOrientationCalArea(false);
            KVXAppServices::showAppMessage(tr("Calibration failed. Calibration log will be displayed."));
            break;
        }
    }
    // Cleared after the signals, so slots called directly by them still see the type that has just
    // ended. From here on the type-checked handlers ignore incoming messages.
    _calTypeInProgress = KVXMAVLink::CalibrationNone;
}

void APMSensorsComponentController::_refreshParams()
{
    ParameterManager* const parameters = _vehicle->parameterManager();
    // The values that the setup-needed tests depend on for the first compass and the accelerometer
    // are requested by name ahead of the two whole groups, which contain them again.
    for (const char* name :
        { "COMPASS_OFS_X", "COMPASS_OFS_Y", "COMPASS_OFS_Z", "INS_ACCOFFS_X", "INS_ACCOFFS_Y", "INS_ACCOFFS_Z" }) {
        parameters->refreshParameter(defaultComponent, QLatin1String(name));
    }
    parameters->refreshParametersPrefix(defaultComponent, QStringLiteral("COMPASS_"));
    parameters->refreshParametersPrefix(defaultComponent, QStringLiteral("INS_"));
}

void APMSensorsComponentController::_restoreCompassCalFitness()
{
    if (!_restoreCompassCalFitnessPending) {
        return;
    }
    // Cleared before the write, so that of the several callers, including the destructor, only the
    // first restores the value. A later call cannot overwrite a change the user has made since.
    _restoreCompassCalFitnessPending = false;
    if (_vehicle) {
        if (Fact* const fit = _defaultParameter(compassCalFitName)) {
            fit->setRawValue(_previousCompassCalFitness);
        }
    }
}

void APMSensorsComponentController::_handleUASTextMessage(int uasId, int, int, const QString& text, const QString&)
{
    if (uasId != _vehicle->id()) {
        return;
    }
    // Arming and estimator chatter is not part of the calibration's story.
    const QString lower = text.toLower();
    // The prefixes are in lower case to match the lowered text: "PreArm: Compass not healthy" is
    // dropped, while "Disarming motors" stays because the match is at the start.
    for (const char* prefix : { "prearm:", "ekf", "arm", "initialising" }) {
        if (lower.startsWith(QLatin1String(prefix))) {
            return;
        }
    }
    _appendStatusLog(text);
}

void APMSensorsComponentController::_mavlinkMessageReceived(LinkInterface*, const mavlink_message_t& message)
{
    // The signal comes from the protocol object shared by the whole application, so messages of
    // other vehicles must be filtered out here.
    if (message.sysid != _vehicle->id()) {
        return;
    }
    switch (message.msgid) {
    case msgIdCommandLong: {
        mavlink_command_long_t command {};
        mavlink_decode_command_long(&message, &command);
        if (command.command == cmdAccelCalVehiclePos) {
            _handleVehiclePosition(int(command.param1));
        }
        break;
    }
    case msgIdCommandAck:
        _handleCommandAck(message);
        break;
    case msgIdMagCalProgress:
        _handleMagCalProgress(message);
        break;
    case msgIdMagCalReport:
        _handleMagCalReport(message);
        break;
    default:
        break;
    }
}

// Steps the six side pictures along as the vehicle asks for positions 1 to 6, or ends the run on a
// success or failure value. For position 3, the right side becomes active, the left side is marked
// done and the bar goes to 2 * 0.17 = 0.34. Position 6 gives 0.85, and the success value brings
// the bar to 1.
void APMSensorsComponentController::_handleVehiclePosition(int position)
{
    if (position == accelCalPosSuccess) {
        _stopCalibration(StopSuccess);
        return;
    }
    if (position == accelCalPosFailed) {
        _stopCalibration(StopFailed);
        return;
    }
    if (position == 1) { // level
        // The vehicle may repeat its request; a side already in progress needs no further change.
        if (_sides[SideDown].inProgress) {
            return;
        }
        _sides[SideDown].inProgress = true;
        _setButtonEnabled(_nextButton, true);
        _emitSideSignals();
        return;
    }
    // Each later position finishes the side before it: left, right, nose down, nose up, back.
    static constexpr Side order[] = { SideDown, SideLeft, SideRight, SideNoseDown, SideTailDown, SideUpsideDown };
    // Keeps both indexes below, position - 1 and position - 2, within the six entries of the order
    // table.
    if (position < 2 || position > 6) {
        return;
    }
    SideState& next = _sides[order[position - 1]];
    if (next.inProgress) {
        return;
    }
    SideState& previous = _sides[order[position - 2]];
    previous.done = true;
    previous.inProgress = false;
    next.inProgress = true;
    _setProgress((position - 1) * 0.17);
    _emitSideSignals();
}

void APMSensorsComponentController::_handleCommandAck(const mavlink_message_t& message)
{
    // Limited to the types whose end is an acknowledgement. An acknowledgement of the full
    // accelerometer start, for example, must not finish a run that still has six positions to go.
    switch (_calTypeInProgress) {
    case KVXMAVLink::CalibrationLevel:
    case KVXMAVLink::CalibrationGyro:
    case KVXMAVLink::CalibrationAPMPressureAirspeed:
    case KVXMAVLink::CalibrationAPMAccelSimple:
        break;
    default:
        return;
    }
    mavlink_command_ack_t ack {};
    mavlink_decode_command_ack(&message, &ack);
    if (ack.command != cmdPreflightCalibration) {
        return;
    }
    if (ack.result == resultAccepted) {
        _appendStatusLog(tr("Successfully completed"));
        _stopCalibration(StopSuccessKeepLog);
    } else if (ack.result == resultInProgress) {
        _appendStatusLog(tr("In progress"));
    } else {
        _appendStatusLog(tr("Failed"));
        _stopCalibration(StopFailed);
    }
}

void APMSensorsComponentController::_handleMagCalProgress(const mavlink_message_t& message)
{
    if (_calTypeInProgress != KVXMAVLink::CalibrationMag) {
        return;
    }
    mavlink_mag_cal_progress_t progress {};
    mavlink_decode_mag_cal_progress(&message, &progress);
    // Counts the compasses taking part: a mask of 5 has bits 0 and 2 set and gives 2.
    int compasses = 0;
    for (int bit = 0; bit < compassCount; bit++) {
        compasses += (progress.cal_mask >> bit) & 1;
    }
    // Guards both the index into _compasses and the division below, which a mask without a known
    // compass would turn into a division by zero.
    if (progress.compass_id >= compassCount || compasses == 0) {
        qCDebug(APMSensorsComponentControllerLog) << "MAG_CAL_PROGRESS ignored: compass" << progress.compass_id;
        return;
    }
    // Stores this compass's share of the whole bar. With two compasses at 80 and 60 percent the
    // shares are 40 and 30, so the bar shows 0.7. Integer division rounds down: three finished
    // compasses give 33 each and 0.99.
    _compasses[progress.compass_id].progress = uint8_t(progress.completion_pct / compasses);
    int total = 0;
    for (const CompassState& compass : _compasses) {
        total += compass.progress;
    }
    _setProgress(total / 100.0);
}

void APMSensorsComponentController::_handleMagCalReport(const mavlink_message_t& message)
{
    if (_calTypeInProgress != KVXMAVLink::CalibrationMag) {
        return;
    }
    mavlink_mag_cal_report_t report {};
    mavlink_decode_mag_cal_report(&message, &report);
    bool newReport = false;
    if (report.compass_id >= compassCount) {
        qCWarning(APMSensorsComponentControllerLog) << "MAG_CAL_REPORT ignored: no compass" << report.compass_id;
        return;
    }
    CompassState& compass = _compasses[report.compass_id];
    // A compass's first report in a run is the one that counts; repeats change neither the state
    // nor the log.
    if (!compass.reported) {
        const bool success = report.cal_status == magCalSuccess;
        // Numbered from 1, as the page and the parameters (COMPASS_DEV_ID, _ID2, _ID3) name them.
        const int number = report.compass_id + 1;
        _appendStatusLog(success ? tr("Compass %1 calibration complete").arg(number)
                                 : tr("Compass %1 calibration below quality threshold").arg(number));
        compass.reported = true;
        compass.succeeded = success;
        compass.fitness = report.fitness;
        newReport = true;
    }
    // Compasses left out of the mask were marked as reported at the start, so this waits for the
    // participating ones alone.
    const bool allReported
        = std::all_of(_compasses.begin(), _compasses.end(), [](const CompassState& state) { return state.reported; });
    if (!allReported) {
        if (newReport) {
            _appendStatusLog(tr("Continue rotating..."));
        }
        return;
    }
    // Sent on success and failure alike, and before the run is stopped. A compass that took no
    // part shows fitness 0 and success.
    emit compass1CalFitnessChanged(_compasses[0].fitness);
    emit compass2CalFitnessChanged(_compasses[1].fitness);
    emit compass3CalFitnessChanged(_compasses[2].fitness);
    emit compass1CalSucceededChanged(_compasses[0].succeeded);
    emit compass2CalSucceededChanged(_compasses[1].succeeded);
    emit compass3CalSucceededChanged(_compasses[2].succeeded);
    const bool allSucceeded
        = std::all_of(_compasses.begin(), _compasses.end(), [](const CompassState& state) { return state.succeeded; });
    // One compass below the threshold fails the whole run. Either way _stopCalibration disconnects
    // the messages, so a repeated report does not write these closing lines again.
    if (allSucceeded) {
        _appendStatusLog(tr("All compasses calibrated successfully"));
        _appendStatusLog(tr("YOU MUST REBOOT YOUR VEHICLE NOW FOR NEW SETTINGS TO TAKE AFFECT"));
        _stopCalibration(StopSuccessKeepLog);
    } else {
        _appendStatusLog(tr("Compass calibration failed"));
        _appendStatusLog(tr("YOU MUST REBOOT YOUR VEHICLE NOW AND RETRY COMPASS CALIBRATION PRIOR TO FLIGHT"));
        _stopCalibration(StopFailed);
    }
}
