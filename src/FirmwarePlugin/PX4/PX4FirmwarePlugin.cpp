/*
 * Adapts the generic vehicle interface to PX4: it translates between mode names and packed custom
 * modes, turns guided actions into MAVLink commands or mode changes, and answers questions about
 * limits and capabilities from the vehicle's parameters and type. Modes start in one constant
 * table, which the constructor hands to the base class both as a name map and as a list of
 * available modes; later lookups read those. Guided commands go through FirmwareCommandSender, and
 * where a second step depends on the first, such as arming after takeoff, the result handler
 * starts it. What must be remembered per vehicle sits in the instance data that prepareVehicle
 * attaches.
 */
#include "PX4FirmwarePlugin.h"

#include "AirframeComponentController.h"
#include "BatteryParams.h"
#include "Fact.h"
#include "FirmwareCommandSender.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "PX4AutoPilotPlugin.h"
#include "PX4CustomMode.h"
#include "PX4FirmwarePluginInstanceData.h"
#include "PX4ParameterMetaData.h"
#include "PX4SimpleFlightModesController.h"
#include "ParameterManager.h"
#include "PlanViewSettings.h"
#include "PowerComponentController.h"
#include "SensorsComponentController.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "mavlink_enums.h"
#include "msgs/autopilot_version.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtPositioning/QGeoCoordinate>

#include <cmath>
#include <cstring>
#include <limits>

KVX_LOGGING_CATEGORY(PX4FirmwarePluginLog, "PX4FirmwarePluginLog")

using namespace PX4CustomMode;

namespace {

// In command parameters NaN means "not given", so the vehicle keeps its own value; 0 would be a
// real heading, coordinate or altitude. _parameterValue also returns it for a parameter the
// vehicle lacks.
constexpr double nanDouble = std::numeric_limits<double>::quiet_NaN();
constexpr float nanFloat = std::numeric_limits<float>::quiet_NaN();
constexpr int defaultComponent = -1;
constexpr uint8_t componentUdpBridge = 240; // MAV_COMP_ID_UDP_BRIDGE

// (custom mode, flags) of the table as offered; fixedWing and multiRotor are what the plugin's own
// refreshAvailableFlightModes writes, for the table and for modes a vehicle reports alike.
struct ModeInfo {
    // Return, main mode 4 with sub mode 5, is packed as 0x05040000. This number is the key that
    // ties a table row, a reported mode and a name together.
    uint32_t customMode;
    // Decides only whether flightModes offers the mode. setFlightMode does not look at it, which
    // is how guidedModeLand can select Land although its row says false.
    bool canBeSet;
    bool advanced;
    bool fixedWing;
    bool multiRotor;
};

// Rows are paired by position with the names array in _modeTable. Moving a row here without moving
// its name there gives modes the wrong names, and the compiler checks only that the counts agree.
constexpr ModeInfo modeInfos[] = {
    { customMode(MainModeManual), true, true, true, true },
    { customMode(MainModeStabilized), true, true, true, true },
    { customMode(MainModeAcro), true, true, true, true },
    { customMode(MainModeRattitude), true, false, true, true },
    { customMode(MainModeAltitudeControl), true, false, true, true },
    { customMode(MainModeOffboard), true, true, false, true },
    { customMode(MainModeSimple), false, false, false, true },
    { customMode(MainModePositionControl), true, false, true, true },
    { customMode(MainModePositionControl, PositionSubModeOrbit), false, true, false, false },
    { customMode(MainModeAuto, AutoSubModeLoiter), true, true, true, true },
    { customMode(MainModeAuto, AutoSubModeMission), true, true, true, true },
    { customMode(MainModeAuto, AutoSubModeRtl), true, true, true, true },
    { customMode(MainModeAuto, AutoSubModeFollowTarget), true, false, false, true },
    { customMode(MainModeAuto, AutoSubModeLand), false, true, true, true },
    { customMode(MainModeAuto, AutoSubModePrecland), true, true, false, true },
    { customMode(MainModeAuto, AutoSubModeReady), false, false, true, true },
    { customMode(MainModeAuto, AutoSubModeRtgs), false, false, true, true },
    { customMode(MainModeAuto, AutoSubModeTakeoff), false, false, true, true },
};

// Null for a mode outside the table. The result points into constant static data, so it can be
// kept without any lifetime concern.
const ModeInfo* modeInfo(uint32_t mode)
{
    for (const ModeInfo& info : modeInfos) {
        if (info.customMode == mode) {
            return &info;
        }
    }
    return nullptr;
}

} // namespace

