/*
 * Checks the way from building outlines to a triangle mesh in three stages. Plain rings go
 * straight into Earcut, where triangle count, winding and total area are compared. Small
 * OpenStreetMap files then go through OsmParser, and the tests read heights and vertex counts out
 * of the raw float buffer of buildingToMesh(). Last, a CityMapGeometry is attached to a parser and
 * must take over its mesh and drop it when the file path changes. The settings are shared by the
 * whole process, so level height and path carry over from one test to the next unless a test
 * resets them.
 */
#include "CityMapGeometry.h"
#include "Earcut.h"
#include "Fact.h"
#include "MapsTestFixture.h"
#include "OsmParser.h"
#include "SettingsManager.h"
#include "Viewer3DSettings.h"
#include "Viewer3DTestFixture.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <cmath>

using namespace Viewer3DTest;

namespace {

using Ring = Earcut::Ring;

// Runs counter-clockwise from the corner (x, y), with y pointing up. Closing comes after the
// reversal, so the repeated point is the first one of the final order.
Ring square(float x, float y, float size, bool clockwise = false, bool closed = false)
{
    Ring ring { { x, y }, { x + size, y }, { x + size, y + size }, { x, y + size } };
    if (clockwise) {
        std::reverse(ring.begin(), ring.end());
    }
    if (closed) {
        ring.push_back(ring.front());
    }
    return ring;
}

// The area is signed: positive for a counter-clockwise triangle. For (0,0), (10,0), (10,10) it is
// 0.5 * (10 * 10 - 0 * 10) = 50. Here t is the position of the triangle's first index, so callers
// step it by 3.
double triangleArea(const std::vector<QVector2D>& points, const std::vector<uint32_t>& indices, size_t t)
{
    const QVector2D& a = points[indices[t]];
    const QVector2D& b = points[indices[t + 1]];
    const QVector2D& c = points[indices[t + 2]];
    return 0.5 * (double(b.x() - a.x()) * double(c.y() - a.y()) - double(b.y() - a.y()) * double(c.x() - a.x()));
}

} // namespace

class tst_BuildingMesh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void triangulation_data();
    void triangulation();
    void selfIntersectingOutlineGivesNothing();
    void squareOfFivePoints();
    void heightBeatsLevels();
    void levelHeightRebuildsFromTable();
    void courtyardIsAHole();
    void geometryFollowsParser();

private:
    std::map<qint64, BuildingType_t> _table(const QByteArray& body);
    // Removed with its contents when the test object goes. The tests use different file names in
    // it.
    QTemporaryDir _dir;
};

void tst_BuildingMesh::initTestCase()
{
    MapsTest::initProcess(QStringLiteral("TalvenkoBuildingMeshTest"));
    // Fixes the height of a level, as the expected roof heights are multiples of it: two levels
    // give 6 m.
    SettingsManager::instance()->viewer3DSettings()->buildingLevelHeight()->setRawValue(3.0);
}

// An outline of n distinct points with h holes needs n + 2h - 2 triangles, where n includes the
// points of the holes. A closing point that repeats the first does not count.
void tst_BuildingMesh::triangulation_data()
{
    QTest::addColumn<std::vector<Ring>>("rings");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<double>("area");
    QTest::newRow("square") << std::vector<Ring> { square(0, 0, 10) } << 2 << 100.0;
    QTest::newRow("square closed") << std::vector<Ring> { square(0, 0, 10, false, true) } << 2 << 100.0;
    QTest::newRow("square clockwise") << std::vector<Ring> { square(0, 0, 10, true, true) } << 2 << 100.0;
    // Dropping the repeated (5,0) leaves six points and thus four triangles. The points in the
    // middle of an edge are kept; without them the square would need just two.
    QTest::newRow("collinear and repeated points")
        << std::vector<Ring> { { { 0, 0 }, { 5, 0 }, { 5, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 5 } } } << 4
        << 100.0;
    // The 10 by 10 square lacks a 6 by 6 corner: 100 - 36 = 64.
    QTest::newRow("concave L") << std::vector<Ring> { { { 0, 0 }, { 10, 0 }, { 10, 4 }, { 4, 4 }, { 4, 10 }, { 0, 10 } } }
                               << 4 << 64.0;
    QTest::newRow("one hole") << std::vector<Ring> { square(0, 0, 10), square(3, 3, 4, false, true) } << 8 << 84.0;
    // Twelve points and two holes give 12 + 4 - 2 = 14. Outline and holes come in mixed
    // directions, so the result must not depend on how a ring is wound.
    QTest::newRow("two holes") << std::vector<Ring> { square(0, 0, 20, true), square(2, 2, 4), square(12, 12, 5, true) }
                               << 14 << 400.0 - 16.0 - 25.0;
    QTest::newRow("no area") << std::vector<Ring> { { { 0, 0 }, { 5, 0 }, { 10, 0 } } } << 0 << 0.0;
    QTest::newRow("two points") << std::vector<Ring> { { { 0, 0 }, { 5, 0 } } } << 0 << 0.0;
    // The point holding NAN is left out, and the other four form the plain square.
    QTest::newRow("not a number") << std::vector<Ring> { { { 0, 0 }, { NAN, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } } }
                                  << 2 << 100.0;
}

