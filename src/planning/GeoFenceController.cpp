/*
 * Keeps the editable geofence of a plan, made of polygons, circles and a breach return point with
 * its altitude, and moves it between plan files, the map and the vehicle's fence manager. Shapes
 * are copied on the way in, so the controller owns what its lists hold. Edits reach one dirty mark
 * through signals, and each path that replaces the whole fence clears that mark last. Once
 * started, it follows the current vehicle, rewiring its connections at each change, and also
 * reports the circular fence that the vehicle's own parameters define.
 */
#include "GeoFenceController.h"

#include "AppSettings.h"
#include "FactMetaData.h"
#include "GeoFenceManager.h"
#include "JsonHelper.h"
#include "KVXFenceCircle.h"
#include "KVXFencePolygon.h"
#include "KVXLoggingCategory.h"
#include "ParameterManager.h"
#include "PlanMasterController.h"
#include "SettingsManager.h"
#include "Vehicle.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <cmath>

KVX_LOGGING_CATEGORY(GeoFenceControllerLog, "GeoFenceControllerLog")

namespace {

constexpr int px4Autopilot = 12; // MAV_AUTOPILOT_PX4
constexpr int ardupilotAutopilot = 3; // MAV_AUTOPILOT_ARDUPILOTMEGA
constexpr int defaultComponent = -1;
constexpr int apmFenceTypeCircle = 2; // FENCE_TYPE bit of the circle around home
// The share of the visible map that a new shape takes, so its edges stay inside the view where
// they can be grabbed.
constexpr double shapeFraction = 0.75;

// These keys are the file format, used by both save and load: changing one makes existing plan
// files unreadable.
const char* const versionKey = "version";
const char* const polygonsKey = "polygons";
const char* const circlesKey = "circles";
const char* const breachReturnKey = "breachReturn";
const char* const altitudeFactName = "Altitude";
const char* const px4CircularFenceParam = "GF_MAX_HOR_DIST";
const char* const apmFenceRadiusParam = "FENCE_RADIUS";
const char* const apmFenceEnableParam = "FENCE_ENABLE";
const char* const apmFenceTypeParam = "FENCE_TYPE";

// Loaded on first use and shared by every geofence controller of the process.
const FactMetaDataMap& breachReturnMetaData()
{
    static const FactMetaDataMap metaData
        = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/BreachReturn.FactMetaData.json"), nullptr);
    return metaData;
}

} // namespace

// The master controller must not be null, as its vehicle is read at once. The fence manager is
// only looked up here; its signals are connected in start.
GeoFenceController::GeoFenceController(PlanMasterController* masterController, QObject* parent)
    : PlanElementController(masterController, parent)
    , _managerVehicle(masterController->managerVehicle())
    , _breachReturnAltitudeFact(0, QLatin1String(altitudeFactName), FactMetaData::valueTypeDouble)
    , _breachReturnDefaultAltitude(
          SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble())
{
    if (_managerVehicle) {
        _geoFenceManager = _managerVehicle->service<GeoFenceManager>();
    }
    if (FactMetaData* const metaData = breachReturnMetaData().value(QLatin1String(altitudeFactName))) {
        _breachReturnAltitudeFact.setMetaData(metaData, false);
    }
    // Set before the connections below, so that the starting altitude doesn't mark a new fence as
    // changed.
    _breachReturnAltitudeFact.setRawValue(_breachReturnDefaultAltitude);

    connect(&_polygons, &QmlObjectListModel::countChanged, this, &GeoFenceController::_updateContainsItems);
    connect(&_circles, &QmlObjectListModel::countChanged, this, &GeoFenceController::_updateContainsItems);
    // Any emission of this signal marks the fence dirty, even one made while loading. Code that
    // emits it for a loaded point therefore has to clear the dirty mark afterwards.
    connect(this, &GeoFenceController::breachReturnPointChanged, this, &GeoFenceController::_setDirty);
    connect(&_breachReturnAltitudeFact, &Fact::rawValueChanged, this, &GeoFenceController::_setDirty);
    // A list reports its state on every child's change, clean ones included: only a change to
    // dirty marks the fence, or clearing the shapes would dirty it again at once.
    for (QmlObjectListModel* const list : { &_polygons, &_circles }) {
        connect(list, &QmlObjectListModel::dirtyChanged, this, [this](bool dirty) {
            if (dirty) {
                _setDirty();
            }
        });
    }
}

