// SimpleMissionItem's editing reactions: the defaults of a new command, the altitude and its mode,
// the editor's fact lists and the sections.
#include "SimpleMissionItem.h"

#include "AppSettings.h"
#include "CameraSection.h"
#include "KVXNumericHelpers.h"
#include "MissionCmdParamInfo.h"
#include "MissionCommandUIInfo.h"
#include "PlanAltitudeMode.h"
#include "PlanItemContext.h"
#include "SettingsManager.h"
#include "SpeedSection.h"

#include <QtCore/QtMath>

namespace {

constexpr int mavCmdNavWaypoint = 16;
constexpr int mavCmdNavDelay = 93;
constexpr int mavCmdConditionDelay = 112;
constexpr int mavCmdDoSetRoiLocation = 195;
constexpr int mavCmdDoVtolTransition = 3000;

constexpr int mavFrameGlobal = 0;
constexpr int mavFrameMission = 2;
constexpr int mavFrameGlobalRelativeAlt = 3;
constexpr int mavFrameGlobalTerrainAlt = 10;

// The editor labels a parameter with its fact's name, which follows the command. Assignment takes
// the name and keeps the fact's value and its metadata object (the stand-in wears the same one).
void renameFact(Fact& fact, const QString& name)
{
    Fact renamed(fact.componentId(), name, fact.type());
    renamed.setMetaData(fact.metaData());
    renamed.setRawValue(fact.rawValue());
    // The assignment is made in place: the fact keeps its address, so the editor's lists, which
    // hold pointers to these facts, still point at the right object.
    fact = renamed;
}

double defaultMissionItemAltitude()
{
    return SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble();
}

} // namespace

// Defaults are laid down in layers, and a later one wins: zeros, then position and altitude, then
// the defaults from the command's description, then the exceptions for a few commands. Moving a
// step changes which value survives.
void SimpleMissionItem::_setDefaultsForCommand()
{
    for (int i = 1; i <= 4; i++) {
        _missionItem.paramFact(i)->setRawValue(0);
    }
    const bool hasPosition = specifiesCoordinate() || isStandaloneCoordinate();
    // A latitude and longitude that are both 0 count as no position yet. An item already at 47.4,
    // 8.5 keeps its place when its command changes; one that was at 0, 0 moves to the map centre
    // hint.
    if (hasPosition) {
        // An item that gains a position goes where the operator is looking.
        if (_missionItem.param5() == 0 && _missionItem.param6() == 0) {
            _missionItem.setParam5(_mapCenterHint.latitude());
            _missionItem.setParam6(_mapCenterHint.longitude());
        }
    } else {
        // A command without a position gets zeros, so that no coordinates of the earlier command
        // stay behind in parameters 5 and 6.
        _missionItem.setParam5(0);
        _missionItem.setParam6(0);
    }
    _altitudeMode = PlanAltitudeMode::Relative;
    emit altitudeModeChanged();
    // NaN means that the AMSL altitude is not known; the terrain handling further down uses it in
    // the same way.
    _amslAltAboveTerrainFact.setRawValue(qQNaN());
    if (specifiesAltitude()) {
        const double altitude = defaultMissionItemAltitude();
        _altitudeFact.setRawValue(altitude);
        _missionItem.setParam7(altitude);
        // A takeoff item, or an item without a controller to ask, starts relative to home; the
        // others follow the plan's default mode.
        const int mode = isTakeoffItem() || !_masterController ? int(PlanAltitudeMode::Relative)
                                                               : _masterController->globalAltitudeModeDefault();
        setAltitudeMode(mode);
    } else {
        _altitudeFact.setRawValue(0);
        _missionItem.setParam7(0);
        // The mission frame marks a command that carries no coordinates, so there is no altitude
        // reference to choose.
        _missionItem.setFrame(mavFrameMission);
    }
    if (const MissionCommandUIInfo* const info = _uiInfo()) {
        // The show flag is ignored here: a parameter hidden from the editor is still sent and
        // needs its default too. As the loop also covers parameters 5 to 7, a described default
        // there replaces the position or altitude set above.
        for (int i = 1; i <= 7; i++) {
            bool show = false;
            if (const MissionCmdParamInfo* const paramInfo = info->paramInfoForIndex(i, show)) {
                if (Fact* const fact = _missionItem.paramFact(paramInfo->param())) {
                    fact->setRawValue(paramInfo->defaultValue());
                }
            }
        }
    }
    // These exceptions must follow the loop, or the described defaults would overwrite them.
    if (command() == mavCmdNavWaypoint) {
        // The acceptance radius is the vehicle's own unless the operator sets one.
        _missionItem.setParam2(0);
    } else if (isLandCommand() || command() == mavCmdDoSetRoiLocation) {
        // Landings and region of interest locations start at altitude 0: a default of 50 set above
        // is replaced in both the fact and parameter 7.
        _altitudeFact.setRawValue(0);
        _missionItem.setParam7(0);
    }
    _missionItem.setAutoContinue(true);
    // Clearing the switch does not by itself mean that raw editing ends, since rawEdit() also
    // depends on whether the friendly form can show the item. The helper therefore announces what
    // rawEdit() returns now.
    if (rawEdit()) {
        _rawEdit = false;
        _emitRawEditChanged();
    }
}

