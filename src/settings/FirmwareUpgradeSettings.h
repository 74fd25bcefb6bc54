#pragma once

// The choices remembered by the firmware upgrade page.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class FirmwareUpgradeSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* defaultFirmwareType READ defaultFirmwareType CONSTANT)
    Q_PROPERTY(Fact* apmChibiOS READ apmChibiOS CONSTANT)
    Q_PROPERTY(Fact* apmVehicleType READ apmVehicleType CONSTANT)
    // The firmware servers, each an https address without a path.
    Q_PROPERTY(Fact* px4FirmwareServer READ px4FirmwareServer CONSTANT)
    Q_PROPERTY(Fact* px4ReleasesServer READ px4ReleasesServer CONSTANT)
    Q_PROPERTY(Fact* ardupilotFirmwareServer READ ardupilotFirmwareServer CONSTANT)
    // The contents interface the ArduPilot frame page loads frame parameter files from.
    Q_PROPERTY(Fact* ardupilotFrameParamsServer READ ardupilotFrameParamsServer CONSTANT)

public:
    explicit FirmwareUpgradeSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "FirmwareUpgrade";
    static constexpr const char* groupSection = "FirmwareUpgrade";

    Fact* defaultFirmwareType();
    Fact* apmChibiOS();
    Fact* apmVehicleType();
    Fact* px4FirmwareServer();
    Fact* px4ReleasesServer();
    Fact* ardupilotFirmwareServer();
    Fact* ardupilotFrameParamsServer();

private:
    SettingsFact* _defaultFirmwareType = nullptr;
    SettingsFact* _apmChibiOS = nullptr;
    SettingsFact* _apmVehicleType = nullptr;
    SettingsFact* _px4FirmwareServer = nullptr;
    SettingsFact* _px4ReleasesServer = nullptr;
    SettingsFact* _ardupilotFirmwareServer = nullptr;
    SettingsFact* _ardupilotFrameParamsServer = nullptr;
};
