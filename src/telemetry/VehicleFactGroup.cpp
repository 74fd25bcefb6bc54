/*
 * Turns one vehicle's MAVLink messages into named facts and builds the tree of telemetry
 * sub-groups beneath them. handleMessage picks a handler by message id; the handler decodes the
 * payload into a zeroed struct, converts units and writes the facts. Some handlers build on what
 * others left behind: the navigation controller handler derives setpoints from the altitude and
 * airspeed of the last VFR_HUD, and the first accepted quaternion attitude shuts out the plain
 * one. The altitude offset is also shared, between the VFR_HUD handler and rezeroAltitudeTuning,
 * with NaN meaning that no altitude has been taken yet.
 */
#include "VehicleFactGroup.h"

#include "Fact.h"
#include "KVXNumericHelpers.h"
#include "QmlObjectListModel.h"
#include "TelemetryValues.h"
#include "TerrainFactGroup.h"
#include "VehicleClockFactGroup.h"
#include "VehicleDistanceSensorFactGroup.h"
#include "VehicleEFIFactGroup.h"
#include "VehicleEscStatusFactGroup.h"
#include "VehicleEstimatorStatusFactGroup.h"
#include "VehicleGPS2FactGroup.h"
#include "VehicleGPSFactGroup.h"
#include "VehicleGeneratorFactGroup.h"
#include "VehicleHygrometerFactGroup.h"
#include "VehicleLocalPositionFactGroup.h"
#include "VehicleLocalPositionSetpointFactGroup.h"
#include "VehicleRPMFactGroup.h"
#include "VehicleSetpointFactGroup.h"
#include "VehicleTemperatureFactGroup.h"
#include "VehicleVibrationFactGroup.h"
#include "VehicleWindFactGroup.h"
#include "mavlink_wire.h"
#include "msgs/altitude.h"
#include "msgs/attitude.h"
#include "msgs/attitude_quaternion.h"
#include "msgs/nav_controller_output.h"
#include "msgs/rangefinder.h"
#include "msgs/raw_imu.h"
#include "msgs/vfr_hud.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 100;
// 180/π in two widths: the attitude angles are scaled in double, the body rates in float, matching
// the types they are computed in.
constexpr double radToDeg = 57.29577951308232;
constexpr float radToDegFloat = 57.29578f;

// Replaces only NaN; infinities and negative values pass through unchanged.
float zeroIfNaN(float value)
{
    return std::isnan(value) ? 0.0f : value;
}

} // namespace