// Translates the altitude mode into the MAVLink frame and leaves the altitude itself to
// _altitudeChanged. The frame goes first, so that parameter 7 is written for the reference it will
// be read against.
void SimpleMissionItem::_altitudeModeChanged()
{
    switch (_altitudeMode) {
    case PlanAltitudeMode::Relative:
        _missionItem.setFrame(mavFrameGlobalRelativeAlt);
        break;
    case PlanAltitudeMode::Absolute:
        _missionItem.setFrame(mavFrameGlobal);
        break;
    case PlanAltitudeMode::CalcAboveTerrain:
        // The AMSL altitude waits for the terrain height.
        _missionItem.setFrame(mavFrameGlobal);
        // Without a terrain height the sum cannot be formed. NaN keeps the altitude of the
        // previous mode from being taken for an AMSL one.
        _missionItem.setParam7(qQNaN());
        _amslAltAboveTerrainFact.setRawValue(qQNaN());
        break;
    // Here the vehicle adds the terrain itself, so parameter 7 carries the height above ground as
    // typed.
    case PlanAltitudeMode::TerrainFrame:
        _missionItem.setFrame(mavFrameGlobalTerrainAlt);
        break;
    // Mixed describes a whole plan and None no altitude at all, so neither gives a frame for a
    // single item. Both are logged and the frame stays as it was.
    case PlanAltitudeMode::Mixed:
        qWarning()
            << "Internal Error SimpleMissionItem::_altitudeModeChanged: Invalid altitudeMode == AltitudeModeMixed";
        break;
    case PlanAltitudeMode::None:
        qWarning()
            << "Internal Error SimpleMissionItem::_altitudeModeChanged: Invalid altitudeMode == AltitudeModeNone";
        break;
    default:
        break;
    }
    _altitudeChanged();
}

// Carries the typed altitude into parameter 7. With 50 typed over terrain at 400, CalcAboveTerrain
// sends 450 in the global frame, while TerrainFrame sends 50 and shows 450 only in the AMSL fact.
void SimpleMissionItem::_altitudeChanged()
{
    if (!specifiesAltitude()) {
        return;
    }
    if (_altitudeMode == PlanAltitudeMode::CalcAboveTerrain || _altitudeMode == PlanAltitudeMode::TerrainFrame) {
        // Cleared first, so that _terrainAltChanged compares its new sum with NaN and not with the
        // sum from the earlier altitude.
        _amslAltAboveTerrainFact.setRawValue(qQNaN());
        _terrainAltChanged();
    }
    // CalcAboveTerrain is left out because _terrainAltChanged has just written the AMSL sum, or
    // NaN, to parameter 7; the typed height would overwrite it.
    if (_altitudeMode != PlanAltitudeMode::CalcAboveTerrain) {
        _missionItem.setParam7(_altitudeFact.rawValue().toDouble());
    }
}

// Recomputes the AMSL altitude when the terrain height or the typed altitude changes. Other modes
// do not depend on terrain and return at once.
void SimpleMissionItem::_terrainAltChanged()
{
    if (!specifiesAltitude()
        || (_altitudeMode != PlanAltitudeMode::CalcAboveTerrain && _altitudeMode != PlanAltitudeMode::TerrainFrame)) {
        return;
    }
    const bool calcAboveTerrain = _altitudeMode == PlanAltitudeMode::CalcAboveTerrain;
    // A NaN terrain height means that it is not known. The AMSL altitude then becomes unknown too,
    // but in TerrainFrame parameter 7 stays valid because it does not contain the terrain.
    if (qIsNaN(_terrainAltitude)) {
        if (calcAboveTerrain) {
            _missionItem.setParam7(qQNaN());
        }
        _amslAltAboveTerrainFact.setRawValue(qQNaN());
    } else {
        const double amslAltitude = _altitudeFact.rawValue().toDouble() + _terrainAltitude;
        // An unchanged sum is not written again, which spares the listeners of both values a
        // needless change.
        if (!nanAwareFuzzyEqual(amslAltitude, _amslAltAboveTerrainFact.rawValue().toDouble())) {
            if (calcAboveTerrain) {
                _missionItem.setParam7(amslAltitude);
            }
            _amslAltAboveTerrainFact.setRawValue(amslAltitude);
        }
    }
    // Sent even when the sum stayed the same.
    emit readyForSaveStateChanged();
}

