/*
 * Decodes an elevation tile from its bytes and looks up heights in it. The data is a little-endian
 * header with extent, elevation range and grid size, followed by 16-bit heights row by row,
 * starting in the south-west corner. The constructor checks lengths and extent before it copies
 * the grid and sets _isValid last, so a tile rejected on the way answers every elevation() call
 * with NaN.
 */
#include "TerrainTile.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QtEndian>
#include <QtPositioning/QGeoCoordinate>

#include <cmath>
#include <cstring>
#include <limits>

KVX_LOGGING_CATEGORY(TerrainTileLog, "kvx.terrain.terraintile")

namespace {

// The byte order is settled on an integer, and memcpy then moves the bits into the double without
// breaking the aliasing rules. The address need not be aligned.
double readDouble(const char* at)
{
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int16_t readInt16(const char* at)
{
    return qFromLittleEndian<qint16>(at);
}

void writeDouble(char* at, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint64>(bits, at);
}

void writeInt16(char* at, int16_t value)
{
    qToLittleEndian<qint16>(value, at);
}

} // namespace

// Reads up to byte 51 without a length check, so the caller has to make sure of headerSize bytes
// first, as the constructor does. The offsets must match those in serializeHeader(); bytes 36 to
// 39 are skipped.
TerrainTile::TileInfo_s TerrainTile::parseHeader(const char* data)
{
    TileInfo_s info;
    info.swLat = readDouble(data + 0);
    info.swLon = readDouble(data + 8);
    info.neLat = readDouble(data + 16);
    info.neLon = readDouble(data + 24);
    info.minElevation = readInt16(data + 32);
    info.maxElevation = readInt16(data + 34);
    info.avgElevation = readDouble(data + 40);
    info.gridSizeLat = readInt16(data + 48);
    info.gridSizeLon = readInt16(data + 50);
    return info;
}

QByteArray TerrainTile::serializeHeader(const TileInfo_s& info)
{
    // Zero-filled, so the bytes no field covers are the same in every header.
    QByteArray bytes(headerSize, '\0');
    char* const data = bytes.data();
    writeDouble(data + 0, info.swLat);
    writeDouble(data + 8, info.swLon);
    writeDouble(data + 16, info.neLat);
    writeDouble(data + 24, info.neLon);
    writeInt16(data + 32, info.minElevation);
    writeInt16(data + 34, info.maxElevation);
    writeDouble(data + 40, info.avgElevation);
    writeInt16(data + 48, info.gridSizeLat);
    writeInt16(data + 50, info.gridSizeLon);
    return bytes;
}

TerrainTile::TerrainTile(const QByteArray& data)
{
    if (data.size() < headerSize) {
        qCWarning(TerrainTileLog) << "Terrain tile binary data too small for TileInfo_s header";
        return;
    }
    _tileInfo = parseHeader(data.constData());

    // Two negative sizes would multiply to a positive count and pass the length check.
    if (_tileInfo.gridSizeLat < 0 || _tileInfo.gridSizeLon < 0) {
        qCWarning(TerrainTileLog) << "Terrain tile grid size is negative" << _tileInfo.gridSizeLat
                                  << _tileInfo.gridSizeLon;
        return;
    }
    const qint64 rows = _tileInfo.gridSizeLat;
    const qint64 columns = _tileInfo.gridSizeLon;
    // A grid of 2 rows and 3 columns needs 12 bytes after the header. Longer data is accepted and
    // the surplus ignored.
    if (data.size() < headerSize + 2 * rows * columns) {
        qCWarning(TerrainTileLog) << "Terrain tile binary data too small for tile data";
        return;
    }
    // An infinite or NaN corner makes every cell infinitely large (or undefined): lookups far outside
    // the tile would then land in row or column 0.
    const bool finite = std::isfinite(_tileInfo.swLat) && std::isfinite(_tileInfo.swLon)
        && std::isfinite(_tileInfo.neLat) && std::isfinite(_tileInfo.neLon);
    // An extent of zero passes, but elevation() then finds no coordinate inside, as none can be at
    // or above the south edge and below an equal north edge.
    if (!finite || !(_tileInfo.neLon - _tileInfo.swLon >= 0) || !(_tileInfo.neLat - _tileInfo.swLat >= 0)) {
        qCWarning(TerrainTileLog) << "Tile extent is infeasible";
        return;
    }

    // A grid size of 0 gets this far. The floating-point division then gives infinity or NaN, and
    // the index check in elevation() turns such a tile's lookups into NaN.
    _cellSizeLat = (_tileInfo.neLat - _tileInfo.swLat) / _tileInfo.gridSizeLat;
    _cellSizeLon = (_tileInfo.neLon - _tileInfo.swLon) / _tileInfo.gridSizeLon;

    const char* sample = data.constData() + headerSize;
    _elevationData.resize(rows);
    for (QList<int16_t>& row : _elevationData) {
        row.resize(columns);
        for (int16_t& value : row) {
            value = readInt16(sample);
            sample += 2;
        }
    }
    _isValid = true;
}

double TerrainTile::elevation(const QGeoCoordinate& coordinate) const
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (!_isValid) {
        qCWarning(TerrainTileLog) << "Request for elevation, but tile is invalid.";
        return nan;
    }

