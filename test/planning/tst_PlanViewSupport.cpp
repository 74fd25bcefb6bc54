// What the plan view asks of C++ besides its controllers: the map positions it rounds, the middle of
// the split segment, the altitude modes the terrain page, the items and the plan offer, the place
// the map opens at, and the fixed-wing landing's drawing (area, glide slope and its heights).
#include "FlightPathSegment.h"
#include "PlanViewSupport.h"

#include <QtTest/QtTest>

#include <cmath>

// Each test hands plain values to functions of PlanViewSupport and compares what they return, so
// no controller, vehicle or fixture is built and no state passes from one test to the next. A slot
// ending in _data fills the table for the slot it is named after, which QtTest then runs once per
// row.
class tst_PlanViewSupport : public QObject
{
    Q_OBJECT

private slots:
    void mapCoordinateRounded();
    void splitPoint();
    void transectAltitudeModes();
    void itemAndPlanAltitudeModes_data();
    void itemAndPlanAltitudeModes();
    void openingMapView_data();
    void openingMapView();
    void landingDrawing();
    void glideSlopeHeights();
};

void tst_PlanViewSupport::mapCoordinateRounded()
{
    // The input has more digits than are kept: 47.123456789012 becomes 47.12345679 and
    // 12.3456789049 becomes 12.3456789. QCOMPARE on doubles is fuzzy to about one part in 10^12,
    // still fine enough to notice the 1e-9 degree that the rounding changes here.
    const QGeoCoordinate rounded
        = PlanViewSupport::mapCoordinate(QGeoCoordinate(47.123456789012, -8.987654321098, 12.3456789049));
    QCOMPARE(rounded.latitude(), 47.12345679);
    QCOMPARE(rounded.longitude(), -8.98765432);
    QCOMPARE(rounded.altitude(), 12.3456789);
    // Without an altitude it stays without one.
    QVERIFY(std::isnan(PlanViewSupport::mapCoordinate(QGeoCoordinate(1.5, 2.5)).altitude()));
    // An unset coordinate holds NaN, and rounding must not turn that into a real place.
    QVERIFY(!PlanViewSupport::mapCoordinate(QGeoCoordinate()).isValid());
}

void tst_PlanViewSupport::splitPoint()
{
    const QGeoCoordinate from(47.0, 8.0);
    // The far end is computed from the near one, so the length is known: 1000 m, with the middle
    // 500 m from either end.
    const QGeoCoordinate to = from.atDistanceAndAzimuth(1000, 60);
    FlightPathSegment segment(FlightPathSegment::SegmentTypeGeneric, from, 10, to, 20, false, nullptr);
    const QGeoCoordinate middle = PlanViewSupport::splitPoint(&segment);
    QVERIFY(std::abs(middle.distanceTo(from) - 500) < 0.01);
    // Both distances are needed: a point 500 m from the start alone could lie in any direction.
    QVERIFY(std::abs(middle.distanceTo(to) - 500) < 0.01);
    QVERIFY(!PlanViewSupport::splitPoint(nullptr).isValid());
    // The segment still exists but has lost its second end, which must give an invalid middle just
    // as a null segment does.
    segment.setCoordinate2(QGeoCoordinate());
    QVERIFY(!PlanViewSupport::splitPoint(&segment).isValid());
}

void tst_PlanViewSupport::transectAltitudeModes()
{
    // Never mixed (0); the terrain frame (4) only where the vehicle flies it; absolute (2) not while
    // the core plugin hides absolute mission altitudes.
    QCOMPARE(PlanViewSupport::transectAltitudeModes(false, false), QVariantList({ 1, 3 }));
    // The first flag adds mode 4 at the end. The lists are compared element by element, so the
    // ascending order counts as well as the content.
    QCOMPARE(PlanViewSupport::transectAltitudeModes(true, false), QVariantList({ 1, 3, 4 }));
    QCOMPARE(PlanViewSupport::transectAltitudeModes(true, true), QVariantList({ 1, 3, 4 }));
}

