/*
 * Ties the position of a takeoff command to the launch position kept by the mission settings item,
 * and tracks whether the operator still has something to place. The constructors end in
 * _initTakeoffItem(), which adopts a known home, derives whether launch and takeoff coincide,
 * places the takeoff where it can and otherwise turns on wizard mode. Later changes arrive through
 * the setters here or through the settings item's coordinateChanged() signal. Loading fills the
 * base item first and then derives the same-location flag again.
 */
#include "TakeoffMissionItem.h"

#include "KVXGeo.h"
#include "MissionCommandTree.h"
#include "MissionSettingsItem.h"
#include "MultiVehicleManager.h"
#include "PlanAltitudeMode.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"

#include <QtCore/QtMath>

namespace {

// The climb-out angle of a fixed-wing takeoff.
constexpr double climbOutDegrees = 30.0;
// In other altitude modes the altitude is no height above the launch point: a gentler estimate.
constexpr double climbOutAltitudeFactor = 1.5;

} // namespace

TakeoffMissionItem::TakeoffMissionItem(const MissionItem& missionItem, PlanItemContext* masterController, bool flyView,
    MissionSettingsItem* settingsItem, bool forLoad)
    : SimpleMissionItem(masterController, flyView, missionItem)
    , _settingsItem(settingsItem)
{
    _initTakeoffItem(forLoad);
}

TakeoffMissionItem::TakeoffMissionItem(
    PlanItemContext* masterController, bool flyView, MissionSettingsItem* settingsItem, bool forLoad)
    : SimpleMissionItem(masterController, flyView, forLoad)
    , _settingsItem(settingsItem)
{
    _initTakeoffItem(forLoad);
}

TakeoffMissionItem::TakeoffMissionItem(int takeoffCommand, PlanItemContext* masterController, bool flyView,
    MissionSettingsItem* settingsItem, bool forLoad)
    : SimpleMissionItem(masterController, flyView, false)
    , _settingsItem(settingsItem)
{
    // The command goes in first: _initTakeoffItem() asks specifiesCoordinate() and needs the
    // answer for this command.
    setCommand(takeoffCommand);
    _initTakeoffItem(forLoad);
}

TakeoffMissionItem::~TakeoffMissionItem() = default;

bool TakeoffMissionItem::isTakeoffCommand(int command)
{
    return MissionCommandTree::instance()->isTakeoffCommand(command);
}

void TakeoffMissionItem::_initTakeoffItem(bool forLoad)
{
    connect(_settingsItem, &VisualMissionItem::coordinateChanged, this, &TakeoffMissionItem::launchCoordinateChanged);
    if (_flyView) {
        // The fly view needs just the flag: no home is adopted, wizard mode is not set and the
        // placing handler below is not connected.
        _deriveLaunchTakeoffAtSameLocation();
        return;
    }
    QGeoCoordinate home = _settingsItem->coordinate();
    // The settings item's own position wins; the active vehicle's home is taken over only when
    // there is none. This also happens for an item that is about to be loaded.
    if (!home.isValid()) {
        if (const Vehicle* const activeVehicle = MultiVehicleManager::instance()->activeVehicle()) {
            home = activeVehicle->homePosition();
            if (home.isValid()) {
                _settingsItem->setCoordinate(home);
            }
        }
    }
    if (!forLoad) {
        _deriveLaunchTakeoffAtSameLocation();
        const Vehicle* const vehicle = controllerVehicle();
        // The base class setter is enough, as the launch point already holds this position and the
        // override would write it back to the settings item. A fixed-wing takeoff apart from its
        // launch point matches neither branch, so it is not placed here and goes into wizard mode
        // below.
        if (_launchTakeoffAtSameLocation && home.isValid()) {
            SimpleMissionItem::setCoordinate(home);
        } else if (home.isValid() && specifiesCoordinate() && !(vehicle && vehicle->fixedWing())) {
            // A VTOL takeoff flies to its transition point: placed now, as for a home found later,
            // rather than going up as "not specified".
            _placeFromLaunch(home);
        }
        if (!home.isValid() || (vehicle && vehicle->fixedWing())) {
            // Set quietly: the item is new and nobody listens for it yet.
            _wizardMode = true;
        }
        // Deriving the flag and placing the item may have marked it as changed, though nobody has
        // edited it yet.
        setDirty(false);
    }
    // The launch position may become known after the item was made (the first waypoint placing the
    // planned home, the vehicle reporting its home): a takeoff still waiting for it is then placed
    // as a click on the map would place it, and is complete unless a climb-out must be chosen.
    connect(_settingsItem, &VisualMissionItem::coordinateChanged, this, [this] {
        // This runs on every later launch change, so it leaves alone an item that has a position
        // or is out of wizard mode.
        if (!_wizardMode || coordinate().isValid() || !launchCoordinate().isValid()) {
            return;
        }
        _placeFromLaunch(launchCoordinate());
        _endWizardUnlessClimbOutNeeded();
    });
}

void TakeoffMissionItem::_placeFromLaunch(const QGeoCoordinate& launch)
{
    const QGeoCoordinate takeoff
        = _launchTakeoffAtSameLocation ? launch : geodesicDestination(launch, _climbOutDistance(), 0);
    SimpleMissionItem::setCoordinate(takeoff);
}

