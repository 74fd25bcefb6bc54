// The mission transfer protocol against the scripted test vehicle over UDP: reads, writes and
// clears with their retries, the firmware differences, the refusals and their texts, and soaks
// with seeded loss each way. Timers are shortened through setTiming.

#include "MissionItem.h"
#include "PlanManager.h"
#include "PlanTestPeer.h"
#include "TestVehicle.h"
#include "TestVehicleMission.h"
#include "msgs/mission_ack.h"
#include "msgs/mission_clear_all.h"
#include "msgs/mission_count.h"
#include "msgs/mission_item_int.h"
#include "msgs/mission_request_int.h"
#include "msgs/mission_request_list.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

namespace {

// Reply and item timeouts given to every manager the fixture makes. They are short so that tests
// which use up all retries stay quick: seven sends 40 ms apart take about 280 ms.
constexpr int ackMsecs = 40;
constexpr int itemMsecs = 15;
// The soaks allow far longer for a reply than the vehicle needs to ask again: about twenty repeats
// at 15 ms fit into 300 ms.
constexpr int soakAckMsecs = 300;
constexpr int soakRerequestMsecs = 15;

// One scripted vehicle with the peer through which managers talk to it. A manager holds on to the
// peer, so it must be declared after the fixture in a test and thus be destroyed before it.
struct Fixture {
    Fixture(bool arduPilot = false)
    {
        vehicle.start();
        peer = std::make_unique<PlanTestPeer>(vehicle);
        peer->arduPilot = arduPilot;
        vehicle.mission().setArduPilot(arduPilot);
        // The vehicle asks again for a missing item after 10 ms, sooner than either manager
        // timeout.
        vehicle.mission().setRerequestInterval(10);
    }

    // Plan types follow MAVLink: 0 is the mission, 1 the fence and 2 the rally points. Each
    // manager handles a single type.
    std::unique_ptr<PlanManager> manager(int planType = 0)
    {
        auto result = std::make_unique<PlanManager>(*peer, planType);
        result->setTiming(ackMsecs, itemMsecs);
        return result;
    }

    // Declared before the peer, which is built on it, so that the peer is destroyed first.
    TestVehicle vehicle;
    std::unique_ptr<PlanTestPeer> peer;
};

// Builds an item as the vehicle stores it, with x and y in raw wire units. Fields not set here
// keep the defaults of Item.
TestVehicleMission::Item wireItem(uint16_t command, uint8_t frame, float param1, int32_t x, int32_t y, float z)
{
    TestVehicleMission::Item item;
    item.command = command;
    item.frame = frame;
    item.params[0] = param1;
    item.x = x;
    item.y = y;
    item.z = z;
    return item;
}

// Each item carries its index in param 1 as well as in its sequence number, so a test can still
// tell which item it was after renumbering. Param 2 is 0.5 throughout, and neighbours lie 1e-5
// degree, or 100 wire units, apart.
QList<MissionItem*> waypoints(int count)
{
    QList<MissionItem*> items;
    for (int i = 0; i < count; i++) {
        items.append(new MissionItem(i, 16, 3, i, 0.5, 0, 0, 47.0 + i * 1e-5, 8.0 + i * 1e-5, 10 + i, true, false));
    }
    return items;
}

// The message struct T is deduced from the decode function passed in, so the two cannot be
// mismatched.
template <typename T> T decoded(const mavlink_message_t& message, void (*decode)(const mavlink_message_t*, T*))
{
    T value {};
    decode(&message, &value);
    return value;
}

// Answers the ground station's MISSION_COUNT by hand (the responder is off).
void onCount(TestVehicle& vehicle, QObject* context, std::function<void()> step)
{
    // The connection lasts as long as the context object. The step runs for each count that
    // arrives, so a count sent again triggers it again.
    QObject::connect(&vehicle, &TestVehicle::messageReceived, context, [step](const mavlink_message_t& message) {
        if (message.msgid == MAVLINK_MSG_ID_MISSION_COUNT) {
            step();
        }
    });
}

// Asks for one item by hand, as a vehicle would. The trailing 0 is the mission type, so this suits
// only a manager of type 0.
void request(TestVehicle& vehicle, uint16_t seq)
{
    vehicle.send(
        mavlink_pack_mission_request_int, PlanTestPeer::gcsSystemId, PlanTestPeer::gcsComponentId, seq, uint8_t(0));
}

// Sends an acknowledgement for mission type 0; a result of 0 means accepted.
void ack(TestVehicle& vehicle, uint8_t result)
{
    vehicle.send(mavlink_pack_mission_ack, PlanTestPeer::gcsSystemId, PlanTestPeer::gcsComponentId, result, uint8_t(0),
        uint32_t(0));
}

} // namespace

