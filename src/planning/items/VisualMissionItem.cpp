/*
 * Holds the state common to the items of a plan and announces changes to it, and keeps the ground
 * height under the item's coordinate up to date. A coordinate change discards the old height and
 * starts a short timer; when it fires, a query is sent, and its answer is stored and signalled. A
 * height of NaN means not known, whether the answer is pending, failed or was never requested. At
 * most one query is connected at a time, so an answer for an earlier position cannot overwrite a
 * newer one.
 */
#include "VisualMissionItem.h"

#include "KVXNumericHelpers.h"
#include "MissionFlightStatus.h"
#include "PlanItemContext.h"
#include "TerrainAtCoordinateQuery.h"
#include "Vehicle.h"

#include <QtCore/QtMath>

namespace {

constexpr int mavTypeSurfaceBoat = 11;
constexpr int mavTypeSubmarine = 12;

} // namespace

VisualMissionItem::VisualMissionItem(PlanItemContext* masterController, bool flyView)
    : QObject(masterController)
    , _flyView(flyView)
    , _masterController(masterController)
    , _boundingCube(this)
    , _childItems(this)
    , _updateTerrainTimer(this)
{
    // Without a vehicle the type counts as 0, which is neither boat nor submarine, so terrain is
    // still looked up.
    const int vehicleType = controllerVehicle() ? controllerVehicle()->vehicleType() : 0;
    // Boats and subs fly no altitude above the terrain, so their plans never ask for it.
    if (vehicleType == mavTypeSurfaceBoat || vehicleType == mavTypeSubmarine) {
        // Leaving before the connections are made is what disables the lookup: coordinate changes
        // then never start the timer.
        return;
    }
    _updateTerrainTimer.setInterval(terrainQueryDelayMs);
    _updateTerrainTimer.setSingleShot(true);
    connect(&_updateTerrainTimer, &QTimer::timeout, this, &VisualMissionItem::_reallyUpdateTerrainAltitude);
    connect(this, &VisualMissionItem::coordinateChanged, this, &VisualMissionItem::_updateTerrainAltitude);
}

VisualMissionItem::~VisualMissionItem() = default;

Vehicle* VisualMissionItem::controllerVehicle() const
{
    return _masterController ? _masterController->controllerVehicle() : nullptr;
}

// Like the setters below, it signals only on a real change, so bindings that write a value back do
// not set off an endless round of signals.
void VisualMissionItem::setIsCurrentItem(bool isCurrentItem)
{
    if (_isCurrentItem != isCurrentItem) {
        _isCurrentItem = isCurrentItem;
        emit isCurrentItemChanged(isCurrentItem);
    }
}

void VisualMissionItem::setHasCurrentChildItem(bool hasCurrentChildItem)
{
    if (_hasCurrentChildItem != hasCurrentChildItem) {
        _hasCurrentChildItem = hasCurrentChildItem;
        emit hasCurrentChildItemChanged(hasCurrentChildItem);
    }
}

void VisualMissionItem::setWizardMode(bool wizardMode)
{
    if (_wizardMode != wizardMode) {
        _wizardMode = wizardMode;
        emit wizardModeChanged(wizardMode);
    }
}

void VisualMissionItem::setPreviousVTOLMode(int previousVTOLMode)
{
    if (_previousVTOLMode != previousVTOLMode) {
        _previousVTOLMode = previousVTOLMode;
        emit previousVTOLModeChanged();
    }
}

void VisualMissionItem::setParentItem(VisualMissionItem* parentItem)
{
    if (_parentItem != parentItem) {
        _parentItem = parentItem;
        emit parentItemChanged(parentItem);
    }
}

void VisualMissionItem::setTerrainCollision(bool terrainCollision)
{
    if (_terrainCollision != terrainCollision) {
        _terrainCollision = terrainCollision;
        emit terrainCollisionChanged(terrainCollision);
    }
}

// Shared by the setters for doubles; the result tells the caller whether to signal. The comparison
// has to treat two NaNs as equal, because NaN differs from itself and an unknown value would
// otherwise be announced again on each call.
bool VisualMissionItem::_setDouble(double& member, double value)
{
    if (nanAwareFuzzyEqual(member, value)) {
        return false;
    }
    member = value;
    return true;
}

void VisualMissionItem::setAltDifference(double altDifference)
{
    if (_setDouble(_altDifference, altDifference)) {
        emit altDifferenceChanged(altDifference);
    }
}

void VisualMissionItem::setAltPercent(double altPercent)
{
    if (_setDouble(_altPercent, altPercent)) {
        emit altPercentChanged(altPercent);
    }
}

void VisualMissionItem::setTerrainPercent(double terrainPercent)
{
    if (_setDouble(_terrainPercent, terrainPercent)) {
        emit terrainPercentChanged(terrainPercent);
    }
}

void VisualMissionItem::setAzimuth(double azimuth)
{
    if (_setDouble(_azimuth, azimuth)) {
        emit azimuthChanged(azimuth);
    }
}

void VisualMissionItem::setDistance(double distance)
{
    if (_setDouble(_distance, distance)) {
        emit distanceChanged(distance);
    }
}

void VisualMissionItem::setDistanceFromStart(double distanceFromStart)
{
    if (_setDouble(_distanceFromStart, distanceFromStart)) {
        emit distanceFromStartChanged(distanceFromStart);
    }
}

