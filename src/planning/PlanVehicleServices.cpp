#include "PlanVehicleServices.h"

#include "GeoFenceManager.h"
#include "MissionManager.h"
#include "MultiVehicleManager.h"
#include "RallyPointManager.h"
#include "Vehicle.h"
#include "VehiclePlanManagerVehicle.h"

#include <memory>

void registerPlanVehicleServices(MultiVehicleManager& manager)
{
    // The offline-editing vehicle gets them too: plans are edited against it, and its managers
    // refuse transfers.
    manager.registerVehicleService<MissionManager>([](Vehicle& vehicle) -> QObject* {
        return new MissionManager(std::make_unique<VehiclePlanManagerVehicle>(vehicle));
    });
    manager.registerVehicleService<GeoFenceManager>([](Vehicle& vehicle) -> QObject* {
        return new GeoFenceManager(std::make_unique<VehiclePlanManagerVehicle>(vehicle));
    });
    manager.registerVehicleService<RallyPointManager>([](Vehicle& vehicle) -> QObject* {
        return new RallyPointManager(std::make_unique<VehiclePlanManagerVehicle>(vehicle));
    });
}
