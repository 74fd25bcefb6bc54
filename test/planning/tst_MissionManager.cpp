// MissionManager against the scripted test vehicle over UDP: the current item and the last one
// flown in mission mode, the resume mission and the guided-mode item.

#include "KVXAppServices.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "PlanTestPeer.h"
#include "TestVehicle.h"
#include "TestVehicleMission.h"
#include "msgs/heartbeat.h"
#include "msgs/high_latency2.h"
#include "msgs/mission_ack.h"
#include "msgs/mission_count.h"
#include "msgs/mission_current.h"
#include "msgs/mission_item.h"

#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

// For its lifetime this recorder is the app's one message backend: the constructor registers it
// and the destructor sets the backend to null whatever was registered before, so two must not
// overlap. App, reboot and critical messages all land in one list in the order they arrive, so a
// test can compare the whole list without knowing which call produced a text.
class MessageRecorder : public KVXAppServices::Backend
{
public:
    MessageRecorder() { KVXAppServices::setBackend(this); }
    ~MessageRecorder() override { KVXAppServices::setBackend(nullptr); }
    void showAppMessage(const QString& message, const QString&) override { messages << message; }
    void showRebootAppMessage(const QString& message, const QString&) override { messages << message; }
    void showCriticalVehicleMessage(const QString& message) override { messages << message; }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }

    QStringList messages;
};

// The recorder is a member, so it is built after the base fixture and destroyed before it.
// Messages raised while the base is being built or torn down are therefore not recorded.
struct Fixture : PlanTestFixture<MissionManager> {
    explicit Fixture(bool arduPilot = false)
        : PlanTestFixture<MissionManager>(arduPilot)
    {
    }

    // Fills the vehicle's item list and runs a real load, so that manager and vehicle start from
    // the same mission. A failed check in here returns only from this helper; the calling test
    // carries on.
    void download(const QList<uint16_t>& commands, QList<float> param3 = {})
    {
        QList<TestVehicleMission::Item> items;
        for (int i = 0; i < commands.count(); i++) {
            TestVehicleMission::Item item;
            item.command = commands[i];
            item.params[0] = float(i); // tells the items apart
            // A short or empty param3 list is padded with zeros. With { 0, 0, 0, 1, 0, 0 } only
            // item 3 gets 1.
            item.params[2] = i < param3.count() ? param3[i] : 0.0f;
            item.x = 470000000 + i;
            item.y = 80000000 + i;
            items.append(item);
        }
        vehicle.mission().items(0) = items;
        // The spy has to exist before the load starts, and wait() only counts a signal emitted
        // while it runs. An empty mission must announce itself too, since the refusal rows
        // download zero items through here.
        QSignalSpy available(manager.get(), &PlanManager::newMissionItemsAvailable);
        manager->loadFromVehicle();
        QVERIFY(available.wait(2000));
        QCOMPARE(manager->missionItems().count(), commands.count());
    }

    MessageRecorder recorder;
};

} // namespace

class tst_MissionManager : public QObject
{
    Q_OBJECT

private slots:
    // Registering the type by name lets signal spies and queued connections carry a whole message
    // as an argument.
    void initTestCase() { qRegisterMetaType<mavlink_message_t>("mavlink_message_t"); }
    void lastCurrentIndexWaitsForMissionMode();
    void highLatency2SetsCurrentIndex();
    void resumeMission_data();
    void resumeMission();
    void resumeRefused_data();
    void resumeRefused();
    void guidedItem_data();
    void guidedItem();
    void guidedItemSilence();
    void guidedItemDuringTransferIsTold();
    void resumeDuringTransferIsTold();
};

