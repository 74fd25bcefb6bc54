#include "KVXGeoMapItemBase.h"

#include <QtGui/QPainter>

KVXGeoMapItemBase::KVXGeoMapItemBase(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Drawn pixel for pixel on whole pixels of the map (see _fit()): no filtering needed.
    setSmooth(false);
}

void KVXGeoMapItemBase::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemParentHasChanged) {
        _follow();
    } else if (change == ItemVisibleHasChanged) {
        _fit();
    }
}

void KVXGeoMapItemBase::_follow()
{
    disconnect(_cameraConnection);
    _map = qobject_cast<KVXGeoMap*>(parentItem());
    if (!_map) {
        return;
    }
    _cameraConnection = connect(_map, &KVXGeoMap::cameraChanged, this, &KVXGeoMapItemBase::_fit);
    _fit();
}

// Each item paints into a texture of the part of the map it draws on, on whole pixels so that the
// texture maps onto the screen pixel for pixel: a hidden one (a plan of thousands of items has
// thousands of hidden loiter circles), or one with nothing to draw, shrinks to nothing, which
// frees its texture, and is not painted.
void KVXGeoMapItemBase::_fit()
{
    if (!_map) {
        return;
    }
    const QRectF area = isVisible() ? (paintedArea() & QRectF(QPointF(0, 0), _map->size())).toAlignedRect() : QRectF();
    if (area.isEmpty()) {
        setPosition(QPointF(0, 0));
        setSize(QSizeF());
        return;
    }
    setPosition(area.topLeft());
    setSize(area.size());
    update();
}

QRectF KVXGeoMapItemBase::paintedArea() const
{
    return _map ? QRectF(QPointF(0, 0), _map->size()) : QRectF();
}

void KVXGeoMapItemBase::translateToItem(QPainter& painter) const
{
    painter.translate(-position());
}

QRectF KVXGeoMapItemBase::penArea(const QPolygonF& polygon, const KVXMapLineProperties& line)
{
    if (polygon.isEmpty()) {
        return QRectF();
    }
    // Half the pen (round joins reach no further) and a pixel of antialiasing either side.
    const double margin = qMax(0.0, line.width()) / 2 + 2;
    return polygon.boundingRect().adjusted(-margin, -margin, margin, margin);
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
