/*
 * Gives QML access to the static unit functions of FactMetaData, which QML cannot call directly.
 * The object keeps no state: each call asks FactMetaData again, so nothing here can go stale. Only
 * the two angle conversions are computed in place.
 */
#include "QmlUnitsConversion.h"

#include "FactMetaData.h"

#include <QtCore/QtMath>

QmlUnitsConversion::QmlUnitsConversion(QObject* parent)
    : QObject(parent)
{
}

QString QmlUnitsConversion::appSettingsHorizontalDistanceUnitsString() const
{
    return FactMetaData::appSettingsHorizontalDistanceUnitsString();
}

QString QmlUnitsConversion::appSettingsVerticalDistanceUnitsString() const
{
    return FactMetaData::appSettingsVerticalDistanceUnitsString();
}

QString QmlUnitsConversion::appSettingsAreaUnitsString() const
{
    return FactMetaData::appSettingsAreaUnitsString();
}

QString QmlUnitsConversion::appSettingsWeightUnitsString() const
{
    return FactMetaData::appSettingsWeightUnitsString();
}

QString QmlUnitsConversion::appSettingsSpeedUnitsString() const
{
    return FactMetaData::appSettingsSpeedUnitsString();
}

// Value and result stay QVariants, so the type QML receives is the one FactMetaData chooses.
QVariant QmlUnitsConversion::metersToAppSettingsHorizontalDistanceUnits(const QVariant& meters) const
{
    return FactMetaData::metersToAppSettingsHorizontalDistanceUnits(meters);
}

QVariant QmlUnitsConversion::appSettingsHorizontalDistanceUnitsToMeters(const QVariant& distance) const
{
    return FactMetaData::appSettingsHorizontalDistanceUnitsToMeters(distance);
}

// Heights have a unit setting of their own, so a height sent through the horizontal pair could be
// shown in the wrong unit.
QVariant QmlUnitsConversion::metersToAppSettingsVerticalDistanceUnits(const QVariant& meters) const
{
    return FactMetaData::metersToAppSettingsVerticalDistanceUnits(meters);
}

QVariant QmlUnitsConversion::appSettingsVerticalDistanceUnitsToMeters(const QVariant& distance) const
{
    return FactMetaData::appSettingsVerticalDistanceUnitsToMeters(distance);
}

QVariant QmlUnitsConversion::gramsToAppSettingsWeightUnits(const QVariant& grams) const
{
    return FactMetaData::gramsToAppSettingsWeightUnits(grams);
}

QVariant QmlUnitsConversion::appSettingsWeightUnitsToGrams(const QVariant& weight) const
{
    return FactMetaData::appSettingsWeightUnitsToGrams(weight);
}

// Areas cannot go through the length conversion, as the factor is squared: 1 m is about 3.28 ft,
// but 1 square metre is about 10.76 square feet.
QVariant QmlUnitsConversion::squareMetersToAppSettingsAreaUnits(const QVariant& squareMeters) const
{
    return FactMetaData::squareMetersToAppSettingsAreaUnits(squareMeters);
}

QVariant QmlUnitsConversion::appSettingsAreaUnitsToSquareMeters(const QVariant& area) const
{
    return FactMetaData::appSettingsAreaUnitsToSquareMeters(area);
}

QVariant QmlUnitsConversion::metersSecondToAppSettingsSpeedUnits(const QVariant& metersSecond) const
{
    return FactMetaData::metersSecondToAppSettingsSpeedUnits(metersSecond);
}

QVariant QmlUnitsConversion::appSettingsSpeedUnitsToMetersSecond(const QVariant& speed) const
{
    return FactMetaData::appSettingsSpeedUnitsToMetersSecond(speed);
}

// The angle is not wrapped into one turn: 90 gives about 1.571 and 720 gives about 12.566.
double QmlUnitsConversion::degreesToRadians(double degrees) const
{
    return degrees * M_PI / 180.0;
}

// Inverse of degreesToRadians, also without wrapping: 1 rad gives about 57.296 degrees.
double QmlUnitsConversion::radiansToDegrees(double radians) const
{
    return radians * 180.0 / M_PI;
}
