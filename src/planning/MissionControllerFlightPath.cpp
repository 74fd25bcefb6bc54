// The mission controller's flight path (segments between fly-through items, the waypoint path and
// the direction arrows) and the travel bounding cube. The segment rebuild and the statistics pass
// (MissionControllerFlightStatus.cpp) run from compressed queued signals, so a burst of edits costs
// one of each.
#include "MissionController.h"

#include "ComplexMissionItem.h"
#include "FlightPathSegment.h"
#include "MissionSettingsItem.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "Vehicle.h"

#include <cmath>

namespace {

// These command numbers are compared with what SimpleMissionItem::command() returns. The
// statistics pass defines the four that both files test a second time, and the two sets have to
// agree.
constexpr int cmdReturnToLaunch = 20;
constexpr int cmdLand = 21;
constexpr int cmdTakeoff = 22;
constexpr int cmdVtolTakeoff = 84;
constexpr int cmdWaypoint = 16;
constexpr int frameGlobalTerrainAlt = 10;
constexpr int arrowSpacing = 5;

} // namespace

// The key is the ordered pair, so a leg from A to B is not found by asking for B to A. The result
// is null when the table has no segment for the pair, as in the fly view for a leg without an
// arrow. It must not be held across a rebuild, which deletes the segments it no longer uses.
FlightPathSegment* MissionController::segmentBetween(VisualMissionItem* from, VisualMissionItem* to) const
{
    return _flightPathSegmentHashTable.value(qMakePair(from, to));
}

void MissionController::_startUpdateTimer()
{
    _updateTimer.start(_updateTimerMs);
}

void MissionController::_complexBoundingBoxChanged()
{
    _startUpdateTimer();
}

void MissionController::setMinAMSLAltitude(double altitude)
{
    // qFuzzyCompare is relative and of no use against 0, hence the 1 added to both sides. NaN
    // stands for an unknown height and never compares equal, so without the second test going from
    // NaN to NaN would be announced as a change.
    if (!qFuzzyCompare(1 + _minAMSLAltitude, 1 + altitude) && !(std::isnan(altitude) && std::isnan(_minAMSLAltitude))) {
        _minAMSLAltitude = altitude;
        emit minAMSLAltitudeChanged(altitude);
    }
}

void MissionController::setMaxAMSLAltitude(double altitude)
{
    if (!qFuzzyCompare(1 + _maxAMSLAltitude, 1 + altitude) && !(std::isnan(altitude) && std::isnan(_maxAMSLAltitude))) {
        _maxAMSLAltitude = altitude;
        emit maxAMSLAltitudeChanged(altitude);
    }
}

// Makes a segment for a leg that has none to reuse and ties it to both its items, so that dragging
// one moves the leg without a rebuild. Its type is chosen once, here: takeoff comes before land,
// and land before the terrain frame.
FlightPathSegment* MissionController::_createFlightPathSegmentWorker(
    VisualMissionItem* from, VisualMissionItem* to, bool terrainFrame)
{
    const bool takeoff = to->isTakeoffItem();
    const double alt2 = to->amslEntryAlt();
    // Anything but a fixed wing climbs at home first, so its takeoff leg is level at the takeoff
    // altitude. With home at 100 and the takeoff item at 150, a multirotor gets 150 to 150 and a
    // fixed wing 100 to 150.
    const double alt1 = takeoff && !_controllerVehicle()->fixedWing() ? alt2 : from->amslExitAlt();
    FlightPathSegment::SegmentType type = FlightPathSegment::SegmentTypeGeneric;
    if (takeoff) {
        type = FlightPathSegment::SegmentTypeTakeoff;
    } else if (to->isLandCommand()) {
        type = FlightPathSegment::SegmentTypeLand;
    } else if (terrainFrame) {
        type = FlightPathSegment::SegmentTypeTerrainFrame;
    }
    auto* const segment
        = new FlightPathSegment(type, from->exitCoordinate(), alt1, to->coordinate(), alt2, !_flyView, this);

    if (takeoff) {
        connect(to, &VisualMissionItem::amslEntryAltChanged, segment, &FlightPathSegment::setCoord1AMSLAlt);
    } else {
        connect(from, &VisualMissionItem::amslExitAltChanged, segment, &FlightPathSegment::setCoord1AMSLAlt);
    }
    // The segment is the receiver or the context of these connections, so deleting it cuts them. A
    // segment kept through a rebuild still has them and must not be connected again.
    connect(from, &VisualMissionItem::exitCoordinateChanged, segment, &FlightPathSegment::setCoordinate1);
    connect(to, &VisualMissionItem::coordinateChanged, segment, &FlightPathSegment::setCoordinate2);
    connect(to, &VisualMissionItem::amslEntryAltChanged, segment, &FlightPathSegment::setCoord2AMSLAlt);
    // Noted at once, so that it merges with the pass the move's other signals asked for: asked for
    // later (queued), it came after that pass had run and asked for a second one, and a drag drew
    // two frames. The leg's altitudes are the items' own, which note their changes themselves.
    connect(to, &VisualMissionItem::coordinateChanged, segment, [this, to] { _noteItemMoved(to); });
    // Queued, so the profile is asked for from the event loop, after the code that changed the
    // segment has returned.
    connect(segment, &FlightPathSegment::totalDistanceChanged, this, &MissionController::recalcTerrainProfile,
        Qt::QueuedConnection);
    connect(segment, &FlightPathSegment::amslTerrainHeightsChanged, this, &MissionController::recalcTerrainProfile,
        Qt::QueuedConnection);
    connect(segment, &FlightPathSegment::terrainCollisionChanged, this, &MissionController::recalcTerrainProfile,
        Qt::QueuedConnection);
    return segment;
}

