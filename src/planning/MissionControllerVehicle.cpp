// The mission controller and the vehicle: sending, reading and clearing the mission through the
// manager vehicle's MissionManager, rebuilding the list from what the vehicle reports, the fly
// view's current item and resume index, and the pre-check of a send.
#include "MissionController.h"

#include "FirmwarePlugin.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLink.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MissionSettingsItem.h"
#include "PlanItemContext.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "Vehicle.h"

#include <cmath>

KVX_LOGGING_CATEGORY(MissionControllerLog, "MissionControllerLog")

bool MissionController::_offline() const
{
    return _managerVehicle()->isOfflineEditingVehicle();
}

// Common gate for sending, loading and clearing: it refuses without a real vehicle and while a
// transfer is running. The operation's name only serves the log line.
bool MissionController::_vehicleOperationAllowed(const char* operation) const
{
    if (_offline()) {
        qCWarning(MissionControllerLog).noquote()
            << QStringLiteral("MissionControllerLog::%1 called while offline").arg(QLatin1String(operation));
        return false;
    }
    if (syncInProgress()) {
        qCWarning(MissionControllerLog).noquote()
            << QStringLiteral("MissionControllerLog::%1 called while syncInProgress").arg(QLatin1String(operation));
        return false;
    }
    return true;
}

// Difference between the vehicle's item index and the plan's sequence number. The plan counts its
// home as 0. Firmware that stores home in the mission counts the same way, so nothing is added;
// other firmware calls the first real item 0 where the plan calls it 1. Vehicle index 4 is then
// plan number 5.
int MissionController::_homeItemOffset() const
{
    return _controllerVehicle()->firmwarePlugin()->missionHasHomeItem() ? 0 : 1;
}

bool MissionController::syncInProgress() const
{
    return _missionManager && _missionManager->inProgress();
}

// Undoes everything _managerVehicleChanged set up, for a switch of vehicle as well as for its
// destruction. Clearing _sendRequested keeps a completion from the next vehicle from being taken
// for an upload started on this one.
void MissionController::_disconnectManagerVehicle()
{
    for (const QMetaObject::Connection& connection : std::as_const(_managerConnections)) {
        disconnect(connection);
    }
    _managerConnections.clear();
    _boundManagerVehicle = nullptr;
    _missionManager = nullptr;
    _sendRequested = false;
}

// Moves all signal handling from the old vehicle to the new one. Every connection is kept in
// _managerConnections, because a connection missing from that list would survive the switch and go
// on delivering the old vehicle's signals.
void MissionController::_managerVehicleChanged(Vehicle* managerVehicle)
{
    // Comes before the null test, so a null vehicle also leaves no connection and no manager
    // behind.
    _disconnectManagerVehicle();
    if (!managerVehicle) {
        qWarning() << "MissionController::managerVehicleChanged managerVehicle=NULL";
        return;
    }
    _boundManagerVehicle = managerVehicle;
    // Gone with its vehicle: nothing may reach it afterwards.
    _managerConnections << connect(managerVehicle, &QObject::destroyed, this, [this] { _disconnectManagerVehicle(); });
    _missionManager = managerVehicle->service<MissionManager>();
    // Without a manager the vehicle's speed and type signals are still connected below, and the
    // operations that need a manager do nothing.
    if (MissionManager* const manager = _missionManager) {
        _managerConnections << connect(manager, &PlanManager::newMissionItemsAvailable, this,
            &MissionController::_newMissionItemsAvailableFromVehicle);
        _managerConnections << connect(
            manager, &PlanManager::sendComplete, this, &MissionController::_managerSendComplete);
        _managerConnections << connect(
            manager, &PlanManager::removeAllComplete, this, &MissionController::_managerRemoveAllComplete);
        _managerConnections << connect(manager, &PlanManager::error, this, &MissionController::_managerError);
        _managerConnections << connect(
            manager, &PlanManager::inProgressChanged, this, &MissionController::_inProgressChanged);
        _managerConnections << connect(
            manager, &PlanManager::progressPctChanged, this, &MissionController::_progressPctChanged);
        _managerConnections << connect(
            manager, &PlanManager::currentIndexChanged, this, &MissionController::_currentMissionIndexChanged);
        _managerConnections << connect(
            manager, &PlanManager::lastCurrentIndexChanged, this, &MissionController::resumeMissionIndexChanged);
        _managerConnections << connect(
            manager, &PlanManager::resumeMissionReady, this, &MissionController::resumeMissionReady);
        _managerConnections << connect(
            manager, &PlanManager::resumeMissionUploadFail, this, &MissionController::resumeMissionUploadFail);
    }
    // Queued: a speed change recomputes the statistics once, after the current event.
    _managerConnections << connect(managerVehicle, &Vehicle::defaultCruiseSpeedChanged, this,
        &MissionController::_recalcMissionFlightStatusSignal, Qt::QueuedConnection);
    _managerConnections << connect(managerVehicle, &Vehicle::defaultHoverSpeedChanged, this,
        &MissionController::_recalcMissionFlightStatusSignal, Qt::QueuedConnection);
    _managerConnections << connect(
        managerVehicle, &Vehicle::vehicleTypeChanged, this, &MissionController::complexMissionItemNamesChanged);
    // Announced by hand because both answers may differ for the new vehicle although none of its
    // signals has fired yet.
    emit complexMissionItemNamesChanged();
    emit resumeMissionIndexChanged();
}

