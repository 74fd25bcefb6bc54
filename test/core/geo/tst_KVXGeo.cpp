// UTM, MGRS and local-frame conversions.

#include "KVXGeo.h"

#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

namespace {

// QGeoCoordinate's constructor turns an out-of-range latitude into NaN; the setters keep it.
QGeoCoordinate unchecked(double latitude, double longitude)
{
    QGeoCoordinate coord;
    coord.setLatitude(latitude);
    coord.setLongitude(longitude);
    return coord;
}

} // namespace

// Three groups of free functions are covered: MGRS text, UTM numbers and a local north-east-down
// frame. Conversions return results through reference arguments, so many tests preload those
// arguments with recognisable values, to show either that a refused call left them alone or that a
// successful one replaced only what it should. Round trips check each pair of directions against
// the other, and known values keep both from being wrong in the same way.
class tst_KVXGeo : public QObject
{
    Q_OBJECT

private slots:
    void geoToMgrsFormat_data();
    void geoToMgrsFormat();
    void mgrsBothSpellings();
    void mgrsToGeoRefusesInvalid_data();
    void mgrsToGeoRefusesInvalid();
    void geoToUtmKnownValue();
    void geoToUtmRefused();
    void utmRoundTrip_data();
    void utmRoundTrip();
    void utmToGeoRefusesInvalid_data();
    void utmToGeoRefusesInvalid();
    void nedSamePoint();
    void nedOriginOfAnotherAltitude();
    void nedToGeoDown();
    void nedKnownDistance();
    void nedRoundTrip_data();
    void nedRoundTrip();
    void nedNeighbourIsFinite();
};

void tst_KVXGeo::geoToMgrsFormat_data()
{
    QTest::addColumn<QGeoCoordinate>("coord");
    QTest::addColumn<QString>("mgrs");
    // Zone 38, band S, square MB, then the last five whole-metre digits of each UTM value. Easting
    // 444140.54 gives 44140, so MGRS digits are cut off, not rounded.
    QTest::newRow("Baghdad") << QGeoCoordinate(33.3, 44.4) << QStringLiteral("38SMB 44140 84706");
    QTest::newRow("latitude 91") << unchecked(91.0, 10.0) << QString();
    QTest::newRow("latitude -91") << unchecked(-91.0, 10.0) << QString();
    // NaN is not refused like an out-of-range latitude: it yields the INVALID text, whose two
    // trailing spaces are part of the expected value.
    QTest::newRow("NaN") << QGeoCoordinate() << QStringLiteral("INVALID  ");
}

void tst_KVXGeo::geoToMgrsFormat()
{
    QFETCH(QGeoCoordinate, coord);
    QTEST(geoToMgrs(coord), "mgrs");
}

void tst_KVXGeo::mgrsBothSpellings()
{
    // The altitude of 77 is there to show that mgrsToGeo replaces latitude and longitude only.
    QGeoCoordinate spaced(1.0, 2.0, 77.0);
    QGeoCoordinate packed;
    QVERIFY(mgrsToGeo(QStringLiteral("4QFJ 12345 67890"), spaced));
    QVERIFY(mgrsToGeo(QStringLiteral("  4QFJ1234567890\t"), packed));
    QCOMPARE(spaced.latitude(), packed.latitude());
    QCOMPARE(spaced.longitude(), packed.longitude());
    QCOMPARE(spaced.altitude(), 77.0);

    // The result is the centre of the 1 m square, which converts back to the same reference.
    double easting = 0;
    double northing = 0;
    QCOMPARE(geoToUtm(spaced, easting, northing), 4);
    // The reference supplies 12345, the square letters add 600000, and the centre of the square
    // adds half a metre.
    QVERIFY(std::fabs(easting - 612345.5) < 1e-3);
    // Only the fraction is compared, so the test needs no northing offset for the square.
    QVERIFY(std::fabs(std::fmod(northing, 1.0) - 0.5) < 1e-3);
    // GeographicLib writes the zone with two digits.
    QCOMPARE(geoToMgrs(spaced), QStringLiteral("04QFJ 12345 67890"));
}

void tst_KVXGeo::mgrsToGeoRefusesInvalid_data()
{
    QTest::addColumn<QString>("mgrs");
    QTest::newRow("empty") << QString();
    QTest::newRow("odd number of digits") << QStringLiteral("4QFJ123456789");
    QTest::newRow("zone 99") << QStringLiteral("99QFJ1234567890");
    QTest::newRow("word") << QStringLiteral("hello");
    QTest::newRow("INVALID") << QStringLiteral("INVALID");
}