// Claims a leg for the rebuild under way: a segment that still fits moves from oldTable to the
// current table, otherwise a new one is made. The caller deletes whatever stays in oldTable, so a
// reused segment has to be removed from it here.
FlightPathSegment* MissionController::_addFlightPathSegment(SegmentTable& oldTable, QList<QObject*>& segments,
    VisualMissionItem* from, VisualMissionItem* to, bool terrainFrame)
{
    const auto pair = qMakePair(from, to);
    FlightPathSegment* segment = oldTable.value(pair);
    // A segment keeps the type it was made with, so it is not reused when the leg's terrain frame
    // no longer matches. The old one then stays in oldTable and goes with the other leftovers.
    if (segment && (segment->segmentType() == FlightPathSegment::SegmentTypeTerrainFrame) == terrainFrame) {
        oldTable.remove(pair);
    } else {
        segment = _createFlightPathSegmentWorker(from, to, terrainFrame);
    }
    _flightPathSegmentHashTable.insert(pair, segment);
    segments.append(segment);
    return segment;
}

// Gives the plan's last leg an arrow wherever the spacing count stands. In the fly view that leg
// may have no segment yet. One made here goes into the table, which later frees it, and into the
// arrows, but not into the list of path segments.
void MissionController::_addLastSegmentArrow(
    SegmentTable& oldTable, QList<QObject*>& arrows, VisualMissionItem* from, VisualMissionItem* to)
{
    const auto pair = qMakePair(from, to);
    // The main loop may already have claimed this leg, so the current table is asked first.
    // Otherwise the segment is taken out of oldTable, since one left there would be deleted while
    // the arrow model still shows it.
    FlightPathSegment* segment = _flightPathSegmentHashTable.value(pair);
    if (!segment) {
        segment = oldTable.take(pair);
    }
    if (!segment) {
        // A leg out of a pattern starts where the pattern is left, not at its entry.
        const bool simpleFrom = from->isSimpleItem();
        segment = new FlightPathSegment(FlightPathSegment::SegmentTypeGeneric,
            simpleFrom ? from->coordinate() : from->exitCoordinate(),
            simpleFrom ? from->amslEntryAlt() : from->amslExitAlt(), to->coordinate(), to->amslEntryAlt(), !_flyView,
            this);
    }
    _flightPathSegmentHashTable.insert(pair, segment);
    arrows.append(segment);
}

