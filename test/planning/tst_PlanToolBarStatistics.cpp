// The texts of the plan view's toolbar statistics: the time, gradient, angle, count and distance
// rules, and the texts bound in a real QML engine to a plan master's mission as items are added, selected and
// the operator's units change.
#include "MissionController.h"
#include "MissionSettingsItem.h"
#include "PlanMasterController.h"
#include "PlanMasterTestFixture.h"
#include "PlanQmlTypes.h"
#include "PlanToolBarStatistics.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "UnitsSettings.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlProperty>
#include <QtTest/QtTest>

using namespace PlanMasterTest;

namespace {

// Checks the toolbar figures at two levels. The data-driven tests pass plain numbers to the static
// text functions of PlanToolBarStatistics and compare the strings. The others call _load() to
// build a QML document that binds a plan master's mission to a statistics object, change the
// mission through its controller and read the bound texts back with _text(). init() gives every
// test and data row a new backend, the default offline vehicle and metres, and cleanup() drops the
// QML side before that backend. Figures that settle through the event loop are awaited with QTRY
// macros.
const QGeoCoordinate home(47.3977, 8.5456, 0);

} // namespace

class tst_PlanToolBarStatistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void timeText_data();
    void timeText();
    void legText_data();
    void legText();
    void angleText_data();
    void angleText();
    void countText_data();
    void countText();
    void distanceText_data();
    void distanceText();
    void boundToMission();
    void toldOncePerPass();
    void takeoffGradient_data();
    void takeoffGradient();
    void placedLaunchShowsItsTime_data();
    void placedLaunchShowsItsTime();

private:
    // The plan view's master and the statistics over its mission, both made by QML.
    void _load();
    // Reads a property of the QML root by name. An unknown name gives an invalid variant and so an
    // empty string, which fails a comparison with an expected text.
    QString _text(const char* name) const { return QQmlProperty::read(_root.get(), name).toString(); }

    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QObject> _root;
    // Borrowed from the QML tree under _root, so it must not be used once _root is reset.
    PlanMasterController* _master = nullptr;
};

void tst_PlanToolBarStatistics::initTestCase()
{
    PlanMasterTest::initProcess(QStringLiteral("TalvenkoPlanToolBarStatisticsTest"));
    registerPlanQmlTypes();
}

void tst_PlanToolBarStatistics::init()
{
    // The legs ask for their terrain, which this machine's test has no network for: the tile reply
    // and the terrain manager that it fails both say so.
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(?!KVXLocation::QGeoTiledMapReply::CommunicationError \"Network Not Available\""
                       "|Elevation tile fetching returned error: \"?Network Not Available)")));
    _backend = std::make_unique<VehicleTestBackend>();
    PlanItemTest::installTerrainRecorder()->holding = true;
    // The second argument is the vehicle class: the rows further down use 2 for a multirotor and
    // 20 for a VTOL. A test that needs another class calls this again before _load().
    setOfflineVehicle(12, 2);
    UnitsSettings* const units = SettingsManager::instance()->unitsSettings();
    // The units live in the shared settings and boundToMission() switches them to feet, so they
    // are put back before every test and data row.
    units->horizontalDistanceUnits()->setRawValue(UnitsSettings::HorizontalDistanceUnitsMeters);
    units->verticalDistanceUnits()->setRawValue(UnitsSettings::VerticalDistanceUnitsMeters);
}

void tst_PlanToolBarStatistics::cleanup()
{
    // Takes down the QML objects, then the engine that made them, then the backend, the reverse of
    // the order in which they were set up.
    _root.reset();
    _engine.reset();
    _master = nullptr;
    _backend.reset();
}

