/*
 * Runs one set of map tiles at a time, from the choice of zoom level to the finished image.
 * computeTileSet starts a reply per tile and returns the tile-aligned bounds; the replies' signals
 * come back to slots that match done and given-up tiles by key against _pending. Both kinds count
 * as painted, and the set is complete once _pending is empty. An empty tile above zoom 0 instead
 * restarts the whole area one level lower.
 */
#include "MapTileQuery.h"

#include "KVXTileNetworkStatus.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(MapTileQueryLog, "kvx.viewer3d.maptilequery")

namespace {

// The latitude where the square Web Mercator map ends; towards the poles the projection runs to
// infinity.
constexpr double mercatorLatitudeLimit = 85.05112878;
const QColor groundGrey(128, 128, 128);

// Side of the square world map in pixels: zoom 3 has 8 tiles a side, so 8 * 256 = 2048.
double mapSize(int zoomLevel)
{
    return std::ldexp(1.0, zoomLevel) * MapTileQuery::tileSize;
}

} // namespace

MapTileQuery::MapTileQuery(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<MapTileQuery::TileStatistics_t>();
    connect(KVXTileNetworkStatus::instance(), &KVXTileNetworkStatus::offlineChanged, this,
        &MapTileQuery::_networkStatusChanged);
}

// Padding to fixed widths keeps neighbouring numbers from running together, as 1, 23 and 12, 3
// otherwise would. Requests and answers must build the key from the same four values to match.
QString MapTileQuery::tileKey(int mapId, int x, int y, int zoomLevel)
{
    return QString::asprintf("%010d%08d%08d%03d", mapId, x, y, zoomLevel);
}

// Pixel 0, 0 is the north-west corner, and y grows southwards. At zoom 0, latitude 0 and longitude
// 0 give 0.5 * 256 + 0.5 = 128.5, cut to 128 on both axes.
QPoint MapTileQuery::latLonToPixelXY(double latitude, double longitude, int zoomLevel)
{
    latitude = std::clamp(latitude, -mercatorLatitudeLimit, mercatorLatitudeLimit);
    longitude = std::clamp(longitude, -180.0, 180.0);
    const double pi = double(std::acos(-1.0f));
    double y;
    if (std::abs(latitude) < mercatorLatitudeLimit) {
        const double s = std::sin(pi * latitude / 180.0);
        y = 0.5 - std::log((1 + s) / (1 - s)) / (4 * pi);
    } else {
        y = (90 - latitude) / 180.0;
    }
    const double size = mapSize(zoomLevel);
    // The upper clamp keeps longitude 180 inside the last tile: at zoom 0 it gives 255 instead of
    // 256, which would be column 1 of a one-column map.
    const double px = std::clamp((longitude + 180) / 360 * size + 0.5, 0.0, size - 1);
    const double py = std::clamp(size * y + 0.5, 0.0, size - 1);
    return QPoint(int(px), int(py));
}

// Undoes the projection with fractions measured from the map's centre. Pixel 128, 128 at zoom 0
// makes x and y 0, so the latitude is 90 - 360 * 0.25 = 0 and the longitude 0.
QGeoCoordinate MapTileQuery::pixelXYToLatLon(double pixelX, double pixelY, int zoomLevel)
{
    const double size = mapSize(zoomLevel);
    const double pi = double(std::acos(-1.0f));
    const double x = std::clamp(pixelX, 0.0, size - 1) / size - 0.5;
    double y;
    if (pixelY <= 0) {
        y = 1;
    } else if (pixelY >= size - 1) {
        y = -1;
    } else {
        y = 0.5 - pixelY / size;
    }
    return QGeoCoordinate(90 - 360 * std::atan(std::exp(-2 * pi * y)) / pi, 360 * x, 0);
}

