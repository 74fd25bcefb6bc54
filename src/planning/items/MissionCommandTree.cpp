/*
 * Turns the command files of the known firmware classes into merged command sets and answers
 * lookups from them. A lookup with a vehicle maps it to a class pair, builds that pair's commands
 * and categories if they are absent, and then reads the stored result. Building and reading must
 * use the same flight class, or the read would look under another pair. The file lists are never
 * altered by a merge, because other pairs and the lookups by id alone read them too.
 */
#include "MissionCommandTree.h"

#include "FirmwarePlugin.h"
#include "FirmwarePluginManager.h"
#include "KVXMAVLink.h"
#include "KVXProcessWide.h"
#include "MissionCommandList.h"
#include "MissionCommandUIInfo.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"

#include "KVXLoggingCategory.h"
#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(MissionCommandTreeLog, "kvx.missionmanager.missioncommandtree")

namespace {

QString unknownCommandName(int command)
{
    return QStringLiteral("MAV_CMD(%1)").arg(command);
}

// Asked in this order; the airship class has no files.
const int fileVehicleClasses[]
    = { KVXMAVLink::VehicleClassFixedWing, KVXMAVLink::VehicleClassRoverBoat, KVXMAVLink::VehicleClassSub,
          KVXMAVLink::VehicleClassMultiRotor, KVXMAVLink::VehicleClassVTOL, KVXMAVLink::VehicleClassGeneric };

// Serves only to obtain a plugin for each firmware class; the vehicle class whose file is wanted
// is passed to missionCommandOverrides separately.
const int quadRotorMavType = 2;

} // namespace

MissionCommandTree::MissionCommandTree()
    : _allCategoryName(tr("All commands"))
{
    // The invokable methods make this object usable from QML; explicit C++ ownership keeps the QML
    // engine from garbage collecting it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    qmlRegisterUncreatableType<MissionCommandTree>(
        "Korvane", 1, 0, "MissionCommandTree", QStringLiteral("Reference only"));

    FirmwarePluginManager* const pluginManager = FirmwarePluginManager::instance();
    for (int firmwareClass : pluginManager->knownFirmwareClasses()) {
        FirmwarePlugin* const plugin = pluginManager->pluginForVehicle(firmwareClass, quadRotorMavType);
        for (int vehicleClass : fileVehicleClasses) {
            const QString path = plugin->missionCommandOverrides(vehicleClass);
            if (path.isEmpty()) {
                continue;
            }
            // Only the generic/generic file is read as full entries, which must carry a rawName.
            // The other files are overrides and are rejected if they name a command.
            const bool baseList
                = firmwareClass == KVXMAVLink::FirmwareClassGeneric && vehicleClass == KVXMAVLink::VehicleClassGeneric;
            _fileLists[firmwareClass][vehicleClass] = new MissionCommandList(path, baseList, this);
        }
    }

    // Failed commands are named in the vehicle's texts by their raw MAVLink name from here on.
    VehicleCommandQueue::setCommandNameResolver([](int command) {
        // Asks for the instance on each call instead of capturing this, so the stored resolver
        // holds no pointer to a tree that may be gone.
        MissionCommandTree* const tree = MissionCommandTree::instance();
        return tree ? tree->rawName(command) : unknownCommandName(command);
    });
}

// Merged entries have no parent, so they are deleted here. The file lists are children and go
// afterwards, in the QObject destructor, so parameter objects that merged entries share with them
// outlive those entries.
MissionCommandTree::~MissionCommandTree()
{
    for (auto& byVehicle : _collapsedCommands) {
        for (const CommandMap& commands : byVehicle) {
            qDeleteAll(commands);
        }
    }
}

MissionCommandTree* MissionCommandTree::instance()
{
    return KVXProcessWide<MissionCommandTree>::instance();
}

MissionCommandList* MissionCommandTree::_fileList(int firmwareClass, int vehicleClass) const
{
    return _fileLists.value(firmwareClass).value(vehicleClass, nullptr);
}

