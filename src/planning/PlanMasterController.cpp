/*
 * Holds one plan as three parts (mission, geofence, rally points), each with its own controller,
 * and moves it to and from the active vehicle. A download or upload is a chain: the mission goes
 * first, and the completion signal of one part starts the next, whether or not that part
 * succeeded. The pending flags and _chain tell signals that belong to a running chain from those
 * of other transfers. Failures are collected on the way and told in one message at the end. A
 * change of vehicle cuts the old vehicle's signals, resets the chain and decides which plan to
 * show; with no vehicle, the controller vehicle stands in.
 */
#include "PlanMasterController.h"

#include "AppSettings.h"
#include "BlankPlanCreator.h"
#include "CorridorScanPlanCreator.h"
#include "GeoFenceController.h"
#include "GeoFenceManager.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLink.h"
#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "MissionController.h"
#include "MissionManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "RallyPointController.h"
#include "RallyPointManager.h"
#include "SettingsManager.h"
#include "StructureScanPlanCreator.h"
#include "SurveyPlanCreator.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"

KVX_LOGGING_CATEGORY(PlanMasterControllerLog, "PlanMasterControllerLog")

PlanMasterController::PlanMasterController(QObject* parent)
    : PlanItemContext(parent)
    , _multiVehicleManager(MultiVehicleManager::instance())
{
    // Types -1: the vehicle follows the offline-editing settings, which the active vehicle sets.
    _controllerVehicle = new Vehicle(_multiVehicleManager->services(), -1, -1, this);
    // Its plan managers refuse transfers, but the controllers bind to them while offline.
    for (const auto& [key, factory] : _multiVehicleManager->vehicleServiceFactories()) {
        _controllerVehicle->addService(key, factory);
    }
    // From here on _managerVehicle points to a vehicle even when none is connected, so the code
    // below can use it while offline without a null check.
    _managerVehicle = _controllerVehicle;

    _missionController = new MissionController(this, _flyView, this);
    _geoFenceController = new GeoFenceController(this, this);
    _rallyPointController = new RallyPointController(this, this);
    // Comes last because it connects signals of the three controllers and the controller vehicle,
    // which must exist by then.
    _connectControllerSignals();
}

PlanMasterController::~PlanMasterController() = default;

// dirty(), containsItems() and syncInProgress() are worked out from the three parts on every call
// and not stored here. Passing on the parts' change signals is therefore what tells a listener to
// read them again.
void PlanMasterController::_connectControllerSignals()
{
    connect(_missionController, &MissionController::dirtyChanged, this, &PlanMasterController::dirtyChanged);
    connect(_missionController, &MissionController::containsItemsChanged, this,
        &PlanMasterController::containsItemsChanged);
    connect(_missionController, &MissionController::syncInProgressChanged, this,
        &PlanMasterController::syncInProgressChanged);
    connect(_missionController, &MissionController::plannedHomePositionChanged, this,
        &PlanItemContext::plannedHomePositionChanged);
    // The list's element type is spelled out because the two pointers have different classes, so
    // the loop could not deduce a common one.
    for (PlanElementController* const controller :
        std::initializer_list<PlanElementController*> { _geoFenceController, _rallyPointController }) {
        connect(controller, &PlanElementController::dirtyChanged, this, &PlanMasterController::dirtyChanged);
        connect(controller, &PlanElementController::containsItemsChanged, this,
            &PlanMasterController::containsItemsChanged);
        connect(controller, &PlanElementController::syncInProgressChanged, this,
            &PlanMasterController::syncInProgressChanged);
    }
    // While offline the controller vehicle is also the manager vehicle, and its class decides
    // whether the structure scan template is offered.
    connect(_controllerVehicle, &Vehicle::vehicleTypeChanged, this, &PlanMasterController::_updatePlanCreatorsList);
}

QGeoCoordinate PlanMasterController::plannedHomePosition() const
{
    return _missionController->plannedHomePosition();
}

int PlanMasterController::globalAltitudeModeDefault() const
{
    return _missionController->globalAltitudeModeDefault();
}