void tst_BuildingMesh::triangulation()
{
    QFETCH(std::vector<Ring>, rings);
    QFETCH(int, triangles);
    QFETCH(double, area);
    const std::vector<uint32_t> indices = Earcut::triangulate(rings);
    std::vector<QVector2D> points;
    for (const Ring& ring : rings) {
        // Indices count through the rings laid end to end, closing points included, so the points
        // have to be joined in the same order without dropping any.
        points.insert(points.end(), ring.begin(), ring.end());
    }
    QCOMPARE(int(indices.size()) / 3, triangles);
    double total = 0;
    for (size_t t = 0; t < indices.size(); t += 3) {
        QVERIFY(indices[t] < points.size() && indices[t + 1] < points.size() && indices[t + 2] < points.size());
        const double a = triangleArea(points, indices, t);
        // This also rules out triangles of zero area. With no negative parts in the sum, an
        // overlap cannot be cancelled out in the total below.
        QVERIFY2(a > 0, "every triangle is wound counter-clockwise");
        total += a;
    }
    QVERIFY2(std::abs(total - area) < 1e-3, qPrintable(QString::number(total)));
}

void tst_BuildingMesh::selfIntersectingOutlineGivesNothing()
{
    // A bow tie: the outline crosses itself.
    const std::vector<Ring> rings { { { 0, 0 }, { 10, 10 }, { 10, 0 }, { 0, 10 } } };
    const std::vector<uint32_t> indices = Earcut::triangulate(rings);
    std::vector<QVector2D> points(rings[0].begin(), rings[0].end());
    double total = 0;
    for (size_t t = 0; t < indices.size(); t += 3) {
        total += triangleArea(points, indices, t);
    }
    // Either nothing, or no more area than the two lobes really have.
    QVERIFY(total <= 50.0 + 1e-3);
}

std::map<qint64, BuildingType_t> tst_BuildingMesh::_table(const QByteArray& body)
{
    OsmParser parser;
    if (!parse(parser, writeOsm(_dir, QStringLiteral("mesh.osm"), osmFile(body)))) {
        return {};
    }
    return parser.buildings();
}

void tst_BuildingMesh::squareOfFivePoints()
{
    OsmParser parser;
    QVERIFY(parse(parser,
        writeOsm(_dir, QStringLiteral("square.osm"), osmFile(squareNodes(1) + closedWay(100, 1, "<tag k='building:levels' v='2'/>")))));
    const QByteArray mesh = parser.buildingToMesh();
    // 864 bytes are 72 vertices of three floats. The walls take 60 (five ring points, six
    // vertices, both facings), the roof two triangles and the floor two, 12 vertices together.
    QCOMPARE(mesh.size(), 864);
    const float* v = reinterpret_cast<const float*>(mesh.constData());
    float top = 0;
    for (int i = 0; i < 72; i++) {
        top = std::max(top, v[3 * i + 2]);
    }
    QCOMPARE(top, 6.0f);
    // Roof first (z = w), then the floor (z = 0).
    QCOMPARE(v[2], 6.0f);
    // Vertex 3 starts the second triangle, so a floor triangle follows directly after the first
    // roof triangle.
    QCOMPARE(v[3 * 3 + 2], 0.0f);
}

void tst_BuildingMesh::heightBeatsLevels()
{
    OsmParser parser;
    // Five levels would give 15 m, but the height tag says 12. The second way is closed as well,
    // yet it is tagged as a highway and must add no vertices, so the size stays that of one
    // building.
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("height.osm"),
                              osmFile(squareNodes(1) + closedWay(100, 1, "<tag k='building:levels' v='5'/><tag k='height' v='12'/>")
                                  + squareNodes(11, 47.0006) + closedWay(101, 11, "<tag k='highway' v='path'/>")))));
    const QByteArray mesh = parser.buildingToMesh();
    QCOMPARE(mesh.size(), 864);
    QCOMPARE(reinterpret_cast<const float*>(mesh.constData())[2], 12.0f);
}

