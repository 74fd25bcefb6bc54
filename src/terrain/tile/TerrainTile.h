#pragma once

// One binary terrain tile: a 56-byte little-endian header (TileInfo_s) followed by the elevation
// grid as int16 metres, row 0 at the southern edge, column 0 at the western edge. The bytes come
// from outside (terrain servers, imported tile sets), so every read is checked: any input gives a
// valid tile or an invalid one with a warning, never a read outside the data.
//
// Threading: immutable after construction; lookups from any thread.

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>

class QGeoCoordinate;

class TerrainTile
{
public:
    // The header as stored; the two padding gaps (bytes 36-39 and 52-55) are written as zero.
    struct TileInfo_s {
        double swLat = 0;
        double swLon = 0;
        double neLat = 0;
        double neLon = 0;
        int16_t minElevation = 0;
        int16_t maxElevation = 0;
        double avgElevation = 0;
        int16_t gridSizeLat = 0;
        int16_t gridSizeLon = 0;
    };

    static constexpr int headerSize = 56;

    explicit TerrainTile(const QByteArray& data);
    virtual ~TerrainTile() = default;

    bool isValid() const { return _isValid; }
    // Metres at the grid cell holding the coordinate; NaN when invalid or outside the tile (the
    // northern and eastern edges belong to the neighbouring tiles).
    double elevation(const QGeoCoordinate& coordinate) const;

    const TileInfo_s& tileInfo() const { return _tileInfo; }
    double cellSizeLat() const { return _cellSizeLat; }
    double cellSizeLon() const { return _cellSizeLon; }

    // The header's 56 bytes, padding zero.
    static QByteArray serializeHeader(const TileInfo_s& info);
    static TileInfo_s parseHeader(const char* data);

private:
    TileInfo_s _tileInfo;
    QList<QList<int16_t>> _elevationData;
    double _cellSizeLat = 0;
    double _cellSizeLon = 0;
    bool _isValid = false;
};
