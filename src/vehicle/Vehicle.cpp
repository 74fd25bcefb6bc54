/*
 * Builds a vehicle from its parts and joins them to the firmware plugin, the settings and the
 * manager. One constructor makes a live vehicle on a link, the other the offline-editing vehicle
 * that follows the settings; both go through _commonSetUp. Incoming messages are handed to the
 * dispatch, commands go through the command queue and outgoing messages through transmitOnLink,
 * where the plugin may adjust them. Whatever depends on the firmware is asked of the plugin, which
 * can be replaced when the firmware type changes. The destructor takes the parts down in a fixed
 * order, because some use others to the end.
 */
#include "Vehicle.h"
#include "VehicleJoystickLink.h"

#include "AppSettings.h"
#include "AudioOutput.h"
#include "AutoPilotPlugin.h"
#include "Autotune.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FirmwarePluginInstanceData.h"
#include "FirmwarePluginManager.h"
#include "GimbalController.h"
#include "GimbalVehicleAdapter.h"
#include "HealthAndArmingCheckReport.h"
#include "InitialConnectStateMachine.h"
#include "KVXAppServices.h"
#include "KVXCameraManager.h"
#include "KVXCorePlugin.h"
#include "KVXLoggingCategory.h"
#include "LinkInterface.h"
#include "MAVLinkLogManager.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIDManager.h"
#include "SettingsManager.h"
#include "TrajectoryPoints.h"
#include "VehicleCommandQueue.h"
#include "VehicleCommandRequest.h"
#include "VehicleFirmwarePluginInterface.h"
#include "VehicleLinkManager.h"
#include "VehicleMessageDispatch.h"
#include "VehicleMessageRequests.h"
#include "VehicleMetadataServices.h"
#include "VehicleObjectAvoidance.h"
#include "VehicleParameterInterface.h"
#include "VehicleServiceMessages.h"
#include "VehicleSetHomeByTerrain.h"
#include "VehicleTelemetryHandlers.h"
#include "VehicleTerrainAltitude.h"
#include "VideoSettings.h"
#include "mavlink_enums.h"
#include "mavlink_wire.h"
#include "msgs/command_ack.h"
#include "msgs/set_mode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <cmath>

KVX_LOGGING_CATEGORY(VehicleLog, "VehicleLog")

namespace {

const QString guidedModeNotSupported = QCoreApplication::translate("Vehicle", "Guided mode not supported by Vehicle.");

constexpr uint8_t baseModeCustomModeEnabled = 1; // MAV_MODE_FLAG_CUSTOM_MODE_ENABLED
constexpr int commandDoSetMode = 176; // MAV_CMD_DO_SET_MODE
constexpr int commandComponentArmDisarm = 400; // MAV_CMD_COMPONENT_ARM_DISARM
constexpr int mavTypeGeneric = 0; // MAV_TYPE_GENERIC

// Null when there are no settings; the constructors then leave the default speeds as they are.
AppSettings* appSettings(const GroundStationServices& services)
{
    SettingsManager* const settings = services.settings();
    return settings ? settings->appSettings() : nullptr;
}

} // namespace

QVariantList Vehicle::staticCameraList() const
{
    return _cameraManager ? KVXCameraManager::cameraMetaDataList() : QVariantList();
}

QString Vehicle::guidedModeNotSupportedText()
{
    return guidedModeNotSupported;
}

