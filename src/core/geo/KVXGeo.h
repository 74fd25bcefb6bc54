#pragma once

// Conversions between geographic coordinates (WGS84 degrees, altitude in metres) and grid
// references (UTM/UPS, MGRS) or a local north-east-down frame around an origin. Grid work is done
// by GeographicLib; the local frame is an azimuthal equidistant projection on a sphere.

#include <QtCore/QString>

class QGeoCoordinate;

// Local frame: x north, y east, z down, in metres from the origin.
void geoToNed(const QGeoCoordinate& coord, const QGeoCoordinate& origin, double& x, double& y, double& z);
void nedToGeo(double x, double y, double z, const QGeoCoordinate& origin, QGeoCoordinate& coord);

// The standard UTM zone of the coordinate (0 for UPS beyond the UTM latitudes) with easting and
// northing in metres; the hemisphere follows from the latitude's sign. A coordinate GeographicLib
// refuses gives zone 0 and leaves the outputs untouched (callers that must tell this from UPS start
// the outputs at NaN); a NaN latitude or longitude gives GeographicLib's invalid zone −4 and NaN.
int geoToUtm(const QGeoCoordinate& coord, double& easting, double& northing);

// Latitude and longitude from UTM/UPS; the coordinate's altitude is left alone. False, and the
// coordinate untouched, for an invalid zone or a position outside it.
bool utmToGeo(double easting, double northing, int zone, bool southernHemisphere, QGeoCoordinate& coord);

// The MGRS reference at 1 m precision, written "4QFJ 12345 67890"; empty when the coordinate is
// refused (latitude beyond ±90°).
QString geoToMgrs(const QGeoCoordinate& coord);

// Parses an MGRS reference with or without blanks; the result is the centre of the referenced
// square. False, and the coordinate untouched, for a text that is no valid reference.
bool mgrsToGeo(const QString& mgrs, QGeoCoordinate& coord);

// The point at the distance (metres) and azimuth (degrees from north) from the coordinate along the
// WGS84 geodesic; the coordinate's altitude is kept. Invalid for an invalid coordinate.
QGeoCoordinate geodesicDestination(const QGeoCoordinate& from, double distance, double azimuth);
