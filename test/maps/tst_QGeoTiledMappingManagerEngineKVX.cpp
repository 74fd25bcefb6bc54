// The "Korvane" plug-in: its registry entry and refusals, the engine's map types and camera, the
// map's capabilities, every tile request's headers and attributes, providers without a tile, a tile
// two maps share, the memory limit, and the cache directories (old ones removed once with a
// message, links never followed).

#include "KVXAppServices.h"
#include "MapProvider.h"
#include "MapViewTestFixture.h"
#include "MapsSettings.h"
#include "QGeoFileTileCacheKVX.h"
#include "QGeoServiceProviderFactoryKVX.h"
#include "QGeoTileFetcherKVX.h"
#include "QGeoTiledMapKVX.h"
#include "QGeoTiledMappingManagerEngineKVX.h"
#include "UrlFactory.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QtTest>

using namespace MapsTest;
using Error = KVXLocation::QGeoServiceProvider::Error;

namespace {

// The cache folders of the old and the present release are expected directly below this one.
QString genericCache()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

// Made before the first cache of the process settles its directories.
struct OldCache {
    // Lies outside the cache location, so a wipe can reach it only by following the link that
    // initTestCase() puts into the old cache. The folder is deleted when this object is destroyed.
    QTemporaryDir outside;
};

OldCache& oldCache()
{
    // A function static lives until the process ends, so the folder is still there when
    // oldCacheRemovedOnce() looks into it.
    static OldCache cache;
    return cache;
}

} // namespace

// The cache directories are settled once per process, so initTestCase() has to lay out the old
// cache first, and oldCacheRemovedOnce() comes before the tests that make engines and caches of
// their own.
class tst_QGeoTiledMappingManagerEngineKVX : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The pattern matches any warning that is not empty, so every test here also checks that
    // nothing is warned about. It is set anew each time because Qt Test drops it after each test
    // function.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }
    void oldCacheRemovedOnce();
    void registryEntry();
    void refusedServices();
    void mapTypesAndCamera();
    void localeIsTheChosenLanguage_data();
    void localeIsTheChosenLanguage();
    void requestHeaders_data();
    void requestHeaders();
    void noTileNoReply();
    void tileSharedByTwoMaps();
    void memoryLimit_data();
    void memoryLimit();

private:
    // Not owned: it points to the static object in initTestCase().
    RecordingAppBackend* _app = nullptr;
};

