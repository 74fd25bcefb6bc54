// The mission controller's flight path and statistics: segments and arrows between fly-through
// items, the waypoint path, leg times and holds, return-to-launch ending the flown part, speeds of
// 0, and the compressed recalculations (one rebuild per event-loop pass however many edits). The
// application object is real, since it is what compresses the queued recalculation signals. The
// terrain under the segments comes from the terrain tests' responder on 127.0.0.1; the items' own
// terrain never answers.
#include "AppSettings.h"
#include "ComplexMissionItem.h"
#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "FlightPathSegment.h"
#include "KVXApplication.h"
#include "KVXMapPolygon.h"
#include "KVXTestApp.h"
#include "MissionControllerTestFixture.h"
#include "MissionSettingsItem.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "SpeedSection.h"
#include "TerrainTestFixture.h"
#include "TransectStyleComplexItem.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace PlanItemTest;

namespace {

const QGeoCoordinate home(47.3977, 8.5456, 0);
// An autopilot no firmware plugin of the system serves, so the battery plugin below answers it.
constexpr int batteryAutopilot = 8;

// Reports a 5000 mAh battery and 252 A of hover current: with the 30 % reserve one battery lasts
// 210 A·min, 50 s of hover.
class BatteryPlugin : public FirmwarePlugin
{
public:
    void batteryConsumptionData(Vehicle*, int& mAhBattery, double& hoverAmps, double& cruiseAmps) const override
    {
        mAhBattery = 5000;
        hoverAmps = 252;
        cruiseAmps = 100;
    }
};

class BatteryPluginFactory : public FirmwarePluginFactory
{
public:
    FirmwarePlugin* firmwarePluginForAutopilot(int autopilotType, int) override
    {
        return autopilotType == batteryAutopilot ? &plugin : nullptr;
    }
    QList<int> supportedFirmwareClasses() const override { return { batteryAutopilot }; }

