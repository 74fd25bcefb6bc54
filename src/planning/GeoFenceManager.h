#pragma once

// The geofence (plan type 1) transfer of one vehicle: turns fence polygons, circles and the breach
// return point into mission items 5000 to 5004 for a write, and the items read back into shapes.
// The controllers connect to this class's own signals only.
//
// Threading: GUI thread only.

#include "PlanManager.h"

#include <QtCore/QList>
#include <QtPositioning/QGeoCoordinate>

class KVXFenceCircle;
class KVXFencePolygon;
class QmlObjectListModel;

class GeoFenceManager : public PlanManager
{
    Q_OBJECT

public:
    enum FenceErrorCode_t {
        IncompletePolygonLoadError = 3,
        UnsupportedCommand = 4,
        BadPolygonItemFormat = 5,
    };

    explicit GeoFenceManager(PlanManagerVehicle& vehicle, QObject* parent = nullptr);
    // Keeps the interface (a vehicle's own manager).
    GeoFenceManager(std::unique_ptr<PlanManagerVehicle> vehicle, QObject* parent = nullptr);
    ~GeoFenceManager() override;

    // The vehicle's capability bits hold MAV_PROTOCOL_CAPABILITY_MISSION_FENCE and it speaks MAVLink 2.
    bool supported() const;
    // polygons: KVXFencePolygon objects, circles: KVXFenceCircle objects (copied).
    void sendToVehicle(const QGeoCoordinate& breachReturn, QmlObjectListModel& polygons, QmlObjectListModel& circles);
    void removeAll();

    // The vehicle's bring-up (VehiclePlanTransfer.h).
    bool planSupported() const override { return supported(); }
    QMetaObject::Connection connectPlanLoaded(QObject* context, std::function<void()> handler) override
    {
        return connect(this, &GeoFenceManager::loadComplete, context, std::move(handler));
    }

    // Children of the manager, valid until the next read, write or remove-all ends.
    const QList<KVXFencePolygon*>& polygons() const { return _polygons; }
    const QList<KVXFenceCircle*>& circles() const { return _circles; }
    QGeoCoordinate breachReturnPoint() const { return _breachReturnPoint; }

signals:
    void loadComplete();
    void inProgressChanged(bool inProgress);
    void error(int errorCode, const QString& errorMsg);
    void removeAllComplete(bool error);
    void sendComplete(bool error);

private slots:
    void _planManagerLoadComplete(bool removeAllRequested);
    void _sendComplete(bool error);

private:
    void _setUp();
    void _clearShapes();
    void _clearSendLists();
    // Walks the read items into shapes; false (with the error raised) on a malformed list.
    bool _readShapes();

    QList<KVXFencePolygon*> _polygons;
    QList<KVXFenceCircle*> _circles;
    QGeoCoordinate _breachReturnPoint;
    QList<KVXFencePolygon*> _sendPolygons;
    QList<KVXFenceCircle*> _sendCircles;
    // Becomes the held return point only when the write succeeds.
    QGeoCoordinate _sendBreachReturnPoint;
};
