// The mission controller's file formats: the mission object of a plan file, the ".mission" files
// (versions 1 and 2) and the "KVX WPL" waypoint text files. Every reader fills a list of its own;
// the controller's list, its settings and its vehicle change only once the whole read succeeded.
#include "MissionController.h"

#include "AppSettings.h"
#include "CorridorScanComplexItem.h"
#include "FixedWingLandingComplexItem.h"
#include "JsonHelper.h"
#include "KVXAppServices.h"
#include "KVXMAVLink.h"
#include "MissionSettingsItem.h"
#include "PlanAltitudeMode.h"
#include "PlanItemContext.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "StructureScanComplexItem.h"
#include "SurveyComplexItem.h"
#include "TakeoffMissionItem.h"
#include "VTOLLandingComplexItem.h"
#include "Vehicle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QIODevice>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTextStream>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// In version 2 files param1 of a jump holds the doJumpId of the target; in text files it holds an
// item number. The readers below turn both into the sequence number used in the loaded list.
constexpr int cmdDoJump = 177;
constexpr int cmdSetRoi = 201; // MAV_CMD_DO_SET_ROI: param1 is the ROI mode

const char* const jsonFileTypeValue = "Mission";
const char* const jsonItemsKey = "items";
// The value's shape depends on the file version: an object with a whole simple item in version 1,
// a coordinate array in version 2.
const char* const jsonPlannedHomePositionKey = "plannedHomePosition";
const char* const jsonFirmwareTypeKey = "firmwareType";
const char* const jsonVehicleTypeKey = "vehicleType";
const char* const jsonCruiseSpeedKey = "cruiseSpeed";
const char* const jsonHoverSpeedKey = "hoverSpeed";
const char* const jsonGlobalPlanAltitudeModeKey = "globalPlanAltitudeMode";
const char* const jsonComplexItemsKey = "complexItems";
const char* const jsonMavAutopilotKey = "MAV_AUTOPILOT";
const char* const jsonTypeKey = "type";
const char* const jsonComplexItemTypeKey = "complexItemType";
// Read from version 1 entries, where it gives the sequence number directly. The version 2 reader
// numbers the items itself while it loads them.
const char* const jsonIdKey = "id";

// Adds the prefix once, at the outer load functions, so the inner readers report bare text.
// "Unknown item type: X" reaches the caller as "Mission: Unknown item type: X". The context is
// spelled out because a free function has no tr() of its own.
QString missionError(const QString& errorString)
{
    return QCoreApplication::translate("MissionController", "Mission: %1").arg(errorString);
}

// A jump's target and the ROI mode are whole numbers everywhere they are used: a NaN or null read
// from a file, or a number no int holds, is refused here rather than turned into an integer later.
bool wholeNumberParametersValid(const QmlObjectListModel* visualItems, QString& errorString)
{
    // Visits simple items, takeoff items among them, since these derive from SimpleMissionItem;
    // for other kinds the typed lookup gives null and they are passed over.
    for (int i = 0; i < visualItems->count(); i++) {
        const auto* const simpleItem = visualItems->objectAt<SimpleMissionItem*>(i);
        if (!simpleItem) {
            continue;
        }
        const int command = simpleItem->command();
        const double param1 = simpleItem->missionItem().param1();
        // Both comparisons are false for NaN, so NaN never fits. The bounds suit a cast that drops
        // the fraction: 2.5 passes and is later used as 2. The upper bound leaves out the largest
        // int itself, so the largest accepted value truncates to 2147483646, and the + 1 that the
        // text reader adds for version 120 cannot overflow.
        const bool fitsInt
            = param1 > double(std::numeric_limits<int>::min()) - 1 && param1 < double(std::numeric_limits<int>::max());
        if ((command == cmdDoJump || command == cmdSetRoi) && !fitsInt) {
            errorString = QCoreApplication::translate("MissionController",
                "Mission item %1 (command %2): param1 must be a number within the integer range, not empty or NaN")
                              .arg(simpleItem->sequenceNumber())
                              .arg(command);
            return false;
        }
    }
    return true;
}

} // namespace

