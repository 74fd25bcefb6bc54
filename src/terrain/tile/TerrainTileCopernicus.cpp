/*
 * Turns the service's JSON carpet reply into the bytes of a binary terrain tile, or into an empty
 * array. serializeFromData first has getJsonFromData check the envelope, then checks corners,
 * statistics, grid size and row lengths, and only then allocates the tile and writes the samples
 * behind the header. The first failed check ends the conversion, so a half-written tile is not
 * returned. Apart from constant key lists nothing is kept between calls.
 */
#include "TerrainTileCopernicus.h"

#include "JsonHelper.h"
#include "KVXLoggingCategory.h"
#include "TerrainTile.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QtEndian>

#include <cmath>
#include <limits>

KVX_LOGGING_CATEGORY(TerrainTileCopernicusLog, "kvx.terrain.terraintilecopernicus")

namespace {

// Wraps JsonHelper::checkKeys so that a failure is logged under the caller's name, passed in
// operation; the caller only has to return its own empty value.
bool checkObject(const QJsonObject& object, const QList<JsonHelper::KeyValidateInfo>& keys, const char* operation)
{
    QString errorString;
    if (!JsonHelper::checkKeys(object, keys, errorString)) {
        qCWarning(TerrainTileCopernicusLog) << operation << "Error in reading json: " << errorString;
        return false;
    }
    return true;
}

// Truncated toward zero and held within int16, so an outlier keeps its sign instead of wrapping.
int16_t sampleValue(double metres)
{
    // Truncation drops the fraction toward zero: 12.9 becomes 12 and -12.9 becomes -12, where
    // rounding down would give -13.
    const double whole = std::trunc(metres);
    // The range is tested while the value is still a double, because converting a double outside
    // int16 is undefined. 40000.7 gives 32767 and -40000.7 gives -32768. A NaN would pass both
    // tests, so the caller has to reject non-finite values first.
    if (whole <= std::numeric_limits<int16_t>::min()) {
        return std::numeric_limits<int16_t>::min();
    }
    if (whole >= std::numeric_limits<int16_t>::max()) {
        return std::numeric_limits<int16_t>::max();
    }
    return int16_t(whole);
}

} // namespace

QJsonValue TerrainTileCopernicus::getJsonFromData(const QByteArray& reply)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(TerrainTileCopernicusLog) << "getJsonFromData"
                                            << "Terrain tile json doc parse error" << parseError.errorString();
        return QJsonValue();
    }
    if (!document.isObject()) {
        qCWarning(TerrainTileCopernicusLog) << "getJsonFromData"
                                            << "Terrain tile json doc is no object";
        return QJsonValue();
    }
    const QJsonObject root = document.object();
    // Built once on the first call and only read afterwards. C++ guards the initialisation of
    // local statics, which calls from several threads rely on.
    static const QList<JsonHelper::KeyValidateInfo> rootKeys = {
        { "status", QJsonValue::String, true },
        { "data", QJsonValue::Object, true },
    };
    if (!checkObject(root, rootKeys, "getJsonFromData")) {
        return QJsonValue();
    }
    if (root.value(QLatin1String("status")).toString() != QLatin1String("success")) {
        qCWarning(TerrainTileCopernicusLog) << "getJsonFromData"
                                            << "Invalid terrain tile.";
        return QJsonValue();
    }
    const QJsonValue data = root.value(QLatin1String("data"));
    static const QList<JsonHelper::KeyValidateInfo> dataKeys = {
        { "bounds", QJsonValue::Object, true },
        { "stats", QJsonValue::Object, true },
        { "carpet", QJsonValue::Array, true },
    };
    // Settles only that the three members are there with the right type; what they contain is left
    // to serializeFromData.
    if (!checkObject(data.toObject(), dataKeys, "getJsonFromData")) {
        return QJsonValue();
    }
    return data;
}

