/*
 * Presents one raw mission item to the plan editor, keeping an altitude and its mode beside the
 * raw parameters and numbering the camera and speed sections' items behind it. Edits land in the
 * raw item's facts, whose change signals mark the item dirty, rebuild the editor's fact lists and
 * announce derived values such as the coordinate. What a command means comes from the command tree
 * through a cached lookup. An item built for loading has no connections or sections until a load
 * succeeds; the order is then connections, sections, fact lists and last the clean mark.
 */
#include "SimpleMissionItem.h"

#include "AppSettings.h"
#include "CameraSection.h"
#include "JsonHelper.h"
#include "KVXNumericHelpers.h"
#include "MissionCmdParamInfo.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MissionFlightStatus.h"
#include "PlanAltitudeMode.h"
#include "PlanItemContext.h"
#include "SettingsManager.h"
#include "SpeedSection.h"
#include "Vehicle.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QtMath>

#include <cmath>

namespace {

// Command numbers as MAVLink defines them, compared below with the raw item's command.
constexpr int mavCmdNavWaypoint = 16;
constexpr int mavCmdNavLoiterUnlim = 17;
constexpr int mavCmdNavLoiterTurns = 18;
constexpr int mavCmdNavLoiterTime = 19;
constexpr int mavCmdNavLand = 21;
constexpr int mavCmdNavTakeoff = 22;
constexpr int mavCmdNavLoiterToAlt = 31;
constexpr int mavCmdNavVtolTakeoff = 84;
constexpr int mavCmdNavVtolLand = 85;
constexpr int mavCmdNavDelay = 93;
constexpr int mavCmdNavLast = 95; // the base file's entry for the home position
constexpr int mavCmdConditionDelay = 112;
constexpr int mavCmdDoSetRoiLocation = 195;
constexpr int mavCmdDoSetRoi = 201;
constexpr int mavCmdDoVtolTransition = 3000;

// Each altitude reference has a plain and an Int frame. Both are understood when an altitude mode
// is derived, but the friendly editor accepts just the plain ones.
constexpr int mavFrameGlobal = 0;
constexpr int mavFrameMission = 2;
constexpr int mavFrameGlobalRelativeAlt = 3;
constexpr int mavFrameGlobalInt = 5;
constexpr int mavFrameGlobalRelativeAltInt = 6;
constexpr int mavFrameGlobalTerrainAlt = 10;
constexpr int mavFrameGlobalTerrainAltInt = 11;

// Written together by save(). In load(), the presence of one of them makes all three required.
const char* const jsonAltitudeModeKey = "AltitudeMode";
const char* const jsonAltitudeKey = "Altitude";
const char* const jsonAMSLAltAboveTerrainKey = "AMSLAltAboveTerrain";

// Shared by every item's facts; built on the first item and kept for the process.
struct StaticMetaData {
    FactMetaData* altitude = nullptr;
    FactMetaData* command = nullptr;
    FactMetaData* frame = nullptr;
    FactMetaData* rawParam = nullptr;
};

const StaticMetaData& staticMetaData()
{
    // A function-local static is built once, on the first call. The objects get no parent, so no
    // item's destruction takes them away from the others.
    static const StaticMetaData metaData = [] {
        StaticMetaData built;
        built.altitude = new FactMetaData(FactMetaData::valueTypeDouble);
        built.altitude->setRawUnits(QStringLiteral("m"));
        built.altitude->setRawIncrement(1.0);
        built.altitude->setDecimalPlaces(2);

        built.command = new FactMetaData(FactMetaData::valueTypeUint32);
        MissionCommandTree* const tree = MissionCommandTree::instance();
        QStringList commandNames;
        QVariantList commandIds;
        // Names and ids are appended in step, because setEnumInfo pairs the two lists by position.
        for (int id : tree->allCommandIds()) {
            commandNames.append(tree->rawName(id));
            commandIds.append(id);
        }
        built.command->setEnumInfo(commandNames, commandIds);

        built.frame = new FactMetaData(FactMetaData::valueTypeUint32);
        // The position of a name is its frame number, so the order must stay: index 3 is
        // MAV_FRAME_GLOBAL_RELATIVE_ALT, the same 3 as mavFrameGlobalRelativeAlt.
        const QStringList frameNames { "MAV_FRAME_GLOBAL", "MAV_FRAME_LOCAL_NED", "MAV_FRAME_MISSION",
            "MAV_FRAME_GLOBAL_RELATIVE_ALT", "MAV_FRAME_LOCAL_ENU", "MAV_FRAME_GLOBAL_INT",
            "MAV_FRAME_GLOBAL_RELATIVE_ALT_INT", "MAV_FRAME_LOCAL_OFFSET_NED", "MAV_FRAME_BODY_NED",
            "MAV_FRAME_BODY_OFFSET_NED", "MAV_FRAME_GLOBAL_TERRAIN_ALT", "MAV_FRAME_GLOBAL_TERRAIN_ALT_INT" };
        QVariantList frameValues;
        for (int i = 0; i < frameNames.count(); i++) {
            frameValues.append(i);
        }
        built.frame->setEnumInfo(frameNames, frameValues);

        built.rawParam = new FactMetaData(FactMetaData::valueTypeDouble);
        // Raw parameters can be a latitude or longitude, where the seventh decimal of a degree is
        // about a centimetre.
        built.rawParam->setDecimalPlaces(7);
        return built;
    }();
    return metaData;
}

} // namespace

