/*
 * Holds one builder function for the whole process: setBuilder() replaces it, and build() calls
 * it, or does nothing while none is set.
 */
#include "FactValueGridDefaultLayout.h"

namespace {

FactValueGridDefaultLayout::Builder& installedBuilder()
{
    static FactValueGridDefaultLayout::Builder builder;
    return builder;
}

} // namespace

void FactValueGridDefaultLayout::setBuilder(Builder builder)
{
    installedBuilder() = std::move(builder);
}

void FactValueGridDefaultLayout::build(const QString& defaultSettingsGroup)
{
    if (installedBuilder()) {
        installedBuilder()(defaultSettingsGroup);
    }
}
