/*
 * Keeps a pattern of camera transects over a polygon in step with its settings, and reads and
 * writes it as JSON. A change to the polygon, the camera calculation or a setting leads to
 * _rebuildTransects(), which has _rebuildTransectsPhase1() fill _transects and derives the visual
 * points, entry, exit, bounding cube and statistics from them. Terrain heights are asked for
 * later, through a single-shot timer. Loading a plan goes the other way: _holdRebuild blocks the
 * rebuild while the saved points and mission items are taken over, and _recalcLoadedStatistics()
 * works out figures a rebuild would otherwise have given.
 */
#include "TransectStyleComplexItem.h"

#include "JsonHelper.h"
#include "KMLDocumentBuilder.h"
#include "KMLPlanDocument.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXNumericHelpers.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MissionFlightStatus.h"
#include "MissionItem.h"
#include "PlanAltitudeMode.h"
#include "PlanItemContext.h"
#include "PlanItemFacts.h"
#include "SettingsFact.h"
#include "TerrainAtCoordinateQuery.h"
#include "TerrainPolyPathQuery.h"
#include "Vehicle.h"

#include <QtCore/QJsonArray>
#include <QtCore/QMetaMethod>

#include <memory>
#include <utility>

KVX_LOGGING_CATEGORY(TransectStyleComplexItemLog, "TransectStyleComplexItemLog")

namespace {

// These names are part of the file format, so changing one makes saved plans unreadable. Several
// also name settings facts in the constructor, where a change would lose the stored setting too.
constexpr const char* complexTypeKey = "type";
constexpr const char* complexTypeValue = "ComplexItem";
constexpr const char* complexItemTypeKey = "complexItemType";
constexpr const char* innerObjectKey = "TransectStyleComplexItem";
constexpr const char* versionKey = "version";
constexpr const char* turnAroundDistanceKey = "TurnAroundDistance";
constexpr const char* cameraTriggerInTurnAroundKey = "CameraTriggerInTurnAround";
constexpr const char* hoverAndCaptureKey = "HoverAndCapture";
constexpr const char* refly90DegreesKey = "Refly90Degrees";
constexpr const char* cameraShotsKey = "CameraShots";
constexpr const char* terrainAdjustToleranceKey = "TerrainAdjustTolerance";
constexpr const char* terrainAdjustMaxClimbRateKey = "TerrainAdjustMaxClimbRate";
constexpr const char* terrainAdjustMaxDescentRateKey = "TerrainAdjustMaxDescentRate";
constexpr const char* terrainFlightSpeedKey = "TerrainFlightSpeed";
constexpr const char* cameraCalcKey = "CameraCalc";
constexpr const char* visualTransectPointsKey = "VisualTransectPoints";
constexpr const char* itemsKey = "Items";
// Read only from inner objects older than version 2; _checkInnerObject() turns it into a flag and
// removes it.
constexpr const char* followTerrainKey = "FollowTerrain";

QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

// Loaded on first use and shared: the metadata of the shared facts never changes.
const FactMetaDataMap& transectMetaData()
{
    static const FactMetaDataMap metaData
        = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/TransectStyle.SettingsGroup.json"), nullptr);
    return metaData;
}

} // namespace

