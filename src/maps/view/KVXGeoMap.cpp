/*
 * Draws a Web-Mercator tile map into a painted item and turns dragging and the wheel into camera
 * changes. The setters and a resize end in _cameraMoved(), which counts the move, clears
 * tilesLoaded and schedules a paint. paint() draws the tiles it finds among its decoded images or
 * in the engine's cache, and queues the missing ones to _requestTiles(), which passes the engine
 * only the differences from the last request. When a requested tile arrives, _tileReady()
 * schedules another paint, which looks in the cache again.
 */
#include "KVXGeoMap.h"

#include "KVXGeoMapTypeObject.h"
#include "KVXGeoServicePlugin.h"
#include "QGeoFileTileCache.h"
#include "QGeoTiledMappingManagerEngine.h"

#include <QtGui/QPainter>
#include <QtPositioning/QGeoRectangle>

#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;
constexpr int tileSize = 256;

// Longitude -180 to 180 becomes 0 to 1 across the world: 0 gives 0.5 and 90 gives 0.75.
double mercatorX(double lon)
{
    return (lon + 180.0) / 360.0;
}

double mercatorY(double lat)
{
    // At the poles the formula runs to infinity; at the bound of 85.05112878 degrees it gives 0 in
    // the north and 1 in the south, which makes the world a square with y growing southwards.
    const double phi = qBound(-85.05112878, lat, 85.05112878) * pi / 180.0;
    return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / pi) / 2.0;
}

QGeoCoordinate fromMercator(double x, double y)
{
    const double lon = x * 360.0 - 180.0;
    // The inverse of mercatorY(): y = 0.5 gives n = 0 and the equator, y = 0 gives n = pi and
    // latitude 85.05.
    const double n = pi * (1.0 - 2.0 * y);
    const double lat = std::atan(std::sinh(n)) * 180.0 / pi;
    return QGeoCoordinate(lat, lon);
}

} // namespace

KVXGeoMap::KVXGeoMap(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemHasContents);
    // The fill covers every pixel before paint() runs, so the item can be opaque though tiles may
    // be missing; the grey shows in their place.
    setOpaquePainting(true);
    setFillColor(QColor(0xe0, 0xe0, 0xe0));
    // The texture is drawn at its own size (paint() turns and scales the tiles itself), pixel for
    // pixel, so it needs no filtering; a software renderer (llvmpipe) fills a window-sized
    // texture far faster without it.
    setSmooth(false);
}

KVXGeoMap::~KVXGeoMap()
{
    // Withdraws the requests still open, since nobody here will draw their tiles.
    if (_plugin && _plugin->mappingEngine()) {
        _plugin->mappingEngine()->updateTileRequests({}, _requested);
    }
}

void KVXGeoMap::setPlugin(KVXGeoServicePlugin* plugin)
{
    if (plugin == _plugin) {
        return;
    }
    if (_plugin) {
        disconnect(_plugin, nullptr, this, nullptr);
    }
    _plugin = plugin;
    if (_plugin) {
        connect(_plugin, &KVXGeoServicePlugin::attached, this, &KVXGeoMap::_pluginAttached);
        // A plug-in that is attached already has sent its signal before this connection was made,
        // so its engine is taken up here.
        if (_plugin->isAttached()) {
            _pluginAttached();
        }
    }
    emit pluginChanged();
}

void KVXGeoMap::_pluginAttached()
{
    KVXLocation::QGeoTiledMappingManagerEngine* const engine = _plugin ? _plugin->mappingEngine() : nullptr;
    if (!engine) {
        return;
    }
    connect(engine, &KVXLocation::QGeoTiledMappingManagerEngine::tileReady, this,
        [this](const KVXLocation::QGeoTileAddress& spec) { _tileReady(spec); });
    connect(engine, &KVXLocation::QGeoTiledMappingManagerEngine::tileFailed, this,
        [this](const KVXLocation::QGeoTileAddress& spec) { _tileFailed(spec); });
    // A map type chosen before the engine came is kept; otherwise the plug-in's first one is used.
    if (!_activeMapType && !_plugin->supportedMapTypes().isEmpty()) {
        setActiveMapType(static_cast<KVXGeoMapTypeObject*>(_plugin->supportedMapTypes().first()));
    }
    // Until now the zoom was bounded by the fallback range of 0 to 30; this bounds it again by the
    // engine's own, so 25 becomes 20 where the engine ends at 20.
    setZoomLevel(_zoomLevel);
    // The zoom limits notify through pluginChanged too, and their values come from the engine that
    // has just appeared.
    emit pluginChanged();
    update();
}

