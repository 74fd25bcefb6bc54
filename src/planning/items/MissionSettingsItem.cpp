/*
 * Keeps a plan's launch position and start settings and turns them into mission items. The
 * altitude is held twice: terrain heights go into the Fact, whose change signal brings the
 * coordinate into line, while a position set without an altitude takes the Fact's. Storing a
 * changed coordinate emits one signal, from which the entry, exit, lowest and highest altitudes
 * are refreshed. The camera and speed sections add their item counts to the last sequence number,
 * and their dirty state raises this item's. Building puts the home waypoint first, which saving
 * relies on to leave it out.
 */
#include "MissionSettingsItem.h"

#include "FactMetaData.h"
#include "KVXLoggingCategory.h"
#include "KVXNumericHelpers.h"
#include "MissionItem.h"
#include "PlanItemContext.h"
#include "Vehicle.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <cmath>

KVX_LOGGING_CATEGORY(MissionSettingsItemLog, "MissionSettingsItemLog")

namespace {

constexpr int mavCmdNavWaypoint = 16;
// Frame 0 reads altitude as metres above mean sea level. Home needs that, since a frame relative
// to home would measure it against itself.
constexpr int mavFrameGlobal = 0;

const FactMetaDataMap& missionSettingsMetaData()
{
    // Read from the resource on first use, then shared by every settings item.
    static const FactMetaDataMap metaData
        = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/MissionSettings.FactMetaData.json"), nullptr);
    return metaData;
}

} // namespace

MissionSettingsItem::MissionSettingsItem(PlanItemContext* masterController, bool flyView)
    : ComplexMissionItem(masterController, flyView)
    , _managerVehicle(masterController ? masterController->managerVehicle() : nullptr)
    , _plannedHomePositionAltitudeFact(0, QStringLiteral("PlannedHomePositionAltitude"), FactMetaData::valueTypeDouble)
    , _cameraSection(masterController)
    , _speedSection(masterController)
{
    _isIncomplete = false;
    _editorQml = QStringLiteral("qrc:/qml/MissionSettingsEditor.qml");
    _plannedHomePositionAltitudeFact.setMetaData(
        missionSettingsMetaData().value(QStringLiteral("PlannedHomePositionAltitude")), true);
    _homePositionSpecialCase = true;
    _cameraSection.setAvailable(true);
    _speedSection.setAvailable(true);

    connect(
        &_cameraSection, &Section::itemCountChanged, this, &MissionSettingsItem::_setDirtyAndUpdateLastSequenceNumber);
    connect(
        &_speedSection, &Section::itemCountChanged, this, &MissionSettingsItem::_setDirtyAndUpdateLastSequenceNumber);
    connect(&_cameraSection, &Section::dirtyChanged, this, &MissionSettingsItem::_sectionDirtyChanged);
    connect(&_speedSection, &Section::dirtyChanged, this, &MissionSettingsItem::_sectionDirtyChanged);
    connect(&_cameraSection, &CameraSection::specifiedGimbalYawChanged, this,
        &VisualMissionItem::specifiedGimbalYawChanged);
    connect(&_cameraSection, &CameraSection::specifiedGimbalPitchChanged, this,
        &VisualMissionItem::specifiedGimbalPitchChanged);
    connect(&_speedSection, &SpeedSection::specifiedFlightSpeedChanged, this,
        &VisualMissionItem::specifiedFlightSpeedChanged);
    connect(this, &VisualMissionItem::terrainAltitudeChanged, this, &MissionSettingsItem::_setHomeAltFromTerrain);
    connect(&_plannedHomePositionAltitudeFact, &Fact::rawValueChanged, this,
        &MissionSettingsItem::_updateAltitudeInCoordinate);
    // The entry, exit, minimum and maximum altitudes all read the stored coordinate, so this chain
    // from coordinateChanged announces them together.
    connect(this, &VisualMissionItem::coordinateChanged, this, &MissionSettingsItem::_amslEntryAltChanged);
    connect(this, &VisualMissionItem::amslEntryAltChanged, this, &VisualMissionItem::amslExitAltChanged);
    connect(this, &VisualMissionItem::amslEntryAltChanged, this, &ComplexMissionItem::minAMSLAltitudeChanged);
    connect(this, &VisualMissionItem::amslEntryAltChanged, this, &ComplexMissionItem::maxAMSLAltitudeChanged);
    // Connecting alone would miss a home already known, so the present one is taken at once;
    // outside the fly view the slot ignores both.
    if (_managerVehicle) {
        connect(_managerVehicle, &Vehicle::homePositionChanged, this, &MissionSettingsItem::_updateHomePosition);
        _updateHomePosition(_managerVehicle->homePosition());
    }
}