// The live vehicle. The order counts: _commonSetUp makes the link manager that takes the link and
// looks up the firmware plugin that makes the autopilot plugin, the services come before the
// cameras, and the initial connect sequence starts last, when every part is in place.
Vehicle::Vehicle(const GroundStationServices& services, LinkInterface* link, int vehicleId, int defaultComponentId,
    int firmwareType, int vehicleType, QObject* parent)
    : VehicleFactGroup(parent)
    , _services(services)
    , _id(vehicleId)
    , _defaultComponentId(defaultComponentId)
    , _firmwareType(firmwareType)
    , _vehicleType(vehicleType)
    , _trajectoryPoints(new TrajectoryPoints(this, this))
{
    if (AppSettings* const settings = appSettings(_services)) {
        _defaultCruiseSpeed = settings->offlineEditingCruiseSpeed()->rawValue().toDouble();
        _defaultHoverSpeed = settings->offlineEditingHoverSpeed()->rawValue().toDouble();
    }

    if (MultiVehicleManager* const manager = _multiVehicleManager()) {
        connect(manager, &MultiVehicleManager::activeVehicleChanged, this, &Vehicle::_activeVehicleChanged);
    }
    if (MAVLinkProtocol* const protocol = _services.protocol()) {
        connect(protocol, &MAVLinkProtocol::messageReceived, this, &Vehicle::_mavlinkMessageReceived);
    }
    _commonSetUp();
    _vehicleLinkManager->_addLink(link);
    _applySubmarineVideoDefault();

    _autopilotPlugin = _firmwarePlugin->createAutoPilotPlugin(this);
    if (_autopilotPlugin) {
        _autopilotPlugin->setParent(this);
        // The plug-in's components find their trigger parameters here; the plug-in dies first.
        _autopilotPlugin->setParameterLookup([this](const QString& name) -> Fact* {
            ParameterManager* const parameters = parameterManager();
            // Existence is checked first, so an unknown name, or a call without a parameter
            // manager, gives null.
            return parameters && parameters->parameterExists(-1, name) ? parameters->getParameter(-1, name) : nullptr;
        });
        // The main window's rule for leaving the Fly view: this vehicle armed, or another one there
        // (armed or about to be flown).
        _autopilotPlugin->setInFlightUseLookup([this] {
            const MultiVehicleManager* const manager = _multiVehicleManager();
            const QmlObjectListModel* const vehicles = manager ? manager->vehicles() : nullptr;
            if (_armed) {
                return true;
            }
            // Two disarmed vehicles each see the other and both get true; a single disarmed
            // vehicle gets false. Without a manager only the vehicle's own armed state counts.
            for (int i = 0; vehicles && i < vehicles->count(); i++) {
                const Vehicle* const other = vehicles->objectAt<Vehicle*>(i);
                if (other && other != this) {
                    return true;
                }
            }
            return false;
        });
        _autopilotPlugin->setSetupAskedLookup([this](const QStringList& openComponents) {
            MultiVehicleManager* const manager = _multiVehicleManager();
            // Vehicle 1 with firmware type 12 and the components A and B open gives "1/12/A", a
            // line break and "B". Another set of open components is another key and so counts as
            // not asked before. Without a manager the answer is false.
            return manager
                && manager->noteSetupRequest(
                    QStringLiteral("%1/%2/%3").arg(_id).arg(_firmwareType).arg(openComponents.join(QLatin1Char('\n'))));
        });
    }
    _firmwarePlugin->prepareVehicle(this);
    // Runs after prepareVehicle and covers the vehicle's own facts, whose metadata the plugin may
    // fit to the vehicle type.
    for (const QString& factName : factNames()) {
        _firmwarePlugin->adjustVehicleFactMetaData(_vehicleType, getFact(factName)->metaData());
    }
    _addRegisteredServices();
    // After the services: the cameras find the live video among them.
    _cameraManager = _firmwarePlugin->createCameraManager(this);
    if (_cameraManager) {
        _cameraManager->setParent(this);
    }
    emit cameraManagerChanged();
    _startCsvLogTimer();
    // Under the boot test a generic vehicle (MAV_TYPE_GENERIC) is only seen, never brought up: it
    // gets no requests and shows no load progress.
    const bool bootTestGeneric = KVXAppServices::testMode() && _vehicleType == mavTypeGeneric;
    if (InitialConnectStateMachine::autoStart() && !bootTestGeneric) {
        _initialConnectStateMachine->start();
    }
}

// The offline-editing vehicle. It has no link to learn from, so its capabilities and protocol
// version are set as known from the start. A firmwareType of -1 means that both types come from
// the settings and follow them; any other value keeps the types given here.
Vehicle::Vehicle(const GroundStationServices& services, int firmwareType, int vehicleType, QObject* parent)
    : VehicleFactGroup(parent)
    , _services(services)
    , _offlineEditingVehicle(true)
    , _firmwareType(firmwareType)
    , _vehicleType(vehicleType)
    , _capabilitiesKnown(true)
    , _capabilityBits(capabilityMissionFence | capabilityMissionRally)
    , _requestedProtocolVersion(200)
    , _trajectoryPoints(new TrajectoryPoints(this, this))
    , _maxProtocolVersionKnown(true)
    // Plans edited offline may hold a geofence and rally points, which need MAVLink 2.
    , _maxProtocolVersion(200)
{
    AppSettings* const settings = appSettings(_services);
    if (settings) {
        _defaultCruiseSpeed = settings->offlineEditingCruiseSpeed()->rawValue().toDouble();
        _defaultHoverSpeed = settings->offlineEditingHoverSpeed()->rawValue().toDouble();
    }

    if (firmwareType == -1 && settings) {
        connect(settings->offlineEditingFirmwareClass(), &Fact::rawValueChanged, this,
            &Vehicle::_offlineFirmwareTypeSettingChanged);
        connect(settings->offlineEditingVehicleClass(), &Fact::rawValueChanged, this,
            &Vehicle::_offlineVehicleTypeSettingChanged);
        // This looks up a plugin with the vehicle type passed in, as the type from the settings is
        // read only on the next line. _commonSetUp looks it up again with both types in place.
        _offlineFirmwareTypeSettingChanged(settings->offlineEditingFirmwareClass()->rawValue());
        _vehicleType = settings->offlineEditingVehicleClass()->rawValue().toInt();
        emit vehicleTypeChanged();
    }

    _commonSetUp();

    if (settings) {
        connect(settings->offlineEditingCruiseSpeed(), &Fact::rawValueChanged, this,
            &Vehicle::_offlineCruiseSpeedSettingChanged);
        connect(settings->offlineEditingHoverSpeed(), &Fact::rawValueChanged, this,
            &Vehicle::_offlineHoverSpeedSettingChanged);
    }
    // Needed for the terrain capability and the signals, also when the types were passed in and
    // the slot has not run yet. If the lookup finds the plugin already in use, the slot does not
    // prepare it, so prepareVehicle is called separately below.
    _offlineFirmwareTypeSettingChanged(_firmwareType);
    _firmwarePlugin->prepareVehicle(this);
    _addRegisteredServices();
}

