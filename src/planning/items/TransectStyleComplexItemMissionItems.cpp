// The mission items of a transect-style item: waypoints, camera trigger distance commands that
// start and stop photos along the transects, condition gates where the firmware takes them, and
// hover-and-capture waypoints with one photo each. Counting runs the same code as building, with no
// list to append to, so lastSequenceNumber always names the last number appendMissionItems assigns.
#include "TransectStyleComplexItem.h"

#include "FirmwarePlugin.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLink.h"
#include "MissionItem.h"
#include "PlanAltitudeMode.h"
#include "SettingsFact.h"
#include "Vehicle.h"

// Walks the finished flight path in order and turns each point, according to its kind and the
// camera settings, into mission commands numbered upwards from _sequenceNumber. The settings that
// hold for the whole path and the altitude frame are worked out once, before the walk. The small
// append helpers then create the items and advance one shared seqNum, passed by reference from the
// loop down. Items loaded from a file take precedence: while they are held, both appending and
// counting use them and leave the flight path alone.
KVX_DECLARE_LOGGING_CATEGORY(TransectStyleComplexItemLog)

namespace {

constexpr int mavCmdNavWaypoint = 16;
constexpr int mavCmdDoSetCamTriggDist = 206;
constexpr int mavCmdImageStartCapture = 2000;
constexpr int mavCmdConditionGate = 4501;
constexpr int mavFrameGlobal = 0;
// For commands without a position of their own, here the photo and the camera trigger commands.
constexpr int mavFrameMission = 2;
constexpr int mavFrameGlobalRelativeAlt = 3;
constexpr int mavFrameGlobalTerrainAlt = 10;
// Goes out as the hold time of a hover waypoint, so the vehicle stands still before the photo
// command that follows.
constexpr float hoverHoldSeconds = 4.0f;

} // namespace

TransectStyleComplexItem::ItemBuildState_t TransectStyleComplexItem::_buildState() const
{
    // A NaN trigger distance counts as a distance.
    const bool triggers = triggerDistance() != 0;
    ItemBuildState_t state;
    state.imagesInTurnaround = _cameraTriggerInTurnAroundFact->rawValue().toBool();
    state.hasTurnarounds = _turnAroundDistance() != 0;
    // With photos wanted in the turns, exits do not stop the camera, so the path needs an explicit
    // stop at its last point and, with turnarounds, a start at its first. Hover and capture takes
    // single photos and needs neither.
    state.addTriggerAtBeginningEnd = !hoverAndCaptureEnabled() && state.imagesInTurnaround && triggers;
    const Vehicle* const vehicle = controllerVehicle();
    // With no vehicle or no firmware plugin, plain waypoints stand in for the gates. Either way it
    // is one item, so the numbering does not depend on the connected vehicle.
    const bool gateSupported = vehicle && vehicle->firmwarePlugin()
        && vehicle->firmwarePlugin()
               ->supportedMissionCommands(KVXMAVLink::VehicleClassGeneric)
               .contains(mavCmdConditionGate);
    state.useConditionGate = gateSupported && triggers && !hoverAndCaptureEnabled();
    return state;
}

int TransectStyleComplexItem::_coordinateFrame() const
{
    switch (_cameraCalc.distanceMode()) {
    case PlanAltitudeMode::Relative:
        return mavFrameGlobalRelativeAlt;
    case PlanAltitudeMode::Absolute:
    // Calculated above terrain shares the global frame because its terrain heights are already
    // contained in each point's altitude.
    case PlanAltitudeMode::CalcAboveTerrain:
        return mavFrameGlobal;
    case PlanAltitudeMode::TerrainFrame:
        return mavFrameGlobalTerrainAlt;
    default:
        qCWarning(TransectStyleComplexItemLog) << "Internal Error: _buildAndAppendMissionItems incorrect "
                                                  "_cameraCalc.distanceMode"
                                               << PlanAltitudeMode::enumeratorName(_cameraCalc.distanceMode());
        // An unexpected mode still yields items: _pointAltitude then gives the fixed distance,
        // flown as a height relative to home.
        return mavFrameGlobalRelativeAlt;
    }
}