// Each test builds its own fixture and manager, so nothing carries over between tests. A slot
// ending in _data supplies the rows for the slot it is named after.
class tst_PlanManager : public QObject
{
    Q_OBJECT

private slots:
    // Registers the message struct with the meta-type system, so that signals carrying it can be
    // queued or recorded by a spy.
    void initTestCase() { qRegisterMetaType<mavlink_message_t>("mavlink_message_t"); }
    void countZero();
    void silentVehicleRead();
    void silentVehicleItemSpacing();
    void silentVehicleWrite();
    void removeAllWithoutLink();
    void px4HomeItemSkippedAndJumpsShifted();
    void framesAndScalingOnRead();
    void writeRoundsPositions();
    void writeErrors_data();
    void writeErrors();
    void lostFinalAckResendsLastItem();
    void finalAckNeverArrives();
    void emptyWriteRetries_data();
    void emptyWriteRetries();
    void foreignRepliesIgnored();
    void readTakesPendingItemsAndIgnoresRepeats();
    void successfulWriteResetsIndices();
    void soak_data();
    void soak();
};

// An empty plan on the vehicle is a successful read: no error flag, progress at 1.0 and an empty
// list. The manager still has to acknowledge it, or the vehicle would be left with the transfer
// open.
void tst_PlanManager::countZero()
{
    Fixture f;
    auto manager = f.manager();
    QSignalSpy progress(manager.get(), &PlanManager::progressPctChanged);
    QSignalSpy available(manager.get(), &PlanManager::newMissionItemsAvailable);
    manager->loadFromVehicle();
    QVERIFY(available.wait(2000));
    QCOMPARE(available.at(0).at(0).toBool(), false);
    QCOMPARE(progress.last().at(0).toDouble(), 1.0);
    QVERIFY(manager->missionItems().isEmpty());
    // The ack travels over UDP and may arrive after the manager has already reported completion,
    // so it is polled for.
    QTRY_COMPARE(f.vehicle.receivedCount(MAVLINK_MSG_ID_MISSION_ACK), 1);
    const auto acked
        = decoded(f.vehicle.receivedOf(MAVLINK_MSG_ID_MISSION_ACK).first().message, &mavlink_decode_mission_ack);
    QCOMPARE(acked.type, uint8_t(0));
}

void tst_PlanManager::silentVehicleRead()
{
    Fixture f;
    // A disabled responder answers nothing, but the vehicle still records what it receives, which
    // is how the retries are counted.
    f.vehicle.mission().setEnabled(false);
    auto manager = f.manager();
    QSignalSpy errors(manager.get(), &PlanManager::error);
    QSignalSpy available(manager.get(), &PlanManager::newMissionItemsAvailable);
    manager->loadFromVehicle();
    // newMissionItemsAvailable is emitted for a failed read too, after the error, so it serves as
    // the end of the transfer in both cases.
    QVERIFY(available.wait(3000));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), int(PlanManager::ErrorRetryLimit));
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Mission request list failed, maximum retries exceeded."));
    const QList<TestVehicle::Frame> lists = f.vehicle.receivedOf(MAVLINK_MSG_ID_MISSION_REQUEST_LIST);
    // The first request and six retries.
    QCOMPARE(lists.count(), 7);
    for (int i = 1; i < lists.count(); i++) {
        // One reply timeout apart (timer resolution allows a little less).
        QVERIFY2(lists[i].msecs - lists[i - 1].msecs >= ackMsecs - 5, qPrintable(QString::number(i)));
    }
    // After giving up the manager must be idle again, or it could not take another transfer.
    QVERIFY(!manager->inProgress());
}

// Here the list request is answered and the loss starts one stage later. The vehicle holds one
// item, so the manager learns of a count of 1 and then gets no reply to its item requests, which
// have their own retry limit and error text.
void tst_PlanManager::silentVehicleItemSpacing()
{
    Fixture f;
    f.vehicle.mission().items(0) = { wireItem(16, 3, 0, 1, 2, 3) };
    // Drops 100 messages starting with the first, far more than the manager will send.
    f.vehicle.dropIncoming(MAVLINK_MSG_ID_MISSION_REQUEST_INT, 1, 100);
    auto manager = f.manager();
    QSignalSpy errors(manager.get(), &PlanManager::error);
    QSignalSpy available(manager.get(), &PlanManager::newMissionItemsAvailable);
    manager->loadFromVehicle();
    QVERIFY(available.wait(3000));
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Mission read failed, maximum retries exceeded."));
    // Dropped messages still count as received, so all seven tries for the single item show up.
    QCOMPARE(f.vehicle.receivedCount(MAVLINK_MSG_ID_MISSION_REQUEST_INT), 7);
    // The count had arrived, but a read that fails later must not leave anything in the list.
    QVERIFY(manager->missionItems().isEmpty());
}

