// The mission controller over an offline vehicle: numbering and child items, the insertion rules at
// the plan view's current item, inserting and removing items, and the mission files (plan object,
// ".mission" v1/v2, "KVX WPL" 110/120) with their refusals, which leave the shown mission alone.
#include "AppSettings.h"
#include "ComplexMissionItem.h"
#include "FixedWingLandingComplexItem.h"
#include "MissionControllerTestFixture.h"
#include "MissionItem.h"
#include "MissionSettingsItem.h"
#include "PlanItemTestFixture.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "VTOLLandingComplexItem.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

#include <cmath>

using namespace PlanItemTest;

namespace {

// A pattern that expands to a fixed number of mission items.
class SpanPattern : public StubItem<ComplexMissionItem>
{
public:
    // span is the number of mission items the pattern stands for. It must be at least 1, or the
    // last sequence number would lie before the first.
    SpanPattern(PlanItemContext* context, int span)
        : StubItem<ComplexMissionItem>(context, false)
        , _span(span)
    {
    }

    int sequenceNumber() const override { return _sequenceNumber; }
    void setSequenceNumber(int sequenceNumber) override { _sequenceNumber = sequenceNumber; }
    // Inclusive: a pattern of 39 items that starts at 2 ends at 2 + 39 - 1 = 40, so the next item
    // gets 41.
    int lastSequenceNumber() const override { return _sequenceNumber + _span - 1; }
    QString patternName() const override { return QStringLiteral("Span"); }
    // The altitude and distance answers are constants, as only the sequence numbers matter to the
    // numbering test.
    double minAMSLAltitude() const override { return 0; }
    double maxAMSLAltitude() const override { return 0; }
    double complexDistance() const override { return 0; }
    bool load(const QJsonObject&, int, QString&) override { return true; }
    double greatestDistanceTo(const QGeoCoordinate&) const override { return 0; }

private:
    const int _span;
    int _sequenceNumber = 0;
};

// Reference point for the missions drawn in these tests; other positions are given as a distance
// and direction from it.
const QGeoCoordinate here(47.3977, 8.5456, 0);

// Builds one tab-separated line of twelve fields: index, current flag, frame, command, four
// parameters, latitude, longitude, altitude and auto-continue. Only the first parameter can be
// chosen; the other three are 0.
QByteArray waypointLine(int index, int command, double param1, double lat, double lon, double alt)
{
    return QStringLiteral("%1\t0\t3\t%2\t%3\t0\t0\t0\t%4\t%5\t%6\t1\n")
        .arg(index)
        .arg(command)
        .arg(param1)
        .arg(lat, 0, 'f', 7)
        .arg(lon, 0, 'f', 7)
        .arg(alt)
        .toLatin1();
}

// Describes the mission as "sequence number:command" for each item. Anything that is not a simple
// item gets -1, so a mission starts with "0:-1" for the settings item.
QStringList commands(const MissionController& controller)
{
    QStringList described;
    for (int i = 0; i < controller.visualItems()->count(); i++) {
        auto* const item = controller.visualItems()->objectAt<VisualMissionItem*>(i);
        const auto* const simpleItem = qobject_cast<SimpleMissionItem*>(item);
        described << QStringLiteral("%1:%2").arg(item->sequenceNumber()).arg(simpleItem ? simpleItem->command() : -1);
    }
    return described;
}

} // namespace

// init() builds a controller over an offline PX4 quadrotor for every test and data row, and
// cleanup() takes it down. Tests that need another vehicle call _make again. Missions are drawn
// through the insert calls or read from text and JSON in memory, then checked mostly through
// commands(), the plan view's current item and the dirty flag.
class tst_MissionController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startHoldsOnlySettings();
    void numberingWithPattern();
    void childItems();
    void complexMissionItemNames_data();
    void complexMissionItemNames();
    void onlyTakeoffOnEmptyMission_data();
    void onlyTakeoffOnEmptyMission();
    void takeoffOnlyBeforeFirstWaypoint();
    void flyThroughEndsAtLand();
    void landingPatternEndsFlyThrough_data();
    void landingPatternEndsFlyThrough();
    void roiStaysActiveUntilCancel();
    void firstWaypointPlacesHome();
    void takeoffFirstThenWaypointsIsComplete();
    void insertAtIndexCopiesAltitude();
    void landAndRoiCommands_data();
    void landAndRoiCommands();
    void removeVisualItem();
    void removeBadIndex_data();
    void removeBadIndex();
    void removeAll();
    void waypointFileJumps_data();
    void waypointFileJumps();
    void loadFoldsSections();
    void waypointFileRefused_data();
    void waypointFileRefused();
    void missionFileV2();
    void missionFileRefused_data();
    void missionFileRefused();
    void missionFileV1();
    void missionFileV1LeftoverSurveys();
    void failedReadKeepsSettings();
    void unknownPatternSkipped();
    void wholeNumberParametersRefused_data();
    void wholeNumberParametersRefused();
    void roundTrip();

private:
    // Replaces both context and controller, so pointers to items of the earlier controller must
    // not be kept across this call.
    void _make(int autopilot, int mavType);
    bool _loadText(const QByteArray& text, QString& errorString);
    bool _loadMission(const QJsonObject& json, QString& errorString);
    void _threeWaypoints();

    // Declared before the controller, so it is destroyed after it; the controller works with a
    // pointer to this context.
    std::unique_ptr<ControllerContext> _context;
    std::unique_ptr<MissionController> _controller;
};

void tst_MissionController::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoMissionControllerTest"));
}

void tst_MissionController::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    installTerrainRecorder();
    // The setting is shared by the whole process and onlyTakeoffOnEmptyMission turns it on, so it
    // is put back before a controller is built.
    SettingsManager::instance()->planViewSettings()->takeoffItemNotRequired()->setRawValue(false);
    _make(autopilotPX4, mavTypeQuadrotor);
}