void PlanMasterController::start()
{
    _missionController->start(_flyView);
    _geoFenceController->start(_flyView);
    _rallyPointController->start(_flyView);
    // The signal connected below tells of later changes only, so the vehicle that is already
    // active is taken by a direct call. The controllers are started before it because this call
    // may already show that vehicle's plan in them.
    _activeVehicleChanged(_multiVehicleManager->activeVehicle());
    // The unique connection keeps a second start() from running the slot twice for one change.
    connect(_multiVehicleManager, &MultiVehicleManager::activeVehicleChanged, this,
        &PlanMasterController::_activeVehicleChanged, Qt::UniqueConnection);
    _updatePlanCreatorsList();
}

// Binds the controller to the given vehicle: unlike start(), it does not connect to
// activeVehicleChanged, so a later change of the active vehicle does not redirect a running
// upload.
void PlanMasterController::startStaticActiveVehicle(Vehicle* vehicle, bool deleteWhenSendCompleted)
{
    // Set before the calls below, which read it. It also makes the load completion slots return at
    // once and keeps the template list from being built.
    _flyView = true;
    _deleteWhenSendCompleted = deleteWhenSendCompleted;
    _missionController->start(_flyView);
    _geoFenceController->start(_flyView);
    _rallyPointController->start(_flyView);
    _activeVehicleChanged(vehicle);
    if (deleteWhenSendCompleted && vehicle) {
        // Its upload chain cannot end once the vehicle (and its plan managers) is gone.
        connect(vehicle, &QObject::destroyed, this, &QObject::deleteLater);
    }
}

// Stores every connection so that _activeVehicleChanged can cut them again. The completion slots
// of a load take no success flag, so failures of a load are noted from the error signals, which a
// manager sends before its completion signal. A service the vehicle lacks gets no connections.
void PlanMasterController::_connectManagers(Vehicle* vehicle)
{
    auto* const missionManager = vehicle->service<MissionManager>();
    auto* const geoFenceManager = vehicle->service<GeoFenceManager>();
    auto* const rallyPointManager = vehicle->service<RallyPointManager>();
    if (missionManager) {
        _managerConnections << connect(missionManager, &MissionManager::newMissionItemsAvailable, this,
            &PlanMasterController::_loadMissionComplete);
        _managerConnections << connect(
            missionManager, &MissionManager::sendComplete, this, &PlanMasterController::_sendMissionComplete);
        // No reason is stored for the mission, so a failed mission download is named in the final
        // message without a reason line. A failed mission upload is not noted here at all.
        _managerConnections << connect(missionManager, &MissionManager::error, this, [this] {
            if (_chain == ChainLoad) {
                _chainPartFailed(PartMission);
            }
        });
    }
    if (geoFenceManager) {
        _managerConnections << connect(
            geoFenceManager, &GeoFenceManager::loadComplete, this, &PlanMasterController::_loadGeoFenceComplete);
        _managerConnections << connect(
            geoFenceManager, &GeoFenceManager::sendComplete, this, &PlanMasterController::_sendGeoFenceComplete);
        _managerConnections << connect(
            geoFenceManager, &GeoFenceManager::error, this, [this](int, const QString& errorMsg) {
                if (_chain == ChainLoad) {
                    _chainPartFailed(PartGeoFence);
                }
                // The reason is kept for uploads too, but there the part is marked as failed by
                // the error flag of sendComplete. A later error of the same part replaces the
                // earlier text.
                if (_chain != ChainNone) {
                    _failedChainReasons.insert(PartGeoFence, errorMsg);
                }
            });
    }
    if (rallyPointManager) {
        _managerConnections << connect(
            rallyPointManager, &RallyPointManager::loadComplete, this, &PlanMasterController::_loadRallyPointsComplete);
        _managerConnections << connect(
            rallyPointManager, &RallyPointManager::sendComplete, this, &PlanMasterController::_sendRallyPointsComplete);
        _managerConnections << connect(
            rallyPointManager, &RallyPointManager::error, this, [this](int, const QString& errorMsg) {
                if (_chain == ChainLoad) {
                    _chainPartFailed(PartRallyPoints);
                }
                if (_chain != ChainNone) {
                    _failedChainReasons.insert(PartRallyPoints, errorMsg);
                }
            });
    }
}

