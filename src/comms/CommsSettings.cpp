#include "CommsSettings.h"

#include "AppSettings.h"
#include "Fact.h"
#include "SettingsManager.h"

namespace {

// Null before the settings groups exist (and during shutdown): the defaults below apply then.
AppSettings* appSettings()
{
    SettingsManager* const manager = SettingsManager::instance();
    return manager ? manager->appSettings() : nullptr;
}

bool boolSetting(Fact* (AppSettings::*fact)(), bool defaultValue)
{
    AppSettings* const settings = appSettings();
    return settings ? (settings->*fact)()->rawValue().toBool() : defaultValue;
}

} // namespace

namespace CommsSettings {

QByteArray mavlink2SigningKey()
{
    AppSettings* const settings = appSettings();
    return settings ? settings->mavlink2SigningKey()->rawValue().toString().toUtf8() : QByteArray();
}

bool forwardMavlink()
{
    return boolSetting(&AppSettings::forwardMavlink, false);
}

bool telemetrySave()
{
    return boolSetting(&AppSettings::telemetrySave, true);
}

bool telemetrySaveNotArmed()
{
    return boolSetting(&AppSettings::telemetrySaveNotArmed, false);
}

bool disableAllPersistence()
{
    return boolSetting(&AppSettings::disableAllPersistence, false);
}

QString telemetrySavePath()
{
    AppSettings* const settings = appSettings();
    return settings ? settings->telemetrySavePath() : QString();
}

} // namespace CommsSettings