TransectStyleComplexItem::TransectStyleComplexItem(
    PlanItemContext* masterController, bool flyView, const QString& settingsGroup)
    : ComplexMissionItem(masterController, flyView)
    , _cameraCalc(masterController, settingsGroup)
{
    const Vehicle* const vehicle = controllerVehicle();
    const bool multiRotor = vehicle && vehicle->multiRotor();
    auto make = [this, &settingsGroup](const char* name) {
        return PlanItemFacts::makeSettingsFact(settingsGroup, transectMetaData(), key(name), this);
    };
    // Multirotors keep this distance under a settings name of their own, so the two kinds of
    // vehicle do not overwrite each other's value. In a plan both use the same JSON key. No
    // vehicle counts as not a multirotor.
    _turnAroundDistanceFact = make(multiRotor ? "TurnAroundDistanceMultiRotor" : turnAroundDistanceKey);
    _cameraTriggerInTurnAroundFact = make(cameraTriggerInTurnAroundKey);
    _hoverAndCaptureFact = make(hoverAndCaptureKey);
    _refly90DegreesFact = make(refly90DegreesKey);
    _terrainAdjustToleranceFact = make(terrainAdjustToleranceKey);
    _terrainAdjustMaxClimbRateFact = make(terrainAdjustMaxClimbRateKey);
    _terrainAdjustMaxDescentRateFact = make(terrainAdjustMaxDescentRateKey);
    _facts = { _turnAroundDistanceFact, _cameraTriggerInTurnAroundFact, _hoverAndCaptureFact, _refly90DegreesFact,
        _terrainAdjustToleranceFact, _terrainAdjustMaxClimbRateFact, _terrainAdjustMaxDescentRateFact };

    _queryTransectsPathHeightInfoTimer.setInterval(pathHeightQueryDelayMs);
    _queryTransectsPathHeightInfoTimer.setSingleShot(true);
    // Never before the pause is over: a query per burst of edits, not per edit.
    _queryTransectsPathHeightInfoTimer.setTimerType(Qt::PreciseTimer);
    connect(&_queryTransectsPathHeightInfoTimer, &QTimer::timeout, this,
        &TransectStyleComplexItem::_reallyQueryTransectsPathHeightInfo);

    // A burst of rebuilds draws the segments once.
    KVXAppServices::registerCompressedSignal(
        QMetaMethod::fromSignal(&TransectStyleComplexItem::_updateFlightPathSegmentsSignal));
    // The queued connection moves the work out of the rebuild: the slot runs from the event loop,
    // once the change that caused it is finished.
    connect(this, &TransectStyleComplexItem::_updateFlightPathSegmentsSignal, this,
        &TransectStyleComplexItem::_updateFlightPathSegmentsDontCallDirectly, Qt::QueuedConnection);

    for (Fact* fact : std::initializer_list<Fact*> { _turnAroundDistanceFact, _hoverAndCaptureFact, _refly90DegreesFact,
             _terrainAdjustMaxClimbRateFact, _terrainAdjustMaxDescentRateFact, _terrainAdjustToleranceFact,
             _cameraTriggerInTurnAroundFact, _cameraCalc.adjustedFootprintSide(),
             _cameraCalc.adjustedFootprintFrontal() }) {
        connect(fact, &Fact::valueChanged, this, &TransectStyleComplexItem::_rebuildTransects);
    }
    connect(
        _cameraCalc.distanceToSurface(), &Fact::rawValueChanged, this, &TransectStyleComplexItem::_rebuildTransects);
    connect(&_surveyAreaPolygon, &KVXMapPolygon::pathChanged, this, &TransectStyleComplexItem::_rebuildTransects);
    connect(&_cameraCalc, &CameraCalc::distanceModeChanged, this, &TransectStyleComplexItem::_rebuildTransects);

    // These relays have to stay below the rebuild connections. Qt calls slots in the order they
    // were connected, so listeners ask for the distances after the points have been rebuilt.
    for (Fact* fact : { _turnAroundDistanceFact, _hoverAndCaptureFact, _refly90DegreesFact }) {
        connect(fact, &Fact::valueChanged, this, &TransectStyleComplexItem::complexDistanceChanged);
        connect(fact, &Fact::valueChanged, this, &TransectStyleComplexItem::greatestDistanceToChanged);
    }
    connect(&_surveyAreaPolygon, &KVXMapPolygon::pathChanged, this, &TransectStyleComplexItem::complexDistanceChanged);
    connect(
        &_surveyAreaPolygon, &KVXMapPolygon::pathChanged, this, &TransectStyleComplexItem::greatestDistanceToChanged);
    connect(this, &TransectStyleComplexItem::visualTransectPointsChanged, this,
        &TransectStyleComplexItem::complexDistanceChanged);
    connect(this, &TransectStyleComplexItem::visualTransectPointsChanged, this,
        &TransectStyleComplexItem::greatestDistanceToChanged);

    for (SettingsFact* fact : std::as_const(_facts)) {
        connect(fact, &Fact::valueChanged, this, &TransectStyleComplexItem::_setDirty);
    }
    connect(&_surveyAreaPolygon, &KVXMapPolygon::pathChanged, this, &TransectStyleComplexItem::_setDirty);
    // Only a change to dirty is passed on. A polygon or camera calculation that stops being dirty
    // says nothing about the item's other edits.
    connect(&_surveyAreaPolygon, &KVXMapPolygon::dirtyChanged, this, &TransectStyleComplexItem::_setIfDirty);
    connect(&_cameraCalc, &CameraOptics::dirtyChanged, this, &TransectStyleComplexItem::_setIfDirty);

    connect(&_surveyAreaPolygon, &KVXMapPolygon::pathChanged, this, &TransectStyleComplexItem::coveredAreaChanged);

    connect(
        _cameraCalc.distanceToSurface(), &Fact::rawValueChanged, this, &TransectStyleComplexItem::_amslEntryAltChanged);
    connect(
        _cameraCalc.distanceToSurface(), &Fact::rawValueChanged, this, &TransectStyleComplexItem::_amslExitAltChanged);
    connect(_cameraCalc.distanceToSurface(), &Fact::rawValueChanged, this,
        &TransectStyleComplexItem::minAMSLAltitudeChanged);
    connect(_cameraCalc.distanceToSurface(), &Fact::rawValueChanged, this,
        &TransectStyleComplexItem::maxAMSLAltitudeChanged);
    connect(&_cameraCalc, &CameraCalc::distanceModeChanged, this, &TransectStyleComplexItem::_amslEntryAltChanged);
    connect(&_cameraCalc, &CameraCalc::distanceModeChanged, this, &TransectStyleComplexItem::_amslExitAltChanged);
    connect(&_cameraCalc, &CameraCalc::distanceModeChanged, this, &TransectStyleComplexItem::minAMSLAltitudeChanged);
    connect(&_cameraCalc, &CameraCalc::distanceModeChanged, this, &TransectStyleComplexItem::maxAMSLAltitudeChanged);
    connect(&_cameraCalc, &CameraCalc::distanceModeChanged, this,
        &TransectStyleComplexItem::_updateFlightPathSegmentsSignal);
    // Runs after the rebuild connected above. If it resets the refly or turnaround setting, the
    // changed fact triggers a rebuild of its own, so the last rebuild sees the final values.
    connect(&_cameraCalc, &CameraCalc::distanceModeChanged, this, &TransectStyleComplexItem::_distanceModeChanged);
    if (masterController) {
        connect(
            &_cameraCalc, &CameraCalc::distanceModeChanged, masterController, &PlanItemContext::recalcTerrainProfile);
    }

    connect(
        _hoverAndCaptureFact, &Fact::rawValueChanged, this, &TransectStyleComplexItem::_handleHoverAndCaptureEnabled);
    connect(
        this, &TransectStyleComplexItem::wizardModeChanged, this, &TransectStyleComplexItem::readyForSaveStateChanged);
    connect(
        &_surveyAreaPolygon, &KVXMapPolygon::isValidChanged, this, &TransectStyleComplexItem::readyForSaveStateChanged);

    // Setting up the members may have marked them as changed. _dirty is written directly because a
    // new item has no change to announce.
    _surveyAreaPolygon.setDirty(false);
    _cameraCalc.setDirty(false);
    _dirty = false;
}

