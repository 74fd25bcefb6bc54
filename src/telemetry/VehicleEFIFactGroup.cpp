/*
 * Copies the fields of EFI_STATUS into facts, one for one. The constructor creates the facts and
 * blanks them to NaN, and handleMessage() overwrites the whole set from one message, so the values
 * shown belong together. Only the health is checked on the way; the other fields go in as
 * received, without scaling or range tests. Messages of several ECUs would land in the same facts.
 */
#include "VehicleEFIFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/efi_status.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;
// Sent in place of a health when there is none to report. It fits an int8, so the range check
// alone would let it through as a real value.
constexpr uint8_t healthNotProvided = 127;
// A larger uint8 would turn negative when narrowed to an int8: 200 would come out as -56.
constexpr uint8_t healthHighest = 127; // the fact is an int8

} // namespace

VehicleEFIFactGroup::VehicleEFIFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/EFIFact.json"), parent)
    , _healthFact(_createFact(QStringLiteral("health"), FactMetaData::valueTypeInt8))
    , _ecuIndexFact(_createFact(QStringLiteral("ecuIndex"), FactMetaData::valueTypeFloat))
    , _rpmFact(_createFact(QStringLiteral("rpm"), FactMetaData::valueTypeFloat))
    , _fuelConsumedFact(_createFact(QStringLiteral("fuelConsumed"), FactMetaData::valueTypeFloat))
    , _fuelFlowFact(_createFact(QStringLiteral("fuelFlow"), FactMetaData::valueTypeFloat))
    , _engineLoadFact(_createFact(QStringLiteral("engineLoad"), FactMetaData::valueTypeFloat))
    , _throttlePosFact(_createFact(QStringLiteral("throttlePos"), FactMetaData::valueTypeFloat))
    , _sparkTimeFact(_createFact(QStringLiteral("sparkTime"), FactMetaData::valueTypeFloat))
    , _baroPressFact(_createFact(QStringLiteral("baroPress"), FactMetaData::valueTypeFloat))
    , _intakePressFact(_createFact(QStringLiteral("intakePress"), FactMetaData::valueTypeFloat))
    , _intakeTempFact(_createFact(QStringLiteral("intakeTemp"), FactMetaData::valueTypeFloat))
    , _cylinderTempFact(_createFact(QStringLiteral("cylinderTemp"), FactMetaData::valueTypeFloat))
    , _ignTimeFact(_createFact(QStringLiteral("ignTime"), FactMetaData::valueTypeFloat))
    , _injTimeFact(_createFact(QStringLiteral("injTime"), FactMetaData::valueTypeFloat))
    , _exGasTempFact(_createFact(QStringLiteral("exGasTemp"), FactMetaData::valueTypeFloat))
    , _throttleOutFact(_createFact(QStringLiteral("throttleOut"), FactMetaData::valueTypeFloat))
    , _ptCompFact(_createFact(QStringLiteral("ptComp"), FactMetaData::valueTypeFloat))
    , _ignVoltageFact(_createFact(QStringLiteral("ignVoltage"), FactMetaData::valueTypeFloat))
{
    // Until the first message the values read as unknown. A start value of 0 would pass for a
    // measurement, as an rpm of 0 is what a stopped engine reports.
    for (Fact* const fact : { _healthFact, _ecuIndexFact, _rpmFact, _fuelConsumedFact, _fuelFlowFact, _engineLoadFact,
             _throttlePosFact, _sparkTimeFact, _baroPressFact, _intakePressFact, _intakeTempFact, _cylinderTempFact,
             _ignTimeFact, _injTimeFact, _exGasTempFact, _throttleOutFact, _ptCompFact, _ignVoltageFact }) {
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
}

void VehicleEFIFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_EFI_STATUS) {
        return;
    }
    // Zero-initialised, so a field the decoder doesn't write reads 0 instead of an indeterminate
    // value.
    mavlink_efi_status_t status {};
    mavlink_decode_efi_status(&message, &status);
    // A health of 126 is stored as it is, 127 becomes NaN because it means not provided, and 128
    // to 255 become NaN because the fact can't hold them.
    TelemetryValues::setValueOrNaN(
        _healthFact, int(status.health), status.health == healthNotProvided || status.health > healthHighest);
    // Tells which ECU the rest of the set came from, since the facts are not kept apart by ECU.
    _ecuIndexFact->setRawValue(status.ecu_index);
    _rpmFact->setRawValue(status.rpm);
    _fuelConsumedFact->setRawValue(status.fuel_consumed);
    _fuelFlowFact->setRawValue(status.fuel_flow);
    _engineLoadFact->setRawValue(status.engine_load);
    _throttlePosFact->setRawValue(status.throttle_position);
    _sparkTimeFact->setRawValue(status.spark_dwell_time);
    _baroPressFact->setRawValue(status.barometric_pressure);
    _intakePressFact->setRawValue(status.intake_manifold_pressure);
    _intakeTempFact->setRawValue(status.intake_manifold_temperature);
    _cylinderTempFact->setRawValue(status.cylinder_head_temperature);
    _ignTimeFact->setRawValue(status.ignition_timing);
    _injTimeFact->setRawValue(status.injection_time);
    _exGasTempFact->setRawValue(status.exhaust_gas_temperature);
    _throttleOutFact->setRawValue(status.throttle_out);
    _ptCompFact->setRawValue(status.pt_compensation);
    // A sender that doesn't fill this extension field gives 0 here, which replaces the NaN from
    // the constructor; a 0 can therefore also mean not reported.
    _ignVoltageFact->setRawValue(status.ignition_voltage);
}
