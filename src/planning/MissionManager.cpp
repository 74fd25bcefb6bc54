/*
 * Follows the vehicle's position in its mission from incoming messages and starts two kinds of
 * write on top of the base class's transactions. Reported indices pass through
 * _handleCurrentIndex, which parks a new one in _cachedLastCurrentIndex until a heartbeat finds
 * the vehicle in mission mode. A resume mission is made from copies of _missionItems: _resumePoint
 * picks the start, _buildResumeList filters and renumbers, and the result goes into
 * _writeMissionItems for the base's upload. The guided item uses neither list, just the base's
 * message connection and ack timer.
 */
#include "MissionManager.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "MissionItem.h"
#include "msgs/heartbeat.h"
#include "msgs/high_latency.h"
#include "msgs/high_latency2.h"
#include "msgs/mission_current.h"
#include "msgs/mission_item.h"

#include <QtPositioning/QGeoCoordinate>

#include <algorithm>

KVX_LOGGING_CATEGORY(MissionManagerLog, "MissionManagerLog")

namespace {

constexpr int commandDoJump = 177; // MAV_CMD_DO_JUMP
constexpr int commandSetRoi = 201; // MAV_CMD_DO_SET_ROI
constexpr int commandSetCameraMode = 530; // MAV_CMD_SET_CAMERA_MODE
constexpr int commandSetCamTriggDist = 206; // MAV_CMD_DO_SET_CAM_TRIGG_DIST
constexpr int commandImageStartCapture = 2000; // MAV_CMD_IMAGE_START_CAPTURE
constexpr int commandImageStopCapture = 2001; // MAV_CMD_IMAGE_STOP_CAPTURE
constexpr int commandVideoStartCapture = 2500; // MAV_CMD_VIDEO_START_CAPTURE
constexpr int commandVideoStopCapture = 2501; // MAV_CMD_VIDEO_STOP_CAPTURE
constexpr int commandNavWaypoint = 16; // MAV_CMD_NAV_WAYPOINT
constexpr uint8_t frameGlobalRelativeAlt = 3; // MAV_FRAME_GLOBAL_RELATIVE_ALT

} // namespace

MissionManager::MissionManager(PlanManagerVehicle& vehicle, QObject* parent)
    : PlanManager(vehicle, 0, parent)
{
    _setUp();
}

// The interface must not be null: the base constructor dereferences it before taking it over.
MissionManager::MissionManager(std::unique_ptr<PlanManagerVehicle> vehicle, QObject* parent)
    : PlanManager(std::move(vehicle), 0, parent)
{
    _setUp();
}

void MissionManager::_setUp()
{
    // For the manager's whole life, unlike the transaction handler.
    _vehicle.connectMessages(this, [this](const mavlink_message_t& message) { _mavlinkMessageReceived(message); });
}

const QList<int>& MissionManager::resumeIncludedCommands()
{
    // Membership goes by command alone. _buildResumeList keeps takeoff commands as well and later
    // thins out repeated ROI, camera mode and capture settings.
    static const QList<int> commands = { 200, 201, 202, 203, 204, 205, 206, 207, 2000, 2001, 2500, 2501, 178, 530 };
    return commands;
}

// --- Current item ---

