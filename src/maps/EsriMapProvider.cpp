/*
 * Builds Esri tile requests: the layer id goes into the URL path, while the token is read from the
 * settings on each call, so a changed token needs no new provider.
 */
#include "EsriMapProvider.h"

#include "AppSettings.h"
#include "MapProviderServers.h"

EsriMapProvider::EsriMapProvider(
    const QString& providerType, const QString& layerId, KVXLocation::QGeoMapType::MapStyle mapStyle)
    : MapProvider(providerType, QString(), QString(), defaultAverageTileSize, mapStyle)
    , _layerId(layerId)
{
}

QByteArray EsriMapProvider::userToken() const
{
    return appSettingText(&AppSettings::esriToken).toUtf8();
}

QString EsriMapProvider::tileUrlString(int x, int y, int zoom) const
{
    // Row comes before column here: zoom 3, x 5, y 2 ends in /tile/3/2/5.
    return MapProviderServers::baseUrl(MapProviderServers::Esri)
        + QStringLiteral("/ArcGIS/rest/services/%1/MapServer/tile/%2/%3/%4").arg(_layerId).arg(zoom).arg(y).arg(x);
}
