#pragma once

// Fixtures of the map geometry tests: squares of known size, the in-step check of a path and its
// vertex model, and KML files written into the test's own directory.

#include "KVXGeo.h"
#include "KVXQGeoCoordinate.h"
#include "QmlObjectListModel.h"

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>

namespace GeometryTestSupport {

// A point given in metres north and east of the origin, in the local frame the geometry measures in.
inline QGeoCoordinate offsetFrom(const QGeoCoordinate& origin, double north, double east)
{
    QGeoCoordinate coordinate;
    nedToGeo(north, east, 0, origin, coordinate);
    return coordinate;
}

// Metres between two points in the local frame of the origin.
inline double planeDistance(const QGeoCoordinate& a, const QGeoCoordinate& b, const QGeoCoordinate& origin)
{
    double northA = 0, eastA = 0, downA = 0, northB = 0, eastB = 0, downB = 0;
    geoToNed(a, origin, northA, eastA, downA);
    geoToNed(b, origin, northB, eastB, downB);
    return std::hypot(northA - northB, eastA - eastB);
}

// A square of the given side (in the local frame of its first vertex) whose first vertex is the
// north-west corner, clockwise with north up (north-west, north-east, south-east, south-west)
// unless counterClockwise.
inline QList<QGeoCoordinate> square(
    double side, bool counterClockwise = false, const QGeoCoordinate& northWest = QGeoCoordinate(0.01, 0.01))
{
    QList<QGeoCoordinate> vertices { northWest, offsetFrom(northWest, 0, side), offsetFrom(northWest, -side, side),
        offsetFrom(northWest, -side, 0) };
    if (counterClockwise) {
        std::reverse(vertices.begin() + 1, vertices.end());
    }
    return vertices;
}

inline QList<QGeoCoordinate> rotated(QList<QGeoCoordinate> vertices, int start)
{
    std::rotate(vertices.begin(), vertices.begin() + start, vertices.end());
    return vertices;
}

// The path and the vertex model hold the same coordinates in the same order.
inline bool inStep(const QVariantList& path, QmlObjectListModel& model)
{
    if (path.count() != model.count()) {
        qWarning("path holds %d entries, the model %d", int(path.count()), model.count());
        return false;
    }
    for (int i = 0; i < model.count(); ++i) {
        const auto* vertex = model.objectAt<KVXQGeoCoordinate*>(i);
        if (!vertex || vertex->coordinate() != path[i].value<QGeoCoordinate>()) {
            qWarning("entry %d differs between path and model", i);
            return false;
        }
    }
    return true;
}

inline QString kmlDocument(const QString& geometry)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark>%1"
                          "</Placemark></Document></kml>\n")
        .arg(geometry);
}

inline QString kmlPolygon(const QString& coordinates)
{
    return kmlDocument(QStringLiteral("<Polygon><outerBoundaryIs><LinearRing><coordinates>%1</coordinates>"
                                      "</LinearRing></outerBoundaryIs></Polygon>")
                           .arg(coordinates));
}

inline QString kmlLineString(const QString& coordinates)
{
    return kmlDocument(QStringLiteral("<LineString><coordinates>%1</coordinates></LineString>").arg(coordinates));
}

inline QString writeFile(const QString& path, const QString& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(content.toUtf8());
    return path;
}

} // namespace GeometryTestSupport