SimpleMissionItem::SimpleMissionItem(PlanItemContext* masterController, bool flyView, bool forLoad)
    : VisualMissionItem(masterController, flyView)
{
    _editorQml = QStringLiteral("qrc:/qml/SimpleItemEditor.qml");
    _initStaticMetaData();
    // NaN stands for "not known"; save() writes it as null.
    _amslAltAboveTerrainFact.setRawValue(qQNaN());
    if (forLoad) {
        // One of the load() calls completes the set-up.
        return;
    }
    // Connected before the defaults are set, so that the changes they make reach the slots. A
    // dirty mark raised on the way is cleared by setDirty(false) at the end.
    _makeConnections();
    _rebuildSections();
    _setDefaultsForCommand();
    _rebuildTextFieldFacts();
    _rebuildNanFacts();
    _rebuildComboboxFacts();
    // Notes the starting state without a signal; rawEditChanged is for changes after this.
    _rawEditShown = rawEdit();
    setDirty(false);
}

SimpleMissionItem::SimpleMissionItem(PlanItemContext* masterController, bool flyView, const MissionItem& missionItem)
    : VisualMissionItem(masterController, flyView)
    , _missionItem(missionItem)
{
    _editorQml = QStringLiteral("qrc:/qml/SimpleItemEditor.qml");
    // The mode and the altitude are set before the connections exist, so _altitudeModeChanged and
    // _altitudeChanged do not run and the parameters stay as received.
    _altitudeModeFromFrame();
    _isCurrentItem = missionItem.isCurrentItem();
    _altitudeFact.setRawValue(specifiesAltitude() ? _missionItem.param7() : qQNaN());
    _amslAltAboveTerrainFact.setRawValue(qQNaN());
    // The fly view goes without the shared metadata here and without the editor's fact lists
    // below.
    if (!_flyView) {
        _initStaticMetaData();
    }
    _makeConnections();
    _rebuildSections();
    if (!_flyView) {
        _rebuildTextFieldFacts();
        _rebuildNanFacts();
        _rebuildComboboxFacts();
    }
    _rawEditShown = rawEdit();
    emit coordinateChanged(coordinate());
    setDirty(false);
}

SimpleMissionItem::~SimpleMissionItem() = default;

void SimpleMissionItem::_initStaticMetaData()
{
    const StaticMetaData& metaData = staticMetaData();
    _missionItem.commandFact()->setMetaData(metaData.command);
    _missionItem.frameFact()->setMetaData(metaData.frame);
    _altitudeFact.setMetaData(metaData.altitude);
    _amslAltAboveTerrainFact.setMetaData(metaData.altitude);
    _rawParamMetaData = metaData.rawParam;
}

// Frames 3 and 6 both give Relative, 0 and 5 Absolute, 10 and 11 TerrainFrame. The member is
// assigned directly, so altitudeModeChanged is not emitted; callers run this before the
// connections are made.
void SimpleMissionItem::_altitudeModeFromFrame()
{
    // Every frame of a global altitude keeps its meaning; another frame is only edited raw.
    switch (_missionItem.frame()) {
    case mavFrameGlobalTerrainAlt:
    case mavFrameGlobalTerrainAltInt:
        _altitudeMode = PlanAltitudeMode::TerrainFrame;
        break;
    case mavFrameGlobal:
    case mavFrameGlobalInt:
        _altitudeMode = PlanAltitudeMode::Absolute;
        break;
    case mavFrameGlobalRelativeAlt:
    case mavFrameGlobalRelativeAltInt:
        _altitudeMode = PlanAltitudeMode::Relative;
        break;
    default:
        break;
    }
}

