#pragma once

// The rally point (plan type 2) transfer of one vehicle: rally coordinates as items 5100 and back.
// The controllers connect to this class's own signals only.
//
// Threading: GUI thread only.

#include "PlanManager.h"

#include <QtCore/QList>
#include <QtPositioning/QGeoCoordinate>

class RallyPointManager : public PlanManager
{
    Q_OBJECT

public:
    static constexpr int UnsupportedCommand = 4;

    explicit RallyPointManager(PlanManagerVehicle& vehicle, QObject* parent = nullptr);
    // Keeps the interface (a vehicle's own manager).
    RallyPointManager(std::unique_ptr<PlanManagerVehicle> vehicle, QObject* parent = nullptr);

    // The vehicle's capability bits hold MAV_PROTOCOL_CAPABILITY_MISSION_RALLY and it speaks MAVLink 2.
    bool supported() const;
    void sendToVehicle(const QList<QGeoCoordinate>& rgPoints);
    void removeAll();

    // The vehicle's bring-up (VehiclePlanTransfer.h).
    bool planSupported() const override { return supported(); }
    QMetaObject::Connection connectPlanLoaded(QObject* context, std::function<void()> handler) override
    {
        return connect(this, &RallyPointManager::loadComplete, context, std::move(handler));
    }

    const QList<QGeoCoordinate>& points() const { return _rallyPoints; }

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
    QList<QGeoCoordinate> _rallyPoints;
    QList<QGeoCoordinate> _sendRallyPoints;
};