// The current index follows each report at once, while the last current index only moves in
// mission mode. The vehicle reports 3, 4 and 5 outside that mode first, then changes mode without
// reporting an item again.
void tst_MissionManager::lastCurrentIndexWaitsForMissionMode()
{
    Fixture f;
    QSignalSpy current(f.manager.get(), &PlanManager::currentIndexChanged);
    QSignalSpy last(f.manager.get(), &PlanManager::lastCurrentIndexChanged);
    QSignalSpy received(f.peer.get(), &PlanTestPeer::messageReceived);
    for (const uint16_t seq : { 3, 4, 5 }) {
        f.vehicle.send(mavlink_pack_mission_current, seq, uint16_t(8), uint8_t(0), uint8_t(0), uint32_t(0), uint32_t(0),
            uint8_t(0));
        f.vehicle.sendHeartbeat();
    }
    // Three rounds of two messages make six. Waiting for all of them gives the checks for -1 and
    // zero signals their meaning, because both would also hold before anything had arrived.
    QTRY_COMPARE(received.count(), 6); // the heartbeats after each current item included
    QCOMPARE(current.count(), 3);
    QCOMPARE(f.manager->currentIndex(), 5);
    QCOMPARE(f.manager->lastCurrentIndex(), -1);
    QCOMPARE(last.count(), 0);
    f.peer->mode = f.peer->missionFlightMode();
    // This heartbeat carries only the new mode, so the 5 has to come from the index the manager
    // already holds. The value goes from -1 straight to 5 in one signal; 3 and 4 are not replayed.
    f.vehicle.sendHeartbeat();
    QTRY_COMPARE(f.manager->lastCurrentIndex(), 5);
    QCOMPARE(last.count(), 1);
}

void tst_MissionManager::highLatency2SetsCurrentIndex()
{
    Fixture f;
    // Everything but the waypoint number stays zero, so the index has to come from wp_num. No
    // MISSION_CURRENT is sent in this test.
    mavlink_high_latency2_t highLatency {};
    highLatency.wp_num = 7;
    mavlink_message_t message {};
    mavlink_encode_high_latency2(1, 1, TestVehicle::packChannel, &message, &highLatency);
    f.vehicle.sendMessage(message);
    QTRY_COMPARE(f.manager->currentIndex(), 7);
}

// Each row names the items that must survive, by their place in the downloaded mission. In "PX4 at
// 6" the waypoints 1 and 3 go, and of the two 201 commands only the later one, item 5, stays.
void tst_MissionManager::resumeMission_data()
{
    QTest::addColumn<bool>("arduPilot");
    QTest::addColumn<QList<uint16_t>>("commands");
    QTest::addColumn<QList<float>>("param3");
    QTest::addColumn<int>("resumeIndex");
    QTest::addColumn<QList<int>>("expected"); // original indices, in order
    // This is a position in the new list, not an original index. It is 0 on PX4 and 1 for
    // ArduPilot, where entry 0 is the home position.
    QTest::addColumn<int>("currentEntry");
    QTest::newRow("PX4 at 6") << false << QList<uint16_t> { 22, 16, 201, 16, 206, 201, 16, 16 } << QList<float> {} << 6
                              << QList<int> { 0, 4, 5, 6, 7 } << 0;
    QTest::newRow("ArduPilot keeps home")
        << true << QList<uint16_t> { 16, 22, 16, 16, 16 } << QList<float> {} << 3 << QList<int> { 0, 1, 3, 4 } << 1;
    // Item 5 is a speed change and not a waypoint, so the mission resumes from waypoint 4. The
    // earlier speed change at 2 is kept as well, while waypoints 1 and 3 are dropped.
    QTest::newRow("speed change moves back") << false << QList<uint16_t> { 22, 16, 178, 16, 16, 178, 16 }
                                             << QList<float> {} << 5 << QList<int> { 0, 2, 4, 5, 6 } << 0;
    // Two 2000 commands precede the resume point and differ in param3: item 1 with 0 is kept, item
    // 3 with 1 is dropped.
    QTest::newRow("image capture before") << false << QList<uint16_t> { 22, 2000, 16, 2000, 16, 16 }
                                          << QList<float> { 0, 0, 0, 1, 0, 0 } << 4 << QList<int> { 0, 1, 4, 5 } << 0;
}

