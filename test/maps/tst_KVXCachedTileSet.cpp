// One offline tile set's download against the tests' HTTP responder, which holds requests to count
// those in flight: lists of 256, six requests at a time, the next list while fewer than 60 wait,
// failures counted and marked without ending the run, bodies that are no tile, the estimates, cancel
// and stop, and the status texts.

#include "KVXDeviceInfo.h"
#include "QGeoTileFetcherKVX.h"
#include "QGeoTiledMapReplyKVX.h"
#include "TerrainTileCopernicus.h"
#include "TileSetTestFixture.h"

#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>

using namespace MapsTest;

namespace {

// Runs download tests in which each test function gets a new cache, a new HTTP responder and its
// own connection to the cache database. A test registers answers by URL path, creates a set and
// starts its download, then compares three views of the run: the set's counters, the requests the
// responder saw and the rows in the database. Where the timing matters, the responder holds its
// answers and the test lets them go one by one. Row checks that depend on work queued to the map
// engine come after a sync with it.
const QString google = QStringLiteral("Google Street Map");

// Builds the responder's key with the application's own request builder, so the tests need no copy
// of the provider's URL format. The query is dropped: tiles that differ only there share one
// answer.
QString tilePath(int x, int y, int z)
{
    return QGeoTileFetcherKVX::tileNetworkRequest(UrlFactory::getQtMapIdFromProviderType(google), x, y, z).url().path();
}

} // namespace

class tst_KVXCachedTileSet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once, init and cleanup run around every
    // test function and again for every data row, and a slot ending in _data supplies the rows for
    // the slot it is named after.
    void initTestCase();
    void init();
    void cleanup();
    void downloadLoop();
    void failedTilesCounted();
    void badBodiesCountAndGoOn_data();
    void badBodiesCountAndGoOn();
    void unreachableServerReason_data();
    void unreachableServerReason();
    void allCachedEndsAtOnce();
    void estimatesIn64Bits();
    void cancelFinishesQueuedTiles();
    void stopPutsTilesBack();
    void setDeletedWhileItsListComes();
    void elevationSetStoresTerrainTiles();
    void tokenNeverInWarnings();
    void downloadStatus_data();
    void downloadStatus();

private:
    // A set over columns 0..columns-1 and rows 0..rows-1 at zoom 16, every tile served as a PNG of
    // tileSize bytes.
    KVXCachedTileSet* _set(int columns, int rows, int tileSize = 200)
    {
        // Answers are registered before the set exists. A test that wants a failure calls
        // setResponse again for the same path afterwards, which replaces the good tile.
        for (int x = 0; x < columns; x++) {
            for (int y = 0; y < rows; y++) {
                _server->setResponse(tilePath(x, y, 16), { 200, pngBytes(tileSize, x + y) });
            }
        }
        // The column and row bounds are inclusive, hence the minus one: 20 columns and 15 rows
        // give 0..19 and 0..14, which is 300 tiles.
        KVXCachedTileSet* const set
            = createSet(areaRecord(QStringLiteral("Set"), google, 16, 0, columns - 1, 0, rows - 1));
        // The fixture owns the set and callers only borrow the pointer, which is valid until
        // _owned is reset. Callers check it for null before use.
        _owned.reset(set);
        return set;
    }
    // The condition is pasted into the SQL as it stands, so "1" counts the whole table. In these
    // tests state 0 is a tile still pending, 1 one handed out in a list and 2 one that failed.
    qint64 _rows(const QString& where)
    {
        return _db->value(QStringLiteral("SELECT COUNT(*) FROM TilesDownload WHERE %1").arg(where)).toLongLong();
    }
    // Answers held requests until the run ends.
    bool _releaseUntilDone(KVXCachedTileSet* set)
    {
        // The predicate is polled while events are processed, so each poll answers at most one
        // request. Both conditions are needed, because a set that no longer reports downloading
        // may still have replies in flight.
        return QTest::qWaitFor(
            [this, set] {
                // The result is ignored on purpose: a poll may find nothing held while the next
                // requests are still on their way.
                _server->releaseOne();
                return !set->downloading() && set->repliesInFlight() == 0;
            },
            20000);
    }

    std::unique_ptr<TestHttpServer> _server;
    std::unique_ptr<TestDatabase> _db;
    std::unique_ptr<KVXCachedTileSet> _owned;
};

