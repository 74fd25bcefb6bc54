// Terrain tiles on any bytes, both as the binary tile the cache stores (terrain servers, imported
// tile sets) and as the terrain service's JSON carpet the elevation provider converts: a tile that
// reads has a finite extent and answers a height of its grid for a point inside it, NaN outside;
// a converted carpet is a tile that reads, its grid no larger than the reply's values.

#include "FuzzSupport.h"
#include "TerrainTile.h"
#include "TerrainTileCopernicus.h"

#include <QtPositioning/QGeoCoordinate>

#include <limits>

namespace {

// The heights a tile answers at a few points it holds and a few it does not.
void checkTile(const QByteArray& bytes)
{
    const TerrainTile tile(bytes);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!tile.isValid()) {
        FUZZ_CHECK(std::isnan(tile.elevation(QGeoCoordinate(0, 0))));
        return;
    }
    const TerrainTile::TileInfo_s& info = tile.tileInfo();
    FUZZ_CHECK(std::isfinite(info.swLat) && std::isfinite(info.swLon) && std::isfinite(info.neLat)
        && std::isfinite(info.neLon));
    FUZZ_CHECK(info.neLat >= info.swLat && info.neLon >= info.swLon);
    FUZZ_CHECK(info.gridSizeLat >= 0 && info.gridSizeLon >= 0);
    FUZZ_CHECK(bytes.size() >= TerrainTile::headerSize + 2 * qint64(info.gridSizeLat) * info.gridSizeLon);

    const double south = info.swLat;
    const double west = info.swLon;
    const double north = info.neLat;
    const double east = info.neLon;
    // A QGeoCoordinate holds only points on the earth; others are not asked for.
    const auto ask = [&tile, nan](double latitude, double longitude) {
        const QGeoCoordinate coordinate(latitude, longitude);
        return coordinate.isValid() ? tile.elevation(coordinate) : nan;
    };
    const auto inGrid = [](double height) {
        return std::isnan(height)
            || (height == std::floor(height) && height >= std::numeric_limits<int16_t>::min()
                && height <= std::numeric_limits<int16_t>::max());
    };
    // Inside: the south-west corner and the middle; a cell of the grid answers, or NaN for an
    // empty grid.
    for (const auto& [latitude, longitude] :
        { std::pair { south, west }, { south + (north - south) / 2, west + (east - west) / 2 } }) {
        const double height = ask(latitude, longitude);
        FUZZ_CHECK(inGrid(height));
        if (info.gridSizeLat == 0 || info.gridSizeLon == 0) {
            FUZZ_CHECK(std::isnan(height));
        }
    }
    // Outside: beyond each edge (the northern and eastern ones belong to the neighbours).
    for (const auto& [latitude, longitude] :
        { std::pair { north, west }, { south, east }, { std::nextafter(south, -1e9), west },
            { south, std::nextafter(west, -1e9) }, { south - 1, west - 1 }, { north + 1, east + 1 } }) {
        FUZZ_CHECK(std::isnan(ask(latitude, longitude)));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        checkTile(bytes);
        return 0;
    }
    const QByteArray tile = TerrainTileCopernicus::serializeFromData(bytes);
    if (tile.isEmpty()) {
        return 0;
    }
    FUZZ_CHECK(tile.size() >= TerrainTile::headerSize);
    const TerrainTile::TileInfo_s info = TerrainTile::parseHeader(tile.constData());
    FUZZ_CHECK(info.gridSizeLat >= 0 && info.gridSizeLon >= 0);
    FUZZ_CHECK(tile.size() == TerrainTile::headerSize + 2 * qint64(info.gridSizeLat) * info.gridSizeLon);
    // Every sample came from a value of the reply, which takes at least two bytes of it.
    FUZZ_CHECK(2 * qint64(info.gridSizeLat) * info.gridSizeLon <= bytes.size());
    // The provider stores what it converts: a tile that does not read would fail every lookup and
    // every later import of a set holding it.
    FUZZ_CHECK(TerrainTile(tile).isValid());
    checkTile(tile);
    return 0;
}