// Returns a reference to the cache member itself, so a later call for another command or vehicle
// overwrites what an earlier caller still holds.
const SimpleMissionItem::UIInfoLookup& SimpleMissionItem::_lookUpUIInfo() const
{
    const Vehicle* const vehicle = controllerVehicle();
    // -1 stands for "no vehicle", which is a valid state to look up and cache.
    const int firmwareType = vehicle ? vehicle->firmwareType() : -1;
    const int vehicleType = vehicle ? vehicle->vehicleType() : -1;
    const int currentCommand = command();
    UIInfoLookup& lookup = _uiInfoLookup;
    // The vehicle's types are compared as well as its address, so a change of type on the same
    // object refreshes the entry. A null info fails the first test, so a command the tree does not
    // know is looked up again on each call.
    if (lookup.info && lookup.vehicle == vehicle && lookup.firmwareType == firmwareType
        && lookup.vehicleType == vehicleType && lookup.vtolMode == _previousVTOLMode
        && lookup.command == currentCommand) {
        return lookup;
    }
    lookup.vehicle = vehicle;
    lookup.firmwareType = firmwareType;
    lookup.vehicleType = vehicleType;
    lookup.vtolMode = _previousVTOLMode;
    lookup.command = currentCommand;
    // The tree owns its entries for the life of the process.
    lookup.info = MissionCommandTree::instance()->getUIInfo(vehicle, _previousVTOLMode, currentCommand);
    // Without an entry both answers are false, so an unknown command counts as having no position.
    lookup.specifiesCoordinate = lookup.info && lookup.info->specifiesCoordinate();
    lookup.standaloneCoordinate = lookup.info && lookup.info->isStandaloneCoordinate();
    return lookup;
}

const MissionCommandUIInfo* SimpleMissionItem::_uiInfo() const
{
    return _lookUpUIInfo().info;
}

// Goes past the cache, whose key is the item's own command. The home item asks for entry 95 here
// while command() still returns its real command, and caching that answer would spoil the lookups
// of _uiInfo().
const MissionCommandUIInfo* SimpleMissionItem::_factListUIInfo() const
{
    return MissionCommandTree::instance()->getUIInfo(
        controllerVehicle(), _previousVTOLMode, _homePositionSpecialCase ? mavCmdNavLast : command());
}

void SimpleMissionItem::_connectParamSignals()
{
    // MAVLink numbers parameters from 1; 5, 6 and 7 are latitude, longitude and altitude for a
    // command with a position.
    for (int i = 1; i <= 7; i++) {
        connect(_missionItem.paramFact(i), &Fact::valueChanged, this, &SimpleMissionItem::_setDirty);
    }
    connect(_missionItem.frameFact(), &Fact::valueChanged, this, &SimpleMissionItem::_setDirty);
    connect(_missionItem.commandFact(), &Fact::valueChanged, this, &SimpleMissionItem::_setDirty);
    connect(&_missionItem, &MissionItem::sequenceNumberChanged, this, &SimpleMissionItem::_setDirty);
    connect(this, &SimpleMissionItem::altitudeModeChanged, this, &SimpleMissionItem::_setDirty);
    connect(&_altitudeFact, &Fact::valueChanged, this, &SimpleMissionItem::_altitudeChanged);
    // Qt runs slots in the order they were connected, so this handler has finished before
    // _amslEntryAltChanged, connected further down to the same signal, runs. The terrain handler
    // on the next line keeps the same order.
    connect(this, &SimpleMissionItem::altitudeModeChanged, this, &SimpleMissionItem::_altitudeModeChanged);
    connect(this, &VisualMissionItem::terrainAltitudeChanged, this, &SimpleMissionItem::_terrainAltChanged);
    connect(this, &VisualMissionItem::sequenceNumberChanged, this, &VisualMissionItem::lastSequenceNumberChanged);
    connect(this, &SimpleMissionItem::cameraSectionChanged, this, &SimpleMissionItem::_setDirty);
    // The section's item count is part of lastSequenceNumber().
    connect(this, &SimpleMissionItem::cameraSectionChanged, this, &SimpleMissionItem::_updateLastSequenceNumber);
    // The entry altitude is computed from parameter 7, the mode, the terrain altitude and the home
    // altitude. The first three are followed here, the home position in _makeConnections().
    connect(_missionItem.paramFact(7), &Fact::valueChanged, this, &SimpleMissionItem::_amslEntryAltChanged);
    connect(this, &SimpleMissionItem::altitudeModeChanged, this, &SimpleMissionItem::_amslEntryAltChanged);
    connect(this, &VisualMissionItem::terrainAltitudeChanged, this, &SimpleMissionItem::_amslEntryAltChanged);
    connect(this, &VisualMissionItem::amslEntryAltChanged, this, &VisualMissionItem::amslExitAltChanged);
    // readyForSaveState() tests the wizard mode first, so its answer can change with it.
    connect(this, &VisualMissionItem::wizardModeChanged, this, &VisualMissionItem::readyForSaveStateChanged);
}