void tst_KVXCachedTileSet::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoCachedTileSetTest"));
    QVERIFY(initMapEngine());
    // The status texts are compared with literals such as "50.0KB", so the decimal separator must
    // not depend on the machine's locale.
    KVXAppServices::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_KVXCachedTileSet::init()
{
    // Fails the test on any non-empty warning that does not start with one of the two prefixes.
    // Warnings a test expects are announced with ignoreMessage. The pattern is set here because Qt
    // Test clears it after each test function.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!_networkReply|_prepareDownload).")));
    QVERIFY(resetCache());
    _server = std::make_unique<TestHttpServer>();
    QVERIFY(_server->listen());
    pointServersAt(*_server);
    _db = std::make_unique<TestDatabase>(cachePath());
}

void tst_KVXCachedTileSet::cleanup()
{
    // The set goes first, while the responder its replies talk to still exists; the server
    // addresses are put back before that responder is destroyed.
    _owned.reset();
    restoreServers();
    _server.reset();
    _db.reset();
}

void tst_KVXCachedTileSet::downloadLoop()
{
    // 300 tiles need two lists, 256 and then 44, so the refill can be observed.
    KVXCachedTileSet* const set = _set(20, 15);
    QVERIFY(set);
    QCOMPARE(set->totalTileCount(), 300u);
    // Holding starts before the download, otherwise answers could arrive before the first counts
    // are taken.
    _server->setHolding(true);
    set->createDownloadTask();
    QVERIFY(set->downloading());
    QTRY_COMPARE(_server->held(), KVXCachedTileSet::maxInFlight);
    // Of the 256 tiles in the first list, six are in flight and 250 wait.
    QCOMPARE(set->tilesWaiting(), 250);
    QCOMPARE(_rows(QStringLiteral("state = 1")), 256);
    QCOMPARE(_rows(QStringLiteral("state = 0")), 44);

    // One answer at a time: the second list is asked for only once fewer than 60 tiles wait.
    while (set->tilesWaiting() > KVXCachedTileSet::refillBelow) {
        QCOMPARE(_rows(QStringLiteral("state = 0")), 44);
        // An answered request frees a slot and the next waiting tile takes it, so a changed count
        // shows that the answer was handled. The loop makes 190 such steps, from 250 down to 60.
        const int waiting = set->tilesWaiting();
        QVERIFY(_server->releaseOne());
        QVERIFY(QTest::qWaitFor([&] { return set->tilesWaiting() != waiting; }, 5000));
    }
    // Exactly 60 waiting must not trigger a refill. The sync that follows lets a list requested
    // too early show up in the rows before they are counted.
    QCOMPARE(set->tilesWaiting(), KVXCachedTileSet::refillBelow);
    sync(*KVXMapEngine::instance());
    QCOMPARE(_rows(QStringLiteral("state = 0")), 44);
    // The 197th request leaves 59 waiting; the second list then brings the last 44.
    QVERIFY(_server->releaseOne());
    QTRY_COMPARE(set->tilesWaiting(), 59 + 44);
    QCOMPARE(_rows(QStringLiteral("state = 0")), 0);

    QSignalSpy complete(set, &KVXCachedTileSet::completeChanged);
    QVERIFY(_releaseUntilDone(set));
    QCOMPARE(_server->maxHeld(), KVXCachedTileSet::maxInFlight);
    QCOMPARE(_server->requests().size(), 300);
    // As a set the paths still number 300, so no tile was requested twice, even across the two
    // lists.
    QCOMPARE(QSet<QString>(_server->requests().cbegin(), _server->requests().cend()).size(), 300);
    QCOMPARE(set->savedTileCount(), 300u);
    QCOMPARE(set->savedTileSize(), 300ull * 200);
    QCOMPARE(set->totalTilesSize(), 300ull * 200);
    QCOMPARE(set->errorCount(), 0u);
    QVERIFY(set->complete());
    QCOMPARE(complete.count(), 1);
    sync(*KVXMapEngine::instance());
    // A finished run leaves no download rows behind; the tiles are now linked to the set in
    // SetTiles instead.
    QCOMPARE(_rows(QStringLiteral("1")), 0);
    QCOMPARE(_db->value(QStringLiteral("SELECT COUNT(*) FROM SetTiles WHERE setID = %1").arg(set->id())).toInt(), 300);
}

