#pragma once

// The wind the vehicle estimates ("wind": direction 0 … 360 degrees, horizontal and vertical speed)
// from WIND, WIND_COV and HIGH_LATENCY2.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class VehicleWindFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* direction READ direction CONSTANT)
    Q_PROPERTY(Fact* speed READ speed CONSTANT)
    Q_PROPERTY(Fact* verticalSpeed READ verticalSpeed CONSTANT)

public:
    explicit VehicleWindFactGroup(QObject* parent = nullptr);

    Fact* direction() const { return _directionFact; }
    Fact* speed() const { return _speedFact; }
    Fact* verticalSpeed() const { return _verticalSpeedFact; }

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    Fact* _directionFact = nullptr; // child, as every fact below
    Fact* _speedFact = nullptr;
    Fact* _verticalSpeedFact = nullptr;
};
