/*
 * Decodes GPS reports into position, accuracy, course, fix and satellite facts. Three message
 * types lead here, and all of them write the position through _setPosition, which also derives the
 * MGRS text. Raw reports go through _setFromRawGps, which the second receiver's subclass calls as
 * well, so both receivers follow the same scaling and unknown-value rules. The high-latency
 * messages update only some of the facts and leave the others at their last value.
 */
#include "VehicleGPSFactGroup.h"

#include "Fact.h"
#include "KVXGeo.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/gps_raw_int.h"
#include "msgs/high_latency.h"
#include "msgs/high_latency2.h"

#include <QtPositioning/QGeoCoordinate>

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;
// Marker values are compared before scaling; otherwise an unknown dilution would show as a
// plausible-looking 655.35, or 25.5 from a high-latency message.
constexpr uint16_t unknownUint16 = 65535;
constexpr uint8_t unknownSatellites = 255;
constexpr uint8_t unknownHighLatencyDop = 255;

} // namespace

VehicleGPSFactGroup::VehicleGPSFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/GPSFact.json"), parent)
    , _latFact(_createFact(QStringLiteral("lat"), FactMetaData::valueTypeDouble))
    , _lonFact(_createFact(QStringLiteral("lon"), FactMetaData::valueTypeDouble))
    , _mgrsFact(_createFact(QStringLiteral("mgrs"), FactMetaData::valueTypeString))
    , _hdopFact(_createFact(QStringLiteral("hdop"), FactMetaData::valueTypeDouble))
    , _vdopFact(_createFact(QStringLiteral("vdop"), FactMetaData::valueTypeDouble))
    , _courseOverGroundFact(_createFact(QStringLiteral("courseOverGround"), FactMetaData::valueTypeDouble))
    , _lockFact(_createFact(QStringLiteral("lock"), FactMetaData::valueTypeUint32))
    , _countFact(_createFact(QStringLiteral("count"), FactMetaData::valueTypeUint32))
{
    // Nothing is known before the first report. The two uint32 facts are left out because an
    // integer cannot hold NaN, and the MGRS text is emptied separately below.
    for (Fact* const fact : { _latFact, _lonFact, _hdopFact, _vdopFact, _courseOverGroundFact }) {
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
    _mgrsFact->setRawValue(QString());
}

void VehicleGPSFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_GPS_RAW_INT: {
        mavlink_gps_raw_int_t gps {};
        mavlink_decode_gps_raw_int(&message, &gps);
        _setFromRawGps(gps.lat, gps.lon, gps.eph, gps.epv, gps.cog, gps.fix_type, gps.satellites_visible);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY: {
        mavlink_high_latency_t highLatency {};
        mavlink_decode_high_latency(&message, &highLatency);
        // Dilutions, course and fix type are not written in this case, so they keep what an
        // earlier message set.
        _setPosition(highLatency.latitude, highLatency.longitude);
        _countFact->setRawValue(0);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY2: {
        mavlink_high_latency2_t highLatency {};
        mavlink_decode_high_latency2(&message, &highLatency);
        _setPosition(highLatency.latitude, highLatency.longitude);
        _countFact->setRawValue(0);
        // Dilutions come in tenths here, not in hundredths as in the raw reports: 12 is 1.2.
        // Course and fix type stay as they were.
        _hdopFact->setRawValue(highLatency.eph == unknownHighLatencyDop ? std::nan("") : highLatency.eph / 10.0);
        _vdopFact->setRawValue(highLatency.epv == unknownHighLatencyDop ? std::nan("") : highLatency.epv / 10.0);
        break;
    }
    default:
        break;
    }
}

void VehicleGPSFactGroup::_setPosition(int32_t lat, int32_t lon)
{
    // Written for every report, also without a fix at (0, 0).
    const double latitude = lat * 1e-7;
    // Positions arrive as integers in units of 1e-7 degrees: 473977420 is 47.397742°. The
    // arithmetic must stay in double, since a float would lose the last digits.
    const double longitude = lon * 1e-7;
    _latFact->setRawValue(latitude);
    _lonFact->setRawValue(longitude);
    // Built from the same scaled pair, so the text matches the two numbers.
    _mgrsFact->setRawValue(geoToMgrs(QGeoCoordinate(latitude, longitude)));
}

void VehicleGPSFactGroup::_setFromRawGps(
    int32_t lat, int32_t lon, uint16_t eph, uint16_t epv, uint16_t cog, uint8_t fixType, uint8_t satellitesVisible)
{
    _setPosition(lat, lon);
    // The count has no NaN to show, so unknown becomes 0 and looks the same as a receiver that
    // sees no satellites.
    _countFact->setRawValue(satellitesVisible == unknownSatellites ? 0 : satellitesVisible);
    // Dilutions and course are sent in hundredths: an eph of 121 is 1.21, a cog of 27050 is
    // 270.5°.
    _hdopFact->setRawValue(eph == unknownUint16 ? std::nan("") : eph / 100.0);
    _vdopFact->setRawValue(epv == unknownUint16 ? std::nan("") : epv / 100.0);
    _courseOverGroundFact->setRawValue(cog == unknownUint16 ? std::nan("") : cog / 100.0);
    // Stored as MAVLink's fix type number, where 3 is a 3D fix.
    _lockFact->setRawValue(fixType);
}
