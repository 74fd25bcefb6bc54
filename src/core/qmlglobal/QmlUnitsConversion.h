#pragma once

// Unit conversions for QML in the operator's units (the unit settings), forwarded to the fact
// metadata's conversions.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

class QmlUnitsConversion : public QObject
{
    Q_OBJECT

    // The unit settings change only with a restart, so the unit texts never change while QML shows
    // them; the signal exists for QML's sake.
    Q_PROPERTY(QString appSettingsHorizontalDistanceUnitsString READ appSettingsHorizontalDistanceUnitsString NOTIFY
            unitsChanged)
    Q_PROPERTY(
        QString appSettingsVerticalDistanceUnitsString READ appSettingsVerticalDistanceUnitsString NOTIFY unitsChanged)
    Q_PROPERTY(QString appSettingsAreaUnitsString READ appSettingsAreaUnitsString NOTIFY unitsChanged)
    Q_PROPERTY(QString appSettingsWeightUnitsString READ appSettingsWeightUnitsString NOTIFY unitsChanged)
    Q_PROPERTY(QString appSettingsSpeedUnitsString READ appSettingsSpeedUnitsString NOTIFY unitsChanged)

public:
    explicit QmlUnitsConversion(QObject* parent = nullptr);

    QString appSettingsHorizontalDistanceUnitsString() const;
    QString appSettingsVerticalDistanceUnitsString() const;
    QString appSettingsAreaUnitsString() const;
    QString appSettingsWeightUnitsString() const;
    QString appSettingsSpeedUnitsString() const;

    Q_INVOKABLE QVariant metersToAppSettingsHorizontalDistanceUnits(const QVariant& meters) const;
    Q_INVOKABLE QVariant appSettingsHorizontalDistanceUnitsToMeters(const QVariant& distance) const;
    Q_INVOKABLE QVariant metersToAppSettingsVerticalDistanceUnits(const QVariant& meters) const;
    Q_INVOKABLE QVariant appSettingsVerticalDistanceUnitsToMeters(const QVariant& distance) const;
    Q_INVOKABLE QVariant gramsToAppSettingsWeightUnits(const QVariant& grams) const;
    Q_INVOKABLE QVariant appSettingsWeightUnitsToGrams(const QVariant& weight) const;
    Q_INVOKABLE QVariant squareMetersToAppSettingsAreaUnits(const QVariant& squareMeters) const;
    Q_INVOKABLE QVariant appSettingsAreaUnitsToSquareMeters(const QVariant& area) const;
    Q_INVOKABLE QVariant metersSecondToAppSettingsSpeedUnits(const QVariant& metersSecond) const;
    Q_INVOKABLE QVariant appSettingsSpeedUnitsToMetersSecond(const QVariant& speed) const;
    Q_INVOKABLE double degreesToRadians(double degrees) const;
    Q_INVOKABLE double radiansToDegrees(double radians) const;

signals:
    void unitsChanged();
};
