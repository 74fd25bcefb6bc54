/*
 * Turns the vehicle's telemetry messages into its state. The constructor registers one handler per
 * message id with the vehicle's dispatch; a handler decodes its message, converts the units and
 * writes the vehicle's members and facts, in most cases signalling only real changes. Normal and
 * high-latency links meet in shared helpers for modes, sensor bits and position. Arming comes from
 * HEARTBEAT or SYS_STATUS, depending on a parameter and the sensor bits stored earlier. The
 * vehicle's own mode and arming signals lead back here, where they are spoken and reset what
 * belongs to a flight.
 */
#include "VehicleTelemetryHandlers.h"

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLink.h"
#include "KVXNumericHelpers.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "SysStatusSensorInfo.h"
#include "Vehicle.h"
#include "VehicleMessageDispatch.h"
#include "mavlink_wire.h"
#include "KVXQGeoCoordinate.h"
#include "msgs/battery_status.h"
#include "msgs/camera_feedback.h"
#include "msgs/camera_image_captured.h"
#include "msgs/extended_sys_state.h"
#include "msgs/fence_status.h"
#include "msgs/global_position_int.h"
#include "msgs/gps_raw_int.h"
#include "msgs/heartbeat.h"
#include "msgs/high_latency.h"
#include "msgs/high_latency2.h"
#include "msgs/home_position.h"
#include "msgs/message_interval.h"
#include "msgs/orbit_execution_status.h"
#include "msgs/radio_status.h"
#include "msgs/rc_channels.h"
#include "msgs/sys_status.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

KVX_DECLARE_LOGGING_CATEGORY(VehicleLog)

namespace {

constexpr uint8_t baseModeSafetyArmed = 128; // MAV_MODE_FLAG_SAFETY_ARMED
constexpr uint8_t baseModeCustomModeEnabled = 1; // MAV_MODE_FLAG_CUSTOM_MODE_ENABLED
constexpr uint8_t gpsFix3d = 3; // GPS_FIX_TYPE_3D_FIX
// The highest 16-bit value marks a channel that carries nothing; it is no pulse width.
constexpr uint16_t rcChannelUnused = 65535;
constexpr int rcChannelCount = 18;
constexpr uint8_t fenceBreached = 1;
constexpr uint8_t landedStateOnGround = 1; // MAV_LANDED_STATE_ON_GROUND
constexpr uint8_t landedStateInAir = 2;
constexpr uint8_t landedStateTakeoff = 3;
constexpr uint8_t landedStateLanding = 4;
constexpr uint8_t vtolStateForwardFlight = 4; // MAV_VTOL_STATE_FW
constexpr uint8_t batteryChargeStateOk = 1; // MAV_BATTERY_CHARGE_STATE_OK
constexpr uint8_t batteryChargeStateUnhealthy = 6; // MAV_BATTERY_CHARGE_STATE_UNHEALTHY
constexpr uint32_t sensorMotorOutputs = 32768; // MAV_SYS_STATUS_SENSOR_MOTOR_OUTPUTS
constexpr uint32_t sensorPrearmCheck = 268435456; // MAV_SYS_STATUS_PREARM_CHECK

// Looks texts up under the "Vehicle" context, not under this class's name; a changed context would
// no longer find their translations.
QString translate(const char* text)
{
    return QCoreApplication::translate("Vehicle", text);
}

// T is deduced from both the member and the value, so the two types must be identical; that is why
// callers convert with int(...) or uint(...). The member is written before the signal, so slots
// read the new value.
template <typename T, typename Signal> void setAndSignal(Vehicle& vehicle, T& member, T value, Signal signal)
{
    if (member != value) {
        member = value;
        emit(vehicle.*signal)(value);
    }
}

// The sensor bits reach QML as int (the top bit is MAV_SYS_STATUS_EXTENSION_USED).
void setBits(Vehicle& vehicle, uint32_t& member, uint32_t value, void (Vehicle::*signal)(int))
{
    // The comparison is made on the unsigned value. With the top bit set the signal carries a
    // negative int, but its bits are the same.
    if (member != value) {
        member = value;
        emit(vehicle.*signal)(int(value));
    }
}

} // namespace

