/*
 * Reads single values out of the application's settings groups, with a fallback for each that
 * applies while the settings manager or the group does not exist. Most public functions just name
 * an accessor and a default; file-local helpers fetch the group, call the accessor through a
 * member pointer and hand back the raw value or a converted one. Nothing is cached here. Without
 * settings, telemetry is saved and the auto-connect switches are on, while forwarding and signing
 * are off.
 */
#include "CommsSettings.h"

#include "AppSettings.h"
#include "AutoConnectSettings.h"
#include "Fact.h"
#include "SettingsManager.h"

namespace {

// Null before the settings groups exist (and during shutdown): the defaults below apply then.
AppSettings* appSettings()
{
    SettingsManager* const manager = SettingsManager::instance();
    return manager ? manager->appSettings() : nullptr;
}

bool boolSetting(Fact* (AppSettings::*fact)(), bool defaultValue)
{
    AppSettings* const settings = appSettings();
    // The accessor is called only on a group that exists; the member pointer lets one null check
    // serve the boolean settings below.
    return settings ? (settings->*fact)()->rawValue().toBool() : defaultValue;
}

AutoConnectSettings* autoConnectSettings()
{
    SettingsManager* const manager = SettingsManager::instance();
    return manager ? manager->autoConnectSettings() : nullptr;
}

QVariant autoConnectValue(Fact* (AutoConnectSettings::*fact)(), const QVariant& defaultValue)
{
    AutoConnectSettings* const settings = autoConnectSettings();
    // Stays a QVariant so that callers choose the conversion: toBool for the switches, toUInt for
    // numbers, toString for texts.
    return settings ? (settings->*fact)()->rawValue() : defaultValue;
}

// Ports outside 0..65535 (a hand-edited settings file) fall back to the default.
quint16 portValue(Fact* (AutoConnectSettings::*fact)(), quint16 defaultValue)
{
    bool ok = false;
    // Read as a wide uint first, since a direct cast would wrap: 70000 would become 4464. Here
    // 70000 fails the range test and gives the default, 14550 for udpListenPort; text such as
    // "abc" clears ok and does the same. 0 and 65535 pass unchanged.
    const uint port = autoConnectValue(fact, defaultValue).toUInt(&ok);
    return ok && port <= 65535 ? quint16(port) : defaultValue;
}

QString stringSetting(Fact* (AppSettings::*fact)(), const QString& defaultValue)
{
    AppSettings* const settings = appSettings();
    return settings ? (settings->*fact)()->rawValue().toString() : defaultValue;
}

} // namespace

namespace CommsSettings {

QByteArray mavlink2SigningKey()
{
    AppSettings* const settings = appSettings();
    // The text is encoded, not parsed as hex: "0a" gives the two bytes 0x30 0x61, not the single
    // byte 0x0a.
    return settings ? settings->mavlink2SigningKey()->rawValue().toString().toUtf8() : QByteArray();
}

bool forwardMavlink()
{
    return boolSetting(&AppSettings::forwardMavlink, false);
}

bool telemetrySave()
{
    return boolSetting(&AppSettings::telemetrySave, true);
}

bool telemetrySaveNotArmed()
{
    return boolSetting(&AppSettings::telemetrySaveNotArmed, false);
}

bool disableAllPersistence()
{
    return boolSetting(&AppSettings::disableAllPersistence, false);
}

QString telemetrySavePath()
{
    AppSettings* const settings = appSettings();
    // This accessor returns the path itself, not a Fact, so stringSetting cannot serve here.
    return settings ? settings->telemetrySavePath() : QString();
}

} // namespace CommsSettings

namespace CommsSettings {

QString forwardMavlinkHostName()
{
    return stringSetting(&AppSettings::forwardMavlinkHostName, QString());
}

QString forwardMavlinkAPMSupportHostName()
{
    return stringSetting(&AppSettings::forwardMavlinkAPMSupportHostName, QString());
}

bool autoConnectUDP()
{
    return autoConnectValue(&AutoConnectSettings::autoConnectUDP, true).toBool();
}

bool autoConnectPixhawk()
{
    return autoConnectValue(&AutoConnectSettings::autoConnectPixhawk, true).toBool();
}

bool autoConnectSiKRadio()
{
    return autoConnectValue(&AutoConnectSettings::autoConnectSiKRadio, true).toBool();
}

bool autoConnectRTKGPS()
{
    return autoConnectValue(&AutoConnectSettings::autoConnectRTKGPS, true).toBool();
}

bool autoConnectLibrePilot()
{
    return autoConnectValue(&AutoConnectSettings::autoConnectLibrePilot, true).toBool();
}

QString autoConnectNmeaPort()
{
    return autoConnectValue(&AutoConnectSettings::autoConnectNmeaPort, QStringLiteral("Disabled")).toString();
}

quint32 autoConnectNmeaBaud()
{
    return autoConnectValue(&AutoConnectSettings::autoConnectNmeaBaud, 4800).toUInt();
}

quint16 udpListenPort()
{
    return portValue(&AutoConnectSettings::udpListenPort, 14550);
}

QString udpTargetHostIP()
{
    return autoConnectValue(&AutoConnectSettings::udpTargetHostIP, QString()).toString();
}

quint16 udpTargetHostPort()
{
    return portValue(&AutoConnectSettings::udpTargetHostPort, 14550);
}

quint16 nmeaUdpPort()
{
    return portValue(&AutoConnectSettings::nmeaUdpPort, 14401);
}

} // namespace CommsSettings
