/*
 * Checks how an OSM file on disk becomes buildings, a reference position and an error text. The
 * tests put small pieces of XML together, write them into one shared temporary directory and hand
 * the path to a fresh parser, whose worker reads the file while the test waits on signals. A
 * request first withdraws the reference; a usable file then announces a new one together with the
 * map, while a file without a map leaves a reason behind. The tests pin down which input is
 * dropped, which is still read, and that the latest request decides what is shown.
 */
#include "MapsTestFixture.h"
#include "OsmParser.h"
#include "Viewer3DTestFixture.h"

#include <QtTest/QTest>

#include <cmath>

using namespace Viewer3DTest;

class tst_OsmParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buildingSize_data();
    void buildingSize();
    void wayOfTwoNodesAndIdZeroDropped();
    void boundsGiveReference();
    void noBoundsIsNoMap();
    void missingFileReportsNothing();
    void fileWithoutMapIsExplained_data();
    void fileWithoutMapIsExplained();
    void multipolygonRingsJoined();
    void multipolygonWithoutMembersChangesNothing();
    void missingNodesSkipped();
    void badInputReadsWhatItCan_data();
    void badInputReadsWhatItCan();
    void waysBeforeBoundsUseTheFileReference();
    void newerRequestWins();

private:
    // Shared by all tests and removed together with the test object. Only the file names keep the
    // tests apart, so a test that needs a file to be absent must use a name that no earlier test
    // writes.
    QTemporaryDir _dir;
};

void tst_OsmParser::initTestCase()
{
    MapsTest::initProcess(QStringLiteral("TalvenkoOsmParserTest"));
    // Qt Test runs no test function once initTestCase has failed, so an unusable directory is
    // reported here once instead of as a file error in test after test.
    QVERIFY(_dir.isValid());
}

void tst_OsmParser::buildingSize_data()
{
    QTest::addColumn<QByteArray>("tags");
    QTest::addColumn<float>("levels");
    QTest::addColumn<float>("height");
    // Puts key and value between single quotes unescaped, so neither may contain a quote, an
    // ampersand or an opening angle bracket.
    auto tag = [](const char* k, const char* v) { return QByteArray("<tag k='") + k + "' v='" + v + "'/>"; };
    QTest::newRow("building yes") << tag("building", "yes") << 2.0f << 0.0f;
    // This row and the next swap the two tags: the explicit count of 4 must win whether it comes
    // before or after the building tag, so the result may not depend on tag order.
    QTest::newRow("shed then levels") << tag("building", "shed") + tag("building:levels", "4") << 4.0f << 0.0f;
    QTest::newRow("levels then shed") << tag("building:levels", "4") + tag("building", "shed") << 4.0f << 0.0f;
    QTest::newRow("cabin") << tag("building", "cabin") << 1.0f << 0.0f;
    // Values are compared with their case: "Cabin" is not the one-level "cabin" and gets the same
    // 2 levels as a plain "yes".
    QTest::newRow("Cabin in capitals") << tag("building", "Cabin") << 2.0f << 0.0f;
    // Keys are compared with their case too, so this way carries no size at all and both numbers
    // stay 0.
    QTest::newRow("key in capitals") << tag("Building", "cabin") << 0.0f << 0.0f;
    QTest::newRow("stadium") << tag("leisure", "stadium") << 2.0f << 0.0f;
    QTest::newRow("park") << tag("leisure", "park") << 0.0f << 0.0f;
    // A usable height takes the place of the levels: the building tag alone would give 2, but here
    // levels stay 0 and height is 25.
    QTest::newRow("height") << tag("height", "25") + tag("building", "yes") << 0.0f << 25.0f;
    // The whole text has to be a number. "12 m" is not, so the height stays 0 and the building tag
    // gives its 2 levels as if no height were there.
    QTest::newRow("height with unit") << tag("height", "12 m") + tag("building", "yes") << 2.0f << 0.0f;
    // Both "nan" and "1e30" can be converted to a float without an error, so a check on the
    // conversion alone would let them through to the mesh. They must end as height 0, and with no
    // building tag the levels stay 0 as well.
    QTest::newRow("height not a number") << tag("height", "nan") << 0.0f << 0.0f;
    QTest::newRow("height absurd") << tag("height", "1e30") << 0.0f << 0.0f;
}

