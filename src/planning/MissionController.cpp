/*
 * Keeps the list of visual items that make up a mission and what is derived from their order:
 * sequence numbers, parent and child grouping, planned home, flight path segments and flight
 * status. Index 0 is meant for the settings item, which carries home. Replacing the list follows a
 * fixed course: disconnect and delete the old items, put the settings item into the new list, then
 * connect the items and recalculate. Signals from the items lead back to the recalculations; the
 * segment and status passes run through queued, compressed signals, while numbering and grouping
 * run at once.
 */
#include "MissionController.h"

#include "AppSettings.h"
#include "ComplexMissionItem.h"
#include "CorridorScanComplexItem.h"
#include "FirmwarePlugin.h"
#include "KVXAppServices.h"
#include "KVXCorePlugin.h"
#include "KVXMAVLink.h"
#include "MissionCommandTree.h"
#include "MissionItem.h"
#include "MissionSettingsItem.h"
#include "PlanAltitudeMode.h"
#include "PlanItemContext.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "StructureScanComplexItem.h"
#include "SurveyComplexItem.h"
#include "TakeoffMissionItem.h"
#include "Vehicle.h"
#include "VisualMissionItem.h"

#include <QtCore/QMetaMethod>

namespace {

constexpr int cmdRoiLocation = 195;
constexpr int cmdRoiWpNextOffset = 196;
constexpr int cmdRoiNone = 197;
constexpr int cmdSetRoi = 201;
constexpr int roiModeNone = 0;
constexpr int roiModeLocation = 3;
constexpr double plannedHomeOffsetMeters = 30;

} // namespace

MissionController::MissionController(PlanItemContext* masterController, bool flyView, QObject* parent)
    : QObject(parent)
    , _masterController(masterController)
    , _flyView(flyView)
    , _visualItems(new QmlObjectListModel(this))
{
    connect(SettingsManager::instance()->planViewSettings()->takeoffItemNotRequired(), &Fact::rawValueChanged, this,
        &MissionController::_takeoffItemNotRequiredChanged);
    _updateTimer.setSingleShot(true);
    connect(&_updateTimer, &QTimer::timeout, this, &MissionController::_updateTimeout);
    // Noted on another receiver: the compression merges only deliveries of a signal with a single
    // connection to their receiver.
    connect(this, &MissionController::_recalcFlightPathSegmentsSignal, &_segmentRebuildWatcher,
        [this] { _segmentRebuildPending = true; });
    // Queued, so the rebuild runs after the current edit has finished and sees the list in its
    // final state.
    connect(this, &MissionController::_recalcFlightPathSegmentsSignal, this,
        &MissionController::_recalcFlightPathSegments, Qt::QueuedConnection);
    connect(this, &MissionController::_recalcMissionFlightStatusSignal, &_flightStatusWatcher, [this] {
        // An emission outside a noted item move may concern the whole mission, so it asks for a
        // full pass; one raised while _notingItemMove is set leaves the flag alone.
        if (!_notingItemMove) {
            _flightStatusFullPassDue = true;
        }
    });
    connect(this, &MissionController::_recalcMissionFlightStatusSignal, this,
        &MissionController::_recalcMissionFlightStatus, Qt::QueuedConnection);
    connect(this, &MissionController::missionDistanceChanged, this, &MissionController::recalcTerrainProfile);
    // A pattern's own legs announce their terrain heights and collisions on the plan: the profile
    // listens here only.
    if (masterController) {
        connect(
            masterController, &PlanItemContext::recalcTerrainProfile, this, &MissionController::recalcTerrainProfile);
    }
    // A drag moves an item many times per event-loop pass: each recalculation runs once per pass.
    KVXAppServices::registerCompressedSignal(
        QMetaMethod::fromSignal(&MissionController::_recalcFlightPathSegmentsSignal));
    KVXAppServices::registerCompressedSignal(
        QMetaMethod::fromSignal(&MissionController::_recalcMissionFlightStatusSignal));
    KVXAppServices::registerCompressedSignal(QMetaMethod::fromSignal(&MissionController::recalcTerrainProfile));
}

MissionController::~MissionController()
{
    // The item list is created as a child object, which the QObject base deletes after this
    // class's own members are gone. Disconnecting first keeps signals sent during that deletion
    // from reaching them.
    _deinitAllVisualItems();
}

