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

public:
    explicit FirmwareUpgradeSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "FirmwareUpgrade";
    static constexpr const char* groupSection = "FirmwareUpgrade";

    Fact* defaultFirmwareType();
    Fact* apmChibiOS();
    Fact* apmVehicleType();

private:
    SettingsFact* _defaultFirmwareType = nullptr;
    SettingsFact* _apmChibiOS = nullptr;
    SettingsFact* _apmVehicleType = nullptr;
};