// The order matters: the old vehicle's signals are cut and its managers reset while
// _managerVehicle still points to it, then the new vehicle is taken over and connected, then the
// chain is reset and the signals go out. The choice of plan to show comes last because it works on
// the new vehicle.
void PlanMasterController::_activeVehicleChanged(Vehicle* activeVehicle)
{
    // While offline _managerVehicle is the controller vehicle and not null, so a null argument
    // does not match here. A start() with no vehicle connected therefore runs through the offline
    // branch below.
    if (activeVehicle == _managerVehicle) {
        return;
    }
    for (const QMetaObject::Connection& connection : std::as_const(_managerConnections)) {
        disconnect(connection);
    }
    _managerConnections.clear();
    // A chain cut off by the change leaves the old vehicle's managers to tell their own failures.
    if (_chain != ChainNone) {
        // Must run before _managerVehicle is changed, because it reaches the managers through that
        // pointer.
        _tellPartErrorsInChain(false);
    }

    // Whether the operator has unsaved work is decided before the controller vehicle takes the new
    // vehicle's firmware and class: that change rebuilds the items' facts, which is no edit.
    const bool edited = dirty();
    const bool newOffline = activeVehicle == nullptr;
    if (newOffline) {
        _managerVehicle = _controllerVehicle;
    } else {
        _managerVehicle = activeVehicle;
        // The plan is edited for the connected vehicle's firmware and class from now on.
        AppSettings* const appSettings = SettingsManager::instance()->appSettings();
        appSettings->offlineEditingFirmwareClass()->setRawValue(
            int(KVXMAVLink::firmwareClassForAutopilot(activeVehicle->firmwareType())));
        appSettings->offlineEditingVehicleClass()->setRawValue(int(activeVehicle->vehicleClass()));
        // The controller vehicle stops following the two settings once the plan has items; it is
        // given the new vehicle's firmware and type here, or the plan would stay the previous
        // vehicle's and its upload warn of a different firmware. (The vehicle's own handlers of the
        // settings; they are slots, hence reached by name.)
        const QVariant firmwareClass = appSettings->offlineEditingFirmwareClass()->rawValue();
        const QVariant vehicleClass = appSettings->offlineEditingVehicleClass()->rawValue();
        if (_controllerVehicle->firmwareType() != firmwareClass.toInt()) {
            // The slot is looked up by its name at run time: after a rename this still compiles,
            // but the call fails and the controller vehicle keeps its old firmware. The direct
            // connection makes the change take effect before the next line.
            QMetaObject::invokeMethod(_controllerVehicle, "_offlineFirmwareTypeSettingChanged", Qt::DirectConnection,
                Q_ARG(QVariant, firmwareClass));
        }
        if (_controllerVehicle->vehicleType() != vehicleClass.toInt()) {
            QMetaObject::invokeMethod(_controllerVehicle, "_offlineVehicleTypeSettingChanged", Qt::DirectConnection,
                Q_ARG(QVariant, vehicleClass));
        }
        _connectManagers(activeVehicle);
    }
    _offline = newOffline;
    // A chain of the vehicle that went away never ends: start afresh.
    _loadGeoFencePending = _loadRallyPointsPending = _sendGeoFencePending = _sendRallyPointsPending = false;
    _chain = ChainNone;
    _failedChainParts.clear();
    // Sent after the vehicle, the offline state and the chain flags are all set, so a slot that
    // reads back from this object sees the new state.
    emit offlineChanged(_offline);
    emit managerVehicleChanged(_managerVehicle);

    // The fly view does not ask about edits: it clears the plan or shows the vehicle's.
    if (_flyView) {
        if (_offline) {
            removeAll();
        } else {
            _showPlanFromManagerVehicle();
        }
    } else if (containsItems()) {
        // Unsaved edits are neither cleared nor replaced here; the operator is asked. A plan
        // without edits is cleared when the vehicle is gone, or gives way to the new vehicle's
        // plan. An empty plan takes the vehicle's plan without asking, even if it was marked
        // dirty.
        if (edited) {
            emit promptForPlanUsageOnVehicleChange();
        } else if (_offline) {
            removeAll();
        } else {
            _showPlanFromManagerVehicle();
        }
    } else if (!_offline) {
        _showPlanFromManagerVehicle();
    }

    emit containsItemsChanged(containsItems());
    emit syncInProgressChanged();
    emit dirtyChanged(dirty());
    _updatePlanCreatorsList();
}

