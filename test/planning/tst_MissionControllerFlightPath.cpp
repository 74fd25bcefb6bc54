// The mission controller's flight path and statistics: segments and arrows between fly-through
// items, the waypoint path, leg times and holds, return-to-launch ending the flown part, speeds of
// 0, and the compressed recalculations (one rebuild per event-loop pass however many edits). The
// application object is real, since it is what compresses the queued recalculation signals. The
// terrain under the segments comes from the terrain tests' responder on 127.0.0.1; the items' own
// terrain never answers.
#include "AppSettings.h"
#include "FlightPathSegment.h"
#include "KVXApplication.h"
#include "KVXTestApp.h"
#include "MissionControllerTestFixture.h"
#include "MissionSettingsItem.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "TerrainTestFixture.h"

#include <QtCore/QBuffer>
#include <QtTest/QtTest>

using namespace PlanItemTest;

namespace {

const QGeoCoordinate home(47.3977, 8.5456, 0);

} // namespace

class tst_MissionControllerFlightPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void emptyMissionPath();
    void arrowsEverySixthLeg();
    void legAndHoldTime();
    void zeroSpeedLeavesTimeUnknown();
    void nothingAfterReturnToLaunch();
    void oneRebuildPerPass();

private:
    void _make(int mavType);
    // Waypoints east of home, 100 m apart, home set first.
    void _waypoints(int count);
    // Waypoints east of home as a loaded waypoint file: one list for the whole mission, as a large
    // plan arrives.
    void _loadWaypoints(int count, double spacing);
    void _settle();

    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<TerrainTest::TerrainServer> _terrain;
    std::unique_ptr<ControllerContext> _context;
    std::unique_ptr<MissionController> _controller;
};

void tst_MissionControllerFlightPath::initTestCase()
{
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    PlanItemTest::initProcess(QStringLiteral("TalvenkoMissionControllerFlightPathTest"));
    QVERIFY(MapsTest::initMapEngine());
    _terrain = std::make_unique<TerrainTest::TerrainServer>();
}

void tst_MissionControllerFlightPath::cleanupTestCase()
{
    _controller.reset();
    _context.reset();
    _terrain.reset();
}

void tst_MissionControllerFlightPath::init()
{
    // Terrain never answers: its heights would start statistics passes of their own.
    installTerrainRecorder()->holding = true;
    AppSettings* const appSettings = SettingsManager::instance()->appSettings();
    appSettings->offlineEditingHoverSpeed()->setRawValue(5.0);
    appSettings->offlineEditingCruiseSpeed()->setRawValue(15.0);
    _make(mavTypeQuadrotor);
}

void tst_MissionControllerFlightPath::cleanup()
{
    _controller.reset();
    _context.reset();
}

void tst_MissionControllerFlightPath::_make(int mavType)
{
    _controller.reset();
    _context = std::make_unique<ControllerContext>(autopilotPX4, mavType);
    _controller = std::make_unique<MissionController>(_context.get(), false);
    _context->controller = _controller.get();
    _controller->start();
    _settle();
}

void tst_MissionControllerFlightPath::_waypoints(int count)
{
    _controller->settingsItem()->setCoordinate(home);
    for (int i = 1; i <= count; i++) {
        auto* const item = qobject_cast<SimpleMissionItem*>(
            _controller->insertSimpleMissionItem(home.atDistanceAndAzimuth(100.0 * i, 90), -1));
        item->missionItem().setParam1(0); // no hold
    }
    _settle();
}

void tst_MissionControllerFlightPath::_loadWaypoints(int count, double spacing)
{
    QByteArray text("KVX WPL 110\n");
    for (int i = 0; i <= count; i++) {
        const QGeoCoordinate coordinate = home.atDistanceAndAzimuth(spacing * i, 90);
        text += QStringLiteral("%1\t0\t%2\t16\t0\t0\t0\t0\t%3\t%4\t50\t1\n")
                    .arg(i)
                    .arg(i == 0 ? 0 : 3)
                    .arg(coordinate.latitude(), 0, 'f', 7)
                    .arg(coordinate.longitude(), 0, 'f', 7)
                    .toLatin1();
    }
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    QString errorString;
    QVERIFY2(_controller->_loadTextFile(&buffer, errorString), qPrintable(errorString));
    QCOMPARE(_controller->visualItems()->count(), count + 1);
    _settle();
}