void tst_MissionController::cleanup()
{
    // The controller goes first because it was built on the context.
    _controller.reset();
    _context.reset();
}

void tst_MissionController::_make(int autopilot, int mavType)
{
    // Without this, assigning the new context would destroy the old one while the old controller
    // still points to it.
    _controller.reset();
    _context = std::make_unique<ControllerContext>(autopilot, mavType);
    _controller = std::make_unique<MissionController>(_context.get(), false);
    // The two refer to each other: the controller takes the context in its constructor, and the
    // context learns of the controller here, before start() runs.
    _context->controller = _controller.get();
    _controller->start();
}

bool tst_MissionController::_loadText(const QByteArray& text, QString& errorString)
{
    return loadWaypointText(*_controller, text, errorString);
}

bool tst_MissionController::_loadMission(const QJsonObject& json, QString& errorString)
{
    QBuffer buffer;
    // The data has to be set before the buffer is opened, since QBuffer ignores setData() on an
    // open buffer.
    buffer.setData(QJsonDocument(json).toJson());
    buffer.open(QIODevice::ReadOnly);
    return _controller->_loadMissionFile(&buffer, errorString);
}

// Appends waypoints 100, 200 and 300 m east of here. On an empty mission they become numbers 1 to
// 3, after the settings item at 0.
void tst_MissionController::_threeWaypoints()
{
    for (int i = 0; i < 3; i++) {
        _controller->insertSimpleMissionItem(here.atDistanceAndAzimuth(100.0 * (i + 1), 90), -1);
    }
}

void tst_MissionController::startHoldsOnlySettings()
{
    // The settings item sits at index 0 of an empty mission too, and containsItems() does not
    // count it. An index in visualItems() therefore starts at 1 for real items.
    QCOMPARE(_controller->visualItems()->count(), 1);
    QVERIFY(_controller->settingsItem());
    QVERIFY(!_controller->containsItems());
    QVERIFY(!_controller->dirty());
    QCOMPARE(_controller->currentPlanViewSeqNum(), 0);
    QCOMPARE(_controller->currentPlanViewItem(), _controller->settingsItem());
    QVERIFY(_controller->settingsItem()->isCurrentItem());
}

void tst_MissionController::numberingWithPattern()
{
    _controller->insertSimpleMissionItem(here, -1);
    auto* const pattern = new SpanPattern(_context.get(), 39);
    // Put straight into the model, which bypasses the controller's own insert calls. The next
    // insertion then has to number the whole list anew.
    _controller->visualItems()->insert(2, pattern);
    _controller->insertSimpleMissionItem(here.atDistanceAndAzimuth(500, 0), -1);
    // The pattern takes 2 to 40, so the waypoint behind it is 41 although its index in the list is
    // 3.
    QCOMPARE(commands(*_controller), QStringList({ "0:-1", "1:16", "2:-1", "41:16" }));
}

void tst_MissionController::childItems()
{
    _controller->insertSimpleMissionItem(here, -1);
    // Cancelling a region of interest has no position of its own, so the item hangs below the
    // waypoint before it.
    auto* const roiCancel = _controller->insertCancelROIMissionItem(-1);
    auto* const first = _controller->visualItems()->objectAt<VisualMissionItem*>(1);
    QCOMPARE(roiCancel->parentItem(), first);
    QCOMPARE(first->childItems()->count(), 1);

    // Index 2 is where the cancel item stood, so the new waypoint lands between it and its parent.
    // The children must be assigned again, which moves the cancel item to the nearer waypoint.
    auto* const between = _controller->insertSimpleMissionItem(here.atDistanceAndAzimuth(100, 0), 2);
    QCOMPARE(roiCancel->parentItem(), between);
    QCOMPARE(first->childItems()->count(), 0);
}

void tst_MissionController::complexMissionItemNames_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QStringList>("names");
    // Structure Scan is missing for a fixed wing but offered to a VTOL vehicle.
    QTest::newRow("fixed wing") << mavTypeFixedWing << QStringList({ "Survey", "Corridor Scan" });
    QTest::newRow("multirotor") << mavTypeQuadrotor << QStringList({ "Survey", "Corridor Scan", "Structure Scan" });
    QTest::newRow("vtol") << mavTypeVtolQuadrotor << QStringList({ "Survey", "Corridor Scan", "Structure Scan" });
}

void tst_MissionController::complexMissionItemNames()
{
    QFETCH(int, mavType);
    QFETCH(QStringList, names);
    // The vehicle type is fixed when the context is built, so a new type needs a new controller.
    _make(autopilotPX4, mavType);
    QCOMPARE(_controller->complexMissionItemNames(), names);
}

void tst_MissionController::onlyTakeoffOnEmptyMission_data()
{
    QTest::addColumn<bool>("takeoffItemNotRequired");
    QTest::newRow("takeoff required") << false;
    QTest::newRow("takeoff not required") << true;
}

void tst_MissionController::onlyTakeoffOnEmptyMission()
{
    QFETCH(bool, takeoffItemNotRequired);
    // Created before the setting is changed, so that the signal caused by the change is counted.
    QSignalSpy landSpy(_controller.get(), &MissionController::isInsertLandValidChanged);
    // The setting's change re-runs the rules at once.
    SettingsManager::instance()->planViewSettings()->takeoffItemNotRequired()->setRawValue(takeoffItemNotRequired);
    // init() has already set the value to false, so only the row with true changes anything, and
    // only there is a signal expected.
    if (takeoffItemNotRequired) {
        QCOMPARE(landSpy.count(), 1);
    }
    // Takeoff may be inserted in both rows. While it is required, it is the only thing that may;
    // once it is not, landing and fly-through commands are allowed on the empty mission as well.
    QCOMPARE(_controller->onlyInsertTakeoffValid(), !takeoffItemNotRequired);
    QVERIFY(_controller->isInsertTakeoffValid());
    QCOMPARE(_controller->isInsertLandValid(), takeoffItemNotRequired);
    QCOMPARE(_controller->flyThroughCommandsAllowed(), takeoffItemNotRequired);
}