void SimpleMissionItem::_sendCommandChanged()
{
    emit commandChanged(command());
}

void SimpleMissionItem::_sendCoordinateChanged()
{
    emit coordinateChanged(coordinate());
}

void SimpleMissionItem::_sendFriendlyEditAllowedChanged()
{
    emit friendlyEditAllowedChanged(friendlyEditAllowed());
    // An item the friendly form can no longer show (or can again) is raw (or not) without the
    // operator's switch: the editor and its fact lists follow.
    if (rawEdit() != _rawEditShown) {
        _emitRawEditChanged();
    }
}

// Records the state before announcing it. _sendFriendlyEditAllowedChanged compares against this
// record, so each announcement of raw editing has to go through here, or a later change could be
// missed or told twice.
void SimpleMissionItem::_emitRawEditChanged()
{
    _rawEditShown = rawEdit();
    emit rawEditChanged(_rawEditShown);
}

void SimpleMissionItem::_updateLastSequenceNumber()
{
    emit lastSequenceNumberChanged(lastSequenceNumber());
}

// Of the commands handled here, these three have a delay among their parameters; for others a
// parameter edit says nothing about time.
void SimpleMissionItem::_possibleAdditionalTimeDelayChanged()
{
    const int cmd = command();
    if (cmd == mavCmdNavWaypoint || cmd == mavCmdNavDelay || cmd == mavCmdConditionDelay) {
        emit additionalTimeDelayChanged();
    }
}

void SimpleMissionItem::_possibleVehicleYawChanged()
{
    if (command() == mavCmdNavWaypoint) {
        emit specifiedVehicleYawChanged();
    }
}

void SimpleMissionItem::_signalIfVTOLTransitionCommand()
{
    if (command() == mavCmdDoVtolTransition) {
        emit currentVTOLModeChanged();
    }
}

void SimpleMissionItem::_possibleRadiusChanged()
{
    if (isLoiterItem()) {
        emit loiterRadiusChanged(loiterRadius());
    }
}

// Outside raw editing a shown parameter is sorted by its description: choices put it in a
// drop-down, a NaN that means unchanged puts it in the NaN list, and one with neither gets a text
// field. In raw editing all seven are text fields.
void SimpleMissionItem::_rebuildFacts()
{
    _rebuildTextFieldFacts();
    _rebuildNanFacts();
    _rebuildComboboxFacts();
}

// Dresses one parameter's fact for the current command. The index runs from 1 to 7, and each
// parameter keeps one metadata object, made on first use and owned by this item.
Fact* SimpleMissionItem::_prepareParamFact(int index, const MissionCmdParamInfo& paramInfo, bool withChoices)
{
    Fact* const fact = _missionItem.paramFact(index);
    // A reference to the slot, so that the object created below is remembered for the next
    // command.
    FactMetaData*& metaData = _paramMetaData[index - 1];
    if (!metaData) {
        metaData = new FactMetaData(FactMetaData::valueTypeDouble, this);
    } else {
        // Limits only narrow on a metadata object: start afresh, or an earlier command's range
        // would still bound this command's parameter.
        *metaData = FactMetaData(FactMetaData::valueTypeDouble);
    }
    metaData->setDecimalPlaces(paramInfo.decimalPlaces());
    if (withChoices) {
        metaData->setEnumInfo(paramInfo.enumStrings(), paramInfo.enumValues());
    }
    metaData->setRawUnits(paramInfo.units());
    metaData->setRawDefaultValue(paramInfo.defaultValue());
    metaData->setRawMin(paramInfo.min());
    metaData->setRawMax(paramInfo.max());
    fact->setMetaData(metaData);
    renameFact(*fact, paramInfo.label());
    return fact;
}

// The filter is a plain function pointer, so the lambdas passed in must not capture anything.
void SimpleMissionItem::_appendParamFacts(
    QmlObjectListModel& facts, bool (*accept)(const MissionCmdParamInfo&), bool withChoices)
{
    const MissionCommandUIInfo* const info = _factListUIInfo();
    if (!info) {
        return;
    }
    QList<QObject*> next;
    for (int i = 1; i <= 7; i++) {
        bool show = false;
        const MissionCmdParamInfo* const paramInfo = info->paramInfoForIndex(i, show);
        // A parameter is prepared only after the filter accepts it, so a list does not relabel
        // facts that belong to another list.
        if (paramInfo && show && accept(*paramInfo)) {
            next.append(_prepareParamFact(i, *paramInfo, withChoices));
        }
    }
    // The same facts stay where they are: a reset of the list rebuilds the editor's boxes, and one
    // that comes while the operator opens a drop-down takes it away under the click.
    bool same = facts.count() == next.count();
    for (int i = 0; same && i < next.count(); i++) {
        same = facts.objectAt<QObject*>(i) == next[i];
    }
    if (!same) {
        facts.clear();
        facts.append(next);
    }
}

