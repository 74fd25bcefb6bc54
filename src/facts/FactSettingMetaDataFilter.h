#pragma once

// The customisation hook consulted by every fact built from a settings group and a metadata before
// the metadata is used: it may adjust the metadata (for example its default) and answers whether
// the setting is visible. The core plugin installs the implementation; until then every setting is
// visible and no metadata is changed.
//
// Threading: GUI thread only.

#include <QtCore/QString>

class FactMetaData;

class FactSettingMetaDataFilter
{
public:
    virtual ~FactSettingMetaDataFilter() = default;

    virtual bool filterSettingMetaData(const QString& settingsGroup, FactMetaData* metaData) = 0;

    // Not owned; null removes the filter. The filter must outlive its installation.
    static void setFilter(FactSettingMetaDataFilter* filter);
    static FactSettingMetaDataFilter* filter();

    // The installed filter's answer, or true without one.
    static bool filterSetting(const QString& settingsGroup, FactMetaData* metaData);
};
