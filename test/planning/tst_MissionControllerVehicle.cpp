// The mission controller and the vehicle: a ground station vehicle linked over UDP to the scripted
// test vehicle, whose MissionManager (the vehicle's own service) carries every transfer. Sending,
// reading back, clearing, the home item of ArduPilot missions, reports nobody asked for, the fly
// view's current item and resume mission, the send pre-check, refusals and the switch of the plan's
// vehicle. Terrain stays local: the items' queries never answer and the network is down.
#include "KVXDeviceInfo.h"
#include "KVXQGeoCoordinate.h"
#include "MissionControllerTestFixture.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MissionSettingsItem.h"
#include "PlanVehicleServices.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "TestVehicleMission.h"
#include "TrajectoryPoints.h"
#include "msgs/camera_feedback.h"
#include "msgs/global_position_int.h"
#include "msgs/mission_current.h"

#include <QtTest/QtTest>

#include <algorithm>

using namespace PlanItemTest;

namespace {

// The tests place waypoints relative to this point, and its latitude and longitude reappear as
// integers in trailsStartAfresh().
const QGeoCoordinate home(47.3977, 8.5456, 488);
// Kept short so that a transfer the vehicle leaves unanswered gives up within the 3 seconds the
// tests wait for a result.
constexpr int planAckMsecs = 200;
constexpr int planItemMsecs = 100;
// Gives 129. Dropping the armed bit leaves customModeEnabled, which is how the tests disarm the
// vehicle without changing anything else in the base mode.
constexpr uint8_t armedCustomMode = 128 | 1; // MAV_MODE_FLAG_SAFETY_ARMED | MAV_MODE_FLAG_CUSTOM_MODE_ENABLED
constexpr uint8_t customModeEnabled = 1;
// PX4 keeps the main mode in bits 16 to 23 and the sub mode in bits 24 to 31, which makes
// 0x04040000 here.
constexpr uint32_t px4MissionMode = (4u << 16) | (4u << 24); // main mode AUTO, sub mode MISSION
constexpr uint8_t missionErrorResult = 1; // MAV_MISSION_ERROR
// Another vehicle type than the linked quadrotor but of the same class, so the pre-check has to
// accept it.
constexpr int mavTypeHexarotor = 13;

// Builds an item as the test vehicle stores it. The height is fixed at 30 and the coordinate's own
// altitude is ignored, so comparisons with these items are about horizontal position.
TestVehicleMission::Item waypointAt(const QGeoCoordinate& coordinate, uint16_t command = 16)
{
    TestVehicleMission::Item item;
    item.command = command;
    // MAVLink carries degrees as integers scaled by 1e7, so 47.3977 becomes 473977000. Rounding
    // matters: a cast alone would cut a product just below the whole number down by one.
    item.x = int32_t(std::lround(coordinate.latitude() * 1e7));
    item.y = int32_t(std::lround(coordinate.longitude() * 1e7));
    item.z = 30;
    return item;
}

// Waypoints lie in a line due east, 100 m apart: index 1 is 100 m from home, index 3 is 300 m.
// Each index thus has its own place, which lets a test tell from a coordinate which waypoint it
// got.
QGeoCoordinate waypointCoordinate(int index)
{
    return home.atDistanceAndAzimuth(100.0 * index, 90);
}

// The plan: its own offline vehicle to edit for, and a manager vehicle the test switches.
class LinkedContext : public ControllerContext
{
public:
    LinkedContext(int autopilot, int mavType, Vehicle* manager)
        : ControllerContext(autopilot, mavType)
        , _manager(manager)
    {
    }

    // No manager means offline, and the plan's own offline vehicle is returned instead, so callers
    // never get null from the missing link alone.
    Vehicle* managerVehicle() const override { return _manager ? _manager : controllerVehicle(); }

    void setManagerVehicle(Vehicle* manager)
    {
        // Stored before the signal, so that a slot asking managerVehicle() already gets the new
        // one. The signal carries the fallback vehicle, not null, when the plan goes offline.
        _manager = manager;
        emit managerVehicleChanged(managerVehicle());
    }

private:
    // Not owned. It comes from the links, so the context must be gone, or switched away, before
    // they are reset.
    Vehicle* _manager;
};

} // namespace