void tst_QGeoTiledMappingManagerEngineKVX::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoMapPluginTest"));
    // Made before the map engine starts, so that it is there to record the message about the reset
    // cache.
    static RecordingAppBackend app;
    _app = &app;
    // An older release's cache, holding a link to a folder outside that must survive the wipe.
    const QString old = genericCache() + QStringLiteral("/KVXMapCache100");
    // A file in a subfolder makes sure that the old cache is removed with everything below it and
    // not just its top level.
    QVERIFY(QDir().mkpath(old + QStringLiteral("/sub")));
    QFile file(old + QStringLiteral("/sub/tile.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    QFile outsideFile(oldCache().outside.filePath(QStringLiteral("keep.txt")));
    QVERIFY(outsideFile.open(QIODevice::WriteOnly));
    outsideFile.write("keep");
    outsideFile.close();
    QVERIFY(QFile::link(oldCache().outside.path(), old + QStringLiteral("/link")));
    // Only now, with the old tree complete: the start of the engine may settle the cache
    // directories, and a tree laid out later would stay.
    QVERIFY(initMapEngine());
    // The tests below find the factory through the registry, which knows the plug-in only from
    // here on.
    QGeoServiceProviderFactoryKVX::registerPlugin();
}

void tst_QGeoTiledMappingManagerEngineKVX::oldCacheRemovedOnce()
{
    QCOMPARE(QGeoFileTileCacheKVX::cachePath(), genericCache() + QStringLiteral("/KVXMapCache300"));
    QCOMPARE(
        QGeoFileTileCacheKVX::databaseFilePath(), genericCache() + QStringLiteral("/KVXMapCache300/kvxMapCache.db"));
    QVERIFY(!QFileInfo::exists(genericCache() + QStringLiteral("/KVXMapCache100")));
    // The old folder is gone, link included, while the file behind the link is still there.
    QVERIFY(QFile::exists(oldCache().outside.filePath(QStringLiteral("keep.txt"))));
    QCOMPARE(_app->messages,
        QStringList({ "The Offline Map Cache database has been upgraded. Your old map cache sets have been reset." }));
    // A second cache settles nothing again.
    QGeoFileTileCacheKVX second({});
    // Still the one message from the first time; a second upgrade notice would make it two.
    QCOMPARE(_app->messages.size(), 1);
    QCOMPARE(second.directory(), QGeoFileTileCacheKVX::cachePath() + QStringLiteral("/providers"));
    QCOMPARE(second.maxDiskUsage(), 0);
    QCOMPARE(second.extraTextureUsage(), 6 * 1024 * 1024);
}

void tst_QGeoTiledMappingManagerEngineKVX::registryEntry()
{
    const QJsonObject metadata = KVXLocation::QGeoServiceProviderRegistry::metadata(QStringLiteral("Korvane"));
    QCOMPARE(metadata.value("Keys").toArray(), QJsonArray({ "kvx-maps" }));
    QCOMPARE(metadata.value("Version").toInt(), 101);
    // The default is true, so a missing entry fails this check instead of passing as false.
    QCOMPARE(metadata.value("Experimental").toBool(true), false);
    QCOMPARE(metadata.value("Features").toArray(), QJsonArray({ "OnlineMappingFeature", "OfflineMappingFeature" }));
    // The registry answers an unknown name with null, as the line for "osm" shows, so callers have
    // to check the factory before they use it.
    QVERIFY(KVXLocation::QGeoServiceProviderRegistry::factory(QStringLiteral("Korvane")));
    QVERIFY(!KVXLocation::QGeoServiceProviderRegistry::factory(QStringLiteral("osm")));
}

void tst_QGeoTiledMappingManagerEngineKVX::refusedServices()
{
    KVXLocation::QGeoServiceProviderFactory* const factory
        = KVXLocation::QGeoServiceProviderRegistry::factory(QStringLiteral("Korvane"));
    Error error = Error::NoError;
    QString text;
    // A refused service returns null and gives its reason through the two out parameters. The text
    // is compared after each call because it is what differs between the three.
    QCOMPARE(factory->createGeocodingManagerEngine({}, &error, &text), nullptr);
    QCOMPARE(error, Error::NotSupportedError);
    QCOMPARE(text, QStringLiteral("Geocoding Not Supported"));
    QCOMPARE(factory->createRoutingManagerEngine({}, &error, &text), nullptr);
    QCOMPARE(text, QStringLiteral("Routing Not Supported"));
    QCOMPARE(factory->createPlaceManagerEngine({}, &error, &text), nullptr);
    QCOMPARE(text, QStringLiteral("Place Not Supported"));
    // Both out parameters are optional, so the factory has to check them before it writes.
    QCOMPARE(factory->createGeocodingManagerEngine({}, nullptr, nullptr), nullptr);
}

void tst_QGeoTiledMappingManagerEngineKVX::mapTypesAndCamera()
{
    KVXLocation::QGeoServiceProviderFactory* const factory
        = KVXLocation::QGeoServiceProviderRegistry::factory(QStringLiteral("Korvane"));
    // Both start with values that a success must overwrite; an engine that left them alone would
    // look like a failure to its caller.
    Error error = Error::NotSupportedError;
    QString text = QStringLiteral("stale");
    // The caller owns the engine it is given.
    std::unique_ptr<KVXLocation::QGeoTiledMappingManagerEngine> engine(
        factory->createMappingManagerEngine({}, &error, &text));
    QVERIFY(engine);
    QCOMPARE(error, Error::NoError);
    QVERIFY(text.isEmpty());

    const QList<KVXLocation::QGeoMapType>& types = engine->supportedMapTypes();
    QCOMPARE(types.size(), 36);
    // Map ids start at 1 while the list starts at 0: the first provider has id 1 and the last, at
    // index 35, has id 36. Code that uses fixed ids, such as the 1 and 16 below, depends on this
    // order.
    for (int i = 0; i < types.size(); i++) {
        QCOMPARE(types.at(i).name(), UrlFactory::providerTypes().at(i));
        QCOMPARE(types.at(i).mapId(), i + 1);
        QCOMPARE(types.at(i).pluginName(), QStringLiteral("Korvane"));
    }
    QCOMPARE(types.last().style(), KVXLocation::QGeoMapType::TerrainMap);
    const KVXLocation::QGeoCameraCapabilities& camera = engine->cameraCapabilities();
    QCOMPARE(camera.tileSize(), 256);
    QCOMPARE(camera.minimumZoomLevel(), 2.0);
    QCOMPARE(camera.maximumZoomLevel(), 23.0);
    QVERIFY(camera.overzoomEnabled());
    QVERIFY(camera.supportsBearing());
    QVERIFY(!camera.supportsTilting());
    QCOMPARE(engine->cacheHint(), 0xFF);
    QCOMPARE(engine->tileVersion(), 1);

    // Declared after the engine and so destroyed before it, which keeps the engine alive for as
    // long as its map.
    std::unique_ptr<KVXLocation::QGeoTiledMap> map(engine->createMap());
    // 0x15 is 16 + 4 + 1, so three flags are set. The one for setting the bearing is not among
    // them, although the camera capabilities above do report bearing.
    QCOMPARE(int(map->capabilities()), 0x15);
    QVERIFY(!map->capabilities().testFlag(KVXLocation::QGeoTiledMap::SupportsSetBearing));
    QCOMPARE(map->prefetchStyle(), KVXLocation::QGeoTiledMap::PrefetchTwoNeighbourLayers);
    // Without a QML engine the engine makes its own network manager with the disk cache.
    auto* const own = static_cast<QGeoTiledMappingManagerEngineKVX*>(engine.get())->networkManager();
    QVERIFY(own->cache());
    // In milliseconds, the same 10 seconds that each tile request carries in requestHeaders().
    QCOMPARE(own->transferTimeout(), 10000);
}

void tst_QGeoTiledMappingManagerEngineKVX::localeIsTheChosenLanguage_data()
{
    QTest::addColumn<QLocale>("chosen");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan);
}

