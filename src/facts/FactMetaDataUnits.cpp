// Choice of a metadata's translators and cooked units from its raw units, and the conversions of
// single values into the operator's units.

#include "FactMetaData.h"
#include "FactUnitsProvider.h"

#include <cmath>

namespace {

// Gives rows without a conversion a real function, so callers need no null check. The value keeps
// its own type, whereas the scaling functions turn it into a double.
QVariant identity(const QVariant& from)
{
    return from;
}

// Each pair of functions from here on has one going from raw to cooked and one going back. A
// change to a factor in one needs the matching change in the other, or a value drifts each time it
// is shown and stored again. Here 4500 gives 45.0.
QVariant centiDegreesToDegrees(const QVariant& from)
{
    return QVariant(from.toDouble() / 100.0);
}

// The raw side is a whole number, so this returns a qint32, and anything finer than 0.01 degree is
// lost on the way back.
QVariant degreesToCentiDegrees(const QVariant& from)
{
    // std::lround rounds halves away from zero: 0.125 deg gives 13, -0.125 gives -13.
    return QVariant(qint32(std::lround(from.toDouble() * 100.0)));
}

// The factor is 180/pi; 0.5 rad gives about 28.65 degrees.
QVariant radiansToDegrees(const QVariant& from)
{
    return QVariant(from.toDouble() * 57.29577951308232);
}

QVariant degreesToRadians(const QVariant& from)
{
    return QVariant(from.toDouble() * 0.017453292519943295);
}

// Its own inverse, so the table uses it in both directions: 30 becomes -30 and then 30 again.
QVariant reverseSign(const QVariant& from)
{
    return QVariant(from.toDouble() * -1.0);
}

// Scales without clamping: 0.25 gives 25, and 1.2 gives 120.
QVariant normToPercent(const QVariant& from)
{
    return QVariant(from.toDouble() * 100.0);
}

QVariant percentToNorm(const QVariant& from)
{
    return QVariant(from.toDouble() / 100.0);
}

// The foot is exactly 0.3048 m, so 3.048 m gives 10 ft. The m/s to ft/s row uses this pair too,
// since the time part of the unit does not change.
QVariant metersToFeet(const QVariant& from)
{
    return QVariant(from.toDouble() / 0.3048);
}

QVariant feetToMeters(const QVariant& from)
{
    return QVariant(from.toDouble() * 0.3048);
}

// Used for cm/px to in/px, where the pixel part stays as it is: 5.08 gives 2.
QVariant centimetersToInches(const QVariant& from)
{
    return QVariant(from.toDouble() / 2.54);
}

QVariant inchesToCentimeters(const QVariant& from)
{
    return QVariant(from.toDouble() * 2.54);
}

// 2500000 square metres give 2.5 square kilometres.
QVariant squareMetersToSquareKilometers(const QVariant& from)
{
    return QVariant(from.toDouble() * 1e-6);
}

QVariant squareKilometersToSquareMeters(const QVariant& from)
{
    return QVariant(from.toDouble() * 1000000.0);
}

// One hectare is 10000 square metres, so 25000 gives 2.5.
QVariant squareMetersToHectares(const QVariant& from)
{
    return QVariant(from.toDouble() * 0.0001);
}

QVariant hectaresToSquareMeters(const QVariant& from)
{
    return QVariant(from.toDouble() * 10000.0);
}

// The area constants are the published rounded factors; they are deliberately not exact inverses.
QVariant squareMetersToSquareFeet(const QVariant& from)
{
    return QVariant(from.toDouble() * 10.7639);
}

// A round trip through this pair shifts the value slightly: 100 square metres give 1076.39 square
// feet, which come back as about 99.9966.
QVariant squareFeetToSquareMeters(const QVariant& from)
{
    return QVariant(from.toDouble() * 0.0929);
}

// 10000 square metres give 2.47105 acres.
QVariant squareMetersToAcres(const QVariant& from)
{
    return QVariant(from.toDouble() * 0.000247105);
}

QVariant acresToSquareMeters(const QVariant& from)
{
    return QVariant(from.toDouble() * 4046.86);
}

QVariant squareMetersToSquareMiles(const QVariant& from)
{
    return QVariant(from.toDouble() * 3.86102e-7);
}

// One square mile is 1609.344 m squared; 258999039.98855, a factor sometimes given for it, is a
// hundred times too large.
QVariant squareMilesToSquareMeters(const QVariant& from)
{
    return QVariant(from.toDouble() * 2589988.110336);
}

// Divides by the metres in a mile, then multiplies by the seconds in an hour: 26.8224 m/s gives 60
// mph.
QVariant metersPerSecondToMilesPerHour(const QVariant& from)
{
    return QVariant(from.toDouble() / 1609.344 * 3600.0);
}

QVariant milesPerHourToMetersPerSecond(const QVariant& from)
{
    return QVariant(from.toDouble() * 1609.344 / 3600.0);
}

// 10 m/s gives 36 km/h.
QVariant metersPerSecondToKilometersPerHour(const QVariant& from)
{
    return QVariant(from.toDouble() / 1000.0 * 3600.0);
}

QVariant kilometersPerHourToMetersPerSecond(const QVariant& from)
{
    return QVariant(from.toDouble() * 1000.0 / 3600.0);
}

QVariant metersPerSecondToKnots(const QVariant& from)
{
    return QVariant(from.toDouble() * 3600.0 / 1852.0);
}

// The factor is 1852/3600, the inverse of the one above: 10 knots give about 5.144 m/s.
QVariant knotsToMetersPerSecond(const QVariant& from)
{
    return QVariant(from.toDouble() * 0.5144444444444445);
}

// An offset as well as a factor, so this suits temperatures but not differences between them: 20
// gives 68, while a step of 20 degrees would be 36.
QVariant celsiusToFarenheit(const QVariant& from)
{
    return QVariant(from.toDouble() * 1.8 + 32.0);
}

// The 32 must come off before scaling: 212 gives 180 * 5/9 = 100.
QVariant farenheitToCelsius(const QVariant& from)
{
    return QVariant((from.toDouble() - 32.0) * 0.5555555555555556);
}

QVariant gramsToKilograms(const QVariant& from)
{
    return QVariant(from.toDouble() / 1000.0);
}

QVariant kilogramsToGrams(const QVariant& from)
{
    return QVariant(from.toDouble() * 1000.0);
}

// The ounce and pound factors agree with each other, as 16 * 28.3495 is 453.592. Changing one
// alone would break that.
QVariant gramsToOunces(const QVariant& from)
{
    return QVariant(from.toDouble() / 28.3495);
}

QVariant ouncesToGrams(const QVariant& from)
{
    return QVariant(from.toDouble() * 28.3495);
}

QVariant gramsToPounds(const QVariant& from)
{
    return QVariant(from.toDouble() / 453.592);
}

QVariant poundsToGrams(const QVariant& from)
{
    return QVariant(from.toDouble() * 453.592);
}

using U = FactUnitsProvider;

// Translations that hold whatever the operator's settings are. They are searched before the
// settings table, so units listed here never reach it. Each row gives raw units, cooked units, raw
// to cooked and cooked to raw.
const FactMetaData::BuiltInTranslation builtInTranslations[] = {
    { "centi-degrees", "deg", centiDegreesToDegrees, degreesToCentiDegrees },
    { "radians", "deg", radiansToDegrees, degreesToRadians },
    { "rad", "deg", radiansToDegrees, degreesToRadians },
    { "gimbal-degrees", "deg", reverseSign, reverseSign },
    { "norm", "%", normToPercent, percentToNorm },
};

// One row for each raw unit and setting value, with the identity rows covering settings that need
// no conversion. A raw unit text appears under one class only; _setAppSettingsTranslators relies
// on this, since it searches by text without being given a class. "vertical m" is spelled apart
// from "m" so that heights can follow their own setting.
const FactMetaData::AppSettingsTranslation appSettingsTranslations[] = {
    { "m", "m", FactMetaData::UnitHorizontalDistance, U::HorizontalDistanceUnitsMeters, identity, identity },
    { "meter", "meter", FactMetaData::UnitHorizontalDistance, U::HorizontalDistanceUnitsMeters, identity, identity },
    { "meters", "meters", FactMetaData::UnitHorizontalDistance, U::HorizontalDistanceUnitsMeters, identity, identity },
    { "vertical m", "m", FactMetaData::UnitVerticalDistance, U::VerticalDistanceUnitsMeters, identity, identity },
    { "cm/px", "cm/px", FactMetaData::UnitHorizontalDistance, U::HorizontalDistanceUnitsMeters, identity, identity },
    { "m/s", "m/s", FactMetaData::UnitSpeed, U::SpeedUnitsMetersPerSecond, identity, identity },
    { "C", "C", FactMetaData::UnitTemperature, U::TemperatureUnitsCelsius, identity, identity },
    { "m^2", "m^2", FactMetaData::UnitArea, U::AreaUnitsSquareMeters, identity, identity },
    { "m", "ft", FactMetaData::UnitHorizontalDistance, U::HorizontalDistanceUnitsFeet, metersToFeet, feetToMeters },
    { "meter", "ft", FactMetaData::UnitHorizontalDistance, U::HorizontalDistanceUnitsFeet, metersToFeet, feetToMeters },
    { "meters", "ft", FactMetaData::UnitHorizontalDistance, U::HorizontalDistanceUnitsFeet, metersToFeet,
        feetToMeters },
    { "vertical m", "ft", FactMetaData::UnitVerticalDistance, U::VerticalDistanceUnitsFeet, metersToFeet,
        feetToMeters },
    { "cm/px", "in/px", FactMetaData::UnitHorizontalDistance, U::HorizontalDistanceUnitsFeet, centimetersToInches,
        inchesToCentimeters },
    { "m^2", "km^2", FactMetaData::UnitArea, U::AreaUnitsSquareKilometers, squareMetersToSquareKilometers,
        squareKilometersToSquareMeters },
    { "m^2", "ha", FactMetaData::UnitArea, U::AreaUnitsHectares, squareMetersToHectares, hectaresToSquareMeters },
    { "m^2", "ft^2", FactMetaData::UnitArea, U::AreaUnitsSquareFeet, squareMetersToSquareFeet,
        squareFeetToSquareMeters },
    { "m^2", "ac", FactMetaData::UnitArea, U::AreaUnitsAcres, squareMetersToAcres, acresToSquareMeters },
    { "m^2", "mi^2", FactMetaData::UnitArea, U::AreaUnitsSquareMiles, squareMetersToSquareMiles,
        squareMilesToSquareMeters },
    { "m/s", "ft/s", FactMetaData::UnitSpeed, U::SpeedUnitsFeetPerSecond, metersToFeet, feetToMeters },
    { "m/s", "mph", FactMetaData::UnitSpeed, U::SpeedUnitsMilesPerHour, metersPerSecondToMilesPerHour,
        milesPerHourToMetersPerSecond },
    { "m/s", "km/h", FactMetaData::UnitSpeed, U::SpeedUnitsKilometersPerHour, metersPerSecondToKilometersPerHour,
        kilometersPerHourToMetersPerSecond },
    { "m/s", "kn", FactMetaData::UnitSpeed, U::SpeedUnitsKnots, metersPerSecondToKnots, knotsToMetersPerSecond },
    { "C", "F", FactMetaData::UnitTemperature, U::TemperatureUnitsFarenheit, celsiusToFarenheit, farenheitToCelsius },
    { "g", "g", FactMetaData::UnitWeight, U::WeightUnitsGrams, identity, identity },
    { "g", "kg", FactMetaData::UnitWeight, U::WeightUnitsKg, gramsToKilograms, kilogramsToGrams },
    { "g", "oz", FactMetaData::UnitWeight, U::WeightUnitsOz, gramsToOunces, ouncesToGrams },
    { "g", "lbs", FactMetaData::UnitWeight, U::WeightUnitsLbs, gramsToPounds, poundsToGrams },
};

// Ignores case but not spaces: "M/S" matches "m/s", while " m" does not match "m".
bool sameUnits(const QString& units, const char* tableUnits)
{
    return units.compare(QLatin1String(tableUnits), Qt::CaseInsensitive) == 0;
}

// Rows are searched in table order; a row matches when its units equal the given ones ignoring case
// and the setting of its class currently holds the row's value.
const FactMetaData::AppSettingsTranslation* findAppSettingsRow(
    const QString& rawUnits, FactMetaData::UnitClass unitClass)
{
    // The result points into the static table, so it stays valid and must not be deleted. Null
    // means that no row fits the current setting.
    for (const FactMetaData::AppSettingsTranslation& row : appSettingsTranslations) {
        if (row.unitClass == unitClass && sameUnits(rawUnits, row.rawUnits)
            && FactUnitsProvider::currentSetting(unitClass) == row.unitOption) {
            return &row;
        }
    }
    return nullptr;
}

// Looks the setting up on each call instead of storing a translator. Without a matching row the
// value is returned unchanged, still in base units.
QVariant toUserUnits(const char* baseUnits, FactMetaData::UnitClass unitClass, const QVariant& value)
{
    const FactMetaData::AppSettingsTranslation* row = findAppSettingsRow(QLatin1String(baseUnits), unitClass);
    return row ? row->rawTranslator(value) : value;
}

// The way back for toUserUnits, with the same row search. Both calls must see the same setting: 10
// entered as feet is 3.048 m, but it is taken as 10 m if the setting has become metres in between.
QVariant fromUserUnits(const char* baseUnits, FactMetaData::UnitClass unitClass, const QVariant& value)
{
    const FactMetaData::AppSettingsTranslation* row = findAppSettingsRow(QLatin1String(baseUnits), unitClass);
    return row ? row->cookedTranslator(value) : value;
}

// The fallback should name the base units, because toUserUnits leaves the value in them when no
// row matches.
QString userUnitsString(const char* baseUnits, FactMetaData::UnitClass unitClass, const char* fallback)
{
    const FactMetaData::AppSettingsTranslation* row = findAppSettingsRow(QLatin1String(baseUnits), unitClass);
    return QLatin1String(row ? row->cookedUnits : fallback);
}

} // namespace

