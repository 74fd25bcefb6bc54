/*
 * Turns HYGROMETER_SENSOR messages into temperature, humidity and id facts; other message ids
 * leave the facts untouched.
 */
#include "VehicleHygrometerFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/hygrometer_sensor.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;

} // namespace

VehicleHygrometerFactGroup::VehicleHygrometerFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/HygrometerFact.json"), parent)
    , _temperatureFact(_createFact(QStringLiteral("temperature"), FactMetaData::valueTypeDouble))
    , _humidityFact(_createFact(QStringLiteral("humidity"), FactMetaData::valueTypeDouble))
    , _hygrometeridFact(_createFact(QStringLiteral("hygrometerid"), FactMetaData::valueTypeUint16))
{
    // The id is left out: it is an unsigned integer, not a measurement, and has no NaN of its own.
    for (Fact* const fact : { _temperatureFact, _humidityFact }) {
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
}

void VehicleHygrometerFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_HYGROMETER_SENSOR) {
        return;
    }
    mavlink_hygrometer_sensor_t sensor {};
    mavlink_decode_hygrometer_sensor(&message, &sensor);
    // Both readings arrive in hundredths, and the floating-point divisors keep the fraction: 2350
    // becomes 23.5 °C, and 4550 below becomes 45.5 %.
    _temperatureFact->setRawValue(sensor.temperature / 100.0f);
    _humidityFact->setRawValue(sensor.humidity / 100.0);
    _hygrometeridFact->setRawValue(sensor.id);
}
