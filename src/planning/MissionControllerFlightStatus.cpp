// The mission controller's statistics pass: every item's leg figures (heading, distance, distance
// from the start, altitude difference and percentages) and the mission's distances, times and
// batteries. A pass after a move restarts ahead of the moved items from the state the last pass
// saved there, and carries the running sums over the items past them once their course is the
// one the last pass found.
#include "MissionController.h"

#include "AppSettings.h"
#include "ComplexMissionItem.h"
#include "FirmwarePlugin.h"
#include "MissionSettingsItem.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "Vehicle.h"

#include <cmath>
#include <utility>

namespace {

constexpr int cmdReturnToLaunch = 20;
constexpr int cmdLand = 21;
constexpr int cmdTakeoff = 22;
constexpr int cmdNavRoi = 80;
constexpr int cmdVtolTakeoff = 84;
constexpr int cmdVtolLand = 85;
constexpr int cmdRoiLocation = 195;
constexpr int cmdRoiWpNextOffset = 196;
constexpr int cmdGimbalManagerPitchYaw = 1000;
constexpr int cmdVtolTransition = 3000;
constexpr int vtolModeFixedWing = 1;
constexpr int vtolModeMultiRotor = 2;
// Transition targets are numbered apart from the modes above: target 3 leads to mode 2 and target
// 4 to mode 1, so the two must not be assigned to each other.
constexpr int vtolTransitionToMultiRotor = 3;
constexpr int vtolTransitionToFixedWing = 4;

// A leg's time at a speed; a speed of 0 (or none) leaves the leg's time unknown, never infinite.
double legTime(double distance, double speed)
{
    // A NaN speed fails the first test as well, and an infinite one the second. A leg of 100 at
    // speed 5 takes 20.
    return speed > 0 && std::isfinite(speed) ? distance / speed : 0.0;
}

// A climb or descent between heights of which one is not known takes no time: an unknown height
// must not turn the whole plan's time and battery count into NaN.
double verticalLegTime(double fromAltitude, double toAltitude, double speed)
{
    const double difference = std::abs(fromAltitude - toAltitude);
    return std::isfinite(difference) ? legTime(difference, speed) : 0.0;
}

// NaN means that no height is known yet. It gives way to any number, so a running minimum can
// start as NaN; the result is NaN only if both are.
double nanMin(double a, double b)
{
    return std::isnan(a) ? b : (std::isnan(b) ? a : std::min(a, b));
}

double nanMax(double a, double b)
{
    return std::isnan(a) ? b : (std::isnan(b) ? a : std::max(a, b));
}

// NaN differs from itself, so with a plain comparison an unset yaw or gimbal angle would keep two
// equal courses from ever matching.
bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// A climb is hover time without distance. The battery count is left to the caller, which has to
// call _updateBatteryInfo() afterwards.
void addClimb(MissionFlightStatus& status, double climbTime)
{
    status.hoverTime += climbTime;
    status.totalTime += climbTime;
}

// The members of a status that a pass adds to or takes the greatest of, item by item; the others
// are its course, which items set.
void copyRunningSums(const MissionFlightStatus& from, MissionFlightStatus& to)
{
    // The members not copied here are the ones sameStatusCourse() compares, and the two together
    // cover the struct. A change in its size stops the build until the new member has been put in
    // one of them.
    static_assert(sizeof(MissionFlightStatus) == 168, "sort the new member of MissionFlightStatus");
    to.maxTelemetryDistance = from.maxTelemetryDistance;
    to.totalDistance = from.totalDistance;
    to.totalTime = from.totalTime;
    to.hoverDistance = from.hoverDistance;
    to.hoverTime = from.hoverTime;
    to.cruiseDistance = from.cruiseDistance;
    to.cruiseTime = from.cruiseTime;
    to.hoverAmpsTotal = from.hoverAmpsTotal;
    to.cruiseAmpsTotal = from.cruiseAmpsTotal;
    to.batteryChangePoint = from.batteryChangePoint;
    to.batteriesRequired = from.batteriesRequired;
}

// While these members are equal, the items that follow are flown at the same speeds, in the same
// mode and with the same currents as before, so their stored additions still hold.
bool sameStatusCourse(const MissionFlightStatus& a, const MissionFlightStatus& b)
{
    return a.mAhBattery == b.mAhBattery && sameValue(a.hoverAmps, b.hoverAmps) && sameValue(a.cruiseAmps, b.cruiseAmps)
        && sameValue(a.ampMinutesAvailable, b.ampMinutesAvailable) && sameValue(a.vehicleYaw, b.vehicleYaw)
        && sameValue(a.gimbalYaw, b.gimbalYaw) && sameValue(a.gimbalPitch, b.gimbalPitch) && a.vtolMode == b.vtolMode
        && sameValue(a.cruiseSpeed, b.cruiseSpeed) && sameValue(a.hoverSpeed, b.hoverSpeed)
        && sameValue(a.vehicleSpeed, b.vehicleSpeed);
}

} // namespace

