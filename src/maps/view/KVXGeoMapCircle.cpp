/*
 * Draws a circle on the ground as a polygon in the map's pixels. _ring() computes the points
 * afresh for both paintedArea(), which sizes the item, and paint(). Changes that affect the extent
 * (centre, radius, border width) go through refit(), while a change of colour only repaints.
 */
#include "KVXGeoMapCircle.h"

#include <QtGui/QPainter>

#include <cmath>

KVXGeoMapCircle::KVXGeoMapCircle(QQuickItem* parent)
    : KVXGeoMapItemBase(parent)
    , _border(new KVXMapLineProperties(this))
{
    connect(_border, &KVXMapLineProperties::widthChanged, this, [this] { refit(); });
    connect(_border, &KVXMapLineProperties::colorChanged, this, [this] { update(); });
}

void KVXGeoMapCircle::setCenter(const QGeoCoordinate& center)
{
    if (center == _center) {
        return;
    }
    _center = center;
    emit centerChanged();
    refit();
}

void KVXGeoMapCircle::setRadius(double metres)
{
    // The 1 on both sides makes the relative comparison work near a radius of 0.
    if (qFuzzyCompare(metres + 1, _radius + 1)) {
        return;
    }
    _radius = metres;
    emit radiusChanged();
    refit();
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

QPolygonF KVXGeoMapCircle::_ring() const
{
    // A radius not yet known (NaN) draws nothing, as none does.
    if (!map() || !_center.isValid() || !(_radius > 0) || !std::isfinite(_radius)) {
        return QPolygonF();
    }
    // A ring of points at the radius, so the circle keeps its true shape in Mercator.
    QPolygonF ring;
    // One point every 4 degrees makes 90; drawPolygon() closes the ring from 356 back to 0.
    for (int degrees = 0; degrees < 360; degrees += 4) {
        ring << map()->fromCoordinate(_center.atDistanceAndAzimuth(_radius, degrees));
    }
    return ring;
}

QRectF KVXGeoMapCircle::paintedArea() const
{
    return penArea(_ring(), *_border);
}

void KVXGeoMapCircle::paint(QPainter* painter)
{
    const QPolygonF ring = _ring();
    if (ring.isEmpty()) {
        return;
    }
    // The ring is in the map's pixels, but the painter starts at the item's corner.
    translateToItem(*painter);
    painter->setPen(pen(*_border));
    painter->setBrush(_color);
    painter->drawPolygon(ring);
}