// The tests share one pattern: _link() brings up the vehicle, _makeController() binds a plan to
// it, and signal spies wait for the transfer to end. The order matters, because a controller made
// before _link() starts offline; followsManagerVehicle() and the offline tests rely on that.
class tst_MissionControllerVehicle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sendReadBackCompare();
    void homeOnlySendsEmptyList();
    void failedSendIsDirtyAgain();
    void otherWritesAreNotThisPlans();
    void downloadedTakeoffIsComplete_data();
    void downloadedTakeoffIsComplete();
    void clearReplacesPlan();
    void vehicleHomeItem_data();
    void vehicleHomeItem();
    void unrequestedReadOverEditedPlan();
    void flyViewCurrentItemAndResume();
    void preCheck_data();
    void preCheck();
    void refusedOffline_data();
    void refusedOffline();
    void refusedWhileTransferRuns();
    void followsManagerVehicle();
    void trailsStartAfresh_data();
    void trailsStartAfresh();

private:
    // Links the test vehicle as the autopilot given; its mission responder takes the same
    // personality.
    Vehicle* _link(uint8_t autopilot = autopilotPX4, uint8_t mavType = mavTypeQuadrotor);
    // The autopilot and type describe the vehicle the plan is edited for, not the linked one, so
    // the two can be made to differ as preCheck() does.
    MissionController* _makeController(bool flyView, int autopilot = autopilotPX4, int mavType = mavTypeQuadrotor);
    // Dereferences _vehicle, so it may be used only after _link() has succeeded.
    MissionManager* _manager() const { return _vehicle->service<MissionManager>(); }
    void _waypoints(MissionController* controller, int count);
    // Sees only signals that come after the call, so it belongs directly after the request, before
    // anything else lets events run.
    bool _waitForNewItems(MissionController* controller);

    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<VehicleTest::Links> _links;
    // Set by _link() and null until then; valid as long as the links exist.
    Vehicle* _vehicle = nullptr;
    // Destroyed before the links take the vehicle away.
    std::vector<std::unique_ptr<LinkedContext>> _contexts;
    // Declared after the contexts so that, even without cleanup(), the controllers are destroyed
    // before the contexts they point to.
    std::vector<std::unique_ptr<MissionController>> _controllers;
};

void tst_MissionControllerVehicle::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoMissionControllerVehicleTest"));
    // Reports no internet for the whole process, which keeps the terrain code from reaching out to
    // the network.
    KVXDeviceInfo::setInternetAvailableProvider([] { return false; });
    // Registered before any vehicle is linked, so that the vehicles find their MissionManager when
    // _manager() asks for it.
    registerPlanVehicleServices(*MultiVehicleManager::instance());
    PlanManager::setDefaultTiming(planAckMsecs, planItemMsecs);
}

void tst_MissionControllerVehicle::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    installTerrainRecorder()->holding = true;
    _testVehicle = std::make_unique<TestVehicle>();
    _links = std::make_unique<VehicleTest::Links>();
    // The previous test's vehicle went away with its links. A stale pointer would otherwise reach
    // the next context made without a link.
    _vehicle = nullptr;
}

void tst_MissionControllerVehicle::cleanup()
{
    // Teardown runs from user to used: controllers before the contexts they point to, contexts
    // before the links that hold the vehicle, links before the test vehicle at their other end.
    _controllers.clear();
    _contexts.clear();
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
}

Vehicle* tst_MissionControllerVehicle::_link(uint8_t autopilot, uint8_t mavType)
{
    // Type and mission personality are set before linking, so that nothing is exchanged under the
    // defaults. As ArduPilot the responder keeps the home as item 0 of its list, as PX4 it does
    // not.
    _testVehicle->setVehicleType(mavType);
    _testVehicle->mission().setArduPilot(autopilot == autopilotArduPilot);
    _testVehicle->mission().setRerequestInterval(10);
    _vehicle = VehicleTest::linkVehicle(*_testVehicle, *_links, autopilot);
    return _vehicle;
}

MissionController* tst_MissionControllerVehicle::_makeController(bool flyView, int autopilot, int mavType)
{
    // Takes _vehicle as it is now. If nothing is linked this is null, and the context falls back
    // to the plan's offline vehicle.
    _contexts.push_back(std::make_unique<LinkedContext>(autopilot, mavType, _vehicle));
    _controllers.push_back(std::make_unique<MissionController>(_contexts.back().get(), flyView));
    MissionController* const controller = _controllers.back().get();
    // Set before start(), so that anything started can already reach the controller through its
    // context.
    _contexts.back()->controller = controller;
    controller->start(flyView);
    return controller;
}

void tst_MissionControllerVehicle::_waypoints(MissionController* controller, int count)
{
    // The home is set first, then count waypoints are appended. The plan ends up dirty with count
    // + 1 visual items, the settings item being the first.
    controller->settingsItem()->setCoordinate(home);
    for (int i = 1; i <= count; i++) {
        controller->insertSimpleMissionItem(waypointCoordinate(i), -1);
    }
}