void tst_PlanToolBarStatistics::timeText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("no time") << 0.0 << "00:00:00";
    QTest::newRow("not known") << qQNaN() << "-.-";
    QTest::newRow("negative") << -5.0 << "00:00:00";
    // Rounding comes before the split into fields: 59.6 becomes 60 seconds, which carries over to
    // one minute instead of showing 60 in the seconds field.
    QTest::newRow("rounded to the second") << 59.6 << "00:01:00";
    QTest::newRow("hours") << 3661.0 << "01:01:01";
    QTest::newRow("just under a day") << 86399.0 << "23:59:59";
    // The day prefix starts at exactly 86400 seconds; one second less still fits into 23:59:59.
    QTest::newRow("one day") << 86400.0 << "01 days 00:00:00";
    // Twelve days leave 3723 seconds, which is 3600 + 2 * 60 + 3, hence 01:02:03.
    QTest::newRow("days and hours") << 12.0 * 86400 + 3723 << "12 days 01:02:03";
    QTest::newRow("fraction below half dropped") << 59.4 << "00:00:59";
    QTest::newRow("fraction rounded up") << 59.9 << "00:01:00";
    QTest::newRow("hours and minutes") << 3.0 * 3600 + 25 * 60 + 7 << "03:25:07";
    QTest::newRow("days, an hour, a minute") << 12 * 86400.0 + 3661 << "12 days 01:01:01";
    // Infinity is treated like NaN, since neither can be split into hours and minutes.
    QTest::newRow("endless") << qInf() << "-.-";
}

void tst_PlanToolBarStatistics::timeText()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(PlanToolBarStatistics::timeText(seconds), text);
}

void tst_PlanToolBarStatistics::legText_data()
{
    QTest::addColumn<double>("altDifference");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("gradient");

    // The gradient is the angle of the leg, not a percentage: atan(10 / 100) is 5.7 degrees,
    // rounded to 6.
    QTest::newRow("climb") << 10.0 << 100.0 << 16 << "6 deg";
    QTest::newRow("descent") << -100.0 << 100.0 << 16 << "-45 deg";
    // Without horizontal distance the sign of the height difference decides between 90 and -90
    // degrees. If both are zero there is no direction, and the "no leg" row expects the unknown
    // text.
    QTest::newRow("straight up") << 30.0 << 0.0 << 22 << "90 deg";
    QTest::newRow("VTOL takeoff") << 30.0 << 0.0 << 84 << "0 deg";
    // Command 84 takes precedence over the leg's figures: it gives 0 degrees even when both are
    // NaN, which for command 16 would read as unknown.
    QTest::newRow("VTOL takeoff, unknown leg") << qQNaN() << qQNaN() << 84 << "0 deg";
    QTest::newRow("no leg") << 0.0 << 0.0 << 16 << "-.-";
    QTest::newRow("altitude unknown") << qQNaN() << 100.0 << 16 << "-.-";
    QTest::newRow("climb 45") << 100.0 << 100.0 << 16 << "45 deg";
    QTest::newRow("shallow descent") << -10.0 << 100.0 << 16 << "-6 deg";
    QTest::newRow("level") << 0.0 << 250.0 << 16 << "0 deg";
    QTest::newRow("straight down") << -30.0 << 0.0 << 21 << "-90 deg";
    QTest::newRow("VTOL takeoff with a leg") << 30.0 << 50.0 << 84 << "0 deg";
    QTest::newRow("distance unknown") << 10.0 << qQNaN() << 16 << "-.-";
}

void tst_PlanToolBarStatistics::legText()
{
    QFETCH(double, altDifference);
    QFETCH(double, distance);
    QFETCH(int, command);
    QFETCH(QString, gradient);
    QCOMPARE(PlanToolBarStatistics::gradientText(altDifference, distance, command), gradient);
}

void tst_PlanToolBarStatistics::angleText_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("text");

    // Rounding comes before the wrap to one turn: 359.6 becomes 360 and then 0, so the text never
    // reads 360.
    QTest::newRow("rounded up to north") << 359.6 << "0";
    // Negative angles wrap upwards: -90.2 + 360 is 269.8, rounded to 270.
    QTest::newRow("negative") << -90.2 << "270";
    QTest::newRow("more than a turn") << 725.0 << "5";
    QTest::newRow("not known") << qQNaN() << "-.-";
}

