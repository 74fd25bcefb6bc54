#pragma once

// A map item that covers the part of the Map it draws on (the whole map unless the item says less;
// hidden it has no size and no texture) and draws again whenever the map's camera changes; the
// shared drawing helpers of the geometric items.
//
// Threading: GUI thread.

#include "KVXGeoMap.h"
#include "KVXMapLineProperties.h"

#include <QtCore/QPointer>
#include <QtGui/QPen>
#include <QtGui/QPolygonF>
#include <QtPositioning/QGeoCoordinate>
#include <QtQuick/QQuickPaintedItem>

class KVXGeoMapItemBase : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit KVXGeoMapItemBase(QQuickItem* parent = nullptr);

protected:
    KVXGeoMap* map() const { return _map; }
    // The valid coordinates of a QML path.
    static QList<QGeoCoordinate> coordinates(const QVariantList& path);
    // The path in the map's pixels; call only with a map.
    QPolygonF screenPolygon(const QList<QGeoCoordinate>& path) const;
    static QPen pen(const KVXMapLineProperties& line);
    // The bounds of a path in the map's pixels drawn with the line's pen.
    static QRectF penArea(const QPolygonF& polygon, const KVXMapLineProperties& line);
    // Where the item draws, in the map's pixels (pen and antialiasing included); empty when it
    // draws nothing. The item covers only that part of the map, so its texture is no larger than
    // what it shows: every frame blends the whole texture over the map.
    virtual QRectF paintedArea() const;
    // The drawing or the camera changed: the item takes the area it now draws on and paints.
    void refit() { _fit(); }
    // For paint(): from the map's pixels to the item's.
    void translateToItem(QPainter& painter) const;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void _follow();
    void _fit();

    QPointer<KVXGeoMap> _map;
    // Dropped on its own: a disconnect by receiver walks every connection of the map.
    QMetaObject::Connection _cameraConnection;
};
