/*
 * Adapts the ground station's vehicle actions to ArduPilot: it names flight modes, asks for
 * telemetry, picks parameter metadata and turns guided actions into MAVLink commands or messages.
 * Methods take the vehicle as an argument, and what is learnt about it lives in the
 * APMFirmwarePluginInstanceData that prepareVehicle() or initTelemetryStreams() attaches to it.
 * Guided actions that need another flight mode wait for the change before they send. The go-to,
 * the altitude change and the mission start hold a QPointer across that wait, because the vehicle
 * can disappear during it. Parameter readers build on _parameterExists(), so a missing parameter
 * gives NaN or a default.
 */
#include "APMFirmwarePlugin.h"

#include "APMAutoPilotPlugin.h"
#include "APMFirmwarePluginInstanceData.h"
#include "APMMavlinkStreamRateSettings.h"
#include "APMParameterMetaData.h"
#include "APMSetupQmlTypes.h"
#include "AppSettings.h"
#include "Fact.h"
#include "FirmwareCommandSender.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehiclePlanTransfer.h"
#include "VideoSettings.h"
#include "mavlink_enums.h"
#include "msgs/global_position_int.h"
#include "msgs/home_position.h"
#include "msgs/set_position_target_local_ned.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpSocket>
#include <QtPositioning/QGeoCoordinate>

#include <algorithm>
#include <cmath>
#include <limits>

KVX_LOGGING_CATEGORY(APMFirmwarePluginLog, "APMFirmwarePluginLog")

namespace {

// NaN marks a missing parameter in _parameterValue() and command fields that carry no value. Test
// for it with std::isnan, since every ordering or equality comparison with NaN is false.
constexpr double nanDouble = std::numeric_limits<double>::quiet_NaN();
constexpr float nanFloat = std::numeric_limits<float>::quiet_NaN();
constexpr int defaultComponent = -1;
constexpr double defaultTakeoffAltitude = 3.048; // ten feet

// A report value scaled for the message's integer field: a value that is not a number gives
// `fallback`, one outside the field's range its nearest end.
template <typename Int> Int scaledToField(double value, double scale, Int fallback)
{
    const double scaled = value * scale;
    // Tested before the clamp, because std::clamp lets NaN through and converting NaN to an
    // integer is undefined.
    if (std::isnan(scaled)) {
        return fallback;
    }
    constexpr double lowest = double(std::numeric_limits<Int>::lowest());
    constexpr double highest = double(std::numeric_limits<Int>::max());
    // With int16_t and a scale of 100, a value of 3.5 gives 350, while 400 gives 40000 and is cut
    // to 32767. A remaining fraction is dropped, not rounded.
    return Int(std::clamp(scaled, lowest, highest));
}
// A set bit tells the vehicle to ignore a field. Only the three lowest bits are clear, so x, y and
// z count while velocity, acceleration and yaw do not.
constexpr uint16_t positionOnlyTypeMask = 0xFFF8;
// One message a second, in the microseconds that MAV_CMD_SET_MESSAGE_INTERVAL expects.
constexpr uint32_t homePositionIntervalUsecs = 1000000;

// These three are shared by the whole process, not kept for each vehicle. A new address or port
// takes effect at the next handshake and leaves a running one alone.
int gTelemetrySilenceMsecs = 10000;
QHostAddress gSoloAddress(QStringLiteral("10.1.1.1"));
quint16 gSoloPort = 5502;

// Filled with class name, major and minor version: Copter 3.6 gives
// APMParameterFactMetaData.Copter.3.6.xml. The leading colon makes it a Qt resource path, so the
// files are part of the program.
const char* const metaDataFileTemplate = ":/FirmwarePlugin/APM/APMParameterFactMetaData.%1.%2.%3.xml";

// Gives the name used both in metadata file names and in the path of the latest-version file, so
// VTOL shares the files of Plane. A class without a name gives an empty string, which both callers
// test for and log.
QString vehicleClassToString(KVXMAVLink::VehicleClass_t vehicleClass)
{
    switch (vehicleClass) {
    case KVXMAVLink::VehicleClassFixedWing:
    case KVXMAVLink::VehicleClassVTOL:
        return QStringLiteral("Plane");
    case KVXMAVLink::VehicleClassMultiRotor:
        return QStringLiteral("Copter");
    case KVXMAVLink::VehicleClassRoverBoat:
        return QStringLiteral("Rover");
    case KVXMAVLink::VehicleClassSub:
        return QStringLiteral("Sub");
    default:
        return QString();
    }
}

} // namespace

APMFirmwarePlugin::APMFirmwarePlugin()
    : _guidedModeDefaultName(tr("Guided"))
    , _rtlModeDefaultName(tr("RTL"))
    , _smartRtlModeDefaultName(tr("Smart RTL"))
    , _autoModeDefaultName(tr("Auto"))
{
    // Provisional: every kind's constructor replaces them, so they never reach a vehicle.
    const FlightModeList modes = {
        { _autoModeDefaultName, 0, sharedAutoMode, true, true, false, true },
        { _guidedModeDefaultName, 0, sharedGuidedMode, true, true, false, true },
        { _rtlModeDefaultName, 0, sharedRtlMode, true, true, false, true },
        { _smartRtlModeDefaultName, 0, sharedSmartRtlMode, true, true, false, true },
    };
    // The map answers which name belongs to a mode number, the list which number belongs to a
    // name. Both are filled from the same entries so that the two directions agree.
    FlightModeCustomModeMap names;
    for (const FlightModeEntry& entry : modes) {
        names.insert(entry.customMode, entry.modeName);
    }
    setModeNameMap(names);
    FirmwarePlugin::refreshAvailableFlightModes(nullptr, modes);
    registerAPMSetupQmlTypes();
}

APMFirmwarePlugin::~APMFirmwarePlugin() = default;

void APMFirmwarePlugin::setTelemetrySilenceMsecs(int msecs)
{
    gTelemetrySilenceMsecs = msecs;
}

int APMFirmwarePlugin::telemetrySilenceMsecs()
{
    return gTelemetrySilenceMsecs;
}

void APMFirmwarePlugin::setSoloControllerAddress(const QHostAddress& address, quint16 port)
{
    gSoloAddress = address;
    gSoloPort = port;
}