// Generating the resume mission also writes it to the vehicle, so the result is checked on both
// sides: what the vehicle stored and what the manager holds afterwards.
void tst_MissionManager::resumeMission()
{
    QFETCH(bool, arduPilot);
    QFETCH(QList<uint16_t>, commands);
    QFETCH(QList<float>, param3);
    QFETCH(int, resumeIndex);
    QFETCH(QList<int>, expected);
    QFETCH(int, currentEntry);
    Fixture f(arduPilot);
    f.download(commands, param3);
    QSignalSpy ready(f.manager.get(), &PlanManager::resumeMissionReady);
    QSignalSpy complete(f.manager.get(), &PlanManager::sendComplete);
    f.manager->generateResumeMission(resumeIndex);
    QVERIFY(ready.wait(2000));
    // By the time the resume mission is reported ready, its write must have completed exactly
    // once.
    QCOMPARE(complete.count(), 1);
    const QList<TestVehicleMission::Item>& stored = f.vehicle.mission().items(0);
    QCOMPARE(stored.count(), expected.count());
    for (int i = 0; i < expected.count(); i++) {
        // The first parameter still holds the index given at download, so it identifies an item
        // after renumbering. In "PX4 at 6" stored entry 1 must carry 4.
        QCOMPARE(stored[i].params[0], float(expected[i]));
    }
    const QList<MissionItem*>& held = f.manager->missionItems();
    for (int i = 0; i < held.count(); i++) {
        // Sequence numbers are reassigned without gaps, and one entry alone is flagged as current.
        QCOMPARE(held[i]->sequenceNumber(), i);
        QCOMPARE(held[i]->isCurrentItem(), i == currentEntry);
    }
    QCOMPARE(f.manager->currentIndex(), -1);
    // Each copy has one owner: the manager holds exactly the written items.
    QCOMPARE(f.manager->findChildren<MissionItem*>().count(), expected.count());
}

// Here the manager must decline. The jump command blocks the resume although it sits at 2, behind
// the requested index 1. A lone ArduPilot item is the home position, so that mission counts as
// empty.
void tst_MissionManager::resumeRefused_data()
{
    QTest::addColumn<bool>("arduPilot");
    QTest::addColumn<QList<uint16_t>>("commands");
    QTest::addColumn<QString>("message");
    QTest::newRow("DO_JUMP") << false << QList<uint16_t> { 22, 16, 177, 16 }
                             << "Unable to generate resume mission due to MAV_CMD_DO_JUMP command.";
    QTest::newRow("empty") << false << QList<uint16_t> {}
                           << "Unable to resume the mission: the vehicle's mission has no items.";
    QTest::newRow("home only") << true << QList<uint16_t> { 16 }
                               << "Unable to resume the mission: the vehicle's mission has no items.";
}

void tst_MissionManager::resumeRefused()
{
    QFETCH(bool, arduPilot);
    QFETCH(QList<uint16_t>, commands);
    QFETCH(QString, message);
    Fixture f(arduPilot);
    f.download(commands);
    // The download itself sent messages. Without clearing them the final check for an empty list
    // would fail.
    f.peer->attempted.clear();
    QSignalSpy progress(f.manager.get(), &PlanManager::inProgressChanged);
    f.manager->generateResumeMission(1);
    // No event loop runs between the call and these checks, so the refusal has to be complete when
    // generateResumeMission returns.
    QCOMPARE(f.recorder.messages, QStringList { message });
    QCOMPARE(progress.count(), 0);
    QVERIFY(f.peer->attempted.isEmpty()); // nothing sent
}

// The result is the vehicle's mission acknowledgement, 0 for accepted and 1 for an error. The last
// column is the item's "current" field, which ArduPilot reads as a marker: 2 for a go-to, 3 for an
// altitude change only.
void tst_MissionManager::guidedItem_data()
{
    QTest::addColumn<bool>("altChangeOnly");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("current");
    QTest::newRow("go to, accepted") << false << 0 << 2;
    QTest::newRow("altitude only, accepted") << true << 0 << 3;
    QTest::newRow("refused") << false << 1 << 2;
}

