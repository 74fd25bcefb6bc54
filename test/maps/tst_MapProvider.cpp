// Tile URLs of every family against the settings they read, the server base URLs a test or a local
// server can point elsewhere, the credential headers and the image format detection.

#include "BingMapProvider.h"
#include "KVXAppServices.h"
#include "MapProvider.h"
#include "MapProviderServers.h"
#include "MapsTestFixture.h"
#include "UrlFactory.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>

// Compares the URLs, tokens and image formats that providers return with literal expected values,
// without loading a tile. init writes known tokens, account, style and custom URL into the shared
// settings before each test, and cleanup puts the server base URLs back, so a test may change
// either. Providers are looked up by type name through UrlFactory, and most checks go through the
// url helper. The data functions supply rows for the test of the same name; the remaining tests
// change settings, locale or servers between two URLs and expect the next URL to follow.
class tst_MapProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MapsTest::initProcess(QStringLiteral("TalvenkoMapProviderTest")); }
    void init();
    void cleanup();
    void quadKey_data();
    void quadKey();
    void tileUrls_data();
    void tileUrls();
    void googleServersAndRows();
    void labelsInTheChosenLanguage_data();
    void labelsInTheChosenLanguage();
    void vworldCoverage_data();
    void vworldCoverage();
    void tokensAndEmptyUrls();
    void credentialsTravelEncrypted();
    void serverOverride();
    void detectImageFormat_data();
    void detectImageFormat();

private:
    static QString url(const char* type, int x, int y, int zoom)
    {
        return UrlFactory::getMapProviderFromProviderType(QString::fromLatin1(type))->tileUrlString(x, y, zoom);
    }
};

void tst_MapProvider::init()
{
    // The pattern matches any non-empty warning, so here, unlike a test that announces one, no
    // warning is tolerated. Qt Test clears the rule after each test function.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    AppSettings* const app = MapsTest::appSettings();
    // These values reappear literally in the expected URLs of tileUrls_data and in
    // credentialsTravelEncrypted, so a change here must be made there too. They are written again
    // for each test because tokensAndEmptyUrls empties some of them.
    app->mapboxToken()->setRawValue(QStringLiteral("pk.mapbox-token"));
    app->mapboxAccount()->setRawValue(QStringLiteral("someone"));
    app->mapboxStyle()->setRawValue(QStringLiteral("style-1"));
    app->vworldToken()->setRawValue(QStringLiteral("VW-KEY"));
    app->linzToken()->setRawValue(QStringLiteral("abcdefghijklmnopqrstuvwxyz0"));
    app->esriToken()->setRawValue(QStringLiteral("esri-secret"));
    app->customURL()->setRawValue(QStringLiteral("http://tiles.example.org/{z}/{x}/{y}"));
}

void tst_MapProvider::cleanup()
{
    // An empty text restores a server's default. Qt Test calls cleanup after a failed test too, so
    // an override cannot reach the next one.
    for (int server = 0; server < MapProviderServers::ServerCount; server++) {
        MapProviderServers::setBaseUrl(MapProviderServers::Server(server), QString());
    }
}

void tst_MapProvider::quadKey_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("expected");
    // One digit per zoom level, highest bit first: the column bit plus twice the row bit. Column 3
    // is 011 and row 5 is 101, which gives 0 + 2, 1 + 0 and 1 + 2, that is 213.
    QTest::newRow("x 3, y 5, zoom 3") << 3 << 5 << 3 << "213";
    // Zoom 0 has a single tile and no bits to write, so the key is empty.
    QTest::newRow("zoom 0") << 0 << 0 << 0 << "";
    QTest::newRow("last tile of zoom 2") << 3 << 3 << 2 << "33";
}

void tst_MapProvider::quadKey()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, zoom);
    QFETCH(QString, expected);
    QCOMPARE(BingMapProvider::quadKey(x, y, zoom), expected);
}