// Deletes by hand the parts that need others while they end; the remaining children go later with
// the QObject base. Pointers are cleared after deletion so that code running further down finds
// null instead of a deleted object.
Vehicle::~Vehicle()
{
    qCDebug(VehicleLog) << "~Vehicle" << this;
    // The services of the areas above go first: they may use every part of the vehicle to the end.
    while (!_vehicleServices.empty()) {
        // Taken from the back, so a service goes before those that were added ahead of it.
        delete _vehicleServices.back().second.data();
        _vehicleServices.pop_back();
    }
    // The gimbals next: their fact groups leave the vehicle's groups with them.
    delete _gimbalController;
    _gimbalController = nullptr;
    // The cameras next: their timers and command results must not outlive the vehicle's parts.
    delete _cameraManager;
    _cameraManager = nullptr;
    // Pending commands end (cancelled) while everything their handlers may touch is still here.
    if (_commandQueue) {
        _commandQueue->cancelAll();
    }
    // Its lookups call back into this vehicle and its parameter manager, so it has to go while
    // both still exist.
    delete _autopilotPlugin;
    _autopilotPlugin = nullptr;
    // What is deleted after this (the children) finds the plugin's base behaviour without a vehicle.
    _firmwarePluginSide.reset();
}

// The part of the set-up both constructors share. The firmware plugin is looked up first because
// steps below ask it, for example for its fact groups. Each part gets the vehicle while it is
// still being built, so a part may use only what was made above it.
void Vehicle::_commonSetUp()
{
    _lookUpFirmwarePlugin();
    // NaN marks the height as not known yet; 0 would read as standing on the ground.
    altitudeAboveTerr()->setRawValue(std::nan(""));

    _cameraTriggerPoints = new QmlObjectListModel(this);
    _vehicleLinkManager = new VehicleLinkManager(this);
    _commandQueue = new VehicleCommandQueue(this);
    _messageRequests = new VehicleMessageRequests(this);
    _messageDispatch = new VehicleMessageDispatch(*this);
    // Before the parameter manager: an offline-editing set takes its metadata at construction.
    _metadataServices = new VehicleMetadataServices(*this);
    _parameterManager = new ParameterManager(std::make_unique<VehicleParameterInterface>(*this), this);
    _setUpInitialConnect();
    _setUpTelemetryServices();
    _gimbalController = new GimbalController(std::make_unique<GimbalVehicleAdapter>(*this), this);
    // Which modes are offered can depend on the advanced user interface.
    if (KVXCorePlugin* const corePlugin = KVXCorePlugin::instance()) {
        connect(corePlugin, &KVXCorePlugin::showAdvancedUIChanged, this, &Vehicle::flightModesChanged);
    }
    _healthAndArmingCheckReport = new HealthAndArmingCheckReport(this);
    _setUpImageTransfer();
    _telemetryHandlers = new VehicleTelemetryHandlers(*this);
    new VehicleTerrainAltitude(*this); // child, found by its class
    _setHomeByTerrain = new VehicleSetHomeByTerrain(*this);
    _serviceMessages = new VehicleServiceMessages(*this);

    // The map may be null, for a plugin without fact groups of its own. Its keys become the names
    // of the groups.
    if (QMap<QString, FactGroup*>* const groups = _firmwarePlugin->firmwareFactGroups()) {
        for (auto it = groups->cbegin(); it != groups->cend(); ++it) {
            _addFactGroup(it.value(), it.key());
        }
    }
    flightDistance()->setRawValue(0);
    flightTime()->setRawValue(0);
    _applySubmarineVideoDefault();
    _setUpStateBookkeeping();
    _setUpOperations();
}

// Adds a group that someone else owns and may delete before the vehicle ends, as happens with the
// gimbals' groups. A name already in use is refused and the existing group stays.
void Vehicle::addServiceFactGroup(FactGroup* group, const QString& name)
{
    if (_nameToFactGroupMap.contains(name)) {
        qCWarning(VehicleLog) << "A fact group of that name exists already:" << name;
        return;
    }
    _addFactGroup(group, name);
    // Without this the map would keep a pointer to a deleted group. The handler uses just the
    // name, since the group's own part is already destroyed when the signal comes.
    connect(group, &QObject::destroyed, this, [this, name] {
        _nameToFactGroupMap.remove(name);
        emit factGroupNamesChanged();
    });
}

