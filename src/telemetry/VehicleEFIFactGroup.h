/*
 * Offers eighteen engine facts to QML: the health as an int8, the others as floats. The
 * constructor fixes the fact pointers, which is why the properties can be CONSTANT, and
 * handleMessage() then changes only the values behind them. All facts describe the same, latest
 * message.
 */
#pragma once

// The vehicle's electronic fuel injection ("efi"): engine health, speed, fuel, pressures,
// temperatures and timings from EFI_STATUS, with the ignition voltage of its extension.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

// The moc output needs the complete Fact type for the pointer properties, while this header gets
// by with the forward declaration above.
Q_MOC_INCLUDE("Fact.h")

class VehicleEFIFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* health READ health CONSTANT)
    Q_PROPERTY(Fact* ecuIndex READ ecuIndex CONSTANT)
    Q_PROPERTY(Fact* rpm READ rpm CONSTANT)
    Q_PROPERTY(Fact* fuelConsumed READ fuelConsumed CONSTANT)
    Q_PROPERTY(Fact* fuelFlow READ fuelFlow CONSTANT)
    Q_PROPERTY(Fact* engineLoad READ engineLoad CONSTANT)
    Q_PROPERTY(Fact* throttlePos READ throttlePos CONSTANT)
    Q_PROPERTY(Fact* sparkTime READ sparkTime CONSTANT)
    Q_PROPERTY(Fact* baroPress READ baroPress CONSTANT)
    Q_PROPERTY(Fact* intakePress READ intakePress CONSTANT)
    Q_PROPERTY(Fact* intakeTemp READ intakeTemp CONSTANT)
    Q_PROPERTY(Fact* cylinderTemp READ cylinderTemp CONSTANT)
    Q_PROPERTY(Fact* ignTime READ ignTime CONSTANT)
    Q_PROPERTY(Fact* injTime READ injTime CONSTANT)
    Q_PROPERTY(Fact* exGasTemp READ exGasTemp CONSTANT)
    Q_PROPERTY(Fact* throttleOut READ throttleOut CONSTANT)
    Q_PROPERTY(Fact* ptComp READ ptComp CONSTANT)
    Q_PROPERTY(Fact* ignVoltage READ ignVoltage CONSTANT)

public:
    explicit VehicleEFIFactGroup(QObject* parent = nullptr);

    Fact* health() const { return _healthFact; }
    Fact* ecuIndex() const { return _ecuIndexFact; }
    Fact* rpm() const { return _rpmFact; }
    Fact* fuelConsumed() const { return _fuelConsumedFact; }
    Fact* fuelFlow() const { return _fuelFlowFact; }
    Fact* engineLoad() const { return _engineLoadFact; }
    // The throttle position as reported (throttle_position); throttleOut() is the separate output
    // value (throttle_out). The two may differ, so don't swap them.
    Fact* throttlePos() const { return _throttlePosFact; }
    // Filled from spark_dwell_time, so it is a duration. When the spark fires is in ignTime(),
    // from ignition_timing.
    Fact* sparkTime() const { return _sparkTimeFact; }
    Fact* baroPress() const { return _baroPressFact; }
    Fact* intakePress() const { return _intakePressFact; }
    Fact* intakeTemp() const { return _intakeTempFact; }
    Fact* cylinderTemp() const { return _cylinderTempFact; }
    Fact* ignTime() const { return _ignTimeFact; }
    Fact* injTime() const { return _injTimeFact; }
    Fact* exGasTemp() const { return _exGasTempFact; }
    Fact* throttleOut() const { return _throttleOutFact; }
    Fact* ptComp() const { return _ptCompFact; }
    Fact* ignVoltage() const { return _ignVoltageFact; }

    // Acts on EFI_STATUS alone and returns early for other ids; the vehicle argument is not used.
    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    // The constructor's initialiser list follows this declaration order, the order in which C++
    // initialises members. A new fact needs a place in both, in the constructor's NaN loop and in
    // handleMessage().
    Fact* _healthFact = nullptr; // child, as every fact below
    Fact* _ecuIndexFact = nullptr;
    Fact* _rpmFact = nullptr;
    Fact* _fuelConsumedFact = nullptr;
    Fact* _fuelFlowFact = nullptr;
    Fact* _engineLoadFact = nullptr;
    Fact* _throttlePosFact = nullptr;
    Fact* _sparkTimeFact = nullptr;
    Fact* _baroPressFact = nullptr;
    Fact* _intakePressFact = nullptr;
    Fact* _intakeTempFact = nullptr;
    Fact* _cylinderTempFact = nullptr;
    Fact* _ignTimeFact = nullptr;
    Fact* _injTimeFact = nullptr;
    Fact* _exGasTempFact = nullptr;
    Fact* _throttleOutFact = nullptr;
    Fact* _ptCompFact = nullptr;
    Fact* _ignVoltageFact = nullptr;
};
