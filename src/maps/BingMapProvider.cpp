/*
 * Builds Bing tile addresses by turning column, row and zoom into a quadkey and spreading requests
 * over four servers.
 */
#include "BingMapProvider.h"

#include "MapProviderServers.h"

BingMapProvider::BingMapProvider(const QString& providerType, const QString& layer, const QString& imageFormat,
    int averageTileSize, KVXLocation::QGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("https://www.bing.com/maps/"), imageFormat, averageTileSize, mapStyle)
    , _layer(layer)
{
}

// Each digit joins one bit of x (worth 1) and one of y (worth 2). For x 3, y 5, zoom 3 the digits
// are 2, 1 and 3, giving "213".
QString BingMapProvider::quadKey(int x, int y, int zoom)
{
    QString key;
    key.reserve(qMax(zoom, 0));
    for (int i = zoom; i > 0; i--) {
        const int mask = 1 << (i - 1);
        char digit = '0';
        if (x & mask) {
            digit += 1;
        }
        if (y & mask) {
            digit += 2;
        }
        key.append(QLatin1Char(digit));
    }
    return key;
}

QString BingMapProvider::tileUrlString(int x, int y, int zoom) const
{
    // Neighbouring tiles go to different servers, and a tile keeps its server: x 3, y 5 gives 13 %
    // 4 = 1.
    const int server = (x + 2 * y) % 4;
    return MapProviderServers::baseUrl(MapProviderServers::Bing, server) + QStringLiteral("/tiles/") + _layer
        + quadKey(x, y, zoom) + QLatin1Char('.') + imageFormat() + QStringLiteral("?g=2981&mkt=") + language();
}
