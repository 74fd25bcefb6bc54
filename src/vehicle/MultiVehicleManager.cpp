/*
 * Creates a vehicle when a heartbeat from an unknown autopilot arrives, keeps the connected
 * vehicles and the operator's selection in two list models, and decides which vehicle is active.
 * Heartbeats come in through the signal connected in init(), so no vehicle appears before init()
 * has run. Removal and a change of the active vehicle run in two phases: the availability flags
 * drop first, and a short timer later the active pointer changes and the flags rise again. The
 * rest sends the ground station's own heartbeat over the usable links and passes services and
 * hooks on to the offline editing vehicle and the connected ones.
 */
#include "MultiVehicleManager.h"

#include "Autotune.h"
#include "FirmwareUpgradeSettings.h"
#include "HealthAndArmingCheckProblem.h"
#include "HealthAndArmingCheckReport.h"
#include "KVXAppServices.h"
#include "KVXCorePlugin.h"
#include "KVXLoggingCategory.h"
#include "KVXOptions.h"
#include "KVXProcessWide.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "MAVLinkLogManager.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIDManager.h"
#include "SettingsHooks.h"
#include "SettingsManager.h"
#include "TrajectoryPoints.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleObjectAvoidance.h"
#include "mavlink_wire.h"
#include "msgs/heartbeat.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(MultiVehicleManagerLog, "kvx.vehicle.multivehiclemanager")

namespace {

// MAV_TYPE and MAV_AUTOPILOT values the heartbeat rules name.
constexpr int mavTypeGeneric = 0;
constexpr int mavTypeQuadrotor = 2;
constexpr int mavTypeGcs = 6;
constexpr int mavTypeOnboardController = 18;
constexpr int mavTypeGimbal = 26;
constexpr int mavTypeAdsb = 27;
constexpr int autopilotArdupilot = 3;
// Marks the sender of our heartbeat as something other than an autopilot.
constexpr int autopilotInvalid = 8;
constexpr int autopilotComponentId = 1; // MAV_COMP_ID_AUTOPILOT1
// The sum of the two flags, 128 + 64.
constexpr uint8_t gcsBaseMode = 192; // MAV_MODE_FLAG_SAFETY_ARMED | MAV_MODE_FLAG_MANUAL_INPUT_ENABLED
constexpr uint8_t mavStateActive = 4; // MAV_STATE_ACTIVE
// Goes into the heartbeat's mavlink_version field, which is separate from the choice between
// MAVLink 1 and 2 framing.
constexpr uint8_t mavlinkVersion = 3;

} // namespace

MultiVehicleManager* MultiVehicleManager::instance()
{
    return KVXProcessWide<MultiVehicleManager>::instance();
}

// Members are initialised in the order of their declaration, so _services has to be declared
// before _offlineEditingVehicle, which is built from it.
MultiVehicleManager::MultiVehicleManager()
    : _services(GroundStationServices::processServices())
    , _offlineEditingVehicle(new Vehicle(_services, -1, -1, this))
    , _vehicles(new QmlObjectListModel(this))
    , _selectedVehicles(new QmlObjectListModel(this))
{
    // Without this the QML engine could take ownership of the object when a script gets hold of
    // it, and garbage collect it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    VehicleCountSource::install(this);
}

MultiVehicleManager::~MultiVehicleManager()
{
    // The handler installed by init() captures this, so it must be gone before the object is.
    if (_initialized) {
        SettingsHooks::setDataStreamRequestHandler(nullptr);
    }
    _gcsHeartbeatTimer.stop();
    _selectedVehicles->clear();
    _vehicles->clear();
    _activeVehicle = nullptr;
}

