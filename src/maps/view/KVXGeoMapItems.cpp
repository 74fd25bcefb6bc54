/*
 * Turns coordinates kept by QML items into pixels of the map they sit in. The drawn items store
 * their properties, ask for an update when one changes, and project their coordinates afresh in
 * each paint. They learn their map from the parent-change notification, which also ties them to
 * its camera signal. The quick item uses the same link to move itself instead of painting. The
 * item view creates its delegates as siblings in the map once its own component is complete, and
 * makes them all anew on a change of model, rows or delegate.
 */
#include "KVXGeoMapItems.h"

#include "KVXGeoMap.h"

#include <QtCore/QAbstractItemModel>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>

namespace {

// Entries that do not convert to a valid coordinate are dropped, so the result can be shorter than
// the path. Callers therefore test the size of the result: four entries with two invalid ones
// still make a line but no polygon.
QList<QGeoCoordinate> coordinates(const QVariantList& path)
{
    QList<QGeoCoordinate> result;
    for (const QVariant& value : path) {
        const QGeoCoordinate coordinate = value.value<QGeoCoordinate>();
        if (coordinate.isValid()) {
            result.append(coordinate);
        }
    }
    return result;
}

// Gives map pixels. They serve as the item's own painting coordinates because _follow keeps the
// item at (0, 0) of the map.
QPolygonF screenPolygon(const KVXGeoMap& map, const QList<QGeoCoordinate>& path)
{
    QPolygonF polygon;
    for (const QGeoCoordinate& coordinate : path) {
        polygon << map.fromCoordinate(coordinate);
    }
    return polygon;
}

QPen pen(const KVXMapLineProperties& line)
{
    // A QPen of width 0 still draws a one-pixel cosmetic line, so no line at all has to be asked
    // for with NoPen.
    if (line.width() <= 0) {
        return Qt::NoPen;
    }
    return QPen(line.color(), line.width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

void KVXMapLineProperties::setWidth(double width)
{
    // qFuzzyCompare compares relative to the size of its arguments and is of no use around 0;
    // adding 1 to both sides makes a width of 0 comparable.
    if (qFuzzyCompare(width + 1, _width + 1)) {
        return;
    }
    _width = width;
    emit widthChanged();
}

void KVXMapLineProperties::setColor(const QColor& color)
{
    if (color == _color) {
        return;
    }
    _color = color;
    emit colorChanged();
}

KVXGeoMapItemBase::KVXGeoMapItemBase(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// The map is looked up here because an item can be given its parent, or a different one, after
// construction.
void KVXGeoMapItemBase::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemParentHasChanged) {
        _follow();
    }
}

// The old map's signals are dropped before the pointer changes, or the item would go on refitting
// for a map it has left. A parent that is not a map leaves _map null, and the paint methods then
// draw nothing.
void KVXGeoMapItemBase::_follow()
{
    if (_map) {
        disconnect(_map, nullptr, this, nullptr);
    }
    _map = qobject_cast<KVXGeoMap*>(parentItem());
    if (!_map) {
        return;
    }
    // Reads _map unchecked: it runs from the current map's signal or directly below, after the
    // null test. The direct call is needed because the signal comes only with the next camera
    // change.
    const auto fit = [this] {
        setPosition(QPointF(0, 0));
        setSize(_map->size());
        update();
    };
    connect(_map, &KVXGeoMap::cameraChanged, this, fit);
    fit();
}

// The border object is handed out to QML and changed there, so its signals are the way the polygon
// learns that it must repaint.
KVXGeoMapPolygon::KVXGeoMapPolygon(QQuickItem* parent)
    : KVXGeoMapItemBase(parent)
    , _border(new KVXMapLineProperties(this))
{
    connect(_border, &KVXMapLineProperties::widthChanged, this, [this] { update(); });
    connect(_border, &KVXMapLineProperties::colorChanged, this, [this] { update(); });
}

// There is no comparison with the old path: each assignment notifies and repaints, even with equal
// contents.
void KVXGeoMapPolygon::setPath(const QVariantList& path)
{
    _path = path;
    emit pathChanged();
    update();
}

void KVXGeoMapPolygon::setColor(const QColor& color)
{
    if (color == _color) {
        return;
    }
    _color = color;
    emit colorChanged();
    update();
}

void KVXGeoMapPolygon::paint(QPainter* painter)
{
    const QList<QGeoCoordinate> path = coordinates(_path);
    // The count is of valid coordinates. drawPolygon joins the last point to the first, so the
    // path need not repeat its start.
    if (!map() || path.size() < 3) {
        return;
    }
    painter->setPen(pen(*_border));
    painter->setBrush(_color);
    painter->drawPolygon(screenPolygon(*map(), path));
}

KVXGeoMapPolyline::KVXGeoMapPolyline(QQuickItem* parent)
    : KVXGeoMapItemBase(parent)
    , _line(new KVXMapLineProperties(this))
{
    connect(_line, &KVXMapLineProperties::widthChanged, this, [this] { update(); });
    connect(_line, &KVXMapLineProperties::colorChanged, this, [this] { update(); });
}

void KVXGeoMapPolyline::setPath(const QVariantList& path)
{
    _path = path;
    emit pathChanged();
    update();
}

void KVXGeoMapPolyline::paint(QPainter* painter)
{
    const QList<QGeoCoordinate> path = coordinates(_path);
    if (!map() || path.size() < 2) {
        return;
    }
    painter->setPen(pen(*_line));
    painter->drawPolyline(screenPolygon(*map(), path));
}

KVXGeoMapCircle::KVXGeoMapCircle(QQuickItem* parent)
    : KVXGeoMapItemBase(parent)
    , _border(new KVXMapLineProperties(this))
{
    connect(_border, &KVXMapLineProperties::widthChanged, this, [this] { update(); });
    connect(_border, &KVXMapLineProperties::colorChanged, this, [this] { update(); });
}

void KVXGeoMapCircle::setCenter(const QGeoCoordinate& center)
{
    if (center == _center) {
        return;
    }
    _center = center;
    emit centerChanged();
    update();
}

void KVXGeoMapCircle::setRadius(double metres)
{
    if (qFuzzyCompare(metres + 1, _radius + 1)) {
        return;
    }
    _radius = metres;
    emit radiusChanged();
    update();
}

void KVXGeoMapCircle::setColor(const QColor& color)
{
    if (color == _color) {
        return;
    }
    _color = color;
    emit colorChanged();
    update();
}

// An unset centre or a radius of 0 or less draws nothing.
void KVXGeoMapCircle::paint(QPainter* painter)
{
    if (!map() || !_center.isValid() || _radius <= 0) {
        return;
    }
    // A ring of points at the radius, so the circle keeps its true shape in Mercator.
    QPolygonF ring;
    // Steps of 4 degrees give 90 points, at azimuths 0 to 356; drawPolygon closes the gap from 356
    // back to 0.
    for (int degrees = 0; degrees < 360; degrees += 4) {
        ring << map()->fromCoordinate(_center.atDistanceAndAzimuth(_radius, degrees));
    }
    painter->setPen(pen(*_border));
    painter->setBrush(_color);
    painter->drawPolygon(ring);
}

KVXGeoMapQuickItem::KVXGeoMapQuickItem(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void KVXGeoMapQuickItem::setCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate == _coordinate) {
        return;
    }
    _coordinate = coordinate;
    emit coordinateChanged();
    _place();
}

void KVXGeoMapQuickItem::setAnchorPoint(const QPointF& point)
{
    if (point == _anchorPoint) {
        return;
    }
    _anchorPoint = point;
    emit anchorPointChanged();
    _place();
}

// The source item is put at this item's top left corner, so that the anchor point, which _place
// measures from that corner, falls on the source item itself.
void KVXGeoMapQuickItem::setSourceItem(QQuickItem* item)
{
    if (item == _sourceItem) {
        return;
    }
    _sourceItem = item;
    if (_sourceItem) {
        _sourceItem->setParentItem(this);
        _sourceItem->setPosition(QPointF(0, 0));
        setSize(_sourceItem->size());
    }
    emit sourceItemChanged();
    _place();
}

void KVXGeoMapQuickItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemParentHasChanged) {
        return;
    }
    if (_map) {
        disconnect(_map, nullptr, this, nullptr);
    }
    _map = qobject_cast<KVXGeoMap*>(parentItem());
    if (_map) {
        connect(_map, &KVXGeoMap::cameraChanged, this, &KVXGeoMapQuickItem::_place);
    }
    _place();
}

