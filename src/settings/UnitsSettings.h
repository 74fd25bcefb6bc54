#pragma once

// The operator's display units. Unlike the other groups this one builds the metadata of its
// settings in code: the choices are translated texts and the defaults follow the measurement
// system of the operating system's locale (metric, US or UK imperial). The unit translators are
// fixed when a metadata object is built, so a change takes effect after a restart.
//
// Threading: GUI thread only.

#include "FactUnitsProvider.h"
#include "SettingsGroup.h"

#include <QtCore/QLocale>

class UnitsSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* horizontalDistanceUnits READ horizontalDistanceUnits CONSTANT)
    Q_PROPERTY(Fact* verticalDistanceUnits READ verticalDistanceUnits CONSTANT)
    Q_PROPERTY(Fact* areaUnits READ areaUnits CONSTANT)
    Q_PROPERTY(Fact* speedUnits READ speedUnits CONSTANT)
    Q_PROPERTY(Fact* temperatureUnits READ temperatureUnits CONSTANT)
    Q_PROPERTY(Fact* weightUnits READ weightUnits CONSTANT)

public:
    enum HorizontalDistanceUnits {
        HorizontalDistanceUnitsFeet = FactUnitsProvider::HorizontalDistanceUnitsFeet,
        HorizontalDistanceUnitsMeters = FactUnitsProvider::HorizontalDistanceUnitsMeters,
    };
    Q_ENUM(HorizontalDistanceUnits)

    enum VerticalDistanceUnits {
        VerticalDistanceUnitsFeet = FactUnitsProvider::VerticalDistanceUnitsFeet,
        VerticalDistanceUnitsMeters = FactUnitsProvider::VerticalDistanceUnitsMeters,
    };
    Q_ENUM(VerticalDistanceUnits)

    enum AreaUnits {
        AreaUnitsSquareFeet = FactUnitsProvider::AreaUnitsSquareFeet,
        AreaUnitsSquareMeters = FactUnitsProvider::AreaUnitsSquareMeters,
        AreaUnitsSquareKilometers = FactUnitsProvider::AreaUnitsSquareKilometers,
        AreaUnitsHectares = FactUnitsProvider::AreaUnitsHectares,
        AreaUnitsAcres = FactUnitsProvider::AreaUnitsAcres,
        AreaUnitsSquareMiles = FactUnitsProvider::AreaUnitsSquareMiles,
    };
    Q_ENUM(AreaUnits)

    enum SpeedUnits {
        SpeedUnitsFeetPerSecond = FactUnitsProvider::SpeedUnitsFeetPerSecond,
        SpeedUnitsMetersPerSecond = FactUnitsProvider::SpeedUnitsMetersPerSecond,
        SpeedUnitsMilesPerHour = FactUnitsProvider::SpeedUnitsMilesPerHour,
        SpeedUnitsKilometersPerHour = FactUnitsProvider::SpeedUnitsKilometersPerHour,
        SpeedUnitsKnots = FactUnitsProvider::SpeedUnitsKnots,
    };
    Q_ENUM(SpeedUnits)

    enum TemperatureUnits {
        TemperatureUnitsCelsius = FactUnitsProvider::TemperatureUnitsCelsius,
        TemperatureUnitsFarenheit = FactUnitsProvider::TemperatureUnitsFarenheit,
    };
    Q_ENUM(TemperatureUnits)

    enum WeightUnits {
        WeightUnitsGrams = FactUnitsProvider::WeightUnitsGrams,
        WeightUnitsKg = FactUnitsProvider::WeightUnitsKg,
        WeightUnitsOz = FactUnitsProvider::WeightUnitsOz,
        WeightUnitsLbs = FactUnitsProvider::WeightUnitsLbs,
    };
    Q_ENUM(WeightUnits)

    explicit UnitsSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "Units";
    static constexpr const char* groupSection = "Units";

    Fact* horizontalDistanceUnits();
    Fact* verticalDistanceUnits();
    Fact* areaUnits();
    Fact* speedUnits();
    Fact* temperatureUnits();
    Fact* weightUnits();

private:
    struct Choice {
        const char* text;
        uint value;
    };
    // Defaults by measurement system: metric, US imperial, UK imperial.
    struct Defaults {
        uint metric;
        uint imperialUS;
        uint imperialUK;
    };

    SettingsFact* _unitsFact(SettingsFact*& cache, const char* name, const char* shortDescription,
        const QList<Choice>& choices, const Defaults& defaults);

    SettingsFact* _horizontalDistanceUnits = nullptr;
    SettingsFact* _verticalDistanceUnits = nullptr;
    SettingsFact* _areaUnits = nullptr;
    SettingsFact* _speedUnits = nullptr;
    SettingsFact* _temperatureUnits = nullptr;
    SettingsFact* _weightUnits = nullptr;
};