// Finds the plugin for the current firmware and vehicle type and moves the vehicle's connections
// over to it. It does not call prepareVehicle: that is left to the caller, because during
// construction the vehicle is not ready for it yet.
void Vehicle::_lookUpFirmwarePlugin()
{
    FirmwarePlugin* const plugin = FirmwarePluginManager::instance()->pluginForVehicle(_firmwareType, _vehicleType);
    if (plugin == _firmwarePlugin) {
        return;
    }
    // Only the two connections made here are cut, through their handles. On the first lookup the
    // handles are empty and this does nothing.
    disconnect(_toolIndicatorsConnection);
    disconnect(_modeIndicatorsConnection);
    if (!_firmwarePluginSide) {
        _firmwarePluginSide = std::make_unique<VehicleFirmwarePluginInterface>(*this);
    }
    // Read before the pointer changes. The first lookup sends no flightModesChanged, as no earlier
    // offer of modes has been replaced.
    const bool replaced = _firmwarePlugin != nullptr;
    _firmwarePlugin = plugin;
    _firmwarePluginSide->attachTo(plugin);
    _toolIndicatorsConnection
        = connect(_firmwarePlugin, &FirmwarePlugin::toolIndicatorsChanged, this, &Vehicle::toolIndicatorsChanged);
    _modeIndicatorsConnection
        = connect(_firmwarePlugin, &FirmwarePlugin::modeIndicatorsChanged, this, &Vehicle::modeIndicatorsChanged);
    if (replaced) {
        emit flightModesChanged();
    }
}

void Vehicle::_applySubmarineVideoDefault()
{
    if (vehicleClass() != KVXMAVLink::VehicleClassSub) {
        return;
    }
    SettingsManager* const settings = _services.settings();
    VideoSettings* const video = settings ? settings->videoSettings() : nullptr;
    // Only a disabled video source is changed, so a source the operator has chosen stays, and a
    // second call finds nothing to do.
    if (video && video->videoSource()->rawValue().toString() == VideoSettings::disabledVideoSource) {
        video->videoSource()->setRawValue(VideoSettings::udp264VideoSource);
        video->lowLatencyMode()->setRawValue(true);
    }
}

QString Vehicle::firmwareTypeString() const
{
    return KVXMAVLink::firmwareClassToString(KVXMAVLink::firmwareClassForAutopilot(_firmwareType));
}

QString Vehicle::vehicleTypeString() const
{
    return KVXMAVLink::mavTypeDescription(_vehicleType);
}

void Vehicle::setFirmwareVersion(int majorVersion, int minorVersion, int patchVersion, int versionType)
{
    _firmwareMajorVersion = majorVersion;
    _firmwareMinorVersion = minorVersion;
    _firmwarePatchVersion = patchVersion;
    _firmwareVersionType = versionType;
    // One signal after all four numbers are set, so a receiver never reads a mix of old and new
    // version.
    emit firmwareVersionChanged();
}

int Vehicle::versionCompare(const QString& compare) const
{
    // The plugin's interface takes a non-const Vehicle, hence the cast here and in the other const
    // methods that ask the plugin.
    return _firmwarePlugin->versionCompare(const_cast<Vehicle*>(this), compare);
}

int Vehicle::versionCompare(int major, int minor, int patch) const
{
    return _firmwarePlugin->versionCompare(const_cast<Vehicle*>(this), major, minor, patch);
}

// Takes ownership of data and deletes what was held before; null just drops the old data. The
// check for the same pointer is essential: without it the object would be deleted and then kept.
void Vehicle::adoptFirmwarePluginData(FirmwarePluginInstanceData* data)
{
    if (data == _firmwarePluginInstanceData) {
        return;
    }
    delete _firmwarePluginInstanceData;
    _firmwarePluginInstanceData = data;
    if (_firmwarePluginInstanceData) {
        _firmwarePluginInstanceData->setParent(this);
        // The modes the vehicle itself reports (its standard modes) replace the plugin's offer.
        connect(_firmwarePluginInstanceData, &FirmwarePluginInstanceData::availableFlightModesChanged, this,
            &Vehicle::flightModesChanged);
    }
}

void Vehicle::setBaseAndCustomMode(uint8_t baseMode, uint32_t customMode)
{
    if (baseMode == _baseMode && customMode == _customMode) {
        return;
    }
    // flightMode() works from the two fields, so the old name must be read before they are
    // overwritten. The signal depends on the name: two different number pairs that the plugin
    // gives the same name cause none.
    const QString previous = flightMode();
    _baseMode = baseMode;
    _customMode = customMode;
    const QString current = flightMode();
    if (current != previous) {
        emit flightModeChanged(current);
    }
}

