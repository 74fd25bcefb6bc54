// One tile reply against the tests' own HTTP responder and the real SQLite cache: the cache first,
// every failure with its code and text and the no-tile image, the Bing placeholder, terrain tiles,
// the transfer timeout, an abort, no network, persistence switched off, and credentials that never
// reach an error text.

#include "KVXTileNetworkStatus.h"
#include "KvxTestPath.h"
#include "MapViewTestFixture.h"
#include "QGeoTileFetcherKVX.h"
#include "QGeoTiledMapReplyKVX.h"
#include "UrlFactory.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QtTest>

using namespace MapsTest;
using Reply = KVXLocation::QGeoTiledMapReply;

namespace {

// Map ids as tileNetworkRequest(), the tile address and getProviderTypeFromQtMapId() take them.
// They follow the order of the provider list, so a provider inserted ahead of one of these would
// shift its id and send the rows below to another provider.
constexpr int google = 1;
constexpr int bing = 6;
constexpr int mapbox = 16;
constexpr int copernicus = 36;

// The invalid text is still well-formed JSON, but "data" is a number where the object with bounds,
// stats and carpet belongs, so the failure comes from the content and not from broken syntax. The
// valid text carries a 2 by 2 carpet, and networkOutcomes() counts on that size.
QByteArray carpet(bool valid)
{
    if (!valid) {
        return "{\"status\": \"success\", \"data\": 12}";
    }
    return QByteArray(R"({"status":"success","data":{"bounds":{"sw":[45.0,7.0],"ne":[45.01,7.01]},)"
                      R"("stats":{"min":1,"max":9,"avg":5},"carpet":[[1,2],[3,4]]}})");
}

} // namespace

// The tests share one map engine and one cache, and neither init() nor cleanup() empties it. A
// test that needs the network must therefore ask for a tile that no other test has stored, by
// coordinates of its own or with the help of _nextRow.
class tst_QGeoTiledMapReplyKVX : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void networkOutcomes_data();
    void networkOutcomes();
    void cachedTileNeedsNoRequest();
    void networkNotAvailable();
    void onlyDisconnectedStopsTheRequest_data();
    void onlyDisconnectedStopsTheRequest();
    void outageWarnsOnce();
    void outageEndsByRecheck();
    void persistenceDisabled();
    void transferTimeoutIsAnError();
    void abortEndsQuietly();
    void repliesGoneBeforeTheCacheAnswers();
    void credentialsNeverInErrorTexts();
    void selfSignedServerRefused();

private:
    // A reply for the tile, finished.
    std::unique_ptr<QGeoTiledMapReplyKVX> _reply(int mapId, int x, int y, int zoom, int timeoutMs = 0)
    {
        QNetworkRequest request = QGeoTileFetcherKVX::tileNetworkRequest(mapId, x, y, zoom);
        // Zero keeps the timeout that the request already carries.
        if (timeoutMs) {
            request.setTransferTimeout(timeoutMs);
        }
        // The address takes the zoom before x and y, while the request takes it after them; mixed
        // up, the two would mean different tiles.
        auto reply = std::make_unique<QGeoTiledMapReplyKVX>(
            &_network, request, KVXLocation::QGeoTileAddress(QStringLiteral("Korvane"), mapId, zoom, x, y, 1));
        // The wait runs the event loop, without which neither the cache's answer nor the network's
        // would arrive. Running out of the 10 seconds is only logged: the caller then gets an
        // unfinished reply, and its own checks have to catch that.
        if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, 10000)) {
            qDebug() << "tile reply did not finish";
        }
        return reply;
    }
    // The path without host and query is what the responder's answers and counts are filed under,
    // so a token in the query makes no difference to the match.
    static QString path(int mapId, int x, int y, int zoom)
    {
        return QGeoTileFetcherKVX::tileNetworkRequest(mapId, x, y, zoom).url().path();
    }
    FetchResult _stored(int mapId, int x, int y, int zoom)
    {
        // Waits until the worker has run what is queued so far, a save by the reply included. A
        // missing tile then means that it was not saved, not that the save is still to come.
        sync(*KVXMapEngine::instance());
        return fetch(
            *KVXMapEngine::instance(), UrlFactory::tileHash(UrlFactory::getProviderTypeFromQtMapId(mapId), x, y, zoom));
    }

    // Replies keep using this manager while they run; as a member it outlives the replies that the
    // tests hold in local variables.
    QNetworkAccessManager _network;
    std::unique_ptr<TestHttpServer> _server;
    // Raised in init(), which runs before each data row too, so the first row sees 1. Used as a
    // coordinate it gives every row a tile of its own.
    int _nextRow = 0;
};

