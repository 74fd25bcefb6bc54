#pragma once

// The vehicle's side of FirmwarePluginVehicleHooks: what the firmware plugins' base behaviour may
// read or ask of a vehicle. Installed by the first vehicle that is built, so it is in place
// whenever a plugin is handed a vehicle.
//
// Threading: GUI thread only.

#include "FirmwarePluginVehicleHooks.h"

class VehicleFirmwarePluginHooks : public FirmwarePluginVehicleHooks
{
public:
    static void ensureInstalled();

    QObject* vehicleObject(Vehicle* vehicle) override;
    int gcsSystemId(Vehicle* vehicle) override;
    int firmwareMajorVersion(Vehicle* vehicle) override;
    int firmwareMinorVersion(Vehicle* vehicle) override;
    int firmwarePatchVersion(Vehicle* vehicle) override;
    int firmwareVersionType(Vehicle* vehicle) override;
    QString flightMode(Vehicle* vehicle) override;
    void setFlightMode(Vehicle* vehicle, const QString& flightMode) override;
    bool armed(Vehicle* vehicle) override;
    void setArmed(Vehicle* vehicle, bool armed, bool showError) override;
    SharedLinkInterfacePtr primaryLink(Vehicle* vehicle) override;
    bool transmitOnLink(Vehicle* vehicle, LinkInterface* link, const mavlink_message_t& message) override;
    void adoptFirmwarePluginData(Vehicle* vehicle, FirmwarePluginInstanceData* data) override;
    FirmwarePluginInstanceData* firmwarePluginInstanceData(Vehicle* vehicle) override;
    AutoPilotPlugin* createGenericAutoPilotPlugin(Vehicle* vehicle) override;
    KVXCameraManager* createCameraManager(Vehicle* vehicle) override;
    MavlinkCameraControl* createCameraControl(
        const mavlink_message_t& cameraInformation, Vehicle* vehicle, int componentId, QObject* parent) override;
    Autotune* createAutotune(Vehicle* vehicle) override;
};
