// The provider registry: the fixed order and ids, lookups and their warnings, the tile hash and
// its way back to the provider (negative provider hashes included), and tile counts of areas.

#include "MapProvider.h"
#include "UrlFactory.h"

#include <QtCore/QHash>
#include <QtTest/QtTest>

using Style = KVXLocation::QGeoMapType::MapStyle;

// Checks UrlFactory's static lookups against one table of expected values, providerRows.
// providerTable takes it row by row, lookups compares the whole list of names, and the string hash
// and round trip tests get the names through addProviderRows, so the table's order and spelling
// carry these tests. A slot ending in _data builds the rows that the slot of the same name
// fetches. The tests keep no state between them: init makes warnings fatal first, and a test that
// provokes one announces it before the call.
class tst_UrlFactory : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and each data row. The pattern "." matches a
    // warning with any text, so an unannounced one fails the test, while ignoreMessage takes out
    // those announced. The pattern set here holds for one test function only, which is why it is
    // set in init and not once in initTestCase.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }
    void providerTable_data();
    void providerTable();
    void lookups();
    void unknownIdsAndTypes();
    void stringHashIsQtsHash_data();
    void stringHashIsQtsHash();
    void providerHashesArePinned();
    void tileHashFormat_data();
    void tileHashFormat();
    void tileHashRoundTrip_data();
    void tileHashRoundTrip();
    void tileHashOfNoProvider();
    void tileSetForArea_data();
    void tileSetForArea();
};

namespace {

// Expected values of one provider. There is no id field, because a row's place in providerRows
// gives the id.
struct ProviderRow {
    const char* type;
    const char* format;
    int averageSize;
    Style style;
};

// The order matters: the row at index i stands for map id i + 1, so "Google Street Map" has id 1
// and "Copernicus", at index 35, has id 36. A row put in the middle shifts the ids after it, the
// index ranges in providerTable and the matching entries of providerHashesArePinned, so these have
// to change together.
const ProviderRow providerRows[] = {
    { "Google Street Map", "png", 4913, Style::StreetMap },
    { "Google Satellite", "jpg", 56887, Style::SatelliteMapDay },
    { "Google Terrain", "png", 19391, Style::TerrainMap },
    { "Google Hybrid", "png", 56887, Style::HybridMap },
    { "Google Labels", "png", 13652, Style::CustomMap },
    { "Bing Road", "png", 1297, Style::StreetMap },
    { "Bing Satellite", "jpg", 19597, Style::SatelliteMapDay },
    { "Bing Hybrid", "jpg", 19597, Style::HybridMap },
    { "Statkart Topo", "png", 13652, Style::StreetMap },
    { "Statkart Basemap", "png", 13652, Style::StreetMap },
    { "Svalbard Topo", "png", 13652, Style::StreetMap },
    { "Eniro Topo", "png", 13652, Style::StreetMap },
    { "Esri World Street", "", 13652, Style::StreetMap },
    { "Esri World Satellite", "", 13652, Style::SatelliteMapDay },
    { "Esri Terrain", "", 13652, Style::TerrainMap },
    { "Mapbox Streets", "jpg", 5648, Style::StreetMap },
    { "Mapbox Light", "jpg", 13652, Style::CustomMap },
    { "Mapbox Dark", "jpg", 13652, Style::CustomMap },
    { "Mapbox Satellite", "jpg", 15739, Style::SatelliteMapDay },
    { "Mapbox Hybrid", "jpg", 15739, Style::HybridMap },
    { "Mapbox StreetsBasic", "jpg", 13652, Style::StreetMap },
    { "Mapbox Outdoors", "jpg", 13652, Style::CustomMap },
    { "Mapbox Bright", "jpg", 13652, Style::CustomMap },
    { "Mapbox Custom", "jpg", 13652, Style::CustomMap },
    { "MapQuest Map", "jpg", 13652, Style::StreetMap },
    { "MapQuest Sat", "jpg", 13652, Style::SatelliteMapDay },
    { "VWorld Street Map", "png", 13652, Style::StreetMap },
    { "VWorld Satellite Map", "jpeg", 13652, Style::SatelliteMapDay },
    { "Japan-GSI Contour", "png", 13652, Style::StreetMap },
    { "Japan-GSI Seamless", "jpg", 13652, Style::StreetMap },
    { "Japan-GSI Anaglyph", "png", 13652, Style::StreetMap },
    { "Japan-GSI Slope", "png", 13652, Style::StreetMap },
    { "Japan-GSI Relief", "png", 13652, Style::StreetMap },
    { "LINZ Basemap", "png", 13652, Style::SatelliteMapDay },
    { "CustomURL Custom", "", 13652, Style::CustomMap },
    { "Copernicus", "bin", 2786, Style::TerrainMap },
};

// Declares the column "type" and adds one row per provider. A _data slot may add rows of its own
// afterwards, but must not declare the column again.
void addProviderRows()
{
    QTest::addColumn<QString>("type");
    for (const ProviderRow& row : providerRows) {
        QTest::newRow(row.type) << QString::fromLatin1(row.type);
    }
}

} // namespace

