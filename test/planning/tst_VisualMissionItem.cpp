// The plan item base: the terrain height under an item (one question 500 ms after a burst of moves,
// none for (0, 0), boats, subs or the fly view, late answers dropped), the change signals of the
// per-leg values and the flight status it takes from the mission.
#include "MissionFlightStatus.h"
#include "PlanItemTestFixture.h"
#include "VisualMissionItem.h"

#include <QtCore/QJsonArray>
#include <QtTest/QtTest>

using namespace PlanItemTest;

namespace {

// The smallest item with a position of its own.
class TestItem : public StubItem<VisualMissionItem>
{
public:
    TestItem(PlanItemContext* context, bool flyView)
        : StubItem<VisualMissionItem>(context, flyView)
    {
    }

    // The timer runs from a move until its question is sent, so a test can tell at once that
    // nothing will be asked, without waiting out the delay.
    bool terrainQueryPending() const { return _updateTerrainTimer.isActive(); }
};

// The height encodes the latitude, so a result shows which place was asked about: 47.3 gives 473.
double heightOf(const QGeoCoordinate& coordinate)
{
    return coordinate.latitude() * 10;
}

} // namespace

// Each test starts with a fresh terrain recorder and a fresh quadrotor context. The recorder
// stands in for the terrain service: it lists the coordinate batches it was asked for and answers
// through heightOf(), fails, or holds its answers back, as the test sets it. Signal spies then
// show what the item announced on the way.
class tst_VisualMissionItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void burstOfMovesAsksOnce();
    void zeroCoordinateAsksNothing();
    void boatsAndSubsNeverAsk_data();
    void boatsAndSubsNeverAsk();
    void flyViewClearsButNeverAsks();
    void failedAnswerLeavesHeightUnknown();
    void lateAnswerIsDropped();
    void answerAfterDeletionIsHarmless();
    void doublesEmitOnRealChangesOnly();
    void flightStatusGimbalYawAndVtolMode();

private:
    TestItem* _item(bool flyView = false) { return new TestItem(_context.get(), flyView); }

    std::unique_ptr<TestPlanContext> _context;
    TerrainRecorder* _terrain = nullptr;
};

void tst_VisualMissionItem::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoVisualMissionItemTest"));
}

void tst_VisualMissionItem::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _terrain = installTerrainRecorder();
    _terrain->heights = &heightOf;
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeQuadrotor);
}

void tst_VisualMissionItem::cleanup()
{
    _context.reset();
}

void tst_VisualMissionItem::burstOfMovesAsksOnce()
{
    TestItem* const item = _item();
    QSignalSpy terrainSpy(item, &VisualMissionItem::terrainAltitudeChanged);
    QElapsedTimer clock;
    clock.start();
    item->setCoordinate(QGeoCoordinate(47.1, 8.5));
    item->setCoordinate(QGeoCoordinate(47.2, 8.5));
    item->setCoordinate(QGeoCoordinate(47.3, 8.5));
    // Each move clears the height and says so at once, even when it was already unknown. Only the
    // question waits for the burst to end.
    QCOMPARE(terrainSpy.count(), 3);
    QVERIFY(qIsNaN(item->terrainAltitude()));
    QTRY_COMPARE(_terrain->batches.count(), 1);
    // The clock started before the first move, so the full delay must have passed by now. Only
    // this lower bound is checked, as a slow machine may take longer.
    QVERIFY(clock.elapsed() >= VisualMissionItem::terrainQueryDelayMs);
    QCOMPARE(_terrain->batches.first(), QList<QGeoCoordinate> { QGeoCoordinate(47.3, 8.5) });
    QTRY_COMPARE(item->terrainAltitude(), 473.0);
    QVERIFY(!item->terrainQueryPending());
    QCOMPARE(_terrain->batches.count(), 1);
}

void tst_VisualMissionItem::zeroCoordinateAsksNothing()
{
    TestItem* const item = _item();
    item->setCoordinate(QGeoCoordinate(47.1, 8.5));
    // The item needs a known height first; otherwise a height that was kept could not be told from
    // one that was cleared.
    QTRY_COMPARE(item->terrainAltitude(), 471.0);
    QSignalSpy terrainSpy(item, &VisualMissionItem::terrainAltitudeChanged);
    item->setCoordinate(QGeoCoordinate(0, 0));
    QVERIFY(!item->terrainQueryPending());
    QCOMPARE(item->terrainAltitude(), 471.0);
    // Moving to (0, 0) is ignored before the clearing step: the old 471 stays, no signal goes out
    // and the batch count remains 1.
    QCOMPARE(terrainSpy.count(), 0);
    QCOMPARE(_terrain->batches.count(), 1);
}

void tst_VisualMissionItem::boatsAndSubsNeverAsk_data()
{
    QTest::addColumn<int>("mavType");
    QTest::newRow("surface boat") << mavTypeSurfaceBoat;
    QTest::newRow("submarine") << mavTypeSubmarine;
}

void tst_VisualMissionItem::boatsAndSubsNeverAsk()
{
    QFETCH(int, mavType);
    // This replaces the context from init(), so the item must be created after it. The new context
    // is built before the old one is destroyed.
    _context = std::make_unique<TestPlanContext>(autopilotArduPilot, mavType);
    TestItem* const item = _item();
    QSignalSpy terrainSpy(item, &VisualMissionItem::terrainAltitudeChanged);
    item->setCoordinate(QGeoCoordinate(47.1, 8.5));
    QVERIFY(!item->terrainQueryPending());
    // No signal at all is expected, unlike in the fly view, where a move still announces an
    // unknown height once.
    QCOMPARE(terrainSpy.count(), 0);
    QVERIFY(qIsNaN(item->terrainAltitude()));
}

