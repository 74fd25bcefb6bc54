/*
 * Fills the inherited position and velocity facts from POSITION_TARGET_LOCAL_NED instead of the
 * measured position.
 */
#include "VehicleLocalPositionSetpointFactGroup.h"

#include "mavlink_wire.h"
#include "msgs/position_target_local_ned.h"

VehicleLocalPositionSetpointFactGroup::VehicleLocalPositionSetpointFactGroup(QObject* parent)
    : VehicleLocalPositionFactGroup(QStringLiteral(":/json/Vehicle/LocalPositionSetpointFact.json"), parent)
{
}

void VehicleLocalPositionSetpointFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    // This override replaces the base handler, so a LOCAL_POSITION_NED passed to this group is
    // dropped and cannot overwrite the target.
    if (message.msgid != MAVLINK_MSG_ID_POSITION_TARGET_LOCAL_NED) {
        return;
    }
    mavlink_position_target_local_ned_t target {};
    mavlink_decode_position_target_local_ned(&message, &target);
    _setPositionAndVelocity(target.x, target.y, target.z, target.vx, target.vy, target.vz);
}
