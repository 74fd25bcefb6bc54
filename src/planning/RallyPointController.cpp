/*
 * Keeps the editable list of rally points and moves it between the plan file, the editor and the
 * vehicle's RallyPointManager. Points arriving from a file, from another controller or from the
 * vehicle all go through _replacePoints, which leaves the list clean with its first point current.
 * Edits by the user go through addPoint, removePoint or a point's own signal and set the dirty
 * flag. start must run before the manager's signals are heard, since the constructor just looks
 * the manager up. Each change of vehicle drops the old connections and makes new ones.
 */
#include "RallyPointController.h"

#include "AppSettings.h"
#include "JsonHelper.h"
#include "KVXLoggingCategory.h"
#include "PlanMasterController.h"
#include "RallyPoint.h"
#include "RallyPointManager.h"
#include "SettingsManager.h"
#include "Vehicle.h"

#include <QtCore/QJsonArray>

#include <algorithm>

KVX_LOGGING_CATEGORY(RallyPointControllerLog, "RallyPointControllerLog")

namespace {

const char* const versionKey = "version";
const char* const pointsKey = "points";

} // namespace

RallyPointController::RallyPointController(PlanMasterController* masterController, QObject* parent)
    : PlanElementController(masterController, parent)
    , _managerVehicle(masterController->managerVehicle())
{
    if (_managerVehicle) {
        _rallyPointManager = _managerVehicle->service<RallyPointManager>();
    }
    connect(&_points, &QmlObjectListModel::countChanged, this, &RallyPointController::_updateContainsItems);
}

RallyPointController::~RallyPointController()
{
    _points.clearAndDeleteContents();
}

void RallyPointController::start(bool flyView)
{
    // Called directly because the signal connected next reports later changes alone; this call
    // makes the connections for the vehicle that is already there.
    _managerVehicleChanged(_masterController->managerVehicle());
    connect(_masterController, &PlanMasterController::managerVehicleChanged, this,
        &RallyPointController::_managerVehicleChanged, Qt::UniqueConnection);
    PlanElementController::start(flyView);
}

void RallyPointController::_managerVehicleChanged(Vehicle* managerVehicle)
{
    // The old vehicle's connections must go first, or its manager could still complete a load into
    // this list. It also keeps a second start from connecting the same manager twice.
    for (const QMetaObject::Connection& connection : std::as_const(_vehicleConnections)) {
        disconnect(connection);
    }
    _vehicleConnections.clear();
    _rallyPointManager = nullptr;

    _managerVehicle = managerVehicle;
    if (!_managerVehicle) {
        qWarning() << "RallyPointController::managerVehicleChanged managerVehicle=NULL";
        return;
    }

    _rallyPointManager = _managerVehicle->service<RallyPointManager>();
    if (_rallyPointManager) {
        _vehicleConnections << connect(_rallyPointManager, &RallyPointManager::loadComplete, this,
            &RallyPointController::_managerLoadComplete);
        _vehicleConnections << connect(_rallyPointManager, &RallyPointManager::sendComplete, this,
            &RallyPointController::_managerSendComplete);
        _vehicleConnections << connect(_rallyPointManager, &RallyPointManager::removeAllComplete, this,
            &RallyPointController::_managerRemoveAllComplete);
        _vehicleConnections << connect(_rallyPointManager, &RallyPointManager::inProgressChanged, this,
            &RallyPointController::syncInProgressChanged);
    }
    // The answer of supported() depends on the vehicle's capabilities and protocol version, which
    // can arrive after the vehicle does, so it is announced again on either signal.
    const auto emitSupported = [this] { emit supportedChanged(supported()); };
    _vehicleConnections << connect(_managerVehicle, &Vehicle::capabilityBitsChanged, this, emitSupported);
    _vehicleConnections << connect(_managerVehicle, &Vehicle::requestProtocolVersion, this, emitSupported);
    emit supportedChanged(supported());
}

void RallyPointController::save(QJsonObject& json)
{
    json[QLatin1String(versionKey)] = fileVersion;
    QJsonArray points;
    for (int i = 0; i < _points.count(); i++) {
        QJsonValue point;
        JsonHelper::saveCoordinate(_points.objectAt<RallyPoint*>(i)->coordinate(), true, point);
        points.append(point);
    }
    json[QLatin1String(pointsKey)] = points;
}