void SimpleMissionItem::_rebuildTextFieldFacts()
{
    if (rawEdit()) {
        _textFieldFacts.clear();
        const QStringList names { QStringLiteral("Param1"), QStringLiteral("Param2"), QStringLiteral("Param3"),
            QStringLiteral("Param4"), QStringLiteral("Lat/X"), QStringLiteral("Lon/Y"), QStringLiteral("Alt/Z") };
        for (int i = 1; i <= 7; i++) {
            Fact* const fact = _missionItem.paramFact(i);
            // Raw editing gives all seven facts one shared metadata object, which drops the limits
            // and units of the command. The check skips facts that already wear it.
            if (_rawParamMetaData && fact->metaData() != _rawParamMetaData) {
                fact->setMetaData(_rawParamMetaData);
            }
            renameFact(*fact, names.at(i - 1));
            _textFieldFacts.append(fact);
        }
        return;
    }
    _rebuildingFacts = true;
    _appendParamFacts(
        _textFieldFacts,
        [](const MissionCmdParamInfo& info) { return info.enumStrings().isEmpty() && !info.nanUnchanged(); }, false);
    _rebuildingFacts = false;
}

void SimpleMissionItem::_rebuildNanFacts()
{
    if (rawEdit()) {
        _nanFacts.clear();
        return;
    }
    _rebuildingFacts = true;
    _appendParamFacts(
        _nanFacts, [](const MissionCmdParamInfo& info) { return info.nanUnchanged(); }, false);
    _rebuildingFacts = false;
}

void SimpleMissionItem::_rebuildComboboxFacts()
{
    if (rawEdit()) {
        _comboboxFacts.clear();
        // In raw editing the choices are the command and the frame themselves; the parameters are
        // all in the text fields.
        _comboboxFacts.append(_missionItem.commandFact());
        _comboboxFacts.append(_missionItem.frameFact());
        return;
    }
    // Giving a parameter its choices announces its value again; the value itself is unchanged (a
    // region of interest's mode, a landing's precision mode), so the item stays clean.
    _rebuildingFacts = true;
    _appendParamFacts(
        _comboboxFacts, [](const MissionCmdParamInfo& info) { return !info.enumStrings().isEmpty(); }, true);
    _rebuildingFacts = false;
}

// Sections are replaced, not reset. The old ones go through deleteLater because one of them may
// still be in the middle of a signal that led here.
void SimpleMissionItem::_rebuildSections()
{
    if (_cameraSection) {
        _cameraSection->deleteLater();
    }
    if (_speedSection) {
        _speedSection->deleteLater();
    }
    _cameraSection = new CameraSection(_masterController, this);
    _speedSection = new SpeedSection(_masterController, this);
    // Availability is set before the connections below, so it is not passed on piecemeal;
    // listeners hear of the finished sections through the signals at the end.
    if (command() == mavCmdNavWaypoint) {
        _cameraSection->setAvailable(true);
        _speedSection->setAvailable(true);
    }
    connect(_cameraSection, &Section::dirtyChanged, this, &SimpleMissionItem::_sectionDirtyChanged);
    connect(_speedSection, &Section::dirtyChanged, this, &SimpleMissionItem::_sectionDirtyChanged);
    // Each section can add commands behind this item, so a change in its count moves the item's
    // last sequence number.
    connect(_cameraSection, &Section::itemCountChanged, this, &SimpleMissionItem::_updateLastSequenceNumber);
    connect(_speedSection, &Section::itemCountChanged, this, &SimpleMissionItem::_updateLastSequenceNumber);
    // The gimbal values count only while the camera section is available, so a change of
    // availability is a change of both.
    connect(_cameraSection, &Section::availableChanged, this, &VisualMissionItem::specifiedGimbalYawChanged);
    connect(_cameraSection, &Section::availableChanged, this, &VisualMissionItem::specifiedGimbalPitchChanged);
    connect(_cameraSection, &CameraSection::specifiedGimbalPitchChanged, this,
        &VisualMissionItem::specifiedGimbalPitchChanged);
    connect(
        _cameraSection, &CameraSection::specifiedGimbalYawChanged, this, &VisualMissionItem::specifiedGimbalYawChanged);
    connect(_speedSection, &SpeedSection::specifiedFlightSpeedChanged, this,
        &VisualMissionItem::specifiedFlightSpeedChanged);
    emit cameraSectionChanged(_cameraSection);
    emit speedSectionChanged(_speedSection);
    // The new sections may hold fewer commands than the ones they replace, which moves the
    // numbering of the items behind.
    emit lastSequenceNumberChanged(lastSequenceNumber());
}