// The shapes are deleted here, while the lists are still alive; as children of this object they
// would otherwise go only in the QObject destructor, after the lists.
GeoFenceController::~GeoFenceController()
{
    _clearShapes();
}

// Adopts the present vehicle first, since the signal reports later changes only. The unique
// connection keeps a second start from handling each change twice.
void GeoFenceController::start(bool flyView)
{
    _managerVehicleChanged(_masterController->managerVehicle());
    connect(_masterController, &PlanMasterController::managerVehicleChanged, this,
        &GeoFenceController::_managerVehicleChanged, Qt::UniqueConnection);
    PlanElementController::start(flyView);
}

// Swaps every link from the old vehicle to the new one. The stored handles drop exactly the
// connections made here, lambdas included. With no vehicle the method stops after clearing the
// manager, and requests to the vehicle then do nothing.
void GeoFenceController::_managerVehicleChanged(Vehicle* managerVehicle)
{
    for (const QMetaObject::Connection& connection : std::as_const(_vehicleConnections)) {
        disconnect(connection);
    }
    _vehicleConnections.clear();
    _geoFenceManager = nullptr;

    _managerVehicle = managerVehicle;
    if (!_managerVehicle) {
        qWarning() << "GeoFenceController::managerVehicleChanged managerVehicle=nullptr";
        return;
    }

    _geoFenceManager = _managerVehicle->service<GeoFenceManager>();
    if (_geoFenceManager) {
        _vehicleConnections << connect(_geoFenceManager, &GeoFenceManager::loadComplete, this,
            &GeoFenceController::_managerLoadComplete);
        _vehicleConnections << connect(_geoFenceManager, &GeoFenceManager::sendComplete, this,
            &GeoFenceController::_managerSendComplete);
        _vehicleConnections << connect(_geoFenceManager, &GeoFenceManager::removeAllComplete, this,
            &GeoFenceController::_managerRemoveAllComplete);
        _vehicleConnections << connect(_geoFenceManager, &GeoFenceManager::inProgressChanged, this,
            &GeoFenceController::syncInProgressChanged);
    }
    // Support can change after the vehicle is adopted, as its capabilities and protocol version
    // become known, so both signals have it worked out again.
    const auto emitSupported = [this] { emit supportedChanged(supported()); };
    _vehicleConnections << connect(_managerVehicle, &Vehicle::capabilityBitsChanged, this, emitSupported);
    _vehicleConnections << connect(_managerVehicle, &Vehicle::requestProtocolVersion, this, emitSupported);
    if (ParameterManager* const parameters = _managerVehicle->parameterManager()) {
        _vehicleConnections << connect(parameters, &ParameterManager::parametersReadyChanged, this,
            &GeoFenceController::_parametersReady);
    }

    // Called directly as well as by the signal, because the parameters may have been ready before
    // this vehicle was adopted.
    _parametersReady();
    emit supportedChanged(supported());
}

// Stops watching the four parameter facts and forgets them. They are held through QPointer because
// this class doesn't own them: one that was deleted meanwhile reads as null and is skipped.
void GeoFenceController::_disconnectParameterFacts()
{
    for (QPointer<Fact>* const fact :
        { &_px4CircularFenceFact, &_apmFenceRadiusFact, &_apmFenceEnableFact, &_apmFenceTypeFact }) {
        if (*fact) {
            disconnect(fact->data(), nullptr, this, nullptr);
        }
        *fact = nullptr;
    }
}

