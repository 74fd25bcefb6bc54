#pragma once

// QML's "MapQuickItem": any item placed with its anchor point at a coordinate of the Map.
//
// Threading: GUI thread.

#include <QtCore/QPointer>
#include <QtPositioning/QGeoCoordinate>
#include <QtQuick/QQuickItem>

class KVXGeoMap;

class KVXGeoMapQuickItem : public QQuickItem
{
    Q_OBJECT

    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(QPointF anchorPoint READ anchorPoint WRITE setAnchorPoint NOTIFY anchorPointChanged)
    Q_PROPERTY(QQuickItem* sourceItem READ sourceItem WRITE setSourceItem NOTIFY sourceItemChanged)

public:
    explicit KVXGeoMapQuickItem(QQuickItem* parent = nullptr);

    QGeoCoordinate coordinate() const { return _coordinate; }
    void setCoordinate(const QGeoCoordinate& coordinate);
    QPointF anchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const QPointF& point);
    QQuickItem* sourceItem() const { return _sourceItem; }
    void setSourceItem(QQuickItem* item);

signals:
    void coordinateChanged();
    void anchorPointChanged();
    void sourceItemChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void _place();

    QGeoCoordinate _coordinate;
    QPointF _anchorPoint;
    QPointer<QQuickItem> _sourceItem;
    QPointer<KVXGeoMap> _map;
    // Dropped on its own: a disconnect by receiver walks every connection of the map, thousands
    // with a long plan on it.
    QMetaObject::Connection _cameraConnection;
};