void tst_MissionController::takeoffOnlyBeforeFirstWaypoint()
{
    _threeWaypoints();
    // The insertion rules are judged at the current item. At the settings item a new item would
    // come before the first waypoint, so a takeoff still fits.
    _controller->setCurrentPlanViewSeqNum(0, true);
    QVERIFY(_controller->isInsertTakeoffValid());
    _controller->setCurrentPlanViewSeqNum(2, true);
    QVERIFY(!_controller->isInsertTakeoffValid());
    QVERIFY(!_controller->isInsertLandValid()); // a waypoint follows
    // Number 3 is the last waypoint; nothing is flown after it, so a landing may follow.
    _controller->setCurrentPlanViewSeqNum(3, true);
    QVERIFY(_controller->isInsertLandValid());

    // Inserted at index 1, the takeoff pushes the waypoints to 2 to 4. The position after the
    // settings item now lies before the takeoff.
    auto* const takeoff = _controller->insertTakeoffItem(QGeoCoordinate(), 1);
    QCOMPARE(_controller->takeoffMissionItem(), takeoff);
    _controller->setCurrentPlanViewSeqNum(0, true);
    QVERIFY(!_controller->isInsertTakeoffValid()); // one takeoff only
    QVERIFY(!_controller->isInsertLandValid()); // before the takeoff
    QVERIFY(!_controller->flyThroughCommandsAllowed());
}

void tst_MissionController::flyThroughEndsAtLand()
{
    _threeWaypoints();
    // Appended behind the three waypoints, the landing gets number 4.
    _controller->insertLandItem(here, -1);
    _controller->setCurrentPlanViewSeqNum(2, true);
    QVERIFY(_controller->flyThroughCommandsAllowed());
    // At waypoint 2 flying may go on, but waypoint 3 still follows, so a landing does not fit
    // there.
    QVERIFY(!_controller->isInsertLandValid());
    _controller->setCurrentPlanViewSeqNum(4, true);
    QVERIFY(!_controller->flyThroughCommandsAllowed());
}

void tst_MissionController::landingPatternEndsFlyThrough_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("endsFlight");

    QTest::newRow("fixed-wing landing: nothing flown after it")
        << mavTypeFixedWing << FixedWingLandingComplexItem::name << true;
    QTest::newRow("VTOL landing: flying may go on") << mavTypeVtolQuadrotor << VTOLLandingComplexItem::name << false;
}

void tst_MissionController::landingPatternEndsFlyThrough()
{
    QFETCH(int, mavType);
    QFETCH(QString, pattern);
    QFETCH(bool, endsFlight);

    _make(autopilotPX4, mavType);
    _threeWaypoints();
    // Patterns are created by name. The landing is appended behind waypoint 3, and its number is
    // read back from the item below.
    VisualMissionItem* const landing
        = _controller->insertComplexMissionItem(pattern, here.atDistanceAndAzimuth(900, 90), -1);
    QVERIFY(landing);
    // At the landing and at the waypoint before it.
    _controller->setCurrentPlanViewSeqNum(landing->sequenceNumber(), true);
    // Right at the landing the two kinds differ: after a fixed-wing landing neither a waypoint nor
    // another landing may follow, while after a VTOL landing both may.
    QCOMPARE(_controller->flyThroughCommandsAllowed(), !endsFlight);
    QCOMPARE(_controller->isInsertLandValid(), !endsFlight);
    _controller->setCurrentPlanViewSeqNum(3, true);
    QVERIFY(_controller->flyThroughCommandsAllowed());
    QCOMPARE(_controller->isInsertLandValid(), false); // not before the last flown item
}

void tst_MissionController::roiStaysActiveUntilCancel()
{
    _make(autopilotArduPilot, mavTypeQuadrotor);
    _controller->insertSimpleMissionItem(here, -1);
    _controller->insertROIMissionItem(here.atDistanceAndAzimuth(50, 0), -1); // 201 with param1 3
    _controller->insertSimpleMissionItem(here.atDistanceAndAzimuth(100, 0), -1);
    _controller->insertCancelROIMissionItem(-1);
    _controller->insertSimpleMissionItem(here.atDistanceAndAzimuth(200, 0), -1);

    // One pair per sequence number: whether a region of interest is active there, and whether it
    // begins there. It begins at 2, still holds at waypoint 3 and ends at the cancel item, 4.
    const QList<QPair<bool, bool>> expected = { { false, false }, { false, false }, { true, true }, { true, false },
        { false, false }, { false, false } };
    for (int seq = 0; seq < expected.count(); seq++) {
        // The second argument forces the rules to be worked out again even when the number does
        // not change.
        _controller->setCurrentPlanViewSeqNum(seq, true);
        QCOMPARE(qMakePair(_controller->isROIActive(), _controller->isROIBeginCurrentItem()), expected[seq]);
    }
    QSignalSpy seqSpy(_controller.get(), &MissionController::currentPlanViewSeqNumChanged);
    // 5 is already current after the loop, so without forcing the call must do nothing and send no
    // signal.
    _controller->setCurrentPlanViewSeqNum(5, false);
    QCOMPARE(seqSpy.count(), 0);
}