void tst_PlanManager::silentVehicleWrite()
{
    Fixture f;
    f.vehicle.mission().setEnabled(false);
    auto manager = f.manager();
    QSignalSpy errors(manager.get(), &PlanManager::error);
    QSignalSpy complete(manager.get(), &PlanManager::sendComplete);
    // True only says that the write was started. Its outcome comes with sendComplete, whose
    // argument is true on failure.
    QVERIFY(manager->writeMissionItems(waypoints(3)));
    QVERIFY(complete.wait(3000));
    QCOMPARE(complete.at(0).at(0).toBool(), true);
    QCOMPARE(errors.at(0).at(0).toInt(), int(PlanManager::ErrorRetryLimit));
    QCOMPARE(
        errors.at(0).at(1).toString(), QStringLiteral("Mission write mission count failed, maximum retries exceeded."));
    QCOMPARE(f.vehicle.receivedCount(MAVLINK_MSG_ID_MISSION_COUNT), 7);
}

void tst_PlanManager::removeAllWithoutLink()
{
    Fixture f;
    f.peer->linkUp = false;
    auto manager = f.manager();
    QSignalSpy errors(manager.get(), &PlanManager::error);
    QSignalSpy complete(manager.get(), &PlanManager::removeAllComplete);
    manager->removeAll();
    QVERIFY(complete.wait(3000));
    QCOMPARE(complete.at(0).at(0).toBool(), true);
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Mission remove all, maximum retries exceeded."));
    // Nothing reaches the vehicle with the link down, so the tries are counted at the peer. Each
    // one uses up a retry even though it could not be sent, which is what brings the operation to
    // an end.
    QCOMPARE(f.peer->attempted.count(MAVLINK_MSG_ID_MISSION_CLEAR_ALL), 7);
}

// For firmware other than ArduPilot the first item, home, is not sent. The rest move down by one,
// so a jump target must move with them: items 0 to 3 become wire items 0 to 2, and a jump to 3 is
// stored as a jump to 2. Reading adds the one back.
void tst_PlanManager::px4HomeItemSkippedAndJumpsShifted()
{
    Fixture f;
    auto manager = f.manager();
    QList<MissionItem*> items = waypoints(4);
    // Command 177 is DO_JUMP; its first parameter is the sequence number to jump to, so it is the
    // only parameter here that gets shifted.
    items[3]->setCommand(177);
    items[3]->setFrame(2);
    items[3]->setParam1(3);
    // Kept because the manager takes over the items it sends but not this one, which the test has
    // to delete itself.
    MissionItem* const home = items[0];
    QSignalSpy complete(manager.get(), &PlanManager::sendComplete);
    QVERIFY(manager->writeMissionItems(items));
    QVERIFY(complete.wait(2000));
    QCOMPARE(complete.at(0).at(0).toBool(), false);
    QVERIFY(home->parent() == nullptr); // the skipped home item stays the caller's
    delete home;

    const auto count
        = decoded(f.vehicle.receivedOf(MAVLINK_MSG_ID_MISSION_COUNT).first().message, &mavlink_decode_mission_count);
    QCOMPARE(count.count, uint16_t(3));
    const QList<TestVehicleMission::Item>& stored = f.vehicle.mission().items(0);
    QCOMPARE(stored.count(), 3);
    // The items were built with the current flag off, so the manager sets it on the first item it
    // sends.
    QCOMPARE(stored[0].current, uint8_t(1));
    QCOMPARE(stored[0].params[0], 1.0f); // the old second item
    QCOMPARE(stored[2].command, uint16_t(177));
    QCOMPARE(stored[2].params[0], 2.0f);

    QSignalSpy available(manager.get(), &PlanManager::newMissionItemsAvailable);
    manager->loadFromVehicle();
    QVERIFY(available.wait(2000));
    QCOMPARE(manager->missionItems().count(), 3);
    // The vehicle holds 2 and the manager shows 3, the number used when the plan was written.
    QCOMPARE(manager->missionItems()[2]->param1(), 3.0);
}

// Integer frames are mapped to their plain counterparts, 5 to 0 and 6 to 3, while 2 stays as it
// is. Global positions are scaled from wire units, so 475000000 becomes 47.5. An item in frame 2
// has no position, so its x and y of 7 and 9 are taken over unscaled.
void tst_PlanManager::framesAndScalingOnRead()
{
    Fixture f;
    f.vehicle.mission().items(0) = {
        wireItem(16, 5, 0, 475000000, 85000000, 10),
        wireItem(16, 6, 0, -335000000, 1515000000, 20),
        wireItem(178, 2, 1, 7, 9, 0),
    };
    auto manager = f.manager();
    QSignalSpy available(manager.get(), &PlanManager::newMissionItemsAvailable);
    manager->loadFromVehicle();
    QVERIFY(available.wait(2000));
    const QList<MissionItem*>& items = manager->missionItems();
    QCOMPARE(items.count(), 3);
    QCOMPARE(items[0]->frame(), 0);
    QCOMPARE(items[1]->frame(), 3);
    QCOMPARE(items[2]->frame(), 2);
    QCOMPARE(items[0]->param5(), 47.5);
    QCOMPARE(items[1]->param6(), 151.5);
    QCOMPARE(items[2]->param5(), 7.0);
    QCOMPARE(items[2]->param6(), 9.0);
}