void tst_KVXCachedTileSet::failedTilesCounted()
{
    KVXCachedTileSet* const set = _set(6, 5);
    QVERIFY(set);
    // Taken before the run, so that the check below can tell a measured size from this first
    // estimate.
    const quint64 estimate = set->totalTilesSize();
    for (int x = 0; x < 3; x++) {
        _server->setResponse(tilePath(x, 0, 16), { 500, "broken", {}, false, "Internal Server Error" });
        // Each call accounts for one warning, so three failing tiles need three calls. A warning
        // that never comes fails the test as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("_networkReplyError.*Error:")));
    }
    set->createDownloadTask();
    QTRY_VERIFY_WITH_TIMEOUT(!set->downloading(), 20000);
    QCOMPARE(set->errorCount(), 3u);
    QCOMPARE(set->errorReason(), QStringLiteral("the server answered 500 Internal Server Error"));
    QCOMPARE(set->savedTileCount(), 27u);
    QVERIFY(!set->complete());
    QCOMPARE(set->totalTileCount(), 30u);
    // The estimate from the measured average (every 10 tiles), not the exact sum of the 27.
    QVERIFY(set->totalTilesSize() != estimate);
    // The 27 saved tiles average 200 bytes, and the estimate covers all 30: 6000 bytes, where the
    // saved tiles alone would give 5400.
    QCOMPARE(set->totalTilesSize(), 30ull * 200);
    sync(*KVXMapEngine::instance());
    QCOMPARE(_rows(QStringLiteral("state = 2")), 3);

    // A resume fetches the failed tiles again, and only those.
    for (int x = 0; x < 3; x++) {
        _server->setResponse(tilePath(x, 0, 16), { 200, pngBytes(200, 1) });
    }
    set->resumeDownloadTask();
    QTRY_VERIFY_WITH_TIMEOUT(set->complete() && !set->downloading(), 20000);
    QCOMPARE(set->errorCount(), 0u);
    QCOMPARE(set->errorReason(), QString());
    // 30 requests in the first run plus three for the failed tiles. Fetching the saved tiles again
    // would have given 60.
    QCOMPARE(_server->requests().size(), 33);
}

void tst_KVXCachedTileSet::badBodiesCountAndGoOn_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("reason");
    QTest::newRow("portal page as 200") << 200 << QByteArray("<html><body>Log in</body></html>") << "Empty Format"
                                        << "the server sent something that is not a tile image";
    QTest::newRow("empty body") << 200 << QByteArray() << "Empty Image"
                                << "the server sent an empty tile";
    // A 204 carries no body, so it must end the same way as a 200 with an empty one, although its
    // status also means success.
    QTest::newRow("no content") << 204 << QByteArray() << "Empty Image"
                                << "the server sent an empty tile";
    // The body is 1024 bytes over the cap, and the expected text is built from the same constant,
    // so the row still holds if the cap changes.
    QTest::newRow("body over the cap") << 200 << QByteArray(QGeoTiledMapReplyKVX::maxTileBodyBytes + 1024, 'x')
                                       << "Tile too large"
                                       << QStringLiteral("the server sent a tile larger than %1")
                                              .arg(KVXAppServices::localizedByteSize(
                                                  quint64(QGeoTiledMapReplyKVX::maxTileBodyBytes)));
}