bool tst_MissionControllerVehicle::_waitForNewItems(MissionController* controller)
{
    QSignalSpy newItems(controller, &MissionController::newItemsFromVehicle);
    return newItems.wait(3000);
}

// Sends a plan of several item kinds, reads it into a second controller and compares both as flat
// lists of mission items, which shows that conversion, upload, download and rebuilding agree.
void tst_MissionControllerVehicle::sendReadBackCompare()
{
    QVERIFY(_link());
    MissionController* const sender = _makeController(false);
    sender->settingsItem()->setCoordinate(home);
    sender->insertTakeoffItem(QGeoCoordinate(), -1);
    sender->insertSimpleMissionItem(waypointCoordinate(1), -1);
    sender->insertROIMissionItem(waypointCoordinate(3), -1);
    sender->insertSimpleMissionItem(waypointCoordinate(2), -1);
    sender->insertCancelROIMissionItem(-1);
    sender->insertLandItem(QGeoCoordinate(), -1);
    // Owns the converted items of both lists, so they are freed when the test returns.
    QObject parent;
    QList<MissionItem*> sent;
    MissionController::_convertToMissionItems(sender->visualItems(), sent, &parent);
    QVERIFY(sender->dirty());

    // Created before the send, so the completion cannot be missed.
    QSignalSpy done(_manager(), &PlanManager::sendComplete);
    sender->sendToVehicle();
    // The plan counts as sent as soon as the transfer starts, not when the vehicle confirms; a
    // failure makes it dirty again, see failedSendIsDirtyAgain().
    QVERIFY(!sender->dirty());
    QVERIFY(done.wait(3000));
    // The signal's argument tells whether there was an error, so false is success.
    QCOMPARE(done.first().first().toBool(), false);
    // Without the home item, which PX4 does not keep.
    QCOMPARE(_testVehicle->mission().items().count(), sent.count() - 1);

    // A fresh controller on the same vehicle knows nothing of the sent plan, so all it shows has
    // come back from the vehicle.
    MissionController* const reader = _makeController(false);
    reader->loadFromVehicle();
    QVERIFY(_waitForNewItems(reader));
    QCOMPARE(reader->missionItemCount(), int(sent.count()) - 1);
    QList<MissionItem*> received;
    MissionController::_convertToMissionItems(reader->visualItems(), received, &parent);
    // Both lists start with the home item. It is skipped because it was not sent, so the reader's
    // home cannot match the sender's.
    QCOMPARE(describe(received.mid(1)), describe(sent.mid(1)));
    QVERIFY(reader->takeoffMissionItem());
    QVERIFY(!reader->dirty());
}

void tst_MissionControllerVehicle::homeOnlySendsEmptyList()
{
    QVERIFY(_link());
    // The vehicle starts with two waypoints, so an empty list at the end can only come from the
    // upload.
    _testVehicle->mission().items() = { waypointAt(waypointCoordinate(1)), waypointAt(waypointCoordinate(2)) };
    MissionController* const controller = _makeController(false);
    controller->settingsItem()->setCoordinate(home);
    QSignalSpy done(_manager(), &PlanManager::sendComplete);
    controller->sendToVehicle();
    QVERIFY(done.wait(3000));
    QCOMPARE(done.first().first().toBool(), false);
    // Tells an upload of an empty list that was carried out from a send that was skipped.
    QCOMPARE(_testVehicle->mission().uploadsCompleted(), 1);
    QVERIFY(_testVehicle->mission().items().isEmpty());
}

void tst_MissionControllerVehicle::failedSendIsDirtyAgain()
{
    QVERIFY(_link());
    // Makes the vehicle answer the upload with an error. The test then follows the dirty flag:
    // cleared when the send starts, set again once sendComplete reports the failure.
    _testVehicle->mission().refuse(0, 1, missionErrorResult);
    MissionController* const controller = _makeController(false);
    _waypoints(controller, 3);
    QSignalSpy done(_manager(), &PlanManager::sendComplete);
    QSignalSpy dirty(controller, &MissionController::dirtyChanged);
    controller->sendToVehicle();
    QVERIFY(!controller->dirty());
    QVERIFY(done.wait(3000));
    QCOMPARE(done.first().first().toBool(), true);
    QVERIFY(controller->dirty());
    // The views learn of it through the signal, so the last one has to say dirty as well.
    QCOMPARE(dirty.last().first().toBool(), true);
    // The vehicle's report of the failed transfer, and the plan's of its failed upload.
    QCOMPARE(_backend->messages.count(), 2);
    QVERIFY2(_backend->messages.first().startsWith(QStringLiteral("Mission transfer failed. Error: ")),
        qPrintable(_backend->messages.first()));
    QVERIFY2(_backend->messages.last().startsWith(QStringLiteral("Mission upload failed: ")),
        qPrintable(_backend->messages.last()));
    // The plan is not rebuilt from the vehicle's old list.
    QCOMPARE(controller->visualItems()->count(), 4);
}