void KVXGeoMap::setActiveMapType(KVXGeoMapTypeObject* mapType)
{
    if (mapType == _activeMapType) {
        return;
    }
    _activeMapType = mapType;
    _images.clear();
    // Counted like a camera move, so that a queued result from a paint of the former map type is
    // ignored by _paintedTiles().
    _camera++;
    _setTilesLoaded(false);
    emit activeMapTypeChanged();
    update();
}

void KVXGeoMap::setCenter(const QGeoCoordinate& center)
{
    // An invalid coordinate leaves the centre where it was.
    if (!center.isValid() || center == _center) {
        return;
    }
    _center = QGeoCoordinate(qBound(-85.05112878, center.latitude(), 85.05112878), center.longitude());
    emit centerChanged();
    _cameraMoved();
}

double KVXGeoMap::minimumZoomLevel() const
{
    return _plugin && _plugin->mappingEngine() ? _plugin->mappingEngine()->cameraCapabilities().minimumZoomLevel() : 0;
}

double KVXGeoMap::maximumZoomLevel() const
{
    return _plugin && _plugin->mappingEngine() ? _plugin->mappingEngine()->cameraCapabilities().maximumZoomLevel() : 30;
}

void KVXGeoMap::setZoomLevel(double zoomLevel)
{
    const double bounded = qBound(minimumZoomLevel(), zoomLevel, maximumZoomLevel());
    if (qFuzzyCompare(bounded, _zoomLevel)) {
        return;
    }
    _zoomLevel = bounded;
    emit zoomLevelChanged();
    _cameraMoved();
}

void KVXGeoMap::setBearing(double bearing)
{
    // The inner fmod keeps the sign of its argument, so a turn is added and the result reduced
    // again: -90 becomes 270, and 450 becomes 90.
    const double wrapped = std::fmod(std::fmod(bearing, 360.0) + 360.0, 360.0);
    // qFuzzyCompare() is relative and of no use next to 0, hence the 1 added to both sides.
    if (qFuzzyCompare(wrapped + 1, _bearing + 1)) {
        return;
    }
    _bearing = wrapped;
    emit bearingChanged();
    _cameraMoved();
}

// Call it after the new value is stored: cameraChanged makes the map items work out their
// positions from the current camera straight away.
void KVXGeoMap::_cameraMoved()
{
    // Until a paint of the new view tells otherwise, it may show tiles not there yet.
    _camera++;
    _setTilesLoaded(false);
    emit cameraChanged();
    emit visibleRegionChanged();
    update();
}

void KVXGeoMap::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        _cameraMoved();
    }
}

double KVXGeoMap::_worldSize() const
{
    // The whole world is one tile wide at zoom 0 and doubles with each level: 1024 pixels at zoom
    // 2, about 2896 at 3.5.
    return tileSize * std::pow(2.0, _zoomLevel);
}

QPointF KVXGeoMap::_worldCenter() const
{
    const double world = _worldSize();
    return QPointF(mercatorX(_center.longitude()) * world, mercatorY(_center.latitude()) * world);
}

QPointF KVXGeoMap::fromCoordinate(const QGeoCoordinate& coordinate) const
{
    const double world = _worldSize();
    const QPointF offset
        = QPointF(mercatorX(coordinate.longitude()) * world, mercatorY(coordinate.latitude()) * world) - _worldCenter();
    // The map turns against the bearing. With a bearing of 90, a point 100 pixels east of the
    // centre has the offset (100, 0), which becomes (0, -100): east is up.
    const double angle = -_bearing * pi / 180.0;
    const QPointF rotated(offset.x() * std::cos(angle) - offset.y() * std::sin(angle),
        offset.x() * std::sin(angle) + offset.y() * std::cos(angle));
    return rotated + QPointF(width() / 2, height() / 2);
}