void MissionController::start()
{
    start(_flyView);
}

void MissionController::start(bool flyView)
{
    _flyView = flyView;
    // Called directly for the vehicle that is already set, since the signal connected below
    // reports just later changes.
    _managerVehicleChanged(_managerVehicle());
    // A plan class that declared the signal again would emit its own, which this never hears.
    const char* const managerVehicleSignal = "managerVehicleChanged(Vehicle*)";
    // indexOfSignal looks in the most derived class first, so a redeclared signal yields another
    // index than the one PlanItemContext has.
    if (_masterController->metaObject()->indexOfSignal(managerVehicleSignal)
        != PlanItemContext::staticMetaObject.indexOfSignal(managerVehicleSignal)) {
        qWarning() << "MissionController:" << _masterController->metaObject()->className()
                   << "hides PlanItemContext::managerVehicleChanged";
    }
    connect(_masterController, &PlanItemContext::managerVehicleChanged, this,
        &MissionController::_managerVehicleChanged, Qt::UniqueConnection);
    _addMissionSettings(_visualItems);
    _initAllVisualItems();
}

Vehicle* MissionController::_controllerVehicle() const
{
    return _masterController->controllerVehicle();
}

Vehicle* MissionController::_managerVehicle() const
{
    return _masterController->managerVehicle();
}

QString MissionController::surveyComplexItemName()
{
    return SurveyComplexItem::name;
}

QString MissionController::corridorScanComplexItemName()
{
    return CorridorScanComplexItem::name;
}

QString MissionController::structureScanComplexItemName()
{
    return StructureScanComplexItem::name;
}

QStringList MissionController::complexMissionItemNames() const
{
    QStringList names { SurveyComplexItem::name, CorridorScanComplexItem::name };
    Vehicle* const vehicle = _controllerVehicle();
    if (vehicle->multiRotor() || vehicle->vtol()) {
        names.append(StructureScanComplexItem::name);
    }
    return KVXCorePlugin::instance()->filterComplexItemNames(vehicle, names);
}

QGeoCoordinate MissionController::plannedHomePosition() const
{
    return _settingsItem ? _settingsItem->coordinate() : QGeoCoordinate();
}

int MissionController::globalAltitudeModeDefault() const
{
    // Mixed tells that items differ and is no mode for a single new item, so Relative is returned
    // for it.
    return _globalAltMode == PlanAltitudeMode::Mixed ? int(PlanAltitudeMode::Relative) : _globalAltMode;
}

void MissionController::setPreviousCoordinate(const QGeoCoordinate& previousCoordinate)
{
    if (_previousCoordinate != previousCoordinate) {
        _previousCoordinate = previousCoordinate;
        emit previousCoordinateChanged();
    }
}

void MissionController::setSplitSegment(FlightPathSegment* splitSegment)
{
    if (_splitSegment != splitSegment) {
        _splitSegment = splitSegment;
        emit splitSegmentChanged();
    }
}

void MissionController::setGlobalAltitudeMode(int altMode)
{
    if (_globalAltMode != altMode) {
        _globalAltMode = altMode;
        emit globalAltitudeModeChanged();
    }
}

void MissionController::setDirty(bool dirty)
{
    if (_visualItems) {
        _visualItems->setDirty(dirty);
    }
}

// Reports the first item that is not ready, in list order; later ones may be in another state. An
// empty list counts as ready.
int MissionController::readyForSaveState() const
{
    for (int i = 0; i < _visualItems->count(); i++) {
        const auto* const item = _visualItems->objectAt<VisualMissionItem*>(i);
        if (item->readyForSaveState() != VisualMissionItem::ReadyForSave) {
            return item->readyForSaveState();
        }
    }
    return VisualMissionItem::ReadyForSave;
}

void MissionController::_addMissionSettings(QmlObjectListModel* visualItems)
{
    auto* const settingsItem = new MissionSettingsItem(_masterController, _flyView);
    visualItems->insert(0, settingsItem);
    if (visualItems == _visualItems) {
        _settingsItem = settingsItem;
    }
}

