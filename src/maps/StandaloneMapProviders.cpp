/*
 * Builds tile URLs for four providers that differ in row order, credentials and placeholders.
 * Three append a path to their family's base address; the fourth fills in a template from the
 * settings. Where a key or template is needed and its setting is empty, the result is an empty
 * string, meaning no tile. Settings are read on each call, so a change applies to the next URL.
 */
#include "StandaloneMapProviders.h"

#include "AppSettings.h"
#include "MapProviderServers.h"

#include <QtCore/QRegularExpression>

SvalbardMapProvider::SvalbardMapProvider()
    : MapProvider(QStringLiteral("Svalbard Topo"), QStringLiteral("https://geodata.npolar.no/"), QStringLiteral("png"),
        defaultAverageTileSize, KVXLocation::QGeoMapType::StreetMap)
{
}

QString SvalbardMapProvider::tileUrlString(int x, int y, int zoom) const
{
    // The row comes before the column in this path; swapping the last two arg() calls would ask
    // for other tiles.
    return MapProviderServers::baseUrl(MapProviderServers::Svalbard)
        + QStringLiteral("/arcgis/rest/services/Basisdata/NP_Basiskart_Svalbard_WMTS_3857/MapServer/WMTS/tile/1.0.0/"
                         "Basisdata_NP_Basiskart_Svalbard_WMTS_3857/default/default028mm/%1/%2/%3")
              .arg(zoom)
              .arg(y)
              .arg(x);
}

EniroMapProvider::EniroMapProvider()
    : MapProvider(QStringLiteral("Eniro Topo"), QStringLiteral("https://map.eniro.com/"), QStringLiteral("png"),
        defaultAverageTileSize, KVXLocation::QGeoMapType::StreetMap)
{
}

QString EniroMapProvider::tileUrlString(int x, int y, int zoom) const
{
    // Turns a row counted from the north into one counted from the south: at zoom 3, row 2 becomes
    // 8 - 1 - 2 = 5. The clamp keeps the shift within what 64 bits can hold.
    const qint64 row = (qint64(1) << qBound(0, zoom, 62)) - 1 - y;
    return MapProviderServers::baseUrl(MapProviderServers::Eniro)
        + QStringLiteral("/geowebcache/service/tms1.0.0/map/%1/%2/%3.%4")
              .arg(QString::number(zoom), QString::number(x), QString::number(row), imageFormat());
}

// The referrer is made from the default address, so setBaseUrl changes where tiles are fetched but
// not the referrer.
LINZBasemapMapProvider::LINZBasemapMapProvider()
    : MapProvider(QStringLiteral("LINZ Basemap"),
        MapProviderServers::defaultBaseUrl(MapProviderServers::LINZ) + QStringLiteral("/v1/tiles/aerial"),
        QStringLiteral("png"), defaultAverageTileSize, KVXLocation::QGeoMapType::SatelliteMapDay)
{
}

QString LINZBasemapMapProvider::tileUrlString(int x, int y, int zoom) const
{
    const QString key = appSettingText(&AppSettings::linzToken);
    if (key.isEmpty()) {
        return QString();
    }
    return MapProviderServers::baseUrl(MapProviderServers::LINZ)
        + QStringLiteral("/v1/tiles/aerial/EPSG:3857/%1/%2/%3.%4?api=%5")
              .arg(QString::number(zoom), QString::number(x), QString::number(y), imageFormat(), key);
}

// With no format of its own, detectImageFormat gives an empty text for bytes whose signature it
// doesn't know.
CustomURLMapProvider::CustomURLMapProvider()
    : MapProvider(QStringLiteral("CustomURL Custom"), QString(), QString(), defaultAverageTileSize,
        KVXLocation::QGeoMapType::CustomMap)
{
}

QString CustomURLMapProvider::tileUrlString(int x, int y, int zoom) const
{
    // A function-local static: compiled once, thread-safe.
    static const QRegularExpression zoomPattern(QStringLiteral("\\{(z|zoom)\\}"));
    QString url = appSettingText(&AppSettings::customURL);
    if (url.isEmpty()) {
        return QString();
    }
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    // With column 5, row 3 and zoom 4, "t/{z}/{x}/{y}" becomes "t/4/5/3". Repeated placeholders
    // are all replaced.
    url.replace(zoomPattern, QString::number(zoom));
    return url;
}
