// The mission controller's editing: inserting and removing items, and the plan view's current item
// with the kinds of item that may be inserted after it.
#include "MissionController.h"

#include "CameraSection.h"
#include "ComplexMissionItem.h"
#include "CorridorScanComplexItem.h"
#include "FirmwarePlugin.h"
#include "FixedWingLandingComplexItem.h"
#include "KVXMAVLink.h"
#include "MissionCommandTree.h"
#include "MissionSettingsItem.h"
#include "PlanAltitudeMode.h"
#include "PlanItemContext.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "StructureScanComplexItem.h"
#include "SurveyComplexItem.h"
#include "TakeoffMissionItem.h"
#include "VTOLLandingComplexItem.h"
#include "Vehicle.h"

namespace {

constexpr int cmdWaypoint = 16;
constexpr int cmdReturnToLaunch = 20;
constexpr int cmdLand = 21;
constexpr int cmdTakeoff = 22;
constexpr int cmdVtolTakeoff = 84;
constexpr int cmdVtolLand = 85;
constexpr int cmdLandStart = 189;
constexpr int cmdRoiLocation = 195;
constexpr int cmdRoiNone = 197;
// Fallback for firmware that lacks the two separate ROI commands above. This one command both
// starts and cancels an ROI, so its first parameter has to carry one of the roiMode values below.
constexpr int cmdSetRoi = 201;
constexpr int roiModeNone = 0;
constexpr int roiModeLocation = 3;

// True for items that lie on the flown path. A standalone coordinate has a position but is not
// flown through, so path, altitude and insertion rules must skip it.
bool isFlyThrough(const VisualMissionItem* item)
{
    return item->specifiesCoordinate() && !item->isStandaloneCoordinate();
}

// Decides which item closes the mission for the insertion rules in _walkForCurrentItem. Return to
// launch and the land start marker count as well as the landings themselves.
bool isLandItem(const VisualMissionItem* item)
{
    if (const auto* const simpleItem = qobject_cast<const SimpleMissionItem*>(item)) {
        const int command = simpleItem->command();
        return command == cmdReturnToLaunch || command == cmdLand || command == cmdVtolLand || command == cmdLandStart;
    }
    // Of the patterns only the fixed-wing landing ends the flown part: a VTOL landing may be followed
    // by more flying.
    return qobject_cast<const FixedWingLandingComplexItem*>(item) != nullptr;
}

} // namespace

// Searches backwards from the slot before newIndex for the nearest simple fly-through item with an
// altitude; patterns are passed over. For newIndex 3 it tries 2, then 1, and never the first item
// at 0. On false the output arguments are left untouched, so callers must check the result or
// preset them.
bool MissionController::_findPreviousAltitude(int newIndex, double& prevAltitude, int& prevAltitudeMode)
{
    // An index equal to the count is accepted, as that means inserting behind the last item;
    // anything larger would read past the end of the list.
    if (newIndex > _visualItems->count()) {
        return false;
    }
    for (int i = newIndex - 1; i > 0; i--) {
        auto* const item = _visualItems->objectAt<VisualMissionItem*>(i);
        auto* const simpleItem = qobject_cast<SimpleMissionItem*>(item);
        if (simpleItem && isFlyThrough(item) && simpleItem->specifiesAltitude()) {
            prevAltitude = simpleItem->altitude()->rawValue().toDouble();
            prevAltitudeMode = simpleItem->altitudeMode();
            return true;
        }
    }
    return false;
}

// Asks for the generic vehicle class, so the answer depends on the firmware and not on whether the
// vehicle is a plane or a multirotor.
bool MissionController::_supportsCommand(int command) const
{
    return _controllerVehicle()
        ->firmwarePlugin()
        ->supportedMissionCommands(KVXMAVLink::VehicleClassGeneric)
        .contains(command);
}

// An index of -1 means append. The item is initialised before it enters the list, so whatever
// reacts to the list change meets an item already set up.
void MissionController::_placeNewItem(VisualMissionItem* item, int visualItemIndex)
{
    _initVisualItem(item);
    if (visualItemIndex == -1) {
        _visualItems->append(item);
    } else {
        _visualItems->insert(visualItemIndex, item);
    }
}