void PlanMasterController::_showPlanFromManagerVehicle()
{
    // Done only when no transfer is running, so a first download that is still under way can
    // finish by itself.
    if (!_managerVehicle->initialPlanRequestComplete() && !syncInProgress()) {
        // A vehicle whose first download went wrong must not keep the view waiting forever.
        _managerVehicle->setInitialPlanRequestComplete();
    }
    // The parts are asked in turn until one returns true; the parts after it are not asked in this
    // call.
    if (!_missionShowPlanFromManagerVehicle()) {
        if (!_geoFenceController->showPlanFromManagerVehicle()) {
            _rallyPointController->showPlanFromManagerVehicle();
        }
    }
}

void PlanMasterController::showPlanFromManagerVehicle()
{
    if (_offline) {
        removeAll();
    } else {
        _showPlanFromManagerVehicle();
    }
}

// Returns true when a transfer may go on. With no link while offline it also returns true, so that
// the caller gets to its own offline check, which logs the mistake. With no link while a vehicle
// is set it returns false without a message. A high latency link shows the given text and returns
// false.
bool PlanMasterController::_linkAllowsTransfer(const QString& highLatencyMessage) const
{
    VehicleLinkManager* const links = _managerVehicle->vehicleLinkManager();
    const SharedLinkInterfacePtr link = links ? links->primaryLink() : SharedLinkInterfacePtr();
    if (!link) {
        // Offline, or the vehicle is going away.
        if (!_offline) {
            return false;
        }
        return true;
    }
    if (link->linkConfiguration() && link->linkConfiguration()->isHighLatency()) {
        KVXAppServices::showAppMessage(highLatencyMessage);
        return false;
    }
    return true;
}

// Starts the download chain with the mission; the slots below carry it on to the geofence and the
// rally points. A call while offline, in the fly view or during another transfer is logged and
// dropped.
void PlanMasterController::loadFromVehicle()
{
    if (!_linkAllowsTransfer(tr("Download not supported on high latency links."))) {
        return;
    }
    if (_offline) {
        qCWarning(PlanMasterControllerLog) << "PlanMasterController::loadFromVehicle called while offline";
    } else if (_flyView) {
        qCWarning(PlanMasterControllerLog) << "PlanMasterController::loadFromVehicle called from Fly view";
    } else if (syncInProgress()) {
        qCWarning(PlanMasterControllerLog) << "PlanMasterController::loadFromVehicle called while syncInProgress";
    } else {
        _failedChainParts.clear();
        _failedChainReasons.clear();
        // The chain state, the error routing and the pending flag are set before the mission load
        // starts, so that an error or completion sent from within that call is already counted as
        // part of this chain.
        _chain = ChainLoad;
        _tellPartErrorsInChain(true);
        _loadGeoFencePending = true;
        _missionLoadFromVehicle();
        // The download replaces the edits, so the plan counts as clean from here; _finishChain
        // marks a part dirty again if it failed.
        _setDirtyAll(false);
    }
}

void PlanMasterController::_loadMissionComplete()
{
    // The mission manager also sends this signal for reads outside the chain, such as the
    // vehicle's first download. The flag is set by loadFromVehicle alone, so those are ignored.
    if (_flyView || !_loadGeoFencePending) {
        return;
    }
    // The flags move on before the geofence step starts, because the next slot returns at once
    // unless _loadRallyPointsPending is set. With an unsupported geofence that slot is called
    // directly a few lines below.
    _loadGeoFencePending = false;
    _loadRallyPointsPending = true;
    if (_geoFenceController->supported()) {
        _geoFenceController->loadFromVehicle();
        _setDirtyAll(false);
    } else {
        // Clears a geofence left from the plan before, which would otherwise stay beside the
        // downloaded mission.
        _geoFenceController->removeAll();
        _setDirtyAll(false);
        _loadGeoFenceComplete();
    }
}

void PlanMasterController::_loadGeoFenceComplete()
{
    if (_flyView || !_loadRallyPointsPending) {
        return;
    }
    // No pending flag is left after this, so the last step is guarded by _chain instead.
    _loadRallyPointsPending = false;
    if (_rallyPointController->supported()) {
        _rallyPointController->loadFromVehicle();
        _setDirtyAll(false);
    } else {
        _rallyPointController->removeAll();
        _setDirtyAll(false);
        _finishChain(tr("Plan download incomplete: %1 could not be read from the vehicle."));
    }
}