void tst_MapProvider::tileUrls_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("expected");
    // The language depends on the machine and its settings, so the expected text takes it from a
    // provider instead of fixing one.
    const QString language = UrlFactory::providers().first()->language();

    // The letter r is followed by the quadkey 213, the same tile as in quadKey_data.
    QTest::newRow("bing") << "Bing Road" << 3 << 5 << 3
                          << "http://ecn.t1.tiles.virtualearth.net/tiles/r213.png?g=2981&mkt=" + language;
    // This family puts the row before the column: zoom 3, row 2, column 1. Distinct values for all
    // three make a swapped order visible.
    QTest::newRow("statkart") << "Statkart Basemap" << 1 << 2 << 3
                              << "https://cache.kartverket.no/v1/wmts/1.0.0/topo/default/webmercator/3/2/1";
    // Zoom 2 has four rows, so row 0 counted from the north is 4 - 1 - 0 = 3 counted from the
    // south.
    QTest::newRow("eniro counts rows from the south")
        << "Eniro Topo" << 0 << 0 << 2 << "http://map.eniro.com/geowebcache/service/tms1.0.0/map/2/0/3.png";
    QTest::newRow("esri")
        << "Esri World Satellite" << 1 << 2 << 3
        << "https://services.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/3/2/1";
    QTest::newRow("mapbox")
        << "Mapbox Streets" << 1 << 2 << 3
        << "https://api.mapbox.com/styles/v1/mapbox/streets-v10/tiles/3/1/2?access_token=pk.mapbox-token";
    // Account and style come from the settings made in init, and this form has an extra 256
    // segment that the ready-made styles lack.
    QTest::newRow("mapbox custom")
        << "Mapbox Custom" << 1 << 2 << 3
        << "https://api.mapbox.com/styles/v1/someone/style-1/tiles/256/3/1/2?access_token=pk.mapbox-token";
    QTest::newRow("mapquest") << "MapQuest Sat" << 1 << 2 << 3 << "http://otile1.mqcdn.com/tiles/1.0.0/sat/3/1/2.jpg";
    // Column 53 and row 22 are used because they lie inside the coverage; a tile outside it would
    // give an empty URL.
    QTest::newRow("vworld") << "VWorld Satellite Map" << 53 << 22 << 6
                            << "https://api.vworld.kr/req/wmts/1.0.0/VW-KEY/Satellite/6/22/53.jpeg";
    QTest::newRow("cyberjapan") << "Japan-GSI Relief" << 1 << 2 << 3
                                << "https://cyberjapandata.gsi.go.jp/xyz/relief/3/1/2.png";
    QTest::newRow("linz") << "LINZ Basemap" << 1 << 2 << 3
                          << "https://basemaps.linz.govt.nz/v1/tiles/aerial/EPSG:3857/3/1/2.png?api="
                             "abcdefghijklmnopqrstuvwxyz0";
    QTest::newRow("custom") << "CustomURL Custom" << 1 << 2 << 3 << "http://tiles.example.org/3/1/2";
    // At 0.01 degree per tile, counted from -180 and -90, column 18000 and row 9000 start at 0,0.
    // The far corner is not exactly 0.01 in floating point, and the URL must carry enough digits
    // to read the same double back, not a rounded value.
    QTest::newRow("copernicus shortest round-trip")
        << "Copernicus" << 18000 << 9000 << 1
        << "https://terrain-ce.suite.auterion.com/api/v1/carpet?points=0,0,0.010000000000005116,0.009999999999990905";
}

void tst_MapProvider::tileUrls()
{
    QFETCH(QString, type);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, zoom);
    QFETCH(QString, expected);
    const auto provider = UrlFactory::getMapProviderFromProviderType(type);
    QCOMPARE(provider->tileUrlString(x, y, zoom), expected);
    // The text and the QUrl form must agree; parsing the expected text in tolerant mode lets QUrl
    // encode it where needed.
    QCOMPARE(provider->tileUrl(x, y, zoom), QUrl(expected, QUrl::TolerantMode));
}

void tst_MapProvider::googleServersAndRows()
{
    const QString language = UrlFactory::providers().first()->language();
    // The end of the URL holds the first (3 x + y) mod 8 letters of the word: 3 + 2 = 5 gives
    // Galil.
    QCOMPARE(url("Google Street Map", 1, 2, 3),
        "http://mt1.google.com/vt/lyrs=m&hl=" + language + "&x=1&y=2&z=3&s=Galil&scale=1");
    QVERIFY(url("Google Terrain", 1, 2, 3).contains(QLatin1String("/vt/v=t,r&hl=")));
    // Five-digit rows take "&s=" after the column; (3 x + y) mod 8 = 7 spells the whole word.
    QVERIFY(url("Google Satellite", 2, 12345, 16).contains(QLatin1String("&x=2&s=&y=12345&z=16&s=Galileo&scale=1")));
    // Row 100000 has six digits, just past the five-digit range, so nothing stands between column
    // and row.
    QVERIFY(url("Google Satellite", 0, 100000, 18).contains(QLatin1String("&x=0&y=100000&")));
    // 0 mod 8 is 0, so no letter is written, but the parameter itself stays.
    QVERIFY(url("Google Hybrid", 0, 0, 1).contains(QLatin1String("&s=&scale=1")));
}