// Writes into the object the caller passes in, using the key names and value types that
// _loadJsonMissionFileV2 expects. A key added or retyped here needs the matching entry in that
// reader's key list.
void MissionController::save(QJsonObject& mission)
{
    mission[JsonHelper::jsonVersionKey] = missionFileVersion;
    // The settings item must be at index 0, as the home position is taken from it. With an empty
    // list or another item in front, the function stops here and the version is the only key it
    // has written.
    if (!qobject_cast<MissionSettingsItem*>(_visualItems->count() ? (*_visualItems)[0] : nullptr)) {
        qWarning() << "First item is not MissionSettingsItem";
        return;
    }
    QJsonValue coordinateValue;
    JsonHelper::saveCoordinate(_settingsItem->coordinate(), true, coordinateValue);
    mission[jsonPlannedHomePositionKey] = coordinateValue;
    Vehicle* const vehicle = _controllerVehicle();
    mission[jsonFirmwareTypeKey] = vehicle->firmwareType();
    mission[jsonVehicleTypeKey] = vehicle->vehicleType();
    mission[jsonCruiseSpeedKey] = vehicle->defaultCruiseSpeed();
    mission[jsonHoverSpeedKey] = vehicle->defaultHoverSpeed();
    mission[jsonGlobalPlanAltitudeModeKey] = _globalAltMode;

    // Items append their own entries to the shared array, in list order. The settings item is
    // asked as well, so the array need not hold one entry per visual item.
    QJsonArray items;
    for (int i = 0; i < _visualItems->count(); i++) {
        _visualItems->objectAt<VisualMissionItem*>(i)->save(items);
    }
    mission[jsonItemsKey] = items;
}

// Starts a read: gives an empty list and clears the vehicle settings, so values left behind by an
// earlier read that failed halfway cannot be applied with this one. The list is a child of the
// controller until it is installed or discarded.
QmlObjectListModel* MissionController::_newLoadList()
{
    _loadedVehicleSettings = LoadedVehicleSettings();
    return new QmlObjectListModel(this);
}

// The failure path of the load functions. Items already appended go with the list, which is why
// the readers may simply return false once an item is in it; an item not yet appended is theirs to
// delete.
void MissionController::_discardLoadList(QmlObjectListModel* visualItems)
{
    visualItems->clearAndDeleteContents();
    visualItems->deleteLater();
}

// Reads the mission object of a plan file, which has the version 2 layout. Errors are collected in
// a local string, so errorString is written only on failure.
bool MissionController::load(const QJsonObject& mission, QString& errorString)
{
    QmlObjectListModel* const loadedItems = _newLoadList();
    QString readError;
    if (!_loadJsonMissionFileV2(mission, loadedItems, readError)) {
        _discardLoadList(loadedItems);
        errorString = missionError(readError);
        return false;
    }
    // Runs before the list is installed, because _initLoadedVisualItems decides last whether the
    // vehicle follows the offline settings: a plan with nothing but its settings item ends up
    // following them again.
    _applyLoadedVehicleSettings();
    _initLoadedVisualItems(loadedItems);
    return true;
}

bool MissionController::_loadMissionFile(QIODevice* file, QString& errorString)
{
    QJsonDocument jsonDoc;
    QString readError;
    if (!JsonHelper::parseJsonBytes(file->readAll(), jsonDoc, readError)) {
        errorString = missionError(readError);
        return false;
    }
    // A document whose top level is not an object gives an empty object here, which then fails the
    // header or key checks.
    QJsonObject json = jsonDoc.object();
    // A file without a type is taken as a mission, so that the header check below tests its
    // version instead of refusing it for the missing key.
    if (!json.contains(JsonHelper::jsonFileTypeKey)) {
        json[JsonHelper::jsonFileTypeKey] = QLatin1String(jsonFileTypeValue);
    }
    // A file of another kind, or of a newer version, is refused: read as a mission it would only
    // produce a misleading error or a wrong plan.
    int version = 0;
    if (!JsonHelper::checkExternalFileHeader(json, QLatin1String(jsonFileTypeValue), 1, 2, version, readError)) {
        errorString = missionError(readError);
        return false;
    }
    QmlObjectListModel* const loadedItems = _newLoadList();
    // The header check has limited the version to 1 or 2, so whatever is not 1 is 2. A further
    // version needs both a wider range there and a branch here.
    const bool loaded = version == 1 ? _loadJsonMissionFileV1(json, loadedItems, readError)
                                     : _loadJsonMissionFileV2(json, loadedItems, readError);
    if (!loaded) {
        _discardLoadList(loadedItems);
        errorString = missionError(readError);
        return false;
    }
    _applyLoadedVehicleSettings();
    _initLoadedVisualItems(loadedItems);
    return true;
}

