/*
 * Declares items that share one scheme: a guarded pointer to the parent map, and a refresh
 * whenever that map's camera changes. Painted shapes get this from a common base and add only
 * their properties and a paint method. The other two derive from QQuickItem directly, as they draw
 * nothing themselves: one moves a source item, the other creates delegates. Line looks are child
 * objects of the shapes, which listen to their signals to know when to repaint.
 */
#pragma once

// The map items QML places inside a Map: each covers the map and draws (or places) itself at its
// coordinates, again whenever the map's camera changes. MapPolygon (path, color, border), MapPolyline
// (path, line), MapCircle (center, radius in metres, color, border), MapQuickItem (coordinate,
// anchorPoint, sourceItem) and MapItemView (model, delegate: one delegate object per model row,
// placed in the map).
//
// Threading: GUI thread.

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtPositioning/QGeoCoordinate>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickPaintedItem>

class KVXGeoMap;

// A line's look: "border" of polygons and circles, "line" of polylines.
class KVXMapLineProperties : public QObject
{
    Q_OBJECT

    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    // The parent is the shape that owns the object and frees it.
    explicit KVXMapLineProperties(QObject* parent)
        : QObject(parent)
    {
    }

    double width() const { return _width; }
    void setWidth(double width);
    QColor color() const { return _color; }
    void setColor(const QColor& color);

signals:
    void widthChanged();
    void colorChanged();

private:
    // With these defaults a shape has a thin black line without any setting; a width of 0 or less
    // turns the line off.
    double _width = 1;
    QColor _color = Qt::black;
};

// Follows the map it sits in.
class KVXGeoMapItemBase : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit KVXGeoMapItemBase(QQuickItem* parent = nullptr);

protected:
    // Null while the parent item is not a map, so painting code must test it before projecting.
    KVXGeoMap* map() const { return _map; }
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void _follow();

    // Guarded, since the item does not own the map: it turns null if the map is destroyed first.
    QPointer<KVXGeoMap> _map;
};

// border is CONSTANT because the object itself is never replaced; QML changes its width and color,
// and those notify by themselves.
class KVXGeoMapPolygon : public KVXGeoMapItemBase
{
    Q_OBJECT

    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(KVXMapLineProperties* border READ border CONSTANT)

public:
    explicit KVXGeoMapPolygon(QQuickItem* parent = nullptr);

    QVariantList path() const { return _path; }
    void setPath(const QVariantList& path);
    QColor color() const { return _color; }
    void setColor(const QColor& color);
    KVXMapLineProperties* border() const { return _border; }

    void paint(QPainter* painter) override;

signals:
    void pathChanged();
    void colorChanged();

private:
    // Kept exactly as QML gave it, invalid entries included, so that path() returns what was set.
    // Conversion and filtering happen at paint time.
    QVariantList _path;
    // Transparent until set, so by default only the border shows.
    QColor _color = Qt::transparent;
    KVXMapLineProperties* _border = nullptr; // child
};

// Has no fill color: the look comes entirely from the line object, and two valid coordinates are
// enough to draw.
class KVXGeoMapPolyline : public KVXGeoMapItemBase
{
    Q_OBJECT

    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(KVXMapLineProperties* line READ line CONSTANT)

public:
    explicit KVXGeoMapPolyline(QQuickItem* parent = nullptr);

    QVariantList path() const { return _path; }
    void setPath(const QVariantList& path);
    KVXMapLineProperties* line() const { return _line; }

    void paint(QPainter* painter) override;

signals:
    void pathChanged();

private:
    QVariantList _path;
    KVXMapLineProperties* _line = nullptr; // child
};

// Stays invisible until it has both a valid center and a radius above 0; neither is the case by
// default.
class KVXGeoMapCircle : public KVXGeoMapItemBase
{
    Q_OBJECT

    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(KVXMapLineProperties* border READ border CONSTANT)

public:
    explicit KVXGeoMapCircle(QQuickItem* parent = nullptr);

    QGeoCoordinate center() const { return _center; }
    void setCenter(const QGeoCoordinate& center);
    double radius() const { return _radius; }
    void setRadius(double metres);
    QColor color() const { return _color; }
    void setColor(const QColor& color);
    KVXMapLineProperties* border() const { return _border; }

    void paint(QPainter* painter) override;

signals:
    void centerChanged();
    void radiusChanged();
    void colorChanged();

private:
    QGeoCoordinate _center;
    // In metres on the ground, so the size in pixels follows the map's zoom.
    double _radius = 0;
    QColor _color = Qt::transparent;
    KVXMapLineProperties* _border = nullptr; // child
};

// Moves instead of painting: a camera change only sets a new position, and the source item comes
// along as a visual child.
class KVXGeoMapQuickItem : public QQuickItem
{
    Q_OBJECT

    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(QPointF anchorPoint READ anchorPoint WRITE setAnchorPoint NOTIFY anchorPointChanged)
    Q_PROPERTY(QQuickItem* sourceItem READ sourceItem WRITE setSourceItem NOTIFY sourceItemChanged)

public:
    explicit KVXGeoMapQuickItem(QQuickItem* parent = nullptr);

    QGeoCoordinate coordinate() const { return _coordinate; }
    void setCoordinate(const QGeoCoordinate& coordinate);
    QPointF anchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const QPointF& point);
    QQuickItem* sourceItem() const { return _sourceItem; }
    void setSourceItem(QQuickItem* item);

signals:
    void coordinateChanged();
    void anchorPointChanged();
    void sourceItemChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void _place();

    QGeoCoordinate _coordinate;
    // In pixels from the top left corner of this item. The default (0, 0) puts that corner on the
    // coordinate.
    QPointF _anchorPoint;
    // Guarded and not owned: setSourceItem makes this item its visual parent only, so the source
    // item may vanish on its own.
    QPointer<QQuickItem> _sourceItem;
    QPointer<KVXGeoMap> _map;
};

// Holds one entry per created row and no incremental state: a change in the rows or their data
// goes through _rebuild, so references to delegate objects do not outlast it.
class KVXGeoMapItemView : public QQuickItem
{
    Q_OBJECT

    Q_PROPERTY(QVariant model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQmlComponent* delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)

public:
    explicit KVXGeoMapItemView(QQuickItem* parent = nullptr);
    ~KVXGeoMapItemView() override;

    QVariant model() const { return _model; }
    void setModel(const QVariant& model);
    QQmlComponent* delegate() const { return _delegate; }
    void setDelegate(QQmlComponent* delegate);

signals:
    void modelChanged();
    void delegateChanged();

protected:
    void componentComplete() override;

private:
    void _rebuild();
    void _clear();
    // Returns null when the delegate cannot be created; otherwise the object belongs to this view.
    QObject* _create(int index, const QVariantMap& roles, const QVariant& modelData);

    QVariant _model;
    QPointer<QQmlComponent> _delegate;
    // In row order, with null for a row whose delegate failed or was destroyed elsewhere.
    QList<QPointer<QObject>> _items;
    // For reset, insertion, removal and data change, in that order; unused while the model is a
    // list or a count.
    QMetaObject::Connection _modelConnections[4];
};