void tst_MissionController::firstWaypointPlacesHome()
{
    QSignalSpy homeSpy(_controller.get(), &MissionController::plannedHomePositionChanged);
    _controller->insertSimpleMissionItem(here, -1, true);
    const QGeoCoordinate home = _controller->plannedHomePosition();
    QVERIFY(home.isValid());
    // The planned home is put 30 m due north of the first waypoint, not on it.
    QCOMPARE(qRound(here.distanceTo(home)), 30);
    // A direction just west of north, such as 359.9 degrees, rounds to 360; the remainder turns
    // that into 0.
    QCOMPARE(qRound(here.azimuthTo(home)) % 360, 0);
    QCOMPARE(home.altitude(), 0.0);
    QVERIFY(homeSpy.count() > 0);
    QCOMPARE(_controller->currentPlanViewSeqNum(), 1);
    QVERIFY(_controller->dirty());

    _controller->insertSimpleMissionItem(here.atDistanceAndAzimuth(1000, 90), -1);
    // Only the first waypoint places home; later ones leave it where it is.
    QCOMPARE(_controller->plannedHomePosition(), home);
}

void tst_MissionController::takeoffFirstThenWaypointsIsComplete()
{
    // As the plan view draws it on an empty plan: the takeoff from the tool strip, then clicks.
    VisualMissionItem* const takeoff = _controller->insertTakeoffItem(QGeoCoordinate(), -1, true);
    // Without a valid coordinate the takeoff is unfinished, and it stays so until there is a home
    // position to launch from.
    QVERIFY(takeoff->wizardMode());
    QVERIFY(!_controller->plannedHomePosition().isValid());
    QVERIFY(_controller->flyThroughCommandsAllowed()); // waypoints may follow the takeoff
    // The first of these waypoints places home, and the takeoff then takes over its latitude and
    // longitude and leaves wizard mode.
    _threeWaypoints();
    QVERIFY(_controller->plannedHomePosition().isValid());
    QVERIFY(!takeoff->wizardMode());
    QCOMPARE(takeoff->coordinate().latitude(), _controller->plannedHomePosition().latitude());
    QCOMPARE(takeoff->coordinate().longitude(), _controller->plannedHomePosition().longitude());
    // Starts at 1 to skip the settings item.
    for (int i = 1; i < _controller->visualItems()->count(); i++) {
        auto* const item = _controller->visualItems()->objectAt<VisualMissionItem*>(i);
        QCOMPARE(int(item->readyForSaveState()), int(VisualMissionItem::ReadyForSave));
    }
}

void tst_MissionController::insertAtIndexCopiesAltitude()
{
    _threeWaypoints();
    // Index 2 holds the second waypoint, because the settings item takes index 0. It gets an
    // altitude and a mode that a new item would not have by itself, so a copy can be recognised.
    auto* const second = _controller->visualItems()->objectAt<SimpleMissionItem*>(2);
    second->altitude()->setRawValue(77.0);
    second->setAltitudeMode(PlanAltitudeMode::Absolute);

    // Inserted at index 3, the new waypoint directly follows the changed one and takes its
    // altitude.
    auto* const inserted = qobject_cast<SimpleMissionItem*>(_controller->insertSimpleMissionItem(here, 3));
    QCOMPARE(inserted->altitude()->rawValue().toDouble(), 77.0);
    // The altitude value is copied but the absolute mode is not: while one global mode is in
    // force, a new item follows that.
    QCOMPARE(inserted->altitudeMode(), int(PlanAltitudeMode::Relative)); // one global mode

    // Mixed lets each item have its own mode, so the next waypoint inserted at the same place
    // copies the mode of the item before it as well.
    _controller->setGlobalAltitudeMode(PlanAltitudeMode::Mixed);
    auto* const mixed = qobject_cast<SimpleMissionItem*>(_controller->insertSimpleMissionItem(here, 3));
    QCOMPARE(mixed->altitudeMode(), int(PlanAltitudeMode::Absolute));

    // Appended, the item follows the third waypoint, whose altitude was not changed, so 77 must
    // not appear.
    auto* const appended = qobject_cast<SimpleMissionItem*>(_controller->insertSimpleMissionItem(here, -1));
    QVERIFY(appended->altitude()->rawValue().toDouble() != 77.0);
}

void tst_MissionController::landAndRoiCommands_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<QStringList>("expected");
    // Each text is "command:first parameter". PX4 has separate commands to set and to cancel a
    // region of interest; ArduPilot uses 201 for both and tells them apart by the parameter, 3 to
    // set and 0 to cancel.
    QTest::newRow("PX4") << autopilotPX4 << QStringList({ "20:0", "195:0", "197:0" });
    QTest::newRow("ArduPilot") << autopilotArduPilot << QStringList({ "20:0", "201:3", "201:0" });
}

void tst_MissionController::landAndRoiCommands()
{
    QFETCH(int, autopilot);
    QFETCH(QStringList, expected);
    _make(autopilot, mavTypeQuadrotor);
    // A braced list is evaluated from left to right, so the items are inserted in the order in
    // which the expected texts stand.
    QList<VisualMissionItem*> items { _controller->insertLandItem(here, -1),
        _controller->insertROIMissionItem(here, -1), _controller->insertCancelROIMissionItem(-1) };
    QStringList described;
    for (VisualMissionItem* item : items) {
        const auto* const simpleItem = qobject_cast<SimpleMissionItem*>(item);
        described << QStringLiteral("%1:%2").arg(simpleItem->command()).arg(simpleItem->missionItem().param1());
    }
    QCOMPARE(described, expected);
}

void tst_MissionController::removeVisualItem()
{
    _threeWaypoints();
    auto* const takeoff = _controller->insertTakeoffItem(QGeoCoordinate(), 1);
    QCOMPARE(_controller->takeoffMissionItem(), takeoff);
    // Removing the takeoff must also clear the controller's pointer to it, and the waypoints move
    // back to 1 to 3.
    _controller->removeVisualItem(1);
    QVERIFY(!_controller->takeoffMissionItem());
    QCOMPARE(commands(*_controller), QStringList({ "0:-1", "1:16", "2:16", "3:16" }));

    _controller->removeVisualItem(3);
    QCOMPARE(_controller->currentPlanViewSeqNum(), 2); // the new last item
    // The same index twice: after the first removal the remaining waypoint has moved down to 1.
    _controller->removeVisualItem(1);
    _controller->removeVisualItem(1);
    QCOMPARE(_controller->currentPlanViewItem(), _controller->settingsItem());
    QVERIFY(!_controller->containsItems());
    // The mission is empty again, but it still counts as changed.
    QVERIFY(_controller->dirty());
}