// Text files carry no firmware, vehicle type or speeds, so there is no call to
// _applyLoadedVehicleSettings here, unlike in the JSON paths.
bool MissionController::_loadTextFile(QIODevice* file, QString& errorString)
{
    const QByteArray bytes = file->readAll();
    QTextStream stream(bytes);
    QmlObjectListModel* const loadedItems = _newLoadList();
    QString readError;
    if (!_loadTextMissionFile(stream, loadedItems, readError)) {
        _discardLoadList(loadedItems);
        errorString = missionError(readError);
        return false;
    }
    _initLoadedVisualItems(loadedItems);
    return true;
}

// Takes over the item: it is returned unchanged, or deleted and replaced by a takeoff item loaded
// from the same JSON object. On null the item is already gone and errorString is set, so the
// caller must not delete it again. The command is known only after a first load, hence the second
// one.
SimpleMissionItem* MissionController::_takeoffIfTakeoffCommand(SimpleMissionItem* item, const QJsonObject& object,
    MissionSettingsItem* settingsItem, int sequenceNumber, QString& errorString)
{
    if (!TakeoffMissionItem::isTakeoffCommand(item->command())) {
        return item;
    }
    auto* const takeoffItem = new TakeoffMissionItem(_masterController, _flyView, settingsItem, true);
    if (!takeoffItem->load(object, sequenceNumber, errorString)) {
        delete takeoffItem;
        delete item;
        return nullptr;
    }
    delete item;
    return takeoffItem;
}

