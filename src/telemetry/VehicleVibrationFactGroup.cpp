/*
 * Copies VIBRATION messages into three axis levels and three clipping counters. The facts are
 * created in the constructor; handleMessage drops other message ids, writes all six values, and
 * only then marks the group available.
 */
#include "VehicleVibrationFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/vibration.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;

} // namespace

VehicleVibrationFactGroup::VehicleVibrationFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/VibrationFact.json"), parent)
    , _xAxisFact(_createFact(QStringLiteral("xAxis"), FactMetaData::valueTypeDouble))
    , _yAxisFact(_createFact(QStringLiteral("yAxis"), FactMetaData::valueTypeDouble))
    , _zAxisFact(_createFact(QStringLiteral("zAxis"), FactMetaData::valueTypeDouble))
    , _clipCount1Fact(_createFact(QStringLiteral("clipCount1"), FactMetaData::valueTypeUint32))
    , _clipCount2Fact(_createFact(QStringLiteral("clipCount2"), FactMetaData::valueTypeUint32))
    , _clipCount3Fact(_createFact(QStringLiteral("clipCount3"), FactMetaData::valueTypeUint32))
{
    // Only the floating-point axes are set to NaN; the counters are unsigned integers, which have
    // no NaN, and keep the value they were created with.
    for (Fact* const fact : { _xAxisFact, _yAxisFact, _zAxisFact }) {
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
}

void VehicleVibrationFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_VIBRATION) {
        return;
    }
    mavlink_vibration_t vibration {};
    mavlink_decode_vibration(&message, &vibration);
    _xAxisFact->setRawValue(vibration.vibration_x);
    _yAxisFact->setRawValue(vibration.vibration_y);
    _zAxisFact->setRawValue(vibration.vibration_z);
    // The message numbers its counters from 0 and the facts from 1, so clipping_0 goes to
    // clipCount1 and clipping_2 to clipCount3. Values are copied as received, not summed here.
    _clipCount1Fact->setRawValue(vibration.clipping_0);
    _clipCount2Fact->setRawValue(vibration.clipping_1);
    _clipCount3Fact->setRawValue(vibration.clipping_2);
    _setTelemetryAvailable(true);
}