bool RallyPointController::load(const QJsonObject& json, QString& errorString)
{
    // The list is emptied before anything is checked, so a load that returns false leaves no
    // points and the dirty flag set. Loading into a separate controller and then calling
    // takeLoadedPoints keeps the present points until the new ones are known to be good.
    removeAll();
    errorString.clear();
    _loadNotice.clear();

    const QJsonValue version = json.value(QLatin1String(versionKey));
    if (!version.isUndefined() && version.toDouble() == 1) {
        // Older files kept their points in a form this version no longer reads: say that they
        // were left out rather than drop them without a word.
        const QStringList keys = json.keys();
        // An old file holding just the version key had no points to lose and gives no notice; any
        // further key does.
        if (std::any_of(keys.cbegin(), keys.cend(), [](const QString& key) { return key != QLatin1String(versionKey); })) {
            _loadNotice = tr("The rally points of this older plan file were left out: they are stored in a format "
                             "that is no longer supported.");
        }
        return true;
    }

    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { versionKey, QJsonValue::Double, true },
        { pointsKey, QJsonValue::Array, true },
    };
    if (!JsonHelper::checkKeys(json, keyInfo, errorString)) {
        return false;
    }
    // checkKeys has already required a number here. Version 1 returned earlier, so this refuses
    // values such as 3.
    if (version.toDouble() != fileVersion) {
        errorString = tr("Rally Points supports version %1").arg(fileVersion);
        return false;
    }
    QList<QGeoCoordinate> coordinates;
    QString coordinateError;
    if (!JsonHelper::loadCoordinateList(json.value(QLatin1String(pointsKey)), true, coordinates, coordinateError)) {
        errorString = tr("Rally: %1").arg(coordinateError);
        return false;
    }
    // A null number reads as NaN, and a latitude past the pole is kept as given: such a point would
    // reach the vehicle as a rally point at no position.
    for (int i = 0; i < coordinates.count(); i++) {
        if (!coordinates.at(i).isValid()) {
            errorString = tr("Rally: point %1 is not a valid coordinate").arg(i + 1);
            return false;
        }
    }
    _replacePoints(coordinates);
    return true;
}

RallyPoint* RallyPointController::_newPoint(const QGeoCoordinate& coordinate)
{
    // The RallyPoint constructor may emit coordinateChanged itself, but that happens before the
    // connection below. Creating a point therefore does not mark the plan dirty, and callers set
    // the flag as they need it.
    auto* const point = new RallyPoint(coordinate, this);
    // Moving a point on the map or editing its fields changes the plan as well.
    connect(point, &RallyPoint::coordinateChanged, this, [this] { setDirty(true); });
    return point;
}

void RallyPointController::_replacePoints(const QList<QGeoCoordinate>& coordinates)
{
    QList<QObject*> points;
    for (const QGeoCoordinate& coordinate : coordinates) {
        RallyPoint* const point = _newPoint(coordinate);
        // Construction normally leaves the point dirty; a loaded one has to start clean.
        point->setDirty(false);
        points.append(point);
    }
    // The new points were allocated while the old ones still existed, so none can share an address
    // with the current point, which setCurrentRallyPoint compares by pointer. The outer reset
    // makes the clearing and the refilling one change for the views.
    _points.beginReset();
    _points.clearAndDeleteContents();
    _points.append(points);
    _points.endReset();
    _points.setDirty(false);
    setDirty(false);
    // Until this call _currentRallyPoint still refers to the old list, so a replacement must end
    // with it; an empty list gives null.
    _setFirstPointCurrent();
}

void RallyPointController::takeLoadedPoints(RallyPointController& loaded)
{
    // Coordinates are copied rather than objects handed over, because the loaded points are
    // children of the other controller and are deleted with it.
    QList<QGeoCoordinate> coordinates;
    for (int i = 0; i < loaded._points.count(); i++) {
        coordinates.append(loaded._points.objectAt<RallyPoint*>(i)->coordinate());
    }
    _loadNotice = loaded._loadNotice;
    _replacePoints(coordinates);
}

void RallyPointController::loadFromVehicle()
{
    if (_vehicleRequestAllowed(RallyPointControllerLog(), "loadFromVehicle") && _rallyPointManager) {
        // Set before the request, so that _managerLoadComplete accepts the answer even when the
        // list already has points, however soon it comes.
        _loadRequested = true;
        _rallyPointManager->loadFromVehicle();
    }
}

void RallyPointController::removeAll()
{
    _points.clearAndDeleteContents();
    setDirty(true);
    setCurrentRallyPoint(nullptr);
}

