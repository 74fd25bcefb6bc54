#pragma once

// Attaches the plan managers to every vehicle: the boot calls this once, and each Vehicle then owns
// a MissionManager, a GeoFenceManager and a RallyPointManager (Vehicle::service<MissionManager>()),
// each over its own VehiclePlanManagerVehicle, whose transfer errors are shown to the operator, and
// the uploader behind Vehicle::sendPlan.

class MultiVehicleManager;

void registerPlanVehicleServices(MultiVehicleManager& manager);
