// Follow-me's rules against vehicles it sees through a scripted source: when the stream runs,
// which vehicles get a report, what the report says, its period and the frozen source.

#include "Fact.h"
#include "FollowMe.h"
#include "FollowMeTestSource.h"
#include "FollowMeVehicleSource.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

namespace {

// Vehicles as follow-me sees them: handles it never dereferences, with a flight mode flag each.
class ScriptedVehicles : public FollowMeVehicleSource
{
    Q_OBJECT

public:
    // One call of sendGCSMotionReport, kept in call order so that a test can check both who was
    // sent a report and what it said.
    struct Report {
        Vehicle* vehicle = nullptr;
        FollowMe::GCSMotionReport report;
        uint8_t capabilities = 0;
    };

    // Each vehicle takes the next of the eight slots in _storage, so one test can add at most
    // eight.
    Vehicle* add(bool following)
    {
        // Addresses of our own storage stand in for vehicles; nobody reads through them.
        Vehicle* const vehicle = reinterpret_cast<Vehicle*>(&_storage[_vehicles.size()]);
        // The vehicle is listed and its flag set before the signal, because a directly connected
        // slot may ask for both during the emit.
        _vehicles.append(vehicle);
        _following[vehicle] = following;
        emit vehicleAdded();
        return vehicle;
    }
    void setFollowing(Vehicle* vehicle, bool following)
    {
        _following[vehicle] = following;
        // The signal does not say which vehicle changed, so a listener has to ask
        // inFollowFlightMode again.
        emit flightModeChanged();
    }

    QList<Vehicle*> vehicles() const override { return _vehicles; }
    // A vehicle that was never added counts as not following.
    bool inFollowFlightMode(Vehicle* vehicle) const override { return _following.value(vehicle); }
    void sendGCSMotionReport(Vehicle* vehicle, const FollowMe::GCSMotionReport& report, uint8_t capabilities) override
    {
        reports.append({ vehicle, report, capabilities });
    }

    QList<Report> reports;

private:
    QList<Vehicle*> _vehicles;
    QHash<Vehicle*, bool> _following;
    alignas(8) char _storage[8][8] = {};
};

} // namespace

// Each test builds its own Rig, sets the mode and forces reports with tick instead of waiting for
// the timer. The timer can only fire while the event loop runs, so the report counts are exact
// wherever a test does not wait.
class tst_FollowMe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void neverStopsTheStreamAtOnce();
    void alwaysSendsToEveryVehicleWhileValid();
    void followModeOnlyFollowsEachVehicle();
    void report_data();
    void report();
    void period_data();
    void period();
    void frozenSourceIsNotRepeated();

private:
    // The slot is looked up by name at run time, so renaming it in FollowMe still compiles and
    // shows up only as a failed check here.
    static void tick(FollowMe& followMe) { QVERIFY(QMetaObject::invokeMethod(&followMe, "_sendGCSMotionReport")); }
};

