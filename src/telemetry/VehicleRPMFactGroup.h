#pragma once

// The rotation rates of up to four sensors ("rpm", reached by name only) from RAW_RPM.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class VehicleRPMFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* rpm1 READ rpm1 CONSTANT)
    Q_PROPERTY(Fact* rpm2 READ rpm2 CONSTANT)
    Q_PROPERTY(Fact* rpm3 READ rpm3 CONSTANT)
    Q_PROPERTY(Fact* rpm4 READ rpm4 CONSTANT)

public:
    explicit VehicleRPMFactGroup(QObject* parent = nullptr);

    Fact* rpm1() const { return _rpm1Fact; }
    Fact* rpm2() const { return _rpm2Fact; }
    Fact* rpm3() const { return _rpm3Fact; }
    Fact* rpm4() const { return _rpm4Fact; }

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    Fact* _rpm1Fact = nullptr; // child, as every fact below
    Fact* _rpm2Fact = nullptr;
    Fact* _rpm3Fact = nullptr;
    Fact* _rpm4Fact = nullptr;
};