void tst_UrlFactory::providerTable_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(providerRows)); i++) {
        // Only the index goes into the test data. The test needs it for the id and the index
        // ranges, and reads the row itself from the table.
        QTest::newRow(providerRows[i].type) << i;
    }
}

void tst_UrlFactory::providerTable()
{
    QFETCH(int, index);
    const ProviderRow& row = providerRows[index];
    // A failed QCOMPARE leaves the function, so a wrong count ends the test before at() is called
    // with an index that may be out of range.
    QCOMPARE(UrlFactory::providers().size(), 36);
    const auto provider = UrlFactory::providers().at(index);
    QCOMPARE(provider->providerType(), QLatin1String(row.type));
    QCOMPARE(provider->mapId(), index + 1);
    QCOMPARE(provider->imageFormat(), QLatin1String(row.format));
    QCOMPARE(provider->averageTileSize(), row.averageSize);
    QCOMPARE(provider->mapStyle(), row.style);
    const bool copernicus = index == 35;
    QCOMPARE(provider->isElevation(), copernicus);
    // Indexes 5 to 7 are the three Bing rows, and both predicates have to agree on them.
    QCOMPARE(provider->isBing(), index >= 5 && index <= 7);
    QCOMPARE(provider->isBingProvider(), index >= 5 && index <= 7);
    // The providers expected to have no referrer are the three Esri rows, indexes 12 to 14, and
    // "CustomURL Custom" at index 34.
    const bool noReferrer = (index >= 12 && index <= 14) || index == 34;
    QCOMPARE(provider->referrer().isEmpty(), noReferrer);
    QCOMPARE(UrlFactory::isElevation(index + 1), copernicus);
    QCOMPARE(UrlFactory::averageSizeForType(provider->providerType()), row.averageSize);
    // The lookups by id and by name must lead to the same provider object: for index 7 that is id
    // 8, the name "Bing Hybrid" and back.
    QCOMPARE(UrlFactory::getQtMapIdFromProviderType(provider->providerType()), index + 1);
    QCOMPARE(UrlFactory::getProviderTypeFromQtMapId(index + 1), provider->providerType());
    QCOMPARE(UrlFactory::getMapProviderFromQtMapId(index + 1), provider);
    QCOMPARE(UrlFactory::getMapProviderFromProviderType(provider->providerType()), provider);
    QVERIFY(!provider->language().isEmpty());
    // A full locale name such as "en_US" would fail here.
    QVERIFY(!provider->language().contains(QLatin1Char('_')));
}

void tst_UrlFactory::lookups()
{
    // Literal ids pin the numbering apart from the table, which would still agree with the
    // registry if both were reordered in the same way.
    QCOMPARE(UrlFactory::getQtMapIdFromProviderType(u"Copernicus"), 36);
    QCOMPARE(UrlFactory::getQtMapIdFromProviderType(u"Bing Hybrid"), 8);
    QStringList types;
    for (const ProviderRow& row : providerRows) {
        types << QLatin1String(row.type);
    }
    QCOMPARE(UrlFactory::providerTypes(), types);
    QCOMPARE(UrlFactory::elevationProviderTypes(), QStringList { QStringLiteral("Copernicus") });
}

