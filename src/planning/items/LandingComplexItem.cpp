/*
 * Holds the geometry of a landing pattern (loiter centre, tangent point, landing point) and
 * converts it to and from mission items and JSON. The landing and approach points on one side and
 * the heading, distance, radius and turn direction facts on the other describe the same shape, so
 * a change on either side runs one of the _recalcFrom methods, which rewrites the other side.
 * Those methods raise _ignoreRecalcSignals while they write, so that their own signals do not
 * start another recalculation. Nothing is derived from the landing point until _landingCoordSet is
 * true. A subclass is expected to call _init after construction and to supply the land item and
 * the glide slope; _load and _scanForItems fill an item with recalculation off and finish with one
 * pass over the result.
 */
#include "LandingComplexItem.h"

#include "CameraSection.h"
#include "JsonHelper.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "MissionItem.h"
#include "PlanItemContext.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "Vehicle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QMetaMethod>

#include <cmath>
#include <optional>
#include <utility>

KVX_LOGGING_CATEGORY(LandingComplexItemLog, "LandingComplexItemLog")

namespace {

// MAVLink command and frame numbers. They are written into mission items and compared with items
// read back, so they have to keep the protocol's values.
constexpr int mavCmdNavWaypoint = 16;
constexpr int mavCmdNavLoiterToAlt = 31;
constexpr int mavCmdDoChangeSpeed = 178;
constexpr int mavCmdDoLandStart = 189;
constexpr int mavFrameGlobal = 0;
constexpr int mavFrameMission = 2;
constexpr int mavFrameGlobalRelativeAlt = 3;
// 180 / pi: std::asin returns radians, while the azimuths of QGeoCoordinate are in degrees.
constexpr double radiansToDegrees = 57.29577951308232;

// These strings are the saved plan format. _save and _load share them, so changing one makes
// existing plans lose that value or fail the key check.
const char* const jsonFinalApproachCoordinateKey = "landingApproachCoordinate";
const char* const jsonLoiterCoordinateKey = "loiterCoordinate"; // older name of the approach point
const char* const jsonUseDoChangeSpeedKey = "useDoChangeSpeed";
const char* const jsonFinalApproachSpeedKey = "finalApproachSpeed";
const char* const jsonLandingCoordinateKey = "landCoordinate";
const char* const jsonLoiterRadiusKey = "loiterRadius";
const char* const jsonStopTakingPhotosKey = "stopTakingPhotos";
// The stored text differs from the constant's name. Existing plans carry this spelling, so it has
// to stay.
const char* const jsonStopTakingVideoKey = "stopVideoPhotos";
const char* const jsonLoiterClockwiseKey = "loiterClockwise";
const char* const jsonUseLoiterToAltKey = "useLoiterToAlt";
const char* const jsonAltitudesAreRelativeKey = "altitudesAreRelative";
// The two older keys are read by _loadRelativeAltitudes but not written: _save stores a single
// flag for both altitudes.
const char* const jsonDeprecatedLoiterAltRelativeKey = "loiterAltitudeRelative";
const char* const jsonDeprecatedLandAltRelativeKey = "landAltitudeRelative";

// The simple item's mission item at index, or null when the index is outside the list or the entry
// is no simple item.
const MissionItem* rawItemAt(QmlObjectListModel* visualItems, int index)
{
    if (index < 0 || index >= visualItems->count()) {
        return nullptr;
    }
    const auto* const item = visualItems->objectAt<SimpleMissionItem*>(index);
    return item ? &item->missionItem() : nullptr;
}

// Matches the form appendMissionItems writes: airspeed in param1, the speed in param2, throttle
// left at -1. A speed item with other settings is not taken into the pattern, since writing it
// back would lose them.
bool isSpeedChangeItem(const MissionItem* item)
{
    return item && item->command() == mavCmdDoChangeSpeed && item->param1() == 0 && item->param2() >= -2
        && item->param3() == -1 && item->param4() == 0;
}

// A land start marker counts as the pattern's own when its seven parameters are 0, as
// appendMissionItems writes it. NaN differs from 0 as well, so a NaN parameter also rejects the
// item.
bool isLandStartItem(const MissionItem* item)
{
    if (!item || item->command() != mavCmdDoLandStart) {
        return false;
    }
    for (int i = 1; i <= 7; i++) {
        if (item->param(i) != 0) {
            return false;
        }
    }
    return true;
}

// The final approach item: a loiter to altitude (true), a plain waypoint (false), or neither.
std::optional<bool> approachKind(const MissionItem* item, int frame, bool ardupilot)
{
    // The approach has to use the land item's frame, because the pattern keeps one relative flag
    // for both altitudes.
    if (!item || item->frame() != frame) {
        return std::nullopt;
    }
    if (item->command() == mavCmdNavLoiterToAlt) {
        // ArduPilot sends the heading flag back as 0 as well.
        const bool headingOk = item->param1() == 1 || (ardupilot && item->param1() == 0);
        // param4 of 1 is the tangent exit the geometry is built on. A loiter that leaves the
        // circle another way cannot be expressed by the pattern, so it is refused.
        if (headingOk && item->param3() == 0 && item->param4() == 1) {
            return true;
        }
        return std::nullopt;
    }
    if (item->command() == mavCmdNavWaypoint) {
        // Outside ArduPilot the heading must be NaN, as _createFinalApproachItem writes it; for
        // ArduPilot its value is not looked at. The position must be known, or there would be no
        // approach point to take over.
        if (item->param1() == 0 && item->param2() == 0 && item->param3() == 0
            && (ardupilot || std::isnan(item->param4())) && !std::isnan(item->param5())
            && !std::isnan(item->param6())) {
            return false;
        }
    }
    return std::nullopt;
}

} // namespace

