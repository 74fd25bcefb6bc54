#pragma once

// What the parameter manager needs of its vehicle, which lives in a higher library.
//
// Direction: kvx_parameters sits below kvx_vehicle (the vehicle makes its parameter manager) and
// above kvx_metadata (parameter metadata and the packed parameter file come from there). The
// manager knows Vehicle only by declaration and reaches it through this interface, which kvx_vehicle
// implements and installs before the first vehicle exists. Without it a manager behaves as for an
// offline-editing vehicle: it sends nothing and starts no timer.
//
// Threading: GUI thread only.

#include "LinkInterface.h"
#include "mavlink_types.h"

#include <QtCore/QString>

class AutoPilotPlugin;
class ComponentInformationManager;
class FTPManager;
class FirmwarePlugin;
class Vehicle;

class ParameterManagerVehicleHooks
{
public:
    virtual ~ParameterManagerVehicleHooks() = default;

    virtual int vehicleId(Vehicle* vehicle) = 0;
    // The ground station's own MAVLink system id, as the vehicle was given it.
    virtual int gcsSystemId(Vehicle* vehicle) = 0;
    // -1 while not known.
    virtual int defaultComponentId(Vehicle* vehicle) = 0;
    virtual int firmwareType(Vehicle* vehicle) = 0; // MAV_AUTOPILOT
    virtual bool isOfflineEditingVehicle(Vehicle* vehicle) = 0;
    // -1 while not known.
    virtual int firmwareMajorVersion(Vehicle* vehicle) = 0;
    virtual int firmwareMinorVersion(Vehicle* vehicle) = 0;
    virtual FirmwarePlugin* firmwarePlugin(Vehicle* vehicle) = 0;
    // Null when the vehicle has none.
    virtual AutoPilotPlugin* autopilotPlugin(Vehicle* vehicle) = 0;
    // Null while the vehicle has no link.
    virtual SharedLinkInterfacePtr primaryLink(Vehicle* vehicle) = 0;
    virtual bool transmitOnLink(Vehicle* vehicle, LinkInterface* link, const mavlink_message_t& message) = 0;
    // Null until the vehicle made them.
    virtual FTPManager* ftpManager(Vehicle* vehicle) = 0;
    virtual ComponentInformationManager* componentInformationManager(Vehicle* vehicle) = 0;

    // What a parameter text file's header says of the vehicle.
    struct Description {
        QString firmwareType; // firmwareTypeString
        QString vehicleType; // vehicleTypeString
        int majorVersion = -1;
        int minorVersion = -1;
        int patchVersion = -1;
        QString versionType; // firmwareVersionTypeString
        QString gitHash;
    };
    virtual Description description(Vehicle* vehicle);
    // The component an offline-editing set's lines belong to becomes the vehicle's default one.
    virtual void setOfflineEditingDefaultComponentId(Vehicle* vehicle, int componentId);
    // Through the vehicle's command queue (retries, acknowledgement, error display).
    virtual void sendCommandLong(Vehicle* vehicle, int componentId, int command, bool showError, float param1,
        float param2, float param3, float param4, float param5, float param6, float param7);

    // Null removes them. The caller keeps ownership.
    static void install(ParameterManagerVehicleHooks* hooks);
    static ParameterManagerVehicleHooks* installed();
};