// Views of a long plan keep what they show of each unchanged row: only the stretch between the
// common start and end of the two lists is announced, and nothing at all when they are equal.
void MissionController::_applySegmentList(QmlObjectListModel& model, const QList<QObject*>& segments)
{
    const QList<QObject*>& current = model.objectList();
    if (current == segments) {
        return;
    }
    // Going from A B C D to A X D gives head 1 and tail 1: rows 1 and 2 are removed and X is
    // inserted at row 1, while A and D are never touched. Both counts are read before the model
    // changes.
    const qsizetype oldCount = current.count();
    const qsizetype newCount = segments.count();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && current.at(head) == segments.at(head)) {
        head++;
    }
    qsizetype tail = 0;
    // The tail stops short of the rows already counted in the head, so that none is counted twice.
    // From A to A A the head is 1 and the tail has no row left to match, which leaves one row to
    // insert.
    while (tail < oldCount - head && tail < newCount - head
        && current.at(oldCount - 1 - tail) == segments.at(newCount - 1 - tail)) {
        tail++;
    }
    if (oldCount - head - tail > 0) {
        model.removeRows(int(head), int(oldCount - head - tail));
    }
    if (newCount - head - tail > 0) {
        model.insert(int(head), segments.mid(head, newCount - head - tail));
    }
}

// Throws away all segments at once. The order matters: the models let go first, then the items'
// pointers are cleared, and only then are the segments deleted, so nothing still points at a freed
// one. _visualItems must still be set.
void MissionController::_dropFlightPathSegments()
{
    _simpleFlightPathSegments.beginReset();
    _directionArrows.beginReset();
    _simpleFlightPathSegments.clear();
    _directionArrows.clear();
    _simpleFlightPathSegments.endReset();
    _directionArrows.endReset();
    for (int i = 0; i < _visualItems->count(); i++) {
        _visualItems->objectAt<VisualMissionItem*>(i)->setSimpleFlightPathSegment(nullptr);
    }
    qDeleteAll(_flightPathSegmentHashTable);
    _flightPathSegmentHashTable.clear();
    // The split segment is one of those just deleted, so the pointer would dangle.
    if (_splitSegment) {
        _splitSegment = nullptr;
        emit splitSegmentChanged();
    }
}

