#include "KVXGeoMapPolyline.h"

#include <QtGui/QPainter>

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
    painter->drawPolyline(screenPolygon(path));
}
