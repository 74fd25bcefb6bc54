// What the plan view shows from C++: the tool bar's statistics texts (time with a day count, "N/A"
// batteries, gradient and heading, "-.-" for the unknown), the map positions it rounds, the middle
// of the split segment, the refusal texts of Save and Upload and the altitude modes of the transect
// patterns' terrain page.
#include "FlightPathSegment.h"
#include "MissionController.h"
#include "PlanViewSupport.h"
#include "VisualMissionItem.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

class tst_PlanViewSupport : public QObject
{
    Q_OBJECT

private slots:
    void missionTime_data();
    void missionTime();
    void batteries_data();
    void batteries();
    void gradient_data();
    void gradient();
    void headingAndDistances();
    void mapCoordinateRounded();
    void splitPoint();
    void saveRefusals_data();
    void saveRefusals();
    void uploadPreChecks();
    void transectAltitudeModes();
};

void tst_PlanViewSupport::missionTime_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0.0 << "00:00:00";
    QTest::newRow("negative") << -5.0 << "00:00:00";
    QTest::newRow("fraction dropped") << 59.9 << "00:00:59";
    QTest::newRow("hours") << 3.0 * 3600 + 25 * 60 + 7 << "03:25:07";
    QTest::newRow("just under a day") << 86399.0 << "23:59:59";
    QTest::newRow("one day") << 86400.0 << "01 days 00:00:00";
    QTest::newRow("days") << 12 * 86400.0 + 3661 << "12 days 01:01:01";
    QTest::newRow("unknown") << std::numeric_limits<double>::quiet_NaN() << "-.-";
}

void tst_PlanViewSupport::missionTime()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(PlanViewSupport::missionTimeText(seconds), text);
}

void tst_PlanViewSupport::batteries_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("not known") << -1 << "N/A";
    QTest::newRow("far negative") << -7 << "N/A";
    QTest::newRow("none") << 0 << "0";
    QTest::newRow("two") << 2 << "2";
}

void tst_PlanViewSupport::batteries()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(PlanViewSupport::batteriesText(count), text);
}

void tst_PlanViewSupport::gradient_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<int>("command");
    QTest::addColumn<double>("altDifference");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QString>("text");
    QTest::newRow("climb 45") << 16 << 100.0 << 100.0 << "45 deg";
    QTest::newRow("descent") << 16 << -10.0 << 100.0 << "-6 deg";
    QTest::newRow("level") << 16 << 0.0 << 250.0 << "0 deg";
    QTest::newRow("straight up") << 22 << 30.0 << 0.0 << "90 deg";
    QTest::newRow("VTOL takeoff climbs straight") << 84 << 30.0 << 0.0 << "0 deg";
    QTest::newRow("VTOL takeoff with a leg") << 84 << 30.0 << 50.0 << "0 deg";
    QTest::newRow("unknown altitude") << 16 << nan << 100.0 << "-.-";
    QTest::newRow("unknown distance") << 16 << 10.0 << nan << "-.-";
}

void tst_PlanViewSupport::gradient()
{
    QFETCH(int, command);
    QFETCH(double, altDifference);
    QFETCH(double, distance);
    QFETCH(QString, text);
    QCOMPARE(PlanViewSupport::gradientText(command, altDifference, distance), text);
}

void tst_PlanViewSupport::headingAndDistances()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QCOMPARE(PlanViewSupport::headingText(359.6), QStringLiteral("0"));
    QCOMPARE(PlanViewSupport::headingText(-90.2), QStringLiteral("270"));
    QCOMPARE(PlanViewSupport::headingText(725), QStringLiteral("5"));
    QCOMPARE(PlanViewSupport::headingText(nan), QStringLiteral("-.-"));
    // Metric until the operator's unit settings are installed.
    QCOMPARE(PlanViewSupport::horizontalDistanceText(1234.56, 1), QStringLiteral("1234.6 m"));
    QCOMPARE(PlanViewSupport::horizontalDistanceText(1234.56, 0), QStringLiteral("1235 m"));
    QCOMPARE(PlanViewSupport::verticalDistanceText(-3.26, 1), QStringLiteral("-3.3 m"));
    QCOMPARE(PlanViewSupport::horizontalDistanceText(nan, 0), QStringLiteral("-.-"));
    QCOMPARE(PlanViewSupport::verticalDistanceText(std::numeric_limits<double>::infinity(), 1), QStringLiteral("-.-"));
}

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

void tst_PlanViewSupport::saveRefusals_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("ready") << int(VisualMissionItem::ReadyForSave) << "Save" << "" << "";
    QTest::newRow("incomplete save") << int(VisualMissionItem::NotReadyForSaveData) << "Save" << "Unable to Save"
                                     << "Plan has incomplete items. Complete all items and Save again.";
    QTest::newRow("incomplete upload") << int(VisualMissionItem::NotReadyForSaveData) << "Upload" << "Unable to Upload"
                                       << "Plan has incomplete items. Complete all items and Upload again.";
    QTest::newRow("terrain") << int(VisualMissionItem::NotReadyForSaveTerrain) << "Upload" << "Unable to Upload"
                             << "Plan is waiting on terrain data from server for correct altitude values.";
}

void tst_PlanViewSupport::saveRefusals()
{
    QFETCH(int, state);
    QFETCH(QString, operation);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QCOMPARE(PlanViewSupport::saveRefusalTitle(state, operation), title);
    QCOMPARE(PlanViewSupport::saveRefusalText(state, operation), text);
}

void tst_PlanViewSupport::uploadPreChecks()
{
    QCOMPARE(PlanViewSupport::uploadPreCheckTitle(MissionController::SendToVehiclePreCheckStateOk), QString());
    QCOMPARE(PlanViewSupport::uploadPreCheckTitle(MissionController::SendToVehiclePreCheckStateActiveMission),
        QStringLiteral("Send To Vehicle"));
    QCOMPARE(PlanViewSupport::uploadPreCheckText(MissionController::SendToVehiclePreCheckStateActiveMission),
        QStringLiteral("Current mission must be paused prior to uploading a new Plan"));
    QCOMPARE(PlanViewSupport::uploadPreCheckTitle(MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch),
        QStringLiteral("Plan Upload"));
    QCOMPARE(PlanViewSupport::uploadPreCheckText(MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch),
        QStringLiteral("This Plan was created for a different firmware or vehicle type than the firmware/vehicle type of "
                       "vehicle you are uploading to. This can lead to errors or incorrect behavior. It is recommended "
                       "to recreate the Plan for the correct firmware/vehicle type.\n\nClick 'Ok' to upload the Plan anyway."));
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