// Gives null for a null vehicle, for one whose data has not been attached yet and for data of
// another type, so callers have to check the result.
APMFirmwarePluginInstanceData* APMFirmwarePlugin::instanceData(Vehicle* vehicle)
{
    return vehicle ? qobject_cast<APMFirmwarePluginInstanceData*>(vehicle->firmwarePluginInstanceData()) : nullptr;
}

// Overwrites both flags in every entry, whatever the caller's list said before.
void APMFirmwarePlugin::_setFlags(FlightModeList& modes, bool fixedWing, bool multiRotor)
{
    for (FlightModeEntry& entry : modes) {
        entry.fixedWing = fixedWing;
        entry.multiRotor = multiRotor;
    }
}

// Replaces the names and offers the modes for the given vehicle kinds. If two entries share a
// customMode, the later one's name stays in the map.
void APMFirmwarePlugin::_installModes(const FlightModeList& modes, bool fixedWing, bool multiRotor)
{
    FlightModeCustomModeMap names;
    for (const FlightModeEntry& entry : modes) {
        names.insert(entry.customMode, entry.modeName);
    }
    setModeNameMap(names);
    // The flags are set on a copy, so the caller's constant list stays as it was.
    FlightModeList list = modes;
    _setFlags(list, fixedWing, multiRotor);
    mergeAvailableFlightModes(nullptr, list);
}

// The vehicle is passed twice: as the vehicle to serve and as the QObject parent that deletes the
// plug-in with itself.
AutoPilotPlugin* APMFirmwarePlugin::createAutoPilotPlugin(Vehicle* vehicle)
{
    return new APMAutoPilotPlugin(vehicle, vehicle);
}

// Attaches the instance data, on which the telemetry requests, the go-to and the follow reports
// depend, then starts the Solo handshake if that video source is selected. An offline vehicle has
// no link, so it gets a version and data but no requests.
void APMFirmwarePlugin::prepareVehicle(Vehicle* vehicle)
{
    if (vehicle->isOfflineEditingVehicle()) {
        // What the metadata choice sees for a vehicle that never reports its version.
        const int type = vehicle->vehicleType();
        constexpr int official = 255; // FIRMWARE_VERSION_TYPE_OFFICIAL
        // The version steers _internalParameterMetaDataFile(): an offline quadrotor gets 3.6.0 and
        // so looks for the Copter 3.6 file first. The VTOL test is a range and relies on MAVLink
        // numbering those types consecutively. A type that matches no branch keeps the version it
        // had.
        if (type == MAV_TYPE_FIXED_WING
            || (type >= MAV_TYPE_VTOL_TAILSITTER_DUOROTOR && type <= MAV_TYPE_VTOL_RESERVED5)) {
            vehicle->setFirmwareVersion(3, 9, 0, official);
        } else if (type == MAV_TYPE_QUADROTOR || type == MAV_TYPE_COAXIAL || type == MAV_TYPE_HELICOPTER
            || type == MAV_TYPE_HEXAROTOR || type == MAV_TYPE_OCTOROTOR || type == MAV_TYPE_TRICOPTER) {
            vehicle->setFirmwareVersion(3, 6, 0, official);
        } else if (type == MAV_TYPE_GROUND_ROVER || type == MAV_TYPE_SURFACE_BOAT) {
            vehicle->setFirmwareVersion(3, 5, 0, official);
        } else if (type == MAV_TYPE_SUBMARINE) {
            vehicle->setFirmwareVersion(3, 4, 0, official);
        }
        // Its flight modes and command answers are still its own.
        vehicle->adoptFirmwarePluginData(new APMFirmwarePluginInstanceData());
    } else {
        initTelemetryStreams(vehicle);
    }

    // This comes after both branches because the handshake hangs its socket on the instance data
    // they attach. Without a settings manager there is no video source to compare, and nothing is
    // started.
    SettingsManager* const manager = vehicle->services().settings();
    VideoSettings* const video = manager ? manager->videoSettings() : nullptr;
    if (!vehicle->isOfflineEditingVehicle() && video
        && video->videoSource()->rawValue().toString() == VideoSettings::solo3drVideoSource) {
        _startSoloHandshake(vehicle);
    }
}

void APMFirmwarePlugin::_startSoloHandshake(Vehicle* vehicle)
{
    // One handshake at a time: the controller needs one connection, and the socket goes with the
    // vehicle that made it instead of piling up for the rest of the run.
    if (_soloSocket) {
        return;
    }
    // The instance data becomes the socket's parent, so without it nothing would delete the socket
    // and no connection is made.
    APMFirmwarePluginInstanceData* const data = instanceData(vehicle);
    if (!data) {
        return;
    }
    auto* const socket = new QTcpSocket(data);
    data->soloSocket = socket;
    _soloSocket = socket;
    // Connected before connectToHost(), so that an error raised early is not missed.
    connect(socket, &QAbstractSocket::errorOccurred, this, &APMFirmwarePlugin::_artooSocketError);
    socket->connectToHost(gSoloAddress, gSoloPort, QIODevice::ReadWrite);
}

void APMFirmwarePlugin::_artooSocketError(QAbstractSocket::SocketError socketError)
{
    // The number is Qt's SocketError value; a refused connection, for instance, shows as 0.
    KVXAppServices::showAppMessage(tr("Error during Solo video link setup: %1").arg(int(socketError)));
}