QByteArray TerrainTileCopernicus::serializeFromData(const QByteArray& reply)
{
    const QJsonValue data = getJsonFromData(reply);
    // Null is the one failure value of getJsonFromData, which has already logged the reason; a
    // success is an object and cannot be mistaken for it.
    if (data.isNull()) {
        return QByteArray();
    }
    const QJsonObject bounds = data[QLatin1String("bounds")].toObject();
    static const QList<JsonHelper::KeyValidateInfo> boundsKeys = {
        { "sw", QJsonValue::Array, true },
        { "ne", QJsonValue::Array, true },
    };
    if (!checkObject(bounds, boundsKeys, "serializeFromData")) {
        return QByteArray();
    }
    const QJsonArray sw = bounds.value(QLatin1String("sw")).toArray();
    const QJsonArray ne = bounds.value(QLatin1String("ne")).toArray();
    // Each corner is latitude, then longitude; entries after the second are ignored.
    if (sw.size() < 2 || ne.size() < 2) {
        qCWarning(TerrainTileCopernicusLog) << "serializeFromData"
                                            << "Incomplete bounding location";
        return QByteArray();
    }
    // The corners as the tile reader will take them: numbers on the earth, south-west of north-east.
    // Anything else would be stored as a tile no lookup can use, or one at (0, 0) for a non-number.
    const auto coordinate = [](const QJsonValue& value, double limit, double& degrees) {
        degrees = value.toDouble();
        return value.isDouble() && std::isfinite(degrees) && std::fabs(degrees) <= limit;
    };
    double swLat = 0;
    double swLon = 0;
    double neLat = 0;
    double neLon = 0;
    // Index 0 is held to 90 degrees and index 1 to 180. The chain runs left to right, so the
    // comparisons at its end see all four values filled. An extent across the 180th meridian, such
    // as swLon 179 with neLon -179, is refused.
    if (!coordinate(sw.at(0), 90, swLat) || !coordinate(sw.at(1), 180, swLon) || !coordinate(ne.at(0), 90, neLat)
        || !coordinate(ne.at(1), 180, neLon) || swLat > neLat || swLon > neLon) {
        qCWarning(TerrainTileCopernicusLog) << "serializeFromData"
                                            << "Terrain tile bounds are no extent" << sw << ne;
        return QByteArray();
    }
    const QJsonObject stats = data[QLatin1String("stats")].toObject();
    static const QList<JsonHelper::KeyValidateInfo> statsKeys = {
        { "min", QJsonValue::Double, true },
        { "max", QJsonValue::Double, true },
        { "avg", QJsonValue::Double, true },
    };
    if (!checkObject(stats, statsKeys, "serializeFromData")) {
        return QByteArray();
    }
    const QJsonArray carpet = data[QLatin1String("carpet")].toArray();
    const qsizetype rows = carpet.size();
    // Row 0 sets the width of the whole grid; an empty carpet has no row 0 and counts as 0
    // columns.
    const qsizetype columns = rows > 0 ? carpet.at(0).toArray().size() : 0;
    // The header stores both sizes as int16, so this has to come before the casts below: 40000
    // rows would turn into -25536.
    if (rows > maxGridSize || columns > maxGridSize) {
        qCWarning(TerrainTileCopernicusLog) << "serializeFromData"
                                            << "Terrain tile grid too large" << rows << columns;
        return QByteArray();
    }

    TerrainTile::TileInfo_s info;
    info.swLat = swLat;
    info.swLon = swLon;
    info.neLat = neLat;
    info.neLon = neLon;
    info.minElevation = int16_t(stats.value(QLatin1String("min")).toInt());
    info.maxElevation = int16_t(stats.value(QLatin1String("max")).toInt());
    info.avgElevation = stats.value(QLatin1String("avg")).toDouble();
    info.gridSizeLat = int16_t(rows);
    info.gridSizeLon = int16_t(columns);

    // Every row is measured before the grid is allocated: the size comes from row 0 and the row count
    // alone, so a short reply could otherwise ask for gigabytes. After this the grid holds no more
    // samples than the reply has values.
    for (const QJsonValue& rowValue : carpet) {
        // A longer row passes and its surplus values are left out below. An entry that is no array
        // counts as length 0.
        if (rowValue.toArray().size() < columns) {
            return QByteArray();
        }
    }

    QByteArray tile = TerrainTile::serializeHeader(info);
    // Two bytes per sample: 3 rows of 4 columns give 56 + 24 = 80 bytes.
    tile.resize(TerrainTile::headerSize + 2 * rows * columns);
    // Taken after the resize, which may move the buffer.
    char* sample = tile.data() + TerrainTile::headerSize;
    for (const QJsonValue& rowValue : carpet) {
        const QJsonArray row = rowValue.toArray();
        // The reply and the tile share one order, south to north and west to east, so the samples
        // are written straight through without flipping.
        for (qsizetype column = 0; column < columns; column++) {
            // A null or a text would read as 0 m: a tile of sea level where the service knew nothing.
            const QJsonValue value = row.at(column);
            const double metres = value.toDouble();
            if (!value.isDouble() || !std::isfinite(metres)) {
                qCWarning(TerrainTileCopernicusLog) << "serializeFromData"
                                                    << "Terrain tile sample is not a number";
                return QByteArray();
            }
            qToLittleEndian<qint16>(sampleValue(metres), sample);
            sample += 2;
        }
    }
    return tile;
}