void tst_PlanManager::writeRoundsPositions()
{
    Fixture f;
    // With home kept, stored[0] and stored[1] are the two items below; otherwise the first would
    // be skipped.
    f.peer->arduPilot = true; // keeps every item
    auto manager = f.manager();
    QList<MissionItem*> items;
    // 0.12345678 degrees is 1234567.8 in wire units: rounded, not cut to 1234567.
    items.append(new MissionItem(0, 16, 3, 0, 0, 0, 0, 0.12345678, -0.12345678, 5, true, false));
    // Neither value can be converted directly: casting NaN or an out-of-range double to an integer
    // is undefined in C++. Both have to be caught before the cast, and both end up as the largest
    // int32 value.
    items.append(new MissionItem(1, 16, 3, 0, 0, 0, 0, std::nan(""), 1e300, 5, true, false));
    QSignalSpy complete(manager.get(), &PlanManager::sendComplete);
    QVERIFY(manager->writeMissionItems(items));
    QVERIFY(complete.wait(2000));
    const QList<TestVehicleMission::Item>& stored = f.vehicle.mission().items(0);
    QCOMPARE(stored[0].x, 1234568);
    QCOMPARE(stored[0].y, -1234568);
    QCOMPARE(stored[1].x, std::numeric_limits<int32_t>::max()); // NaN: not specified
    QCOMPARE(stored[1].y, std::numeric_limits<int32_t>::max()); // held at the end of the range
}

// Each script names a branch in writeErrors(); a code of -1 marks the row that must succeed. In
// the first row four waypoints less home give a count of 3, and the vehicle asks for item 5, hence
// "3:5" in the text.
void tst_PlanManager::writeErrors_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("arduPilot");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("request outside range") << "out of range" << false << int(PlanManager::ErrorRequestOutOfRange)
                                           << "Vehicle requested item outside range, count:request 3:5. Send to "
                                              "Vehicle failed.";
    QTest::newRow("requests stop") << "stop after 1" << false << int(PlanManager::ErrorMissingRequests)
                                   << "Vehicle did not request all items from ground station: MISSION_REQUEST";
    QTest::newRow("ack 13 PX4") << "ack 13" << false << int(PlanManager::ErrorVehicleAck)
                                << "Received mission item out of sequence. Item #0 Command: MAV_CMD(16)";
    QTest::newRow("ack 13 ArduPilot ignored") << "ack 13" << true << -1 << "";
    QTest::newRow("param 2 refused") << "refuse 4" << false << int(PlanManager::ErrorVehicleAck)
                                     << "Param 2 invalid value. Item #4 Command: MAV_CMD(16) Value: 0.25";
    QTest::newRow("accepted before the items") << "accept early" << false << int(PlanManager::ErrorVehicleAck)
                                               << "The vehicle accepted the upload before asking for all of its items.";
}

void tst_PlanManager::writeErrors()
{
    QFETCH(QString, script);
    QFETCH(bool, arduPilot);
    QFETCH(int, code);
    QFETCH(QString, text);
    Fixture f(arduPilot);
    auto manager = f.manager();
    QObject context;
    // PX4 drops the home item and ArduPilot keeps it, so both cases put three items on the wire.
    QList<MissionItem*> items = waypoints(arduPilot ? 3 : 4);
    if (script == QLatin1String("refuse 4")) {
        // Six waypoints become wire items 0 to 4. The vehicle refuses item 4 with result 7,
        // invalid param 2. Only that item has 0.25 there, the others 0.5, so the value in the
        // error text shows that the right item was looked up.
        items = waypoints(6);
        items[5]->setParam2(0.25); // index 4 once the home item is skipped
        f.vehicle.mission().refuse(0, 4, 7);
    } else if (script == QLatin1String("out of range")) {
        f.vehicle.mission().setEnabled(false);
        onCount(f.vehicle, &context, [&f] { request(f.vehicle, 5); });
    } else if (script == QLatin1String("stop after 1")) {
        f.vehicle.mission().setEnabled(false);
        // Items 0 and 1 are requested and item 2 never is. The manager must time out waiting for
        // that request instead of treating the upload as done.
        onCount(f.vehicle, &context, [&f] {
            request(f.vehicle, 0);
            request(f.vehicle, 1);
        });
    } else if (script == QLatin1String("accept early")) {
        f.vehicle.mission().setEnabled(false);
        // The ack answers the count directly, before a single item was requested. Although it says
        // accepted, the vehicle cannot have the items, so the manager must report a failure.
        onCount(f.vehicle, &context, [&f] { ack(f.vehicle, 0); });
    } else if (script == QLatin1String("ack 13")) {
        // The first item is answered with ack 13, then the upload goes on normally.
        f.vehicle.dropIncoming(MAVLINK_MSG_ID_MISSION_ITEM_INT, 1, 1);
        // The signal fires for the dropped item too, and the count check limits the reply to that
        // first one. Item 0 is then requested by hand; when it comes again it reaches the
        // responder, which carries on from there.
        QObject::connect(&f.vehicle, &TestVehicle::messageReceived, &context, [&f](const mavlink_message_t& m) {
            if (m.msgid == MAVLINK_MSG_ID_MISSION_ITEM_INT && f.vehicle.receivedCount(m.msgid) == 1) {
                ack(f.vehicle, 13);
                request(f.vehicle, 0);
            }
        });
    }
    QSignalSpy errors(manager.get(), &PlanManager::error);
    QSignalSpy complete(manager.get(), &PlanManager::sendComplete);
    QVERIFY(manager->writeMissionItems(items));
    QVERIFY(complete.wait(3000));
    // The ArduPilot row: ack 13 must cause no error, and all three items must arrive.
    if (code < 0) {
        QCOMPARE(errors.count(), 0);
        QCOMPARE(complete.at(0).at(0).toBool(), false);
        QCOMPARE(f.vehicle.mission().items(0).count(), 3);
        return;
    }
    QCOMPARE(complete.at(0).at(0).toBool(), true);
    // One failure must produce exactly one error, not a further one from a timeout that was still
    // running.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), code);
    QCOMPARE(errors.at(0).at(1).toString(), text);
    QVERIFY(manager->missionItems().isEmpty());
}

