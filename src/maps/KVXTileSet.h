#pragma once

// The tiles of an area at one zoom level: the column and row ranges (inclusive), how many tiles
// that is and what they weigh by the provider's average tile size. Passed between threads by value.

#include <QtCore/QMetaType>

struct KVXTileSet {
    int tileX0 = 0;
    int tileX1 = 0;
    int tileY0 = 0;
    int tileY1 = 0;
    qint64 tileCount = 0;
    qint64 tileSize = 0;

    bool operator==(const KVXTileSet& other) const
    {
        return tileX0 == other.tileX0 && tileX1 == other.tileX1 && tileY0 == other.tileY0 && tileY1 == other.tileY1
            && tileCount == other.tileCount && tileSize == other.tileSize;
    }
};

Q_DECLARE_METATYPE(KVXTileSet)
