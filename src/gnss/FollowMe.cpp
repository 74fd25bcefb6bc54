/*
 * Turns the latest position into motion reports on a repeating timer. startUp finds the position
 * manager and the setting where the constructor did not get them, starts stamping position updates
 * and applies the setting; later changes of the setting come in through the same _settingsChanged.
 * The mode decides whether the timer runs; in FollowModeOnly the vehicle source's signals start
 * and stop it too. Each tick builds one report, checks that the last sample is fresh and hands the
 * report to the source for each vehicle that qualifies. The vehicle source has to be set before
 * startUp, because its signals are connected while the setting is applied.
 */
#include "FollowMe.h"

#include "AppSettings.h"
#include "Fact.h"
#include "FollowMeVehicleSource.h"
#include "KVXLoggingCategory.h"
#include "KVXPositionManager.h"
#include "KVXProcessWide.h"
#include "SettingsManager.h"

#include <QtPositioning/QGeoPositionInfo>

#include <algorithm>
#include <cmath>

KVX_LOGGING_CATEGORY(FollowMeLog, "kvx.followme")

namespace {

constexpr double degreesToRadians = 0.017453292519943295;

} // namespace

FollowMe::FollowMe()
{
    // The timer must run before _clock is first read. The other constructor delegates here, so it
    // gets the same clock.
    _monotonic.start();
    _clock = [this] { return _monotonic.elapsed(); };
}

FollowMe::FollowMe(KVXPositionManager& positions, Fact& followTarget, FollowMeVehicleSource& vehicles)
    : FollowMe()
{
    _positions = &positions;
    _followTarget = &followTarget;
    _vehicles = &vehicles;
    _watchPositions();
}

FollowMe::~FollowMe() = default;

FollowMe* FollowMe::instance()
{
    return KVXProcessWide<FollowMe>::instance();
}

void FollowMe::setVehicleSource(FollowMeVehicleSource* vehicles)
{
    _vehicles = vehicles;
}

void FollowMe::startUp()
{
    if (_started) {
        return;
    }
    // Set before the lookups, so a call that finds no manager or setting also counts as the one
    // start and is not repeated.
    _started = true;
    if (!_positions) {
        _positions = KVXPositionManager::instance();
    }
    if (!_followTarget && SettingsManager::instance()) {
        _followTarget = SettingsManager::instance()->appSettings()->followTarget();
    }
    if (!_positions || !_followTarget) {
        qCWarning(FollowMeLog) << "No position manager or follow setting: follow-me stays off";
        return;
    }
    _watchPositions();
    _reportTimer.setSingleShot(false);
    connect(&_reportTimer, &QTimer::timeout, this, &FollowMe::_sendGCSMotionReport);
    connect(_followTarget, &Fact::rawValueChanged, this, &FollowMe::_settingsChanged);
    // rawValueChanged reports later changes only, so the value the setting already has is applied
    // by hand.
    _settingsChanged(_followTarget->rawValue());
}

void FollowMe::_watchPositions()
{
    // Both the second constructor and startUp come here; the flag keeps the connection single.
    if (_positionsWatched) {
        return;
    }
    _positionsWatched = true;
    // Stamped on arrival: the sample's own time stamp is the source's clock (a receiver's UTC),
    // which need not agree with ours.
    connect(_positions, &KVXPositionManager::positionInfoUpdated, this, [this](const QGeoPositionInfo& update) {
        // An invalid update sets -1, which _sampleIsFresh takes as no sample, so reports stop at
        // once instead of after the stale limit.
        _lastSampleMsecs = update.isValid() ? _clock() : -1;
    });
}

void FollowMe::_settingsChanged(const QVariant& value)
{
    _mode = value.toUInt();
    switch (_mode) {
    case Never:
        _connectVehicles(false);
        _reportTimer.stop();
        break;
    case Always:
        _connectVehicles(true);
        _startReportTimer();
        break;
    case FollowModeOnly:
        // The timer may still be running from Always; this check stops it when no vehicle is in
        // follow, or starts it when one is.
        _connectVehicles(true);
        _enableIfVehicleInFollow();
        break;
    default:
        qCWarning(FollowMeLog) << "Unknown follow mode" << _mode;
        _reportTimer.stop();
        break;
    }
}

void FollowMe::_connectVehicles(bool connected)
{
    // Old connections go first, so switching between Always and FollowModeOnly never leaves a
    // signal connected twice.
    for (const QMetaObject::Connection& connection : std::as_const(_vehicleConnections)) {
        disconnect(connection);
    }
    _vehicleConnections.clear();
    if (!connected || !_vehicles) {
        return;
    }
    _vehicleConnections << connect(_vehicles, &FollowMeVehicleSource::vehicleAdded, this, &FollowMe::_vehicleAdded)
                        << connect(_vehicles, &FollowMeVehicleSource::vehicleRemoved, this, &FollowMe::_vehicleRemoved)
                        << connect(_vehicles, &FollowMeVehicleSource::flightModeChanged, this,
                               &FollowMe::_enableIfVehicleInFollow);
}