// Needs the settings item at index 0 before it is called, since takeoff items are given that item.
// Items are numbered in file order, and jumps are resolved at the end, when the numbers of later
// items are known too.
bool MissionController::_loadJsonItemsV2(const QJsonObject& json, QmlObjectListModel* visualItems, QString& errorString)
{
    auto* const settingsItem = visualItems->objectAt<MissionSettingsItem*>(0);
    const QJsonArray items = json[jsonItemsKey].toArray();
    // Number 0 belongs to the settings item.
    int nextSequenceNumber = 1;
    QStringList skippedTypes;
    for (int i = 0; i < items.count(); i++) {
        if (!items[i].isObject()) {
            errorString = tr("Mission item %1 is not an object").arg(i);
            return false;
        }
        const QJsonObject itemObject = items[i].toObject();
        if (!JsonHelper::checkKeys(itemObject, { { jsonTypeKey, QJsonValue::String, true } }, errorString)) {
            return false;
        }
        const QString itemType = itemObject[jsonTypeKey].toString();
        VisualMissionItem* item = nullptr;
        if (itemType == QLatin1String("SimpleItem")) {
            auto* simpleItem = new SimpleMissionItem(_masterController, _flyView, true);
            if (!simpleItem->load(itemObject, nextSequenceNumber, errorString)) {
                delete simpleItem;
                return false;
            }
            simpleItem
                = _takeoffIfTakeoffCommand(simpleItem, itemObject, settingsItem, nextSequenceNumber, errorString);
            if (!simpleItem) {
                return false;
            }
            item = simpleItem;
        } else if (itemType == QLatin1String("ComplexItem")) {
            if (!JsonHelper::checkKeys(
                    itemObject, { { jsonComplexItemTypeKey, QJsonValue::String, true } }, errorString)) {
                return false;
            }
            const QString complexItemType = itemObject[jsonComplexItemTypeKey].toString();
            // Landing patterns are tried first, then area patterns; both factories return null for
            // a type they do not know, so null after the second means neither has it.
            ComplexMissionItem* complexItem = _newLandingPattern(complexItemType);
            if (!complexItem) {
                complexItem = _newAreaPattern(complexItemType);
            }
            if (!complexItem) {
                // The other pattern items are not part of this system: the entry is left out, and the
                // operator is told, since a later save drops it.
                skippedTypes.append(complexItemType);
                // Leaves the sequence number as it is, so the numbering has no gap: if the entry
                // before ended at 4, the one after the skipped entry still becomes 5.
                continue;
            }
            if (!complexItem->load(itemObject, nextSequenceNumber, errorString)) {
                delete complexItem;
                return false;
            }
            item = complexItem;
        } else {
            errorString = tr("Unknown item type: %1").arg(itemType);
            return false;
        }
        visualItems->append(item);
        // A pattern can take up several numbers, so the next one follows its last: a survey loaded
        // at 3 whose last number is 9 is followed by 10.
        nextSequenceNumber = item->lastSequenceNumber() + 1;
    }
    // Must come before _resolveJumpTargets, which casts param1 to int; casting NaN or a value
    // outside the range is undefined in C++.
    if (!wholeNumberParametersValid(visualItems, errorString)) {
        return false;
    }
    if (!skippedTypes.isEmpty()) {
        // A later save drops them: the operator must know before relying on the plan.
        const QString notice
            = tr("Mission: pattern items left out (not supported): %1").arg(skippedTypes.join(QStringLiteral(", ")));
        qWarning().noquote() << notice;
        KVXAppServices::showAppMessage(notice);
    }
    return _resolveJumpTargets(visualItems, errorString);
}

// Replaces the doJumpId in param1 of a jump by the target's current sequence number. If param1 is
// 7 and the item with doJumpId 7 was loaded as number 4, param1 becomes 4. Only simple items can
// be targets; a jump to an id found on none of them fails the whole load.
bool MissionController::_resolveJumpTargets(QmlObjectListModel* visualItems, QString& errorString)
{
    // Collected first, so the search below also finds targets that stand after the jump.
    QList<SimpleMissionItem*> simpleItems;
    for (int i = 0; i < visualItems->count(); i++) {
        if (auto* const simpleItem = visualItems->objectAt<SimpleMissionItem*>(i)) {
            simpleItems.append(simpleItem);
        }
    }
    for (SimpleMissionItem* jumpItem : simpleItems) {
        if (jumpItem->command() != cmdDoJump) {
            continue;
        }
        const int jumpId = int(jumpItem->missionItem().param1());
        SimpleMissionItem* target = nullptr;
        for (SimpleMissionItem* candidate : simpleItems) {
            // With a duplicate id the first item in list order wins. Writing param1 of one jump
            // does not disturb the next lookup, as the match is made on doJumpId.
            if (candidate->missionItem().doJumpId() == jumpId) {
                target = candidate;
                break;
            }
        }
        if (!target) {
            errorString = tr("Could not find doJumpId: %1").arg(jumpId);
            return false;
        }
        jumpItem->missionItem().setParam1(target->sequenceNumber());
    }
    return true;
}

