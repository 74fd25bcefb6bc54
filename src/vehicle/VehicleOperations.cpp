// The Vehicle's operations: the commands, guided actions and direct messages with which the user
// interface, the setup pages, the joystick and the firmware plugins act on the vehicle.

#include "Vehicle.h"
#include "VehicleCommandRequest.h"
#include "VehicleJoystickLink.h"
#include "VehicleSetHomeByTerrain.h"

#include "CommsSettings.h"
#include "Fact.h"
#include "FactMetaData.h"
#include "FirmwarePlugin.h"
#include "FlyViewSettings.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXPositionManager.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "MAVLinkSigning.h"
#include "MultiVehicleManager.h"
#include "SettingsManager.h"
#include "VehicleCommandQueue.h"
#include "VehicleLinkManager.h"
#include "VehiclePlanTransfer.h"
#include "mavlink_enums.h"
#include "msgs/command_long.h"
#include "msgs/manual_control.h"
#include "msgs/mission_set_current.h"
#include "msgs/param_map_rc.h"
#include "msgs/set_gps_global_origin.h"
#include "msgs/setup_signing.h"
#include "msgs/system_time.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QSettings>
#include <QtCore/QThread>

#include <cmath>
#include <cstring>
#include <limits>

KVX_LOGGING_CATEGORY(GuidedActionsControllerLog, "GuidedActionsControllerLog")

KVX_DECLARE_LOGGING_CATEGORY(VehicleLog)

namespace {

// NaN in a command parameter is MAVLink's way to leave a value open, where 0 would be a real
// value.
constexpr float unsetParam = std::numeric_limits<float>::quiet_NaN();
constexpr int orbitYawBehaviourUnchanged = 5; // ORBIT_YAW_BEHAVIOUR_UNCHANGED
constexpr int motorTestThrottlePercent = 0; // MOTOR_TEST_THROTTLE_PERCENT
constexpr int motorTestOrderBoard = 2; // MOTOR_TEST_ORDER_BOARD
constexpr int gripperInstanceFirst = 1; // MAV_CMD_DO_GRIPPER param1: instances count from 1
constexpr float vtolStateFixedWing = 4; // MAV_VTOL_STATE_FW
constexpr float vtolStateMulticopter = 3; // MAV_VTOL_STATE_MC
constexpr int paramMapRCComponent = 1;
constexpr double roiAltitudeLimit = 83000; // beyond it an ArduPilot ROI altitude is meaningless
constexpr uint64_t estimatorOriginTime = uint64_t(1) << 63;
constexpr int setupSigningSends = 2;

void showMessage(const QString& text)
{
    KVXAppServices::showAppMessage(text);
}

// Null when the services come without settings; callers have to cope with that.
FlyViewSettings* flyViewSettings(const GroundStationServices& services)
{
    SettingsManager* const settings = services.settings();
    return settings ? settings->flyViewSettings() : nullptr;
}

// Turns a stick position into the thousandths that MANUAL_CONTROL carries: 0.5555 becomes 555 and
// -0.5555 becomes -555. An input of 40 would give 40000 and ends at 32767.
int16_t manualControlAxis(float value)
{
    // Truncated toward zero, then kept inside 16 bits rather than wrapped.
    const double scaled = std::trunc(double(value) * 1000.0);
    // Must come first: NaN fails both comparisons below and would reach the integer conversion,
    // which is undefined for it.
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled >= std::numeric_limits<int16_t>::max()) {
        return std::numeric_limits<int16_t>::max();
    }
    if (scaled <= std::numeric_limits<int16_t>::min()) {
        return std::numeric_limits<int16_t>::min();
    }
    return int16_t(scaled);
}

} // namespace

// Connects the sources of the manual control snapshot, so _vehicleLinkManager must exist by now.
// Protocol and position manager may be absent; their connections are then left out.
void Vehicle::_setUpOperations()
{
    _monotonicClock.start();
    connect(_vehicleLinkManager, &VehicleLinkManager::primaryLinkChanged, this, &Vehicle::_updateManualControlLink);
    if (MAVLinkProtocol* const protocol = _services.protocol()) {
        connect(protocol, &MAVLinkProtocol::systemIdChanged, this, &Vehicle::_updateManualControlLink);
    }
    // A vehicle that exists for offline editing does not follow the ground station's position.
    if (KVXPositionManager* const position = KVXPositionManager::instance(); position && !_offlineEditingVehicle) {
        connect(position, &KVXPositionManager::gcsPositionChanged, this, &Vehicle::_updateHomepoint);
    }
    // A link chosen before the connections above were made sends no signal, so the first snapshot
    // is taken by hand.
    _updateManualControlLink();
}

