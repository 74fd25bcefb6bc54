// The polygon's geometry: area, containment, offset, winding repair, centre and centre move, and
// the edge split with its selection.

#include "GeometryTestSupport.h"
#include "KVXMapPolygon.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace GeometryTestSupport;

// Checks the geometry of KVXMapPolygon by loading figures with known measures in metres and
// comparing what the polygon reports with the expected numbers. init() supplies a new polygon and
// a model tester, _load() usually fills the polygon and leaves its dirty flag down, and the test
// then runs the operation in question. The _data slots hold the rows which the slot of the same
// name fetches. Edits are judged by the resulting coordinates, by signals and the dirty flag, and
// by inStep(), which compares the path list with the vertex model.
class tst_KVXMapPolygonGeometry : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row as well, so rows cannot pass state to
    // one another through the polygon.
    void init();
    void cleanup();

    void area_data();
    void area();
    void contains_data();
    void contains();
    void offset_data();
    void offset();
    void offsetOfParallelEdgesFails();
    void offsetOfTwoVerticesEmpties();
    void winding_data();
    void winding();
    void centerIsMeanOfVertices();
    void moveCenter_data();
    void moveCenter();
    void split_data();
    void split();

private:
    void _load(const QList<QGeoCoordinate>& vertices);

    std::unique_ptr<KVXMapPolygon> _polygon;
    // Declared after _polygon: members are destroyed in reverse order, so the tester also goes
    // first when the test object itself is destroyed.
    std::unique_ptr<QAbstractItemModelTester> _modelTester;
};