// Has to run before QML that imports these modules is loaded. The types are uncreatable: QML can
// name them and use instances handed to it from C++, while an attempt to create one fails with the
// reason text.
void MultiVehicleManager::registerQmlTypes()
{
    const QString reason = QStringLiteral("Reference only");
    qmlRegisterUncreatableType<MultiVehicleManager>("Korvane.MultiVehicleManager", 1, 0, "MultiVehicleManager", reason);
    qmlRegisterUncreatableType<Vehicle>("Korvane.Vehicle", 1, 0, "Vehicle", reason);
    qmlRegisterUncreatableType<VehicleLinkManager>("Korvane.Vehicle", 1, 0, "VehicleLinkManager", reason);
    qmlRegisterUncreatableType<Autotune>("Korvane.Vehicle", 1, 0, "Autotune", reason);
    qmlRegisterUncreatableType<RemoteIDManager>("Korvane.Vehicle", 1, 0, "RemoteIDManager", reason);
    qmlRegisterUncreatableType<VehicleObjectAvoidance>("Korvane.Vehicle", 1, 0, "VehicleObjectAvoidance", reason);
    qmlRegisterUncreatableType<HealthAndArmingCheckReport>(
        "Korvane.Vehicle", 1, 0, "HealthAndArmingCheckReport", reason);
    qmlRegisterUncreatableType<HealthAndArmingCheckProblem>(
        "Korvane.Vehicle", 1, 0, "HealthAndArmingCheckProblem", reason);
    qmlRegisterUncreatableType<TrajectoryPoints>("Korvane.FlightMap", 1, 0, "TrajectoryPoints", reason);
    qmlRegisterUncreatableType<MAVLinkLogManager>("Korvane.MAVLinkLogManager", 1, 0, "MAVLinkLogManager", reason);
    qRegisterMetaType<MAVLinkLogManager*>("MAVLinkLogManager*");

    qRegisterMetaType<Autotune*>("Autotune*");
    qRegisterMetaType<RemoteIDManager*>("RemoteIDManager*");
    qRegisterMetaType<TrajectoryPoints*>("TrajectoryPoints*");
    qRegisterMetaType<VehicleLinkManager*>("VehicleLinkManager*");
    qRegisterMetaType<VehicleObjectAvoidance*>("VehicleObjectAvoidance*");
    // The same type is registered under both spellings, so that a lookup by name succeeds whether
    // a signature writes it qualified or not.
    qRegisterMetaType<Vehicle::MavCmdResultFailureCode_t>("Vehicle::MavCmdResultFailureCode_t");
    qRegisterMetaType<Vehicle::MavCmdResultFailureCode_t>("MavCmdResultFailureCode_t");
}

void MultiVehicleManager::init()
{
    // A second call would connect the heartbeat signal and the timer again, and each heartbeat
    // would then be handled twice.
    if (_initialized) {
        return;
    }
    if (MAVLinkProtocol* const protocol = _services.protocol()) {
        connect(protocol, &MAVLinkProtocol::vehicleHeartbeatInfo, this, &MultiVehicleManager::_vehicleHeartbeatInfo);
    }
    _gcsHeartbeatTimer.setInterval(gcsHeartbeatRateMsecs);
    _gcsHeartbeatTimer.setSingleShot(false);
    connect(&_gcsHeartbeatTimer, &QTimer::timeout, this, &MultiVehicleManager::_sendGCSHeartbeat);
    // The stream-rate settings ask the active vehicle for classic data streams.
    SettingsHooks::setDataStreamRequestHandler([this](int streamId, quint16 rateHz) {
        if (_activeVehicle) {
            _activeVehicle->requestDataStream(streamId, rateHz);
        }
    });
    // With no stored setting the heartbeat is on. The timer's first beat comes one interval after
    // the start, not at once.
    _gcsHeartbeatEnabled = QSettings().value(QLatin1String(gcsHeartbeatEnabledKey), true).toBool();
    if (_gcsHeartbeatEnabled) {
        _gcsHeartbeatTimer.start();
    }
    _initialized = true;
}

// Can be called at any time: the factory is kept and also given at once to the offline editing
// vehicle and to the vehicles already connected. A key that is already registered changes nothing,
// neither in the list nor in the vehicles.
void MultiVehicleManager::registerVehicleService(const QByteArray& key, const VehicleServiceFactory& factory)
{
    for (const auto& registered : _vehicleServiceFactories) {
        if (registered.first == key) {
            qCWarning(MultiVehicleManagerLog) << "Vehicle service registered twice, the first one kept:" << key;
            return;
        }
    }
    _vehicleServiceFactories.emplace_back(key, factory);
    _offlineEditingVehicle->addService(key, factory);
    for (int i = 0; i < _vehicles->count(); ++i) {
        _vehicles->objectAt<Vehicle*>(i)->addService(key, factory);
    }
}