// The names have to be initialised before the body runs, because _modeTable copies them into its
// entries. They are translated at this moment and stay in that language for the life of the
// plugin.
PX4FirmwarePlugin::PX4FirmwarePlugin()
    : _manualFlightMode(tr("Manual"))
    , _acroFlightMode(tr("Acro"))
    , _stabilizedFlightMode(tr("Stabilized"))
    , _rattitudeFlightMode(tr("Rattitude"))
    , _altCtlFlightMode(tr("Altitude"))
    , _posCtlFlightMode(tr("Position"))
    , _offboardFlightMode(tr("Offboard"))
    , _readyFlightMode(tr("Ready"))
    , _takeoffFlightMode(tr("Takeoff"))
    , _holdFlightMode(tr("Hold"))
    , _missionFlightMode(tr("Mission"))
    , _rtlFlightMode(tr("Return"))
    , _landingFlightMode(tr("Land"))
    , _preclandFlightMode(tr("Precision Land"))
    , _rtgsFlightMode(tr("Return to Groundstation"))
    , _followMeFlightMode(tr("Follow Me"))
    , _simpleFlightMode(tr("Simple"))
    , _orbitFlightMode(tr("Orbit"))
{
    // The power setup page's battery parameters and the PX4 setup pages' controllers.
    BatteryParams::registerQmlTypes();
    PX4SimpleFlightModesController::registerQmlType();
    AirframeComponentController::registerQmlType();
    SensorsComponentController::registerQmlType();
    PowerComponentController::registerQmlType();

    // Maps packed mode to name, for turning a reported mode into text. The list built further down
    // serves the opposite direction, from a chosen name to the mode to send.
    FlightModeCustomModeMap names;
    for (const FlightModeEntry& entry : _modeTable()) {
        names.insert(entry.customMode, entry.modeName);
    }
    setModeNameMap(names);

    FlightModeList table = _modeTable();
    for (FlightModeEntry& entry : table) {
        entry.fixedWing = false;
        entry.multiRotor = true;
    }
    // A virtual call made in a constructor runs this class's version, even when the object being
    // built is of a derived class. No vehicle exists yet, hence the null pointer.
    refreshAvailableFlightModes(nullptr, table);
}

PX4FirmwarePlugin::~PX4FirmwarePlugin() = default;

FlightModeList PX4FirmwarePlugin::_modeTable() const
{
    const QString* const names[] = {
        &_manualFlightMode,
        &_stabilizedFlightMode,
        &_acroFlightMode,
        &_rattitudeFlightMode,
        &_altCtlFlightMode,
        &_offboardFlightMode,
        &_simpleFlightMode,
        &_posCtlFlightMode,
        &_orbitFlightMode,
        &_holdFlightMode,
        &_missionFlightMode,
        &_rtlFlightMode,
        &_followMeFlightMode,
        &_landingFlightMode,
        &_preclandFlightMode,
        &_readyFlightMode,
        &_rtgsFlightMode,
        &_takeoffFlightMode,
    };
    // Catches a mode added on one side only. Two rows swapped on one side still compile, so check
    // the order by eye after an edit.
    static_assert(std::size(names) == std::size(modeInfos), "one name per mode");
    FlightModeList table;
    for (size_t i = 0; i < std::size(modeInfos); i++) {
        const ModeInfo& info = modeInfos[i];
        table.append({ *names[i], 0, info.customMode, info.canBeSet, info.advanced, info.fixedWing, info.multiRotor });
    }
    return table;
}

void PX4FirmwarePlugin::refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList)
{
    for (FlightModeEntry& entry : modeList) {
        // A mode that is not in modeInfos keeps the flags it arrived with. The list was passed by
        // value, so these changes do not reach the caller's copy.
        if (const ModeInfo* const info = modeInfo(entry.customMode)) {
            entry.fixedWing = info->fixedWing;
            entry.multiRotor = info->multiRotor;
        }
    }
    mergeAvailableFlightModes(vehicle, modeList);
}

AutoPilotPlugin* PX4FirmwarePlugin::createAutoPilotPlugin(Vehicle* vehicle)
{
    return new PX4AutoPilotPlugin(vehicle, vehicle);
}

void PX4FirmwarePlugin::prepareVehicle(Vehicle* vehicle)
{
    // Has to happen before the vehicle's AUTOPILOT_VERSION is handled: without this data
    // _checkFirmwareVersion has nowhere to record its notice and returns at once.
    vehicle->adoptFirmwarePluginData(new PX4FirmwarePluginInstanceData());
}

bool PX4FirmwarePlugin::hasCapability(Vehicle* vehicle, FirmwareCapabilities capabilities) const
{
    int granted = SetFlightModeCapability | PauseVehicleCapability | GuidedModeCapability;
    if (vehicle->multiRotor()) {
        granted |= ROIModeCapability | ChangeHeadingCapability;
    }
    // A VTOL gains orbit and takeoff whatever its current state, but region of interest and
    // heading change only while multiRotor() also holds.
    if (vehicle->multiRotor() || vehicle->vtol()) {
        granted |= OrbitModeCapability | TakeoffVehicleCapability;
    }
    // Every requested bit must be granted, not just one. A plane asked for pause and orbit
    // together gets false, because orbit is missing from its set. A request of 0 is true.
    return (capabilities & granted) == capabilities;
}

