#pragma once

// Picks a zoom level for an area, fetches every map tile of it and paints them into one image for
// the 3D ground texture. Tiles given up while the network was down are fetched again when the
// system reports the network back; the set then completes a second time with them painted in.
//
// Threading: GUI thread.

#include "Viewer3DTileReply.h"

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtPositioning/QGeoCoordinate>

class MapTileQuery : public QObject
{
    Q_OBJECT

public:
    struct TileStatistics_t {
        QGeoCoordinate coordinateMin; // south-west corner of the tile-aligned area
        QGeoCoordinate coordinateMax; // north-east corner
        QSize tileCounts; // columns, rows
        int zoomLevel = 0;
    };

    static constexpr int tileSize = 256;
    static constexpr int maxTilesEstimate = 200;

    explicit MapTileQuery(QObject* parent = nullptr);

    void adaptiveMapTilesLoader(
        const QString& providerName, int mapId, const QGeoCoordinate& southWest, const QGeoCoordinate& northEast);
    TileStatistics_t computeTileSet(int zoomLevel, const QGeoCoordinate& a, const QGeoCoordinate& b);

    static QString tileKey(int mapId, int x, int y, int zoomLevel);
    static QPoint latLonToPixelXY(double latitude, double longitude, int zoomLevel);
    static QGeoCoordinate pixelXYToLatLon(double pixelX, double pixelY, int zoomLevel);

    const QImage& image() const { return _image; }
    int zoomLevel() const { return _zoomLevel; }
    int requestedTiles() const { return _requested; }
    int givenUpTiles() const { return _givenUp; }
    // Asks again for the tiles of the current set that were given up.
    void refetchGivenUpTiles();
    // Tests shorten the tiles' retry clock.
    void setRetryInterval(int milliseconds) { _retryInterval = milliseconds; }

signals:
    void mapTileDownloaded(float progress);
    void loadingMapCompleted();
    void textureGeometryReady(const MapTileQuery::TileStatistics_t& tileInfo);

private slots:
    void _onTileDone(const Viewer3DTileReply::tileInfo_t& info);
    void _onTileEmpty(const Viewer3DTileReply::tileInfo_t& info);
    void _onTileGiveUp(const Viewer3DTileReply::tileInfo_t& info);
    void _networkStatusChanged(bool offline);

private:
    void _loadTiles(int zoomLevel, int x0, int y0, int x1, int y1);
    void _requestTile(int zoomLevel, int x, int y);
    void _dropReplies();
    bool _takePending(const Viewer3DTileReply::tileInfo_t& info);
    void _countPainted();
    void _finishReply();

    QString _providerName;
    int _mapId = -1;
    QGeoCoordinate _southWest;
    QGeoCoordinate _northEast;
    int _zoomLevel = 0;
    int _x0 = 0;
    int _y0 = 0;
    QStringList _pending;
    int _requested = 0;
    int _painted = 0;
    int _givenUp = 0;
    QList<QPoint> _givenUpTiles; // x, y of the current set's tiles given up
    int _retryInterval = Viewer3DTileReply::retryIntervalMs;
    QImage _image;
};

Q_DECLARE_METATYPE(MapTileQuery::TileStatistics_t)