// May be called again for the same vehicle. Existing data is kept then, so what was learnt about
// MAV_CMD_DO_REPOSITION and which follow failures were already told are not forgotten.
void APMFirmwarePlugin::initTelemetryStreams(Vehicle* vehicle)
{
    APMFirmwarePluginInstanceData* data = instanceData(vehicle);
    if (!data) {
        data = new APMFirmwarePluginInstanceData();
        vehicle->adoptFirmwarePluginData(data);
    }
    // Also read by guidedModeGotoLocation(), which tries the reposition command only for a vehicle
    // with this flag.
    data->telemetryWatched = true;

    SettingsManager* const manager = vehicle->services().settings();
    if (manager && manager->appSettings()->apmStartMavlinkStreams()->rawValue().toBool()) {
        APMMavlinkStreamRateSettings* const rates = manager->apmMavlinkStreamRateSettings();
        // Pairs each MAVLink stream group with the setting that holds its rate, so another stream
        // needs only one more row here.
        const struct {
            int stream;
            Fact* rate;
        } streams[] = {
            { MAV_DATA_STREAM_RAW_SENSORS, rates->streamRateRawSensors() },
            { MAV_DATA_STREAM_EXTENDED_STATUS, rates->streamRateExtendedStatus() },
            { MAV_DATA_STREAM_RC_CHANNELS, rates->streamRateRCChannels() },
            { MAV_DATA_STREAM_POSITION, rates->streamRatePosition() },
            { MAV_DATA_STREAM_EXTRA1, rates->streamRateExtra1() },
            { MAV_DATA_STREAM_EXTRA2, rates->streamRateExtra2() },
            { MAV_DATA_STREAM_EXTRA3, rates->streamRateExtra3() },
        };
        for (const auto& stream : streams) {
            // Negative: the vehicle keeps its own rate.
            const int rate = stream.rate->rawValue().toInt();
            // A rate of -1 sends nothing, whereas 0 is still sent as a request with rate 0.
            if (rate >= 0) {
                vehicle->requestDataStream(stream.stream, uint16_t(rate), true);
            }
        }
    }
    // Whatever the setting: the re-request watch depends on home position arriving.
    vehicle->sendCommandLong(MAV_COMP_ID_AUTOPILOT1, MAV_CMD_SET_MESSAGE_INTERVAL, false /* showError */,
        float(MAVLINK_MSG_ID_HOME_POSITION), float(homePositionIntervalUsecs));
    // Restarted last, so that silence is measured from these requests and not from the time before
    // them.
    data->restartTelemetryClocks();
}

// Succeeds only if every requested bit is granted. A VTOL asked for takeoff together with heading
// change gets false, because it has only the first of the two; an empty request gives true.
bool APMFirmwarePlugin::hasCapability(Vehicle* vehicle, FirmwareCapabilities capabilities) const
{
    int granted = SetFlightModeCapability | PauseVehicleCapability | GuidedModeCapability | ROIModeCapability;
    if (vehicle->multiRotor()) {
        granted |= TakeoffVehicleCapability | ChangeHeadingCapability;
    } else if (vehicle->vtol()) {
        granted |= TakeoffVehicleCapability;
    }
    return (capabilities & granted) == capabilities;
}

// Offers only the modes marked canBeSet. The others can still be shown by flightMode() when the
// vehicle reports them.
QStringList APMFirmwarePlugin::flightModes(Vehicle* vehicle) const
{
    QStringList names;
    for (const FlightModeEntry& entry : availableFlightModes(vehicle)) {
        if (entry.canBeSet) {
            names.append(entry.modeName);
        }
    }
    return names;
}

// Turns the mode fields of a heartbeat into a name. The custom number means something only while
// the custom-mode bit is set, so without the bit, or with a number not in the map, the answer is
// "Unknown".
QString APMFirmwarePlugin::flightMode(Vehicle* vehicle, uint8_t baseMode, uint32_t customMode) const
{
    if (baseMode & MAV_MODE_FLAG_CUSTOM_MODE_ENABLED) {
        const FlightModeCustomModeMap& names = customModeNames(vehicle);
        const auto found = names.constFind(customMode);
        if (found != names.constEnd()) {
            return found.value();
        }
    }
    return tr("Unknown");
}

// Looks a mode up by its displayed name and takes the first match, without regard to canBeSet.
// Both output pointers are written on either outcome and must not be null; an unknown name leaves
// 0 in both.
bool APMFirmwarePlugin::setFlightMode(
    Vehicle* vehicle, const QString& flightMode, uint8_t* baseMode, uint32_t* customMode) const
{
    for (const FlightModeEntry& entry : availableFlightModes(vehicle)) {
        if (entry.modeName == flightMode) {
            *baseMode = MAV_MODE_FLAG_CUSTOM_MODE_ENABLED;
            *customMode = entry.customMode;
            return true;
        }
    }
    qCWarning(APMFirmwarePluginLog) << "Unknown flight Mode" << flightMode;
    *baseMode = 0;
    *customMode = 0;
    return false;
}

QString APMFirmwarePlugin::_modeName(uint32_t customMode, const QString& defaultName) const
{
    return _customModeNames.value(customMode, defaultName);
}

// Turns a shared mode id into the number this vehicle kind uses and then into that number's
// current name. A kind without the mode answers noCustomMode, and the default name is used, as it
// is when the number has no entry in the map.
QString APMFirmwarePlugin::_sharedModeName(uint32_t sharedId, const QString& defaultName) const
{
    const uint32_t mode = firmwareCustomMode(sharedId);
    return mode == noCustomMode ? defaultName : _modeName(mode, defaultName);
}

QString APMFirmwarePlugin::guidedModeName() const
{
    return _sharedModeName(sharedGuidedMode, _guidedModeDefaultName);
}

QString APMFirmwarePlugin::missionFlightMode() const
{
    return _sharedModeName(sharedAutoMode, _autoModeDefaultName);
}

QString APMFirmwarePlugin::rtlFlightMode() const
{
    return _sharedModeName(sharedRtlMode, _rtlModeDefaultName);
}

QString APMFirmwarePlugin::smartRTLFlightMode() const
{
    return _sharedModeName(sharedSmartRtlMode, _smartRtlModeDefaultName);
}

QString APMFirmwarePlugin::gotoFlightMode() const
{
    return guidedModeName();
}

// Compares displayed names, not mode numbers, so the vehicle's flightMode() and guidedModeName()
// have to draw on the same mode names.
bool APMFirmwarePlugin::isGuidedMode(Vehicle* vehicle) const
{
    return vehicle->flightMode() == guidedModeName();
}

// Leaving guided mode means pausing: the vehicle goes to the pause mode and not back to the mode
// it had before. The outcome of the change is not handed to the caller.
void APMFirmwarePlugin::setGuidedMode(Vehicle* vehicle, bool guidedMode)
{
    if (guidedMode) {
        setFlightModeAndWait(vehicle, guidedModeName());
    } else {
        pauseVehicle(vehicle);
    }
}

void APMFirmwarePlugin::pauseVehicle(Vehicle* vehicle)
{
    setFlightModeAndWait(vehicle, pauseFlightMode());
}

