#pragma once

// PlanManagerVehicle over one Vehicle: what the vehicle's plan managers use of it. The command
// names come from the mission command tree's base list, the flags from its set for the vehicle.
//
// Threading: GUI thread only.

#include "PlanManagerVehicle.h"

class Vehicle;

class VehiclePlanManagerVehicle : public PlanManagerVehicle
{
public:
    explicit VehiclePlanManagerVehicle(Vehicle& vehicle);

    int vehicleId() const override;
    int defaultComponentId() const override;
    bool isOfflineEditingVehicle() const override;
    bool apmFirmware() const override;
    bool missionHasHomeItem() const override;
    uint64_t capabilityBits() const override;
    unsigned maxProtocolVersion() const override;
    QString flightMode() const override;
    QString missionFlightMode() const override;
    void setHomePosition(const QGeoCoordinate& homePosition) override;
    bool sendMessage(const Packer& pack) override;
    QMetaObject::Connection connectMessages(QObject* context, MessageHandler handler) override;
    QString commandFriendlyName(int command) const override;
    CommandInfo commandInfo(int command) const override;

private:
    Vehicle& _vehicle;
};