// Finds the parameters behind the circular fence and watches them. It runs once per vehicle change
// and again at each ready signal, so old watches go first; otherwise a changed value would be
// announced several times.
void GeoFenceController::_parametersReady()
{
    _disconnectParameterFacts();
    ParameterManager* const parameters = _managerVehicle ? _managerVehicle->parameterManager() : nullptr;
    if (parameters && !_managerVehicle->isOfflineEditingVehicle()) {
        // Callers check that the parameter exists before they use this. The signal is forwarded
        // without its value, as the radius is worked out afresh from all the facts involved.
        const auto watch = [this, parameters](QPointer<Fact>& fact, const char* name) {
            fact = parameters->getParameter(defaultComponent, QLatin1String(name));
            if (fact) {
                connect(fact.data(), &Fact::rawValueChanged, this, &GeoFenceController::paramCircularFenceChanged);
            }
        };
        if (_managerVehicle->px4Firmware()) {
            if (parameters->parameterExists(defaultComponent, QLatin1String(px4CircularFenceParam))) {
                watch(_px4CircularFenceFact, px4CircularFenceParam);
            }
        } else if (_managerVehicle->apmFirmware()) {
            // All three or none: the radius means nothing without the enable switch and the type
            // bits, and paramCircularFence gives 0 if one is absent.
            if (parameters->parameterExists(defaultComponent, QLatin1String(apmFenceRadiusParam))
                && parameters->parameterExists(defaultComponent, QLatin1String(apmFenceEnableParam))
                && parameters->parameterExists(defaultComponent, QLatin1String(apmFenceTypeParam))) {
                watch(_apmFenceRadiusFact, apmFenceRadiusParam);
                watch(_apmFenceEnableFact, apmFenceEnableParam);
                watch(_apmFenceTypeFact, apmFenceTypeParam);
            }
        }
    }
    // Sent even when nothing was found, so that a display drops the previous vehicle's circle.
    emit paramCircularFenceChanged();
}

// The radius of the fence set by parameters, where 0 stands for no such fence: no vehicle, an
// offline one, other firmware, missing facts or a fence switched off.
double GeoFenceController::paramCircularFence() const
{
    if (!_managerVehicle || _managerVehicle->isOfflineEditingVehicle()) {
        return 0;
    }
    if (_managerVehicle->firmwareType() == px4Autopilot) {
        return _px4CircularFenceFact ? _px4CircularFenceFact->rawValue().toDouble() : 0;
    }
    if (_managerVehicle->firmwareType() == ardupilotAutopilot) {
        if (!_apmFenceRadiusFact || !_apmFenceEnableFact || !_apmFenceTypeFact) {
            return 0;
        }
        // The type is a bit mask, so it is tested with & and not compared. A type of 7 contains
        // the bit (7 & 2 = 2) and gives the radius; a type of 5 doesn't (5 & 2 = 0) and gives 0.
        if (!_apmFenceEnableFact->rawValue().toBool()
            || !(_apmFenceTypeFact->rawValue().toInt() & apmFenceTypeCircle)) {
            return 0;
        }
        return _apmFenceRadiusFact->rawValue().toDouble();
    }
    return 0;
}

// Writes the fence into the given object. Both arrays are written even when empty, because load
// requires them, while the breach return key appears only for a valid point.
void GeoFenceController::save(QJsonObject& json)
{
    json[QLatin1String(versionKey)] = fileVersion;

    QJsonArray polygons;
    for (int i = 0; i < _polygons.count(); i++) {
        QJsonObject polygon;
        _polygons.objectAt<KVXFencePolygon*>(i)->writeJson(polygon);
        polygons.append(polygon);
    }
    json[QLatin1String(polygonsKey)] = polygons;

    QJsonArray circles;
    for (int i = 0; i < _circles.count(); i++) {
        QJsonObject circle;
        _circles.objectAt<KVXFenceCircle*>(i)->writeJson(circle);
        circles.append(circle);
    }
    json[QLatin1String(circlesKey)] = circles;

    if (_breachReturnPoint.isValid()) {
        // Assigned directly, not through the setter, so that saving neither marks the fence dirty
        // nor emits a change.
        _breachReturnPoint = breachReturnPointWithAltitude();
        QJsonValue point;
        JsonHelper::saveCoordinate(_breachReturnPoint, true, point);
        json[QLatin1String(breachReturnKey)] = point;
    }
}

