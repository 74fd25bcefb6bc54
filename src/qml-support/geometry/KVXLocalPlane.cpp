/*
 * Projects coordinates to metres around an origin, shifts edges sideways there, intersects them
 * and converts results back. The plane keeps no state, so a caller must use the same origin for
 * all points it combines and for the way back.
 */
#include "KVXLocalPlane.h"

#include "KVXGeo.h"

#include <cmath>

namespace KVXLocalPlane {

QPointF toPlane(const QGeoCoordinate& coordinate, const QGeoCoordinate& origin)
{
    double north = 0;
    double east = 0;
    double down = 0;
    geoToNed(coordinate, origin, north, east, down);
    return QPointF(east, north);
}

QGeoCoordinate toGeo(const QPointF& point, const QGeoCoordinate& origin)
{
    QGeoCoordinate coordinate;
    // North is y and east is x, so the point's parts go in swapped order.
    nedToGeo(point.y(), point.x(), 0, origin, coordinate);
    return coordinate;
}

QList<QPointF> toPlane(const QList<QGeoCoordinate>& coordinates)
{
    QList<QPointF> points;
    points.reserve(coordinates.count());
    for (const QGeoCoordinate& coordinate : coordinates) {
        points.append(toPlane(coordinate, coordinates.first()));
    }
    return points;
}

QLineF offsetEdge(const QPointF& from, const QPointF& to, double distance)
{
    // For an edge from (0, 0) to (10, 0) and distance 2, left becomes (0, 10) * 0.2 = (0, 2).
    const QPointF direction = to - from;
    const double length = std::hypot(direction.x(), direction.y());
    // A zero-length edge has no direction; its NaN offset makes every intersection with it fail.
    const QPointF left = QPointF(-direction.y(), direction.x()) * (distance / length);
    return QLineF(from + left, to + left);
}

std::optional<QPointF> intersection(const QLineF& first, const QLineF& second)
{
    QPointF point;
    // A meeting point beyond the ends of the edges counts too; corners of an outward offset lie
    // there.
    if (first.intersects(second, &point) == QLineF::NoIntersection) {
        return std::nullopt;
    }
    if (!std::isfinite(point.x()) || !std::isfinite(point.y())) {
        return std::nullopt;
    }
    return point;
}

} // namespace KVXLocalPlane