// Walks the items once, pairing each flown-through item with the one before it, and claims a
// segment for each leg that needs one. The models, the waypoint path and the split segment are
// brought up to date after the walk, and the statistics pass is asked for at the end.
void MissionController::_recalcFlightPathSegments()
{
    // Cleared before anything else, because the statistics pass turns back while a rebuild is
    // pending and would otherwise ignore the request made at the end of this one.
    _segmentRebuildPending = false;
    if (!_visualItems || !_settingsItem) {
        return;
    }
    _segmentRebuildCount++;
    VisualMissionItem* lastFlyThroughItem = _settingsItem;
    // A rover or boat is linked to home from the start. Other vehicles are linked only by a
    // takeoff command found before the first coordinate.
    bool linkStartToHome = _controllerVehicle()->vehicleClass() == KVXMAVLink::VehicleClassRoverBoat;
    const bool homeValid = _settingsItem->coordinate().isValid();
    bool roiActive = false;
    bool linkEndToHome = false;
    bool firstCoordinateNotFound = true;
    bool skipNext = false;
    bool splitSegmentDue = false;
    int arrowCounter = 0;
    QPair<VisualMissionItem*, VisualMissionItem*> lastSegmentPair(nullptr, nullptr);

    SegmentTable oldTable;
    // The table starts empty and the previous legs wait in oldTable to be claimed; whatever is
    // unclaimed at the end is deleted.
    oldTable.swap(_flightPathSegmentHashTable);
    // _initialMissionFlightStatus() reads this to choose the starting VTOL mode, so it has to be
    // settled before the statistics pass runs.
    _missionContainsVTOLTakeoff = false;
    _waypointPathItems.clear();
    // The index holds positions in _waypointPathItems and is void as soon as that list is rebuilt.
    _waypointPathIndex.clear();
    // Built aside and compared with what the models hold: a rebuild that finds the same legs (an
    // item dragged, whose legs follow it on their own) tells the views nothing.
    QList<QObject*> segments;
    QList<QObject*> arrows;
    segments.reserve(_simpleFlightPathSegments.count());
    arrows.reserve(_directionArrows.count());
    if (_incompleteComplexItemLines.count()) {
        _incompleteComplexItemLines.clearAndDeleteContents();
    }
    // Each item is cleared, since one that no longer starts a leg would otherwise keep a pointer
    // to a segment deleted below.
    for (int i = 0; i < _visualItems->count(); i++) {
        _visualItems->objectAt<VisualMissionItem*>(i)->setSimpleFlightPathSegment(nullptr);
    }

    // Index 0 stands for home, which the walk already starts from as lastFlyThroughItem.
    for (int i = 1; i < _visualItems->count(); i++) {
        auto* const item = _visualItems->objectAt<VisualMissionItem*>(i);
        auto* const simpleItem = qobject_cast<SimpleMissionItem*>(item);
        if (simpleItem) {
            if (!roiActive && _isROIBeginItem(simpleItem)) {
                roiActive = true;
            } else if (roiActive && _isROICancelItem(simpleItem)) {
                roiActive = false;
            }
            const int command = simpleItem->command();
            // Nothing after a return to launch is flown, so the walk ends here and the leg home is
            // added below.
            if (command == cmdReturnToLaunch) {
                linkEndToHome = true;
                break;
            }
            if (command == cmdTakeoff || command == cmdVtolTakeoff) {
                _missionContainsVTOLTakeoff = command == cmdVtolTakeoff;
                if (firstCoordinateNotFound) {
                    linkStartToHome = true;
                }
            }
        }
        // Such an item is passed over without becoming the last fly-through item, so the next leg
        // joins its neighbours directly.
        if (!item->specifiesCoordinate() || item->isStandaloneCoordinate()) {
            continue;
        }
        auto* const complexItem = qobject_cast<ComplexMissionItem*>(item);
        // An incomplete pattern has no usable ends, so there is no leg into it and none out of it.
        // With A, an incomplete pattern, B and C, the next leg after the one into A is B to C.
        if (complexItem && complexItem->isIncomplete()) {
            skipNext = true;
            continue;
        }
        if (skipNext) {
            skipNext = false;
            firstCoordinateNotFound = false;
            lastFlyThroughItem = item;
            continue;
        }
        // A leg out of home needs both the link and a valid home position; legs between other
        // items need neither.
        if (lastFlyThroughItem != _settingsItem || (homeValid && linkStartToHome)) {
            bool addArrow = false;
            if (i != 1) {
                // Legs that touch a pattern get an arrow each, and so does the first leg. Between
                // simple items they are spaced: an arrow sets the count to 1, the next five legs
                // raise it to 6, and the sixth finds 6 greater than 5 and gets the next arrow.
                if (firstCoordinateNotFound || !lastFlyThroughItem->isSimpleItem() || !item->isSimpleItem()) {
                    addArrow = true;
                    arrowCounter++;
                } else if (arrowCounter > arrowSpacing) {
                    addArrow = true;
                    arrowCounter = 1;
                } else {
                    arrowCounter++;
                }
            }
            // Noted even when no segment is made, so that the last leg can still be given its
            // arrow after the walk.
            lastSegmentPair = qMakePair(lastFlyThroughItem, item);
            if (!_flyView || addArrow) {
                // The frame that counts is that of the item the leg starts from. After a pattern
                // the leg is not treated as following the terrain.
                const auto* const lastSimple = qobject_cast<SimpleMissionItem*>(lastFlyThroughItem);
                const bool terrainFrame = lastSimple && lastSimple->missionItem().frame() == frameGlobalTerrainAlt;
                FlightPathSegment* const segment
                    = _addFlightPathSegment(oldTable, segments, lastFlyThroughItem, item, terrainFrame);
                segment->setSpecialVisual(roiActive);
                if (addArrow) {
                    arrows.append(segment);
                }
                // The split segment waited for is the leg into the current item, which may not
                // have existed until now. The signal is held back until the models show the new
                // segment.
                if (item->isCurrentItem() && _delayedSplitSegmentUpdate) {
                    _splitSegment = segment;
                    _delayedSplitSegmentUpdate = false;
                    splitSegmentDue = true;
                }
                lastFlyThroughItem->setSimpleFlightPathSegment(segment);
            }
        }
        firstCoordinateNotFound = false;
        _waypointPathItems.append(item);
        lastFlyThroughItem = item;
    }

    // Done after the walk because a takeoff met on the way can still set the link.
    if (linkStartToHome && homeValid) {
        _waypointPathItems.prepend(_settingsItem);
    }
    if (linkEndToHome && lastFlyThroughItem != _settingsItem && homeValid) {
        lastSegmentPair = qMakePair(lastFlyThroughItem, static_cast<VisualMissionItem*>(_settingsItem));
        // Outside the fly view the way home is a segment but no point of the path.
        if (_flyView) {
            _waypointPathItems.append(_settingsItem);
        }
        FlightPathSegment* const segment
            = _addFlightPathSegment(oldTable, segments, lastFlyThroughItem, _settingsItem, false);
        segment->setSpecialVisual(roiActive);
        lastFlyThroughItem->setSimpleFlightPathSegment(segment);
    }
    if (lastSegmentPair.first) {
        _addLastSegmentArrow(oldTable, arrows, lastSegmentPair.first, lastSegmentPair.second);
    }

    _applySegmentList(_simpleFlightPathSegments, segments);
    _applySegmentList(_directionArrows, arrows);
    // Segments no longer flown go after the views have let go of them.
    for (FlightPathSegment* const segment : std::as_const(oldTable)) {
        // Forgotten before it is deleted, and announced at the end with any newly found one.
        if (segment == _splitSegment) {
            _splitSegment = nullptr;
            splitSegmentDue = true;
        }
        delete segment;
    }

    emit _recalcMissionFlightStatusSignal();
    // Announced even if no point changed, unlike the call made by a statistics pass.
    _updateWaypointPath(true);
    emit recalcTerrainProfile();
    if (splitSegmentDue) {
        emit splitSegmentChanged();
    }
}

