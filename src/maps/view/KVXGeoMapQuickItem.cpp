/*
 * Keeps a source item pinned to a coordinate by moving this item on each change of coordinate,
 * anchor, source, parent or camera, all through _place.
 */
#include "KVXGeoMapQuickItem.h"

#include "KVXGeoMap.h"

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
    // The connection to the former map goes before _map changes, so that its camera no longer
    // moves this item.
    disconnect(_cameraConnection);
    _map = qobject_cast<KVXGeoMap*>(parentItem());
    if (_map) {
        _cameraConnection = connect(_map, &KVXGeoMap::cameraChanged, this, &KVXGeoMapQuickItem::_place);
    }
    _place();
}

void KVXGeoMapQuickItem::_place()
{
    if (!_map || !_coordinate.isValid()) {
        return;
    }
    // Puts the anchor point, not the corner, on the coordinate: pixel (50, 80) with anchor (10,
    // 20) gives position (40, 60).
    setPosition(_map->fromCoordinate(_coordinate) - _anchorPoint);
}