// Joins the map position with the altitude held in its own fact. An invalid point comes back
// untouched, so callers can still recognise it as not set.
QGeoCoordinate GeoFenceController::breachReturnPointWithAltitude() const
{
    QGeoCoordinate point = _breachReturnPoint;
    if (!point.isValid()) {
        return point;
    }
    double altitude = _breachReturnAltitudeFact.rawValue().toDouble();
    // Guards against NaN and infinity. If the fact holds NaN and the default is 50, the point gets
    // 50; if the default isn't finite either, it gets 0.
    if (!std::isfinite(altitude)) {
        altitude = std::isfinite(_breachReturnDefaultAltitude) ? _breachReturnDefaultAltitude : 0;
    }
    point.setAltitude(altitude);
    return point;
}

// Replaces the fence with the one in the file; on false, errorString tells why. The present fence
// is dropped before the first check, so a caller that must keep it when a file is bad should load
// into another controller and then use takeLoadedFence.
bool GeoFenceController::load(const QJsonObject& json, QString& errorString)
{
    removeAll();
    errorString.clear();
    _loadNotice.clear();

    const QJsonValue version = json.value(QLatin1String(versionKey));
    // A missing version counts as version 1. This has to precede the key check, which would reject
    // such files for lacking the arrays. The result is true with an empty fence: {"version": 1}
    // gives no notice, but any further key does.
    if (version.isUndefined() || version.toDouble() == 1) {
        // Older files kept their fences in a form this version no longer reads: say that it was
        // left out rather than drop it without a word.
        const QStringList keys = json.keys();
        if (std::any_of(keys.cbegin(), keys.cend(), [](const QString& key) { return key != QLatin1String(versionKey); })) {
            _loadNotice = tr("The geofence of this older plan file was left out: it is stored in a format that is no "
                             "longer supported.");
        }
        setDirty(false);
        return true;
    }

    // The last value of each row tells whether the key is required. Only the breach return point
    // is optional, matching save, which leaves it out when there is none.
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { versionKey, QJsonValue::Double, true },
        { circlesKey, QJsonValue::Array, true },
        { polygonsKey, QJsonValue::Array, true },
        { breachReturnKey, QJsonValue::Array, false },
    };
    if (!JsonHelper::checkKeys(json, keyInfo, errorString)) {
        return false;
    }
    if (version.toDouble() != fileVersion) {
        errorString = tr("GeoFence supports version %1").arg(fileVersion);
        return false;
    }
    if (!_loadShapes(json, errorString)) {
        return false;
    }

    if (json.contains(QLatin1String(breachReturnKey))) {
        QGeoCoordinate point;
        if (!JsonHelper::loadCoordinate(json.value(QLatin1String(breachReturnKey)), true, point, errorString)) {
            return false;
        }
        _breachReturnPoint = point;
        _breachReturnAltitudeFact.setRawValue(point.altitude());
    } else {
        _breachReturnPoint = QGeoCoordinate();
        _breachReturnAltitudeFact.setRawValue(_breachReturnDefaultAltitude);
    }
    // This marks the fence dirty through the connection made in the constructor, so the clean-up
    // has to come after it.
    emit breachReturnPointChanged(_breachReturnPoint);
    // Needed besides the next call, which returns at once if the controller is already clean and
    // would then leave the shapes' own flags set.
    _clearShapeDirtyFlags();
    setDirty(false);
    return true;
}

