/*
 * The local-frame functions geoToNed and nedToGeo are inverse spherical formulas built on one
 * radius, while the grid and geodesic functions hand their work to GeographicLib, so distances
 * from the two can differ slightly. MGRS conversions pass through UTM/UPS in both directions.
 * Exceptions from the grid calls end here as zone 0, an empty text or false. No state is kept
 * between calls.
 */
#include "KVXGeo.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <QtPositioning/QGeoCoordinate>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// In metres. geoToNed multiplies by it and nedToGeo divides by it, so both need the same value for
// a round trip to end where it began.
constexpr double earthRadius = 6378137.0;
constexpr double epsilon = std::numeric_limits<double>::epsilon();

double degreesToRadians(double degrees)
{
    return degrees * M_PI / 180.0;
}

double radiansToDegrees(double radians)
{
    return radians * 180.0 / M_PI;
}

// "4QFJ1234567890" -> "4QFJ 12345 67890": the digits after the last letter are split in halves.
QString formatMgrs(const QString& mgrs)
{
    // Scanning from the end stops at the last letter, so the zone digits in front stay in the
    // prefix. A text of digits only, or an empty one, leaves the index at -1 and is returned
    // unchanged.
    int lastNonDigit = mgrs.length() - 1;
    while (lastNonDigit >= 0 && mgrs.at(lastNonDigit).isDigit()) {
        --lastNonDigit;
    }
    if (lastNonDigit < 0) {
        return mgrs;
    }
    const QString digits = mgrs.mid(lastNonDigit + 1);
    // Rounds up, so an odd count puts the extra digit in the first half: 5 digits split into 3 and
    // 2.
    const int firstHalf = (digits.length() + 1) / 2;
    return mgrs.left(lastNonDigit + 1) + QLatin1Char(' ') + digits.left(firstHalf) + QLatin1Char(' ')
        + digits.mid(firstHalf);
}

// GeographicLib answers a latitude beyond ±90° like a NaN one (invalid zone); that is a refusal here.
bool latitudeOutOfRange(const QGeoCoordinate& coord)
{
    const double lat = coord.latitude();
    return !std::isnan(lat) && std::fabs(lat) > 90.0;
}

} // namespace

void geoToNed(const QGeoCoordinate& coord, const QGeoCoordinate& origin, double& x, double& y, double& z)
{
    if (coord == origin) {
        x = y = z = 0;
        return;
    }

    const double lat = degreesToRadians(coord.latitude());
    const double lon = degreesToRadians(coord.longitude());
    const double refLat = degreesToRadians(origin.latitude());
    const double refLon = degreesToRadians(origin.longitude());

    const double sinLat = std::sin(lat);
    const double cosLat = std::cos(lat);
    const double cosDLon = std::cos(lon - refLon);
    const double sinRefLat = std::sin(refLat);
    const double cosRefLat = std::cos(refLat);

    // Rounding can push the cosine of a tiny central angle just past 1, where arccos has no value.
    const double cosC = std::clamp(sinRefLat * sinLat + cosRefLat * cosLat * cosDLon, -1.0, 1.0);
    const double c = std::acos(cosC);
    // The factor c / sin(c) stretches the projected offset to the true arc length. It tends to 1
    // as c shrinks, but at c = 0 the division would be 0/0, hence the fixed 1.
    const double k = (std::fabs(c) < epsilon) ? 1.0 : (c / std::sin(c));

    // With the origin at 0°, 0° and the coordinate 1° north, c is 0.01745, the bracket is sin(c),
    // and k turns it back into c, so x is about 111319 m and y is 0.
    x = k * (cosRefLat * sinLat - sinRefLat * cosLat * cosDLon) * earthRadius;
    y = k * cosLat * std::sin(lon - refLon) * earthRadius;
    // Down is positive: 10 m above the origin gives -10. If just one of the altitudes is NaN, z is
    // NaN too.
    z = -(coord.altitude() - origin.altitude());
}