// Both variants are plain mode changes; no separate return command is sent.
void APMFirmwarePlugin::guidedModeRTL(Vehicle* vehicle, bool smartRTL)
{
    setFlightModeAndWait(vehicle, smartRTL ? smartRTLFlightMode() : rtlFlightMode());
}

// The result can be dropped because performGuidedTakeoff() tells the user about each failure
// itself.
void APMFirmwarePlugin::guidedModeTakeoff(Vehicle* vehicle, double altitudeRelative)
{
    performGuidedTakeoff(vehicle, altitudeRelative);
}

// Addresses the vehicle's default component, so a command that must go elsewhere, such as the
// message interval request in initTelemetryStreams(), calls the vehicle directly.
void APMFirmwarePlugin::_sendCommand(
    Vehicle* vehicle, int command, bool showError, float p1, float p2, float p3, float p4, float p5, float p6, float p7)
{
    vehicle->sendCommandLong(vehicle->defaultComponentId(), command, showError, p1, p2, p3, p4, p5, p6, p7);
}

// Takes off in a fixed order: check type and position, switch to Guided, arm, then send the
// command. ArduPilot accepts a takeoff command only in a suitable mode and when armed, so each
// step waits for the one before it and a failure ends the sequence with a message. True means the
// command was sent, not that the vehicle has left the ground.
bool APMFirmwarePlugin::performGuidedTakeoff(Vehicle* vehicle, double altitudeRelative)
{
    if (!vehicle->multiRotor() && !vehicle->vtol()) {
        KVXAppServices::showAppMessage(tr("Vehicle does not support guided takeoff"));
        return false;
    }
    // The altitude fact stays NaN until the vehicle reports a position, so it serves as the test
    // for a known position.
    if (std::isnan(vehicle->altitudeAMSL()->rawValue().toDouble())) {
        KVXAppServices::showAppMessage(tr("Unable to takeoff, vehicle position not known."));
        return false;
    }
    double takeoffAltitude = minimumTakeoffAltitudeMeters(vehicle);
    // A request can only raise the minimum. With a minimum of 2.5 m, a request for 10 gives 10,
    // while a request for 1 or for NaN gives 2.5.
    if (!std::isnan(altitudeRelative) && altitudeRelative > takeoffAltitude) {
        takeoffAltitude = altitudeRelative;
    }
    if (!setFlightModeAndWait(vehicle, guidedModeName())) {
        KVXAppServices::showAppMessage(tr("Unable to takeoff: Vehicle failed to change to Guided mode."));
        return false;
    }
    if (!armVehicleAndWait(vehicle)) {
        KVXAppServices::showAppMessage(tr("Unable to takeoff: Vehicle failed to arm."));
        return false;
    }
    _sendCommand(vehicle, MAV_CMD_NAV_TAKEOFF, true, 0, 0, 0, 0, 0, 0, float(takeoffAltitude));
    return true;
}

// Reads the vehicle's own takeoff height in metres. PILOT_TKOFF_ALT is in centimetres, so 250
// gives 2.5, while Q_RTL_ALT is used as it is. A missing parameter arrives as NaN, which survives
// the division, and like a value of 0 it leads to the default height.
double APMFirmwarePlugin::minimumTakeoffAltitudeMeters(Vehicle* vehicle) const
{
    double altitude = 0;
    if (vehicle->vtol()) {
        altitude = _parameterValue(vehicle, QStringLiteral("Q_RTL_ALT"));
    } else {
        altitude = _parameterValue(vehicle, QStringLiteral("PILOT_TKOFF_ALT")) / 100.0; // cm
    }
    return (std::isnan(altitude) || altitude == 0) ? defaultTakeoffAltitude : altitude;
}

// Turns the vehicle towards a coordinate by sending a relative yaw: the size of the turn and its
// direction travel in separate fields.
void APMFirmwarePlugin::guidedModeChangeHeading(Vehicle* vehicle, const QGeoCoordinate& headingCoord)
{
    if (!FirmwareCommandSender::headingChangePossible(
            *vehicle, hasCapability(vehicle, ChangeHeadingCapability), headingCoord)) {
        return;
    }
    // The difference is folded into -180 to 180 so that the vehicle takes the shorter way. From
    // heading 350 to bearing 10 it is -340, which becomes 20 clockwise; from 10 to 350 it is 340,
    // which becomes -20 and is sent as 20 with direction -1.
    double diff = vehicle->coordinate().azimuthTo(headingCoord) - double(vehicle->heading()->rawValue().toFloat());
    if (diff < -180) {
        diff += 360;
    } else if (diff > 180) {
        diff -= 360;
    }
    // The vehicle's own yaw rate limit is the turn speed; without that parameter 0 is sent, which
    // names no speed.
    const double rate = _parameterExists(vehicle, QStringLiteral("ATC_RATE_Y_MAX"))
        ? double(vehicle->parameterManager()
                     ->getParameter(defaultComponent, QStringLiteral("ATC_RATE_Y_MAX"))
                     ->rawValue()
                     .toFloat())
        : 0.0;
    _sendCommand(vehicle, MAV_CMD_CONDITION_YAW, true, float(std::abs(diff)), float(rate), diff > 0 ? 1.0f : -1.0f,
        1.0f /* relative */);
}

