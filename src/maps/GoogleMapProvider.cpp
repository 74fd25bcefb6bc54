/*
 * Builds Google tile URLs from the layer pair given at construction and the tile's position.
 * Column and row also choose the server and the length of the trailing "s" value, so the same tile
 * gives the same URL as long as the language stays the same.
 */
#include "GoogleMapProvider.h"

#include "MapProviderServers.h"

GoogleMapProvider::GoogleMapProvider(const QString& providerType, const QString& layerKey, const QString& layerValue,
    const QString& imageFormat, int averageTileSize, KVXLocation::QGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("https://www.google.com/maps/preview"), imageFormat, averageTileSize,
        mapStyle)
    , _layerKey(layerKey)
    , _layerValue(layerValue)
{
}

QString GoogleMapProvider::tileUrlString(int x, int y, int zoom) const
{
    static const QString galileo = QStringLiteral("Galileo");
    // Spreads neighbouring tiles over servers 0 to 3: x 5, y 3 gives 11 % 4 = 3.
    const int server = (x + 2 * y) % 4;
    // The servers' own quirk: rows of five digits take an extra "&s=" after the column.
    const QString extra = (y >= 10000 && y < 100000) ? QStringLiteral("&s=") : QString();
    // Takes 0 to 7 leading letters: x 5, y 3 gives 18 % 8 = 2, so "Ga".
    const QString s = galileo.left((3 * x + y) % 8);
    return MapProviderServers::baseUrl(MapProviderServers::Google, server) + QStringLiteral("/vt/") + _layerKey
        + QLatin1Char('=') + _layerValue + QStringLiteral("&hl=") + language() + QStringLiteral("&x=")
        + QString::number(x) + extra + QStringLiteral("&y=") + QString::number(y) + QStringLiteral("&z=")
        + QString::number(zoom) + QStringLiteral("&s=") + s + QStringLiteral("&scale=1");
}