void tst_MissionController::removeBadIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("settings item") << 0;
    // The test adds one waypoint, so the list holds two items; 1 is the only index that may be
    // removed and 2 is the first one past the end.
    QTest::newRow("past the end") << 2;
}

void tst_MissionController::removeBadIndex()
{
    QFETCH(int, index);
    _controller->insertSimpleMissionItem(here, -1);
    // Given as plain text, the expected message must match the whole warning, including the item
    // count of 2 and the refused index.
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("MissionController::removeVisualItem called with bad index - count:index 2 %1")
                       .arg(index)));
    _controller->removeVisualItem(index);
    QCOMPARE(_controller->visualItems()->count(), 2);
}

void tst_MissionController::removeAll()
{
    _threeWaypoints();
    // The insertions have set the flag, so it is cleared to show that removeAll() sets it by
    // itself.
    _controller->setDirty(false);
    _controller->removeAll();
    QCOMPARE(_controller->visualItems()->count(), 1);
    QVERIFY(_controller->dirty());
    // The first waypoint had placed home; removing everything takes that back too.
    QVERIFY(!_controller->plannedHomePosition().isValid());
}

void tst_MissionController::waypointFileJumps_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("homeFromFile");
    // In version 120 the first line is a normal mission item. The settings item takes number 0, so
    // each line moves up by one and a jump target must move with it.
    QTest::newRow("120 shifts the jump") << QByteArray("120")
                                         << QStringList({ "0:-1", "1:16", "2:16", "3:177" }) << false;
    // In version 110 the first line is the home position. It becomes part of the settings item,
    // and the other lines keep their numbers.
    QTest::newRow("110 takes home") << QByteArray("110") << QStringList({ "0:-1", "1:16", "2:177" }) << true;
}

void tst_MissionController::waypointFileJumps()
{
    QFETCH(QByteArray, version);
    QFETCH(QStringList, expected);
    QFETCH(bool, homeFromFile);
    // The same three lines are used for both versions: two waypoints, then a jump whose target is
    // given as 3.
    const QByteArray text = "KVX WPL " + version + "\n" + waypointLine(0, 16, 0, 47.1, 8.1, 400)
        + waypointLine(1, 16, 0, 47.2, 8.2, 30) + waypointLine(2, 177, 3, 0, 0, 0);
    QString errorString;
    QVERIFY2(_loadText(text, errorString), qPrintable(errorString));
    QCOMPARE(commands(*_controller), expected);
    // The jump is the last line, so it is the last item whether or not the first line was taken as
    // home.
    auto* const jump = _controller->visualItems()->objectAt<SimpleMissionItem*>(expected.count() - 1);
    // The target 3 becomes 4 where all items moved up by one, and stays 3 where they did not.
    QCOMPARE(jump->missionItem().param1(), homeFromFile ? 3.0 : 4.0);
    QCOMPARE(_controller->globalAltitudeMode(), int(PlanAltitudeMode::Mixed));
    QVERIFY(!_controller->dirty());
    if (homeFromFile) {
        QCOMPARE(_controller->plannedHomePosition().latitude(), 47.1);
    }
}

void tst_MissionController::loadFoldsSections()
{
    // The middle line is written by hand because waypointLine() cannot set the second parameter,
    // which holds the speed of 7 here.
    const QByteArray text = QByteArray("KVX WPL 120\n") + waypointLine(0, 16, 0, 47.2, 8.2, 30)
        + "1\t0\t2\t178\t1\t7\t-1\t0\t0\t0\t0\t1\n" + waypointLine(2, 16, 0, 47.3, 8.3, 30);
    QString errorString;
    QVERIFY2(_loadText(text, errorString), qPrintable(errorString));
    // The speed command does not become an item of its own. The first waypoint takes it in and
    // stands for both numbers 1 and 2, so the next waypoint is 3.
    QCOMPARE(commands(*_controller), QStringList({ "0:-1", "1:16", "3:16" }));
    auto* const first = _controller->visualItems()->objectAt<SimpleMissionItem*>(1);
    QCOMPARE(first->specifiedFlightSpeed(), 7.0);
}

void tst_MissionController::waypointFileRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    // The refusal names the running application, so the expected text is put together here and not
    // written out.
    const QString incompatible = QStringLiteral("Mission: The mission file is not compatible with this version of %1.")
                                     .arg(QCoreApplication::applicationName());
    const QString corrupted = QStringLiteral("Mission: The mission file is corrupted.");
    const QByteArray line = waypointLine(0, 16, 0, 47.2, 8.2, 30);
    // The header must match exactly: neither a space at its end nor another case is accepted.
    QTest::newRow("trailing space") << QByteArray("KVX WPL 120 \n") + line << incompatible;
    QTest::newRow("lower case") << QByteArray("kvx WPL 120\n") + line << incompatible;
    QTest::newRow("other version") << QByteArray("KVX WPL 100\n") + line << incompatible;
    QTest::newRow("blank line after header") << QByteArray("KVX WPL 120\n\n") + line << corrupted;
    // waypointLine() already ends its line, so the extra line break adds an empty line, which is
    // refused and not skipped.
    QTest::newRow("blank line at end") << QByteArray("KVX WPL 120\n") + line + "\n" << corrupted;
    // Four fields where a complete line has twelve.
    QTest::newRow("short line") << QByteArray("KVX WPL 120\n0\t0\t3\t16\n") << corrupted;
}

