#pragma once

// QML's "MapPolyline": a line through its path's coordinates.
//
// Threading: GUI thread.

#include "KVXGeoMapItemBase.h"

class KVXGeoMapPolyline : public KVXGeoMapItemBase
{
    Q_OBJECT

    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(KVXMapLineProperties* line READ line CONSTANT)

public:
    explicit KVXGeoMapPolyline(QQuickItem* parent = nullptr);

    QVariantList path() const { return _path; }
    void setPath(const QVariantList& path);
    KVXMapLineProperties* line() const { return _line; }

    void paint(QPainter* painter) override;

signals:
    void pathChanged();

protected:
    QRectF paintedArea() const override;

private:
    // The path in the map's pixels; empty when there is no line to draw.
    QPolygonF _screenPath() const;

    QVariantList _path;
    KVXMapLineProperties* _line = nullptr; // child
};