// A nonzero vtolFlightClass replaces the vehicle class of a VTOL only. With flight class 1 it gets
// the merged set stored under class 1, with 0 the set of the VTOL class itself.
MissionCommandTree::Classes MissionCommandTree::_classesForVehicle(const Vehicle& vehicle, int vtolFlightClass) const
{
    Classes classes { KVXMAVLink::firmwareClassForAutopilot(vehicle.firmwareType()),
        KVXMAVLink::vehicleClassForMavType(vehicle.vehicleType()) };
    if (classes.vehicleClass == KVXMAVLink::VehicleClassVTOL && vtolFlightClass != 0) {
        classes.vehicleClass = vtolFlightClass;
    }
    return classes;
}

// Lists applied later win. The first list that has a command supplies a copy, and later ones are
// merged into that copy, which leaves the entries of the file lists as they were read.
void MissionCommandTree::_applyCommandList(CommandMap& commands, const MissionCommandList& list)
{
    for (int command : list.commandIds()) {
        const MissionCommandUIInfo* const info = list.getUIInfo(command);
        if (!info) {
            continue;
        }
        if (MissionCommandUIInfo* const held = commands.value(command, nullptr)) {
            held->_overrideInfo(*info);
        } else {
            // Owned by the tree, deleted in its destructor.
            commands.insert(command, new MissionCommandUIInfo(*info, nullptr));
        }
    }
}

void MissionCommandTree::_buildAvailableCommands(const Vehicle& vehicle, int vtolFlightClass)
{
    const Classes classes = _classesForVehicle(vehicle, vtolFlightClass);
    const int firmwareClass = classes.firmwareClass;
    const int vehicleClass = classes.vehicleClass;
    // A pair is built once. The operator[] below creates its map at once, so a pair whose lists
    // are empty also counts as built.
    if (_collapsedCommands.value(firmwareClass).contains(vehicleClass)) {
        return;
    }

    CommandMap& commands = _collapsedCommands[firmwareClass][vehicleClass];
    // The order runs from general to specific. For a fixed wing on a specific firmware it is
    // generic/generic, generic/fixed wing, firmware/generic, firmware/fixed wing, so the
    // firmware's general file overrides the generic file for fixed wings. The tests against the
    // generic classes keep a list from being added twice: a generic vehicle on that firmware gets
    // only generic/generic and firmware/generic.
    QList<const MissionCommandList*> lists { _fileList(
        KVXMAVLink::FirmwareClassGeneric, KVXMAVLink::VehicleClassGeneric) };
    if (vehicleClass != KVXMAVLink::VehicleClassGeneric) {
        lists.append(_fileList(KVXMAVLink::FirmwareClassGeneric, vehicleClass));
    }
    if (firmwareClass != KVXMAVLink::FirmwareClassGeneric) {
        lists.append(_fileList(firmwareClass, KVXMAVLink::VehicleClassGeneric));
        if (vehicleClass != KVXMAVLink::VehicleClassGeneric) {
            lists.append(_fileList(firmwareClass, vehicleClass));
        }
    }
    // Pairs without a file have a null list here.
    for (const MissionCommandList* list : lists) {
        if (list) {
            _applyCommandList(commands, *list);
        }
    }
    _buildCategories(vehicle, classes, commands);
}

// Categories appear in the order of the lowest supported command id that uses them, with the entry
// for all commands last. When the plugin is missing or reports no supported commands, that last
// entry is the only one.
void MissionCommandTree::_buildCategories(const Vehicle& vehicle, Classes classes, const CommandMap& commands)
{
    QStringList& categories = _categoryLists[classes.firmwareClass][classes.vehicleClass];
    const QList<int> supported = vehicle.firmwarePlugin()
        ? vehicle.firmwarePlugin()->supportedMissionCommands(classes.vehicleClass)
        : QList<int>();
    for (auto it = commands.cbegin(); it != commands.cend() && !supported.isEmpty(); ++it) {
        if (supported.contains(it.key()) && !categories.contains(it.value()->category())) {
            categories.append(it.value()->category());
        }
    }
    categories.append(_allCategoryName);
}