bool MissionController::_loadJsonMissionFileV2(
    const QJsonObject& json, QmlObjectListModel* visualItems, QString& errorString)
{
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { jsonPlannedHomePositionKey, QJsonValue::Array, true },
        { jsonItemsKey, QJsonValue::Array, true },
        { jsonFirmwareTypeKey, QJsonValue::Double, true },
        { jsonVehicleTypeKey, QJsonValue::Double, false },
        { jsonCruiseSpeedKey, QJsonValue::Double, false },
        { jsonHoverSpeedKey, QJsonValue::Double, false },
        { jsonGlobalPlanAltitudeModeKey, QJsonValue::Double, false },
    };
    if (!JsonHelper::checkKeys(json, keyInfo, errorString)) {
        return false;
    }
    // The value that stays when the file has no altitude mode key.
    setGlobalAltitudeMode(PlanAltitudeMode::Mixed);

    LoadedVehicleSettings& loaded = _loadedVehicleSettings;
    // Marks the record as filled. Of the readers here only this one sets it; the values wait in
    // the member until _applyLoadedVehicleSettings runs after a complete read.
    loaded.present = true;
    loaded.firmwareType = json[jsonFirmwareTypeKey].toInt();
    loaded.hasVehicleType = json.contains(jsonVehicleTypeKey);
    loaded.vehicleType = json[jsonVehicleTypeKey].toInt();
    // The speeds stay invalid when their keys are missing, which later leaves the corresponding
    // settings untouched instead of writing 0.
    if (json.contains(jsonCruiseSpeedKey)) {
        loaded.cruiseSpeed = json[jsonCruiseSpeedKey].toDouble();
    }
    if (json.contains(jsonHoverSpeedKey)) {
        loaded.hoverSpeed = json[jsonHoverSpeedKey].toDouble();
    }
    if (json.contains(jsonGlobalPlanAltitudeModeKey)) {
        // A mode no plan has (or one no int holds) would reach every item inserted afterwards.
        const double altitudeMode = json[jsonGlobalPlanAltitudeModeKey].toDouble();
        // The range is tested on the double, before the cast to int, and in negated form so that a
        // value that compares false with everything is refused too. The floor test refuses
        // fractions: 1.5 differs from 1.
        if (!(altitudeMode >= PlanAltitudeMode::Mixed && altitudeMode <= PlanAltitudeMode::TerrainFrame)
            || altitudeMode != std::floor(altitudeMode)) {
            errorString
                = tr("Invalid %1: %2").arg(QLatin1String(jsonGlobalPlanAltitudeModeKey), QString::number(altitudeMode));
            return false;
        }
        setGlobalAltitudeMode(int(altitudeMode));
    }

    // Read before the settings item is created, so a bad coordinate returns with nothing to free.
    QGeoCoordinate homeCoordinate;
    if (!JsonHelper::loadCoordinate(json[jsonPlannedHomePositionKey], true, homeCoordinate, errorString)) {
        return false;
    }
    auto* const settingsItem = new MissionSettingsItem(_masterController, _flyView);
    settingsItem->setCoordinate(homeCoordinate);
    // From here on the list holds the item, and a failure further down is cleaned up with the
    // list.
    visualItems->insert(0, settingsItem);
    return _loadJsonItemsV2(json, visualItems, errorString);
}