// Must run once per object: these connections are not unique, so a second run would make the slots
// fire twice for one change. A constructor does it, or _finishLoad() for an item built for
// loading.
void SimpleMissionItem::_makeConnections()
{
    _connectParamSignals();
    connect(_missionItem.paramFact(5), &Fact::valueChanged, this, &SimpleMissionItem::_sendCoordinateChanged);
    connect(_missionItem.paramFact(6), &Fact::valueChanged, this, &SimpleMissionItem::_sendCoordinateChanged);
    // Which parameter holds a delay, yaw or radius depends on the command, so these slots are
    // connected for every command and are named "possible".
    connect(
        _missionItem.paramFact(1), &Fact::valueChanged, this, &SimpleMissionItem::_possibleAdditionalTimeDelayChanged);
    connect(_missionItem.paramFact(4), &Fact::valueChanged, this, &SimpleMissionItem::_possibleVehicleYawChanged);
    connect(_missionItem.paramFact(2), &Fact::valueChanged, this, &SimpleMissionItem::_possibleRadiusChanged);
    connect(_missionItem.paramFact(3), &Fact::valueChanged, this, &SimpleMissionItem::_possibleRadiusChanged);
    connect(this, &VisualMissionItem::coordinateChanged, this, &VisualMissionItem::exitCoordinateChanged);
    // friendlyEditAllowed() reads these three facts.
    for (Fact* fact : { _missionItem.autoContinueFact(), _missionItem.commandFact(), _missionItem.frameFact() }) {
        connect(fact, &Fact::valueChanged, this, &SimpleMissionItem::_sendFriendlyEditAllowedChanged);
    }
    // Connected ahead of _sendCommandChanged, so the new command's defaults are in place before
    // that slot runs.
    connect(_missionItem.commandFact(), &Fact::valueChanged, this, &SimpleMissionItem::_commandFactChanged);
    connect(this, &SimpleMissionItem::commandChanged, this, &SimpleMissionItem::_rebuildFacts);
    connect(this, &SimpleMissionItem::rawEditChanged, this, &SimpleMissionItem::_rebuildFacts);
    // The previous VTOL mode is part of the lookup key, so the same command may get another entry
    // with other parameters.
    connect(this, &VisualMissionItem::previousVTOLModeChanged, this, &SimpleMissionItem::_rebuildFacts);
    connect(this, &SimpleMissionItem::commandChanged, this, &SimpleMissionItem::_signalIfVTOLTransitionCommand);
    connect(_missionItem.paramFact(1), &Fact::valueChanged, this, &SimpleMissionItem::_signalIfVTOLTransitionCommand);
    connect(_missionItem.commandFact(), &Fact::valueChanged, this, &SimpleMissionItem::_sendCommandChanged);
    connect(&_missionItem, &MissionItem::sequenceNumberChanged, this, &VisualMissionItem::sequenceNumberChanged);
    connect(&_missionItem, &MissionItem::specifiedFlightSpeedChanged, this,
        &VisualMissionItem::specifiedFlightSpeedChanged);
    // A Relative altitude is measured from home, so moving home changes the AMSL altitudes though
    // no parameter of the item changed.
    if (_masterController) {
        connect(_masterController, &PlanItemContext::plannedHomePositionChanged, this,
            &SimpleMissionItem::_amslEntryAltChanged);
        connect(_masterController, &PlanItemContext::plannedHomePositionChanged, this,
            &SimpleMissionItem::_amslExitAltChanged);
    }
}

// The values announced here are computed from the command on request, not stored, so nothing else
// would tell the editor they changed. The defaults go first, so that listeners read the new
// command's parameters.
void SimpleMissionItem::_commandFactChanged()
{
    _setDefaultsForCommand();
    emit commandNameChanged();
    emit commandDescriptionChanged();
    emit abbreviationChanged();
    emit specifiesCoordinateChanged();
    emit specifiesAltitudeOnlyChanged();
    emit isStandaloneCoordinateChanged();
    emit isLandCommandChanged();
    emit isLoiterItemChanged();
    emit showLoiterRadiusChanged();
}

QString SimpleMissionItem::category() const
{
    const MissionCommandUIInfo* const info = _uiInfo();
    return info ? info->category() : QString();
}

// False for a command without an entry, one whose entry is not for friendly editing, or one
// without auto-continue. For a command with an altitude the frame counts too: frame 3 is accepted,
// while frame 6, with the same altitude reference, is edited raw.
bool SimpleMissionItem::friendlyEditAllowed() const
{
    const MissionCommandUIInfo* const info = _uiInfo();
    if (!info || !info->friendlyEdit() || !_missionItem.autoContinue()) {
        return false;
    }
    if (specifiesAltitude()) {
        const int frame = _missionItem.frame();
        return frame == mavFrameGlobal || frame == mavFrameGlobalRelativeAlt || frame == mavFrameGlobalTerrainAlt;
    }
    return true;
}

// The operator's switch can add raw editing but cannot take it away where the friendly form is not
// allowed.
bool SimpleMissionItem::rawEdit() const
{
    return _rawEdit || !friendlyEditAllowed();
}

bool SimpleMissionItem::specifiesAltitude() const
{
    return specifiesCoordinate() || specifiesAltitudeOnly();
}

