#pragma once

// GimbalVehicle for one Vehicle: the ground station's system id from the vehicle's services, its
// parameters' readiness, its messages, its command queue, its heading fact, its fact groups and
// the gimbal settings group. Holds the vehicle weakly: once it is gone nothing is sent and every
// query answers as for no vehicle.
//
// Threading: GUI thread only.

#include "GimbalVehicle.h"

#include <QtCore/QPointer>

class Vehicle;

class GimbalVehicleAdapter : public GimbalVehicle
{
    Q_OBJECT

public:
    explicit GimbalVehicleAdapter(Vehicle& vehicle, QObject* parent = nullptr);

    int gcsSystemId() const override;
    bool parametersReady() const override;
    void sendCommand(int componentId, int command, bool showError, const std::array<float, 7>& params, QObject* context,
        const CommandHandler& handler) override;
    double heading() const override;
    void publishFactGroup(FactGroup* group, const QString& name) override;
    GimbalControllerSettings* settings() const override;

private:
    QPointer<Vehicle> _vehicle;
};
