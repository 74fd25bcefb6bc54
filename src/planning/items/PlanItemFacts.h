#pragma once

// The settings facts of plan items, made from a metadata map loaded from the item's resource.

#include "FactMetaData.h"

class QObject;
class SettingsFact;

namespace PlanItemFacts {

// A SettingsFact of the group over the named metadata, a child of parent. A name missing from the
// map (a resource left out of the build) gets a plain double with a warning.
SettingsFact* makeSettingsFact(
    const QString& settingsGroup, const FactMetaDataMap& metaDataMap, const QString& name, QObject* parent);

} // namespace PlanItemFacts
