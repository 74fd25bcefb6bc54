/*
 * Builds tile addresses with the layer as a path element, on the server that MapProviderServers
 * names.
 */
#include "CyberJapanMapProvider.h"

#include "MapProviderServers.h"

CyberJapanMapProvider::CyberJapanMapProvider(
    const QString& providerType, const QString& layerId, const QString& imageFormat)
    : MapProvider(providerType, MapProviderServers::defaultBaseUrl(MapProviderServers::CyberJapan)
            + QStringLiteral("/xyz/std"),
        imageFormat, defaultAverageTileSize, KVXLocation::QGeoMapType::StreetMap)
    , _layerId(layerId)
{
}

QString CyberJapanMapProvider::tileUrlString(int x, int y, int zoom) const
{
    // Zoom comes before column and row: layer "std", zoom 5, x 28, y 12 gives
    // "/xyz/std/5/28/12.png".
    return MapProviderServers::baseUrl(MapProviderServers::CyberJapan)
        + QStringLiteral("/xyz/%1/%2/%3/%4.%5")
              .arg(_layerId, QString::number(zoom), QString::number(x), QString::number(y), imageFormat());
}
