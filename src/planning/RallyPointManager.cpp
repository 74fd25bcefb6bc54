/*
 * Adapts the general plan transfer of PlanManager to rally points, turning coordinates into
 * mission items on sending and back on loading. _setUp passes some of the base's signals straight
 * on, but routes the ends of a send and of a load through slots that update _rallyPoints first, so
 * listeners find the list already settled. A list being sent waits in _sendRallyPoints until its
 * result is known.
 */
#include "RallyPointManager.h"

#include "KVXLoggingCategory.h"
#include "MissionItem.h"

KVX_LOGGING_CATEGORY(RallyPointManagerLog, "RallyPointManagerLog")

namespace {

constexpr int commandRallyPoint = 5100; // MAV_CMD_NAV_RALLY_POINT
constexpr int frameGlobalRelativeAlt = 3; // MAV_FRAME_GLOBAL_RELATIVE_ALT
constexpr uint64_t capabilityMissionRally = 32768; // MAV_PROTOCOL_CAPABILITY_MISSION_RALLY

} // namespace

RallyPointManager::RallyPointManager(PlanManagerVehicle& vehicle, QObject* parent)
    : PlanManager(vehicle, 2, parent)
{
    _setUp();
}

RallyPointManager::RallyPointManager(std::unique_ptr<PlanManagerVehicle> vehicle, QObject* parent)
    : PlanManager(std::move(vehicle), 2, parent)
{
    _setUp();
}

void RallyPointManager::_setUp()
{
    connect(this, &PlanManager::inProgressChanged, this, &RallyPointManager::inProgressChanged);
    connect(this, &PlanManager::error, this, &RallyPointManager::error);
    connect(this, &PlanManager::removeAllComplete, this, &RallyPointManager::removeAllComplete);
    connect(this, &PlanManager::sendComplete, this, &RallyPointManager::_sendComplete);
    connect(this, &PlanManager::newMissionItemsAvailable, this, &RallyPointManager::_planManagerLoadComplete);
}

bool RallyPointManager::supported() const
{
    // Both conditions are needed: the vehicle must report the rally capability and speak protocol
    // version 200 or higher.
    return (_vehicle.capabilityBits() & capabilityMissionRally) && _vehicle.maxProtocolVersion() >= 200;
}

void RallyPointManager::sendToVehicle(const QList<QGeoCoordinate>& rgPoints)
{
    _sendRallyPoints = rgPoints;
    QList<MissionItem*> items;
    for (const QGeoCoordinate& point : rgPoints) {
        items.append(new MissionItem(0, commandRallyPoint, frameGlobalRelativeAlt, 0, 0, 0, 0, point.latitude(),
            point.longitude(), point.altitude(), false, false, this));
    }
    // When the write is refused the items are still owned here and have to be deleted.
    if (!writeMissionItems(items)) {
        qDeleteAll(items);
    }
}

void RallyPointManager::_sendComplete(bool error)
{
    // After a failed send the list is emptied rather than showing points the vehicle may not hold.
    _rallyPoints = error ? QList<QGeoCoordinate>() : _sendRallyPoints;
    _sendRallyPoints.clear();
    emit sendComplete(error);
}

void RallyPointManager::removeAll()
{
    // Emptied at once, before the vehicle has confirmed the removal.
    _rallyPoints.clear();
    PlanManager::removeAll();
}

void RallyPointManager::_planManagerLoadComplete(bool)
{
    _rallyPoints.clear();
    for (const MissionItem* const item : std::as_const(_missionItems)) {
        if (item->command() != commandRallyPoint) {
            // Reported rather than cut off silently: the points after it are not loaded.
            qCDebug(RallyPointManagerLog) << "Unsupported command" << item->command();
            emit error(UnsupportedCommand, tr("Rally Point load: Unsupported command %1").arg(item->command()));
            break;
        }
        _rallyPoints.append(QGeoCoordinate(item->param5(), item->param6(), item->param7()));
    }
    // Also emitted after an unsupported command, so with a foreign item in third place listeners
    // receive the first two points.
    emit loadComplete();
}
