#pragma once

// LogDownloadVehicle for one Vehicle: its primary link, its parameter manager, its link manager's
// communication-lost check and its log signals. Each vehicle but the offline-editing one owns one
// as a vehicle service (registerVehicleService, called by the boot); the controller finds it with
// Vehicle::service<LogDownloadVehicle>(). Holds the vehicle weakly: once the vehicle is gone
// nothing is sent and every query answers as for no vehicle.
//
// Threading: GUI thread only.

#include "LogDownloadVehicle.h"

#include <QtCore/QPointer>

class MultiVehicleManager;
class Vehicle;

class LogDownloadVehicleAdapter : public LogDownloadVehicle
{
    Q_OBJECT

public:
    explicit LogDownloadVehicleAdapter(Vehicle& vehicle, QObject* parent = nullptr);

    // Makes every vehicle of the manager own an adapter from now on.
    static void registerVehicleService(MultiVehicleManager& manager);

    int vehicleId() const override;
    int defaultComponentId() const override;
    int firmwareType() const override;
    std::optional<int> intParameter(const QString& name) const override;
    SendResult send(const Packer& pack) override;
    void setCommunicationLostEnabled(bool enabled) override;

private:
    QPointer<Vehicle> _vehicle;
};
