#pragma once

// The position and velocity the vehicle's controller aims for in its local frame
// ("localPositionSetpoint") from POSITION_TARGET_LOCAL_NED. The type mask is not consulted: ignored
// components show what the vehicle put in them.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class VehicleLocalPositionSetpointFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* x READ x CONSTANT)
    Q_PROPERTY(Fact* y READ y CONSTANT)
    Q_PROPERTY(Fact* z READ z CONSTANT)
    Q_PROPERTY(Fact* vx READ vx CONSTANT)
    Q_PROPERTY(Fact* vy READ vy CONSTANT)
    Q_PROPERTY(Fact* vz READ vz CONSTANT)

public:
    explicit VehicleLocalPositionSetpointFactGroup(QObject* parent = nullptr);

    Fact* x() const { return _xFact; }
    Fact* y() const { return _yFact; }
    Fact* z() const { return _zFact; }
    Fact* vx() const { return _vxFact; }
    Fact* vy() const { return _vyFact; }
    Fact* vz() const { return _vzFact; }

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    Fact* _xFact = nullptr; // child, as every fact below
    Fact* _yFact = nullptr;
    Fact* _zFact = nullptr;
    Fact* _vxFact = nullptr;
    Fact* _vyFact = nullptr;
    Fact* _vzFact = nullptr;
};
