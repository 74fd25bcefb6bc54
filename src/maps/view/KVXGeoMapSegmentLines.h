#pragma once

// QML's "MapSegmentLines": many straight legs drawn by one map item, so that a plan of thousands of
// legs costs a few textures and one pass rather than one item per leg. The legs are drawn in tiles
// of the map's pixels, one texture each, and only the tiles a moved leg crosses are drawn again:
// a dragged waypoint costs the frame the area of its own legs, not the whole flight path's (the
// software renderer repaints everything under a changed texture, thousands of markers included).
// The legs come either from a list model of objects with the properties "coordinate1" and "coordinate2" (a flight
// path's segments; the object's boolean property named by alternateProperty, when set, draws that leg in
// alternateColor) or from a flat list of coordinates taken in pairs. Each leg may carry an arrow
// head pointing along it at arrowPosition sixteenths of its length (0: none); drawLines false
// draws the arrows alone.
//
// Threading: GUI thread, except updatePaintNode, which runs on the render thread while the GUI thread
// is blocked.

#include "KVXGeoMapItemBase.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtCore/QSet>

class QAbstractItemModel;
class QSGImageNode;

class KVXGeoMapSegmentLines : public KVXGeoMapItemBase
{
    Q_OBJECT

    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QVariantList lines READ lines WRITE setLines NOTIFY linesChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor alternateColor READ alternateColor WRITE setAlternateColor NOTIFY alternateColorChanged)
    Q_PROPERTY(
        QString alternateProperty READ alternateProperty WRITE setAlternateProperty NOTIFY alternatePropertyChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(bool drawLines READ drawLines WRITE setDrawLines NOTIFY drawLinesChanged)
    Q_PROPERTY(int arrowPosition READ arrowPosition WRITE setArrowPosition NOTIFY arrowPositionChanged)
    Q_PROPERTY(int segmentCount READ segmentCount NOTIFY segmentsChanged)

public:
    explicit KVXGeoMapSegmentLines(QQuickItem* parent = nullptr);
    ~KVXGeoMapSegmentLines() override;

    QObject* model() const;
    void setModel(QObject* model);
    QVariantList lines() const { return _lines; }
    void setLines(const QVariantList& lines);
    QColor color() const { return _color; }
    void setColor(const QColor& color);
    QColor alternateColor() const { return _alternateColor; }
    void setAlternateColor(const QColor& color);
    QString alternateProperty() const { return _alternateProperty; }
    void setAlternateProperty(const QString& name);
    double lineWidth() const { return _lineWidth; }
    void setLineWidth(double width);
    bool drawLines() const { return _drawLines; }
    void setDrawLines(bool drawLines);
    int arrowPosition() const { return _arrowPosition; }
    void setArrowPosition(int position);
    // Legs drawn (those with two valid ends).
    int segmentCount() const;

    // The legs as drawn, in map pixels, and whether each is in the alternate colour: for tests and
    // for callers that place things along the legs.
    Q_INVOKABLE QVariantList screenSegments() const;

    // Draws every leg; the item itself draws through updatePaintNode, tile by tile.
    void paint(QPainter* painter) override;

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    // A plan without patterns left incomplete has no such lines: no texture for them.
    QRectF paintedArea() const override;

signals:
    void modelChanged();
    void linesChanged();
    void colorChanged();
    void alternateColorChanged();
    void alternatePropertyChanged();
    void lineWidthChanged();
    void drawLinesChanged();
    void arrowPositionChanged();
    void segmentsChanged();

private slots:
    void _changed();

private:
    struct Leg {
        QGeoCoordinate from;
        QGeoCoordinate to;
        bool alternate = false;
    };
    // A leg in the map's pixels, as last drawn.
    struct ScreenLeg {
        QPointF from;
        QPointF to;
        bool alternate = false;
        bool drawn = false;
    };
    // What the legs' screen positions depend on: when it changes, every tile is drawn again.
    struct View {
        QGeoCoordinate center;
        double zoomLevel = 0;
        double bearing = 0;
        QSizeF mapSize;
        QRectF area;
        double devicePixelRatio = 1;
        bool operator==(const View& other) const;
    };
    // A row of the model: its object, the properties the legs are read from, the connections
    // that repaint when they change, and the leg as last read.
    struct Row {
        QPointer<QObject> object;
        QMetaProperty from;
        QMetaProperty to;
        QMetaProperty alternate;
        QList<QMetaObject::Connection> connections;
        // Relays the object's change signals with the object: a slot of this item asking for
        // its sender would walk all of the item's thousands of connections for each change.
        QObject* watch = nullptr;
        Leg leg;
        ScreenLeg screen;
    };

    // A reset watches every row again; inserted, removed and changed rows watch only themselves.
    void _rewatch();
    void _unwatch();
    Row _watch(int row);
    static void _unwatch(Row& row);
    // One row's object changed: only the screen area of its old and new leg is drawn again.
    void _objectChanged(const QObject* object);
    void _rowsInserted(const QModelIndex& parent, int first, int last);
    void _rowsRemoved(const QModelIndex& parent, int first, int last);
    void _dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    QList<Leg> _legs() const;
    static Leg _readLeg(const Row& row);
    ScreenLeg _project(const Leg& leg) const;
    // How far beyond its line a leg draws: half the pen, the arrow head and antialiasing.
    double _margin() const;
    // The tiles a leg draws on, within the item.
    void _addTiles(const ScreenLeg& leg, QSet<QPoint>& tiles) const;
    QRectF _tileArea(const QPoint& tile) const;
    void _drawLegs(QPainter& painter, const QList<const ScreenLeg*>& legs) const;
    // Everything is drawn again on the next frame.
    void _repaintAll();
    View _view() const;
    void _projectAll();
    QImage _tileImage(const QRectF& area, const QList<const ScreenLeg*>& legs) const;
    // The tile's texture: the image, or none for a null image.
    void _placeTile(QSGNode* root, const QPoint& tile, const QImage& image);
    void _paintTiles(QSGNode* root, const QHash<QPoint, QList<const ScreenLeg*>>& legsOfTile);

    QPointer<QAbstractItemModel> _model;
    int _objectRole = Qt::UserRole;
    QList<QMetaObject::Connection> _modelConnections;
    QList<Row> _rows;
    // The rows of each object, made again after the rows change.
    QMultiHash<const QObject*, qsizetype> _rowsOfObject;
    bool _rowsOfObjectStale = true;
    QVariantList _lines;
    QColor _color = Qt::black;
    QColor _alternateColor = Qt::red;
    QString _alternateProperty;
    double _lineWidth = 1;
    bool _drawLines = true;
    int _arrowPosition = 0;

    // Drawing state: the tiles drawn and those to draw again (the render thread reads and writes
    // them only while the GUI thread is blocked).
    QList<ScreenLeg> _lineScreens;
    QHash<QPoint, QSGImageNode*> _tiles;
    QSet<QPoint> _dirtyTiles;
    bool _allDirty = true;
    int _tileSize = 32;
    View _drawnView;
};
