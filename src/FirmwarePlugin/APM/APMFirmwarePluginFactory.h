#pragma once

// The ArduPilot factory (firmware class 3). Placeholder: it registers itself and names its firmware
// class; the ArduPilot plugins come with the firmware plugins.

#include "FirmwarePluginFactory.h"

class APMFirmwarePluginFactory : public FirmwarePluginFactory
{
    Q_OBJECT

public:
    APMFirmwarePluginFactory() = default;

    FirmwarePlugin* firmwarePluginForAutopilot(int autopilot, int vehicleType) override;
    QList<int> supportedFirmwareClasses() const override;
};