void MissionController::_initAllVisualItems()
{
    // _replaceVisualItems clears the pointer, so for a list that was filled elsewhere it is taken
    // from item 0 again. A first item of another type leaves it null, and the initialization stops
    // before connecting anything.
    if (!_settingsItem) {
        _settingsItem = _visualItems->count() ? _visualItems->objectAt<MissionSettingsItem*>(0) : nullptr;
        if (!_settingsItem) {
            qWarning() << "First item not MissionSettingsItem";
            return;
        }
    }
    connect(_settingsItem, &VisualMissionItem::coordinateChanged, this, &MissionController::_recalcAll);
    connect(_settingsItem, &VisualMissionItem::coordinateChanged, this,
        [this](const QGeoCoordinate& coordinate) { emit plannedHomePositionChanged(coordinate); });

    for (int i = 0; i < _visualItems->count(); i++) {
        auto* const item = _visualItems->objectAt<VisualMissionItem*>(i);
        _initVisualItem(item);
        if (auto* const takeoff = qobject_cast<TakeoffMissionItem*>(item)) {
            _takeoffMissionItem = takeoff;
        }
    }
    // Home is derived from the items just in the plan view; the invalid argument means there is no
    // click position to fall back on.
    if (!_flyView) {
        _setPlannedHomePositionFromFirstCoordinate(QGeoCoordinate());
    }
    _recalcSequence();
    _recalcChildItems();
    emit _recalcFlightPathSegmentsSignal();
    _startUpdateTimer();

    // Connected after the items are set up, so dirty and count changes made up to here are not
    // passed on.
    connect(_visualItems, &QmlObjectListModel::dirtyChanged, this, &MissionController::_visualItemsDirtyChanged);
    connect(_visualItems, &QmlObjectListModel::countChanged, this, &MissionController::_updateContainsItems);

    emit visualItemsChanged();
    emit containsItemsChanged(containsItems());
    emit plannedHomePositionChanged(plannedHomePosition());
    emit takeoffMissionItemChanged();
    if (!_flyView) {
        setCurrentPlanViewSeqNum(0, true);
    }
    // Comes last, because the set-up steps above may mark items as changed. A caller that wants
    // the plan dirty, such as removeAll, sets that afterwards.
    _visualItems->setDirty(false);
}

void MissionController::_deinitAllVisualItems()
{
    if (!_visualItems) {
        return;
    }
    for (int i = 0; i < _visualItems->count(); i++) {
        _deinitVisualItem(_visualItems->objectAt<VisualMissionItem*>(i));
    }
    disconnect(_visualItems, nullptr, this, nullptr);
}

void MissionController::_initVisualItem(VisualMissionItem* visualItem)
{
    _visualItems->setDirty(false);
    connect(visualItem, &VisualMissionItem::specifiesCoordinateChanged, this,
        &MissionController::_recalcFlightPathSegmentsSignal);
    // These changes go to the recalculation signal without _noteItemMoved, so the watcher set up
    // in the constructor marks a full status pass for them.
    for (auto statusSignal :
        { &VisualMissionItem::specifiedFlightSpeedChanged, &VisualMissionItem::specifiedGimbalYawChanged,
            &VisualMissionItem::specifiedGimbalPitchChanged, &VisualMissionItem::specifiedVehicleYawChanged,
            &VisualMissionItem::currentVTOLModeChanged }) {
        connect(visualItem, statusSignal, this, &MissionController::_recalcMissionFlightStatusSignal);
    }
    // The item's own place, altitudes and hold (a pattern announces its hold with every new
    // shape): a pass may restart just before the item.
    const auto noteMoved = [this, visualItem] { _noteItemMoved(visualItem); };
    connect(visualItem, &VisualMissionItem::additionalTimeDelayChanged, this, noteMoved);
    for (auto altitudeSignal : { &VisualMissionItem::terrainAltitudeChanged, &VisualMissionItem::amslEntryAltChanged,
             &VisualMissionItem::amslExitAltChanged }) {
        connect(visualItem, altitudeSignal, this, noteMoved);
    }
    for (auto placeSignal : { &VisualMissionItem::coordinateChanged, &VisualMissionItem::exitCoordinateChanged }) {
        connect(visualItem, placeSignal, this, noteMoved);
    }
    // An item that covers more or fewer mission items than before shifts the numbers of the items
    // behind it.
    connect(visualItem, &VisualMissionItem::lastSequenceNumberChanged, this, &MissionController::_recalcSequence);

    if (visualItem->isSimpleItem()) {
        if (auto* const simpleItem = qobject_cast<SimpleMissionItem*>(visualItem)) {
            connect(simpleItem, &SimpleMissionItem::commandChanged, this, &MissionController::_itemCommandChanged);
        } else {
            qWarning() << "isSimpleItem == true, yet not SimpleMissionItem";
        }
    } else if (auto* const complexItem = qobject_cast<ComplexMissionItem*>(visualItem)) {
        // A pattern's shape is its own too.
        for (auto shapeSignal :
            { &ComplexMissionItem::complexDistanceChanged, &ComplexMissionItem::greatestDistanceToChanged }) {
            connect(complexItem, shapeSignal, this, noteMoved);
        }
        connect(complexItem, &ComplexMissionItem::minAMSLAltitudeChanged, this, noteMoved);
        connect(complexItem, &ComplexMissionItem::maxAMSLAltitudeChanged, this, noteMoved);
        connect(complexItem, &ComplexMissionItem::isIncompleteChanged, this,
            &MissionController::_recalcFlightPathSegmentsSignal);
    } else {
        qWarning() << "ComplexMissionItem not found";
    }
}