void PlanMasterController::_loadRallyPointsComplete()
{
    if (_flyView || _chain != ChainLoad) {
        return;
    }
    _finishChain(tr("Plan download incomplete: %1 could not be read from the vehicle."));
}

// States without a question give an empty string here and in uploadPreCheckText; a state added to
// one switch needs its case in the other.
QString PlanMasterController::uploadPreCheckTitle(int preCheckState)
{
    switch (preCheckState) {
    case MissionController::SendToVehiclePreCheckStateActiveMission:
        return tr("Send To Vehicle");
    case MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch:
        return tr("Plan Upload");
    default:
        return QString();
    }
}

QString PlanMasterController::uploadPreCheckText(int preCheckState)
{
    switch (preCheckState) {
    case MissionController::SendToVehiclePreCheckStateActiveMission:
        return tr("Current mission must be paused prior to uploading a new Plan");
    case MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch:
        // The sentences are separate translation entries, and the trailing spaces of the first two
        // keep them apart once joined.
        return tr("This Plan was created for a different firmware or vehicle type than the firmware/vehicle type of "
                  "vehicle you are uploading to. ")
            + tr("This can lead to errors or incorrect behavior. ")
            + tr("It is recommended to recreate the Plan for the correct firmware/vehicle type.")
            + QStringLiteral("\n\n") + tr("Click 'Ok' to upload the Plan anyway.");
    default:
        return QString();
    }
}

// Returns true once the mission upload is running, not when the plan has arrived. The outcome of
// the later parts is told when the chain finishes.
bool PlanMasterController::sendToVehicle()
{
    if (!_linkAllowsTransfer(tr("Upload not supported on high latency links."))) {
        return false;
    }
    if (_offline) {
        qCWarning(PlanMasterControllerLog) << "PlanMasterController::sendToVehicle called while offline";
        return false;
    }
    if (syncInProgress()) {
        qCWarning(PlanMasterControllerLog) << "PlanMasterController::sendToVehicle called while syncInProgress";
        return false;
    }
    _failedChainParts.clear();
    // Set before the mission upload starts, because _sendMissionComplete ignores the signal
    // without it, and taken back if the upload is refused. _chain and the error routing are set
    // after the upload was accepted, so a refusal leaves both untouched.
    _sendGeoFencePending = true;
    if (!_missionSendToVehicle()) {
        _sendGeoFencePending = false;
        return false;
    }
    _chain = ChainSend;
    _failedChainReasons.clear();
    _tellPartErrorsInChain(true);
    // Each part is made clean as its upload starts (and dirty again if it fails), so a part that
    // failed early is not cleaned by the steps after it.
    return true;
}

// Goes on to the geofence even after a failed mission upload, so the other two parts still reach
// the vehicle.
void PlanMasterController::_sendMissionComplete(bool error)
{
    // A failed mission upload is reported and marked by the mission controller itself.
    Q_UNUSED(error)
    if (!_sendGeoFencePending) {
        return;
    }
    _sendGeoFencePending = false;
    _sendRallyPointsPending = true;
    if (_geoFenceController->supported()) {
        _geoFenceController->sendToVehicle();
    } else {
        // A part the vehicle does not support is not sent, so it is made clean here; otherwise
        // dirty() could stay true after a complete upload.
        _geoFenceController->setDirty(false);
        _sendGeoFenceComplete(false);
    }
}

void PlanMasterController::_sendGeoFenceComplete(bool error)
{
    if (!_sendRallyPointsPending) {
        return;
    }
    // Noted before the next step, because with unsupported rally points the chain finishes, and
    // reports, within this call.
    if (error) {
        _chainPartFailed(PartGeoFence);
    }
    _sendRallyPointsPending = false;
    if (_rallyPointController->supported()) {
        _rallyPointController->sendToVehicle();
    } else {
        _rallyPointController->setDirty(false);
        _finishSendChain();
    }
}