void tst_PlanViewSupport::itemAndPlanAltitudeModes_data()
{
    QTest::addColumn<bool>("terrainFrame");
    QTest::addColumn<bool>("showAbsolute");
    QTest::addColumn<int>("current");
    // The item list is for one item, whose present mode is the current column; the plan list is
    // for the whole mission. Mode 0 stands in each plan list and in no item list.
    QTest::addColumn<QVariantList>("item");
    QTest::addColumn<QVariantList>("plan");
    // The firmware in the row names matters just through the terrainFrame flag; the functions
    // under test are not told the firmware.
    QTest::newRow("PX4, absolute hidden") << false << false << 1 << QVariantList { 1, 3 } << QVariantList { 0, 1, 3 };
    QTest::newRow("ArduPilot, absolute hidden")
        << true << false << 1 << QVariantList { 1, 3, 4 } << QVariantList { 0, 1, 3, 4 };
    // An item already absolute may stay so.
    QTest::newRow("absolute item, absolute hidden")
        << true << false << 2 << QVariantList { 1, 2, 3, 4 } << QVariantList { 0, 1, 3, 4 };
    // With absolute altitudes shown, mode 2 takes its place between 1 and 3 in both lists.
    QTest::newRow("absolute shown") << false << true << 1 << QVariantList { 1, 2, 3 } << QVariantList { 0, 1, 2, 3 };
}

void tst_PlanViewSupport::itemAndPlanAltitudeModes()
{
    QFETCH(bool, terrainFrame);
    QFETCH(bool, showAbsolute);
    QFETCH(int, current);
    QFETCH(QVariantList, item);
    QFETCH(QVariantList, plan);
    // The current mode goes to the item function alone. That is why a current 2 brings mode 2 back
    // into the item's list in the third row while the plan's list stays without it.
    QCOMPARE(PlanViewSupport::itemAltitudeModes(terrainFrame, showAbsolute, current), item);
    QCOMPARE(PlanViewSupport::globalAltitudeModes(terrainFrame, showAbsolute), plan);
}

void tst_PlanViewSupport::openingMapView_data()
{
    const QGeoCoordinate fly(47.5, 8.5);
    // The launch point has an altitude on purpose: the second row expects the same place without
    // one, and comparing coordinates includes the altitude, so a centre that kept the 430 would
    // fail.
    const QGeoCoordinate home(46.0, 7.0, 430);
    const QGeoCoordinate ground(45.0, 6.0);
    QTest::addColumn<QGeoCoordinate>("flyCenter");
    QTest::addColumn<double>("flyZoom");
    QTest::addColumn<QGeoCoordinate>("home");
    QTest::addColumn<QGeoCoordinate>("ground");
    QTest::addColumn<QGeoCoordinate>("center");
    QTest::addColumn<double>("zoom");
    // The launch point and ground station are both known here, yet the fly view's own centre and
    // zoom win. The rows below start from 0, 0 at zoom 2, which counts as not having looked
    // anywhere.
    QTest::newRow("fly view looked somewhere") << fly << 15.0 << home << ground << fly << 15.0;
    QTest::newRow("whole world, launch point") << QGeoCoordinate(0, 0) << 2.0 << home << ground
                                               << QGeoCoordinate(46.0, 7.0) << PlanViewSupport::planningZoomLevel;
    // An empty QGeoCoordinate is invalid and stands for a place that is not known, so the choice
    // falls from the launch point to the ground station.
    QTest::newRow("whole world, ground station")
        << QGeoCoordinate(0, 0) << 2.0 << QGeoCoordinate() << ground << ground << PlanViewSupport::planningZoomLevel;
    // With no place to go to, the fly view's centre and zoom come back as they went in, not the
    // planning zoom.
    QTest::newRow("whole world, nothing known")
        << QGeoCoordinate(0, 0) << 2.0 << QGeoCoordinate() << QGeoCoordinate() << QGeoCoordinate(0, 0) << 2.0;
}

void tst_PlanViewSupport::openingMapView()
{
    QFETCH(QGeoCoordinate, flyCenter);
    QFETCH(double, flyZoom);
    QFETCH(QGeoCoordinate, home);
    QFETCH(QGeoCoordinate, ground);
    QFETCH(QGeoCoordinate, center);
    QFETCH(double, zoom);
    const QVariantMap view = PlanViewSupport::openingMapView(flyCenter, flyZoom, home, ground);
    // A missing key would read as an invalid coordinate, and no row expects one, so a renamed key
    // fails here.
    QCOMPARE(view.value(QStringLiteral("center")).value<QGeoCoordinate>(), center);
    QCOMPARE(view.value(QStringLiteral("zoom")).toDouble(), zoom);
}