void tst_UrlFactory::unknownIdsAndTypes()
{
    // The id -1 means "no provider" and is answered without a warning. None is announced here, so
    // a message would fail the test.
    const QString none = UrlFactory::getProviderTypeFromQtMapId(-1);
    QVERIFY(none.isNull());
    QCOMPARE(UrlFactory::getMapProviderFromQtMapId(-1), nullptr);
    QVERIFY(!UrlFactory::isElevation(-1));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("map id not found: 99$")));
    const QString unknown = UrlFactory::getProviderTypeFromQtMapId(99);
    // An unknown id gives an empty string that is not null, unlike -1 above. QCOMPARE treats null
    // and empty strings as equal, so the difference has to be tested with isNull.
    QVERIFY(!unknown.isNull());
    QVERIFY(unknown.isEmpty());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("provider not found from id: 0$")));
    // Ids start at 1, so 0 is unknown and warns, while -1 does not.
    QCOMPARE(UrlFactory::getMapProviderFromQtMapId(0), nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("type not found: \"bing hybrid\"$")));
    // Names are matched with their case: "Bing Hybrid" has id 8, but the lower case spelling is
    // not found.
    QCOMPARE(UrlFactory::getQtMapIdFromProviderType(u"bing hybrid"), -1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("type not found: \"Nowhere\"$")));
    QCOMPARE(UrlFactory::getMapProviderFromProviderType(u"Nowhere"), nullptr);
    // The size lookup falls back to 13652 for an unknown name and, unlike the two lookups above,
    // does so silently.
    QCOMPARE(UrlFactory::averageSizeForType(u"Nowhere"), 13652);
}

void tst_UrlFactory::stringHashIsQtsHash_data()
{
    addProviderRows();
    // The short path (eight bytes and fewer) and text beyond Latin-1.
    QTest::newRow("empty") << QString();
    QTest::newRow("one character") << QStringLiteral("a");
    QTest::newRow("three characters") << QStringLiteral("abc");
    QTest::newRow("four characters") << QStringLiteral("abcd");
    QTest::newRow("five characters") << QStringLiteral("abcde");
    QTest::newRow("beyond latin-1") << QStringLiteral("Карта 地図 Ölkarte");
}

void tst_UrlFactory::stringHashIsQtsHash()
{
    QFETCH(QString, type);
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // The explicit seed 0 keeps qHash apart from the process's random hash seed, so the value is
    // the same in each run.
    QCOMPARE(UrlFactory::stringHash(type), quint64(qHash(QStringView(type), 0)));
#else
    QSKIP("The stored tile keys follow Qt 6.4's string hash; the pinned values hold them");
#endif
}

void tst_UrlFactory::providerHashesArePinned()
{
    // The provider hashes as Qt 6.4.2 gives them; existing tile caches are keyed by them.
    const QList<int> pinned = {
        -649361553, -688114322, 1651207517, -180572015,
        -459453944, -201109620, -636113614, 308415137,
        29830293, 1789023079, 1502309240, -1719639304,
        324741496, 584748914, 1177283281, 687470815,
        2017851366, -1238823924, 1543086237, -257067776,
        -770441679, 441564750, 2043432917, 1974515743,
        245015981, 1797877876, 1897091046, 557265812,
        134850610, 1266637725, -1397826394, 1550280749,
        -577685280, -921597794, 641461492, 1270231390,
    };
    QList<int> hashes;
    for (const ProviderRow& row : providerRows) {
        hashes << UrlFactory::providerHash(QString::fromLatin1(row.type));
    }
    // The lists are compared whole, so a failure names the first index that differs, which is also
    // the row in providerRows.
    QCOMPARE(hashes, pinned);
}

// A tile hash is the provider hash padded with zeros to ten characters, x and y to eight each and
// the zoom to three. For 12345, 7, 9 and 3 that gives 0000012345, 00000007, 00000009 and 003,
// which is 29 characters. The minus sign counts towards the ten.
void tst_UrlFactory::tileHashFormat_data()
{
    QTest::addColumn<int>("providerHash");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("expected");
    QTest::newRow("positive") << 12345 << 7 << 9 << 3 << "00000123450000000700000009003";
    QTest::newRow("negative, ten wide") << -12345 << 7 << 9 << 3 << "-0000123450000000700000009003";
    // With ten digits and a sign the provider part is eleven wide and the whole hash 30 characters
    // long. Its width therefore has to be found from the end, where the other parts always take 19
    // characters.
    QTest::newRow("negative, eleven wide") << -1234567890 << 0 << 1 << 23 << "-12345678900000000000000001023";
}

