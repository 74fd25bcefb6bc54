#pragma once

// The flat plane in which polygons and polylines do their metric work: tangent to the earth at the
// first vertex, x east and y north in metres (an azimuthal equidistant projection on a sphere), and
// the sideways offset of an edge in that plane. Points converted back carry the origin's altitude.

#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtPositioning/QGeoCoordinate>

#include <optional>

namespace KVXLocalPlane {

QPointF toPlane(const QGeoCoordinate& coordinate, const QGeoCoordinate& origin);
QGeoCoordinate toGeo(const QPointF& point, const QGeoCoordinate& origin);

// Every coordinate against the first one, which itself becomes (0, 0); empty for an empty list.
QList<QPointF> toPlane(const QList<QGeoCoordinate>& coordinates);

// The edge from -> to moved by distance at right angles to the left of its direction of travel
// (an edge heading east moves north); a negative distance moves it to the right.
QLineF offsetEdge(const QPointF& from, const QPointF& to, double distance);

// Where the two edges meet as infinite lines; none when they are parallel or degenerate.
std::optional<QPointF> intersection(const QLineF& first, const QLineF& second);

} // namespace KVXLocalPlane