// The facts look up their metadata in _metaDataMap during initialisation. C++ initialises members
// in the order the class declares them, not the order written here, so the map has to be declared
// ahead of the facts.
LandingComplexItem::LandingComplexItem(
    PlanItemContext* masterController, bool flyView, const QString& metaDataFile, const char* settingsGroup)
    : ComplexMissionItem(masterController, flyView)
    , _metaDataMap(FactMetaData::createMapFromJsonFile(metaDataFile, this))
    , _landingDistanceFact(settingsGroup, _metaDataMap.value(QStringLiteral("LandingDistance")))
    , _finalApproachAltitudeFact(settingsGroup, _metaDataMap.value(QStringLiteral("FinalApproachAltitude")))
    , _useDoChangeSpeedFact(settingsGroup, _metaDataMap.value(QStringLiteral("UseDoChangeSpeed")))
    , _finalApproachSpeedFact(settingsGroup, _metaDataMap.value(QStringLiteral("FinalApproachSpeed")))
    , _loiterRadiusFact(settingsGroup, _metaDataMap.value(QStringLiteral("LoiterRadius")))
    , _loiterClockwiseFact(settingsGroup, _metaDataMap.value(QStringLiteral("LoiterClockwise")))
    , _landingHeadingFact(settingsGroup, _metaDataMap.value(QStringLiteral("LandingHeading")))
    , _landingAltitudeFact(settingsGroup, _metaDataMap.value(QStringLiteral("LandingAltitude")))
    , _useLoiterToAltFact(settingsGroup, _metaDataMap.value(QStringLiteral("UseLoiterToAlt")))
    , _stopTakingPhotosFact(settingsGroup, _metaDataMap.value(QStringLiteral("StopTakingPhotos")))
    , _stopTakingVideoFact(settingsGroup, _metaDataMap.value(QStringLiteral("StopTakingVideo")))
{
    _isIncomplete = false;
    // A drag or a typed value changes several facts in a row: one rebuild follows on the event loop.
    connect(this, &LandingComplexItem::_updateFlightPathSegmentsSignal, this,
        &LandingComplexItem::_updateFlightPathSegmentsDontCallDirectly, Qt::QueuedConnection);
    KVXAppServices::registerCompressedSignal(
        QMetaMethod::fromSignal(&LandingComplexItem::_updateFlightPathSegmentsSignal));
}

LandingComplexItem::~LandingComplexItem() = default;

// Runs the forced camera settings before _connectFacts, so these writes do not reach _setDirty or
// the sequence number signal through the connections made there.
void LandingComplexItem::_init()
{
    const Vehicle* const vehicle = controllerVehicle();
    if (vehicle && vehicle->apmFirmware()) {
        // ArduPilot has no camera stop commands in a mission.
        stopTakingVideo()->setRawValue(false);
        stopTakingPhotos()->setRawValue(false);
    }
    _connectFacts();
}

// Wires the facts and coordinates to their dependants. The recalculation handlers rely on running
// inside the emit: were they queued, they would run after _ignoreRecalcSignals had been lowered
// again, and the _recalcFrom methods would trigger each other.
void LandingComplexItem::_connectFacts()
{
    // Three kinds of edit, three handlers: heading or distance moves the approach around a fixed
    // landing point, radius or direction moves the centre beside a fixed tangent point, and a
    // moved point yields a new heading and distance.
    connect(landingDistance(), &Fact::valueChanged, this, &LandingComplexItem::_recalcFromHeadingAndDistanceChange);
    connect(landingHeading(), &Fact::valueChanged, this, &LandingComplexItem::_recalcFromHeadingAndDistanceChange);
    connect(loiterRadius(), &Fact::valueChanged, this, &LandingComplexItem::_recalcFromRadiusChange);
    connect(loiterClockwise(), &Fact::rawValueChanged, this, &LandingComplexItem::_recalcFromRadiusChange);
    connect(this, &LandingComplexItem::finalApproachCoordinateChanged, this,
        &LandingComplexItem::_recalcFromCoordinateChange);
    connect(
        this, &LandingComplexItem::landingCoordinateChanged, this, &LandingComplexItem::_recalcFromCoordinateChange);
    connect(useLoiterToAlt(), &Fact::rawValueChanged, this, &LandingComplexItem::_recalcFromCoordinateChange);

    // _setDirty does not look at _ignoreRecalcSignals, so derived values written by a
    // recalculation mark the item as changed too. Code that fills an item and wants it unmodified
    // has to clear the flag afterwards, as _scanForItems does.
    for (Fact* fact : { finalApproachAltitude(), useDoChangeSpeed(), finalApproachSpeed(), loiterRadius(),
             loiterClockwise(), landingAltitude(), landingDistance(), landingHeading(), useLoiterToAlt(),
             stopTakingPhotos(), stopTakingVideo() }) {
        connect(fact, &Fact::valueChanged, this, &LandingComplexItem::_setDirty);
    }
    connect(this, &LandingComplexItem::finalApproachCoordinateChanged, this, &LandingComplexItem::_setDirty);
    connect(this, &LandingComplexItem::landingCoordinateChanged, this, &LandingComplexItem::_setDirty);
    connect(this, &LandingComplexItem::altitudesAreRelativeChanged, this, &LandingComplexItem::_setDirty);

    // These three switches add or remove mission items, which shifts the last sequence number. The
    // other facts change values inside items and leave the count alone.
    for (Fact* fact : { useDoChangeSpeed(), stopTakingPhotos(), stopTakingVideo() }) {
        connect(fact, &Fact::valueChanged, this, &LandingComplexItem::_signalLastSequenceNumberChanged);
    }

    // The entry altitude belongs to the approach point and the exit altitude to the landing point.
    // Switching between relative and absolute changes both, hence the two connections from the
    // same signal.
    connect(this, &LandingComplexItem::altitudesAreRelativeChanged, this, &LandingComplexItem::_amslEntryAltChanged);
    connect(finalApproachAltitude(), &Fact::valueChanged, this, &LandingComplexItem::_amslEntryAltChanged);
    connect(this, &LandingComplexItem::altitudesAreRelativeChanged, this, &LandingComplexItem::_amslExitAltChanged);
    connect(landingAltitude(), &Fact::valueChanged, this, &LandingComplexItem::_amslExitAltChanged);
    connect(this, &VisualMissionItem::amslEntryAltChanged, this, &ComplexMissionItem::maxAMSLAltitudeChanged);
    connect(this, &VisualMissionItem::amslExitAltChanged, this, &ComplexMissionItem::minAMSLAltitudeChanged);

    connect(this, &LandingComplexItem::landingCoordSetChanged, this, &VisualMissionItem::readyForSaveStateChanged);
    connect(this, &VisualMissionItem::wizardModeChanged, this, &VisualMissionItem::readyForSaveStateChanged);

    connect(
        this, &LandingComplexItem::loiterTangentCoordinateChanged, this, &ComplexMissionItem::complexDistanceChanged);
    connect(
        this, &LandingComplexItem::finalApproachCoordinateChanged, this, &ComplexMissionItem::complexDistanceChanged);
    connect(this, &LandingComplexItem::landingCoordinateChanged, this, &ComplexMissionItem::complexDistanceChanged);

    connect(this, &LandingComplexItem::loiterTangentCoordinateChanged, this,
        &LandingComplexItem::_updateFlightPathSegmentsSignal);
    connect(this, &LandingComplexItem::finalApproachCoordinateChanged, this,
        &LandingComplexItem::_updateFlightPathSegmentsSignal);
    connect(this, &LandingComplexItem::landingCoordinateChanged, this,
        &LandingComplexItem::_updateFlightPathSegmentsSignal);
    connect(finalApproachAltitude(), &Fact::valueChanged, this, &LandingComplexItem::_updateFlightPathSegmentsSignal);
    connect(landingAltitude(), &Fact::valueChanged, this, &LandingComplexItem::_updateFlightPathSegmentsSignal);
    connect(this, &LandingComplexItem::altitudesAreRelativeChanged, this,
        &LandingComplexItem::_updateFlightPathSegmentsSignal);
    // With relative altitudes the profile is measured from the planned home, so moving home
    // changes the segments although the pattern itself stays put.
    if (_masterController) {
        connect(_masterController, &PlanItemContext::plannedHomePositionChanged, this,
            &LandingComplexItem::_updateFlightPathSegmentsSignal);
    }

    // The altitude lives both in the fact and in the coordinate. These handlers copy it from the
    // fact into the coordinate and do not check _ignoreRecalcSignals, which matters for the order
    // of writes in _load.
    connect(finalApproachAltitude(), &Fact::valueChanged, this,
        &LandingComplexItem::_updateFinalApproachCoodinateAltitudeFromFact);
    connect(landingAltitude(), &Fact::valueChanged, this, &LandingComplexItem::_updateLandingCoodinateAltitudeFromFact);
}

