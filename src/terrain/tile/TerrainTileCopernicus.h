#pragma once

// The terrain service's JSON carpet reply ("status", "data" with "bounds", "stats" and "carpet",
// rows from south to north, each from west to east) converted into a binary terrain tile.
//
// Threading: stateless; callable from any thread.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>

class TerrainTileCopernicus
{
public:
    // The "data" value of a well-formed successful reply, else a null value (the reason is logged).
    static QJsonValue getJsonFromData(const QByteArray& reply);
    // The binary terrain tile, or an empty array when the reply cannot be used.
    static QByteArray serializeFromData(const QByteArray& reply);

    // The largest grid the binary form can describe.
    static constexpr int maxGridSize = 32767;
};
