/*
 * Hands out the base station settings of the group "RTK" through the inherited _settingsFact, one
 * pointer member and one name for each.
 */
#include "RTKSettings.h"

RTKSettings::RTKSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<RTKSettings>("RTKSettings");
}

Fact* RTKSettings::surveyInAccuracyLimit()
{
    return _settingsFact(_surveyInAccuracyLimit, QStringLiteral("surveyInAccuracyLimit"));
}

Fact* RTKSettings::surveyInMinObservationDuration()
{
    return _settingsFact(_surveyInMinObservationDuration, QStringLiteral("surveyInMinObservationDuration"));
}

// This switch and the four fixedBasePosition facts are independent here: the accessors return the
// position facts whatever the switch says, so a reader has to look at the switch itself.
Fact* RTKSettings::useFixedBasePosition()
{
    return _settingsFact(_useFixedBasePosition, QStringLiteral("useFixedBasePosition"));
}

Fact* RTKSettings::fixedBasePositionLatitude()
{
    return _settingsFact(_fixedBasePositionLatitude, QStringLiteral("fixedBasePositionLatitude"));
}

Fact* RTKSettings::fixedBasePositionLongitude()
{
    return _settingsFact(_fixedBasePositionLongitude, QStringLiteral("fixedBasePositionLongitude"));
}

Fact* RTKSettings::fixedBasePositionAltitude()
{
    return _settingsFact(_fixedBasePositionAltitude, QStringLiteral("fixedBasePositionAltitude"));
}

Fact* RTKSettings::fixedBasePositionAccuracy()
{
    return _settingsFact(_fixedBasePositionAccuracy, QStringLiteral("fixedBasePositionAccuracy"));
}
