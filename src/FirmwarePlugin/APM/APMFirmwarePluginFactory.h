#pragma once

// The ArduPilot factory (firmware class 3): one plugin for each ArduPilot vehicle kind, made on
// first demand and handed to every vehicle of that kind: ArduCopter for multirotors and
// helicopters, ArduPlane for fixed wing and VTOL, ArduRover for rovers and boats, ArduSub for
// submarines. Other vehicle types get no plugin here, so the generic plugin serves them.

#include "FirmwarePluginFactory.h"

#include <memory>

class ArduCopterFirmwarePlugin;
class ArduPlaneFirmwarePlugin;
class ArduRoverFirmwarePlugin;
class ArduSubFirmwarePlugin;

class APMFirmwarePluginFactory : public FirmwarePluginFactory
{
    Q_OBJECT

public:
    APMFirmwarePluginFactory();
    ~APMFirmwarePluginFactory() override;

    FirmwarePlugin* firmwarePluginForAutopilot(int autopilot, int vehicleType) override;
    QList<int> supportedFirmwareClasses() const override;

private:
    std::unique_ptr<ArduCopterFirmwarePlugin> _copter;
    std::unique_ptr<ArduPlaneFirmwarePlugin> _plane;
    std::unique_ptr<ArduRoverFirmwarePlugin> _rover;
    std::unique_ptr<ArduSubFirmwarePlugin> _sub;
};