QStringList PX4FirmwarePlugin::flightModes(Vehicle* vehicle) const
{
    const bool fixedWing = vehicle->fixedWing();
    const bool multiRotor = vehicle->multiRotor();
    QStringList names;
    for (const FlightModeEntry& entry : availableFlightModes(vehicle)) {
        if (!entry.canBeSet) {
            continue;
        }
        // A vehicle that is neither plane nor multirotor, such as a rover, is offered all settable
        // modes. For a plane, Follow Me drops out, as its row is marked for multirotors only.
        if ((fixedWing && entry.fixedWing) || (multiRotor && entry.multiRotor) || (!fixedWing && !multiRotor)) {
            names.append(entry.modeName);
        }
    }
    return names;
}

QString PX4FirmwarePlugin::flightMode(Vehicle* vehicle, uint8_t baseMode, uint32_t customMode) const
{
    // Without this flag the sender does not claim that custom_mode holds a valid mode, so the
    // number must not be looked up.
    if (!(baseMode & MAV_MODE_FLAG_CUSTOM_MODE_ENABLED)) {
        return tr("Unknown");
    }
    const FlightModeCustomModeMap& names = customModeNames(vehicle);
    const auto found = names.constFind(customMode);
    if (found != names.constEnd()) {
        return found.value();
    }
    // The raw numbers keep different unlisted modes apart in what the operator sees.
    return tr("Unknown %1:%2").arg(baseMode).arg(customMode);
}

bool PX4FirmwarePlugin::setFlightMode(
    Vehicle* vehicle, const QString& flightMode, uint8_t* baseMode, uint32_t* customMode) const
{
    *baseMode = 0;
    *customMode = 0;
    // The comparison ignores case, so "hold" selects Hold, and the first match wins. When nothing
    // matches, both outputs keep the 0 written above and the caller must go by the return value.
    for (const FlightModeEntry& entry : availableFlightModes(vehicle)) {
        if (flightMode.compare(entry.modeName, Qt::CaseInsensitive) == 0) {
            *baseMode = MAV_MODE_FLAG_CUSTOM_MODE_ENABLED;
            *customMode = entry.customMode;
            return true;
        }
    }
    qCWarning(PX4FirmwarePluginLog) << "Unknown flight Mode" << flightMode;
    return false;
}

QString PX4FirmwarePlugin::_modeName(uint32_t mode, const QString& ownName) const
{
    // The registered name wins and the plugin's own is the fallback, so a map that lacks the mode
    // still yields a usable name.
    return _customModeNames.value(mode, ownName);
}

QString PX4FirmwarePlugin::pauseFlightMode() const
{
    return _modeName(customMode(MainModeAuto, AutoSubModeLoiter), _holdFlightMode);
}

QString PX4FirmwarePlugin::gotoFlightMode() const
{
    // PX4 flies a reposition in its auto loiter mode and has no separate goto mode, so this is the
    // same mode that pauseFlightMode returns.
    return _modeName(customMode(MainModeAuto, AutoSubModeLoiter), _holdFlightMode);
}

QString PX4FirmwarePlugin::missionFlightMode() const
{
    return _modeName(customMode(MainModeAuto, AutoSubModeMission), _missionFlightMode);
}

QString PX4FirmwarePlugin::rtlFlightMode() const
{
    return _modeName(customMode(MainModeAuto, AutoSubModeRtl), _rtlFlightMode);
}

QString PX4FirmwarePlugin::landFlightMode() const
{
    return _modeName(customMode(MainModeAuto, AutoSubModeLand), _landingFlightMode);
}

QString PX4FirmwarePlugin::takeoffFlightModeName() const
{
    return _modeName(customMode(MainModeAuto, AutoSubModeTakeoff), _takeoffFlightMode);
}

QString PX4FirmwarePlugin::stabilizedFlightMode() const
{
    return _modeName(customMode(MainModeStabilized), _stabilizedFlightMode);
}

QString PX4FirmwarePlugin::takeControlFlightMode() const
{
    return _modeName(customMode(MainModeManual), _manualFlightMode);
}

QString PX4FirmwarePlugin::followFlightMode() const
{
    return _modeName(customMode(MainModeAuto, AutoSubModeFollowTarget), _followMeFlightMode);
}

bool PX4FirmwarePlugin::isGuidedMode(Vehicle* vehicle) const
{
    const QString mode = vehicle->flightMode();
    // PX4 has no single guided mode. Hold counts because repositions are flown in it, and Takeoff
    // and Land because guided actions lead into them.
    return mode == _holdFlightMode || mode == _takeoffFlightMode || mode == _landingFlightMode;
}

void PX4FirmwarePlugin::setGuidedMode(Vehicle* vehicle, bool guidedMode)
{
    // The two branches differ in timing: entering waits for the mode change to show, while leaving
    // only queues the hold command and returns.
    if (guidedMode) {
        setFlightModeAndWait(vehicle, gotoFlightMode());
    } else {
        pauseVehicle(vehicle);
    }
}

void PX4FirmwarePlugin::pauseVehicle(Vehicle* vehicle)
{
    // With heading, position and altitude all NaN, the reposition names no target. What remains is
    // the change to guided, so the vehicle stops and holds where it is.
    FirmwareCommandSender::sendLong(*vehicle, MAV_CMD_DO_REPOSITION, true /* showError */,
        FirmwareCommandSender::repositionParams(nanFloat, nanDouble, nanDouble, nanFloat));
}

