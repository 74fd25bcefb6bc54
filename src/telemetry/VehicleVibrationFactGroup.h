/*
 * Offers six vibration facts to QML as constant pointers, set in the constructor and updated in
 * place by handleMessage.
 */
#pragma once

// The vibration levels of the vehicle's accelerometers and their clipping counts ("vibration")
// from VIBRATION.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

// Gives the moc-generated code the full Fact type, since this header only forward-declares it.
Q_MOC_INCLUDE("Fact.h")

class VehicleVibrationFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* xAxis READ xAxis CONSTANT)
    Q_PROPERTY(Fact* yAxis READ yAxis CONSTANT)
    Q_PROPERTY(Fact* zAxis READ zAxis CONSTANT)
    Q_PROPERTY(Fact* clipCount1 READ clipCount1 CONSTANT)
    Q_PROPERTY(Fact* clipCount2 READ clipCount2 CONSTANT)
    Q_PROPERTY(Fact* clipCount3 READ clipCount3 CONSTANT)

public:
    explicit VehicleVibrationFactGroup(QObject* parent = nullptr);

    Fact* xAxis() const { return _xAxisFact; }
    Fact* yAxis() const { return _yAxisFact; }
    Fact* zAxis() const { return _zAxisFact; }
    Fact* clipCount1() const { return _clipCount1Fact; }
    Fact* clipCount2() const { return _clipCount2Fact; }
    Fact* clipCount3() const { return _clipCount3Fact; }

    // Expects any message and picks out VIBRATION itself; the vehicle argument is not used.
    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    Fact* _xAxisFact = nullptr; // child, as every fact below
    Fact* _yAxisFact = nullptr;
    Fact* _zAxisFact = nullptr;
    // The counters are separate from the axes: clipCount1 does not belong to xAxis, as MAVLink
    // counts clipping per accelerometer.
    Fact* _clipCount1Fact = nullptr;
    Fact* _clipCount2Fact = nullptr;
    Fact* _clipCount3Fact = nullptr;
};