void MissionManager::_mavlinkMessageReceived(const mavlink_message_t& message)
{
    // Another system's messages must not move this vehicle's index.
    if (message.sysid != _vehicle.vehicleId()) {
        return;
    }
    switch (message.msgid) {
    case MAVLINK_MSG_ID_MISSION_CURRENT: {
        mavlink_mission_current_t current;
        mavlink_decode_mission_current(&message, &current);
        _handleCurrentIndex(current.seq);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY: {
        mavlink_high_latency_t highLatency;
        mavlink_decode_high_latency(&message, &highLatency);
        _handleCurrentIndex(highLatency.wp_num);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY2: {
        mavlink_high_latency2_t highLatency;
        mavlink_decode_high_latency2(&message, &highLatency);
        _handleCurrentIndex(highLatency.wp_num);
        break;
    }
    case MAVLINK_MSG_ID_HEARTBEAT:
        // The vehicle's own handlers have run: its flight mode is this heartbeat's.
        if (_cachedLastCurrentIndex != -1 && _vehicle.flightMode() == _vehicle.missionFlightMode()) {
            _lastCurrentIndex = _cachedLastCurrentIndex;
            _cachedLastCurrentIndex = -1;
            emit lastCurrentIndexChanged(_lastCurrentIndex);
        }
        break;
    default:
        break;
    }
}

// The current index changes at once, the last flown one only by way of the cache. With the last
// index at 4, a report of 5 caches 5; the next heartbeat in mission mode makes 5 the last index
// and resets the cache to -1. In any other mode the cached index waits, and a newer one replaces
// it.
void MissionManager::_handleCurrentIndex(int index)
{
    _setCurrentIndex(index);
    if (_currentMissionIndex != _lastCurrentIndex && _currentMissionIndex != _cachedLastCurrentIndex) {
        _cachedLastCurrentIndex = _currentMissionIndex;
    }
}

// --- Resume mission ---

int MissionManager::_resumePoint(int resumeIndex) const
{
    // Takes a valid index into _missionItems, which generateResumeMission ensures by clamping
    // first.
    auto flies = [this](int index) {
        const PlanManagerVehicle::CommandInfo info = _vehicle.commandInfo(_missionItems[index]->command());
        return info.known && info.specifiesCoordinate && !info.standaloneCoordinate;
    };
    if (flies(resumeIndex)) {
        return resumeIndex;
    }
    // Back to the last item with a position flown through before it.
    for (int index = resumeIndex - 1; index >= 1; index--) {
        if (flies(index)) {
            return index;
        }
    }
    // Nothing to fly to was found, so the mission restarts from its beginning and _buildResumeList
    // has no earlier items to filter.
    return 0;
}

// Works on copies, so _missionItems still holds the old mission if the upload fails. Resuming at 5
// with a home item keeps item 0, the takeoff and listed settings among 1 to 4, and everything from
// 5 on.
QList<MissionItem*> MissionManager::_buildResumeList(int resumeIndex, bool addHome) const
{
    QList<MissionItem*> resume;
    int prefixCount = 0;
    for (int index = 0; index < _missionItems.count(); index++) {
        const MissionItem& item = *_missionItems[index];
        const bool keep = (index == 0 && addHome) || index >= resumeIndex
            || resumeIncludedCommands().contains(item.command()) || _vehicle.commandInfo(item.command()).takeoffCommand;
        if (!keep) {
            continue;
        }
        auto* const copy = new MissionItem(item);
        copy->setIsCurrentItem(false);
        resume.append(copy);
        // The entries from before the resume point form the front of the list, and the thinning
        // below is limited to them.
        prefixCount += index < resumeIndex ? 1 : 0;
    }

    // Of the settings before the resume point only the last of each kind survives.
    bool roi = false;
    bool cameraMode = false;
    bool cameraStartStop = false;
    // Going backwards, the first of a kind met is the latest one, and removing an entry does not
    // shift those still to be visited.
    for (int entry = std::min(prefixCount, int(resume.count())) - 1; entry >= 0; entry--) {
        MissionItem* const item = resume[entry];
        bool remove = false;
        switch (item->command()) {
        case commandSetRoi:
            remove = roi;
            roi = true;
            break;
        case commandSetCameraMode:
            remove = cameraMode;
            cameraMode = true;
            break;
        case commandImageStartCapture:
            // A capture with a nonzero param 3 is dropped without setting cameraStartStop, so an
            // earlier camera command can still survive.
            if (item->param3() != 0) { // NaN included
                remove = true;
                break;
            }
            remove = cameraStartStop;
            cameraStartStop = true;
            break;
        // These share one flag with the image start above: of all five commands together just the
        // last remains.
        case commandSetCamTriggDist:
        case commandImageStopCapture:
        case commandVideoStartCapture:
        case commandVideoStopCapture:
            remove = cameraStartStop;
            cameraStartStop = true;
            break;
        default:
            break;
        }
        if (remove) {
            delete resume.takeAt(entry);
        }
    }

    // The copies still carry their old numbers, with gaps where items were dropped.
    for (int i = 0; i < resume.count(); i++) {
        resume[i]->setSequenceNumber(i);
    }
    // With a home item in entry 0 the flight begins at entry 1.
    const int currentEntry = addHome ? 1 : 0;
    if (currentEntry < resume.count()) {
        resume[currentEntry]->setIsCurrentItem(true);
    }
    return resume;
}

void MissionManager::generateResumeMission(int resumeIndex)
{
    if (_vehicle.isOfflineEditingVehicle()) {
        return;
    }
    if (inProgress()) {
        _refuseWhileInProgress(QStringLiteral("generateResumeMission"));
        KVXAppServices::showAppMessage(tr("Unable to resume the mission while a plan transfer is in progress."));
        return;
    }
    for (const MissionItem* const item : std::as_const(_missionItems)) {
        // Dropping and renumbering items would leave a jump target pointing at a different item.
        if (item->command() == commandDoJump) {
            KVXAppServices::showAppMessage(tr("Unable to generate resume mission due to MAV_CMD_DO_JUMP command."));
            return;
        }
    }
    const bool addHome = _vehicle.missionHasHomeItem();
    if (_missionItems.count() <= (addHome ? 1 : 0)) {
        KVXAppServices::showAppMessage(tr("Unable to resume the mission: the vehicle's mission has no items."));
        return;
    }

    // The check above guarantees at least one item, so the range is valid. With 12 items an index
    // of 20 becomes 11.
    resumeIndex = std::clamp(resumeIndex, 0, int(_missionItems.count()) - 1);
    resumeIndex = _resumePoint(resumeIndex);

    _clearAndDeleteWriteMissionItems();
    const QList<MissionItem*> resume = _buildResumeList(resumeIndex, addHome);
    // The copies already use the vehicle's own numbering, so they go straight to the worker. On a
    // vehicle without a home item, writeMissionItems would drop the first one and shift the rest.
    for (MissionItem* const item : resume) {
        item->setParent(this);
        _writeMissionItems.append(item);
    }
    // Makes _finishTransaction report the resume outcome after sendComplete.
    _resumeMission = true;
    _writeMissionItemsWorker();
}

// --- Guided-mode item ---

void MissionManager::writeArduPilotGuidedMissionItem(const QGeoCoordinate& coordinate, bool altChangeOnly)
{
    if (inProgress()) {
        _refuseWhileInProgress(QStringLiteral("writeArduPilotGuidedMissionItem"));
        KVXAppServices::showAppMessage(tr("Unable to go to the location while a plan transfer is in progress."));
        return;
    }
    // Set here because _writeMissionItemsWorker would announce a count and wait for requests,
    // while this item is sent unasked and answered by a single ack.
    _transactionInProgress = TransactionWrite;
    _connectToMavlink();

    mavlink_mission_item_t item {};
    item.x = float(coordinate.latitude());
    item.y = float(coordinate.longitude());
    item.z = float(coordinate.altitude());
    item.seq = 0;
    item.command = commandNavWaypoint;
    item.target_system = uint8_t(_vehicle.vehicleId());
    item.target_component = uint8_t(_vehicle.defaultComponentId());
    // The coordinate's altitude is thus taken as height above home.
    item.frame = frameGlobalRelativeAlt;
    item.current = altChangeOnly ? 3 : 2;
    item.autocontinue = 1;
    item.mission_type = 0;
    _vehicle.sendMessage([item](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
        mavlink_encode_mission_item(systemId, componentId, channel, &message, &item);
    });
    _startAckTimeout(AckGuidedItem);
    emit inProgressChanged(true);
}