// Sends the vehicle to a coordinate at its present height, by MAV_CMD_DO_REPOSITION or by a guided
// mission item. Whether the command works is learnt from the first answer and kept in the instance
// data. Until then both go out: the command's answer arrives later, and the method goes on to the
// mission item without waiting for it.
void APMFirmwarePlugin::guidedModeGotoLocation(Vehicle* vehicle, const QGeoCoordinate& gotoCoord)
{
    if (std::isnan(vehicle->altitudeRelative()->rawValue().toDouble())) {
        KVXAppServices::showAppMessage(QStringLiteral("Unable to go to location, vehicle position not known."));
        return;
    }
    APMFirmwarePluginInstanceData* const data = instanceData(vehicle);
    const bool tryReposition = data && data->telemetryWatched;
    // Once the vehicle has answered "unsupported", the command is no longer tried and only the
    // mission item is used.
    if (tryReposition && !(data->repositionUnsupported && !data->repositionSupported)) {
        // The answer can arrive after the vehicle is gone. The callback therefore holds a QPointer
        // and looks the instance data up again instead of capturing the raw pointer from above.
        const QPointer<Vehicle> guard(vehicle);
        FirmwareCommandSender::sendInt(*vehicle, MAV_CMD_DO_REPOSITION, MAV_FRAME_GLOBAL, true,
            FirmwareCommandSender::repositionParams(nanFloat, gotoCoord.latitude(), gotoCoord.longitude(),
                float(vehicle->altitudeAMSL()->rawValue().toDouble())),
            [guard](int result, int failureCode) {
                APMFirmwarePluginInstanceData* const data = guard ? instanceData(guard) : nullptr;
                if (!data) {
                    return;
                }
                // Only a real acknowledgement says something about support; a timeout does not. An
                // answer such as "denied" sets neither flag, so the question stays open for the
                // next go-to.
                if (failureCode == Vehicle::FailureCodeAckResult && !data->repositionSupported
                    && !data->repositionUnsupported) {
                    data->repositionSupported = result == MAV_RESULT_ACCEPTED;
                    data->repositionUnsupported = result == MAV_RESULT_UNSUPPORTED;
                }
                // The mission item carries the go-to when the command is unsupported; other failures
                // are reported as the queue reports them.
                if (result != MAV_RESULT_UNSUPPORTED) {
                    FirmwareCommandSender::reportFailure(MAV_CMD_DO_REPOSITION, result, failureCode);
                }
            });
    }
    // Known support makes the command enough, and the mission item is left out.
    if (tryReposition && data->repositionSupported) {
        return;
    }
    // The mode change waits in a nested event loop, where a dropped link can delete the vehicle.
    const QPointer<Vehicle> guard(vehicle);
    setGuidedMode(vehicle, true);
    if (!guard) {
        return;
    }
    QGeoCoordinate target = gotoCoord;
    // The coordinate's own altitude is replaced by the current one. Here it is the height relative
    // to home, while the reposition command above carries the height above sea level.
    target.setAltitude(vehicle->altitudeRelative()->rawValue().toDouble());
    // The mission manager waits for the vehicle's MISSION_ACK and reports a refusal or silence.
    if (VehicleGuidedItemWriter* const writer = VehiclePlanTransfer::guidedItemWriter(*vehicle)) {
        writer->writeGuidedItem(target, false);
    } else {
        qCWarning(APMFirmwarePluginLog) << "No mission manager for the guided item of vehicle" << vehicle->id();
    }
}

// Moves the vehicle up or down by altitudeChange metres from where it is, after an optional pause.
// With pauseVehicle set and a change of 0, it pauses and does nothing more.
void APMFirmwarePlugin::guidedModeChangeAltitude(Vehicle* vehicle, double altitudeChange, bool pauseVehicle)
{
    if (std::isnan(vehicle->altitudeRelative()->rawValue().toDouble())) {
        KVXAppServices::showAppMessage(tr("Unable to change altitude, vehicle altitude not known."));
        return;
    }
    // The mode is set here directly because the pauseVehicle() method drops the result that
    // decides whether to go on; the parameter also hides that method's name.
    if (pauseVehicle && !setFlightModeAndWait(vehicle, pauseFlightMode())) {
        KVXAppServices::showAppMessage(tr("Unable to pause vehicle."));
        return;
    }
    // A pause alone does not switch to guided.
    if (std::abs(altitudeChange) < 0.01) {
        return;
    }
    // As for the go-to: the vehicle may be gone once the mode change's wait ends.
    const QPointer<Vehicle> guard(vehicle);
    setGuidedMode(vehicle, true);
    if (!guard) {
        return;
    }
    // Fetched after the waits, since the primary link may have changed or gone meanwhile. Without
    // one there is no channel to encode for, and nothing is sent.
    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        return;
    }
    // Zero-initialised, so x and y are 0, which in an offset frame means no sideways movement.
    mavlink_set_position_target_local_ned_t target {};
    target.time_boot_ms = 0;
    // Climbing 5 m is sent as z = -5, descending 5 m as z = 5.
    target.z = float(-altitudeChange); // NED: up is negative
    target.type_mask = positionOnlyTypeMask;
    target.target_system = uint8_t(vehicle->id());
    target.target_component = uint8_t(vehicle->defaultComponentId());
    // The offset frame makes z count from the vehicle's current position. In a frame with a fixed
    // origin the same number would be an absolute height.
    target.coordinate_frame = MAV_FRAME_LOCAL_OFFSET_NED;
    mavlink_message_t message {};
    mavlink_encode_set_position_target_local_ned(uint8_t(vehicle->services().systemId()),
        MAVLinkProtocol::componentId(), link->mavlinkChannel(), &message, &target);
    // This is a plain message and not a command, so no acknowledgement is awaited here.
    vehicle->transmitOnLink(link.get(), message);
}

// The first field says which speed is meant; the airspeed variant below differs in that field and
// leaves the last ones to the defaults of _sendCommand().
void APMFirmwarePlugin::guidedModeChangeGroundSpeedMetersSecond(Vehicle* vehicle, double groundspeed)
{
    _sendCommand(vehicle, MAV_CMD_DO_CHANGE_SPEED, true, float(SPEED_TYPE_GROUNDSPEED), float(groundspeed),
        -1.0f /* throttle unchanged */, 0.0f, nanFloat, nanFloat, nanFloat);
}

void APMFirmwarePlugin::guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle* vehicle, double airspeed)
{
    _sendCommand(vehicle, MAV_CMD_DO_CHANGE_SPEED, true, float(SPEED_TYPE_AIRSPEED), float(airspeed), -1.0f);
}