void tst_KVXMapPolygonGeometry::init()
{
    // Makes a warning with any text fail the test. The setting lasts for one test function only,
    // hence the call here; a test that expects a warning has to announce it with ignoreMessage()
    // beforehand.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _polygon = std::make_unique<KVXMapPolygon>();
    // Listens to the model's signals during the whole test and reports inconsistent row changes or
    // resets as test failures, without further checks in the test bodies.
    _modelTester = std::make_unique<QAbstractItemModelTester>(
        _polygon->qmlPathModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_KVXMapPolygonGeometry::cleanup()
{
    // The tester watches the polygon's model, so it is dropped before the polygon.
    _modelTester.reset();
    _polygon.reset();
}

// Appending raises the dirty flag. Clearing it here lets a later check of dirty() prove that the
// operation under test raised it, or that a refused operation did not.
void tst_KVXMapPolygonGeometry::_load(const QList<QGeoCoordinate>& vertices)
{
    _polygon->appendVertices(vertices);
    _polygon->setDirty(false);
}

void tst_KVXMapPolygonGeometry::area_data()
{
    QTest::addColumn<QList<QGeoCoordinate>>("vertices");
    QTest::addColumn<double>("expected");
    // The area must depend neither on the vertex the ring starts with nor on its direction, so all
    // eight variants expect the same positive 100 x 100 = 10000 square metres.
    for (int start = 0; start < 4; ++start) {
        QTest::addRow("clockwise from vertex %d", start) << rotated(square(100), start) << 10000.0;
        QTest::addRow("counter-clockwise from vertex %d", start) << rotated(square(100, true), start) << 10000.0;
    }
    QTest::newRow("two vertices") << square(100).mid(0, 2) << 0.0;
    // Three corners of the square leave a right triangle with legs of 100 m: 100 * 100 / 2 = 5000.
    QTest::newRow("triangle, half the square") << square(100).mid(0, 3) << 5000.0;
}

void tst_KVXMapPolygonGeometry::area()
{
    QFETCH(QList<QGeoCoordinate>, vertices);
    QFETCH(double, expected);
    _load(vertices);
    QVERIFY2(std::fabs(_polygon->area() - expected) < 0.5, qPrintable(QString::number(_polygon->area(), 'f', 3)));
}

void tst_KVXMapPolygonGeometry::contains_data()
{
    QTest::addColumn<QList<QGeoCoordinate>>("vertices");
    QTest::addColumn<QGeoCoordinate>("point");
    QTest::addColumn<bool>("inside");
    const QList<QGeoCoordinate> sq = square(100);
    // offsetFrom() takes metres north, then metres east. Vertex 0 is the north-west corner, so 50
    // m south and 50 m east is the middle, while 110 m east in the next row but one lies 10 m
    // beyond the far edge.
    const QGeoCoordinate middle = offsetFrom(sq[0], -50, 50);
    QTest::newRow("centre of a square") << sq << middle << true;
    QTest::newRow("outside a square") << sq << offsetFrom(sq[0], -50, 110) << false;
    QTest::newRow("two vertices") << sq.mid(0, 2) << middle << false;

    // A five-pointed star drawn in one stroke: its middle is covered twice, so odd-even leaves it out,
    // while a point inside one of its tips is covered once.
    const QGeoCoordinate hub(0.01, 0.01);
    QList<QGeoCoordinate> star;
    // Steps of 144 degrees visit every second tip: 0, 144, 288, 72 and 216 degrees. The edge
    // between the tips at 288 and 72 crosses due north at 100 * cos(72) = 31 m from the hub, so
    // the point 80 m north lies inside the first tip.
    for (int i = 0; i < 5; ++i) {
        star.append(hub.atDistanceAndAzimuth(100, i * 144.0));
    }
    QTest::newRow("middle of a one-stroke star") << star << hub << false;
    QTest::newRow("tip of a one-stroke star") << star << hub.atDistanceAndAzimuth(80, 0) << true;
}

void tst_KVXMapPolygonGeometry::contains()
{
    QFETCH(QList<QGeoCoordinate>, vertices);
    QFETCH(QGeoCoordinate, point);
    QFETCH(bool, inside);
    _load(vertices);
    QCOMPARE(_polygon->containsCoordinate(point), inside);
}

void tst_KVXMapPolygonGeometry::offset_data()
{
    QTest::addColumn<bool>("counterClockwise");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("side");
    // Both opposite edges move by the distance, so a side changes by twice as much: 100 + 2 * 10 =
    // 120 or 100 - 2 * 10 = 80. A positive distance shifts edges to the left of the drawing
    // direction, which is outwards only for a clockwise ring.
    QTest::newRow("clockwise outwards") << false << 10.0 << 120.0;
    QTest::newRow("clockwise inwards") << false << -10.0 << 80.0;
    QTest::newRow("counter-clockwise, positive shrinks") << true << 10.0 << 80.0;
    QTest::newRow("counter-clockwise, negative grows") << true << -10.0 << 120.0;
}

void tst_KVXMapPolygonGeometry::offset()
{
    QFETCH(bool, counterClockwise);
    QFETCH(double, distance);
    QFETCH(double, side);
    _load(square(100, counterClockwise));
    const QGeoCoordinate centerBefore = _polygon->center();
    QSignalSpy resetSpy(_polygon->qmlPathModel(), &QAbstractItemModel::modelReset);

    _polygon->offset(distance);
    QCOMPARE(_polygon->count(), 4);
    // All four vertices move, yet the model must announce one reset and not a change per vertex.
    QCOMPARE(resetSpy.count(), 1);
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
    QVERIFY(_polygon->dirty());
    const QList<QGeoCoordinate> vertices = _polygon->pathCoordinates();
    for (int i = 0; i < 4; ++i) {
        const double length = planeDistance(vertices[i], vertices[(i + 1) % 4], vertices[0]);
        QVERIFY2(std::fabs(length - side) < 0.05, qPrintable(QStringLiteral("edge %1: %2").arg(i).arg(length)));
    }
    // Edges move equally far on all sides, so the centre has to stay where it was.
    QVERIFY(planeDistance(_polygon->center(), centerBefore, vertices[0]) < 0.05);
    // This is tighter than the edge check: 0.05 m too much on both sides of a 120 m square would
    // already add about 12 square metres.
    QVERIFY2(std::fabs(_polygon->area() - side * side) < 0.5, qPrintable(QString::number(_polygon->area())));
}

void tst_KVXMapPolygonGeometry::offsetOfParallelEdgesFails()
{
    // Three consecutive vertices on the meridian through vertex 0.
    const QGeoCoordinate first(0.01, 0.01);
    // The edges 0-1 and 1-2 lie on one line, so their shifted copies are parallel and have no
    // single crossing point from which vertex 1 could be rebuilt.
    _load({ first, QGeoCoordinate(0.011, 0.01), QGeoCoordinate(0.012, 0.01), QGeoCoordinate(0.011, 0.011) });
    const QVariantList before = _polygon->path();
    QSignalSpy pathSpy(_polygon.get(), &KVXMapPolygon::pathChanged);
    QSignalSpy dirtySpy(_polygon.get(), &KVXMapPolygon::dirtyChanged);
    QSignalSpy resetSpy(_polygon->qmlPathModel(), &QAbstractItemModel::modelReset);

    // Needed because init() makes warnings fatal. It also demands the message: the test fails if
    // the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "Intersection failed");
    _polygon->offset(10);
    QCOMPARE(_polygon->path(), before);
    QVERIFY(!_polygon->dirty());
    QCOMPARE(pathSpy.count(), 0);
    QCOMPARE(dirtySpy.count(), 0);
    QCOMPARE(resetSpy.count(), 0);
}

// Two vertices enclose nothing, and offsetting them clears the polygon instead of keeping the old
// line.
void tst_KVXMapPolygonGeometry::offsetOfTwoVerticesEmpties()
{
    _load(square(100).mid(0, 2));
    _polygon->offset(10);
    QCOMPARE(_polygon->count(), 0);
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
}

void tst_KVXMapPolygonGeometry::winding_data()
{
    QTest::addColumn<bool>("counterClockwise");
    QTest::newRow("counter-clockwise is reversed") << true;
    QTest::newRow("clockwise is left alone") << false;
}

void tst_KVXMapPolygonGeometry::winding()
{
    QFETCH(bool, counterClockwise);
    const QList<QGeoCoordinate> vertices = square(100, counterClockwise);
    _load(vertices);
    QSignalSpy pathSpy(_polygon.get(), &KVXMapPolygon::pathChanged);
    QSignalSpy dirtySpy(_polygon.get(), &KVXMapPolygon::dirtyChanged);

    _polygon->verifyClockwiseWinding();
    if (counterClockwise) {
        QList<QGeoCoordinate> reversed = vertices;
        std::reverse(reversed.begin(), reversed.end());
        // Reversing only reorders the vertices, so the coordinates are compared exactly. The
        // former last vertex becomes vertex 0, which matters to code that keeps indices across the
        // call.
        QCOMPARE(_polygon->pathCoordinates(), reversed);
        QCOMPARE(_polygon->vertexCoordinate(0), vertices.last());
        QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
        QVERIFY(_polygon->dirty());
    } else {
        QCOMPARE(_polygon->pathCoordinates(), vertices);
        QCOMPARE(pathSpy.count(), 0);
        QCOMPARE(dirtySpy.count(), 0);
    }
}

void tst_KVXMapPolygonGeometry::centerIsMeanOfVertices()
{
    const QGeoCoordinate a(0.01, 0.01);
    const QGeoCoordinate b = offsetFrom(a, 0, 300);
    const QGeoCoordinate c = offsetFrom(a, -300, 0);
    _polygon->appendVertex(a);
    _polygon->appendVertex(b);
    // With two vertices there is no valid centre yet; the third one makes it valid and must
    // announce it exactly once.
    QVERIFY(!_polygon->center().isValid());
    QSignalSpy centerSpy(_polygon.get(), &KVXMapPolygon::centerChanged);
    _polygon->appendVertex(c);
    QCOMPARE(centerSpy.count(), 1);
    // The mean of the three vertices: 100 m east and 100 m south of the first.
    const QGeoCoordinate expected = offsetFrom(a, -100, 100);
    QVERIFY2(planeDistance(_polygon->center(), expected, a) < 1e-6,
        qPrintable(QString::number(planeDistance(_polygon->center(), expected, a))));
}

void tst_KVXMapPolygonGeometry::moveCenter_data()
{
    QTest::addColumn<bool>("centerDrag");
    QTest::addColumn<int>("pathChangedCount");
    // With centerDrag set, the four moved vertices are announced together in one pathChanged;
    // without it, each vertex announces its own move, which gives 4.
    QTest::newRow("drag handle") << true << 1;
    QTest::newRow("vertex by vertex") << false << 4;
}

void tst_KVXMapPolygonGeometry::moveCenter()
{
    QFETCH(bool, centerDrag);
    QFETCH(int, pathChangedCount);
    const QList<QGeoCoordinate> vertices = square(100);
    _load(vertices);
    _polygon->setCenterDrag(centerDrag);
    const QGeoCoordinate target = _polygon->center().atDistanceAndAzimuth(100, 0);
    QSignalSpy pathSpy(_polygon.get(), &KVXMapPolygon::pathChanged);
    QSignalSpy centerSpy(_polygon.get(), &KVXMapPolygon::centerChanged);

    _polygon->setCenter(target);
    QCOMPARE(pathSpy.count(), pathChangedCount);
    QCOMPARE(centerSpy.count(), 1);
    QCOMPARE(_polygon->center(), target);
    QVERIFY(_polygon->dirty());
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
    for (int i = 0; i < 4; ++i) {
        const QGeoCoordinate moved = _polygon->vertexCoordinate(i);
        QVERIFY(std::fabs(vertices[i].distanceTo(moved) - 100) < 0.01);
        // Due north is azimuth 0, but a tiny westward rounding error reads as almost 360, so both
        // ends of the range are accepted.
        QVERIFY(
            std::fabs(vertices[i].azimuthTo(moved)) < 0.001 || std::fabs(vertices[i].azimuthTo(moved) - 360) < 0.001);
    }

    // The same centre once more moves nothing.
    _polygon->setCenter(target);
    QCOMPARE(pathSpy.count(), pathChangedCount);
}

void tst_KVXMapPolygonGeometry::split_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("split");
    QTest::addColumn<int>("insertedAt");
    QTest::addColumn<int>("selectedAfter");
    // Splitting edge i inserts its midpoint at i + 1. With edge 1 split, the new vertex takes
    // index 2 and the selected vertex 2 moves on to 3, so the selection stays with the same
    // corner.
    QTest::newRow("selection behind the split edge") << 2 << 1 << 2 << 3;
    QTest::newRow("selection at the split edge's start") << 1 << 1 << 2 << 1;
    // Edge 3 runs from vertex 3 back to vertex 0. Its midpoint is added at the end, index 4, so no
    // existing index shifts.
    QTest::newRow("closing edge") << 2 << 3 << 4 << 2;
    QTest::newRow("no selection") << -1 << 0 << 1 << -1;
}

void tst_KVXMapPolygonGeometry::split()
{
    QFETCH(int, selected);
    QFETCH(int, split);
    QFETCH(int, insertedAt);
    QFETCH(int, selectedAfter);
    const QList<QGeoCoordinate> vertices = square(100);
    _load(vertices);
    _polygon->selectVertex(selected);

    _polygon->splitPolygonSegment(split);
    QCOMPARE(_polygon->count(), 5);
    QCOMPARE(_polygon->selectedVertex(), selectedAfter);
    QVERIFY(inStep(_polygon->path(), _polygon->pathModel()));
    const QGeoCoordinate first = vertices[split];
    // The modulo closes the ring: for split 3 the second end is vertex (3 + 1) % 4 = 0.
    const QGeoCoordinate second = vertices[(split + 1) % 4];
    const QGeoCoordinate midpoint = _polygon->vertexCoordinate(insertedAt);
    const double half = first.distanceTo(second) / 2;
    QVERIFY(std::fabs(first.distanceTo(midpoint) - half) < 0.01);
    QVERIFY(std::fabs(second.distanceTo(midpoint) - half) < 0.01);
    QVERIFY(_polygon->dirty());
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_KVXMapPolygonGeometry)
#include "tst_KVXMapPolygonGeometry.moc"
