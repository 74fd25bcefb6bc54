#pragma once

// The vehicle's position and velocity in its local frame ("localPosition", metres and m/s, north,
// east, down) from LOCAL_POSITION_NED. The setpoint group has the same six facts.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class VehicleLocalPositionFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* x READ x CONSTANT)
    Q_PROPERTY(Fact* y READ y CONSTANT)
    Q_PROPERTY(Fact* z READ z CONSTANT)
    Q_PROPERTY(Fact* vx READ vx CONSTANT)
    Q_PROPERTY(Fact* vy READ vy CONSTANT)
    Q_PROPERTY(Fact* vz READ vz CONSTANT)

public:
    explicit VehicleLocalPositionFactGroup(QObject* parent = nullptr);

    Fact* x() const { return _xFact; }
    Fact* y() const { return _yFact; }
    Fact* z() const { return _zFact; }
    Fact* vx() const { return _vxFact; }
    Fact* vy() const { return _vyFact; }
    Fact* vz() const { return _vzFact; }

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

protected:
    VehicleLocalPositionFactGroup(const QString& metaDataFile, QObject* parent);

    void _setPositionAndVelocity(float x, float y, float z, float vx, float vy, float vz);

private:
    Fact* _xFact = nullptr; // child, as every fact below
    Fact* _yFact = nullptr;
    Fact* _zFact = nullptr;
    Fact* _vxFact = nullptr;
    Fact* _vyFact = nullptr;
    Fact* _vzFact = nullptr;
};
