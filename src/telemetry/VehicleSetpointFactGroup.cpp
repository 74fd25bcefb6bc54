/*
 * Converts ATTITUDE_TARGET into attitude angles and body rates in degrees. handleMessage turns the
 * quaternion into Euler angles in radians, scales them, and marks the group available after all
 * six facts are written.
 */
#include "VehicleSetpointFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/attitude_target.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;
// Degrees per radian, 180 / π; the message's rates and the Euler angles are both in radians.
constexpr float radToDeg = 57.29578f;
constexpr float twoPi = 6.28318530717958647692f;

} // namespace

VehicleSetpointFactGroup::VehicleSetpointFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/SetpointFact.json"), parent)
    , _rollFact(_createFact(QStringLiteral("roll"), FactMetaData::valueTypeDouble))
    , _pitchFact(_createFact(QStringLiteral("pitch"), FactMetaData::valueTypeDouble))
    , _yawFact(_createFact(QStringLiteral("yaw"), FactMetaData::valueTypeDouble))
    , _rollRateFact(_createFact(QStringLiteral("rollRate"), FactMetaData::valueTypeDouble))
    , _pitchRateFact(_createFact(QStringLiteral("pitchRate"), FactMetaData::valueTypeDouble))
    , _yawRateFact(_createFact(QStringLiteral("yawRate"), FactMetaData::valueTypeDouble))
{
    for (Fact* const fact : { _rollFact, _pitchFact, _yawFact, _rollRateFact, _pitchRateFact, _yawRateFact }) {
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
}

void VehicleSetpointFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_ATTITUDE_TARGET) {
        return;
    }
    mavlink_attitude_target_t target {};
    mavlink_decode_attitude_target(&message, &target);
    // The elements are passed in message order, which MAVLink defines as w, x, y, z; reordering
    // them would give a different rotation.
    const TelemetryValues::Euler euler
        = TelemetryValues::quaternionToEuler({ target.q[0], target.q[1], target.q[2], target.q[3] });
    _rollFact->setRawValue(euler.roll * radToDeg);
    _pitchFact->setRawValue(euler.pitch * radToDeg);
    // Negative yaw is moved up by one turn before scaling: -π/2 becomes 3π/2, shown as 270 instead
    // of -90. Roll and pitch keep their sign.
    _yawFact->setRawValue((euler.yaw < 0 ? euler.yaw + twoPi : euler.yaw) * radToDeg);
    // Rates are only scaled, never wrapped, since their sign gives the direction of rotation.
    _rollRateFact->setRawValue(target.body_roll_rate * radToDeg);
    _pitchRateFact->setRawValue(target.body_pitch_rate * radToDeg);
    _yawRateFact->setRawValue(target.body_yaw_rate * radToDeg);
    _setTelemetryAvailable(true);
}