// The state before the first item. It is part of the context that passes are compared by, so a
// change to a default speed or to the battery data leads to a full pass. The VTOL mode relies on
// the last segment rebuild having looked for a VTOL takeoff.
MissionFlightStatus MissionController::_initialMissionFlightStatus() const
{
    Vehicle* const vehicle = _controllerVehicle();
    MissionFlightStatus status;
    status.cruiseSpeed = vehicle->defaultCruiseSpeed();
    status.hoverSpeed = vehicle->defaultHoverSpeed();
    status.vehicleSpeed = vehicle->multiRotor() || _managerVehicle()->vtol() ? status.hoverSpeed : status.cruiseSpeed;
    // Only a VTOL looks at the mode. For other vehicles _addTimeDistance() goes by multiRotor()
    // and the value has no effect.
    status.vtolMode = _missionContainsVTOLTakeoff ? vtolModeMultiRotor : vtolModeFixedWing;
    vehicle->firmwarePlugin()->batteryConsumptionData(vehicle, status.mAhBattery, status.hoverAmps, status.cruiseAmps);
    // A capacity of 0 means that the battery is unknown, and _updateBatteryInfo() then does
    // nothing. Otherwise 5000 mAh with the warning at 30 percent gives 5 Ah, or 300
    // ampere-minutes, of which 70 percent, 210, can be planned with.
    if (status.mAhBattery != 0) {
        const double batteryPercentRemainingAnnounce
            = SettingsManager::instance()->appSettings()->batteryPercentRemainingAnnounce()->rawValue().toDouble();
        status.ampMinutesAvailable
            = double(status.mAhBattery) / 1000.0 * 60.0 * ((100.0 - batteryPercentRemainingAnnounce) / 100.0);
    }
    return status;
}

// Puts the totals back to the start at once and marks the saved steps as unfit to restart from, so
// the next pass goes over the whole list.
void MissionController::_resetMissionFlightStatus()
{
    _missionFlightStatus = _initialMissionFlightStatus();
    _flightStatusFullPassDue = true;
    _emitFlightStatusSignals();
}

// The totals are announced without comparing them with the previous ones, so this has to come
// after the pass has finished with the status.
void MissionController::_emitFlightStatusSignals()
{
    const MissionFlightStatus& status = _missionFlightStatus;
    emit missionDistanceChanged(status.totalDistance);
    emit missionTimeChanged();
    emit missionHoverDistanceChanged(status.hoverDistance);
    emit missionCruiseDistanceChanged(status.cruiseDistance);
    emit missionHoverTimeChanged();
    emit missionCruiseTimeChanged();
    emit missionMaxTelemetryChanged(status.maxTelemetryDistance);
    emit batteryChangePointChanged(status.batteryChangePoint);
    emit batteriesRequiredChanged(status.batteriesRequired);
}

// Chooses between the hover and the cruise time and adds the result to the sums. What was added is
// returned so that the pass can store it with the item and _carryRunningSums() can add it again
// without working it out. The hover argument matters only for a VTOL.
MissionController::TimeDistance MissionController::_addTimeDistance(
    bool vtolInHover, double hoverTime, double cruiseTime, double extraTime, double distance, int sequenceNumber)
{
    Vehicle* const vehicle = _controllerVehicle();
    const bool hover = vehicle->vtol() ? vtolInHover : vehicle->multiRotor();
    const TimeDistance add { hover, hover ? hoverTime : cruiseTime, extraTime, distance };
    _applyTimeDistance(add, sequenceNumber);
    return add;
}

void MissionController::_applyTimeDistance(const TimeDistance& add, int sequenceNumber)
{
    if (add.hover) {
        _addHoverTime(add.time, add.distance, sequenceNumber);
        // The extra time has no distance and no sequence number. With -1 the battery count still
        // moves on, but no change point is noted.
        _addHoverTime(add.extraTime, 0, -1);
    } else {
        _addCruiseTime(add.time, add.distance, sequenceNumber);
        _addCruiseTime(add.extraTime, 0, -1);
    }
}

// Hover and cruise times are summed apart because each draws its own current in
// _updateBatteryInfo(); the totals take both.
void MissionController::_addHoverTime(double hoverTime, double distance, int sequenceNumber)
{
    _missionFlightStatus.totalTime += hoverTime;
    _missionFlightStatus.hoverTime += hoverTime;
    _missionFlightStatus.hoverDistance += distance;
    _missionFlightStatus.totalDistance += distance;
    _updateBatteryInfo(sequenceNumber);
}

void MissionController::_addCruiseTime(double cruiseTime, double distance, int sequenceNumber)
{
    _missionFlightStatus.totalTime += cruiseTime;
    _missionFlightStatus.cruiseTime += cruiseTime;
    _missionFlightStatus.cruiseDistance += distance;
    _missionFlightStatus.totalDistance += distance;
    _updateBatteryInfo(sequenceNumber);
}

