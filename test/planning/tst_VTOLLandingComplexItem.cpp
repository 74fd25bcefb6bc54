// The VTOL landing pattern: its leg starts at the plan view's transition distance, it ends in a
// NAV_VTOL_LAND (yaw NaN) that the scan alone recognises, it flies level to the landing point and
// descends vertically, and it reads and writes "vtolLandingPattern" version 1.
#include "LandingTestTerrain.h"
#include "MissionControllerTestFixture.h"
#include "MissionItem.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "VTOLLandingComplexItem.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

#include <cmath>

using namespace PlanItemTest;

// Each test gets its own `_context`, built in init() for a PX4 VTOL, while one terrain server
// serves the whole run. Tests take an item from `_placedItem()` or build one directly, then look
// at it from four sides: its facts, the mission items it appends, its flight path segments and its
// JSON. State outside the context, such as the transition distance setting, has to be put back in
// cleanup().
class tst_VTOLLandingComplexItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void startsAtTransitionDistance_data();
    void startsAtTransitionDistance();
    void missionItems();
    void landItemTest_data();
    void landItemTest();
    void segments();
    void saveLoad();
    void loadFailures_data();
    void loadFailures();
    void rawItemsFolded();

private:
    VTOLLandingComplexItem* _placedItem();
    QJsonObject _savedObject(VTOLLandingComplexItem* item);

    std::unique_ptr<TestPlanContext> _context;
    std::unique_ptr<TerrainTest::TerrainServer> _server;
};

void tst_VTOLLandingComplexItem::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoVTOLLandingTest"));
    _server = LandingTestTerrain::start();
    // A failure in initTestCase() makes Qt Test skip every test function, so none of them runs
    // without its terrain server.
    QVERIFY(_server);
}

void tst_VTOLLandingComplexItem::cleanupTestCase()
{
    _server.reset();
}

void tst_VTOLLandingComplexItem::init()
{
    // The pattern matches any warning with text in it, so a single one fails the test. Qt Test
    // forgets such patterns after each test function, which is why this stands in init() and not
    // in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // While holding is set, the recorder keeps its answers back until answerLast() is called,
    // which no test here does.
    installTerrainRecorder()->holding = true;
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeVtolQuadrotor);
}

void tst_VTOLLandingComplexItem::cleanup()
{
    _context.reset();
    Fact* const transition = SettingsManager::instance()->planViewSettings()->vtolTransitionDistance();
    // The setting belongs to a singleton and outlives `_context`. Without this reset the 700 m
    // left by startsAtTransitionDistance() would become the starting distance in saveLoad(), which
    // expects 300.
    transition->setRawValue(transition->rawDefaultValue());
}

VTOLLandingComplexItem* tst_VTOLLandingComplexItem::_placedItem()
{
    auto* const item = new VTOLLandingComplexItem(_context.get(), false);
    // Placing the landing point also places the rest of the pattern: the loiter tangent ends up
    // one landing distance away, 300 m with the default setting.
    item->setLandingCoordinate(QGeoCoordinate(47.0, 8.5, 0));
    return item;
}

QJsonObject tst_VTOLLandingComplexItem::_savedObject(VTOLLandingComplexItem* item)
{
    QJsonArray array;
    item->save(array);
    // QJsonArray::at() gives an undefined value when the index is out of range, so a save() that
    // appended nothing would show up here as an empty object, not as a crash.
    return array.at(0).toObject();
}

void tst_VTOLLandingComplexItem::startsAtTransitionDistance_data()
{
    QTest::addColumn<double>("transitionDistance");
    // Zero is a marker and is never written to the setting. This row leaves the default in place
    // and expects 300.
    QTest::newRow("default setting") << 0.0;
    QTest::newRow("500 m") << 500.0;
}