void tst_KVXGeo::mgrsToGeoRefusesInvalid()
{
    QFETCH(QString, mgrs);
    QGeoCoordinate coord(10.0, 20.0);
    QVERIFY(!mgrsToGeo(mgrs, coord));
    // A refused reference must leave the caller's coordinate as it was.
    QCOMPARE(coord, QGeoCoordinate(10.0, 20.0));
}

void tst_KVXGeo::geoToUtmKnownValue()
{
    double easting = 0;
    double northing = 0;
    // The return value is the zone: (44.4 + 180) / 6 is 37.4, which falls in the 38th six-degree
    // strip.
    QCOMPARE(geoToUtm(QGeoCoordinate(33.3, 44.4), easting, northing), 38);
    QVERIFY(std::fabs(easting - 444140.54) < 0.01);
    QVERIFY(std::fabs(northing - 3684706.36) < 0.01);

    // Latitude 89 is beyond the UTM limit of 84 degrees, so the polar system UPS applies and is
    // reported as zone 0. On the Greenwich meridian the easting equals the UPS false easting of
    // 2000000.
    QCOMPARE(geoToUtm(QGeoCoordinate(89.0, 0.0), easting, northing), 0);
    QVERIFY(std::fabs(easting - 2000000.0) < 1.0);
}

void tst_KVXGeo::geoToUtmRefused()
{
    double easting = 1.0;
    double northing = 2.0;
    // A refusal returns 0 as well, the same number as a polar zone; what marks it here is that
    // easting and northing keep their 1.0 and 2.0.
    QCOMPARE(geoToUtm(unchecked(91.0, 0.0), easting, northing), 0);
    QCOMPARE(easting, 1.0);
    QCOMPARE(northing, 2.0);

    // NaN takes another path than latitude 91: the zone is GeographicLib's invalid value -4, and
    // both outputs are overwritten with NaN.
    QCOMPARE(geoToUtm(QGeoCoordinate(), easting, northing), -4);
    QVERIFY(std::isnan(easting));
    QVERIFY(std::isnan(northing));
}

void tst_KVXGeo::utmRoundTrip_data()
{
    QTest::addColumn<QGeoCoordinate>("coord");
    QTest::newRow("north") << QGeoCoordinate(47.3977, 8.5456);
    QTest::newRow("south") << QGeoCoordinate(-33.9249, 18.4241);
    QTest::newRow("equator and Greenwich") << QGeoCoordinate(0.0, 0.0);
    // The plain six-degree rule would put longitude 4 in zone 31, but zone 32 is widened over
    // south-west Norway.
    QTest::newRow("Norway exception") << QGeoCoordinate(60.0, 4.0);
    QTest::newRow("north polar") << QGeoCoordinate(86.0, 45.0);
    QTest::newRow("south polar") << QGeoCoordinate(-85.0, -120.0);
}

void tst_KVXGeo::utmRoundTrip()
{
    QFETCH(QGeoCoordinate, coord);
    double easting = 0;
    double northing = 0;
    const int zone = geoToUtm(coord, easting, northing);
    QVERIFY(zone >= 0 && zone <= 60);
    QGeoCoordinate back(0.0, 0.0, 12.0);
    // The zone number does not carry the hemisphere, so it is passed separately. Southern UTM
    // northings are offset by 10000000 m, and a wrong flag would move the point far away.
    QVERIFY(utmToGeo(easting, northing, zone, coord.latitude() < 0, back));
    // 1e-9 degrees is about 0.1 mm on the ground.
    QVERIFY(std::fabs(back.latitude() - coord.latitude()) < 1e-9);
    QVERIFY(std::fabs(back.longitude() - coord.longitude()) < 1e-9);
    QCOMPARE(back.altitude(), 12.0);
}

void tst_KVXGeo::utmToGeoRefusesInvalid_data()
{
    QTest::addColumn<double>("easting");
    QTest::addColumn<double>("northing");
    QTest::addColumn<int>("zone");
    QTest::newRow("zone 61") << 500000.0 << 5000000.0 << 61;
    // This is the zone geoToUtm returns for a NaN coordinate, so feeding that result back must be
    // refused.
    QTest::newRow("invalid zone") << 500000.0 << 5000000.0 << -4;
    QTest::newRow("easting outside the zone") << 5000000.0 << 5000000.0 << 33;
    QTest::newRow("NaN easting") << std::numeric_limits<double>::quiet_NaN() << 5000000.0 << 33;
}

void tst_KVXGeo::utmToGeoRefusesInvalid()
{
    QFETCH(double, easting);
    QFETCH(double, northing);
    QFETCH(int, zone);
    QGeoCoordinate coord(1.0, 2.0);
    QVERIFY(!utmToGeo(easting, northing, zone, false, coord));
    QCOMPARE(coord, QGeoCoordinate(1.0, 2.0));
}