VehicleTelemetryHandlers::VehicleTelemetryHandlers(Vehicle& vehicle)
    : QObject(&vehicle)
    , _vehicle(vehicle)
{
    _orbitTelemetryTimer.setSingleShot(true);
    _orbitTelemetryTimer.setInterval(orbitTelemetryTimeoutMs);
    connect(&_orbitTelemetryTimer, &QTimer::timeout, this, &VehicleTelemetryHandlers::_orbitTelemetryTimeout);
    // Connected to the vehicle's own signals instead of being called by the handlers, so a change
    // is announced whichever message caused it.
    connect(&vehicle, &Vehicle::flightModeChanged, this, &VehicleTelemetryHandlers::_handleFlightModeChanged);
    connect(&vehicle, &Vehicle::armedChanged, this, &VehicleTelemetryHandlers::_announceArmedChanged);

    using Member = void (VehicleTelemetryHandlers::*)(const mavlink_message_t&);
    // To support another message, write a member with this signature and add its id here; the loop
    // below does the rest.
    const std::pair<uint32_t, Member> handlers[] = {
        { MAVLINK_MSG_ID_HEARTBEAT, &VehicleTelemetryHandlers::_handleHeartbeat },
        { MAVLINK_MSG_ID_SYS_STATUS, &VehicleTelemetryHandlers::_handleSysStatus },
        { MAVLINK_MSG_ID_GPS_RAW_INT, &VehicleTelemetryHandlers::_handleGpsRawInt },
        { MAVLINK_MSG_ID_GLOBAL_POSITION_INT, &VehicleTelemetryHandlers::_handleGlobalPositionInt },
        { MAVLINK_MSG_ID_RC_CHANNELS, &VehicleTelemetryHandlers::_handleRCChannels },
        { MAVLINK_MSG_ID_RADIO_STATUS, &VehicleTelemetryHandlers::_handleRadioStatus },
        { MAVLINK_MSG_ID_BATTERY_STATUS, &VehicleTelemetryHandlers::_handleBatteryStatus },
        { MAVLINK_MSG_ID_FENCE_STATUS, &VehicleTelemetryHandlers::_handleFenceStatus },
        { MAVLINK_MSG_ID_HIGH_LATENCY, &VehicleTelemetryHandlers::_handleHighLatency },
        { MAVLINK_MSG_ID_HIGH_LATENCY2, &VehicleTelemetryHandlers::_handleHighLatency2 },
        { MAVLINK_MSG_ID_HOME_POSITION, &VehicleTelemetryHandlers::_handleHomePosition },
        { MAVLINK_MSG_ID_MESSAGE_INTERVAL, &VehicleTelemetryHandlers::_handleMessageInterval },
        { MAVLINK_MSG_ID_EXTENDED_SYS_STATE, &VehicleTelemetryHandlers::_handleExtendedSysState },
        { MAVLINK_MSG_ID_ORBIT_EXECUTION_STATUS, &VehicleTelemetryHandlers::_handleOrbitExecutionStatus },
        { MAVLINK_MSG_ID_CAMERA_FEEDBACK, &VehicleTelemetryHandlers::_handleCameraFeedback },
        { MAVLINK_MSG_ID_CAMERA_IMAGE_CAPTURED, &VehicleTelemetryHandlers::_handleCameraImageCaptured },
    };
    // The dispatch has to exist before this object is constructed.
    VehicleMessageDispatch& dispatch = *vehicle.messageDispatch();
    for (const auto& [msgid, member] : handlers) {
        // The member pointer is copied into the capture, because the handler outlives the loop and
        // its structured binding.
        dispatch.addHandler(msgid, this,
            VehicleMessageDispatch::MessageHandler(
                [this, member = member](const mavlink_message_t& message) { (this->*member)(message); }));
    }
}

// A raw 100 gives 100 / 1.9 - 127 = -74.4, so -74 dBm. The ends are clamped: 0 would be -127 and
// becomes -120, and 255 would be 7 and becomes 0.
int VehicleTelemetryHandlers::sikRadioRssiToDbm(uint8_t rssi)
{
    // std::round rounds halves away from zero.
    const double dbm = std::round(double(rssi) / 1.9 - 127.0);
    return int(std::clamp(dbm, -120.0, 0.0));
}

