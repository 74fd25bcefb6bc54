#pragma once

// The connection of the ADS-B traffic manager to an SBS server over TCP.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class ADSBVehicleManagerSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* adsbServerConnectEnabled READ adsbServerConnectEnabled CONSTANT)
    Q_PROPERTY(Fact* adsbServerHostAddress READ adsbServerHostAddress CONSTANT)
    Q_PROPERTY(Fact* adsbServerPort READ adsbServerPort CONSTANT)

public:
    explicit ADSBVehicleManagerSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "ADSBVehicleManager";
    static constexpr const char* groupSection = "ADSBVehicleManager";

    Fact* adsbServerConnectEnabled();
    Fact* adsbServerHostAddress();
    Fact* adsbServerPort();

private:
    SettingsFact* _adsbServerConnectEnabled = nullptr;
    SettingsFact* _adsbServerHostAddress = nullptr;
    SettingsFact* _adsbServerPort = nullptr;
};