// Both controllers listen to the same MissionManager, so each hears sendComplete for writes it did
// not start. Only the controller whose upload it was may react with a dirty plan and a message.
void tst_MissionControllerVehicle::otherWritesAreNotThisPlans()
{
    QVERIFY(_link(autopilotArduPilot));
    // The plan view's plan and the fly view's, both bound to the one vehicle.
    MissionController* const planView = _makeController(false, autopilotArduPilot);
    MissionController* const flyView = _makeController(true, autopilotArduPilot);
    _waypoints(planView, 2);
    // The waypoints made the plan dirty; it has to be clean here so that a wrong reaction to the
    // go-to would show.
    planView->setDirty(false);

    // A go-to the vehicle never answers.
    _testVehicle->mission().setEnabled(false);
    QSignalSpy done(_manager(), &PlanManager::sendComplete);
    // Goes through the manager directly, so neither controller has asked for this write. With the
    // responder off it ends by timing out, which is a failure of the manager but not of a plan.
    _manager()->writeArduPilotGuidedMissionItem(waypointCoordinate(1), false);
    QVERIFY(done.wait(3000));
    QVERIFY(!planView->dirty());
    QVERIFY(!flyView->dirty());
    // Other messages about the failed go-to are allowed; only the plan's own upload message would
    // be wrong.
    for (const QString& message : std::as_const(_backend->messages)) {
        QVERIFY2(!message.startsWith(QStringLiteral("Mission upload failed")), qPrintable(message));
    }

    // The plan view's own upload, refused: told once, and only its plan is unsent.
    _testVehicle->mission().setEnabled(true);
    _testVehicle->mission().refuse(0, 1, missionErrorResult);
    // Both records still hold the go-to's failure. Without clearing them, done.first() below would
    // be the old result.
    _backend->messages.clear();
    done.clear();
    planView->sendToVehicle();
    QVERIFY(done.wait(3000));
    QCOMPARE(done.first().first().toBool(), true);
    QVERIFY(planView->dirty());
    QVERIFY(!flyView->dirty());
    // Counted rather than just looked for, since a second copy would mean that the fly view's
    // controller had reported the failure as its own.
    const int uploadFailures = int(std::count_if(_backend->messages.cbegin(), _backend->messages.cend(),
        [](const QString& message) { return message.startsWith(QStringLiteral("Mission upload failed: ")); }));
    QCOMPARE(uploadFailures, 1);
}

// The fixed wing and the multirotor are separate rows because the takeoff item has to count as
// complete for either class, even with no home set in the plan.
void tst_MissionControllerVehicle::downloadedTakeoffIsComplete_data()
{
    QTest::addColumn<int>("mavType");
    QTest::newRow("PX4 fixed wing") << int(mavTypeFixedWing);
    QTest::newRow("PX4 multirotor without a home yet") << int(mavTypeQuadrotor);
}

void tst_MissionControllerVehicle::downloadedTakeoffIsComplete()
{
    QFETCH(int, mavType);
    QVERIFY(_link(autopilotPX4, uint8_t(mavType)));
    // Command 22 makes the first item a takeoff; the other two use the default waypoint command.
    _testVehicle->mission().items() = { waypointAt(waypointCoordinate(1), 22), waypointAt(waypointCoordinate(2)),
        waypointAt(waypointCoordinate(3)) };
    MissionController* const reader = _makeController(false, autopilotPX4, mavType);
    reader->loadFromVehicle();
    QVERIFY(_waitForNewItems(reader));
    VisualMissionItem* const takeoff = reader->takeoffMissionItem();
    QVERIFY(takeoff);
    // Wizard mode is for a takeoff the operator has still to place. One read from the vehicle is
    // already placed, and leaving it in that mode would keep the plan from being saved.
    QVERIFY(!takeoff->wizardMode());
    // Starts at 1 because index 0 is the settings item, which did not come from the vehicle's
    // list.
    for (int i = 1; i < reader->visualItems()->count(); i++) {
        auto* const item = reader->visualItems()->objectAt<VisualMissionItem*>(i);
        QCOMPARE(int(item->readyForSaveState()), int(VisualMissionItem::ReadyForSave));
    }
}