bool SimpleMissionItem::isLoiterItem() const
{
    const MissionCommandUIInfo* const info = _uiInfo();
    return info && info->isLoiterCommand();
}

bool SimpleMissionItem::showLoiterRadius() const
{
    // The radius is offered for fixed-wing and VTOL vehicles; without a vehicle it stays hidden.
    const Vehicle* const vehicle = controllerVehicle();
    return specifiesCoordinate() && vehicle && (vehicle->fixedWing() || vehicle->vtol()) && isLoiterItem();
}

double SimpleMissionItem::loiterRadius() const
{
    if (!isLoiterItem()) {
        return qQNaN();
    }
    // MAVLink puts the radius of loiter-to-altitude (31) in parameter 2; the other loiter commands
    // are read from parameter 3. setLoiterRadius() must make the same choice.
    return command() == mavCmdNavLoiterToAlt ? _missionItem.param2() : _missionItem.param3();
}

void SimpleMissionItem::setLoiterRadius(double loiterRadius)
{
    if (!isLoiterItem()) {
        return;
    }
    if (command() == mavCmdNavLoiterToAlt) {
        _missionItem.setParam2(loiterRadius);
    } else {
        _missionItem.setParam3(loiterRadius);
    }
}

QObject* SimpleMissionItem::speedSection() const
{
    return _speedSection;
}

QObject* SimpleMissionItem::cameraSection() const
{
    return _cameraSection;
}

void SimpleMissionItem::setCommand(int command)
{
    // Setting the present command again keeps the sections, and with them the settings the
    // operator made there.
    if (command != _missionItem.command()) {
        _missionItem.setCommand(command);
        _rebuildSections();
    }
}

// The signal does the rest: its slots mark the item dirty, run _altitudeModeChanged and then
// update the entry altitude.
void SimpleMissionItem::setAltitudeMode(int altitudeMode)
{
    if (altitudeMode != _altitudeMode) {
        _altitudeMode = altitudeMode;
        emit altitudeModeChanged();
    }
}

void SimpleMissionItem::setRawEdit(bool rawEdit)
{
    // Compared with the effective state, not the stored switch. Where the friendly form is not
    // allowed, asking for raw editing stores nothing, so the item returns to the friendly form
    // once that is allowed again.
    if (rawEdit != this->rawEdit()) {
        _rawEdit = rawEdit;
        _emitRawEditChanged();
    }
}

bool SimpleMissionItem::scanForSections(QmlObjectListModel* visualItems, int scanIndex)
{
    bool sectionFound = false;
    // Sections are missing until a load has finished, and there is then nothing to fold into.
    if (!_cameraSection || !_speedSection) {
        return false;
    }
    // Both scans start at the same index, because a section removes what it takes. If a camera
    // item and then a speed item follow, the camera scan takes the first and the speed item moves
    // up to scanIndex. This is the order in which appendMissionItems() writes them.
    if (_cameraSection->available()) {
        sectionFound |= _cameraSection->scanSection(visualItems, scanIndex);
    }
    if (_speedSection->available()) {
        sectionFound |= _speedSection->scanSection(visualItems, scanIndex);
    }
    return sectionFound;
}

bool SimpleMissionItem::isLandCommand() const
{
    return MissionCommandTree::instance()->isLandCommand(command());
}

bool SimpleMissionItem::isStandaloneCoordinate() const
{
    return _lookUpUIInfo().standaloneCoordinate;
}

bool SimpleMissionItem::specifiesCoordinate() const
{
    return _lookUpUIInfo().specifiesCoordinate;
}

bool SimpleMissionItem::specifiesAltitudeOnly() const
{
    const MissionCommandUIInfo* const info = _uiInfo();
    return info && info->specifiesAltitudeOnly();
}

QString SimpleMissionItem::commandDescription() const
{
    if (const MissionCommandUIInfo* const info = _uiInfo()) {
        return info->description();
    }
    // commandName() then adds its own warning and returns the "Unknown" text.
    qWarning() << "Should not ask for command description on unknown command";
    return commandName();
}

QString SimpleMissionItem::commandName() const
{
    if (const MissionCommandUIInfo* const info = _uiInfo()) {
        return info->friendlyName();
    }
    qWarning() << "Request for command name on unknown command";
    return tr("Unknown: %1").arg(command());
}

QString SimpleMissionItem::abbreviation() const
{
    // The home item's label wins over whatever command it carries.
    if (_homePositionSpecialCase) {
        return tr("L");
    }
    switch (command()) {
    case mavCmdNavLoiterUnlim:
    case mavCmdNavLoiterTurns:
    case mavCmdNavLoiterTime:
    case mavCmdNavLoiterToAlt:
        return tr("Loiter");
    case mavCmdNavLand:
        return tr("Land");
    case mavCmdNavTakeoff:
        return tr("Takeoff");
    case mavCmdNavVtolTakeoff:
        return tr("Transition Direction");
    case mavCmdNavVtolLand:
        return tr("VTOL Land");
    case mavCmdDoSetRoiLocation:
    case mavCmdDoSetRoi:
        return tr("ROI");
    default:
        return QString();
    }
}

