#pragma once

// One ADS-B traffic target on the fly view's map, kept up to date by the records of its ICAO address.
//
// Threading: GUI thread only.

#include "ADSBVehicleInfo.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QtNumeric>
#include <QtPositioning/QGeoCoordinate>

class ADSBVehicle : public QObject
{
    Q_OBJECT

    Q_PROPERTY(uint icaoAddress READ icaoAddress CONSTANT)
    Q_PROPERTY(QString callsign READ callsign NOTIFY callsignChanged)
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate NOTIFY coordinateChanged)
    Q_PROPERTY(double altitude READ altitude NOTIFY altitudeChanged)
    Q_PROPERTY(double heading READ heading NOTIFY headingChanged)
    Q_PROPERTY(bool alert READ alert NOTIFY alertChanged)

public:
    ADSBVehicle(const ADSB::VehicleInfo_t& vehicleInfo, QObject* parent);

    uint icaoAddress() const { return _icaoAddress; }
    QString callsign() const { return _callsign; }
    QGeoCoordinate coordinate() const { return _coordinate; }
    double altitude() const { return _altitude; }
    double heading() const { return _heading; }
    bool alert() const { return _alert; }

    void applyInfo(const ADSB::VehicleInfo_t& vehicleInfo);
    // Milliseconds since the last record was applied.
    qint64 sinceLastUpdate() const { return _lastUpdateTimer.elapsed(); }

signals:
    void callsignChanged();
    void coordinateChanged();
    void altitudeChanged();
    void headingChanged();
    void alertChanged();

private:
    const uint32_t _icaoAddress;
    QString _callsign;
    QGeoCoordinate _coordinate;
    // Unknown (not a number) until a report carries one: 0 would read as traffic on the ground.
    double _altitude = qQNaN();
    double _heading = 0;
    bool _alert = false;
    QElapsedTimer _lastUpdateTimer;
};