// A flying vehicle only needs the switch to Auto. A disarmed one first gets a mode to arm in, Auto
// for fixed wing and Guided for the others, and is then armed. Vehicles that are not fixed wing
// finally receive the start command.
void APMFirmwarePlugin::startMission(Vehicle* vehicle)
{
    // The waits run nested event loops in which a dropped link can remove the vehicle; a vehicle
    // that is gone did not refuse anything, so nothing is said.
    const QPointer<Vehicle> guard(vehicle);
    // Captures the guard by reference, which holds because the lambda is used only inside this
    // method.
    const auto failed = [&guard](const QString& message) {
        if (guard) {
            KVXAppServices::showAppMessage(message);
        }
    };
    if (vehicle->flying()) {
        if (!setFlightModeAndWait(vehicle, missionFlightMode())) {
            failed(tr("Unable to start mission: Vehicle failed to change to Auto mode."));
        }
        return;
    }
    if (!vehicle->armed()) {
        if (vehicle->fixedWing()) {
            if (!setFlightModeAndWait(vehicle, missionFlightMode())) {
                failed(tr("Unable to start mission: Vehicle failed to change to Auto mode."));
                return;
            }
        } else if (!setFlightModeAndWait(vehicle, guidedModeName())) {
            // The mode comes before arming, so a vehicle that refuses the mode is left disarmed.
            failed(tr("Unable to start mission: Vehicle failed to change to Guided mode."));
            return;
        }
        if (!armVehicleAndWait(vehicle)) {
            failed(tr("Unable to start mission: Vehicle failed to arm."));
            return;
        }
    }
    // A fixed-wing vehicle starts by being in Auto and armed.
    if (!vehicle->fixedWing()) {
        _sendCommand(vehicle, MAV_CMD_MISSION_START, true);
    }
}

// Also false while the vehicle has no parameter manager, so callers may use parameterManager()
// without a further check once this has returned true.
bool APMFirmwarePlugin::_parameterExists(Vehicle* vehicle, const QString& name) const
{
    const ParameterManager* const parameters = vehicle->parameterManager();
    return parameters && parameters->parameterExists(defaultComponent, name);
}

// Gives NaN for a missing parameter. Arithmetic carries it along, so the speed getters below
// return NaN as well, and their callers have to ask the matching ...Available() method or test the
// value.
double APMFirmwarePlugin::_parameterValue(Vehicle* vehicle, const QString& name) const
{
    if (!_parameterExists(vehicle, name)) {
        return nanDouble;
    }
    return vehicle->parameterManager()->getParameter(defaultComponent, name)->rawValue().toDouble();
}

double APMFirmwarePlugin::maximumHorizontalSpeedMultirotor(Vehicle* vehicle) const
{
    // A WPNAV_SPEED of 500 gives 5 m/s; a missing one stays NaN after the multiplication.
    return _parameterValue(vehicle, QStringLiteral("WPNAV_SPEED")) * 0.01; // cm/s
}

double APMFirmwarePlugin::maximumEquivalentAirspeed(Vehicle* vehicle) const
{
    return _parameterValue(vehicle, QStringLiteral("ARSPD_FBW_MAX"));
}

double APMFirmwarePlugin::minimumEquivalentAirspeed(Vehicle* vehicle) const
{
    return _parameterValue(vehicle, QStringLiteral("ARSPD_FBW_MIN"));
}

bool APMFirmwarePlugin::hasGripper(Vehicle* vehicle) const
{
    const QString name = QStringLiteral("GRIP_ENABLE");
    // Only the value 1 counts as enabled; any other value reads as no gripper.
    return _parameterExists(vehicle, name)
        && vehicle->parameterManager()->getParameter(defaultComponent, name)->rawValue().toInt() == 1;
}

bool APMFirmwarePlugin::multiRotorSpeedLimitsAvailable(Vehicle* vehicle) const
{
    return _parameterExists(vehicle, QStringLiteral("WPNAV_SPEED"));
}

// Both ends of the range must exist, since one limit alone does not describe a range.
bool APMFirmwarePlugin::fixedWingAirSpeedLimitsAvailable(Vehicle* vehicle) const
{
    return _parameterExists(vehicle, QStringLiteral("ARSPD_FBW_MIN"))
        && _parameterExists(vehicle, QStringLiteral("ARSPD_FBW_MAX"));
}

QString APMFirmwarePlugin::totalFlightTimeText(Vehicle* vehicle) const
{
    const QString name = QStringLiteral("STAT_FLTTIME");
    uint64_t seconds = 0;
    if (_parameterExists(vehicle, name)) {
        seconds = vehicle->parameterManager()->getParameter(defaultComponent, name)->rawValue().toUInt();
    }
    // Hours are not wrapped into days: 90061 seconds gives "0025:01:01". A vehicle without the
    // parameter shows "0000:00:00".
    return QString::asprintf("%04d:%02d:%02d", int(seconds / 3600), int((seconds % 3600) / 60), int(seconds % 60));
}

void APMFirmwarePlugin::parameterMetaDataVersion(
    const QString& metaDataFile, int& majorVersion, int& minorVersion) const
{
    APMParameterMetaData::metaDataVersionFromFileName(metaDataFile, majorVersion, minorVersion);
}

// Finds the metadata file that fits the firmware best: the exact version or the nearest older one.
// An empty result means no file, which loadParameterMetaData() accepts.
QString APMFirmwarePlugin::_internalParameterMetaDataFile(Vehicle* vehicle) const
{
    const KVXMAVLink::VehicleClass_t vehicleClass = KVXMAVLink::vehicleClassForMavType(vehicle->vehicleType());
    const QString className = vehicleClassToString(vehicleClass);
    if (className.isEmpty()) {
        qCWarning(APMFirmwarePluginLog) << "APMFirmwarePlugin::_internalParameterMetaDataFile"
                                        << "called with bad VehicleClass_t:" << vehicleClass;
        return QString();
    }
    const auto file = [&className](int major, int minor) {
        return QString::fromLatin1(metaDataFileTemplate).arg(className).arg(major).arg(minor);
    };
    int major = vehicle->firmwareMajorVersion();
    int minor = vehicle->firmwareMinorVersion();
    // Steps down one minor version at a time. Firmware 4.1 tries 4.1, 4.0, 3.10, 3.9 and so on to
    // 3.0, and the loop ends when major reaches 2.
    while (major >= 3) {
        if (QFile::exists(file(major, minor))) {
            return file(major, minor);
        }
        if (minor > 0) {
            minor--;
        } else {
            major--;
            // Each older major version is entered at minor 10, so this number must not be lower
            // than the highest minor that has a file there.
            minor = 10;
        }
    }
    // Firmware older than 3.0 gets the oldest file there is.
    for (int oldMinor = 0; oldMinor <= 9; oldMinor++) {
        if (QFile::exists(file(3, oldMinor))) {
            return file(3, oldMinor);
        }
    }
    qCWarning(APMFirmwarePluginLog) << "Meta Data File Not Found";
    return QString();
}

