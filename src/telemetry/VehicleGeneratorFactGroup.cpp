/*
 * Copies each GENERATOR_STATUS message into the group's facts and unpacks its status bits into a
 * list. The constructor creates the facts and marks them as having no value; from then on
 * handleMessage is what fills them. It ignores other message ids, swaps "not provided" markers for
 * the no-value state, and passes the status word to _updateFlags, which rebuilds the list and
 * signals only when its low 32 bits differ from the previous message.
 */
#include "VehicleGeneratorFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/generator_status.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;
constexpr int flagBits = 23; // MAV_GENERATOR_STATUS_FLAG bits 0 … 22
// Each marker below is the largest value its field's type can hold, so it must be compared with a
// field of that same width and signedness.
constexpr uint16_t speedNotProvided = 65535;
constexpr int16_t temperatureNotProvided = 32767;
constexpr uint32_t runtimeNotProvided = 4294967295u;
constexpr int32_t maintenanceNotProvided = 2147483647;

} // namespace

VehicleGeneratorFactGroup::VehicleGeneratorFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/GeneratorFact.json"), parent)
    , _statusFact(_createFact(QStringLiteral("status"), FactMetaData::valueTypeUint64))
    , _genSpeedFact(_createFact(QStringLiteral("genSpeed"), FactMetaData::valueTypeUint16))
    , _batteryCurrentFact(_createFact(QStringLiteral("batteryCurrent"), FactMetaData::valueTypeFloat))
    , _loadCurrentFact(_createFact(QStringLiteral("loadCurrent"), FactMetaData::valueTypeFloat))
    , _powerGeneratedFact(_createFact(QStringLiteral("powerGenerated"), FactMetaData::valueTypeFloat))
    , _busVoltageFact(_createFact(QStringLiteral("busVoltage"), FactMetaData::valueTypeFloat))
    , _rectifierTempFact(_createFact(QStringLiteral("rectifierTemp"), FactMetaData::valueTypeInt16))
    , _batCurrentSetpointFact(_createFact(QStringLiteral("batCurrentSetpoint"), FactMetaData::valueTypeFloat))
    , _genTempFact(_createFact(QStringLiteral("genTemp"), FactMetaData::valueTypeInt16))
    , _runtimeFact(_createFact(QStringLiteral("runtime"), FactMetaData::valueTypeUint32))
    , _timeMaintenanceFact(_createFact(QStringLiteral("timeMaintenance"), FactMetaData::valueTypeInt32))
{
    // The third argument, true, forces the no-value state, so the empty QVariant is never shown as
    // a reading before the first message.
    for (Fact* const fact :
        { _statusFact, _genSpeedFact, _batteryCurrentFact, _loadCurrentFact, _powerGeneratedFact, _busVoltageFact,
            _rectifierTempFact, _batCurrentSetpointFact, _genTempFact, _runtimeFact, _timeMaintenanceFact }) {
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
}

void VehicleGeneratorFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_GENERATOR_STATUS) {
        return;
    }
    mavlink_generator_status_t status {};
    mavlink_decode_generator_status(&message, &status);
    _statusFact->setRawValue(quint64(status.status));
    // Runs before the facts below are set, so a slot called directly by flagsListGeneratorChanged
    // sees the new status but still the previous speed, currents and temperatures.
    _updateFlags(status.status);
    TelemetryValues::setValueOrNaN(_genSpeedFact, status.generator_speed, status.generator_speed == speedNotProvided);
    // The float fields have no integer marker to test, so they are handed on as received.
    _batteryCurrentFact->setRawValue(status.battery_current);
    _loadCurrentFact->setRawValue(status.load_current);
    _powerGeneratedFact->setRawValue(status.power_generated);
    _busVoltageFact->setRawValue(status.bus_voltage);
    TelemetryValues::setValueOrNaN(
        _rectifierTempFact, status.rectifier_temperature, status.rectifier_temperature == temperatureNotProvided);
    _batCurrentSetpointFact->setRawValue(status.bat_current_setpoint);
    TelemetryValues::setValueOrNaN(
        _genTempFact, status.generator_temperature, status.generator_temperature == temperatureNotProvided);
    TelemetryValues::setValueOrNaN(_runtimeFact, status.runtime, status.runtime == runtimeNotProvided);
    TelemetryValues::setValueOrNaN(
        _timeMaintenanceFact, status.time_until_maintenance, status.time_until_maintenance == maintenanceNotProvided);
}

void VehicleGeneratorFactGroup::_updateFlags(uint64_t status)
{
    // Keeps the low 32 bits, which cover every listed flag; a change in the upper half alone does
    // not count as a change.
    const auto bits = int32_t(uint32_t(status));
    // An empty optional equals no number, so a first status of 0 still gets through and yields a
    // list of 23 zeros.
    if (_previousStatus == bits) {
        return;
    }
    _previousStatus = bits;
    _flagsListGenerator.clear();
    for (int bit = 0; bit < flagBits; ++bit) {
        // The list index is the bit number: status 5 (binary 101) gives 1, 0, 1 and then twenty
        // zeros. Shifting as unsigned avoids sign extension.
        _flagsListGenerator.append((uint32_t(bits) >> bit) & 1u ? 1 : 0);
    }
    emit flagsListGeneratorChanged();
}