// Calls pack at most once and before returning, which is why callers may capture their locals by
// reference. False means that there was no link or that transmitOnLink reported failure. The
// shared pointer holds the link until the send is done.
bool Vehicle::_sendOnPrimaryLink(const std::function<void(mavlink_message_t&, uint8_t systemId, uint8_t channel)>& pack)
{
    const SharedLinkInterfacePtr link = _primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "No primary link: message not sent";
        return false;
    }
    mavlink_message_t message {};
    pack(message, uint8_t(_services.systemId()), link->mavlinkChannel());
    return transmitOnLink(link.get(), message);
}

// --- Arming, landing, hardware ---

void Vehicle::forceArm()
{
    // param1 of 1 arms, and the magic in param2 asks the vehicle to skip its arming checks.
    sendCommandLong(_defaultComponentId, MAV_CMD_COMPONENT_ARM_DISARM, true, 1.0f, forceArmDisarmMagic);
}

void Vehicle::emergencyStop()
{
    // The same command with param1 of 0 disarms; the magic asks for it even in flight, where a
    // plain disarm may be refused.
    sendCommandLong(_defaultComponentId, MAV_CMD_COMPONENT_ARM_DISARM, true, 0.0f, forceArmDisarmMagic);
}

void Vehicle::abortLanding(double climbOutAltitude)
{
    sendCommandLong(_defaultComponentId, MAV_CMD_DO_GO_AROUND, true, float(climbOutAltitude));
}

void Vehicle::landingGearDeploy()
{
    // param1 of -1 addresses every landing gear; param2 is the position, 0 for down and 1 for up.
    sendCommandLong(_defaultComponentId, MAV_CMD_AIRFRAME_CONFIGURATION, true, -1.0f, 0.0f);
}

void Vehicle::landingGearRetract()
{
    sendCommandLong(_defaultComponentId, MAV_CMD_AIRFRAME_CONFIGURATION, true, -1.0f, 1.0f);
}

void Vehicle::motorTest(int motor, int percent, int timeoutSecs, bool showError)
{
    // Parameters in order: motor, throttle type, throttle, seconds, motor count, test order. Motor
    // 2 at 10 percent for 3 seconds goes out as 2, 0, 10, 3, 0, 2.
    sendCommandLong(_defaultComponentId, MAV_CMD_DO_MOTOR_TEST, showError, float(motor),
        float(motorTestThrottlePercent), float(percent), float(timeoutSecs), 0.0f, float(motorTestOrderBoard));
}

void Vehicle::sendPlan(const QString& planFile)
{
    if (VehiclePlanFileUploader* const uploader = VehiclePlanTransfer::planFileUploader(*this)) {
        uploader->uploadPlanFile(planFile);
    } else {
        qCWarning(VehicleLog) << "sendPlan: this vehicle has no plan uploader";
    }
}

void Vehicle::rebootVehicle()
{
    VehicleCommandRequest request;
    request.command = MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN;
    request.component = _defaultComponentId;
    request.param1 = 1.0f;
    request.context = this;
    request.resultHandler = [this](const VehicleCommandResult& result) {
        if (result.failureCode == FailureCodeCancelled) {
            return;
        }
        if (result.failureCode == FailureCodeAckResult && result.result == MAV_RESULT_ACCEPTED) {
            // An accepted reboot means the vehicle is about to go silent, so its links are dropped
            // now instead of waiting for them to time out.
            _vehicleLinkManager->dropAllLinks();
            return;
        }
        qCDebug(VehicleLog) << "Reboot failed" << result.result << result.failureCode;
        showMessage(tr("Vehicle reboot failed."));
    };
    sendCommandRequest(request);
}

void Vehicle::flashBootloader()
{
    // The command acts only with the magic in param5; the four values before it are fillers.
    sendCommandLong(_defaultComponentId, MAV_CMD_FLASH_BOOTLOADER, true, 0.0f, 0.0f, 0.0f, 0.0f, flashBootloaderMagic);
}

