/*
 * Connects each offline map setting to the group "OfflineMaps": an accessor passes its own pointer
 * member and the setting's name to the inherited _settingsFact. Member and name have to belong to
 * the same setting.
 */
#include "OfflineMapsSettings.h"

OfflineMapsSettings::OfflineMapsSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<OfflineMapsSettings>("OfflineMapsSettings");
}

Fact* OfflineMapsSettings::minZoomLevelDownload()
{
    return _settingsFact(_minZoomLevelDownload, QStringLiteral("minZoomLevelDownload"));
}

Fact* OfflineMapsSettings::maxZoomLevelDownload()
{
    return _settingsFact(_maxZoomLevelDownload, QStringLiteral("maxZoomLevelDownload"));
}

Fact* OfflineMapsSettings::maxTilesForDownload()
{
    return _settingsFact(_maxTilesForDownload, QStringLiteral("maxTilesForDownload"));
}
