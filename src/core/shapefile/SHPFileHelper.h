#pragma once

// Reading single-part polygons from ESRI shapefiles through shapelib, after checking the projection
// in the companion ".prj" file (WGS84 latitude/longitude or WGS84 UTM). Failures give false (or
// ShapeFileHelper::Error) and one error text for the operator.

#include "ShapeFileHelper.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

#include <shapefil.h>

class SHPFileHelper : public QObject
{
    Q_OBJECT

public:
    static ShapeFileHelper::ShapeType determineShapeType(const QString& shpFile, QString& errorString);

    // The outline in file order with the closing repeat and near-duplicate vertices (< 5 m) removed.
    static bool loadPolygonFromFile(const QString& shpFile, QList<QGeoCoordinate>& vertices, QString& errorString);

    // The shapefile opened for reading (null on failure, with the error text set); the caller closes it.
    static SHPHandle _openShp(const QString& shpFile, int& utmZone, bool& utmSouthernHemisphere, QString& errorString);

    // Zone 0 for latitude/longitude, else the UTM zone 1..60 and its hemisphere.
    static bool _checkPrjFile(const QString& shpFile, int& utmZone, bool& utmSouthernHemisphere, QString& errorString);

    static constexpr double vertexMergeDistance = 5.0; // metres

private:
    static QString _loadFailed(const QString& detail);
    static void _removeNearDuplicates(QList<QGeoCoordinate>& vertices);
    static bool _isValidVertex(const QGeoCoordinate& coord);
};
