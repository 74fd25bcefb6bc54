#pragma once

// One battery of a vehicle ("battery0", "battery1", …): voltage, current, consumption, remaining
// charge and time, charge state and power. Groups are made on demand from the battery messages,
// kept in the vehicle's battery list by ascending id and never removed.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;
class VehicleFactGroup;

Q_MOC_INCLUDE("Fact.h")

class VehicleBatteryFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* id READ id CONSTANT)
    Q_PROPERTY(Fact* function READ function CONSTANT)
    Q_PROPERTY(Fact* type READ type CONSTANT)
    Q_PROPERTY(Fact* voltage READ voltage CONSTANT)
    Q_PROPERTY(Fact* current READ current CONSTANT)
    Q_PROPERTY(Fact* mahConsumed READ mahConsumed CONSTANT)
    Q_PROPERTY(Fact* temperature READ temperature CONSTANT)
    Q_PROPERTY(Fact* percentRemaining READ percentRemaining CONSTANT)
    Q_PROPERTY(Fact* timeRemaining READ timeRemaining CONSTANT)
    Q_PROPERTY(Fact* timeRemainingStr READ timeRemainingStr CONSTANT)
    Q_PROPERTY(Fact* chargeState READ chargeState CONSTANT)
    Q_PROPERTY(Fact* instantPower READ instantPower CONSTANT)

public:
    VehicleBatteryFactGroup(uint8_t id, QObject* parent = nullptr);

    // The message dispatch's step before the sub-groups: BATTERY_STATUS makes sure its battery has a
    // group, the high-latency messages battery 0's.
    static void ensureBatteryGroupForMessage(VehicleFactGroup& vehicle, const mavlink_message_t& message);
    // The vehicle's group of the battery, made (and named) when missing.
    static VehicleBatteryFactGroup* batteryGroupForId(VehicleFactGroup& vehicle, uint8_t id);
    // "01H:02M:05S" (hours not limited to two digits), "--:--:--" for NaN.
    static QString timeRemainingText(double seconds);

    Fact* id() const { return _idFact; }
    Fact* function() const { return _batteryFunctionFact; }
    Fact* type() const { return _batteryTypeFact; }
    Fact* voltage() const { return _voltageFact; }
    Fact* current() const { return _currentFact; }
    Fact* mahConsumed() const { return _mahConsumedFact; }
    Fact* temperature() const { return _temperatureFact; }
    Fact* percentRemaining() const { return _percentRemainingFact; }
    Fact* timeRemaining() const { return _timeRemainingFact; }
    Fact* timeRemainingStr() const { return _timeRemainingStrFact; }
    Fact* chargeState() const { return _chargeStateFact; }
    Fact* instantPower() const { return _instantPowerFact; }

    // Each group takes the messages of its own battery id (high-latency ones: battery 0).
    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private slots:
    void _timeRemainingChanged(const QVariant& value);

private:
    void _handleBatteryStatus(const mavlink_message_t& message);

    const uint8_t _batteryId;
    Fact* _idFact = nullptr; // child, as every fact below
    Fact* _batteryFunctionFact = nullptr;
    Fact* _batteryTypeFact = nullptr;
    Fact* _voltageFact = nullptr;
    Fact* _currentFact = nullptr;
    Fact* _mahConsumedFact = nullptr;
    Fact* _temperatureFact = nullptr;
    Fact* _percentRemainingFact = nullptr;
    Fact* _timeRemainingFact = nullptr;
    Fact* _timeRemainingStrFact = nullptr;
    Fact* _chargeStateFact = nullptr;
    Fact* _instantPowerFact = nullptr;
};
