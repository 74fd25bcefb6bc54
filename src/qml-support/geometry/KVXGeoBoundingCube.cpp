/*
 * Derives validity, centre, size and an outline from two corner coordinates that callers may
 * change directly. Nothing is cached: each result is worked out from the current corners, and
 * every measuring method first asks isValid(), returning zero or an empty value for a cube that
 * fails.
 */
#include "KVXGeoBoundingCube.h"

#include <cmath>

KVXGeoBoundingCube::KVXGeoBoundingCube(QObject* parent)
    : QObject(parent)
{
    // A default-built cube is thus empty and not valid until its corners are widened.
    reset();
}

KVXGeoBoundingCube::KVXGeoBoundingCube(
    const QGeoCoordinate& northWest, const QGeoCoordinate& southEast, QObject* parent)
    : QObject(parent)
    , pointNW(northWest)
    , pointSE(southEast)
{
}

KVXGeoBoundingCube::KVXGeoBoundingCube(const KVXGeoBoundingCube& other)
    : QObject(nullptr)
    , pointNW(other.pointNW)
    , pointSE(other.pointSE)
{
}

const KVXGeoBoundingCube& KVXGeoBoundingCube::operator=(const KVXGeoBoundingCube& other)
{
    // Only the corners are taken over; parent and connections of the target stay as they are.
    pointNW = other.pointNW;
    pointSE = other.pointSE;
    return *this;
}

bool KVXGeoBoundingCube::operator==(const KVXGeoBoundingCube& other) const
{
    return pointNW == other.pointNW && pointSE == other.pointSE;
}

void KVXGeoBoundingCube::reset()
{
    // Inverted extremes, so the first widened point sets every bound.
    pointNW = QGeoCoordinate(MaxSouth, MaxEast, MaxAlt);
    pointSE = QGeoCoordinate(MaxNorth, MaxWest, MinAlt);
}

bool KVXGeoBoundingCube::isValid() const
{
    if (!pointNW.isValid() || !pointSE.isValid()) {
        return false;
    }
    // The starting extremes are legal coordinates and pass the check above, so bounds still at
    // them are caught here. One such bound is enough to make the cube not valid.
    if (pointNW.latitude() == MaxSouth || pointSE.latitude() == MaxNorth || pointNW.longitude() == MaxEast
        || pointSE.longitude() == MaxWest) {
        return false;
    }
    // Written so that a NaN altitude fails.
    return pointNW.altitude() < MaxAlt && pointSE.altitude() > MinAlt;
}

QGeoCoordinate KVXGeoBoundingCube::center() const
{
    if (!isValid()) {
        return QGeoCoordinate();
    }
    // Shifts to a range from 0 upwards, averages, and shifts back: latitudes 10 and 30 become 100
    // and 120, whose mean 110 gives 20.
    const double latitude = ((pointSE.latitude() + 90.0) + (pointNW.latitude() + 90.0)) * 0.5 - 90.0;
    const double longitude = ((pointSE.longitude() + 180.0) + (pointNW.longitude() + 180.0)) * 0.5 - 180.0;
    const double altitude = (pointNW.altitude() + pointSE.altitude()) * 0.5;
    return QGeoCoordinate(latitude, longitude, altitude);
}

double KVXGeoBoundingCube::width() const
{
    if (!isValid()) {
        return 0.0;
    }
    // Both points share the northern latitude, so this is the east-west extent there. distanceTo
    // ignores altitude, so the missing one does no harm.
    return pointNW.distanceTo(QGeoCoordinate(pointNW.latitude(), pointSE.longitude()));
}

double KVXGeoBoundingCube::height() const
{
    if (!isValid()) {
        return 0.0;
    }
    return pointNW.distanceTo(QGeoCoordinate(pointSE.latitude(), pointNW.longitude()));
}

double KVXGeoBoundingCube::area() const
{
    if (!isValid()) {
        return 0.0;
    }
    // Metres become kilometres before multiplying: 2000 m by 500 m gives 2 * 0.5 = 1.
    return (width() / 1000.0) * (height() / 1000.0);
}

double KVXGeoBoundingCube::radius() const
{
    if (!isValid()) {
        return 0.0;
    }
    return pointNW.distanceTo(pointSE) / 2.0;
}

QList<QGeoCoordinate> KVXGeoBoundingCube::polygon2D(double clipTo) const
{
    if (!isValid()) {
        return {};
    }
    QGeoCoordinate northWest = pointNW;
    QGeoCoordinate southEast = pointSE;
    double altitude = pointSE.altitude();
    // Zero, a negative value or a clip at least as large as the box keeps the full outline.
    if (clipTo > 0.0 && clipTo < area()) {
        const QGeoCoordinate middle = center();
        const double side = std::sqrt(clipTo);
        // Half the diagonal is the distance from the centre to a corner. For clipTo 4 the side is
        // 2 km and this is sqrt(2), so the corners lie about 1414 m away to the north-west (315°)
        // and south-east (135°).
        const double halfDiagonal = std::sqrt(2.0 * (side * 0.5) * (side * 0.5));
        northWest = middle.atDistanceAndAzimuth(halfDiagonal * 1000.0, 315.0, 0.0);
        southEast = middle.atDistanceAndAzimuth(halfDiagonal * 1000.0, 135.0, 0.0);
        // With no climb given, the moved point keeps the centre's altitude. A clipped square
        // therefore lies midway between the altitude bounds, for example at 50 for 0 and 100.
        altitude = southEast.altitude();
    }
    // Runs north-west, north-east, south-east, south-west and back to the start.
    return {
        QGeoCoordinate(northWest.latitude(), northWest.longitude(), altitude),
        QGeoCoordinate(northWest.latitude(), southEast.longitude(), altitude),
        QGeoCoordinate(southEast.latitude(), southEast.longitude(), altitude),
        QGeoCoordinate(southEast.latitude(), northWest.longitude(), altitude),
        QGeoCoordinate(northWest.latitude(), northWest.longitude(), altitude),
    };
}
