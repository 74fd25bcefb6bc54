#pragma once

// One coordinate in the 3D scene's local frame, for QML: metres east and north of the reference and
// the coordinate's own altitude.
//
// Threading: GUI thread.

#include <QtCore/QObject>
#include <QtGui/QVector3D>
#include <QtPositioning/QGeoCoordinate>

class GeoCoordinateType : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QGeoCoordinate gpsRef READ gpsRef WRITE setGpsRef NOTIFY gpsRefChanged)
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(QVector3D localCoordinate READ localCoordinate NOTIFY localCoordinateChanged)

public:
    explicit GeoCoordinateType(QObject* parent = nullptr);

    QGeoCoordinate gpsRef() const { return _gpsRef; }
    QGeoCoordinate coordinate() const { return _coordinate; }
    QVector3D localCoordinate() const { return _localCoordinate; }
    void setGpsRef(const QGeoCoordinate& gpsRef);
    void setCoordinate(const QGeoCoordinate& coordinate);

public slots:
    void gpsRefChangedEvent();
    void coordinateChangedEvent();

signals:
    void gpsRefChanged();
    void coordinateChanged();
    void localCoordinateChanged();

private:
    void _update();

    QGeoCoordinate _gpsRef;
    QGeoCoordinate _coordinate;
    QVector3D _localCoordinate;
};