MissionSettingsItem::~MissionSettingsItem() = default;

QString MissionSettingsItem::commandDescription() const
{
    return tr("Mission Start");
}

QString MissionSettingsItem::commandName() const
{
    return tr("Mission Start");
}

QString MissionSettingsItem::abbreviation() const
{
    return _flyView ? tr("L") : tr("Launch");
}

// NaN stands for no speed set at the start; 0 would read as a real speed.
double MissionSettingsItem::specifiedFlightSpeed() const
{
    return _speedSection.specifyFlightSpeed() ? _speedSection.flightSpeed()->rawValue().toDouble() : qQNaN();
}

// The section's angle counts only while its gimbal setting is switched on; otherwise NaN, as for
// the pitch below.
double MissionSettingsItem::specifiedGimbalYaw() const
{
    return _cameraSection.specifyGimbal() ? _cameraSection.specifiedGimbalYaw() : qQNaN();
}

double MissionSettingsItem::specifiedGimbalPitch() const
{
    return _cameraSection.specifyGimbal() ? _cameraSection.specifiedGimbalPitch() : qQNaN();
}

bool MissionSettingsItem::scanForMissionSettings(QmlObjectListModel* visualItems, int scanIndex)
{
    // Both sections always look: the start settings may hold either or both.
    const bool cameraFound = _cameraSection.scanSection(visualItems, scanIndex);
    const bool speedFound = _speedSection.scanSection(visualItems, scanIndex);
    // Joining the two calls directly with || would skip the speed scan whenever camera settings
    // were found.
    return cameraFound || speedFound;
}

void MissionSettingsItem::setInitialHomePosition(const QGeoCoordinate& coordinate)
{
    _setCoordinateWorker(coordinate);
}

void MissionSettingsItem::setInitialHomePositionFromVehicle(const QGeoCoordinate& coordinate)
{
    _setCoordinateWorker(coordinate);
}

void MissionSettingsItem::setDirty(bool dirty)
{
    // _dirty changes before the sections are cleared, and only clearing is passed down: marking
    // this item dirty leaves the sections as they are.
    if (_dirty != dirty) {
        _dirty = dirty;
        if (!dirty) {
            _cameraSection.setDirty(false);
            _speedSection.setDirty(false);
        }
        emit dirtyChanged(dirty);
    }
}

void MissionSettingsItem::setCoordinate(const QGeoCoordinate& coordinate)
{
    _setCoordinateWorker(coordinate);
}

void MissionSettingsItem::setSequenceNumber(int sequenceNumber)
{
    if (_sequenceNumber != sequenceNumber) {
        _sequenceNumber = sequenceNumber;
        emit sequenceNumberChanged(sequenceNumber);
        // The last number is counted from the first, so it moves too.
        emit lastSequenceNumberChanged(lastSequenceNumber());
    }
}

int MissionSettingsItem::lastSequenceNumber() const
{
    // Home itself takes _sequenceNumber. With number 0, two camera items and one speed item the
    // result is 3, so the next plan item can start at 4.
    return _sequenceNumber + _cameraSection.itemCount() + _speedSection.itemCount();
}

void MissionSettingsItem::appendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent)
{
    // Must stay the first item appended: save() skips index 0 as the home position.
    items.append(new MissionItem(_sequenceNumber, mavCmdNavWaypoint, mavFrameGlobal, 0, 0, 0, 0,
        _plannedHomePositionCoordinate.latitude(), _plannedHomePositionCoordinate.longitude(),
        _plannedHomePositionAltitudeFact.rawValue().toDouble(), true, false, missionItemParent));
    int seqNum = _sequenceNumber + 1;
    _cameraSection.appendSectionItems(items, missionItemParent, seqNum);
    _speedSection.appendSectionItems(items, missionItemParent, seqNum);
}

