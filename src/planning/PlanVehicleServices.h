#pragma once

// Attaches the plan managers to every vehicle: the boot calls this once, and each Vehicle then owns
// a MissionManager, a GeoFenceManager and a RallyPointManager (Vehicle::service<MissionManager>()),
// each over its own VehiclePlanManagerVehicle.

class MultiVehicleManager;

void registerPlanVehicleServices(MultiVehicleManager& manager);
