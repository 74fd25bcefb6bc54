// The RTCM forwarder against two scripted vehicles over UDP: how each message is cut into
// GPS_RTCM_DATA, the sequence ids, and what a vehicle reassembles from it.

#include "RTCMMavlink.h"
#include "RtcmReassembler.h"
#include "VehicleTestFixture.h"

#include <QtTest/QtTest>

// Every data row gets its own forwarder, vehicles and links. A test hands messages to the
// forwarder, waits until the expected number of frames has arrived, and only then reads their
// contents.
class tst_RTCMMavlink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fragments_data();
    void fragments();
    void sequenceAdvancesPerMessage();
    void tooLongIsDroppedAndCounted();
    void nothingWithoutVehicles();

private:
    bool _connectBoth();
    QList<TestVehicle*> _testVehicles() const { return { _testA.get(), _testB.get() }; }

    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testA;
    std::unique_ptr<TestVehicle> _testB;
};

namespace {

// Byte i is (7i + 3) mod 256. The pattern repeats only after 256 bytes, so fragments cut at 0,
// 180, 360 and 540 begin with 3, 239, 219 and 199, and a misplaced one changes the reassembled
// message.
QByteArray messageOf(int length)
{
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i) {
        bytes[i] = char((i * 7 + 3) & 0xFF);
    }
    return bytes;
}

} // namespace

void tst_RTCMMavlink::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoRTCMMavlinkTest"));
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
    qRegisterMetaType<Vehicle*>("Vehicle*");
}

void tst_RTCMMavlink::init()
{
    // Any warning with text now fails the test unless QTest::ignoreMessage() announced it. The
    // pattern lasts for one test, so it is set here and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testA = std::make_unique<TestVehicle>();
    _testB = std::make_unique<TestVehicle>();
    _testB->setSystemId(2);
}

void tst_RTCMMavlink::cleanup()
{
    // The links go while the vehicles they join still exist. Member destructors would take the
    // vehicles first.
    _links.reset();
    _testA.reset();
    _testB.reset();
    _backend.reset();
}

// Returns a bool because a QVERIFY in here would leave only this helper and let the calling test
// run on.
bool tst_RTCMMavlink::_connectBoth()
{
    return VehicleTest::linkVehicle(*_testA, *_links) && VehicleTest::linkVehicle(*_testB, *_links);
}

void tst_RTCMMavlink::fragments_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("lengths"); // of the GPS_RTCM_DATA, in order
    QTest::addColumn<bool>("fragmented");

    QTest::newRow("179 bytes whole") << 179 << QList<int> { 179 } << false;
    QTest::newRow("180 bytes whole") << 180 << QList<int> { 180 } << false;
    QTest::newRow("181 bytes in two") << 181 << QList<int> { 180, 1 } << true;
    // A fragment shorter than 180 bytes ends a message. 360 is 2 * 180, so neither fragment is
    // short and an empty third one has to mark the end.
    QTest::newRow("360 bytes end on an empty fragment") << 360 << QList<int> { 180, 180, 0 } << true;
    QTest::newRow("400 bytes in three") << 400 << QList<int> { 180, 180, 40 } << true;
    QTest::newRow("540 bytes end on an empty fragment") << 540 << QList<int> { 180, 180, 180, 0 } << true;
    // Four fragments are all that the two-bit index can number, so the fourth ends the message
    // even when full and no empty one follows.
    QTest::newRow("720 bytes in four") << 720 << QList<int> { 180, 180, 180, 180 } << true;
}

