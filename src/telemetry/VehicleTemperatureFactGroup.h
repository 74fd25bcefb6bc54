#pragma once

// Air temperatures ("temperature", °C) from the three SCALED_PRESSURE messages and the high-latency
// messages' air temperature.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class VehicleTemperatureFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* temperature1 READ temperature1 CONSTANT)
    Q_PROPERTY(Fact* temperature2 READ temperature2 CONSTANT)
    Q_PROPERTY(Fact* temperature3 READ temperature3 CONSTANT)

public:
    explicit VehicleTemperatureFactGroup(QObject* parent = nullptr);

    Fact* temperature1() const { return _temperature1Fact; }
    Fact* temperature2() const { return _temperature2Fact; }
    Fact* temperature3() const { return _temperature3Fact; }

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    Fact* _temperature1Fact = nullptr; // child, as every fact below
    Fact* _temperature2Fact = nullptr;
    Fact* _temperature3Fact = nullptr;
};