void tst_KVXGeo::nedSamePoint()
{
    const QGeoCoordinate point(47.3977, 8.5456, 488.0);
    // Started at 1 so that the zeros checked below must come from the call.
    double x = 1;
    double y = 1;
    double z = 1;
    geoToNed(point, point, x, y, z);
    QCOMPARE(x, 0.0);
    QCOMPARE(y, 0.0);
    QCOMPARE(z, 0.0);
}

void tst_KVXGeo::nedOriginOfAnotherAltitude()
{
    // Same latitude and longitude, origin 10 m lower: the point is 10 m up, so z is −10.
    double x = 1;
    double y = 1;
    double z = 1;
    geoToNed(QGeoCoordinate(47.3977, 8.5456, 500.0), QGeoCoordinate(47.3977, 8.5456, 490.0), x, y, z);
    QVERIFY(std::fabs(x) < 1e-6);
    QVERIFY(std::fabs(y) < 1e-6);
    QCOMPARE(z, -10.0);
}

void tst_KVXGeo::nedToGeoDown()
{
    const QGeoCoordinate origin(-12.5, 130.8, 100.0);
    QGeoCoordinate coord;
    // Positive z points down, so 5 lowers the altitude from 100 to 95.
    nedToGeo(0, 0, 5, origin, coord);
    QCOMPARE(coord.latitude(), origin.latitude());
    QCOMPARE(coord.longitude(), origin.longitude());
    QCOMPARE(coord.altitude(), 95.0);
}

void tst_KVXGeo::nedKnownDistance()
{
    // One arc minute of latitude on the 6378137 m sphere.
    const QGeoCoordinate origin(10.0, 20.0, 0.0);
    double x = 0;
    double y = 0;
    double z = 0;
    geoToNed(QGeoCoordinate(10.0 + 1.0 / 60.0, 20.0, 0.0), origin, x, y, z);
    // Works out to about 1855.3 m; x is the north component.
    QVERIFY(std::fabs(x - 6378137.0 * M_PI / 180.0 / 60.0) < 1e-6);
    QVERIFY(std::fabs(y) < 1e-6);

    // East is measured on the equator, where a minute of longitude is as long as a minute of
    // latitude.
    geoToNed(QGeoCoordinate(0.0, 1.0 / 60.0, 0.0), QGeoCoordinate(0.0, 0.0, 0.0), x, y, z);
    QVERIFY(std::fabs(y - 6378137.0 * M_PI / 180.0 / 60.0) < 1e-6);
    QVERIFY(std::fabs(x) < 1e-6);
}

void tst_KVXGeo::nedRoundTrip_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::newRow("north east up") << 1000.0 << 2000.0 << -30.0;
    QTest::newRow("south west down") << -1500.0 << -250.0 << 12.5;
    // Horizontally 250 km from the origin.
    QTest::newRow("far") << 200000.0 << -150000.0 << 0.0;
}

void tst_KVXGeo::nedRoundTrip()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    const QGeoCoordinate origin(47.3977, 8.5456, 488.0);
    QGeoCoordinate coord;
    nedToGeo(x, y, z, origin, coord);
    double bx = 0;
    double by = 0;
    double bz = 0;
    geoToNed(coord, origin, bx, by, bz);
    // The horizontal part goes through trigonometry both ways and is held to 1 mm, while the
    // altitude may drift by 1e-9 m at most.
    QVERIFY2(std::fabs(bx - x) < 1e-3 && std::fabs(by - y) < 1e-3, qPrintable(QStringLiteral("%1 %2").arg(bx).arg(by)));
    QVERIFY(std::fabs(bz - z) < 1e-9);
}

void tst_KVXGeo::nedNeighbourIsFinite()
{
    // A point a hair away from the origin: rounding must not push arccos out of its domain.
    const QGeoCoordinate origin(47.3977, 8.5456, 0.0);
    // Tripling from 1e-12 gives 13 steps up to about 5.3e-7 degrees, which is roughly 0.1
    // micrometre to 6 cm.
    for (double d = 1e-12; d < 1e-6; d *= 3.0) {
        double x = 0;
        double y = 0;
        double z = 0;
        geoToNed(QGeoCoordinate(origin.latitude() + d, origin.longitude() + d, 0.0), origin, x, y, z);
        QVERIFY2(std::isfinite(x) && std::isfinite(y), qPrintable(QString::number(d)));
        // The bound is loose on purpose of precision: at such tiny angles the cosine rounds to 1
        // or next to it, so arccos cannot resolve the true offset.
        QVERIFY(std::fabs(x) < 1.0 && std::fabs(y) < 1.0);
    }
}

QTEST_APPLESS_MAIN(tst_KVXGeo)
#include "tst_KVXGeo.moc"