// Starts an upload and returns; the result arrives later in _managerSendComplete.
void MissionController::sendToVehicle()
{
    if (!_vehicleOperationAllowed("sendToVehicle")) {
        return;
    }
    if (!_missionManager) {
        return;
    }
    // A plan of only the planned home sends an empty list, without the home either.
    QList<MissionItem*> missionItems;
    if (_visualItems->count() > 1) {
        _convertToMissionItems(_visualItems, missionItems, _managerVehicle());
    }
    // Cleared before the write, so that an error reported from here on belongs to this upload and
    // not to an earlier one.
    _lastManagerError.clear();
    // A refused write leaves the converted items with this method, which deletes them and keeps
    // the plan's dirty state. After an accepted write they are not deleted here.
    if (!_missionManager->writeMissionItems(missionItems)) {
        qDeleteAll(missionItems);
        return;
    }
    _sendRequested = true;
    // Clean while the upload runs; a failed upload makes it dirty again.
    setDirty(false);
}

void MissionController::loadFromVehicle()
{
    if (!_vehicleOperationAllowed("loadFromVehicle")) {
        return;
    }
    if (_missionManager) {
        // Marks the next arrival as asked for; without it the plan view would keep its own items
        // and ignore what was read.
        _itemsRequested = true;
        _missionManager->loadFromVehicle();
    }
}

// Clears the vehicle's mission. The plan on screen changes only when the manager reports back,
// through _managerRemoveAllComplete or the arrival of new items.
void MissionController::removeAllFromVehicle()
{
    if (!_vehicleOperationAllowed("removeAllFromVehicle")) {
        return;
    }
    if (_missionManager) {
        _itemsRequested = true;
        _lastManagerError.clear();
        _missionManager->removeAll();
    }
}

// Shows the list the manager already holds, without a new transfer. The result is inverted from
// what one may expect: false means the plan was shown, true means it was not, because of being
// offline, having no manager, an unfinished initial request or a running transfer.
bool MissionController::showPlanFromManagerVehicle()
{
    if (_offline()) {
        qWarning() << "MissionController::showPlanFromManagerVehicle called while offline";
        return true;
    }
    if (_missionManager && _managerVehicle()->initialPlanRequestComplete() && !_missionManager->inProgress()) {
        // Makes the call below pass the guard that protects the operator's plan, so the plan view
        // is replaced too.
        _itemsRequested = true;
        _newMissionItemsAvailableFromVehicle(false);
        return false;
    }
    return true;
}

// Only keeps the text. _managerSendComplete puts it into the message to the operator if the upload
// fails.
void MissionController::_managerError(int errorCode, const QString& errorMsg)
{
    qCDebug(MissionControllerLog) << "mission manager error" << errorCode << errorMsg;
    _lastManagerError = errorMsg;
}