// The result carries no altitude; use amslEntryAlt() for that. One NaN is enough to make the whole
// position invalid.
QGeoCoordinate SimpleMissionItem::coordinate() const
{
    const double latitude = _missionItem.param5();
    const double longitude = _missionItem.param6();
    if (qIsNaN(latitude) || qIsNaN(longitude)) {
        return QGeoCoordinate();
    }
    return QGeoCoordinate(latitude, longitude);
}

// Turns parameter 7 into metres above sea level. Relative with 50 and a home at 488 gives 538;
// TerrainFrame with 50 over terrain at 500 gives 550. An unknown home or terrain altitude is NaN
// and makes the sum NaN.
double SimpleMissionItem::amslEntryAlt() const
{
    switch (_altitudeMode) {
    case PlanAltitudeMode::Relative:
        return _missionItem.param7()
            + (_masterController ? _masterController->plannedHomePosition().altitude() : qQNaN());
    case PlanAltitudeMode::Absolute:
    // In this mode parameter 7 already holds the AMSL altitude, so the terrain must not be added
    // again.
    case PlanAltitudeMode::CalcAboveTerrain:
        return _missionItem.param7();
    case PlanAltitudeMode::TerrainFrame:
        return _missionItem.param7() + _terrainAltitude;
    // A single item cannot be placed by Mixed or None, so they give a warning and NaN.
    case PlanAltitudeMode::Mixed:
        qWarning() << "Internal Error SimpleMissionItem::amslEntryAlt: Invalid altitudeMode:AltitudeModeMixed";
        return qQNaN();
    case PlanAltitudeMode::None:
        qWarning() << "Internal Error SimpleMissionItem::amslEntryAlt: Invalid altitudeMode:AltitudeModeNone";
        return qQNaN();
    default:
        qWarning() << "Internal Error SimpleMissionItem::amslEntryAlt: Invalid altitudeMode:" << _altitudeMode;
        return qQNaN();
    }
}

double SimpleMissionItem::specifiedFlightSpeed() const
{
    // A speed set in the section wins; otherwise the speed the raw command itself sets, if it has
    // one, is returned.
    if (_speedSection && _speedSection->specifyFlightSpeed()) {
        return _speedSection->flightSpeed()->rawValue().toDouble();
    }
    return _missionItem.specifiedFlightSpeed();
}

double SimpleMissionItem::specifiedGimbalYaw() const
{
    // An available camera section answers even when it specifies no gimbal angle; the raw item is
    // asked just when the section is missing or unavailable.
    return _cameraSection && _cameraSection->available() ? _cameraSection->specifiedGimbalYaw()
                                                         : _missionItem.specifiedGimbalYaw();
}

double SimpleMissionItem::specifiedGimbalPitch() const
{
    return _cameraSection && _cameraSection->available() ? _cameraSection->specifiedGimbalPitch()
                                                         : _missionItem.specifiedGimbalPitch();
}

double SimpleMissionItem::specifiedVehicleYaw() const
{
    // Parameter 4 is taken as a yaw for a waypoint alone; other commands report none.
    return command() == mavCmdNavWaypoint ? _missionItem.param4() : qQNaN();
}

// Shows in the sections the speed and gimbal angles the vehicle will arrive with, as long as the
// operator has not specified them here. Near-equal values are not written again, which spares
// change signals on each pass over the plan.
void SimpleMissionItem::setMissionFlightStatus(MissionFlightStatus& missionFlightStatus)
{
    VisualMissionItem::setMissionFlightStatus(missionFlightStatus);
    if (!_cameraSection || !_speedSection) {
        return;
    }
    if (_speedSection->available() && !_speedSection->specifyFlightSpeed()
        && !nanAwareFuzzyEqual(_speedSection->flightSpeed()->rawValue().toDouble(), missionFlightStatus.vehicleSpeed)) {
        _speedSection->flightSpeed()->setRawValue(missionFlightStatus.vehicleSpeed);
    }
    if (_cameraSection->available() && !_cameraSection->specifyGimbal()) {
        Fact* const yaw = _cameraSection->gimbalYaw();
        // A NaN angle in the status leaves the fact's present value alone.
        if (!qIsNaN(missionFlightStatus.gimbalYaw)
            && !nanAwareFuzzyEqual(yaw->rawValue().toDouble(), missionFlightStatus.gimbalYaw)) {
            yaw->setRawValue(missionFlightStatus.gimbalYaw);
        }
        Fact* const pitch = _cameraSection->gimbalPitch();
        if (!qIsNaN(missionFlightStatus.gimbalPitch)
            && !nanAwareFuzzyEqual(pitch->rawValue().toDouble(), missionFlightStatus.gimbalPitch)) {
            pitch->setRawValue(missionFlightStatus.gimbalPitch);
        }
    }
}

