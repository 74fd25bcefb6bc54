/*
 * Draws a line through the projected path; area and painting share one projection, so both are
 * empty together.
 */
#include "KVXGeoMapPolyline.h"

#include <QtGui/QPainter>

KVXGeoMapPolyline::KVXGeoMapPolyline(QQuickItem* parent)
    : KVXGeoMapItemBase(parent)
    , _line(new KVXMapLineProperties(this))
{
    // A wider line needs a larger painted area, hence the refit, while a new color only repaints.
    connect(_line, &KVXMapLineProperties::widthChanged, this, [this] { refit(); });
    connect(_line, &KVXMapLineProperties::colorChanged, this, [this] { update(); });
}

void KVXGeoMapPolyline::setPath(const QVariantList& path)
{
    _path = path;
    emit pathChanged();
    refit();
}

QPolygonF KVXGeoMapPolyline::_screenPath() const
{
    const QList<QGeoCoordinate> path = coordinates(_path);
    // Two valid coordinates make a line; with fewer the result is empty.
    return map() && path.size() >= 2 ? screenPolygon(path) : QPolygonF();
}

QRectF KVXGeoMapPolyline::paintedArea() const
{
    return penArea(_screenPath(), *_line);
}

void KVXGeoMapPolyline::paint(QPainter* painter)
{
    const QPolygonF path = _screenPath();
    if (path.isEmpty()) {
        return;
    }
    translateToItem(*painter);
    painter->setPen(pen(*_line));
    painter->drawPolyline(path);
}