// 100000 us gives 10 Hz. The division drops fractions, so 300000 us gives 3, and an interval
// longer than a second gives 0. Zero and negative intervals are MAVLink's special values, such as
// -1 for a disabled message, and pass through unchanged.
int32_t VehicleTelemetryHandlers::messageIntervalToRateHz(int32_t intervalUs)
{
    return intervalUs > 0 ? int32_t(1000000 / intervalUs) : intervalUs;
}

// The signal depends on the mode's name and not on the raw numbers. Arming, for instance, changes
// a base mode flag, but as long as the firmware plugin gives the same name no mode change is
// announced.
void VehicleTelemetryHandlers::_setModes(uint8_t baseMode, uint32_t customMode)
{
    if (baseMode == _vehicle._baseMode && customMode == _vehicle._customMode) {
        return;
    }
    FirmwarePlugin* const plugin = _vehicle.firmwarePlugin();
    // Both numbers at zero mean that no mode was reported yet. The previous name is then empty, so
    // the first named mode counts as a change.
    const bool hadMode = _vehicle._baseMode != 0 || _vehicle._customMode != 0;
    const QString previous
        = hadMode ? plugin->flightMode(&_vehicle, _vehicle._baseMode, _vehicle._customMode) : QString();
    _vehicle._baseMode = baseMode;
    _vehicle._customMode = customMode;
    const QString current = plugin->flightMode(&_vehicle, baseMode, customMode);
    if (current != previous) {
        emit _vehicle.flightModeChanged(current);
    }
}

void VehicleTelemetryHandlers::_handleHeartbeat(const mavlink_message_t& message)
{
    // Other components of the same system send heartbeats as well; their flags must not arm the
    // vehicle or change its mode.
    if (message.compid != _vehicle.defaultComponentId()) {
        return;
    }
    mavlink_heartbeat_t heartbeat {};
    mavlink_decode_heartbeat(&message, &heartbeat);
    // Without an arming requirement ArduPilot's safety-armed flag says nothing about its motors:
    // SYS_STATUS's motor-output bit arms it instead, once the vehicle reports that bit.
    if (!(_armsBySensorBits() && (_vehicle._sensorsPresentBits & sensorMotorOutputs))) {
        _vehicle._applyArmedState((heartbeat.base_mode & baseModeSafetyArmed) != 0);
    }
    // Comes after the armed state, so when one heartbeat changes both, armedChanged goes out
    // before flightModeChanged.
    _setModes(heartbeat.base_mode, heartbeat.custom_mode);
}

// True only for ArduPilot with ARMING_REQUIRE at 0. Until that parameter has been loaded the
// answer is false, and the heartbeat's flag decides.
bool VehicleTelemetryHandlers::_armsBySensorBits() const
{
    static const QString armingRequire = QStringLiteral("ARMING_REQUIRE");
    ParameterManager* const parameters = _vehicle.parameterManager();
    return _vehicle.apmFirmware() && parameters && parameters->parameterExists(-1, armingRequire)
        && parameters->getParameter(-1, armingRequire)->rawValue().toInt() == 0;
}

void VehicleTelemetryHandlers::_handleSysStatus(const mavlink_message_t& message)
{
    mavlink_sys_status_t sysStatus {};
    mavlink_decode_sys_status(&message, &sysStatus);
    _vehicle.sysStatusSensorInfo()->updateFromSysStatus(sysStatus);

    const uint32_t present = sysStatus.onboard_control_sensors_present;
    const uint32_t enabled = sysStatus.onboard_control_sensors_enabled;
    const uint32_t health = sysStatus.onboard_control_sensors_health;
    // Readiness is known only if the vehicle runs the pre-arm check. Without that bit both values
    // stay as they were; with it, the health bit tells whether the check passed.
    if (enabled & sensorPrearmCheck) {
        setAndSignal(_vehicle, _vehicle._readyToFlyAvailable, true, &Vehicle::readyToFlyAvailableChanged);
        setAndSignal(_vehicle, _vehicle._readyToFly, (health & sensorPrearmCheck) != 0, &Vehicle::readyToFlyChanged);
    }
    // Only enabled sensors count. With enabled 0111 and health 0101 the third sensor, bit 0010, is
    // unhealthy; a sensor that is present but switched off does no harm.
    setAndSignal(
        _vehicle, _vehicle._allSensorsHealthy, (enabled & health) == enabled, &Vehicle::allSensorsHealthyChanged);
    _setSensorBits(present, enabled, health, enabled & ~health);
    if (_armsBySensorBits()) {
        _vehicle._applyArmedState((enabled & sensorMotorOutputs) != 0);
    }
}