// Like the services, a hook set late still reaches the vehicles that already exist. A later call
// replaces the earlier hook.
void MultiVehicleManager::setActuatorsHook(const VehicleActuatorsHook& hook)
{
    _actuatorsHook = hook;
    _offlineEditingVehicle->setActuatorsHook(hook);
    for (int i = 0; i < _vehicles->count(); ++i) {
        _vehicles->objectAt<Vehicle*>(i)->setActuatorsHook(hook);
    }
}

// Tests and records in one call: the first call with a key returns false, a repeat with the same
// key returns true. A caller can so act on the first request alone.
bool MultiVehicleManager::noteSetupRequest(const QString& key)
{
    if (_setupRequests.contains(key)) {
        return true;
    }
    _setupRequests.insert(key);
    return false;
}

int MultiVehicleManager::vehicleCount() const
{
    return _vehicles->count();
}

// Runs for every heartbeat the protocol reports, so the common case, a known vehicle with
// unchanged types, returns early. The checks that follow stop heartbeats that must not create a
// vehicle; only what passes them all reaches the construction.
void MultiVehicleManager::_vehicleHeartbeatInfo(
    LinkInterface* link, int vehicleId, int componentId, int vehicleFirmwareType, int vehicleType)
{
    // Other components, such as a camera or a gimbal, can share the vehicle's system id. Only the
    // autopilot component stands for the vehicle.
    if (componentId != autopilotComponentId) {
        return;
    }
    // The type is replaced before the comparison with the existing vehicle below. An ArduPilot
    // that first reports type 0 is stored as 2; if it later reports 2 it still matches and is
    // kept, while a change to 13 rebuilds it. Type 0 from another autopilot stays 0 and is
    // accepted.
    if (vehicleType == mavTypeGeneric && vehicleFirmwareType == autopilotArdupilot) {
        // ArduPilot reports a frame not yet configured as generic.
        vehicleType = mavTypeQuadrotor;
    } else if (vehicleType == mavTypeGcs || vehicleType == mavTypeOnboardController || vehicleType == mavTypeGimbal
        || vehicleType == mavTypeAdsb) {
        return;
    }
    Vehicle* replaced = nullptr;
    if (Vehicle* const existing = getVehicleById(vehicleId)) {
        if (existing->firmwareType() == vehicleFirmwareType && existing->vehicleType() == vehicleType) {
            return; // that vehicle handles its own heartbeats
        }
        // Another autopilot (or another kind of vehicle) now answers on this id: the old vehicle's
        // firmware plugin, setup pages, parameters and modes are not this one's. It goes at once and
        // a new vehicle is built from this heartbeat.
        qCDebug(MultiVehicleManagerLog) << "Vehicle" << vehicleId << "changed from" << existing->firmwareType()
                                        << existing->vehicleType() << "to" << vehicleFirmwareType << vehicleType;
        // The old vehicle is removed by hand here, so a later allLinksRemoved from it must not
        // start the removal a second time.
        disconnect(existing->vehicleLinkManager(), &VehicleLinkManager::allLinksRemoved, this,
            &MultiVehicleManager::_deleteVehiclePhase1);
        _deleteVehiclePhase1(existing);
        replaced = existing;
    }
    // A replaced vehicle has already left the list at this point. If it was the only one the count
    // is 0, and its successor is let in even when multiple vehicles are not enabled.
    if (_vehicles->count() > 0) {
        KVXCorePlugin* const corePlugin = KVXCorePlugin::instance();
        if (!corePlugin || !corePlugin->options()->multiVehicleEnabled()) {
            return;
        }
    }
    // In MAVLink, system id 0 is the broadcast address, so it cannot identify a single vehicle.
    if (vehicleId == 0) {
        return;
    }

    MAVLinkProtocol* const protocol = _services.protocol();
    // This only warns; the vehicle is still added.
    if (vehicleId == protocol->systemId()) {
        KVXAppServices::showAppMessage(tr("Warning: A vehicle is using the same system id as %1: %2")
                                           .arg(QCoreApplication::applicationName())
                                           .arg(vehicleId));
    }

    qCDebug(MultiVehicleManagerLog) << "Adding new vehicle link:vehicleId:componentId:vehicleFirmwareType:vehicleType"
                                    << link << vehicleId << componentId << vehicleFirmwareType << vehicleType;

    auto* const vehicle
        = new Vehicle(_services, link, vehicleId, autopilotComponentId, vehicleFirmwareType, vehicleType, this);
    connect(vehicle, &Vehicle::requestProtocolVersion, this, &MultiVehicleManager::_requestProtocolVersion);
    connect(vehicle->vehicleLinkManager(), &VehicleLinkManager::allLinksRemoved, this,
        &MultiVehicleManager::_deleteVehiclePhase1);
    connect(vehicle->parameterManager(), &ParameterManager::parametersReadyChanged, this,
        &MultiVehicleManager::_vehicleParametersReadyChanged);

    _vehicles->append(vehicle);
    // Greets the new vehicle without waiting for the next timer tick. The function does not look
    // at _gcsHeartbeatEnabled, so this beat goes out even while the periodic one is switched off.
    _sendGCSHeartbeat();

    // The firmware type of the vehicle added last becomes the default for firmware upgrades.
    if (SettingsManager* const settings = _services.settings(); settings && settings->firmwareUpgradeSettings()) {
        settings->firmwareUpgradeSettings()->defaultFirmwareType()->setRawValue(vehicleFirmwareType);
    }

    // Receivers find the vehicle in the list already, but it is not active yet: setActiveVehicle()
    // comes later and itself finishes on a timer.
    emit vehicleAdded(vehicle);

    if (replaced) {
        // Its link references go now that the new vehicle holds its own, so the links stay up.
        replaced->vehicleLinkManager()->dropAllLinks();
    }

    // Only a vehicle that is alone in the list becomes active by itself. With others connected the
    // active one stays as it is.
    if (_vehicles->count() == 1) {
        setActiveVehicle(vehicle);
    } else {
        // A notice, not a dialog: the operator may be flying the active vehicle, and the new one's
        // own bring-up (its setup state, its parameters) may have something to ask.
        KVXAppServices::showAppNotice(tr("Connected to Vehicle %1").arg(vehicleId));
    }
}

