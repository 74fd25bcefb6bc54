/*
 * Registers the brand image settings type and hands out its two facts, each filled in by
 * _settingsFact under the accessor's own name.
 */
#include "BrandImageSettings.h"

BrandImageSettings::BrandImageSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<BrandImageSettings>("BrandImageSettings");
}

Fact* BrandImageSettings::userBrandImageIndoor()
{
    return _settingsFact(_userBrandImageIndoor, QStringLiteral("userBrandImageIndoor"));
}

Fact* BrandImageSettings::userBrandImageOutdoor()
{
    return _settingsFact(_userBrandImageOutdoor, QStringLiteral("userBrandImageOutdoor"));
}
