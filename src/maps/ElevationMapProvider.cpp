/*
 * Maps coordinates to a fixed grid of elevation tiles, builds the request for a tile's bounds, and
 * converts the reply through TerrainTileCopernicus. The zoom level is ignored, so a place has the
 * same tile at every zoom.
 */
#include "ElevationMapProvider.h"

#include "MapProviderServers.h"
#include "TerrainTileCopernicus.h"

#include <QtCore/QLocale>

#include <cmath>

namespace {

// Gives the shortest text that reads back as the same double. It uses a decimal point in any
// locale, so the commas in the request remain separators.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

CopernicusElevationProvider::CopernicusElevationProvider()
    : ElevationProvider(QStringLiteral("Copernicus"), MapProviderServers::defaultBaseUrl(MapProviderServers::Copernicus),
        QStringLiteral("bin"), 2786, KVXLocation::QGeoMapType::TerrainMap)
{
}

int CopernicusElevationProvider::lonToTileX(double lon, int) const
{
    // Column 0 starts at longitude -180. Rounding down keeps a position west of that out of column
    // 0, where plain truncation could put it.
    return int(std::floor((lon + 180.0) / tileSizeDegrees));
}

int CopernicusElevationProvider::latToTileY(double lat, int) const
{
    // Row 0 starts at the south pole, latitude -90.
    return int(std::floor((lat + 90.0) / tileSizeDegrees));
}

KVXTileSet CopernicusElevationProvider::tileSetForArea(
    int zoom, double topleftLon, double topleftLat, double bottomRightLon, double bottomRightLat) const
{
    // Rows grow northward, so the first row is the southern edge's.
    return tileSetOf(lonToTileX(topleftLon, zoom), lonToTileX(bottomRightLon, zoom), latToTileY(bottomRightLat, zoom),
        latToTileY(topleftLat, zoom));
}

QString CopernicusElevationProvider::tileUrlString(int x, int y, int) const
{
    // The inverse of the two index methods. North and east come from the next index with the same
    // formula, so neighbouring tiles share exactly equal edges.
    const double south = y * tileSizeDegrees - 90.0;
    const double west = x * tileSizeDegrees - 180.0;
    const double north = (y + 1) * tileSizeDegrees - 90.0;
    const double east = (x + 1) * tileSizeDegrees - 180.0;
    return MapProviderServers::baseUrl(MapProviderServers::Copernicus) + QStringLiteral("/api/v1/carpet?points=")
        + shortest(south) + QLatin1Char(',') + shortest(west) + QLatin1Char(',') + shortest(north) + QLatin1Char(',')
        + shortest(east);
}

QByteArray CopernicusElevationProvider::toTerrainTile(const QByteArray& image) const
{
    return TerrainTileCopernicus::serializeFromData(image);
}