// Members are initialised in the order the header declares them, not in the order of this list, so
// a new fact needs the same place in both. The facts come from helpers of the FactGroup base,
// which is already constructed by then.
VehicleFactGroup::VehicleFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/VehicleFact.json"), parent)
    , _rollFact(_addDouble(QStringLiteral("roll")))
    , _pitchFact(_addDouble(QStringLiteral("pitch")))
    , _headingFact(_addDouble(QStringLiteral("heading")))
    , _rollRateFact(_addDouble(QStringLiteral("rollRate")))
    , _pitchRateFact(_addDouble(QStringLiteral("pitchRate")))
    , _yawRateFact(_addDouble(QStringLiteral("yawRate")))
    , _groundSpeedFact(_addDouble(QStringLiteral("groundSpeed")))
    , _airSpeedFact(_addDouble(QStringLiteral("airSpeed")))
    , _airSpeedSetpointFact(_addDouble(QStringLiteral("airSpeedSetpoint")))
    , _climbRateFact(_addDouble(QStringLiteral("climbRate")))
    , _altitudeRelativeFact(_addDouble(QStringLiteral("altitudeRelative")))
    , _altitudeAMSLFact(_addDouble(QStringLiteral("altitudeAMSL")))
    , _altitudeAboveTerrFact(_addDouble(QStringLiteral("altitudeAboveTerr")))
    , _altitudeTuningFact(_addDouble(QStringLiteral("altitudeTuning")))
    , _altitudeTuningSetpointFact(_addDouble(QStringLiteral("altitudeTuningSetpoint")))
    , _xTrackErrorFact(_addDouble(QStringLiteral("xTrackError")))
    , _rangeFinderDistFact(_createFact(QStringLiteral("rangeFinderDist"), FactMetaData::valueTypeFloat))
    , _flightDistanceFact(_addDouble(QStringLiteral("flightDistance")))
    , _flightTimeFact(_createFact(QStringLiteral("flightTime"), FactMetaData::valueTypeElapsedSeconds))
    , _distanceToHomeFact(_addDouble(QStringLiteral("distanceToHome")))
    , _timeToHomeFact(_addDouble(QStringLiteral("timeToHome")))
    , _missionItemIndexFact(_createFact(QStringLiteral("missionItemIndex"), FactMetaData::valueTypeUint16))
    , _headingToNextWPFact(_addDouble(QStringLiteral("headingToNextWP")))
    , _distanceToNextWPFact(_addDouble(QStringLiteral("distanceToNextWP")))
    , _headingToHomeFact(_addDouble(QStringLiteral("headingToHome")))
    , _distanceToGCSFact(_addDouble(QStringLiteral("distanceToGCS")))
    , _hobbsFact(_createFact(QStringLiteral("hobbs"), FactMetaData::valueTypeString))
    , _throttlePctFact(_createFact(QStringLiteral("throttlePct"), FactMetaData::valueTypeUint16))
    , _imuTempFact(_createFact(QStringLiteral("imuTemp"), FactMetaData::valueTypeInt16))
    , _altitudeTuningOffset(std::nanf(""))
{
    // Every fact starts at the integer 0, whatever its metadata's default.
    for (Fact* const fact : std::as_const(_nameToFactMap)) {
        fact->containerSetRawValue(0);
    }
    // Has to follow the loop above, which would otherwise overwrite this text with the number 0.
    _hobbsFact->setRawValue(QStringLiteral("0000:00:00"));
    _createSubGroups();
}

// Runs from the constructor's initialiser list, so it may use the FactGroup base but not members
// of this class, which may not be initialised yet.
Fact* VehicleFactGroup::_addDouble(const QString& name)
{
    return _createFact(name, FactMetaData::valueTypeDouble);
}

// Meant to run once, from the constructor: a second call would create another set of children and
// redirect the pointers to it. Each group takes this object as its parent, which deletes it.
void VehicleFactGroup::_createSubGroups()
{
    // Names and order as the value grid, the subtitles and QML address them.
    _gps = new VehicleGPSFactGroup(this);
    _gps2 = new VehicleGPS2FactGroup(this);
    _wind = new VehicleWindFactGroup(this);
    _vibration = new VehicleVibrationFactGroup(this);
    _temperature = new VehicleTemperatureFactGroup(this);
    _clock = new VehicleClockFactGroup(this);
    _setpoint = new VehicleSetpointFactGroup(this);
    _distanceSensor = new VehicleDistanceSensorFactGroup(this);
    _localPosition = new VehicleLocalPositionFactGroup(this);
    _localPositionSetpoint = new VehicleLocalPositionSetpointFactGroup(this);
    _escStatus = new VehicleEscStatusFactGroup(this);
    _estimatorStatus = new VehicleEstimatorStatusFactGroup(this);
    _hygrometer = new VehicleHygrometerFactGroup(this);
    _generator = new VehicleGeneratorFactGroup(this);
    _efi = new VehicleEFIFactGroup(this);
    _rpm = new VehicleRPMFactGroup(this);
    _terrain = new TerrainFactGroup(this);
    // Starts empty and gets no name below; VehicleBatteryFactGroup adds the battery groups later.
    _batteries = new QmlObjectListModel(this);

    // A new sub-group needs an entry here as well as its creation above, or it cannot be found by
    // name. The names are not always those of the QML properties: "distanceSensor" here is the
    // property distanceSensors. Storing the pointers as FactGroup* needs the complete class
    // definitions, hence the includes at the top.
    const std::pair<FactGroup*, const char*> groups[] = { { _gps, "gps" }, { _gps2, "gps2" }, { _wind, "wind" },
        { _vibration, "vibration" }, { _temperature, "temperature" }, { _clock, "clock" }, { _setpoint, "setpoint" },
        { _distanceSensor, "distanceSensor" }, { _localPosition, "localPosition" },
        { _localPositionSetpoint, "localPositionSetpoint" }, { _escStatus, "escStatus" },
        { _estimatorStatus, "estimatorStatus" }, { _hygrometer, "hygrometer" }, { _generator, "generator" },
        { _efi, "efi" }, { _rpm, "rpm" }, { _terrain, "terrain" } };
    for (const auto& [group, name] : groups) {
        _addFactGroup(group, QString::fromLatin1(name));
    }
}