QString Vehicle::flightMode() const
{
    return _firmwarePlugin->flightMode(const_cast<Vehicle*>(this), _baseMode, _customMode);
}

// Asks the vehicle to change its mode and records nothing: flightMode() keeps its value until
// setBaseAndCustomMode takes in other numbers. The plugin translates the name, and a name it can't
// translate ends here with a warning.
void Vehicle::setFlightMode(const QString& flightMode)
{
    uint8_t baseMode = 0;
    uint32_t customMode = 0;
    if (!_firmwarePlugin->setFlightMode(this, flightMode, &baseMode, &customMode)) {
        qCWarning(VehicleLog) << "FirmwarePlugin::setFlightMode failed, flightMode:" << flightMode;
        return;
    }
    const SharedLinkInterfacePtr link = _primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "setFlightMode: primary link gone!";
        return;
    }
    if (_firmwarePlugin->useSetModeCommand()) {
        sendCommandLong(
            _defaultComponentId, commandDoSetMode, true, float(baseModeCustomModeEnabled), float(customMode));
        return;
    }
    // Only the custom-mode bit is cleared before the plugin's bits are added; the others stay as
    // last recorded, among them the armed flag (128), so a mode change does not also ask for
    // disarming. With _baseMode 209 and baseMode 1 this gives 208 | 1 = 209.
    const uint8_t newBaseMode = uint8_t((_baseMode & ~baseModeCustomModeEnabled) | baseMode);
    mavlink_message_t message {};
    mavlink_pack_set_mode(uint8_t(_services.systemId()), MAVLinkProtocol::componentId(), link->mavlinkChannel(),
        &message, uint8_t(_id), newBaseMode, customMode);
    transmitOnLink(link.get(), message);
}

QStringList Vehicle::flightModes() const
{
    return _firmwarePlugin->flightModes(const_cast<Vehicle*>(this));
}

void Vehicle::setArmedState(bool armed)
{
    _applyArmedState(armed);
}

void Vehicle::setFlying(bool flying)
{
    if (flying != _flying) {
        _flying = flying;
        emit flyingChanged(_flying);
    }
}

// Sends the request only. The recorded state is left alone here, so a refused command does not
// show the vehicle as armed; setArmedState is the way to record it.
void Vehicle::setArmed(bool armed, bool showError)
{
    sendCommandLong(_defaultComponentId, commandComponentArmDisarm, showError, armed ? 1.0f : 0.0f);
}

QVariantList Vehicle::toolIndicators() const
{
    return _firmwarePlugin ? _firmwarePlugin->toolIndicators(const_cast<Vehicle*>(this)) : QVariantList();
}

QVariantList Vehicle::modeIndicators() const
{
    return _firmwarePlugin ? _firmwarePlugin->modeIndicators(const_cast<Vehicle*>(this)) : QVariantList();
}

void Vehicle::setCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate != _coordinate) {
        const double previousLongitude = _coordinate.longitude();
        _coordinate = coordinate;
        emit coordinateChanged(_coordinate);
        const double longitude = _coordinate.longitude();
        // NaN differs from itself, so without the second test a move between two coordinates
        // without a longitude would signal a change. If only the latitude changes,
        // longitudeChanged stays silent.
        if (longitude != previousLongitude && !(std::isnan(longitude) && std::isnan(previousLongitude))) {
            emit longitudeChanged(longitude);
        }
    }
}

void Vehicle::setHomePosition(const QGeoCoordinate& homePosition)
{
    if (homePosition != _homePosition) {
        _homePosition = homePosition;
        emit homePositionChanged(_homePosition);
    }
}

void Vehicle::applyCapabilityBits(uint64_t capabilityBits)
{
    // Both fields are set before the first signal, so a receiver of either one sees the new bits.
    // The signals are sent on every call, also when the bits are the same. The protocol version is
    // worked out last, from the stored bits.
    _capabilityBits = capabilityBits;
    _capabilitiesKnown = true;
    emit capabilitiesKnownChanged(true);
    emit capabilityBitsChanged(_capabilityBits);
    qCDebug(VehicleLog) << "Capability bits" << Qt::hex << _capabilityBits << "MAVLink 2"
                        << bool(_capabilityBits & MAV_PROTOCOL_CAPABILITY_MAVLINK2) << "COMMAND_INT"
                        << bool(_capabilityBits & MAV_PROTOCOL_CAPABILITY_COMMAND_INT) << "mission fence"
                        << bool(_capabilityBits & capabilityMissionFence) << "mission rally"
                        << bool(_capabilityBits & capabilityMissionRally) << "terrain"
                        << bool(_capabilityBits & capabilityTerrain);
    _updateProtocolVersion();
}

void Vehicle::setRequestedProtocolVersion(unsigned version)
{
    // Stored before the signal, which goes out on each call even if the version is the same.
    _requestedProtocolVersion = version;
    emit requestProtocolVersion(version);
}