// The caller supplies the unhealthy bits instead of having them derived here, because the
// high-latency path does not compute them from enabled and health. A change of the present sensors
// also re-announces whether a GPS fix is required.
void VehicleTelemetryHandlers::_setSensorBits(uint32_t present, uint32_t enabled, uint32_t health, uint32_t unhealthy)
{
    Vehicle& v = _vehicle;
    if (present != v._sensorsPresentBits) {
        v._sensorsPresentBits = present;
        emit v.sensorsPresentBitsChanged(int(present));
        emit v.requiresGpsFixChanged();
    }
    setBits(v, v._sensorsEnabledBits, enabled, &Vehicle::sensorsEnabledBitsChanged);
    setBits(v, v._sensorsHealthBits, health, &Vehicle::sensorsHealthBitsChanged);
    setBits(v, v._sensorsUnhealthyBits, unhealthy, &Vehicle::sensorsUnhealthyBitsChanged);
}

// MAVLink sends degrees times 1e7 and millimetres: 473977420 becomes 47.397742 degrees and 488000
// becomes 488 m.
void VehicleTelemetryHandlers::_setPositionFromMessage(int32_t lat, int32_t lon, int32_t altMm)
{
    _vehicle.setCoordinate(QGeoCoordinate(lat / 1e7, lon / 1e7, altMm / 1000.0));
}

void VehicleTelemetryHandlers::_handleGpsRawInt(const mavlink_message_t& message)
{
    mavlink_gps_raw_int_t gps {};
    mavlink_decode_gps_raw_int(&message, &gps);
    // Once the vehicle's own position estimate arrives, the raw GPS no longer moves it; its altitude
    // counts only with a 3D fix and until a better source (GLOBAL_POSITION_INT, ALTITUDE) reports.
    if (gps.fix_type < gpsFix3d || _globalPositionIntSeen) {
        return;
    }
    _setPositionFromMessage(gps.lat, gps.lon, gps.alt);
    if (!_vehicle.altitudeMessageSeen()) {
        _vehicle.altitudeAMSL()->setRawValue(gps.alt / 1000.0);
    }
}

void VehicleTelemetryHandlers::_handleGlobalPositionInt(const mavlink_message_t& message)
{
    mavlink_global_position_int_t position {};
    mavlink_decode_global_position_int(&message, &position);
    // The altitudes are taken before the position is checked, so they show even while latitude and
    // longitude are still unknown. Once an ALTITUDE message has been seen, it is the better source
    // and is not overwritten.
    if (!_vehicle.altitudeMessageSeen()) {
        _vehicle.altitudeRelative()->setRawValue(position.relative_alt / 1000.0);
        _vehicle.altitudeAMSL()->setRawValue(position.alt / 1000.0);
    }
    // Both must be zero to mean no position; a single zero is a real place on the equator or the
    // prime meridian.
    if (position.lat == 0 && position.lon == 0) {
        return; // no position yet
    }
    // Set only after a real position, so raw GPS keeps moving the vehicle while this message still
    // carries zeros.
    _globalPositionIntSeen = true;
    _setPositionFromMessage(position.lat, position.lon, position.alt);
}