void tst_QGeoTiledMappingManagerEngineKVX::localeIsTheChosenLanguage()
{
    QFETCH(QLocale, chosen);
    // The language chosen in the General settings, whatever the system's (the default locale).
    const QLocale before = KVXAppServices::locale();
    // A failed check returns from the function at once; the guard puts the language back even
    // then.
    const auto restore = qScopeGuard([before] { KVXAppServices::setLocale(before); });
    // If the default locale were the chosen one, an engine that wrongly took the default would
    // pass as well.
    QVERIFY(QLocale() != chosen);
    // Set before the engine is made, so the engine's locale can be compared with it straight
    // after.
    KVXAppServices::setLocale(chosen);
    Error error = Error::NotSupportedError;
    QString text;
    std::unique_ptr<KVXLocation::QGeoTiledMappingManagerEngine> engine(
        KVXLocation::QGeoServiceProviderRegistry::factory(QStringLiteral("Korvane"))
            ->createMappingManagerEngine({}, &error, &text));
    QVERIFY(engine);
    QCOMPARE(engine->locale(), chosen);
}

void tst_QGeoTiledMappingManagerEngineKVX::requestHeaders_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("esriToken");
    // An empty value in this column or the next means that the header must be absent, not that it
    // is sent empty.
    QTest::addColumn<QByteArray>("referrer");
    QTest::addColumn<QByteArray>("userToken");
    QTest::newRow("google") << "Google Satellite"
                            << "" << QByteArray("https://www.google.com/maps/preview") << QByteArray();
    QTest::newRow("esri without token") << "Esri World Street"
                                        << "" << QByteArray() << QByteArray();
    QTest::newRow("esri with token") << "Esri Terrain"
                                     << "esri-abc" << QByteArray() << QByteArray("esri-abc");
}

void tst_QGeoTiledMappingManagerEngineKVX::requestHeaders()
{
    QFETCH(QString, type);
    QFETCH(QString, esriToken);
    QFETCH(QByteArray, referrer);
    QFETCH(QByteArray, userToken);
    // Set in every row, so the token of one row does not carry over into the next.
    appSettings()->esriToken()->setRawValue(esriToken);
    const QNetworkRequest request
        = QGeoTileFetcherKVX::tileNetworkRequest(UrlFactory::getQtMapIdFromProviderType(type), 1, 2, 3);
    QCOMPARE(request.url(), UrlFactory::getMapProviderFromProviderType(type)->tileUrl(1, 2, 3));
    QCOMPARE(request.rawHeader("Accept"), QByteArray("*/*"));
    QCOMPARE(request.header(QNetworkRequest::UserAgentHeader).toByteArray(),
        QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:100.0) Gecko/20100101 Firefox/112.0"));
    // Presence is checked apart from the value, because rawHeader() returns an empty array for a
    // missing header and for an empty one alike.
    QCOMPARE(request.hasRawHeader("Referrer"), !referrer.isEmpty());
    QCOMPARE(request.rawHeader("Referrer"), referrer);
    QVERIFY(!request.hasRawHeader("Referer"));
    QCOMPARE(request.hasRawHeader("User-Token"), !userToken.isEmpty());
    QCOMPARE(request.rawHeader("User-Token"), userToken);
    // With PreferCache Qt takes a tile from its network cache even when that copy has expired, and
    // asks the server only if there is none.
    QCOMPARE(request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(), int(QNetworkRequest::PreferCache));
    QCOMPARE(request.attribute(QNetworkRequest::BackgroundRequestAttribute).toBool(), true);
    QCOMPARE(request.attribute(QNetworkRequest::CacheSaveControlAttribute).toBool(), true);
    QCOMPARE(request.priority(), QNetworkRequest::NormalPriority);
    QCOMPARE(request.transferTimeout(), 10000);
}