void PlanMasterController::_sendRallyPointsComplete(bool error)
{
    // Ignores the end of a rally point upload that was not started as part of a chain.
    if (_chain != ChainSend) {
        return;
    }
    if (error) {
        _chainPartFailed(PartRallyPoints);
    }
    _finishSendChain();
}

void PlanMasterController::_finishSendChain()
{
    _finishChain(tr("Plan upload incomplete: %1 could not be sent to the vehicle."));
    if (_deleteWhenSendCompleted) {
        // Deferred because this runs inside a slot called from a manager's signal; the object must
        // last until that call has returned.
        deleteLater();
    }
}

void PlanMasterController::_chainPartFailed(int part)
{
    // One part can report several errors; listing it once keeps it from being named twice in the
    // message. The list keeps the order in which the parts failed.
    if (!_failedChainParts.contains(part)) {
        _failedChainParts.append(part);
    }
}

void PlanMasterController::_tellPartErrorsInChain(bool inChain)
{
    Vehicle* const vehicle = _managerVehicle;
    if (!vehicle) {
        return;
    }
    // The casts give both pointers the common type the list needs, and a missing service stays
    // null and is skipped. The mission manager is left out, so it goes on telling its own errors
    // during a chain.
    for (PlanManager* const manager : { static_cast<PlanManager*>(vehicle->service<GeoFenceManager>()),
             static_cast<PlanManager*>(vehicle->service<RallyPointManager>()) }) {
        if (manager) {
            manager->setErrorsToldByCaller(inChain);
        }
    }
}

void PlanMasterController::_finishChain(const QString& failureTemplate)
{
    // The managers get their own error messages back on success as well as failure, so that a
    // later transfer outside a chain does not fail silently. The reasons are moved out in the same
    // step, which leaves none behind for the next chain.
    _chain = ChainNone;
    _tellPartErrorsInChain(false);
    const QHash<int, QString> reasons = std::exchange(_failedChainReasons, {});
    if (_failedChainParts.isEmpty()) {
        return;
    }
    // The plan still differs from the vehicle's where a part failed: keep it marked, and say which,
    // each with the vehicle's reason, in one message for the whole plan.
    QStringList names;
    QStringList why;
    for (const int part : std::as_const(_failedChainParts)) {
        QString title;
        switch (part) {
        case PartMission:
            _missionController->setDirty(true);
            names << tr("the mission");
            title = tr("Mission");
            break;
        case PartGeoFence:
            _geoFenceController->setDirty(true);
            names << tr("the geofence");
            title = tr("GeoFence");
            break;
        default:
            _rallyPointController->setDirty(true);
            names << tr("the rally points");
            title = tr("Rally Points");
            break;
        }
        if (!reasons.value(part).isEmpty()) {
            // Both values are filled in by one call, so a percent sign followed by a digit in the
            // vehicle's text is not taken for a placeholder.
            why << tr("%1: %2").arg(title, reasons.value(part));
        }
    }
    _failedChainParts.clear();
    // For example, an upload where the geofence failed with the reason "X" and the rally points
    // with none gives "Plan upload incomplete: the geofence, the rally points could not be sent to
    // the vehicle." and below it the line "GeoFence: X".
    QString message = failureTemplate.arg(names.join(QStringLiteral(", ")));
    if (!why.isEmpty()) {
        message += QLatin1Char('\n') + why.join(QLatin1Char('\n'));
    }
    KVXAppServices::showAppMessage(message);
}

// Clears the plan held here, not the one on the vehicle. While offline there is nothing left to
// compare with, so the plan also becomes clean and forgets its file. With a vehicle connected, the
// file name is kept and the dirty marks are left to the controllers.
void PlanMasterController::removeAll()
{
    _missionController->removeAll();
    _geoFenceController->removeAll();
    _rallyPointController->removeAll();
    if (_offline) {
        _setDirtyAll(false);
        _currentPlanFile.clear();
        emit currentPlanFileChanged();
    }
}

void PlanMasterController::removeAllFromVehicle()
{
    if (_offline) {
        qWarning() << "PlanMasterController::removeAllFromVehicle called while offline";
        return;
    }
    // Unlike the two chains, the three removals are started one after the other without waiting
    // for a completion signal.
    _missionRemoveAllFromVehicle();
    if (_geoFenceController->supported()) {
        _geoFenceController->removeAllFromVehicle();
    }
    if (_rallyPointController->supported()) {
        _rallyPointController->removeAllFromVehicle();
    }
    _setDirtyAll(false);
}