void tst_QGeoTiledMapReplyKVX::initTestCase()
{
    initProcess(QStringLiteral("TalvenkoTileReplyTest"));
    QVERIFY(initMapEngine());
}

void tst_QGeoTiledMapReplyKVX::init()
{
    // Each failure's warning is declared where it is expected.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!.*(QGeoTiledMapReply|Timeout|Status|Not Found)).")));
    // A new responder for each test and data row, so its request counts start at zero and no
    // answer set earlier is left over.
    _server = std::make_unique<TestHttpServer>();
    QVERIFY(_server->listen());
    pointServersAt(*_server);
    mapViewProcess().online = true;
    // A reachability set by onlyDisconnectedStopsTheRequest() outranks the online flag, so it has
    // to be cleared or the offline tests would still reach the network.
    mapViewProcess().reachability.reset();
    // Every test starts outside an outage, so its first tile without network warns.
    KVXTileNetworkStatus::instance()->reportAvailable();
    // outageEndsByRecheck() shortens the interval and persistenceDisabled() switches storing off;
    // neither puts its setting back, so both are restored here, even after a test that failed half
    // way.
    KVXTileNetworkStatus::instance()->setRecheckInterval(KVXTileNetworkStatus::defaultRecheckIntervalMs);
    appSettings()->disableAllPersistence()->setRawValue(false);
    _nextRow++;
}

void tst_QGeoTiledMapReplyKVX::cleanup()
{
    // The providers are pointed away from the responder before it is destroyed.
    restoreServers();
    _server.reset();
}

void tst_QGeoTiledMapReplyKVX::networkOutcomes_data()
{
    QTest::addColumn<int>("mapId");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("errorText"); // a failure's text ends so; a success's format
    QTest::addColumn<bool>("stored");

    const QByteArray png = solidPng(Qt::red);
    const QByteArray placeholder = QGeoTiledMapReplyKVX::bingNoTileBytes();
    QTest::newRow("png from google") << google << 200 << png << int(Reply::NoError) << "png" << true;
    QTest::newRow("404") << google << 404 << QByteArray("gone") << int(Reply::CommunicationError) << "Not Found"
                         << false;
    // The network layer counts 204 as a success, so the missing image is found only when the body
    // is looked at: a parse error, not a communication error.
    QTest::newRow("204 empty") << google << 204 << QByteArray() << int(Reply::ParseError) << "Image is Empty" << false;
    // Two bytes pass the check for an empty body and fail one step later, when no image format
    // matches.
    QTest::newRow("two bytes") << google << 200 << QByteArray("ab") << int(Reply::ParseError) << "Unknown Format"
                               << false;
    // A captive portal answers every request with its page: no tile, and nothing stored.
    QTest::newRow("portal page") << google << 200 << QByteArray("<!DOCTYPE html><html><body>Log in</body></html>")
                                 << int(Reply::ParseError) << "Unknown Format" << false;
    // The same bytes go to two providers. Only for Bing do they mean that there is no tile; from
    // Google they are an ordinary png, which is shown and stored.
    QTest::newRow("bing placeholder from bing")
        << bing << 200 << placeholder << int(Reply::CommunicationError) << "Bing Tile Above Zoom Level" << false;
    QTest::newRow("bing placeholder from google")
        << google << 200 << placeholder << int(Reply::NoError) << "png" << true;
    // Cut off at the cap, whatever the bytes would have been.
    QTest::newRow("body over the cap") << google << 200
                                       << QByteArray(QGeoTiledMapReplyKVX::maxTileBodyBytes + 1024, 'x')
                                       << int(Reply::CommunicationError) << "Tile Too Large" << false;
    // The format is that of the converted terrain tile, not of the JSON the server sent.
    QTest::newRow("copernicus carpet") << copernicus << 200 << carpet(true) << int(Reply::NoError) << "bin" << true;
    QTest::newRow("copernicus bad json") << copernicus << 200 << carpet(false) << int(Reply::ParseError)
                                         << "Failed to Serialize Terrain Tile" << false;
}