void tst_QGeoTiledMappingManagerEngineKVX::noTileNoReply()
{
    // Without a token the Mapbox provider has no tile to offer, which is the case tested here.
    appSettings()->mapboxToken()->setRawValue(QString());
    QGeoTiledMappingManagerEngineKVX engine({}, nullptr, nullptr);
    QSignalSpy finished(&engine, &KVXLocation::QGeoTiledMappingManagerEngine::tileReady);
    QSignalSpy failed(&engine, &KVXLocation::QGeoTiledMappingManagerEngine::tileFailed);
    // The order is plug-in, map id, zoom, x, y and version: Mapbox is 16, and the tile is 1, 2 at
    // zoom 3.
    const KVXLocation::QGeoTileAddress mapbox(QStringLiteral("Korvane"), 16, 3, 1, 2, 1);
    engine.updateTileRequests({ mapbox }, {});
    // The queue is worked off by the event loop, so the test waits for it to empty instead of
    // checking at once.
    QTRY_COMPARE(engine.tileFetcher()->queuedCount(), 0);
    QCOMPARE(engine.tileFetcher()->inFlightCount(), 0);
    // The tile is dropped without a word: neither signal is sent, so a caller must not wait for
    // one.
    QCOMPARE(finished.size() + failed.size(), 0);
}

// The fly and plan views' maps ask for the same tile: one giving it up leaves the other's fetch.
void tst_QGeoTiledMappingManagerEngineKVX::tileSharedByTwoMaps()
{
    QGeoTiledMappingManagerEngineKVX engine({}, nullptr, nullptr);
    const KVXLocation::QGeoTileAddress tile(QStringLiteral("Korvane"), 1, 3, 1, 2, 1);
    // Two maps are played by two calls with the same tile. The event loop does not run in this
    // test, so the tile stays queued and the counts depend on the calls alone: asked for twice it
    // is queued once, given up once it stays, given up twice it goes.
    engine.updateTileRequests({ tile }, {});
    engine.updateTileRequests({ tile }, {});
    QCOMPARE(engine.tileFetcher()->queuedCount(), 1);
    engine.updateTileRequests({}, { tile });
    QCOMPARE(engine.tileFetcher()->queuedCount(), 1);
    engine.updateTileRequests({}, { tile });
    QCOMPARE(engine.tileFetcher()->queuedCount(), 0);
    // Given up once too often (a map that asked before the tile was ready): nothing else changes.
    engine.updateTileRequests({}, { tile });
    // The surplus release must not be carried as a debt. If it were, the count would go from -1 to
    // 0 here and the tile would not be queued.
    engine.updateTileRequests({ tile }, {});
    QCOMPARE(engine.tileFetcher()->queuedCount(), 1);
}

void tst_QGeoTiledMappingManagerEngineKVX::memoryLimit_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<uint>("setting");
    QTest::addColumn<uint>("expected");
    const QString key = QStringLiteral("mapping.cache.memory.size");
    // Two times 1048576 bytes: above the minimum, so the parameter is taken as it is and the
    // setting of 128 is ignored.
    QTest::newRow("2 MiB parameter") << QVariantMap { { key, 2097152 } } << 128u << 2097152u;
    // The value is a string here, as plug-in parameters may be; it is read as the number 10 and
    // then raised to the minimum.
    QTest::newRow("10 bytes: at least 1 MiB") << QVariantMap { { key, "10" } } << 128u << 1048576u;
    // Zero is no size, so it is not raised to the minimum as 10 is; the setting takes over, and
    // its 64 MiB are 67108864 bytes.
    QTest::newRow("0: the setting") << QVariantMap { { key, 0 } } << 64u << 64u * 1048576u;
    QTest::newRow("text: the setting") << QVariantMap { { key, "lots" } } << 64u << 64u * 1048576u;
    // 5 GiB is more than the 4294967295 that 32 bits can hold. Cut down to 32 bits it would come
    // out as 1 GiB, a believable but wrong limit, so the value is refused as a whole.
    QTest::newRow("5 GiB is beyond 32 bits: the setting")
        << QVariantMap { { key, "5368709120" } } << 32u << 32u * 1048576u;
    QTest::newRow("no parameter, setting 128") << QVariantMap() << 128u << 128u * 1048576u;
}

void tst_QGeoTiledMappingManagerEngineKVX::memoryLimit()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(uint, setting);
    QFETCH(uint, expected);
    // The setting counts in MiB, while the parameter and the result count in bytes.
    SettingsManager::instance()->mapsSettings()->maxCacheMemorySize()->setRawValue(setting);
    QCOMPARE(QGeoFileTileCacheKVX::memoryLimit(parameters), expected);
    // The cache has to end up with the limit that the static function works out. It keeps it as an
    // int, and the largest value here, 134217728, fits.
    QCOMPARE(QGeoFileTileCacheKVX(parameters).maxMemoryUsage(), int(expected));
}

QTEST_MAIN(tst_QGeoTiledMappingManagerEngineKVX)
#include "tst_QGeoTiledMappingManagerEngineKVX.moc"