// All vehicles share one protocol object, so the highest version any of them requests wins. With
// requests of 100 and 200, maxVersion ends at 200 and is set unless it is already current. The
// version argument itself counts only while the list is empty.
void MultiVehicleManager::_requestProtocolVersion(unsigned version)
{
    MAVLinkProtocol* const protocol = _services.protocol();
    if (_vehicles->count() == 0) {
        protocol->setProtocolVersion(int(version));
        return;
    }
    unsigned maxVersion = 0;
    for (int i = 0; i < _vehicles->count(); i++) {
        maxVersion = std::max(maxVersion, _vehicles->objectAt<Vehicle*>(i)->requestedProtocolVersion());
    }
    if (int(maxVersion) != protocol->currentVersion()) {
        protocol->setProtocolVersion(int(maxVersion));
    }
}

// First half of a removal: the vehicle leaves both lists and the flags drop, but the object stays
// alive and _activeVehicle may still point to it. Users of the active vehicle thus get time to let
// go before the pointer changes in phase 2.
void MultiVehicleManager::_deleteVehiclePhase1(Vehicle* vehicle)
{
    qCDebug(MultiVehicleManagerLog) << "_deleteVehiclePhase1" << vehicle;

    // A removed vehicle hears nothing more: in the 20 ms before it goes it would otherwise take up
    // links of a new vehicle with its id, and hold them after it is deleted.
    if (MAVLinkProtocol* const protocol = _services.protocol()) {
        disconnect(protocol, nullptr, vehicle, nullptr);
    }

    const int index = int(_vehicles->objectList().indexOf(vehicle));
    if (index >= 0) {
        _vehicles->removeAt(index);
        disconnect(vehicle->parameterManager(), &ParameterManager::parametersReadyChanged, this,
            &MultiVehicleManager::_vehicleParametersReadyChanged);
    } else {
        qCWarning(MultiVehicleManagerLog) << "Vehicle not found in map!";
    }

    // One match is enough, since selectVehicle() does not add an id twice.
    for (int i = 0; i < _selectedVehicles->count(); i++) {
        if (_selectedVehicles->objectAt<Vehicle*>(i)->id() == vehicle->id()) {
            _selectedVehicles->removeAt(i);
            break;
        }
    }

    // The flags drop even when the removed vehicle was not the active one; phase 2 raises them
    // again for the vehicle that is active then.
    _setActiveVehicleAvailable(false);
    _setParameterReadyVehicleAvailable(false);

    emit vehicleRemoved(vehicle);
    emit liveVehicleRemoved();

    // With this as the context object, the call is dropped if the manager is destroyed before the
    // timer fires.
    QTimer::singleShot(switchPhaseMsecs, this, [this, vehicle] { _deleteVehiclePhase2(vehicle); });
}

