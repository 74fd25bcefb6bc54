#include "CommsSettings.h"

// Placeholder values until the settings groups are wired in.
namespace CommsSettings {

QByteArray mavlink2SigningKey()
{
    return QByteArray();
}

bool forwardMavlink()
{
    return false;
}

bool telemetrySave()
{
    return true;
}

bool telemetrySaveNotArmed()
{
    return false;
}

bool disableAllPersistence()
{
    return false;
}

QString telemetrySavePath()
{
    return QString();
}

} // namespace CommsSettings
