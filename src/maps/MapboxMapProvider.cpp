/*
 * Builds Mapbox tile URLs in one of two shapes: stock styles put the layer id in the path, the
 * custom one an account and style from the settings. The token is read on each call, so a new one
 * applies to the next URL.
 */
#include "MapboxMapProvider.h"

#include "AppSettings.h"
#include "MapProviderServers.h"

MapboxMapProvider::MapboxMapProvider(const QString& providerType, const QString& layerId, int averageTileSize,
    KVXLocation::QGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QStringLiteral("https://www.mapbox.com/"), QStringLiteral("jpg"), averageTileSize,
        mapStyle)
    , _layerId(layerId)
{
}

QString MapboxMapProvider::tileUrlString(int x, int y, int zoom) const
{
    const QString token = appSettingText(&AppSettings::mapboxToken);
    if (token.isEmpty()) {
        return QString();
    }
    const QString base = MapProviderServers::baseUrl(MapProviderServers::Mapbox);
    if (_layerId == QLatin1String(customLayerId)) {
        // One arg() call with all the values fills the markers in a single pass, so a percent sign
        // and digit inside a setting are not taken for a marker.
        return base
            + QStringLiteral("/styles/v1/%1/%2/tiles/256/%3/%4/%5?access_token=%6")
                  .arg(appSettingText(&AppSettings::mapboxAccount), appSettingText(&AppSettings::mapboxStyle),
                      QString::number(zoom), QString::number(x), QString::number(y), token);
    }
    return base
        + QStringLiteral("/styles/v1/mapbox/%1/tiles/%2/%3/%4?access_token=%5")
              .arg(_layerId, QString::number(zoom), QString::number(x), QString::number(y), token);
}