    BatteryPlugin plugin;
};

QString number(double value)
{
    return QString::number(value, 'g', 12);
}

QString coordinateText(const QGeoCoordinate& coordinate)
{
    return number(coordinate.latitude()) + QLatin1Char(',') + number(coordinate.longitude());
}

QStringList segmentsText(const QmlObjectListModel& segments)
{
    QStringList text;
    for (int i = 0; i < segments.count(); i++) {
        const auto* const segment = segments.objectAt<FlightPathSegment*>(i);
        text << QStringLiteral("%1 %2 -> %3 %4, %5 m, type %6%7")
                    .arg(coordinateText(segment->coordinate1()), number(segment->coord1AMSLAlt()),
                        coordinateText(segment->coordinate2()), number(segment->coord2AMSLAlt()),
                        number(segment->totalDistance()))
                    .arg(int(segment->segmentType()))
                    .arg(segment->specialVisual() ? QStringLiteral(" special") : QString());
    }
    return text;
}

// Everything a segment rebuild and a statistics pass produce, as text to compare.
QStringList flightPathText(MissionController& controller)
{
    QStringList text;
    text << QStringLiteral("segments") << segmentsText(*controller.simpleFlightPathSegments());
    text << QStringLiteral("arrows") << segmentsText(*controller.directionArrows());
    text << QStringLiteral("path");
    for (const QVariant& point : controller.waypointPath()) {
        text << coordinateText(point.value<QGeoCoordinate>());
    }
    text << QStringLiteral("items");
    QmlObjectListModel* const items = controller.visualItems();
    for (int i = 0; i < items->count(); i++) {
        auto* const item = items->objectAt<VisualMissionItem*>(i);
        text << QStringLiteral("%1: az %2 dist %3 from start %4 alt diff %5 yaw %6 alt %7")
                    .arg(item->sequenceNumber())
                    .arg(number(item->azimuth()), number(item->distance()), number(item->distanceFromStart()),
                        number(item->altDifference()), number(item->missionVehicleYaw()), number(item->altPercent()));
    }
    text << QStringLiteral("statistics: distance %1 time %2 hover %3 m %4 s cruise %5 m %6 s telemetry %7 "
                           "batteries %8 change %9")
                .arg(number(controller.missionDistance()), number(controller.missionTime()),
                    number(controller.missionHoverDistance()), number(controller.missionHoverTime()),
                    number(controller.missionCruiseDistance()), number(controller.missionCruiseTime()),
                    number(controller.missionMaxTelemetry()))
                .arg(controller.batteriesRequired())
                .arg(controller.batteryChangePoint());
    text << QStringLiteral("AMSL %1 to %2")
                .arg(number(controller.minAMSLAltitude()), number(controller.maxAMSLAltitude()));
    return text;
}

// Every figure a statistics pass sets on the items and the controller, to the last bit.
QStringList statisticsText(MissionController& controller)
{
    const auto exact = [](double value) { return QString::number(value, 'g', 17); };
    QStringList text;
    QmlObjectListModel* const items = controller.visualItems();
    for (int i = 0; i < items->count(); i++) {
        auto* const item = items->objectAt<VisualMissionItem*>(i);
        text << QStringLiteral("%1: az %2 dist %3 from start %4 alt diff %5 yaw %6 gimbal %7 vtol %8 alt %9 "
                               "terrain %10 collision %11")
                    .arg(i)
                    .arg(exact(item->azimuth()), exact(item->distance()), exact(item->distanceFromStart()),
                        exact(item->altDifference()), exact(item->missionVehicleYaw()), exact(item->missionGimbalYaw()))
                    .arg(item->previousVTOLMode())
                    .arg(exact(item->altPercent()), exact(item->terrainPercent()))
                    // A pattern's own collision comes from its transects' terrain, not from the pass.
                    .arg(item->isSimpleItem() ? QString::number(item->terrainCollision()) : QStringLiteral("-"));
    }
    const MissionFlightStatus& status = controller.missionFlightStatus();
    text << QStringLiteral("distance %1 time %2 hover %3 m %4 s cruise %5 m %6 s telemetry %7 batteries %8 "
                           "change %9")
                .arg(exact(status.totalDistance), exact(status.totalTime), exact(status.hoverDistance),
                    exact(status.hoverTime), exact(status.cruiseDistance), exact(status.cruiseTime),
                    exact(status.maxTelemetryDistance))
                .arg(status.batteriesRequired)
                .arg(status.batteryChangePoint);
    text << QStringLiteral("yaw %1 gimbal %2 %3 vtol %4 speeds %5 %6 %7 amps %8 %9")
                .arg(exact(status.vehicleYaw), exact(status.gimbalYaw), exact(status.gimbalPitch))
                .arg(status.vtolMode)
                .arg(exact(status.cruiseSpeed), exact(status.hoverSpeed), exact(status.vehicleSpeed),
                    exact(status.hoverAmpsTotal), exact(status.cruiseAmpsTotal));
    text << QStringLiteral("AMSL %1 to %2")
                .arg(exact(controller.minAMSLAltitude()), exact(controller.maxAMSLAltitude()));
    for (const QVariant& point : controller.waypointPath()) {
        const QGeoCoordinate coordinate = point.value<QGeoCoordinate>();
        text << QStringLiteral("path %1,%2").arg(exact(coordinate.latitude()), exact(coordinate.longitude()));
    }
    return text;
}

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
    void newCurrentItemGetsItsSplitSegment();
    void arrowsEverySixthLeg();
    void legAndHoldTime();
    void zeroSpeedLeavesTimeUnknown();
    void nothingAfterReturnToLaunch();
    void oneRebuildPerPass();
    void dragCostsOneStatisticsPass();
    void batteryFigures_data();
    void batteryFigures();
    void editMatchesFullRebuild_data();
    void editMatchesFullRebuild();
    void dragPassMatchesFullPass_data();
    void dragPassMatchesFullPass();
    void moveOfManyItemsMatchesFullPass();
    void carriedClimbMatchesFullPass_data();
    void carriedClimbMatchesFullPass();

private:
    void _make(int mavType, int autopilot = autopilotPX4);
    // Waypoints east of home, 100 m apart, home set first.
    void _waypoints(int count);
    // Waypoints east of home as a loaded waypoint file: one list for the whole mission, as a large
    // plan arrives.
    void _loadWaypoints(int count, double spacing);
    void _settle();
    // A forced pass over the whole plan gives these figures, to the last digit.
    void _expectFullPassGives(const QStringList& figures);
    // Takeoff, waypoints, a speed change, VTOL transitions, a survey, return to launch.
    void _mixedPlan();
    SimpleMissionItem* _appendWaypoint(const QGeoCoordinate& coordinate);

    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<TerrainTest::TerrainServer> _terrain;
    std::unique_ptr<BatteryPluginFactory> _batteryPlugins;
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
    _batteryPlugins = std::make_unique<BatteryPluginFactory>();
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

void tst_MissionControllerFlightPath::_make(int mavType, int autopilot)
{
    _controller.reset();
    _context = std::make_unique<ControllerContext>(autopilot, mavType);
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
    QByteArray text = eastboundWaypointFile(home, count, spacing);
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

// An item inserted as the current one has no leg yet when it becomes current: the split handle's
// segment follows once the path is rebuilt, and is the leg into the new item.
void tst_MissionControllerFlightPath::newCurrentItemGetsItsSplitSegment()
{
    _waypoints(2);
    QSignalSpy changed(_controller.get(), &MissionController::splitSegmentChanged);
    const QGeoCoordinate target = home.atDistanceAndAzimuth(300, 0);
    VisualMissionItem* const added = _controller->insertSimpleMissionItem(target, -1, true);
    QVERIFY(added);
    QVERIFY(added->isCurrentItem());
    VisualMissionItem* const before
        = _controller->visualItems()->objectAt<VisualMissionItem*>(_controller->visualItems()->count() - 2);
    QTRY_VERIFY(_controller->splitSegment() != nullptr);
    FlightPathSegment* const segment = _controller->splitSegment();
    QVERIFY(segment->coordinate1().distanceTo(before->exitCoordinate()) < 0.01);
    QVERIFY(segment->coordinate2().distanceTo(target) < 0.01);
    QVERIFY(!changed.isEmpty());
    // Another rebuild keeps it.
    _settle();
    QCOMPARE(_controller->splitSegment(), segment);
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

// A drag moves one item many times in an event-loop pass: its legs' signals merge with the move's
// own into one statistics pass, and none comes a pass later to ask for another (each pass is a
// frame of the plan view drawn again). The items' terrain heights are asked for only after
// VisualMissionItem::terrainQueryDelayMs, long after these passes.
void tst_MissionControllerFlightPath::dragCostsOneStatisticsPass()
{
    _loadWaypoints(30, 10);
    for (int i = 0; i < 10; i++) {
        QCoreApplication::processEvents();
    }
    auto* const dragged = _controller->visualItems()->objectAt<VisualMissionItem*>(15);
    const int rebuilds = _controller->segmentRebuildCount();
    const int passes = _controller->flightStatusPassCount();
    for (int i = 0; i < 5; i++) {
        dragged->setCoordinate(dragged->coordinate().atDistanceAndAzimuth(3, 45));
    }
    for (int i = 0; i < 4; i++) {
        QCoreApplication::processEvents();
    }
    QCOMPARE(_controller->flightStatusPassCount(), passes + 1);
    QCOMPARE(_controller->segmentRebuildCount(), rebuilds);
}

void tst_MissionControllerFlightPath::batteryFigures_data()
{
    QTest::addColumn<int>("waypoints");
    QTest::addColumn<int>("batteriesRequired");
    QTest::addColumn<int>("batteryChangePoint");
    // 20 s of hover per leg; the leg from home is not flown (no takeoff).
    QTest::newRow("one battery") << 2 << 1 << 0;
    QTest::newRow("second battery from the third leg") << 5 << 2 << 3;
}

void tst_MissionControllerFlightPath::batteryFigures()
{
    QFETCH(int, waypoints);
    QFETCH(int, batteriesRequired);
    QFETCH(int, batteryChangePoint);
    SettingsManager::instance()->appSettings()->batteryPercentRemainingAnnounce()->setRawValue(30);
    _make(mavTypeQuadrotor, batteryAutopilot);
    _waypoints(waypoints);
    QCOMPARE(_controller->missionFlightStatus().mAhBattery, 5000);
    QCOMPARE(_controller->missionFlightStatus().ampMinutesAvailable, 210.0);
    QCOMPARE(_controller->batteriesRequired(), batteriesRequired);
    QCOMPARE(_controller->batteryChangePoint(), batteryChangePoint);
}

void tst_MissionControllerFlightPath::editMatchesFullRebuild_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("index");
    // Rows the segment model may announce: none for a move, the legs around an inserted or
    // removed item for those.
    QTest::addColumn<int>("rowsAnnounced");

    // Items: 0 the settings, 1 the takeoff, 2-5 waypoints, 6 the region of interest, 7-11
    // waypoints, 12 its cancel, 13-28 waypoints.
    QTest::newRow("drag a middle waypoint") << "drag" << 16 << 0;
    QTest::newRow("drag the first waypoint") << "drag" << 2 << 0;
    QTest::newRow("drag the last waypoint") << "drag" << 28 << 0;
    QTest::newRow("drag inside the region of interest") << "drag" << 8 << 0;
    QTest::newRow("drag the region of interest") << "drag" << 6 << 0;
    QTest::newRow("drag, then a segment rebuild") << "drag and rebuild" << 16 << 0;
    QTest::newRow("raise a waypoint") << "altitude" << 15 << 0;
    QTest::newRow("insert a waypoint") << "insert" << 16 << 3;
    QTest::newRow("remove a waypoint") << "remove" << 16 << 3;
}

// A plan edited in place (its segments kept, its statistics recomputed) ends as the same plan read
// afresh into a new controller ends, and the segment list announces only the rows the edit
// touched, never a reset.
void tst_MissionControllerFlightPath::editMatchesFullRebuild()
{
    QFETCH(QString, edit);
    QFETCH(int, index);
    QFETCH(int, rowsAnnounced);

    // Takeoff, then waypoints in a zigzag with holds on some, and a region of interest over a few.
    _controller->settingsItem()->setCoordinate(home);
    _controller->insertTakeoffItem(home, -1);
    for (int i = 1; i <= 25; i++) {
        if (i == 5) {
            _controller->insertROIMissionItem(home.atDistanceAndAzimuth(300, 0), -1);
        }
        if (i == 10) {
            _controller->insertCancelROIMissionItem(-1);
        }
        auto* const item = qobject_cast<SimpleMissionItem*>(
            _controller->insertSimpleMissionItem(home.atDistanceAndAzimuth(80.0 * i, i % 2 ? 80 : 100), -1));
        item->missionItem().setParam1(i % 4 == 0 ? 3 : 0);
    }
    _settle();
    QCOMPARE(_controller->visualItems()->count(), 29);

    QmlObjectListModel* const segments = _controller->simpleFlightPathSegments();
    const QList<QObject*> segmentsBefore = segments->objectList();
    QSignalSpy resets(segments, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(segments, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(segments, &QAbstractItemModel::rowsRemoved);
    const auto rows = [](const QSignalSpy& spy) {
        int count = 0;
        for (const QList<QVariant>& arguments : spy) {
            count += arguments.at(2).toInt() - arguments.at(1).toInt() + 1;
        }
        return count;
    };

    auto* const item = _controller->visualItems()->objectAt<VisualMissionItem*>(index);
    if (edit.startsWith(QLatin1String("drag"))) {
        // A drag: many moves in one event-loop pass.
        for (int step = 1; step <= 5; step++) {
            item->setCoordinate(item->coordinate().atDistanceAndAzimuth(7, 30));
        }
        if (edit == QLatin1String("drag and rebuild")) {
            emit _controller->_recalcFlightPathSegmentsSignal();
        }
    } else if (edit == QLatin1String("altitude")) {
        qobject_cast<SimpleMissionItem*>(item)->altitude()->setRawValue(120.0);
    } else if (edit == QLatin1String("insert")) {
        _controller->insertSimpleMissionItem(item->coordinate().atDistanceAndAzimuth(40, 0), index);
    } else if (edit == QLatin1String("remove")) {
        _controller->removeVisualItem(index);
    }
    _settle();

    QCOMPARE(resets.count(), 0);
    QVERIFY2(rows(inserted) + rows(removed) <= rowsAnnounced,
        qPrintable(QStringLiteral("%1 rows inserted, %2 removed").arg(rows(inserted)).arg(rows(removed))));
    if (rowsAnnounced == 0) {
        // The legs followed the item; each is the one it was.
        QCOMPARE(segments->objectList(), segmentsBefore);
    }

    QJsonObject saved;
    _controller->save(saved);
    ControllerContext freshContext(autopilotPX4, mavTypeQuadrotor);
    MissionController fresh(&freshContext, false);
    freshContext.controller = &fresh;
    fresh.start();
    QString errorString;
    QVERIFY2(fresh.load(saved, errorString), qPrintable(errorString));
    _settle();
    QCOMPARE(fresh.visualItems()->count(), _controller->visualItems()->count());
    const QStringList edited = flightPathText(*_controller);
    const QStringList rebuilt = flightPathText(fresh);
    for (int i = 0; i < qMin(edited.size(), rebuilt.size()); i++) {
        QCOMPARE(edited.at(i), rebuilt.at(i));
    }
    QCOMPARE(edited.size(), rebuilt.size());
}

SimpleMissionItem* tst_MissionControllerFlightPath::_appendWaypoint(const QGeoCoordinate& coordinate)
{
    auto* const item = qobject_cast<SimpleMissionItem*>(_controller->insertSimpleMissionItem(coordinate, -1));
    item->missionItem().setParam1(0); // no hold
    return item;
}

void tst_MissionControllerFlightPath::_mixedPlan()
{
    constexpr int cmdReturnToLaunch = 20;
    constexpr int cmdVtolTransition = 3000;
    constexpr int toMultiRotor = 3;
    constexpr int toFixedWing = 4;
    _controller->settingsItem()->setCoordinate(home);
    // A VTOL's takeoff is placed at its transition point; this plan climbs straight up at home.
    _controller->insertTakeoffItem(home, -1)->setCoordinate(home); // 1
    for (int i = 1; i <= 4; i++) { // 2-5
        _appendWaypoint(home.atDistanceAndAzimuth(120.0 * i, i % 2 ? 80 : 100))
            ->missionItem()
            .setParam1(i == 3 ? 4 : 0);
    }
    // 6: a faster leg from here on.
    SimpleMissionItem* const fast = _appendWaypoint(home.atDistanceAndAzimuth(650, 95));
    auto* const speed = qobject_cast<SpeedSection*>(fast->speedSection());
    speed->setSpecifyFlightSpeed(true);
    speed->flightSpeed()->setRawValue(11.0);
    // 7: into hover, 8-9 waypoints, 10: back to cruise.
    _appendWaypoint(home.atDistanceAndAzimuth(700, 95))->setCommand(cmdVtolTransition);
    _controller->visualItems()->objectAt<SimpleMissionItem*>(7)->missionItem().setParam1(toMultiRotor);
    _appendWaypoint(home.atDistanceAndAzimuth(760, 90));
    _appendWaypoint(home.atDistanceAndAzimuth(820, 85));
    _appendWaypoint(home.atDistanceAndAzimuth(880, 85))->setCommand(cmdVtolTransition);
    _controller->visualItems()->objectAt<SimpleMissionItem*>(10)->missionItem().setParam1(toFixedWing);
    // 11: a survey north of the line, 12-14 waypoints after it, 15: return to launch.
    auto* const survey = qobject_cast<TransectStyleComplexItem*>(_controller->insertComplexMissionItem(
        MissionController::surveyComplexItemName(), home.atDistanceAndAzimuth(900, 30), -1));
    QVERIFY(survey);
    const QGeoCoordinate areaCenter = home.atDistanceAndAzimuth(900, 30);
    for (int corner = 0; corner < 4; corner++) {
        survey->surveyAreaPolygon()->appendVertex(areaCenter.atDistanceAndAzimuth(120, 45 + 90 * corner));
    }
    survey->setWizardMode(false);
    QTRY_VERIFY_WITH_TIMEOUT(survey->complexDistance() > 0, 5000);
    for (int i = 1; i <= 3; i++) {
        _appendWaypoint(home.atDistanceAndAzimuth(500.0 - 100 * i, 60));
    }
    _appendWaypoint(home.atDistanceAndAzimuth(100, 60))->setCommand(cmdReturnToLaunch);
    for (int i = 0; i < 10; i++) {
        QCoreApplication::processEvents();
    }
    QCOMPARE(_controller->visualItems()->count(), 16);
    QVERIFY(qobject_cast<ComplexMissionItem*>(_controller->visualItems()->objectAt<QObject*>(11)));
}

void tst_MissionControllerFlightPath::dragPassMatchesFullPass_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("index");
    // Whether the pass may skip the items ahead: not when the leg from home moves.
    QTest::addColumn<bool>("restarts");
    // Whether it carries the sums over the items after the moved ones, once their course (speeds,
    // flight mode, heading) is the one the last pass found there.
    QTest::addColumn<bool>("carries");

    QTest::newRow("quad: drag the takeoff") << mavTypeQuadrotor << "drag" << 1 << false << false;
    QTest::newRow("quad: drag the first waypoint") << mavTypeQuadrotor << "drag" << 2 << true << true;
    QTest::newRow("quad: drag a waypoint with a hold") << mavTypeQuadrotor << "drag" << 4 << true << true;
    QTest::newRow("quad: drag the speed change") << mavTypeQuadrotor << "drag" << 6 << true << true;
    QTest::newRow("quad: drag the survey") << mavTypeQuadrotor << "drag" << 11 << true << true;
    QTest::newRow("quad: drag the last waypoint") << mavTypeQuadrotor << "drag" << 14 << true << false;
    QTest::newRow("quad: raise a waypoint") << mavTypeQuadrotor << "altitude" << 8 << true << true;
    // The waypoint after the survey moves in the same event-loop pass: nothing between the two is
    // carried.
    QTest::newRow("quad: drag two distant waypoints") << mavTypeQuadrotor << "drag with 12" << 3 << true << true;
    // A drag, then a waypoint inserted ahead (a rebuild, the path's points one further on), then
    // a drag of the same item.
    QTest::newRow("quad: drag after an insertion") << mavTypeQuadrotor << "drag after insertion" << 8 << true << true;
    QTest::newRow("VTOL: drag a hover waypoint") << mavTypeVtolQuadrotor << "drag" << 8 << true << true;
    QTest::newRow("VTOL: drag the waypoint before cruise") << mavTypeVtolQuadrotor << "drag" << 9 << true << true;
    QTest::newRow("VTOL: drag the survey") << mavTypeVtolQuadrotor << "drag" << 11 << true << true;
    QTest::newRow("VTOL: drag the first waypoint") << mavTypeVtolQuadrotor << "drag" << 2 << true << true;
    // More than half a minute more in the air: the second battery is due some items earlier.
    QTest::newRow("VTOL: lengthen a hold") << mavTypeVtolQuadrotor << "hold" << 4 << true << true;
    QTest::newRow("fixed wing: drag the speed change") << mavTypeFixedWing << "drag" << 6 << true << true;
    QTest::newRow("fixed wing: drag the survey") << mavTypeFixedWing << "drag" << 11 << true << true;
    QTest::newRow("fixed wing: drag home") << mavTypeFixedWing << "drag" << 0 << false << false;
}

// A pass after a move starts at the fly-through item ahead of the moved one, from the state the
// previous pass had there; every figure ends as a pass over the whole plan sets it.
void tst_MissionControllerFlightPath::dragPassMatchesFullPass()
{
    QFETCH(int, mavType);
    QFETCH(QString, edit);
    QFETCH(int, index);
    QFETCH(bool, restarts);
    QFETCH(bool, carries);
    SettingsManager::instance()->appSettings()->batteryPercentRemainingAnnounce()->setRawValue(30);
    _make(mavType, batteryAutopilot);
    _mixedPlan();
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(_controller->flightStatusPassStart(), 0);
    if (edit == QLatin1String("drag after insertion")) {
        auto* const earlier = _controller->visualItems()->objectAt<VisualMissionItem*>(index);
        earlier->setCoordinate(earlier->coordinate().atDistanceAndAzimuth(35, 20.0));
        _settle();
        _controller->insertSimpleMissionItem(home.atDistanceAndAzimuth(60, 80), 2);
        for (int i = 0; i < 10; i++) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(_controller->flightStatusPassStart(), 0);
        index++;
    }

    auto* const item = _controller->visualItems()->objectAt<VisualMissionItem*>(index);
    const int passes = _controller->flightStatusPassCount();
    const int changePoint = _controller->batteryChangePoint();
    int lastMoved = index;
    if (auto* const pattern = qobject_cast<TransectStyleComplexItem*>(item)) {
        // A pattern is dragged by its area; its transects follow.
        KVXMapPolygon* const area = pattern->surveyAreaPolygon();
        for (int step = 1; step <= 3; step++) {
            area->setCenter(area->center().atDistanceAndAzimuth(35, 20.0 * step));
        }
    } else if (edit.startsWith(QLatin1String("drag"))) {
        QList<VisualMissionItem*> moved { item };
        if (edit == QLatin1String("drag with 12")) {
            lastMoved = 12;
            moved << _controller->visualItems()->objectAt<VisualMissionItem*>(lastMoved);
        }
        for (int step = 1; step <= 3; step++) {
            for (VisualMissionItem* const movedItem : std::as_const(moved)) {
                movedItem->setCoordinate(movedItem->coordinate().atDistanceAndAzimuth(35, 20.0 * step));
            }
        }
    } else if (edit == QLatin1String("hold")) {
        qobject_cast<SimpleMissionItem*>(item)->missionItem().setParam1(38.0);
    } else {
        qobject_cast<SimpleMissionItem*>(item)->altitude()->setRawValue(140.0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(_controller->flightStatusPassCount() > passes, 5000);
    for (int i = 0; i < 10; i++) {
        QCoreApplication::processEvents();
    }
    if (restarts) {
        QVERIFY2(_controller->flightStatusPassStart() > 0 && _controller->flightStatusPassStart() < index,
            qPrintable(QString::number(_controller->flightStatusPassStart())));
    } else {
        QCOMPARE(_controller->flightStatusPassStart(), 0);
    }
    const int count = _controller->visualItems()->count();
    if (carries) {
        QVERIFY2(_controller->flightStatusPassEnd() > lastMoved && _controller->flightStatusPassEnd() < count,
            qPrintable(QString::number(_controller->flightStatusPassEnd())));
    } else {
        QCOMPARE(_controller->flightStatusPassEnd(), count);
    }
    if (edit == QLatin1String("hold")) {
        // The change point is the item before the leg that needs the second battery (the items
        // ahead of the survey are numbered as placed): that leg is one of the carried.
        const int changeLeg = _controller->batteryChangePoint() + 1;
        QVERIFY2(changeLeg >= _controller->flightStatusPassEnd() && changeLeg <= changePoint,
            qPrintable(QStringLiteral("%1 -> %2, carried from %3")
                           .arg(changePoint)
                           .arg(_controller->batteryChangePoint())
                           .arg(_controller->flightStatusPassEnd())));
    }
    const QStringList afterMove = statisticsText(*_controller);

    // A request from anything but a move goes over the whole plan.
    _expectFullPassGives(afterMove);
}

// Many items moved in one event-loop pass are found by one walk of the list; the pass restarts
// ahead of the first and carries the sums only after the last. The waypoints keep a heading of
// their own, so the course between two moved items is the last pass's already.
void tst_MissionControllerFlightPath::moveOfManyItemsMatchesFullPass()
{
    _loadWaypoints(60, 50);
    if (QTest::currentTestFailed()) {
        return;
    }
    QmlObjectListModel* const items = _controller->visualItems();
    for (int i = 1; i < items->count(); i++) {
        items->objectAt<SimpleMissionItem*>(i)->missionItem().setParam4(30);
    }
    // A pass still waiting from the edits would run ahead of the move's, over the whole plan.
    for (int i = 0; i < 10; i++) {
        QCoreApplication::processEvents();
    }
    const int passes = _controller->flightStatusPassCount();
    constexpr int firstMoved = 10;
    constexpr int lastMoved = 48;
    for (int i = firstMoved; i <= lastMoved; i += 2) {
        auto* const item = items->objectAt<VisualMissionItem*>(i);
        item->setCoordinate(item->coordinate().atDistanceAndAzimuth(40, 0));
    }
    QTRY_VERIFY_WITH_TIMEOUT(_controller->flightStatusPassCount() > passes, 5000);
    for (int i = 0; i < 10; i++) {
        QCoreApplication::processEvents();
    }
    QVERIFY2(_controller->flightStatusPassStart() > 0 && _controller->flightStatusPassStart() < firstMoved,
        qPrintable(QString::number(_controller->flightStatusPassStart())));
    QVERIFY2(_controller->flightStatusPassEnd() > lastMoved && _controller->flightStatusPassEnd() < items->count(),
        qPrintable(QString::number(_controller->flightStatusPassEnd())));
    const QStringList afterMove = statisticsText(*_controller);

    _expectFullPassGives(afterMove);
}

void tst_MissionControllerFlightPath::carriedClimbMatchesFullPass_data()
{
    QTest::addColumn<int>("mavType");

    QTest::newRow("quad") << mavTypeQuadrotor;
    QTest::newRow("VTOL") << mavTypeVtolQuadrotor;
}

// A takeoff whose height is not known yet (terrain frame, no answer) climbs for no time: the pass
// that carries the sums past it after the region of interest ahead of it is dragged, and a pass over
// the whole plan, give the same finite totals.
void tst_MissionControllerFlightPath::carriedClimbMatchesFullPass()
{
    QFETCH(int, mavType);
    _make(mavType, batteryAutopilot);
    _controller->settingsItem()->setCoordinate(home);
    // A region of interest is no place flown to: the takeoff after it is still the first.
    _controller->insertROIMissionItem(home.atDistanceAndAzimuth(300, 0), -1); // 1
    auto* const takeoff = qobject_cast<SimpleMissionItem*>(_controller->insertTakeoffItem(home, -1)); // 2
    QVERIFY(takeoff);
    takeoff->setAltitudeMode(int(PlanAltitudeMode::TerrainFrame));
    for (int i = 1; i <= 4; i++) { // 3-6
        _appendWaypoint(home.atDistanceAndAzimuth(120.0 * i, i % 2 ? 80 : 100));
    }
    for (int i = 0; i < 10; i++) {
        QCoreApplication::processEvents();
    }
    QVERIFY(std::isnan(takeoff->amslExitAlt()));

    const int passes = _controller->flightStatusPassCount();
    auto* const roi = _controller->visualItems()->objectAt<VisualMissionItem*>(1);
    roi->setCoordinate(roi->coordinate().atDistanceAndAzimuth(35, 20.0));
    QTRY_VERIFY_WITH_TIMEOUT(_controller->flightStatusPassCount() > passes, 5000);
    for (int i = 0; i < 10; i++) {
        QCoreApplication::processEvents();
    }
    QVERIFY2(_controller->flightStatusPassEnd() <= 2, qPrintable(QString::number(_controller->flightStatusPassEnd())));
    const MissionFlightStatus& status = _controller->missionFlightStatus();
    QVERIFY(std::isfinite(status.totalTime) && status.totalTime > 0);
    QVERIFY(status.batteriesRequired >= 1);
    _expectFullPassGives(statisticsText(*_controller));
}

void tst_MissionControllerFlightPath::_expectFullPassGives(const QStringList& figures)
{
    emit _controller->_recalcMissionFlightStatusSignal();
    _settle();
    QCOMPARE(_controller->flightStatusPassStart(), 0);
    const QStringList full = statisticsText(*_controller);
    for (int i = 0; i < qMin(figures.size(), full.size()); i++) {
        QCOMPARE(figures.at(i), full.at(i));
    }
    QCOMPARE(figures.size(), full.size());
}

QTEST_APPLESS_MAIN(tst_MissionControllerFlightPath)
#include "tst_MissionControllerFlightPath.moc"
