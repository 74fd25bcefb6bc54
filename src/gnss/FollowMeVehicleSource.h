#pragma once

// What follow-me needs of the vehicles, which live in a higher area: the vehicle list, whether a
// vehicle flies in its follow flight mode, and its firmware plugin's motion report. The vehicle
// side implements it over the vehicle manager (VehicleManagerFollowMeSource); a test hands in its
// own. Follow-me treats the Vehicle pointers as handles and never dereferences them.
//
// Threading: GUI thread only.

#include "FollowMe.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class Vehicle;

class FollowMeVehicleSource : public QObject
{
    Q_OBJECT

public:
    explicit FollowMeVehicleSource(QObject* parent = nullptr);
    ~FollowMeVehicleSource() override;

    // The connected vehicles, in the vehicle manager's order.
    virtual QList<Vehicle*> vehicles() const = 0;
    // The vehicle's current flight mode is its follow flight mode (exact comparison).
    virtual bool inFollowFlightMode(Vehicle* vehicle) const = 0;
    virtual void sendGCSMotionReport(
        Vehicle* vehicle, const FollowMe::GCSMotionReport& motionReport, uint8_t estimationCapabilities)
        = 0;

    // The signals name no vehicle: the meta-object system cannot know Vehicle down here, and
    // follow-me looks at every vehicle again on each of them.
signals:
    void vehicleAdded();
    void vehicleRemoved();
    // Some vehicle's flight mode changed.
    void flightModeChanged();
};
