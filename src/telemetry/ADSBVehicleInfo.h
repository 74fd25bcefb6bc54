#pragma once

// One ADS-B traffic report as either source (the vehicle's ADSB_VEHICLE, the SBS-1 feed) hands it
// to the traffic manager. A field counts only when its bit of validFields is set.

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtPositioning/QGeoCoordinate>

#include <cstdint>

namespace ADSB {

enum AvailableInfoTypes : uint32_t {
    CallsignAvailable = 1,
    LocationAvailable = 2,
    AltitudeAvailable = 4,
    HeadingAvailable = 8,
    AlertAvailable = 16,
};

struct VehicleInfo_t {
    uint32_t icaoAddress = 0; // the key of a target
    QString callsign;
    QGeoCoordinate coordinate;
    double altitude = 0; // metres
    double heading = 0; // degrees
    bool alert = false;
    uint32_t validFields = 0; // AvailableInfoTypes
};

} // namespace ADSB

Q_DECLARE_METATYPE(ADSB::VehicleInfo_t)