void FollowMe::_startReportTimer()
{
    // Starting a running timer again would restart its period, and frequent flight mode changes
    // could keep putting off the next report. The source's interval is therefore read only when
    // the timer starts from rest.
    if (_reportTimer.isActive()) {
        return;
    }
    // A source at 100 ms gives a report every 100 ms; one at 1000 ms still gives one every 250 ms,
    // repeating its last sample in between.
    const int sourceInterval = _positions ? _positions->updateInterval() : 0;
    // A source that names no interval (0) updates as it likes: the report keeps its own pace.
    _reportTimer.setInterval(
        sourceInterval > 0 ? std::min(sourceInterval, maxReportIntervalMsecs) : maxReportIntervalMsecs);
    _reportTimer.start();
}

void FollowMe::_vehicleAdded()
{
    _enableIfVehicleInFollow();
}

void FollowMe::_vehicleRemoved()
{
    _enableIfVehicleInFollow();
}

void FollowMe::_enableIfVehicleInFollow()
{
    // Only the follow-mode setting follows the vehicles: Never keeps the stream off whatever a
    // vehicle does, Always keeps it on.
    if (_mode != FollowModeOnly) {
        return;
    }
    if (_anyVehicleInFollow()) {
        _startReportTimer();
    } else {
        _reportTimer.stop();
    }
}

bool FollowMe::_anyVehicleInFollow() const
{
    if (!_vehicles) {
        return false;
    }
    const QList<Vehicle*> vehicles = _vehicles->vehicles();
    return std::any_of(vehicles.cbegin(), vehicles.cend(),
        [this](Vehicle* vehicle) { return _vehicles->inFollowFlightMode(vehicle); });
}

bool FollowMe::_sampleIsFresh() const
{
    if (_lastSampleMsecs < 0) {
        return false;
    }
    // With a 200 ms source three intervals are 600 ms, so the 1000 ms minimum holds; with a 500 ms
    // source the limit is 1500 ms.
    const qint64 maxAge = std::max<qint64>(qint64(staleSourceIntervals) * _positions->updateInterval(), minStaleMsecs);
    return _clock() - _lastSampleMsecs <= maxAge;
}

bool FollowMe::_buildReport(GCSMotionReport& report, uint8_t& capabilities) const
{
    // The position is read at the tick, while its age is judged separately from the arrival stamp:
    // a frozen source can still give a valid position here.
    const QGeoPositionInfo info = _positions->physicalPosition();
    if (!info.isValid() || !info.coordinate().isValid()) {
        return false;
    }
    const QGeoCoordinate coordinate = info.coordinate();
    report = GCSMotionReport();
    // The scaled value fits: 180 degrees becomes 1,800,000,000, below the int32_t limit of
    // 2,147,483,647.
    report.latitudeE7 = int32_t(coordinate.latitude() * 1e7);
    report.longitudeE7 = int32_t(coordinate.longitude() * 1e7);
    report.altitudeAmsl = coordinate.altitude();
    capabilities = GCSMotionReport::Position;

    const bool hasDirection = info.hasAttribute(QGeoPositionInfo::Direction);
    if (hasDirection) {
        report.headingDeg = info.attribute(QGeoPositionInfo::Direction);
        capabilities |= GCSMotionReport::Heading;
    }
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        report.positionStdDev[0] = report.positionStdDev[1] = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    }
    if (info.hasAttribute(QGeoPositionInfo::VerticalAccuracy)) {
        report.positionStdDev[2] = info.attribute(QGeoPositionInfo::VerticalAccuracy);
    }
    if (info.hasAttribute(QGeoPositionInfo::VerticalSpeed)) {
        // The source counts up; the vehicle's frame (north, east, down) counts down.
        report.velocityZ = -info.attribute(QGeoPositionInfo::VerticalSpeed);
    }
    // North and east parts need both a direction and a speed: 90 degrees at 5 m/s gives about 0
    // north and 5 east. A vertical speed alone fills velocityZ but does not set the Velocity bit.
    if (hasDirection && info.hasAttribute(QGeoPositionInfo::GroundSpeed)) {
        const double direction = report.headingDeg * degreesToRadians;
        const double groundSpeed = info.attribute(QGeoPositionInfo::GroundSpeed);
        report.velocityX = std::cos(direction) * groundSpeed;
        report.velocityY = std::sin(direction) * groundSpeed;
        capabilities |= GCSMotionReport::Velocity;
    }
    return true;
}

void FollowMe::_sendGCSMotionReport()
{
    // The QPointer turns null when the source is destroyed, which does not stop the timer.
    if (!_vehicles || (_mode != Always && _mode != FollowModeOnly)) {
        return;
    }
    // Saves building a report that nobody would get; the loop below still picks the vehicles one
    // by one.
    if (_mode == FollowModeOnly && !_anyVehicleInFollow()) {
        return;
    }
    GCSMotionReport report;
    uint8_t capabilities = 0;
    if (!_buildReport(report, capabilities)) {
        return;
    }
    if (!_sampleIsFresh()) {
        qCDebug(FollowMeLog) << "Position source silent: nothing sent";
        return;
    }
    for (Vehicle* const vehicle : _vehicles->vehicles()) {
        if (_mode == Always || _vehicles->inFollowFlightMode(vehicle)) {
            _vehicles->sendGCSMotionReport(vehicle, report, capabilities);
        }
    }
}
