#pragma once

// Ground truth for the area pattern tests: GeographicLib's local tangent plane on the sphere the
// patterns' own plane uses (radius 6378137 m, no flattening), independent of the code under test,
// and distances on the WGS-84 geodesic.

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LocalCartesian.hpp>

#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtPositioning/QGeoCoordinate>

#include <algorithm>
#include <cmath>

namespace SurveyTest {

class SpherePlane
{
public:
    explicit SpherePlane(const QGeoCoordinate& origin)
        : _sphere(6378137.0, 0.0)
        , _plane(origin.latitude(), origin.longitude(), 0, _sphere)
    {
    }

    // x east, y north, metres.
    QPointF toPlane(const QGeoCoordinate& coordinate) const
    {
        double x = 0;
        double y = 0;
        double z = 0;
        _plane.Forward(coordinate.latitude(), coordinate.longitude(), 0, x, y, z);
        return QPointF(x, y);
    }
    QGeoCoordinate toGeo(const QPointF& point) const
    {
        double latitude = 0;
        double longitude = 0;
        double height = 0;
        _plane.Reverse(point.x(), point.y(), 0, latitude, longitude, height);
        return QGeoCoordinate(latitude, longitude);
    }
    QList<QGeoCoordinate> toGeo(const QList<QPointF>& points) const
    {
        QList<QGeoCoordinate> result;
        for (const QPointF& point : points) {
            result.append(toGeo(point));
        }
        return result;
    }

private:
    GeographicLib::Geocentric _sphere;
    GeographicLib::LocalCartesian _plane;
};

inline double geodesicDistance(const QGeoCoordinate& a, const QGeoCoordinate& b)
{
    double distance = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude(), a.longitude(), b.latitude(), b.longitude(), distance);
    return distance;
}

inline double distanceToSegment(const QPointF& point, const QLineF& segment)
{
    const QPointF d = segment.p2() - segment.p1();
    const double lengthSquared = QPointF::dotProduct(d, d);
    const double t
        = lengthSquared == 0 ? 0 : std::clamp(QPointF::dotProduct(point - segment.p1(), d) / lengthSquared, 0.0, 1.0);
    const QPointF nearest = segment.p1() + t * d;
    return std::hypot(point.x() - nearest.x(), point.y() - nearest.y());
}

// Distance from the point to the outline of the polygon (not closed; the last vertex joins the first).
inline double distanceToOutline(const QPointF& point, const QList<QPointF>& polygon)
{
    double nearest = qInf();
    for (qsizetype i = 0; i < polygon.count(); i++) {
        nearest = qMin(nearest, distanceToSegment(point, QLineF(polygon[i], polygon[(i + 1) % polygon.count()])));
    }
    return nearest;
}

inline bool insideOrOn(const QPointF& point, const QList<QPointF>& polygon, double tolerance = 0.01)
{
    if (distanceToOutline(point, polygon) <= tolerance) {
        return true;
    }
    bool inside = false;
    for (qsizetype i = 0, j = polygon.count() - 1; i < polygon.count(); j = i++) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[j];
        if ((a.y() > point.y()) != (b.y() > point.y())
            && point.x() < (b.x() - a.x()) * (point.y() - a.y()) / (b.y() - a.y()) + a.x()) {
            inside = !inside;
        }
    }
    return inside;
}

} // namespace SurveyTest