MultiVehicleManager* Vehicle::_multiVehicleManager() const
{
    // The manager is found through the QObject parent. A vehicle with another parent, or none,
    // gets null, so callers have to check.
    return qobject_cast<MultiVehicleManager*>(parent());
}

void Vehicle::_addRegisteredServices()
{
    if (const MultiVehicleManager* const manager = _multiVehicleManager()) {
        // The hook is copied before the factories run, so a service can already rely on it while
        // it is being made.
        _actuatorsHook = manager->actuatorsHook();
        for (const auto& [key, factory] : manager->vehicleServiceFactories()) {
            addService(key, factory);
        }
    }
}

QObject* Vehicle::service(const QByteArray& key) const
{
    for (const auto& [serviceKey, service] : _vehicleServices) {
        if (serviceKey == key) {
            return service.data();
        }
    }
    return nullptr;
}

// Makes the service for key and takes it as a child. If the key already has one, that one is
// returned and the factory is not run.
QObject* Vehicle::addService(const QByteArray& key, const VehicleServiceFactory& factory)
{
    if (QObject* const existing = service(key)) {
        return existing;
    }
    // An empty factory, or one that returns null because it has nothing for this vehicle, leaves
    // no entry. A later call with the same key tries again.
    QObject* const made = factory ? factory(*this) : nullptr;
    if (made) {
        made->setParent(this);
        _vehicleServices.emplace_back(key, made);
        if (key == MAVLinkLogManager::staticMetaObject.className()) {
            emit mavlinkLogManagerChanged();
        }
    }
    return made;
}

QString Vehicle::speechPrefix() const
{
    const MultiVehicleManager* const manager = _multiVehicleManager();
    // The number is spoken only when there is more than one vehicle to tell apart: vehicle 2 of
    // two gives "Vehicle 2 ", with the space that separates it from the text.
    if (manager && manager->vehicleCount() > 1) {
        return tr("Vehicle %1 ").arg(_id);
    }
    return QString();
}

void Vehicle::say(const QString& text)
{
    if (AudioOutput* const audio = AudioOutput::instance()) {
        audio->say(text.toLower());
    }
}

void Vehicle::_activeVehicleChanged(Vehicle* vehicle)
{
    // The flag is set before the joystick is bound, so code reached through the binding already
    // sees this vehicle as the active one.
    _isActiveVehicle = vehicle == this;
    if (_isActiveVehicle) {
        if (VehicleJoystickLink* const joystick = VehicleJoystickLink::of(service(VehicleJoystickLink::serviceKey))) {
            joystick->bindActiveJoystick();
        }
    }
}

void Vehicle::_offlineFirmwareTypeSettingChanged(const QVariant& value)
{
    _firmwareType = value.toInt();
    FirmwarePlugin* const previous = _firmwarePlugin;
    _lookUpFirmwarePlugin();
    // A new plugin needs its own per-vehicle data: the old plugin's would be read as the wrong kind.
    if (previous && _firmwarePlugin != previous) {
        // Skipped on the first lookup, when previous is null: that happens within the constructor,
        // which calls prepareVehicle itself once the parts exist.
        _firmwarePlugin->prepareVehicle(this);
    }
    // Offline there is no vehicle to report its capabilities, so terrain support follows from the
    // firmware type. Only this bit changes; fence and rally stay set.
    if (_firmwareType == ardupilotAutopilot) {
        _capabilityBits |= capabilityTerrain;
    } else {
        _capabilityBits &= ~capabilityTerrain;
    }
    emit firmwareTypeChanged();
    emit capabilityBitsChanged(_capabilityBits);
}

void Vehicle::_offlineVehicleTypeSettingChanged(const QVariant& value)
{
    _vehicleType = value.toInt();
    emit vehicleTypeChanged();
}

void Vehicle::_offlineCruiseSpeedSettingChanged(const QVariant& value)
{
    _defaultCruiseSpeed = value.toDouble();
    emit defaultCruiseSpeedChanged(_defaultCruiseSpeed);
}

void Vehicle::_offlineHoverSpeedSettingChanged(const QVariant& value)
{
    _defaultHoverSpeed = value.toDouble();
    emit defaultHoverSpeedChanged(_defaultHoverSpeed);
}

void Vehicle::_mavlinkMessageReceived(LinkInterface* link, mavlink_message_t message)
{
    _messageDispatch->dispatch(link, message);
}

SharedLinkInterfacePtr Vehicle::_primaryLink() const
{
    // Empty before the link manager has been made; callers test the pointer they get.
    return _vehicleLinkManager ? _vehicleLinkManager->primaryLink() : SharedLinkInterfacePtr();
}

