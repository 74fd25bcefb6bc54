/*
 * Plans a flight around a structure in stacked orbits, with the camera triggering by distance
 * along each one. The structure's outline is offset outward by the scan distance to give the
 * flight polygon, and a change of that polygon drives the shot count, the distance, the numbering
 * and the terrain segments. Layer count and altitudes come from the structure's height, the scan
 * bottom and the photo's frontal footprint. Fewer than three flight vertices mean that there is
 * nothing to fly: the item is not ready to save and emits no mission items. Item count, numbering
 * and layer limit share one layout and must change together.
 */
#include "StructureScanComplexItem.h"

#include "AppSettings.h"
#include "JsonHelper.h"
#include "KVXAppServices.h"
#include "KVXNumericHelpers.h"
#include "MissionFlightStatus.h"
#include "MissionItem.h"
#include "PlanItemContext.h"
#include "PlanItemFacts.h"
#include "SettingsFact.h"
#include "SettingsManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QLineF>
#include <QtCore/QMetaMethod>

#include "KVXLoggingCategory.h"
#include <cmath>
#include <limits>
#include <memory>

KVX_LOGGING_CATEGORY(StructureScanComplexItemLog, "StructureScanComplexItemLog")

const QString StructureScanComplexItem::name
    = QCoreApplication::translate("StructureScanComplexItem", "Structure Scan");
const QString StructureScanComplexItem::settingsGroup = QStringLiteral("StructureScan");
const QString StructureScanComplexItem::jsonComplexItemTypeValue = QStringLiteral("StructureScan");

namespace {

constexpr int cmdWaypoint = 16;
constexpr int cmdSetRoiWpnextOffset = 196;
constexpr int cmdSetRoiNone = 197;
constexpr int cmdSetCamTriggDist = 206;
constexpr int frameMission = 2;
constexpr int frameGlobalRelativeAlt = 3;
// Sequence numbers are 16 bits on the wire.
constexpr int maxMissionItems = 65535;

constexpr const char* entranceAltKey = "EntranceAltitude";
constexpr const char* scanBottomAltKey = "ScanBottomAlt";
constexpr const char* structureHeightKey = "StructureHeight";
constexpr const char* layersKey = "Layers";
constexpr const char* gimbalPitchKey = "GimbalPitch";
constexpr const char* startFromTopKey = "StartFromTop";
constexpr const char* cameraCalcKey = "CameraCalc";
// Not read by older readers, which ignore keys they do not know.
constexpr const char* startVertexKey = "StartVertex";

QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

const FactMetaDataMap& structureMetaData()
{
    // Read from the resource once and then shared by all items of this type.
    static const FactMetaDataMap metaData
        = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/StructureScan.SettingsGroup.json"), nullptr);
    return metaData;
}

// Signed area in the polygon's local plane: positive for counter-clockwise.
double planeArea(const QList<QPointF>& points)
{
    double area = 0;
    for (qsizetype i = 0; i < points.count(); i++) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % points.count()];
        // The shoelace sum, with the modulo closing the outline. The square (0,0), (1,0), (1,1),
        // (0,1) adds up to 2 and gives an area of 1; listed the other way round it gives -1.
        area += a.x() * b.y() - b.x() * a.y();
    }
    return area / 2.0;
}

