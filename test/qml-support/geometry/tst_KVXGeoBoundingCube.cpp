// The bounding cube: validity against the empty extremes, extent, area, radius, centre and the 2D
// outline with and without clipping.

#include "KVXGeoBoundingCube.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

// Checks a box spanned by a north-west corner at the lowest altitude and a south-east corner at
// the highest. An empty box holds reversed extremes instead of a separate marker, so the tests
// first establish which corner values count as empty and what the measurements return then. After
// that come the measurements of a box of known size, built by _box(), and the closed outline,
// which is either the full box or a smaller square around the centre when an area limit applies.
class tst_KVXGeoBoundingCube : public QObject
{
    Q_OBJECT

private slots:
    void emptyCube_data();
    void emptyCube();
    void validity_data();
    void validity();
    void extent();
    void samePoint();
    void polygon2D_data();
    void polygon2D();
    void copyAndCompare();

private:
    // Declared outside the slots section, since Qt Test would otherwise try to run it as a test.
    static KVXGeoBoundingCube _box(double widthMetres, double heightMetres);
};

namespace {
const double notANumber = std::numeric_limits<double>::quiet_NaN();
}

KVXGeoBoundingCube tst_KVXGeoBoundingCube::_box(double widthMetres, double heightMetres)
{
    // The altitudes 100 here and 200 at the other corner differ on purpose: 150 then identifies
    // the centre and 200 the upper bound in the outline checks.
    const QGeoCoordinate northWest(10.0, 20.0, 100);
    const QGeoCoordinate east = northWest.atDistanceAndAzimuth(widthMetres, 90);
    const QGeoCoordinate south = northWest.atDistanceAndAzimuth(heightMetres, 180);
    // A point reached by heading due east along a great circle also drifts slightly in latitude,
    // so only its longitude is used, and only the latitude of the southern point.
    return KVXGeoBoundingCube(northWest, QGeoCoordinate(south.latitude(), east.longitude(), 200));
}

void tst_KVXGeoBoundingCube::emptyCube_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("new") << false;
    QTest::newRow("reset") << true;
}

void tst_KVXGeoBoundingCube::emptyCube()
{
    QFETCH(bool, reset);
    // The reset row starts from a filled box, so that leftovers of the old corners would show up.
    KVXGeoBoundingCube cube = reset ? _box(2000, 3000) : KVXGeoBoundingCube();
    if (reset) {
        cube.reset();
    }
    // The bounds start at the opposite ends of their ranges: north at -90, west at 180, lowest
    // altitude at 1000000. Ordinary points lie beyond them on the proper side.
    QCOMPARE(cube.pointNW, QGeoCoordinate(-90, 180, 1000000));
    QCOMPARE(cube.pointSE, QGeoCoordinate(90, -180, -1000000));
    QVERIFY(!cube.isValid());
    QCOMPARE(cube.width(), 0.0);
    QCOMPARE(cube.height(), 0.0);
    QCOMPARE(cube.area(), 0.0);
    QCOMPARE(cube.radius(), 0.0);
    // Averaging the empty corners would give latitude 0 and longitude 0, a valid place, so the
    // empty case needs its own invalid result.
    QVERIFY(!cube.center().isValid());
    QVERIFY(cube.polygon2D().isEmpty());
    QVERIFY(cube.polygon2D(1.0).isEmpty());
}

void tst_KVXGeoBoundingCube::validity_data()
{
    QTest::addColumn<QGeoCoordinate>("northWest");
    QTest::addColumn<QGeoCoordinate>("southEast");
    QTest::addColumn<bool>("valid");
    QTest::newRow("set") << QGeoCoordinate(10, 20, 0) << QGeoCoordinate(9, 21, 5) << true;
    // A QGeoCoordinate built from two numbers has NaN as its altitude, which is enough to make the
    // box invalid.
    QTest::newRow("no altitude") << QGeoCoordinate(10, 20) << QGeoCoordinate(9, 21) << false;
    QTest::newRow("NaN highest altitude") << QGeoCoordinate(10, 20, 0) << QGeoCoordinate(9, 21, notANumber) << false;
    // From here to the highest altitude row, a single value of the accepted "set" row is replaced
    // by its empty extreme, so one untouched bound is enough to refuse the box.
    QTest::newRow("northern bound still empty") << QGeoCoordinate(-90, 20, 0) << QGeoCoordinate(9, 21, 5) << false;
    QTest::newRow("southern bound still empty") << QGeoCoordinate(10, 20, 0) << QGeoCoordinate(90, 21, 5) << false;
    QTest::newRow("western bound still empty") << QGeoCoordinate(10, 180, 0) << QGeoCoordinate(9, 21, 5) << false;
    QTest::newRow("eastern bound still empty") << QGeoCoordinate(10, 20, 0) << QGeoCoordinate(9, -180, 5) << false;
    QTest::newRow("lowest altitude still empty")
        << QGeoCoordinate(10, 20, 1000000) << QGeoCoordinate(9, 21, 5) << false;
    QTest::newRow("highest altitude still empty")
        << QGeoCoordinate(10, 20, 0) << QGeoCoordinate(9, 21, -1000000) << false;
    QTest::newRow("invalid corner") << QGeoCoordinate() << QGeoCoordinate(9, 21, 5) << false;
}

void tst_KVXGeoBoundingCube::validity()
{
    QFETCH(QGeoCoordinate, northWest);
    QFETCH(QGeoCoordinate, southEast);
    QFETCH(bool, valid);
    const KVXGeoBoundingCube cube(northWest, southEast);
    QCOMPARE(cube.isValid(), valid);
    QCOMPARE(cube.polygon2D().isEmpty(), !valid);
}