void tst_QGeoTiledMapReplyKVX::networkOutcomes()
{
    QFETCH(int, mapId);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, error);
    QFETCH(QString, errorText);
    QFETCH(bool, stored);
    // A tile of its own per row, so nothing is in the cache yet.
    const int x = 100 + _nextRow;
    const int y = 200;
    const int zoom = mapId == copernicus ? 1 : 9;
    // The reason phrase matters for the 404 row: Qt puts it at the end of its error text, which is
    // where the row looks for "Not Found".
    _server->setResponse(path(mapId, x, y, zoom), { status, body, {}, false, status == 404 ? "Not Found" : "OK" });
    // Announced before the reply is made, because a message expected too late counts as
    // unexpected, and one that never comes fails the test. The text is escaped since it is matched
    // as a pattern, and the optional quote at the end allows for a string logged in quotation
    // marks.
    if (error != Reply::NoError) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(errorText) + "\"?$"));
    }
    // Bad terrain JSON warns twice, once from the JSON reader and once from the reply, so this row
    // needs a second expected message.
    if (mapId == copernicus && error != Reply::NoError) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Error in reading json")));
    }
    const auto reply = _reply(mapId, x, y, zoom);
    QVERIFY(reply->isFinished());
    // One request exactly: a failed tile is not asked for again by the same reply.
    QCOMPARE(_server->count(path(mapId, x, y, zoom)), 1);
    QCOMPARE(int(reply->error()), error);
    QVERIFY(!reply->isCached());
    if (error == Reply::NoError) {
        QCOMPARE(reply->mapImageFormat(), errorText);
        if (mapId == copernicus) {
            // The 2 by 2 carpet gives 56 + 8 = 64 bytes. The number hangs on the sample in
            // carpet() and has to change with it.
            QCOMPARE(reply->mapImageData().size(), 56 + 2 * 2 * 2);
        } else {
            QCOMPARE(reply->mapImageData(), body);
        }
    } else {
        // Only the end is compared, since Qt's own words and the address can stand before it.
        QVERIFY2(reply->errorString().endsWith(errorText), qPrintable(reply->errorString()));
        QCOMPARE(reply->mapImageData(), QGeoTiledMapReplyKVX::noTileImage());
        QCOMPARE(reply->mapImageFormat(), QStringLiteral("png"));
    }
    const FetchResult cached = _stored(mapId, x, y, zoom);
    QCOMPARE(bool(cached.tile), stored);
    if (stored) {
        // Compared with what the reply hands out and not with the body sent: for terrain the cache
        // holds the converted tile.
        QCOMPARE(cached.tile->image, reply->mapImageData());
        QCOMPARE(cached.tile->format, reply->mapImageFormat());
    }
}

void tst_QGeoTiledMapReplyKVX::cachedTileNeedsNoRequest()
{
    // The name has to be that of map id 1. The hash is built from it, and under another name the
    // reply would not find the tile.
    const QString hash = UrlFactory::tileHash(u"Google Street Map", 7, 8, 9);
    // The bytes are no image at all. They come back unchanged with the stored format, which shows
    // that a cached tile does not go through the format check of a downloaded one.
    KVXMapEngine::instance()->addTask(
        new KVXSaveTileTask(new KVXCacheTile(hash, "cached bytes", "jpg", "Google Street Map")));
    // The save only joins a queue; without this wait the reply might look before the tile is there
    // and go to the server.
    sync(*KVXMapEngine::instance());
    const auto reply = _reply(google, 7, 8, 9);
    QCOMPARE(reply->error(), Reply::NoError);
    QVERIFY(reply->isCached());
    QCOMPARE(reply->mapImageData(), QByteArray("cached bytes"));
    QCOMPARE(reply->mapImageFormat(), QStringLiteral("jpg"));
    QVERIFY(_server->requests().isEmpty());
}

void tst_QGeoTiledMapReplyKVX::networkNotAvailable()
{
    mapViewProcess().online = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Network Not Available\"?$")));
    // This tile must not be in the cache, because a cached one succeeds without any network.
    const auto reply = _reply(google, 1, 1, 12);
    QCOMPARE(reply->error(), Reply::CommunicationError);
    QCOMPARE(reply->errorString(), QStringLiteral("Network Not Available"));
    QCOMPARE(reply->mapImageData(), QGeoTiledMapReplyKVX::noTileImage());
    QVERIFY(_server->requests().isEmpty());
}

