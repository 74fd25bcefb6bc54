#pragma once

// A map item that covers the Map it sits in (while it is visible and has something to draw; else it
// has no size and no texture) and draws again whenever the map's camera changes; the shared drawing
// helpers of the geometric items.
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
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    // Nothing to draw: the item takes no texture, which a full-map one costs every frame.
    virtual bool hasContent() const { return true; }
    // Covers the map again (or shrinks to nothing) and draws anew.
    void refit();

private:
    void _follow();

    QPointer<KVXGeoMap> _map;
};
