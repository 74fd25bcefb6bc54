#pragma once

// Switches and ports with which the link manager opens links without user action: the automatic
// UDP link, serial links to known USB boards, the NMEA position source and the defaults of new UDP
// link configurations. The construction moves the settings an earlier release kept in the section
// "LinkManager".
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class AutoConnectSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* autoConnectUDP READ autoConnectUDP CONSTANT)
    Q_PROPERTY(Fact* autoConnectPixhawk READ autoConnectPixhawk CONSTANT)
    Q_PROPERTY(Fact* autoConnectSiKRadio READ autoConnectSiKRadio CONSTANT)
    Q_PROPERTY(Fact* autoConnectRTKGPS READ autoConnectRTKGPS CONSTANT)
    Q_PROPERTY(Fact* autoConnectLibrePilot READ autoConnectLibrePilot CONSTANT)
    Q_PROPERTY(Fact* autoConnectNmeaPort READ autoConnectNmeaPort CONSTANT)
    Q_PROPERTY(Fact* autoConnectNmeaBaud READ autoConnectNmeaBaud CONSTANT)
    Q_PROPERTY(Fact* autoConnectZeroConf READ autoConnectZeroConf CONSTANT)
    Q_PROPERTY(Fact* udpListenPort READ udpListenPort CONSTANT)
    Q_PROPERTY(Fact* udpTargetHostIP READ udpTargetHostIP CONSTANT)
    Q_PROPERTY(Fact* udpTargetHostPort READ udpTargetHostPort CONSTANT)
    Q_PROPERTY(Fact* nmeaUdpPort READ nmeaUdpPort CONSTANT)

public:
    explicit AutoConnectSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "AutoConnect";
    static constexpr const char* groupSection = "AutoConnect";

    Fact* autoConnectUDP();
    Fact* autoConnectPixhawk();
    Fact* autoConnectSiKRadio();
    Fact* autoConnectRTKGPS();
    Fact* autoConnectLibrePilot();
    Fact* autoConnectNmeaPort();
    Fact* autoConnectNmeaBaud();
    Fact* autoConnectZeroConf();
    Fact* udpListenPort();
    Fact* udpTargetHostIP();
    Fact* udpTargetHostPort();
    Fact* nmeaUdpPort();

private:
    static void _moveLinkManagerSection();

    SettingsFact* _autoConnectUDP = nullptr;
    SettingsFact* _autoConnectPixhawk = nullptr;
    SettingsFact* _autoConnectSiKRadio = nullptr;
    SettingsFact* _autoConnectRTKGPS = nullptr;
    SettingsFact* _autoConnectLibrePilot = nullptr;
    SettingsFact* _autoConnectNmeaPort = nullptr;
    SettingsFact* _autoConnectNmeaBaud = nullptr;
    SettingsFact* _autoConnectZeroConf = nullptr;
    SettingsFact* _udpListenPort = nullptr;
    SettingsFact* _udpTargetHostIP = nullptr;
    SettingsFact* _udpTargetHostPort = nullptr;
    SettingsFact* _nmeaUdpPort = nullptr;
};