void MissionController::_deinitVisualItem(VisualMissionItem* visualItem)
{
    // Removes every connection from the item to this controller, including the lambdas, since they
    // were made with this as context object.
    disconnect(visualItem, nullptr, this, nullptr);
}

void MissionController::_recalcSequence()
{
    // setSequenceNumber can make an item emit lastSequenceNumberChanged, which is connected to
    // this method. The nested call returns here, and the running loop picks up the new last number
    // by itself.
    if (_inRecalcSequence) {
        return;
    }
    _inRecalcSequence = true;
    int sequenceNumber = 0;
    for (int i = 0; i < _visualItems->count(); i++) {
        auto* const item = _visualItems->objectAt<VisualMissionItem*>(i);
        item->setSequenceNumber(sequenceNumber);
        // An item may span several numbers: with the settings item at 0 and a pattern covering 1
        // to 12, the next item gets 13.
        sequenceNumber = item->lastSequenceNumber() + 1;
    }
    _inRecalcSequence = false;
}

int MissionController::_nextSequenceNumber()
{
    if (_visualItems->count() == 0) {
        qWarning() << "Internal error: Empty visual item list";
        return 0;
    }
    return _visualItems->objectAt<VisualMissionItem*>(_visualItems->count() - 1)->lastSequenceNumber() + 1;
}

void MissionController::_recalcChildItems()
{
    if (!_visualItems->count()) {
        return;
    }
    auto* currentParent = _visualItems->objectAt<VisualMissionItem*>(0);
    currentParent->childItems()->clear();
    for (int i = 1; i < _visualItems->count(); i++) {
        auto* const item = _visualItems->objectAt<VisualMissionItem*>(i);
        item->setParentItem(nullptr);
        item->setHasCurrentChildItem(false);
        // A positioned item opens a new group, and simple items without a position join the group
        // before them. In the order settings, speed change, waypoint, camera command, the speed
        // change belongs to the settings item and the camera command to the waypoint.
        if (item->specifiesCoordinate()) {
            item->childItems()->clear();
            currentParent = item;
        } else if (item->isSimpleItem()) {
            item->setParentItem(currentParent);
            currentParent->childItems()->append(item);
            if (item->isCurrentItem()) {
                currentParent->setHasCurrentChildItem(true);
            }
        }
    }
}

void MissionController::_recalcAll()
{
    if (!_flyView) {
        // Setting home here may emit coordinateChanged of the settings item, which calls this
        // method again; the nested call finds a valid home and does not set it a second time.
        _setPlannedHomePositionFromFirstCoordinate(QGeoCoordinate());
    }
    _recalcSequence();
    _recalcChildItems();
    emit _recalcFlightPathSegmentsSignal();
    _startUpdateTimer();
}

void MissionController::_itemCommandChanged()
{
    // Another command can gain or lose a position, which changes which items are parents.
    _recalcChildItems();
    emit _recalcFlightPathSegmentsSignal();
}