// Returns an object even for an empty file name, so lookups still have something to ask. It has no
// parent here, so the caller has to take care of its lifetime.
QObject* APMFirmwarePlugin::loadParameterMetaData(const QString& metaDataFile)
{
    auto* const metaData = new APMParameterMetaData();
    if (!metaDataFile.isEmpty()) {
        metaData->loadMetaDataFile(metaDataFile);
    }
    return metaData;
}

FactMetaData* APMFirmwarePlugin::getMetaDataForFact(
    QObject* parameterMetaData, const QString& name, FactMetaData::ValueType type, int vehicleType)
{
    // The interface hands the metadata around as a plain QObject, so its type is checked here. An
    // object of another type, or null, is logged and gives no metadata.
    auto* const apmMetaData = qobject_cast<APMParameterMetaData*>(parameterMetaData);
    if (!apmMetaData) {
        qCWarning(APMFirmwarePluginLog)
            << "Internal error: pointer passed to APMFirmwarePlugin::addMetaDataToFact not APMParameterMetaData";
        return nullptr;
    }
    // The last two arguments change places on this call: the vehicle type goes before the value
    // type.
    return apmMetaData->getMetaDataForFact(name, vehicleType, type);
}

// Starts from the commands offered to every class and lets a shared helper add those that depend
// on the class.
QList<int> APMFirmwarePlugin::supportedMissionCommands(KVXMAVLink::VehicleClass_t vehicleClass) const
{
    QList<int> commands = {
        MAV_CMD_NAV_WAYPOINT,
        MAV_CMD_NAV_LOITER_UNLIM,
        MAV_CMD_NAV_LOITER_TURNS,
        MAV_CMD_NAV_LOITER_TIME,
        MAV_CMD_NAV_RETURN_TO_LAUNCH,
        MAV_CMD_NAV_CONTINUE_AND_CHANGE_ALT,
        MAV_CMD_NAV_LOITER_TO_ALT,
        MAV_CMD_NAV_SPLINE_WAYPOINT,
        MAV_CMD_NAV_GUIDED_ENABLE,
        MAV_CMD_NAV_DELAY,
        MAV_CMD_CONDITION_DELAY,
        MAV_CMD_CONDITION_DISTANCE,
        MAV_CMD_CONDITION_YAW,
        MAV_CMD_DO_SET_MODE,
        MAV_CMD_DO_JUMP,
        MAV_CMD_DO_CHANGE_SPEED,
        MAV_CMD_DO_SET_HOME,
        MAV_CMD_DO_SET_RELAY,
        MAV_CMD_DO_REPEAT_RELAY,
        MAV_CMD_DO_SET_SERVO,
        MAV_CMD_DO_REPEAT_SERVO,
        MAV_CMD_DO_LAND_START,
        MAV_CMD_DO_SET_ROI,
        MAV_CMD_DO_DIGICAM_CONFIGURE,
        MAV_CMD_DO_DIGICAM_CONTROL,
        MAV_CMD_DO_MOUNT_CONTROL,
        MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAW,
        MAV_CMD_DO_SET_CAM_TRIGG_DIST,
        MAV_CMD_DO_FENCE_ENABLE,
        MAV_CMD_DO_PARACHUTE,
        MAV_CMD_DO_INVERTED_FLIGHT,
        MAV_CMD_DO_GRIPPER,
        MAV_CMD_DO_GUIDED_LIMITS,
        MAV_CMD_DO_AUTOTUNE_ENABLE,
    };
    // The list is extended in place. The three VTOL commands are passed separately and not put in
    // the list above, so the helper can decide by class whether they belong.
    FirmwareCommandSender::appendClassMissionCommands(commands, vehicleClass,
        { MAV_CMD_NAV_VTOL_TAKEOFF, MAV_CMD_NAV_VTOL_LAND, MAV_CMD_DO_VTOL_TRANSITION }, services().settings());
    return commands;
}

// Unlike vehicleClassToString(), this accepts the generic class and gives VTOL a file of its own.
// A new vehicle class needs a case in both places.
QString APMFirmwarePlugin::missionCommandOverrides(KVXMAVLink::VehicleClass_t vehicleClass) const
{
    switch (vehicleClass) {
    case KVXMAVLink::VehicleClassGeneric:
        return QStringLiteral(":/json/APM-MavCmdInfoCommon.json");
    case KVXMAVLink::VehicleClassFixedWing:
        return QStringLiteral(":/json/APM-MavCmdInfoFixedWing.json");
    case KVXMAVLink::VehicleClassMultiRotor:
        return QStringLiteral(":/json/APM-MavCmdInfoMultiRotor.json");
    case KVXMAVLink::VehicleClassRoverBoat:
        return QStringLiteral(":/json/APM-MavCmdInfoRover.json");
    case KVXMAVLink::VehicleClassSub:
        return QStringLiteral(":/json/APM-MavCmdInfoSub.json");
    case KVXMAVLink::VehicleClassVTOL:
        return QStringLiteral(":/json/APM-MavCmdInfoVTOL.json");
    default:
        qCWarning(APMFirmwarePluginLog) << "APMFirmwarePlugin::missionCommandOverrides called with bad VehicleClass_t:"
                                        << int(vehicleClass);
        return QString();
    }
}

QString APMFirmwarePlugin::brandImageIndoor(Vehicle*) const
{
    return QStringLiteral("/qmlimages/APM/BrandImage");
}

QString APMFirmwarePlugin::brandImageOutdoor(Vehicle*) const
{
    return QStringLiteral("/qmlimages/APM/BrandImage");
}

QVariant APMFirmwarePlugin::mainStatusIndicatorContentItem(Vehicle*) const
{
    return QVariant::fromValue(
        QUrl::fromUserInput(QStringLiteral("qrc:/APM/Indicators/APMMainStatusIndicatorContentItem.qml")));
}