// A guided item is a transaction of its own: one MISSION_ITEM out, one acknowledgement back. It
// goes in progress and out again, hence two changes, and an answered item emits no sendComplete,
// whether accepted or refused.
void tst_MissionManager::guidedItem()
{
    QFETCH(bool, altChangeOnly);
    QFETCH(int, result);
    QFETCH(int, current);
    Fixture f(true);
    f.vehicle.setComponentId(1);
    f.vehicle.mission().setGuidedItemResult(uint8_t(result));
    QSignalSpy progress(f.manager.get(), &PlanManager::inProgressChanged);
    QSignalSpy errors(f.manager.get(), &PlanManager::error);
    QSignalSpy complete(f.manager.get(), &PlanManager::sendComplete);
    f.manager->writeArduPilotGuidedMissionItem(QGeoCoordinate(47.5, 8.25, 30), altChangeOnly);
    QVERIFY(f.manager->inProgress());
    QTRY_VERIFY(!f.manager->inProgress());
    QCOMPARE(progress.count(), 2);
    QCOMPARE(complete.count(), 0);
    QCOMPARE(errors.count(), result == 0 ? 0 : 1);
    if (result != 0) {
        QCOMPARE(errors.at(0).at(0).toInt(), int(PlanManager::ErrorVehicleAck));
    }
    const QList<TestVehicle::Frame> frames = f.vehicle.receivedOf(MAVLINK_MSG_ID_MISSION_ITEM);
    QCOMPARE(frames.count(), 1);
    mavlink_mission_item_t item {};
    mavlink_decode_mission_item(&frames[0].message, &item);
    QCOMPARE(int(item.current), current);
    // Frame 3 is the global frame with altitude relative to home, so the 30 is a height above
    // home.
    QCOMPARE(item.frame, uint8_t(3));
    QCOMPARE(item.target_component, uint8_t(f.peer->defaultComponentId()));
    QCOMPARE(item.x, 47.5f);
    QCOMPARE(item.z, 30.0f);
    // The guided item must not enter the manager's own mission list.
    QVERIFY(f.manager->missionItems().isEmpty());
}

// With its mission side switched off the vehicle never acknowledges. Unlike a refusal, a timeout
// does emit sendComplete, with true, next to the error that names the step.
void tst_MissionManager::guidedItemSilence()
{
    Fixture f(true);
    f.vehicle.mission().setEnabled(false);
    QSignalSpy errors(f.manager.get(), &PlanManager::error);
    QSignalSpy complete(f.manager.get(), &PlanManager::sendComplete);
    f.manager->writeArduPilotGuidedMissionItem(QGeoCoordinate(47.5, 8.25, 30), false);
    QVERIFY(complete.wait(2000));
    QCOMPARE(complete.at(0).at(0).toBool(), true);
    QCOMPARE(errors.at(0).at(0).toInt(), int(PlanManager::ErrorAckTimeout));
    QCOMPARE(errors.at(0).at(1).toString(),
        QStringLiteral("Vehicle did not respond to mission item communication: Guided Mode Item"));
}

// The load stays open because the vehicle does not answer, so the guided item meets a busy
// manager. It must be reported to the user and not sent.
void tst_MissionManager::guidedItemDuringTransferIsTold()
{
    Fixture f(true);
    f.vehicle.mission().setEnabled(false);
    f.manager->loadFromVehicle();
    f.manager->writeArduPilotGuidedMissionItem(QGeoCoordinate(47.5, 8.25, 30), false);
    QCOMPARE(f.recorder.messages.count(), 1);
    QVERIFY(!f.peer->attempted.contains(MAVLINK_MSG_ID_MISSION_ITEM));
}

void tst_MissionManager::resumeDuringTransferIsTold()
{
    Fixture f;
    f.download({ 22, 16, 16 });
    // The download needs a vehicle that answers, so this may only be switched off afterwards. The
    // second load then stays pending.
    f.vehicle.mission().setEnabled(false);
    f.manager->loadFromVehicle();
    f.peer->attempted.clear();
    f.manager->generateResumeMission(1);
    QCOMPARE(f.recorder.messages,
        QStringList { QStringLiteral("Unable to resume the mission while a plan transfer is in progress.") });
    // A MISSION_COUNT opens every mission upload, so its absence shows that no write was begun.
    QVERIFY(!f.peer->attempted.contains(MAVLINK_MSG_ID_MISSION_COUNT));
}

QTEST_GUILESS_MAIN(tst_MissionManager)
#include "tst_MissionManager.moc"
