#pragma once

// The vehicle service behind Vehicle::sendPlan: a plan file goes to the vehicle through a temporary
// plan master (PlanMasterController::sendPlanToVehicle).
//
// Threading: GUI thread only.

#include "VehiclePlanTransfer.h"

#include <QtCore/QObject>

class Vehicle;

class VehiclePlanFileSender : public QObject, public VehiclePlanFileUploader
{
    Q_OBJECT

public:
    explicit VehiclePlanFileSender(Vehicle& vehicle, QObject* parent = nullptr);

    void uploadPlanFile(const QString& planFile) override;

private:
    Vehicle& _vehicle;
};
