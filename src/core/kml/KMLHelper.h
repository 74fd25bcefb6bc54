#pragma once

// Reading polygons and polylines from KML files: the first Polygon's outer ring, or the first
// LineString. Failures give false (or ShapeFileHelper::Error) and one error text for the operator.

#include "ShapeFileHelper.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>
#include <QtXml/QDomDocument>

class KMLHelper : public QObject
{
    Q_OBJECT

public:
    static ShapeFileHelper::ShapeType determineShapeType(const QString& kmlFile, QString& errorString);

    // The outer ring without its closing repeat of the first vertex, clockwise with north up.
    static bool loadPolygonFromFile(const QString& kmlFile, QList<QGeoCoordinate>& vertices, QString& errorString);
    static bool loadPolylineFromFile(const QString& kmlFile, QList<QGeoCoordinate>& vertices, QString& errorString);

    // Deeper documents are refused before they are parsed.
    static constexpr int maxNestingDepth = 100;

    // The parsed file, or an empty document with the error text set.
    static QDomDocument _readKmlDocument(const QString& kmlFile, QString& errorString);

private:
    static bool _nestingWithinLimit(const QByteArray& content);
    static bool _readCoordinates(
        const QDomElement& coordinatesElement, QList<QGeoCoordinate>& vertices, QString& errorString);
    static QString _loadFailed(const QString& detail);
};
