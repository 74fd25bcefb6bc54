/*
 * Checks the ground of the 3D view: the grid mesh, the choice of map tiles and the texture
 * stitched from them. A server on this machine stands in for the tile servers, and a settable
 * reachability value stands in for the system's network state, so each test decides what the tiles
 * answer and whether there is a network. Parsed map bounds give the area, the texture asks for its
 * tiles, and tiles that never come end as grey with an error text. Network state and server
 * addresses are shared by the whole process, so init and cleanup must set them around every test.
 */
#include "FlightMapSettings.h"
#include "KVXDeviceInfo.h"
#include "KVXTileNetworkStatus.h"
#include "MapProviderServers.h"
#include "MapTileQuery.h"
#include "MapsTestFixture.h"
#include "OsmParser.h"
#include "SettingsManager.h"
#include "TestHttpServer.h"
#include "UrlFactory.h"
#include "Viewer3DTerrainGeometry.h"
#include "Viewer3DTerrainTexture.h"
#include "Viewer3DTestFixture.h"
#include "Viewer3DTileReply.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>

using namespace Viewer3DTest;

namespace {

// Tiles are 256 pixels square. PNG loses nothing, so a test can compare a texture pixel with the
// exact colour. The format has to be named because a buffer has no file suffix to tell it.
QByteArray solidPng(const QColor& color)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An empty result means that the resource could not be opened.
QByteArray noImageryBytes()
{
    QFile file(QStringLiteral(":/res/BingNoTileBytes.dat"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool near(double a, double b, double tolerance)
{
    // The tolerance is absolute, in the unit of the values compared, and the limit itself still
    // counts as near.
    return std::abs(a - b) <= tolerance;
}

} // namespace

class tst_Viewer3DTerrain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void gridOfTwoByOne();
    void gridSymmetricAroundCentre();
    void countsAloneDoNotRebuild();
    void tileKey();
    void pixelEdges();
    void zoomAndTileSet();
    void textureStitched();
    void bingNoImageryGoesOneLevelDown();
    void noImageryBytesFromOthersAreATile();
    void silentServerGivenUpAndShownGrey();
    void replyGivesUpAfterSevenSends();
    void noNetworkGivesUpAtOnce();
    void networkBackFetchesGivenUpTiles();
    void supersededFetchIsDropped();

private:
    void _setProvider(const QString& provider, const QString& type);
    // Gives back null when parsing fails, because QVERIFY returns without a value and cannot be
    // used in a function that returns one. Callers check the pointer and declare the parser before
    // the texture, so that it is destroyed after it.
    std::unique_ptr<OsmParser> _parsedSmallArea();

    QTemporaryDir _dir;
    std::unique_ptr<TestHttpServer> _server;
    // What the provider set in initTestCase answers. Assigning to it is how a test takes the
    // network down or brings it back.
    QNetworkInformation::Reachability _reachability = QNetworkInformation::Reachability::Local;
};

void tst_Viewer3DTerrain::initTestCase()
{
    MapsTest::initProcess(QStringLiteral("TalvenkoViewer3DTerrainTest"));
    // The tile server runs on this machine: a network that reaches only the site still serves it.
    _reachability = QNetworkInformation::Reachability::Local;
    // The lambda reads the member at each call and not just once, so a later assignment takes
    // effect without setting the provider again.
    KVXDeviceInfo::setReachabilityProvider([this] { return _reachability; });
}

void tst_Viewer3DTerrain::init()
{
    _reachability = QNetworkInformation::Reachability::Local;
    // A new server for each test starts with an empty list of requests, which the tests count on
    // when they compare numbers of requests.
    _server = std::make_unique<TestHttpServer>();
    QVERIFY(_server->listen());
    // Every server family is pointed at the local server, so a test may switch provider without
    // reaching the real one.
    for (int family = 0; family < MapProviderServers::ServerCount; family++) {
        MapProviderServers::setBaseUrl(MapProviderServers::Server(family), _server->url(QString()));
    }
    // The settings outlive a test, so the provider is set again here; otherwise the tests after
    // the Bing one would go on with Bing.
    _setProvider(QStringLiteral("Google"), QStringLiteral("Street Map"));
}

void tst_Viewer3DTerrain::cleanup()
{
    // The no-network state is process-wide: the next test starts with the network up.
    _reachability = QNetworkInformation::Reachability::Local;
    KVXTileNetworkStatus::instance()->reportAvailable();
    // One test shortens this interval to 20 ms, and it would stay that way for the tests that
    // follow.
    KVXTileNetworkStatus::instance()->setRecheckInterval(KVXTileNetworkStatus::defaultRecheckIntervalMs);
    for (int family = 0; family < MapProviderServers::ServerCount; family++) {
        MapProviderServers::setBaseUrl(MapProviderServers::Server(family), QString());
    }
    _server.reset();
}

void tst_Viewer3DTerrain::_setProvider(const QString& provider, const QString& type)
{
    FlightMapSettings* settings = SettingsManager::instance()->flightMapSettings();
    settings->mapProvider()->setRawValue(provider);
    settings->mapType()->setRawValue(type);
}

std::unique_ptr<OsmParser> tst_Viewer3DTerrain::_parsedSmallArea()
{
    auto parser = std::make_unique<OsmParser>();
    // About 11 m by 8 m, which keeps the number of tiles small even at the finest zoom level.
    const QByteArray body = "<osm><bounds minlat='47.0' minlon='8.0' maxlat='47.0001' maxlon='8.0001'/></osm>";
    if (!parse(*parser, writeOsm(_dir, QStringLiteral("small.osm"), body))) {
        return nullptr;
    }
    return parser;
}

void tst_Viewer3DTerrain::gridOfTwoByOne()
{
    Viewer3DTerrainGeometry ground;
    ground.setSectorCount(2);
    ground.setStackCount(1);
    ground.setRoiMin(QGeoCoordinate(47.0, 8.0, 0));
    ground.setRoiMax(QGeoCoordinate(47.01, 8.02, 0));
    // Setting the reference is what triggers the build, so counts and corners have to be set
    // before it.
    ground.setRefCoordinate(QGeoCoordinate(47.005, 8.01, 0)); // rebuilds at once
    // Two cells by one, each made of two triangles with three vertices of their own: 2 × 1 × 6 =
    // 12. With 32 bytes a vertex that makes the 384 below.
    QCOMPARE(ground.positions().size(), size_t(12));
    QCOMPARE(ground.vertexBytes().size(), 384);
    QCOMPARE(ground.stride(), 32);
    // The texture coordinates at the corners of the patch.
    const auto& positions = ground.positions();
    const auto& uv = ground.texCoords();
    // Starting from 0 works because the reference is the middle of the patch: west and south come
    // out negative, east and north positive.
    float west = 0, east = 0, south = 0, north = 0;
    for (const QVector3D& p : positions) {
        west = std::min(west, p.x());
        east = std::max(east, p.x());
        south = std::min(south, p.y());
        north = std::max(north, p.y());
    }
    for (size_t i = 0; i < positions.size(); i++) {
        const bool atWest = positions[i].x() == west;
        const bool atEast = positions[i].x() == east;
        // Points of equal latitude do not share exactly the same y, since a parallel is curved in
        // the flat local frame. One metre allows for that and is far less than the patch's height
        // of about 1.1 km.
        const bool atNorth = near(positions[i].y(), north, 1);
        const bool atSouth = near(positions[i].y(), south, 1);
        if (atWest && atNorth) {
            // The texture's origin is the north-west corner, and the second coordinate grows
            // southwards, against y.
            QCOMPARE(uv[i], QVector2D(0, 0));
        } else if (atEast && atNorth) {
            QCOMPARE(uv[i], QVector2D(1, 0));
        } else if (atWest && atSouth) {
            QCOMPARE(uv[i], QVector2D(0, 1));
        } else if (atEast && atSouth) {
            QCOMPARE(uv[i], QVector2D(1, 1));
        }
    }
    // A vertex is eight floats: three of position, three of normal, two of texture coordinate.
    // Skipping three leads to the first normal, which must point straight up.
    const float* normal = reinterpret_cast<const float*>(ground.vertexBytes().constData()) + 3;
    QCOMPARE(QVector3D(normal[0], normal[1], normal[2]), QVector3D(0, 0, 1));
}

void tst_Viewer3DTerrain::gridSymmetricAroundCentre()
{
    Viewer3DTerrainGeometry ground;
    ground.setSectorCount(4);
    ground.setStackCount(3);
    ground.setRoiMin(QGeoCoordinate(47.0, 8.0, 0));
    ground.setRoiMax(QGeoCoordinate(47.01, 8.02, 0));
    ground.setRefCoordinate(QGeoCoordinate(47.005, 8.01, 0));
    float west = 0, east = 0;
    for (const QVector3D& p : ground.positions()) {
        west = std::min(west, p.x());
        east = std::max(east, p.x());
    }
    // The patch is about 1.5 km wide, so each of its four columns takes some 380 m. A grid shifted
    // by a column, or even by half of one, would fail the 2 m limit by far.
    QVERIFY2(near(west, -east, 2.0), qPrintable(QStringLiteral("%1 %2").arg(west).arg(east)));
}

void tst_Viewer3DTerrain::countsAloneDoNotRebuild()
{
    Viewer3DTerrainGeometry ground;
    QSignalSpy sectors(&ground, &Viewer3DTerrainGeometry::sectorCountChanged);
    ground.setSectorCount(0);
    // The count is 0 from the start, so setting 0 is no change and raises no signal.
    QCOMPARE(sectors.count(), 0);
    ground.setRoiMin(QGeoCoordinate(47.0, 8.0, 0));
    ground.setRoiMax(QGeoCoordinate(47.01, 8.02, 0));
    ground.setRefCoordinate(QGeoCoordinate(47.005, 8.01, 0));
    // The reference triggers a build as usual, but with counts of 0 there are no cells to make.
    QVERIFY(ground.positions().empty());
    ground.setSectorCount(3);
    ground.setStackCount(3);
    QCOMPARE(sectors.count(), 1);
    // Unlike the reference, new counts leave the mesh as it is until the next build. Here that is
    // the explicit updateEarthData call, which makes 3 × 3 × 6 = 54 vertices.
    QVERIFY(ground.positions().empty());
    ground.setRadius(1000);
    QCOMPARE(ground.radius(), 1000);
    ground.updateEarthData();
    QCOMPARE(ground.positions().size(), size_t(54));
    ground.clearTerrain();
    // Clearing resets the counts as well as the mesh, so the counts must be set again before the
    // next build.
    QCOMPARE(ground.sectorCount(), 0);
    QVERIFY(ground.positions().empty());
}

void tst_Viewer3DTerrain::tileKey()
{
    // Fixed widths of 10 digits for the map id, 8 each for x and y and 3 for the zoom: 0000000007,
    // 00136897, 00092192, 018. Without the padding, different tiles could run together into the
    // same key.
    QCOMPARE(MapTileQuery::tileKey(7, 136897, 92192, 18), QStringLiteral("00000000070013689700092192018"));
}

void tst_Viewer3DTerrain::pixelEdges()
{
    const QGeoCoordinate corner = MapTileQuery::pixelXYToLatLon(0, 0, 0);
    QVERIFY2(near(corner.latitude(), 89.786, 0.001), qPrintable(QString::number(corner.latitude(), 'f', 4)));
    QVERIFY(near(corner.longitude(), -180, 1e-9));
}

void tst_Viewer3DTerrain::zoomAndTileSet()
{
    _server->setFallbackResponse({ 200, solidPng(Qt::green) });
    MapTileQuery query;
    QSignalSpy ready(&query, &MapTileQuery::textureGeometryReady);
    QSignalSpy completed(&query, &MapTileQuery::loadingMapCompleted);
    const int mapId = UrlFactory::getQtMapIdFromProviderType(u"Google Street Map");
    query.adaptiveMapTilesLoader(
        QStringLiteral("Google Street Map"), mapId, QGeoCoordinate(47.0, 8.0, 0), QGeoCoordinate(47.01, 8.01, 0));
    // The tile set is announced inside the call, before any tile has arrived, so the ground can be
    // laid out while the images are still loading.
    QCOMPARE(ready.count(), 1);
    const auto set = ready.at(0).at(0).value<MapTileQuery::TileStatistics_t>();
    QCOMPARE(set.zoomLevel, 18);
    // The set is widened to whole tiles. At zoom 18 a tile spans 360 / 262144 = 0.001373 degree of
    // longitude, so eight of them run from 7.99942 to 8.01041 and enclose the 8.0 to 8.01 asked
    // for.
    QCOMPARE(set.tileCounts, QSize(8, 11));
    QVERIFY2(near(set.coordinateMin.latitude(), 46.99993, 1e-4),
        qPrintable(QString::number(set.coordinateMin.latitude(), 'f', 5)));
    QVERIFY(near(set.coordinateMin.longitude(), 7.99942, 1e-4));
    QVERIFY(near(set.coordinateMax.latitude(), 47.01023, 1e-4));
    QVERIFY(near(set.coordinateMax.longitude(), 8.01041, 1e-4));
    // The signal must come after the call has returned; wait does not see one that was raised
    // earlier.
    QVERIFY(completed.wait(10000));
    QCOMPARE(query.requestedTiles(), 88);
    QStringList paths = _server->requests();
    // Every tile of x 136897 … 136904, y 92192 … 92202 asked for once.
    QCOMPARE(paths.size(), 88);
    QCOMPARE(query.image().size(), QSize(8 * 256, 11 * 256));
}

void tst_Viewer3DTerrain::textureStitched()
{
    _server->setFallbackResponse({ 200, solidPng(QColor(0, 0, 255)) });
    std::unique_ptr<OsmParser> parser = _parsedSmallArea();
    QVERIFY(parser);
    Viewer3DTerrainTexture texture;
    QSignalSpy loaded(&texture, &Viewer3DTerrainTexture::textureLoadedChanged);
    texture.setOsmParser(parser.get());
    texture.loadTexture();
    QTRY_VERIFY_WITH_TIMEOUT(texture.textureLoaded(), 10000);
    QVERIFY(texture.textureGeometryDone());
    QCOMPARE(texture.textureDownloadProgress(), 100.0f);
    QVERIFY(texture.textureError().isEmpty());
    QVERIFY(texture.tileCount().width() > 0 && texture.tileCount().height() > 0);
    QCOMPARE(texture.size(), QSize(texture.tileCount().width() * 256, texture.tileCount().height() * 256));
    QCOMPARE(texture.format(), QQuick3DTextureData::RGBA32F);
    // The first pixel is the tiles' blue, not the grey fill.
    const float* pixel = reinterpret_cast<const float*>(texture.textureData().constData());
    // RGBA32F stores four floats from 0 to 1 for each pixel, so full blue reads 0, 0, 1, 1.
    QCOMPARE(QVector4D(pixel[0], pixel[1], pixel[2], pixel[3]), QVector4D(0, 0, 1, 1));
}

void tst_Viewer3DTerrain::bingNoImageryGoesOneLevelDown()
{
    _setProvider(QStringLiteral("Bing"), QStringLiteral("Satellite"));
    const QByteArray noImagery = noImageryBytes();
    // Without this check an unreadable resource would give empty answers, and the test would no
    // longer be about the no-imagery picture.
    QVERIFY(!noImagery.isEmpty());
    // The finest level (quadkeys of 23 digits) has no imagery; one level lower has.
    _server->setFallback([&](const QString& path) {
        // Takes the last part of the path, drops its first character and cuts at the first dot,
        // which leaves the quadkey. A quadkey has one digit per zoom level, so its length tells
        // the level asked for.
        const QString quadKey = path.section(QLatin1Char('/'), -1).mid(1).section(QLatin1Char('.'), 0, 0);
        return TestHttpServer::Response { 200, quadKey.size() == 23 ? noImagery : solidPng(Qt::red) };
    });
    std::unique_ptr<OsmParser> parser = _parsedSmallArea();
    QVERIFY(parser);
    Viewer3DTerrainTexture texture;
    QSignalSpy corners(&texture, &Viewer3DTerrainTexture::roiMinCoordinateChanged);
    texture.setOsmParser(parser.get());
    texture.loadTexture();
    QTRY_VERIFY_WITH_TIMEOUT(texture.textureLoaded(), 10000);
    // The set of zoom 23, then the coarser set of zoom 22.
    QCOMPARE(corners.count(), 2);
    QVERIFY(_server->requests().last().section(QLatin1Char('/'), -1).size() < 23 + 6);
    const float* pixel = reinterpret_cast<const float*>(texture.textureData().constData());
    QCOMPARE(pixel[0], 1.0f);
}

void tst_Viewer3DTerrain::noImageryBytesFromOthersAreATile()
{
    // The same bytes that send Bing one level down, but init has chosen Google here. They must be
    // taken as an ordinary picture: a single tile set, with no second try at a coarser level.
    _server->setFallbackResponse({ 200, noImageryBytes() });
    std::unique_ptr<OsmParser> parser = _parsedSmallArea();
    QVERIFY(parser);
    Viewer3DTerrainTexture texture;
    QSignalSpy counts(&texture, &Viewer3DTerrainTexture::roiMinCoordinateChanged);
    texture.setOsmParser(parser.get());
    texture.loadTexture();
    QTRY_VERIFY_WITH_TIMEOUT(texture.textureLoaded(), 10000);
    QCOMPARE(counts.count(), 1);
}

void tst_Viewer3DTerrain::silentServerGivenUpAndShownGrey()
{
    // Held answers never come; the held connections show which requests are still open.
    _server->setFallbackResponse({ 200, solidPng(Qt::red) });
    _server->setHolding(true);
    std::unique_ptr<OsmParser> parser = _parsedSmallArea();
    QVERIFY(parser);
    Viewer3DTerrainTexture texture;
    // Retries every 40 ms instead of the usual 10 s, so that all seven sends fit easily into the
    // time allowed.
    texture.setTileRetryInterval(40);
    texture.setOsmParser(parser.get());
    texture.loadTexture();
    QTRY_VERIFY_WITH_TIMEOUT(texture.textureLoaded(), 20000);
    const int tiles = texture.tileCount().width() * texture.tileCount().height();
    // Every tile was asked for, none more than its seven sends, then given up: the ground is grey,
    // complete, and says so. (A send cut off by the next one may never reach the server, so the
    // server sees at most seven of each; the reply's own count is checked in replyGivesUpAfterSevenSends.)
    const QStringList requests = _server->requests();
    // Putting the paths into a set removes the repeats, so its size says how many different tiles
    // were asked for.
    QCOMPARE(int(QSet<QString>(requests.cbegin(), requests.cend()).size()), tiles);
    QVERIFY(requests.size() <= 7 * tiles);
    // Tiles given up count as finished too; otherwise the progress would never reach 100.
    QCOMPARE(texture.textureDownloadProgress(), 100.0f);
    // One call of arg replaces both markers, so with 4 tiles the text looked for is "4 of 4 map
    // tiles": all are missing, not just some.
    QVERIFY(texture.textureError().contains(QStringLiteral("%1 of %1 map tiles").arg(tiles)));
    const float* pixel = reinterpret_cast<const float*>(texture.textureData().constData());
    QVERIFY(near(pixel[0], 128.0 / 255.0, 0.01));
    // The retried requests were cut off, not left open.
    QTRY_COMPARE_WITH_TIMEOUT(_server->held(), 0, 5000);
}

void tst_Viewer3DTerrain::replyGivesUpAfterSevenSends()
{
    _server->setHolding(true);
    const int mapId = UrlFactory::getQtMapIdFromProviderType(QStringLiteral("Google Street Map"));
    QVERIFY(mapId >= 0);
    // The last argument is the retry interval of 40 ms. The reply is used without a texture, so
    // its own count of sends can be read directly.
    Viewer3DTileReply reply(17, 68640, 45942, mapId, nullptr, 40);
    QSignalSpy givenUp(&reply, &Viewer3DTileReply::tileGiveUp);
    QSignalSpy done(&reply, &Viewer3DTileReply::tileDone);
    QVERIFY(givenUp.wait(10000));
    QCOMPARE(reply.sendCount(), 7);
    // Giving up and being done exclude each other: a tile given up must not be reported as loaded
    // as well.
    QCOMPARE(done.count(), 0);
}

// With the network down, waiting out the tiles' 70 s of retries would leave the ground white all
// that time: every tile is given up at once, nothing is sent, and the ground is grey and says so.
void tst_Viewer3DTerrain::noNetworkGivesUpAtOnce()
{
    _server->setFallbackResponse({ 200, solidPng(Qt::red) });
    std::unique_ptr<OsmParser> parser = _parsedSmallArea();
    QVERIFY(parser);
    // Set before loadTexture, because the requests start there.
    _reachability = QNetworkInformation::Reachability::Disconnected;
    Viewer3DTerrainTexture texture;
    texture.setOsmParser(parser.get());
    QElapsedTimer clock;
    clock.start();
    texture.loadTexture();
    // Well inside one retry period (10 s): not given up by the retry clock.
    QTRY_VERIFY_WITH_TIMEOUT(texture.textureLoaded(), 5000);
    // The time is measured against the real retry interval, as this test leaves that interval at
    // its default.
    QVERIFY(clock.elapsed() < Viewer3DTileReply::retryIntervalMs);
    const int tiles = texture.tileCount().width() * texture.tileCount().height();
    QVERIFY(tiles > 0);
    QCOMPARE(_server->requests().size(), 0);
    QCOMPARE(texture.textureDownloadProgress(), 100.0f);
    QVERIFY(texture.textureError().contains(QStringLiteral("%1 of %1 map tiles").arg(tiles)));
    const float* pixel = reinterpret_cast<const float*>(texture.textureData().constData());
    QVERIFY(near(pixel[0], 128.0 / 255.0, 0.01));
    // The map views' no-network notice shows over the 3D view too.
    QVERIFY(KVXTileNetworkStatus::instance()->offline());
}

// Tiles given up while the network was down are asked for again once the system reports it back:
// the grey ground fills in with the map, each tile asked for once, and the notice goes.
void tst_Viewer3DTerrain::networkBackFetchesGivenUpTiles()
{
    _server->setFallbackResponse({ 200, solidPng(Qt::red) });
    std::unique_ptr<OsmParser> parser = _parsedSmallArea();
    QVERIFY(parser);
    // After the network has come back, the state is noticed at the next recheck, so a short
    // interval keeps the test quick. The cleanup puts the default back.
    KVXTileNetworkStatus::instance()->setRecheckInterval(20);
    _reachability = QNetworkInformation::Reachability::Disconnected;
    Viewer3DTerrainTexture texture;
    texture.setOsmParser(parser.get());
    texture.loadTexture();
    QTRY_VERIFY_WITH_TIMEOUT(texture.textureLoaded(), 5000);
    const int tiles = texture.tileCount().width() * texture.tileCount().height();
    QVERIFY(texture.textureError().contains(QStringLiteral("%1 of %1 map tiles").arg(tiles)));
    // Fetches the bytes anew at each call. A pointer kept from the grey texture would not show the
    // pixels that replace it.
    const auto firstPixel = [&texture] {
        const float* pixel = reinterpret_cast<const float*>(texture.textureData().constData());
        return QVector4D(pixel[0], pixel[1], pixel[2], pixel[3]);
    };
    QVERIFY(near(firstPixel().x(), 128.0 / 255.0, 0.01));
    QCOMPARE(_server->requests().size(), 0);

    // Created after the first load, so it counts only what the second fetch causes.
    QSignalSpy uploaded(&texture, &Viewer3DTerrainTexture::textureLoadedChanged);
    _reachability = QNetworkInformation::Reachability::Local;
    QTRY_VERIFY_WITH_TIMEOUT(!KVXTileNetworkStatus::instance()->offline(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(firstPixel(), QVector4D(1, 0, 0, 1), 10000);
    QVERIFY(texture.textureLoaded());
    QVERIFY(texture.textureError().isEmpty());
    QCOMPARE(texture.textureDownloadProgress(), 100.0f);
    QVERIFY(uploaded.count() > 0);
    const QStringList requests = _server->requests();
    // Nothing was sent while the network was down, so this total belongs to the second fetch
    // alone. Together with the next check it shows that every tile was asked for exactly once.
    QCOMPARE(int(requests.size()), tiles);
    QCOMPARE(int(QSet<QString>(requests.cbegin(), requests.cend()).size()), tiles);
}

// A new tile set asked for while the tiles of the one before are still on their way (the area or
// the level changed): the old replies are cut off and deleted, and only the new set is painted.
void tst_Viewer3DTerrain::supersededFetchIsDropped()
{
    _server->setHolding(true);
    _server->setFallbackResponse({ 200, solidPng(Qt::red) });
    MapTileQuery query;
    QSignalSpy completed(&query, &MapTileQuery::loadingMapCompleted);
    const int mapId = UrlFactory::getQtMapIdFromProviderType(u"Google Street Map");
    query.adaptiveMapTilesLoader(
        QStringLiteral("Google Street Map"), mapId, QGeoCoordinate(47.0, 8.0, 0), QGeoCoordinate(47.00001, 8.00001, 0));
    const int oldTiles = query.requestedTiles();
    // The area is far smaller than a tile but may lie across a tile edge in either direction,
    // which gives one to 2 × 2 tiles.
    QVERIFY(oldTiles >= 1 && oldTiles <= 4); // within the connections one host gets at once
    QTRY_COMPARE_WITH_TIMEOUT(_server->held(), oldTiles, 5000);
    // A QPointer becomes null when its object is deleted, so the test can watch the old replies go
    // without touching freed memory.
    QList<QPointer<Viewer3DTileReply>> oldReplies;
    for (Viewer3DTileReply* const reply : query.findChildren<Viewer3DTileReply*>()) {
        oldReplies << reply;
    }
    QCOMPARE(int(oldReplies.size()), oldTiles);

    // One tile elsewhere, drawn blue.
    _server->setFallbackResponse({ 200, solidPng(QColor(0, 0, 255)) });
    // Both corners are the same point, so exactly one tile covers the area.
    query.computeTileSet(17, QGeoCoordinate(46.5, 7.5, 0), QGeoCoordinate(46.5, 7.5, 0));
    QCOMPARE(query.requestedTiles(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(oldReplies.cbegin(), oldReplies.cend(),
                                 [](const QPointer<Viewer3DTileReply>& reply) { return reply.isNull(); }),
        5000);
    // The new request arrives; the old ones' connections are closed, so only it waits.
    QTRY_COMPARE_WITH_TIMEOUT(int(_server->requests().size()), oldTiles + 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(_server->held(), 1, 5000);
    // Dropping the old set must not look like finishing it, and the new tile is still held back by
    // the server.
    QCOMPARE(completed.count(), 0);

    // Lets go of one held answer at a time until none is left.
    while (_server->releaseOne()) { }
    QVERIFY(completed.wait(5000));
    QCOMPARE(completed.count(), 1);
    // The image has the size of the new set alone: one tile, with no room left over from the old
    // one.
    QCOMPARE(query.image().size(), QSize(256, 256));
    // Brought to 8 bits per channel first, so the comparison with a QColor does not depend on the
    // format the image is kept in.
    const QImage image = query.image().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.pixelColor(0, 0), QColor(0, 0, 255));
    QCOMPARE(image.pixelColor(255, 255), QColor(0, 0, 255));
}

// This test works with images and texture data and so uses the full application object, where the
// parser and frame tests get by without a GUI.
QTEST_MAIN(tst_Viewer3DTerrain)
#include "tst_Viewer3DTerrain.moc"