void tst_KVXCachedTileSet::badBodiesCountAndGoOn()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, warning);
    QFETCH(QString, reason);
    KVXCachedTileSet* const set = _set(2, 1);
    QVERIFY(set);
    // The last tile handed out is the bad one, so no other reply is left to carry the run on.
    _server->setResponse(tilePath(1, 0, 16), { status, body });
    _server->setResponse(tilePath(0, 0, 16), { status, body });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    set->createDownloadTask();
    QTRY_VERIFY(!set->downloading());
    QCOMPARE(set->errorCount(), 2u);
    QCOMPARE(set->errorReason(), reason);
    QCOMPARE(set->savedTileCount(), 0u);
    QVERIFY(!set->complete());
    sync(*KVXMapEngine::instance());
    QCOMPARE(_rows(QStringLiteral("state = 2")), 2);
    // A rejected body must not reach the cache, where it would later be served as a tile.
    QCOMPARE(_db->value(QStringLiteral("SELECT COUNT(*) FROM Tiles")).toInt(), 0);
}

void tst_KVXCachedTileSet::unreachableServerReason_data()
{
    QTest::addColumn<int>("reachability");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no network") << int(QNetworkInformation::Reachability::Disconnected) << "^no network$";
    QTest::newRow("network up, server down")
        << int(QNetworkInformation::Reachability::Online) << "^the server could not be reached: .*refused";
}

void tst_KVXCachedTileSet::unreachableServerReason()
{
    QFETCH(int, reachability);
    QFETCH(QString, reason);
    // Both rows meet the same refused connection; only the reported reachability differs, and it
    // decides which reason is given.
    KVXDeviceInfo::setReachabilityProvider([reachability] { return QNetworkInformation::Reachability(reachability); });
    // The provider is global and would affect later tests. The guard removes it even when a failed
    // check returns early.
    const auto restore = qScopeGuard([] { KVXDeviceInfo::setReachabilityProvider({}); });
    KVXCachedTileSet* const set = _set(1, 1);
    QVERIFY(set);
    // A port that was just listened on and closed again refuses the connection.
    {
        TestHttpServer closed;
        QVERIFY(closed.listen());
        // Overrides the addresses set in init. The responder closes at the end of this block,
        // before the download starts.
        pointServersAt(closed);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("_networkReplyError.*Error:")));
    set->createDownloadTask();
    QTRY_VERIFY_WITH_TIMEOUT(!set->downloading(), 20000);
    QCOMPARE(set->errorCount(), 1u);
    QVERIFY2(QRegularExpression(reason, QRegularExpression::CaseInsensitiveOption).match(set->errorReason()).hasMatch(),
        qPrintable(set->errorReason()));
}

void tst_KVXCachedTileSet::allCachedEndsAtOnce()
{
    // The tiles are stored before the set is created, so the new set finds them in the cache and
    // is complete from the start.
    for (int x = 0; x < 3; x++) {
        storeTile(google, x, 0, 16, pngBytes(100, x));
    }
    KVXCachedTileSet* const set = _set(3, 1);
    QVERIFY(set);
    QVERIFY(set->complete());
    QSignalSpy downloading(set, &KVXCachedTileSet::downloadingChanged);
    set->createDownloadTask();
    // Two signals: downloading goes on and then off again, although nothing has to be fetched.
    QTRY_COMPARE(downloading.count(), 2);
    QVERIFY(!set->downloading());
    QVERIFY(set->complete());
    QCOMPARE(_server->requests().size(), 0);
}

void tst_KVXCachedTileSet::estimatesIn64Bits()
{
    KVXCachedTileSet* const set = _set(10, 1, 100000);
    QVERIFY(set);
    // Ten real tiles of 100000 bytes give the average, and the count is then raised to ten
    // million: 100000 × 10000000 = 10^12 bytes, far beyond the 2^32 that 32 bits can hold.
    set->setTotalTileCount(10000000);
    set->setUniqueTileCount(10000000);
    set->createDownloadTask();
    QTRY_VERIFY_WITH_TIMEOUT(!set->downloading(), 20000);
    QCOMPARE(set->savedTileCount(), 10u);
    QCOMPARE(set->totalTilesSize(), 1000000000000ull);
    QCOMPARE(set->uniqueTileSize(), 1000000000000ull);
}

