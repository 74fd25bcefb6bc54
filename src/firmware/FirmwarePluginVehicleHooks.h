#pragma once

// What the firmware plugins' base behaviour needs of the vehicle, which lives in a higher library.
//
// Direction: kvx_firmware sits below kvx_vehicle. The vehicle includes the plugin interface and
// calls it; the plugin interface knows Vehicle only by declaration. Where the base behaviour must
// read or act on a vehicle (its version, flight mode, arming, primary link, per-vehicle data, the
// objects made for it), it goes through this interface, which kvx_vehicle implements and installs
// before the first vehicle exists. The firmware-specific plugins (PX4, ArduPilot) sit above
// kvx_vehicle and use the Vehicle directly.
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
class Vehicle;

class FirmwarePluginVehicleHooks
{
public:
    virtual ~FirmwarePluginVehicleHooks() = default;

    // The vehicle as a QObject: parent of what is made for it, guard of waits.
    virtual QObject* vehicleObject(Vehicle* vehicle) = 0;

    // The ground station's own MAVLink system id, as the vehicle was given it.
    virtual int gcsSystemId(Vehicle* vehicle) = 0;
    virtual int firmwareMajorVersion(Vehicle* vehicle) = 0;
    virtual int firmwareMinorVersion(Vehicle* vehicle) = 0;
    virtual int firmwarePatchVersion(Vehicle* vehicle) = 0;
    virtual int firmwareVersionType(Vehicle* vehicle) = 0;

    virtual QString flightMode(Vehicle* vehicle) = 0;
    // Sends the mode change.
    virtual void setFlightMode(Vehicle* vehicle, const QString& flightMode) = 0;
    virtual bool armed(Vehicle* vehicle) = 0;
    virtual void setArmed(Vehicle* vehicle, bool armed, bool showError) = 0;

    // Null when the vehicle has none.
    virtual SharedLinkInterfacePtr primaryLink(Vehicle* vehicle) = 0;
    virtual bool transmitOnLink(Vehicle* vehicle, LinkInterface* link, const mavlink_message_t& message) = 0;

    // The vehicle takes ownership; data it held before is deleted.
    virtual void adoptFirmwarePluginData(Vehicle* vehicle, FirmwarePluginInstanceData* data) = 0;
    virtual FirmwarePluginInstanceData* firmwarePluginInstanceData(Vehicle* vehicle) = 0;

    // The objects the base plugin makes for a vehicle; the caller owns them.
    virtual AutoPilotPlugin* createGenericAutoPilotPlugin(Vehicle* vehicle) = 0;
    virtual KVXCameraManager* createCameraManager(Vehicle* vehicle) = 0;
    virtual MavlinkCameraControl* createCameraControl(
        const mavlink_message_t& cameraInformation, Vehicle* vehicle, int componentId, QObject* parent)
        = 0;
    virtual Autotune* createAutotune(Vehicle* vehicle) = 0;

    // Null removes them. The caller keeps ownership.
    static void install(FirmwarePluginVehicleHooks* hooks);
    static FirmwarePluginVehicleHooks* installed();
};
