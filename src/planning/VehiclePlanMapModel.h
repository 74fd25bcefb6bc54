#pragma once

// The plan a vehicle holds, as the fly view's map draws it read-only: the mission items that have
// a position (in sequence, marked when current) and the flight path through them, the geofence
// polygons and circles with the breach return point, and the rally points. It reads the vehicle's
// own plan managers (Vehicle::service<MissionManager>() and its geofence and rally siblings) and
// follows them as they finish reading from or writing to the vehicle. Nothing here edits a plan.
//
// The drawing takes plain lists (coordinates and small maps), so that a plan controller can feed
// the same map items later.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

class GeoFenceManager;
class MissionManager;
class RallyPointManager;
class Vehicle;

class VehiclePlanMapModel : public QObject
{
    Q_OBJECT
    // A Vehicle (QObject here, to keep the vehicle's header out of this one); anything else is none.
    Q_PROPERTY(QObject* vehicle READ vehicleObject WRITE setVehicleObject NOTIFY vehicleChanged)
    // Each entry: { "coordinate", "sequenceNumber", "current" }.
    Q_PROPERTY(QVariantList missionItems READ missionItems NOTIFY missionChanged)
    // The coordinates the vehicle flies through, in order.
    Q_PROPERTY(QVariantList missionPath READ missionPath NOTIFY missionChanged)
    // Each entry: { "path" (list of coordinates), "inclusion" }.
    Q_PROPERTY(QVariantList fencePolygons READ fencePolygons NOTIFY fenceChanged)
    // Each entry: { "center", "radius" (metres), "inclusion" }.
    Q_PROPERTY(QVariantList fenceCircles READ fenceCircles NOTIFY fenceChanged)
    Q_PROPERTY(QGeoCoordinate breachReturnPoint READ breachReturnPoint NOTIFY fenceChanged)
    Q_PROPERTY(QVariantList rallyPoints READ rallyPoints NOTIFY rallyPointsChanged)

public:
    explicit VehiclePlanMapModel(QObject* parent = nullptr);
    ~VehiclePlanMapModel() override;

    Vehicle* vehicle() const;
    void setVehicle(Vehicle* vehicle);
    QObject* vehicleObject() const;
    void setVehicleObject(QObject* vehicle);

    QVariantList missionItems() const { return _missionItems; }
    QVariantList missionPath() const { return _missionPath; }
    QVariantList fencePolygons() const { return _fencePolygons; }
    QVariantList fenceCircles() const { return _fenceCircles; }
    QGeoCoordinate breachReturnPoint() const { return _breachReturnPoint; }
    QVariantList rallyPoints() const { return _rallyPoints; }

signals:
    void vehicleChanged();
    void missionChanged();
    void fenceChanged();
    void rallyPointsChanged();

private slots:
    void _updateMission();
    void _updateFence();
    void _updateRallyPoints();

private:
    void _bind(Vehicle* vehicle);
    void _connectManagers();

    QPointer<Vehicle> _vehicle;
    QPointer<MissionManager> _missionManager;
    QPointer<GeoFenceManager> _geoFenceManager;
    QPointer<RallyPointManager> _rallyPointManager;
    QVariantList _missionItems;
    QVariantList _missionPath;
    QVariantList _fencePolygons;
    QVariantList _fenceCircles;
    QGeoCoordinate _breachReturnPoint;
    QVariantList _rallyPoints;
};
