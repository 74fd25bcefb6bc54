#pragma once

// Providers of elevation tiles rather than images. Copernicus tiles are 0.01-degree cells of the
// terrain service's carpet replies, rows growing northward, converted into binary terrain tiles.

#include "MapProvider.h"

class ElevationProvider : public MapProvider
{
public:
    using MapProvider::MapProvider;

    bool isElevation() const override { return true; }
    // The downloaded reply as a binary terrain tile; empty when it cannot be converted.
    virtual QByteArray toTerrainTile(const QByteArray& image) const = 0;
};

class CopernicusElevationProvider : public ElevationProvider
{
public:
    CopernicusElevationProvider();

    // Degrees per tile side.
    static constexpr double tileSizeDegrees = 0.01;

    int lonToTileX(double lon, int zoom) const override;
    int latToTileY(double lat, int zoom) const override;
    KVXTileSet tileSetForArea(int zoom, double topleftLon, double topleftLat, double bottomRightLon,
        double bottomRightLat) const override;
    QString tileUrlString(int x, int y, int zoom) const override;
    QByteArray toTerrainTile(const QByteArray& image) const override;
};