void tst_MapProvider::labelsInTheChosenLanguage_data()
{
    QTest::addColumn<QLocale>("chosen");
    QTest::addColumn<QString>("tag");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "de-DE";
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << "ja-JP";
    QTest::newRow("Portuguese of Brazil") << QLocale(QLocale::Portuguese, QLocale::Brazil) << "pt-BR";
}

void tst_MapProvider::labelsInTheChosenLanguage()
{
    QFETCH(QLocale, chosen);
    QFETCH(QString, tag);
    // The servers draw the labels in the URL's language: the one chosen in the General settings,
    // whatever the system's, and taken up by the next tile without a restart.
    const QLocale before = KVXAppServices::locale();
    // The locale is shared by the whole process. The guard also restores it when a failed check
    // leaves the function early.
    const auto restore = qScopeGuard([before] { KVXAppServices::setLocale(before); });
    // A precondition: if the system already used this language, the checks below could not tell
    // the chosen language from the system's.
    QVERIFY(QLocale::system().uiLanguages().value(0) != tag);
    KVXAppServices::setLocale(chosen);
    QCOMPARE(UrlFactory::providers().first()->language(), tag);
    // The URL is built a second time for the failure text, so a failing row shows what was really
    // produced.
    QVERIFY2(url("Google Street Map", 1, 2, 3).contains(QStringLiteral("&hl=%1&").arg(tag)),
        qPrintable(url("Google Street Map", 1, 2, 3)));
    QVERIFY2(
        url("Bing Road", 3, 5, 3).endsWith(QStringLiteral("&mkt=%1").arg(tag)), qPrintable(url("Bing Road", 3, 5, 3)));
}

void tst_MapProvider::vworldCoverage_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("covered");
    QTest::newRow("zoom 4") << 26 << 11 << 4 << false;
    QTest::newRow("zoom 20") << 53 << 22 << 20 << false;
    // At zoom 6 the covered area is columns 53 to 54 and rows 22 to 25. The first two rows take
    // opposite corners, the four after them step one tile beyond each edge.
    QTest::newRow("zoom 6 first column, first row") << 53 << 22 << 6 << true;
    QTest::newRow("zoom 6 last column, last row") << 54 << 25 << 6 << true;
    QTest::newRow("zoom 6 column west") << 52 << 23 << 6 << false;
    QTest::newRow("zoom 6 column east") << 55 << 23 << 6 << false;
    QTest::newRow("zoom 6 row north") << 53 << 21 << 6 << false;
    QTest::newRow("zoom 6 row south") << 53 << 26 << 6 << false;
}

void tst_MapProvider::vworldCoverage()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, zoom);
    QFETCH(bool, covered);
    // A provider reports a tile it does not cover by returning an empty URL.
    QCOMPARE(!url("VWorld Street Map", x, y, zoom).isEmpty(), covered);
}

void tst_MapProvider::tokensAndEmptyUrls()
{
    AppSettings* const app = MapsTest::appSettings();
    app->customURL()->setRawValue(QStringLiteral("http://h/{zoom}/{x}/{y}/{X}/{z}"));
    // Both spellings of the zoom placeholder are replaced, and each occurrence counts.
    // Placeholders are case-sensitive, so the capital X is left as it stands.
    QCOMPARE(url("CustomURL Custom", 1, 2, 3), QStringLiteral("http://h/3/1/2/{X}/3"));

    // A changed setting applies to the next URL.
    app->mapboxToken()->setRawValue(QString());
    app->linzToken()->setRawValue(QString());
    app->customURL()->setRawValue(QString());
    // Without its token or template a provider returns no URL at all, rather than one that lacks
    // the key.
    for (const char* type : { "Mapbox Streets", "Mapbox Custom", "LINZ Basemap", "CustomURL Custom" }) {
        QVERIFY2(url(type, 1, 2, 3).isEmpty(), type);
    }
    // The QUrl form has to be empty as well, not a URL built from partial text.
    QVERIFY(UrlFactory::getMapProviderFromProviderType(u"Mapbox Streets")->tileUrl(1, 2, 3).isEmpty());
}