// The message is passed by value, so the plugin can change it for this link without touching the
// caller's copy. True means that the bytes were handed to the link, not that the vehicle received
// them.
bool Vehicle::transmitOnLink(LinkInterface* link, mavlink_message_t message)
{
    if (!link || !link->isConnected()) {
        qCDebug(VehicleLog) << "transmitOnLink: link not connected";
        return false;
    }
    // Must come before the message is turned into bytes, or the plugin's changes would not be
    // sent.
    _firmwarePlugin->adjustOutgoingMessage(this, link, &message);
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_frame_to_bytes(buffer, &message);
    link->sendBytes(buffer, length);
    _messagesSent++;
    // Also called from the joystick thread: the signal is raised on the vehicle's own thread.
    if (QThread::currentThread() == thread()) {
        emit messagesSentChanged();
    } else {
        QMetaObject::invokeMethod(this, &Vehicle::messagesSentChanged, Qt::QueuedConnection);
    }
    return true;
}

void Vehicle::sendCommandRequest(const VehicleCommandRequest& request)
{
    _commandQueue->enqueueCommand(request);
}

void Vehicle::sendCommandLong(int compId, int command, bool showError, float param1, float param2, float param3,
    float param4, float param5, float param6, float param7)
{
    VehicleCommandRequest request;
    request.command = command;
    request.component = compId;
    request.showError = showError;
    request.param1 = param1;
    request.param2 = param2;
    request.param3 = param3;
    request.param4 = param4;
    request.param5 = double(param5);
    request.param6 = double(param6);
    request.param7 = param7;
    _commandQueue->enqueueCommand(std::move(request));
}

void Vehicle::sendCommandInt(int compId, int command, int frame, bool showError, float param1, float param2,
    float param3, float param4, double x, double y, float z)
{
    VehicleCommandRequest request;
    request.command = command;
    request.component = compId;
    request.showError = showError;
    // The positions x and y stay double all the way into the request. As floats they would keep
    // about seven digits, and near 47 degrees the step between two floats is about 0.0000038
    // degrees, some 0.4 m on the ground.
    request.useCommandInt = true;
    request.frame = frame;
    request.param1 = param1;
    request.param2 = param2;
    request.param3 = param3;
    request.param4 = param4;
    request.param5 = x;
    request.param6 = y;
    request.param7 = z;
    _commandQueue->enqueueCommand(std::move(request));
}

void Vehicle::sendCommand(int compId, int command, bool showError, double param1, double param2, double param3,
    double param4, double param5, double param6, double param7)
{
    // The parameters are narrowed to float here, so a position that must be exact belongs in
    // sendCommandInt.
    sendCommandLong(compId, command, showError, float(param1), float(param2), float(param3), float(param4),
        float(param5), float(param6), float(param7));
}

// Sends a command the firmware may not know and runs fallback if it does not. What is known
// beforehand decides: a supported command is sent the normal way, an unsupported one is not sent
// at all, and an unknown one is sent with a handler that learns from the answer.
void Vehicle::sendCommandWithFallback(std::function<void()> fallback, int compId, int command, bool showError,
    float param1, float param2, float param3, float param4, float param5, float param6, float param7)
{
    FirmwarePluginInstanceData* const data = _firmwarePluginInstanceData;
    FirmwarePluginInstanceData::CommandSupportedResult support = FirmwarePluginInstanceData::CommandSupportUnknown;
    // The verdict of commandSupport() comes first; the map of learned answers is read only if it
    // does not say unsupported. Without instance data the support stays unknown.
    if (data && data->commandSupport(command) == FirmwarePluginInstanceData::CommandUnsupported) {
        support = FirmwarePluginInstanceData::CommandUnsupported;
    } else if (data) {
        support = data->commandSupportedMap.value(command, FirmwarePluginInstanceData::CommandSupportUnknown);
    }

    switch (support) {
    case FirmwarePluginInstanceData::CommandSupported:
        sendCommandLong(compId, command, showError, param1, param2, param3, param4, param5, param6, param7);
        return;
    case FirmwarePluginInstanceData::CommandUnsupported:
        // Calling an empty std::function throws, so a caller without a fallback is allowed for
        // here.
        if (fallback) {
            fallback();
        }
        return;
    case FirmwarePluginInstanceData::CommandSupportUnknown:
        break;
    }
    VehicleCommandRequest request;
    request.command = command;
    request.component = compId;
    request.param1 = param1;
    request.param2 = param2;
    request.param3 = param3;
    request.param4 = param4;
    request.param5 = double(param5);
    request.param6 = double(param6);
    request.param7 = param7;
    request.context = this;
    // showError goes to the handler and is not set on the request, because an answer of
    // unsupported should lead to the fallback and not to an error message.
    request.resultHandler = [this, showError, fallback = std::move(fallback)](const VehicleCommandResult& result) {
        _learnCommandSupport(result, showError, fallback);
    };
    sendCommandRequest(request);
}