void MissionController::_visualItemsDirtyChanged(bool dirty)
{
    emit dirtyChanged(dirty);
}

void MissionController::_updateContainsItems()
{
    emit containsItemsChanged(containsItems());
}

void MissionController::_takeoffItemNotRequiredChanged()
{
    setCurrentPlanViewSeqNum(_currentPlanViewSeqNum, true);
}

void MissionController::_setPlannedHomePositionFromFirstCoordinate(const QGeoCoordinate& clickCoordinate)
{
    // A home that is already valid is kept, whatever set it.
    if (!_settingsItem || _settingsItem->coordinate().isValid()) {
        return;
    }
    QGeoCoordinate firstCoordinate = clickCoordinate;
    for (int i = 1; i < _visualItems->count(); i++) {
        auto* const item = _visualItems->objectAt<VisualMissionItem*>(i);
        if (item->specifiesCoordinate() && item->coordinate().isValid()) {
            // The first positioned item wins over the click, which counts just when no item has a
            // valid position.
            firstCoordinate = item->coordinate();
            break;
        }
    }
    if (firstCoordinate.isValid()) {
        // Azimuth 0 is north, so home lies 30 m north of that position and does not coincide with
        // the item.
        QGeoCoordinate plannedHome = firstCoordinate.atDistanceAndAzimuth(plannedHomeOffsetMeters, 0);
        // atDistanceAndAzimuth keeps the altitude of its origin, so without this the item's
        // altitude would become home's.
        plannedHome.setAltitude(0);
        _settingsItem->setInitialHomePosition(plannedHome);
    }
}

void MissionController::applyDefaultMissionAltitude()
{
    const double defaultAltitude
        = SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble();
    for (int i = 1; i < _visualItems->count(); i++) {
        _visualItems->objectAt<VisualMissionItem*>(i)->applyNewAltitude(defaultAltitude);
    }
}

void MissionController::removeAll()
{
    if (!_visualItems) {
        return;
    }
    _replaceVisualItems(new QmlObjectListModel(this));
    _addMissionSettings(_visualItems);
    _initAllVisualItems();
    // Has to follow _initAllVisualItems, which ends by clearing the dirty flag; set earlier, the
    // removal would not show up as a change to the plan.
    _visualItems->setDirty(true);
    _resetMissionFlightStatus();
    _controllerVehicle()->followOfflineVehicleSettings();
}

void MissionController::_replaceVisualItems(QmlObjectListModel* newVisualItems)
{
    if (_visualItems) {
        // Items are disconnected before they are deleted, so their last signals do not start
        // recalculations on a half emptied list. The segments are dropped while the items still
        // exist.
        _deinitAllVisualItems();
        _dropFlightPathSegments();
        _visualItems->clearAndDeleteContents();
        _visualItems->deleteLater();
    }
    // These point into the deleted items. The null _settingsItem also makes _initAllVisualItems
    // look it up in the new list, whose items stay unconnected until that method runs.
    _settingsItem = nullptr;
    _takeoffMissionItem = nullptr;
    _currentPlanViewItem = nullptr;
    _visualItems = newVisualItems;
}

void MissionController::_convertToMissionItems(
    QmlObjectListModel* visualMissionItems, QList<MissionItem*>& rgMissionItems, QObject* missionItemParent)
{
    // One visual item can append several mission items, so indexes in the two lists need not
    // correspond. List order is kept, and the given parent is passed on to each item.
    for (int i = 0; i < visualMissionItems->count(); i++) {
        visualMissionItems->objectAt<VisualMissionItem*>(i)->appendMissionItems(rgMissionItems, missionItemParent);
    }
}

bool MissionController::_isROIBeginItem(const SimpleMissionItem* simpleItem)
{
    const int command = simpleItem->command();
    // Command 201 starts an ROI just with param1 at 3; with 1 or 2 it is neither a start nor a
    // cancel.
    return command == cmdRoiLocation || command == cmdRoiWpNextOffset
        || (command == cmdSetRoi && simpleItem->missionItem().param1() == roiModeLocation);
}

bool MissionController::_isROICancelItem(const SimpleMissionItem* simpleItem)
{
    const int command = simpleItem->command();
    return command == cmdRoiNone || (command == cmdSetRoi && simpleItem->missionItem().param1() == roiModeNone);
}
