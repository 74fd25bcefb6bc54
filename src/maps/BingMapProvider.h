/*
 * Declares a common base that builds the addresses and three map types that differ just in what
 * they pass to its constructor. A further layer needs another small class of this kind, with no
 * change to the address code.
 */
#pragma once

// Bing's tile servers: four servers, tiles addressed by quadkey.

#include "MapProvider.h"

class BingMapProvider : public MapProvider
{
public:
    BingMapProvider(const QString& providerType, const QString& layer, const QString& imageFormat,
        int averageTileSize, KVXLocation::QGeoMapType::MapStyle mapStyle);

    bool isBing() const override { return true; }
    QString tileUrlString(int x, int y, int zoom) const override;

    // One digit per zoom level, the most significant level first; empty at zoom 0.
    static QString quadKey(int x, int y, int zoom);

private:
    // Goes directly before the quadkey in the path, with no separator.
    const QString _layer;
};

class BingRoadMapProvider : public BingMapProvider
{
public:
    // With layer "r" and format "png", quadkey 213 is requested as "r213.png".
    BingRoadMapProvider()
        : BingMapProvider(QStringLiteral("Bing Road"), QStringLiteral("r"), QStringLiteral("png"), 1297,
            KVXLocation::QGeoMapType::StreetMap)
    {
    }
};

class BingSatelliteMapProvider : public BingMapProvider
{
public:
    // The format passed here is also the file ending in the address, so it must be one that the
    // layer is served in.
    BingSatelliteMapProvider()
        : BingMapProvider(QStringLiteral("Bing Satellite"), QStringLiteral("a"), QStringLiteral("jpg"), 19597,
            KVXLocation::QGeoMapType::SatelliteMapDay)
    {
    }
};

class BingHybridMapProvider : public BingMapProvider
{
public:
    BingHybridMapProvider()
        : BingMapProvider(QStringLiteral("Bing Hybrid"), QStringLiteral("h"), QStringLiteral("jpg"), 19597,
            KVXLocation::QGeoMapType::HybridMap)
    {
    }
};