void Vehicle::_learnCommandSupport(
    const VehicleCommandResult& result, bool showError, const std::function<void()>& fallback)
{
    // Read again here, not captured when the command was sent: adoptFirmwarePluginData may have
    // replaced and deleted the data in the meantime.
    FirmwarePluginInstanceData* const data = _firmwarePluginInstanceData;
    const bool answered = result.failureCode == FailureCodeAckResult;
    if (answered && result.result == MAV_RESULT_ACCEPTED) {
        if (data) {
            data->commandSupportedMap[result.command] = FirmwarePluginInstanceData::CommandSupported;
        }
        return;
    }
    // After this answer the next call for the command goes straight to its fallback without
    // sending. Other failures, such as a denied command or no response, say nothing about support
    // and leave it unknown, so the next call tries the command again.
    if (answered && result.result == MAV_RESULT_UNSUPPORTED) {
        if (data) {
            data->commandSupportedMap[result.command] = FirmwarePluginInstanceData::CommandUnsupported;
        }
        if (fallback) {
            fallback();
        }
        return;
    }
    // A cancelled command stays silent: it ends that way when the vehicle is destroyed, for
    // example, and not because the vehicle refused it. Without a response there is no result code
    // to explain, hence the two different texts.
    if (showError && result.failureCode != FailureCodeCancelled) {
        const QString text = result.failureCode == FailureCodeNoResponse
            ? VehicleCommandQueue::noResponseText(result.command)
            : VehicleCommandQueue::ackErrorText(result.command, result.result);
        if (!text.isEmpty()) {
            KVXAppServices::showAppMessage(text);
        }
    }
}

void Vehicle::_onCommandAck(const mavlink_message_t& message)
{
    mavlink_command_ack_t ack {};
    mavlink_decode_command_ack(&message, &ack);
    const bool accepted = ack.result == MAV_RESULT_ACCEPTED;
    // The state follows the acknowledgement and not the request, so a refused command leaves it
    // unchanged.
    if (ack.command == MAV_CMD_DO_SET_ROI_LOCATION && accepted) {
        _isROIEnabled = true;
        emit isROIEnabledChanged();
    } else if (ack.command == MAV_CMD_DO_SET_ROI_NONE && accepted) {
        _isROIEnabled = false;
        emit isROIEnabledChanged();
    } else if (ack.command == MAV_CMD_PREFLIGHT_STORAGE) {
        emit sensorsParametersResetAck(accepted);
    } else if (ack.command == MAV_CMD_FLASH_BOOTLOADER && accepted) {
        KVXAppServices::showAppMessage(tr("Bootloader flash succeeded"));
    }
    // The queue gets every acknowledgement, including those handled above. It comes last, so a
    // result handler it calls already sees the new ROI state.
    _commandQueue->handleCommandAck(message);
}

void Vehicle::requestMessage(RequestMessageResultHandler resultHandler, void* resultHandlerData, int compId,
    int messageId, float param1, float param2, float param3, float param4, float param5)
{
    _messageRequests->requestMessage(
        resultHandler, resultHandlerData, compId, messageId, param1, param2, param3, param4, param5);
}

void Vehicle::requestDataStream(int streamId, uint16_t rateHz, bool sendMultiple)
{
    _messageRequests->requestDataStream(streamId, rateHz, sendMultiple);
}

void Vehicle::setMessageRateHz(uint8_t compId, uint16_t messageId, int rateHz)
{
    _messageRequests->setMessageRateHz(compId, messageId, rateHz);
}

// Switches the telemetry for a PID tuning page. Modes can follow each other directly: the rate
// configuration undoes the earlier set before it raises the next. The rates change one command at
// a time, so they are usually not in effect yet when this returns.
void Vehicle::setPIDTuningTelemetryMode(PIDTuningTelemetryMode mode)
{
    const bool liveUpdates = mode != ModeDisabled;
    // The vehicle's own facts and the three groups are switched together, on for every tuning mode
    // and off for ModeDisabled, so leaving the tuning undoes all of them.
    setLiveUpdates(liveUpdates);
    for (FactGroup* const group : { setpointFactGroup(), localPositionFactGroup(), localPositionSetpointFactGroup() }) {
        group->setLiveUpdates(liveUpdates);
    }
    if (mode == ModeAltitudeAndAirspeed) {
        rezeroAltitudeTuning();
    }
    StreamRateConfig& rates = _messageRequests->streamRateConfig();
    switch (mode) {
    case ModeDisabled:
        rates.restoreDefaults();
        break;
    case ModeRateAndAttitude:
        rates.setHighRateRateAndAttitude();
        break;
    case ModeVelocityAndPosition:
        rates.setHighRateVelocityAndPosition();
        break;
    case ModeAltitudeAndAirspeed:
        rates.setHighRateAltitudeAirspeed();
        break;
    }
}

void Vehicle::closeVehicle()
{
    // Closing only drops the links and does not delete the vehicle here: its removal is the
    // manager's task once the last link has gone.
    _vehicleLinkManager->dropAllLinks();
}