void VehicleTelemetryHandlers::_handleRCChannels(const mavlink_message_t& message)
{
    mavlink_rc_channels_t channels {};
    mavlink_decode_rc_channels(&message, &channels);
    const uint16_t raw[rcChannelCount] = { channels.chan1_raw, channels.chan2_raw, channels.chan3_raw,
        channels.chan4_raw, channels.chan5_raw, channels.chan6_raw, channels.chan7_raw, channels.chan8_raw,
        channels.chan9_raw, channels.chan10_raw, channels.chan11_raw, channels.chan12_raw, channels.chan13_raw,
        channels.chan14_raw, channels.chan15_raw, channels.chan16_raw, channels.chan17_raw, channels.chan18_raw };
    int count = channels.chancount;
    // A sender that leaves the count at 0 gets it from the channels in use: with eight channels
    // carrying values and ten at 65535, the count is 8.
    if (count == 0) {
        count = int(
            std::count_if(std::begin(raw), std::end(raw), [](uint16_t value) { return value != rcChannelUnused; }));
    }
    // The count comes from the message and indexes the array below, so it must not go beyond the
    // 18 channels there are.
    count = std::min(count, rcChannelCount);
    // The list has 18 entries whatever the count is; channels without a value read -1.
    QList<int> values(rcChannelCount, -1);
    for (int i = 0; i < count; ++i) {
        values[i] = raw[i] == rcChannelUnused ? -1 : int(raw[i]);
    }
    // The raw strength goes out as received. The vehicle's own slot for this signal smooths it and
    // sorts out values above 100.
    emit _vehicle.remoteControlRSSIChanged(channels.rssi);
    emit _vehicle.rcChannelsChanged(count, values);
}

void VehicleTelemetryHandlers::_handleRadioStatus(const mavlink_message_t& message)
{
    mavlink_radio_status_t radio {};
    mavlink_decode_radio_status(&message, &radio);
    // SiK radios report under a fixed system and component id and in their own units, so only
    // theirs go through the conversion. Other senders put signed dBm into the unsigned byte: 200
    // is read as -56.
    const bool sikRadio = message.sysid == sikRadioSystemId && message.compid == sikRadioComponentId;
    const int localRssi = sikRadio ? sikRadioRssiToDbm(radio.rssi) : int(int8_t(radio.rssi));
    const int remoteRssi = sikRadio ? sikRadioRssiToDbm(radio.remrssi) : int(int8_t(radio.remrssi));
    setAndSignal(_vehicle, _vehicle._telemetryLRSSI, localRssi, &Vehicle::telemetryLRSSIChanged);
    setAndSignal(_vehicle, _vehicle._telemetryRRSSI, remoteRssi, &Vehicle::telemetryRRSSIChanged);
    setAndSignal(_vehicle, _vehicle._telemetryRXErrors, uint(radio.rxerrors), &Vehicle::telemetryRXErrorsChanged);
    setAndSignal(_vehicle, _vehicle._telemetryFixed, uint(radio.fixed), &Vehicle::telemetryFixedChanged);
    setAndSignal(_vehicle, _vehicle._telemetryTXBuffer, uint(radio.txbuf), &Vehicle::telemetryTXBufferChanged);
    // Noise is read as a signed byte for every radio, without the SiK conversion.
    setAndSignal(_vehicle, _vehicle._telemetryLNoise, int(int8_t(radio.noise)), &Vehicle::telemetryLNoiseChanged);
    setAndSignal(_vehicle, _vehicle._telemetryRNoise, int(int8_t(radio.remnoise)), &Vehicle::telemetryRNoiseChanged);
}

