/*
 * Keeps one global pointer to the installed units provider and answers each query from it, or from
 * the built-in metric table while the pointer is null. The provider is asked afresh on each call,
 * so nothing is cached here.
 */
#include "FactUnitsProvider.h"

namespace {

const FactUnitsProvider* g_unitsProvider = nullptr;

} // namespace

void FactUnitsProvider::setProvider(const FactUnitsProvider* provider)
{
    g_unitsProvider = provider;
}

const FactUnitsProvider* FactUnitsProvider::provider()
{
    return g_unitsProvider;
}

uint FactUnitsProvider::currentSetting(FactMetaData::UnitClass unitClass)
{
    return g_unitsProvider ? g_unitsProvider->unitsSetting(unitClass) : defaultSetting(unitClass);
}

uint FactUnitsProvider::defaultSetting(FactMetaData::UnitClass unitClass)
{
    switch (unitClass) {
    case FactMetaData::UnitHorizontalDistance:
        return HorizontalDistanceUnitsMeters;
    case FactMetaData::UnitVerticalDistance:
        return VerticalDistanceUnitsMeters;
    case FactMetaData::UnitArea:
        return AreaUnitsSquareMeters;
    case FactMetaData::UnitSpeed:
        return SpeedUnitsMetersPerSecond;
    case FactMetaData::UnitTemperature:
        return TemperatureUnitsCelsius;
    case FactMetaData::UnitWeight:
        return WeightUnitsGrams;
    }
    // Reached only by a value outside the cases above; the switch has no default label.
    return 0;
}
