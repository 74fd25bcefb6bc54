// The geometric operations of KVXMapPolygon: centre, centre move, area, containment, offset,
// winding and edge split. All metric work happens in the local plane of vertex 0, recomputed on
// every call.

#include "KVXMapPolygon.h"

#include "KVXGeometryLogging.h"
#include "KVXLocalPlane.h"
#include "KVXQGeoCoordinate.h"
#include "KVXVertexPath.h"

#include <QtGui/QPolygonF>

#include <algorithm>
#include <cmath>

QList<QPointF> KVXMapPolygon::localPlanePoints() const
{
    return KVXLocalPlane::toPlane(pathCoordinates());
}

// Runs on every pathChanged. Below three vertices the centre becomes an invalid coordinate, and
// setCenter suspends the update while it moves the vertices.
void KVXMapPolygon::_updateCenter()
{
    if (_ignoreCenterUpdates) {
        return;
    }
    QGeoCoordinate newCenter;
    if (count() >= 3) {
        const QList<QPointF> points = localPlanePoints();
        // Vertices at (0, 0), (30, 0) and (0, 60) give (10, 20), a centre 10 m east and 20 m north
        // of vertex 0.
        QPointF sum;
        for (const QPointF& point : points) {
            sum += point;
        }
        // The mean of the vertices, not the centroid of the area.
        newCenter = KVXLocalPlane::toGeo(sum / double(points.count()), vertexCoordinate(0));
    }
    if (newCenter != _center) {
        _center = newCenter;
        emit centerChanged(_center);
    }
}

void KVXMapPolygon::setCenter(const QGeoCoordinate& newCenter)
{
    if (newCenter == _center) {
        return;
    }
    // Outside a centre drag every _moveVertex emits pathChanged; without this flag the centre
    // would be recomputed from a half-moved polygon.
    _ignoreCenterUpdates = true;

    // Every vertex travels its own great circle by the same distance and initial azimuth.
    const double distance = _center.distanceTo(newCenter);
    const double azimuth = _center.azimuthTo(newCenter);
    for (int i = 0; i < count(); ++i) {
        _moveVertex(i, vertexCoordinate(i).atDistanceAndAzimuth(distance, azimuth, 0));
    }
    // Emitted while updates are still ignored, so the recomputed mean cannot replace the exact
    // centre that was asked for.
    if (_centerDrag) {
        emit pathChanged();
    }

    _ignoreCenterUpdates = false;
    _center = newCenter;
    emit centerChanged(_center);
}

// Shoelace formula, starting from the last vertex to include the closing edge. A clockwise square
// of 10 m sums to -200, and the absolute value halved gives 100 square metres whichever way the
// ring runs.
double KVXMapPolygon::area() const
{
    if (count() < 3) {
        return 0;
    }
    const QList<QPointF> points = localPlanePoints();
    double sum = 0;
    QPointF previous = points.last();
    for (const QPointF& point : points) {
        sum += previous.x() * point.y() - point.x() * previous.y();
        previous = point;
    }
    return std::fabs(sum) * 0.5;
}

bool KVXMapPolygon::containsCoordinate(const QGeoCoordinate& coordinate) const
{
    if (count() < 3) {
        return false;
    }
    QPolygonF polygon(localPlanePoints());
    polygon.append(polygon.first());
    // The tested point must be projected from vertex 0, the same origin as the polygon's points.
    return polygon.containsPoint(KVXLocalPlane::toPlane(coordinate, vertexCoordinate(0)), Qt::OddEvenFill);
}

// For a clockwise square from (0, 0) to (10, 10) and distance 2, the edges meeting at (0, 0) move
// to x = -2 and y = -2, so that corner becomes (-2, -2).
void KVXMapPolygon::offset(double distance)
{
    QList<QGeoCoordinate> newVertices;
    if (count() >= 3) {
        const QList<QPointF> points = localPlanePoints();
        const int n = int(points.count());
        QList<QLineF> edges;
        edges.reserve(n);
        for (int i = 0; i < n; ++i) {
            edges.append(KVXLocalPlane::offsetEdge(points[i], points[(i + 1) % n], distance));
        }
        // New vertex i is where the offset edges on both sides of old vertex i meet.
        const QGeoCoordinate origin = vertexCoordinate(0);
        for (int i = 0; i < n; ++i) {
            const std::optional<QPointF> corner = KVXLocalPlane::intersection(edges[(i + n - 1) % n], edges[i]);
            if (!corner) {
                qCWarning(KVXMapGeometryLog) << "Intersection failed";
                // Leaves the polygon as it was. Neighbouring edges in one straight line are
                // parallel too, so a vertex in the middle of a straight side ends the whole
                // operation here.
                return;
            }
            newVertices.append(KVXLocalPlane::toGeo(*corner, origin));
        }
    }
    // With fewer than three vertices the list is still empty, so the polygon is cleared.
    _replaceVertices(newVertices);
}

void KVXMapPolygon::verifyClockwiseWinding()
{
    if (count() < 3) {
        return;
    }
    QList<QGeoCoordinate> vertices = pathCoordinates();
    // Only the sign matters, so plain degrees will do. Going (0, 0), (1, 0), (1, 1), (0, 1) in
    // latitude and longitude sums to 2, which is clockwise; a negative sum means
    // counter-clockwise.
    double sum = 0;
    for (int i = 0; i < vertices.count(); ++i) {
        const QGeoCoordinate& current = vertices[i];
        const QGeoCoordinate& next = vertices[(i + 1) % vertices.count()];
        sum += (next.longitude() - current.longitude()) * (next.latitude() + current.latitude());
    }
    if (sum < 0.0) {
        // The former last vertex becomes vertex 0, and with it the origin of the local plane.
        std::reverse(vertices.begin(), vertices.end());
        _replaceVertices(vertices);
    }
}

void KVXMapPolygon::splitPolygonSegment(int vertexIndex)
{
    if (!KVXVertexPath::checkIndex("splitPolygonSegment", vertexIndex, count())) {
        return;
    }
    const int nextIndex = vertexIndex + 1 == count() ? 0 : vertexIndex + 1;
    const QGeoCoordinate first = vertexCoordinate(vertexIndex);
    const QGeoCoordinate second = vertexCoordinate(nextIndex);
    const QGeoCoordinate midpoint
        = first.atDistanceAndAzimuth(first.distanceTo(second) / 2, first.azimuthTo(second), 0);

    // Splitting the closing edge puts the new vertex at the end, so no index shifts and the
    // selection can stay. With four vertices, splitting at 3 appends vertex 4, while splitting at
    // 1 inserts at 2.
    if (nextIndex == 0) {
        appendVertex(midpoint);
        return;
    }
    // The path first: the model's count signal is read back through count(), which counts the path.
    _polygonPath.insert(nextIndex, QVariant::fromValue(midpoint));
    _polygonModel.insert(nextIndex, new KVXQGeoCoordinate(midpoint, this));
    emit pathChanged();
    // Vertices after the split edge have moved up by one. The selection follows its vertex, and it
    // stays put when the edge starts at the selected vertex.
    if (_selectedVertexIndex >= 0 && vertexIndex < _selectedVertexIndex) {
        selectVertex(_selectedVertexIndex + 1);
    }
}