void VisualMissionItem::setMissionVehicleYaw(double missionVehicleYaw)
{
    if (_setDouble(_missionVehicleYaw, missionVehicleYaw)) {
        emit missionVehicleYawChanged(missionVehicleYaw);
    }
}

// Takes two values from the running flight status: the gimbal yaw and the VTOL mode. The mode goes
// through its own setter, so its signal is sent only when it changes.
void VisualMissionItem::setMissionFlightStatus(MissionFlightStatus& missionFlightStatus)
{
    if (_setDouble(_missionGimbalYaw, missionFlightStatus.gimbalYaw)) {
        emit missionGimbalYawChanged(_missionGimbalYaw);
    }
    setPreviousVTOLMode(missionFlightStatus.vtolMode);
}

// Copies the two corners and leaves the member cube the same object, so whoever refers to it sees
// the new bounds.
void VisualMissionItem::_setBoundingCube(const KVXGeoBoundingCube& boundingCube)
{
    if (_boundingCube.pointNW != boundingCube.pointNW || _boundingCube.pointSE != boundingCube.pointSE) {
        _boundingCube.pointNW = boundingCube.pointNW;
        _boundingCube.pointSE = boundingCube.pointSE;
        emit boundingCubeChanged();
    }
}

// Takes no argument so that it can be connected to signals of other types; it fetches the current
// altitude and passes that on.
void VisualMissionItem::_amslEntryAltChanged()
{
    emit amslEntryAltChanged(amslEntryAlt());
}

void VisualMissionItem::_amslExitAltChanged()
{
    emit amslExitAltChanged(amslExitAlt());
}

// Disconnects without deleting: the query removes itself after answering, and its answer no longer
// reaches this item.
void VisualMissionItem::_forgetTerrainQuery()
{
    if (_currentTerrainAtCoordinateQuery) {
        disconnect(_currentTerrainAtCoordinateQuery, &TerrainAtCoordinateQuery::terrainDataReceived, this,
            &VisualMissionItem::_terrainDataReceived);
    }
    _currentTerrainAtCoordinateQuery = nullptr;
}

// Runs on each coordinate change and decides whether the ground height still applies. If the place
// is new, the old height is withdrawn at once, so nobody reads the height of the previous position
// while waiting.
void VisualMissionItem::_updateTerrainAltitude()
{
    const QGeoCoordinate coord = coordinate();
    // (0, 0) stands for a coordinate not set yet.
    if (coord.latitude() == 0 && coord.longitude() == 0) {
        return;
    }
    // Only the altitude changed (or the item announced an unchanged position): the height holds.
    const bool samePlace = coord.isValid() && _terrainCoordinate.isValid()
        && coord.latitude() == _terrainCoordinate.latitude() && coord.longitude() == _terrainCoordinate.longitude();
    // Stored even when the place is unchanged or invalid. After an invalid coordinate, a return to
    // the earlier position therefore counts as a new place and is looked up again.
    _terrainCoordinate = coord;
    if (samePlace) {
        return;
    }
    _forgetTerrainQuery();
    _terrainAltitude = qQNaN();
    emit terrainAltitudeChanged(_terrainAltitude);
    if (!_flyView && specifiesCoordinate() && coord.isValid()) {
        // Starting a running timer restarts it, so dragging an item leads to one query after the
        // last movement instead of one per step.
        _updateTerrainTimer.start();
    }
}

// Reads the coordinate again, because the item may have moved or stopped having a coordinate
// during the delay.
void VisualMissionItem::_reallyUpdateTerrainAltitude()
{
    const QGeoCoordinate coord = coordinate();
    if (!specifiesCoordinate() || !coord.isValid()) {
        return;
    }
    // A repeat for practically the same place is skipped only while a height is known; after a
    // failed query the height is NaN and the request goes out again.
    if (!qIsNaN(_terrainAltitude) && nanAwareFuzzyEqual(coord.latitude(), _lastLatTerrainQuery)
        && nanAwareFuzzyEqual(coord.longitude(), _lastLonTerrainQuery)) {
        return;
    }
    _lastLatTerrainQuery = coord.latitude();
    _lastLonTerrainQuery = coord.longitude();
    _forgetTerrainQuery();
    // Autodelete and no parent: the query outlives a deleted item and deletes itself after answering.
    _currentTerrainAtCoordinateQuery = new TerrainAtCoordinateQuery(true);
    connect(_currentTerrainAtCoordinateQuery, &TerrainAtCoordinateQuery::terrainDataReceived, this,
        &VisualMissionItem::_terrainDataReceived);
    // Connected and stored before this call, so that an immediate answer finds the slot ready and
    // the pointer it resets is the current one.
    _currentTerrainAtCoordinateQuery->requestHeights({ coord });
}

// One coordinate was requested, so the first height is the answer. Failure or an empty list gives
// NaN, which is announced too, so listeners learn that the height is unknown.
void VisualMissionItem::_terrainDataReceived(bool success, const QList<double>& heights)
{
    _terrainAltitude = success && !heights.isEmpty() ? heights.first() : qQNaN();
    emit terrainAltitudeChanged(_terrainAltitude);
    _currentTerrainAtCoordinateQuery = nullptr;
}
