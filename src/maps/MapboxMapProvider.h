/*
 * The base class holds the layer id and builds the tile URL; the derived classes only pass a name,
 * a layer id, an average tile size and a map style to its constructor. UrlFactory looks providers
 * up by these names and hashes them into cache keys, so renaming one cuts it off from tiles
 * already stored.
 */
#pragma once

// Mapbox styles: the operator's access token in the query; no token, no tiles. The custom style
// takes the account and style from the settings.

#include "MapProvider.h"

class MapboxMapProvider : public MapProvider
{
public:
    MapboxMapProvider(const QString& providerType, const QString& layerId, int averageTileSize,
        KVXLocation::QGeoMapType::MapStyle mapStyle);

    QString tileUrlString(int x, int y, int zoom) const override;

    // A marker that tileUrlString compares with to pick the URL built from the settings; it does
    // not become part of a URL itself. As a compile-time constant it is ready when the provider
    // list is built before main.
    static constexpr const char* customLayerId = "mapbox.custom";

private:
    // The style's name in the URL path, version suffix included, unless it equals customLayerId.
    const QString _layerId;
};

class MapboxStreetMapProvider : public MapboxMapProvider
{
public:
    // With 5648 bytes a tile instead of the default 13652, 1000 tiles are estimated at about 5.6
    // MB rather than 13.7 MB.
    MapboxStreetMapProvider()
        : MapboxMapProvider(
            QStringLiteral("Mapbox Streets"), QStringLiteral("streets-v10"), 5648, KVXLocation::QGeoMapType::StreetMap)
    {
    }
};

class MapboxLightMapProvider : public MapboxMapProvider
{
public:
    MapboxLightMapProvider()
        : MapboxMapProvider(QStringLiteral("Mapbox Light"), QStringLiteral("light-v9"), defaultAverageTileSize,
            KVXLocation::QGeoMapType::CustomMap)
    {
    }
};

class MapboxDarkMapProvider : public MapboxMapProvider
{
public:
    MapboxDarkMapProvider()
        : MapboxMapProvider(QStringLiteral("Mapbox Dark"), QStringLiteral("dark-v9"), defaultAverageTileSize,
            KVXLocation::QGeoMapType::CustomMap)
    {
    }
};

class MapboxSatelliteMapProvider : public MapboxMapProvider
{
public:
    // Imagery is estimated heavier than the default, at 15739 bytes a tile.
    MapboxSatelliteMapProvider()
        : MapboxMapProvider(QStringLiteral("Mapbox Satellite"), QStringLiteral("satellite-v9"), 15739,
            KVXLocation::QGeoMapType::SatelliteMapDay)
    {
    }
};

class MapboxHybridMapProvider : public MapboxMapProvider
{
public:
    MapboxHybridMapProvider()
        : MapboxMapProvider(QStringLiteral("Mapbox Hybrid"), QStringLiteral("satellite-streets-v10"), 15739,
            KVXLocation::QGeoMapType::HybridMap)
    {
    }
};

class MapboxStreetsBasicMapProvider : public MapboxMapProvider
{
public:
    MapboxStreetsBasicMapProvider()
        : MapboxMapProvider(QStringLiteral("Mapbox StreetsBasic"), QStringLiteral("basic-v9"), defaultAverageTileSize,
            KVXLocation::QGeoMapType::StreetMap)
    {
    }
};

class MapboxOutdoorsMapProvider : public MapboxMapProvider
{
public:
    MapboxOutdoorsMapProvider()
        : MapboxMapProvider(QStringLiteral("Mapbox Outdoors"), QStringLiteral("outdoors-v10"), defaultAverageTileSize,
            KVXLocation::QGeoMapType::CustomMap)
    {
    }
};

class MapboxBrightMapProvider : public MapboxMapProvider
{
public:
    MapboxBrightMapProvider()
        : MapboxMapProvider(QStringLiteral("Mapbox Bright"), QStringLiteral("bright-v9"), defaultAverageTileSize,
            KVXLocation::QGeoMapType::CustomMap)
    {
    }
};

class MapboxCustomMapProvider : public MapboxMapProvider
{
public:
    MapboxCustomMapProvider()
        : MapboxMapProvider(QStringLiteral("Mapbox Custom"), QLatin1String(customLayerId), defaultAverageTileSize,
            KVXLocation::QGeoMapType::CustomMap)
    {
    }
};
