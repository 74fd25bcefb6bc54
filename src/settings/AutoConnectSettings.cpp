/*
 * Hands out the automatic-connection and UDP settings as facts, and carries over the values kept
 * in the older "LinkManager" section. The constructor makes that move before an accessor can run
 * on the object, so a fact requested later meets the moved values. Each accessor gives
 * _settingsFact its own member pointer, which that call fills, and the name of the setting.
 */
#include "AutoConnectSettings.h"

#include <QtCore/QSettings>

AutoConnectSettings::AutoConnectSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<AutoConnectSettings>("AutoConnectSettings");
    _moveLinkManagerSection();
}

// Called at each construction, but it has work only while the old section exists: removing that
// section makes later runs return at the first check.
void AutoConnectSettings::_moveLinkManagerSection()
{
    const QString oldSection = QStringLiteral("LinkManager");
    QSettings settings;
    if (!settings.childGroups().contains(oldSection, Qt::CaseSensitive)) {
        return;
    }
    QList<QPair<QString, QVariant>> values;
    settings.beginGroup(oldSection);
    for (const QString& key : settings.childKeys()) {
        values.append({ key, settings.value(key) });
    }
    // The group must be closed before the removal. QSettings resolves keys against the open group,
    // so remove would otherwise look for "LinkManager/LinkManager".
    settings.endGroup();
    settings.remove(oldSection);

    settings.beginGroup(QLatin1String(groupSection));
    for (const auto& [key, value] : std::as_const(values)) {
        // A value already stored in the new section under the same key is replaced by the one from
        // the old section.
        settings.setValue(key, value);
    }
    settings.endGroup();
}

Fact* AutoConnectSettings::autoConnectUDP()
{
    return _settingsFact(_autoConnectUDP, QStringLiteral("autoConnectUDP"));
}

Fact* AutoConnectSettings::autoConnectPixhawk()
{
    return _settingsFact(_autoConnectPixhawk, QStringLiteral("autoConnectPixhawk"));
}

Fact* AutoConnectSettings::autoConnectSiKRadio()
{
    return _settingsFact(_autoConnectSiKRadio, QStringLiteral("autoConnectSiKRadio"));
}

Fact* AutoConnectSettings::autoConnectRTKGPS()
{
    return _settingsFact(_autoConnectRTKGPS, QStringLiteral("autoConnectRTKGPS"));
}

Fact* AutoConnectSettings::autoConnectLibrePilot()
{
    return _settingsFact(_autoConnectLibrePilot, QStringLiteral("autoConnectLibrePilot"));
}

Fact* AutoConnectSettings::autoConnectNmeaPort()
{
    return _settingsFact(_autoConnectNmeaPort, QStringLiteral("autoConnectNmeaPort"));
}

Fact* AutoConnectSettings::autoConnectNmeaBaud()
{
    return _settingsFact(_autoConnectNmeaBaud, QStringLiteral("autoConnectNmeaBaud"));
}

Fact* AutoConnectSettings::autoConnectZeroConf()
{
    return _settingsFact(_autoConnectZeroConf, QStringLiteral("autoConnectZeroConf"));
}

Fact* AutoConnectSettings::udpListenPort()
{
    return _settingsFact(_udpListenPort, QStringLiteral("udpListenPort"));
}

Fact* AutoConnectSettings::udpTargetHostIP()
{
    return _settingsFact(_udpTargetHostIP, QStringLiteral("udpTargetHostIP"));
}

Fact* AutoConnectSettings::udpTargetHostPort()
{
    return _settingsFact(_udpTargetHostPort, QStringLiteral("udpTargetHostPort"));
}

Fact* AutoConnectSettings::nmeaUdpPort()
{
    return _settingsFact(_nmeaUdpPort, QStringLiteral("nmeaUdpPort"));
}