// The path's items are those of the last segment rebuild; their coordinates are read again on
// every statistics pass, so a dragged item moves the path without a rebuild.
void MissionController::_updateWaypointPath(bool announce)
{
    // After a move only a few points differ: they are replaced where they are, rather than the
    // whole path made again.
    if (!_waypointPathItems.isEmpty() && _waypointPathItems.count() == _waypointPath.count()
        && !_waypointPathItems.contains(nullptr)) {
        bool changed = false;
        for (qsizetype i = 0; i < _waypointPathItems.count(); i++) {
            const QGeoCoordinate coordinate = _waypointPathItems.at(i)->coordinate();
            if (coordinate != _waypointPath.at(i).value<QGeoCoordinate>()) {
                _waypointPath[i] = QVariant::fromValue(coordinate);
                changed = true;
            }
        }
        if (changed || announce) {
            emit waypointPathChanged();
        }
        return;
    }
    // Reached when the path has to be resized, when there are no items, or when an item on it has
    // been destroyed and its guarded pointer is null. Such an item is left out.
    QVariantList path;
    path.reserve(qMax(qsizetype(2), _waypointPathItems.count()));
    for (const QPointer<VisualMissionItem>& item : std::as_const(_waypointPathItems)) {
        if (item) {
            path.append(QVariant::fromValue(item->coordinate()));
        }
    }
    // With no items the path is two equal points at 0, 0, so it is never empty.
    if (path.isEmpty()) {
        path.append(QVariant::fromValue(QGeoCoordinate(0, 0)));
        path.append(QVariant::fromValue(QGeoCoordinate(0, 0)));
    }
    // The counts are compared first, which keeps the loop below within both lists.
    bool changed = path.count() != _waypointPath.count();
    for (qsizetype i = 0; !changed && i < path.count(); i++) {
        changed = path.at(i).value<QGeoCoordinate>() != _waypointPath.at(i).value<QGeoCoordinate>();
    }
    _waypointPath = path;
    if (changed || announce) {
        emit waypointPathChanged();
    }
}

// Updates just the points of the moved items. False means that nothing was touched and the caller
// has to run _updateWaypointPath(); true means the path is current, whether or not a point
// differed.
bool MissionController::_moveWaypointPathPoints(const QSet<const VisualMissionItem*>& moved)
{
    // Home may stand on the path twice.
    if (_waypointPathItems.count() != _waypointPath.count() || moved.contains(_settingsItem)) {
        return false;
    }
    // Looking an item up in the path itself reads every point's guard: the index is made once
    // after a rebuild.
    if (_waypointPathIndex.isEmpty()) {
        // The index keeps one position per item, which is why a moved home, possibly on the path
        // twice, was turned away above.
        _waypointPathIndex.reserve(_waypointPathItems.count());
        for (qsizetype i = 0; i < _waypointPathItems.count(); i++) {
            _waypointPathIndex.insert(_waypointPathItems.at(i).data(), i);
        }
    }
    bool changed = false;
    for (const VisualMissionItem* const item : moved) {
        const auto found = _waypointPathIndex.constFind(item);
        if (found == _waypointPathIndex.cend()) {
            continue; // not flown through
        }
        const qsizetype index = found.value();
        const QGeoCoordinate coordinate = item->coordinate();
        if (coordinate != _waypointPath.at(index).value<QGeoCoordinate>()) {
            _waypointPath[index] = QVariant::fromValue(coordinate);
            changed = true;
        }
    }
    if (changed) {
        emit waypointPathChanged();
    }
    return true;
}