void PX4FirmwarePlugin::guidedModeRTL(Vehicle* vehicle, bool)
{
    // The unnamed flag has no effect here: both of its values select the same Return mode.
    setFlightModeAndWait(vehicle, _rtlFlightMode);
}

void PX4FirmwarePlugin::guidedModeLand(Vehicle* vehicle)
{
    setFlightModeAndWait(vehicle, _landingFlightMode);
}

void PX4FirmwarePlugin::guidedModeTakeoff(Vehicle* vehicle, double takeoffAltRel)
{
    const double altitudeAMSL = vehicle->altitudeAMSL()->rawValue().toDouble();
    // Adding the takeoff height to NaN gives NaN again, and the command would go out without a
    // target altitude.
    if (std::isnan(altitudeAMSL)) {
        KVXAppServices::showAppMessage(tr("Unable to takeoff, vehicle position not known."));
        return;
    }
    // The handler belongs to this request alone and ends with it, whatever the outcome: no later
    // acknowledgement, of this vehicle or another, can arm through it.
    QPointer<Vehicle> guard(vehicle);
    // The last parameter is an altitude above mean sea level, while takeoffAltRel counts from
    // where the vehicle stands: at 488 m with a takeoff height of 10 m, 498 is sent. NaN for yaw,
    // latitude and longitude makes it rise from its present spot.
    FirmwareCommandSender::sendLong(*vehicle, MAV_CMD_NAV_TAKEOFF, true /* showError */,
        { -1.0f, 0.0f, 0.0f, nanFloat, nanDouble, nanDouble, float(altitudeAMSL + takeoffAltRel) },
        [this, guard](int result, int failureCode) {
            // The guard turns null when the vehicle is destroyed, so _takeoffResult does not
            // receive a dangling pointer.
            if (guard) {
                _takeoffResult(guard, result, failureCode);
            }
        });
}

void PX4FirmwarePlugin::_takeoffResult(Vehicle* vehicle, int result, int failureCode)
{
    // The result code says something only when failureCode reports a real acknowledgement, so both
    // are tested. Arming waits for acceptance; otherwise a refused takeoff could leave the vehicle
    // armed on the ground.
    if (failureCode == Vehicle::FailureCodeAckResult && result == MAV_RESULT_ACCEPTED) {
        if (!vehicle->armed()) {
            vehicle->setArmed(true, true /* showError */);
        }
        return;
    }
    // A result handler silences the vehicle's own report, so the request gives it.
    FirmwareCommandSender::reportFailure(MAV_CMD_NAV_TAKEOFF, result, failureCode);
}

void PX4FirmwarePlugin::guidedModeChangeHeading(Vehicle* vehicle, const QGeoCoordinate& headingCoord)
{
    // The check itself tells the operator why a turn is not possible, so a further message here
    // would show twice.
    if (!FirmwareCommandSender::headingChangePossible(
            *vehicle, hasCapability(vehicle, ChangeHeadingCapability), headingCoord)) {
        return;
    }
    // Degrees clockwise from true north, so a point due east gives about 90. Only this yaw is
    // filled in below; the NaN position and altitude make the vehicle turn on the spot.
    const double azimuth = vehicle->coordinate().azimuthTo(headingCoord);
    FirmwareCommandSender::sendLong(*vehicle, MAV_CMD_DO_REPOSITION, true /* showError */,
        FirmwareCommandSender::repositionParams(float(azimuth), nanDouble, nanDouble, nanFloat));
}

void PX4FirmwarePlugin::guidedModeGotoLocation(Vehicle* vehicle, const QGeoCoordinate& gotoCoord)
{
    const double altitudeAMSL = vehicle->altitudeAMSL()->rawValue().toDouble();
    if (std::isnan(altitudeAMSL)) {
        KVXAppServices::showAppMessage(tr("Unable to go to location, vehicle position not known."));
        return;
    }
    // The present altitude becomes the target, so the vehicle moves level. An altitude carried by
    // gotoCoord is not used.
    const FirmwareCommandSender::Params params = FirmwareCommandSender::repositionParams(
        nanFloat, gotoCoord.latitude(), gotoCoord.longitude(), float(altitudeAMSL));
    // COMMAND_INT carries latitude and longitude as scaled integers, about 1 cm fine. COMMAND_LONG
    // has only floats: near 47 degrees neighbouring values lie some 0.4 m apart on the ground, so
    // it is the fallback for vehicles that do not announce the other.
    if (vehicle->capabilityBits() & MAV_PROTOCOL_CAPABILITY_COMMAND_INT) {
        FirmwareCommandSender::sendInt(*vehicle, MAV_CMD_DO_REPOSITION, MAV_FRAME_GLOBAL, true /* showError */, params);
    } else {
        FirmwareCommandSender::sendLong(*vehicle, MAV_CMD_DO_REPOSITION, true /* showError */, params);
    }
}