void tst_BuildingMesh::levelHeightRebuildsFromTable()
{
    OsmParser parser;
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("levels.osm"),
                              osmFile(squareNodes(1) + closedWay(100, 1, "<tag k='building:levels' v='3'/>")
                                  + squareNodes(11, 47.0006) + closedWay(101, 11, "<tag k='height' v='20'/>")))));
    auto tops = [&] {
        const QByteArray mesh = parser.buildingToMesh();
        const float* v = reinterpret_cast<const float*>(mesh.constData());
        // Each building takes 72 vertices, so vertex 72 is the first of the second one. Both are
        // roof vertices and their z is the building's height.
        return std::make_pair(v[2], v[72 * 3 + 2]);
    };
    QCOMPARE(tops(), std::make_pair(9.0f, 20.0f));
    Fact* levelHeight = SettingsManager::instance()->viewer3DSettings()->buildingLevelHeight();
    QSignalSpy changed(&parser, &OsmParser::buildingLevelHeightChanged);
    levelHeight->setRawValue(4.0);
    QCOMPARE(changed.count(), 1);
    // The first building goes from 3 * 3 = 9 to 3 * 4 = 12 m without the file being parsed again.
    // The second has a height of its own and keeps 20.
    QCOMPARE(tops(), std::make_pair(12.0f, 20.0f));
    // Restores the value from initTestCase(), which runs just once for all tests.
    levelHeight->setRawValue(3.0);
}

void tst_BuildingMesh::courtyardIsAHole()
{
    // The two ways carry no tags; the relation alone makes them a building. The result is stored
    // under the id of the outer way, 200.
    const QByteArray body = squareNodes(1, 47.0002, 8.0002, 0.0004) + squareNodes(11, 47.0003, 8.0003, 0.0001)
        + closedWay(200, 1, QByteArray()) + closedWay(201, 11, QByteArray())
        + "<relation id='9'><member type='way' ref='200' role='outer'/><member type='way' ref='201' role='inner'/>"
          "<tag k='type' v='multipolygon'/><tag k='building' v='yes'/></relation>";
    OsmParser parser;
    QVERIFY(parse(parser, writeOsm(_dir, QStringLiteral("court.osm"), osmFile(body))));
    const QByteArray mesh = parser.buildingToMesh();
    const int vertices = int(mesh.size() / 12);
    // Walls: two rings of five points, both facings: 2 × 2 × 5 × 6 = 120. The roof with a hole needs
    // 8 triangles (roof and floor: 48 vertices).
    QCOMPARE(vertices, 120 + 48);
    // No roof triangle covers the courtyard's centre.
    const BuildingType_t& building = parser.buildings().at(200);
    const QVector2D inner = building.innerRings[0][0];
    const QVector2D opposite = building.innerRings[0][2];
    // Corners 0 and 2 of the square lie on a diagonal, so their mean is its centre.
    const QVector2D centre = (inner + opposite) / 2;
    const float* v = reinterpret_cast<const float*>(mesh.constData());
    for (int t = 0; t < 8; t++) {
        // A step of 18 floats is six vertices: it skips the floor triangle that follows each roof
        // triangle.
        const QVector2D a(v[18 * t], v[18 * t + 1]), b(v[18 * t + 3], v[18 * t + 4]), c(v[18 * t + 6], v[18 * t + 7]);
        // Positive when the centre lies to the left of the line from p to q. In a
        // counter-clockwise triangle, three positive values mean that the centre is inside.
        auto side = [&](const QVector2D& p, const QVector2D& q) {
            return (q.x() - p.x()) * (centre.y() - p.y()) - (q.y() - p.y()) * (centre.x() - p.x());
        };
        QVERIFY(!(side(a, b) > 0 && side(b, c) > 0 && side(c, a) > 0));
    }
}

void tst_BuildingMesh::geometryFollowsParser()
{
    Fact* path = SettingsManager::instance()->viewer3DSettings()->osmFilePath();
    const QString file = writeOsm(_dir, QStringLiteral("geometry.osm"),
        osmFile(squareNodes(1) + closedWay(100, 1, "<tag k='building' v='yes'/>")));
    path->setRawValue(file);
    CityMapGeometry geometry;
    // Compared letter by letter, so the spelling here has to match the one in the class.
    QCOMPARE(geometry.modelName(), QStringLiteral("city_map_defualt_name"));
    QVERIFY(geometry.vertexBytes().isEmpty());
    OsmParser parser;
    // The spy exists before the parser is attached, so the signal for the finished read cannot be
    // missed.
    QSignalSpy changed(&parser, &OsmParser::mapChanged);
    geometry.setOsmParser(&parser);
    // Attaching the same parser a second time must not disturb the read or the mesh.
    geometry.setOsmParser(&parser);
    QVERIFY(changed.wait(5000));
    QCOMPARE(geometry.vertexBytes().size(), 864);
    QCOMPARE(geometry.stride(), 12);
    // Another file empties the mesh at once.
    path->setRawValue(QStringLiteral("Please select an OSM file"));
    // Read without waiting: the old mesh has to be gone by the time setRawValue() returns.
    QVERIFY(geometry.vertexBytes().isEmpty());
}

QTEST_MAIN(tst_BuildingMesh)
#include "tst_BuildingMesh.moc"