void tst_QGeoTiledMapReplyKVX::onlyDisconnectedStopsTheRequest_data()
{
    QTest::addColumn<QNetworkInformation::Reachability>("reachability");
    // No reachability backend, or one that cannot tell, reports Unknown; a network without a route
    // beyond the LAN reports Local or Site, where the tile server may still be.
    QTest::newRow("unknown") << QNetworkInformation::Reachability::Unknown;
    QTest::newRow("local") << QNetworkInformation::Reachability::Local;
    QTest::newRow("site") << QNetworkInformation::Reachability::Site;
}

void tst_QGeoTiledMapReplyKVX::onlyDisconnectedStopsTheRequest()
{
    QFETCH(QNetworkInformation::Reachability, reachability);
    KVXTileNetworkStatus* const status = KVXTileNetworkStatus::instance();
    // The notice of an earlier outage is up.
    mapViewProcess().online = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Network Not Available\"?$")));
    // The tile below has another x, so its success owes nothing to this failed one.
    QCOMPARE(_reply(google, 3, _nextRow, 16)->errorString(), QStringLiteral("Network Not Available"));
    QVERIFY(status->offline());

    // The server on 127.0.0.1 answers, and the tile shows whatever Qt says short of disconnected.
    mapViewProcess().reachability = reachability;
    // The online flag is still false here; the reachability just set is what lets the request
    // through.
    const QByteArray png = solidPng(Qt::darkGreen);
    _server->setResponse(path(google, 4, _nextRow, 16), { 200, png });
    const auto reply = _reply(google, 4, _nextRow, 16);
    QCOMPARE(reply->error(), Reply::NoError);
    QCOMPARE(reply->mapImageData(), png);
    QCOMPARE(_server->requests().count(), 1);
    // The tile's arrival alone ends the outage, as nothing else has reported the network back.
    QVERIFY(!status->offline());
}

void tst_QGeoTiledMapReplyKVX::outageWarnsOnce()
{
    const QRegularExpression noNetwork(QStringLiteral("Network Not Available\"?$"));
    KVXTileNetworkStatus* const status = KVXTileNetworkStatus::instance();
    QSignalSpy changed(status, &KVXTileNetworkStatus::offlineChanged);
    // An expected message is taken out before this pattern is applied, so each ignoreMessage()
    // below allows exactly one warning and the next one fails the test. The pattern in init()
    // exempts some texts and could let a repeat pass.
    QTest::failOnWarning(noNetwork);

    // A screen of tiles without network: one warning, and the views told once.
    mapViewProcess().online = false;
    QTest::ignoreMessage(QtWarningMsg, noNetwork);
    // Six tiles fail in turn. The first uses up the expected warning and the other five must stay
    // silent, yet each still has its error text and image.
    for (int x = 0; x < 6; x++) {
        const auto reply = _reply(google, x, _nextRow, 14);
        QCOMPARE(reply->errorString(), QStringLiteral("Network Not Available"));
        QCOMPARE(reply->mapImageData(), QGeoTiledMapReplyKVX::noTileImage());
    }
    QVERIFY(status->offline());
    QCOMPARE(changed.count(), 1);

    // A cached tile still shows, and says nothing about the network.
    const QString hash = UrlFactory::tileHash(u"Google Street Map", 40, _nextRow, 14);
    // Column 40 is clear of the tiles 0 to 9 that this test asks for over the network.
    KVXMapEngine::instance()->addTask(
        new KVXSaveTileTask(new KVXCacheTile(hash, "cached bytes", "jpg", "Google Street Map")));
    sync(*KVXMapEngine::instance());
    const auto cached = _reply(google, 40, _nextRow, 14);
    QCOMPARE(cached->error(), Reply::NoError);
    QCOMPARE(cached->mapImageData(), QByteArray("cached bytes"));
    // A tile from the cache is no sign that the network is back, so the outage goes on.
    QVERIFY(status->offline());

    // The next tile that finds the network ends the outage; a new outage warns again.
    mapViewProcess().online = true;
    // Tile 7 was not among the six that failed, and it is not cached, so this reply has to use the
    // network.
    _server->setResponse(path(google, 7, _nextRow, 14), { 200, solidPng(Qt::blue) });
    QCOMPARE(_reply(google, 7, _nextRow, 14)->error(), Reply::NoError);
    QVERIFY(!status->offline());
    QCOMPARE(changed.count(), 2);
    mapViewProcess().online = false;
    QTest::ignoreMessage(QtWarningMsg, noNetwork);
    _reply(google, 8, _nextRow, 14);
    // The second failure in the same outage: no warning and no signal, so the count goes from 2 to
    // 3 and not to 4.
    _reply(google, 9, _nextRow, 14);
    QVERIFY(status->offline());
    QCOMPARE(changed.count(), 3);
}

