#pragma once

// The vehicle's hygrometer ("hygrometer"): temperature, relative humidity and the sensor's id from
// HYGROMETER_SENSOR.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class VehicleHygrometerFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* hygroTemp READ hygroTemp CONSTANT)
    Q_PROPERTY(Fact* hygroHumi READ hygroHumi CONSTANT)
    Q_PROPERTY(Fact* hygroID READ hygroID CONSTANT)

public:
    explicit VehicleHygrometerFactGroup(QObject* parent = nullptr);

    Fact* hygroTemp() const { return _temperatureFact; }
    Fact* hygroHumi() const { return _humidityFact; }
    Fact* hygroID() const { return _hygrometeridFact; }

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    Fact* _temperatureFact = nullptr; // child, as every fact below
    Fact* _humidityFact = nullptr;
    Fact* _hygrometeridFact = nullptr;
};
