/*
 * Holds one vertex coordinate and reports a change only when the value differs.
 */
#include "KVXQGeoCoordinate.h"

#include <QtQml/QQmlEngine>

KVXQGeoCoordinate::KVXQGeoCoordinate(const QGeoCoordinate& coordinate, QObject* parent)
    : QObject(parent)
    , _coordinate(coordinate)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void KVXQGeoCoordinate::setCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate == _coordinate) {
        return;
    }
    _coordinate = coordinate;
    emit coordinateChanged(_coordinate);
    // Comes after coordinateChanged, so directly connected listeners of that signal may still see
    // the vertex as clean.
    setDirty(true);
}

void KVXQGeoCoordinate::setDirty(bool dirty)
{
    if (dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    emit dirtyChanged(_dirty);
}