void MultiVehicleManager::_deleteVehiclePhase2(Vehicle* vehicle)
{
    qCDebug(MultiVehicleManagerLog) << "_deleteVehiclePhase2" << vehicle;

    // The first vehicle left in the list becomes the active one, or none if the list is empty. In
    // that case _updateAvailability() leaves both flags down.
    Vehicle* const newActive = _vehicles->count() > 0 ? _vehicles->objectAt<Vehicle*>(0) : nullptr;
    if (newActive != _activeVehicle) {
        _activeVehicle = newActive;
        emit activeVehicleChanged(newActive);
    }
    _updateAvailability();
    // Deletion comes last, and deferred, so that receivers of activeVehicleChanged can still
    // disconnect from the old vehicle.
    vehicle->deleteLater();
}

// The change is not complete on return: _activeVehicle keeps its old value until the timer fires.
// Null is a valid argument and leaves no vehicle active.
void MultiVehicleManager::setActiveVehicle(Vehicle* vehicle)
{
    qCDebug(MultiVehicleManagerLog) << "setActiveVehicle" << vehicle;
    if (vehicle == _activeVehicle) {
        return;
    }
    if (_activeVehicle) {
        _setActiveVehicleAvailable(false);
        _setParameterReadyVehicleAvailable(false);
    }
    // A vehicle deleted within these 20 ms is not touched: its removal chose the active vehicle.
    const QPointer<Vehicle> guard(vehicle);
    QTimer::singleShot(switchPhaseMsecs, this, [this, guard, vehicle] {
        // The guard is null both for a deleted vehicle and for a request to have none, so the raw
        // pointer is captured as well to tell the two apart. It is only tested here, not
        // dereferenced.
        if (vehicle && !guard) {
            return;
        }
        _setActiveVehiclePhase2(vehicle);
    });
}

void MultiVehicleManager::_setActiveVehiclePhase2(Vehicle* vehicle)
{
    // The guard in setActiveVehicle() does not cover this case: between the two phases of a
    // removal the object still exists but is no longer in the list.
    if (vehicle && !_vehicles->objectList().contains(vehicle)) {
        // Removed while the change was pending; its removal chooses the active vehicle.
        return;
    }
    if (vehicle != _activeVehicle) {
        _activeVehicle = vehicle;
        emit activeVehicleChanged(vehicle);
    }
    _updateAvailability();
}

// Only raises the flags; lowering them is left to the first phases. It must run after
// _activeVehicle has its new value, because it reads that vehicle's parameter state.
void MultiVehicleManager::_updateAvailability()
{
    if (_activeVehicle) {
        _setActiveVehicleAvailable(true);
        if (_activeVehicle->parameterManager()->parametersReady()) {
            _setParameterReadyVehicleAvailable(true);
        }
    }
}

// The signal carries just a bool, so sender() tells whose parameters changed. Vehicles other than
// the active one are ignored here; their state is read when they become active.
void MultiVehicleManager::_vehicleParametersReadyChanged(bool parametersReady)
{
    auto* const parameterManager = qobject_cast<ParameterManager*>(sender());
    if (!parameterManager || !_activeVehicle || parameterManager != _activeVehicle->parameterManager()) {
        return;
    }
    _setParameterReadyVehicleAvailable(parametersReady);
}

