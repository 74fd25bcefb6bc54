#pragma once

// Follow-me's view of the vehicles, over the vehicle manager: the vehicle list and its changes,
// each vehicle's flight mode against its follow flight mode, and its firmware plugin's motion
// report.
//
// Threading: GUI thread only.

#include "FollowMeVehicleSource.h"

#include <QtCore/QPointer>

class MultiVehicleManager;

class VehicleManagerFollowMeSource : public FollowMeVehicleSource
{
    Q_OBJECT

public:
    explicit VehicleManagerFollowMeSource(MultiVehicleManager& manager, QObject* parent = nullptr);

    QList<Vehicle*> vehicles() const override;
    bool inFollowFlightMode(Vehicle* vehicle) const override;
    void sendGCSMotionReport(
        Vehicle* vehicle, const FollowMe::GCSMotionReport& motionReport, uint8_t estimationCapabilities) override;

private:
    void _watch(Vehicle* vehicle);

    QPointer<MultiVehicleManager> _manager;
};