void LandingComplexItem::setDirty(bool dirty)
{
    if (_dirty != dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

void LandingComplexItem::_setDirty()
{
    setDirty(true);
}

// The last number is derived from the first, so both signals go out when the item is renumbered.
void LandingComplexItem::setSequenceNumber(int sequenceNumber)
{
    if (_sequenceNumber != sequenceNumber) {
        _sequenceNumber = sequenceNumber;
        emit sequenceNumberChanged(sequenceNumber);
        emit lastSequenceNumberChanged(lastSequenceNumber());
    }
}

// Must agree with what appendMissionItems emits. With a first number of 10 and every option on,
// the result is 10 + 2 + 1 + 2 + 1 = 16, that is seven items numbered 10 to 16.
int LandingComplexItem::lastSequenceNumber() const
{
    int lastSequenceNumber = _sequenceNumber + 2; // land start, final approach, land
    if (_useDoChangeSpeedFact.rawValue().toBool()) {
        lastSequenceNumber++;
    }
    // Stopping photos takes two mission items and stopping video one; _scanForItems steps back by
    // the same amounts.
    if (_stopTakingPhotosFact.rawValue().toBool()) {
        lastSequenceNumber += 2;
    }
    if (_stopTakingVideoFact.rawValue().toBool()) {
        lastSequenceNumber++;
    }
    return lastSequenceNumber;
}

void LandingComplexItem::_signalLastSequenceNumberChanged()
{
    emit lastSequenceNumberChanged(lastSequenceNumber());
}

// An item can be saved as ready when its landing point is placed and the wizard is finished;
// either one missing holds it back.
VisualMissionItem::ReadyForSaveState LandingComplexItem::readyForSaveState() const
{
    return _landingCoordSet && !_wizardMode ? ReadyForSave : NotReadyForSaveData;
}

// The amount to add to a stored altitude to get height above sea level. Absolute altitudes need 0.
// With a home at 120 m, a relative approach altitude of 40 m becomes 160 m. Without a controller
// the home is unknown, and NaN carries that through the sum instead of passing off a relative
// height as absolute.
double LandingComplexItem::_plannedHomeAltitudeIfRelative() const
{
    if (!_altitudesAreRelative) {
        return 0;
    }
    return _masterController ? _masterController->plannedHomePosition().altitude() : qQNaN();
}

double LandingComplexItem::amslEntryAlt() const
{
    return _finalApproachAltitudeFact.rawValue().toDouble() + _plannedHomeAltitudeIfRelative();
}

double LandingComplexItem::amslExitAlt() const
{
    return _landingAltitudeFact.rawValue().toDouble() + _plannedHomeAltitudeIfRelative();
}

// Applies to the approach altitude alone; the landing altitude describes the ground at the
// touchdown point and is left as it is.
void LandingComplexItem::applyNewAltitude(double newAltitude)
{
    finalApproachAltitude()->setRawValue(newAltitude);
}

// Measures from the circle's centre to the tangent point and on to the landing point; the arc
// flown on the circle is not counted. With radius 30 m and landing distance 40 m this gives 70 m.
// When the tangent point has collapsed onto the centre, the first leg is 0.
double LandingComplexItem::complexDistance() const
{
    return _finalApproachCoordinate.distanceTo(_loiterTangentCoordinate)
        + _loiterTangentCoordinate.distanceTo(_landingCoordinate);
}

double LandingComplexItem::greatestDistanceTo(const QGeoCoordinate& other) const
{
    return qMax(_landingCoordinate.distanceTo(other), _finalApproachCoordinate.distanceTo(other));
}

// Recalculation is not called here: it runs through finalApproachCoordinateChanged. The equality
// test keeps a repeated value from dirtying the item and recomputing the heading.
void LandingComplexItem::setFinalApproachCoordinate(const QGeoCoordinate& coordinate)
{
    if (_finalApproachCoordinate != coordinate) {
        _finalApproachCoordinate = coordinate;
        emit coordinateChanged(coordinate);
        emit finalApproachCoordinateChanged(coordinate);
    }
}

// Placing the point the first time and moving it later work in opposite directions. The first
// time, the approach is built from the heading and distance facts; later, landingCoordinateChanged
// leads to _recalcFromCoordinateChange, which keeps the approach point and derives heading and
// distance from it.
void LandingComplexItem::setLandingCoordinate(const QGeoCoordinate& coordinate)
{
    if (_landingCoordinate == coordinate) {
        return;
    }
    _landingCoordinate = coordinate;
    if (_landingCoordSet) {
        emit exitCoordinateChanged(coordinate);
        emit landingCoordinateChanged(coordinate);
        return;
    }
    _ignoreRecalcSignals = true;
    emit exitCoordinateChanged(coordinate);
    emit landingCoordinateChanged(coordinate);
    // Both flags have to be switched before the call below, which returns at once while the point
    // counts as unset or signals are ignored. landingCoordSetChanged comes last, so its listeners
    // find a finished approach.
    _landingCoordSet = true;
    _ignoreRecalcSignals = false;
    // The first placement puts the approach at the current heading and distance.
    _recalcFromHeadingAndDistanceChange();
    emit landingCoordSetChanged(true);
}

// Changes what the altitudes refer to, not the numbers: 40 m above home becomes 40 m above sea
// level.
void LandingComplexItem::setAltitudesAreRelative(bool altitudesAreRelative)
{
    if (_altitudesAreRelative != altitudesAreRelative) {
        _altitudesAreRelative = altitudesAreRelative;
        emit altitudesAreRelativeChanged(altitudesAreRelative);
    }
}

// Takes the bearing from the launch point to the takeoff target. Writing the heading fact is
// enough to swing a placed approach around the landing point, through the connection to
// _recalcFromHeadingAndDistanceChange. Without a takeoff item that has a position, the heading is
// left alone.
void LandingComplexItem::setLandingHeadingToTakeoffHeading()
{
    const TakeoffMissionItem* const takeoff = _masterController ? _masterController->takeoffMissionItem() : nullptr;
    if (takeoff && takeoff->specifiesCoordinate()) {
        landingHeading()->setRawValue(takeoff->launchCoordinate().azimuthTo(takeoff->coordinate()));
    }
}

// Builds the approach backwards from the landing point: first the tangent point, against the
// landing heading, then the centre at a right angle to the track. With heading 90, distance 40 and
// radius 30 clockwise, the tangent point lies 40 m west of the landing and the centre 30 m south
// of that, so the aircraft leaves the top of the circle flying east. Counterclockwise, the centre
// lies to the north.
void LandingComplexItem::_recalcFromHeadingAndDistanceChange()
{
    if (_ignoreRecalcSignals || !_landingCoordSet) {
        return;
    }
    const double radius = loiterRadius()->rawValue().toDouble();
    const double distance = landingDistance()->rawValue().toDouble();
    const double heading = landingHeading()->rawValue().toDouble();
    const bool clockwise = loiterClockwise()->rawValue().toBool();

    _loiterTangentCoordinate = _landingCoordinate.atDistanceAndAzimuth(distance, heading + 180);
    _finalApproachCoordinate
        = _loiterTangentCoordinate.atDistanceAndAzimuth(radius, (heading - 180) + (clockwise ? -90 : 90));
    // atDistanceAndAzimuth carries over the altitude of its starting point, here the landing
    // point, so the approach altitude has to be put in afterwards.
    _finalApproachCoordinate.setAltitude(finalApproachAltitude()->rawValue().toDouble());

    // Both points are complete before the first signal, so a listener does not see a new tangent
    // point with an old centre. The raised flag stops _recalcFromCoordinateChange from writing
    // slightly different heading and distance values over the ones just entered.
    _ignoreRecalcSignals = true;
    emit loiterTangentCoordinateChanged(_loiterTangentCoordinate);
    emit finalApproachCoordinateChanged(_finalApproachCoordinate);
    emit coordinateChanged(_finalApproachCoordinate);
    _calcGlideSlope();
    _ignoreRecalcSignals = false;
}

// Solves the right triangle of landing point, tangent point and centre, whose right angle is at
// the tangent point. With radius 30 and the centre 50 m away, the angle at the landing point is
// asin(30 / 50) = 36.87 degrees and the tangent point is sqrt(2500 - 900) = 40 m away. A clockwise
// circle has its tangent point at the larger azimuth, a counterclockwise one at the smaller.
void LandingComplexItem::_recalcFromCoordinateChange()
{
    if (_ignoreRecalcSignals || !_landingCoordSet) {
        return;
    }
    const double radius = loiterRadius()->rawValue().toDouble();
    const double approachDistance = _landingCoordinate.distanceTo(_finalApproachCoordinate);
    const double approachAzimuth = _landingCoordinate.azimuthTo(_finalApproachCoordinate);
    const bool clockwise = loiterClockwise()->rawValue().toBool();

    double landingToTangentDistance = 0;
    // Equality belongs in this branch: with a radius of 0 and both points in the same place, the
    // other one would divide 0 by 0.
    if (radius >= approachDistance) {
        // The landing point is inside (or on) the circle: there is no tangent, the track starts at
        // the centre. asin(r / L) would be 90 degrees or NaN here.
        _loiterTangentCoordinate = _finalApproachCoordinate;
        landingToTangentDistance = _landingCoordinate.distanceTo(_loiterTangentCoordinate);
    } else {
        const double angle = std::asin(radius / approachDistance) * radiansToDegrees;
        landingToTangentDistance = std::sqrt(approachDistance * approachDistance - radius * radius);
        _loiterTangentCoordinate = _landingCoordinate.atDistanceAndAzimuth(
            landingToTangentDistance, clockwise ? approachAzimuth + angle : approachAzimuth - angle);
    }
    const double heading = _loiterTangentCoordinate.azimuthTo(_landingCoordinate);

    // Without the flag, writing the heading fact would start _recalcFromHeadingAndDistanceChange
    // with the old distance and move the approach point the operator has just set.
    _ignoreRecalcSignals = true;
    landingHeading()->setRawValue(heading);
    landingDistance()->setRawValue(landingToTangentDistance);
    emit loiterTangentCoordinateChanged(_loiterTangentCoordinate);
    _calcGlideSlope();
    _ignoreRecalcSignals = false;
}

// Resizes or reverses the circle without changing heading or landing distance, as long as the
// landing point lies outside it. Unlike the other two recalculations this one does not test
// _landingCoordSet, so it also runs on an unplaced pattern.
void LandingComplexItem::_recalcFromRadiusChange()
{
    if (_ignoreRecalcSignals) {
        return;
    }
    const double radius = loiterRadius()->rawValue().toDouble();
    const double distance = landingDistance()->rawValue().toDouble();
    const double heading = landingHeading()->rawValue().toDouble();
    const double approachDistance = _landingCoordinate.distanceTo(_finalApproachCoordinate);
    const bool clockwise = loiterClockwise()->rawValue().toBool();

    _ignoreRecalcSignals = true;
    // An unplaced pattern ends up here as well, because distanceTo gives 0 for an invalid
    // coordinate and a positive radius exceeds that.
    if (radius > approachDistance) {
        _loiterTangentCoordinate = _finalApproachCoordinate;
        // Before the landing point is placed there is no direction to take.
        if (_loiterTangentCoordinate.isValid() && _landingCoordinate.isValid()) {
            landingHeading()->setRawValue(_loiterTangentCoordinate.azimuthTo(_landingCoordinate));
        }
        emit loiterTangentCoordinateChanged(_loiterTangentCoordinate);
    } else {
        // The tangent point stays; the centre moves.
        const double centreDistance = std::sqrt(distance * distance + radius * radius);
        // With distance and radius both 0 the division would be 0 / 0 and the NaN would spread
        // into the centre's position.
        const double angle = centreDistance > 0 ? std::asin(radius / centreDistance) * radiansToDegrees : 0;
        _finalApproachCoordinate = _landingCoordinate.atDistanceAndAzimuth(
            centreDistance, clockwise ? (heading + 180) - angle : (heading + 180) + angle);
        _finalApproachCoordinate.setAltitude(finalApproachAltitude()->rawValue().toDouble());
        emit finalApproachCoordinateChanged(_finalApproachCoordinate);
        emit coordinateChanged(_finalApproachCoordinate);
    }
    _ignoreRecalcSignals = false;
}

// Ground distances ignore altitude, so the pattern keeps its shape; the signal still passes
// through _recalcFromCoordinateChange on a placed pattern, which brings the glide slope up to
// date.
void LandingComplexItem::_updateFinalApproachCoodinateAltitudeFromFact()
{
    _finalApproachCoordinate.setAltitude(finalApproachAltitude()->rawValue().toDouble());
    emit finalApproachCoordinateChanged(_finalApproachCoordinate);
    emit coordinateChanged(_finalApproachCoordinate);
}

void LandingComplexItem::_updateLandingCoodinateAltitudeFromFact()
{
    _landingCoordinate.setAltitude(landingAltitude()->rawValue().toDouble());
    emit landingCoordinateChanged(_landingCoordinate);
}

// Builds either a loiter to altitude or a plain waypoint at the centre. approachKind has to accept
// both forms as written here, or a plan read back from the vehicle would stay a list of raw items.
// The caller's parent object owns the result.
MissionItem* LandingComplexItem::_createFinalApproachItem(int seqNum, QObject* parent)
{
    const int frame = _altitudesAreRelative ? mavFrameGlobalRelativeAlt : mavFrameGlobal;
    // Narrows the altitude to single precision, so 40.1 goes out as about 40.0999985.
    const double altitude = double(float(finalApproachAltitude()->rawValue().toDouble()));
    if (useLoiterToAlt()->rawValue().toBool()) {
        // The sign of the radius parameter carries the turn direction: 75 is clockwise, -75
        // counterclockwise. Taking the absolute value first keeps a negative fact from flipping
        // it; _scanForItems splits the parameter again in the same way.
        const double radius = std::abs(loiterRadius()->rawValue().toDouble());
        return new MissionItem(seqNum, mavCmdNavLoiterToAlt, frame,
            1.0, // heading required
            loiterClockwise()->rawValue().toBool() ? radius : -radius, 0.0,
            1.0, // leave on the tangent toward the next waypoint
            _finalApproachCoordinate.latitude(), _finalApproachCoordinate.longitude(), altitude, true, false, parent);
    }
    // NaN in param4 leaves the heading at the waypoint open, where 0 would ask for north.
    return new MissionItem(seqNum, mavCmdNavWaypoint, frame, 0, 0, 0, qQNaN(), _finalApproachCoordinate.latitude(),
        _finalApproachCoordinate.longitude(), altitude, true, false, parent);
}

// Writes land start, speed, stop photos, stop video, approach and land, in that order.
// _scanForItems walks the same order from the end, so a change here needs its counterpart there
// and in lastSequenceNumber.
void LandingComplexItem::appendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent)
{
    if (!_landingCoordSet) {
        // Items at an unset position would send the aircraft to (NaN, NaN).
        return;
    }
    int seqNum = _sequenceNumber;
    items.append(new MissionItem(
        seqNum++, mavCmdDoLandStart, mavFrameMission, 0, 0, 0, 0, 0, 0, 0, true, false, missionItemParent));
    if (useDoChangeSpeed()->rawValue().toBool()) {
        // The speed goes out whole (9.7 m/s stays 9.7): a cut value would bring the aircraft in slower
        // than the operator set.
        items.append(new MissionItem(seqNum++, mavCmdDoChangeSpeed, mavFrameMission,
            0, // airspeed
            finalApproachSpeed()->rawValue().toDouble(),
            -1, // throttle unchanged
            0, 0, 0, 0, true, false, missionItemParent));
    }
    if (stopTakingPhotos()->rawValue().toBool()) {
        CameraSection::appendStopPhotoItems(items, seqNum, missionItemParent);
    }
    if (stopTakingVideo()->rawValue().toBool()) {
        CameraSection::appendStopVideoItem(items, seqNum, missionItemParent);
    }
    items.append(_createFinalApproachItem(seqNum++, missionItemParent));
    items.append(_createLandItem(seqNum, _altitudesAreRelative, _landingCoordinate.latitude(),
        _landingCoordinate.longitude(), landingAltitude()->rawValue().toDouble(), missionItemParent));
}

// Frame for a subclass's rebuild: appendSegments has to fill _flightPathSegments, which is empty
// when it is called. The old segments are deleted, so pointers to them must not be kept across a
// rebuild.
void LandingComplexItem::_rebuildFlightPathSegments(const std::function<void()>& appendSegments)
{
    // The count belongs to the segments about to be deleted. Left in place, it would keep
    // reporting a terrain collision for a path that is gone.
    if (_collidingSegmentCount != 0) {
        _collidingSegmentCount = 0;
        emit terrainCollisionChanged(false);
    }
    _flightPathSegments.beginReset();
    _flightPathSegments.clearAndDeleteContents();
    appendSegments();
    _flightPathSegments.endReset();
    if (_masterController) {
        emit _masterController->recalcTerrainProfile();
    }
}

// Heading, landing distance and tangent point are not stored, because _load derives them from the
// two coordinates, the radius and the direction.
QJsonObject LandingComplexItem::_save()
{
    QJsonObject saveObject;
    QGeoCoordinate coordinate = _finalApproachCoordinate;
    // The altitude comes from the fact, since a coordinate passed to a setter may carry another
    // altitude or none.
    coordinate.setAltitude(finalApproachAltitude()->rawValue().toDouble());
    QJsonValue jsonCoordinate;
    JsonHelper::saveCoordinate(coordinate, true, jsonCoordinate);
    saveObject[jsonFinalApproachCoordinateKey] = jsonCoordinate;

    coordinate = _landingCoordinate;
    coordinate.setAltitude(landingAltitude()->rawValue().toDouble());
    JsonHelper::saveCoordinate(coordinate, true, jsonCoordinate);
    saveObject[jsonLandingCoordinateKey] = jsonCoordinate;

    saveObject[jsonUseDoChangeSpeedKey] = useDoChangeSpeed()->rawValue().toBool();
    saveObject[jsonFinalApproachSpeedKey] = finalApproachSpeed()->rawValue().toDouble();
    saveObject[jsonLoiterRadiusKey] = loiterRadius()->rawValue().toDouble();
    saveObject[jsonStopTakingPhotosKey] = stopTakingPhotos()->rawValue().toBool();
    saveObject[jsonStopTakingVideoKey] = stopTakingVideo()->rawValue().toBool();
    saveObject[jsonLoiterClockwiseKey] = loiterClockwise()->rawValue().toBool();
    saveObject[jsonUseLoiterToAltKey] = useLoiterToAlt()->rawValue().toBool();
    saveObject[jsonAltitudesAreRelativeKey] = _altitudesAreRelative;
    return saveObject;
}

// Adds the identification that _load demands. The version is checked there just for being a
// number; comparing its value is left to the caller.
QJsonObject LandingComplexItem::_saveWithHeader(const QString& complexItemType, int version)
{
    QJsonObject saveObject = _save();
    saveObject[JsonHelper::jsonVersionKey] = version;
    saveObject[QStringLiteral("type")] = QStringLiteral("ComplexItem");
    saveObject[QStringLiteral("complexItemType")] = complexItemType;
    return saveObject;
}

QString LandingComplexItem::_versionNotSupportedText(const QString& complexItemType, double version)
{
    return tr("%1 complex item version %2 not supported").arg(complexItemType).arg(version);
}

// Reads the altitude reference from the single current flag or from the older pair. The pair can
// disagree, which one flag cannot express: loiter true with land false becomes relative for both,
// the numbers stay the same, and the operator is told to check them.
bool LandingComplexItem::_loadRelativeAltitudes(
    const QJsonObject& complexObject, bool useDeprecatedRelAltKeys, QString& errorString)
{
    if (useDeprecatedRelAltKeys) {
        if (!JsonHelper::checkKeys(complexObject,
                { { jsonDeprecatedLoiterAltRelativeKey, QJsonValue::Bool, true },
                    { jsonDeprecatedLandAltRelativeKey, QJsonValue::Bool, true } },
                errorString)) {
            return false;
        }
        const bool loiterRelative = complexObject[jsonDeprecatedLoiterAltRelativeKey].toBool();
        if (loiterRelative != complexObject[jsonDeprecatedLandAltRelativeKey].toBool()) {
            KVXAppServices::showAppMessage(
                tr("Fixed Wing Landing Pattern: "
                   "Setting the loiter and landing altitudes with different settings for altitude relative is no "
                   "longer supported. Both have been set to relative altitude. Be sure to adjust/check your plan "
                   "prior to flight."),
                QString());
            _altitudesAreRelative = true;
        } else {
            _altitudesAreRelative = loiterRelative;
        }
        return true;
    }
    if (!JsonHelper::checkKeys(
            complexObject, { { jsonAltitudesAreRelativeKey, QJsonValue::Bool, true } }, errorString)) {
        return false;
    }
    _altitudesAreRelative = complexObject[jsonAltitudesAreRelativeKey].toBool();
    return true;
}

// Works in two phases: checks that can refuse the object, then writes that cannot fail. An object
// without a usable position still loads, as an unplaced pattern.
bool LandingComplexItem::_load(const QJsonObject& complexObject, int sequenceNumber,
    const QString& jsonComplexItemTypeValue, bool useDeprecatedRelAltKeys, QString& errorString)
{
    const QList<JsonHelper::KeyValidateInfo> keyInfoList = {
        { JsonHelper::jsonVersionKey, QJsonValue::Double, true },
        { "type", QJsonValue::String, true },
        { "complexItemType", QJsonValue::String, true },
        { jsonLoiterRadiusKey, QJsonValue::Double, true },
        { jsonLoiterClockwiseKey, QJsonValue::Bool, true },
        { jsonLandingCoordinateKey, QJsonValue::Array, true },
        { jsonLoiterCoordinateKey, QJsonValue::Array, false },
        { jsonFinalApproachCoordinateKey, QJsonValue::Array, false },
        { jsonUseDoChangeSpeedKey, QJsonValue::Bool, false },
        { jsonFinalApproachSpeedKey, QJsonValue::Double, false },
        { jsonStopTakingPhotosKey, QJsonValue::Bool, false },
        { jsonStopTakingVideoKey, QJsonValue::Bool, false },
        { jsonUseLoiterToAltKey, QJsonValue::Bool, false },
    };
    if (!JsonHelper::checkKeys(complexObject, keyInfoList, errorString)) {
        return false;
    }
    // The current key wins when both are present; the older name is consulted when it is absent.
    const char* approachKey = complexObject.contains(jsonFinalApproachCoordinateKey) ? jsonFinalApproachCoordinateKey
        : complexObject.contains(jsonLoiterCoordinateKey)                            ? jsonLoiterCoordinateKey
                                                                                     : nullptr;
    if (!approachKey) {
        // The checker's own text for a missing key.
        return JsonHelper::checkKeys(
            complexObject, { { jsonFinalApproachCoordinateKey, QJsonValue::Array, true } }, errorString);
    }
    const QString itemType = complexObject[QStringLiteral("type")].toString();
    const QString complexItemType = complexObject[QStringLiteral("complexItemType")].toString();
    if (itemType != QLatin1String("ComplexItem") || complexItemType != jsonComplexItemTypeValue) {
        errorString = tr("%1 does not support loading this complex mission item type: %2:%3")
                          .arg(QCoreApplication::applicationName(), itemType, complexItemType);
        return false;
    }
    // Read everything before touching the item, so a refused object leaves it as it was.
    QGeoCoordinate approachCoordinate;
    QGeoCoordinate landingCoordinate;
    if (!JsonHelper::loadCoordinate(complexObject[approachKey], true, approachCoordinate, errorString)
        || !JsonHelper::loadCoordinate(complexObject[jsonLandingCoordinateKey], true, landingCoordinate, errorString)) {
        return false;
    }
    // The coordinate reader takes null as "not specified": a pattern saved before its landing point
    // was placed holds no positions (and loads unplaced below). A position off the globe, or no
    // altitude, is no pattern this program wrote: the approach and land items would go to it.
    for (const auto& [name, coordinate] :
        { std::pair { approachKey, approachCoordinate }, std::pair { jsonLandingCoordinateKey, landingCoordinate } }) {
        // One unknown component is enough to treat the position as unspecified. A latitude of 95,
        // by contrast, is known but invalid and refuses the object, and so does a non-finite
        // altitude, even on an unplaced pattern.
        const bool unknown = std::isnan(coordinate.latitude()) || std::isnan(coordinate.longitude());
        if ((!unknown && !coordinate.isValid()) || !std::isfinite(coordinate.altitude())) {
            errorString = tr("Invalid %1: %2, %3, %4")
                              .arg(QLatin1String(name))
                              .arg(coordinate.latitude())
                              .arg(coordinate.longitude())
                              .arg(coordinate.altitude());
            return false;
        }
    }
    const bool previousRelative = _altitudesAreRelative;
    // Comes last among the checks because it writes to the item and may show a message, which
    // should not appear for an object that is then refused.
    if (!_loadRelativeAltitudes(complexObject, useDeprecatedRelAltKeys, errorString)) {
        _altitudesAreRelative = previousRelative;
        return false;
    }

    setSequenceNumber(sequenceNumber);
    // Keeps the fact writes below from recalculating with half of the new values: a new radius,
    // for example, would move the centre using the old heading and distance.
    _ignoreRecalcSignals = true;

    // The coordinate goes in ahead of its altitude fact. The fact's handler runs despite the
    // raised flag and announces _finalApproachCoordinate, which must be the new position by then.
    // The landing point below follows the same order.
    _finalApproachCoordinate = approachCoordinate;
    finalApproachAltitude()->setRawValue(approachCoordinate.altitude());
    useDoChangeSpeed()->setRawValue(complexObject[jsonUseDoChangeSpeedKey].toBool(false));
    // A plan without a speed gets the fact's default, not whatever this item held before.
    finalApproachSpeed()->setRawValue(complexObject.contains(jsonFinalApproachSpeedKey)
            ? complexObject[jsonFinalApproachSpeedKey].toDouble()
            : finalApproachSpeed()->rawDefaultValue());
    _landingCoordinate = landingCoordinate;
    landingAltitude()->setRawValue(landingCoordinate.altitude());

    loiterRadius()->setRawValue(complexObject[jsonLoiterRadiusKey].toDouble());
    loiterClockwise()->setRawValue(complexObject[jsonLoiterClockwiseKey].toBool());
    // A missing key means loiter to altitude, unlike the other optional switches, which default to
    // off.
    useLoiterToAlt()->setRawValue(complexObject[jsonUseLoiterToAltKey].toBool(true));
    stopTakingPhotos()->setRawValue(complexObject[jsonStopTakingPhotosKey].toBool(false));
    stopTakingVideo()->setRawValue(complexObject[jsonStopTakingVideoKey].toBool(false));

    _calcGlideSlope();
    const bool wasSet = _landingCoordSet;
    if (!landingCoordinate.isValid() || !approachCoordinate.isValid()) {
        // Not placed when it was saved (or its approach point is unknown): the operator places the
        // landing point again, or the approach follows from the heading and distance, as for a new
        // pattern. Placed at no position, it would send its items there.
        _landingCoordSet = false;
        _ignoreRecalcSignals = false;
        // The clearing is needed even when the landing point is valid: _landingCoordinate already
        // holds it, so setLandingCoordinate would see no change and return without building the
        // approach.
        _landingCoordinate = QGeoCoordinate();
        _finalApproachCoordinate = QGeoCoordinate();
        _loiterTangentCoordinate = QGeoCoordinate();
        if (wasSet) {
            emit landingCoordSetChanged(false);
        }
        if (landingCoordinate.isValid()) {
            setLandingCoordinate(landingCoordinate);
        } else {
            emit coordinateChanged(_finalApproachCoordinate);
            emit exitCoordinateChanged(_landingCoordinate);
        }
        return true;
    }
    // Both flags must be in their final state before the recalculation, or it returns without
    // deriving heading, distance and tangent point from the loaded coordinates.
    _landingCoordSet = true;
    _ignoreRecalcSignals = false;
    _recalcFromCoordinateChange();
    // _recalcFromCoordinateChange reports the tangent point but not the two end points, so they
    // are announced here.
    emit coordinateChanged(_finalApproachCoordinate);
    emit exitCoordinateChanged(_landingCoordinate);
    if (!wasSet) {
        emit landingCoordSetChanged(true);
    }
    return true;
}

bool LandingComplexItem::_isPatternFrame(int frame)
{
    return frame == mavFrameGlobal || frame == mavFrameGlobalRelativeAlt;
}

// Common test for a subclass's land command. param4 is not compared, so an item with some heading
// in it still matches.
bool LandingComplexItem::_isPatternLandItem(const MissionItem& missionItem, int command)
{
    return missionItem.command() == command && _isPatternFrame(missionItem.frame()) && missionItem.param1() == 0
        && missionItem.param2() == 0 && missionItem.param3() == 0;
}

// Recognises a pattern at the end of the list and replaces its raw items with one complex item. It
// reads backwards from the land item, and on false the list and its items are unchanged. With 12
// items and every option present: land 11, approach 10, stop video 9, stop photos 7 and 8, speed
// 6, land start 5.
bool LandingComplexItem::_scanForItems(QmlObjectListModel* visualItems, bool flyView, PlanItemContext* masterController,
    const IsLandItemFunc& isLandItem, const CreateItemFunc& createItem)
{
    const int count = visualItems->count();
    // Land start, approach and land are the smallest pattern.
    if (count < 3) {
        return false;
    }
    const MissionItem* const landItem = rawItemAt(visualItems, count - 1);
    // A frame of another reference (terrain, say) would be re-sent as one of these with the same
    // numbers: such items stay raw.
    if (!landItem || !isLandItem(*landItem) || !_isPatternFrame(landItem->frame())) {
        return false;
    }
    const int frame = landItem->frame();
    const Vehicle* const managerVehicle = masterController ? masterController->managerVehicle() : nullptr;
    const bool ardupilot = managerVehicle && managerVehicle->apmFirmware();
    const MissionItem* const approachItem = rawItemAt(visualItems, count - 2);
    const std::optional<bool> loiterToAlt = approachKind(approachItem, frame, ardupilot);
    if (!loiterToAlt) {
        return false;
    }

    // The optional items are tested in the reverse of the order appendMissionItems writes them.
    // The index steps rely on the camera scans leaving the list as it is. rawItemAt goes first, so
    // that an index before the start of the list, or an entry that is no simple item, does not
    // reach them.
    int scanIndex = count - 3;
    const bool stopVideo
        = rawItemAt(visualItems, scanIndex) && CameraSection::scanStopVideoItem(visualItems, scanIndex, false);
    if (stopVideo) {
        scanIndex--;
    }
    // The photo items are a pair and the scan wants the index of the first, hence scanIndex - 1.
    const bool stopPhotos
        = rawItemAt(visualItems, scanIndex - 1) && CameraSection::scanStopPhotoItems(visualItems, scanIndex - 1, false);
    if (stopPhotos) {
        scanIndex -= 2;
    }
    const MissionItem* const speedItem = rawItemAt(visualItems, scanIndex);
    const bool speedChange = isSpeedChangeItem(speedItem);
    if (speedChange) {
        scanIndex--;
    }
    // Whatever was skipped on the way, the next item has to be the land start marker. An unrelated
    // item in between breaks the match and leaves the sequence raw.
    if (!isLandStartItem(rawItemAt(visualItems, scanIndex))) {
        return false;
    }

    // Created after the whole sequence has matched, so a failed scan has no item to dispose of.
    LandingComplexItem* const item = createItem(masterController, flyView);
    // The new item's landing point is still unset, which holds back two of the recalculations, but
    // _recalcFromRadiusChange looks at this flag alone and would react to the radius written
    // below.
    item->_ignoreRecalcSignals = true;
    item->_altitudesAreRelative = frame == mavFrameGlobalRelativeAlt;
    const double approachAltitude = approachItem->param7();
    item->setFinalApproachCoordinate(QGeoCoordinate(approachItem->param5(), approachItem->param6(), approachAltitude));
    item->finalApproachAltitude()->setRawValue(approachAltitude);
    item->useDoChangeSpeed()->setRawValue(speedChange);
    item->useLoiterToAlt()->setRawValue(*loiterToAlt);
    if (speedChange) {
        item->finalApproachSpeed()->setRawValue(speedItem->param2());
    }
    // A plain waypoint carries no radius or direction, so the facts keep the values the new item
    // started with.
    if (*loiterToAlt) {
        item->loiterRadius()->setRawValue(std::abs(approachItem->param2()));
        item->loiterClockwise()->setRawValue(approachItem->param2() > 0);
    }
    item->_landingCoordinate = QGeoCoordinate(landItem->param5(), landItem->param6(), landItem->param7());
    item->landingAltitude()->setRawValue(landItem->param7());
    item->stopTakingPhotos()->setRawValue(stopPhotos);
    item->stopTakingVideo()->setRawValue(stopVideo);
    // The pattern takes over the number of its land start item, which has to be read before the
    // removal below.
    item->setSequenceNumber(visualItems->objectAt<SimpleMissionItem*>(scanIndex)->sequenceNumber());

    // The raw items go only now that the pattern took what it needs of them.
    while (visualItems->count() > scanIndex) {
        visualItems->removeAt(scanIndex)->deleteLater();
    }

    item->_landingCoordSet = true;
    item->_ignoreRecalcSignals = false;
    // Derives heading, distance and tangent point, which the raw items do not contain, from the
    // two positions.
    item->_recalcFromCoordinateChange();
    // The writes above, including those of the recalculation, marked the item as changed. It
    // matches the items it was read from, so the flag is cleared after the last of them.
    item->setDirty(false);
    visualItems->append(item);
    return true;
}