void tst_MissionController::waypointFileRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    _threeWaypoints();
    // Selecting an item and clearing the dirty flag gives both a known value that a load would
    // normally change.
    _controller->setCurrentPlanViewSeqNum(2, true);
    _controller->setDirty(false);
    // The pointer is kept as well as the count, so that replacing the model with an equal one
    // would be noticed.
    QmlObjectListModel* const before = _controller->visualItems();
    QString errorString;
    QVERIFY(!_loadText(text, errorString));
    QCOMPARE(errorString, error);
    QCOMPARE(_controller->visualItems(), before);
    QCOMPARE(before->count(), 4);
    QCOMPARE(_controller->currentPlanViewSeqNum(), 2);
    QVERIFY(!_controller->dirty());
}

namespace {

// params holds the seven command parameters in order, the last three being latitude, longitude and
// altitude. The fourth is null, which is accepted there. doJumpId is the number that a jump item's
// first parameter refers to.
QJsonObject simpleItemJson(int command, int doJumpId, double param1, double lat, double lon, double alt)
{
    return QJsonObject { { "type", "SimpleItem" }, { "autoContinue", true }, { "command", command },
        { "doJumpId", doJumpId }, { "frame", 3 },
        { "params", QJsonArray { param1, 0, 0, QJsonValue(), lat, lon, alt } } };
}

// The header matches the PX4 quadrotor that init() sets up. Tests change single keys of the
// returned object to get the variant they need.
QJsonObject missionV2(const QJsonArray& items)
{
    return QJsonObject { { "fileType", "Mission" }, { "version", 2 }, { "groundStation", "Korvane" },
        { "firmwareType", 12 }, { "vehicleType", 2 }, { "plannedHomePosition", QJsonArray { 47.0, 8.0, 400 } },
        { "items", items } };
}

} // namespace

void tst_MissionController::missionFileV2()
{
    QJsonObject json = missionV2({ simpleItemJson(22, 1, 0, 47.0, 8.0, 20), simpleItemJson(16, 2, 0, 47.1, 8.1, 30),
        simpleItemJson(177, 3, 2, 0, 0, 0) });
    // A version 2 mission without a file type is still accepted; missionFileRefused_data shows
    // that a wrong one is not.
    json.remove("fileType");
    QString errorString;
    QVERIFY2(_loadMission(json, errorString), qPrintable(errorString));
    QCOMPARE(commands(*_controller), QStringList({ "0:-1", "1:22", "2:16", "3:177" }));
    // A takeoff command in the file becomes the takeoff item that the controller keeps track of,
    // not just a simple item.
    QVERIFY(qobject_cast<TakeoffMissionItem*>(_controller->takeoffMissionItem()));
    // The target names doJumpId 2. That item also gets sequence number 2, so the parameter keeps
    // its value.
    QCOMPARE(_controller->visualItems()->objectAt<SimpleMissionItem*>(3)->missionItem().param1(), 2.0);
    QCOMPARE(_controller->plannedHomePosition(), QGeoCoordinate(47.0, 8.0, 400));
}

void tst_MissionController::missionFileRefused_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("error");
    QJsonObject wrongType = missionV2({});
    wrongType["fileType"] = "Plan";
    QJsonObject newer = missionV2({});
    newer["version"] = 3;
    // The jump asks for doJumpId 5 but the file has only 1 and 2, so the target cannot be
    // resolved.
    QTest::newRow("missing jump target") << missionV2({ simpleItemJson(16, 1, 0, 47.1, 8.1, 30),
        simpleItemJson(177, 2, 5, 0, 0, 0) }) << QStringLiteral("Mission: Could not find doJumpId: 5");
    QTest::newRow("unknown item type") << missionV2({ QJsonObject { { "type", "Odd" } } })
                                       << QStringLiteral("Mission: Unknown item type: Odd");
    QTest::newRow("item not an object") << missionV2({ 5 }) << QStringLiteral("Mission: Mission item 0 is not an object");
    // An empty error means that the exact text is not fixed; missionFileRefused then checks only
    // that it starts with "Mission: ".
    QTest::newRow("wrong file type") << wrongType << QString();
    QTest::newRow("newer version") << newer << QString();
}

void tst_MissionController::missionFileRefused()
{
    QFETCH(QJsonObject, json);
    QFETCH(QString, error);
    _threeWaypoints();
    _controller->setDirty(false);
    QString errorString;
    QVERIFY(!_loadMission(json, errorString));
    if (error.isEmpty()) {
        QVERIFY2(errorString.startsWith(QStringLiteral("Mission: ")), qPrintable(errorString));
    } else {
        QCOMPARE(errorString, error);
    }
    // The settings item and the three waypoints drawn before the failed load.
    QCOMPARE(_controller->visualItems()->count(), 4);
    QVERIFY(!_controller->dirty());
}

void tst_MissionController::missionFileV1()
{
    // In version 1 the home position is written as a complete mission item, with separate
    // parameter keys and a coordinate of latitude, longitude and altitude.
    const QJsonObject home { { "autoContinue", true }, { "command", 16 }, { "frame", 0 }, { "id", 0 },
        { "param1", 0 }, { "param2", 0 }, { "param3", 0 }, { "param4", 0 },
        { "coordinate", QJsonArray { 46.5, 7.5, 500 } }, { "type", "missionItem" } };
    // Starts as a copy of home, so only what differs has to be set.
    QJsonObject waypoint = home;
    waypoint["id"] = 1;
    waypoint["frame"] = 3;
    waypoint["coordinate"] = QJsonArray { 46.6, 7.6, 40 };
    // Version 1 keeps patterns in a list of their own, apart from the simple items, and the reader
    // has to merge the two.
    const QJsonObject json { { "fileType", "Mission" }, { "version", 1 }, { "groundStation", "Korvane" },
        { "MAV_AUTOPILOT", 12 }, { "plannedHomePosition", home }, { "items", QJsonArray { waypoint } },
        { "complexItems", QJsonArray {} } };
    QString errorString;
    QVERIFY2(_loadMission(json, errorString), qPrintable(errorString));
    QCOMPARE(commands(*_controller), QStringList({ "0:-1", "1:16" }));
    QCOMPARE(_controller->plannedHomePosition().latitude(), 46.5);
}