void TakeoffMissionItem::_endWizardUnlessClimbOutNeeded()
{
    // Without a vehicle the item counts as not fixed-wing, so wizard mode ends.
    const Vehicle* const vehicle = controllerVehicle();
    if (_wizardMode && (_launchTakeoffAtSameLocation || !(vehicle && vehicle->fixedWing()))) {
        setWizardMode(false);
    }
}

// A command without a coordinate counts as taking off at the launch point, a fixed-wing or VTOL
// vehicle as taking off apart from it. Otherwise the two positions decide, and if one is missing
// they count as the same.
void TakeoffMissionItem::_deriveLaunchTakeoffAtSameLocation()
{
    if (!specifiesCoordinate()) {
        setLaunchTakeoffAtSameLocation(true);
        return;
    }
    const Vehicle* const vehicle = controllerVehicle();
    if (vehicle && (vehicle->fixedWing() || vehicle->vtol())) {
        if (_launchTakeoffAtSameLocation) {
            _launchTakeoffAtSameLocation = false;
            emit launchTakeoffAtSameLocationChanged(false);
            setDirty(true);
        }
        return;
    }
    const QGeoCoordinate takeoff = coordinate();
    const QGeoCoordinate launch = launchCoordinate();
    if (takeoff.isValid() && launch.isValid()) {
        // Latitude and longitude are compared exactly and altitude is left out, so points that
        // differ only in height still count as the same location.
        setLaunchTakeoffAtSameLocation(
            takeoff.latitude() == launch.latitude() && takeoff.longitude() == launch.longitude());
    } else {
        setLaunchTakeoffAtSameLocation(true);
    }
}

QGeoCoordinate TakeoffMissionItem::launchCoordinate() const
{
    return _settingsItem->coordinate();
}

// A fixed wing needs altitude / tan(30°) along the ground: a relative altitude of 50 gives about
// 87, while in another altitude mode the estimate is 50 * 1.5 = 75. Other vehicles, and a fixed
// wing with a relative altitude of 0, use the transition distance from the settings.
double TakeoffMissionItem::_climbOutDistance()
{
    double distance = SettingsManager::instance()->planViewSettings()->vtolTransitionDistance()->rawValue().toDouble();
    const Vehicle* const vehicle = controllerVehicle();
    if (vehicle && vehicle->fixedWing()) {
        const double altitudeValue = altitude()->rawValue().toDouble();
        if (altitudeMode() == PlanAltitudeMode::Relative) {
            if (altitudeValue != 0) {
                distance = altitudeValue / qTan(qDegreesToRadians(climbOutDegrees));
            }
        } else {
            distance = altitudeValue * climbOutAltitudeFactor;
        }
    }
    return distance;
}

void TakeoffMissionItem::setLaunchCoordinate(const QGeoCoordinate& launchCoordinate)
{
    if (!launchCoordinate.isValid()) {
        return;
    }
    _settingsItem->setCoordinate(launchCoordinate);
    // In wizard mode the handler connected in _initTakeoffItem() may just have placed the takeoff.
    // One that has a position is not moved from here.
    if (coordinate().isValid()) {
        return;
    }
    _placeFromLaunch(launchCoordinate);
}

void TakeoffMissionItem::setLaunchTakeoffAtSameLocation(bool launchTakeoffAtSameLocation)
{
    if (launchTakeoffAtSameLocation == _launchTakeoffAtSameLocation) {
        return;
    }
    _launchTakeoffAtSameLocation = launchTakeoffAtSameLocation;
    // Turning the flag on brings the launch point to the takeoff, not the other way round. Turning
    // it off moves neither.
    if (launchTakeoffAtSameLocation && coordinate().isValid()) {
        _settingsItem->setCoordinate(coordinate());
    }
    emit launchTakeoffAtSameLocationChanged(launchTakeoffAtSameLocation);
    setDirty(true);
}

// NaN rather than 0, which would read as a real speed.
double TakeoffMissionItem::specifiedFlightSpeed() const
{
    return qQNaN();
}

double TakeoffMissionItem::specifiedGimbalYaw() const
{
    return qQNaN();
}

double TakeoffMissionItem::specifiedGimbalPitch() const
{
    return qQNaN();
}

void TakeoffMissionItem::setCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate == this->coordinate()) {
        return;
    }
    SimpleMissionItem::setCoordinate(coordinate);
    if (_launchTakeoffAtSameLocation) {
        _settingsItem->setCoordinate(coordinate);
    }
    // Given its position (dragged, typed): nothing is left to ask of the operator but a climb-out.
    if (coordinate.isValid() && launchCoordinate().isValid()) {
        _endWizardUnlessClimbOutNeeded();
    }
}

// The flag depends on the command and position just read, so it is derived after the base class
// has loaded them. Wizard mode ends even if loading fails.
bool TakeoffMissionItem::load(const QJsonObject& json, int sequenceNumber, QString& errorString)
{
    const bool success = SimpleMissionItem::load(json, sequenceNumber, errorString);
    if (success) {
        _deriveLaunchTakeoffAtSameLocation();
    }
    setWizardMode(false);
    return success;
}

bool TakeoffMissionItem::load(QTextStream& loadStream)
{
    const bool success = SimpleMissionItem::load(loadStream);
    if (success) {
        _deriveLaunchTakeoffAtSameLocation();
    }
    setWizardMode(false);
    return success;
}