void VehicleTelemetryHandlers::_handleBatteryStatus(const mavlink_message_t& message)
{
    mavlink_battery_status_t battery {};
    mavlink_decode_battery_status(&message, &battery);
    const uint8_t state = battery.charge_state;
    // emplace leaves an existing entry alone, so entry holds the worst state announced for this
    // battery since it was last OK, and firstSight tells whether it was new.
    const auto [entry, firstSight] = _batteryAnnouncements.emplace(battery.id, state);
    if (firstSight) {
        return; // what a battery reports first is no change worth a warning
    }
    if (state == batteryChargeStateOk) {
        entry->second = batteryChargeStateOk;
        return;
    }
    // Only a turn for the worse is spoken. From OK, low is announced, a second low is not,
    // critical is, and a return to low is silent; OK in between would start this over. States
    // outside the known range are ignored.
    if (state <= batteryChargeStateOk || state > batteryChargeStateUnhealthy || entry->second >= state) {
        return;
    }
    entry->second = state;
    static const char* const texts[] = { "battery %1 level low", "battery %1 level is critical",
        "battery %1 level emergency", "battery %1 failed", "battery %1 unhealthy" };
    // With one battery there is nothing to tell apart.
    const int batteryGroups = _vehicle.batteries()->count();
    const QString id = batteryGroups < 2 ? QString() : QString::number(battery.id);
    // The range check above leaves states 2 to 6, which become the indexes 0 to 4: state 2 is the
    // low text and 6 the unhealthy one. The array must keep this order.
    const QString text = translate(texts[state - 2]).arg(id);
    Vehicle::say(translate("warning"));
    Vehicle::say(QStringLiteral("%1 %2 ").arg(_vehicle.speechPrefix(), text));
}

void VehicleTelemetryHandlers::_handleFenceStatus(const mavlink_message_t& message)
{
    mavlink_fence_status_t fence {};
    mavlink_decode_fence_status(&message, &fence);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Each report without a breach moves the time forward, so a breach is spoken only when it
    // comes later than the spacing after the last such report or the last announcement. A short
    // flicker at the boundary stays silent.
    if (fence.breach_status != fenceBreached) {
        _lastFenceAnnouncementMs = now;
        return;
    }
    if (now - _lastFenceAnnouncementMs <= _fenceAnnouncementSpacingMs) {
        return;
    }
    _lastFenceAnnouncementMs = now;
    QString breach;
    // Type 0 names no breach and says nothing. An unknown type leaves the text empty and is still
    // announced as "fence breached".
    switch (fence.breach_type) {
    case 0: // FENCE_BREACH_NONE
        return;
    case 1:
        breach = translate("minimum altitude");
        break;
    case 2:
        breach = translate("maximum altitude");
        break;
    case 3:
        breach = translate("boundary");
        break;
    default:
        break;
    }
    Vehicle::say(_vehicle.speechPrefix() + breach + QLatin1Char(' ') + translate("fence breached"));
}

// Shared by both high-latency messages, whose handlers have already expanded the custom mode and
// converted the altitude to metres. The vehicle is counted as armed on each report.
void VehicleTelemetryHandlers::_applyHighLatency(uint32_t customMode, int32_t lat, int32_t lon, double altitude)
{
    _setModes(baseModeCustomModeEnabled, customMode);
    _vehicle.setArmedState(true);
    // Every report moves the vehicle on the map, even to the same place: it is all there is.
    const QGeoCoordinate coordinate(lat / 1e7, lon / 1e7, altitude);
    if (coordinate != _vehicle.coordinate()) {
        _vehicle.setCoordinate(coordinate);
    } else {
        emit _vehicle.coordinateChanged(coordinate);
    }
    // The caller passes no height above home, so the relative altitude becomes NaN instead of
    // keeping a value from an earlier link.
    _vehicle.altitudeRelative()->containerSetRawValue(std::numeric_limits<double>::quiet_NaN());
    _vehicle.altitudeAMSL()->containerSetRawValue(altitude);
}

void VehicleTelemetryHandlers::_handleHighLatency(const mavlink_message_t& message)
{
    mavlink_high_latency_t highLatency {};
    mavlink_decode_high_latency(&message, &highLatency);
    // Only the low 16 bits are used; the firmware plugin knows how to expand them to its full
    // 32-bit mode.
    const uint32_t customMode
        = _vehicle.firmwarePlugin()->highLatencyCustomModeTo32Bits(uint16_t(highLatency.custom_mode & 0xFFFF));
    _applyHighLatency(customMode, highLatency.latitude, highLatency.longitude, highLatency.altitude_amsl);
    _vehicle.airSpeed()->containerSetRawValue(double(highLatency.airspeed));
    _vehicle.groundSpeed()->containerSetRawValue(double(highLatency.groundspeed));
    _vehicle.climbRate()->containerSetRawValue(double(highLatency.climb_rate));
    // The heading comes in hundredths of a degree: 9000 becomes 90.
    _vehicle.heading()->containerSetRawValue(highLatency.heading / 100.0);
}