void tst_PlanViewSupport::landingDrawing()
{
    const QGeoCoordinate landing(47.0, 8.0);
    // The approach point lies 400 m east of the landing point, so the long sides of the area run
    // east to west.
    const QGeoCoordinate approach = landing.atDistanceAndAzimuth(400, 90);
    const QVariantList area = PlanViewSupport::landingArea(landing, approach);
    QCOMPARE(area.count(), 4);
    QList<QGeoCoordinate> corners;
    for (const QVariant& corner : area) {
        corners << corner.value<QGeoCoordinate>();
    }
    // 15 m wide, 100 m long, centred on the landing point, the first two on the approach side.
    QVERIFY(std::abs(corners[0].distanceTo(corners[1]) - 15) < 0.01);
    // The corners go round the rectangle: 0 to 1 is a short side, 1 to 2 a long one, and 0 and 2
    // are opposite each other.
    QVERIFY(std::abs(corners[1].distanceTo(corners[2]) - 100) < 0.01);
    QVERIFY(corners[0].distanceTo(approach) < corners[3].distanceTo(approach));
    QVERIFY(corners[1].distanceTo(approach) < corners[2].distanceTo(approach));
    // Corners 0 and 2 are opposite, so the mean of the two is the centre. A plain mean of degrees
    // is exact enough at this size, 100 m by 15 m.
    QGeoCoordinate middle(
        (corners[0].latitude() + corners[2].latitude()) / 2, (corners[0].longitude() + corners[2].longitude()) / 2);
    QVERIFY(middle.distanceTo(landing) < 0.01);
    const QVariantList triangle = PlanViewSupport::glideSlopeTriangle(landing, approach);
    QCOMPARE(triangle.count(), 3);
    // The triangle stands on the area's short side facing the approach and has its tip at the
    // approach point, so the two shapes meet without a gap on the map.
    QCOMPARE(triangle[0].value<QGeoCoordinate>(), corners[0]);
    QCOMPARE(triangle[1].value<QGeoCoordinate>(), corners[1]);
    QCOMPARE(triangle[2].value<QGeoCoordinate>(), approach);
    QVERIFY(PlanViewSupport::landingArea(QGeoCoordinate(), approach).isEmpty());
    QVERIFY(PlanViewSupport::glideSlopeTriangle(landing, QGeoCoordinate()).isEmpty());
}

void tst_PlanViewSupport::glideSlopeHeights()
{
    const QGeoCoordinate landing(47.0, 8.0);
    const QGeoCoordinate approach = landing.atDistanceAndAzimuth(300, 180);
    // 40 m over 300 m: 6.67 m at 50 m out, 22.2 m half way between there and the approach point.
    const QVariantMap heights = PlanViewSupport::glideSlopeHeights(landing, approach, 45, 5);
    QVERIFY(std::abs(heights.value(QStringLiteral("nearHeight")).toDouble() - 40.0 / 300 * 50) < 1e-6);
    // The middle label sits halfway between 50 m and 300 m, at (50 + 300) / 2 = 175 m from the
    // landing point, which gives 40 / 300 * 175 = 23.3 m.
    QVERIFY(std::abs(heights.value(QStringLiteral("midHeight")).toDouble() - 40.0 / 300 * 175) < 1e-6);
    QVERIFY(std::abs(heights.value(QStringLiteral("nearCoordinate")).value<QGeoCoordinate>().distanceTo(landing) - 50)
        < 0.01);
    QVERIFY(std::abs(heights.value(QStringLiteral("midCoordinate")).value<QGeoCoordinate>().distanceTo(landing) - 175)
        < 0.01);
    // Landing and approach at the same place leave a distance of zero, which has no slope and no
    // direction to put the labels in.
    QVERIFY(PlanViewSupport::glideSlopeHeights(landing, landing, 45, 5).isEmpty());
    // An unknown altitude gives an empty map, not labels that read NaN.
    QVERIFY(PlanViewSupport::glideSlopeHeights(landing, approach, qQNaN(), 5).isEmpty());
}

// The guiless main needs no display. The moc file is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_PlanViewSupport)
#include "tst_PlanViewSupport.moc"