void tst_QGeoTiledMapReplyKVX::outageEndsByRecheck()
{
    // With every tile in the cache no reply goes to the network: the check while offline ends it.
    KVXTileNetworkStatus* const status = KVXTileNetworkStatus::instance();
    // Short enough for several checks to fall within the wait at the end; init() sets the default
    // again for the next test.
    status->setRecheckInterval(20);
    mapViewProcess().online = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Network Not Available\"?$")));
    _reply(google, 2, _nextRow, 15);
    QVERIFY(status->offline());
    mapViewProcess().online = true;
    // No reply is made after the network returns, so only the timed check can clear the state. The
    // macro runs the event loop that the timer needs.
    QTRY_VERIFY(!status->offline());
}

void tst_QGeoTiledMapReplyKVX::persistenceDisabled()
{
    appSettings()->disableAllPersistence()->setRawValue(true);
    _server->setResponse(path(google, 3, 4, 13), { 200, solidPng(Qt::green) });
    const auto reply = _reply(google, 3, 4, 13);
    QCOMPARE(reply->error(), Reply::NoError);
    // Switching persistence off stops the save and not the display: the reply above has its image,
    // while the cache stays without the tile.
    QVERIFY(!_stored(google, 3, 4, 13).tile);
}

void tst_QGeoTiledMapReplyKVX::transferTimeoutIsAnError()
{
    TestHttpServer::Response silent;
    silent.silent = true;
    _server->setResponse(path(google, 5, 5, 14), silent);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Timeout\"?$")));
    // The 50 ms replace the request's own timeout and lie far below the 10 seconds that _reply()
    // waits, so the reply ends by its timeout and not by the test giving up.
    const auto reply = _reply(google, 5, 5, 14, 50);
    QCOMPARE(reply->error(), Reply::CommunicationError);
    QCOMPARE(reply->errorString(), QStringLiteral("Timeout"));
    QCOMPARE(reply->mapImageData(), QGeoTiledMapReplyKVX::noTileImage());
}

void tst_QGeoTiledMapReplyKVX::abortEndsQuietly()
{
    TestHttpServer::Response silent;
    silent.silent = true;
    _server->setResponse(path(google, 6, 6, 14), silent);
    // Made directly, since _reply() would wait for an end that a silent server never brings.
    QGeoTiledMapReplyKVX reply(&_network, QGeoTileFetcherKVX::tileNetworkRequest(google, 6, 6, 14),
        KVXLocation::QGeoTileAddress(QStringLiteral("Korvane"), google, 14, 6, 6, 1));
    // Waits until the request has reached the server. Aborted earlier, the reply might still be at
    // the cache lookup, and the running transfer would not be tested.
    QTRY_COMPARE(_server->count(path(google, 6, 6, 14)), 1);
    QSignalSpy errors(&reply, &Reply::errorOccurred);
    reply.abort();
    QVERIFY(reply.isFinished());
    // Runs the event loop once more, so that an error signal queued by the abort would be
    // delivered and counted before the check.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(errors.size(), 0);
    QCOMPARE(reply.error(), Reply::NoError);
}