// Works out the box around the mission and the takeoff position from the items as they are now,
// and announces them only on a difference.
void MissionController::_updateTimeout()
{
    // Latitudes are shifted by 90 and longitudes by 180 so that both start at 0, and each extreme
    // begins at the opposite end so that the first point replaces it. A single point at latitude
    // 47 makes north and south 137, which becomes 47 again when the corners are built.
    double north = 0;
    double south = 180;
    double east = 0;
    double west = 360;
    double minAlt = 1000000;
    double maxAlt = -1000000;
    QGeoCoordinate firstCoordinate;
    QGeoCoordinate takeoffCoordinate;
    for (int i = 1; i < _visualItems->count(); i++) {
        auto* const item = _visualItems->objectAt<VisualMissionItem*>(i);
        if (auto* const simpleItem = qobject_cast<SimpleMissionItem*>(item)) {
            const int command = simpleItem->command();
            if ((command != cmdWaypoint && command != cmdLand && command != cmdTakeoff)
                || !item->coordinate().isValid()) {
                continue;
            }
            const double rawAltitude = simpleItem->altitude()->rawValue().toDouble();
            // An unset altitude counts as 0, since qMin and qMax would let a NaN displace the
            // extreme found so far.
            const double altitude = std::isnan(rawAltitude) ? 0 : rawAltitude;
            if (command == cmdTakeoff) {
                takeoffCoordinate = item->coordinate();
                takeoffCoordinate.setAltitude(altitude);
                minAlt = maxAlt = altitude;
            } else if (!firstCoordinate.isValid()) {
                firstCoordinate = item->coordinate();
            }
            north = qMax(north, item->coordinate().latitude() + 90);
            south = qMin(south, item->coordinate().latitude() + 90);
            east = qMax(east, item->coordinate().longitude() + 180);
            west = qMin(west, item->coordinate().longitude() + 180);
            minAlt = qMin(minAlt, altitude);
            maxAlt = qMax(maxAlt, altitude);
        } else if (KVXGeoBoundingCube* const cube = item->boundingCube(); cube && cube->isValid()) {
            if (!firstCoordinate.isValid() && item->coordinate().isValid()) {
                firstCoordinate = item->coordinate();
            }
            north = qMax(north, cube->pointNW.latitude() + 90);
            south = qMin(south, cube->pointSE.latitude() + 90);
            east = qMax(east, cube->pointSE.longitude() + 180);
            west = qMin(west, cube->pointNW.longitude() + 180);
            // The north-west corner carries the lowest altitude and the south-east corner the
            // highest, here as in the box built below.
            minAlt = qMin(minAlt, cube->pointNW.altitude());
            maxAlt = qMax(maxAlt, cube->pointSE.altitude());
        }
    }
    // Without a takeoff item the first coordinate found stands in for it, and home if there is
    // none.
    if (!takeoffCoordinate.isValid()) {
        takeoffCoordinate = firstCoordinate.isValid() ? firstCoordinate : _settingsItem->coordinate();
    }
    const QGeoCoordinate northWest(north - 90, west - 180, minAlt);
    const QGeoCoordinate southEast(south - 90, east - 180, maxAlt);
    // QGeoCoordinate compares the altitude as well, so a change of height alone is announced too.
    if (northWest != _travelBoundingCube.pointNW || southEast != _travelBoundingCube.pointSE
        || takeoffCoordinate != _takeoffCoordinate) {
        _travelBoundingCube.pointNW = northWest;
        _travelBoundingCube.pointSE = southEast;
        _takeoffCoordinate = takeoffCoordinate;
        emit missionBoundingCubeChanged();
    }
}