// A version-1 survey laid over a 200 m square whose south-west corner is at the given latitude.
namespace {

QJsonObject v1Survey(int id, double latitude)
{
    const QGeoCoordinate corner(latitude, 7.6);
    QJsonArray polygon;
    // Each pair is metres east and north of the corner, so the outline runs south-west,
    // north-west, north-east, south-east.
    for (const auto& [east, north] : { std::pair { 0.0, 0.0 }, { 0.0, 200.0 }, { 200.0, 200.0 }, { 200.0, 0.0 } }) {
        const QGeoCoordinate vertex = corner.atDistanceAndAzimuth(north, 0).atDistanceAndAzimuth(east, 90);
        polygon.append(QJsonArray { vertex.latitude(), vertex.longitude() });
    }
    const QJsonObject grid { { "altitude", 60 }, { "relativeAltitude", true }, { "angle", 0 }, { "spacing", 30 },
        { "entryLocation", 0 }, { "turnAroundDistance", 0 } };
    // This version number belongs to the survey item and is independent of the file's version 1.
    return QJsonObject { { "version", 3 }, { "type", "ComplexItem" }, { "complexItemType", "survey" }, { "id", id },
        { "polygon", polygon }, { "grid", grid }, { "cameraTriggerDistance", 20 }, { "manualGrid", true },
        { "fixedValueIsAltitude", true }, { "hoverAndCapture", false }, { "refly90Degrees", false },
        { "cameraTriggerInTurnaround", true } };
}

} // namespace

void tst_MissionController::missionFileV1LeftoverSurveys()
{
    // Surveys whose numbers no simple item leads to follow the simple items in file order (the
    // merge used to wait for them for ever).
    const QJsonObject home { { "autoContinue", true }, { "command", 16 }, { "frame", 0 }, { "id", 0 },
        { "param1", 0 }, { "param2", 0 }, { "param3", 0 }, { "param4", 0 },
        { "coordinate", QJsonArray { 46.5, 7.5, 500 } }, { "type", "missionItem" } };
    QJsonArray items;
    // The simple items have ids 1 and 2 while the surveys have 20 and 30, so counting on from the
    // simple items never reaches a survey's id.
    for (int id : { 1, 2 }) {
        QJsonObject waypoint = home;
        waypoint["id"] = id;
        waypoint["frame"] = 3;
        waypoint["coordinate"] = QJsonArray { 46.5 + id * 0.01, 7.6, 40 };
        items.append(waypoint);
    }
    const QJsonObject json { { "fileType", "Mission" }, { "version", 1 }, { "groundStation", "Korvane" },
        { "MAV_AUTOPILOT", 12 }, { "plannedHomePosition", home }, { "items", items },
        { "complexItems", QJsonArray { v1Survey(20, 46.60), v1Survey(30, 46.70) } } };
    QString errorString;
    QVERIFY2(_loadMission(json, errorString), qPrintable(errorString));
    QmlObjectListModel* const visualItems = _controller->visualItems();
    // The settings item, two waypoints and two surveys.
    QCOMPARE(visualItems->count(), 5);
    QVERIFY(visualItems->objectAt<SimpleMissionItem*>(2));
    auto* const first = visualItems->objectAt<ComplexMissionItem*>(3);
    auto* const second = visualItems->objectAt<ComplexMissionItem*>(4);
    QVERIFY(first && second);
    // The square's side of 200 m is about 0.002 degrees of latitude, so 0.005 accepts an entry
    // point at any of its corners, yet the surveys, 0.1 degrees apart, cannot be mistaken for each
    // other.
    QVERIFY(qAbs(first->coordinate().latitude() - 46.60) < 0.005);
    QVERIFY(qAbs(second->coordinate().latitude() - 46.70) < 0.005);
    // The ids 20 and 30 are not kept: the first survey continues after waypoint 2, and the second
    // follows the last item of the first.
    QCOMPARE(first->sequenceNumber(), 3);
    QCOMPARE(second->sequenceNumber(), first->lastSequenceNumber() + 1);
}

void tst_MissionController::failedReadKeepsSettings()
{
    AppSettings* const appSettings = SettingsManager::instance()->appSettings();
    appSettings->offlineEditingCruiseSpeed()->setRawValue(15.0);
    const QVariant firmwareClass = appSettings->offlineEditingFirmwareClass()->rawValue();
    // The only item is a jump to a doJumpId that the file does not have, so the load fails
    // although the header is good.
    QJsonObject json = missionV2({ simpleItemJson(177, 2, 5, 0, 0, 0) });
    json["firmwareType"] = 3;
    json["cruiseSpeed"] = 25.0;
    QString errorString;
    QVERIFY(!_loadMission(json, errorString));
    // The file's speed of 25 and its firmware must not reach the stored settings, since the items
    // could not be read.
    QCOMPARE(appSettings->offlineEditingCruiseSpeed()->rawValue().toDouble(), 15.0);
    QCOMPARE(appSettings->offlineEditingFirmwareClass()->rawValue(), firmwareClass);

    // The same header with an item that can be read. The speed is now taken over, which shows that
    // the failed load left it out because of the items and not because the key was ignored.
    json["items"] = QJsonArray { simpleItemJson(16, 1, 0, 47.1, 8.1, 30) };
    QVERIFY2(_loadMission(json, errorString), qPrintable(errorString));
    QCOMPARE(appSettings->offlineEditingCruiseSpeed()->rawValue().toDouble(), 25.0);
}

