#pragma once

// The operator's unit settings as the unit translators see them. The settings manager installs an
// implementation backed by its units settings group; until one is installed the metric defaults
// below apply (metres, square metres, metres per second, degrees Celsius, grams).
//
// The numbers are the raw values of the unit settings; the settings group declares its QML
// enumerations with the same numbers.
//
// Threading: GUI thread only.

#include "FactMetaData.h"

class FactUnitsProvider
{
public:
    enum HorizontalDistanceUnits { HorizontalDistanceUnitsFeet = 0, HorizontalDistanceUnitsMeters = 1 };
    enum VerticalDistanceUnits { VerticalDistanceUnitsFeet = 0, VerticalDistanceUnitsMeters = 1 };
    enum AreaUnits {
        AreaUnitsSquareFeet = 0,
        AreaUnitsSquareMeters = 1,
        AreaUnitsSquareKilometers = 2,
        AreaUnitsHectares = 3,
        AreaUnitsAcres = 4,
        AreaUnitsSquareMiles = 5,
    };
    enum SpeedUnits {
        SpeedUnitsFeetPerSecond = 0,
        SpeedUnitsMetersPerSecond = 1,
        SpeedUnitsMilesPerHour = 2,
        SpeedUnitsKilometersPerHour = 3,
        SpeedUnitsKnots = 4,
    };
    enum TemperatureUnits { TemperatureUnitsCelsius = 0, TemperatureUnitsFarenheit = 1 };
    enum WeightUnits { WeightUnitsGrams = 0, WeightUnitsKg = 1, WeightUnitsOz = 2, WeightUnitsLbs = 3 };

    virtual ~FactUnitsProvider() = default;

    // The current raw value of the unit setting of the class.
    virtual uint unitsSetting(FactMetaData::UnitClass unitClass) const = 0;

    // Not owned; null restores the defaults. The provider must outlive its installation.
    static void setProvider(const FactUnitsProvider* provider);
    static const FactUnitsProvider* provider();

    // The installed provider's answer, or the default of the class.
    static uint currentSetting(FactMetaData::UnitClass unitClass);
    static uint defaultSetting(FactMetaData::UnitClass unitClass);
};