void tst_FollowMe::initTestCase()
{
    // Qt's standard paths now lead to test locations, away from the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_FollowMe::init()
{
    // The pattern matches every warning that is not empty. It is set before each test because Qt
    // drops it when a test function ends.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

namespace {

// The order of the members matters: followMe is built from the three above it, so it has to be
// constructed last and destroyed first.
struct Rig {
    explicit Rig(int interval = 1000)
        : positions(interval)
        , followTarget(0, QStringLiteral("followTarget"), FactMetaData::valueTypeUint32)
        , followMe(positions.manager, followTarget, vehicles)
    {
    }
    void start(FollowMe::FollowMode mode)
    {
        // The mode is in place before startUp, so follow-me's first decision about the timer
        // already uses it.
        followTarget.setRawValue(uint32_t(mode));
        followMe.startUp();
    }

    GroundPositions positions;
    Fact followTarget;
    ScriptedVehicles vehicles;
    FollowMe followMe;
};

} // namespace

void tst_FollowMe::neverStopsTheStreamAtOnce()
{
    Rig rig;
    Vehicle* const vehicle = rig.vehicles.add(true);
    rig.start(FollowMe::FollowModeOnly);
    QVERIFY(rig.followMe.reportTimerActive());
    rig.followTarget.setRawValue(uint32_t(FollowMe::Never));
    // No event loop runs between the change and this check, so the stop has to happen within
    // setRawValue itself.
    QVERIFY(!rig.followMe.reportTimerActive());
    // No vehicle starts it again while the setting says never.
    rig.vehicles.setFollowing(vehicle, false);
    // Two triggers are tried: a vehicle entering follow mode again, and a new one that follows
    // from the start.
    rig.vehicles.setFollowing(vehicle, true);
    rig.vehicles.add(true);
    QVERIFY(!rig.followMe.reportTimerActive());
    // With a valid position and a forced tick, only the setting is left to hold the report back.
    rig.positions.deliver(GroundFix());
    tick(rig.followMe);
    QVERIFY(rig.vehicles.reports.isEmpty());
}

// Neither vehicle is in follow mode, which shows that Always does not look at the flight mode.
void tst_FollowMe::alwaysSendsToEveryVehicleWhileValid()
{
    Rig rig;
    Vehicle* const a = rig.vehicles.add(false);
    Vehicle* const b = rig.vehicles.add(false);
    rig.start(FollowMe::Always);
    QVERIFY(rig.followMe.reportTimerActive());
    // No position yet: nothing, and the stream keeps running.
    tick(rig.followMe);
    QVERIFY(rig.vehicles.reports.isEmpty());
    QVERIFY(rig.followMe.reportTimerActive());

    rig.positions.deliver(GroundFix());
    tick(rig.followMe);
    // One tick makes one report for each vehicle, in the order the source lists them.
    QCOMPARE(rig.vehicles.reports.size(), 2);
    QCOMPARE(rig.vehicles.reports[0].vehicle, a);
    QCOMPARE(rig.vehicles.reports[1].vehicle, b);
    // The real timer delivers too.
    QTRY_VERIFY_WITH_TIMEOUT(rig.vehicles.reports.size() >= 4, 2000);
}

void tst_FollowMe::followModeOnlyFollowsEachVehicle()
{
    Rig rig(100);
    Vehicle* const a = rig.vehicles.add(false);
    Vehicle* const b = rig.vehicles.add(false);
    rig.start(FollowMe::FollowModeOnly);
    QVERIFY(!rig.followMe.reportTimerActive());
    rig.vehicles.setFollowing(b, true);
    QVERIFY(rig.followMe.reportTimerActive());
    QCOMPARE(rig.followMe.reportInterval(), 100);

    rig.positions.deliver(GroundFix());
    tick(rig.followMe);
    QCOMPARE(rig.vehicles.reports.size(), 1);
    QCOMPARE(rig.vehicles.reports[0].vehicle, b);

    // With b gone nobody follows and the timer stops; a then starts it again, so it depends on
    // whether some vehicle follows, not on which one.
    rig.vehicles.setFollowing(b, false);
    QVERIFY(!rig.followMe.reportTimerActive());
    rig.vehicles.setFollowing(a, true);
    QVERIFY(rig.followMe.reportTimerActive());
}

void tst_FollowMe::report_data()
{
    QTest::addColumn<GroundFix>("fix");
    QTest::addColumn<int>("latitudeE7");
    QTest::addColumn<double>("heading");
    QTest::addColumn<double>("north");
    QTest::addColumn<double>("east");
    QTest::addColumn<double>("down");
    QTest::addColumn<int>("capabilities");

    GroundFix moving;
    moving.direction = 90;
    moving.groundSpeed = 2;
    // North is 2·cos 90° = 0 and east is 2·sin 90° = 2. This row has both speed and direction and
    // expects capabilities of 19; the rows lacking either expect 1.
    QTest::newRow("direction 90 at 2 m/s") << moving << 470000000 << 90.0 << 0.0 << 2.0 << 0.0 << 19;
    GroundFix noDirection;
    noDirection.groundSpeed = 2;
    // A speed without a direction cannot be split into north and east, so both stay 0.
    QTest::newRow("speed without direction") << noDirection << 470000000 << 0.0 << 0.0 << 0.0 << 0.0 << 1;
    GroundFix south;
    south.latitude = -47.123456789;
    // The scaled latitude is -471234567.89; cutting towards zero gives -471234567, where rounding
    // would give -471234568.
    QTest::newRow("southern latitude truncated") << south << -471234567 << 0.0 << 0.0 << 0.0 << 0.0 << 1;
    GroundFix climbing;
    climbing.verticalSpeed = 1.5;
    QTest::newRow("climbing is negative down") << climbing << 470000000 << 0.0 << 0.0 << 0.0 << -1.5 << 1;
}

void tst_FollowMe::report()
{
    QFETCH(GroundFix, fix);
    QFETCH(int, latitudeE7);
    QFETCH(double, heading);
    QFETCH(double, north);
    QFETCH(double, east);
    QFETCH(double, down);
    QFETCH(int, capabilities);
    Rig rig;
    rig.vehicles.add(false);
    rig.start(FollowMe::Always);
    // Set for every row: the horizontal accuracy must appear in the first two deviations and the
    // vertical one in the third.
    fix.horizontalAccuracy = 3;
    fix.verticalAccuracy = 5;
    rig.positions.deliver(fix);
    tick(rig.followMe);
    QCOMPARE(rig.vehicles.reports.size(), 1);
    const FollowMe::GCSMotionReport& report = rig.vehicles.reports[0].report;
    QCOMPARE(report.latitudeE7, latitudeE7);
    QCOMPARE(report.longitudeE7, 80000000);
    QCOMPARE(report.altitudeAmsl, 500.0);
    QCOMPARE(report.headingDeg, heading);
    // The cosine of 90 degrees comes out as a tiny number, not 0, and QCOMPARE's relative
    // tolerance is no help against an expected 0.
    QVERIFY(qAbs(report.velocityX - north) < 1e-9);
    QVERIFY(qAbs(report.velocityY - east) < 1e-9);
    QCOMPARE(report.velocityZ, down);
    QCOMPARE(report.positionStdDev[0], 3.0);
    QCOMPARE(report.positionStdDev[1], 3.0);
    QCOMPARE(report.positionStdDev[2], 5.0);
    QCOMPARE(int(rig.vehicles.reports[0].capabilities), capabilities);
}

void tst_FollowMe::period_data()
{
    QTest::addColumn<int>("sourceInterval");
    QTest::addColumn<int>("period");
    // Both rows fit the smaller of the source's interval and 250 ms: 1000 gives 250, and 100 stays
    // 100.
    QTest::newRow("slow source") << 1000 << 250;
    QTest::newRow("fast source") << 100 << 100;
}

void tst_FollowMe::period()
{
    QFETCH(int, sourceInterval);
    QFETCH(int, period);
    Rig rig(sourceInterval);
    rig.start(FollowMe::Always);
    QCOMPARE(rig.followMe.reportInterval(), period);
}

void tst_FollowMe::frozenSourceIsNotRepeated()
{
    Rig rig(100);
    qint64 now = 10000;
    // The clock captures now by reference, so adding to now ages the position without any real
    // waiting.
    rig.followMe.setClock([&now] { return now; });
    rig.vehicles.add(false);
    rig.start(FollowMe::Always);
    rig.positions.deliver(GroundFix());
    // The limit is inclusive: a position exactly minStaleMsecs old is still sent, and one
    // millisecond more silences it.
    now += FollowMe::minStaleMsecs;
    tick(rig.followMe);
    QCOMPARE(rig.vehicles.reports.size(), 1);
    // Three intervals of 100 ms would be 300 ms: the floor of a second holds.
    now += 1;
    tick(rig.followMe);
    QCOMPARE(rig.vehicles.reports.size(), 1);
    // A new fix ends the silence at the very next tick, without a restart.
    rig.positions.deliver(GroundFix());
    tick(rig.followMe);
    QCOMPARE(rig.vehicles.reports.size(), 2);
}

QTEST_GUILESS_MAIN(tst_FollowMe)
#include "tst_FollowMe.moc"