// Appends the shapes in file order and stops at the first bad one, with the reason in errorString.
// An empty array is valid and adds nothing.
bool GeoFenceController::_loadShapes(const QJsonObject& json, QString& errorString)
{
    const QJsonArray polygons = json.value(QLatin1String(polygonsKey)).toArray();
    for (const QJsonValue& value : polygons) {
        if (!value.isObject()) {
            errorString = tr("GeoFence polygon not stored as object");
            return false;
        }
        auto* const polygon = new KVXFencePolygon(false, this);
        if (!polygon->readJson(value.toObject(), true, errorString)) {
            // Not in the list yet, so clearing the list would never reach it; without this it
            // would stay as a child until the controller is destroyed.
            delete polygon;
            return false;
        }
        _polygons.append(polygon);
    }

    const QJsonArray circles = json.value(QLatin1String(circlesKey)).toArray();
    for (const QJsonValue& value : circles) {
        if (!value.isObject()) {
            errorString = tr("GeoFence circle not stored as object");
            return false;
        }
        auto* const circle = new KVXFenceCircle(this);
        if (!circle->readJson(value.toObject(), errorString)) {
            delete circle;
            return false;
        }
        _circles.append(circle);
    }
    return true;
}

// Takes over the fence of another controller by copying: the source keeps its shapes, and the
// copies belong to this one. The source must be a different controller, since the first step
// empties this one.
void GeoFenceController::takeLoadedFence(GeoFenceController& loaded)
{
    removeAll();
    for (int i = 0; i < loaded._polygons.count(); i++) {
        _polygons.append(new KVXFencePolygon(*loaded._polygons.objectAt<KVXFencePolygon*>(i), this));
    }
    for (int i = 0; i < loaded._circles.count(); i++) {
        _circles.append(new KVXFenceCircle(*loaded._circles.objectAt<KVXFenceCircle*>(i), this));
    }
    _breachReturnPoint = loaded._breachReturnPoint;
    _breachReturnAltitudeFact.setRawValue(loaded._breachReturnAltitudeFact.rawValue());
    _loadNotice = loaded._loadNotice;
    emit breachReturnPointChanged(_breachReturnPoint);
    _clearShapeDirtyFlags();
    setDirty(false);
}

void GeoFenceController::loadFromVehicle()
{
    if (_vehicleRequestAllowed(GeoFenceControllerLog(), "loadFromVehicle") && _geoFenceManager) {
        // Set before the request, so that the answer is accepted even if it arrives during the
        // call. Without it a plan that already has content would be kept and the vehicle's fence
        // ignored.
        _loadRequested = true;
        _geoFenceManager->loadFromVehicle();
    }
}

void GeoFenceController::_clearShapes()
{
    _polygons.clearAndDeleteContents();
    _circles.clearAndDeleteContents();
}

// Empties the fence in the plan only; the vehicle is not contacted. The altitude fact keeps its
// value, so code that fills in another fence sets it separately.
void GeoFenceController::removeAll()
{
    setBreachReturnPoint(QGeoCoordinate());
    _clearShapes();
}

// Returns false when the vehicle's fence was handled at once, and true when offline or when it
// still has to arrive. In the latter case the request stays noted, and the manager's loadComplete
// finishes the job.
bool GeoFenceController::showPlanFromManagerVehicle()
{
    if (_masterController->offline()) {
        qCWarning(GeoFenceControllerLog) << "GeoFenceController::showPlanFromManagerVehicle called while offline";
        return true;
    }
    _loadRequested = true;
    if (_managerVehicle->initialPlanRequestComplete() && !syncInProgress()) {
        _managerLoadComplete();
        return false;
    }
    return true;
}

bool GeoFenceController::supported() const
{
    // The manager's own rule: ArduPilot is never asked its protocol version, and there the
    // MAVLink 2 capability bit stands for it.
    return _managerVehicle && _geoFenceManager && _geoFenceManager->supported();
}

// Counts shapes only: a fence with just a breach return point reports no items.
bool GeoFenceController::containsItems() const
{
    return _polygons.count() > 0 || _circles.count() > 0;
}

bool GeoFenceController::syncInProgress() const
{
    return _geoFenceManager && _geoFenceManager->inProgress();
}

