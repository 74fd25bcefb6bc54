/*
 * Keeps one shared, immutable instance of each listed tile provider and answers lookups by walking
 * the list from the front. A provider's name is hashed by stringHash, cut to an int by
 * providerHash and printed before column, row and zoom to form a tile's cache key.
 * providerTypeFromTileHash goes the other way: it cuts off the suffix and compares the number left
 * with each provider's hash. The hash functions must stay bit-exact, because stored keys depend on
 * them.
 */
#include "UrlFactory.h"

#include "BingMapProvider.h"
#include "CyberJapanMapProvider.h"
#include "ElevationMapProvider.h"
#include "EsriMapProvider.h"
#include "GoogleMapProvider.h"
#include "KVXLoggingCategory.h"
#include "MapQuestMapProvider.h"
#include "MapboxMapProvider.h"
#include "StandaloneMapProviders.h"
#include "StatkartMapProvider.h"
#include "VWorldMapProvider.h"

#include <cstring>

KVX_LOGGING_CATEGORY(KVXMapUrlEngineLog, "kvx.qtlocationplugin.kvxmapurlengine")

namespace {

// The object is const from birth, so threads can share it through the pointer without a lock.
template <typename Provider> UrlFactory::SharedMapProvider make()
{
    return std::make_shared<const Provider>();
}

// Built in this order before main: the map ids count up as the providers are made.
const QList<UrlFactory::SharedMapProvider> providerList = {
    make<GoogleStreetMapProvider>(),
    make<GoogleSatelliteMapProvider>(),
    make<GoogleTerrainMapProvider>(),
    make<GoogleHybridMapProvider>(),
    make<GoogleLabelsMapProvider>(),
    make<BingRoadMapProvider>(),
    make<BingSatelliteMapProvider>(),
    make<BingHybridMapProvider>(),
    make<StatkartTopoMapProvider>(),
    make<StatkartBaseMapProvider>(),
    make<SvalbardMapProvider>(),
    make<EniroMapProvider>(),
    make<EsriWorldStreetMapProvider>(),
    make<EsriWorldSatelliteMapProvider>(),
    make<EsriTerrainMapProvider>(),
    make<MapboxStreetMapProvider>(),
    make<MapboxLightMapProvider>(),
    make<MapboxDarkMapProvider>(),
    make<MapboxSatelliteMapProvider>(),
    make<MapboxHybridMapProvider>(),
    make<MapboxStreetsBasicMapProvider>(),
    make<MapboxOutdoorsMapProvider>(),
    make<MapboxBrightMapProvider>(),
    make<MapboxCustomMapProvider>(),
    make<MapQuestMapMapProvider>(),
    make<MapQuestSatMapProvider>(),
    make<VWorldStreetMapProvider>(),
    make<VWorldSatMapProvider>(),
    make<JapanStdMapProvider>(),
    make<JapanSeamlessMapProvider>(),
    make<JapanAnaglyphMapProvider>(),
    make<JapanSlopeMapProvider>(),
    make<JapanReliefMapProvider>(),
    make<LINZBasemapMapProvider>(),
    make<CustomURLMapProvider>(),
    make<CopernicusElevationProvider>(),
};

// Reads eight bytes as a little-endian number whatever the host's byte order or the pointer's
// alignment: 01 02 and six zero bytes give 0x0201.
quint64 load64(const uchar* bytes)
{
    quint64 value = 0;
    for (int i = 7; i >= 0; i--) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// bits must lie in 1 to 63: with 0 the right shift would be by 64, which C++ leaves undefined.
quint64 rotateLeft(quint64 value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

quint64 murmurHash64(const uchar* data, quint64 length)
{
    constexpr quint64 m = 0xc6a4a7935bd1e995ULL;
    constexpr int r = 47;
    quint64 h = length * m;
    // Clearing the low three bits rounds down to whole words: length 6 gives no pass of the loop,
    // 8 gives one.
    const uchar* const end = data + (length & ~quint64(7));
    for (; data != end; data += 8) {
        quint64 k = load64(data);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    const quint64 left = length & 7;
    if (left) {
        // The tail is gathered most significant byte first.
        quint64 k = 0;
        for (quint64 i = 0; i < left; i++) {
            // Bytes 41 00 42 00 give 0x41004200, the reverse of load64's order. Changing it would
            // change the hash of texts of one to three UTF-16 units.
            k = (k << 8) | data[i];
        }
        h ^= k;
        h *= m;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

// The four words start from the constants SipHash defines; these and the order of steps in round()
// fix the result.
struct SipState {
    quint64 v0 = 0x736f6d6570736575ULL;
    quint64 v1 = 0x646f72616e646f6dULL;
    quint64 v2 = 0x6c7967656e657261ULL;
    quint64 v3 = 0x7465646279746573ULL;

    void round()
    {
        v0 += v1;
        v1 = rotateLeft(v1, 13);
        v1 ^= v0;
        v0 = rotateLeft(v0, 32);
        v2 += v3;
        v3 = rotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotateLeft(v1, 17);
        v1 ^= v2;
        v2 = rotateLeft(v2, 32);
    }
    void compress(quint64 m)
    {
        // The word goes into v3 before the round and into v0 after it; one round per word is the 1
        // in SipHash-1-2.
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

// SipHash-1-2 with the keys (0, length).
quint64 sipHash12(const uchar* data, quint64 length)
{
    SipState s;
    const quint64 k0 = 0;
    const quint64 k1 = length;
    s.v3 ^= k1;
    s.v2 ^= k0;
    s.v1 ^= k1;
    s.v0 ^= k0;
    const uchar* const end = data + (length & ~quint64(7));
    for (; data != end; data += 8) {
        s.compress(load64(data));
    }
    // The last word carries the length's low byte on top and up to seven leftover bytes below, so
    // it is compressed even if none are left over. Ten bytes give 10 << 56 with bytes 8 and 9 in
    // the low 16 bits.
    quint64 b = length << 56;
    for (quint64 i = 0; i < (length & 7); i++) {
        b |= quint64(data[i]) << (8 * i);
    }
    s.compress(b);
    // Marks the end of the message words; the two rounds that follow are the 2 in the name.
    s.v2 ^= 0xff;
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

} // namespace

const QList<UrlFactory::SharedMapProvider>& UrlFactory::providers()
{
    return providerList;
}

quint64 UrlFactory::stringHash(QStringView text)
{
    // The UTF-16 code units in little-endian byte order, as Qt hashes them on every platform it runs on.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); i++) {
        const char16_t unit = text.at(i).unicode();
        bytes[2 * i] = char(unit & 0xff);
        bytes[2 * i + 1] = char(unit >> 8);
    }
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint64 length = quint64(bytes.size());
    // Four UTF-16 units are 8 bytes and take the Murmur branch, five are 10 and take SipHash.
    // Empty text hashes to 0, since the state starts at length * m = 0 and stays there.
    return length <= 8 ? murmurHash64(data, length) : sipHash12(data, length);
}

UrlFactory::SharedMapProvider UrlFactory::getMapProviderFromProviderType(QStringView type)
{
    for (const SharedMapProvider& provider : providerList) {
        if (provider->providerType() == type) {
            return provider;
        }
    }
    qCWarning(KVXMapUrlEngineLog) << "getMapProviderFromProviderType"
                                  << "type not found:" << type;
    return nullptr;
}

UrlFactory::SharedMapProvider UrlFactory::getMapProviderFromQtMapId(int qtMapId)
{
    // getQtMapIdFromProviderType returns -1 for an unknown name, so its result can be passed on
    // without a second warning.
    if (qtMapId == -1) {
        return nullptr;
    }
    for (const SharedMapProvider& provider : providerList) {
        if (provider->mapId() == qtMapId) {
            return provider;
        }
    }
    qCWarning(KVXMapUrlEngineLog) << "getMapProviderFromQtMapId"
                                  << "provider not found from id:" << qtMapId;
    return nullptr;
}

QString UrlFactory::getProviderTypeFromQtMapId(int qtMapId)
{
    if (qtMapId == -1) {
        return QString();
    }
    for (const SharedMapProvider& provider : providerList) {
        if (provider->mapId() == qtMapId) {
            return provider->providerType();
        }
    }
    qCWarning(KVXMapUrlEngineLog) << "getProviderTypeFromQtMapId"
                                  << "map id not found:" << qtMapId;
    return QLatin1String("");
}

int UrlFactory::getQtMapIdFromProviderType(QStringView type)
{
    for (const SharedMapProvider& provider : providerList) {
        if (provider->providerType() == type) {
            return provider->mapId();
        }
    }
    qCWarning(KVXMapUrlEngineLog) << "getQtMapIdFromProviderType"
                                  << "type not found:" << type;
    return -1;
}

QStringList UrlFactory::providerTypes()
{
    QStringList types;
    types.reserve(providerList.size());
    for (const SharedMapProvider& provider : providerList) {
        types.append(provider->providerType());
    }
    return types;
}

QStringList UrlFactory::elevationProviderTypes()
{
    QStringList types;
    for (const SharedMapProvider& provider : providerList) {
        if (provider->isElevation()) {
            types.append(provider->providerType());
        }
    }
    return types;
}

bool UrlFactory::isElevation(int qtMapId)
{
    for (const SharedMapProvider& provider : providerList) {
        if (provider->mapId() == qtMapId) {
            return provider->isElevation();
        }
    }
    // An unknown id, -1 included, counts as not elevation and logs nothing.
    return false;
}

int UrlFactory::averageSizeForType(QStringView type)
{
    for (const SharedMapProvider& provider : providerList) {
        if (provider->providerType() == type) {
            return provider->averageTileSize();
        }
    }
    return MapProvider::defaultAverageTileSize;
}

KVXTileSet UrlFactory::tileSetForArea(
    int zoom, double topleftLon, double topleftLat, double bottomRightLon, double bottomRightLat, QStringView type)
{
    const SharedMapProvider provider = getMapProviderFromProviderType(type);
    if (!provider) {
        return KVXTileSet();
    }
    return provider->tileSetForArea(
        qBound(minZoom, zoom, maxZoom), topleftLon, topleftLat, bottomRightLon, bottomRightLat);
}

int UrlFactory::providerHash(QStringView type)
{
    // Drops bit 0 and keeps the next 32 bits. Read as signed they can be negative: 0x1FFFFFFFF
    // becomes 0xFFFFFFFF, then -1.
    return int(quint32(stringHash(type) >> 1));
}

QString UrlFactory::tileHash(QStringView type, int x, int y, int zoom)
{
    return tileHashFromProviderHash(providerHash(type), x, y, zoom);
}

QString UrlFactory::tileHashFromProviderHash(int providerHash, int x, int y, int zoom)
{
    // Hash 42, column 5, row 3 and zoom 4 give "0000000042", "00000005", "00000003" and "004" in
    // one string. The widths are minimums, but at maxZoom the largest column is 8388607, seven
    // digits, so the suffix keeps its fixed length for tiles in range.
    return QString::asprintf("%010d%08d%08d%03d", providerHash, x, y, zoom);
}

QString UrlFactory::providerTypeFromHash(int hash)
{
    // A hash can't be reversed, so the names are hashed again and compared; if two names shared a
    // hash, the earlier provider would win.
    for (const SharedMapProvider& provider : providerList) {
        if (providerHash(provider->providerType()) == hash) {
            return provider->providerType();
        }
    }
    qCWarning(KVXMapUrlEngineLog) << "providerTypeFromHash"
                                  << "provider not found from hash:" << hash;
    return QLatin1String("");
}

QString UrlFactory::providerTypeFromTileHash(QStringView tileHash)
{
    // A negative provider hash can take eleven characters, so the provider part is everything
    // before the fixed-width column, row and zoom.
    const QStringView providerPart = tileHash.chopped(qMin(tileHash.size(), qsizetype(tileHashSuffixLength)));
    bool ok = false;
    // Parsed as decimal, so "0000000042" reads as 42. A tile hash no longer than the suffix leaves
    // an empty part, which fails to parse and is looked up as 0.
    const int hash = providerPart.toInt(&ok);
    return providerTypeFromHash(ok ? hash : 0);
}