double TransectStyleComplexItem::_pointAltitude(const CoordInfo_t& point) const
{
    // Calculated above terrain flies each point's own altitude; elsewhere the distance is the
    // altitude of its frame (a height above the terrain in the terrain frame).
    return _cameraCalc.distanceMode() == PlanAltitudeMode::CalcAboveTerrain
        ? point.coord.altitude()
        : _cameraCalc.distanceToSurface()->rawValue().toDouble();
}

void TransectStyleComplexItem::_appendWaypoint(QList<MissionItem*>* items, QObject* parent, int& seqNum, int frame,
    float holdTime, const QGeoCoordinate& coordinate) const
{
    if (items) {
        // The NaN is the yaw parameter and leaves the heading to the vehicle.
        items->append(new MissionItem(seqNum, mavCmdNavWaypoint, frame, holdTime, 0, 0, qQNaN(), coordinate.latitude(),
            coordinate.longitude(), coordinate.altitude(), true, false, parent));
    }
    // Stands outside the null check so that a counting pass advances exactly as a building pass
    // does. The other append helpers keep the same rule.
    seqNum++;
}

void TransectStyleComplexItem::_appendSinglePhotoCapture(QList<MissionItem*>* items, QObject* parent, int& seqNum) const
{
    if (items) {
        // Interval 0 with a count of 1 asks for one photo.
        items->append(new MissionItem(seqNum, mavCmdImageStartCapture, mavFrameMission, 0, 0, 1, qQNaN(), qQNaN(),
            qQNaN(), qQNaN(), true, false, parent));
    }
    seqNum++;
}

void TransectStyleComplexItem::_appendConditionGate(
    QList<MissionItem*>* items, QObject* parent, int& seqNum, int frame, const QGeoCoordinate& coordinate) const
{
    if (items) {
        // param2 1: the gate takes the altitude into account.
        items->append(new MissionItem(seqNum, mavCmdConditionGate, frame, 0, 1, 0, 0, coordinate.latitude(),
            coordinate.longitude(), coordinate.altitude(), true, false, parent));
    }
    seqNum++;
}

// A trigger distance of 0 stops the photos; any other starts them at that spacing.
void TransectStyleComplexItem::_appendCameraTrigger(
    QList<MissionItem*>* items, QObject* parent, int& seqNum, float triggerDistance) const
{
    if (items) {
        // param3 1: trigger once at once.
        items->append(new MissionItem(
            seqNum, mavCmdDoSetCamTriggDist, mavFrameMission, triggerDistance, 0, 1, 0, 0, 0, 0, true, false, parent));
    }
    seqNum++;
}

// Takes two numbers, position first: the trigger command has no position and acts where the item
// before it was reached. From seqNum 7, the gate or waypoint is 7 and the trigger 8.
void TransectStyleComplexItem::_appendCameraTriggerDistanceUpdatePoint(QList<MissionItem*>* items, QObject* parent,
    int& seqNum, int frame, const QGeoCoordinate& coordinate, bool useConditionGate, float triggerDistance) const
{
    if (useConditionGate) {
        _appendConditionGate(items, parent, seqNum, frame, coordinate);
    } else {
        _appendWaypoint(items, parent, seqNum, frame, 0, coordinate);
    }
    _appendCameraTrigger(items, parent, seqNum, triggerDistance);
}

