/*
 * Turns two geographic coordinates into a local offset in three steps: both become earth-centred
 * Cartesian points on the WGS-84 ellipsoid, the points are subtracted, and the difference is
 * rotated into the east, north and up axes at the reference.
 */
#include "Viewer3DUtils.h"

#include <QtPositioning/QGeoCoordinate>

#include <cmath>

namespace {

constexpr double degreesToRadians = 0.01745329238474369;
constexpr double semiMajorAxis = 6378137.0;
constexpr double eccentricitySquared = 0.0066943799901975545;
// Equals 1 - eccentricitySquared; the two constants must be changed together.
constexpr double oneMinusEccentricitySquared = 0.9933056200098025;

struct Ecef {
    double x;
    double y;
    double z;
};

// An altitude that is not a number counts as 0: the frame only needs the surface position.
double altitudeOf(const QGeoCoordinate& coordinate)
{
    const double altitude = coordinate.altitude();
    return std::isnan(altitude) ? 0.0 : altitude;
}

// Takes radians. n is the ellipsoid's radius of curvature in the east-west direction: 6378137 m at
// the equator, about 6399594 m at the poles, where the factor in z brings it down to the polar
// radius of about 6356752 m.
Ecef toEcef(double latitude, double longitude, double altitude)
{
    const double sinLat = std::sin(latitude);
    const double cosLat = std::cos(latitude);
    const double n = semiMajorAxis / std::sqrt(1.0 - eccentricitySquared * sinLat * sinLat);
    return { (altitude + n) * cosLat * std::cos(longitude), (altitude + n) * cosLat * std::sin(longitude),
        (altitude + n * oneMinusEccentricitySquared) * sinLat };
}

} // namespace

QVector3D convertGpsToEnu(const QGeoCoordinate& point, const QGeoCoordinate& reference)
{
    const double pointLat = point.latitude() * degreesToRadians;
    const double pointLon = point.longitude() * degreesToRadians;
    const double refLat = reference.latitude() * degreesToRadians;
    const double refLon = reference.longitude() * degreesToRadians;
    const Ecef p = toEcef(pointLat, pointLon, altitudeOf(point));
    const Ecef r = toEcef(refLat, refLon, altitudeOf(reference));
    // Subtracted in double: at some 6 million metres from the earth's centre a float has steps of
    // half a metre.
    const double dx = p.x - r.x;
    const double dy = p.y - r.y;
    const double dz = p.z - r.z;
    const double sinRefLat = std::sin(refLat);
    const double cosRefLat = std::cos(refLat);
    const double sinRefLon = std::sin(refLon);
    const double cosRefLon = std::cos(refLon);
    // Projects the difference onto the reference's axes. For a reference at latitude 0, longitude
    // 0 this leaves east = dy, north = dz and up = dx.
    const double east = -sinRefLon * dx + cosRefLon * dy;
    const double north = -sinRefLat * cosRefLon * dx - sinRefLat * sinRefLon * dy + cosRefLat * dz;
    const double up = cosRefLat * cosRefLon * dx + cosRefLat * sinRefLon * dy + sinRefLat * dz;
    return QVector3D(float(east), float(north), float(up));
}