void MapTileQuery::adaptiveMapTilesLoader(
    const QString& providerName, int mapId, const QGeoCoordinate& southWest, const QGeoCoordinate& northEast)
{
    _providerName = providerName;
    _mapId = mapId;
    const double width = std::abs(northEast.longitude() - southWest.longitude());
    const double height = std::abs(northEast.latitude() - southWest.latitude());
    // Searches from the finest level down for the first whose estimate is below the limit; zoom 0
    // is taken without a check. For an area of 1 by 1 degree, zoom 12 gives 12 * 23 = 276 tiles
    // and zoom 11 gives 6 * 12 = 72, so 11 is chosen. It is an estimate because rows are taken as
    // equal steps of latitude.
    int zoom = 23;
    while (zoom > 0) {
        const float tiles = std::ldexp(1.0f, zoom);
        const double columns = std::ceil(width / (360.0 / double(tiles)));
        const double rows = std::ceil(height / (180.0 / double(tiles)));
        if (columns * rows < maxTilesEstimate) {
            break;
        }
        zoom--;
    }
    // _onTileEmpty needs these corners to start the same area again at a lower zoom.
    _southWest = southWest;
    _northEast = northEast;
    _zoomLevel = zoom;
    emit textureGeometryReady(computeTileSet(zoom, southWest, northEast));
}

MapTileQuery::TileStatistics_t MapTileQuery::computeTileSet(
    int zoomLevel, const QGeoCoordinate& a, const QGeoCoordinate& b)
{
    // Any two opposite corners will do, as they are sorted here. The north-west one then has the
    // smaller pixel numbers on both axes.
    const float north = float(std::max(a.latitude(), b.latitude()));
    const float south = float(std::min(a.latitude(), b.latitude()));
    const float west = float(std::min(a.longitude(), b.longitude()));
    const float east = float(std::max(a.longitude(), b.longitude()));
    const QPoint p0 = latLonToPixelXY(north, west, zoomLevel);
    const QPoint p1 = latLonToPixelXY(south, east, zoomLevel);
    const int x0 = p0.x() / tileSize;
    const int y0 = p0.y() / tileSize;
    const int x1 = p1.x() / tileSize;
    const int y1 = p1.y() / tileSize;
    const QGeoCoordinate northWest = pixelXYToLatLon(x0 * tileSize, y0 * tileSize, zoomLevel);
    // The far corner is the start of the next tile, so the bounds take in the last column and row
    // whole. The product is made in double because at zoom 23 the last column gives 8388608 * 256
    // = 2147483648, one more than a 32-bit int holds.
    const QGeoCoordinate southEast
        = pixelXYToLatLon((x1 + 1) * double(tileSize), (y1 + 1) * double(tileSize), zoomLevel);
    _loadTiles(zoomLevel, x0, y0, x1, y1);
    TileStatistics_t statistics;
    statistics.coordinateMin = QGeoCoordinate(southEast.latitude(), northWest.longitude(), 0);
    statistics.coordinateMax = QGeoCoordinate(northWest.latitude(), southEast.longitude(), 0);
    statistics.tileCounts = QSize(x1 - x0 + 1, y1 - y0 + 1);
    statistics.zoomLevel = zoomLevel;
    return statistics;
}

void MapTileQuery::_loadTiles(int zoomLevel, int x0, int y0, int x1, int y1)
{
    // Must come before the new requests, since it drops every reply that is a child at that
    // moment.
    _dropReplies();
    _pending.clear();
    _zoomLevel = zoomLevel;
    _x0 = x0;
    _y0 = y0;
    // This format takes 16 bytes per pixel, so each tile adds 1 MiB to the image.
    _image = QImage((x1 - x0 + 1) * tileSize, (y1 - y0 + 1) * tileSize, QImage::Format_RGBA32FPx4);
    _image.fill(groundGrey);
    _painted = 0;
    _givenUp = 0;
    _givenUpTiles.clear();
    for (int x = x0; x <= x1; x++) {
        for (int y = y0; y <= y1; y++) {
            _requestTile(zoomLevel, x, y);
        }
    }
    // Stays fixed until the next set, even when tiles are fetched again, since progress is
    // measured against it.
    _requested = int(_pending.size());
}

void MapTileQuery::_requestTile(int zoomLevel, int x, int y)
{
    _pending.append(tileKey(_mapId, x, y, zoomLevel));
    // _dropReplies looks for replies among this object's direct children, so they have to keep it
    // as their parent.
    auto* reply = new Viewer3DTileReply(zoomLevel, x, y, _mapId, this, _retryInterval);
    connect(reply, &Viewer3DTileReply::tileDone, this, &MapTileQuery::_onTileDone);
    connect(reply, &Viewer3DTileReply::tileGiveUp, this, &MapTileQuery::_onTileGiveUp);
    connect(reply, &Viewer3DTileReply::tileEmpty, this, &MapTileQuery::_onTileEmpty);
}

