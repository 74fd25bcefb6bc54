#pragma once

// The breadcrumb trail of one vehicle while it is armed, thinned so that straight flight adds few
// points: a position within 2 m of the newest point is ignored, one on the same bearing (within
// 1.5°) moves the newest point, any other starts a new segment. Each accepted step is added to the
// vehicle's flown distance. The fly view takes the whole list with list() and then follows the
// signals.
//
// The vehicle calls start on arming and stop on disarming, and hands every position change to
// _vehicleCoordinateChanged; positions count only between start and stop.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

class VehicleFactGroup;

class TrajectoryPoints : public QObject
{
    Q_OBJECT

public:
    // vehicle: whose flown distance grows; not owned.
    explicit TrajectoryPoints(VehicleFactGroup* vehicle, QObject* parent = nullptr);

    Q_INVOKABLE QVariantList list() const { return _points; }

    void start();
    void stop();
    bool recording() const { return _recording; }

    static constexpr double minimumStepMetres = 2.0;
    static constexpr double straightSegmentDegrees = 1.5;

public slots:
    void clear();
    void _vehicleCoordinateChanged(const QGeoCoordinate& coordinate);

signals:
    void pointAdded(const QGeoCoordinate& coordinate);
    void updateLastPoint(const QGeoCoordinate& coordinate);
    void pointsCleared();

private:
    VehicleFactGroup* _vehicle = nullptr;
    QVariantList _points;
    QGeoCoordinate _lastPoint;
    double _lastAzimuth;
    bool _recording = false;
};
