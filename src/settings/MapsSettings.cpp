/*
 * Exposes the two cache limits and, on construction, carries over their old root keys, so the move
 * is done before either accessor can be called.
 */
#include "MapsSettings.h"

#include <QtCore/QSettings>

MapsSettings::MapsSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<MapsSettings>("MapsSettings");
    _moveRootKeys();
}

void MapsSettings::_moveRootKeys()
{
    QSettings root;
    QSettings maps;
    maps.beginGroup(QLatin1String(groupSection));
    const QList<QPair<QString, QString>> moves = {
        { QStringLiteral("MaxDiskCache"), QStringLiteral("maxCacheDiskSize") },
        { QStringLiteral("MaxMemoryCache"), QStringLiteral("maxCacheMemorySize") },
    };
    for (const auto& [oldKey, newKey] : moves) {
        // Removing the old key makes this a one-time move: a root MaxDiskCache of 1024 becomes
        // maxCacheDiskSize 1024 in the section, replacing any value there, and the next start
        // finds nothing to move. Text that is no number becomes 0.
        if (root.contains(oldKey)) {
            const uint value = root.value(oldKey).toUInt();
            root.remove(oldKey);
            maps.setValue(newKey, value);
        }
    }
}

Fact* MapsSettings::maxCacheDiskSize()
{
    return _settingsFact(_maxCacheDiskSize, QStringLiteral("maxCacheDiskSize"));
}

Fact* MapsSettings::maxCacheMemorySize()
{
    return _settingsFact(_maxCacheMemorySize, QStringLiteral("maxCacheMemorySize"));
}