// The list is built on the first call, kept in a member and returned by reference. Later calls
// ignore their vehicle argument, so nothing in the list may depend on a particular vehicle.
const QVariantList& APMFirmwarePlugin::toolIndicators(Vehicle* vehicle)
{
    if (_apmToolIndicatorList.isEmpty()) {
        // Works on a copy of the common list, which leaves the base class's own list unchanged.
        _apmToolIndicatorList = FirmwarePlugin::toolIndicators(vehicle);
        const struct {
            const char* common;
            const char* apm;
        } replacements[] = {
            { "FlightModeIndicator.qml", "qrc:/APM/Indicators/APMFlightModeIndicator.qml" },
            { "BatteryIndicator.qml", "qrc:/APM/Indicators/APMBatteryIndicator.qml" },
        };
        for (const auto& replacement : replacements) {
            for (QVariant& indicator : _apmToolIndicatorList) {
                // Matches by part of the URL, and the new URL still contains the old file name.
                // The break after the first hit leaves later entries alone; a name that is not
                // found changes nothing.
                if (indicator.toUrl().toString().contains(QLatin1String(replacement.common))) {
                    indicator = QVariant::fromValue(QUrl::fromUserInput(QLatin1String(replacement.apm), QString()));
                    break;
                }
            }
        }
        _apmToolIndicatorList.append(QVariant::fromValue(
            QUrl::fromUserInput(QStringLiteral("qrc:/toolbar/APMSupportForwardingIndicator.qml"), QString())));
    }
    return _apmToolIndicatorList;
}

// Sends the ground station's position so that the vehicle can follow it. Home position and
// capabilities are checked first, and nothing is sent if either is lacking. Scaling then brings
// the report into the integer units of GLOBAL_POSITION_INT.
void APMFirmwarePlugin::sendGCSMotionReport(
    Vehicle* vehicle, const FollowMe::GCSMotionReport& motionReport, uint8_t estimationCapabilities)
{
    // Each failure is told once for each vehicle; a vehicle without data is told every time.
    APMFirmwarePluginInstanceData* const data = instanceData(vehicle);
    const QGeoCoordinate home = vehicle->homePosition();
    if (!home.isValid()) {
        if (!data || !data->followHomeUnknownReported) {
            KVXAppServices::showAppMessage(QStringLiteral("Follow failed: Home position not set."));
            if (data) {
                data->followHomeUnknownReported = true;
            }
        }
        return;
    }
    constexpr uint8_t positionBits = 1 | 4; // position or acceleration estimate (FOLLOW_TARGET est_capabilities)
    // One of the two bits is enough. Capabilities of 2 share no bit with the mask 5 and are
    // refused; 3 shares bit 1 and passes.
    if (!(estimationCapabilities & positionBits)) {
        if (!data || !data->followCapabilitiesReported) {
            qCWarning(APMFirmwarePluginLog) << "estimateCapabilities" << estimationCapabilities;
            KVXAppServices::showAppMessage(
                QStringLiteral("Follow failed: Ground station cannot provide required position information."));
            if (data) {
                data->followCapabilitiesReported = true;
            }
        }
        return;
    }
    // An altitude that is no number would put the vehicle's target anywhere: nothing is sent.
    if (!std::isfinite(home.altitude())) {
        if (!data || !data->followHomeUnknownReported) {
            KVXAppServices::showAppMessage(QStringLiteral("Follow failed: Home position not set."));
            if (data) {
                data->followHomeUnknownReported = true;
            }
        }
        return;
    }
    const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        return;
    }
    mavlink_global_position_int_t position {};
    position.time_boot_ms = uint32_t(KVXAppServices::msecsSinceBoot());
    // The report already holds degrees times 1e7, the unit of these fields, so no scaling is
    // needed.
    position.lat = motionReport.latitudeE7;
    position.lon = motionReport.longitudeE7;
    // Only the home altitude is ever sent: ArduPilot follows at its own offset from it.
    position.alt = scaledToField<int32_t>(home.altitude(), 1000, 0); // mm
    position.relative_alt = 0;
    // cm/s; a velocity that is no number is sent as none.
    position.vx = scaledToField<int16_t>(motionReport.velocityX, 100, 0);
    position.vy = scaledToField<int16_t>(motionReport.velocityY, 100, 0);
    position.vz = scaledToField<int16_t>(motionReport.velocityZ, 100, 0);
    // Centidegrees; UINT16_MAX is the message's "unknown", where 0 would be a heading north.
    if ((estimationCapabilities & FollowMe::GCSMotionReport::Heading) && std::isfinite(motionReport.headingDeg)) {
        // The double fmod brings any heading into 0 to 360, negative ones included: -90 stays -90,
        // becomes 270 after adding 360, and is sent as 27000.
        const double heading = std::fmod(std::fmod(motionReport.headingDeg, 360.0) + 360.0, 360.0);
        // Limited to 35999 because 36000 would be a full circle, outside the field's range;
        // 359.995 ends up as 35999.
        position.hdg = uint16_t(std::min(heading * 100, 35999.0));
    } else {
        position.hdg = UINT16_MAX;
    }
    mavlink_message_t message {};
    mavlink_encode_global_position_int(uint8_t(vehicle->services().systemId()), MAVLinkProtocol::componentId(),
        link->mavlinkChannel(), &message, &position);
    vehicle->transmitOnLink(link.get(), message);
}

// The class name becomes a folder in the path, so the fixed spelling in vehicleClassToString()
// matters here too. A vehicle without a class name gets an empty string and a log entry.
QString APMFirmwarePlugin::_getLatestVersionFileUrl(Vehicle* vehicle) const
{
    const QString kind = vehicleClassToString(KVXMAVLink::vehicleClassForMavType(vehicle->vehicleType()));
    if (kind.isEmpty()) {
        qCWarning(APMFirmwarePluginLog) << "APMFirmwarePlugin::_getLatestVersionFileUrl Unknown vehicle firmware type"
                                        << vehicle->vehicleType();
        return QString();
    }
    return QStringLiteral("https://firmware.ardupilot.org/%1/stable/Pixhawk1/git-version.txt").arg(kind);
}

// Captures the version at the very end of a line: "ArduCopter V4.3.6" gives "4.3.6". The end
// anchor means that a suffix, as in "V4.3.6-rc1", prevents a match.
QString APMFirmwarePlugin::_firmwareVersionPattern() const
{
    return QStringLiteral(" V([0-9,\\.]*)$");
}
