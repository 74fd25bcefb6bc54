/*
 * Makes the mission planning options available as facts of the group "PlanView". The accessors
 * share one pattern: the pointer member and the setting's name go to the inherited _settingsFact,
 * and the result goes to the caller. None of them interprets the value, so what an option does is
 * decided by the code that reads it.
 */
#include "PlanViewSettings.h"

PlanViewSettings::PlanViewSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<PlanViewSettings>("PlanViewSettings");
}

Fact* PlanViewSettings::displayPresetsTabFirst()
{
    return _settingsFact(_displayPresetsTabFirst, QStringLiteral("displayPresetsTabFirst"));
}

Fact* PlanViewSettings::showMissionItemStatus()
{
    return _settingsFact(_showMissionItemStatus, QStringLiteral("showMissionItemStatus"));
}

Fact* PlanViewSettings::takeoffItemNotRequired()
{
    return _settingsFact(_takeoffItemNotRequired, QStringLiteral("takeoffItemNotRequired"));
}

Fact* PlanViewSettings::useConditionGate()
{
    return _settingsFact(_useConditionGate, QStringLiteral("useConditionGate"));
}

Fact* PlanViewSettings::showGimbalOnlyWhenSet()
{
    return _settingsFact(_showGimbalOnlyWhenSet, QStringLiteral("showGimbalOnlyWhenSet"));
}

Fact* PlanViewSettings::vtolTransitionDistance()
{
    return _settingsFact(_vtolTransitionDistance, QStringLiteral("vtolTransitionDistance"));
}