void VehicleTelemetryHandlers::_handleHighLatency2(const mavlink_message_t& message)
{
    mavlink_high_latency2_t highLatency {};
    mavlink_decode_high_latency2(&message, &highLatency);
    const uint32_t customMode = _vehicle.firmwarePlugin()->highLatencyCustomModeTo32Bits(highLatency.custom_mode);
    _applyHighLatency(customMode, highLatency.latitude, highLatency.longitude, highLatency.altitude);
    // This message squeezes its values into single bytes, so each has its own scale: an airspeed
    // of 75 is 15 m/s, a climb rate of -12 is -1.2 m/s and a heading of 135 is 270 degrees.
    _vehicle.airSpeed()->containerSetRawValue(highLatency.airspeed / 5.0);
    _vehicle.groundSpeed()->containerSetRawValue(highLatency.groundspeed / 5.0);
    _vehicle.climbRate()->containerSetRawValue(highLatency.climb_rate / 10.0);
    _vehicle.heading()->containerSetRawValue(highLatency.heading * 2.0);

    // The failure flags are all a high-latency link says of the sensors. The change signals go out
    // here as on the SYS_STATUS path, so that a bound view does not keep showing the old bits.
    const uint32_t sensors = KVXMAVLink::highLatencyFailuresToSensorBits(message);
    if (sensors != _vehicle._sensorsEnabledBits) {
        _setSensorBits(sensors, sensors, _vehicle._sensorsHealthBits, 0);
    }
}

void VehicleTelemetryHandlers::_handleHomePosition(const mavlink_message_t& message)
{
    mavlink_home_position_t home {};
    mavlink_decode_home_position(&message, &home);
    // Latitude and longitude come as degrees times 1e7, the altitude in millimetres.
    _vehicle.setHomePosition(QGeoCoordinate(home.latitude / 1e7, home.longitude / 1e7, home.altitude / 1000.0));
}

void VehicleTelemetryHandlers::_handleMessageInterval(const mavlink_message_t& message)
{
    mavlink_message_interval_t interval {};
    mavlink_decode_message_interval(&message, &interval);
    const int32_t rate = messageIntervalToRateHz(interval.interval_us);
    // Rates are kept per component and message id, as two components may send the same message at
    // different rates. A repeated rate is not signalled, but the first one for a key is, whatever
    // its value.
    const QPair<uint8_t, uint16_t> key(message.compid, interval.message_id);
    const auto found = _messageIntervals.constFind(key);
    if (found != _messageIntervals.constEnd() && found.value() == rate) {
        return;
    }
    _messageIntervals.insert(key, rate);
    emit _vehicle.mavlinkMsgIntervalsChanged(message.compid, interval.message_id, rate);
}

void VehicleTelemetryHandlers::_setFlying(bool flying)
{
    _vehicle.setFlying(flying);
}

void VehicleTelemetryHandlers::_setLanding(bool landing)
{
    setAndSignal(_vehicle, _vehicle._landing, landing, &Vehicle::landingChanged);
}

void VehicleTelemetryHandlers::_handleExtendedSysState(const mavlink_message_t& message)
{
    mavlink_extended_sys_state_t state {};
    mavlink_decode_extended_sys_state(&message, &state);
    // Taking off and landing both count as flying. An undefined or unknown state falls to the
    // default and leaves flying and landing as they were.
    switch (state.landed_state) {
    case landedStateOnGround:
    case landedStateInAir:
    case landedStateTakeoff:
        _setFlying(state.landed_state != landedStateOnGround);
        // The landing flag is set and cleared only while the vehicle is armed.
        if (_vehicle.armed() && _vehicle.landing()) {
            _setLanding(false);
        }
        break;
    case landedStateLanding:
        _setFlying(true);
        if (_vehicle.armed()) {
            _setLanding(true);
        }
        break;
    default:
        break;
    }
    // For other vehicles the VTOL state means nothing and is left out.
    if (_vehicle.vtol()) {
        setAndSignal(_vehicle, _vehicle._vtolInFwdFlight, state.vtol_state == vtolStateForwardFlight,
            &Vehicle::vtolInFwdFlightChanged);
    }
}