// Without a map or a valid coordinate the item stays where it was. Otherwise the anchor point
// lands on the coordinate: a coordinate at pixel (200, 100) with anchor (16, 32) puts the top left
// corner at (184, 68).
void KVXGeoMapQuickItem::_place()
{
    if (!_map || !_coordinate.isValid()) {
        return;
    }
    setPosition(_map->fromCoordinate(_coordinate) - _anchorPoint);
}

KVXGeoMapItemView::KVXGeoMapItemView(QQuickItem* parent)
    : QQuickItem(parent)
{
}

KVXGeoMapItemView::~KVXGeoMapItemView()
{
    _clear();
}

void KVXGeoMapItemView::setModel(const QVariant& model)
{
    // The former model must stop triggering rebuilds before the new one is stored. Lists and
    // counts have no signals to connect, so for them a change shows only through another setModel.
    for (const QMetaObject::Connection& connection : _modelConnections) {
        disconnect(connection);
    }
    _model = model;
    if (auto* const itemModel = qobject_cast<QAbstractItemModel*>(model.value<QObject*>())) {
        _modelConnections[0] = connect(itemModel, &QAbstractItemModel::modelReset, this, &KVXGeoMapItemView::_rebuild);
        _modelConnections[1] = connect(itemModel, &QAbstractItemModel::rowsInserted, this, &KVXGeoMapItemView::_rebuild);
        _modelConnections[2] = connect(itemModel, &QAbstractItemModel::rowsRemoved, this, &KVXGeoMapItemView::_rebuild);
        _modelConnections[3] = connect(itemModel, &QAbstractItemModel::dataChanged, this, &KVXGeoMapItemView::_rebuild);
    }
    emit modelChanged();
    // While QML is still setting properties, model and delegate may arrive in either order;
    // componentComplete then does the first build with both.
    if (isComponentComplete()) {
        _rebuild();
    }
}

