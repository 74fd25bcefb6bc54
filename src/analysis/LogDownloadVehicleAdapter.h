#pragma once

// LogDownloadVehicle for one Vehicle: its primary link, its parameter manager, its link manager's
// communication-lost check and its log signals. Holds the vehicle weakly: once the vehicle is gone
// nothing is sent and every query answers as for no vehicle.
//
// Threading: GUI thread only.

#include "LogDownloadVehicle.h"

#include <QtCore/QPointer>

class Vehicle;

class LogDownloadVehicleAdapter : public LogDownloadVehicle
{
    Q_OBJECT

public:
    explicit LogDownloadVehicleAdapter(Vehicle& vehicle, QObject* parent = nullptr);

    Vehicle* vehicle() const { return _vehicle; }

    int vehicleId() const override;
    int defaultComponentId() const override;
    int firmwareType() const override;
    std::optional<int> intParameter(const QString& name) const override;
    SendResult send(const Packer& pack) override;
    void setCommunicationLostEnabled(bool enabled) override;

private:
    QPointer<Vehicle> _vehicle;
};
