#pragma once

// QML's "MapCircle": a circle of a radius in metres around a coordinate, true to shape in Mercator.
//
// Threading: GUI thread.

#include "KVXGeoMapItemBase.h"

class KVXGeoMapCircle : public KVXGeoMapItemBase
{
    Q_OBJECT

    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(KVXMapLineProperties* border READ border CONSTANT)

public:
    explicit KVXGeoMapCircle(QQuickItem* parent = nullptr);

    QGeoCoordinate center() const { return _center; }
    void setCenter(const QGeoCoordinate& center);
    double radius() const { return _radius; }
    void setRadius(double metres);
    QColor color() const { return _color; }
    void setColor(const QColor& color);
    KVXMapLineProperties* border() const { return _border; }

    void paint(QPainter* painter) override;

signals:
    void centerChanged();
    void radiusChanged();
    void colorChanged();

protected:
    QRectF paintedArea() const override;

private:
    // The circle in the map's pixels; empty when there is none to draw.
    QPolygonF _ring() const;

    QGeoCoordinate _center;
    double _radius = 0;
    QColor _color = Qt::transparent;
    KVXMapLineProperties* _border = nullptr; // child
};