TransectStyleComplexItem::~TransectStyleComplexItem()
{
    // The segments and queries answer into this object: cut them off before the members go.
    _forgetTerrainQueries();
}

Fact* TransectStyleComplexItem::turnAroundDistance() const
{
    return _turnAroundDistanceFact;
}

Fact* TransectStyleComplexItem::cameraTriggerInTurnAround() const
{
    return _cameraTriggerInTurnAroundFact;
}

Fact* TransectStyleComplexItem::hoverAndCapture() const
{
    return _hoverAndCaptureFact;
}

Fact* TransectStyleComplexItem::refly90Degrees() const
{
    return _refly90DegreesFact;
}

Fact* TransectStyleComplexItem::terrainAdjustTolerance() const
{
    return _terrainAdjustToleranceFact;
}

Fact* TransectStyleComplexItem::terrainAdjustMaxClimbRate() const
{
    return _terrainAdjustMaxClimbRateFact;
}

Fact* TransectStyleComplexItem::terrainAdjustMaxDescentRate() const
{
    return _terrainAdjustMaxDescentRateFact;
}

// Stopping for each shot takes a vehicle that can hover; without a vehicle the answer is false.
bool TransectStyleComplexItem::hoverAndCaptureAllowed() const
{
    const Vehicle* const vehicle = controllerVehicle();
    return vehicle && (vehicle->multiRotor() || vehicle->vtol());
}

double TransectStyleComplexItem::triggerDistance() const
{
    return _cameraCalc.adjustedFootprintFrontal()->rawValue().toDouble();
}

bool TransectStyleComplexItem::hoverAndCaptureEnabled() const
{
    return _hoverAndCaptureFact->rawValue().toBool();
}

double TransectStyleComplexItem::_turnAroundDistance() const
{
    return _turnAroundDistanceFact->rawValue().toDouble();
}

QString TransectStyleComplexItem::commandDescription() const
{
    return tr("Transect");
}

QString TransectStyleComplexItem::commandName() const
{
    return tr("Transect");
}

QString TransectStyleComplexItem::abbreviation() const
{
    return tr("T");
}

double TransectStyleComplexItem::specifiedFlightSpeed() const
{
    return qQNaN();
}

double TransectStyleComplexItem::specifiedGimbalYaw() const
{
    return qQNaN();
}

double TransectStyleComplexItem::specifiedGimbalPitch() const
{
    return qQNaN();
}

double TransectStyleComplexItem::specifiedVehicleYaw() const
{
    return qQNaN();
}

void TransectStyleComplexItem::setCoordinate(const QGeoCoordinate& coordinate)
{
    // The coordinate follows the transects.
    Q_UNUSED(coordinate)
}

void TransectStyleComplexItem::setSequenceNumber(int sequenceNumber)
{
    if (_sequenceNumber != sequenceNumber) {
        _sequenceNumber = sequenceNumber;
        emit sequenceNumberChanged(sequenceNumber);
        emit lastSequenceNumberChanged(lastSequenceNumber());
    }
}

