/*
 * Declares the facts behind the map and elevation choice.
 */
#pragma once

// Which map and elevation provider the maps use.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class FlightMapSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* mapProvider READ mapProvider CONSTANT)
    Q_PROPERTY(Fact* mapType READ mapType CONSTANT)
    Q_PROPERTY(Fact* elevationMapProvider READ elevationMapProvider CONSTANT)

public:
    explicit FlightMapSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "FlightMap";
    static constexpr const char* groupSection = "FlightMap";

    Fact* mapProvider();
    Fact* mapType();
    Fact* elevationMapProvider();

private:
    // Null until the accessor of the same name first runs; inside the class, use the accessors
    // rather than these pointers.
    SettingsFact* _mapProvider = nullptr;
    SettingsFact* _mapType = nullptr;
    SettingsFact* _elevationMapProvider = nullptr;
};