void tst_PlanToolBarStatistics::angleText()
{
    QFETCH(double, degrees);
    QFETCH(QString, text);
    QCOMPARE(PlanToolBarStatistics::angleText(degrees), text);
}

void tst_PlanToolBarStatistics::countText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    // Every negative count stands for unknown, while zero is a real count and is shown as such.
    QTest::newRow("not known") << -1 << "N/A";
    QTest::newRow("far negative") << -7 << "N/A";
    QTest::newRow("none") << 0 << "0";
    QTest::newRow("two") << 2 << "2";
}

void tst_PlanToolBarStatistics::countText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(PlanToolBarStatistics::countText(count), text);
}

void tst_PlanToolBarStatistics::distanceText_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<double>("meters");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // Metric: init() sets the operator's units to metres.
    QTest::newRow("one decimal") << false << 1234.56 << 1 << "1234.6 m";
    QTest::newRow("whole units") << false << 1234.56 << 0 << "1235 m";
    QTest::newRow("vertical, negative") << true << -3.26 << 1 << "-3.3 m";
    // A distance that is not finite loses its unit as well, so the text is the bare placeholder.
    QTest::newRow("not known") << false << qQNaN() << 0 << "-.-";
    QTest::newRow("vertical, endless") << true << qInf() << 1 << "-.-";
}

void tst_PlanToolBarStatistics::distanceText()
{
    QFETCH(bool, vertical);
    QFETCH(double, meters);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // Horizontal and vertical distances follow separate unit settings, so the row chooses which of
    // the two functions is called.
    QCOMPARE(vertical ? PlanToolBarStatistics::verticalDistanceText(meters, decimals)
                      : PlanToolBarStatistics::horizontalDistanceText(meters, decimals),
        text);
}

// Mirrors the statistics texts into properties of the root through bindings. A test therefore sees
// a new text only if the statistics object announced the change; one that changed silently would
// stay stale here. The vehicle class has to be chosen before this call, because start() already
// runs while the document is created.
void tst_PlanToolBarStatistics::_load()
{
    _engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(_engine.get());
    component.setData(R"(
        import QtQml 2.15
        import Korvane.Controllers 1.0
        QtObject {
            property PlanMasterController master: PlanMasterController {
                flyView: false
                Component.onCompleted: start()
            }
            property PlanToolBarStatistics stats: PlanToolBarStatistics { missionController: master.missionController }
            property string altDifference: stats.altDifferenceText
            property string azimuth: stats.azimuthText
            property string distance: stats.distanceText
            property string gradient: stats.gradientText
            property string heading: stats.headingText
            property string missionDistance: stats.missionDistanceText
            property string maxTelemetry: stats.missionMaxTelemetryText
            property string time: stats.missionTimeText
            property bool battery: stats.batteryStatisticsAvailable
            property string batteries: stats.batteriesRequiredText
            property string batteryChange: stats.batteryChangePointText
        })",
        QUrl());
    _root.reset(component.create());
    QVERIFY2(_root, qPrintable(component.errorString()));
    _master = qvariant_cast<PlanMasterController*>(_root->property("master"));
    QVERIFY(_master);
}