// The local plan of two waypoints differs from the vehicle's single one, so the test shows that a
// clear empties both sides and not just the vehicle.
void tst_MissionControllerVehicle::clearReplacesPlan()
{
    QVERIFY(_link());
    _testVehicle->mission().items() = { waypointAt(waypointCoordinate(1)) };
    MissionController* const controller = _makeController(false);
    _waypoints(controller, 2);
    QSignalSpy cleared(_manager(), &PlanManager::removeAllComplete);
    _vehicle->setInitialPlanRequestComplete();
    controller->removeAllFromVehicle();
    QVERIFY(cleared.wait(3000));
    // Polled, as the plan may be replaced only after removeAllComplete. The count drops from 3 to
    // 1, the settings item that a plan keeps.
    QTRY_COMPARE(controller->visualItems()->count(), 1);
    QVERIFY(_testVehicle->mission().items().isEmpty());
    QVERIFY(!controller->containsItems());
}

void tst_MissionControllerVehicle::vehicleHomeItem_data()
{
    QTest::addColumn<QGeoCoordinate>("vehicleHome");
    QTest::addColumn<bool>("homeKnown");
    // An ArduPilot vehicle without a position reports its home as 0, 0, which must be taken as no
    // home rather than as a place at sea.
    QTest::newRow("vehicle without a position") << QGeoCoordinate(0, 0, 0) << false;
    // Far from the home constant, so a match can only come from the vehicle's item 0.
    QTest::newRow("vehicle home") << QGeoCoordinate(47.1, 8.1, 0) << true;
}

void tst_MissionControllerVehicle::vehicleHomeItem()
{
    QFETCH(QGeoCoordinate, vehicleHome);
    QFETCH(bool, homeKnown);
    QVERIFY(_link(autopilotArduPilot));
    _testVehicle->mission().items()
        = { waypointAt(vehicleHome), waypointAt(waypointCoordinate(1)), waypointAt(waypointCoordinate(2)) };
    // The fly view: the plan view would place a home north of the first waypoint when none came.
    MissionController* const controller = _makeController(true, autopilotArduPilot);
    controller->loadFromVehicle();
    QVERIFY(_waitForNewItems(controller));
    QCOMPARE(controller->missionItemCount(), 3);
    // Item 0 is the vehicle's home either way, never a waypoint of the plan.
    QCOMPARE(controller->visualItems()->count(), 3);
    // The home is valid only when the vehicle sent a real one; the waypoint count above is the
    // same in both rows.
    QCOMPARE(controller->plannedHomePosition().isValid(), homeKnown);
    if (homeKnown) {
        // The tolerance of 0.1 m covers the rounding to 1e-7 degrees, which is about a centimetre.
        QVERIFY(controller->plannedHomePosition().distanceTo(vehicleHome) < 0.1);
    }
    const auto* const first = controller->visualItems()->objectAt<VisualMissionItem*>(1);
    // With the home as item 0 the vehicle's indices and the plan's sequence numbers agree, unlike
    // PX4, where they differ by one.
    QCOMPARE(first->sequenceNumber(), 1);
    QVERIFY(first->coordinate().distanceTo(waypointCoordinate(1)) < 0.1);
}

// A plan view that is being edited must not lose its items to a read it did not ask for. The same
// read requested through the controller does replace them.
void tst_MissionControllerVehicle::unrequestedReadOverEditedPlan()
{
    QVERIFY(_link());
    _testVehicle->mission().items() = { waypointAt(waypointCoordinate(5)) };
    MissionController* const controller = _makeController(false);
    _waypoints(controller, 2);
    VisualMissionItem* const edited = controller->visualItems()->objectAt<VisualMissionItem*>(1);
    QSignalSpy newItems(controller, &MissionController::newItemsFromVehicle);
    QSignalSpy read(_manager(), &PlanManager::newMissionItemsAvailable);
    // Called on the manager and not on the controller, so the controller has no request pending
    // when the items arrive.
    _manager()->loadFromVehicle();
    QVERIFY(read.wait(3000));
    QCOMPARE(newItems.count(), 0);
    QCOMPARE(controller->visualItems()->count(), 3);
    // Compares the pointers: the same object is still there, so the plan was not rebuilt with an
    // equal count.
    QCOMPARE(controller->visualItems()->objectAt<VisualMissionItem*>(1), edited);

    // Asked for, the vehicle's mission replaces it.
    controller->loadFromVehicle();
    QVERIFY(_waitForNewItems(controller));
    // The settings item and the vehicle's single waypoint, in place of the two edited ones.
    QCOMPARE(controller->visualItems()->count(), 2);
}

