#include "KVXGeoMapCircle.h"

#include <QtGui/QPainter>

#include <cmath>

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

void KVXGeoMapCircle::paint(QPainter* painter)
{
    // A radius not yet known (NaN) draws nothing, as none does.
    if (!map() || !_center.isValid() || !(_radius > 0) || !std::isfinite(_radius)) {
        return;
    }
    // A ring of points at the radius, so the circle keeps its true shape in Mercator.
    QPolygonF ring;
    for (int degrees = 0; degrees < 360; degrees += 4) {
        ring << map()->fromCoordinate(_center.atDistanceAndAzimuth(_radius, degrees));
    }
    painter->setPen(pen(*_border));
    painter->setBrush(_color);
    painter->drawPolygon(ring);
}
