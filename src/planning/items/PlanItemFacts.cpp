/*
 * Looks up the named metadata and wraps it in a SettingsFact. Substitute metadata for a missing
 * name gets the same parent as the fact built on it.
 */
#include "PlanItemFacts.h"

#include "SettingsFact.h"

#include <QtCore/QDebug>

SettingsFact* PlanItemFacts::makeSettingsFact(
    const QString& settingsGroup, const FactMetaDataMap& metaDataMap, const QString& name, QObject* parent)
{
    FactMetaData* metaData = metaDataMap.value(name);
    if (!metaData) {
        qWarning().noquote() << "Internal Error: no fact metadata for" << name;
        metaData = new FactMetaData(FactMetaData::valueTypeDouble, name, parent);
    }
    return new SettingsFact(settingsGroup, metaData, parent);
}