void tst_KVXCachedTileSet::cancelFinishesQueuedTiles()
{
    KVXCachedTileSet* const set = _set(20, 15);
    QVERIFY(set);
    _server->setHolding(true);
    set->createDownloadTask();
    QTRY_COMPARE(_server->held(), KVXCachedTileSet::maxInFlight);
    // At this point six tiles are in flight and 250 wait; cancelling lets all of them finish but
    // asks for no second list.
    set->cancelDownloadTask();
    QVERIFY(_releaseUntilDone(set));
    // The first list is fetched whole; the rest was never asked for and stays pending.
    QCOMPARE(_server->requests().size(), 256);
    QCOMPARE(set->savedTileCount(), 256u);
    sync(*KVXMapEngine::instance());
    QCOMPARE(_rows(QStringLiteral("state = 0")), 44);
}

void tst_KVXCachedTileSet::stopPutsTilesBack()
{
    KVXCachedTileSet* const set = _set(5, 4);
    QVERIFY(set);
    _server->setHolding(true);
    set->createDownloadTask();
    QTRY_COMPARE(_server->held(), KVXCachedTileSet::maxInFlight);
    set->stopDownload();
    // Checked without returning to the event loop: stopping takes effect within the call, unlike
    // cancelling.
    QVERIFY(!set->downloading());
    QCOMPARE(set->repliesInFlight(), 0);
    QCOMPARE(set->tilesWaiting(), 0);
    sync(*KVXMapEngine::instance());
    // All 20 tiles are pending again, the six in flight as well as the 14 that waited, so none is
    // left marked as handed out.
    QCOMPARE(_rows(QStringLiteral("state = 0")), 20);
    // A stopped set starts nothing again.
    set->createDownloadTask();
    set->resumeDownloadTask();
    // The sync and the event pass give a wrongly started download time to show itself; without
    // them the zero below would prove little.
    sync(*KVXMapEngine::instance());
    QCoreApplication::processEvents();
    QCOMPARE(set->repliesInFlight(), 0);
    QCOMPARE(_server->requests().size(), 6);
    QCOMPARE(set->savedTileCount(), 0u);
}

// A set deleted while the worker is fetching its download list: the list, answered to nobody, goes
// with its queued call (nothing leaks under the leak checker) and its rows stay in the database.
void tst_KVXCachedTileSet::setDeletedWhileItsListComes()
{
    KVXCachedTileSet* const set = _set(5, 4);
    QVERIFY(set);
    set->createDownloadTask();
    // The event loop has not run since the download was started, so the list cannot have reached
    // the set yet.
    _owned.reset();
    sync(*KVXMapEngine::instance());
    QCoreApplication::processEvents();
    // The rows may or may not have been marked as handed out by now, so only the sum is fixed.
    QCOMPARE(_rows(QStringLiteral("state = 0")) + _rows(QStringLiteral("state = 1")), 20);
    QVERIFY(_server->requests().isEmpty());
}