void tst_MissionControllerFlightPath::_settle()
{
    // Both recalculations are queued: one pass of the event loop runs them, and the statistics the
    // segment rebuild asks for in the next.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void tst_MissionControllerFlightPath::emptyMissionPath()
{
    const QVariantList path = _controller->waypointPath();
    QCOMPARE(path.count(), 2);
    QCOMPARE(path[0].value<QGeoCoordinate>(), QGeoCoordinate(0, 0));
    QCOMPARE(path[1].value<QGeoCoordinate>(), QGeoCoordinate(0, 0));
    QCOMPARE(_controller->missionDistance(), 0.0);
}

void tst_MissionControllerFlightPath::arrowsEverySixthLeg()
{
    _waypoints(20);
    QCOMPARE(_controller->simpleFlightPathSegments()->count(), 19);
    QStringList arrowEnds;
    for (int i = 0; i < _controller->directionArrows()->count(); i++) {
        auto* const arrow = _controller->directionArrows()->objectAt<FlightPathSegment*>(i);
        for (int index = 1; index < _controller->visualItems()->count(); index++) {
            auto* const item = _controller->visualItems()->objectAt<VisualMissionItem*>(index);
            if (item->coordinate() == arrow->coordinate2()) {
                arrowEnds << QString::number(index);
            }
        }
    }
    QCOMPARE(arrowEnds, QStringList({ "8", "14", "20", "20" }));
    QCOMPARE(_controller->waypointPath().count(), 20);
}

void tst_MissionControllerFlightPath::legAndHoldTime()
{
    _waypoints(2);
    QCOMPARE(qRound(_controller->missionDistance()), 100);
    QCOMPARE(qRound(_controller->missionHoverTime()), 20);
    // The leg's terrain comes from the local responder.
    auto* const leg = _controller->simpleFlightPathSegments()->objectAt<FlightPathSegment*>(0);
    QTRY_VERIFY(!leg->amslTerrainHeights().isEmpty());
    auto* const second = _controller->visualItems()->objectAt<SimpleMissionItem*>(2);
    second->missionItem().setParam1(10); // hold 10 s
    _settle();
    QCOMPARE(qRound(_controller->missionTime()), 30);
    QCOMPARE(qRound(_controller->missionDistance()), 100);
}

void tst_MissionControllerFlightPath::zeroSpeedLeavesTimeUnknown()
{
    SettingsManager::instance()->appSettings()->offlineEditingHoverSpeed()->setRawValue(0.0);
    _make(mavTypeQuadrotor);
    _waypoints(3);
    QCOMPARE(qRound(_controller->missionDistance()), 200);
    QVERIFY(std::isfinite(_controller->missionTime()));
    QCOMPARE(_controller->missionTime(), 0.0);
}

void tst_MissionControllerFlightPath::nothingAfterReturnToLaunch()
{
    _waypoints(2);
    const double before = _controller->missionDistance();
    _controller->insertLandItem(QGeoCoordinate(), -1);
    _settle();
    const double withReturn = _controller->missionDistance();
    QVERIFY(withReturn > before);
    _controller->insertSimpleMissionItem(home.atDistanceAndAzimuth(5000, 0), -1);
    _settle();
    QCOMPARE(_controller->missionDistance(), withReturn);
    QCOMPARE(_controller->waypointPath().count(), 2);
}

void tst_MissionControllerFlightPath::oneRebuildPerPass()
{
    _loadWaypoints(5000, 10);
    auto* const dragged = _controller->visualItems()->objectAt<VisualMissionItem*>(2500);
    // A pass still waiting from the build-up would run ahead of the drag's and be counted with it.
    for (int i = 0; i < 10; i++) {
        QCoreApplication::processEvents();
    }
    const int rebuilds = _controller->segmentRebuildCount();
    const int passes = _controller->flightStatusPassCount();
    for (int i = 0; i < 20; i++) {
        dragged->setCoordinate(dragged->coordinate().atDistanceAndAzimuth(1, 0));
        emit _controller->_recalcFlightPathSegmentsSignal();
    }
    _settle();
    QCOMPARE(_controller->segmentRebuildCount(), rebuilds + 1);
    QCOMPARE(_controller->flightStatusPassCount(), passes + 1);
}

QTEST_APPLESS_MAIN(tst_MissionControllerFlightPath)
#include "tst_MissionControllerFlightPath.moc"