// Ends an upload, whether started by sendToVehicle or by someone else using the same manager. Only
// a failure of this controller's own upload makes the plan dirty and tells the operator.
void MissionController::_managerSendComplete(bool error)
{
    // Read and reset before any return, so one request accounts for one completion.
    const bool ownUpload = _sendRequested;
    _sendRequested = false;
    if (error) {
        if (!ownUpload) {
            return;
        }
        // The vehicle does not hold what the plan shows: the plan is unsent again.
        setDirty(true);
        const QString reason = _lastManagerError.isEmpty() ? tr("the vehicle did not take it") : _lastManagerError;
        qCWarning(MissionControllerLog) << "mission upload failed:" << reason;
        KVXAppServices::showAppMessage(tr("Mission upload failed: %1").arg(reason));
        return;
    }
    // The fly view shows what the vehicle holds, so it rebuilds its list after a successful
    // upload; the plan view keeps the items it has just sent.
    if (_flyView) {
        showPlanFromManagerVehicle();
    }
}

void MissionController::_managerRemoveAllComplete(bool error)
{
    if (!error) {
        showPlanFromManagerVehicle();
    }
}

void MissionController::_inProgressChanged(bool inProgress)
{
    emit syncInProgressChanged(inProgress);
}

void MissionController::_progressPctChanged(double progressPct)
{
    // qFuzzyCompare compares relative to the size of its arguments and is of no use near 0, hence
    // the added 1 on both sides. NaN equals nothing, so two NaN in a row are tested separately;
    // otherwise each repeat would emit again.
    if (!qFuzzyCompare(1 + progressPct, 1 + _progressPct) && !(std::isnan(progressPct) && std::isnan(_progressPct))) {
        _progressPct = progressPct;
        emit progressPctChanged(progressPct);
    }
}

// Rebuilds the whole visual list from the manager's items: a new list, the settings, the vehicle's
// home if it sends one, then one visual item per mission item. The fly view accepts every arrival.
// The plan view accepts one if it was requested, follows a remove-all, or finds nothing beyond the
// settings item.
void MissionController::_newMissionItemsAvailableFromVehicle(bool removeAllRequested)
{
    if (!_flyView && !removeAllRequested && !_itemsRequested && _visualItems && _visualItems->count() > 1) {
        // The operator's plan stays: nobody asked for the vehicle's.
        _itemsRequested = false;
        return;
    }
    _replaceVisualItems(new QmlObjectListModel(this));
    emit containsItemsChanged(false);
    const QList<MissionItem*> newMissionItems
        = _missionManager ? _missionManager->missionItems() : QList<MissionItem*>();
    // The count is the vehicle's own, so it includes the home item where the firmware sends one.
    if (_missionItemCount != newMissionItems.count()) {
        _missionItemCount = int(newMissionItems.count());
        emit missionItemCountChanged(_missionItemCount);
    }
    // Comes before the loop, so that the vehicle's items land behind the settings at index 0.
    _addMissionSettings(_visualItems);

    int i = 0;
    // Such firmware sends home as its first item. It goes into the settings and is skipped with i
    // = 1, even when its position is (0, 0); as an ordinary item it would show up as an extra
    // waypoint.
    if (_controllerVehicle()->firmwarePlugin()->missionHasHomeItem() && !newMissionItems.isEmpty()) {
        const MissionItem* const homeItem = newMissionItems.first();
        const QGeoCoordinate home = homeItem->coordinate();
        // (0, 0) is what a vehicle without a position reports.
        if (home.latitude() != 0 || home.longitude() != 0) {
            _settingsItem->setInitialHomePositionFromVehicle(home);
        }
        i = 1;
    }
    for (; i < newMissionItems.count(); i++) {
        const MissionItem& missionItem = *newMissionItems.at(i);
        VisualMissionItem* item = nullptr;
        if (TakeoffMissionItem::isTakeoffCommand(missionItem.command())) {
            auto* const takeoffItem
                = new TakeoffMissionItem(missionItem, _masterController, _flyView, _settingsItem, false);
            // What the vehicle flies is complete: nothing is left to place by hand.
            takeoffItem->setWizardMode(false);
            // With several takeoffs in the mission, the last one is remembered.
            _takeoffMissionItem = takeoffItem;
            item = takeoffItem;
        } else {
            item = new SimpleMissionItem(_masterController, _flyView, missionItem);
        }
        _visualItems->append(item);
    }

    _scanForAdditionalSettings(_visualItems);
    _initAllVisualItems();
    emit containsItemsChanged(containsItems());
    emit newItemsFromVehicle();
    // One request covers one arrival; a later one that nobody asked for leaves the plan view alone
    // again.
    _itemsRequested = false;
    // A fly view opened (or a plan read again) while the vehicle flies marks its item at once, not
    // only when the vehicle moves on to the next one.
    if (_flyView && _missionManager && _missionManager->currentIndex() >= 0) {
        _currentMissionIndexChanged(_missionManager->currentIndex());
    }
}