// Shared tail of the simple inserts; the item must already be in the list, because the
// recalculations work on the list as a whole.
void MissionController::_finishInsertion(
    VisualMissionItem* item, const QGeoCoordinate& clickCoordinate, bool makeCurrentItem)
{
    if (!_flyView) {
        _setPlannedHomePositionFromFirstCoordinate(clickCoordinate);
    }
    _recalcSequence();
    _recalcChildItems();
    emit _recalcFlightPathSegmentsSignal();
    _startUpdateTimer();
    // The number is read only after _recalcSequence, since the one given at creation is
    // provisional. Forcing matters because an item inserted in front of the current one can take
    // over its number, and the unforced call would then return early.
    if (makeCurrentItem) {
        setCurrentPlanViewSeqNum(item->sequenceNumber(), true);
    }
    _controllerVehicle()->stopFollowingOfflineVehicleSettings();
}

// Builds, places and announces a simple item for any command. The command is set before
// specifiesAltitude() is asked, as the answer depends on it.
VisualMissionItem* MissionController::_insertSimpleMissionItemWorker(
    const QGeoCoordinate& coordinate, int command, int visualItemIndex, bool makeCurrentItem)
{
    auto* const newItem = new SimpleMissionItem(_masterController, _flyView, false);
    newItem->setSequenceNumber(_nextSequenceNumber());
    newItem->setCoordinate(coordinate);
    newItem->setCommand(command);

    double prevAltitude = 0;
    int prevAltitudeMode = PlanAltitudeMode::Relative;
    // A landing command keeps its own altitude, because inheriting the cruise height of the
    // previous waypoint would be meaningless for it.
    if (newItem->specifiesAltitude() && !MissionCommandTree::instance()->isLandCommand(command)
        && _findPreviousAltitude(visualItemIndex, prevAltitude, prevAltitudeMode)) {
        newItem->altitude()->setRawValue(prevAltitude);
        // The altitude value is always taken over, but the mode only when the plan mixes modes;
        // under a single global mode the new item must not bring in a different one.
        if (_globalAltMode == PlanAltitudeMode::Mixed) {
            newItem->setAltitudeMode(prevAltitudeMode);
        }
    }
    _placeNewItem(newItem, visualItemIndex);
    _finishInsertion(newItem, coordinate, makeCurrentItem);
    return newItem;
}

VisualMissionItem* MissionController::insertSimpleMissionItem(
    const QGeoCoordinate& coordinate, int visualItemIndex, bool makeCurrentItem)
{
    return _insertSimpleMissionItemWorker(coordinate, cmdWaypoint, visualItemIndex, makeCurrentItem);
}

VisualMissionItem* MissionController::insertROIMissionItem(
    const QGeoCoordinate& coordinate, int visualItemIndex, bool makeCurrentItem)
{
    const bool roiLocation = _supportsCommand(cmdRoiLocation);
    // The cast cannot fail, because the worker always creates a SimpleMissionItem; the base
    // pointer is only its return type.
    auto* const item = qobject_cast<SimpleMissionItem*>(_insertSimpleMissionItemWorker(
        coordinate, roiLocation ? cmdRoiLocation : cmdSetRoi, visualItemIndex, makeCurrentItem));
    if (!roiLocation) {
        item->missionItem().setParam1(roiModeLocation);
    }
    return item;
}

VisualMissionItem* MissionController::insertCancelROIMissionItem(int visualItemIndex, bool makeCurrentItem)
{
    const bool roiNone = _supportsCommand(cmdRoiNone);
    auto* const item = qobject_cast<SimpleMissionItem*>(_insertSimpleMissionItemWorker(
        QGeoCoordinate(), roiNone ? cmdRoiNone : cmdSetRoi, visualItemIndex, makeCurrentItem));
    if (!roiNone) {
        item->missionItem().setParam1(roiModeNone);
    }
    return item;
}

// Fixed wing and VTOL get a landing pattern; any other vehicle gets a return to launch command.
VisualMissionItem* MissionController::insertLandItem(
    const QGeoCoordinate& coordinate, int visualItemIndex, bool makeCurrentItem)
{
    Vehicle* const vehicle = _controllerVehicle();
    if (vehicle->fixedWing()) {
        return insertComplexMissionItem(
            FixedWingLandingComplexItem::name, coordinate, visualItemIndex, makeCurrentItem);
    }
    if (vehicle->vtol()) {
        return insertComplexMissionItem(VTOLLandingComplexItem::name, coordinate, visualItemIndex, makeCurrentItem);
    }
    return _insertSimpleMissionItemWorker(coordinate, cmdReturnToLaunch, visualItemIndex, makeCurrentItem);
}

