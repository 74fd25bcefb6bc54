#include "ComponentInformationTranslation.h"

ComponentInformationTranslation::ComponentInformationTranslation(
    QObject* parent, KVXCachedFileDownload* cachedFileDownload)
    : QObject(parent)
    , _cachedFileDownload(cachedFileDownload)
{
}

bool ComponentInformationTranslation::downloadAndTranslate(const QString&, const QString&, int)
{
    return false;
}