// Follows one PX4 mission through the index shifts: the vehicle counts from 0 without a home, the
// plan counts the home as 0 and its waypoints from 1.
void tst_MissionControllerVehicle::flyViewCurrentItemAndResume()
{
    QVERIFY(_link());
    QList<TestVehicleMission::Item> items;
    for (int i = 1; i <= 8; i++) {
        items.append(waypointAt(waypointCoordinate(i)));
    }
    _testVehicle->mission().items() = items;
    MissionController* const controller = _makeController(true);
    QSignalSpy read(_manager(), &PlanManager::newMissionItemsAvailable);
    // No controller asked for this read, yet the fly view takes it, unlike the plan view in
    // unrequestedReadOverEditedPlan().
    _manager()->loadFromVehicle();
    QVERIFY(read.wait(3000));
    // Eight waypoints and the settings item.
    QCOMPARE(controller->visualItems()->count(), 9);

    // PX4 missions carry no home item: vehicle index 2 is the plan's sequence number 3.
    QSignalSpy current(controller, &MissionController::currentMissionIndexChanged);
    mavlink_message_t message {};
    // Reports index 2 of 8 as the current mission item; the remaining fields are left at 0.
    mavlink_pack_mission_current(
        _testVehicle->systemId(), _testVehicle->componentId(), TestVehicle::packChannel, &message, 2, 8, 0, 0, 0, 0, 0);
    QVERIFY(VehicleTest::sendAndSettle(*_testVehicle, _vehicle, message));
    QTRY_COMPARE(current.count(), 1);
    QCOMPARE(current.first().first().toInt(), 3);
    QCOMPARE(controller->currentMissionIndex(), 3);
    for (int i = 0; i < controller->visualItems()->count(); i++) {
        const auto* const item = controller->visualItems()->objectAt<VisualMissionItem*>(i);
        // Checks both directions: item 3 is marked as current and no other item is.
        QCOMPARE(item->isCurrentItem(), item->sequenceNumber() == 3);
    }

    // Flown to in mission mode, it becomes the last current item: resume at the item before it.
    QSignalSpy resumeIndex(controller, &MissionController::resumeMissionIndexChanged);
    // Only the mode changes here, the vehicle stays disarmed; the heartbeat that follows carries
    // it to the ground station.
    _testVehicle->setMode(customModeEnabled, px4MissionMode);
    _testVehicle->sendHeartbeat();
    QVERIFY(resumeIndex.wait(2000));
    // The last current item is 3, so the mission is to be resumed from 2.
    QCOMPARE(controller->resumeMissionIndex(), 2);

    QSignalSpy ready(controller, &MissionController::resumeMissionReady);
    // Sequence number 5 is vehicle index 4. Of the eight items, indices 4 to 7 are left, which
    // gives the four items expected below.
    controller->resumeMission(5);
    QVERIFY(ready.wait(3000));
    // Resumed from vehicle index 4: the fifth waypoint leads.
    const QList<TestVehicleMission::Item>& resumed = _testVehicle->mission().items();
    QCOMPARE(resumed.count(), 4);
    // Position is enough to identify the item, as each waypoint lies at its own longitude.
    QCOMPARE(resumed.first().x, items.at(4).x);
    QCOMPARE(resumed.first().y, items.at(4).y);
}

// The linked vehicle is a PX4 quadrotor in every linked row; the plan columns describe the vehicle
// the plan was made for, and expected is the verdict on that pair.
void tst_MissionControllerVehicle::preCheck_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("planAutopilot");
    QTest::addColumn<int>("planMavType");
    QTest::addColumn<bool>("flyingMission");
    QTest::addColumn<int>("expected");
    QTest::newRow("no vehicle") << false << autopilotPX4 << mavTypeQuadrotor << false
                                << int(MissionController::SendToVehiclePreCheckStateNoActiveVehicle);
    QTest::newRow("same firmware and class")
        << true << autopilotPX4 << mavTypeHexarotor << false << int(MissionController::SendToVehiclePreCheckStateOk);
    QTest::newRow("other firmware") << true << autopilotArduPilot << mavTypeQuadrotor << false
                                    << int(MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch);
    QTest::newRow("other class") << true << autopilotPX4 << mavTypeFixedWing << false
                                 << int(MissionController::SendToVehiclePreCheckStateFirwmareVehicleMismatch);
    // The plan mismatches too, so this row fixes the order of the checks: a mission being flown is
    // reported before a firmware mismatch.
    QTest::newRow("flying its mission, other firmware")
        << true << autopilotArduPilot << mavTypeQuadrotor << true
        << int(MissionController::SendToVehiclePreCheckStateActiveMission);
}

