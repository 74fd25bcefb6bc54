/*
 * Declares three settings as constant QML properties, each backed by a pointer member that starts
 * out null.
 */
#pragma once

// Start values and limits of the offline map editor.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class OfflineMapsSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* minZoomLevelDownload READ minZoomLevelDownload CONSTANT)
    Q_PROPERTY(Fact* maxZoomLevelDownload READ maxZoomLevelDownload CONSTANT)
    Q_PROPERTY(Fact* maxTilesForDownload READ maxTilesForDownload CONSTANT)

public:
    explicit OfflineMapsSettings(QObject* parent = nullptr);

    // Static constants, because the constructor passes them to the base class before any member of
    // this object is initialised.
    static constexpr const char* groupName = "OfflineMaps";
    static constexpr const char* groupSection = "OfflineMaps";

    // The two zoom levels are separate settings; neither accessor compares one with the other.
    Fact* minZoomLevelDownload();
    Fact* maxZoomLevelDownload();
    Fact* maxTilesForDownload();

private:
    SettingsFact* _minZoomLevelDownload = nullptr;
    SettingsFact* _maxZoomLevelDownload = nullptr;
    SettingsFact* _maxTilesForDownload = nullptr;
};