// Undoes fromCoordinate() step by step: from the item's middle, turned back by the bearing, added
// to the centre in world pixels, then scaled to 0 to 1.
QGeoCoordinate KVXGeoMap::toCoordinate(const QPointF& position) const
{
    const QPointF offset = position - QPointF(width() / 2, height() / 2);
    const double angle = _bearing * pi / 180.0;
    const QPointF unrotated(offset.x() * std::cos(angle) - offset.y() * std::sin(angle),
        offset.x() * std::sin(angle) + offset.y() * std::cos(angle));
    const QPointF world = _worldCenter() + unrotated;
    const double size = _worldSize();
    return fromMercator(world.x() / size, world.y() / size);
}

QGeoShape KVXGeoMap::visibleRegion() const
{
    QList<QGeoCoordinate> corners = { toCoordinate(QPointF(0, 0)), toCoordinate(QPointF(width(), 0)),
        toCoordinate(QPointF(width(), height())), toCoordinate(QPointF(0, height())) };
    // The rectangle bounds the four corners, so on a turned map it takes in more than the view
    // shows.
    return QGeoRectangle(corners);
}

QList<KVXLocation::QGeoTileAddress> KVXGeoMap::_visibleTiles(int& tileZoom, double& tileScreenSize, QPointF& origin) const
{
    QList<KVXLocation::QGeoTileAddress> tiles;
    if (!_activeMapType) {
        return tiles;
    }
    // Tiles come from the whole level below the zoom and are scaled up to it: zoom 3.5 takes level
    // 3 and draws each tile about 362 pixels wide.
    tileZoom = qBound(0, int(std::floor(_zoomLevel)), int(maximumZoomLevel()));
    tileScreenSize = tileSize * std::pow(2.0, _zoomLevel - tileZoom);
    const QPointF center = _worldCenter();
    // Wide enough for any bearing.
    const double radius = std::hypot(width(), height()) / 2;
    origin = center;
    const int first = int(std::floor((center.x() - radius) / tileScreenSize));
    const int last = int(std::floor((center.x() + radius) / tileScreenSize));
    const int top = int(std::floor((center.y() - radius) / tileScreenSize));
    const int bottom = int(std::floor((center.y() + radius) / tileScreenSize));
    // Rows stop at the world's edges, but columns go round: at level 3 there are 8 of them, and
    // column -1 becomes ((-1 % 8) + 8) % 8 = 7.
    const int count = 1 << tileZoom;
    for (int y = qMax(0, top); y <= qMin(count - 1, bottom); y++) {
        for (int x = first; x <= last; x++) {
            const int wrapped = ((x % count) + count) % count;
            tiles.append(
                KVXLocation::QGeoTileAddress(QStringLiteral("Korvane"), _activeMapType->mapId(), tileZoom, wrapped, y, 1));
        }
    }
    return tiles;
}