// The clicked coordinate is ignored. The item is remembered in _takeoffMissionItem before
// _recalcAll runs, while the change signal waits until the item is placed and numbered.
VisualMissionItem* MissionController::insertTakeoffItem(
    const QGeoCoordinate&, int visualItemIndex, bool makeCurrentItem)
{
    const int command = _controllerVehicle()->vtol() ? cmdVtolTakeoff : cmdTakeoff;
    auto* const newItem = new TakeoffMissionItem(command, _masterController, _flyView, _settingsItem, false);
    newItem->setSequenceNumber(_nextSequenceNumber());
    _takeoffMissionItem = newItem;

    double prevAltitude = 0;
    int prevAltitudeMode = PlanAltitudeMode::Relative;
    if (newItem->specifiesAltitude() && _findPreviousAltitude(visualItemIndex, prevAltitude, prevAltitudeMode)) {
        newItem->altitude()->setRawValue(prevAltitude);
        newItem->setAltitudeMode(prevAltitudeMode);
    }
    _placeNewItem(newItem, visualItemIndex);
    _recalcAll();
    if (makeCurrentItem) {
        setCurrentPlanViewSeqNum(newItem->sequenceNumber(), true);
    }
    _controllerVehicle()->stopFollowingOfflineVehicleSettings();
    emit takeoffMissionItemChanged();
    return newItem;
}

// Takes out one item, then selects a neighbour. The first item can never be removed, so the list
// is never empty afterwards and the selection below always finds an item.
void MissionController::removeVisualItem(int viIndex)
{
    if (viIndex <= 0 || viIndex >= _visualItems->count()) {
        qWarning() << "MissionController::removeVisualItem called with bad index - count:index" << _visualItems->count()
                   << viIndex;
        return;
    }
    auto* const item = qobject_cast<VisualMissionItem*>(_visualItems->removeAt(viIndex));
    const auto* const complexItem = qobject_cast<ComplexMissionItem*>(item);
    const QString removedPattern = complexItem ? complexItem->patternName() : QString();
    if (item == _takeoffMissionItem) {
        _takeoffMissionItem = nullptr;
        emit takeoffMissionItemChanged();
    }
    // Clears the pointer now, since the signals sent before the new selection is made could
    // otherwise lead to an item already on its way to deletion.
    if (item == _currentPlanViewItem) {
        _currentPlanViewItem = nullptr;
    }
    _deinitVisualItem(item);
    // Deletion is deferred to the event loop, so code still handling an event from this item does
    // not lose it underneath.
    item->deleteLater();
    _removedPatternItem(removedPattern);

    if (!_flyView) {
        _setPlannedHomePositionFromFirstCoordinate(QGeoCoordinate());
    }
    _recalcSequence();
    _recalcChildItems();
    emit _recalcFlightPathSegmentsSignal();
    _startUpdateTimer();

    // The item that slid into the gap becomes current, or the new last one if the end was removed:
    // with 5 items, removing index 4 gives min(4, 3) = 3. The call is forced because that item may
    // now carry the removed item's number.
    const int newIndex = qMin(viIndex, _visualItems->count() - 1);
    setCurrentPlanViewSeqNum(_visualItems->objectAt<VisualMissionItem*>(newIndex)->sequenceNumber(), true);
    _visualItems->setDirty(true);
    // With only the first item left the plan is empty again, so the offline vehicle settings are
    // followed once more; each insert stops that.
    if (_visualItems->count() == 1) {
        _controllerVehicle()->followOfflineVehicleSettings();
    }
}

// Rebuilds the whole selection state from scratch. An unchanged number is skipped unless forced,
// which callers need after the list itself has changed. If no item has the number, the current
// item stays null and both number and index stay -1.
void MissionController::setCurrentPlanViewSeqNum(int sequenceNumber, bool force)
{
    if (!_visualItems || (!force && sequenceNumber == _currentPlanViewSeqNum)) {
        return;
    }
    const bool takeoffItemNotRequired
        = SettingsManager::instance()->planViewSettings()->takeoffItemNotRequired()->rawValue().toBool();
    _splitSegment = nullptr;
    _currentPlanViewItem = nullptr;
    _currentPlanViewSeqNum = -1;
    _currentPlanViewVIIndex = -1;
    _onlyInsertTakeoffValid = !takeoffItemNotRequired && _visualItems->count() == 1;
    // The insertion flags start permissive, and the walk only ever turns them off, so the order of
    // its checks does not matter.
    _isInsertTakeoffValid = true;
    _isInsertLandValid = true;
    _flyThroughCommandsAllowed = true;
    _isROIActive = false;
    _isROIBeginCurrentItem = false;
    _previousCoordinate = QGeoCoordinate();

    _walkForCurrentItem(sequenceNumber);
    if (_onlyInsertTakeoffValid) {
        _isInsertLandValid = false;
        _flyThroughCommandsAllowed = false;
    }

    // Signals go out only once every value is final, so a listener reading several properties sees
    // a consistent set.
    emit currentPlanViewSeqNumChanged();
    emit currentPlanViewVIIndexChanged();
    emit currentPlanViewItemChanged();
    emit splitSegmentChanged();
    emit onlyInsertTakeoffValidChanged();
    emit isInsertTakeoffValidChanged();
    emit isInsertLandValidChanged();
    emit isROIActiveChanged();
    emit isROIBeginCurrentItemChanged();
    emit flyThroughCommandsAllowedChanged();
    emit previousCoordinateChanged();
}

