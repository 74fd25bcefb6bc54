/*
 * Exposes the generator readings to QML as constant Fact pointers, plus one list that is replaced
 * as a whole. The pointers are set once in the constructor, so bindings follow changes inside each
 * Fact, while the list needs its own notify signal. handleMessage is the entry point for new data
 * and drives the private _updateFlags, which compares against the remembered status.
 */
#pragma once

// The vehicle's generator ("generator"): status bits, speed, currents, power, bus voltage,
// temperatures, run time and time to maintenance from GENERATOR_STATUS. flagsListGenerator holds
// one entry (1 or 0) per status bit 0 … 22 and changes only when the status does.
//
// Threading: GUI thread only.

#include "FactGroup.h"

#include <QtCore/QVariantList>

#include <optional>

class Fact;

// The header only forward-declares Fact; this makes the moc-generated code include the full type,
// which the Fact* properties need.
Q_MOC_INCLUDE("Fact.h")

class VehicleGeneratorFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* status READ status CONSTANT)
    Q_PROPERTY(Fact* genSpeed READ genSpeed CONSTANT)
    Q_PROPERTY(Fact* batteryCurrent READ batteryCurrent CONSTANT)
    Q_PROPERTY(Fact* loadCurrent READ loadCurrent CONSTANT)
    Q_PROPERTY(Fact* powerGenerated READ powerGenerated CONSTANT)
    Q_PROPERTY(Fact* busVoltage READ busVoltage CONSTANT)
    Q_PROPERTY(Fact* rectifierTemp READ rectifierTemp CONSTANT)
    Q_PROPERTY(Fact* batCurrentSetpoint READ batCurrentSetpoint CONSTANT)
    Q_PROPERTY(Fact* genTemp READ genTemp CONSTANT)
    Q_PROPERTY(Fact* runtime READ runtime CONSTANT)
    Q_PROPERTY(Fact* timeMaintenance READ timeMaintenance CONSTANT)
    Q_PROPERTY(QVariantList flagsListGenerator READ flagsListGenerator NOTIFY flagsListGeneratorChanged)

public:
    explicit VehicleGeneratorFactGroup(QObject* parent = nullptr);

    Fact* status() const { return _statusFact; }
    Fact* genSpeed() const { return _genSpeedFact; }
    Fact* batteryCurrent() const { return _batteryCurrentFact; }
    Fact* loadCurrent() const { return _loadCurrentFact; }
    Fact* powerGenerated() const { return _powerGeneratedFact; }
    Fact* busVoltage() const { return _busVoltageFact; }
    Fact* rectifierTemp() const { return _rectifierTempFact; }
    Fact* batCurrentSetpoint() const { return _batCurrentSetpointFact; }
    Fact* genTemp() const { return _genTempFact; }
    Fact* runtime() const { return _runtimeFact; }
    Fact* timeMaintenance() const { return _timeMaintenanceFact; }
    // Returns a copy, so changes a caller makes do not reach the group. Empty until the first
    // GENERATOR_STATUS.
    QVariantList flagsListGenerator() const { return _flagsListGenerator; }

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

signals:
    void flagsListGeneratorChanged();

private:
    // Takes the raw 64-bit status; emits flagsListGeneratorChanged only after the list is
    // complete.
    void _updateFlags(uint64_t status);

    QVariantList _flagsListGenerator;
    // Holds the low 32 bits as signed; only equality is tested, so the sign has no meaning.
    std::optional<int32_t> _previousStatus; // none before the first message

    Fact* _statusFact = nullptr; // child, as every fact below
    Fact* _genSpeedFact = nullptr;
    Fact* _batteryCurrentFact = nullptr;
    Fact* _loadCurrentFact = nullptr;
    Fact* _powerGeneratedFact = nullptr;
    Fact* _busVoltageFact = nullptr;
    Fact* _rectifierTempFact = nullptr;
    Fact* _batCurrentSetpointFact = nullptr;
    Fact* _genTempFact = nullptr;
    Fact* _runtimeFact = nullptr;
    Fact* _timeMaintenanceFact = nullptr;
};
