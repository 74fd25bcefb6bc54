#include "PlanVehicleServices.h"

#include "GeoFenceManager.h"
#include "KVXAppServices.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MultiVehicleManager.h"
#include "RallyPointManager.h"
#include "Vehicle.h"
#include "VehiclePlanFileSender.h"
#include "VehiclePlanManagerVehicle.h"

#include <QtCore/QCoreApplication>

#include <memory>

namespace {

// The operator hears of every failed transfer of the vehicle's plan, whoever started it.
template <class Manager> Manager* showingTransferErrors(Manager* manager, const char* text)
{
    QObject::connect(manager, &Manager::error, manager, [text](int, const QString& errorMsg) {
        KVXAppServices::showAppMessage(QCoreApplication::translate("Vehicle", text).arg(errorMsg));
    });
    return manager;
}

// The vehicle's next-waypoint heading and item number follow the mission's current item, recomputed
// only when that item changes.
MissionManager* followingCurrentItem(MissionManager* manager, Vehicle& vehicle)
{
    QObject::connect(manager, &PlanManager::currentIndexChanged, &vehicle, [manager, &vehicle](int currentIndex) {
        QList<QGeoCoordinate> coordinates;
        for (const MissionItem* const item : manager->missionItems()) {
            coordinates.append(item->coordinate());
        }
        vehicle.updateHeadingToNextWP(currentIndex, coordinates);
        vehicle.updateMissionItemIndex(currentIndex);
    });
    return manager;
}

} // namespace

void registerPlanVehicleServices(MultiVehicleManager& manager)
{
    // The offline-editing vehicle gets them too: plans are edited against it, and its managers
    // refuse transfers.
    manager.registerVehicleService<MissionManager>([](Vehicle& vehicle) -> QObject* {
        return followingCurrentItem(
            showingTransferErrors(new MissionManager(std::make_unique<VehiclePlanManagerVehicle>(vehicle)),
                QT_TRANSLATE_NOOP("Vehicle", "Mission transfer failed. Error: %1")),
            vehicle);
    });
    manager.registerVehicleService<GeoFenceManager>([](Vehicle& vehicle) -> QObject* {
        return showingTransferErrors(new GeoFenceManager(std::make_unique<VehiclePlanManagerVehicle>(vehicle)),
            QT_TRANSLATE_NOOP("Vehicle", "GeoFence transfer failed. Error: %1"));
    });
    manager.registerVehicleService<RallyPointManager>([](Vehicle& vehicle) -> QObject* {
        return showingTransferErrors(new RallyPointManager(std::make_unique<VehiclePlanManagerVehicle>(vehicle)),
            QT_TRANSLATE_NOOP("Vehicle", "Rally Point transfer failed. Error: %1"));
    });
    manager.registerVehicleService<VehiclePlanFileSender>(
        [](Vehicle& vehicle) -> QObject* { return new VehiclePlanFileSender(vehicle); });
}