// One pass over all items, not just up to the current one, because takeoff, landing and later
// fly-through items also limit what may be inserted here.
void MissionController::_walkForCurrentItem(int sequenceNumber)
{
    int takeoffSeqNum = -1;
    int landSeqNum = -1;
    int lastFlyThroughSeqNum = -1;
    for (int i = 0; i < _visualItems->count(); i++) {
        auto* const item = _visualItems->objectAt<VisualMissionItem*>(i);
        const int seq = item->sequenceNumber();
        // A takeoff cannot follow something already flown. Number 0 is exempt, so selecting the
        // start does not rule out a takeoff by itself.
        if (sequenceNumber != 0 && seq <= sequenceNumber && isFlyThrough(item)) {
            _isInsertTakeoffValid = false;
        }
        if (qobject_cast<TakeoffMissionItem*>(item)) {
            takeoffSeqNum = seq;
            _isInsertTakeoffValid = false;
        }
        if (landSeqNum == -1 && isLandItem(item)) {
            landSeqNum = seq;
        }
        if (auto* const simpleItem = qobject_cast<SimpleMissionItem*>(item)) {
            if (isFlyThrough(item) && seq < sequenceNumber) {
                _previousCoordinate = item->coordinate();
            }
            // Replays ROI starts and cancels up to and including the current item. With a start at
            // 2 and a cancel at 5, the ROI is active for 2 to 4 and inactive from 5 on.
            if (seq <= sequenceNumber) {
                if (!_isROIActive && _isROIBeginItem(simpleItem)) {
                    _isROIActive = true;
                } else if (_isROIActive && _isROICancelItem(simpleItem)) {
                    _isROIActive = false;
                }
                if (seq == sequenceNumber && _isROIBeginItem(simpleItem)) {
                    _isROIBeginCurrentItem = true;
                }
            }
        }
        // Patterns count as flown even if they give no coordinate of their own.
        if (i > 0 && (!item->isSimpleItem() || isFlyThrough(item))) {
            lastFlyThroughSeqNum = seq;
        }
        if (seq != sequenceNumber) {
            item->setIsCurrentItem(false);
            item->setHasCurrentChildItem(false);
            continue;
        }
        item->setIsCurrentItem(true);
        item->setHasCurrentChildItem(false);
        _currentPlanViewItem = item;
        _currentPlanViewSeqNum = sequenceNumber;
        _currentPlanViewVIIndex = i;
        // The parent's flag is cleared on its own turn in this loop, so this mark lasts only
        // because the parent comes before its child in the list.
        if (!item->specifiesCoordinate() && item->parentItem()) {
            item->parentItem()->setHasCurrentChildItem(true);
        }
        if (isFlyThrough(item)) {
            // Finds the segment leading into the current item. The search stops at the nearest
            // earlier fly-through item whether or not a segment exists for the pair; a missing one
            // yields null and sets the delayed update flag.
            for (int j = i - 1; j > 0; j--) {
                auto* const earlier = _visualItems->objectAt<VisualMissionItem*>(j);
                if (isFlyThrough(earlier)) {
                    _splitSegment = _flightPathSegmentHashTable.value(qMakePair(earlier, item));
                    _delayedSplitSegmentUpdate = _splitSegment == nullptr;
                    break;
                }
            }
        }
    }
    // Nothing may be flown or landed ahead of the takeoff.
    if (takeoffSeqNum != -1 && sequenceNumber < takeoffSeqNum) {
        _isInsertLandValid = false;
        _flyThroughCommandsAllowed = false;
    }
    // A landing must come after everything flown. With waypoints at 2 and 3 and no landing yet, it
    // is refused at 2 and allowed at 3.
    if (lastFlyThroughSeqNum != -1 && sequenceNumber < lastFlyThroughSeqNum) {
        _isInsertLandValid = false;
    }
    // One landing per mission, wherever it stands. With it at 4, waypoints may still be added at 3
    // but not from 4 on.
    if (landSeqNum != -1) {
        _isInsertLandValid = false;
        if (sequenceNumber >= landSeqNum) {
            _flyThroughCommandsAllowed = false;
        }
    }
}