void PX4FirmwarePlugin::guidedModeChangeAltitude(Vehicle* vehicle, double altitudeChange, bool pauseVehicle)
{
    const QGeoCoordinate home = vehicle->homePosition();
    if (!home.isValid()) {
        KVXAppServices::showAppMessage(tr("Unable to change altitude, home position unknown."));
        return;
    }
    // isValid looks only at latitude and longitude. A coordinate without height passes it and
    // returns NaN here, so the altitude needs its own check.
    if (std::isnan(home.altitude())) {
        KVXAppServices::showAppMessage(tr("Unable to change altitude, home position altitude unknown."));
        return;
    }
    // A NaN target would ask the vehicle to keep its altitude: the change would be accepted yet never made.
    if (std::isnan(vehicle->altitudeRelative()->rawValue().toDouble())) {
        KVXAppServices::showAppMessage(tr("Unable to change altitude, vehicle altitude not known."));
        return;
    }
    // A reposition takes altitude above mean sea level, so the relative height is added to home's.
    // With home at 488 m, the vehicle 20 m above it and a change of -5, the target is 503 m.
    const double target = home.altitude() + vehicle->altitudeRelative()->rawValue().toDouble() + altitudeChange;
    const FirmwareCommandSender::Params changeAltitude
        = FirmwareCommandSender::repositionParams(nanFloat, nanDouble, nanDouble, float(target));
    // The parameter hides the method pauseVehicle inside this function. The pause is therefore
    // written out below, where it can also carry the result handler that the method does not
    // offer.
    if (!pauseVehicle) {
        FirmwareCommandSender::sendLong(*vehicle, MAV_CMD_DO_REPOSITION, true /* showError */, changeAltitude);
        return;
    }
    QPointer<Vehicle> guard(vehicle);
    // The altitude change is sent only once the pause is accepted. Both are the same command, and
    // the queue refuses duplicates, so sending them back to back could lose the second. The
    // handler holds a copy of the target computed before the pause, so movement while waiting does
    // not shift it.
    FirmwareCommandSender::sendLong(*vehicle, MAV_CMD_DO_REPOSITION, false /* showError */,
        FirmwareCommandSender::repositionParams(nanFloat, nanDouble, nanDouble, nanFloat),
        [guard, changeAltitude](int result, int failureCode) {
            if (!guard) {
                return;
            }
            if (failureCode == Vehicle::FailureCodeAckResult && result == MAV_RESULT_ACCEPTED) {
                FirmwareCommandSender::sendLong(*guard, MAV_CMD_DO_REPOSITION, true /* showError */, changeAltitude);
            } else {
                KVXAppServices::showAppMessage(tr("Unable to pause vehicle."));
            }
        });
}

// MAV_CMD_DO_CHANGE_SPEED: parameters 4 to 7 are reserved with the value 0 (throttle -1: unchanged).
void PX4FirmwarePlugin::guidedModeChangeGroundSpeedMetersSecond(Vehicle* vehicle, double groundspeed)
{
    FirmwareCommandSender::sendLong(*vehicle, MAV_CMD_DO_CHANGE_SPEED, true /* showError */,
        { float(SPEED_TYPE_GROUNDSPEED), float(groundspeed), -1.0f, 0.0f, 0.0, 0.0, 0.0f });
}

void PX4FirmwarePlugin::guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle* vehicle, double airspeedEquiv)
{
    // The equivalent airspeed is passed on as given, with no conversion to true airspeed for
    // height or temperature.
    FirmwareCommandSender::sendLong(*vehicle, MAV_CMD_DO_CHANGE_SPEED, true /* showError */,
        { float(SPEED_TYPE_AIRSPEED), float(airspeedEquiv), -1.0f, 0.0f, 0.0, 0.0, 0.0f });
}

void PX4FirmwarePlugin::startMission(Vehicle* vehicle)
{
    // The waits run nested event loops in which a dropped link can remove the vehicle; a vehicle
    // that is gone did not refuse anything, so nothing is said.
    const QPointer<Vehicle> guard(vehicle);
    const QString mode = missionFlightMode();
    // The mode comes before arming: if the vehicle refuses Mission, the function ends here and
    // makes no attempt to arm it.
    if (!setFlightModeAndWait(vehicle, mode)) {
        if (guard) {
            KVXAppServices::showAppMessage(
                tr("Unable to start mission: Vehicle not changing to %1 flight mode.").arg(mode));
        }
        return;
    }
    // The guard is read after the wait has finished, so it also notices a vehicle removed during
    // that wait. Swapping the two operands would test it too early.
    if (!armVehicleAndWait(vehicle) && guard) {
        KVXAppServices::showAppMessage(tr("Unable to start mission: Vehicle rejected arming."));
    }
}

bool PX4FirmwarePlugin::_parameterExists(Vehicle* vehicle, const QString& name) const
{
    const ParameterManager* const parameters = vehicle->parameterManager();
    return parameters && parameters->parameterExists(defaultComponent, name);
}