// Works the battery figures out anew from the summed times rather than adding to them. With 210
// ampere-minutes available, 600 seconds of hover at 20 A use 200 and need one battery; 660 seconds
// use 220 and need two.
void MissionController::_updateBatteryInfo(int sequenceNumber)
{
    MissionFlightStatus& status = _missionFlightStatus;
    if (status.mAhBattery == 0) {
        return;
    }
    status.hoverAmpsTotal = status.hoverTime / 60.0 * status.hoverAmps;
    status.cruiseAmpsTotal = status.cruiseTime / 60.0 * status.cruiseAmps;
    const double batteries = std::ceil((status.hoverAmpsTotal + status.cruiseAmpsTotal) / status.ampMinutesAvailable);
    // Unknown (-1) rather than a cast of NaN or of a count no int holds.
    status.batteriesRequired
        = std::isfinite(batteries) && batteries < double(std::numeric_limits<int>::max()) ? int(batteries) : -1;
    // The change is due before the leg that takes the count to two, hence the item before it: if
    // the leg into item 7 does so, 6 is noted. A point once noted is not moved by later legs.
    if (sequenceNumber != -1 && status.batteriesRequired == 2 && status.batteryChangePoint == -1) {
        status.batteryChangePoint = sequenceNumber - 1;
    }
}