void nedToGeo(double x, double y, double z, const QGeoCoordinate& origin, QGeoCoordinate& coord)
{
    const double xr = x / earthRadius;
    const double yr = y / earthRadius;
    const double refLat = degreesToRadians(origin.latitude());
    const double refLon = degreesToRadians(origin.longitude());
    const double sinRefLat = std::sin(refLat);
    const double cosRefLat = std::cos(refLat);
    const double c = std::sqrt(xr * xr + yr * yr);

    double lat = refLat;
    double lon = refLon;
    // c is the distance from the origin as an angle in radians and divides below. At or under
    // epsilon the origin's own latitude and longitude are kept, which avoids 0/0.
    if (c > epsilon) {
        const double sinC = std::sin(c);
        const double cosC = std::cos(c);
        lat = std::asin(cosC * sinRefLat + (xr * sinC * cosRefLat) / c);
        lon = refLon + std::atan2(yr * sinC, c * cosRefLat * cosC - xr * sinRefLat * sinC);
    }

    coord.setLatitude(radiansToDegrees(lat));
    coord.setLongitude(radiansToDegrees(lon));
    coord.setAltitude(origin.altitude() - z);
}

int geoToUtm(const QGeoCoordinate& coord, double& easting, double& northing)
{
    if (latitudeOutOfRange(coord)) {
        return 0;
    }
    try {
        int zone = 0;
        bool northp = false;
        double x = 0;
        double y = 0;
        // Results go into locals first, so a throw leaves the caller's easting and northing as
        // they were. The hemisphere flag is dropped.
        GeographicLib::UTMUPS::Forward(coord.latitude(), coord.longitude(), zone, northp, x, y);
        easting = x;
        northing = y;
        return zone;
    } catch (const std::exception&) {
        return 0;
    }
}

bool utmToGeo(double easting, double northing, int zone, bool southernHemisphere, QGeoCoordinate& coord)
{
    try {
        double lat = 0;
        double lon = 0;
        // GeographicLib's flag means north, hence the negation.
        GeographicLib::UTMUPS::Reverse(zone, !southernHemisphere, easting, northing, lat, lon);
        // GeographicLib answers the invalid zone with NaN instead of an error.
        if (std::isnan(lat) || std::isnan(lon)) {
            return false;
        }
        coord.setLatitude(lat);
        coord.setLongitude(lon);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString geoToMgrs(const QGeoCoordinate& coord)
{
    if (latitudeOutOfRange(coord)) {
        return QString();
    }
    try {
        int zone = 0;
        bool northp = false;
        double x = 0;
        double y = 0;
        GeographicLib::UTMUPS::Forward(coord.latitude(), coord.longitude(), zone, northp, x, y);
        std::string mgrs;
        // The 5 asks for five digits each for easting and northing, which is the 1 m square. The
        // latitude is passed along so that the band letter comes from the original coordinate.
        GeographicLib::MGRS::Forward(zone, northp, x, y, coord.latitude(), 5, mgrs);
        return formatMgrs(QString::fromStdString(mgrs));
    } catch (const std::exception&) {
        return QString();
    }
}

bool mgrsToGeo(const QString& mgrs, QGeoCoordinate& coord)
{
    QString text = mgrs.simplified();
    // simplified() has already turned tabs and line breaks into plain blanks, so removing blanks
    // here clears every kind of white space.
    text.remove(QLatin1Char(' '));
    try {
        int zone = 0;
        bool northp = false;
        double x = 0;
        double y = 0;
        int precision = 0;
        // The final true selects the centre of the square instead of its south-west corner. The
        // precision found is not checked, so coarser references are accepted as well.
        GeographicLib::MGRS::Reverse(text.toStdString(), zone, northp, x, y, precision, true);
        double lat = 0;
        double lon = 0;
        GeographicLib::UTMUPS::Reverse(zone, northp, x, y, lat, lon);
        // "INVALID" parses as the invalid zone with NaN easting and northing rather than an error.
        if (std::isnan(lat) || std::isnan(lon)) {
            return false;
        }
        coord.setLatitude(lat);
        coord.setLongitude(lon);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QGeoCoordinate geodesicDestination(const QGeoCoordinate& from, double distance, double azimuth)
{
    if (!from.isValid()) {
        return QGeoCoordinate();
    }
    double latitude = 0;
    double longitude = 0;
    GeographicLib::Geodesic::WGS84().Direct(from.latitude(), from.longitude(), azimuth, distance, latitude, longitude);
    QGeoCoordinate destination(latitude, longitude);
    // Setting the altitude only when there is one keeps the destination of a two-dimensional
    // coordinate two-dimensional.
    if (!std::isnan(from.altitude())) {
        destination.setAltitude(from.altitude());
    }
    return destination;
}
