#pragma once

// The registry over the 36 tile providers in their fixed order (position + 1 is the map id):
// lookups by type, map id and hash, tile counts of an area, and the tile hash, the key of every
// tile in the tile cache and the terrain tile cache.
//
// The tile hash is "%010d%08d%08d%03d" of provider hash, column, row and zoom. It is stored in cache
// and export files, so the provider hash never depends on the Qt version: it is computed by
// stringHash, which gives exactly Qt 6.4's qHash(QStringView, 0).
//
// Threading: the list is built before main and only read afterwards; lookups from any thread.

#include "KVXTileSet.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <memory>

class MapProvider;

class UrlFactory
{
public:
    using SharedMapProvider = std::shared_ptr<const MapProvider>;

    static const QList<SharedMapProvider>& providers();

    static SharedMapProvider getMapProviderFromProviderType(QStringView type);
    // -1 gives null without a warning.
    static SharedMapProvider getMapProviderFromQtMapId(int qtMapId);
    // -1 gives a null string without a warning; another unknown id an empty, non-null one.
    static QString getProviderTypeFromQtMapId(int qtMapId);
    static int getQtMapIdFromProviderType(QStringView type);
    static QStringList providerTypes();
    static QStringList elevationProviderTypes();
    static bool isElevation(int qtMapId);
    static int averageSizeForType(QStringView type);
    // The zoom levels any provider serves; elevation tiles exist at elevationZoom alone.
    static constexpr int minZoom = 1;
    static constexpr int maxZoom = 23;
    static constexpr int elevationZoom = 1;
    // Zoom clamped to minZoom..maxZoom; all zero for an unknown type.
    static KVXTileSet tileSetForArea(
        int zoom, double topleftLon, double topleftLat, double bottomRightLon, double bottomRightLat, QStringView type);

    static QString tileHash(QStringView type, int x, int y, int zoom);
    static QString tileHashFromProviderHash(int providerHash, int x, int y, int zoom);
    static int providerHash(QStringView type);
    static QString providerTypeFromHash(int hash);
    static QString providerTypeFromTileHash(QStringView tileHash);

    // Qt 6.4's string hash with seed 0: MurmurHash64A up to 8 bytes of UTF-16, SipHash-1-2 with
    // the byte length as second key above.
    static quint64 stringHash(QStringView text);

    // The column, row and zoom digits at the end of a tile hash.
    static constexpr int tileHashSuffixLength = 8 + 8 + 3;
};