void tst_OsmParser::buildingSize()
{
    QFETCH(QByteArray, tags);
    QFETCH(float, levels);
    QFETCH(float, height);
    OsmParser parser;
    const QString path = writeOsm(_dir, QStringLiteral("size.osm"), osmFile(squareNodes(1) + closedWay(100, 1, tags)));
    QVERIFY(parse(parser, path));
    // Holds for the rows without a building tag as well: a closed way is kept with levels 0 and
    // height 0 rather than left out.
    QCOMPARE(parser.buildings().size(), size_t(1));
    const BuildingType_t& building = parser.buildings().at(100);
    QCOMPARE(building.levels, levels);
    QCOMPARE(building.height, height);
    QCOMPARE(building.outerRings.size(), size_t(1));
    // Four corners plus the first one repeated: the way lists the nodes 1, 2, 3, 4 and 1 again,
    // and the ring keeps that closing point.
    QCOMPARE(building.outerRings[0].size(), size_t(5));
    QCOMPARE(building.outerRings[0].front(), building.outerRings[0].back());
}

void tst_OsmParser::wayOfTwoNodesAndIdZeroDropped()
{
    // Two ways that must be dropped for different reasons: way 7 has a building tag but only two
    // nodes, which enclose no area, and the other has four good corners but the id 0.
    const QByteArray body = squareNodes(1) + "<way id='7'><nd ref='1'/><nd ref='2'/><tag k='building' v='yes'/></way>\n"
        + closedWay(0, 1, "<tag k='building' v='yes'/>");
    OsmParser parser;
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("short.osm"), osmFile(body))));
    QVERIFY(parser.buildings().empty());
}

void tst_OsmParser::boundsGiveReference()
{
    const QByteArray body = "<osm><bounds minlat='47.0' minlon='8.0' maxlat='47.2' maxlon='8.4'/></osm>";
    OsmParser parser;
    // The spy has to exist before the request, because the first signal belongs to the request
    // itself and not to the finished file.
    QSignalSpy reference(&parser, &OsmParser::gpsRefChanged);
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("bounds.osm"), body)));
    QVERIFY(parser.mapLoaded());
    // The first signal carries false and withdraws the old reference, the second carries true and
    // brings the new one.
    QCOMPARE(reference.count(), 2);
    QCOMPARE(reference.at(0).at(1).toBool(), false);
    QCOMPARE(reference.at(1).at(1).toBool(), true);
    // The reference is the middle of the bounds: (47.0 + 47.2) / 2 = 47.1 and (8.0 + 8.4) / 2 =
    // 8.2.
    QVERIFY(std::abs(parser.gpsRef().latitude() - 47.1) < 1e-5);
    QVERIFY(std::abs(parser.gpsRef().longitude() - 8.2) < 1e-5);
    QVERIFY(std::abs(parser.coordinateMin().latitude() - 47.0) < 1e-5);
    QVERIFY(std::abs(parser.coordinateMax().longitude() - 8.4) < 1e-5);
}

void tst_OsmParser::noBoundsIsNoMap()
{
    OsmParser parser;
    QSignalSpy changed(&parser, &OsmParser::mapChanged);
    QSignalSpy parsed(&parser, &OsmParser::gpsRefChanged);
    // The last argument leaves the bounds out, so the building itself is sound and the lack of
    // bounds is the sole reason for showing nothing.
    const QString path = writeOsm(_dir, QStringLiteral("nobounds.osm"),
        osmFile(squareNodes(1) + closedWay(100, 1, "<tag k='building' v='yes'/>"), false));
    parser.parseOsmFile(path);
    // The worker reports the file as not valid; nothing is shown.
    QVERIFY(!changed.wait(500));
    QVERIFY(!parser.mapLoaded());
    // That one signal is the withdrawal at the start of the request; a second would mean that a
    // reference had been announced without bounds.
    QCOMPARE(parsed.count(), 1);
}