// Losing the final ack leaves the manager unsure whether the last item arrived, so it sends that
// item again, and the vehicle answers each copy with a new ack. The first two acks are dropped and
// the third ends the write.
void tst_PlanManager::lostFinalAckResendsLastItem()
{
    Fixture f;
    f.vehicle.dropOutgoing(MAVLINK_MSG_ID_MISSION_ACK, 1, 2);
    auto manager = f.manager();
    QSignalSpy errors(manager.get(), &PlanManager::error);
    QSignalSpy complete(manager.get(), &PlanManager::sendComplete);
    QVERIFY(manager->writeMissionItems(waypoints(4)));
    QVERIFY(complete.wait(3000));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(complete.at(0).at(0).toBool(), false);
    // The four waypoints less the skipped home item.
    QCOMPARE(manager->missionItems().count(), 3);
    // Three items requested once, the last one sent again for each lost ack.
    QCOMPARE(f.vehicle.receivedCount(MAVLINK_MSG_ID_MISSION_ITEM_INT), 5);
}

// The same resending as in lostFinalAckResendsLastItem(), but no ack gets through and the retries
// run out. The error code is the one used for missing requests, so only the text tells the two
// cases apart.
void tst_PlanManager::finalAckNeverArrives()
{
    Fixture f;
    f.vehicle.dropOutgoing(MAVLINK_MSG_ID_MISSION_ACK, 1, 100);
    auto manager = f.manager();
    QSignalSpy errors(manager.get(), &PlanManager::error);
    QSignalSpy complete(manager.get(), &PlanManager::sendComplete);
    QVERIFY(manager->writeMissionItems(waypoints(4)));
    QVERIFY(complete.wait(3000));
    QCOMPARE(complete.at(0).at(0).toBool(), true);
    QCOMPARE(errors.at(0).at(0).toInt(), int(PlanManager::ErrorMissingRequests));
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Mission write failed, vehicle failed to send final ack."));
    // The upload was not confirmed, so the manager must not present the items as the vehicle's
    // plan.
    QVERIFY(manager->missionItems().isEmpty());
}

void tst_PlanManager::emptyWriteRetries_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("counts"); // MISSION_COUNT messages the vehicle saw sent

    // One loss costs one extra count, whether the count itself or its ack went missing. A silent
    // vehicle gets the first count and six retries, 7 in all.
    QTest::newRow("count lost once") << QByteArray("count") << true << 2;
    QTest::newRow("ack lost once") << QByteArray("ack") << true << 2;
    QTest::newRow("vehicle silent") << QByteArray("silent") << false << 7;
}

void tst_PlanManager::emptyWriteRetries()
{
    QFETCH(QByteArray, fault);
    QFETCH(bool, success);
    QFETCH(int, counts);

    // Clearing the rally points by sending none: the vehicle asks for no item, so only the count
    // and its ack carry the exchange.
    Fixture f;
    // Something has to be stored beforehand, or an empty list at the end would not prove that the
    // count of 0 was acted on.
    f.vehicle.mission().items(2) = { wireItem(5100, 3, 0, 1, 2, 3) };
    if (fault == "count") {
        f.vehicle.dropIncoming(MAVLINK_MSG_ID_MISSION_COUNT, 1, 1);
    } else if (fault == "ack") {
        f.vehicle.dropOutgoing(MAVLINK_MSG_ID_MISSION_ACK, 1, 1);
    } else {
        f.vehicle.mission().setEnabled(false);
    }
    // Type 2 matches the stored rally point above; a manager of another type would leave it alone.
    auto manager = f.manager(2);
    QSignalSpy errors(manager.get(), &PlanManager::error);
    QSignalSpy complete(manager.get(), &PlanManager::sendComplete);
    QVERIFY(manager->writeMissionItems({}));
    QVERIFY(complete.wait(3000));
    // The signal carries an error flag, so it is the opposite of success.
    QCOMPARE(complete.at(0).at(0).toBool(), !success);
    QCOMPARE(f.vehicle.receivedCount(MAVLINK_MSG_ID_MISSION_COUNT), counts);
    if (success) {
        QCOMPARE(errors.count(), 0);
        QVERIFY(f.vehicle.mission().items(2).isEmpty());
    } else {
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(1).toString(),
            QStringLiteral("Mission write mission count failed, maximum retries exceeded."));
    }
    QVERIFY(!manager->inProgress());
}