double PX4FirmwarePlugin::_parameterValue(Vehicle* vehicle, const QString& name) const
{
    if (!_parameterExists(vehicle, name)) {
        // A limit of 0 would look like a real value, so an unknown one is NaN. Callers need isnan
        // to detect it, because each ordinary comparison with NaN is false.
        return nanDouble;
    }
    return vehicle->parameterManager()->getParameter(defaultComponent, name)->rawValue().toDouble();
}

double PX4FirmwarePlugin::maximumHorizontalSpeedMultirotor(Vehicle* vehicle) const
{
    return _parameterValue(vehicle, QStringLiteral("MPC_XY_VEL_MAX"));
}

double PX4FirmwarePlugin::maximumEquivalentAirspeed(Vehicle* vehicle) const
{
    return _parameterValue(vehicle, QStringLiteral("FW_AIRSPD_MAX"));
}

double PX4FirmwarePlugin::minimumEquivalentAirspeed(Vehicle* vehicle) const
{
    return _parameterValue(vehicle, QStringLiteral("FW_AIRSPD_MIN"));
}

bool PX4FirmwarePlugin::multiRotorSpeedLimitsAvailable(Vehicle* vehicle) const
{
    // Tests the same parameter that maximumHorizontalSpeedMultirotor reads, so true here means
    // that a value exists there. Keep the two names in step.
    return _parameterExists(vehicle, QStringLiteral("MPC_XY_VEL_MAX"));
}

bool PX4FirmwarePlugin::fixedWingAirSpeedLimitsAvailable(Vehicle* vehicle) const
{
    // Both ends are required: with only one of them present, the minimum or the maximum would be
    // NaN and there would be no usable range.
    return _parameterExists(vehicle, QStringLiteral("FW_AIRSPD_MIN"))
        && _parameterExists(vehicle, QStringLiteral("FW_AIRSPD_MAX"));
}

bool PX4FirmwarePlugin::hasGripper(Vehicle* vehicle) const
{
    const QString name = QStringLiteral("PD_GRIPPER_EN");
    // The existence test comes first because getParameter is dereferenced straight away. A vehicle
    // without the parameter counts as having no gripper.
    return _parameterExists(vehicle, name)
        && vehicle->parameterManager()->getParameter(defaultComponent, name)->rawValue().toInt() != 0;
}

bool PX4FirmwarePlugin::supportsNegativeThrust(Vehicle* vehicle) const
{
    return vehicle->vehicleType() == MAV_TYPE_GROUND_ROVER || vehicle->vehicleType() == MAV_TYPE_SUBMARINE;
}

QString PX4FirmwarePlugin::autoDisarmParameter(Vehicle*) const
{
    return QStringLiteral("COM_DISARM_LAND");
}

QString PX4FirmwarePlugin::totalFlightTimeText(Vehicle* vehicle) const
{
    const QString high = QStringLiteral("LND_FLIGHT_T_HI");
    const QString low = QStringLiteral("LND_FLIGHT_T_LO");
    // Stays 0 unless both halves exist, which gives "0000:00:00".
    uint64_t seconds = 0;
    if (_parameterExists(vehicle, high) && _parameterExists(vehicle, low)) {
        // Microseconds in two 32-bit halves, each stored as a signed parameter.
        const ParameterManager* const parameters = vehicle->parameterManager();
        // The cast to 32 bits undoes the signed storage before widening. A low half stored as
        // -1294967296 becomes 3000000000, which is 3000 s or "0000:50:00" when the high half is 0.
        // Widened directly, the sign would spill into the upper 32 bits.
        const uint64_t hi = uint32_t(parameters->getParameter(defaultComponent, high)->rawValue().toLongLong());
        const uint64_t lo = uint32_t(parameters->getParameter(defaultComponent, low)->rawValue().toLongLong());
        // With a high half of 1 and a low half of 705032704 the sum is 5000000000 microseconds, so
        // 5000 s, shown as "0001:23:20".
        seconds = ((hi << 32) + lo) / 1000000;
    }
    // Both halves all ones make some 5e9 hours, beyond an int.
    return QString::asprintf("%04llu:%02d:%02d", static_cast<unsigned long long>(seconds / 3600),
        int((seconds % 3600) / 60), int(seconds % 60));
}

bool PX4FirmwarePlugin::filterIncomingMessage(Vehicle* vehicle, mavlink_message_t* message)
{
    // A UDP bridge on the same link has its own component id and describes itself in this message.
    // Its version says nothing about the flight firmware and could trigger a wrong notice.
    if (message->msgid == MAVLINK_MSG_ID_AUTOPILOT_VERSION && message->compid != componentUdpBridge) {
        _checkFirmwareVersion(vehicle, *message);
    }
    // The message is only looked at, not consumed, so normal handling goes on for every message.
    return true;
}