void Vehicle::triggerSimpleCamera()
{
    // param5 is the shutter command; the zeros before it leave session, zoom and focus alone.
    sendCommandLong(_defaultComponentId, MAV_CMD_DO_DIGICAM_CONTROL, true, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void Vehicle::sendGripperAction(int gripperOption)
{
    // An option other than release or grab returns without sending, so the initial 0 never goes
    // out as an action.
    float action = 0;
    switch (gripperOption) {
    case KVXMAVLink::Gripper_release:
        action = GRIPPER_ACTION_RELEASE;
        break;
    case KVXMAVLink::Gripper_grab:
        action = GRIPPER_ACTION_GRAB;
        break;
    default:
        qCDebug(VehicleLog) << "Unknown gripper option" << gripperOption;
        return;
    }
    sendCommandLong(_defaultComponentId, MAV_CMD_DO_GRIPPER, false, float(gripperInstanceFirst), action);
}

void Vehicle::setVtolInFwdFlight(bool vtolInFwdFlight)
{
    // Compares with the last known state and does not change it here, so a repeated call sends the
    // command again until that state has followed.
    if (vtolInFwdFlight == _vtolInFwdFlight) {
        return;
    }
    sendCommandLong(_defaultComponentId, MAV_CMD_DO_VTOL_TRANSITION, true,
        vtolInFwdFlight ? vtolStateFixedWing : vtolStateMulticopter);
}

// --- Calibration and configuration ---

void Vehicle::startCalibration(KVXMAVLink::CalibrationType calibrationType)
{
    // Index n holds the command's param n+1. Each type sets the slot its sensor has in
    // MAV_CMD_PREFLIGHT_CALIBRATION; radio calibration, for example, sets params[3] and goes out
    // as param4 = 1.
    float params[7] = { 0, 0, 0, 0, 0, 0, 0 };
    switch (calibrationType) {
    case KVXMAVLink::CalibrationRadio:
        params[3] = 1;
        break;
    case KVXMAVLink::CalibrationGyro:
        params[0] = 1;
        break;
    case KVXMAVLink::CalibrationMag:
        params[1] = 1;
        break;
    case KVXMAVLink::CalibrationAccel:
        params[4] = 1;
        // The accelerometer family shares param5 and is told apart by value: 1 for the full
        // calibration, 2 for level, 4 for the simple one.
        break;
    case KVXMAVLink::CalibrationLevel:
        params[4] = 2;
        break;
    case KVXMAVLink::CalibrationEsc:
        params[6] = 1;
        break;
    case KVXMAVLink::CalibrationCopyTrims:
        params[3] = 2;
        // Shares param4 with the radio calibration, where 1 starts that and 2 copies the trims.
        break;
    case KVXMAVLink::CalibrationAPMCompassMot:
        params[5] = 1;
        break;
    case KVXMAVLink::CalibrationAPMPressureAirspeed:
        params[2] = 1;
        break;
    case KVXMAVLink::CalibrationAPMPreFlight:
        params[2] = 1;
        // Pressure is calibrated for every vehicle type here, the gyros as well on multirotors and
        // rovers.
        if (multiRotor() || rover()) {
            params[0] = 1;
        }
        break;
    case KVXMAVLink::CalibrationPX4Airspeed:
        params[5] = 1;
        break;
    case KVXMAVLink::CalibrationPX4Pressure:
        params[2] = 1;
        break;
    case KVXMAVLink::CalibrationAPMAccelSimple:
        params[4] = 4;
        break;
    // Leaves all seven parameters at zero; the command is still sent.
    case KVXMAVLink::CalibrationNone:
    default:
        break;
    }
    // Not queued: the calibration runs long, and its progress comes as status texts and events.
    _sendOnPrimaryLink([this, &params](mavlink_message_t& message, uint8_t systemId, uint8_t channel) {
        // The 0 after the command is the confirmation count, which marks a first transmission.
        mavlink_pack_command_long(systemId, uint8_t(MAVLinkProtocol::componentId()), channel, &message, uint8_t(_id),
            uint8_t(_defaultComponentId), MAV_CMD_PREFLIGHT_CALIBRATION, 0, params[0], params[1], params[2], params[3],
            params[4], params[5], params[6]);
    });
}

void Vehicle::stopCalibration(bool showError)
{
    // Goes through sendCommandLong, unlike the start, so a failure can be reported when showError
    // asks for it.
    sendCommandLong(_defaultComponentId, MAV_CMD_PREFLIGHT_CALIBRATION, showError);
}

void Vehicle::startUavcanConfiguration()
{
    sendCommandLong(_defaultComponentId, MAV_CMD_PREFLIGHT_UAVCAN, true, 1.0f);
}

void Vehicle::stopUavcanConfiguration()
{
    sendCommandLong(_defaultComponentId, MAV_CMD_PREFLIGHT_UAVCAN, true, 0.0f);
}

void Vehicle::sendLoggingStart()
{
    sendCommandLong(_defaultComponentId, MAV_CMD_LOGGING_START, false);
}

void Vehicle::sendLoggingStop()
{
    sendCommandLong(_defaultComponentId, MAV_CMD_LOGGING_STOP, false);
}

void Vehicle::startRadioPairing(float rcType, float rcSubType)
{
    sendCommandLong(_defaultComponentId, MAV_CMD_START_RX_PAIR, true, rcType, rcSubType);
}

void Vehicle::setCurrentMissionSequence(int seq)
{
    // Callers count the home item as 0. Firmware whose missions lack that item numbers one lower,
    // so item 3 is sent as 2.
    const int adjusted = _firmwarePlugin->missionHasHomeItem() ? seq : seq - 1;
    // Captures by value because it may run long after this method has returned; the inner lambda
    // runs within _sendOnPrimaryLink.
    const auto fallback = [this, adjusted] {
        _sendOnPrimaryLink([this, adjusted](mavlink_message_t& message, uint8_t systemId, uint8_t channel) {
            mavlink_pack_mission_set_current(systemId, uint8_t(MAVLinkProtocol::componentId()), channel, &message,
                uint8_t(_id), uint8_t(_defaultComponentId), uint16_t(adjusted));
        });
    };
    sendCommandWithFallback(fallback, _defaultComponentId, MAV_CMD_DO_SET_MISSION_CURRENT, true, float(adjusted));
}

// --- Guided actions ---

void Vehicle::_sendGuidedPositionCommand(int command, int frame, float param1, float param2, float param3, float param4,
    const QGeoCoordinate& coordinate, float altitude)
{
    // An invalid coordinate goes out as NaN for both axes, which is how stopGuidedModeROI sends a
    // command without a place.
    const double latitude = coordinate.isValid() ? coordinate.latitude() : std::nan("");
    const double longitude = coordinate.isValid() ? coordinate.longitude() : std::nan("");
    // COMMAND_INT is preferred for its precision: it carries degrees times 10^7 as integers, steps
    // of about a centimetre. A float near 100 degrees has steps of about 0.0000076 degrees, most
    // of a metre on the ground.
    if (_capabilityBits & MAV_PROTOCOL_CAPABILITY_COMMAND_INT) {
        sendCommandInt(
            _defaultComponentId, command, frame, true, param1, param2, param3, param4, latitude, longitude, altitude);
    } else {
        // COMMAND_LONG has no field for the frame, so the frame argument is dropped and the
        // vehicle applies its own reading of the altitude.
        sendCommandLong(_defaultComponentId, command, true, param1, param2, param3, param4, float(latitude),
            float(longitude), altitude);
    }
}

void Vehicle::guidedModeOrbit(const QGeoCoordinate& centerCoord, double radius, double amslAltitude)
{
    if (!orbitModeSupported()) {
        showMessage(QStringLiteral("Orbit mode not supported by Vehicle."));
        return;
    }
    // The NaN in param2 leaves the speed to the vehicle. The altitude is above mean sea level,
    // which is what MAV_FRAME_GLOBAL stands for; another frame would change its meaning.
    _sendGuidedPositionCommand(MAV_CMD_DO_ORBIT, MAV_FRAME_GLOBAL, float(radius), unsetParam,
        float(orbitYawBehaviourUnchanged), unsetParam, centerCoord, float(amslAltitude));
}

void Vehicle::doSetHome(const QGeoCoordinate& coord)
{
    _setHomeByTerrain->doSetHome(coord);
}

void Vehicle::guidedModeROI(const QGeoCoordinate& centerCoord)
{
    if (!centerCoord.isValid()) {
        return;
    }
    if (!roiModeSupported()) {
        showMessage(QStringLiteral("ROI mode not supported by Vehicle."));
        return;
    }
    const double altitude = centerCoord.altitude();
    // Only values at or beyond the limit are stopped. A NaN altitude, as a 2-D map point has,
    // fails both comparisons and is sent on.
    if (apmFirmware() && (altitude >= roiAltitudeLimit || altitude <= -roiAltitudeLimit)) {
        qCDebug(VehicleLog) << "ROI altitude out of range" << altitude;
        return;
    }
    // The same number is read as height above home by ArduPilot and as height above mean sea level
    // by the others.
    _sendGuidedPositionCommand(MAV_CMD_DO_SET_ROI_LOCATION,
        apmFirmware() ? MAV_FRAME_GLOBAL_RELATIVE_ALT : MAV_FRAME_GLOBAL, unsetParam, unsetParam, unsetParam,
        unsetParam, centerCoord, float(altitude));
    // Announced once the command is handed over; it does not wait for the vehicle's acceptance.
    emit roiCoordChanged(centerCoord);
}

void Vehicle::stopGuidedModeROI()
{
    if (!roiModeSupported()) {
        showMessage(QStringLiteral("ROI mode not supported by Vehicle."));
        return;
    }
    // With an empty coordinate and open parameters, latitude, longitude and altitude all go out as
    // NaN: the command itself is the whole message.
    _sendGuidedPositionCommand(MAV_CMD_DO_SET_ROI_NONE, MAV_FRAME_GLOBAL, unsetParam, unsetParam, unsetParam,
        unsetParam, QGeoCoordinate(), unsetParam);
}

void Vehicle::pauseVehicle()
{
    if (!pauseVehicleSupported()) {
        showMessage(QStringLiteral("Pause not supported by vehicle."));
        return;
    }
    _firmwarePlugin->pauseVehicle(this);
}

// The guided actions that follow share this pattern: without support a text is shown and nothing
// is sent, otherwise the firmware plugin carries the action out, as each firmware has its own way.
void Vehicle::guidedModeRTL(bool smartRTL)
{
    if (!guidedModeSupported()) {
        showMessage(guidedModeNotSupportedText());
        return;
    }
    _firmwarePlugin->guidedModeRTL(this, smartRTL);
}

void Vehicle::guidedModeLand()
{
    if (!guidedModeSupported()) {
        showMessage(guidedModeNotSupportedText());
        return;
    }
    _firmwarePlugin->guidedModeLand(this);
}

void Vehicle::guidedModeTakeoff(double altitudeRelative)
{
    if (!guidedModeSupported()) {
        showMessage(guidedModeNotSupportedText());
        return;
    }
    _firmwarePlugin->guidedModeTakeoff(this, altitudeRelative);
}

void Vehicle::guidedModeChangeAltitude(double altitudeChange, bool pauseVehicle)
{
    if (!guidedModeSupported()) {
        showMessage(guidedModeNotSupportedText());
        return;
    }
    _firmwarePlugin->guidedModeChangeAltitude(this, altitudeChange, pauseVehicle);
}

void Vehicle::guidedModeChangeGroundSpeedMetersSecond(double groundspeed)
{
    if (!guidedModeSupported()) {
        showMessage(guidedModeNotSupportedText());
        return;
    }
    _firmwarePlugin->guidedModeChangeGroundSpeedMetersSecond(this, groundspeed);
}

void Vehicle::guidedModeChangeEquivalentAirspeedMetersSecond(double airspeed)
{
    if (!guidedModeSupported()) {
        showMessage(guidedModeNotSupportedText());
        return;
    }
    _firmwarePlugin->guidedModeChangeEquivalentAirspeedMetersSecond(this, airspeed);
}

void Vehicle::guidedModeGotoLocation(const QGeoCoordinate& gotoCoord)
{
    if (!guidedModeSupported()) {
        showMessage(guidedModeNotSupportedText());
        return;
    }
    // The vehicle's own position is needed to judge the distance; until it is known the request is
    // dropped without a text.
    if (!_coordinate.isValid()) {
        return;
    }
    FlyViewSettings* const settings = flyViewSettings(_services);
    // Without settings there is no distance limit and the plugin gets the target as it is.
    if (settings) {
        const double maxDistance = settings->maxGoToLocationDistance()->rawValue().toDouble();
        // Compared in metres over the ground, as distanceTo leaves altitude out of account.
        if (_coordinate.distanceTo(gotoCoord) > maxDistance) {
            // For the text alone, in the user's unit and rounded: a limit of 1000 m reads as 3281
            // when that unit is feet.
            const double limit
                = std::round(FactMetaData::metersToAppSettingsHorizontalDistanceUnits(maxDistance).toDouble());
            showMessage(
                QStringLiteral("New location is too far. Must be less than %1 %2.")
                    .arg(QString::number(qint64(limit)), FactMetaData::appSettingsHorizontalDistanceUnitsString()));
            return;
        }
    }
    _firmwarePlugin->guidedModeGotoLocation(this, gotoCoord);
}

void Vehicle::guidedModeChangeHeading(const QGeoCoordinate& headingCoord)
{
    if (!changeHeadingSupported()) {
        showMessage(tr("Change Heading not supported by Vehicle."));
        return;
    }
    _firmwarePlugin->guidedModeChangeHeading(this, headingCoord);
}

void Vehicle::startMission()
{
    _firmwarePlugin->startMission(this);
}

bool Vehicle::guidedMode() const
{
    // The cast is needed because the plugin's query takes a non-const Vehicle while this getter is
    // const.
    return _firmwarePlugin->isGuidedMode(const_cast<Vehicle*>(this));
}

void Vehicle::setGuidedMode(bool guidedMode)
{
    _firmwarePlugin->setGuidedMode(this, guidedMode);
}

// --- Direct messages ---

void Vehicle::sendParamMapRC(
    const QString& paramName, double scale, double centerValue, int tuningID, double minValue, double maxValue)
{
    // A mapping the vehicle would apply to a parameter as NaN is never sent.
    if (!std::isfinite(scale) || !std::isfinite(centerValue) || !std::isfinite(minValue) || !std::isfinite(maxValue)) {
        return;
    }
    // One byte longer than the field and zeroed, so even a name that fills all 16 characters is
    // terminated; longer names are cut to the field's length.
    char paramId[MAVLINK_MSG_PARAM_MAP_RC_FIELD_PARAM_ID_LEN + 1] = {};
    const QByteArray latin1 = paramName.toLatin1().left(MAVLINK_MSG_PARAM_MAP_RC_FIELD_PARAM_ID_LEN);
    std::memcpy(paramId, latin1.constData(), size_t(latin1.size()));
    _sendOnPrimaryLink([&](mavlink_message_t& message, uint8_t systemId, uint8_t channel) {
        // The -1 is the parameter index and tells the vehicle to go by the name in paramId.
        // tuningID selects the tuning channel that will drive the parameter.
        mavlink_pack_param_map_rc(systemId, uint8_t(MAVLinkProtocol::componentId()), channel, &message, uint8_t(_id),
            paramMapRCComponent, paramId, -1, uint8_t(tuningID), float(centerValue), float(scale), float(minValue),
            float(maxValue));
    });
}

void Vehicle::clearAllParamMapRC()
{
    const char emptyId[MAVLINK_MSG_PARAM_MAP_RC_FIELD_PARAM_ID_LEN + 1] = {};
    // An index of -2 removes whatever mapping the given channel has, so the name stays empty and
    // the scale values do not matter. One message is needed for each of the channels 0, 1 and 2.
    for (uint8_t channelIndex = 0; channelIndex < 3; channelIndex++) {
        _sendOnPrimaryLink([&](mavlink_message_t& message, uint8_t systemId, uint8_t channel) {
            mavlink_pack_param_map_rc(systemId, uint8_t(MAVLinkProtocol::componentId()), channel, &message,
                uint8_t(_id), paramMapRCComponent, emptyId, -2, channelIndex, 0, 0, 0, 0);
        });
    }
}

void Vehicle::sendSetupSigning()
{
    // Looked up once and kept, so that the link tested for a secure connection is the very one the
    // key is sent on, even if the primary link changes.
    const SharedLinkInterfacePtr link = _primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "sendSetupSigning: no primary link";
        return;
    }
    // The message carries the key itself: anyone listening on a radio or network link would have it.
    if (!link->isSecureConnection()) {
        showMessage(tr("The signing key can only be sent to the vehicle over a direct USB connection."));
        return;
    }
    // A direct USB link does not sign, so its channel holds no key: the key comes from the setting,
    // hashed as every signing link hashes it. An empty key tells the vehicle to stop signing.
    mavlink_setup_signing_t setupSigning {};
    MAVLinkSigning::createSetupSigning(static_cast<mavlink_channel_t>(link->mavlinkChannel()),
        mavlink_system_t { uint8_t(_id), uint8_t(_defaultComponentId) }, setupSigning);
    const QByteArray key = CommsSettings::mavlink2SigningKey();
    if (!key.isEmpty()) {
        // SHA-256 yields 32 bytes, exactly the size of secret_key, so the copy below fills the
        // field without reading past the hash.
        const QByteArray secret = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        std::memcpy(setupSigning.secret_key, secret.constData(), sizeof(setupSigning.secret_key));
        setupSigning.initial_timestamp = MAVLinkSigning::signingTimestamp(QDateTime::currentDateTimeUtc());
    }
    // SETUP_SIGNING is not acknowledged, so the second copy is the only cover for a lost first
    // one.
    for (int send = 0; send < setupSigningSends; send++) {
        mavlink_message_t message {};
        mavlink_encode_setup_signing(uint8_t(_services.systemId()), uint8_t(MAVLinkProtocol::componentId()),
            link->mavlinkChannel(), &message, &setupSigning);
        transmitOnLink(link.get(), message);
    }
    std::memset(&setupSigning, 0, sizeof(setupSigning));
}

void Vehicle::setEstimatorOrigin(const QGeoCoordinate& centerCoord)
{
    // Without a latitude and longitude there is no origin to give.
    if (!centerCoord.isValid()) {
        qCWarning(VehicleLog) << "setEstimatorOrigin: no valid position, nothing sent";
        return;
    }
    // Converted as COMMAND_INT coordinates are: a NaN (the altitude of a 2-D map point) or a value
    // beyond 32 bits becomes a bound instead of an undefined conversion.
    const int32_t latitude = VehicleCommandQueue::commandIntCoordinate(centerCoord.latitude(), MAV_FRAME_GLOBAL);
    // Worked values: 8.5 degrees becomes 85000000 here, and 488.5 m becomes 488500 below.
    const int32_t longitude = VehicleCommandQueue::commandIntCoordinate(centerCoord.longitude(), MAV_FRAME_GLOBAL);
    // Millimetres: the same rule on a value scaled by 1000 instead of 10^7.
    const int32_t altitude
        = VehicleCommandQueue::commandIntCoordinate(centerCoord.altitude() * 1000, VehicleCommandQueue::frameMission);
    _sendOnPrimaryLink([&](mavlink_message_t& message, uint8_t systemId, uint8_t channel) {
        mavlink_pack_set_gps_global_origin(systemId, uint8_t(MAVLinkProtocol::componentId()), channel, &message,
            uint8_t(_id), latitude, longitude, altitude, estimatorOriginTime);
    });
}

void Vehicle::_sendKVXTimeToVehicle()
{
    // Milliseconds to the microseconds SYSTEM_TIME wants. The 0 at the end of the packed message
    // is the time since boot, which is not given.
    const auto timeUnixUsec = uint64_t(QDateTime::currentMSecsSinceEpoch()) * 1000;
    _sendOnPrimaryLink([timeUnixUsec](mavlink_message_t& message, uint8_t systemId, uint8_t channel) {
        mavlink_pack_system_time(systemId, uint8_t(MAVLinkProtocol::componentId()), channel, &message, timeUnixUsec, 0);
    });
}

// --- Manual control ---

void Vehicle::_updateManualControlLink()
{
    // Refreshes the snapshot from which sendManualControl works, so that it need not touch the
    // link manager or the protocol from another thread. It runs again when the primary link, the
    // system id or the link's high latency flag changes.
    const SharedLinkInterfacePtr link = _primaryLink();
    // Lets go of the former link's configuration; otherwise each run would add a connection and
    // old links would keep triggering updates.
    disconnect(_manualControlConfigConnection);
    bool highLatency = false;
    if (link && link->linkConfiguration()) {
        const SharedLinkConfigurationPtr config = link->linkConfiguration();
        highLatency = config->isHighLatency();
        _manualControlConfigConnection
            = connect(config.get(), &LinkConfiguration::highLatencyChanged, this, &Vehicle::_updateManualControlLink);
    }
    const MAVLinkProtocol* const protocol = _services.protocol();
    // Taken after all lookups are done, so it is held for three assignments and hardly delays a
    // sender. The three values must change together, or a message could pair one link with
    // another's latency flag.
    const std::lock_guard<std::mutex> lock(_manualControlMutex);
    _manualControlLink = link;
    _manualControlHighLatency = highLatency;
    // Without a protocol object the usual system id of a ground station, 255, is used.
    _manualControlSystemId = uint8_t(protocol ? protocol->systemId() : 255);
}

void Vehicle::sendManualControl(float roll, float pitch, float yaw, float thrust, uint16_t buttons)
{
    SharedLinkInterfacePtr link;
    bool highLatency = false;
    uint8_t systemId = 0;
    {
        // Copies the snapshot and releases the mutex before anything is sent, so a slow send does
        // not block _updateManualControlLink.
        const std::lock_guard<std::mutex> lock(_manualControlMutex);
        // The snapshot does not keep the link alive. lock() gives either a reference that holds it
        // during the send or null once the link is gone.
        link = _manualControlLink.lock();
        highLatency = _manualControlHighLatency;
        systemId = _manualControlSystemId;
    }
    if (!link) {
        qCDebug(VehicleLog) << "sendManualControl: no primary link";
        return;
    }
    // On a high latency link stick positions are dropped without a notice.
    if (!highLatency) {
        mavlink_message_t message {};
        // MANUAL_CONTROL orders its axes x, y, z, r, that is pitch, roll, thrust, yaw, unlike this
        // method's parameters. A pitch of 0.5 goes out first, as 500. The zeros after the buttons
        // are extension fields that are not used here.
        mavlink_pack_manual_control(systemId, uint8_t(MAVLinkProtocol::componentId()), link->mavlinkChannel(), &message,
            uint8_t(_id), manualControlAxis(pitch), manualControlAxis(roll), manualControlAxis(thrust),
            manualControlAxis(yaw), buttons, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        transmitOnLink(link.get(), message);
    }
    // The link is a GUI-thread object: should this have been the last reference, it must not be
    // destroyed here.
    if (QThread::currentThread() != link->thread()) {
        // The reference moves into a call queued on the application object, whose thread is the
        // GUI thread, and is given up there. The lambda is mutable because reset changes its
        // captured pointer.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [keep = std::move(link)]() mutable { keep.reset(); }, Qt::QueuedConnection);
    }
}

void Vehicle::virtualTabletJoystickValue(double roll, double pitch, double yaw, double thrust)
{
    // An enabled joystick takes precedence: the on-screen sticks are ignored, so two sources do
    // not send competing positions.
    if (_joystickEnabled) {
        return;
    }
    sendManualControl(float(roll), float(pitch), float(yaw), float(thrust), 0);
}

void Vehicle::setJoystickEnabled(bool enabled)
{
    _joystickEnabled = enabled;
    // Binding is for the active vehicle; for another one the switch is just remembered. Disabling
    // unbinds nothing here.
    if (enabled && _isActiveVehicle) {
        if (VehicleJoystickLink* const joystick = VehicleJoystickLink::of(service(VehicleJoystickLink::serviceKey))) {
            joystick->bindActiveJoystick();
        }
    }
    // Emitted on every call, even when the value was the same before.
    emit joystickEnabledChanged(_joystickEnabled);
}

void Vehicle::saveJoystickSettings()
{
    // Only while joysticks exist: a vehicle first seen without one keeps the switch it had stored.
    VehicleJoystickLink* const joystick = VehicleJoystickLink::of(service(VehicleJoystickLink::serviceKey));
    if (!joystick || !joystick->joysticksAvailable()) {
        return;
    }
    QSettings settings;
    // The group carries the vehicle's id, so vehicle 1 is stored as Vehicle1/JoystickEnabled and
    // each id keeps its own switch.
    settings.beginGroup(QStringLiteral("Vehicle%1").arg(_id));
    settings.setValue(QStringLiteral("JoystickEnabled"), _joystickEnabled);
}

void Vehicle::resetCounters()
{
    _messagesReceived = 0;
    _messagesSent = 0;
    _messagesLost = 0;
}