// Replies for another plan type or from another system must not be taken for the answer. Both
// carry a count of 9, so accepting either would make the manager request items; the real answer is
// 0 and leads to none.
void tst_PlanManager::foreignRepliesIgnored()
{
    Fixture f;
    f.vehicle.mission().items(0) = { wireItem(16, 3, 0, 1, 2, 3) };
    // The stored item is never offered, since the responder is off and the replies below are all
    // sent by hand.
    f.vehicle.mission().setEnabled(false);
    auto manager = f.manager();
    QObject context;
    QObject::connect(&f.vehicle, &TestVehicle::messageReceived, &context, [&f](const mavlink_message_t& m) {
        if (m.msgid != MAVLINK_MSG_ID_MISSION_REQUEST_LIST) {
            return;
        }
        // Another plan type, then another system, then a short (MAVLink 1 length) count of 0.
        f.vehicle.send(mavlink_pack_mission_count, PlanTestPeer::gcsSystemId, PlanTestPeer::gcsComponentId, uint16_t(9),
            uint8_t(1), uint32_t(0));
        mavlink_message_t other {};
        // Packed directly to set the sender to system 2; the fixture's vehicle is system 1, as in
        // the valid reply further down.
        mavlink_pack_mission_count(2, 1, TestVehicle::packChannel, &other, PlanTestPeer::gcsSystemId,
            PlanTestPeer::gcsComponentId, uint16_t(9), uint8_t(0), uint32_t(0));
        f.vehicle.sendMessage(other);
        mavlink_message_t shortCount {};
        mavlink_pack_mission_count(1, 1, TestVehicle::packChannel, &shortCount, PlanTestPeer::gcsSystemId,
            PlanTestPeer::gcsComponentId, uint16_t(0), uint8_t(0), uint32_t(0));
        // Two bytes of count and one for each target make 4. MAVLink reads fields beyond the
        // received length as zero, so the message still counts as one for the mission.
        shortCount.len = 4; // count and targets only: the mission type reads as 0
        f.vehicle.sendMessage(shortCount);
    });
    QSignalSpy errors(manager.get(), &PlanManager::error);
    QSignalSpy available(manager.get(), &PlanManager::newMissionItemsAvailable);
    manager->loadFromVehicle();
    QVERIFY(available.wait(2000));
    QCOMPARE(errors.count(), 0);
    QVERIFY(manager->missionItems().isEmpty());
    // The deciding check: not one item was asked for, so neither count of 9 was used.
    QCOMPARE(f.vehicle.receivedCount(MAVLINK_MSG_ID_MISSION_REQUEST_INT), 0);
}

