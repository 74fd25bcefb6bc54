/*
 * Holds the one process-wide pointer to the installed filter and forwards each query to it,
 * answering true and leaving the metadata alone while none is installed.
 */
#include "FactSettingMetaDataFilter.h"

namespace {

FactSettingMetaDataFilter* g_settingFilter = nullptr;

} // namespace

void FactSettingMetaDataFilter::setFilter(FactSettingMetaDataFilter* filter)
{
    g_settingFilter = filter;
}

FactSettingMetaDataFilter* FactSettingMetaDataFilter::filter()
{
    return g_settingFilter;
}

bool FactSettingMetaDataFilter::filterSetting(const QString& settingsGroup, FactMetaData* metaData)
{
    return g_settingFilter ? g_settingFilter->filterSettingMetaData(settingsGroup, metaData) : true;
}
