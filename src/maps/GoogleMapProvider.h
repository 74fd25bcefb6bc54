/*
 * Declares one family class that builds the tile URLs and leaf classes that supply nothing but
 * constructor arguments. The family keeps the layer pair and passes name, image format, average
 * tile size and map style on to MapProvider. A URL request on a leaf runs the family's
 * tileUrlString, so another layer needs just another constructor.
 */
#pragma once

// Google's tile servers: four servers, the layer as a key and value pair in the path.

#include "MapProvider.h"

class GoogleMapProvider : public MapProvider
{
public:
    GoogleMapProvider(const QString& providerType, const QString& layerKey, const QString& layerValue,
        const QString& imageFormat, int averageTileSize, KVXLocation::QGeoMapType::MapStyle mapStyle);

    QString tileUrlString(int x, int y, int zoom) const override;

private:
    // Both halves are fixed at construction and joined with "=" in the path, so "lyrs" and "m"
    // give /vt/lyrs=m.
    const QString _layerKey;
    const QString _layerValue;
};

// The leaves differ only in what they hand their family.
class GoogleStreetMapProvider : public GoogleMapProvider
{
public:
    GoogleStreetMapProvider()
        : GoogleMapProvider(QStringLiteral("Google Street Map"), QStringLiteral("lyrs"), QStringLiteral("m"),
            QStringLiteral("png"), 4913, KVXLocation::QGeoMapType::StreetMap)
    {
    }
};

class GoogleSatelliteMapProvider : public GoogleMapProvider
{
public:
    GoogleSatelliteMapProvider()
        : GoogleMapProvider(QStringLiteral("Google Satellite"), QStringLiteral("lyrs"), QStringLiteral("s"),
            QStringLiteral("jpg"), 56887, KVXLocation::QGeoMapType::SatelliteMapDay)
    {
    }
};

class GoogleTerrainMapProvider : public GoogleMapProvider
{
public:
    // The value holds a comma and goes into the URL as it stands, giving /vt/v=t,r.
    GoogleTerrainMapProvider()
        : GoogleMapProvider(QStringLiteral("Google Terrain"), QStringLiteral("v"), QStringLiteral("t,r"),
            QStringLiteral("png"), 19391, KVXLocation::QGeoMapType::TerrainMap)
    {
    }
};

class GoogleHybridMapProvider : public GoogleMapProvider
{
public:
    GoogleHybridMapProvider()
        : GoogleMapProvider(QStringLiteral("Google Hybrid"), QStringLiteral("lyrs"), QStringLiteral("y"),
            QStringLiteral("png"), 56887, KVXLocation::QGeoMapType::HybridMap)
    {
    }
};

class GoogleLabelsMapProvider : public GoogleMapProvider
{
public:
    GoogleLabelsMapProvider()
        : GoogleMapProvider(QStringLiteral("Google Labels"), QStringLiteral("lyrs"), QStringLiteral("h"),
            QStringLiteral("png"), 13652, KVXLocation::QGeoMapType::CustomMap)
    {
    }
};
