#include "VehicleGPS2FactGroup.h"

#include "mavlink_wire.h"
#include "msgs/gps2_raw.h"

VehicleGPS2FactGroup::VehicleGPS2FactGroup(QObject* parent)
    : VehicleGPSFactGroup(parent)
{
}

void VehicleGPS2FactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_GPS2_RAW) {
        return;
    }
    mavlink_gps2_raw_t gps {};
    mavlink_decode_gps2_raw(&message, &gps);
    _setFromRawGps(gps.lat, gps.lon, gps.eph, gps.epv, gps.cog, gps.fix_type, gps.satellites_visible);
    // Most vehicles have one receiver; the GPS page shows the second only once it reports.
    _setTelemetryAvailable(true);
}