void tst_RTCMMavlink::fragments()
{
    QFETCH(int, length);
    QFETCH(QList<int>, lengths);
    QFETCH(bool, fragmented);
    QVERIFY(_connectBoth());

    RTCMMavlink forwarder;
    // The first message takes sequence id 0; the second shows the id in the flags.
    forwarder.RTCMDataUpdate(messageOf(10));
    const QByteArray message = messageOf(length);
    forwarder.RTCMDataUpdate(message);

    for (TestVehicle* const vehicle : _testVehicles()) {
        QTRY_COMPARE_WITH_TIMEOUT(vehicle->receivedCount(MAVLINK_MSG_ID_GPS_RTCM_DATA), 1 + lengths.size(), 3000);
        const QList<TestVehicle::Frame> frames = vehicle->receivedOf(MAVLINK_MSG_ID_GPS_RTCM_DATA);
        for (int i = 0; i < lengths.size(); ++i) {
            mavlink_gps_rtcm_data_t data {};
            mavlink_decode_gps_rtcm_data(&frames[i + 1].message, &data);
            QCOMPARE(int(data.len), lengths[i]);
            // Bit 0 marks a fragment, bits 1 and 2 hold its index, and the sequence id starts at
            // bit 3. With id 1, the 400-byte row expects 9, 11 and 13; a whole message carries 8.
            const uint8_t expectedFlags = fragmented ? uint8_t(1 | (i << 1) | (1 << 3)) : uint8_t(1 << 3);
            QCOMPARE(int(data.flags), int(expectedFlags));
            QCOMPARE(int(frames[i + 1].message.compid), 190);
        }
        QCOMPARE(RtcmReassembler::of(*vehicle).complete, (QList<QByteArray> { messageOf(10), message }));
    }
}

void tst_RTCMMavlink::sequenceAdvancesPerMessage()
{
    QVERIFY(_connectBoth());
    RTCMMavlink forwarder;
    // Fragmented messages: the id moves once per message, not per fragment.
    for (int i = 0; i < 33; ++i) {
        forwarder.RTCMDataUpdate(messageOf(200));
    }
    for (TestVehicle* const vehicle : _testVehicles()) {
        QTRY_COMPARE_WITH_TIMEOUT(vehicle->receivedCount(MAVLINK_MSG_ID_GPS_RTCM_DATA), 66, 3000);
        const RtcmReassembler reassembler = RtcmReassembler::of(*vehicle);
        QCOMPARE(reassembler.complete.size(), 33);
        for (int i = 0; i < 33; ++i) {
            // 200 bytes make two fragments, so message i owns flags 2i and 2i + 1. The id has five
            // bits: message 32, at flags 64 and 65, is back at id 0.
            QCOMPARE(int(reassembler.flags[2 * i] >> 3), i % 32);
            QCOMPARE(int(reassembler.flags[2 * i + 1] >> 3), i % 32);
        }
    }
}

void tst_RTCMMavlink::tooLongIsDroppedAndCounted()
{
    QVERIFY(_connectBoth());
    RTCMMavlink forwarder;
    // Excuses one warning only. The second drop, of 1029 bytes, has to stay silent or the pattern
    // from init() fails the test, yet it still counts.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("RTCM message of 721 bytes is too long")));
    forwarder.RTCMDataUpdate(messageOf(721));
    forwarder.RTCMDataUpdate(messageOf(1029));
    forwarder.RTCMDataUpdate(messageOf(50));
    QCOMPARE(forwarder.droppedMessages(), 2);
    for (TestVehicle* const vehicle : _testVehicles()) {
        QTRY_COMPARE_WITH_TIMEOUT(vehicle->receivedCount(MAVLINK_MSG_ID_GPS_RTCM_DATA), 1, 3000);
        // A dropped message takes no sequence id: the vehicles see no gap.
        QCOMPARE(RtcmReassembler::of(*vehicle).flags, QList<uint8_t> { 0 });
    }
}

void tst_RTCMMavlink::nothingWithoutVehicles()
{
    RTCMMavlink forwarder;
    forwarder.RTCMDataUpdate(messageOf(400));
    QVERIFY(_connectBoth());
    forwarder.RTCMDataUpdate(messageOf(20));
    // The 400 bytes sent before a vehicle was linked are not queued; if they were, three more
    // frames would arrive.
    QTRY_COMPARE_WITH_TIMEOUT(_testA->receivedCount(MAVLINK_MSG_ID_GPS_RTCM_DATA), 1, 3000);
    QCOMPARE(_testA->receivedOf(MAVLINK_MSG_ID_GPS_RTCM_DATA).size(), 1);
}

QTEST_GUILESS_MAIN(tst_RTCMMavlink)
#include "tst_RTCMMavlink.moc"
