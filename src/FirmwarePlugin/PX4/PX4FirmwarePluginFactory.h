#pragma once

// The PX4 factory (firmware class 12): one PX4FirmwarePlugin for every PX4 vehicle, whatever its
// vehicle type.

#include "FirmwarePluginFactory.h"

#include <memory>

class PX4FirmwarePlugin;

class PX4FirmwarePluginFactory : public FirmwarePluginFactory
{
    Q_OBJECT

public:
    PX4FirmwarePluginFactory() = default;
    ~PX4FirmwarePluginFactory() override;

    FirmwarePlugin* firmwarePluginForAutopilot(int autopilot, int vehicleType) override;
    QList<int> supportedFirmwareClasses() const override;

private:
    std::unique_ptr<PX4FirmwarePlugin> _plugin;
};