// Signals only real changes. Going clean also cleans the shapes, so that the next edit of one is
// again a change to dirty and gets reported.
void GeoFenceController::setDirty(bool dirty)
{
    if (dirty == _dirty) {
        return;
    }
    _dirty = dirty;
    if (!dirty) {
        _clearShapeDirtyFlags();
    }
    emit dirtyChanged(dirty);
}

void GeoFenceController::_clearShapeDirtyFlags()
{
    _polygons.setDirty(false);
    _circles.setDirty(false);
    for (int i = 0; i < _polygons.count(); i++) {
        _polygons.objectAt<KVXFencePolygon*>(i)->setDirty(false);
    }
    for (int i = 0; i < _circles.count(); i++) {
        _circles.objectAt<KVXFenceCircle*>(i)->setDirty(false);
    }
}

// Takes no arguments, so that signals with different parameters can all be connected to it.
void GeoFenceController::_setDirty()
{
    setDirty(true);
}

void GeoFenceController::sendToVehicle()
{
    if (_vehicleRequestAllowed(GeoFenceControllerLog(), "sendToVehicle") && _geoFenceManager) {
        // The altitude the operator set goes with the point; a point taken from the map has none.
        _geoFenceManager->sendToVehicle(breachReturnPointWithAltitude(), _polygons, _circles);
        // The fence counts as unchanged once the upload is handed to the manager; the outcome is
        // not awaited here.
        setDirty(false);
    }
}

// Asks the manager to clear the fence on the vehicle. The shapes in the plan are not touched by
// this call.
void GeoFenceController::removeAllFromVehicle()
{
    if (_vehicleRequestAllowed(GeoFenceControllerLog(), "removeAllFromVehicle") && _geoFenceManager) {
        _geoFenceManager->removeAll();
    }
}

// Setting the same point again does nothing, which also lets removeAll run on a fence without a
// point and not dirty it on that account.
void GeoFenceController::setBreachReturnPoint(const QGeoCoordinate& breachReturnPoint)
{
    if (breachReturnPoint == _breachReturnPoint) {
        return;
    }
    _breachReturnPoint = breachReturnPoint;
    setDirty(true);
    emit breachReturnPointChanged(breachReturnPoint);
}

// Takes over what the manager has read. That happens in the fly view, after a request from here,
// or when the plan is empty; otherwise the operator's unsent work stays and loadComplete is not
// emitted.
void GeoFenceController::_managerLoadComplete()
{
    const bool planEmpty = _polygons.count() == 0 && _circles.count() == 0 && !_breachReturnPoint.isValid();
    if (_geoFenceManager && (_flyView || _loadRequested || planEmpty)) {
        _breachReturnPoint = _geoFenceManager->breachReturnPoint();
        emit breachReturnPointChanged(_breachReturnPoint);
        // Without a valid point there is no altitude to take, so the fact goes back to the
        // default.
        _breachReturnAltitudeFact.setRawValue(
            _breachReturnPoint.isValid() ? _breachReturnPoint.altitude() : _breachReturnDefaultAltitude);
        _clearShapes();
        // The manager's shapes are copied, so editing the plan doesn't alter what the manager
        // holds.
        for (const KVXFencePolygon* const polygon : _geoFenceManager->polygons()) {
            _polygons.append(new KVXFencePolygon(*polygon, this));
        }
        for (const KVXFenceCircle* const circle : _geoFenceManager->circles()) {
            _circles.append(new KVXFenceCircle(*circle, this));
        }
        // The copies arrive dirty; the fence now equals the vehicle's.
        _clearShapeDirtyFlags();
        setDirty(false);
        emit loadComplete();
    }
    // Cleared even if nothing was taken, so that one request can't let a later, unasked load
    // overwrite the plan.
    _loadRequested = false;
}

