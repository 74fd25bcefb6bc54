/*
 * Builds MapQuest tile URLs with the layer, zoom, column and row in that order in the path.
 */
#include "MapQuestMapProvider.h"

#include "MapProviderServers.h"

MapQuestMapProvider::MapQuestMapProvider(
    const QString& providerType, const QString& layerId, KVXLocation::QGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("https://mapquest.com"), QStringLiteral("jpg"), defaultAverageTileSize,
        mapStyle)
    , _layerId(layerId)
{
}

QString MapQuestMapProvider::tileUrlString(int x, int y, int zoom) const
{
    // Neighbours in a row go to different servers, and a tile keeps its server: x = 5, y = 3 gives
    // 11 % 4 = 3.
    const int server = (x + 2 * y) % 4;
    return MapProviderServers::baseUrl(MapProviderServers::MapQuest, server)
        + QStringLiteral("/tiles/1.0.0/%1/%2/%3/%4.%5")
              .arg(_layerId, QString::number(zoom), QString::number(x), QString::number(y), imageFormat());
}