void tst_PlanToolBarStatistics::boundToMission()
{
    _load();
    QCOMPARE(_text("time"), QString("00:00:00"));
    QCOMPARE(_text("missionDistance"), QString("0 m"));

    MissionController* const mission = _master->missionController();
    mission->settingsItem()->setCoordinate(home);
    mission->insertSimpleMissionItem(home.atDistanceAndAzimuth(100, 90), -1);
    // Inserting at -1 appends, so the waypoints get sequence numbers 1 and 2 after the home's 0.
    // The last argument selects the new item, and the texts below describe its leg of 300.04 - 100
    // = 200.04 m.
    auto* const second = qobject_cast<SimpleMissionItem*>(
        mission->insertSimpleMissionItem(home.atDistanceAndAzimuth(300.04, 90), -1, true));
    // Raised relative to its own altitude, so the difference is 20 m whatever the default is. The
    // gradient follows as atan(20 / 200.04), 5.7 degrees, shown as 6.
    second->altitude()->setRawValue(second->altitude()->rawValue().toDouble() + 20);
    QTRY_COMPARE(_text("distance"), QString("200.0 m"));
    QCOMPARE(_text("azimuth"), QString("90"));
    QTRY_COMPARE(_text("altDifference"), QString("20.0 m"));
    QCOMPARE(_text("gradient"), QString("6 deg"));
    QCOMPARE(_text("missionDistance"), QString("200 m"));
    // The exact time depends on the speed flown, so only its range is checked: under a minute here
    // and, in the next line, not zero.
    QVERIFY2(QRegularExpression("^00:00:[0-5][0-9]$").match(_text("time")).hasMatch(), qPrintable(_text("time")));
    QVERIFY(_text("time") != QString("00:00:00"));
    // The offline vehicle reports no battery: nothing known, nothing to show.
    QVERIFY(!_root->property("battery").toBool());
    QCOMPARE(_text("batteries"), QString("N/A"));
    QCOMPARE(_text("batteryChange"), QString("N/A"));

    // Another item selected: its own leg.
    mission->setCurrentPlanViewSeqNum(1, true);
    // The first waypoint lies 100 m from the home, yet its leg counts as 0.0 m, in line with a
    // mission distance that begins at this waypoint.
    QTRY_COMPARE(_text("distance"), QString("0.0 m"));
    QCOMPARE(_text("gradient"), QString("-.-"));

    // The home position has no leg into it.
    mission->setCurrentPlanViewSeqNum(0, true);
    QTRY_COMPARE(_text("altDifference"), QString("-.-"));
    QCOMPARE(_text("distance"), QString("-.-"));
    QCOMPARE(_text("gradient"), QString("-.-"));

    // The operator's units follow at once.
    mission->setCurrentPlanViewSeqNum(2, true);
    UnitsSettings* const units = SettingsManager::instance()->unitsSettings();
    units->horizontalDistanceUnits()->setRawValue(UnitsSettings::HorizontalDistanceUnitsFeet);
    units->verticalDistanceUnits()->setRawValue(UnitsSettings::VerticalDistanceUnitsFeet);
    // QCOMPARE does not run the event loop, so the texts must already have changed within the
    // calls above. The conversion starts from the unrounded metres: 200.04 / 0.3048 is 656.3 ft,
    // whereas the displayed 200.0 m would give 656.2 ft.
    QCOMPARE(_text("distance"), QString("656.3 ft"));
    QCOMPARE(_text("altDifference"), QString("65.6 ft"));
    QCOMPARE(_text("missionDistance"), QString("656 ft"));
}

// A statistics pass announces distance, time and telemetry distance one by one: the texts' bindings
// hear of it once; a figure announced again without a new text tells them nothing.
void tst_PlanToolBarStatistics::toldOncePerPass()
{
    _load();
    MissionController* const mission = _master->missionController();
    mission->settingsItem()->setCoordinate(home);
    mission->insertSimpleMissionItem(home.atDistanceAndAzimuth(100, 90), -1);
    VisualMissionItem* const last = mission->insertSimpleMissionItem(home.atDistanceAndAzimuth(300, 90), -1);
    // Measured from the first waypoint.
    QTRY_COMPARE(_text("missionDistance"), QString("200 m"));
    // The home has no leg: only the mission's own texts change.
    mission->setCurrentPlanViewSeqNum(0, true);
    QTRY_COMPARE(_text("distance"), QString("-.-"));
    auto* const stats = qvariant_cast<PlanToolBarStatistics*>(_root->property("stats"));
    // Attached only after the selection has settled, so that the announcements made during the
    // setup are not counted.
    QSignalSpy told(stats, &PlanToolBarStatistics::textsChanged);

    const QString timeBefore = _text("time");
    // Moves the end of the mission from 300 m to 600 m east of the home, so the distance from the
    // first waypoint grows from 200 m to 500 m.
    last->setCoordinate(home.atDistanceAndAzimuth(600, 90));
    QTRY_COMPARE(_text("missionDistance"), QString("500 m"));
    QVERIFY(_text("time") != timeBefore);
    // The old last waypoint was 300 m from the home. Time and telemetry distance must both be new
    // by now, which makes the single signal below cover all three figures.
    QVERIFY(_text("maxTelemetry") != QString("300 m"));
    QCOMPARE(told.count(), 1);

    // Repeats the controller's signals by hand with unchanged figures. The texts come out the
    // same, so the count has to stay at one.
    emit mission->missionDistanceChanged(mission->missionDistance());
    emit mission->missionTimeChanged();
    QCOMPARE(told.count(), 1);
}

