#pragma once

// What the firmware plugins' base behaviour needs of one vehicle, which lives in a higher library.
//
// Direction: kvx_firmware sits below kvx_vehicle. The vehicle includes the plugin interface and
// calls it; the plugin interface knows Vehicle only by declaration. Where the base behaviour must
// read or act on a vehicle (its version, flight mode, arming, primary link, per-vehicle data, the
// objects made for it), it goes through the vehicle's own FirmwarePluginVehicle, which the vehicle
// attaches to the plugin that serves it (FirmwarePlugin::attachVehicle) and kvx_vehicle implements
// (VehicleFirmwarePluginInterface); a test attaches one of its own. The firmware-specific plugins
// (PX4, ArduPilot) sit above kvx_vehicle and use the Vehicle directly.
//
// Threading: GUI thread only.

#include "LinkConfiguration.h"
#include "mavlink_types.h"

#include <QtCore/QString>

class AutoPilotPlugin;
class Autotune;
class FirmwarePluginInstanceData;
class KVXCameraManager;
class LinkInterface;
class MavlinkCameraControl;
class QObject;

class FirmwarePluginVehicle
{
public:
    virtual ~FirmwarePluginVehicle() = default;

    // The vehicle as a QObject: parent of what is made for it, guard of waits.
    virtual QObject* vehicleObject() = 0;

    // The ground station's own MAVLink system id, as the vehicle was given it.
    virtual int gcsSystemId() = 0;
    virtual int firmwareMajorVersion() = 0;
    virtual int firmwareMinorVersion() = 0;
    virtual int firmwarePatchVersion() = 0;
    virtual int firmwareVersionType() = 0;

    virtual QString flightMode() = 0;
    // Sends the mode change.
    virtual void setFlightMode(const QString& flightMode) = 0;
    virtual bool armed() = 0;
    virtual void setArmed(bool armed, bool showError) = 0;

    // Null when the vehicle has none.
    virtual SharedLinkInterfacePtr primaryLink() = 0;
    virtual bool transmitOnLink(LinkInterface* link, const mavlink_message_t& message) = 0;

    // The vehicle takes ownership; data it held before is deleted.
    virtual void adoptFirmwarePluginData(FirmwarePluginInstanceData* data) = 0;
    virtual FirmwarePluginInstanceData* firmwarePluginInstanceData() = 0;

    // The objects the base plugin makes for the vehicle; the caller owns them.
    virtual AutoPilotPlugin* createGenericAutoPilotPlugin() = 0;
    virtual KVXCameraManager* createCameraManager() = 0;
    virtual MavlinkCameraControl* createCameraControl(
        const mavlink_message_t& cameraInformation, int componentId, QObject* parent)
        = 0;
    virtual Autotune* createAutotune() = 0;
};
