/*
 * Turns DISTANCE_SENSOR messages into facts in metres. The constructor creates the facts and
 * blanks them to NaN; handleMessage() then decodes a matching message, picks the fact of its
 * orientation for the distance and writes the range to two facts that all sensors share. A
 * direction keeps its last distance until a message with the same orientation arrives, as nothing
 * here sets it back to NaN.
 */
#include "VehicleDistanceSensorFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/distance_sensor.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;

} // namespace

VehicleDistanceSensorFactGroup::VehicleDistanceSensorFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/DistanceSensorFact.json"), parent)
    , _rotationNoneFact(_createFact(QStringLiteral("rotationNone"), FactMetaData::valueTypeDouble))
    , _rotationYaw45Fact(_createFact(QStringLiteral("rotationYaw45"), FactMetaData::valueTypeDouble))
    , _rotationYaw90Fact(_createFact(QStringLiteral("rotationYaw90"), FactMetaData::valueTypeDouble))
    , _rotationYaw135Fact(_createFact(QStringLiteral("rotationYaw135"), FactMetaData::valueTypeDouble))
    , _rotationYaw180Fact(_createFact(QStringLiteral("rotationYaw180"), FactMetaData::valueTypeDouble))
    , _rotationYaw225Fact(_createFact(QStringLiteral("rotationYaw225"), FactMetaData::valueTypeDouble))
    , _rotationYaw270Fact(_createFact(QStringLiteral("rotationYaw270"), FactMetaData::valueTypeDouble))
    , _rotationYaw315Fact(_createFact(QStringLiteral("rotationYaw315"), FactMetaData::valueTypeDouble))
    , _rotationPitch90Fact(_createFact(QStringLiteral("rotationPitch90"), FactMetaData::valueTypeDouble))
    , _rotationPitch270Fact(_createFact(QStringLiteral("rotationPitch270"), FactMetaData::valueTypeDouble))
    , _minDistanceFact(_createFact(QStringLiteral("minDistance"), FactMetaData::valueTypeDouble))
    , _maxDistanceFact(_createFact(QStringLiteral("maxDistance"), FactMetaData::valueTypeDouble))
{
    for (Fact* const fact : { _rotationNoneFact, _rotationYaw45Fact, _rotationYaw90Fact, _rotationYaw135Fact,
             _rotationYaw180Fact, _rotationYaw225Fact, _rotationYaw270Fact, _rotationYaw315Fact, _rotationPitch90Fact,
             _rotationPitch270Fact, _minDistanceFact, _maxDistanceFact }) {
        // NaN marks a direction that no sensor has reported. A 0 would read as an obstacle right
        // at the sensor. With a single sensor of orientation 25, the other nine directions stay
        // NaN.
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
}

void VehicleDistanceSensorFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_DISTANCE_SENSOR) {
        return;
    }
    mavlink_distance_sensor_t sensor {};
    mavlink_decode_distance_sensor(&message, &sensor);
    // MAV_SENSOR_ORIENTATION values.
    const std::pair<uint8_t, Fact*> orientations[]
        = { { 0, _rotationNoneFact }, { 1, _rotationYaw45Fact }, { 2, _rotationYaw90Fact }, { 3, _rotationYaw135Fact },
              { 4, _rotationYaw180Fact }, { 5, _rotationYaw225Fact }, { 6, _rotationYaw270Fact },
              { 7, _rotationYaw315Fact }, { 24, _rotationPitch90Fact }, { 25, _rotationPitch270Fact } };
    // At most one entry matches. An orientation missing from the table, such as 8, changes no
    // direction fact, yet the range below is still taken and the group still becomes available.
    for (const auto& [orientation, fact] : orientations) {
        if (orientation == sensor.orientation) {
            // The message carries whole centimetres. Dividing by 100.0 instead of 100 keeps the
            // fraction: 257 becomes 2.57 m, not 2.
            fact->setRawValue(sensor.current_distance / 100.0);
            break;
        }
    }
    _minDistanceFact->setRawValue(sensor.min_distance / 100.0);
    _maxDistanceFact->setRawValue(sensor.max_distance / 100.0);
    _setTelemetryAvailable(true);
}
