/*
 * Turns the mission, geofence and rally points held by a vehicle's plan managers into plain lists
 * for QML. Choosing a vehicle goes through _bind, which drops the old connections, looks up the
 * managers and rebuilds all three parts; after that a manager's signal rebuilds only its own part.
 * Each rebuild clears its lists first and signals at the end, so a missing vehicle or manager
 * leaves them empty and the map is still told.
 */
#include "VehiclePlanMapModel.h"

#include "FirmwarePlugin.h"
#include "GeoFenceManager.h"
#include "KVXFenceCircle.h"
#include "KVXFencePolygon.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "RallyPointManager.h"
#include "Vehicle.h"

#include <QtCore/QVariantMap>

VehiclePlanMapModel::VehiclePlanMapModel(QObject* parent)
    : QObject(parent)
{
}

VehiclePlanMapModel::~VehiclePlanMapModel() = default;

Vehicle* VehiclePlanMapModel::vehicle() const
{
    return _vehicle;
}

QObject* VehiclePlanMapModel::vehicleObject() const
{
    return _vehicle;
}

void VehiclePlanMapModel::setVehicleObject(QObject* vehicle)
{
    // An object that is no Vehicle casts to null, which clears the plan.
    setVehicle(qobject_cast<Vehicle*>(vehicle));
}

void VehiclePlanMapModel::setVehicle(Vehicle* vehicle)
{
    if (vehicle != _vehicle) {
        _bind(vehicle);
    }
}

void VehiclePlanMapModel::_bind(Vehicle* vehicle)
{
    // The three managers differ in type, and a braced list needs one common type, hence the casts.
    // Managers that have been destroyed read as null here.
    for (QObject* manager : { static_cast<QObject*>(_missionManager.data()),
             static_cast<QObject*>(_geoFenceManager.data()), static_cast<QObject*>(_rallyPointManager.data()) }) {
        if (manager) {
            disconnect(manager, nullptr, this, nullptr);
        }
    }
    if (_vehicle) {
        // Also drops the destroyed connection; otherwise the end of a former vehicle would clear
        // the plan of the present one.
        disconnect(_vehicle, nullptr, this, nullptr);
    }
    _vehicle = vehicle;
    _connectManagers();
    // Sent before the lists are rebuilt, so the plan itself is to be read on the signals that
    // follow.
    emit vehicleChanged();
    _updateMission();
    _updateFence();
    _updateRallyPoints();
}

void VehiclePlanMapModel::_connectManagers()
{
    _missionManager = _vehicle ? _vehicle->service<MissionManager>() : nullptr;
    _geoFenceManager = _vehicle ? _vehicle->service<GeoFenceManager>() : nullptr;
    _rallyPointManager = _vehicle ? _vehicle->service<RallyPointManager>() : nullptr;
    if (_vehicle) {
        // The vehicle may go before the QML that shows it lets go: draw nothing from then on.
        connect(_vehicle, &QObject::destroyed, this, [this] { _bind(nullptr); });
    }
    if (_missionManager) {
        connect(_missionManager, &PlanManager::newMissionItemsAvailable, this, &VehiclePlanMapModel::_updateMission);
        connect(_missionManager, &PlanManager::sendComplete, this, &VehiclePlanMapModel::_updateMission);
        connect(_missionManager, &PlanManager::removeAllComplete, this, &VehiclePlanMapModel::_updateMission);
        // The current flag is stored in the entries, so a new index needs the list rebuilt.
        connect(_missionManager, &PlanManager::currentIndexChanged, this, &VehiclePlanMapModel::_updateMission);
    }
    if (_geoFenceManager) {
        connect(_geoFenceManager, &GeoFenceManager::loadComplete, this, &VehiclePlanMapModel::_updateFence);
        connect(_geoFenceManager, &GeoFenceManager::sendComplete, this, &VehiclePlanMapModel::_updateFence);
        connect(_geoFenceManager, &GeoFenceManager::removeAllComplete, this, &VehiclePlanMapModel::_updateFence);
    }
    if (_rallyPointManager) {
        connect(_rallyPointManager, &RallyPointManager::loadComplete, this, &VehiclePlanMapModel::_updateRallyPoints);
        connect(_rallyPointManager, &RallyPointManager::sendComplete, this, &VehiclePlanMapModel::_updateRallyPoints);
        connect(
            _rallyPointManager, &RallyPointManager::removeAllComplete, this, &VehiclePlanMapModel::_updateRallyPoints);
    }
}

// For example, where the firmware keeps home in the mission, take item 0 as home, 1 a take-off at
// (0, 0), 2 a waypoint and 3 a command with a standalone coordinate. The items listed are 2 and 3,
// and the path holds only 2.
void VehiclePlanMapModel::_updateMission()
{
    _missionItems.clear();
    _missionPath.clear();
    if (_missionManager && _vehicle) {
        // The home position comes first where the firmware keeps it in the mission; the map shows
        // home on its own.
        const bool skipHome = _vehicle->firmwarePlugin() && _vehicle->firmwarePlugin()->missionHasHomeItem();
        const int currentIndex = _missionManager->currentIndex();
        MissionCommandTree* const commands = MissionCommandTree::instance();
        for (const MissionItem* item : _missionManager->missionItems()) {
            if (skipHome && item->sequenceNumber() == 0) {
                continue;
            }
            const MissionCommandUIInfo* const info = commands->getUIInfo(_vehicle, 0, item->command());
            const QGeoCoordinate coordinate = item->coordinate();
            // A take-off or land without a position of its own carries (0, 0).
            if (!info || !info->specifiesCoordinate() || !coordinate.isValid()
                || (coordinate.latitude() == 0 && coordinate.longitude() == 0)) {
                continue;
            }
            // Skipped items leave gaps, so an entry's place in the list is not its sequence number
            // and the number is stored with it.
            _missionItems.append(QVariantMap { { QStringLiteral("coordinate"), QVariant::fromValue(coordinate) },
                { QStringLiteral("sequenceNumber"), item->sequenceNumber() },
                { QStringLiteral("current"), item->sequenceNumber() == currentIndex } });
            if (!info->isStandaloneCoordinate()) {
                _missionPath.append(QVariant::fromValue(coordinate));
            }
        }
    }
    emit missionChanged();
}

void VehiclePlanMapModel::_updateFence()
{
    _fencePolygons.clear();
    _fenceCircles.clear();
    // A default coordinate is invalid, which stands for no return point when there is no manager.
    _breachReturnPoint = QGeoCoordinate();
    if (_geoFenceManager) {
        for (const KVXFencePolygon* polygon : _geoFenceManager->polygons()) {
            _fencePolygons.append(QVariantMap { { QStringLiteral("path"), polygon->path() },
                { QStringLiteral("inclusion"), polygon->inclusion() } });
        }
        for (const KVXFenceCircle* circle : _geoFenceManager->circles()) {
            _fenceCircles.append(QVariantMap { { QStringLiteral("center"), QVariant::fromValue(circle->center()) },
                { QStringLiteral("radius"), circle->radius()->rawValue().toDouble() },
                { QStringLiteral("inclusion"), circle->inclusion() } });
        }
        _breachReturnPoint = _geoFenceManager->breachReturnPoint();
    }
    emit fenceChanged();
}

// Follows the same pattern as the fence: without a manager the list ends up empty and the signal
// is still sent.
void VehiclePlanMapModel::_updateRallyPoints()
{
    _rallyPoints.clear();
    if (_rallyPointManager) {
        for (const QGeoCoordinate& point : _rallyPointManager->points()) {
            _rallyPoints.append(QVariant::fromValue(point));
        }
    }
    emit rallyPointsChanged();
}