// Tries the cases in a fixed order: choices, then the built-in table, then the operator's
// settings. It goes by the enum and bitmask strings present when it runs.
void FactMetaData::_setBuiltInTranslator()
{
    // Enum and bitmask values are codes, not amounts. Scaling them would break their match with
    // the listed choices, so the raw units are also shown as they are.
    if (!_enumStrings.isEmpty() || !_bitmaskStrings.isEmpty()) {
        _rawTranslator = identity;
        _cookedTranslator = identity;
        _cookedUnits = _rawUnits;
        return;
    }
    for (const BuiltInTranslation& row : builtInTranslations) {
        if (sameUnits(_rawUnits, row.rawUnits)) {
            _cookedUnits = QLatin1String(row.cookedUnits);
            _rawTranslator = row.rawTranslator;
            _cookedTranslator = row.cookedTranslator;
            return;
        }
    }
    _setAppSettingsTranslators();
}

// Stores the translators for the settings of this moment; a later change of setting has no effect
// on them until the method runs again.
void FactMetaData::_setAppSettingsTranslators()
{
    // Integer facts are left alone, as a converted amount seldom fits an integer: 1 m is about
    // 3.28 ft. On this return, as when no row matches, the translators and cooked units stay as
    // they were.
    if ((_type != valueTypeFloat && _type != valueTypeDouble) || !_enumStrings.isEmpty()) {
        return;
    }
    // Each row is tested against the setting of its own class.
    for (const AppSettingsTranslation& row : appSettingsTranslations) {
        if (sameUnits(_rawUnits, row.rawUnits) && FactUnitsProvider::currentSetting(row.unitClass) == row.unitOption) {
            _cookedUnits = QLatin1String(row.cookedUnits);
            _rawTranslator = row.rawTranslator;
            _cookedTranslator = row.cookedTranslator;
            return;
        }
    }
}