void MapTileQuery::refetchGivenUpTiles()
{
    // The list is emptied first, so that tiles given up once more collect in a fresh one.
    const QList<QPoint> tiles = std::exchange(_givenUpTiles, {});
    if (tiles.isEmpty()) {
        return;
    }
    // They count as outstanding again: the set completes once more when they are in.
    _givenUp -= int(tiles.size());
    // In a finished set of 10 tiles with 3 given up, the count falls from 10 to 7 and progress is
    // reported as 70.
    _painted -= int(tiles.size());
    for (const QPoint& tile : tiles) {
        _requestTile(_zoomLevel, tile.x(), tile.y());
    }
    emit mapTileDownloaded(float(_painted) / float(_requested) * 100.0f);
}

void MapTileQuery::_networkStatusChanged(bool offline)
{
    if (!offline) {
        refetchGivenUpTiles();
    }
}

// The replies of a fetch that a new one replaces: their answers would match no pending tile, and
// their requests would still load the network.
void MapTileQuery::_dropReplies()
{
    for (Viewer3DTileReply* reply : findChildren<Viewer3DTileReply*>(Qt::FindDirectChildrenOnly)) {
        // deleteLater leaves the reply alive until the event loop runs; cutting the connection
        // stops its signals until then.
        reply->disconnect(this);
        reply->deleteLater();
    }
}

// Relies on sender(), so it works only when called from a slot that a reply's signal has invoked.
// The reply is still emitting at that point, hence deleteLater and not delete.
void MapTileQuery::_finishReply()
{
    if (auto* reply = qobject_cast<Viewer3DTileReply*>(sender())) {
        reply->disconnect(this);
        reply->deleteLater();
    }
}

// False means that the tile is not awaited, and the callers then leave the counters and the image
// alone.
bool MapTileQuery::_takePending(const Viewer3DTileReply::tileInfo_t& info)
{
    return _pending.removeAll(tileKey(info.mapId, info.x, info.y, info.zoomLevel)) > 0;
}

// The callers take the tile out of _pending first; otherwise the last one would never find the
// list empty.
void MapTileQuery::_countPainted()
{
    _painted++;
    emit mapTileDownloaded(float(_painted) / float(_requested) * 100.0f);
    if (_pending.isEmpty()) {
        _painted = _requested;
        emit loadingMapCompleted();
    }
}

void MapTileQuery::_onTileDone(const Viewer3DTileReply::tileInfo_t& info)
{
    _finishReply();
    if (!_takePending(info)) {
        return;
    }
    const QImage tile = QImage::fromData(info.data);
    if (tile.isNull()) {
        qCWarning(MapTileQueryLog) << "map tile is not an image, left grey:" << info.x << info.y << info.zoomLevel;
    } else {
        QPainter painter(&_image);
        // Tile numbers are relative to the set's first column and row: x = 12 with _x0 = 10 starts
        // at pixel 512.
        painter.drawImage(QPoint((info.x - _x0) * tileSize, (info.y - _y0) * tileSize),
            tile.convertToFormat(QImage::Format_RGBA32FPx4));
    }
    _countPainted();
}

void MapTileQuery::_onTileEmpty(const Viewer3DTileReply::tileInfo_t& info)
{
    _finishReply();
    // Several tiles of a set may turn out empty. The first one lowers _zoomLevel, say from 15 to
    // 14, so another report for zoom 15 no longer matches and cannot lower it twice.
    if (info.zoomLevel > 0 && info.zoomLevel == _zoomLevel) {
        _zoomLevel--;
        emit textureGeometryReady(computeTileSet(_zoomLevel, _southWest, _northEast));
    }
}

// A tile that never came stays grey; the rest of the ground is still shown.
void MapTileQuery::_onTileGiveUp(const Viewer3DTileReply::tileInfo_t& info)
{
    _finishReply();
    if (!_takePending(info)) {
        return;
    }
    // One warning per set: without a network every tile of it is given up the same way.
    if (_givenUp == 0) {
        qCWarning(MapTileQueryLog) << "map tile given up:" << info.x << info.y << info.zoomLevel
                                   << "(later ones of this set are logged at debug level)";
    } else {
        qCDebug(MapTileQueryLog) << "map tile given up:" << info.x << info.y << info.zoomLevel;
    }
    _givenUp++;
    _givenUpTiles.append(QPoint(info.x, info.y));
    _countPainted();
}