void tst_VTOLLandingComplexItem::startsAtTransitionDistance()
{
    QFETCH(double, transitionDistance);
    Fact* const transition = SettingsManager::instance()->planViewSettings()->vtolTransitionDistance();
    if (transitionDistance > 0) {
        transition->setRawValue(transitionDistance);
    }
    const double expected = transitionDistance > 0 ? transitionDistance : 300.0;
    auto* const item = new VTOLLandingComplexItem(_context.get(), false);
    QCOMPARE(item->landingDistance()->rawValue().toDouble(), expected);
    QCOMPARE(item->landingDistance()->rawDefaultValue().toDouble(), expected);
    QCOMPARE(item->landingDistance()->rawMin().toDouble(), 100.0);
    // Taking the starting distance from the setting must not count as an edit by the user.
    QVERIFY(!item->dirty());
    QCOMPARE(item->patternName(), QStringLiteral("VTOL Landing"));
    QCOMPARE(item->finalApproachAltitude()->rawValue().toDouble(), 30.0);

    // Each item wears its own metadata: an earlier item keeps its default.
    transition->setRawValue(700.0);
    auto* const later = new VTOLLandingComplexItem(_context.get(), false);
    QCOMPARE(later->landingDistance()->rawValue().toDouble(), 700.0);
    QCOMPARE(item->landingDistance()->rawDefaultValue().toDouble(), expected);

    item->setLandingCoordinate(QGeoCoordinate(47.0, 8.5, 0));
    // The tangent point is worked out on the globe and measured back, so the distance is compared
    // to within a centimetre and not exactly.
    QVERIFY(std::abs(item->landingCoordinate().distanceTo(item->loiterTangentCoordinate()) - expected) < 0.01);
}

void tst_VTOLLandingComplexItem::missionItems()
{
    VTOLLandingComplexItem* const item = _placedItem();
    item->setSequenceNumber(3);
    // With both stop items off and the speed change on, the pattern comes to exactly four items.
    item->stopTakingPhotos()->setRawValue(false);
    item->stopTakingVideo()->setRawValue(false);
    item->useDoChangeSpeed()->setRawValue(true);
    item->finalApproachSpeed()->setRawValue(12.0);
    QList<MissionItem*> items;
    item->appendMissionItems(items, item);
    // QCOMPARE leaves the test function on a mismatch, so the indexing up to items[3] below is
    // reached only with four items in the list.
    QCOMPARE(describe(items).count(), 4);
    QCOMPARE(items[0]->command(), 189);
    QCOMPARE(items[1]->command(), 178);
    QCOMPARE(items[1]->param2(), 12.0);
    QCOMPARE(items[2]->command(), 31);
    const MissionItem& land = *items[3];
    // Numbering starts at 3 and goes up by one per item, so the fourth item has 3 + 3 = 6.
    // lastSequenceNumber() has to agree, or whatever follows the pattern would be numbered
    // wrongly.
    QCOMPARE(land.sequenceNumber(), 6);
    QCOMPARE(land.command(), 85);
    QCOMPARE(land.frame(), 3);
    QCOMPARE(land.param1(), 0.0);
    // The yaw has to be NaN and not 0: isLandItem() refuses a land command with yaw 0, so the
    // pattern would not recognise its own output when read back.
    QVERIFY(std::isnan(land.param4()));
    QCOMPARE(land.param5(), 47.0);
    QCOMPARE(land.param6(), 8.5);
    QCOMPARE(item->lastSequenceNumber(), 6);
}

void tst_VTOLLandingComplexItem::landItemTest_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("frame");
    QTest::addColumn<double>("param4");
    QTest::addColumn<bool>("isLand");
    QTest::newRow("yaw NaN") << 85 << 3 << qQNaN() << true;
    QTest::newRow("absolute") << 85 << 0 << qQNaN() << true;
    // This row and the terrain frame row each change one value of the first row, which shows that
    // either value alone is enough to refuse the item.
    QTest::newRow("yaw 0") << 85 << 3 << 0.0 << false;
    QTest::newRow("terrain frame") << 85 << 10 << qQNaN() << false;
    QTest::newRow("fixed-wing land") << 21 << 3 << 0.0 << false;
}

