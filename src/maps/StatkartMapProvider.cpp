/*
 * Builds the tile URL from the family's base address and a fixed path.
 */
#include "StatkartMapProvider.h"

#include "MapProviderServers.h"

StatkartMapProvider::StatkartMapProvider(const QString& providerType)
    : MapProvider(providerType, QStringLiteral("https://norgeskart.no/"), QStringLiteral("png"),
        defaultAverageTileSize, KVXLocation::QGeoMapType::StreetMap)
{
}

QString StatkartMapProvider::tileUrlString(int x, int y, int zoom) const
{
    // Chained arg() calls fill the lowest-numbered marker left, so the path ends in zoom, row,
    // column.
    return MapProviderServers::baseUrl(MapProviderServers::Statkart)
        + QStringLiteral("/v1/wmts/1.0.0/topo/default/webmercator/%1/%2/%3").arg(zoom).arg(y).arg(x);
}