void MissionController::_applyLoadedVehicleSettings()
{
    // Copied and cleared at once, so the settings of one file are applied a single time.
    const LoadedVehicleSettings loaded = _loadedVehicleSettings;
    _loadedVehicleSettings = LoadedVehicleSettings();
    // The case after a version 1 file, whose reader does not fill the record: application settings
    // and vehicle stay as they are.
    if (!loaded.present) {
        return;
    }
    AppSettings* const appSettings = SettingsManager::instance()->appSettings();
    Vehicle* const vehicle = _controllerVehicle();
    // The application's firmware and vehicle class change only while no real vehicle is the active
    // one. They take the class of the loaded value, while the vehicle itself is given the loaded
    // vehicle type further down.
    if (_managerVehicle()->isOfflineEditingVehicle()) {
        appSettings->offlineEditingFirmwareClass()->setRawValue(
            KVXMAVLink::firmwareClassForAutopilot(loaded.firmwareType));
        if (loaded.hasVehicleType) {
            appSettings->offlineEditingVehicleClass()->setRawValue(
                KVXMAVLink::vehicleClassForMavType(loaded.vehicleType));
        }
    }
    vehicle->stopFollowingOfflineVehicleSettings();
    // Online the settings stay the connected vehicle's, so the plan's own firmware and type are
    // given to the vehicle it is edited for directly: a plan for another vehicle then raises the
    // mismatch warning before an upload, and a save records what the plan was made for. (The
    // vehicle's own handlers of the two settings; they are slots, hence reached by name.)
    const int firmwareClass = int(KVXMAVLink::firmwareClassForAutopilot(loaded.firmwareType));
    // A file without a vehicle type falls back to the offline editing setting.
    const int vehicleType
        = loaded.hasVehicleType ? loaded.vehicleType : appSettings->offlineEditingVehicleClass()->rawValue().toInt();
    if (vehicle->firmwareType() != firmwareClass) {
        // The slot is looked up by its text name and its QVariant argument, so renaming it or
        // changing its signature still compiles and fails only at run time. The direct connection
        // makes it finish before the next step.
        QMetaObject::invokeMethod(
            vehicle, "_offlineFirmwareTypeSettingChanged", Qt::DirectConnection, Q_ARG(QVariant, firmwareClass));
    }
    if (vehicle->vehicleType() != vehicleType) {
        QMetaObject::invokeMethod(
            vehicle, "_offlineVehicleTypeSettingChanged", Qt::DirectConnection, Q_ARG(QVariant, vehicleType));
    }
    if (loaded.cruiseSpeed.isValid()) {
        appSettings->offlineEditingCruiseSpeed()->setRawValue(loaded.cruiseSpeed);
    }
    if (loaded.hoverSpeed.isValid()) {
        appSettings->offlineEditingHoverSpeed()->setRawValue(loaded.hoverSpeed);
    }
}

// Loads surveys from their own array, then merges them with the simple items into one list. Home
// is stored as a simple item, and the ids in the file are the sequence numbers.
bool MissionController::_loadJsonMissionFileV1(
    const QJsonObject& json, QmlObjectListModel* visualItems, QString& errorString)
{
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { jsonPlannedHomePositionKey, QJsonValue::Object, true },
        { jsonItemsKey, QJsonValue::Array, true },
        { jsonMavAutopilotKey, QJsonValue::Double, true },
        { jsonComplexItemsKey, QJsonValue::Array, true },
    };
    if (!JsonHelper::checkKeys(json, keyInfo, errorString)) {
        return false;
    }
    setGlobalAltitudeMode(PlanAltitudeMode::Mixed);
    // Held by unique_ptr because the surveys are in no list yet: each return false below frees
    // those not handed over.
    std::vector<std::unique_ptr<SurveyComplexItem>> surveys;
    for (const QJsonValue& complexValue : json[jsonComplexItemsKey].toArray()) {
        if (!complexValue.isObject()) {
            errorString = tr("Mission item is not an object");
            return false;
        }
        const QJsonObject complexObject = complexValue.toObject();
        auto survey = std::make_unique<SurveyComplexItem>(_masterController, _flyView, QString());
        if (!survey->load(complexObject, complexObject[jsonIdKey].toInt(), errorString)) {
            return false;
        }
        surveys.push_back(std::move(survey));
    }

    auto* const settingsItem = new MissionSettingsItem(_masterController, _flyView);
    visualItems->insert(0, settingsItem);
    // A temporary on the stack that serves to parse the home entry; only its coordinate is kept.
    SimpleMissionItem homeItem(_masterController, _flyView, true);
    if (!homeItem.load(json[jsonPlannedHomePositionKey].toObject(), 0, errorString)) {
        return false;
    }
    settingsItem->setInitialHomePosition(homeItem.coordinate());

    // Surveys and simple items merge by sequence number.
    const QJsonArray items = json[jsonItemsKey].toArray();
    qsizetype nextItem = 0;
    size_t nextSurvey = 0;
    int nextSequenceNumber = 1;
    // With simple items 1, 2 and 10 and a survey 3 that ends at 9, items 1 and 2 lead to number 3,
    // the survey goes in, and number 10 takes the last item. Only the next survey in file order is
    // compared, so the surveys are expected in ascending order.
    while (nextItem < items.count() || nextSurvey < surveys.size()) {
        VisualMissionItem* item = nullptr;
        if (nextSurvey < surveys.size() && surveys[nextSurvey]->sequenceNumber() == nextSequenceNumber) {
            // Ownership passes from the unique_ptr to the list, which receives the item at the end
            // of this pass.
            item = surveys[nextSurvey++].release();
        } else if (nextItem < items.count()) {
            item = _loadV1SimpleItem(items[nextItem++], settingsItem, errorString);
            if (!item) {
                return false;
            }
        } else {
            // A survey whose number no simple item leads to: it follows the rest.
            item = surveys[nextSurvey++].release();
        }
        visualItems->append(item);
        nextSequenceNumber = item->lastSequenceNumber() + 1;
    }
    return true;
}

