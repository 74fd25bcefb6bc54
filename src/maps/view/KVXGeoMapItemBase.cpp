#include "KVXGeoMapItemBase.h"

KVXGeoMapItemBase::KVXGeoMapItemBase(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void KVXGeoMapItemBase::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemParentHasChanged) {
        _follow();
    } else if (change == ItemVisibleHasChanged) {
        refit();
    }
}

void KVXGeoMapItemBase::_follow()
{
    if (_map) {
        disconnect(_map, nullptr, this, nullptr);
    }
    _map = qobject_cast<KVXGeoMap*>(parentItem());
    if (!_map) {
        return;
    }
    connect(_map, &KVXGeoMap::cameraChanged, this, &KVXGeoMapItemBase::refit);
    refit();
}

// Each item paints into a texture of the whole map: a hidden one (a plan of thousands of items
// has thousands of hidden loiter circles), or one with nothing to draw, shrinks to nothing, which
// frees its texture, and is not painted.
void KVXGeoMapItemBase::refit()
{
    if (!_map) {
        return;
    }
    setPosition(QPointF(0, 0));
    if (!isVisible() || !hasContent()) {
        setSize(QSizeF());
        return;
    }
    setSize(_map->size());
    update();
}

QList<QGeoCoordinate> KVXGeoMapItemBase::coordinates(const QVariantList& path)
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

QPolygonF KVXGeoMapItemBase::screenPolygon(const QList<QGeoCoordinate>& path) const
{
    QPolygonF polygon;
    for (const QGeoCoordinate& coordinate : path) {
        polygon << _map->fromCoordinate(coordinate);
    }
    return polygon;
}

QPen KVXGeoMapItemBase::pen(const KVXMapLineProperties& line)
{
    if (line.width() <= 0) {
        return Qt::NoPen;
    }
    return QPen(line.color(), line.width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}