    // The tile covers its south and west edges, not its north and east ones (they belong to the
    // neighbours). Checked on the coordinates themselves: a quotient of -0.0 would floor to row 0.
    const double latitude = coordinate.latitude();
    const double longitude = coordinate.longitude();
    const bool withinExtent = latitude >= _tileInfo.swLat && latitude < _tileInfo.neLat && longitude >= _tileInfo.swLon
        && longitude < _tileInfo.neLon;
    if (!withinExtent) {
        qCWarning(TerrainTileLog) << "Internal error: coordinate" << coordinate << "outside tile bounds";
        return nan;
    }

    // Compared as doubles: a cast first would wrap a far-outside coordinate into the grid.
    const double latIndex = std::floor((coordinate.latitude() - _tileInfo.swLat) / _cellSizeLat);
    const double lonIndex = std::floor((coordinate.longitude() - _tileInfo.swLon) / _cellSizeLon);
    // Still needed after the extent check: a grid size of 0 has no valid index, and just below the
    // north or east edge rounding can lift the quotient to the grid size itself.
    const bool inside = latIndex >= 0 && latIndex <= _tileInfo.gridSizeLat - 1 && lonIndex >= 0
        && lonIndex <= _tileInfo.gridSizeLon - 1;
    if (!inside) {
        qCWarning(TerrainTileLog) << "Internal error: coordinate" << coordinate << "outside tile bounds";
        return nan;
    }

    const int row = int(latIndex);
    const int column = int(lonIndex);
    if (row >= _elevationData.size() || column >= _elevationData.at(row).size()) {
        qCWarning(TerrainTileLog) << "Internal error: _elevationData size inconsistent _tileInfo << coordinate"
                                  << coordinate << "\n\t_tillIndo.gridSizeLat:" << _tileInfo.gridSizeLat
                                  << "_tileInfo.gridSizeLon:" << _tileInfo.gridSizeLon
                                  << "\n\t_data.size():" << _elevationData.size()
                                  << "_elevationData[latIndex].size():" << _elevationData.at(row).size();
        return nan;
    }

    const int16_t value = _elevationData.at(row).at(column);
    // A height outside the range named in the header is only logged; the caller still gets the
    // value as stored.
    if (value < _tileInfo.minElevation) {
        qCWarning(TerrainTileLog) << "Warning: elevation read is below min elevation in tile:" << value << "<"
                                  << _tileInfo.minElevation;
    } else if (value > _tileInfo.maxElevation) {
        qCWarning(TerrainTileLog) << "Warning: elevation read is above max elevation in tile:" << value << ">"
                                  << _tileInfo.maxElevation;
    }
    return double(value);
}