void SimpleMissionItem::setDirty(bool dirty)
{
    // The home item announces real changes and nothing else; other items emit even when the flag
    // stays the same, so listeners must cope with repeats.
    if (!_homePositionSpecialCase || _dirty != dirty) {
        _dirty = dirty;
        // A loaded item has its sections only once load() ran.
        if (!dirty && _cameraSection && _speedSection) {
            _cameraSection->setDirty(false);
            _speedSection->setDirty(false);
        }
        emit dirtyChanged(dirty);
    }
}

void SimpleMissionItem::_setDirty()
{
    // Facts changed by a rebuild are not operator edits and must not dirty the plan. A home item
    // that is already dirty is not announced again.
    if (_rebuildingFacts || (_homePositionSpecialCase && _dirty)) {
        return;
    }
    _dirty = true;
    emit dirtyChanged(true);
}

void SimpleMissionItem::_sectionDirtyChanged(bool dirty)
{
    // A section turning clean is ignored, since the rest of the item may still hold unsaved
    // changes.
    if (dirty && !(_homePositionSpecialCase && _dirty)) {
        _dirty = true;
        emit dirtyChanged(true);
    }
}

void SimpleMissionItem::setCoordinate(const QGeoCoordinate& coordinate)
{
    // The altitude is the altitude fact's; only the position moves. A position that is not one (a
    // vehicle without a fix) would go up as "not specified".
    if (!coordinate.isValid()) {
        return;
    }
    // An exact comparison is enough to stop a repeated position from dirtying the item. NaN equals
    // nothing, so the first position of an unplaced item gets through.
    if (coordinate.latitude() == _missionItem.param5() && coordinate.longitude() == _missionItem.param6()) {
        return;
    }
    _missionItem.setParam5(coordinate.latitude());
    _missionItem.setParam6(coordinate.longitude());
}

void SimpleMissionItem::setSequenceNumber(int sequenceNumber)
{
    // Renumbering the plan leaves an item whose number stays the same clean.
    if (_missionItem.sequenceNumber() != sequenceNumber) {
        _missionItem.setSequenceNumber(sequenceNumber);
        emit sequenceNumberChanged(sequenceNumber);
        emit abbreviationChanged();
    }
}

// Item 5 with two camera items and one speed item ends at 8, so the next plan item gets 9. The
// counts must match what appendMissionItems() appends, or numbers would clash or leave gaps.
int SimpleMissionItem::lastSequenceNumber() const
{
    return sequenceNumber() + (_cameraSection ? _cameraSection->itemCount() : 0)
        + (_speedSection ? _speedSection->itemCount() : 0);
}

VisualMissionItem::ReadyForSaveState SimpleMissionItem::readyForSaveState() const
{
    // An unfinished wizard is reported ahead of a missing altitude.
    if (_wizardMode) {
        return NotReadyForSaveData;
    }
    // The state is taken from parameter 7, the value that goes to the vehicle, not from the
    // altitude fact. NaN there is reported as waiting for terrain data.
    if (specifiesAltitude() && qIsNaN(_missionItem.param7())) {
        return NotReadyForSaveTerrain;
    }
    return ReadyForSave;
}

// Appends a copy of the raw item, then the sections' items. For item 5, seqNum starts at 6; if the
// camera section appends two, the speed section starts at 8. The copies belong to
// missionItemParent.
void SimpleMissionItem::appendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent)
{
    items.append(new MissionItem(_missionItem, missionItemParent));
    int seqNum = sequenceNumber() + 1;
    if (_cameraSection && _speedSection) {
        _cameraSection->appendSectionItems(items, missionItemParent, seqNum);
        _speedSection->appendSectionItems(items, missionItemParent, seqNum);
    }
}

void SimpleMissionItem::save(QJsonArray& missionItems)
{
    QList<MissionItem*> items;
    appendMissionItems(items, this);
    for (qsizetype i = 0; i < items.count(); i++) {
        QJsonObject itemObject;
        items.at(i)->save(itemObject);
        // Index 0 is the item's own command. The section items behind it are saved as plain
        // commands and get no altitude keys.
        if (i == 0 && specifiesAltitude()) {
            itemObject[QLatin1String(jsonAltitudeModeKey)] = _altitudeMode;
            itemObject[QLatin1String(jsonAltitudeKey)] = _altitudeFact.rawValue().toDouble();
            const double amslAlt = _amslAltAboveTerrainFact.rawValue().toDouble();
            // JSON has no NaN, so an unknown value is written as null.
            itemObject[QLatin1String(jsonAMSLAltAboveTerrainKey)]
                = qIsNaN(amslAlt) ? QJsonValue() : QJsonValue(amslAlt);
        }
        missionItems.append(itemObject);
    }
    // The copies were made for writing; left to their parent, they would pile up with each save
    // until this item is destroyed.
    qDeleteAll(items);
}