void PX4FirmwarePlugin::_checkFirmwareVersion(Vehicle* vehicle, const mavlink_message_t& message)
{
    auto* const data = qobject_cast<PX4FirmwarePluginInstanceData*>(vehicle->firmwarePluginInstanceData());
    // The cast also gives null when the vehicle carries another kind of instance data or none. The
    // flag limits the notice to one per vehicle.
    if (!data || data->versionNotified) {
        return;
    }
    // Decoding zero-extends a short (truncated) payload.
    mavlink_autopilot_version_t version {};
    mavlink_decode_autopilot_version(&message, &version);
    // The version has one byte each for major, minor and patch from the top down, and the lowest
    // byte is not used here: 0x010E03FF is read as 1.14.3.
    const int major = int((version.flight_sw_version >> 24) & 0xFF);
    const int minor = int((version.flight_sw_version >> 16) & 0xFF);
    const int patch = int((version.flight_sw_version >> 8) & 0xFF);
    // Compares part by part as numbers, and a later part counts only when the earlier ones are
    // equal: 1.9.4 is below 1.10.0 because 9 is less than 10, and the patch is not considered.
    const auto below
        = [](int a, int b, int c, int x, int y, int z) { return a != x ? a < x : (b != y ? b < y : c < z); };
    // A version of 0 means that the firmware gave none. It is treated like an old one and gets the
    // notice, whatever minimum is configured.
    if (version.flight_sw_version != 0
        && !below(major, minor, patch, supportedMajorVersion, supportedMinorVersion, supportedPatchVersion)) {
        return;
    }
    // Set only when the notice is given. A supported version leaves it clear, so a later version
    // message from the vehicle is checked again.
    data->versionNotified = true;
    KVXAppServices::showAppMessage(tr("Korvane supports PX4 Pro firmware Version %1.%2.%3 and above. You are using a "
                                      "version prior to that which will lead to unpredictable results. Please "
                                      "upgrade your firmware.")
                                       .arg(supportedMajorVersion)
                                       .arg(supportedMinorVersion)
                                       .arg(supportedPatchVersion));
}

uint32_t PX4FirmwarePlugin::highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const
{
    // 0x0504 becomes 0x05040000, the same number a heartbeat reports for Return, so one name map
    // serves both kinds of message.
    return fromHighLatency(highLatencyCustomMode);
}

void PX4FirmwarePlugin::parameterMetaDataVersion(
    const QString& metaDataFile, int& majorVersion, int& minorVersion) const
{
    PX4ParameterMetaData::getParameterMetaDataVersionInfo(metaDataFile, majorVersion, minorVersion);
}

QString PX4FirmwarePlugin::_internalParameterMetaDataFile(Vehicle*) const
{
    return QStringLiteral(":/FirmwarePlugin/PX4/PX4ParameterFactMetaData.xml");
}

QObject* PX4FirmwarePlugin::loadParameterMetaData(const QString& metaDataFile)
{
    // Created without a parent, so the caller takes ownership. An empty path still gives an
    // object, only with nothing loaded, and getMetaDataForFact can work with it.
    auto* const metaData = new PX4ParameterMetaData();
    if (!metaDataFile.isEmpty()) {
        metaData->loadParameterFactMetaDataFile(metaDataFile);
    }
    return metaData;
}

FactMetaData* PX4FirmwarePlugin::getMetaDataForFact(
    QObject* parameterMetaData, const QString& name, FactMetaData::ValueType type, int vehicleType)
{
    // Expects the object that loadParameterMetaData returned, passed around as a plain QObject.
    // The cast gives null for a null pointer as well as for another class.
    auto* const px4MetaData = qobject_cast<PX4ParameterMetaData*>(parameterMetaData);
    if (!px4MetaData) {
        qCWarning(PX4FirmwarePluginLog)
            << "Internal error: pointer passed to PX4FirmwarePlugin::getMetaDataForFact not PX4ParameterMetaData";
        return nullptr;
    }
    // Vehicle type and value type change places in this call compared with this method's own
    // parameter list.
    return px4MetaData->getMetaDataForFact(name, vehicleType, type);
}

QList<int> PX4FirmwarePlugin::supportedMissionCommands(KVXMAVLink::VehicleClass_t vehicleClass) const
{
    // Only commands offered to every vehicle class belong in this list.
    QList<int> commands = {
        MAV_CMD_NAV_WAYPOINT,
        MAV_CMD_NAV_LOITER_UNLIM,
        MAV_CMD_NAV_LOITER_TIME,
        MAV_CMD_NAV_RETURN_TO_LAUNCH,
        MAV_CMD_DO_JUMP,
        MAV_CMD_DO_DIGICAM_CONTROL,
        MAV_CMD_DO_SET_CAM_TRIGG_DIST,
        MAV_CMD_DO_SET_SERVO,
        MAV_CMD_DO_SET_ACTUATOR,
        MAV_CMD_DO_CHANGE_SPEED,
        MAV_CMD_DO_SET_HOME,
        MAV_CMD_DO_LAND_START,
        MAV_CMD_DO_SET_ROI_LOCATION,
        MAV_CMD_DO_SET_ROI_WPNEXT_OFFSET,
        MAV_CMD_DO_SET_ROI_NONE,
        MAV_CMD_DO_MOUNT_CONFIGURE,
        MAV_CMD_DO_MOUNT_CONTROL,
        MAV_CMD_SET_CAMERA_MODE,
        MAV_CMD_IMAGE_START_CAPTURE,
        MAV_CMD_IMAGE_STOP_CAPTURE,
        MAV_CMD_VIDEO_START_CAPTURE,
        MAV_CMD_VIDEO_STOP_CAPTURE,
        MAV_CMD_NAV_DELAY,
        MAV_CMD_CONDITION_YAW,
        MAV_CMD_NAV_LOITER_TO_ALT,
        MAV_CMD_DO_GRIPPER,
    };
    // Takeoff, landing, the VTOL commands and the condition gate depend on the vehicle class or
    // the settings, so they are appended here. In the list above they would be offered to rovers
    // and submarines as well.
    FirmwareCommandSender::appendClassMissionCommands(commands, vehicleClass,
        { MAV_CMD_DO_VTOL_TRANSITION, MAV_CMD_NAV_VTOL_TAKEOFF, MAV_CMD_NAV_VTOL_LAND }, services().settings());
    return commands;
}