// Returns an item the caller must put in a list, or null with errorString set and nothing left to
// free.
VisualMissionItem* MissionController::_loadV1SimpleItem(
    const QJsonValue& itemValue, MissionSettingsItem* settingsItem, QString& errorString)
{
    if (!itemValue.isObject()) {
        errorString = tr("Mission item is not an object");
        return nullptr;
    }
    const QJsonObject itemObject = itemValue.toObject();
    const int sequenceNumber = itemObject[jsonIdKey].toInt();
    auto* simpleItem = new SimpleMissionItem(_masterController, _flyView, true);
    if (!simpleItem->load(itemObject, sequenceNumber, errorString)) {
        delete simpleItem;
        return nullptr;
    }
    return _takeoffIfTakeoffCommand(simpleItem, itemObject, settingsItem, sequenceNumber, errorString);
}

bool MissionController::_loadTextMissionFile(QTextStream& stream, QmlObjectListModel* visualItems, QString& errorString)
{
    setGlobalAltitudeMode(PlanAltitudeMode::Mixed);
    // The header must be exactly three parts split by single spaces, such as "KVX WPL 110". An
    // empty file gives one empty part and is refused.
    const QStringList header = stream.readLine().split(QLatin1Char(' '));
    const bool compatible = header.count() == 3 && header[0] == QLatin1String("KVX")
        && header[1] == QLatin1String("WPL")
        && (header[2] == QLatin1String("110") || header[2] == QLatin1String("120"));
    if (!compatible) {
        errorString = tr("The mission file is not compatible with this version of %1.")
                          .arg(QCoreApplication::applicationName());
        return false;
    }
    // In 110 files the first line after the header is the home position; 120 files begin directly
    // with mission items.
    const bool versionHasHome = header[2] == QLatin1String("110");
    auto* const settingsItem = new MissionSettingsItem(_masterController, _flyView);
    visualItems->insert(0, settingsItem);

    bool firstItem = true;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        // Items parse from a stream of their own line, so a bad line cannot read on into the next
        // one.
        QTextStream lineStream(line.toUtf8());
        auto* simpleItem = new SimpleMissionItem(_masterController, _flyView, true);
        if (!simpleItem->load(lineStream)) {
            delete simpleItem;
            errorString = tr("The mission file is corrupted.");
            return false;
        }
        // Tested before the takeoff case, so the home line never becomes a mission item, whatever
        // its command is.
        if (versionHasHome && firstItem) {
            settingsItem->setInitialHomePosition(simpleItem->coordinate());
            delete simpleItem;
        } else if (TakeoffMissionItem::isTakeoffCommand(simpleItem->command())) {
            delete simpleItem;
            auto* const takeoffItem = new TakeoffMissionItem(_masterController, _flyView, settingsItem, true);
            // A fresh stream over the same line, because the first load has already consumed the
            // other one.
            QTextStream takeoffStream(line.toUtf8());
            if (!takeoffItem->load(takeoffStream)) {
                delete takeoffItem;
                errorString = tr("The mission file is corrupted.");
                return false;
            }
            visualItems->append(takeoffItem);
        } else {
            visualItems->append(simpleItem);
        }
        firstItem = false;
    }

    if (!wholeNumberParametersValid(visualItems, errorString)) {
        return false;
    }
    // Without a home line the file counts its first item as 0, while in the list the settings item
    // has that place, so jump targets move up by one: a jump to 3 becomes a jump to 4. In 110
    // files the home line already fills number 0. The loop starts at 1 to pass over the settings
    // item.
    if (!versionHasHome) {
        for (int i = 1; i < visualItems->count(); i++) {
            auto* const simpleItem = visualItems->objectAt<SimpleMissionItem*>(i);
            if (simpleItem && simpleItem->command() == cmdDoJump) {
                simpleItem->missionItem().setParam1(int(simpleItem->missionItem().param1()) + 1);
            }
        }
    }
    return true;
}