void VehicleTelemetryHandlers::_handleOrbitExecutionStatus(const mavlink_message_t& message)
{
    mavlink_orbit_execution_status_t status;
    mavlink_decode_orbit_execution_status(&message, &status);

    // The sign of the radius is the direction: positive is clockwise.
    KVXMapCircle& circle = _vehicle._orbitMapCircle;
    // The sign is split off: a radius of -50 becomes a circle of 50 m that turns anticlockwise.
    const double radius = std::fabs(status.radius);
    if (!nanAwareFuzzyEqual(circle.radius()->rawValue().toDouble(), radius)) {
        circle.radius()->setRawValue(radius);
    }
    const bool clockwise = status.radius > 0;
    if (circle.clockwiseRotation() != clockwise) {
        circle.setClockwiseRotation(clockwise);
    }
    const QGeoCoordinate center(status.x / 1e7, status.y / 1e7);
    if (circle.center() != center) {
        circle.setCenter(center);
    }

    // The circle is filled in before the orbit is announced, so a view that appears on this signal
    // finds the right radius, direction and centre.
    if (!_vehicle._orbitActive) {
        _vehicle._orbitActive = true;
        circle.setShowRotation(true);
        emit _vehicle.orbitActiveChanged(true);
    }
    // Restarted by every status message. No message announces the end of an orbit here; it ends
    // when the messages stay away for the timer's interval.
    _orbitTelemetryTimer.start();
}

void VehicleTelemetryHandlers::_orbitTelemetryTimeout()
{
    _vehicle._orbitActive = false;
    emit _vehicle.orbitActiveChanged(false);
}

void VehicleTelemetryHandlers::_handleFlightModeChanged(const QString& flightMode)
{
    Vehicle::say(translate("%1 %2 flight mode").arg(_vehicle.speechPrefix(), flightMode));
    // Sent on every mode change, even if the vehicle was guided before and still is.
    emit _vehicle.guidedModeChanged(_vehicle.firmwarePlugin()->isGuidedMode(&_vehicle));
}

void VehicleTelemetryHandlers::_announceArmedChanged(bool armed)
{
    Vehicle::say(
        QStringLiteral("%1 %2").arg(_vehicle.speechPrefix(), armed ? translate("armed") : translate("disarmed")));
    // Each flight starts with the battery announcements cleared and remembers where it was armed.
    // Disarming changes neither, so the armed position remains readable afterwards.
    if (armed) {
        clearBatteryAnnouncements();
        _vehicle._armedPosition = _vehicle.coordinate();
        emit _vehicle.armedPositionChanged();
    }
}

void VehicleTelemetryHandlers::_handleCameraFeedback(const mavlink_message_t& message)
{
    mavlink_camera_feedback_t feedback;
    mavlink_decode_camera_feedback(&message, &feedback);
    // The altitude is already in metres in this message and must not be divided, unlike the one in
    // CAMERA_IMAGE_CAPTURED.
    _addCameraTriggerPoint(QGeoCoordinate(feedback.lat / 1e7, feedback.lng / 1e7, feedback.alt_msl));
}

void VehicleTelemetryHandlers::_handleCameraImageCaptured(const mavlink_message_t& message)
{
    mavlink_camera_image_captured_t captured;
    mavlink_decode_camera_image_captured(&message, &captured);
    // Only a capture reported as successful leaves a point on the map.
    if (captured.capture_result == 1) {
        _addCameraTriggerPoint(QGeoCoordinate(captured.lat / 1e7, captured.lon / 1e7, captured.alt / 1000.0));
    }
}

void VehicleTelemetryHandlers::_addCameraTriggerPoint(const QGeoCoordinate& coordinate)
{
    // The vehicle is passed as the point's parent. The points collect until the next arming, when
    // Vehicle::_clearCameraTriggerPoints empties the list.
    _vehicle._cameraTriggerPoints->append(new KVXQGeoCoordinate(coordinate, &_vehicle));
}