void tst_OsmParser::missingFileReportsNothing()
{
    OsmParser parser;
    QSignalSpy reference(&parser, &OsmParser::gpsRefChanged);
    QSignalSpy changed(&parser, &OsmParser::mapChanged);
    parser.parseOsmFile(_dir.filePath(QStringLiteral("none.osm")));
    parser.parseOsmFile(QStringLiteral("Please select an OSM file"));
    // A real file afterwards proves the worker went past both requests.
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("after.osm"), osmFile(QByteArray()))));
    QCOMPARE(changed.count(), 1);
    // One withdrawal for each of the two requests that have no file. The real file's own signals
    // come after these, so they are not looked at here.
    QCOMPARE(reference.at(0).at(1).toBool(), false);
    QCOMPARE(reference.at(1).at(1).toBool(), false);
}

// The view says why the scene stays empty; a usable file, read after a bad one, clears the reason.
void tst_OsmParser::fileWithoutMapIsExplained_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    const QString noMap = QStringLiteral("holds no usable map");
    QTest::newRow("no file chosen") << QStringLiteral("Please select an OSM file") << QByteArray()
                                    << QStringLiteral("No 3D map file chosen");
    QTest::newRow("empty path") << QString() << QByteArray() << QStringLiteral("No 3D map file chosen");
    QTest::newRow("missing file") << QStringLiteral("missing.osm") << QByteArray()
                                  << QStringLiteral("cannot be opened");
    // The space after the second escape matters: it ends the hexadecimal number, which would
    // otherwise take in any hex digit that followed.
    QTest::newRow("not XML") << QStringLiteral("notxml.osm") << QByteArray("PK\x03\x04 zipped export, not XML")
                             << noMap;
    QTest::newRow("empty") << QStringLiteral("empty.osm") << QByteArray("") << noMap;
    QTest::newRow("XML without bounds") << QStringLiteral(
        "nobounds2.osm") << osmFile(squareNodes(1) + closedWay(100, 1, "<tag k='building' v='yes'/>"), false)
                                        << noMap;
    // Latitudes end at 90, so 95 and 96 are well-formed numbers that still describe no place. Such
    // bounds count as no map.
    QTest::newRow("bounds outside the earth")
        << QStringLiteral("offearth.osm")
        << QByteArray("<osm><bounds minlat='95' minlon='8' maxlat='96' maxlon='8.1'/></osm>") << noMap;
}

void tst_OsmParser::fileWithoutMapIsExplained()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    OsmParser parser;
    QSignalSpy errorChanged(&parser, &OsmParser::fileErrorChanged);
    QString path = name;
    // Names without the suffix are the "no file chosen" rows and go to the parser as they stand,
    // not joined to the directory.
    if (name.endsWith(QLatin1String(".osm"))) {
        path = _dir.filePath(name);
        // This row needs the file to be absent, yet missingNodesSkipped writes a file of the same
        // name into the same directory. Qt Test runs the slots in the order they are declared, so
        // this test has to stay ahead of that one.
        if (name != QLatin1String("missing.osm")) {
            QVERIFY(!writeOsm(_dir, name, body).isEmpty());
        }
    }
    parser.parseOsmFile(path);
    QTRY_VERIFY_WITH_TIMEOUT(parser.fileError().contains(error), 5000);
    // Nothing the worker answers later replaces the reason (an empty path is tried and cannot be
    // opened, but it is "no file chosen").
    QSignalSpy later(&parser, &OsmParser::fileErrorChanged);
    QVERIFY(!later.wait(300));
    QVERIFY2(parser.fileError().contains(error), qPrintable(parser.fileError()));
    if (name.endsWith(QLatin1String(".osm"))) {
        QVERIFY2(parser.fileError().contains(name), qPrintable(parser.fileError()));
    }
    QVERIFY(!parser.mapLoaded());
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("good.osm"), osmFile(QByteArray()))));
    QCOMPARE(parser.fileError(), QString());
    // At least one change sets the reason and one clears it after the good file.
    QVERIFY(errorChanged.count() >= 2);
}

