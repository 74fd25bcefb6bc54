#pragma once

// The value grid's way to the core plugin's default-layout hook, which sits above it: the plugin
// installs its builder; without one no default layout is written.
//
// Threading: GUI thread only.

#include <QtCore/QString>

#include <functional>

class FactValueGridDefaultLayout
{
public:
    // Writes the first-time layout into "<defaultSettingsGroup>-<vehicle class>".
    using Builder = std::function<void(const QString& defaultSettingsGroup)>;

    static void setBuilder(Builder builder);
    static void build(const QString& defaultSettingsGroup);
};
