#include "PlanVehicleServices.h"

#include "GeoFenceManager.h"
#include "KVXAppServices.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MultiVehicleManager.h"
#include "RallyPointManager.h"
#include "TrajectoryPoints.h"
#include "Vehicle.h"
#include "VehiclePlanFileSender.h"
#include "VehiclePlanManagerVehicle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>

namespace {

// The operator hears of every failed transfer of the vehicle's plan, whoever started it. Transfers
// that run side by side (a clear of the whole plan clears mission, geofence and rally points at
// once) and fail together are told in one message, a line for each part that failed, once the last
// of them has ended.
// Threading: GUI thread; a child of its vehicle.
class PlanTransferErrors : public QObject
{
public:
    static PlanTransferErrors& of(Vehicle& vehicle)
    {
        const QString name = QStringLiteral("planTransferErrors");
        auto* errors = dynamic_cast<PlanTransferErrors*>(vehicle.findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
        if (!errors) {
            errors = new PlanTransferErrors(&vehicle);
            errors->setObjectName(name);
        }
        return *errors;
    }

    template <class Manager> void watch(Manager* manager, const char* text)
    {
        _managers.append(manager);
        connect(manager, &Manager::error, this, [this, manager, text](int, const QString& errorMsg) {
            if (manager->errorsToldByCaller()) {
                return;
            }
            _pending << QCoreApplication::translate("Vehicle", text).arg(errorMsg);
            _showWhenIdle(manager);
        });
        connect(manager, &PlanManager::inProgressChanged, this, [this](bool inProgress) {
            if (!inProgress) {
                _showWhenIdle(nullptr);
            }
        });
    }

private:
    explicit PlanTransferErrors(QObject* parent)
        : QObject(parent)
    {
    }

    // except: the manager that reports, which ends its transfer right after.
    void _showWhenIdle(const PlanManager* except)
    {
        if (_pending.isEmpty()) {
            return;
        }
        for (const QPointer<PlanManager>& manager : std::as_const(_managers)) {
            if (manager && manager != except && manager->inProgress()) {
                return;
            }
        }
        const QString message = _pending.join(QLatin1Char('\n'));
        _pending.clear();
        KVXAppServices::showAppMessage(message);
    }

    QList<QPointer<PlanManager>> _managers;
    QStringList _pending;
};

template <class Manager> Manager* showingTransferErrors(Manager* manager, Vehicle& vehicle, const char* text)
{
    PlanTransferErrors::of(vehicle).watch(manager, text);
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

// A mission read from or sent to the vehicle starts the fly view's trail and camera trigger points
// afresh: the old ones belong to the flight before.
MissionManager* clearingTrails(MissionManager* manager, Vehicle& vehicle)
{
    const auto clear = [&vehicle] {
        vehicle.trajectoryPoints()->clear();
        vehicle._clearCameraTriggerPoints();
    };
    QObject::connect(manager, &PlanManager::newMissionItemsAvailable, &vehicle, clear);
    QObject::connect(manager, &PlanManager::sendComplete, &vehicle, clear);
    return manager;
}

} // namespace

void registerPlanVehicleServices(MultiVehicleManager& manager)
{
    // The offline-editing vehicle gets them too: plans are edited against it, and its managers
    // refuse transfers.
    manager.registerVehicleService<MissionManager>([](Vehicle& vehicle) -> QObject* {
        return clearingTrails(
            followingCurrentItem(
                showingTransferErrors(new MissionManager(std::make_unique<VehiclePlanManagerVehicle>(vehicle)), vehicle,
                    QT_TRANSLATE_NOOP("Vehicle", "Mission transfer failed. Error: %1")),
                vehicle),
            vehicle);
    });
    manager.registerVehicleService<GeoFenceManager>([](Vehicle& vehicle) -> QObject* {
        return showingTransferErrors(new GeoFenceManager(std::make_unique<VehiclePlanManagerVehicle>(vehicle)), vehicle,
            QT_TRANSLATE_NOOP("Vehicle", "GeoFence transfer failed. Error: %1"));
    });
    manager.registerVehicleService<RallyPointManager>([](Vehicle& vehicle) -> QObject* {
        return showingTransferErrors(new RallyPointManager(std::make_unique<VehiclePlanManagerVehicle>(vehicle)),
            vehicle, QT_TRANSLATE_NOOP("Vehicle", "Rally Point transfer failed. Error: %1"));
    });
    manager.registerVehicleService<VehiclePlanFileSender>(
        [](Vehicle& vehicle) -> QObject* { return new VehiclePlanFileSender(vehicle); });
}