void MissionSettingsItem::save(QJsonArray& missionItems)
{
    QList<MissionItem*> items;
    appendMissionItems(items, this);
    // The home item is stored apart, as the mission's planned home position.
    for (qsizetype i = 1; i < items.count(); i++) {
        QJsonObject itemObject;
        items.at(i)->save(itemObject);
        missionItems.append(itemObject);
    }
    // These items exist only to be written out. Left to their parent they would pile up with each
    // save until this item is destroyed.
    qDeleteAll(items);
}

bool MissionSettingsItem::load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString)
{
    // Reads nothing and reports success; position, number and sections come in through the other
    // setters and the scan.
    Q_UNUSED(complexObject)
    Q_UNUSED(sequenceNumber)
    Q_UNUSED(errorString)
    return true;
}

double MissionSettingsItem::greatestDistanceTo(const QGeoCoordinate& other) const
{
    Q_UNUSED(other)
    return 0;
}

void MissionSettingsItem::_setDirtyAndUpdateLastSequenceNumber()
{
    emit lastSequenceNumberChanged(lastSequenceNumber());
    _setDirty();
}

void MissionSettingsItem::_setDirty()
{
    setDirty(true);
}

void MissionSettingsItem::_sectionDirtyChanged(bool dirty)
{
    // A section turning clean is ignored, because the other section or the home position may still
    // hold unsaved changes.
    if (dirty) {
        setDirty(true);
    }
}

void MissionSettingsItem::_setCoordinateWorker(const QGeoCoordinate& coordinate)
{
    // A launch placed by a click or a drag has no altitude of its own: it takes the planned home
    // altitude, which is also what goes up, so statistics, patterns and relative heights never
    // reckon from NaN.
    QGeoCoordinate newCoordinate = coordinate;
    if (newCoordinate.isValid() && std::isnan(newCoordinate.altitude())) {
        newCoordinate.setAltitude(_plannedHomePositionAltitudeFact.rawValue().toDouble());
    }
    // Compared after the altitude is filled in: with 120 m stored, a click on the same spot
    // without an altitude becomes 120 m and ends here, where NaN would have counted as a change.
    if (newCoordinate == _plannedHomePositionCoordinate) {
        return;
    }
    _plannedHomePositionCoordinate = newCoordinate;
    emit coordinateChanged(newCoordinate);
    emit exitCoordinateChanged(newCoordinate);
}

void MissionSettingsItem::_updateHomePosition(const QGeoCoordinate& homePosition)
{
    // In the plan view the vehicle's home does not move the planned one.
    if (_flyView && homePosition != _plannedHomePositionCoordinate) {
        _setCoordinateWorker(homePosition);
    }
}

void MissionSettingsItem::_setHomeAltFromTerrain(double terrainAltitude)
{
    // NaN means the terrain height is unknown, so the last altitude stays. Otherwise a changed
    // Fact has already updated the coordinate through its signal, and the direct call below then
    // finds them equal and emits nothing.
    if (!qIsNaN(terrainAltitude)) {
        _plannedHomePositionAltitudeFact.setRawValue(terrainAltitude);
        // An answer equal to the Fact changes nothing there, yet the coordinate must follow it.
        _updateAltitudeInCoordinate(terrainAltitude);
    }
}

void MissionSettingsItem::_updateAltitudeInCoordinate(const QVariant& value)
{
    const double altitude = value.toDouble();
    // Also runs before a position is known: the altitude is stored, but the coordinate stays
    // invalid until it has a latitude and longitude.
    if (!nanAwareFuzzyEqual(_plannedHomePositionCoordinate.altitude(), altitude)) {
        _plannedHomePositionCoordinate.setAltitude(altitude);
        emit coordinateChanged(_plannedHomePositionCoordinate);
        emit exitCoordinateChanged(_plannedHomePositionCoordinate);
    }
}
