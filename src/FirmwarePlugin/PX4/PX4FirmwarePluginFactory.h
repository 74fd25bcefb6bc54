#pragma once

// The PX4 factory (firmware class 12). Placeholder: it registers itself and names its firmware
// class; the PX4 plugin comes with the firmware plugins.

#include "FirmwarePluginFactory.h"

class PX4FirmwarePluginFactory : public FirmwarePluginFactory
{
    Q_OBJECT

public:
    PX4FirmwarePluginFactory() = default;

    FirmwarePlugin* firmwarePluginForAutopilot(int autopilot, int vehicleType) override;
    QList<int> supportedFirmwareClasses() const override;
};