// The common end of the successful loads: takes over the list and makes it the controller's own.
// The settings item pointer is renewed before the scan and the initialisation, since the old one
// belonged to the replaced list.
void MissionController::_initLoadedVisualItems(QmlObjectListModel* loadedVisualItems)
{
    _replaceVisualItems(loadedVisualItems);
    if (_visualItems->count() == 0) {
        _addMissionSettings(_visualItems);
    } else {
        _settingsItem = _visualItems->objectAt<MissionSettingsItem*>(0);
    }
    _scanForAdditionalSettings(_visualItems);
    _initAllVisualItems();
    // Counted after the scan, which can fold items into others. More than one entry means there
    // are mission items beside the settings item, and the vehicle then keeps its own values; an
    // empty plan lets it follow the offline settings.
    if (_visualItems->count() > 1) {
        _controllerVehicle()->stopFollowingOfflineVehicleSettings();
    } else {
        _controllerVehicle()->followOfflineVehicleSettings();
    }
}

// Returns a new, still unloaded item that the caller owns, or null for a type that is no landing
// pattern.
ComplexMissionItem* MissionController::_newLandingPattern(const QString& complexItemType)
{
    if (complexItemType == QLatin1String(FixedWingLandingComplexItem::jsonComplexItemTypeValue)) {
        return new FixedWingLandingComplexItem(_masterController, _flyView);
    }
    if (complexItemType == QLatin1String(VTOLLandingComplexItem::jsonComplexItemTypeValue)) {
        return new VTOLLandingComplexItem(_masterController, _flyView);
    }
    return nullptr;
}

ComplexMissionItem* MissionController::_newAreaPattern(const QString& complexItemType)
{
    if (complexItemType == SurveyComplexItem::jsonComplexItemTypeValue) {
        return new SurveyComplexItem(_masterController, _flyView, QString());
    }
    if (complexItemType == CorridorScanComplexItem::jsonComplexItemTypeValue) {
        return new CorridorScanComplexItem(_masterController, _flyView, QString());
    }
    if (complexItemType == StructureScanComplexItem::jsonComplexItemTypeValue) {
        return new StructureScanComplexItem(_masterController, _flyView, QString());
    }
    return nullptr;
}

void MissionController::_scanForAdditionalSettings(QmlObjectListModel* visualItems)
{
    // One model reset for all the folding: removing rows one at a time is quadratic on long missions.
    visualItems->beginReset();
    // A landing at the end of the mission becomes its pattern again (a mission holds one landing).
    if (!FixedWingLandingComplexItem::scanForItems(visualItems, _flyView, _masterController)) {
        VTOLLandingComplexItem::scanForItems(visualItems, _flyView, _masterController);
    }
    // The count is read again on each pass because a scan may remove the items it absorbs. Scans
    // start at i + 1, behind the item itself, so rows up to the current index are not what they
    // search.
    for (int i = 0; i < visualItems->count(); i++) {
        auto* const item = visualItems->objectAt<VisualMissionItem*>(i);
        if (auto* const settingsItem = qobject_cast<MissionSettingsItem*>(item)) {
            // In the fly view the settings item absorbs nothing, so those commands stay separate
            // items; sections of simple items are folded in both views.
            if (!_flyView) {
                settingsItem->scanForMissionSettings(visualItems, i + 1);
            }
        } else if (auto* const simpleItem = qobject_cast<SimpleMissionItem*>(item)) {
            simpleItem->scanForSections(visualItems, i + 1);
        }
    }
    visualItems->endReset();
}
