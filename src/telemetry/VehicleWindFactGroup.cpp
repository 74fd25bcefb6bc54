/*
 * Turns three kinds of wind message into the same three facts, so a reader sees one set of values
 * whichever message the vehicle sends. The constructor creates the facts and gives them their
 * starting value; handleMessage then decodes a matching message, converts it, writes the facts and
 * marks the group as available. Other messages return early and change nothing.
 */
#include "VehicleWindFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/high_latency2.h"
#include "msgs/wind.h"
#include "msgs/wind_cov.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;
// Degrees per radian, 180 / pi, for the radians std::atan2 returns.
constexpr float radToDeg = 57.29578f;

} // namespace

VehicleWindFactGroup::VehicleWindFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/WindFact.json"), parent)
    , _directionFact(_createFact(QStringLiteral("direction"), FactMetaData::valueTypeDouble))
    , _speedFact(_createFact(QStringLiteral("speed"), FactMetaData::valueTypeDouble))
    , _verticalSpeedFact(_createFact(QStringLiteral("verticalSpeed"), FactMetaData::valueTypeDouble))
{
    for (Fact* const fact : { _directionFact, _speedFact, _verticalSpeedFact }) {
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
}

void VehicleWindFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_WIND: {
        mavlink_wind_t wind {};
        mavlink_decode_wind(&message, &wind);
        // A negative direction is moved up by one turn: -90 becomes 270.
        _directionFact->setRawValue(wind.direction < 0 ? wind.direction + 360.0f : wind.direction);
        _speedFact->setRawValue(wind.speed);
        _verticalSpeedFact->setRawValue(wind.speed_z);
        break;
    }
    case MAVLINK_MSG_ID_WIND_COV: {
        mavlink_wind_cov_t wind {};
        mavlink_decode_wind_cov(&message, &wind);
        // After scaling, atan2 gives -180 to 180 degrees: wind_x 0 with wind_y -5 gives -90, which
        // is stored as 270.
        const float direction = std::atan2(wind.wind_y, wind.wind_x) * radToDeg;
        _directionFact->setRawValue(direction < 0 ? direction + 360.0f : direction);
        _speedFact->setRawValue(std::sqrt(wind.wind_x * wind.wind_x + wind.wind_y * wind.wind_y));
        _verticalSpeedFact->setRawValue(0);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY2: {
        mavlink_high_latency2_t highLatency {};
        mavlink_decode_high_latency2(&message, &highLatency);
        // MAVLink packs both values into one byte each, the heading in steps of 2 degrees and the
        // speed in fifths of a m/s: 135 gives 270 degrees, 37 gives 7.4 m/s. The vertical speed
        // fact is not written here and keeps its last value.
        _directionFact->setRawValue(highLatency.wind_heading * 2.0);
        _speedFact->setRawValue(highLatency.windspeed / 5.0);
        break;
    }
    default:
        return;
    }
    _setTelemetryAvailable(true);
}
