#pragma once

// One vehicle's side of the firmware plugins' base behaviour (FirmwarePluginVehicle): what the
// base may read or ask of the vehicle. The vehicle owns it; it stays attached to the plugin that
// serves the vehicle until it is attached elsewhere or destroyed (a plugin that went first, as a
// test's may, is left alone).
//
// Threading: GUI thread only.

#include "FirmwarePluginVehicle.h"

#include <QtCore/QPointer>

class FirmwarePlugin;
class Vehicle;

class VehicleFirmwarePluginInterface : public FirmwarePluginVehicle
{
public:
    explicit VehicleFirmwarePluginInterface(Vehicle& vehicle);
    ~VehicleFirmwarePluginInterface() override;

    // Detached from the plugin it served, attached to this one (null: none).
    void attachTo(FirmwarePlugin* plugin);

    QObject* vehicleObject() override;
    int gcsSystemId() override;
    int firmwareMajorVersion() override;
    int firmwareMinorVersion() override;
    int firmwarePatchVersion() override;
    int firmwareVersionType() override;
    QString flightMode() override;
    void setFlightMode(const QString& flightMode) override;
    bool armed() override;
    void setArmed(bool armed, bool showError) override;
    SharedLinkInterfacePtr primaryLink() override;
    bool transmitOnLink(LinkInterface* link, const mavlink_message_t& message) override;
    void adoptFirmwarePluginData(FirmwarePluginInstanceData* data) override;
    FirmwarePluginInstanceData* firmwarePluginInstanceData() override;
    AutoPilotPlugin* createGenericAutoPilotPlugin() override;
    KVXCameraManager* createCameraManager() override;
    MavlinkCameraControl* createCameraControl(
        const mavlink_message_t& cameraInformation, int componentId, QObject* parent) override;
    Autotune* createAutotune() override;

private:
    Vehicle& _vehicle;
    QPointer<FirmwarePlugin> _plugin;
};
