/*
 * Forwards a plan file to PlanMasterController for the vehicle it was built with, keeping no
 * state.
 */
#include "VehiclePlanFileSender.h"

#include "PlanMasterController.h"

VehiclePlanFileSender::VehiclePlanFileSender(Vehicle& vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

void VehiclePlanFileSender::uploadPlanFile(const QString& planFile)
{
    PlanMasterController::sendPlanToVehicle(&_vehicle, planFile);
}