void tst_MissionControllerVehicle::preCheck()
{
    QFETCH(bool, linked);
    QFETCH(int, planAutopilot);
    QFETCH(int, planMavType);
    QFETCH(bool, flyingMission);
    QFETCH(int, expected);
    if (linked) {
        QVERIFY(_link());
    }
    if (flyingMission) {
        _testVehicle->setMode(armedCustomMode, px4MissionMode);
        _testVehicle->sendHeartbeat();
        // Armed state and flight mode both come from the heartbeat, which arrives over the link
        // some time after it is sent, so both are polled before the verdict is asked for.
        QTRY_VERIFY(_vehicle->armed());
        QTRY_COMPARE(_vehicle->flightMode(), _vehicle->missionFlightMode());
    }
    // Made after linking, so the context holds the vehicle; in the unlinked row it holds null and
    // the plan stays offline.
    MissionController* const controller = _makeController(false, planAutopilot, planMavType);
    QCOMPARE(int(controller->sendToVehiclePreCheck()), expected);
}

void tst_MissionControllerVehicle::refusedOffline_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("send") << QStringLiteral("sendToVehicle");
    QTest::newRow("load") << QStringLiteral("loadFromVehicle");
    QTest::newRow("clear") << QStringLiteral("removeAllFromVehicle");
}

// Each operation has to warn and return without touching the plan. The operation's name is used
// both to build the expected warning and to choose the call.
void tst_MissionControllerVehicle::refusedOffline()
{
    QFETCH(QString, operation);
    MissionController* const controller = _makeController(false);
    _waypoints(controller, 1);
    QTest::ignoreMessage(
        QtWarningMsg, qPrintable(QStringLiteral("MissionControllerLog::%1 called while offline").arg(operation)));
    if (operation == QLatin1String("sendToVehicle")) {
        controller->sendToVehicle();
    } else if (operation == QLatin1String("loadFromVehicle")) {
        controller->loadFromVehicle();
    } else {
        controller->removeAllFromVehicle();
    }
    // Still dirty, so the refused send did not mark the plan as sent, and neither the load nor the
    // clear dropped its waypoint.
    QVERIFY(controller->dirty());
    QCOMPARE(controller->visualItems()->count(), 2);
    QTest::ignoreMessage(QtWarningMsg, "MissionController::showPlanFromManagerVehicle called while offline");
    // True means that the vehicle's plan could not be shown at once; false, as in
    // followsManagerVehicle(), means that it was.
    QVERIFY(controller->showPlanFromManagerVehicle());
}

void tst_MissionControllerVehicle::refusedWhileTransferRuns()
{
    QVERIFY(_link());
    _testVehicle->mission().items() = { waypointAt(waypointCoordinate(1)) };
    MissionController* const controller = _makeController(false);
    QSignalSpy progress(controller, &MissionController::syncInProgressChanged);
    controller->loadFromVehicle();
    // The flag is up as soon as the request is made, before any reply, and that is what makes the
    // send right after it refusable.
    QVERIFY(controller->syncInProgress());
    QCOMPARE(progress.count(), 1);
    QTest::ignoreMessage(QtWarningMsg, "MissionControllerLog::sendToVehicle called while syncInProgress");
    controller->sendToVehicle();
    // Still waiting: showing the vehicle's plan follows the manager's report.
    _vehicle->setInitialPlanRequestComplete();
    // True again, for another reason than offline: the read is still running, and its items will
    // be shown when it ends.
    QVERIFY(controller->showPlanFromManagerVehicle());
    QVERIFY(_waitForNewItems(controller));
    QVERIFY(!controller->syncInProgress());
    // Confirms that the refused send was dropped and not queued until the read had finished.
    QCOMPARE(_testVehicle->mission().uploadsCompleted(), 0);
    QCOMPARE(controller->visualItems()->count(), 2);
}