int PlanMasterController::readyForSaveState() const
{
    return _missionController->readyForSaveState();
}

bool PlanMasterController::containsItems() const
{
    return _missionController->containsItems() || _geoFenceController->containsItems()
        || _rallyPointController->containsItems();
}

// Asks the controllers and does not look at _chain, so a transfer they report counts even when no
// chain started it.
bool PlanMasterController::syncInProgress() const
{
    return _missionSyncInProgress() || _geoFenceController->syncInProgress() || _rallyPointController->syncInProgress();
}

bool PlanMasterController::dirty() const
{
    return _missionController->dirty() || _geoFenceController->dirty() || _rallyPointController->dirty();
}

void PlanMasterController::setDirty(bool dirty)
{
    _setDirtyAll(dirty);
}

void PlanMasterController::_setDirtyAll(bool dirty)
{
    _missionController->setDirty(dirty);
    _geoFenceController->setDirty(dirty);
    _rallyPointController->setDirty(dirty);
}

void PlanMasterController::setPlanCreators(QmlObjectListModel* planCreators)
{
    if (planCreators != _planCreators) {
        _planCreators = planCreators;
        emit planCreatorsChanged(_planCreators);
    }
}

void PlanMasterController::_updatePlanCreatorsList()
{
    // The fly view offers no templates, so its list is never built here.
    if (_flyView) {
        return;
    }
    if (!_planCreators) {
        _planCreators = new QmlObjectListModel(this);
        _planCreators->append(new BlankPlanCreator(this, this));
        _planCreators->append(new SurveyPlanCreator(this, this));
        _planCreators->append(new CorridorScanPlanCreator(this, this));
        emit planCreatorsChanged(_planCreators);
    }
    // One structure scan template per master, taken out of the list for a fixed wing and put back
    // for anything else, however often the vehicle class changes.
    if (!_structureScanPlanCreator) {
        _structureScanPlanCreator = new StructureScanPlanCreator(this, this);
    }
    // The index is -1 when the template is not in the list, so repeated calls for the same class
    // change nothing. With the three templates above at 0 to 2, it is added at 3; a change to a
    // fixed wing removes 3, and a second fixed wing finds -1 and does nothing.
    const int index = int(_planCreators->objectList().indexOf(_structureScanPlanCreator));
    if (_managerVehicle->fixedWing()) {
        if (index >= 0) {
            _planCreators->removeAt(index);
        }
    } else if (index < 0) {
        _planCreators->append(_structureScanPlanCreator);
    }
}

// The caller must not keep the returned pointer: the object goes away when its upload ends or the
// vehicle is destroyed, and soon after this call if the file could not be loaded or the upload was
// refused. A null vehicle ends that way too, since the controller is then offline.
PlanMasterController* PlanMasterController::sendPlanToVehicle(Vehicle* vehicle, const QString& filename)
{
    // Deletes itself when its upload ends; no parent, so it outlives the caller's frame.
    auto* const controller = new PlanMasterController();
    // Must come before the file is loaded: it clears the plan or shows the vehicle's, which would
    // otherwise replace the one from the file.
    controller->startStaticActiveVehicle(vehicle, true);
    if (!controller->loadFromFile(filename) || !controller->sendToVehicle()) {
        controller->deleteLater();
    }
    return controller;
}

// The mission part of the chains.

void PlanMasterController::_missionLoadFromVehicle()
{
    _missionController->loadFromVehicle();
}

// A false here makes sendToVehicle give up before a chain exists, so the geofence and rally points
// are not sent either.
bool PlanMasterController::_missionSendToVehicle()
{
    _missionController->sendToVehicle();
    // The upload runs from here on unless the manager refused it.
    return _missionController->syncInProgress();
}

bool PlanMasterController::_missionSyncInProgress() const
{
    return _missionController->syncInProgress();
}

void PlanMasterController::_missionRemoveAllFromVehicle()
{
    _missionController->removeAllFromVehicle();
}

bool PlanMasterController::_missionShowPlanFromManagerVehicle()
{
    return _missionController->showPlanFromManagerVehicle();
}