void KVXGeoMap::paint(QPainter* painter)
{
    KVXLocation::QGeoTiledMappingManagerEngine* const engine = _plugin ? _plugin->mappingEngine() : nullptr;
    if (!engine || !_activeMapType) {
        return;
    }
    int tileZoom = 0;
    double tileScreenSize = tileSize;
    QPointF center;
    const QList<KVXLocation::QGeoTileAddress> tiles = _visibleTiles(tileZoom, tileScreenSize, center);

    painter->save();
    // With the origin in the item's middle and the painter turned, each tile can be placed by its
    // plain, unturned offset from the centre.
    painter->translate(width() / 2, height() / 2);
    painter->rotate(-_bearing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QSet<KVXLocation::QGeoTileAddress> wanted;
    QHash<KVXLocation::QGeoTileAddress, QImage> shown;
    // The tiles come row by row, each row from the first visible column to the last; where the
    // window is wider than the world, the same tile stands in more than one column and is drawn
    // in each (the world repeats east and west, as it does when dragged round).
    const double radius = std::hypot(width(), height()) / 2;
    // These must be computed just as in _visibleTiles(), or the columns worked out from the index
    // no longer match the list.
    const int first = int(std::floor((center.x() - radius) / tileScreenSize));
    const int columns = int(std::floor((center.x() + radius) / tileScreenSize)) - first + 1;
    for (int index = 0; index < tiles.size(); index++) {
        const KVXLocation::QGeoTileAddress& spec = tiles.at(index);
        QImage image = _images.value(spec);
        if (image.isNull()) {
            if (const auto tile = engine->tileCache()->get(spec)) {
                image.loadFromData(tile->bytes);
            }
        }
        // Reached when the cache has no such tile and also when its bytes don't decode; either way
        // the tile counts as missing.
        if (image.isNull()) {
            wanted.insert(spec);
            continue;
        }
        shown.insert(spec, image);
        // The address holds the wrapped column, so the place on screen comes from the index: with
        // first = -1 and 4 columns, index 5 is column 0 of the second row.
        const int column = first + index % columns;
        const QRectF target(column * tileScreenSize - center.x(), spec.y() * tileScreenSize - center.y(),
            tileScreenSize, tileScreenSize);
        painter->drawImage(target, image);
    }
    painter->restore();
    // Keeps only the images just drawn, so decoded tiles that left the view are let go.
    _images = shown;

    // paint() may run on the render thread (with the GUI thread waiting): the engine, its fetcher
    // and their timers are asked from the GUI thread.
    if (wanted != _requested) {
        _wanted = wanted;
        QMetaObject::invokeMethod(this, &KVXGeoMap::_requestTiles, Qt::QueuedConnection);
    }
    // An empty tile list doesn't count as loaded.
    const bool loaded = !tiles.isEmpty() && wanted.isEmpty();
    if (loaded != _tilesLoaded) {
        const quint64 camera = _camera;
        QMetaObject::invokeMethod(this, [this, camera, loaded] { _paintedTiles(camera, loaded); }, Qt::QueuedConnection);
    }
}

void KVXGeoMap::_paintedTiles(quint64 camera, bool loaded)
{
    // The camera may have moved between the paint and this queued call; a late result must not set
    // the flag that the move has cleared.
    if (camera == _camera) {
        _setTilesLoaded(loaded);
    }
}

void KVXGeoMap::_setTilesLoaded(bool loaded)
{
    if (loaded != _tilesLoaded) {
        _tilesLoaded = loaded;
        emit tilesLoadedChanged();
    }
}

void KVXGeoMap::_requestTiles()
{
    KVXLocation::QGeoTiledMappingManagerEngine* const engine = _plugin ? _plugin->mappingEngine() : nullptr;
    if (!engine) {
        return;
    }
    // With A and B requested and B and C wanted, A is withdrawn, C is asked for and B runs on
    // undisturbed.
    const QSet<KVXLocation::QGeoTileAddress> unwanted = _requested - _wanted;
    engine->updateTileRequests(_wanted - _requested, unwanted);
    _requested = _wanted;
}

void KVXGeoMap::_tileReady(const KVXLocation::QGeoTileAddress& spec)
{
    // Tiles this map has no open request for cause no repaint.
    if (_requested.remove(spec)) {
        update();
    }
}

// Not repainted for it (that would ask again at once, and again): the next paint asks again.
void KVXGeoMap::_tileFailed(const KVXLocation::QGeoTileAddress& spec)
{
    _requested.remove(spec);
}

void KVXGeoMap::mousePressEvent(QMouseEvent* event)
{
    _dragging = true;
    _dragStart = event->position();
    _dragCenter = _center;
    event->accept();
}

void KVXGeoMap::mouseMoveEvent(QMouseEvent* event)
{
    if (!_dragging) {
        return;
    }
    const QPointF delta = event->position() - _dragStart;
    const QGeoCoordinate saved = _center;
    // toCoordinate() works from _center, so the centre at the press is put in for the calculation
    // and the present one restored, which lets setCenter() see the real change. Measuring from the
    // press keeps rounding from adding up over many moves. A drag of 100 pixels to the right
    // centres what lay 100 pixels left of the middle.
    _center = _dragCenter;
    const QGeoCoordinate moved = toCoordinate(QPointF(width() / 2, height() / 2) - delta);
    _center = saved;
    setCenter(moved);
    event->accept();
}

void KVXGeoMap::mouseReleaseEvent(QMouseEvent* event)
{
    _dragging = false;
    event->accept();
}

void KVXGeoMap::wheelEvent(QWheelEvent* event)
{
    // One notch of a common wheel is 120; half a zoom level per notch.
    setZoomLevel(_zoomLevel + event->angleDelta().y() / 240.0);
    event->accept();
}