void tst_MissionController::unknownPatternSkipped()
{
    const QJsonObject json = missionV2({ simpleItemJson(16, 1, 0, 47.1, 8.1, 30),
        QJsonObject { { "type", "ComplexItem" }, { "complexItemType", "spiral" } },
        simpleItemJson(16, 3, 0, 47.2, 8.2, 30) });
    QTest::ignoreMessage(QtWarningMsg, "Mission: pattern items left out (not supported): spiral");
    // Has to exist before the load, because it collects the messages shown to the operator. The
    // same text is expected twice, once as a logged warning and once here.
    VehicleTestBackend backend;
    QString errorString;
    QVERIFY2(_loadMission(json, errorString), qPrintable(errorString));
    // The item with doJumpId 3 gets number 2, as the pattern that was left out takes no number.
    QCOMPARE(commands(*_controller), QStringList({ "0:-1", "1:16", "2:16" }));
    // Told to the operator, by name.
    QCOMPARE(backend.messages, QStringList({ "Mission: pattern items left out (not supported): spiral" }));
}

void tst_MissionController::wholeNumberParametersRefused_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<int>("command");
    QTest::addColumn<QJsonValue>("param1");

    QTest::newRow("plan: jump target null") << QByteArray("plan") << 177 << QJsonValue(QJsonValue::Null);
    QTest::newRow("plan: ROI mode null") << QByteArray("plan") << 201 << QJsonValue(QJsonValue::Null);
    // A text file cannot hold a JSON null, so for the waypoint forms an empty value stands for
    // "nan" in the parameter field.
    QTest::newRow("waypoints 120: jump target nan") << QByteArray("120") << 177 << QJsonValue();
    QTest::newRow("waypoints 110: ROI mode nan") << QByteArray("110") << 201 << QJsonValue();
    // Numbers no int holds: the jump's target is turned into an integer when it is resolved.
    QTest::newRow("plan: jump target 1e300") << QByteArray("plan") << 177 << QJsonValue(1e300);
    QTest::newRow("plan: ROI mode -1e12") << QByteArray("plan") << 201 << QJsonValue(-1e12);
    QTest::newRow("waypoints 120: jump target 1e300") << QByteArray("120") << 177 << QJsonValue(1e300);
    // 3000000000 is above 2147483647, the largest 32-bit signed integer, though a double holds it
    // exactly.
    QTest::newRow("waypoints 110: jump target 3e9") << QByteArray("110") << 177 << QJsonValue(3e9);
}

void tst_MissionController::wholeNumberParametersRefused()
{
    QFETCH(QByteArray, form);
    QFETCH(int, command);
    QFETCH(QJsonValue, param1);

    _threeWaypoints();
    // The shown mission as text, to compare with after the refusal.
    const QStringList before = commands(*_controller);
    QString errorString;
    bool loaded = false;
    if (form == "plan") {
        QJsonObject item = simpleItemJson(command, 2, 1, 0, 0, 0);
        // toArray() returns a copy, so the changed array has to be put back into the item.
        QJsonArray params = item["params"].toArray();
        params[0] = param1;
        item["params"] = params;
        loaded = _loadMission(missionV2({ simpleItemJson(16, 1, 0, 47.1, 8.1, 30), item }), errorString);
    } else {
        QByteArray text = "KVX WPL " + form + "\n";
        // Version 110 takes its first line as home. With this extra line the faulty command is
        // item 2 in all three forms, which the error text checked below depends on.
        if (form == "110") {
            text += waypointLine(0, 16, 0, 47.0, 8.0, 0);
        }
        text += waypointLine(1, 16, 0, 47.1, 8.1, 30);
        // Any value that is not a number is written as NaN. The null rows arrive here that way.
        text += waypointLine(2, command, param1.isDouble() ? param1.toDouble() : std::nan(""), 0, 0, 0);
        loaded = _loadText(text, errorString);
    }
    QVERIFY(!loaded);
    QVERIFY2(errorString.startsWith("Mission: Mission item 2 (command "), qPrintable(errorString));
    QVERIFY2(errorString.contains("param1 must be a number"), qPrintable(errorString));
    QCOMPARE(commands(*_controller), before);
}

void tst_MissionController::roundTrip()
{
    // The mission becomes takeoff 1, waypoints 2 to 4, region of interest 5, its cancellation 6,
    // jump 7 and landing 8.
    _controller->insertTakeoffItem(QGeoCoordinate(), -1);
    _threeWaypoints();
    _controller->insertROIMissionItem(here.atDistanceAndAzimuth(70, 45), -1);
    _controller->insertCancelROIMissionItem(-1);
    // Inserted as a waypoint and then turned into a jump. Its target, 2, is the first waypoint.
    auto* const jump = qobject_cast<SimpleMissionItem*>(_controller->insertSimpleMissionItem(here, -1));
    jump->setCommand(177);
    jump->missionItem().setParam1(2);
    _controller->insertLandItem(here, -1);

    QJsonObject first;
    _controller->save(first);
    QList<MissionItem*> firstItems;
    // Passed as parent for the mission items made by both conversions, so the first list can still
    // be read after the controller has loaded the saved mission.
    QObject parent;
    MissionController::_convertToMissionItems(_controller->visualItems(), firstItems, &parent);

    QString errorString;
    QVERIFY2(_controller->load(first, errorString), qPrintable(errorString));
    QVERIFY(!_controller->dirty());
    QJsonObject second;
    _controller->save(second);
    // QJsonObject keeps its keys sorted, so equal contents give equal text and any difference
    // comes from the mission itself.
    QCOMPARE(QJsonDocument(second).toJson(), QJsonDocument(first).toJson());
    QList<MissionItem*> secondItems;
    MissionController::_convertToMissionItems(_controller->visualItems(), secondItems, &parent);
    // Compares the expanded mission items too, so a difference that the saved JSON does not show
    // is also caught.
    QCOMPARE(describe(secondItems), describe(firstItems));
}

QTEST_MAIN(tst_MissionController)
#include "tst_MissionController.moc"
