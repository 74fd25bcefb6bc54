#pragma once

// Size limits of the map tile cache. The construction moves the two limits an earlier release kept
// at the root of the settings file into the section "Maps".
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class MapsSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* maxCacheDiskSize READ maxCacheDiskSize CONSTANT)
    Q_PROPERTY(Fact* maxCacheMemorySize READ maxCacheMemorySize CONSTANT)

public:
    explicit MapsSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "Maps";
    static constexpr const char* groupSection = "Maps";

    Fact* maxCacheDiskSize();
    Fact* maxCacheMemorySize();

private:
    static void _moveRootKeys();

    SettingsFact* _maxCacheDiskSize = nullptr;
    SettingsFact* _maxCacheMemorySize = nullptr;
};