void TransectStyleComplexItem::setMissionFlightStatus(MissionFlightStatus& missionFlightStatus)
{
    ComplexMissionItem::setMissionFlightStatus(missionFlightStatus);
    // NaN has to count as equal to NaN here: with a plain comparison an unknown speed would look
    // like a change on every pass, and could rebuild each time.
    if (nanAwareFuzzyEqual(_vehicleSpeed, missionFlightStatus.vehicleSpeed)) {
        return;
    }
    _vehicleSpeed = missionFlightStatus.vehicleSpeed;
    // Only the terrain rate limits use the speed: rebuilding for anything else would throw away
    // the mission items of a loaded plan on its first statistics pass.
    if (_cameraCalc.distanceMode() == PlanAltitudeMode::CalcAboveTerrain
        && (_terrainAdjustMaxClimbRateFact->rawValue().toDouble() > 0
            || _terrainAdjustMaxDescentRateFact->rawValue().toDouble() > 0)) {
        _rebuildTransects();
    }
    emit timeBetweenShotsChanged();
}

void TransectStyleComplexItem::applyNewAltitude(double newAltitude)
{
    _cameraCalc.valueSetIsDistance()->setRawValue(true);
    // Nothing more needs to be called: the fact's change signal drives the rebuild, the dirty
    // state of the camera calculation and the altitude signals.
    _cameraCalc.distanceToSurface()->setRawValue(newAltitude);
}

// Calculated terrain following starts without a refly pass and without turnarounds, so entering
// the mode resets both. Leaving it does not bring the old values back. _load() has to set these
// two facts after the camera calculation for this reason.
void TransectStyleComplexItem::_distanceModeChanged(int distanceMode)
{
    if (distanceMode == PlanAltitudeMode::CalcAboveTerrain) {
        _refly90DegreesFact->setRawValue(false);
        _turnAroundDistanceFact->setRawValue(0.0);
    }
}

// Hovering at the shots and triggering in the turnarounds exclude each other, and the hover
// setting wins: switching it on switches the trigger off. Switching it off again does not restore
// the trigger.
void TransectStyleComplexItem::_handleHoverAndCaptureEnabled(const QVariant& enabled)
{
    if (enabled.toBool() && _cameraTriggerInTurnAroundFact->rawValue().toBool()) {
        _cameraTriggerInTurnAroundFact->setRawValue(false);
    }
}