// This getter and the ones after it are defined here and not in the header, because converting to
// FactGroup* needs the complete sub-group type and the header only forward-declares it.
FactGroup* VehicleFactGroup::gpsFactGroup() const
{
    return _gps;
}
FactGroup* VehicleFactGroup::gps2FactGroup() const
{
    return _gps2;
}
FactGroup* VehicleFactGroup::windFactGroup() const
{
    return _wind;
}
FactGroup* VehicleFactGroup::vibrationFactGroup() const
{
    return _vibration;
}
FactGroup* VehicleFactGroup::temperatureFactGroup() const
{
    return _temperature;
}
FactGroup* VehicleFactGroup::clockFactGroup() const
{
    return _clock;
}
FactGroup* VehicleFactGroup::setpointFactGroup() const
{
    return _setpoint;
}
FactGroup* VehicleFactGroup::distanceSensorFactGroup() const
{
    return _distanceSensor;
}
FactGroup* VehicleFactGroup::localPositionFactGroup() const
{
    return _localPosition;
}
FactGroup* VehicleFactGroup::localPositionSetpointFactGroup() const
{
    return _localPositionSetpoint;
}
FactGroup* VehicleFactGroup::escStatusFactGroup() const
{
    return _escStatus;
}
FactGroup* VehicleFactGroup::estimatorStatusFactGroup() const
{
    return _estimatorStatus;
}
FactGroup* VehicleFactGroup::hygrometerFactGroup() const
{
    return _hygrometer;
}
FactGroup* VehicleFactGroup::generatorFactGroup() const
{
    return _generator;
}
FactGroup* VehicleFactGroup::efiFactGroup() const
{
    return _efi;
}
FactGroup* VehicleFactGroup::rpmFactGroup() const
{
    return _rpm;
}
FactGroup* VehicleFactGroup::terrainFactGroup() const
{
    return _terrain;
}

bool VehicleFactGroup::_isVehicleAttitudeSource(uint8_t, uint8_t) const
{
    return false;
}

// Moves the offset by the altitude now shown, so that the current height becomes the new zero.
// With an offset of 120 and a shown altitude of 15, the offset becomes 135, and a following
// VFR_HUD altitude of 137 shows 2.
void VehicleFactGroup::rezeroAltitudeTuning()
{
    // Without an offset there is nothing to shift; the first VFR_HUD altitude will set the zero
    // itself.
    if (std::isnan(_altitudeTuningOffset)) {
        return;
    }
    // The shown altitude must be read before the next line clears it, or the offset would not
    // move.
    _altitudeTuningOffset += _altitudeTuningFact->rawValue().toFloat();
    _altitudeTuningFact->setRawValue(0);
    // The setpoint is on the same scale as the altitude, so it restarts too; the next
    // NAV_CONTROLLER_OUTPUT computes it afresh.
    _altitudeTuningSetpointFact->setRawValue(0);
}

// Takes the step since the last call, not a total: 100 followed by 5 gives 105. A NaN step would
// make every later sum NaN as well.
void VehicleFactGroup::addDistanceTravelled(double metres)
{
    _flightDistanceFact->setRawValue(_flightDistanceFact->rawValue().toDouble() + metres);
}