void TransectStyleComplexItem::_appendPointItems(QList<MissionItem*>* items, QObject* parent, int& seqNum, int frame,
    const ItemBuildState_t& state, int index, const CoordInfo_t& point, bool lastPoint) const
{
    // A copy, so the altitude set here does not change the stored flight path.
    QGeoCoordinate coordinate = point.coord;
    coordinate.setAltitude(_pointAltitude(point));
    const bool triggers = triggerDistance() != 0;
    const float distance = float(triggerDistance());
    const bool hover = hoverAndCaptureEnabled();
    auto hoverAndPhoto = [&] {
        _appendWaypoint(items, parent, seqNum, frame, hoverHoldSeconds, coordinate);
        _appendSinglePhotoCapture(items, parent, seqNum);
    };
    auto updatePoint = [&](float triggerDistance) {
        _appendCameraTriggerDistanceUpdatePoint(
            items, parent, seqNum, frame, coordinate, state.useConditionGate, triggerDistance);
    };

    switch (point.pointKind) {
    case TransectPointEntry:
        if (!triggers) {
            _appendWaypoint(items, parent, seqNum, frame, 0, coordinate);
        } else if (hover) {
            hoverAndPhoto();
        } else {
            updatePoint(distance);
        }
        break;
    // Decided by the point kind alone; the hover and trigger settings are not asked again here.
    case TransectPointHoverTrigger:
        hoverAndPhoto();
        break;
    case TransectPointExit:
        if (!triggers) {
            _appendWaypoint(items, parent, seqNum, frame, 0, coordinate);
        } else if (hover) {
            hoverAndPhoto();
        } else if (state.addTriggerAtBeginningEnd && !state.hasTurnarounds && lastPoint) {
            updatePoint(0);
        } else if (!state.imagesInTurnaround) {
            updatePoint(0);
        } else {
            _appendWaypoint(items, parent, seqNum, frame, 0, coordinate);
        }
        break;
    case TransectPointTurnaround:
        // Starts the photos on the first turnaround, ahead of the first entry.
        if (state.addTriggerAtBeginningEnd && index == 0) {
            updatePoint(distance);
        } else if (state.addTriggerAtBeginningEnd && lastPoint) {
            updatePoint(0);
        } else {
            _appendWaypoint(items, parent, seqNum, frame, 0, coordinate);
        }
        break;
    case TransectPointInterior:
    case TransectPointTerrainInserted:
        _appendWaypoint(items, parent, seqNum, frame, 0, coordinate);
        break;
    // An unknown kind adds no item and uses no number.
    default:
        break;
    }
}

// Example: two transects with turnarounds, photos in the turns, no hover, starting at 5. The first
// turnaround takes 5 and 6, the entry 7 and 8, the exit 9, the two inner turnarounds 10 and 11,
// the entry 12 and 13, the exit 14, the last turnaround 15 and 16. The result is 12.
int TransectStyleComplexItem::_buildMissionItems(QList<MissionItem*>* items, QObject* missionItemParent) const
{
    const ItemBuildState_t state = _buildState();
    const int frame = _coordinateFrame();
    int seqNum = _sequenceNumber;
    const qsizetype count = _rgFlightPathCoordInfo.count();
    for (qsizetype i = 0; i < count; i++) {
        _appendPointItems(
            items, missionItemParent, seqNum, frame, state, int(i), _rgFlightPathCoordInfo.at(i), i == count - 1);
    }
    return seqNum - _sequenceNumber;
}

void TransectStyleComplexItem::_buildAndAppendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent)
{
    _buildMissionItems(&items, missionItemParent);
}

void TransectStyleComplexItem::appendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent)
{
    if (_missionItemsFromFile.isEmpty()) {
        _buildAndAppendMissionItems(items, missionItemParent);
        return;
    }
    int seqNum = _sequenceNumber;
    for (const MissionItem* loaded : std::as_const(_missionItemsFromFile)) {
        // Copies go out, so the loaded originals stay for later calls.
        auto* const item = new MissionItem(*loaded, missionItemParent);
        // Numbers follow the item's present place in the plan: three loaded items at sequence
        // number 4 become 4, 5 and 6, matching lastSequenceNumber, 4 + 3 - 1.
        item->setSequenceNumber(seqNum++);
        items.append(item);
    }
}

// Uses the same precedence as appendMissionItems, loaded items first. Without them each call walks
// the whole flight path, so its cost grows with the number of points.
int TransectStyleComplexItem::lastSequenceNumber() const
{
    if (!_missionItemsFromFile.isEmpty()) {
        return _sequenceNumber + int(_missionItemsFromFile.count()) - 1;
    }
    if (_transects.isEmpty()) {
        return _sequenceNumber;
    }
    // The items that would be appended now. While the terrain heights are awaited that is none, yet
    // the item keeps its one number, so the range never ends before it starts.
    return _sequenceNumber + qMax(_buildMissionItems(nullptr, nullptr), 1) - 1;
}