void tst_PlanToolBarStatistics::takeoffGradient_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("gradient");

    QTest::newRow("multirotor takeoff climbs straight up") << 2 << 22 << "90 deg";
    QTest::newRow("VTOL takeoff") << 20 << 84 << "0 deg";
}

void tst_PlanToolBarStatistics::takeoffGradient()
{
    QFETCH(int, vehicleClass);
    QFETCH(int, command);
    QFETCH(QString, gradient);

    // Replaces the class set by init(), and must come before _load() so that the master starts
    // with this vehicle.
    setOfflineVehicle(12, vehicleClass);
    _load();
    MissionController* const mission = _master->missionController();
    mission->settingsItem()->setCoordinate(home);
    auto* const takeoff = qobject_cast<SimpleMissionItem*>(mission->insertTakeoffItem(home, -1, true));
    QVERIFY(takeoff);
    // insertTakeoffItem() is given no command; the vehicle class decides it, 22 for class 2 and 84
    // for class 20.
    QCOMPARE(takeoff->command(), command);
    // The takeoff sits on the home position, so its leg has no horizontal part. Until the height
    // difference is known to be positive, the multirotor's gradient cannot read 90 degrees.
    QTRY_VERIFY(takeoff->altDifference() > 0);
    QCOMPARE(_text("gradient"), gradient);
}

void tst_PlanToolBarStatistics::placedLaunchShowsItsTime_data()
{
    QTest::addColumn<int>("mavType");

    QTest::newRow("multirotor") << 2;
    QTest::newRow("VTOL") << 20;
}

// A launch placed by a click, with no terrain answer: the plan still shows the time it takes.
void tst_PlanToolBarStatistics::placedLaunchShowsItsTime()
{
    QFETCH(int, mavType);
    setOfflineVehicle(12, mavType);
    _load();
    MissionController* const mission = _master->missionController();
    // The two-argument coordinate leaves the altitude as NaN, whereas the constant home carries an
    // altitude of 0. The launch position therefore has no known height in this test.
    mission->settingsItem()->setCoordinate(QGeoCoordinate(home.latitude(), home.longitude()));
    mission->insertTakeoffItem(home, -1);
    mission->insertSimpleMissionItem(home.atDistanceAndAzimuth(300, 90), -1);
    mission->insertSimpleMissionItem(home.atDistanceAndAzimuth(600, 90), -1);
    // Waits for a statistics pass to deliver a distance, after which the time can be read without
    // waiting.
    QTRY_VERIFY(_text("missionDistance") != QString("0 m"));
    // The pattern accepts times under ten minutes and rejects "-.-", the text that appears if an
    // unknown altitude turns the mission time into NaN.
    QVERIFY2(QRegularExpression("^00:0[0-9]:[0-5][0-9]$").match(_text("time")).hasMatch(), qPrintable(_text("time")));
    QVERIFY(_text("time") != QString("00:00:00"));
}

QTEST_MAIN(tst_PlanToolBarStatistics)
#include "tst_PlanToolBarStatistics.moc"
