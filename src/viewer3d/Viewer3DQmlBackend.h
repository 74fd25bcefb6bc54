#pragma once

// Decides the 3D scene's reference coordinate: the centre of the OpenStreetMap file's bounds once a
// file is read, otherwise the first usable position of the active vehicle.
//
// Threading: GUI thread.

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class OsmParser;
class Vehicle;

class Viewer3DQmlBackend : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QGeoCoordinate gpsRef READ gpsRef NOTIFY gpsRefChanged)

public:
    enum RefSource : quint8 { RefNone = 0, RefFromOsmFile = 1, RefFromVehicle = 2 };

    explicit Viewer3DQmlBackend(QObject* parent = nullptr);

    void init(OsmParser* osmParser);

    QGeoCoordinate gpsRef() const { return _gpsRef; }
    RefSource refSource() const { return _refSource; }

public slots:
    void _gpsRefChangedEvent(const QGeoCoordinate& newGpsRef, bool isRefSet);
    void _activeVehicleChangedEvent(Vehicle* vehicle);
    void _activeVehicleCoordinateChanged(const QGeoCoordinate& newCoordinate);

signals:
    void gpsRefChanged();

private:
    void _takeVehicleReference(const QGeoCoordinate& coordinate);

    OsmParser* _osmParser = nullptr;
    Vehicle* _activeVehicle = nullptr;
    QMetaObject::Connection _vehicleConnection;
    QGeoCoordinate _gpsRef;
    RefSource _refSource = RefNone;
};
