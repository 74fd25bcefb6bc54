#pragma once

// QML's "MapPolygon": a filled polygon with a border through its path's coordinates.
//
// Threading: GUI thread.

#include "KVXGeoMapItemBase.h"

class KVXGeoMapPolygon : public KVXGeoMapItemBase
{
    Q_OBJECT

    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(KVXMapLineProperties* border READ border CONSTANT)

public:
    explicit KVXGeoMapPolygon(QQuickItem* parent = nullptr);

    QVariantList path() const { return _path; }
    void setPath(const QVariantList& path);
    QColor color() const { return _color; }
    void setColor(const QColor& color);
    KVXMapLineProperties* border() const { return _border; }

    void paint(QPainter* painter) override;

signals:
    void pathChanged();
    void colorChanged();

protected:
    QRectF paintedArea() const override;

private:
    // The path in the map's pixels; empty when there is no polygon to draw.
    QPolygonF _screenPath() const;

    QVariantList _path;
    QColor _color = Qt::transparent;
    KVXMapLineProperties* _border = nullptr; // child
};