// Follows the horizontal setting only. With feet chosen here and metres for vertical distance,
// 30.48 gives 100 while the vertical method leaves it at 30.48.
QVariant FactMetaData::metersToAppSettingsHorizontalDistanceUnits(const QVariant& meters)
{
    return toUserUnits("m", UnitHorizontalDistance, meters);
}

QVariant FactMetaData::appSettingsHorizontalDistanceUnitsToMeters(const QVariant& distance)
{
    return fromUserUnits("m", UnitHorizontalDistance, distance);
}

// The base units text must be "vertical m": plain "m" has no row in the vertical class, so the
// value would come back unconverted.
QVariant FactMetaData::metersToAppSettingsVerticalDistanceUnits(const QVariant& meters)
{
    return toUserUnits("vertical m", UnitVerticalDistance, meters);
}

QVariant FactMetaData::appSettingsVerticalDistanceUnitsToMeters(const QVariant& distance)
{
    return fromUserUnits("vertical m", UnitVerticalDistance, distance);
}

// With hectares chosen, 20000 gives 2.
QVariant FactMetaData::squareMetersToAppSettingsAreaUnits(const QVariant& squareMeters)
{
    return toUserUnits("m^2", UnitArea, squareMeters);
}

QVariant FactMetaData::appSettingsAreaUnitsToSquareMeters(const QVariant& area)
{
    return fromUserUnits("m^2", UnitArea, area);
}