// A read whose vehicle sends an item before it was asked for (still to read: taken) and an item a
// second time (ignored, the wait for the one asked goes on, nothing is asked again). The list is the
// vehicle's order, whatever order the items came in.
void tst_PlanManager::readTakesPendingItemsAndIgnoresRepeats()
{
    Fixture f;
    f.vehicle.mission().setEnabled(false);
    auto manager = f.manager();
    // Every value depends on the sequence number, so a misplaced item shows up: item 2 has 20 in
    // param 1 and an altitude of 22.
    const auto sendItem = [&f](uint16_t seq) {
        f.vehicle.send(mavlink_pack_mission_item_int, PlanTestPeer::gcsSystemId, PlanTestPeer::gcsComponentId, seq,
            uint8_t(3), uint16_t(16), uint8_t(0), uint8_t(1), float(seq * 10), 0.0f, 0.0f, 0.0f,
            int32_t(470000000 + seq), int32_t(80000000 + seq), float(20 + seq), uint8_t(0));
    };
    // Declared before the context, which is destroyed first and so ends the connection before the
    // list the lambda refers to is gone.
    QList<int> requested;
    QObject context;
    QObject::connect(&f.vehicle, &TestVehicle::messageReceived, &context, [&](const mavlink_message_t& m) {
        if (m.msgid == MAVLINK_MSG_ID_MISSION_REQUEST_LIST) {
            f.vehicle.send(mavlink_pack_mission_count, PlanTestPeer::gcsSystemId, PlanTestPeer::gcsComponentId,
                uint16_t(3), uint8_t(0), uint32_t(0));
        } else if (m.msgid == MAVLINK_MSG_ID_MISSION_REQUEST_INT) {
            const int seq = decoded(m, &mavlink_decode_mission_request_int).seq;
            requested.append(seq);
            // Tested before the sequence number, so it applies to the very first request only.
            // When 0 is asked for again the last branch sends it.
            if (requested.count() == 1) {
                sendItem(1); // asked for 0, item 1 comes first
            } else if (seq == 2) {
                sendItem(0); // a repeat, while 2 is awaited
                sendItem(2);
            } else {
                sendItem(uint16_t(seq));
            }
        }
    });
    QSignalSpy errors(manager.get(), &PlanManager::error);
    QSignalSpy available(manager.get(), &PlanManager::newMissionItemsAvailable);
    manager->loadFromVehicle();
    QVERIFY(available.wait(2000));
    QCOMPARE(errors.count(), 0);
    // 0, then 0 again (the first item taken was 1), then 2; the repeat of 0 asked for nothing.
    QCOMPARE(requested, QList<int>({ 0, 0, 2 }));
    // Item 1 was received before item 0, so ascending sequence numbers show that the list is
    // ordered by number and not by arrival.
    const QList<MissionItem*> items = manager->missionItems();
    QCOMPARE(items.count(), 3);
    for (int i = 0; i < 3; i++) {
        QCOMPARE(items[i]->sequenceNumber(), i);
        QCOMPARE(items[i]->param1(), i * 10.0);
        QCOMPARE(items[i]->param7(), 20.0 + i);
    }
}

// Indices that referred to the old plan mean nothing in the new one. A successful write therefore
// reports the current index as -1, and each of the two signals fires once.
void tst_PlanManager::successfulWriteResetsIndices()
{
    Fixture f;
    auto manager = f.manager();
    QSignalSpy current(manager.get(), &PlanManager::currentIndexChanged);
    QSignalSpy last(manager.get(), &PlanManager::lastCurrentIndexChanged);
    QSignalSpy complete(manager.get(), &PlanManager::sendComplete);
    QVERIFY(manager->writeMissionItems(waypoints(3)));
    QVERIFY(complete.wait(2000));
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.at(0).at(0).toInt(), -1);
    QCOMPARE(last.count(), 1);
}

// Eight rows for each of three seeds. At 5% loss the retries must carry the transfer through; at
// 20% it may fail, but then it has to fail cleanly. Fixed seeds make the random choices the same
// in each run.
void tst_PlanManager::soak_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("loss");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("mustSucceed");
    const quint32 seeds[] = { 11, 2024, 77777 };
    for (const quint32 seed : seeds) {
        for (const bool upload : { true, false }) {
            const char* const way = upload ? "upload" : "download";
            QTest::addRow("mission %s 500 at 5%% seed %u", way, seed) << 0 << upload << 500 << 0.05 << seed << true;
            QTest::addRow("mission %s 100 at 20%% seed %u", way, seed) << 0 << upload << 100 << 0.2 << seed << false;
        }
        QTest::addRow("fence upload 100 at 5%% seed %u", seed) << 1 << true << 100 << 0.05 << seed << true;
        QTest::addRow("rally download 100 at 5%% seed %u", seed) << 2 << false << 100 << 0.05 << seed << true;
        QTest::addRow("fence download 50 at 20%% seed %u", seed) << 1 << false << 50 << 0.2 << seed << false;
        QTest::addRow("rally upload 50 at 20%% seed %u", seed) << 2 << true << 50 << 0.2 << seed << false;
    }
}