void tst_VTOLLandingComplexItem::landItemTest()
{
    QFETCH(int, command);
    QFETCH(int, frame);
    QFETCH(double, param4);
    QFETCH(bool, isLand);
    // Only command, frame and param4 vary between rows, so the verdict can depend on nothing else.
    const MissionItem item(1, command, frame, 0, 0, 0, param4, 47, 8, 0, true, false);
    QCOMPARE(VTOLLandingComplexItem::isLandItem(item), isLand);
}

void tst_VTOLLandingComplexItem::segments()
{
    _context->setPlannedHomePosition(QGeoCoordinate(47.0, 8.49, 400));
    VTOLLandingComplexItem* const item = _placedItem();
    item->finalApproachAltitude()->setRawValue(40.0);
    QmlObjectListModel* const segments = item->flightPathSegments();
    // The segments may be brought up to date only once the event loop runs, so the count is
    // polled. The altitude is polled separately because a count of 3 does not yet say that the new
    // 40 m has arrived: home at 400 plus 40 gives 440.
    QTRY_COMPARE(segments->count(), 3);
    QTRY_COMPARE(segments->objectAt<FlightPathSegment*>(0)->coord1AMSLAlt(), 440.0);
    // Four points bound three segments, with segment i running from ends[i] to ends[i + 1]. The
    // landing point appears twice because the last segment is vertical: it stays in place and
    // drops from 440 to the home height of 400.
    const QList<QGeoCoordinate> ends { item->finalApproachCoordinate(), item->loiterTangentCoordinate(),
        item->landingCoordinate(), item->landingCoordinate() };
    const QList<double> altitudes { 440, 440, 440, 400 };
    for (int i = 0; i < 3; i++) {
        auto* const segment = segments->objectAt<FlightPathSegment*>(i);
        QCOMPARE(segment->segmentType(), i < 2 ? FlightPathSegment::SegmentTypeGeneric : FlightPathSegment::SegmentTypeLand);
        QCOMPARE(segment->coordinate1(), ends[i]);
        QCOMPARE(segment->coordinate2(), ends[i + 1]);
        QCOMPARE(segment->coord1AMSLAlt(), altitudes[i]);
        QCOMPARE(segment->coord2AMSLAlt(), altitudes[i + 1]);
    }

    // Without the loiter there is no tangent point, so one leg goes straight from the approach to
    // the landing point. It still arrives at 440, which leaves the whole descent to the second
    // segment.
    item->useLoiterToAlt()->setRawValue(false);
    QTRY_COMPARE(segments->count(), 2);
    QCOMPARE(segments->objectAt<FlightPathSegment*>(0)->coordinate2(), item->landingCoordinate());
    QCOMPARE(segments->objectAt<FlightPathSegment*>(0)->coord2AMSLAlt(), 440.0);
}

void tst_VTOLLandingComplexItem::saveLoad()
{
    VTOLLandingComplexItem* const item = _placedItem();
    item->useDoChangeSpeed()->setRawValue(true);
    item->finalApproachSpeed()->setRawValue(12.0);
    const QJsonObject saved = _savedObject(item);
    QCOMPARE(saved[QStringLiteral("version")].toInt(), 1);
    QCOMPARE(saved[QStringLiteral("complexItemType")].toString(), QStringLiteral("vtolLandingPattern"));
    QVERIFY(!saved.contains(QStringLiteral("valueSetIsDistance")));

    auto* const loaded = new VTOLLandingComplexItem(_context.get(), false);
    QString errorString;
    QVERIFY2(loaded->load(saved, 4, errorString), qPrintable(errorString));
    QVERIFY(loaded->useDoChangeSpeed()->rawValue().toBool());
    QList<MissionItem*> items;
    loaded->appendMissionItems(items, loaded);
    // Checking the generated items as well as the fact shows that the loaded speed really reaches
    // the mission.
    QCOMPARE(items[1]->command(), 178);
    QCOMPARE(items[1]->param2(), 12.0);
    QVERIFY(std::abs(loaded->landingDistance()->rawValue().toDouble() - 300) < 0.01);
    // Saving the loaded item again and comparing whole objects catches any key that load() drops
    // or alters, including those not checked one by one above.
    QCOMPARE(_savedObject(loaded), saved);
}