QVariant FactMetaData::metersSecondToAppSettingsSpeedUnits(const QVariant& metersSecond)
{
    return toUserUnits("m/s", UnitSpeed, metersSecond);
}

// With km/h chosen, 36 gives 10 m/s.
QVariant FactMetaData::appSettingsSpeedUnitsToMetersSecond(const QVariant& speed)
{
    return fromUserUnits("m/s", UnitSpeed, speed);
}

QVariant FactMetaData::gramsToAppSettingsWeightUnits(const QVariant& grams)
{
    return toUserUnits("g", UnitWeight, grams);
}

// With kilograms chosen, 1.5 gives 1500 g.
QVariant FactMetaData::appSettingsWeightUnitsToGrams(const QVariant& weight)
{
    return fromUserUnits("g", UnitWeight, weight);
}

QString FactMetaData::appSettingsHorizontalDistanceUnitsString()
{
    return userUnitsString("m", UnitHorizontalDistance, "m");
}

// "vertical m" is a raw-unit key only; without a matching row the operator sees plain metres.
QString FactMetaData::appSettingsVerticalDistanceUnitsString()
{
    return userUnitsString("vertical m", UnitVerticalDistance, "m");
}

// Reads the same row as the area conversions, so the text and the number agree as long as the
// setting does not change between the calls.
QString FactMetaData::appSettingsAreaUnitsString()
{
    return userUnitsString("m^2", UnitArea, "m^2");
}

QString FactMetaData::appSettingsSpeedUnitsString()
{
    return userUnitsString("m/s", UnitSpeed, "m/s");
}

QString FactMetaData::appSettingsWeightUnitsString()
{
    return userUnitsString("g", UnitWeight, "g");
}