// Sends or reads a random plan over a lossy link, then compares it field by field with what the
// vehicle stores and what the manager holds. The data is chosen to survive the conversions
// exactly, so any difference comes from the transfer.
void tst_PlanManager::soak()
{
    QFETCH(int, planType);
    QFETCH(bool, upload);
    QFETCH(int, count);
    QFETCH(double, loss);
    QFETCH(quint32, seed);
    QFETCH(bool, mustSucceed);

    Fixture f(true); // no home item juggling: the lists compare one to one
    // The same loss rate applies in both directions. The link gets the seed itself, and the items
    // below come from a separate generator.
    f.vehicle.mission().setLink(0, loss, loss, seed);
    QRandomGenerator random(seed);
    QList<TestVehicleMission::Item> expected;
    for (int i = 0; i < count; i++) {
        TestVehicleMission::Item item;
        // Rally points use command 5100 and the other types 16 to 19. Fence rows carry these too,
        // as only the transfer is tested and not the meaning of the items.
        item.command = uint16_t(planType == 2 ? 5100 : 16 + random.bounded(4));
        item.frame = uint8_t(random.bounded(2) ? 3 : 0);
        item.autocontinue = uint8_t(random.bounded(2));
        for (float& param : item.params) {
            // Multiples of 1/8 up to 124.875, which a 32-bit float holds exactly. The quarters
            // used for the altitude below have the same property.
            param = float(random.bounded(1000)) / 8.0f;
        }
        // Latitudes from -90 to just under 90 degrees in wire units.
        item.x = int32_t(random.bounded(1800000000)) - 900000000;
        // From -100 to just under 100 degrees. The span of 2000000000 still fits a signed 32-bit
        // bound, which the full 360 degrees would not.
        item.y = int32_t(random.bounded(2000000000)) - 1000000000;
        item.z = float(random.bounded(5000)) / 4.0f;
        // On upload the manager marks the first item as current, although the items are handed
        // over with the flag off. On download nothing sets it.
        item.current = uint8_t(upload && i == 0 ? 1 : 0);
        expected.append(item);
    }
    auto manager = f.manager(planType);
    // The vehicle asks again for a lost item well before the manager gives up, even when the event
    // loop stalls under load; the reply timeout only runs out for a lost count or final ack.
    manager->setTiming(soakAckMsecs, itemMsecs);
    f.vehicle.mission().setRerequestInterval(soakRerequestMsecs);
    QSignalSpy errors(manager.get(), &PlanManager::error);
    // Both signals end a transfer whether it worked or not and have the same signature, so one spy
    // can serve both directions.
    QSignalSpy done(manager.get(), upload ? &PlanManager::sendComplete : &PlanManager::newMissionItemsAvailable);
    if (upload) {
        QList<MissionItem*> items;
        for (int i = 0; i < count; i++) {
            const TestVehicleMission::Item& e = expected[i];
            // The degrees computed here are not exact, but the error is far below half a wire
            // unit, so rounding on the way out gives back the original integer.
            items.append(new MissionItem(i, e.command, e.frame, e.params[0], e.params[1], e.params[2], e.params[3],
                e.x * 1e-7, e.y * 1e-7, e.z, e.autocontinue != 0, false));
        }
        QVERIFY(manager->writeMissionItems(items));
    } else {
        // Placed straight into the vehicle's store, so a download row does not depend on an upload
        // having worked.
        f.vehicle.mission().items(uint8_t(planType)) = expected;
        manager->loadFromVehicle();
    }
    QVERIFY(done.wait(30000));
    const bool failed = !errors.isEmpty();
    if (mustSucceed) {
        // The manager's error text is shown on failure; it is read only if there is one, since the
        // spy is empty otherwise.
        QVERIFY2(!failed, failed ? qPrintable(errors.at(0).at(1).toString()) : "");
    }
    if (failed) {
        QCOMPARE(errors.count(), 1);
        QVERIFY(!errors.at(0).at(1).toString().isEmpty());
        // A failed transfer never leaves a partial list as the vehicle's plan.
        QVERIFY(manager->missionItems().isEmpty());
        if (upload) {
            const int stored = int(f.vehicle.mission().items(uint8_t(planType)).count());
            // The vehicle replaces its plan as a whole. The full count is possible despite the
            // error when every item arrived but the final ack was lost.
            QVERIFY(stored == 0 || stored == count);
        }
        return;
    }
    const QList<TestVehicleMission::Item>& stored = f.vehicle.mission().items(uint8_t(planType));
    // After an upload the manager holds the list it sent, so the same comparison works for both
    // directions.
    const QList<MissionItem*>& held = manager->missionItems();
    QCOMPARE(stored.count(), count);
    QCOMPARE(held.count(), count);
    for (int i = 0; i < count; i++) {
        const TestVehicleMission::Item& e = expected[i];
        const TestVehicleMission::Item& s = stored[i];
        const MissionItem& h = *held[i];
        QCOMPARE(s.command, e.command);
        QCOMPARE(s.frame, e.frame);
        QCOMPARE(s.autocontinue, e.autocontinue);
        QCOMPARE(s.current, e.current);
        QCOMPARE(s.x, e.x);
        QCOMPARE(s.y, e.y);
        QCOMPARE(s.z, e.z);
        QCOMPARE(h.command(), int(e.command));
        QCOMPARE(h.frame(), int(e.frame));
        QCOMPARE(h.autoContinue(), e.autocontinue != 0);
        QCOMPARE(h.sequenceNumber(), i);
        // Rounding back to wire units avoids comparing degrees that carry floating-point error.
        QCOMPARE(qRound(h.param5() * 1e7), e.x);
        QCOMPARE(qRound(h.param6() * 1e7), e.y);
        // The manager keeps doubles while the wire carries floats, so the value is narrowed before
        // comparing.
        QCOMPARE(float(h.param7()), e.z);
        for (int p = 0; p < 4; p++) {
            QCOMPARE(s.params[p], e.params[p]);
            // The manager numbers its parameters from 1, while the wire item's array starts at 0.
            QCOMPARE(float(h.param(p + 1)), e.params[p]);
        }
    }
}

QTEST_GUILESS_MAIN(tst_PlanManager)
#include "tst_PlanManager.moc"