// Handles only this group's own facts and does not pass the message on to the sub-groups. The
// vehicle argument is not used.
void VehicleFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_ATTITUDE:
        _handleAttitude(message);
        break;
    case MAVLINK_MSG_ID_ATTITUDE_QUATERNION:
        _handleAttitudeQuaternion(message);
        break;
    case MAVLINK_MSG_ID_NAV_CONTROLLER_OUTPUT:
        _handleNavControllerOutput(message);
        break;
    case MAVLINK_MSG_ID_VFR_HUD:
        _handleVfrHud(message);
        break;
    case MAVLINK_MSG_ID_RAW_IMU:
        _handleRawImu(message);
        break;
    case MAVLINK_MSG_ID_ALTITUDE:
        _handleAltitude(message);
        break;
    case MAVLINK_MSG_ID_RANGEFINDER:
        _handleRangefinder(message);
        break;
    default:
        break;
    }
}

// Takes radians and stores degrees; both attitude handlers end here, so they share one wrapping
// and rounding rule. Roll and pitch keep their sign and fraction, while heading is moved to the
// compass range: a yaw of -1.5 rad is about -85.9°, becomes 274.1 and is stored as 274.
void VehicleFactGroup::_setAttitude(double roll, double pitch, double yaw)
{
    _rollFact->setRawValue(double(wrapAngleToPi(roll)) * radToDeg);
    _pitchFact->setRawValue(double(wrapAngleToPi(pitch)) * radToDeg);
    const double yawDegrees = double(wrapAngleToPi(yaw)) * radToDeg;
    // Whole degrees 0 … 359, truncated: a NaN yaw shows NaN rather than a wrapped number.
    _headingFact->setRawValue(yawDegrees < 0 ? std::trunc(yawDegrees + 360.0) : std::trunc(yawDegrees));
}

void VehicleFactGroup::_handleAttitude(const mavlink_message_t& message)
{
    // Once a quaternion has been accepted, this message is dropped, so that two sources do not
    // take turns writing the same facts. This path sets the angles only, not the body rates.
    if (_attitudeQuaternionSeen || !_isVehicleAttitudeSource(message.sysid, message.compid)) {
        return;
    }
    mavlink_attitude_t attitude {};
    mavlink_decode_attitude(&message, &attitude);
    _setAttitude(attitude.roll, attitude.pitch, attitude.yaw);
}

void VehicleFactGroup::_handleAttitudeQuaternion(const mavlink_message_t& message)
{
    if (!_isVehicleAttitudeSource(message.sysid, message.compid)) {
        return;
    }
    // Set only after the source check, so a quaternion from another component cannot switch off
    // the vehicle's ATTITUDE messages.
    _attitudeQuaternionSeen = true;
    mavlink_attitude_quaternion_t attitude {};
    mavlink_decode_attitude_quaternion(&message, &attitude);

    // MAVLink sends the quaternion as w, x, y, z, so (1, 0, 0, 0) means no rotation.
    TelemetryValues::Quaternion q { attitude.q1, attitude.q2, attitude.q3, attitude.q4 };
    TelemetryValues::Vector rates { attitude.rollspeed, attitude.pitchspeed, attitude.yawspeed };
    // A real rotation has length 1 and an absent one length 0, so the threshold of 0.5 below tells
    // them apart with ample room for rounding.
    const TelemetryValues::Quaternion offset { attitude.repr_offset_q[0], attitude.repr_offset_q[1],
        attitude.repr_offset_q[2], attitude.repr_offset_q[3] };
    // An all-zero offset (or one cut off a short payload) means none.
    if (TelemetryValues::length(offset) >= 0.5f) {
        // Quaternion multiplication is not commutative, so the offset has to stay on the right.
        // The rates are turned by the same offset; otherwise angles and rates would refer to
        // different frames.
        q = TelemetryValues::multiply(q, offset);
        rates = TelemetryValues::rotate(offset, rates);
    }
    const TelemetryValues::Euler euler = TelemetryValues::quaternionToEuler(q);
    _setAttitude(euler.roll, euler.pitch, euler.yaw);
    // From rad/s to degrees per second: 0.1 becomes about 5.73.
    _rollRateFact->setRawValue(rates.x * radToDegFloat);
    _pitchRateFact->setRawValue(rates.y * radToDegFloat);
    _yawRateFact->setRawValue(rates.z * radToDegFloat);
}

