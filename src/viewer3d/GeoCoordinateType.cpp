/*
 * Keeps a local position in step with a coordinate and its reference. Either setter ignores an
 * equal value, otherwise stores it and runs its event slot, which recomputes before it emits, so
 * listeners to gpsRefChanged or coordinateChanged already read the new localCoordinate.
 */
#include "GeoCoordinateType.h"

#include "Viewer3DUtils.h"

#include <cstring>

GeoCoordinateType::GeoCoordinateType(QObject* parent)
    : QObject(parent)
{
}

void GeoCoordinateType::setGpsRef(const QGeoCoordinate& gpsRef)
{
    if (gpsRef == _gpsRef) {
        return;
    }
    _gpsRef = gpsRef;
    gpsRefChangedEvent();
}

void GeoCoordinateType::setCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate == _coordinate) {
        return;
    }
    _coordinate = coordinate;
    coordinateChangedEvent();
}

void GeoCoordinateType::gpsRefChangedEvent()
{
    _update();
    emit gpsRefChanged();
}

void GeoCoordinateType::coordinateChangedEvent()
{
    _update();
    emit coordinateChanged();
}

void GeoCoordinateType::_update()
{
    const QVector3D enu = convertGpsToEnu(_coordinate, _gpsRef);
    // Only x and y come from the conversion; the height is the altitude as given, with the
    // reference's altitude not subtracted.
    const QVector3D local(enu.x(), enu.y(), float(_coordinate.altitude()));
    // Compared bit for bit so that a part that is not a number still counts as unchanged.
    if (memcmp(&local, &_localCoordinate, sizeof(QVector3D)) != 0) {
        _localCoordinate = local;
        emit localCoordinateChanged();
    }
}