void tst_MapProvider::credentialsTravelEncrypted()
{
    // Esri's token travels in a header, never in the URL.
    const auto esri = UrlFactory::getMapProviderFromProviderType(u"Esri Terrain");
    QCOMPARE(esri->userToken(), QByteArray("esri-secret"));
    QVERIFY(!esri->tileUrlString(1, 2, 3).contains(QLatin1String("esri-secret")));
    // A provider without a token returns an empty value.
    QCOMPARE(UrlFactory::getMapProviderFromProviderType(u"Google Hybrid")->userToken(), QByteArray());

    for (const char* type : { "Esri World Street", "VWorld Street Map", "Mapbox Dark", "LINZ Basemap", "Copernicus" }) {
        // The tile is inside the VWorld coverage and init has filled the tokens; otherwise an
        // empty URL would fail this check for the wrong reason.
        QVERIFY2(url(type, 53, 22, 6).startsWith(QLatin1String("https://")), type);
    }
}

void tst_MapProvider::serverOverride()
{
    // One base is given with a trailing slash and the other without; both must lead to a single
    // slash before the path.
    MapProviderServers::setBaseUrl(MapProviderServers::Google, QStringLiteral("http://127.0.0.1:4711/"));
    MapProviderServers::setBaseUrl(MapProviderServers::Copernicus, QStringLiteral("http://127.0.0.1:4712"));
    QVERIFY(url("Google Labels", 1, 2, 3).startsWith(QLatin1String("http://127.0.0.1:4711/vt/lyrs=h&")));
    // The path and the points equal those of the Copernicus row in tileUrls_data; only the base
    // differs.
    QCOMPARE(url("Copernicus", 18000, 9000, 1),
        QStringLiteral("http://127.0.0.1:4712/api/v1/carpet?points=0,0,0.010000000000005116,0.009999999999990905"));
    // Other families keep their servers, and an empty text restores the default.
    QVERIFY(url("Bing Road", 0, 0, 1).startsWith(QLatin1String("http://ecn.t0.tiles.virtualearth.net/")));
    MapProviderServers::setBaseUrl(MapProviderServers::Google, QString());
    QVERIFY(url("Google Labels", 1, 2, 3).startsWith(QLatin1String("http://mt1.google.com/")));
}

void tst_MapProvider::detectImageFormat_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // The eight-byte PNG signature followed by two zero bytes, so detection must accept data that
    // goes on after the signature.
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000");
    // Two bytes are shorter than any signature tested here, and the result is empty although they
    // begin like a PNG.
    QTest::newRow("two bytes") << "Google Street Map" << QByteArray::fromHex("8950") << "";
    // The signature decides before the provider does: this type falls back to jpg in the truncated
    // row below, yet real PNG data is reported as png.
    QTest::newRow("png") << "Bing Satellite" << png << "png";
    QTest::newRow("jpeg") << "Google Street Map" << QByteArray::fromHex("FFD8FF") << "jpg";
    QTest::newRow("gif") << "Google Street Map" << QByteArray("GIF89a") << "gif";
    // Half a signature does not count as PNG, so the provider's own format is used.
    QTest::newRow("truncated png signature") << "Bing Satellite" << QByteArray::fromHex("89504E47") << "jpg";
    // Unrecognised data from this family, such as an HTML error page, gets no format instead of
    // passing as an image.
    QTest::newRow("esri unknown") << "Esri World Street" << QByteArray("<html>") << "";
    QTest::newRow("custom unknown") << "CustomURL Custom" << QByteArray("<html>") << "";
    // Terrain tiles are not images and carry no signature; the format comes from the provider.
    QTest::newRow("copernicus terrain tile") << "Copernicus" << QByteArray(56, '\0') << "bin";
    // The fallback here is spelled jpeg, while a recognised JPEG signature gives jpg.
    QTest::newRow("vworld unknown") << "VWorld Satellite Map" << QByteArray("data") << "jpeg";
}

void tst_MapProvider::detectImageFormat()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(UrlFactory::getMapProviderFromProviderType(type)->detectImageFormat(bytes), expected);
}

// The tests need a core application but no window system, so they can run without a display.
QTEST_GUILESS_MAIN(tst_MapProvider)
#include "tst_MapProvider.moc"
