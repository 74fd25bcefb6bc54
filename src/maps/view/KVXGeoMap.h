#pragma once

// QML's "Map": Web-Mercator tiles of a plug-in's mapping engine drawn around a centre at a zoom
// level (kept within the camera's range; past the deepest tiles, overzoom scales them up), with a
// bearing, drag to pan and the wheel to zoom. Tiles come from the engine's memory cache; the rest
// are asked for and drawn when they arrive; tilesLoaded tells when every tile in view is drawn (a
// tile that failed is asked for again when the camera next moves). Map items (MapPolygon, MapPolyline, MapCircle,
// MapQuickItem, MapItemView) are its children and follow its camera.
//
// Threading: GUI thread; paint() may run on the render thread while the GUI thread waits, so it
// only reads and hands its tile wishes to the GUI thread queued.

#include "KVXGeoMapTypeObject.h"
#include "KVXGeoServicePlugin.h"
#include "QGeoTileAddress.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoShape>
#include <QtQuick/QQuickPaintedItem>

class KVXGeoMap : public QQuickPaintedItem
{
    Q_OBJECT

    Q_PROPERTY(KVXGeoServicePlugin* plugin READ plugin WRITE setPlugin NOTIFY pluginChanged)
    Q_PROPERTY(KVXGeoMapTypeObject* activeMapType READ activeMapType WRITE setActiveMapType NOTIFY activeMapTypeChanged)
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(double zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(double minimumZoomLevel READ minimumZoomLevel NOTIFY pluginChanged)
    Q_PROPERTY(double maximumZoomLevel READ maximumZoomLevel NOTIFY pluginChanged)
    Q_PROPERTY(double bearing READ bearing WRITE setBearing NOTIFY bearingChanged)
    Q_PROPERTY(double tilt READ tilt WRITE setTilt NOTIFY tiltChanged)
    Q_PROPERTY(QGeoShape visibleRegion READ visibleRegion NOTIFY visibleRegionChanged)
    Q_PROPERTY(bool tilesLoaded READ tilesLoaded NOTIFY tilesLoadedChanged)

public:
    explicit KVXGeoMap(QQuickItem* parent = nullptr);
    ~KVXGeoMap() override;

    KVXGeoServicePlugin* plugin() const { return _plugin; }
    void setPlugin(KVXGeoServicePlugin* plugin);
    KVXGeoMapTypeObject* activeMapType() const { return _activeMapType; }
    void setActiveMapType(KVXGeoMapTypeObject* mapType);
    QGeoCoordinate center() const { return _center; }
    void setCenter(const QGeoCoordinate& center);
    double zoomLevel() const { return _zoomLevel; }
    void setZoomLevel(double zoomLevel);
    double minimumZoomLevel() const;
    double maximumZoomLevel() const;
    double bearing() const { return _bearing; }
    void setBearing(double bearing);
    double tilt() const { return 0; }
    // Tilting is not supported: the tilt stays 0.
    void setTilt(double) { }
    QGeoShape visibleRegion() const;
    // The last paint drew every tile of the view as it is now.
    bool tilesLoaded() const { return _tilesLoaded; }

    Q_INVOKABLE QGeoCoordinate toCoordinate(const QPointF& position) const;
    Q_INVOKABLE QPointF fromCoordinate(const QGeoCoordinate& coordinate) const;

    void paint(QPainter* painter) override;

signals:
    void pluginChanged();
    void activeMapTypeChanged();
    void centerChanged();
    void zoomLevelChanged();
    void bearingChanged();
    void tiltChanged();
    void visibleRegionChanged();
    void tilesLoadedChanged();
    // Centre, zoom, bearing or size changed: map items lay themselves out again.
    void cameraChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void _pluginAttached();
    void _tileReady(const KVXLocation::QGeoTileAddress& spec);
    void _tileFailed(const KVXLocation::QGeoTileAddress& spec);
    void _setTilesLoaded(bool loaded);
    // What a paint of that camera found; a paint of an older camera is not told.
    void _paintedTiles(quint64 camera, bool loaded);
    void _requestTiles();
    void _cameraMoved();
    // World pixels at the current zoom of the centre.
    QPointF _worldCenter() const;
    double _worldSize() const;
    QList<KVXLocation::QGeoTileAddress> _visibleTiles(int& tileZoom, double& tileScreenSize, QPointF& origin) const;

    QPointer<KVXGeoServicePlugin> _plugin;
    QPointer<KVXGeoMapTypeObject> _activeMapType;
    QGeoCoordinate _center { 0, 0 };
    double _zoomLevel = 2;
    double _bearing = 0;
    QSet<KVXLocation::QGeoTileAddress> _requested; // GUI thread
    QSet<KVXLocation::QGeoTileAddress> _wanted; // written by paint(), read by _requestTiles()
    QHash<KVXLocation::QGeoTileAddress, QImage> _images;
    QPointF _dragStart;
    QGeoCoordinate _dragCenter;
    bool _dragging = false;
    bool _tilesLoaded = false; // GUI thread; paint() only reads it
    quint64 _camera = 0; // counts the camera's moves; GUI thread, paint() only reads it
};
