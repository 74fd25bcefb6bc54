/*
 * Hands out the Remote ID declarations as facts of the group "RemoteID". The accessors fall into
 * operator ID, self ID, basic ID, fixed location and classification, and all of them pass their
 * pointer member and setting name to the inherited _settingsFact. The class keeps no rules between
 * the settings; combining them is up to the reader.
 */
#include "RemoteIDSettings.h"

RemoteIDSettings::RemoteIDSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<RemoteIDSettings>("RemoteIDSettings");
}

Fact* RemoteIDSettings::operatorID()
{
    return _settingsFact(_operatorID, QStringLiteral("operatorID"));
}

// A setting like the others: the flag is not computed from operatorID here, so code that changes
// the ID has to update the flag as well.
Fact* RemoteIDSettings::operatorIDValid()
{
    return _settingsFact(_operatorIDValid, QStringLiteral("operatorIDValid"));
}

Fact* RemoteIDSettings::operatorIDType()
{
    return _settingsFact(_operatorIDType, QStringLiteral("operatorIDType"));
}

Fact* RemoteIDSettings::sendOperatorID()
{
    return _settingsFact(_sendOperatorID, QStringLiteral("sendOperatorID"));
}

// The free, emergency and extended texts are separate settings, so changing selfIDType leaves all
// three in place.
Fact* RemoteIDSettings::selfIDFree()
{
    return _settingsFact(_selfIDFree, QStringLiteral("selfIDFree"));
}

Fact* RemoteIDSettings::selfIDEmergency()
{
    return _settingsFact(_selfIDEmergency, QStringLiteral("selfIDEmergency"));
}

Fact* RemoteIDSettings::selfIDExtended()
{
    return _settingsFact(_selfIDExtended, QStringLiteral("selfIDExtended"));
}

Fact* RemoteIDSettings::selfIDType()
{
    return _settingsFact(_selfIDType, QStringLiteral("selfIDType"));
}

Fact* RemoteIDSettings::sendSelfID()
{
    return _settingsFact(_sendSelfID, QStringLiteral("sendSelfID"));
}

Fact* RemoteIDSettings::basicID()
{
    return _settingsFact(_basicID, QStringLiteral("basicID"));
}

Fact* RemoteIDSettings::basicIDType()
{
    return _settingsFact(_basicIDType, QStringLiteral("basicIDType"));
}

Fact* RemoteIDSettings::basicIDUaType()
{
    return _settingsFact(_basicIDUaType, QStringLiteral("basicIDUaType"));
}

Fact* RemoteIDSettings::sendBasicID()
{
    return _settingsFact(_sendBasicID, QStringLiteral("sendBasicID"));
}

Fact* RemoteIDSettings::region()
{
    return _settingsFact(_region, QStringLiteral("region"));
}

Fact* RemoteIDSettings::locationType()
{
    return _settingsFact(_locationType, QStringLiteral("locationType"));
}

// The fixed coordinates are returned whatever locationType holds; the accessors make no choice
// between location sources.
Fact* RemoteIDSettings::latitudeFixed()
{
    return _settingsFact(_latitudeFixed, QStringLiteral("latitudeFixed"));
}

Fact* RemoteIDSettings::longitudeFixed()
{
    return _settingsFact(_longitudeFixed, QStringLiteral("longitudeFixed"));
}

Fact* RemoteIDSettings::altitudeFixed()
{
    return _settingsFact(_altitudeFixed, QStringLiteral("altitudeFixed"));
}

Fact* RemoteIDSettings::classificationType()
{
    return _settingsFact(_classificationType, QStringLiteral("classificationType"));
}

Fact* RemoteIDSettings::categoryEU()
{
    return _settingsFact(_categoryEU, QStringLiteral("categoryEU"));
}

Fact* RemoteIDSettings::classEU()
{
    return _settingsFact(_classEU, QStringLiteral("classEU"));
}