void KVXGeoMapItemView::setDelegate(QQmlComponent* delegate)
{
    if (delegate == _delegate) {
        return;
    }
    _delegate = delegate;
    emit delegateChanged();
    if (isComponentComplete()) {
        _rebuild();
    }
}

void KVXGeoMapItemView::componentComplete()
{
    QQuickItem::componentComplete();
    _rebuild();
}

void KVXGeoMapItemView::_clear()
{
    // The pointers are guarded, so a delegate already destroyed elsewhere reads as null and its
    // delete does nothing.
    for (const QPointer<QObject>& item : std::as_const(_items)) {
        delete item.data();
    }
    _items.clear();
}

// Needs a non-null _delegate, which _rebuild checks. Creation is in two phases so that the context
// values and the parent item are in place before completeCreate finishes the object's bindings.
QObject* KVXGeoMapItemView::_create(int index, const QVariantMap& roles, const QVariant& modelData)
{
    QQmlContext* const parentContext = _delegate->creationContext() ? _delegate->creationContext() : qmlContext(this);
    auto* const context = new QQmlContext(parentContext);
    context->setContextProperty(QStringLiteral("index"), index);
    context->setContextProperty(QStringLiteral("modelData"), modelData);
    // Set after index and modelData, so a model role with one of those names replaces the value
    // set above.
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        context->setContextProperty(it.key(), it.value());
    }
    QObject* const object = _delegate->beginCreate(context);
    if (!object) {
        delete context;
        return nullptr;
    }
    // From here the context is freed with its object; on the failure path above there is no object
    // to own it, hence the delete there.
    context->setParent(object);
    if (auto* const item = qobject_cast<QQuickItem*>(object)) {
        // Delegates live in the map, beside the view.
        item->setParentItem(parentItem());
    }
    // The map is only the visual parent. The view owns the object, which also keeps the QML engine
    // from garbage collecting it.
    object->setParent(this);
    _delegate->completeCreate();
    return object;
}

void KVXGeoMapItemView::_rebuild()
{
    _clear();
    if (!_delegate) {
        return;
    }
    if (auto* const itemModel = qobject_cast<QAbstractItemModel*>(_model.value<QObject*>())) {
        const QHash<int, QByteArray> roleNames = itemModel->roleNames();
        for (int row = 0; row < itemModel->rowCount(); row++) {
            QVariantMap roles;
            const QModelIndex index = itemModel->index(row, 0);
            for (auto it = roleNames.cbegin(); it != roleNames.cend(); ++it) {
                roles.insert(QString::fromUtf8(it.value()), itemModel->data(index, it.key()));
            }
            // modelData is the role of that name if the model has one, else its display role, else
            // an invalid value. A failed creation is stored as null.
            _items.append(_create(row, roles, roles.value(QStringLiteral("modelData"), roles.value(QStringLiteral("display")))));
        }
        return;
    }
    // JavaScript numbers can arrive as int or as double. A count of 0 or less makes no delegates.
    if (_model.typeId() == QMetaType::Int || _model.typeId() == QMetaType::Double) {
        for (int i = 0; i < _model.toInt(); i++) {
            _items.append(_create(i, {}, i));
        }
        return;
    }
    // A value that does not convert to a list gives an empty one, and so no delegates.
    const QVariantList list = _model.toList();
    for (int i = 0; i < list.size(); i++) {
        _items.append(_create(i, {}, list.at(i)));
    }
}
