#pragma once

// The rally point part of a plan: an ordered list of RallyPoint objects with the one being edited,
// stored as the plan file's "rallyPoints" object (version 2) and moved to and from the vehicle
// through its RallyPointManager. Moving or editing a point marks the plan changed.
//
// Threading: GUI thread only.

#include "PlanElementController.h"
#include "QmlObjectListModel.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtPositioning/QGeoCoordinate>

class RallyPoint;
class RallyPointManager;
class Vehicle;

class RallyPointController : public PlanElementController
{
    Q_OBJECT
    Q_PROPERTY(QmlObjectListModel* points READ points CONSTANT)
    Q_PROPERTY(QObject* currentRallyPoint READ currentRallyPoint WRITE setCurrentRallyPoint NOTIFY
            currentRallyPointChanged)

public:
    static constexpr int fileVersion = 2;

    explicit RallyPointController(PlanMasterController* masterController, QObject* parent = nullptr);
    ~RallyPointController() override;

    void start(bool flyView) override;
    void save(QJsonObject& json) override;
    bool load(const QJsonObject& json, QString& errorString) override;
    void loadFromVehicle() override;
    void removeAll() override;
    bool showPlanFromManagerVehicle() override;
    bool supported() const override;
    bool containsItems() const override { return _points.count() > 0; }
    bool syncInProgress() const override;
    bool dirty() const override { return _dirty; }
    void setDirty(bool dirty) override;
    void sendToVehicle() override;
    void removeAllFromVehicle() override;

    Q_INVOKABLE void addPoint(const QGeoCoordinate& point);
    Q_INVOKABLE void removePoint(QObject* rallyPoint);

    QmlObjectListModel* points() { return &_points; }
    QObject* currentRallyPoint() const { return _currentRallyPoint; }
    void setCurrentRallyPoint(QObject* rallyPoint);

    // What the last load left out of an older file (empty when nothing): the operator is told.
    QString loadNotice() const { return _loadNotice; }
    // Replaces these points by what another (unstarted) controller loaded.
    void takeLoadedPoints(RallyPointController& loaded);

signals:
    void currentRallyPointChanged(QObject* rallyPoint);
    void loadComplete();

private slots:
    void _managerLoadComplete();
    void _setFirstPointCurrent();
    void _managerVehicleChanged(Vehicle* managerVehicle);

private:
    // The list becomes these coordinates in one model reset, clean, the first point current.
    void _replacePoints(const QList<QGeoCoordinate>& coordinates);
    RallyPoint* _newPoint(const QGeoCoordinate& coordinate);

    Vehicle* _managerVehicle = nullptr;
    QPointer<RallyPointManager> _rallyPointManager;
    bool _dirty = false;
    QmlObjectListModel _points;
    QObject* _currentRallyPoint = nullptr;
    bool _loadRequested = false;
    QList<QMetaObject::Connection> _vehicleConnections;
    QString _loadNotice;
};
