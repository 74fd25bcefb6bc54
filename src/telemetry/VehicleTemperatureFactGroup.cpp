/*
 * Gathers temperatures from five message types into three facts. Each SCALED_PRESSURE variant has
 * a fact of its own, while both high-latency messages write the first one, so on a link that
 * carries several of these the latest arrival wins. A handled message ends by marking the group
 * available.
 */
#include "VehicleTemperatureFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/high_latency.h"
#include "msgs/high_latency2.h"
#include "msgs/scaled_pressure.h"
#include "msgs/scaled_pressure2.h"
#include "msgs/scaled_pressure3.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;

} // namespace

VehicleTemperatureFactGroup::VehicleTemperatureFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/TemperatureFact.json"), parent)
    , _temperature1Fact(_createFact(QStringLiteral("temperature1"), FactMetaData::valueTypeDouble))
    , _temperature2Fact(_createFact(QStringLiteral("temperature2"), FactMetaData::valueTypeDouble))
    , _temperature3Fact(_createFact(QStringLiteral("temperature3"), FactMetaData::valueTypeDouble))
{
    // Sensors that never report stay without a value, so a missing second or third sensor is not
    // shown as 0 °C.
    for (Fact* const fact : { _temperature1Fact, _temperature2Fact, _temperature3Fact }) {
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
}

void VehicleTemperatureFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_SCALED_PRESSURE: {
        mavlink_scaled_pressure_t pressure {};
        mavlink_decode_scaled_pressure(&message, &pressure);
        // The field is an integer in hundredths of a degree; dividing by 100.0 turns 2350 into
        // 23.5, where an integer divisor would cut it to 23.
        _temperature1Fact->setRawValue(pressure.temperature / 100.0);
        break;
    }
    case MAVLINK_MSG_ID_SCALED_PRESSURE2: {
        mavlink_scaled_pressure2_t pressure {};
        mavlink_decode_scaled_pressure2(&message, &pressure);
        _temperature2Fact->setRawValue(pressure.temperature / 100.0);
        break;
    }
    case MAVLINK_MSG_ID_SCALED_PRESSURE3: {
        mavlink_scaled_pressure3_t pressure {};
        mavlink_decode_scaled_pressure3(&message, &pressure);
        _temperature3Fact->setRawValue(pressure.temperature / 100.0);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY: {
        mavlink_high_latency_t highLatency {};
        mavlink_decode_high_latency(&message, &highLatency);
        // High-latency messages carry whole degrees, so there is no division here: 23 stays 23.
        // The cast gives the fact a double like the other branches do.
        _temperature1Fact->setRawValue(double(highLatency.temperature_air));
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY2: {
        mavlink_high_latency2_t highLatency {};
        mavlink_decode_high_latency2(&message, &highLatency);
        _temperature1Fact->setRawValue(double(highLatency.temperature_air));
        break;
    }
    default:
        // Returns instead of breaking, so an unrelated message does not mark the group as
        // available.
        return;
    }
    _setTelemetryAvailable(true);
}