void TransectStyleComplexItem::setDirty(bool dirty)
{
    // Passed down even if this item is not dirty itself, so that a later edit of the polygon or
    // camera can signal a change again. Their dirtyChanged(false) comes back to _setIfDirty(),
    // which ignores it.
    if (!dirty) {
        _surveyAreaPolygon.setDirty(false);
        _cameraCalc.setDirty(false);
    }
    if (_dirty != dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

void TransectStyleComplexItem::_setDirty()
{
    setDirty(true);
}

void TransectStyleComplexItem::_setIfDirty(bool dirty)
{
    if (dirty) {
        setDirty(true);
    }
}

// Neither coordinate moves; the signals make listeners read again the altitudes that go with them.
void TransectStyleComplexItem::_updateCoordinateAltitudes()
{
    emit coordinateChanged(_coordinate);
    emit exitCoordinateChanged(_exitCoordinate);
}

// Checking the points is enough, since on a straight leg the farthest place is one of its ends.
// distanceTo() does not count altitude, and without points the result is 0.
double TransectStyleComplexItem::greatestDistanceTo(const QGeoCoordinate& other) const
{
    double greatest = 0;
    for (const QVariant& point : _visualTransectPoints) {
        greatest = qMax(greatest, point.value<QGeoCoordinate>().distanceTo(other));
    }
    return greatest;
}

void TransectStyleComplexItem::_clearMissionItemsFromFile()
{
    // The items are children of the owner object, so deleting it frees them; the list is emptied
    // first so that it does not hold freed pointers. With nothing loaded the owner is null and the
    // delete does nothing.
    _missionItemsFromFile.clear();
    delete _missionItemsFromFileOwner;
    _missionItemsFromFileOwner = nullptr;
}

// Adds up the legs between neighbouring points. The list is flat, so the legs that join one
// transect to the next count too: 100, 20 and 100 m give 220 m. No point or a single one gives 0.
void TransectStyleComplexItem::_recalcComplexDistance()
{
    _complexDistance = 0;
    for (qsizetype i = 1; i < _visualTransectPoints.count(); i++) {
        _complexDistance += _visualTransectPoints[i - 1].value<QGeoCoordinate>().distanceTo(
            _visualTransectPoints[i].value<QGeoCoordinate>());
    }
    emit complexDistanceChanged();
}

void TransectStyleComplexItem::_rebuildTransects()
{
    // Set while a plan is being read. The facts change one by one then, and a rebuild would
    // replace the points that came from the file.
    if (_holdRebuild) {
        return;
    }
    // The heights and the flight path belong to the old transects, so they go together with them
    // before phase 1 fills _transects anew.
    _transects.clear();
    _rgPathHeightInfo.clear();
    _rgFlightPathCoordInfo.clear();
    _rebuildTransectsPhase1();
    // Unknown again, as the old limits belong to the old transects.
    _minAMSLAltitude = qQNaN();
    _maxAMSLAltitude = qQNaN();

    switch (_cameraCalc.distanceMode()) {
    // Calculated terrain following cannot build its flight path yet, because the path depends on
    // heights still to be queried. The points, entry and exit below do not wait for them.
    case PlanAltitudeMode::CalcAboveTerrain:
    case PlanAltitudeMode::TerrainFrame:
        // The terrain frame flies the path at once; the heights give its altitudes above sea level.
        if (_cameraCalc.distanceMode() == PlanAltitudeMode::TerrainFrame) {
            _buildFlightPathCoordInfoFromTransects();
        }
        // The path heights were just cleared, so whether the item can be saved may have changed.
        emit readyForSaveStateChanged();
        if (!_transects.isEmpty()) {
            // Starting a running timer begins the pause again. With edits closer together than the
            // delay, only the last one leads to a query, and it uses the latest transects.
            _queryTransectsPathHeightInfoTimer.start();
        }
        break;
    case PlanAltitudeMode::Relative:
    case PlanAltitudeMode::Absolute:
        _buildFlightPathCoordInfoFromTransects();
        break;
    default:
        qCWarning(TransectStyleComplexItemLog)
            << "Internal Error: _rebuildTransects - invalid _cameraCalc.distanceMode()"
            << PlanAltitudeMode::enumeratorName(_cameraCalc.distanceMode());
        return;
    }

    // The horizontal bounds start at the opposite extremes, so the first point replaces them:
    // latitude 47 makes north max(-90, 47) = 47 and south min(90, 47) = 47. Later points can only
    // widen the box.
    double north = -90.0;
    double south = 90.0;
    double east = -180.0;
    double west = 180.0;
    double bottom = 100000.0;
    double top = 0.0;
    _visualTransectPoints.clear();
    for (const QList<CoordInfo_t>& transect : std::as_const(_transects)) {
        for (const CoordInfo_t& point : transect) {
            const QGeoCoordinate& coord = point.coord;
            _visualTransectPoints.append(QVariant::fromValue(coord));
            north = qMax(north, coord.latitude());
            south = qMin(south, coord.latitude());
            east = qMax(east, coord.longitude());
            west = qMin(west, coord.longitude());
            // A point may come without an altitude. qMin() would take the NaN as the new bottom,
            // so such points are left out; if no point has an altitude, bottom stays 100000 and
            // top 0.
            if (!qIsNaN(coord.altitude())) {
                bottom = qMin(bottom, coord.altitude());
                top = qMax(top, coord.altitude());
            }
        }
    }
    _setBoundingCube(KVXGeoBoundingCube(QGeoCoordinate(north, west, bottom), QGeoCoordinate(south, east, top)));
    emit visualTransectPointsChanged();

    // Entry and exit are the first and last points over all transects, and both are invalid when
    // there are none. The signals wait until both are set, so a listener does not see a new entry
    // with an old exit.
    _coordinate
        = _visualTransectPoints.isEmpty() ? QGeoCoordinate() : _visualTransectPoints.first().value<QGeoCoordinate>();
    _exitCoordinate
        = _visualTransectPoints.isEmpty() ? QGeoCoordinate() : _visualTransectPoints.last().value<QGeoCoordinate>();
    emit coordinateChanged(_coordinate);
    emit exitCoordinateChanged(_exitCoordinate);

    // An item becomes complete when a rebuild gets this far or when a plan is loaded into it.
    if (_isIncomplete) {
        _isIncomplete = false;
        emit isIncompleteChanged();
    }
    // visualTransectPointsChanged() has already passed on complexDistanceChanged() above; it is
    // emitted again in here, with the new sum.
    _recalcComplexDistance();
    _recalcCameraShots();

    // These come last, when points, distance and shot count agree, because a listener may read any
    // of them at once. The segments are only requested here and follow from the event loop.
    emit lastSequenceNumberChanged(lastSequenceNumber());
    emit timeBetweenShotsChanged();
    emit additionalTimeDelayChanged();
    emit minAMSLAltitudeChanged();
    emit maxAMSLAltitudeChanged();
    emit _updateFlightPathSegmentsSignal();
    emit amslEntryAltChanged(amslEntryAlt());
    emit amslExitAltChanged(amslExitAlt());
}

void TransectStyleComplexItem::addSurveyAreaKML(KMLDocumentBuilder& document) const
{
    QDomElement placemark = document.createPlacemark(QStringLiteral("Survey Area"), true);
    placemark.appendChild(_surveyAreaPolygon.toKmlPolygonElement(document));
    // In KML a leading # refers to a style defined in the same document.
    document.addTextElement(placemark, QStringLiteral("styleUrl"), QStringLiteral("#%1").arg("SurveyPolygonStyle"));
    document.addToDocument(placemark);
}

void TransectStyleComplexItem::addKMLVisuals(KMLPlanDocument& domDocument)
{
    addSurveyAreaKML(domDocument);
}

void TransectStyleComplexItem::save(QJsonArray& planItems)
{
    QJsonObject complexObject;
    _writeJsonObject(complexObject);
    planItems.append(complexObject);
}

// A preset is written by the same function as a plan item. Points or mission items in it do no
// harm: _load() does not read them when forPresets is set.
void TransectStyleComplexItem::savePreset(const QString& name)
{
    QJsonObject presetObject;
    _writeJsonObject(presetObject);
    _savePresetJson(name, presetObject);
}

void TransectStyleComplexItem::loadPreset(const QString& name)
{
    QString errorString;
    if (!_loadPresetObject(_loadPresetJson(name), errorString)) {
        _reportPresetLoadFailure(name, errorString);
    }
    // Runs after a failed load as well, and when no fact changed its value, so the transects match
    // the settings as they now stand.
    _rebuildTransects();
}

// The version given here belongs to the outer object of the concrete item type. The shared
// settings nested inside carry jsonVersion, so the two can advance separately.
void TransectStyleComplexItem::_saveWithHeader(QJsonObject& complexObject, int version, const QString& complexItemType)
{
    _save(complexObject);
    complexObject[QLatin1String(JsonHelper::jsonVersionKey)] = version;
    complexObject[QLatin1String(complexTypeKey)] = QLatin1String(complexTypeValue);
    complexObject[QLatin1String(complexItemTypeKey)] = complexItemType;
}

void TransectStyleComplexItem::_save(QJsonObject& complexObject)
{
    QJsonObject inner;
    inner.insert(key(versionKey), jsonVersion);
    inner.insert(key(turnAroundDistanceKey), _turnAroundDistanceFact->rawValue().toDouble());
    inner.insert(key(cameraTriggerInTurnAroundKey), _cameraTriggerInTurnAroundFact->rawValue().toBool());
    inner.insert(key(hoverAndCaptureKey), _hoverAndCaptureFact->rawValue().toBool());
    inner.insert(key(refly90DegreesKey), _refly90DegreesFact->rawValue().toBool());
    inner.insert(key(cameraShotsKey), _cameraShots);
    // _load() demands the tolerance and both rates in this mode. The speed goes along because the
    // rate limits depend on it; a NaN speed becomes null, as JSON has no NaN.
    if (_cameraCalc.distanceMode() == PlanAltitudeMode::CalcAboveTerrain) {
        inner.insert(key(terrainAdjustToleranceKey), _terrainAdjustToleranceFact->rawValue().toDouble());
        inner.insert(key(terrainAdjustMaxClimbRateKey), _terrainAdjustMaxClimbRateFact->rawValue().toDouble());
        inner.insert(key(terrainAdjustMaxDescentRateKey), _terrainAdjustMaxDescentRateFact->rawValue().toDouble());
        inner.insert(key(terrainFlightSpeedKey), _vehicleSpeed);
    }
    QJsonObject cameraObject;
    _cameraCalc.save(cameraObject);
    inner.insert(key(cameraCalcKey), cameraObject);

    QJsonValue transectPoints;
    JsonHelper::saveCoordinateArray(_visualTransectPoints, false, transectPoints);
    inner.insert(key(visualTransectPointsKey), transectPoints);

    // The items are made only to be written out: as children of this local object they are freed
    // when the function returns.
    QObject temporaryParent;
    QList<MissionItem*> items;
    appendMissionItems(items, &temporaryParent);
    QJsonArray itemsArray;
    for (const MissionItem* item : std::as_const(items)) {
        QJsonObject itemObject;
        item->save(itemObject);
        itemsArray.append(itemObject);
    }
    inner.insert(key(itemsKey), itemsArray);
    complexObject.insert(key(innerObjectKey), inner);
}

// Copies the shared part into inner and brings older versions up to the current keys before
// checking them; complexObject itself stays as it is. Version 1 with FollowTerrain true gives
// followTerrain = true and an inner object without that key. A missing CameraShots becomes 0,
// which makes _recalcLoadedStatistics() count the shots.
bool TransectStyleComplexItem::_checkInnerObject(const QJsonObject& complexObject, bool forPresets, QJsonObject& inner,
    bool& followTerrain, QString& errorString) const
{
    if (!JsonHelper::checkKeys(complexObject, { { innerObjectKey, QJsonValue::Object, true } }, errorString)) {
        return false;
    }
    inner = complexObject.value(key(innerObjectKey)).toObject();
    followTerrain = false;
    const int version = inner.value(key(versionKey)).toInt(0);
    if (version < 2) {
        // Versions 0 and 1 are upgraded here; without "version" the key check below refuses it.
        if (!inner.contains(key(cameraShotsKey))) {
            inner.insert(key(cameraShotsKey), 0);
        }
        followTerrain = inner.value(key(followTerrainKey)).toBool(false);
        inner.remove(key(followTerrainKey));
    } else if (version != 2) {
        errorString = tr("TransectStyleComplexItem version %2 not supported").arg(version);
        return false;
    }
    // The last field says whether the key is required. Points and mission items belong to one
    // particular area, so a preset can do without them.
    QList<JsonHelper::KeyValidateInfo> keys = {
        { versionKey, QJsonValue::Double, true },
        { turnAroundDistanceKey, QJsonValue::Double, true },
        { cameraTriggerInTurnAroundKey, QJsonValue::Bool, true },
        { hoverAndCaptureKey, QJsonValue::Bool, true },
        { refly90DegreesKey, QJsonValue::Bool, true },
        { cameraCalcKey, QJsonValue::Object, true },
        { cameraShotsKey, QJsonValue::Double, true },
        { visualTransectPointsKey, QJsonValue::Array, !forPresets },
        { itemsKey, QJsonValue::Array, !forPresets },
    };
    return JsonHelper::checkKeys(inner, keys, errorString);
}

// Loads the shared part and then, through loadOwn, what the concrete item adds. For a plan both
// run under the hold, which is released on failure too. loadOwn cannot report an error, so
// whatever may be refused has to be checked before this call. A preset is not held, as its
// settings are meant to produce new transects.
bool TransectStyleComplexItem::_loadHoldingRebuild(const QJsonObject& complexObject, int sequenceNumber,
    bool forPresets, QString& errorString, const std::function<void()>& loadOwn)
{
    _holdRebuild = !forPresets;
    if (!_load(complexObject, forPresets, errorString)) {
        _holdRebuild = false;
        return false;
    }
    if (!forPresets) {
        setSequenceNumber(sequenceNumber);
    }
    loadOwn();
    _holdRebuild = false;
    return true;
}

// The rebuild that normally gives these figures was held during loading. The distance is not saved
// and is added up from the loaded points; the shot count comes from the file, and 0 stands for one
// still to be counted.
void TransectStyleComplexItem::_recalcLoadedStatistics()
{
    _recalcComplexDistance();
    if (_cameraShots == 0) {
        _recalcCameraShots();
    }
}

bool TransectStyleComplexItem::_load(const QJsonObject& complexObject, bool forPresets, QString& errorString)
{
    // Everything is read and checked first: a refused object must not change the settings that
    // seed the next item of this kind.
    QJsonObject inner;
    bool followTerrain = false;
    if (!_checkInnerObject(complexObject, forPresets, inner, followTerrain, errorString)) {
        return false;
    }
    QJsonObject cameraObject;
    if (!_cameraCalc.checkJson(inner.value(key(cameraCalcKey)).toObject(), followTerrain, cameraObject, errorString)) {
        return false;
    }
    // Taken from the checked camera object, since _cameraCalc still has its previous mode at this
    // point.
    const bool calcAboveTerrain
        = cameraObject.value(QLatin1String("DistanceMode")).toInt() == PlanAltitudeMode::CalcAboveTerrain;
    if (calcAboveTerrain) {
        const QList<JsonHelper::KeyValidateInfo> terrainKeys = {
            { terrainAdjustToleranceKey, QJsonValue::Double, true },
            { terrainAdjustMaxClimbRateKey, QJsonValue::Double, true },
            { terrainAdjustMaxDescentRateKey, QJsonValue::Double, true },
            { terrainFlightSpeedKey, QJsonValue::Double, false },
        };
        if (!JsonHelper::checkKeys(inner, terrainKeys, errorString)) {
            return false;
        }
    }
    // Taken as written, a distance or rate below its setting's minimum (a hand-edited file) would
    // make the pattern's parts disagree: a negative turnaround counts as one for the camera
    // triggers but is never flown.
    QList<std::pair<const char*, Fact*>> limited { { turnAroundDistanceKey, _turnAroundDistanceFact } };
    if (calcAboveTerrain) {
        limited.append({ { terrainAdjustToleranceKey, _terrainAdjustToleranceFact },
            { terrainAdjustMaxClimbRateKey, _terrainAdjustMaxClimbRateFact },
            { terrainAdjustMaxDescentRateKey, _terrainAdjustMaxDescentRateFact } });
    }
    // With a minimum of 0, a TurnAroundDistance of -5 is refused as "Invalid TurnAroundDistance:
    // -5". The terrain limits are tested only in the mode that uses them.
    for (const auto& [name, fact] : std::as_const(limited)) {
        const double value = inner.value(key(name)).toDouble();
        if (value < fact->rawMin().toDouble()) {
            errorString = tr("Invalid %1: %2").arg(key(name), QString::number(value));
            return false;
        }
    }

    QVariantList transectPoints;
    // Owns the items while they are being read. If one fails to load, returning deletes the owner
    // and with it the items made so far, including the failed one.
    auto itemsOwner = std::make_unique<QObject>();
    QList<MissionItem*> items;
    if (!forPresets) {
        if (!JsonHelper::loadCoordinateArray(
                inner.value(key(visualTransectPointsKey)), false, transectPoints, errorString)) {
            return false;
        }
        const QJsonArray itemsArray = inner.value(key(itemsKey)).toArray();
        for (const QJsonValue& itemValue : itemsArray) {
            auto* const item = new MissionItem(itemsOwner.get());
            if (!item->load(itemValue.toObject(), 0, errorString)) {
                return false;
            }
            items.append(item);
        }
    }

    // Nothing below can be refused, so from here on the members may change.
    if (!forPresets) {
        _visualTransectPoints = transectPoints;
        _coordinate = transectPoints.isEmpty() ? QGeoCoordinate() : transectPoints.first().value<QGeoCoordinate>();
        _exitCoordinate = transectPoints.isEmpty() ? QGeoCoordinate() : transectPoints.last().value<QGeoCoordinate>();
        _isIncomplete = false;
        // The previous items are freed before the new owner takes their place. release() then
        // gives up the local ownership and this item becomes the Qt parent, so the loaded items
        // live until they are cleared or the item is deleted.
        _clearMissionItemsFromFile();
        _missionItemsFromFileOwner = itemsOwner.release();
        _missionItemsFromFileOwner->setParent(this);
        _missionItemsFromFile = items;
    }
    // This has to come before the facts below. A change to calculated terrain following runs
    // _distanceModeChanged(), which clears the refly setting and the turnaround distance; set
    // afterwards, they keep the values from the file.
    _cameraCalc.loadChecked(cameraObject, forPresets);
    _turnAroundDistanceFact->setRawValue(inner.value(key(turnAroundDistanceKey)).toDouble());
    _cameraTriggerInTurnAroundFact->setRawValue(inner.value(key(cameraTriggerInTurnAroundKey)).toBool());
    // Set after the turnaround trigger: if the file has both on and this fact changes to true,
    // _handleHoverAndCaptureEnabled() switches the trigger off again. In the reverse order both
    // would stay on.
    _hoverAndCaptureFact->setRawValue(inner.value(key(hoverAndCaptureKey)).toBool());
    _refly90DegreesFact->setRawValue(inner.value(key(refly90DegreesKey)).toBool());
    _cameraShots = inner.value(key(cameraShotsKey)).toInt();

    if (calcAboveTerrain) {
        _terrainAdjustToleranceFact->setRawValue(inner.value(key(terrainAdjustToleranceKey)).toDouble());
        _terrainAdjustMaxClimbRateFact->setRawValue(inner.value(key(terrainAdjustMaxClimbRateKey)).toDouble());
        _terrainAdjustMaxDescentRateFact->setRawValue(inner.value(key(terrainAdjustMaxDescentRateKey)).toDouble());
        // The key is optional; without it the speed already known stays in use.
        if (inner.contains(key(terrainFlightSpeedKey))) {
            _vehicleSpeed = JsonHelper::doubleOrNaN(inner.value(key(terrainFlightSpeedKey)));
        }
        if (!forPresets) {
            // With the rebuild held, the altitude limits come from the loaded items. Only
            // fly-through commands count, since param7 is their altitude. NaN stands for "none
            // yet", so the first altitude sets both limits: 120, 135 and 110 give 110 and 135.
            _minAMSLAltitude = qQNaN();
            _maxAMSLAltitude = qQNaN();
            for (const MissionItem* item : std::as_const(_missionItemsFromFile)) {
                if (_flyThroughCommand(item->command())) {
                    const double altitude = item->param7();
                    _minAMSLAltitude = qIsNaN(_minAMSLAltitude) ? altitude : qMin(_minAMSLAltitude, altitude);
                    _maxAMSLAltitude = qIsNaN(_maxAMSLAltitude) ? altitude : qMax(_maxAMSLAltitude, altitude);
                }
            }
        }
    }

    // A preset needs no signals here, because loadPreset() rebuilds afterwards and the rebuild
    // sends them. For a plan in the terrain frame the heights at the mission items are queried
    // first; in the other modes the altitudes can be announced at once.
    if (!forPresets) {
        if (_cameraCalc.distanceMode() == PlanAltitudeMode::TerrainFrame) {
            _queryMissionItemCoordHeights();
        } else {
            emit minAMSLAltitudeChanged();
            emit maxAMSLAltitudeChanged();
            emit amslEntryAltChanged(amslEntryAlt());
            emit amslExitAltChanged(amslExitAlt());
            emit _updateFlightPathSegmentsSignal();
        }
    }
    return true;
}
