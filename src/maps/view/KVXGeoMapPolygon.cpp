/*
 * Projects the path to map pixels in one helper, which both the area calculation and the painting
 * use, so the two agree on when there is a polygon at all.
 */
#include "KVXGeoMapPolygon.h"

#include <QtGui/QPainter>

KVXGeoMapPolygon::KVXGeoMapPolygon(QQuickItem* parent)
    : KVXGeoMapItemBase(parent)
    , _border(new KVXMapLineProperties(this))
{
    // The border's width enters into paintedArea, so it needs a refit; its color does not and only
    // repaints.
    connect(_border, &KVXMapLineProperties::widthChanged, this, [this] { refit(); });
    connect(_border, &KVXMapLineProperties::colorChanged, this, [this] { update(); });
}

void KVXGeoMapPolygon::setPath(const QVariantList& path)
{
    _path = path;
    emit pathChanged();
    refit();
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

QPolygonF KVXGeoMapPolygon::_screenPath() const
{
    const QList<QGeoCoordinate> path = coordinates(_path);
    // Only valid coordinates count towards the three.
    return map() && path.size() >= 3 ? screenPolygon(path) : QPolygonF();
}

QRectF KVXGeoMapPolygon::paintedArea() const
{
    return penArea(_screenPath(), *_border);
}

void KVXGeoMapPolygon::paint(QPainter* painter)
{
    const QPolygonF path = _screenPath();
    if (path.isEmpty()) {
        return;
    }
    translateToItem(*painter);
    painter->setPen(pen(*_border));
    painter->setBrush(_color);
    painter->drawPolygon(path);
}