void tst_VTOLLandingComplexItem::loadFailures_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("version 2") << QStringLiteral("version") << QJsonValue(2)
                               << QStringLiteral("vtolLandingPattern complex item version 2 not supported");
    // A default QJsonValue is null, which loadFailures() takes as an order to remove the key. Any
    // other value replaces the saved one.
    QTest::newRow("older relative keys") << QStringLiteral("altitudesAreRelative") << QJsonValue()
                                         << QStringLiteral("The following required keys are missing: altitudesAreRelative");
    QTest::newRow("no version") << QStringLiteral("version") << QJsonValue()
                                << QStringLiteral("The following required keys are missing: version");
}

void tst_VTOLLandingComplexItem::loadFailures()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, error);
    // Starting from an object the item saved itself means that the one changed key is the only
    // reason for load() to fail.
    QJsonObject object = _savedObject(_placedItem());
    if (value.isNull()) {
        object.remove(key);
    } else {
        object[key] = value;
    }
    // The older pair of keys is put in place of the removed one. load() must still report
    // altitudesAreRelative as missing and not accept the pair as a substitute.
    if (key == QLatin1String("altitudesAreRelative")) {
        object[QStringLiteral("loiterAltitudeRelative")] = true;
        object[QStringLiteral("landAltitudeRelative")] = true;
    }
    auto* const item = new VTOLLandingComplexItem(_context.get(), false);
    QString errorString;
    QVERIFY(!item->load(object, 1, errorString));
    QCOMPARE(errorString, error);
}

void tst_VTOLLandingComplexItem::rawItemsFolded()
{
    const QByteArray text = "KVX WPL 110\n"
                            "0\t1\t0\t16\t0\t0\t0\t0\t47.0\t8.49\t400\t1\n"
                            "1\t0\t3\t84\t0\t0\t0\tnan\t47.01\t8.5\t50\t1\n"
                            "2\t0\t2\t189\t0\t0\t0\t0\t0\t0\t0\t1\n"
                            "3\t0\t3\t31\t1\t75\t0\t1\t47.0\t8.51\t30\t1\n"
                            "4\t0\t3\t85\t0\t0\t0\tnan\t47.0\t8.5\t0\t1\n";
    MissionController controller(_context.get(), false);
    controller.start();
    QString errorString;
    QVERIFY2(loadWaypointText(controller, text, errorString), qPrintable(errorString));
    // Five rows become three visual items: rows 0 and 1 stay single, and rows 2 to 4 fold into the
    // pattern at index 2.
    QCOMPARE(controller.visualItems()->count(), 3);
    auto* const item = controller.visualItems()->objectAt<VTOLLandingComplexItem*>(2);
    QVERIFY(item);
    QVERIFY(item->loiterClockwise()->rawValue().toBool());
    QCOMPARE(item->finalApproachAltitude()->rawValue().toDouble(), 30.0);

    // A yaw of 0 is not what the pattern sends: the items stay as they are.
    QByteArray withYaw = text;
    // The leading 85 limits the replacement to the last row; row 1 also has a NaN yaw, but after
    // command 84.
    withYaw.replace("85\t0\t0\t0\tnan", "85\t0\t0\t0\t0");
    QVERIFY2(loadWaypointText(controller, withYaw, errorString), qPrintable(errorString));
    // The second load replaces the first plan. Had it added to it, the count would be 8 and not 5.
    QCOMPARE(controller.visualItems()->count(), 5);
}

QTEST_GUILESS_MAIN(tst_VTOLLandingComplexItem)
#include "tst_VTOLLandingComplexItem.moc"