void tst_KVXCachedTileSet::elevationSetStoresTerrainTiles()
{
    const QString copernicus = QStringLiteral("Copernicus");
    const QByteArray carpet(R"({"status":"success","data":{"bounds":{"sw":[46.0,7.0],"ne":[46.01,7.01]},)"
                            R"("stats":{"min":1,"max":9,"avg":5},"carpet":[[1,2],[3,4]]}})");
    // The service sends JSON but the cache holds the serialized form, so the expected bytes come
    // from the same converter.
    const QByteArray terrain = TerrainTileCopernicus::serializeFromData(carpet);
    QVERIFY(!terrain.isEmpty());
    // Every tile of the terrain service has the same path; the area's tiles differ in the query.
    _server->setResponse(
        QGeoTileFetcherKVX::tileNetworkRequest(UrlFactory::getQtMapIdFromProviderType(copernicus), 0, 0, 1)
            .url()
            .path(),
        { 200, carpet });
    KVXTileSetRecord record;
    record.name = QStringLiteral("Terrain");
    record.type = record.mapTypeStr = copernicus;
    record.topleftLon = 7.001;
    record.topleftLat = 46.015;
    record.bottomRightLon = 7.015;
    record.bottomRightLat = 46.001;
    // A single zoom level keeps the count to one grid. The check below requires more than one
    // tile, so that the size check covers a real sum.
    record.minZoom = record.maxZoom = 1;
    record.totalTileCount = quint32(UrlFactory::tileSetForArea(1, 7.001, 46.015, 7.015, 46.001, copernicus).tileCount);
    QVERIFY(record.totalTileCount > 1);
    _owned.reset(createSet(record));
    KVXCachedTileSet* const set = _owned.get();
    QVERIFY(set);
    set->createDownloadTask();
    QTRY_VERIFY(!set->downloading());
    QVERIFY(set->complete());
    // The saved size counts the serialized tiles, not the JSON that came over the network. Every
    // tile got the same body, so one size times the count is exact.
    QCOMPARE(set->savedTileSize(), quint64(terrain.size()) * record.totalTileCount);
    sync(*KVXMapEngine::instance());
    QCOMPARE(_db->value(QStringLiteral("SELECT tile FROM Tiles LIMIT 1")).toByteArray(), terrain);
}

void tst_KVXCachedTileSet::tokenNeverInWarnings()
{
    const QString mapbox = QStringLiteral("Mapbox Streets");
    appSettings()->mapboxToken()->setRawValue(QStringLiteral("pk.secret-mapbox-token"));
    const QString path
        = QGeoTileFetcherKVX::tileNetworkRequest(UrlFactory::getQtMapIdFromProviderType(mapbox), 0, 0, 16).url().path();
    // The error answer is what brings out the warning that quotes the request's URL.
    _server->setResponse(path, { 500, "broken" });
    KVXTileSetRecord record = areaRecord(QStringLiteral("Streets"), mapbox, 16, 0, 0, 0, 0);
    _owned.reset(createSet(record));
    QVERIFY(_owned);
    // This is the actual check. The filter in init lets _networkReply warnings through, so only
    // this pattern requires the token to be replaced in the text.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^_networkReplyError Error: .*access_token=<redacted>")));
    _owned->createDownloadTask();
    QTRY_VERIFY(!_owned->downloading());
    QCOMPARE(_owned->errorCount(), 1u);
    // The setting outlives this test, so it is cleared for the ones that follow.
    appSettings()->mapboxToken()->setRawValue(QString());
}

void tst_KVXCachedTileSet::downloadStatus_data()
{
    QTest::addColumn<bool>("defaultSet");
    QTest::addColumn<quint32>("saved");
    QTest::addColumn<QString>("status");
    // The sizes are 51200 / 1024 = 50.0 and 102400 / 1024 = 100.0. An unfinished set shows both, a
    // complete one only what is saved, and the default set only its total, even with 5 of 10 tiles
    // saved.
    QTest::newRow("downloading") << false << 5u << "50.0KB / 100.0KB";
    QTest::newRow("complete") << false << 10u << "50.0KB";
    QTest::newRow("default set") << true << 5u << "100.0KB";
}

void tst_KVXCachedTileSet::downloadStatus()
{
    QFETCH(bool, defaultSet);
    QFETCH(quint32, saved);
    QFETCH(QString, status);
    KVXTileSetRecord record;
    record.defaultSet = defaultSet;
    record.totalTileCount = 10;
    record.savedTileCount = saved;
    record.savedTileSize = 51200;
    record.totalTilesSize = 102400;
    // The set is built directly and filled from a record, so the texts are checked with no
    // download involved.
    KVXCachedTileSet set(QStringLiteral("S"));
    set.applyRecord(record);
    QCOMPARE(set.downloadStatus(), status);
    // The default set counts as complete whatever its tile counts say.
    QCOMPARE(set.complete(), defaultSet || saved == 10);
    QCOMPARE(set.savedTileSizeStr(), QStringLiteral("50.0KB"));
}

// The guiless main provides the event loop that sockets and queued calls need, without a GUI. The
// moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_KVXCachedTileSet)
#include "tst_KVXCachedTileSet.moc"