// An outline split over three ways, one of them drawn backwards, and two courtyards.
void tst_OsmParser::multipolygonRingsJoined()
{
    QByteArray nodes = squareNodes(1, 47.0002, 8.0002, 0.0004) + squareNodes(11, 47.00025, 8.00025, 0.0001)
        + squareNodes(21, 47.0004, 8.0004, 0.0001);
    // Joined end to end, 200 gives 1, 2; 201 is listed as 3, 2 and has to be turned round to add
    // 3; 202 adds 4 and 1. The ring is 1, 2, 3, 4, 1, which is five points.
    QByteArray ways = "<way id='200'><nd ref='1'/><nd ref='2'/></way>\n"
                      "<way id='201'><nd ref='3'/><nd ref='2'/></way>\n"
                      "<way id='202'><nd ref='3'/><nd ref='4'/><nd ref='1'/><tag k='building:levels' v='5'/></way>\n";
    ways += closedWay(300, 11, QByteArray()) + closedWay(301, 21, QByteArray());
    const QByteArray relation = "<relation id='900'>"
                                "<member type='way' ref='200' role='outer'/>"
                                "<member type='way' ref='201' role='outer'/>"
                                "<member type='way' ref='202' role='outer'/>"
                                "<member type='way' ref='300' role='inner'/>"
                                "<member type='way' ref='301' role='inner'/>"
                                "<member type='node' ref='1' role='outer'/>"
                                "<tag k='type' v='multipolygon'/><tag k='building' v='yes'/></relation>\n";
    OsmParser parser;
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("multi.osm"), osmFile(nodes + ways + relation))));
    QCOMPARE(parser.buildings().size(), size_t(1));
    // The outline is stored under 200, the id of its first way, and not under the relation's 900.
    // The courtyard ways 300 and 301 must not stay behind as buildings of their own, which is why
    // the count above is 1.
    const BuildingType_t& building = parser.buildings().at(200);
    // The 5 comes from a tag on way 202. It has to beat the relation's own building tag, which
    // alone would mean 2 levels.
    QCOMPARE(building.levels, 5.0f);
    QCOMPARE(building.outerRings.size(), size_t(1));
    const Earcut::Ring& outer = building.outerRings[0];
    QCOMPARE(outer.size(), size_t(5));
    QCOMPARE(outer.front(), outer.back());
    // Every corner once: the joined ring never doubles back.
    for (size_t i = 0; i + 1 < outer.size(); i++) {
        for (size_t j = i + 1; j + 1 < outer.size(); j++) {
            QVERIFY(outer[i] != outer[j]);
        }
    }
    QCOMPARE(building.innerRings.size(), size_t(2));
    QCOMPARE(building.innerRings[0].size(), size_t(5));
    QCOMPARE(building.innerRings[1].size(), size_t(5));
}

void tst_OsmParser::multipolygonWithoutMembersChangesNothing()
{
    // Relation 5 names a way that is not in the file, and relation 6 names a real way but is not
    // of type multipolygon. Neither may add a building or take way 100 away.
    const QByteArray body = squareNodes(1) + closedWay(100, 1, "<tag k='building' v='yes'/>")
        + "<relation id='5'><member type='way' ref='77' role='outer'/><tag k='type' v='multipolygon'/></relation>"
          "<relation id='6'><member type='way' ref='100' role='outer'/><tag k='type' v='building'/></relation>";
    OsmParser parser;
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("nomembers.osm"), osmFile(body))));
    QCOMPARE(parser.buildings().size(), size_t(1));
    QVERIFY(parser.buildings().count(100));
}

void tst_OsmParser::missingNodesSkipped()
{
    // Node 3 is not in the file: the way keeps its four other points, none of them not a number.
    QByteArray nodes = squareNodes(1);
    // Renumbering the node keeps the XML valid while every reference to 3 now leads nowhere.
    nodes.replace("<node id='3'", "<node id='-3'");
    // Way 100 shrinks from 1, 2, 3, 4, 1 to 1, 2, 4, 1 and stays. Way 101 is left with node 1
    // alone and is dropped.
    const QByteArray body = nodes + closedWay(100, 1, "<tag k='building' v='yes'/>")
        + "<way id='101'><nd ref='1'/><nd ref='3'/><nd ref='99'/><tag k='building' v='yes'/></way>";
    OsmParser parser;
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("missing.osm"), osmFile(body))));
    QCOMPARE(parser.buildings().size(), size_t(1));
    const Earcut::Ring& ring = parser.buildings().at(100).outerRings[0];
    QCOMPARE(ring.size(), size_t(4));
    for (const QVector2D& point : ring) {
        QVERIFY(std::isfinite(point.x()) && std::isfinite(point.y()));
    }
}

