// The vehicle's small MAVLink services of the telemetry area, made as the vehicle is set up: obstacle
// distances, autotune (through the firmware plugin), Remote ID, and as vehicle services (found with
// service<T>()) the terrain protocol, standard modes and log streaming; and the hand-over of the
// vehicle's ADS-B traffic to the process-wide traffic list.

#include "ADSBVehicleManager.h"
#include "AppSettings.h"
#include "Autotune.h"
#include "FirmwarePlugin.h"
#include "MAVLinkLogManager.h"
#include "RemoteIDManager.h"
#include "SettingsManager.h"
#include "StandardModes.h"
#include "TerrainFactGroup.h"
#include "TerrainProtocolHandler.h"
#include "Vehicle.h"
#include "VehicleMessageDispatch.h"
#include "VehicleObjectAvoidance.h"
#include "VehicleTelemetryServiceInterface.h"
#include "msgs/adsb_vehicle.h"

void Vehicle::_setUpTelemetryServices()
{
    _telemetryServiceVehicle = new VehicleTelemetryServiceInterface(*this);
    TelemetryServiceVehicle& serviceVehicle = *_telemetryServiceVehicle;
    SettingsManager* const settings = _services.settings();

    _objectAvoidance = new VehicleObjectAvoidance(serviceVehicle, this);
    _autotune = _firmwarePlugin->createAutotune(this);
    if (_autotune) {
        _autotune->setParent(this);
    }
    _remoteIDManager = new RemoteIDManager(serviceVehicle, settings ? settings->remoteIDSettings() : nullptr, this);

    addService(TerrainProtocolHandler::staticMetaObject.className(), [&serviceVehicle](Vehicle&) -> QObject* {
        return new TerrainProtocolHandler(serviceVehicle, serviceVehicle.terrainFactGroup());
    });
    auto* const standardModes = qobject_cast<StandardModes*>(addService(StandardModes::staticMetaObject.className(),
        [&serviceVehicle](Vehicle&) -> QObject* { return new StandardModes(nullptr, serviceVehicle); }));
    connect(standardModes, &StandardModes::modesUpdated, this, &Vehicle::flightModesChanged);
    addService(MAVLinkLogManager::staticMetaObject.className(), [&serviceVehicle, settings](Vehicle&) -> QObject* {
        return new MAVLinkLogManager(serviceVehicle, settings ? settings->appSettings() : nullptr);
    });

    _messageDispatch->addHandler(
        MAVLINK_MSG_ID_ADSB_VEHICLE, this, VehicleMessageDispatch::MessageHandler([](const mavlink_message_t& message) {
            const std::optional<ADSB::VehicleInfo_t> vehicleInfo = ADSBVehicleManager::vehicleInfoFromMavlink(message);
            ADSBVehicleManager* const manager = vehicleInfo ? ADSBVehicleManager::instance() : nullptr;
            if (manager) {
                QMetaObject::invokeMethod(
                    manager, "adsbVehicleUpdate", Qt::AutoConnection, Q_ARG(ADSB::VehicleInfo_t, *vehicleInfo));
            }
        }));
}

MAVLinkLogManager* Vehicle::mavlinkLogManager() const
{
    return service<MAVLinkLogManager>();
}

TelemetryServiceVehicle* Vehicle::telemetryServiceVehicle() const
{
    return _telemetryServiceVehicle;
}
