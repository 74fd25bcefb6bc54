#pragma once

// The position and velocity the vehicle's controller aims for in its local frame
// ("localPositionSetpoint") from POSITION_TARGET_LOCAL_NED: the facts of the local position, with
// metadata of its own. The type mask is not consulted: ignored components show what the vehicle
// put in them.
//
// Threading: GUI thread only.

#include "VehicleLocalPositionFactGroup.h"

class VehicleLocalPositionSetpointFactGroup : public VehicleLocalPositionFactGroup
{
    Q_OBJECT

public:
    explicit VehicleLocalPositionSetpointFactGroup(QObject* parent = nullptr);

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;
};
