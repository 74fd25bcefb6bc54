/*
 * Builds VWorld tile URLs, with the token and layer in the path and the row before the column. The
 * area test comes first, so an address outside it costs no settings lookup.
 */
#include "VWorldMapProvider.h"

#include "AppSettings.h"
#include "MapProviderServers.h"

#include <cmath>

VWorldMapProvider::VWorldMapProvider(const QString& providerType, const QString& layerId, const QString& imageFormat,
    KVXLocation::QGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("map.vworld.kr"), imageFormat, defaultAverageTileSize, mapStyle)
    , _layerId(layerId)
{
}

bool VWorldMapProvider::covers(int x, int y, int zoom)
{
    if (zoom < 5 || zoom > 19) {
        return false;
    }
    // The bounds are set for zoom 6 and double with each level, while f widens the far edges. At
    // zoom 7, e = 2 and f = 1, so columns 106 to 111 and rows 44 to 53 pass, ends included.
    const double e = std::pow(2.0, zoom - 6);
    const double f = 2.0 * zoom - 13.0;
    return x >= int(e * 53) && x <= int(e * 55 + f) && y >= int(e * 22) && y <= int(e * 26 + f);
}

QString VWorldMapProvider::tileUrlString(int x, int y, int zoom) const
{
    if (!covers(x, y, zoom)) {
        return QString();
    }
    return MapProviderServers::baseUrl(MapProviderServers::VWorld)
        + QStringLiteral("/req/wmts/1.0.0/%1/%2/%3/%4/%5.%6")
              .arg(appSettingText(&AppSettings::vworldToken), _layerId, QString::number(zoom), QString::number(y),
                  QString::number(x), imageFormat());
}