// Goes through the altitude fact, so _altitudeChanged runs as for an operator's edit, and the
// altitude mode stays as it is. The two land commands keep their own altitude.
void SimpleMissionItem::applyNewAltitude(double newAltitude)
{
    const int cmd = command();
    if (_uiInfo() && (specifiesCoordinate() || specifiesAltitudeOnly()) && cmd != mavCmdNavLand
        && cmd != mavCmdNavVtolLand) {
        _altitudeFact.setRawValue(newAltitude);
    }
}

// Seconds to wait at the item: the hold time of a waypoint or the length of a delay command.
// Commands outside these three count as 0, even if parameter 1 holds something.
double SimpleMissionItem::additionalTimeDelay() const
{
    switch (command()) {
    case mavCmdNavWaypoint:
    case mavCmdNavDelay:
    case mavCmdConditionDelay:
        return _missionItem.param1();
    default:
        return 0;
    }
}

bool SimpleMissionItem::load(const QJsonObject& json, int sequenceNumber, QString& errorString)
{
    // The raw item comes first, because specifiesAltitude() depends on the command it reads.
    if (!_missionItem.load(json, sequenceNumber, errorString)) {
        return false;
    }
    if (specifiesAltitude()) {
        const bool hasAltitudeKeys = json.contains(QLatin1String(jsonAltitudeModeKey))
            || json.contains(QLatin1String(jsonAltitudeKey))
            || json.contains(QLatin1String(jsonAMSLAltAboveTerrainKey));
        if (hasAltitudeKeys) {
            const QList<JsonHelper::KeyValidateInfo> keys = {
                { jsonAltitudeModeKey, QJsonValue::Double, true },
                { jsonAltitudeKey, QJsonValue::Double, true },
                { jsonAMSLAltAboveTerrainKey, QJsonValue::Double, true },
            };
            if (!JsonHelper::checkKeys(json, keys, errorString)) {
                return false;
            }
            // Only the modes an item flies; anything else (a mission-wide choice, a number no mode
            // has, one no int holds) is the file's fault.
            const double altitudeMode = json.value(QLatin1String(jsonAltitudeModeKey)).toDouble();
            // Written as a negated range so that NaN, which fails both comparisons, is rejected
            // too. The test must come before the conversion below, since converting a double
            // outside the range of int is undefined. A value like 1.5 fails the floor test.
            if (!(altitudeMode >= PlanAltitudeMode::Relative && altitudeMode <= PlanAltitudeMode::TerrainFrame)
                || altitudeMode != std::floor(altitudeMode)) {
                errorString
                    = tr("Invalid %1: %2").arg(QLatin1String(jsonAltitudeModeKey), QString::number(altitudeMode));
                return false;
            }
            // Nothing is connected yet on an item built for loading, so these assignments do not
            // run the altitude slots and parameter 7 stays as the file has it.
            _altitudeMode = int(altitudeMode);
            _altitudeFact.setRawValue(JsonHelper::doubleOrNaN(json.value(QLatin1String(jsonAltitudeKey))));
            _amslAltAboveTerrainFact.setRawValue(
                JsonHelper::doubleOrNaN(json.value(QLatin1String(jsonAMSLAltAboveTerrainKey))));
        } else {
            // Written before altitude modes: the frame says how the altitude is meant.
            _altitudeModeFromFrame();
            _altitudeFact.setRawValue(_missionItem.param7());
            _amslAltAboveTerrainFact.setRawValue(qQNaN());
        }
    }
    _finishLoad();
    return true;
}

bool SimpleMissionItem::load(QTextStream& loadStream)
{
    if (!_missionItem.load(loadStream)) {
        return false;
    }
    // A waypoint file line carries no altitude mode, so the frame decides, as for plan files
    // without the altitude keys.
    if (specifiesAltitude()) {
        _altitudeModeFromFrame();
        _altitudeFact.setRawValue(_missionItem.param7());
        _amslAltAboveTerrainFact.setRawValue(qQNaN());
    }
    _finishLoad();
    return true;
}

// Connecting after the values are in place matters: had the command fact been connected during the
// read, _commandFactChanged would have put the command's defaults over loaded parameters.
void SimpleMissionItem::_finishLoad()
{
    _makeConnections();
    _rebuildSections();
    _rebuildTextFieldFacts();
    _rebuildNanFacts();
    _rebuildComboboxFacts();
    _rawEditShown = rawEdit();
    // Comes last, so that changes made by the steps above do not leave a freshly loaded item
    // dirty, and so that the sections exist to be cleared with it.
    setDirty(false);
}