bool RallyPointController::showPlanFromManagerVehicle()
{
    if (_masterController->offline()) {
        qCWarning(RallyPointControllerLog) << "RallyPointController::showPlanFromManagerVehicle called while offline";
        return true;
    }
    // The return value is true when nothing could be shown now, either offline or because a
    // transfer is still due or running, and false once the manager's points were taken over.
    if (_managerVehicle->initialPlanRequestComplete() && !syncInProgress()) {
        _loadRequested = true;
        _managerLoadComplete();
        return false;
    }
    return true;
}

bool RallyPointController::supported() const
{
    // The manager's own rule (the MAVLink 2 capability bit where no protocol version was asked).
    return _managerVehicle && _rallyPointManager && _rallyPointManager->supported();
}

bool RallyPointController::syncInProgress() const
{
    return _rallyPointManager && _rallyPointManager->inProgress();
}

void RallyPointController::setDirty(bool dirty)
{
    if (dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    if (!dirty) {
        // So that the next move of a point is seen again.
        _points.setDirty(false);
    }
    emit dirtyChanged(dirty);
}

void RallyPointController::sendToVehicle()
{
    if (_vehicleRequestAllowed(RallyPointControllerLog(), "sendToVehicle") && _rallyPointManager) {
        // Cleared before the transfer starts, so an edit made while it runs raises the flag again.
        setDirty(false);
        QList<QGeoCoordinate> coordinates;
        for (int i = 0; i < _points.count(); i++) {
            coordinates.append(_points.objectAt<RallyPoint*>(i)->coordinate());
        }
        _rallyPointManager->sendToVehicle(coordinates);
    }
}

void RallyPointController::removeAllFromVehicle()
{
    if (_vehicleRequestAllowed(RallyPointControllerLog(), "removeAllFromVehicle") && _rallyPointManager) {
        _rallyPointManager->removeAll();
    }
}

void RallyPointController::addPoint(const QGeoCoordinate& point)
{
    // The clicked position's own altitude is replaced. The last point's altitude wins: after a
    // point at 60 m the next one also gets 60 m. For an empty list a fixed-wing vehicle uses the
    // mission item default from the settings, and others keep the metadata default.
    double altitude = RallyPoint::defaultAltitude();
    if (_points.count() > 0) {
        altitude = _points.objectAt<RallyPoint*>(_points.count() - 1)->coordinate().altitude();
    } else if (_masterController->controllerVehicle()->fixedWing()) {
        altitude = SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble();
    }
    QGeoCoordinate coordinate = point;
    coordinate.setAltitude(altitude);
    RallyPoint* const newPoint = _newPoint(coordinate);
    _points.append(newPoint);
    setCurrentRallyPoint(newPoint);
    setDirty(true);
}

void RallyPointController::removePoint(QObject* rallyPoint)
{
    int foundIndex = -1;
    for (int i = 0; i < _points.count(); i++) {
        if (_points[i] == rallyPoint) {
            foundIndex = i;
            break;
        }
    }
    if (foundIndex >= 0) {
        // Deletion is deferred to the event loop, so the object still exists while the current
        // point is moved off it below.
        _points.removeAt(foundIndex)->deleteLater();
        // The vehicle still holds the removed point until the plan is sent again.
        setDirty(true);
    }
    if (_points.count() == 0) {
        setCurrentRallyPoint(nullptr);
    } else if (foundIndex >= 0 && foundIndex < _points.count()) {
        // The point that moved into the gap becomes current: removing index 1 of three selects the
        // former index 2. Removing the last one, or passing an object that is not in the list,
        // selects the new last point.
        setCurrentRallyPoint(_points[foundIndex]);
    } else {
        setCurrentRallyPoint(_points[_points.count() - 1]);
    }
}

void RallyPointController::setCurrentRallyPoint(QObject* rallyPoint)
{
    if (rallyPoint == _currentRallyPoint) {
        return;
    }
    _currentRallyPoint = rallyPoint;
    emit currentRallyPointChanged(rallyPoint);
}

void RallyPointController::_setFirstPointCurrent()
{
    setCurrentRallyPoint(_points.count() > 0 ? _points[0] : nullptr);
}

void RallyPointController::_managerLoadComplete()
{
    // A load nobody asked for must not overwrite points being edited: in the plan view with three
    // points and no request, the manager's list is ignored. The fly view takes every load, and an
    // empty list has nothing to lose.
    if (_rallyPointManager && (_flyView || _loadRequested || _points.count() == 0)) {
        _replacePoints(_rallyPointManager->points());
        emit loadComplete();
    }
    // One request covers one completed load; the next unrequested one is judged by the other
    // conditions again.
    _loadRequested = false;

}