void tst_OsmParser::badInputReadsWhatItCan_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("buildings");
    const QByteArray good = squareNodes(1) + closedWay(100, 1, "<tag k='building' v='yes'/>");
    // The closing tag of the document goes with the last 30 bytes, so the reader meets an error at
    // the end of the file. What it had read by then must be kept.
    QTest::newRow("cut off") << osmFile(good).left(osmFile(good).size() - 30) << 1;
    QTest::newRow("garbage after") << osmFile(good) + "<<<<>" << 1;
    // Nodes 50 and 51 have a coordinate that is not finite and 52 lies beyond latitude 90, so all
    // three are refused. Way 7 then has just node 1 left and is dropped, leaving the one good
    // building.
    QTest::newRow("node not a number") << osmFile(good
        + "<node id='50' lat='nan' lon='8'/><node id='51' lat='47' lon='inf'/>"
          "<node id='52' lat='95' lon='8'/>"
          "<way id='7'><nd ref='50'/><nd ref='51'/><nd ref='52'/><nd ref='1'/>"
          "<tag k='building' v='yes'/></way>")
                                       << 1;
    QTest::newRow("no nodes or ways") << osmFile(QByteArray()) << 0;
    QTest::newRow("unknown elements") << osmFile("<changeset id='1'><tag k='a' v='b'/></changeset>" + good) << 1;
}

void tst_OsmParser::badInputReadsWhatItCan()
{
    QFETCH(QByteArray, body);
    QFETCH(int, buildings);
    OsmParser parser;
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("bad.osm"), body)));
    QCOMPARE(int(parser.buildings().size()), buildings);
    // Looks at the mesh as plain floats, whatever each one means: a single value that is not
    // finite, from any bad node, would spoil the geometry.
    const QByteArray mesh = parser.buildingToMesh();
    const float* values = reinterpret_cast<const float*>(mesh.constData());
    for (qsizetype i = 0; i < mesh.size() / qsizetype(sizeof(float)); i++) {
        QVERIFY(std::isfinite(values[i]));
    }
}

void tst_OsmParser::waysBeforeBoundsUseTheFileReference()
{
    // The bounds come last here, so the reference is unknown while nodes and ways are being read.
    // Points can be turned into metres only after the whole file has been seen.
    const QByteArray body = "<osm>" + squareNodes(1, 47.0004, 8.0004) + closedWay(100, 1, "<tag k='building' v='yes'/>")
        + "<bounds minlat='47.0' minlon='8.0' maxlat='47.001' maxlon='8.001'/></osm>";
    OsmParser parser;
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("late.osm"), body)));
    const QVector2D corner = parser.buildings().at(100).outerRings[0][0];
    // (47.0004, 8.0004) lies about 7.6 m west and 11 m south of the bounds' centre.
    QVERIFY2(std::abs(corner.x() + 7.6f) < 0.5f, qPrintable(QString::number(corner.x())));
    QVERIFY2(std::abs(corner.y() + 11.1f) < 0.5f, qPrintable(QString::number(corner.y())));
}

void tst_OsmParser::newerRequestWins()
{
    QByteArray big;
    // Node ids advance by 4 per square, so the squares share no corner. The 2000 buildings keep
    // the worker busy on the first file while the second request arrives.
    for (int i = 0; i < 2000; i++) {
        big += squareNodes(10 + 4 * i) + closedWay(100000 + i, 10 + 4 * i, "<tag k='building' v='yes'/>");
    }
    const QString first = writeOsm(_dir, QStringLiteral("first.osm"), osmFile(big));
    const QString second = writeOsm(
        _dir, QStringLiteral("second.osm"), osmFile(squareNodes(1) + closedWay(7, 1, "<tag k='building' v='yes'/>")));
    OsmParser parser;
    QSignalSpy changed(&parser, &OsmParser::mapChanged);
    parser.parseOsmFile(first);
    parser.parseOsmFile(second);
    QVERIFY(changed.wait(10000));
    // Only the file asked for last is shown, whichever read finished first.
    QCOMPARE(parser.buildings().size(), size_t(1));
    QVERIFY(parser.buildings().count(7));
    // A late answer for the first file would raise the signal again and replace the one building
    // with 2000.
    QVERIFY(!changed.wait(300));
}

// The parser needs an event loop for its signals but no window system, so an application object
// without a GUI is enough.
QTEST_GUILESS_MAIN(tst_OsmParser)
#include "tst_OsmParser.moc"