void tst_UrlFactory::tileHashFormat()
{
    QFETCH(int, providerHash);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, zoom);
    QFETCH(QString, expected);
    QCOMPARE(UrlFactory::tileHashFromProviderHash(providerHash, x, y, zoom), expected);
}

void tst_UrlFactory::tileHashRoundTrip_data()
{
    addProviderRows();
}

// Goes from name to tile hash and back for each provider. The pinned hashes of "Eniro Topo",
// "Mapbox Dark" and "Japan-GSI Anaglyph" are eleven characters wide, so the longer form is covered
// too.
void tst_UrlFactory::tileHashRoundTrip()
{
    QFETCH(QString, type);
    const QString hash = UrlFactory::tileHash(type, 12, 34567, 19);
    QCOMPARE(hash, UrlFactory::tileHashFromProviderHash(UrlFactory::providerHash(type), 12, 34567, 19));
    QCOMPARE(UrlFactory::providerTypeFromTileHash(hash), type);
    QCOMPARE(UrlFactory::providerTypeFromHash(UrlFactory::providerHash(type)), type);
}

void tst_UrlFactory::tileHashOfNoProvider()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("provider not found from hash: 12345$")));
    QCOMPARE(UrlFactory::providerTypeFromTileHash(u"00000123450000000700000009003"), QString(QLatin1String("")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("provider not found from hash: 0$")));
    // Text that holds no number is read as provider hash 0, as the announced warning shows, and
    // ends in the same empty name.
    QCOMPARE(UrlFactory::providerTypeFromTileHash(u"garbage"), QString(QLatin1String("")));
}

void tst_UrlFactory::tileSetForArea_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("zoom");
    // The box holds the western longitude, northern latitude, eastern longitude and southern
    // latitude, in the order tileSetForArea takes them.
    QTest::addColumn<QList<double>>("box");
    QTest::addColumn<QList<qint64>>("expected"); // x0, x1, y0, y1, count, size

    const QList<double> world = { -180, 85, 180, -85 };
    const QString google = QStringLiteral("Google Street Map");
    // Both end tiles are counted. Longitude 180 falls on column 2, one past the two columns of
    // zoom 1, and is not clamped, so 3 columns by 2 rows give 6 tiles.
    QTest::newRow("world at zoom 1") << google << 1 << world << QList<qint64> { 0, 2, 0, 1, 6, 6 * 4913 };
    QTest::newRow("zoom 0 counts as 1") << google << 0 << world << QList<qint64> { 0, 2, 0, 1, 6, 6 * 4913 };
    // The last column at zoom 23 is 8388607. A box whose corners are the same point still counts
    // one tile.
    const qint64 last = (qint64(1) << 23) - 1;
    QTest::newRow("zoom 30 counts as 23")
        << google << 30 << QList<double> { 179.99999, -85, 179.99999, -85 }
        << QList<qint64> { last, last, 8374868, 8374868, 1, 4913 };
    // An unknown name leaves the whole set at zero, whatever the box.
    QTest::newRow("unknown type") << QStringLiteral("Nowhere") << 5 << world << QList<qint64> { 0, 0, 0, 0, 0, 0 };
    // Copernicus rows grow north: the first row comes from the southern edge.
    QTest::newRow("copernicus") << QStringLiteral("Copernicus") << 1 << QList<double> { 7.0, 45.025, 7.015, 45.0 }
                                << QList<qint64> { 18700, 18701, 13500, 13502, 6, 6 * 2786 };
}

void tst_UrlFactory::tileSetForArea()
{
    QFETCH(QString, type);
    QFETCH(int, zoom);
    QFETCH(QList<double>, box);
    QFETCH(QList<qint64>, expected);
    // Announced for this row only, because an ignoreMessage that meets no message fails the test.
    if (type == QLatin1String("Nowhere")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("type not found")));
    }
    const KVXTileSet set = UrlFactory::tileSetForArea(zoom, box[0], box[1], box[2], box[3], type);
    const QList<qint64> actual = { set.tileX0, set.tileX1, set.tileY0, set.tileY1, set.tileCount, set.tileSize };
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(tst_UrlFactory)
#include "tst_UrlFactory.moc"