// Signals only a real change, so overlapping removals and switches can lower the flag repeatedly
// without extra notifications.
void MultiVehicleManager::_setActiveVehicleAvailable(bool available)
{
    if (available != _activeVehicleAvailable) {
        _activeVehicleAvailable = available;
        emit activeVehicleAvailableChanged(available);
    }
}

void MultiVehicleManager::_setParameterReadyVehicleAvailable(bool available)
{
    if (available != _parameterReadyVehicleAvailable) {
        _parameterReadyVehicleAvailable = available;
        emit parameterReadyVehicleAvailableChanged(available);
    }
}

// The choice is stored under the key that init() reads, so it survives a restart.
void MultiVehicleManager::setGcsHeartBeatEnabled(bool gcsHeartBeatEnabled)
{
    if (gcsHeartBeatEnabled == _gcsHeartbeatEnabled) {
        return;
    }
    _gcsHeartbeatEnabled = gcsHeartBeatEnabled;
    emit gcsHeartBeatEnabledChanged(gcsHeartBeatEnabled);
    QSettings().setValue(QLatin1String(gcsHeartbeatEnabledKey), gcsHeartBeatEnabled);
    if (gcsHeartBeatEnabled) {
        _gcsHeartbeatTimer.start(gcsHeartbeatRateMsecs);
    } else {
        _gcsHeartbeatTimer.stop();
    }
}

// Packs the message anew for each link, because it is built for that link's own channel. Links
// that are disconnected, high-latency, or without a configuration or channel are skipped; the
// configuration is tested for null before it is asked about latency.
void MultiVehicleManager::_sendGCSHeartbeat()
{
    LinkManager* const linkManager = _services.linkManager();
    MAVLinkProtocol* const protocol = _services.protocol();
    if (!linkManager || !protocol) {
        return;
    }
    // A copy: a write may end in a link's removal.
    const QList<SharedLinkInterfacePtr> links = linkManager->links();
    for (const SharedLinkInterfacePtr& link : links) {
        const SharedLinkConfigurationPtr config = link->linkConfiguration();
        if (!link->isConnected() || !config || config->isHighLatency() || !link->mavlinkChannelIsSet()) {
            continue;
        }
        mavlink_message_t message {};
        mavlink_pack_heartbeat(uint8_t(protocol->systemId()), MAVLinkProtocol::componentId(), link->mavlinkChannel(),
            &message, mavTypeGcs, autopilotInvalid, gcsBaseMode, 0, mavStateActive, mavlinkVersion);
        // Sized for the longest possible frame; only the length returned by the conversion is
        // sent.
        uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
        const uint16_t length = mavlink_frame_to_bytes(buffer, &message);
        link->sendBytes(buffer, length);
    }
}

// Searches the connected vehicles only, so the offline editing vehicle is not found. Returns null
// for an unknown id, also for a vehicle whose removal has begun.
Vehicle* MultiVehicleManager::getVehicleById(int vehicleId) const
{
    for (int i = 0; i < _vehicles->count(); i++) {
        Vehicle* const vehicle = _vehicles->objectAt<Vehicle*>(i);
        if (vehicle->id() == vehicleId) {
            return vehicle;
        }
    }
    return nullptr;
}

// Selecting an id twice or an unknown id does nothing. The selection refers to the same objects as
// the vehicle list, which is why a removal has to take the vehicle out of both.
void MultiVehicleManager::selectVehicle(int vehicleId)
{
    for (int i = 0; i < _selectedVehicles->count(); i++) {
        if (_selectedVehicles->objectAt<Vehicle*>(i)->id() == vehicleId) {
            return;
        }
    }
    if (Vehicle* const vehicle = getVehicleById(vehicleId)) {
        _selectedVehicles->append(vehicle);
    }
}

void MultiVehicleManager::deselectVehicle(int vehicleId)
{
    for (int i = 0; i < _selectedVehicles->count(); i++) {
        if (_selectedVehicles->objectAt<Vehicle*>(i)->id() == vehicleId) {
            // Returning at once matters: the removal shifts the later entries, and the loop index
            // would no longer fit them.
            _selectedVehicles->removeAt(i);
            return;
        }
    }
}

void MultiVehicleManager::deselectAllVehicles()
{
    _selectedVehicles->clear();
}