void tst_VisualMissionItem::flyViewClearsButNeverAsks()
{
    TestItem* const item = _item(true);
    QSignalSpy terrainSpy(item, &VisualMissionItem::terrainAltitudeChanged);
    item->setCoordinate(QGeoCoordinate(47.1, 8.5));
    QCOMPARE(terrainSpy.count(), 1);
    QVERIFY(qIsNaN(terrainSpy.first().first().toDouble()));
    QVERIFY(!item->terrainQueryPending());
}

void tst_VisualMissionItem::failedAnswerLeavesHeightUnknown()
{
    _terrain->succeed = false;
    TestItem* const item = _item();
    QSignalSpy terrainSpy(item, &VisualMissionItem::terrainAltitudeChanged);
    item->setCoordinate(QGeoCoordinate(47.1, 8.5));
    // The first signal comes from the move clearing the height, the second from the failed answer.
    // Waiting for two ensures that the answer has arrived before the height is checked.
    QTRY_COMPARE(terrainSpy.count(), 2);
    QVERIFY(qIsNaN(item->terrainAltitude()));
}

void tst_VisualMissionItem::lateAnswerIsDropped()
{
    _terrain->holding = true;
    TestItem* const item = _item();
    item->setCoordinate(QGeoCoordinate(47.1, 8.5));
    QTRY_COMPARE(_terrain->batches.count(), 1);
    // Moved while the first answer is on its way: that answer is for the old place.
    item->setCoordinate(QGeoCoordinate(47.2, 8.5));
    // The spy is created after the second move, so the clearing signal of that move is not counted
    // and any signal seen must come from the late answer.
    QSignalSpy terrainSpy(item, &VisualMissionItem::terrainAltitudeChanged);
    // Only the question for 47.1 has been asked so far, so this delivers 471, which must not be
    // taken as the height at 47.2.
    _terrain->answerLast();
    QCOMPARE(terrainSpy.count(), 0);
    QVERIFY(qIsNaN(item->terrainAltitude()));
    QTRY_COMPARE(_terrain->batches.count(), 2);
    _terrain->answerLast();
    // No polling is needed, because answerLast() delivers the answer before it returns.
    QCOMPARE(item->terrainAltitude(), 472.0);
}

void tst_VisualMissionItem::answerAfterDeletionIsHarmless()
{
    _terrain->holding = true;
    QPointer<TestItem> item = _item();
    item->setCoordinate(QGeoCoordinate(47.1, 8.5));
    QTRY_COMPARE(_terrain->batches.count(), 1);
    // The question is still open when the item goes, so the answer below arrives for an object
    // that no longer exists. The test passes if delivering it does not touch the item.
    delete item.data();
    _terrain->answerLast();
    QVERIFY(item.isNull());
}

void tst_VisualMissionItem::doublesEmitOnRealChangesOnly()
{
    TestItem* const item = _item();
    QSignalSpy percentSpy(item, &VisualMissionItem::terrainPercentChanged);
    QSignalSpy distanceSpy(item, &VisualMissionItem::distanceChanged);
    // The value starts as NaN, and NaN never equals itself, so a plain comparison would report a
    // change here. Going from NaN to a number and back does count, which gives two signals in all.
    item->setTerrainPercent(qQNaN());
    QCOMPARE(percentSpy.count(), 0);
    item->setTerrainPercent(0.25);
    item->setTerrainPercent(0.25);
    QCOMPARE(percentSpy.count(), 1);
    item->setTerrainPercent(qQNaN());
    QCOMPARE(percentSpy.count(), 2);
    item->setDistance(0);
    QCOMPARE(distanceSpy.count(), 0);
    item->setDistance(120.5);
    // This differs from 120.5 by only about 1.2e-12, which is rounding noise and must not be
    // announced as a new distance.
    item->setDistance(120.5 * (1 + 1e-14));
    QCOMPARE(distanceSpy.count(), 1);
    QCOMPARE(distanceSpy.first().first().toDouble(), 120.5);
}

void tst_VisualMissionItem::flightStatusGimbalYawAndVtolMode()
{
    TestItem* const item = _item();
    QSignalSpy yawSpy(item, &VisualMissionItem::missionGimbalYawChanged);
    QSignalSpy vtolSpy(item, &VisualMissionItem::previousVTOLModeChanged);
    MissionFlightStatus status;
    // A default status matches what a new item already holds, so passing it on is silent.
    item->setMissionFlightStatus(status);
    QCOMPARE(yawSpy.count(), 0);
    QCOMPARE(vtolSpy.count(), 0);
    status.gimbalYaw = 45;
    status.vtolMode = 1;
    item->setMissionFlightStatus(status);
    // Repeating the same status must add no signals, so both counts stay at 1.
    item->setMissionFlightStatus(status);
    QCOMPARE(yawSpy.count(), 1);
    QCOMPARE(item->missionGimbalYaw(), 45.0);
    QCOMPARE(vtolSpy.count(), 1);
    QCOMPARE(item->previousVTOLMode(), 1);
}

QTEST_MAIN(tst_VisualMissionItem)
#include "tst_VisualMissionItem.moc"
