// What the plan view asks of C++ besides its controllers: the map positions it rounds, the middle of
// the split segment and the altitude modes of the transect patterns' terrain page.
#include "FlightPathSegment.h"
#include "PlanViewSupport.h"

#include <QtTest/QtTest>

#include <cmath>

class tst_PlanViewSupport : public QObject
{
    Q_OBJECT

private slots:
    void mapCoordinateRounded();
    void splitPoint();
    void transectAltitudeModes();
};

void tst_PlanViewSupport::mapCoordinateRounded()
{
    const QGeoCoordinate rounded = PlanViewSupport::mapCoordinate(QGeoCoordinate(47.123456789012, -8.987654321098, 12.3456789049));
    QCOMPARE(rounded.latitude(), 47.12345679);
    QCOMPARE(rounded.longitude(), -8.98765432);
    QCOMPARE(rounded.altitude(), 12.3456789);
    // Without an altitude it stays without one.
    QVERIFY(std::isnan(PlanViewSupport::mapCoordinate(QGeoCoordinate(1.5, 2.5)).altitude()));
    QVERIFY(!PlanViewSupport::mapCoordinate(QGeoCoordinate()).isValid());
}

void tst_PlanViewSupport::splitPoint()
{
    const QGeoCoordinate from(47.0, 8.0);
    const QGeoCoordinate to = from.atDistanceAndAzimuth(1000, 60);
    FlightPathSegment segment(FlightPathSegment::SegmentTypeGeneric, from, 10, to, 20, false, nullptr);
    const QGeoCoordinate middle = PlanViewSupport::splitPoint(&segment);
    QVERIFY(std::abs(middle.distanceTo(from) - 500) < 0.01);
    QVERIFY(std::abs(middle.distanceTo(to) - 500) < 0.01);
    QVERIFY(!PlanViewSupport::splitPoint(nullptr).isValid());
    segment.setCoordinate2(QGeoCoordinate());
    QVERIFY(!PlanViewSupport::splitPoint(&segment).isValid());
}

void tst_PlanViewSupport::transectAltitudeModes()
{
    // Never mixed (0); the terrain frame (4) only where the vehicle flies it; absolute (2) not while
    // the core plugin hides absolute mission altitudes.
    QCOMPARE(PlanViewSupport::transectAltitudeModes(false, false), QVariantList({ 1, 3 }));
    QCOMPARE(PlanViewSupport::transectAltitudeModes(true, false), QVariantList({ 1, 3, 4 }));
    QCOMPARE(PlanViewSupport::transectAltitudeModes(true, true), QVariantList({ 1, 3, 4 }));
}

QTEST_GUILESS_MAIN(tst_PlanViewSupport)
#include "tst_PlanViewSupport.moc"
