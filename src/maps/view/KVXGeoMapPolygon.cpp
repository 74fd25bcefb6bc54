#include "KVXGeoMapPolygon.h"

#include <QtGui/QPainter>

KVXGeoMapPolygon::KVXGeoMapPolygon(QQuickItem* parent)
    : KVXGeoMapItemBase(parent)
    , _border(new KVXMapLineProperties(this))
{
    connect(_border, &KVXMapLineProperties::widthChanged, this, [this] { update(); });
    connect(_border, &KVXMapLineProperties::colorChanged, this, [this] { update(); });
}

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
    if (!map() || path.size() < 3) {
        return;
    }
    painter->setPen(pen(*_border));
    painter->setBrush(_color);
    painter->drawPolygon(screenPolygon(path));
}