// Panning: replies for cached tiles aborted and deleted before the cache's answer arrives. The
// answers still come and go with their queued calls; under the leak checker nothing stays behind.
void tst_QGeoTiledMapReplyKVX::repliesGoneBeforeTheCacheAnswers()
{
    constexpr int tiles = 200;
    for (int i = 0; i < tiles; ++i) {
        const QString hash = UrlFactory::tileHash(u"Google Street Map", 1000 + i, 2000, 12);
        // Each tile is filled with its own byte value, so the bytes also tell which tile came
        // back.
        KVXMapEngine::instance()->addTask(
            new KVXSaveTileTask(new KVXCacheTile(hash, QByteArray(2048, char(i)), "png", "Google Street Map")));
    }
    sync(*KVXMapEngine::instance());
    for (int i = 0; i < tiles; ++i) {
        // Nothing between here and the delete runs the event loop, so an answer cannot have been
        // delivered yet. The odd tiles are aborted first and the even ones just deleted, which
        // covers both ways for a reply to go.
        auto* const reply
            = new QGeoTiledMapReplyKVX(&_network, QGeoTileFetcherKVX::tileNetworkRequest(google, 1000 + i, 2000, 12),
                KVXLocation::QGeoTileAddress(QStringLiteral("Korvane"), google, 12, 1000 + i, 2000, 1));
        if (i % 2) {
            reply->abort();
        }
        delete reply;
    }
    // Every fetch has been answered once the worker has run a task queued behind them.
    sync(*KVXMapEngine::instance());
    // Delivers the calls that the answers have queued, now that their replies are gone. An answer
    // that still touched its reply would do so here.
    QCoreApplication::processEvents();
    QVERIFY(_server->requests().isEmpty());
    // The same tiles still come from the cache for a reply that waits.
    const auto reply = _reply(google, 1000, 2000, 12);
    // Tile 1000 is the one made with i = 0, hence the zero bytes below.
    QVERIFY(reply->isCached());
    QCOMPARE(reply->mapImageData(), QByteArray(2048, char(0)));
}

void tst_QGeoTiledMapReplyKVX::credentialsNeverInErrorTexts()
{
    appSettings()->mapboxToken()->setRawValue(QStringLiteral("pk.secret-mapbox-token"));
    // A 404 is used because Qt's text for it contains the whole address, token included; the reply
    // has to replace the token before the text is handed on.
    _server->setResponse(path(mapbox, 1, 2, 3), { 404, "gone", {}, false, "Not Found" });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Not Found\"?$")));
    const auto reply = _reply(mapbox, 1, 2, 3);
    QCOMPARE(reply->error(), Reply::CommunicationError);
    QVERIFY(!reply->errorString().contains(QLatin1String("secret")));
    QVERIFY(reply->errorString().contains(QLatin1String("access_token=<redacted>")));

    // The two places a key can have in an address: a path segment after the version, and the value
    // of a query item. The rest, "y=1" after the key included, has to come through unchanged.
    QCOMPARE(QGeoTiledMapReplyKVX::redactCredentials(
                 QStringLiteral("https://h/req/wmts/1.0.0/VW-KEY/Base/7/1/2.png and https://h/x?api=abc&y=1")),
        QStringLiteral("https://h/req/wmts/1.0.0/<redacted>/Base/7/1/2.png and https://h/x?api=<redacted>&y=1"));
}

void tst_QGeoTiledMapReplyKVX::selfSignedServerRefused()
{
    QFile certificateFile(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.crt"));
    QFile keyFile(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.key"));
    QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    TestHttpServer secure;
    secure.useTls(QSslCertificate(certificateFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Rsa));
    QVERIFY(secure.listen());
    // Moves the providers from the plain responder of init() to this one; cleanup() undoes it.
    pointServersAt(secure);
    // A good tile is ready to be served, so only the refused certificate can explain the failure
    // below.
    secure.setResponse(path(google, 9, 9, 15), { 200, solidPng(Qt::red) });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("CommunicationError")));
    const auto reply = _reply(google, 9, 9, 15);
    QCOMPARE(reply->error(), Reply::CommunicationError);
    // The certificate's own faults, one per line, and nothing stored.
    QVERIFY2(reply->errorString().contains(QLatin1String("self signed"), Qt::CaseInsensitive)
            || reply->errorString().contains(QLatin1String("self-signed"), Qt::CaseInsensitive),
        qPrintable(reply->errorString()));
    QCOMPARE(reply->mapImageData(), QGeoTiledMapReplyKVX::noTileImage());
    QVERIFY(!_stored(google, 9, 9, 15).tile);
}

QTEST_MAIN(tst_QGeoTiledMapReplyKVX)
#include "tst_QGeoTiledMapReplyKVX.moc"