// Every item is set, not just the new one, so the previous mark is cleared in the same pass. With
// firmware that keeps no home item, vehicle index 2 marks the item with sequence number 3.
void MissionController::_currentMissionIndexChanged(int sequenceNumber)
{
    if (!_flyView) {
        return;
    }
    const int planViewSequenceNumber = sequenceNumber + _homeItemOffset();
    for (int i = 0; i < _visualItems->count(); i++) {
        auto* const item = _visualItems->objectAt<VisualMissionItem*>(i);
        item->setIsCurrentItem(item->sequenceNumber() == planViewSequenceNumber);
    }
    emit currentMissionIndexChanged(currentMissionIndex());
}

// In plan numbering, and -1 where no item can be current: in the plan view or without a manager.
int MissionController::currentMissionIndex() const
{
    if (!_flyView || !_missionManager) {
        return -1;
    }
    return _missionManager->currentIndex() + _homeItemOffset();
}

// Gives the plan number to resume from, or 0 for nothing to resume. With no offset and a last
// number of 9, a last index of 5 gives 4; 9 gives 0 because the mission had reached its end, and 1
// gives 0 because it had hardly begun.
int MissionController::resumeMissionIndex() const
{
    if (!_flyView || !_missionManager) {
        return 0;
    }
    const int resumeIndex = _missionManager->lastCurrentIndex() + _homeItemOffset();
    // The last number the plan sends: a landing pattern at the end spans several.
    const int lastSequenceNumber = _visualItems->count()
        ? _visualItems->objectAt<VisualMissionItem*>(_visualItems->count() - 1)->lastSequenceNumber()
        : 0;
    // Resume at the item before the one the vehicle was flying to.
    return resumeIndex > 1 && resumeIndex != lastSequenceNumber ? resumeIndex - 1 : 0;
}

// Takes a plan number and turns it back into the vehicle's index: with an offset of 1, plan number
// 4 becomes 3.
void MissionController::resumeMission(int resumeIndex)
{
    if (_missionManager) {
        _missionManager->generateResumeMission(resumeIndex - _homeItemOffset());
    }
}

// Returns the first obstacle found. The offline test leads, since flight mode and firmware
// comparisons mean something only for a real vehicle.
MissionController::SendToVehiclePreCheckState MissionController::sendToVehiclePreCheck() const
{
    Vehicle* const managerVehicle = _managerVehicle();
    if (managerVehicle->isOfflineEditingVehicle()) {
        return SendToVehiclePreCheckStateNoActiveVehicle;
    }
    // Both conditions are needed: a disarmed vehicle left in mission mode is not flying a mission
    // and may receive a new one.
    if (managerVehicle->armed() && managerVehicle->flightMode() == managerVehicle->missionFlightMode()) {
        return SendToVehiclePreCheckStateActiveMission;
    }
    Vehicle* const controllerVehicle = _controllerVehicle();
    // The plan was made for the controller vehicle and goes to the manager vehicle. Firmware must
    // match exactly, but airframes are compared by class, so two types of the same class pass.
    if (managerVehicle->firmwareType() != controllerVehicle->firmwareType()
        || KVXMAVLink::vehicleClassForMavType(managerVehicle->vehicleType())
            != KVXMAVLink::vehicleClassForMavType(controllerVehicle->vehicleType())) {
        return SendToVehiclePreCheckStateFirwmareVehicleMismatch;
    }
    return SendToVehiclePreCheckStateOk;
}