bool edgesCross(const QList<QPointF>& points)
{
    const qsizetype n = points.count();
    for (qsizetype i = 0; i < n; i++) {
        const QLineF a(points[i], points[(i + 1) % n]);
        // Neighbouring edges share a vertex and would always count as touching, so the inner loop
        // starts two edges on.
        for (qsizetype j = i + 2; j < n; j++) {
            // The first and last edges are neighbours as well. In a square this leaves the pairs 0
            // with 2 and 1 with 3.
            if (i == 0 && j == n - 1) {
                continue;
            }
            QPointF crossing;
            // Only a bounded intersection lies on both edges; lines that would meet beyond their
            // ends do not count.
            if (a.intersects(QLineF(points[j], points[(j + 1) % n]), &crossing) == QLineF::BoundedIntersection) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The facts have to exist before the connections that use them, and the layer count and an outline
// file are handled last, when the connections can carry their effects to the derived values.
StructureScanComplexItem::StructureScanComplexItem(
    PlanItemContext* masterController, bool flyView, const QString& kmlOrShpFile)
    : ComplexMissionItem(masterController, flyView)
    , _cameraCalc(masterController, settingsGroup)
{
    auto make = [this](const char* factName) {
        return PlanItemFacts::makeSettingsFact(settingsGroup, structureMetaData(), key(factName), this);
    };
    _scanBottomAltFact = make(scanBottomAltKey);
    _structureHeightFact = make(structureHeightKey);
    _layersFact = make(layersKey);
    _gimbalPitchFact = make(gimbalPitchKey);
    _startFromTopFact = make(startFromTopKey);
    _entranceAltFact = make(entranceAltKey);
    _editorQml = QStringLiteral("qrc:/qml/StructureScanEditor.qml");
    // Entered from the application's default altitude instead of the stored setting, and before
    // the connections, so it does not mark the item as changed.
    _entranceAltFact->setRawValue(SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue());

    for (Fact* fact : { _entranceAltFact, _scanBottomAltFact, _layersFact, _gimbalPitchFact, _startFromTopFact }) {
        connect(fact, &Fact::valueChanged, this, &StructureScanComplexItem::_setDirty);
    }
    connect(_startFromTopFact, &Fact::valueChanged, this, &StructureScanComplexItem::_signalTopBottomAltChanged);
    connect(_layersFact, &Fact::valueChanged, this, &StructureScanComplexItem::_signalTopBottomAltChanged);
    // These three values decide how many layers are needed, so a change of any of them
    // recalculates the layer count.
    for (Fact* fact : { static_cast<Fact*>(_structureHeightFact), static_cast<Fact*>(_scanBottomAltFact),
             _cameraCalc.adjustedFootprintFrontal() }) {
        connect(fact, &Fact::valueChanged, this, &StructureScanComplexItem::_recalcLayerInfo);
    }
    connect(_entranceAltFact, &Fact::valueChanged, this, &StructureScanComplexItem::_updateCoordinateAltitudes);
    connect(_entranceAltFact, &Fact::valueChanged, this, &StructureScanComplexItem::_amslEntryAltChanged);
    connect(_entranceAltFact, &Fact::valueChanged, this, &StructureScanComplexItem::_amslExitAltChanged);
    connect(_entranceAltFact, &Fact::valueChanged, this, &StructureScanComplexItem::minAMSLAltitudeChanged);
    connect(_entranceAltFact, &Fact::valueChanged, this, &StructureScanComplexItem::maxAMSLAltitudeChanged);
    connect(&_structurePolygon, &KVXMapPolygon::dirtyChanged, this, &StructureScanComplexItem::_polygonDirtyChanged);
    // The start of the main chain: a new outline rebuilds the flight polygon, and that polygon's
    // own pathChanged updates what depends on the flown path.
    connect(&_structurePolygon, &KVXMapPolygon::pathChanged, this, &StructureScanComplexItem::_rebuildFlightPolygon);
    connect(
        &_structurePolygon, &KVXMapPolygon::isValidChanged, this, &StructureScanComplexItem::readyForSaveStateChanged);
    connect(&_structurePolygon, &KVXMapPolygon::isValidChanged, this, &StructureScanComplexItem::_updateWizardMode);
    connect(&_structurePolygon, &KVXMapPolygon::traceModeChanged, this, &StructureScanComplexItem::_updateWizardMode);
    connect(
        &_structurePolygon, &KVXMapPolygon::countChanged, this, &StructureScanComplexItem::_updateLastSequenceNumber);
    connect(_layersFact, &Fact::valueChanged, this, &StructureScanComplexItem::_updateLastSequenceNumber);
    connect(_layersFact, &Fact::valueChanged, this, &StructureScanComplexItem::_recalcCameraShots);
    connect(_layersFact, &Fact::valueChanged, this, &StructureScanComplexItem::_recalcScanDistance);
    connect(&_flightPolygon, &KVXMapPolygon::pathChanged, this, &StructureScanComplexItem::_flightPathChanged);
    _connectSegmentTriggers();
    connect(&_flightPolygon, &KVXMapPolygon::pathChanged, this, &StructureScanComplexItem::_recalcCameraShots);
    connect(&_flightPolygon, &KVXMapPolygon::pathChanged, this, &StructureScanComplexItem::_recalcScanDistance);
    // The scan distance is the offset between outline and orbit, so it reshapes the flight polygon
    // just as an edit of the outline does.
    connect(
        _cameraCalc.distanceToSurface(), &Fact::valueChanged, this, &StructureScanComplexItem::_rebuildFlightPolygon);
    connect(
        _cameraCalc.adjustedFootprintSide(), &Fact::valueChanged, this, &StructureScanComplexItem::_recalcCameraShots);
    connect(&_cameraCalc, &CameraCalc::isManualCameraChanged, this, &StructureScanComplexItem::_updateGimbalPitch);
    connect(
        this, &StructureScanComplexItem::wizardModeChanged, this, &StructureScanComplexItem::readyForSaveStateChanged);
    for (auto signal :
        { &StructureScanComplexItem::topFlightAltChanged, &StructureScanComplexItem::bottomFlightAltChanged }) {
        // The lowest and highest altitudes are derived from the layers as well as the entrance, so
        // they follow the layer altitudes too.
        connect(this, signal, this, &StructureScanComplexItem::minAMSLAltitudeChanged);
        connect(this, signal, this, &StructureScanComplexItem::maxAMSLAltitudeChanged);
    }

    // A typed layer count that the mission could not carry is refused, the last good one kept.
    auto lastGoodLayers = std::make_shared<int>(qMax(_layersFact->rawValue().toInt(), 1));
    // The kept count is held by the lambda through a shared pointer, so it lives as long as the
    // connection. It starts at 1 or more, even if the stored setting is lower.
    connect(_layersFact, &Fact::rawValueChanged, this, [this, lastGoodLayers](const QVariant& value) {
        const double layers = value.toDouble();
        // The finite test and the range are checked on the double, before the conversion to int,
        // because converting an out of range value is undefined.
        if (std::isfinite(layers) && layers >= 1 && layers <= _maxLayers()) {
            *lastGoodLayers = int(layers);
            return;
        }
        _layersFact->setRawValue(*lastGoodLayers);
        KVXAppServices::showAppMessage(tr("Structure Scan: %1 layers would need more than %2 mission items; at most %3 "
                                          "fit this outline. %4 layers are kept.")
                                           .arg(value.toString())
                                           .arg(maxMissionItems)
                                           .arg(_maxLayers())
                                           .arg(*lastGoodLayers));
    });
    // The flight outline decides what is flown: its coming and going changes readiness and numbering.
    connect(&_flightPolygon, &KVXMapPolygon::pathChanged, this, &StructureScanComplexItem::readyForSaveStateChanged);
    connect(&_flightPolygon, &KVXMapPolygon::pathChanged, this, &StructureScanComplexItem::_updateLastSequenceNumber);
    _recalcLayerInfo();
    if (!kmlOrShpFile.isEmpty()) {
        // Loaded after the connections are made, so that the new outline produces its flight
        // polygon.
        _structurePolygon.loadKMLOrSHPFile(kmlOrShpFile);
        _structurePolygon.setDirty(false);
    }
    // Comes last, to clear the changes that the setup itself reported.
    setDirty(false);
}

Fact* StructureScanComplexItem::entranceAlt() const
{
    return _entranceAltFact;
}

Fact* StructureScanComplexItem::structureHeight() const
{
    return _structureHeightFact;
}

Fact* StructureScanComplexItem::scanBottomAlt() const
{
    return _scanBottomAltFact;
}

Fact* StructureScanComplexItem::layers() const
{
    return _layersFact;
}

Fact* StructureScanComplexItem::gimbalPitch() const
{
    return _gimbalPitchFact;
}

Fact* StructureScanComplexItem::startFromTop() const
{
    return _startFromTopFact;
}

QString StructureScanComplexItem::commandDescription() const
{
    return tr("Structure Scan");
}

QString StructureScanComplexItem::commandName() const
{
    return tr("Structure Scan");
}

void StructureScanComplexItem::_connectSegmentTriggers()
{
    // The rebuild is queued, so it runs after the change that asked for it has passed through the
    // other slots, when altitudes and path fit together again. Code that needs new segments should
    // emit the signal and not call the slot.
    connect(this, &StructureScanComplexItem::_updateFlightPathSegmentsSignal, this,
        &StructureScanComplexItem::_updateFlightPathSegmentsDontCallDirectly, Qt::QueuedConnection);
    KVXAppServices::registerCompressedSignal(
        QMetaMethod::fromSignal(&StructureScanComplexItem::_updateFlightPathSegmentsSignal));
    connect(
        &_flightPolygon, &KVXMapPolygon::pathChanged, this, &StructureScanComplexItem::_updateFlightPathSegmentsSignal);
    for (Fact* fact : { static_cast<Fact*>(_startFromTopFact), static_cast<Fact*>(_structureHeightFact),
             static_cast<Fact*>(_scanBottomAltFact), _cameraCalc.adjustedFootprintFrontal(),
             static_cast<Fact*>(_entranceAltFact), static_cast<Fact*>(_layersFact) }) {
        connect(fact, &Fact::valueChanged, this, &StructureScanComplexItem::_updateFlightPathSegmentsSignal);
    }
    // Segment altitudes are above mean sea level and include the home altitude, so moving home
    // shifts all of them.
    if (_masterController) {
        connect(_masterController, &PlanItemContext::plannedHomePositionChanged, this,
            &StructureScanComplexItem::_updateFlightPathSegmentsSignal);
    }
}

void StructureScanComplexItem::_segmentTerrainCollisionChanged(bool terrainCollision)
{
    ComplexMissionItem::_segmentTerrainCollisionChanged(terrainCollision);
    // Read after the base class has handled the change, so the outline is coloured by the updated
    // count.
    _structurePolygon.setShowAltColor(_collidingSegmentCount != 0);
}

// Up from the entrance to the first layer, around each layer (climbing between layers at the start
// vertex), and back down to the entrance.
void StructureScanComplexItem::_updateFlightPathSegmentsDontCallDirectly()
{
    // The collisions of the old segments are withdrawn before those segments are deleted, so the
    // test after the reset speaks for the new ones alone.
    if (_collidingSegmentCount != 0) {
        _collidingSegmentCount = 0;
        emit terrainCollisionChanged(false);
        _structurePolygon.setShowAltColor(false);
    }
    _flightPathSegments.beginReset();
    _flightPathSegments.clearAndDeleteContents();
    const int vertices = _flightPolygon.count();
    if (vertices > 2) {
        const double home = _homeAltitude();
        const QGeoCoordinate start = _flightPolygon.vertexCoordinate(_startVertexIndex);
        const double entrance = _entranceAltFact->rawValue().toDouble() + home;
        const int layers = _layersFact->rawValue().toInt();
        const auto generic = FlightPathSegment::SegmentTypeGeneric;
        // A vertical segment: the same position twice, with two altitudes. Four vertices and two
        // layers give 11 segments: the climb in, four edges, one climb, four edges and the way
        // back.
        _appendFlightPathSegment(generic, start, entrance, start, layerAltitude(0) + home);
        for (int layer = 0; layer < layers; layer++) {
            const double altitude = layerAltitude(layer) + home;
            if (layer > 0) {
                _appendFlightPathSegment(generic, start, layerAltitude(layer - 1) + home, start, altitude);
            }
            // The ring is built from vertex 0, not from the start vertex. The edges are the same
            // either way, and the modulo adds the closing one.
            for (int vertex = 0; vertex < vertices; vertex++) {
                _appendFlightPathSegment(generic, _flightPolygon.vertexCoordinate(vertex), altitude,
                    _flightPolygon.vertexCoordinate((vertex + 1) % vertices), altitude);
            }
        }
        // The qMax keeps the layer index from going negative if the count is 0.
        _appendFlightPathSegment(generic, start, layerAltitude(qMax(layers - 1, 0)) + home, start, entrance);
    }
    _flightPathSegments.endReset();
    if (_collidingSegmentCount != 0) {
        emit terrainCollisionChanged(true);
    }
    if (_masterController) {
        emit _masterController->recalcTerrainProfile();
    }
}

// Without a valid home altitude this gives 0, so the AMSL figures remain numbers and equal the
// altitudes relative to home.
double StructureScanComplexItem::_homeAltitude() const
{
    const QGeoCoordinate home = _masterController ? _masterController->plannedHomePosition() : QGeoCoordinate();
    return home.isValid() && !qIsNaN(home.altitude()) ? home.altitude() : 0;
}

// Gives the altitude above home of the middle of a layer's photo band; layer 0 is the first one
// flown. With a footprint of 10, a scan bottom of 5 gives 10, 20, 30 going up; a structure height
// of 30 gives 25, 15, 5 when starting from the top.
double StructureScanComplexItem::layerAltitude(int layer) const
{
    const double h = _cameraCalc.adjustedFootprintFrontal()->rawValue().toDouble();
    if (_startFromTopFact->rawValue().toBool()) {
        return _structureHeightFact->rawValue().toDouble() - h / 2 - layer * h;
    }
    return _scanBottomAltFact->rawValue().toDouble() + h / 2 + layer * h;
}

// Layers are numbered in flying order, so the highest is layer 0 when starting from the top and
// the last one otherwise.
double StructureScanComplexItem::topFlightAlt() const
{
    const int n = _layersFact->rawValue().toInt();
    return _startFromTopFact->rawValue().toBool() ? layerAltitude(0) : layerAltitude(n - 1);
}

double StructureScanComplexItem::bottomFlightAlt() const
{
    const int n = _layersFact->rawValue().toInt();
    return _startFromTopFact->rawValue().toBool() ? layerAltitude(n - 1) : layerAltitude(0);
}

double StructureScanComplexItem::minAMSLAltitude() const
{
    // The entrance can lie below the lowest layer or above the highest, so it takes part in both
    // limits.
    return _homeAltitude() + qMin(bottomFlightAlt(), _entranceAltFact->rawValue().toDouble());
}

double StructureScanComplexItem::maxAMSLAltitude() const
{
    return _homeAltitude() + qMax(topFlightAlt(), _entranceAltFact->rawValue().toDouble());
}

double StructureScanComplexItem::amslEntryAlt() const
{
    return _entranceAltFact->rawValue().toDouble() + _homeAltitude();
}

double StructureScanComplexItem::specifiedGimbalPitch() const
{
    return _flownGimbalPitch();
}

double StructureScanComplexItem::_flownGimbalPitch() const
{
    // A known camera points straight at the structure: a pitch typed while the manual camera was
    // chosen, or read from a file, is not sent with it.
    return _cameraCalc.isManualCamera() ? _gimbalPitchFact->rawValue().toDouble() : 0.0;
}

QGeoCoordinate StructureScanComplexItem::coordinate() const
{
    // Entry and exit are the same vertex, so this position serves for both. It is invalid while
    // there is no flight polygon.
    return _flightPolygon.count() > 0 ? _flightPolygon.vertexCoordinate(_startVertexIndex) : QGeoCoordinate();
}

double StructureScanComplexItem::timeBetweenShots() const
{
    // The side footprint is the trigger distance: 20 m at 5 m/s gives a shot every 4 s. A speed of
    // 0 returns 0 to avoid the division.
    return _flightStatusSpeed == 0 ? 0
                                   : _cameraCalc.adjustedFootprintSide()->rawValue().toDouble() / _flightStatusSpeed;
}

void StructureScanComplexItem::setMissionFlightStatus(MissionFlightStatus& missionFlightStatus)
{
    ComplexMissionItem::setMissionFlightStatus(missionFlightStatus);
    if (!nanAwareFuzzyEqual(missionFlightStatus.vehicleSpeed, _flightStatusSpeed)) {
        _flightStatusSpeed = missionFlightStatus.vehicleSpeed;
        emit timeBetweenShotsChanged();
    }
}

void StructureScanComplexItem::setDirty(bool dirty)
{
    if (_dirty != dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

void StructureScanComplexItem::_setDirty()
{
    setDirty(true);
}

void StructureScanComplexItem::_polygonDirtyChanged(bool dirty)
{
    // Only a change is passed on. The polygon becoming clean does not make the item clean, since
    // other settings may still be unsaved.
    if (dirty) {
        setDirty(true);
    }
}

void StructureScanComplexItem::setSequenceNumber(int sequenceNumber)
{
    if (_sequenceNumber != sequenceNumber) {
        _sequenceNumber = sequenceNumber;
        emit sequenceNumberChanged(sequenceNumber);
        // The last number counts from the first, so it moves along even though the number of items
        // is the same.
        emit lastSequenceNumberChanged(lastSequenceNumber());
    }
}

int StructureScanComplexItem::lastSequenceNumber() const
{
    if (_flightPolygon.count() < 3) {
        return _sequenceNumber; // nothing is emitted until the outline can be flown
    }
    // Must match appendMissionItems: each layer takes its vertices plus 3 items, and 4 more
    // surround the layers, of which the first has the item's own number. Four vertices, two layers
    // and a first number of 10 make 18 items, so the last is 27.
    return _sequenceNumber + (_flightPolygon.count() + 3) * _layersFact->rawValue().toInt() + 3;
}

int StructureScanComplexItem::_maxLayers() const
{
    // Per layer: one waypoint per vertex and the closing one, two trigger commands; four around.
    const int vertices = qMax(int(qMax(_flightPolygon.count(), _structurePolygon.count())), 3);
    // The larger of the two vertex counts is used because the flight polygon may be empty while
    // the outline is not, and 3 is the least that can be flown. With four vertices it is 65531 /
    // 7, rounded down to 9361 layers.
    return qMax((maxMissionItems - 4) / (vertices + 3), 1);
}

void StructureScanComplexItem::_updateLastSequenceNumber()
{
    emit lastSequenceNumberChanged(lastSequenceNumber());
}

void StructureScanComplexItem::_signalTopBottomAltChanged()
{
    emit topFlightAltChanged();
    emit bottomFlightAltChanged();
}

void StructureScanComplexItem::_updateCoordinateAltitudes()
{
    // Both signals are sent because the flight ends at the vertex where it began.
    emit coordinateChanged(coordinate());
    emit exitCoordinateChanged(coordinate());
}

void StructureScanComplexItem::_updateWizardMode()
{
    // Wizard mode ends only when the outline is valid and no longer being traced: a valid outline
    // may still gain vertices during the trace.
    if (_structurePolygon.isValid() && !_structurePolygon.traceMode()) {
        setWizardMode(false);
    }
}

void StructureScanComplexItem::_updateGimbalPitch()
{
    if (!_cameraCalc.isManualCamera()) {
        // Returns the shown pitch to the value that a known camera is flown with.
        _gimbalPitchFact->setRawValue(0);
    }
}

void StructureScanComplexItem::rotateEntryPoint()
{
    // Moves to the next vertex and wraps round: on four vertices, 3 is followed by 0. Without a
    // flight polygon the index goes back to 0.
    _startVertexIndex++;
    if (_startVertexIndex >= _flightPolygon.count()) {
        _startVertexIndex = 0;
    }
    _updateCoordinateAltitudes();
    // The start vertex is saved: another one is another mission.
    setDirty(true);
}

void StructureScanComplexItem::_setFlightPolygonProblem(const QString& problem)
{
    // Rebuilds are frequent, so the signal is kept for a text that really differs.
    if (problem != _flightPolygonProblem) {
        _flightPolygonProblem = problem;
        emit flightPolygonProblemChanged();
    }
}

// The orbit lies outside the structure whatever the outline's winding: the offset side that grows
// the area is outward. An offset outline that crosses itself would fly through the structure.
void StructureScanComplexItem::_rebuildFlightPolygon()
{
    // The index is 0 while the polygon is replaced, because the assignment runs slots that read
    // the start vertex, and an old index could lie beyond the new vertices.
    const int savedStart = _startVertexIndex;
    _startVertexIndex = 0;
    // The work is done on a local copy, so listeners see one finished path and none of the trial
    // offsets.
    KVXMapPolygon flight(_structurePolygon);
    const double distance = _cameraCalc.distanceToSurface()->rawValue().toDouble();
    QString problem;
    if (_structurePolygon.count() >= 3) {
        // The sign of the area depends on the winding, so only sizes are compared.
        const double structureArea = std::abs(planeArea(_structurePolygon.localPlanePoints()));
        flight.offset(distance);
        // A smaller area means that the offset went inward. For a 10 by 10 square and a distance
        // of 2, inward leaves 36 and outward gives 196, against 100 for the outline.
        if (flight.count() >= 3 && std::abs(planeArea(flight.localPlanePoints())) < structureArea) {
            // Starts again from the outline: offsetting the shrunken polygon back would only
            // return to about the structure's edge.
            flight = _structurePolygon;
            flight.offset(-distance);
        }
        if (flight.count() >= 3 && edgesCross(flight.localPlanePoints())) {
            problem = tr("The scan distance makes the flight path cross itself around this outline.");
            // The empty polygon is what stops the item: it makes readyForSaveState refuse and
            // appendMissionItems emit nothing.
            flight.clear();
        }
    }
    // Set before the polygon, so that slots run by the new path already find the matching problem
    // text.
    _setFlightPolygonProblem(problem);
    _flightPolygon = flight;
    // The chosen vertex is kept if it still exists. With start vertex 5 of six, dropping to five
    // vertices leaves the start at 0.
    if (savedStart < _flightPolygon.count()) {
        _startVertexIndex = savedStart;
    }
    // Needed after the restore, since the slots run by the assignment saw vertex 0 as the entry.
    _updateCoordinateAltitudes();
}

void StructureScanComplexItem::_flightPathChanged()
{
    // Each limit starts at the opposite extreme, so the first vertex replaces all four.
    double north = -90.0;
    double south = 90.0;
    double east = -180.0;
    double west = 180.0;
    for (const QGeoCoordinate& vertex : _flightPolygon.pathCoordinates()) {
        north = qMax(north, vertex.latitude());
        south = qMin(south, vertex.latitude());
        east = qMax(east, vertex.longitude());
        west = qMin(west, vertex.longitude());
    }
    // The corners are north-west and south-east, and the altitudes are fixed values that do not
    // follow the layers.
    _setBoundingCube(KVXGeoBoundingCube(QGeoCoordinate(north, west, 100000.0), QGeoCoordinate(south, east, 0.0)));
    _updateCoordinateAltitudes();
    emit greatestDistanceToChanged();
    // The item counts as incomplete until its flight path changes for the first time.
    if (_isIncomplete) {
        _isIncomplete = false;
        emit isIncompleteChanged();
    }
}

double StructureScanComplexItem::_closedPerimeter() const
{
    double perimeter = 0;
    const int n = _flightPolygon.count();
    for (int i = 0; i < n; i++) {
        // The modulo adds the edge from the last vertex back to the first. With no vertices the
        // loop does not run, so there is no modulo by 0.
        perimeter += _flightPolygon.vertexCoordinate(i).distanceTo(_flightPolygon.vertexCoordinate((i + 1) % n));
    }
    return perimeter;
}

void StructureScanComplexItem::_recalcCameraShots()
{
    const double trigger = _cameraCalc.adjustedFootprintSide()->rawValue().toDouble();
    int shots = 0;
    const double perimeter = _flightPolygon.count() >= 3 ? _closedPerimeter() : 0;
    if (trigger > 0 && perimeter > 0) {
        // Rounded down for each layer before multiplying, since every orbit starts its triggering
        // anew: a perimeter of 105 with a trigger distance of 10 and three layers gives 30 shots,
        // not 31.
        shots = int(perimeter / trigger) * _layersFact->rawValue().toInt();
    }
    if (shots != _cameraShots) {
        _cameraShots = shots;
        emit cameraShotsChanged(shots);
    }
}

// Derives the layer count from the surface to cover and writes it to the fact, so a count typed by
// the operator lasts until the height, the scan bottom or the frontal footprint changes.
void StructureScanComplexItem::_recalcLayerInfo()
{
    // A scan bottom above the structure's top gives a surface of 0, not a negative one.
    const double surfaceHeight
        = qMax(_structureHeightFact->rawValue().toDouble() - _scanBottomAltFact->rawValue().toDouble(), 0.0);
    const double h = _cameraCalc.adjustedFootprintFrontal()->rawValue().toDouble();
    // Rounded up, so that the last part of the surface is covered: 25 m with a footprint of 10
    // needs 3 layers. A footprint of 0 skips the division, and the line below still sets one
    // layer. Its cap is one above the limit on purpose, so that an excessive count reaches the
    // guard and is refused there.
    const double quotient = h > 0 ? std::ceil(surfaceHeight / h) : 0;
    // Bounded before the conversion: a tiny photo height would ask for more layers than an int,
    // or the mission, holds (the guard on the fact tells the operator).
    _layersFact->setRawValue(qMax(qIsFinite(quotient) ? int(qMin(quotient, double(_maxLayers() + 1))) : 1, 1));
}

void StructureScanComplexItem::_recalcScanDistance()
{
    double distance = 0;
    if (_flightPolygon.count() >= 3) {
        const double surfaceHeight
            = qMax(_structureHeightFact->rawValue().toDouble() - _scanBottomAltFact->rawValue().toDouble(), 0.0);
        // Orbits plus the climb over the surface: three layers of 100 m and a surface of 25 m make
        // 325 m.
        distance = _layersFact->rawValue().toInt() * _closedPerimeter() + surfaceHeight;
    }
    if (!nanAwareFuzzyEqual(distance, _scanDistance)) {
        _scanDistance = distance;
        emit complexDistanceChanged();
    }
}

double StructureScanComplexItem::greatestDistanceTo(const QGeoCoordinate& other) const
{
    // Stays 0 when there is no flight polygon.
    double greatest = 0;
    for (const QGeoCoordinate& vertex : _flightPolygon.pathCoordinates()) {
        greatest = qMax(greatest, vertex.distanceTo(other));
    }
    return greatest;
}

VisualMissionItem::ReadyForSaveState StructureScanComplexItem::readyForSaveState() const
{
    // An outline whose offset crosses itself leaves no flight path: nothing to fly yet.
    return _structurePolygon.count() < 3 || _flightPolygon.count() < 3 || wizardMode() ? NotReadyForSaveData
                                                                                       : ReadyForSave;
}

void StructureScanComplexItem::applyNewAltitude(double newAltitude)
{
    // Only the entrance moves. The layer altitudes are tied to the structure and must not follow
    // an altitude meant for the whole plan.
    _entranceAltFact->setRawValue(newAltitude);
}

// Writes the entrance waypoint, the camera direction, the layers, the release of the direction and
// the entrance again. A change in the number of items here has to be repeated in
// lastSequenceNumber and _maxLayers.
void StructureScanComplexItem::appendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent)
{
    if (_flightPolygon.count() < 3) {
        return; // no valid flight outline: waypoints here would be at an invalid position
    }
    int seqNum = _sequenceNumber;
    const QGeoCoordinate start = coordinate();
    const double entrance = _entranceAltFact->rawValue().toDouble();
    // The NaN yaw leaves the heading to the vehicle. Both helpers count seqNum up, so the numbers
    // run on without a gap, whichever is called.
    auto waypoint = [&](const QGeoCoordinate& at, double altitude) {
        items.append(new MissionItem(seqNum++, cmdWaypoint, frameGlobalRelativeAlt, 0, 0, 0, qQNaN(), at.latitude(),
            at.longitude(), altitude, true, false, missionItemParent));
    };
    auto command = [&](int id, double p1, double p2, double p3, double p5, double p7) {
        items.append(
            new MissionItem(seqNum++, id, frameMission, p1, p2, p3, 0, p5, 0, p7, true, false, missionItemParent));
    };
    waypoint(start, entrance);
    // Set before the first layer so that it holds for all orbits: the gimbal pitch in parameter 5,
    // and in parameter 7 a yaw offset of 90 degrees from the direction to the next waypoint.
    command(cmdSetRoiWpnextOffset, 0, 0, 0, _flownGimbalPitch(), 90.0);
    const int n = _layersFact->rawValue().toInt();
    const int vertices = _flightPolygon.count();
    const double trigger = _cameraCalc.adjustedFootprintSide()->rawValue().toDouble();
    for (int layer = 0; layer < n; layer++) {
        const double altitude = layerAltitude(layer);
        // Runs one step past the last vertex to close the orbit. Starting at vertex 2 of four, it
        // flies 2, 3, 0, 1, 2.
        for (int i = 0; i <= vertices; i++) {
            waypoint(_flightPolygon.vertexCoordinate((_startVertexIndex + i) % qMax(vertices, 1)), altitude);
            // Triggering starts once the layer's first waypoint is reached, so no photos are taken
            // on the climb. The 1 in parameter 3 asks for a shot at once, at the start vertex.
            if (i == 0) {
                command(cmdSetCamTriggDist, trigger, 0, 1, 0, 0);
            }
        }
        // A trigger distance of 0 stops the camera before the move to the next layer or back to
        // the entrance.
        command(cmdSetCamTriggDist, 0, 0, 0, 0, 0);
    }
    // Releases the camera direction, so that it does not carry over into the items that follow.
    command(cmdSetRoiNone, 0, 0, 0, 0, 0);
    waypoint(start, entrance);
}

void StructureScanComplexItem::save(QJsonArray& planItems)
{
    QJsonObject object;
    object[key(JsonHelper::jsonVersionKey)] = jsonVersion;
    object[QLatin1String("type")] = QLatin1String("ComplexItem");
    object[QLatin1String("complexItemType")] = jsonComplexItemTypeValue;
    object[key(entranceAltKey)] = _entranceAltFact->rawValue().toDouble();
    object[key(scanBottomAltKey)] = _scanBottomAltFact->rawValue().toDouble();
    object[key(structureHeightKey)] = _structureHeightFact->rawValue().toDouble();
    object[key(layersKey)] = _layersFact->rawValue().toDouble();
    // The pitch is saved as it stands in the fact, while the flown one may be 0 for a known
    // camera.
    object[key(gimbalPitchKey)] = _gimbalPitchFact->rawValue().toDouble();
    object[key(startFromTopKey)] = _startFromTopFact->rawValue().toBool();
    QJsonObject cameraObject;
    _cameraCalc.save(cameraObject);
    object[key(cameraCalcKey)] = cameraObject;
    // An index into the flight polygon, not the outline; load checks it against the rebuilt flight
    // polygon.
    object[key(startVertexKey)] = _startVertexIndex;
    _structurePolygon.writeJson(object);
    planItems.append(object);
}

// Everything is checked before anything is set, so a refused object leaves the settings alone.
bool StructureScanComplexItem::load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString)
{
    // The last field says whether a key is required. Only the start vertex may be absent, so plans
    // written without it still load.
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { JsonHelper::jsonVersionKey, QJsonValue::Double, true },
        { "type", QJsonValue::String, true },
        { "complexItemType", QJsonValue::String, true },
        { "polygon", QJsonValue::Array, true },
        { scanBottomAltKey, QJsonValue::Double, true },
        { structureHeightKey, QJsonValue::Double, true },
        { layersKey, QJsonValue::Double, true },
        { cameraCalcKey, QJsonValue::Object, true },
        { entranceAltKey, QJsonValue::Double, true },
        { gimbalPitchKey, QJsonValue::Double, true },
        { startFromTopKey, QJsonValue::Bool, true },
        { startVertexKey, QJsonValue::Double, false },
    };
    if (!JsonHelper::checkKeys(complexObject, keyInfo, errorString)
        || !_checkComplexItemType(complexObject, jsonComplexItemTypeValue, errorString)) {
        return false;
    }
    const int version = complexObject.value(key(JsonHelper::jsonVersionKey)).toInt();
    if (version != jsonVersion) {
        errorString = tr("%1 version %2 not supported").arg(jsonComplexItemTypeValue).arg(version);
        return false;
    }
    // A count of orbits: a fraction, or a number no int holds, would be read as 0 layers.
    const double layers = complexObject.value(key(layersKey)).toDouble();
    // The range test is negated as a whole, so that NaN, which fails every comparison, is refused
    // too. A value of 3 passes and 2.5 does not.
    if (!(layers >= 1 && layers <= std::numeric_limits<int>::max()) || layers != std::floor(layers)) {
        errorString = tr("Invalid %1: %2").arg(key(layersKey), QString::number(layers));
        return false;
    }
    QJsonObject cameraObject;
    // Only checks the camera's settings and collects them in cameraObject; they take effect in
    // loadChecked below.
    if (!_cameraCalc.checkJson(complexObject.value(key(cameraCalcKey)).toObject(), false, cameraObject, errorString)) {
        return false;
    }
    // Read into a local polygon, so that an outline that fails half way does not touch the one in
    // use.
    KVXMapPolygon polygon;
    if (!polygon.readJson(complexObject, true, errorString)) {
        return false;
    }

    setSequenceNumber(sequenceNumber);
    _cameraCalc.loadChecked(cameraObject, false);
    _scanBottomAltFact->setRawValue(complexObject.value(key(scanBottomAltKey)).toDouble());
    _layersFact->setRawValue(complexObject.value(key(layersKey)).toInt());
    _structureHeightFact->setRawValue(complexObject.value(key(structureHeightKey)).toDouble());
    _startFromTopFact->setRawValue(complexObject.value(key(startFromTopKey)).toBool(false));
    _entranceAltFact->setRawValue(complexObject.value(key(entranceAltKey)).toDouble());
    _gimbalPitchFact->setRawValue(complexObject.value(key(gimbalPitchKey)).toDouble());
    // Assigned after the camera settings, as the flight polygon rebuilt from it needs their scan
    // distance, and before the start vertex, which is checked against the new flight polygon.
    _structurePolygon = polygon;
    _structurePolygon.setDirty(false);
    const int startVertex = complexObject.value(key(startVertexKey)).toInt(0);
    // An absent key reads as 0. An index outside the flight polygon is ignored, and the start left
    // by the rebuild stays.
    if (startVertex >= 0 && startVertex < _flightPolygon.count()) {
        _startVertexIndex = startVertex;
        _updateCoordinateAltitudes();
    }
    return true;
}
