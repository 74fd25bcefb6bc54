#pragma once

// One vertex of a polygon's or polyline's vertex model: the handle QML places on the map. It belongs
// to its polygon or polyline (its QObject parent), never to the QML engine.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class KVXQGeoCoordinate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)

public:
    KVXQGeoCoordinate(const QGeoCoordinate& coordinate, QObject* parent);

    QGeoCoordinate coordinate() const { return _coordinate; }
    void setCoordinate(const QGeoCoordinate& coordinate);
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);

signals:
    void coordinateChanged(const QGeoCoordinate& coordinate);
    void dirtyChanged(bool dirty);

private:
    QGeoCoordinate _coordinate;
    bool _dirty = false;
};