void tst_KVXGeoBoundingCube::extent()
{
    const KVXGeoBoundingCube cube = _box(2000, 3000);
    QVERIFY(cube.isValid());
    QVERIFY(std::fabs(cube.width() - 2000) < 0.01);
    QVERIFY(std::fabs(cube.height() - 3000) < 0.01);
    // The sides are in metres but the area is in square kilometres: 2 km by 3 km gives 6.
    QVERIFY(std::fabs(cube.area() - 6.0) < 1e-5);
    QVERIFY(std::fabs(cube.radius() - cube.pointNW.distanceTo(cube.pointSE) / 2) < 1e-9);
    const QGeoCoordinate center = cube.center();
    QCOMPARE(center.latitude(), (cube.pointNW.latitude() + cube.pointSE.latitude()) / 2);
    QCOMPARE(center.longitude(), (cube.pointNW.longitude() + cube.pointSE.longitude()) / 2);
    QCOMPARE(center.altitude(), 150.0);
}

void tst_KVXGeoBoundingCube::samePoint()
{
    // Equal corners make a valid box without extent; only the empty extremes and NaN values count
    // as invalid in these tests.
    const KVXGeoBoundingCube cube(QGeoCoordinate(10, 20, 5), QGeoCoordinate(10, 20, 5));
    QVERIFY(cube.isValid());
    QCOMPARE(cube.width(), 0.0);
    QCOMPARE(cube.area(), 0.0);
    QCOMPARE(cube.radius(), 0.0);
    // The limit of 3 lies above the area of 0, so no clipping happens and the ring is the same
    // point five times.
    const QList<QGeoCoordinate> ring = cube.polygon2D(3.0);
    QCOMPARE(ring.count(), 5);
    for (const QGeoCoordinate& point : ring) {
        QCOMPARE(point, ring.first());
    }
}

void tst_KVXGeoBoundingCube::polygon2D_data()
{
    // Multiplied by the box area of about 6 square kilometres to get the limit; 0 stands for no
    // limit, and a limit equal to the area does not clip yet.
    QTest::addColumn<double>("clipFactor");
    QTest::addColumn<bool>("clipped");
    QTest::newRow("no clip") << 0.0 << false;
    QTest::newRow("clip equal to the area") << 1.0 << false;
    QTest::newRow("clip above the area") << 2.0 << false;
    QTest::newRow("clip just below the area") << 0.999 << true;
    QTest::newRow("clip to a quarter") << 0.25 << true;
}

void tst_KVXGeoBoundingCube::polygon2D()
{
    QFETCH(double, clipFactor);
    QFETCH(bool, clipped);
    const KVXGeoBoundingCube cube = _box(2000, 3000);
    const double clipTo = cube.area() * clipFactor;
    const QList<QGeoCoordinate> ring = cube.polygon2D(clipTo);
    QCOMPARE(ring.count(), 5);
    QCOMPARE(ring.first(), ring.last());
    if (!clipped) {
        // Without clipping the ring takes its altitude from the south-east corner, 200, and not
        // from the centre.
        const QList<QGeoCoordinate> expected { QGeoCoordinate(cube.pointNW.latitude(), cube.pointNW.longitude(), 200),
            QGeoCoordinate(cube.pointNW.latitude(), cube.pointSE.longitude(), 200),
            QGeoCoordinate(cube.pointSE.latitude(), cube.pointSE.longitude(), 200),
            QGeoCoordinate(cube.pointSE.latitude(), cube.pointNW.longitude(), 200),
            QGeoCoordinate(cube.pointNW.latitude(), cube.pointNW.longitude(), 200) };
        QCOMPARE(ring, expected);
        return;
    }
    // A square of clipTo square kilometres around the centre, at the centre's altitude.
    const double side = std::sqrt(clipTo) * 1000;
    // For the factor 0.25 the limit is 6 * 0.25 = 1.5 square kilometres, which makes a side of
    // about 1225 m and a tolerance of about 12 m.
    QVERIFY2(std::fabs(ring[0].distanceTo(ring[1]) - side) < 0.01 * side,
        qPrintable(QString::number(ring[0].distanceTo(ring[1]))));
    QVERIFY(std::fabs(ring[1].distanceTo(ring[2]) - side) < 0.01 * side);
    QVERIFY(ring[0].distanceTo(cube.center()) - side / std::sqrt(2.0) < 0.01 * side);
    for (const QGeoCoordinate& point : ring) {
        QCOMPARE(point.altitude(), 150.0);
    }
}

void tst_KVXGeoBoundingCube::copyAndCompare()
{
    // Declared before the cube so that it is destroyed after it. In the other order the parent
    // would try to delete a child that lives on the stack.
    QObject parent;
    KVXGeoBoundingCube cube(QGeoCoordinate(10, 20, 0), QGeoCoordinate(9, 21, 5), &parent);
    const KVXGeoBoundingCube copy(cube);
    // The corners are copied but the parent is not, so whoever makes a copy has to manage its
    // lifetime.
    QVERIFY(copy.parent() == nullptr);
    QVERIFY(copy == cube);
    KVXGeoBoundingCube other;
    QVERIFY(other != cube);
    other = cube;
    QVERIFY(other == cube);
    // Only the altitude changes, from 5 to 6, which shows that the comparison covers it too.
    other.pointSE.setAltitude(6);
    QVERIFY(other != cube);
}

QTEST_GUILESS_MAIN(tst_KVXGeoBoundingCube)
#include "tst_KVXGeoBoundingCube.moc"
