/*
 * Registers the 3D viewer's settings group for QML and hands out its facts; each accessor passes
 * its own pointer member and a key to _settingsFact, so the constructor itself makes no fact.
 */
#include "Viewer3DSettings.h"

Viewer3DSettings::Viewer3DSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<Viewer3DSettings>("Viewer3DSettings");
}

Fact* Viewer3DSettings::enabled()
{
    return _settingsFact(_enabled, QStringLiteral("enabled"));
}

Fact* Viewer3DSettings::osmFilePath()
{
    return _settingsFact(_osmFilePath, QStringLiteral("osmFilePath"));
}

Fact* Viewer3DSettings::buildingLevelHeight()
{
    return _settingsFact(_buildingLevelHeight, QStringLiteral("buildingLevelHeight"));
}

Fact* Viewer3DSettings::altitudeBias()
{
    return _settingsFact(_altitudeBias, QStringLiteral("altitudeBias"));
}