void tst_MissionControllerVehicle::followsManagerVehicle()
{
    // Made before _link(), so the plan starts with no manager vehicle and the switch below is a
    // real change.
    MissionController* const controller = _makeController(false);
    LinkedContext* const context = _contexts.back().get();
    QVERIFY(_link());
    _testVehicle->mission().items() = { waypointAt(waypointCoordinate(1)), waypointAt(waypointCoordinate(2)) };
    QSignalSpy names(controller, &MissionController::complexMissionItemNamesChanged);
    context->setManagerVehicle(_vehicle);
    // The patterns on offer depend on the vehicle, so one switch announces the names exactly once.
    QCOMPARE(names.count(), 1);
    _vehicle->setInitialPlanRequestComplete();
    // The manager holds nothing yet: shown at once, an empty plan.
    QVERIFY(!controller->showPlanFromManagerVehicle());
    controller->loadFromVehicle();
    QVERIFY(_waitForNewItems(controller));
    // The settings item and the vehicle's two waypoints, which shows that the controller now talks
    // to the new vehicle's manager.
    QCOMPARE(controller->visualItems()->count(), 3);

    // Back offline, the vehicle's manager is no longer this plan's.
    context->setManagerVehicle(nullptr);
    QTest::ignoreMessage(QtWarningMsg, "MissionControllerLog::loadFromVehicle called while offline");
    controller->loadFromVehicle();
    // The vehicle is still linked, so a controller holding on to its old manager would have
    // started a transfer here.
    QVERIFY(!controller->syncInProgress());
}

// The fly view's trail and camera trigger points belong to one flight: a mission sent to or read
// from the vehicle, and an arming, start them afresh (the trigger points' objects deleted).
void tst_MissionControllerVehicle::trailsStartAfresh_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("mission sent") << QStringLiteral("send");
    QTest::newRow("mission read") << QStringLiteral("read");
    QTest::newRow("armed again") << QStringLiteral("arm");
}

void tst_MissionControllerVehicle::trailsStartAfresh()
{
    QFETCH(QString, event);
    QVERIFY(_link());
    // Armed before the points are made, because an arming clears them.
    _testVehicle->setMode(armedCustomMode, 0);
    _testVehicle->sendHeartbeat();
    QTRY_VERIFY(_vehicle->armed());
    QmlObjectListModel* const triggers = _vehicle->cameraTriggerPoints();
    TrajectoryPoints* const trail = _vehicle->trajectoryPoints();
    // Flown: two positions 100 m apart, and a picture taken on the way.
    for (const int32_t latitude : { 473977000, 473986000 }) {
        _testVehicle->send(mavlink_pack_global_position_int, uint32_t(0), latitude, int32_t(85456000), int32_t(520000),
            int32_t(30000), int16_t(0), int16_t(0), int16_t(0), uint16_t(0));
    }
    _testVehicle->send(mavlink_pack_camera_feedback, uint64_t(0), uint8_t(1), uint8_t(0), uint16_t(0),
        int32_t(473980000), int32_t(85456000), 512.5f, 30.0f, 0.0f, 0.0f, 0.0f, 0.0f, uint8_t(0), uint16_t(1));
    // The messages travel over the link, so both counts are polled. They have to be reached before
    // the event, or the checks for emptiness would pass without proving anything.
    QTRY_COMPARE(triggers->count(), 1);
    QTRY_COMPARE(trail->list().count(), 2);
    // A QPointer turns null when its object is deleted, so the end of the test can tell deletion
    // from mere removal from the list.
    const QPointer<QObject> point(triggers->get(0));

    if (event == QLatin1String("send")) {
        MissionController* const controller = _makeController(false);
        _waypoints(controller, 2);
        QSignalSpy done(_manager(), &PlanManager::sendComplete);
        controller->sendToVehicle();
        QVERIFY(done.wait(3000));
    } else if (event == QLatin1String("read")) {
        _testVehicle->mission().items() = { waypointAt(waypointCoordinate(1)) };
        QSignalSpy available(_manager(), &PlanManager::newMissionItemsAvailable);
        // Read through the manager with no controller made, so the fresh start here does not
        // depend on a plan being open.
        _manager()->loadFromVehicle();
        QVERIFY(available.wait(3000));
    } else {
        // Clears only the armed bit. The vehicle has to be seen disarmed first, since a heartbeat
        // that repeats the armed state is no new arming.
        _testVehicle->setMode(customModeEnabled, 0);
        _testVehicle->sendHeartbeat();
        QTRY_VERIFY(!_vehicle->armed());
        QCOMPARE(triggers->count(), 1); // disarming keeps them
        _testVehicle->setMode(armedCustomMode, 0);
        _testVehicle->sendHeartbeat();
        QTRY_VERIFY(_vehicle->armed());
    }
    QCOMPARE(triggers->count(), 0);
    QVERIFY(trail->list().isEmpty());
    // Polled, because the object may be deleted later from the event loop, after the list has let
    // go of it.
    QTRY_VERIFY(!point);
}

QTEST_GUILESS_MAIN(tst_MissionControllerVehicle)
#include "tst_MissionControllerVehicle.moc"
