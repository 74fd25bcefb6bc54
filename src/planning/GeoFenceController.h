#pragma once

// The geofence part of a plan: inclusion and exclusion polygons and circles and the breach return
// point with its altitude. Edited for the plan view, stored as the plan file's "geoFence" object
// (version 2), moved to and from the vehicle through its GeoFenceManager, and the firmware's own
// circular fence (kept in parameters, not in the fence plan) for the map to draw around home.
//
// Threading: GUI thread only.

#include "Fact.h"
#include "PlanElementController.h"
#include "QmlObjectListModel.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtPositioning/QGeoCoordinate>

class GeoFenceManager;
class Vehicle;

class GeoFenceController : public PlanElementController
{
    Q_OBJECT
    Q_PROPERTY(QmlObjectListModel* polygons READ polygons CONSTANT)
    Q_PROPERTY(QmlObjectListModel* circles READ circles CONSTANT)
    Q_PROPERTY(QGeoCoordinate breachReturnPoint READ breachReturnPoint WRITE setBreachReturnPoint NOTIFY
            breachReturnPointChanged)
    Q_PROPERTY(Fact* breachReturnAltitude READ breachReturnAltitude CONSTANT)
    Q_PROPERTY(double paramCircularFence READ paramCircularFence NOTIFY paramCircularFenceChanged)

public:
    static constexpr int fileVersion = 2;
    static constexpr double maxDefaultShapeMeters = 1500;

    explicit GeoFenceController(PlanMasterController* masterController, QObject* parent = nullptr);
    ~GeoFenceController() override;

    void start(bool flyView) override;
    void save(QJsonObject& json) override;
    bool load(const QJsonObject& json, QString& errorString) override;
    void loadFromVehicle() override;
    void removeAll() override;
    bool showPlanFromManagerVehicle() override;
    bool supported() const override;
    bool containsItems() const override;
    bool syncInProgress() const override;
    bool dirty() const override { return _dirty; }
    void setDirty(bool dirty) override;
    void sendToVehicle() override;
    void removeAllFromVehicle() override;

    Q_INVOKABLE void addInclusionPolygon(const QGeoCoordinate& topLeft, const QGeoCoordinate& bottomRight);
    Q_INVOKABLE void addInclusionCircle(const QGeoCoordinate& topLeft, const QGeoCoordinate& bottomRight);
    Q_INVOKABLE void deletePolygon(int index);
    Q_INVOKABLE void deleteCircle(int index);
    Q_INVOKABLE void clearAllInteractive();

    QmlObjectListModel* polygons() { return &_polygons; }
    QmlObjectListModel* circles() { return &_circles; }
    QGeoCoordinate breachReturnPoint() const { return _breachReturnPoint; }
    void setBreachReturnPoint(const QGeoCoordinate& breachReturnPoint);
    Fact* breachReturnAltitude() { return &_breachReturnAltitudeFact; }
    double paramCircularFence() const;

    // What the last load left out of an older file (empty when nothing): the operator is told.
    QString loadNotice() const { return _loadNotice; }
    // Replaces this fence by what another (unstarted) controller loaded; both stay valid.
    void takeLoadedFence(GeoFenceController& loaded);
    // The return point as it goes to the vehicle or into a file: its altitude is the altitude Fact's
    // (the default when that is not a number).
    QGeoCoordinate breachReturnPointWithAltitude() const;

signals:
    void breachReturnPointChanged(QGeoCoordinate breachReturnPoint);
    void loadComplete();
    void paramCircularFenceChanged();

private slots:
    void _setDirty();
    void _managerLoadComplete();
    void _parametersReady();
    void _managerVehicleChanged(Vehicle* managerVehicle);

private:
    // The map view's half extents and centre, as the two add operations use them.
    struct ViewBox {
        double halfWidth = 0;
        double halfHeight = 0;
        QGeoCoordinate center;
    };
    static ViewBox _viewBox(const QGeoCoordinate& topLeft, const QGeoCoordinate& bottomRight);
    void _clearShapes();
    void _clearShapeDirtyFlags();
    void _disconnectParameterFacts();
    bool _loadShapes(const QJsonObject& json, QString& errorString);

    Vehicle* _managerVehicle = nullptr;
    QPointer<GeoFenceManager> _geoFenceManager;
    bool _dirty = false;
    QmlObjectListModel _polygons;
    QmlObjectListModel _circles;
    QGeoCoordinate _breachReturnPoint;
    Fact _breachReturnAltitudeFact;
    double _breachReturnDefaultAltitude = 0;
    bool _loadRequested = false;
    QPointer<Fact> _px4CircularFenceFact;
    QPointer<Fact> _apmFenceRadiusFact;
    QPointer<Fact> _apmFenceEnableFact;
    QPointer<Fact> _apmFenceTypeFact;
    QList<QMetaObject::Connection> _vehicleConnections;
    QString _loadNotice;
};