// Adds the vertical climb from home to the takeoff altitude, for vehicles that can hover. NaN is
// returned when there is no such climb, and _carryRunningSums() relies on that to tell no climb
// from one that takes no time.
double MissionController::_addTakeoffClimb(SimpleMissionItem* takeoffItem)
{
    Vehicle* const vehicle = _controllerVehicle();
    if (!vehicle->multiRotor() && !vehicle->vtol()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double ascentSpeed
        = SettingsManager::instance()->appSettings()->offlineEditingAscentSpeed()->rawValue().toDouble();
    const double climbTime = verticalLegTime(_settingsItem->amslEntryAlt(), takeoffItem->amslExitAlt(), ascentSpeed);
    addClimb(_missionFlightStatus, climbTime);
    _updateBatteryInfo(-1);
    return climbTime;
}

// Adds one flown-through item in two parts: the leg into it and, for a pattern, the flight inside
// it. Each part is also recorded in added, flagged by flownTo or pattern, so that a later pass can
// repeat it. The running distance is the caller's and is moved on here.
void MissionController::_addFlyThroughLeg(VisualMissionItem* item, ComplexMissionItem* complexItem,
    VisualMissionItem* lastFlyThroughItem, bool takeoffFromHome, double& horizontalDistance, ItemLeg& leg,
    ItemAdditions& added)
{
    MissionFlightStatus& status = _missionFlightStatus;
    // The mode in which the item is reached. A change the item itself brings takes effect
    // afterwards, in _takeSpeedAndVtolMode().
    const bool inHover = status.vtolMode == vtolModeMultiRotor;
    // The heading and the leg share one bearing from the previous item, worked out once: a pass
    // over a long plan spends most of its time in these.
    const QGeoCoordinate from = lastFlyThroughItem->exitCoordinate();
    const QGeoCoordinate to = item->coordinate();
    double bearing = std::numeric_limits<double>::quiet_NaN();
    bool bearingKnown = false;
    const auto bearingFromLast = [&]() {
        if (!bearingKnown) {
            bearing = from.azimuthTo(to);
            bearingKnown = true;
        }
        return bearing;
    };
    // A simple item's own yaw wins over the bearing of the leg into it. A pattern leaves the
    // running yaw as it found it.
    if (item->isSimpleItem()) {
        if (!std::isnan(item->specifiedVehicleYaw())) {
            status.vehicleYaw = item->specifiedVehicleYaw();
        } else if (lastFlyThroughItem != item) {
            status.vehicleYaw = bearingFromLast();
        }
        item->setMissionVehicleYaw(status.vehicleYaw);
    }
    // The way from home to the first item counts only if the plan takes off from there. Without
    // that the item gets no distance or azimuth, yet still becomes the start of the next leg.
    if (lastFlyThroughItem != _settingsItem || takeoffFromHome) {
        const double distance = from.distanceTo(to);
        item->setAltDifference(item->amslEntryAlt() - lastFlyThroughItem->amslExitAlt());
        leg.azimuth = bearingFromLast();
        leg.distance = distance;
        horizontalDistance += distance;
        leg.distanceFromStart = horizontalDistance;
        added.flownTo = true;
        added.legDistance = distance;
        // Measured straight from home rather than along the path; the mission's figure is the
        // greatest of these.
        added.legTelemetryDistance = _settingsItem->exitCoordinate().distanceTo(to);
        status.maxTelemetryDistance = qMax(status.maxTelemetryDistance, added.legTelemetryDistance);
        added.leg = _addTimeDistance(inHover, legTime(distance, status.hoverSpeed),
            legTime(distance, status.cruiseSpeed), 0, distance, item->sequenceNumber());
    }
    if (complexItem) {
        const double complexDistance = complexItem->complexDistance();
        added.pattern = true;
        added.patternDistance = complexDistance;
        added.patternTelemetryDistance = complexItem->greatestDistanceTo(complexItem->exitCoordinate());
        status.maxTelemetryDistance = qMax(status.maxTelemetryDistance, added.patternTelemetryDistance);
        added.patternFlight = _addTimeDistance(inHover, legTime(complexDistance, status.hoverSpeed),
            legTime(complexDistance, status.cruiseSpeed), 0, complexDistance, complexItem->sequenceNumber());
        // Added after the item's own distance from the start was taken, so that figure is for the
        // pattern's entry. Entered at 500 and 2000 long, the pattern shows 500 and the next leg
        // starts from 2500.
        horizontalDistance += complexDistance;
    }
}

// Takes over what the item changes for those after it. It runs last for each item, so the leg into
// the item is still flown at the old speed and in the old mode.
void MissionController::_takeSpeedAndVtolMode(VisualMissionItem* item, const SimpleMissionItem* simpleItem, int command)
{
    MissionFlightStatus& status = _missionFlightStatus;
    Vehicle* const vehicle = _controllerVehicle();
    const double speed = item->specifiedFlightSpeed();
    if (!std::isnan(speed)) {
        // The speed goes to the mode now flown, and the other mode keeps its own. A VTOL given 5
        // while hovering and 20 after its transition uses each where it belongs.
        if (vehicle->multiRotor() || (vehicle->vtol() && status.vtolMode == vtolModeMultiRotor)) {
            status.hoverSpeed = speed;
        } else {
            status.cruiseSpeed = speed;
        }
        status.vehicleSpeed = speed;
    }
    if (!simpleItem || !vehicle->vtol()) {
        return;
    }
    // A plan with a VTOL takeoff starts in multirotor mode, so the takeoff leg is counted as
    // hover. From the item after it on, legs count as cruise.
    if (command == cmdLand || command == cmdTakeoff || command == cmdVtolTakeoff) {
        status.vtolMode = vtolModeFixedWing;
    } else if (command == cmdVtolLand) {
        status.vtolMode = vtolModeMultiRotor;
    } else if (command == cmdVtolTransition) {
        // Compared as read: a NaN state (not specified) matches neither.
        const double transition = simpleItem->missionItem().param1();
        if (transition == vtolTransitionToMultiRotor) {
            status.vtolMode = vtolModeMultiRotor;
        } else if (transition == vtolTransitionToFixedWing) {
            status.vtolMode = vtolModeFixedWing;
        }
    }
}

// Compares what a pass reads besides the items themselves. Any difference could change the figures
// of items that did not move, so _flightStatusRestart() then gives up on the saved steps. NaN
// counts as equal to NaN, or a plan with an unknown height would never qualify for a partial pass.
bool MissionController::FlightStatusContext::operator==(const FlightStatusContext& other) const
{
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    const MissionFlightStatus& a = initialStatus;
    const MissionFlightStatus& b = other.initialStatus;
    // Every member of the status: one added there must be compared here.
    static_assert(sizeof(MissionFlightStatus) == 168, "compare the new member of MissionFlightStatus");
    const bool sameStatus = same(a.maxTelemetryDistance, b.maxTelemetryDistance)
        && same(a.totalDistance, b.totalDistance) && same(a.totalTime, b.totalTime)
        && same(a.hoverDistance, b.hoverDistance) && same(a.hoverTime, b.hoverTime)
        && same(a.cruiseDistance, b.cruiseDistance) && same(a.cruiseTime, b.cruiseTime) && a.mAhBattery == b.mAhBattery
        && same(a.hoverAmps, b.hoverAmps) && same(a.cruiseAmps, b.cruiseAmps)
        && same(a.ampMinutesAvailable, b.ampMinutesAvailable) && same(a.hoverAmpsTotal, b.hoverAmpsTotal)
        && same(a.cruiseAmpsTotal, b.cruiseAmpsTotal) && a.batteryChangePoint == b.batteryChangePoint
        && a.batteriesRequired == b.batteriesRequired && same(a.vehicleYaw, b.vehicleYaw)
        && same(a.gimbalYaw, b.gimbalYaw) && same(a.gimbalPitch, b.gimbalPitch) && a.vtolMode == b.vtolMode
        && same(a.cruiseSpeed, b.cruiseSpeed) && same(a.hoverSpeed, b.hoverSpeed)
        && same(a.vehicleSpeed, b.vehicleSpeed);
    return sameStatus && settingsItem == other.settingsItem && vehicle == other.vehicle
        && multiRotor == other.multiRotor && vtol == other.vtol && fixedWing == other.fixedWing
        && showGimbalOnlyWhenSet == other.showGimbalOnlyWhenSet && homeValid == other.homeValid && home == other.home
        && homeExit == other.homeExit && same(homeEntryAltitude, other.homeEntryAltitude)
        && same(homeExitAltitude, other.homeExitAltitude) && same(plannedHomeAltitude, other.plannedHomeAltitude)
        && same(ascentSpeed, other.ascentSpeed) && same(descentSpeed, other.descentSpeed);
}

// Gathers the vehicle, settings and home values ahead of the pass. Home is among them, so moving
// it leads to a full pass. _settingsItem has to be set, which the pass checks first.
MissionController::FlightStatusContext MissionController::_flightStatusContext() const
{
    Vehicle* const vehicle = _controllerVehicle();
    AppSettings* const appSettings = SettingsManager::instance()->appSettings();
    FlightStatusContext context;
    context.initialStatus = _initialMissionFlightStatus();
    context.settingsItem = _settingsItem;
    context.vehicle = vehicle;
    context.multiRotor = vehicle->multiRotor();
    context.vtol = vehicle->vtol();
    context.fixedWing = vehicle->fixedWing();
    context.showGimbalOnlyWhenSet
        = SettingsManager::instance()->planViewSettings()->showGimbalOnlyWhenSet()->rawValue().toBool();
    context.homeValid = _settingsItem->coordinate().isValid();
    context.home = _settingsItem->coordinate();
    context.homeExit = _settingsItem->exitCoordinate();
    context.homeEntryAltitude = _settingsItem->amslEntryAlt();
    context.homeExitAltitude = _settingsItem->amslExitAlt();
    context.plannedHomeAltitude = _settingsItem->plannedHomePositionAltitude()->rawValue().toDouble();
    context.ascentSpeed = appSettings->offlineEditingAscentSpeed()->rawValue().toDouble();
    context.descentSpeed = appSettings->offlineEditingDescentSpeed()->rawValue().toDouble();
    return context;
}

// Remembers the item for the next pass and asks for that pass. A second note of the same item
// changes nothing, because the items are kept in a set.
void MissionController::_noteItemMoved(const VisualMissionItem* item)
{
    _movedItems.insert(item);
    // The flag is up only while the signal is being emitted: a slot called directly sees it, while
    // one reached through a queue runs after it has been lowered.
    _notingItemMove = true;
    emit _recalcMissionFlightStatusSignal();
    _notingItemMove = false;
}

// Leaves out the distance so far, the height extremes and the running sums. They may differ after
// a move, and _carryRunningSums() works them out again.
bool MissionController::FlightStatusStep::sameCourse(const FlightStatusStep& other) const
{
    return lastFlyThroughIndex == other.lastFlyThroughIndex && firstCoordinateItem == other.firstCoordinateItem
        && takeoffFromHome == other.takeoffFromHome && linkEndToHome == other.linkEndToHome
        && sameStatusCourse(status, other.status);
}

// Decides where the next pass may begin. An empty result means a pass over the whole list; it is
// given when that was asked for, when no item is noted as moved, or when the list or the context
// is not the last pass's. If item 6 moved and item 4 was the last one flown through before it, the
// pass restarts at 4.
MissionController::FlightStatusRestart MissionController::_flightStatusRestart(const FlightStatusContext& context) const
{
    const int count = _visualItems->count();
    if (_flightStatusFullPassDue || _movedItems.isEmpty() || int(_flightStatusSteps.size()) != count
        || !(context == _lastFlightStatusContext)) {
        return {};
    }
    // The last pass's steps hold only for the list it went over.
    const QList<QObject*>& items = _visualItems->objectList();
    // Compared by pointer and position, so swapped or replaced items are noticed even though the
    // count is the same.
    for (int i = 0; i < count; i++) {
        if (_flightStatusSteps[size_t(i)].item != items.at(i)) {
            return {};
        }
    }
    int firstMoved = count;
    int lastMoved = -1;
    const auto noteIndex = [&](int index) {
        firstMoved = qMin(firstMoved, index);
        lastMoved = qMax(lastMoved, index);
    };
    // A drag moves one item or a few, each found on its own; a plan moved as a whole is gone over once.
    constexpr qsizetype fewItems = 16;
    if (_movedItems.size() <= fewItems) {
        for (const VisualMissionItem* const moved : _movedItems) {
            const qsizetype index = items.indexOf(moved);
            if (index < 0) {
                return {};
            }
            noteIndex(int(index));
        }
    } else {
        qsizetype found = 0;
        for (int i = 0; i < count; i++) {
            if (_movedItems.contains(_flightStatusSteps[size_t(i)].item)) {
                noteIndex(i);
                found++;
            }
        }
        // Fewer hits than moved items means that one of them is no longer in the list.
        if (found != _movedItems.size()) {
            return {};
        }
    }
    // The leg into the first moved item starts at the fly-through item before it.
    return { firstMoved > 0 ? _flightStatusSteps[size_t(firstMoved)].lastFlyThroughIndex : 0, lastMoved };
}

// Takes the running state through the items, saving in each step how things stood before that
// item. After a move it begins at a saved step and stops where the course is the old one again.
// The closing leg home, the signals, the altitude percentages and the waypoint path follow, in
// that order, since they need the finished sums and height range.
void MissionController::_recalcMissionFlightStatus()
{
    if (!_visualItems || !_visualItems->count() || !_settingsItem) {
        return;
    }
    // A pass asked for ahead of a pending segment rebuild would be repeated when the rebuild ends
    // (it asks for one itself): a drag would cost two passes per event-loop pass.
    if (_segmentRebuildPending) {
        return;
    }
    _flightStatusPassCount++;
    const FlightStatusContext context = _flightStatusContext();
    // Has to come before the lines below, which replace the flag, the moved items and the context
    // it compares with.
    const FlightStatusRestart restart = _flightStatusRestart(context);
    const int start = restart.start;
    _flightStatusPassStart = start;
    _flightStatusFullPassDue = false;
    // The set is emptied here, so a move noted from now on waits for the next pass. A pass that
    // turned back above leaves the noted items in place.
    const QSet<const VisualMissionItem*> moved = std::exchange(_movedItems, {});
    _lastFlightStatusContext = context;
    const int count = _visualItems->count();
    _flightStatusSteps.resize(size_t(count));
    const QList<QObject*>& items = _visualItems->objectList();

    // The running state: from the start, or as it stood before the item the pass restarts at. Its
    // status is kept in _missionFlightStatus, which the additions add to.
    FlightStatusStep running;
    // NaN lets the first known height become both extremes.
    running.minAMSL = running.maxAMSL = std::numeric_limits<double>::quiet_NaN();
    // The saved step holds the state before this item, so the item itself is worked out again.
    if (start > 0) {
        running = _flightStatusSteps[size_t(start)];
    }
    _missionFlightStatus = start > 0 ? running.status : context.initialStatus;
    _settingsItem->setAltDifference(0);
    int end = count;
    for (int i = start; i < count; i++) {
        running.item = static_cast<VisualMissionItem*>(items.at(i));
        running.status = _missionFlightStatus;
        running.added = {};
        FlightStatusStep& step = _flightStatusSteps[size_t(i)];
        // Past the moved items, once the course is the last pass's, every item's own figures are
        // as that pass set them: only the sums move on.
        if (restart.lastMoved >= 0 && i > restart.lastMoved && running.sameCourse(step)
            && !moved.contains(static_cast<VisualMissionItem*>(items.at(running.lastFlyThroughIndex)))) {
            end = i;
            break;
        }
        step = running;
        _addItemFlightStatus(context, i, running, step.added);
    }
    if (end < count) {
        // The steps past the end still have the old sums, and a later pass may restart from any of
        // them, so they must be brought up to date.
        _carryRunningSums(end, running);
    }
    _flightStatusPassEnd = end;
    running.item = nullptr;
    running.status = _missionFlightStatus;
    running.added = {};
    // The state past the last item, before the leg home is added. The next pass that stops early
    // takes its final course from here.
    _flightStatusEnd = running;
    _endFlightStatusPass(context, running);

    _emitFlightStatusSignals();
    emit minAMSLAltitudeChanged(_minAMSLAltitude);
    emit maxAMSLAltitudeChanged(_maxAMSLAltitude);
    // Needs the range that _endFlightStatusPass() has just set.
    _updateAltitudePercents(start, end);
    // After a full pass, or when the moved points cannot be placed singly, the whole path is
    // compared.
    if (restart.lastMoved < 0 || !_moveWaypointPathPoints(moved)) {
        _updateWaypointPath(false);
    }
    _startUpdateTimer();
    emit recalcTerrainProfile();
}

// Works out one item from the running state and moves that state past it. The order is part of the
// result: gimbal angles first, as the item shows them itself, then climb, delay and leg, and last
// the speed and mode for the items after it. _carryRunningSums() repeats the additions in this
// same order.
void MissionController::_addItemFlightStatus(
    const FlightStatusContext& context, int index, FlightStatusStep& running, ItemAdditions& added)
{
    MissionFlightStatus& status = _missionFlightStatus;
    const QList<QObject*>& items = _visualItems->objectList();
    auto* const item = static_cast<VisualMissionItem*>(items.at(index));
    // Each item's kind is looked up once: the casts cost much of a pass over a long plan.
    auto* const simpleItem = qobject_cast<SimpleMissionItem*>(item);
    auto* const complexItem = simpleItem ? nullptr : qobject_cast<ComplexMissionItem*>(item);
    const int command = simpleItem ? simpleItem->command() : -1;
    if (command == cmdReturnToLaunch) {
        running.linkEndToHome = true;
    }
    // From here the gimbal follows a target, so its angles are unknown until an item sets them
    // again.
    if (command == cmdNavRoi || command == cmdRoiLocation || command == cmdRoiWpNextOffset
        || command == cmdGimbalManagerPitchYaw) {
        status.gimbalYaw = std::numeric_limits<double>::quiet_NaN();
        status.gimbalPitch = std::numeric_limits<double>::quiet_NaN();
    }
    const double gimbalYaw = item->specifiedGimbalYaw();
    // If angles are shown only when set, an item without one clears the running value; otherwise
    // the last angle carries on to the items after it.
    if (!std::isnan(gimbalYaw) || context.showGimbalOnlyWhenSet) {
        status.gimbalYaw = gimbalYaw;
    }
    const double gimbalPitch = item->specifiedGimbalPitch();
    if (!std::isnan(gimbalPitch) || context.showGimbalOnlyWhenSet) {
        status.gimbalPitch = gimbalPitch;
    }
    // Each item's leg figures are set once, at their final values: a pass that moved nothing
    // (or one item) tells the views of the rest nothing.
    ItemLeg leg;
    // Home, the return command and whatever follows it get no leg. Their figures are still set
    // below, to the defaults of ItemLeg, which clears those of an earlier pass.
    if (index > 0 && !running.linkEndToHome) {
        item->setMissionFlightStatus(status);
        // Tested before the flag is lowered further down, so the takeoff item can itself be the
        // first item with a coordinate. Without a valid home there is no climb and no leg from
        // home.
        if (running.firstCoordinateItem && simpleItem && (command == cmdTakeoff || command == cmdVtolTakeoff)
            && context.homeValid) {
            running.takeoffFromHome = true;
            added.climbTime = _addTakeoffClimb(simpleItem);
        }
        added.delayed = true;
        // Waiting time has no distance, but it uses the battery at the current mode's rate.
        added.delay = _addTimeDistance(status.vtolMode == vtolModeMultiRotor, 0, 0, item->additionalTimeDelay(), 0, -1);
        // A standalone coordinate widens the height range but is not flown through: no leg goes to
        // it and the next one does not start from it.
        if (item->specifiesCoordinate()) {
            if (complexItem) {
                added.minAMSL = complexItem->minAMSLAltitude();
                added.maxAMSL = complexItem->maxAMSLAltitude();
            } else {
                added.minAMSL = added.maxAMSL = item->amslEntryAlt();
            }
            running.minAMSL = nanMin(running.minAMSL, added.minAMSL);
            running.maxAMSL = nanMax(running.maxAMSL, added.maxAMSL);
            if (!item->isStandaloneCoordinate()) {
                running.firstCoordinateItem = false;
                auto* const lastFlyThroughItem = static_cast<VisualMissionItem*>(items.at(running.lastFlyThroughIndex));
                _addFlyThroughLeg(item, complexItem, lastFlyThroughItem, running.takeoffFromHome,
                    running.horizontalDistance, leg, added);
                running.lastFlyThroughIndex = index;
            }
        }
    }
    item->setAzimuth(leg.azimuth);
    item->setDistance(leg.distance);
    item->setDistanceFromStart(leg.distanceFromStart);
    _takeSpeedAndVtolMode(item, simpleItem, command);
}

// Adds what follows the last item: the leg home, if the plan returns there, and the final height
// range. It works on _missionFlightStatus and leaves the running state as it was saved.
void MissionController::_endFlightStatusPass(const FlightStatusContext& context, const FlightStatusStep& running)
{
    MissionFlightStatus& status = _missionFlightStatus;
    auto* const lastFlyThroughItem = _visualItems->objectAt<VisualMissionItem*>(running.lastFlyThroughIndex);
    lastFlyThroughItem->setMissionVehicleYaw(status.vehicleYaw);
    if (running.linkEndToHome && lastFlyThroughItem != _settingsItem && context.homeValid) {
        const double distance = _settingsItem->exitCoordinate().distanceTo(lastFlyThroughItem->coordinate());
        // The descent at home is passed as extra time, so it counts towards the time and the
        // battery but not the distance.
        const double landTime
            = verticalLegTime(lastFlyThroughItem->amslEntryAlt(), _settingsItem->amslExitAlt(), context.descentSpeed);
        _addTimeDistance(status.vtolMode == vtolModeMultiRotor, legTime(distance, status.hoverSpeed),
            legTime(distance, status.cruiseSpeed), landTime, distance, -1);
    }
    // With a known battery, a change point that was never noted is given out as 0.
    if (status.mAhBattery != 0 && status.batteryChangePoint == -1) {
        status.batteryChangePoint = 0;
    }
    double minAMSL = running.minAMSL;
    double maxAMSL = running.maxAMSL;
    // Home's height belongs to the range only when the plan takes off from there.
    if (running.takeoffFromHome) {
        minAMSL = nanMin(minAMSL, context.plannedHomeAltitude);
        maxAMSL = nanMax(maxAMSL, context.plannedHomeAltitude);
    }
    _minAMSLAltitude = minAMSL;
    _maxAMSLAltitude = maxAMSL;
}

// Brings the items from fromIndex on up to date without working out their geometry: each step's
// stored additions are made again on top of the new sums. A move that lengthens the path by 40
// raises the distance from the start of the items flown to after it by 40, while their own legs
// stay as they are.
void MissionController::_carryRunningSums(int fromIndex, FlightStatusStep& running)
{
    MissionFlightStatus& status = _missionFlightStatus;
    const QList<QObject*>& items = _visualItems->objectList();
    const int count = int(_flightStatusSteps.size());
    // The same additions in the same order as a pass over every item makes them, to the last bit.
    for (int i = fromIndex; i < count; i++) {
        FlightStatusStep& step = _flightStatusSteps[size_t(i)];
        // The sums go into the step and the whole step comes back, so the status then has the new
        // sums with this item's own speeds and battery currents.
        copyRunningSums(status, step.status);
        status = step.status;
        step.horizontalDistance = running.horizontalDistance;
        step.minAMSL = running.minAMSL;
        step.maxAMSL = running.maxAMSL;
        const ItemAdditions& added = step.added;
        // NaN marks an item without a climb.
        if (!std::isnan(added.climbTime)) {
            addClimb(status, added.climbTime);
            _updateBatteryInfo(-1);
        }
        if (added.delayed) {
            _applyTimeDistance(added.delay, -1);
        }
        running.minAMSL = nanMin(running.minAMSL, added.minAMSL);
        running.maxAMSL = nanMax(running.maxAMSL, added.maxAMSL);
        if (!added.flownTo && !added.pattern) {
            continue;
        }
        auto* const item = static_cast<VisualMissionItem*>(items.at(i));
        if (added.flownTo) {
            running.horizontalDistance += added.legDistance;
            status.maxTelemetryDistance = qMax(status.maxTelemetryDistance, added.legTelemetryDistance);
            _applyTimeDistance(added.leg, item->sequenceNumber());
            // Set before a pattern's own length is added, as in _addFlyThroughLeg(), so that it
            // remains the distance to the entry.
            item->setDistanceFromStart(running.horizontalDistance);
        }
        if (added.pattern) {
            status.maxTelemetryDistance = qMax(status.maxTelemetryDistance, added.patternTelemetryDistance);
            _applyTimeDistance(added.patternFlight, item->sequenceNumber());
            running.horizontalDistance += added.patternDistance;
        }
    }
    // Past the last item the course is again the last pass's, with the new sums put into it. The
    // flags below come from the same saved end, because the loop that normally sets them stopped
    // early.
    copyRunningSums(status, _flightStatusEnd.status);
    status = _flightStatusEnd.status;
    running.lastFlyThroughIndex = _flightStatusEnd.lastFlyThroughIndex;
    running.firstCoordinateItem = _flightStatusEnd.firstCoordinateItem;
    running.takeoffFromHome = _flightStatusEnd.takeoffFromHome;
    running.linkEndToHome = _flightStatusEnd.linkEndToHome;
}

// Places the items within the mission's height range. toIndex is not included.
void MissionController::_updateAltitudePercents(int fromIndex, int toIndex)
{
    // Items outside the indexes kept their altitudes; their percentages hold while the range does.
    const bool sameRange
        = sameValue(_altitudePercentsMin, _minAMSLAltitude) && sameValue(_altitudePercentsMax, _maxAMSLAltitude);
    // Each percentage depends on both extremes, so a new lowest or highest point means going over
    // all items, not just those the pass worked out.
    const int first = sameRange ? fromIndex : 0;
    const int last = sameRange ? toIndex : _visualItems->count();
    _altitudePercentsMin = _minAMSLAltitude;
    _altitudePercentsMax = _maxAMSLAltitude;
    const double range = _maxAMSLAltitude - _minAMSLAltitude;
    for (int i = first; i < last; i++) {
        auto* const item = _visualItems->objectAt<VisualMissionItem*>(i);
        if (!item->specifiesCoordinate()) {
            continue;
        }
        // With heights from 100 to 200, an item at 150 gets 0.5 and terrain at 120 gets 0.2.
        // Terrain can lie outside the range: at 80 it gets -0.2. A range of 0 would divide by zero
        // and is handled apart.
        if (range != 0) {
            const double altitude = item->amslEntryAlt();
            item->setAltPercent((altitude - _minAMSLAltitude) / range);
            const double terrain = item->terrainAltitude();
            if (!std::isnan(terrain)) {
                item->setTerrainPercent((terrain - _minAMSLAltitude) / range);
                item->setTerrainCollision(altitude < terrain);
            } else {
                // Without a terrain height there is nothing to compare with, so figures left by an
                // earlier pass are cleared.
                item->setTerrainPercent(std::numeric_limits<double>::quiet_NaN());
                item->setTerrainCollision(false);
            }
        } else {
            item->setAltPercent(0);
            item->setTerrainPercent(std::numeric_limits<double>::quiet_NaN());
            item->setTerrainCollision(false);
        }
    }
}