QString PX4FirmwarePlugin::missionCommandOverrides(KVXMAVLink::VehicleClass_t vehicleClass) const
{
    switch (vehicleClass) {
    case KVXMAVLink::VehicleClassGeneric:
        return QStringLiteral(":/json/PX4-MavCmdInfoCommon.json");
    case KVXMAVLink::VehicleClassFixedWing:
        return QStringLiteral(":/json/PX4-MavCmdInfoFixedWing.json");
    case KVXMAVLink::VehicleClassMultiRotor:
        return QStringLiteral(":/json/PX4-MavCmdInfoMultiRotor.json");
    case KVXMAVLink::VehicleClassRoverBoat:
        return QStringLiteral(":/json/PX4-MavCmdInfoRover.json");
    case KVXMAVLink::VehicleClassSub:
        return QStringLiteral(":/json/PX4-MavCmdInfoSub.json");
    case KVXMAVLink::VehicleClassVTOL:
        return QStringLiteral(":/json/PX4-MavCmdInfoVTOL.json");
    // Reached only with a value outside the six classes above. The caller gets an empty path and
    // the log names the number.
    default:
        qCWarning(PX4FirmwarePluginLog) << "PX4FirmwarePlugin::missionCommandOverrides called with bad VehicleClass_t:"
                                        << int(vehicleClass);
        return QString();
    }
}

QString PX4FirmwarePlugin::offlineEditingParamFile(Vehicle*) const
{
    return QStringLiteral(":/FirmwarePlugin/PX4/PX4.OfflineEditing.params");
}

QString PX4FirmwarePlugin::brandImageIndoor(Vehicle*) const
{
    return QStringLiteral("/qmlimages/PX4/BrandImage");
}

QString PX4FirmwarePlugin::brandImageOutdoor(Vehicle*) const
{
    return QStringLiteral("/qmlimages/PX4/BrandImage");
}

QVariant PX4FirmwarePlugin::mainStatusIndicatorContentItem(Vehicle*) const
{
    return QVariant::fromValue(QUrl(QStringLiteral("qrc:/PX4/Indicators/PX4MainStatusIndicatorContentItem.qml")));
}

const QVariantList& PX4FirmwarePlugin::toolIndicators(Vehicle* vehicle)
{
    // Built on the first call and shared by later ones, whichever vehicle they pass. The returned
    // reference points to this member and so lives as long as the plugin.
    if (_px4ToolIndicatorList.isEmpty()) {
        _px4ToolIndicatorList = FirmwarePlugin::toolIndicators(vehicle);
        const struct {
            const char* common;
            const char* px4;
        } replacements[] = {
            { "FlightModeIndicator.qml", "qrc:/PX4/Indicators/PX4FlightModeIndicator.qml" },
            { "BatteryIndicator.qml", "qrc:/PX4/Indicators/PX4BatteryIndicator.qml" },
        };
        for (const auto& replacement : replacements) {
            for (QVariant& indicator : _px4ToolIndicatorList) {
                // Looks for the file name anywhere in the URL, so the folder does not matter.
                // Replacing the entry in place keeps its position among the indicators, and the
                // search ends at the first hit.
                if (indicator.toUrl().toString().contains(QLatin1String(replacement.common), Qt::CaseSensitive)) {
                    indicator = QVariant::fromValue(QUrl::fromUserInput(QLatin1String(replacement.px4), QString()));
                    break;
                }
            }
        }
    }
    return _px4ToolIndicatorList;
}

QString PX4FirmwarePlugin::_getLatestVersionFileUrl(Vehicle*) const
{
    return QStringLiteral("https://api.github.com/repos/PX4/Firmware/releases");
}

QString PX4FirmwarePlugin::_firmwareVersionPattern() const
{
    // Captures the number of a stable release only: "v1.14.3 Stable" yields "1.14.3", while
    // "v1.14.0 Beta" does not match at all. The doubled backslash reaches the expression as a
    // single one.
    return QStringLiteral("v([0-9,\\.]*) Stable");
}
