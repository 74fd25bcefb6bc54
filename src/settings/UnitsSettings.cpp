/*
 * Turns each unit choice into a persistent fact that is built on first request. The getters hold
 * no logic: each passes its cache member, setting name, table of choices and three defaults to
 * _unitsFact(). That method builds the metadata, picks one default by locale and creates the fact
 * in the group's section. The facts are children of the group, so the returned pointers are valid
 * as long as it lives.
 */
#include "UnitsSettings.h"

// The enumerations QML names are the numbers the unit translators read.
static_assert(int(UnitsSettings::HorizontalDistanceUnitsMeters) == FactUnitsProvider::HorizontalDistanceUnitsMeters);
// These numbers are also what the settings file stores, so renumbering would make a saved 4 for
// speed select something other than knots.
static_assert(int(UnitsSettings::AreaUnitsSquareMiles) == 5 && int(UnitsSettings::SpeedUnitsKnots) == 4);
static_assert(int(UnitsSettings::TemperatureUnitsFarenheit) == 1 && int(UnitsSettings::WeightUnitsLbs) == 3);
static_assert(int(UnitsSettings::VerticalDistanceUnitsMeters) == FactUnitsProvider::VerticalDistanceUnitsMeters);

UnitsSettings::UnitsSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<UnitsSettings>("UnitsSettings");
}

// The cache parameter refers to the getter's own member, so filling it here makes later calls
// return the same fact and ignore the other arguments.
SettingsFact* UnitsSettings::_unitsFact(SettingsFact*& cache, const char* name, const char* shortDescription,
    const QList<Choice>& choices, const Defaults& defaults)
{
    if (cache) {
        return cache;
    }
    QStringList texts;
    QVariantList values;
    // Both lists grow together, so a text and its value share one index. QT_TR_NOOP in the getters
    // only marks the texts for extraction; tr() translates them here, and the result stays in the
    // language active at this first call.
    for (const Choice& choice : choices) {
        texts.append(tr(choice.text));
        values.append(choice.value);
    }

    auto* metaData = new FactMetaData(FactMetaData::valueTypeUint32, this);
    metaData->setName(QLatin1String(name));
    metaData->setShortDescription(tr(shortDescription));
    metaData->setEnumInfo(texts, values);
    // QLocale::system() follows the operating system, whatever QLocale::setDefault() was given.
    // Example: with nothing stored, speed starts as miles per hour under either imperial system
    // and as metres per second elsewhere.
    switch (QLocale::system().measurementSystem()) {
    case QLocale::ImperialUSSystem:
        metaData->setRawDefaultValue(defaults.imperialUS);
        break;
    case QLocale::ImperialUKSystem:
        metaData->setRawDefaultValue(defaults.imperialUK);
        break;
    default:
        metaData->setRawDefaultValue(defaults.metric);
        break;
    }
    metaData->setKvxRebootRequired(true);

    // The fact loads and checks its stored value while it is constructed, so type, name, choices
    // and default must all be set before this line.
    cache = new SettingsFact(section(), metaData, this);
    return cache;
}

// The last list follows the order of Defaults: metric, US imperial, UK imperial.
Fact* UnitsSettings::horizontalDistanceUnits()
{
    return _unitsFact(_horizontalDistanceUnits, "horizontalDistanceUnits", QT_TR_NOOP("Horizontal Distance"),
        { { QT_TR_NOOP("Feet"), HorizontalDistanceUnitsFeet },
            { QT_TR_NOOP("Meters"), HorizontalDistanceUnitsMeters } },
        { HorizontalDistanceUnitsMeters, HorizontalDistanceUnitsFeet, HorizontalDistanceUnitsFeet });
}

Fact* UnitsSettings::verticalDistanceUnits()
{
    return _unitsFact(_verticalDistanceUnits, "verticalDistanceUnits", QT_TR_NOOP("Vertical Distance"),
        { { QT_TR_NOOP("Feet"), VerticalDistanceUnitsFeet }, { QT_TR_NOOP("Meters"), VerticalDistanceUnitsMeters } },
        { VerticalDistanceUnitsMeters, VerticalDistanceUnitsFeet, VerticalDistanceUnitsFeet });
}

// Values are given explicitly, so entries can be reordered here without changing what a stored
// number means.
Fact* UnitsSettings::areaUnits()
{
    return _unitsFact(_areaUnits, "areaUnits", QT_TR_NOOP("Area"),
        {
            { QT_TR_NOOP("SquareFeet"), AreaUnitsSquareFeet },
            { QT_TR_NOOP("SquareMeters"), AreaUnitsSquareMeters },
            { QT_TR_NOOP("SquareKilometers"), AreaUnitsSquareKilometers },
            { QT_TR_NOOP("Hectares"), AreaUnitsHectares },
            { QT_TR_NOOP("Acres"), AreaUnitsAcres },
            { QT_TR_NOOP("SquareMiles"), AreaUnitsSquareMiles },
        },
        { AreaUnitsSquareMeters, AreaUnitsSquareMiles, AreaUnitsSquareMiles });
}

Fact* UnitsSettings::speedUnits()
{
    return _unitsFact(_speedUnits, "speedUnits", QT_TR_NOOP("Speed"),
        {
            { QT_TR_NOOP("Feet/second"), SpeedUnitsFeetPerSecond },
            { QT_TR_NOOP("Meters/second"), SpeedUnitsMetersPerSecond },
            { QT_TR_NOOP("Miles/hour"), SpeedUnitsMilesPerHour },
            { QT_TR_NOOP("Kilometers/hour"), SpeedUnitsKilometersPerHour },
            { QT_TR_NOOP("Knots"), SpeedUnitsKnots },
        },
        { SpeedUnitsMetersPerSecond, SpeedUnitsMilesPerHour, SpeedUnitsMilesPerHour });
}

Fact* UnitsSettings::temperatureUnits()
{
    return _unitsFact(_temperatureUnits, "temperatureUnits", QT_TR_NOOP("Temperature"),
        { { QT_TR_NOOP("Celsius"), TemperatureUnitsCelsius }, { QT_TR_NOOP("Fahrenheit"), TemperatureUnitsFarenheit } },
        { TemperatureUnitsCelsius, TemperatureUnitsFarenheit, TemperatureUnitsFarenheit });
}

// The only setting whose two imperial defaults differ: ounces for the US system, grams for the UK
// one, as for metric.
Fact* UnitsSettings::weightUnits()
{
    return _unitsFact(_weightUnits, "weightUnits", QT_TR_NOOP("Weight"),
        {
            { QT_TR_NOOP("Grams"), WeightUnitsGrams },
            { QT_TR_NOOP("Kilograms"), WeightUnitsKg },
            { QT_TR_NOOP("Ounces"), WeightUnitsOz },
            { QT_TR_NOOP("Pounds"), WeightUnitsLbs },
        },
        { WeightUnitsGrams, WeightUnitsOz, WeightUnitsGrams });
}