// Turns two map corners into a centre and half sizes in metres. A view 4000 m wide and 2000 m high
// gives a halfWidth of 2000 and a halfHeight of 1000.
GeoFenceController::ViewBox GeoFenceController::_viewBox(const QGeoCoordinate& topLeft, const QGeoCoordinate& bottomRight)
{
    const QGeoCoordinate topRight(topLeft.latitude(), bottomRight.longitude());
    const QGeoCoordinate bottomLeft(bottomRight.latitude(), topLeft.longitude());
    ViewBox box;
    box.halfWidth = topLeft.distanceTo(topRight) * 0.5;
    box.halfHeight = topLeft.distanceTo(bottomLeft) * 0.5;
    // Going south gives the latitude and going east the longitude, each measured from the top left
    // corner, so no diagonal bearing is needed.
    box.center = QGeoCoordinate(topLeft.atDistanceAndAzimuth(box.halfHeight, 180).latitude(),
        topLeft.atDistanceAndAzimuth(box.halfWidth, 90).longitude());
    return box;
}

// Adds a rectangle in the middle of the view. For half sizes of 2000 and 1000 m it reaches 1500 m
// to each side and 750 m up and down, unless the maximum is smaller; each direction is capped
// separately.
void GeoFenceController::addInclusionPolygon(const QGeoCoordinate& topLeft, const QGeoCoordinate& bottomRight)
{
    const ViewBox box = _viewBox(topLeft, bottomRight);
    const double halfWidth = std::min(box.halfWidth * shapeFraction, maxDefaultShapeMeters);
    const double halfHeight = std::min(box.halfHeight * shapeFraction, maxDefaultShapeMeters);
    // Steps from the centre east or west first, then north or south. Bearings are in degrees
    // clockwise from north, so -90 is west and 180 is south.
    const auto corner = [&](double eastWest, double northSouth) {
        return box.center.atDistanceAndAzimuth(halfWidth, eastWest).atDistanceAndAzimuth(halfHeight, northSouth);
    };
    auto* const polygon = new KVXFencePolygon(true, this);
    // The corners run clockwise from the top left. Swapping two of them would make the outline
    // cross itself.
    polygon->appendVertices(
        QList<QGeoCoordinate> { corner(-90, 0), corner(90, 0), corner(90, 180), corner(-90, 180) });
    _polygons.append(polygon);
    // Switches off all shapes, the new one included, so it has to come before the new one is
    // switched on. That leaves one shape open for editing.
    clearAllInteractive();
    polygon->setInteractive(true);
}

void GeoFenceController::addInclusionCircle(const QGeoCoordinate& topLeft, const QGeoCoordinate& bottomRight)
{
    const ViewBox box = _viewBox(topLeft, bottomRight);
    // Based on the smaller half size, so the circle fits both ways: 2000 by 1000 m gives 750 m, if
    // the maximum allows it.
    const double radius = std::min(std::min(box.halfWidth, box.halfHeight) * shapeFraction, maxDefaultShapeMeters);
    auto* const circle = new KVXFenceCircle(box.center, radius, true, this);
    _circles.append(circle);
    clearAllInteractive();
    circle->setInteractive(true);
}

// An index outside the list is ignored, and with an empty list that is every index.
void GeoFenceController::deletePolygon(int index)
{
    if (index < 0 || index > _polygons.count() - 1) {
        return;
    }
    // Leaving the list doesn't delete the shape, so it is done here, and only later, because map
    // items may still be using it while the current event is handled.
    _polygons.removeAt(index)->deleteLater();
}

void GeoFenceController::deleteCircle(int index)
{
    if (index < 0 || index > _circles.count() - 1) {
        return;
    }
    _circles.removeAt(index)->deleteLater();
}

// Both kinds are covered, since a polygon and a circle must not be open for editing at the same
// time.
void GeoFenceController::clearAllInteractive()
{
    for (int i = 0; i < _polygons.count(); i++) {
        _polygons.objectAt<KVXFencePolygon*>(i)->setInteractive(false);
    }
    for (int i = 0; i < _circles.count(); i++) {
        _circles.objectAt<KVXFenceCircle*>(i)->setInteractive(false);
    }
}
