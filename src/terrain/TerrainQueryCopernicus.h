#pragma once

// Terrain heights straight from the terrain web service (the service whose carpet replies become
// the cached elevation tiles): heights at coordinates ("/api/v1"), a path profile ("/api/v1/path")
// and a carpet over a box ("/api/v1/carpet"), one request per question. The base URL is the
// Copernicus family's of MapProviderServers.
//
// The replies come from outside: a missing or non-numeric height, a count of heights other than
// the count of coordinates asked for and an empty "data" array are failure answers. A carpet's
// "data" is read as the object that holds "stats" and "carpet", or as element 0 of an array of
// them. Each request ends after at most transferTimeoutMs.
//
// Threading: GUI thread.

#include "TerrainOnlineQuery.h"

#include <QtCore/QUrlQuery>

class QJsonValue;

class TerrainQueryCopernicus : public TerrainOnlineQuery
{
    Q_OBJECT

public:
    static constexpr int transferTimeoutMs = 10000;

    int transferTimeout() const { return _transferTimeoutMs; }
    // Tests shorten it; requests sent afterwards use it.
    void setTransferTimeout(int msecs) { _transferTimeoutMs = msecs; }

    explicit TerrainQueryCopernicus(QObject* parent = nullptr);
    ~TerrainQueryCopernicus() override;

    void requestCoordinateHeights(const QList<QGeoCoordinate>& coordinates) override;
    void requestPathHeights(const QGeoCoordinate& fromCoord, const QGeoCoordinate& toCoord) override;
    void requestCarpetHeights(const QGeoCoordinate& swCoord, const QGeoCoordinate& neCoord, bool statsOnly) override;

    // "lat,lon,lat,lon,…" with ten decimals, whatever the locale.
    static QString coordinatesText(const QList<QGeoCoordinate>& coordinates);

protected slots:
    void _requestFinished() override;

private:
    void _sendQuery(const QString& path, const QList<QGeoCoordinate>& coordinates);
    bool _parseCoordinateData(const QJsonValue& data);
    bool _parsePathData(const QJsonValue& data);
    bool _parseCarpetData(const QJsonValue& data);

    int _transferTimeoutMs = transferTimeoutMs;
    bool _carpetStatsOnly = false;
    qsizetype _coordinateCount = 0;
};