// The message carries errors rather than targets, so each setpoint is the current value minus its
// error: a tuning altitude of 20 with an error of -5 gives 25, an airspeed of 15 with an error of
// 3 gives 12. Until a VFR_HUD has arrived, the current values are still their initial 0 and the
// setpoint is just the negated error.
void VehicleFactGroup::_handleNavControllerOutput(const mavlink_message_t& message)
{
    mavlink_nav_controller_output_t nav {};
    mavlink_decode_nav_controller_output(&message, &nav);
    // Relative to the latest VFR_HUD values.
    _altitudeTuningSetpointFact->setRawValue(_altitudeTuningFact->rawValue().toDouble() - double(nav.alt_error));
    _xTrackErrorFact->setRawValue(nav.xtrack_error);
    _airSpeedSetpointFact->setRawValue(_airSpeedFact->rawValue().toDouble() - double(nav.aspd_error));
    _distanceToNextWPFact->setRawValue(nav.wp_dist);
}

void VehicleFactGroup::_handleVfrHud(const mavlink_message_t& message)
{
    mavlink_vfr_hud_t hud {};
    mavlink_decode_vfr_hud(&message, &hud);
    _airSpeedFact->setRawValue(zeroIfNaN(hud.airspeed));
    _groundSpeedFact->setRawValue(zeroIfNaN(hud.groundspeed));
    _climbRateFact->setRawValue(zeroIfNaN(hud.climb));
    _throttlePctFact->setRawValue(hud.throttle);
    // The first altitude becomes the zero point: 120 and then 123 show as 0 and 3. If that
    // altitude is itself NaN, the offset stays NaN and the next message tries again.
    if (std::isnan(_altitudeTuningOffset)) {
        _altitudeTuningOffset = hud.alt;
    }
    _altitudeTuningFact->setRawValue(hud.alt - _altitudeTuningOffset);
    // This handler does not compute the distance; it uses the value last written to the fact.
    const double distanceToHome = _distanceToHomeFact->rawValue().toDouble();
    // Tests the speed as received, not the fact, where NaN has already become 0. If either input
    // is NaN, the previous time stays; otherwise 300 m at 10 m/s gives 30 s.
    if (!std::isnan(hud.groundspeed) && !std::isnan(distanceToHome)) {
        _timeToHomeFact->setRawValue(distanceToHome / double(hud.groundspeed));
    }
}

void VehicleFactGroup::_handleRawImu(const mavlink_message_t& message)
{
    mavlink_raw_imu_t imu {};
    mavlink_decode_raw_imu(&message, &imu);
    // The message counts in hundredths of a degree: 4512 is 45.12 °C.
    _imuTempFact->setRawValue(imu.temperature * 0.01);
}

// Both altitudes are stored as received; unlike the VFR_HUD speeds, a NaN is not replaced by 0.
void VehicleFactGroup::_handleAltitude(const mavlink_message_t& message)
{
    mavlink_altitude_t altitude {};
    mavlink_decode_altitude(&message, &altitude);
    _altitudeMessageSeen = true;
    _altitudeRelativeFact->setRawValue(altitude.altitude_relative);
    _altitudeAMSLFact->setRawValue(altitude.altitude_amsl);
}

void VehicleFactGroup::_handleRangefinder(const mavlink_message_t& message)
{
    mavlink_rangefinder_t rangefinder {};
    mavlink_decode_rangefinder(&message, &rangefinder);
    // A reading of 0 can therefore also mean that the sensor sent NaN.
    _rangeFinderDistFact->setRawValue(zeroIfNaN(rangefinder.distance));
}
