#pragma once

// What a parameter manager needs of its one vehicle, which lives in a higher library.
//
// Direction: kvx_parameters sits below kvx_vehicle (the vehicle makes its parameter manager) and
// above kvx_metadata (parameter metadata and the packed parameter file come from there). The
// manager knows Vehicle only by declaration and reaches it through the interface it is given at
// construction, which kvx_vehicle implements for each vehicle (VehicleParameterInterface) and a test
// may implement for a vehicle of its own.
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

class ParameterVehicleInterface
{
public:
    virtual ~ParameterVehicleInterface() = default;

    // The vehicle, as the firmware plugin's calls take it.
    virtual Vehicle* vehicle() const = 0;
    virtual int vehicleId() const = 0;
    // The ground station's own MAVLink system id, as the vehicle was given it.
    virtual int gcsSystemId() const = 0;
    // -1 while not known.
    virtual int defaultComponentId() const = 0;
    virtual int firmwareType() const = 0; // MAV_AUTOPILOT
    // An offline-editing vehicle's manager sends nothing and starts no timer.
    virtual bool isOfflineEditingVehicle() const = 0;
    // -1 while not known.
    virtual int firmwareMajorVersion() const = 0;
    virtual int firmwareMinorVersion() const = 0;
    virtual FirmwarePlugin* firmwarePlugin() const = 0;
    // Null when the vehicle has none.
    virtual AutoPilotPlugin* autopilotPlugin() const = 0;
    // Null while the vehicle has no link.
    virtual SharedLinkInterfacePtr primaryLink() const = 0;
    virtual bool transmitOnLink(LinkInterface* link, const mavlink_message_t& message) = 0;
    // Null until the vehicle made them.
    virtual FTPManager* ftpManager() const = 0;
    virtual ComponentInformationManager* componentInformationManager() const = 0;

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
    virtual Description description() const;
    // The component an offline-editing set's lines belong to becomes the vehicle's default one.
    virtual void setOfflineEditingDefaultComponentId(int componentId);
    // Through the vehicle's command queue (retries, acknowledgement, error display).
    virtual void sendCommandLong(int componentId, int command, bool showError, float param1, float param2, float param3,
        float param4, float param5, float param6, float param7);
};