QStringList MissionCommandTree::categoriesForVehicle(Vehicle* vehicle)
{
    if (!vehicle) {
        return {};
    }
    _buildAvailableCommands(*vehicle, 0);
    const Classes classes = _classesForVehicle(*vehicle, 0);
    return _categoryLists.value(classes.firmwareClass).value(classes.vehicleClass);
}

// An empty supported list means no filtering here, so each merged command stays eligible. The
// returned pointers refer to the tree's merged entries, in ascending order of command id.
QVariantList MissionCommandTree::getCommandsForCategory(
    Vehicle* vehicle, const QString& category, bool showFlyThroughCommands)
{
    QVariantList result;
    if (!vehicle) {
        return result;
    }
    _buildAvailableCommands(*vehicle, 0);
    const Classes classes = _classesForVehicle(*vehicle, 0);
    const QList<int> supported = FirmwarePluginManager::instance()
                                     ->pluginForVehicle(classes.firmwareClass, classes.vehicleClass)
                                     ->supportedMissionCommands(classes.vehicleClass);
    const CommandMap commands = _collapsedCommands.value(classes.firmwareClass).value(classes.vehicleClass);
    for (auto it = commands.cbegin(); it != commands.cend(); ++it) {
        MissionCommandUIInfo* const info = it.value();
        if (!supported.isEmpty() && !supported.contains(it.key())) {
            continue;
        }
        const bool inCategory = category == _allCategoryName || info->category() == category;
        // Hides only commands that have a coordinate which is not standalone, unless the caller
        // asks for them. A command without a coordinate is shown either way.
        const bool shown = showFlyThroughCommands || !info->specifiesCoordinate() || info->isStandaloneCoordinate();
        if (inCategory && shown) {
            result.append(QVariant::fromValue(info));
        }
    }
    return result;
}

// Null without a vehicle or for a command that the merged set lacks. The entry stays valid as long
// as the tree, as merged sets are not rebuilt.
const MissionCommandUIInfo* MissionCommandTree::getUIInfo(const Vehicle* vehicle, int vtolFlightClass, int command)
{
    if (!vehicle) {
        return nullptr;
    }
    _buildAvailableCommands(*vehicle, vtolFlightClass);
    const Classes classes = _classesForVehicle(*vehicle, vtolFlightClass);
    return _collapsedCommands.value(classes.firmwareClass).value(classes.vehicleClass).value(command, nullptr);
}

// Null when no base list was loaded or it has no such id; the callers turn that into a fallback
// name or false.
const MissionCommandUIInfo* MissionCommandTree::_baseInfo(int command) const
{
    const MissionCommandList* const base = _fileList(KVXMAVLink::FirmwareClassGeneric, KVXMAVLink::VehicleClassGeneric);
    return base ? base->getUIInfo(command) : nullptr;
}

QList<int> MissionCommandTree::allCommandIds() const
{
    const MissionCommandList* const base = _fileList(KVXMAVLink::FirmwareClassGeneric, KVXMAVLink::VehicleClassGeneric);
    return base ? base->commandIds() : QList<int>();
}

QString MissionCommandTree::rawName(int command) const
{
    const MissionCommandUIInfo* const info = _baseInfo(command);
    return info ? info->rawName() : unknownCommandName(command);
}

QString MissionCommandTree::friendlyName(int command) const
{
    const MissionCommandUIInfo* const info = _baseInfo(command);
    return info ? info->friendlyName() : unknownCommandName(command);
}

bool MissionCommandTree::isLandCommand(int command) const
{
    const MissionCommandUIInfo* const info = _baseInfo(command);
    return info && info->isLandCommand();
}

bool MissionCommandTree::isTakeoffCommand(int command) const
{
    const MissionCommandUIInfo* const info = _baseInfo(command);
    return info && info->isTakeoffCommand();
}
