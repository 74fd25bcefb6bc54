// The scripted test vehicle against a bare ground-station peer: a UDP socket on 127.0.0.1 and the
// project's codec, nothing of the ground station itself. What later vehicle tests rely on: the
// heartbeat, recording with times, drop rules and the responders.

#include "TestVehicle.h"
#include "TestVehicleCommands.h"
#include "TestVehicleEvents.h"
#include "TestVehicleFtp.h"
#include "TestVehicleMission.h"
#include "TestVehicleMissionFlight.h"
#include "TestVehicleParameters.h"
#include "mavlink_wire.h"
#include "msgs/command_ack.h"
#include "msgs/command_long.h"
#include "msgs/event.h"
#include "msgs/file_transfer_protocol.h"
#include "msgs/global_position_int.h"
#include "msgs/heartbeat.h"
#include "msgs/mission_ack.h"
#include "msgs/mission_count.h"
#include "msgs/mission_current.h"
#include "msgs/mission_item_int.h"
#include "msgs/mission_item_reached.h"
#include "msgs/mission_request_int.h"
#include "msgs/mission_request_list.h"
#include "msgs/param_request_list.h"
#include "msgs/param_request_read.h"
#include "msgs/param_set.h"
#include "msgs/param_value.h"
#include "msgs/request_event.h"
#include "msgs/response_event_error.h"

#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QtTest>

#include <cmath>
#include <cstring>

namespace {

// The ground station's side, as bare as it gets.
class Peer : public QObject
{
public:
    // The vehicle must have been started already: its port is read once here, and a later change
    // would go unnoticed.
    explicit Peer(TestVehicle& vehicle)
    {
        // Port 0 lets the system pick a free port, so runs side by side don't collide. The number
        // is known only after the bind, which is why setTarget() comes second.
        _socket.bind(QHostAddress::LocalHost, 0);
        vehicle.setTarget(QHostAddress::LocalHost, _socket.localPort());
        _vehiclePort = vehicle.port();
        connect(&_socket, &QUdpSocket::readyRead, this, [this] {
            // One readyRead may stand for several datagrams, so the loop empties the socket; what
            // it left behind could wait for a signal that doesn't come.
            while (_socket.hasPendingDatagrams()) {
                const QByteArray data = _socket.receiveDatagram().data();
                for (const char byte : data) {
                    mavlink_message_t message;
                    mavlink_status_t status;
                    // The parser takes one byte at a time and keeps its progress in _rx and
                    // _rxStatus. It reports MAVLINK_FRAMING_OK on the last byte of a frame whose
                    // checksum holds, so broken frames never reach the received list.
                    if (mavlink_parse_frame_char(&_rx, &_rxStatus, uint8_t(byte), &message, &status)
                        == MAVLINK_FRAMING_OK) {
                        received.append(message);
                    }
                }
            }
        });
    }

    // The field types come from the pack function and the argument types from the call, as two
    // separate packs. That lets an argument convert to its field, such as the literal "PARAM_2" to
    // a const char pointer; a single pack would deduce two different types and not compile.
    template <typename... Fields, typename... Args>
    void send(uint16_t (*pack)(uint8_t, uint8_t, uint8_t, mavlink_message_t*, Fields...), Args&&... args)
    {
        mavlink_message_t message {};
        // The peer speaks as system 255, component 190; heartbeatsAndRecording() looks for that
        // 190 in the vehicle's record.
        pack(255, 190, TestVehicle::packChannel, &message, std::forward<Args>(args)...);
        uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
        const uint16_t length = mavlink_frame_to_bytes(buffer, &message);
        _socket.writeDatagram(reinterpret_cast<const char*>(buffer), length, QHostAddress::LocalHost, _vehiclePort);
    }

    // Returns a copy in order of arrival, taken at the moment of the call. Tests that wait call it
    // again on each try, since an older copy doesn't grow.
    QList<mavlink_message_t> of(uint32_t msgid) const
    {
        QList<mavlink_message_t> messages;
        for (const mavlink_message_t& message : received) {
            if (message.msgid == msgid) {
                messages.append(message);
            }
        }
        return messages;
    }

    // Not cleared during a test, so the counts the tests wait for are totals since the peer was
    // made.
    QList<mavlink_message_t> received;

private:
    QUdpSocket _socket;
    quint16 _vehiclePort = 0;
    // The parser's state between bytes; it has to live as long as the socket's handler.
    mavlink_message_t _rx {};
    mavlink_status_t _rxStatus {};
};

uint8_t ackResult(const mavlink_message_t& message)
{
    mavlink_command_ack_t ack;
    mavlink_decode_command_ack(&message, &ack);
    return ack.result;
}

// Builds the 251-byte FTP payload: sequence in bytes 0 and 1, low byte first, opcode in 3, data
// size in 4, offset in 8 to 11 and data from 12. The rest stays zero. At most 239 bytes of data
// fit (251 - 12), and nothing here checks that. The offset is copied in the host's byte order,
// which matches the protocol on little-endian machines.
QByteArray ftpRequest(uint16_t seq, uint8_t opcode, uint32_t offset, const QByteArray& data = QByteArray())
{
    QByteArray payload(251, '\0');
    payload[0] = char(seq & 0xFF);
    payload[1] = char(seq >> 8);
    payload[3] = char(opcode);
    payload[4] = char(data.size());
    std::memcpy(payload.data() + 8, &offset, 4);
    std::memcpy(payload.data() + 12, data.constData(), size_t(data.size()));
    return payload;
}

} // namespace

// Each test makes its own vehicle and peer, so drop rules, counts and sequence numbers start
// afresh and the tests can run in any order.
class tst_TestVehicle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void heartbeatsAndRecording();
    void commands();
    void parametersWithDrops();
    void missionRoundTrip();
    void ftpReads();
    void events();
    void eventsWrapDropAndDestination();
    void incomingDropsHideFromResponders();
    void missionFlight_data();
    void missionFlight();
};

void tst_TestVehicle::init()
{
    // The pattern matches any warning with text in it, so an unexpected one fails the test. Qt
    // Test forgets this setting after each test function, hence init() and not initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void tst_TestVehicle::heartbeatsAndRecording()
{
    TestVehicle vehicle;
    vehicle.setSystemId(7);
    vehicle.setAutopilot(3);
    vehicle.setVehicleType(1);
    vehicle.setMode(1, 10);
    QVERIFY(vehicle.start());
    QVERIFY(vehicle.port() != 0);
    Peer peer(vehicle);
    vehicle.startHeartbeats(100);
    // Three heartbeats 100 ms apart take at least two intervals, which the time check at the end
    // relies on.
    QTRY_VERIFY(peer.of(MAVLINK_MSG_ID_HEARTBEAT).count() >= 3);
    const mavlink_message_t message = peer.of(MAVLINK_MSG_ID_HEARTBEAT).first();
    QCOMPARE(int(message.sysid), 7);
    // The test sets no component id, so 1 is the vehicle's default.
    QCOMPARE(int(message.compid), 1);
    // MAVLINK_STX is the start byte of MAVLink 2 frames; a MAVLink 1 frame begins with another.
    QCOMPARE(int(message.magic), MAVLINK_STX);
    mavlink_heartbeat_t heartbeat;
    mavlink_decode_heartbeat(&message, &heartbeat);
    QCOMPARE(int(heartbeat.autopilot), 3);
    QCOMPARE(int(heartbeat.type), 1);
    QCOMPARE(heartbeat.custom_mode, 10u);
    // Sequence numbers are the vehicle's own.
    const QList<mavlink_message_t> heartbeats = peer.of(MAVLINK_MSG_ID_HEARTBEAT);
    // The sum is an int, so it is cast back to a byte: after 255 the next number is 0, not 256.
    QCOMPARE(uint8_t(heartbeats[1].seq), uint8_t(heartbeats[0].seq + 1));
    vehicle.stopHeartbeats();

    // The spy exists before the peer sends, so the signal can't slip by.
    QSignalSpy received(&vehicle, &TestVehicle::messageReceived);
    peer.send(mavlink_pack_heartbeat, uint8_t(6), uint8_t(8), uint8_t(192), uint32_t(0), uint8_t(4), uint8_t(3));
    QVERIFY(received.wait(1000));
    // Only incoming frames count: the vehicle has sent at least three heartbeats of its own by
    // now, yet the count is 1.
    QCOMPARE(vehicle.receivedCount(MAVLINK_MSG_ID_HEARTBEAT), 1);
    const TestVehicle::Frame frame = vehicle.receivedOf(MAVLINK_MSG_ID_HEARTBEAT).first();
    QCOMPARE(int(frame.message.compid), 190);
    // The peer sent its heartbeat after the vehicle's third, so at least two intervals of 100 ms
    // had passed on the vehicle's clock.
    QVERIFY(frame.msecs >= 200 && frame.msecs <= vehicle.elapsedMsecs());
}

void tst_TestVehicle::commands()
{
    TestVehicle vehicle;
    QVERIFY(vehicle.start());
    Peer peer(vehicle);
    // Three cases follow: 400 gets a scripted failure, 176 gets no acknowledgement, and 520 is
    // left to the responder's default.
    vehicle.commands().setResult(400, 4); // MAV_RESULT_FAILED
    vehicle.commands().ignore(176);
    peer.send(mavlink_pack_command_long, uint8_t(1), uint8_t(1), uint16_t(400), uint8_t(0), 1.0f, 0.0f, 0.0f, 0.0f,
        0.0f, 0.0f, 0.0f);
    peer.send(mavlink_pack_command_long, uint8_t(1), uint8_t(1), uint16_t(176), uint8_t(0), 1.0f, 4.0f, 0.0f, 0.0f,
        0.0f, 0.0f, 0.0f);
    peer.send(mavlink_pack_command_long, uint8_t(1), uint8_t(1), uint16_t(520), uint8_t(0), 0.0f, 0.0f, 0.0f, 0.0f,
        0.0f, 0.0f, 0.0f);
    // Addressed to another system: not this vehicle's to answer.
    peer.send(mavlink_pack_command_long, uint8_t(9), uint8_t(1), uint16_t(520), uint8_t(0), 0.0f, 0.0f, 0.0f, 0.0f,
        0.0f, 0.0f, 0.0f);
    // The vehicle records all four commands, even the one for system 9. Waiting for them first
    // means the acknowledgements are counted once each command has had its chance to be answered.
    QTRY_COMPARE(vehicle.receivedCount(MAVLINK_MSG_ID_COMMAND_LONG), 4);
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_COMMAND_ACK).count(), 2);
    // Acknowledgements come in the order of the commands: the failure for 400, then 0 (accepted)
    // for 520. Nothing stands between them for 176.
    QCOMPARE(ackResult(peer.of(MAVLINK_MSG_ID_COMMAND_ACK)[0]), uint8_t(4));
    QCOMPARE(ackResult(peer.of(MAVLINK_MSG_ID_COMMAND_ACK)[1]), uint8_t(0));
    QCOMPARE(vehicle.commands().receivedCount(176), 1);
    // An ignored command is still in the responder's list, here second after 400. params counts
    // from 0, so params[1] is the command's second parameter.
    QCOMPARE(vehicle.commands().received()[1].params[1], 4.0f);
}

void tst_TestVehicle::parametersWithDrops()
{
    TestVehicle vehicle;
    QVERIFY(vehicle.start());
    Peer peer(vehicle);
    for (int i = 0; i < 5; i++) {
        vehicle.parameters().set(QStringLiteral("PARAM_%1").arg(i), float(i));
    }
    // The sixth parameter, with index 5 after PARAM_0 to PARAM_4.
    vehicle.parameters().setInt(QStringLiteral("SYSID_THISMAV"), 7);
    // The 3rd PARAM_VALUE and the one after it are lost.
    vehicle.dropOutgoing(MAVLINK_MSG_ID_PARAM_VALUE, 3, 2);
    peer.send(mavlink_pack_param_request_list, uint8_t(1), uint8_t(1));
    // The vehicle's own count includes dropped messages: it sends 6, of which 4 arrive.
    QTRY_COMPARE(vehicle.sentCount(MAVLINK_MSG_ID_PARAM_VALUE), 6);
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_PARAM_VALUE).count(), 4);
    QList<int> indexes;
    for (const mavlink_message_t& message : peer.of(MAVLINK_MSG_ID_PARAM_VALUE)) {
        mavlink_param_value_t value;
        mavlink_decode_param_value(&message, &value);
        indexes << value.param_index;
        // The total stays 6 in each message, which is how a ground station can tell that some are
        // missing.
        QCOMPARE(value.param_count, uint16_t(6));
    }
    // The 3rd and 4th messages carried indexes 2 and 3, so exactly these are absent.
    QCOMPARE(indexes, QList<int>({ 0, 1, 4, 5 }));

    // Asked again by name, the lost one comes.
    peer.send(mavlink_pack_param_request_read, uint8_t(1), uint8_t(1), "PARAM_2", int16_t(-1));
    // Index -1 in the request means look up by name. The drop rule has used up its two losses, so
    // this answer gets through and the total goes from 4 to 5.
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_PARAM_VALUE).count(), 5);
    mavlink_param_value_t value;
    // The list returned by of() is a temporary that lives to the end of this statement, long
    // enough for the decoder to copy from its last message.
    mavlink_decode_param_value(&peer.of(MAVLINK_MSG_ID_PARAM_VALUE).last(), &value);
    QCOMPARE(value.param_index, uint16_t(2));
    QCOMPARE(value.param_value, 2.0f);

    peer.send(mavlink_pack_param_set, uint8_t(1), uint8_t(1), "PARAM_4", 44.5f, uint8_t(9));
    // The vehicle confirms a set by sending the parameter back. Waiting for that sixth message
    // makes sure the new value is stored before it is compared.
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_PARAM_VALUE).count(), 6);
    QCOMPARE(vehicle.parameters().value(QStringLiteral("PARAM_4")), 44.5f);
}

void tst_TestVehicle::missionRoundTrip()
{
    TestVehicle vehicle;
    QVERIFY(vehicle.start());
    Peer peer(vehicle);
    // Upload of two fence items.
    peer.send(mavlink_pack_mission_count, uint8_t(1), uint8_t(1), uint16_t(2), uint8_t(1), uint32_t(0));
    // The vehicle drives the upload: the count makes it ask for item 0.
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_MISSION_REQUEST_INT).count(), 1);
    for (uint16_t seq = 0; seq < 2; seq++) {
        // Each item's x is 470000000 plus its number, so the stored items can be told apart; the
        // second must read 470000001.
        peer.send(mavlink_pack_mission_item_int, uint8_t(1), uint8_t(1), seq, uint8_t(3), uint16_t(5001), uint8_t(0),
            uint8_t(1), 4.0f, 0.0f, 0.0f, 0.0f, int32_t(470000000 + seq), int32_t(80000000), 0.0f, uint8_t(1));
        // Item 1 may go out only once the vehicle has asked for it. After the last item no further
        // request comes, but the acknowledgement.
        if (seq == 0) {
            QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_MISSION_REQUEST_INT).count(), 2);
        }
    }
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_MISSION_ACK).count(), 1);
    QCOMPARE(vehicle.mission().uploadsCompleted(1), 1);
    QCOMPARE(vehicle.mission().items(1).count(), 2);
    QCOMPARE(vehicle.mission().items(1)[1].x, 470000001);
    // Each mission type has its own list: the fence upload, type 1, leaves the flight plan, type
    // 0, empty.
    QVERIFY(vehicle.mission().items(0).isEmpty());

    // Download of the same.
    peer.send(mavlink_pack_mission_request_list, uint8_t(1), uint8_t(1), uint8_t(1));
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_MISSION_COUNT).count(), 1);
    mavlink_mission_count_t count;
    mavlink_decode_mission_count(&peer.of(MAVLINK_MSG_ID_MISSION_COUNT).first(), &count);
    QCOMPARE(count.count, uint16_t(2));
    QCOMPARE(count.mission_type, uint8_t(1));
    // Item 1 is asked for without item 0 before it, so the answer has to follow the number in the
    // request and not a running position.
    peer.send(mavlink_pack_mission_request_int, uint8_t(1), uint8_t(1), uint16_t(1), uint8_t(1));
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_MISSION_ITEM_INT).count(), 1);
    mavlink_mission_item_int_t item;
    mavlink_decode_mission_item_int(&peer.of(MAVLINK_MSG_ID_MISSION_ITEM_INT).first(), &item);
    QCOMPARE(item.seq, uint16_t(1));
    QCOMPARE(item.command, uint16_t(5001));
    QCOMPARE(item.param1, 4.0f);
}

void tst_TestVehicle::ftpReads()
{
    TestVehicle vehicle;
    QVERIFY(vehicle.start());
    Peer peer(vehicle);
    QByteArray contents;
    for (int i = 0; i < 600; i++) {
        // The pattern repeats every 251 bytes, which differs from the 239 a reply can carry.
        // Chunks therefore start with different values (0, 239, 227), and a swapped or repeated
        // one would show in the comparison.
        contents.append(char(i % 251));
    }
    vehicle.ftp().setFile(QStringLiteral("@PARAM/param.pck"), contents);

    // Collects the payloads received so far, whole, so the byte positions used below are those of
    // ftpRequest().
    auto replies = [&peer] {
        QList<QByteArray> payloads;
        for (const mavlink_message_t& message : peer.of(MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL)) {
            mavlink_file_transfer_protocol_t ftp;
            mavlink_decode_file_transfer_protocol(&message, &ftp);
            payloads << QByteArray(reinterpret_cast<const char*>(ftp.payload), 251);
        }
        return payloads;
    };
    auto send = [&peer](const QByteArray& payload) {
        peer.send(mavlink_pack_file_transfer_protocol, uint8_t(0), uint8_t(1), uint8_t(1),
            reinterpret_cast<const uint8_t*>(payload.constData()));
    };

    send(ftpRequest(1, TestVehicleFtp::OpOpenFileRO, 0, QByteArrayLiteral("/nothing")));
    send(ftpRequest(2, TestVehicleFtp::OpOpenFileRO, 0, QByteArrayLiteral("@PARAM/param.pck")));
    send(ftpRequest(3, TestVehicleFtp::OpBurstReadFile, 0));
    // Offset 600 is the first one past the file's last byte, so the read is refused with the
    // end-of-file error.
    send(ftpRequest(7, TestVehicleFtp::OpReadFile, 600));
    // One refusal for the unknown file, one answer to the open, three burst chunks (239 + 239 +
    // 122 = 600) and one refusal at the end of the file.
    QTRY_COMPARE(replies().count(), 1 + 1 + 3 + 1);
    const QList<QByteArray> r = replies();
    QCOMPARE(uint8_t(r[0][3]), uint8_t(TestVehicleFtp::OpNak));
    // A refusal carries its error code in the first data byte.
    QCOMPARE(uint8_t(r[0][12]), uint8_t(TestVehicleFtp::ErrFileNotFound));
    QCOMPARE(uint8_t(r[0][0]), uint8_t(2)); // the request's sequence + 1
    QCOMPARE(uint8_t(r[1][3]), uint8_t(TestVehicleFtp::OpAck));
    uint32_t size = 0;
    // The answer to an open carries the file's size as four data bytes.
    std::memcpy(&size, r[1].constData() + 12, 4);
    QCOMPARE(size, 600u);
    QByteArray read;
    for (int i = 2; i < 5; i++) {
        // Byte 4 is the chunk's length. Without the cast a signed char would turn 239 into -17,
        // and mid() would return everything up to the payload's end, padding included.
        read.append(r[i].mid(12, uint8_t(r[i][4])));
        QCOMPARE(uint8_t(r[i][6]), uint8_t(i == 4 ? 1 : 0)); // burst complete on the last
    }
    QCOMPARE(read, contents);
    QCOMPARE(uint8_t(r[5][3]), uint8_t(TestVehicleFtp::OpNak));
    QCOMPARE(uint8_t(r[5][12]), uint8_t(TestVehicleFtp::ErrEndOfFile));
}

void tst_TestVehicle::events()
{
    TestVehicle vehicle;
    QVERIFY(vehicle.start());
    Peer peer(vehicle);
    // Sequence numbers start at 0, and sendEvent() returns the one it used.
    QCOMPARE(vehicle.events().sendEvent(1000, 0x66, QByteArray(3, 'x')), uint16_t(0));
    QCOMPARE(vehicle.events().sendEvent(1001, 0x66), uint16_t(1));
    // Event 0 has already been sent, so the peer still gets both; forgetting it only prevents a
    // resend.
    vehicle.events().forget(0);
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_EVENT).count(), 2);

    peer.send(mavlink_pack_request_event, uint8_t(1), uint8_t(1), uint16_t(0), uint16_t(1));
    // The request covers 0 to 1. Event 1 comes again as the third message, while the forgotten 0
    // yields an error instead.
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_EVENT).count(), 3);
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_RESPONSE_EVENT_ERROR).count(), 1);
    mavlink_response_event_error_t error;
    mavlink_decode_response_event_error(&peer.of(MAVLINK_MSG_ID_RESPONSE_EVENT_ERROR).first(), &error);
    QCOMPARE(error.sequence, uint16_t(0));
    // The error also names the oldest event still held, so the ground station knows where to
    // resume.
    QCOMPARE(error.sequence_oldest_available, uint16_t(1));
    mavlink_event_t event;
    mavlink_decode_event(&peer.of(MAVLINK_MSG_ID_EVENT).last(), &event);
    QCOMPARE(event.id, 1001u);
    QCOMPARE(event.sequence, uint16_t(1));
}

void tst_TestVehicle::eventsWrapDropAndDestination()
{
    TestVehicle vehicle;
    QVERIFY(vehicle.start());
    Peer peer(vehicle);
    // Three events from here cross the end of the 16-bit range: 65535, 0, 1.
    vehicle.events().setNextSequence(65535);
    // The rule goes by sequence number and is set before event 0 exists, so that its very first
    // transmission is lost.
    vehicle.events().dropEvent(0, 2); // the first transmission and the first resend
    vehicle.events().setDestination(7, 8);
    QCOMPARE(vehicle.events().sendEvent(1000, 0x66), uint16_t(65535));
    QCOMPARE(vehicle.events().sendEvent(1001, 0x66), uint16_t(0));
    QCOMPARE(vehicle.events().sendEvent(1002, 0x66), uint16_t(1));
    // Three were sent, but 0 was dropped, so 65535 and 1 arrive.
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_EVENT).count(), 2);

    // A request across the wrap: 65535 comes again, 0 is lost once more.
    peer.send(mavlink_pack_request_event, uint8_t(1), uint8_t(1), uint16_t(65535), uint16_t(0));
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_EVENT).count(), 3);
    peer.send(mavlink_pack_request_event, uint8_t(1), uint8_t(1), uint16_t(0), uint16_t(0));
    // The rule's two losses are used up, so the third transmission of 0 gets through.
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_EVENT).count(), 4);
    QList<int> sequences;
    for (const mavlink_message_t& message : peer.of(MAVLINK_MSG_ID_EVENT)) {
        mavlink_event_t event;
        mavlink_decode_event(&message, &event);
        QCOMPARE(event.destination_system, uint8_t(7));
        QCOMPARE(event.destination_component, uint8_t(8));
        sequences << event.sequence;
    }
    // The order of arrival: the first two sent, then the two resends.
    QCOMPARE(sequences, QList<int>({ 65535, 1, 65535, 0 }));
}

void tst_TestVehicle::incomingDropsHideFromResponders()
{
    TestVehicle vehicle;
    QVERIFY(vehicle.start());
    Peer peer(vehicle);
    // The first try of a command is lost on its way; the retry is answered.
    vehicle.dropIncoming(MAVLINK_MSG_ID_COMMAND_LONG, 1);
    for (int i = 0; i < 2; i++) {
        // The confirmation field carries the try's number, 0 then 1, which later tells which of
        // the two was answered.
        peer.send(mavlink_pack_command_long, uint8_t(1), uint8_t(1), uint16_t(400), uint8_t(i), 1.0f, 0.0f, 0.0f, 0.0f,
            0.0f, 0.0f, 0.0f);
    }
    // The vehicle's record keeps the lost frame too, marked as dropped; the responder sees only
    // what got past the rule.
    QTRY_COMPARE(vehicle.receivedCount(MAVLINK_MSG_ID_COMMAND_LONG), 2);
    QVERIFY(vehicle.received().first().dropped);
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_COMMAND_ACK).count(), 1);
    QCOMPARE(vehicle.commands().received().count(), 1);
    // Confirmation 1 shows that the responder got the retry and not the first try.
    QCOMPARE(int(vehicle.commands().received().first().confirmation), 1);
}

void tst_TestVehicle::missionFlight_data()
{
    QTest::addColumn<bool>("arduPilot");
    // PX4 flies once armed in its mission mode; ArduPilot is armed in another mode and told to start.
    QTest::newRow("PX4") << false;
    QTest::newRow("ArduPilot") << true;
}

void tst_TestVehicle::missionFlight()
{
    QFETCH(bool, arduPilot);
    TestVehicle vehicle;
    const uint32_t missionMode = arduPilot ? 3 : 0x04040000;
    if (arduPilot) {
        vehicle.setArduPilot(2);
        vehicle.mission().setArduPilot(true);
    }
    vehicle.commands().setFollowsModeAndArming(true);
    QVERIFY(vehicle.start());
    Peer peer(vehicle);
    TestVehicleMissionFlight flight(vehicle);
    flight.setMissionMode(missionMode);
    // Short steps, so that a handful of items is flown well within the ten seconds allowed below.
    flight.setStepInterval(5);
    flight.setStepsPerItem(2);
    // Places an item north of the start, in metres, at about 111111 m to a degree of latitude: 100
    // m is 0.0009 degrees, or 9000 in the 1e-7 degree units of x. The longitude is the same for
    // each item, so the track runs due north.
    auto item = [](uint16_t command, double north, float altitude, uint8_t frame = 3) {
        TestVehicleMission::Item item;
        item.command = command;
        item.frame = frame;
        item.x = int32_t(std::lround((47.3977 + north / 111111.0) * 1e7));
        item.y = int32_t(std::lround(8.5456 * 1e7));
        item.z = altitude;
        return item;
    };
    // Home (ArduPilot only), take-off, a speed change (no position), two waypoints, a landing.
    QList<TestVehicleMission::Item> items { item(22, 0, 20), item(178, 0, 0, 2), item(16, 100, 30), item(16, 200, 30),
        item(21, 250, 0) };
    // ArduPilot keeps home as item 0, which moves the other items up by one.
    if (arduPilot) {
        items.prepend(item(16, 0, 0, 0));
    }
    // The plan is written straight into the mission responder; the upload has its own test.
    vehicle.mission().items(0) = items;
    // The first item actually flown: PX4 flies 0 to 4, ArduPilot 1 to 5.
    const int first = arduPilot ? 1 : 0;

    // Armed outside the mission mode (ArduPilot's Guided): it waits to be told.
    vehicle.setMode(uint8_t(1 | 128), arduPilot ? 4 : 0x00030000);
    // The armed bit, 128, is not enough by itself: the mode must be the mission's too.
    QVERIFY(!flight.flying());
    if (arduPilot) {
        // Command 300 is the mission start. It travels through the socket, so it takes effect only
        // once the event loop runs.
        peer.send(mavlink_pack_command_long, uint8_t(1), uint8_t(1), uint16_t(300), uint8_t(0), 0.0f, 0.0f, 0.0f, 0.0f,
            0.0f, 0.0f, 0.0f);
    } else {
        vehicle.setMode(uint8_t(1 | 128), missionMode);
    }
    // The spy is in place before wait() runs the event loop; one made after the flight's end would
    // wait for a signal already gone.
    QSignalSpy finished(&flight, &TestVehicleMissionFlight::flightFinished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(vehicle.customMode(), missionMode);
    QList<int> expected;
    for (int seq = first; seq < items.count(); seq++) {
        expected << seq;
    }
    // The speed change has no position to fly to, yet it counts as reached in its turn.
    QCOMPARE(flight.itemsReached(), expected);
    // Landed and disarmed at the landing point.
    QCOMPARE(vehicle.baseMode() & 128, 0);
    // The landing item lies 250 m north of the start; half a metre allows for rounding along the
    // way.
    QVERIFY(flight.position().distanceTo(QGeoCoordinate(47.3977 + 250 / 111111.0, 8.5456)) < 0.5);

    // The flight's end is a signal inside this process, while its messages still have to come
    // through the socket, hence the wait.
    QTRY_COMPARE(peer.of(MAVLINK_MSG_ID_MISSION_ITEM_REACHED).count(), expected.count());
    QList<int> reached;
    for (const mavlink_message_t& message : peer.of(MAVLINK_MSG_ID_MISSION_ITEM_REACHED)) {
        mavlink_mission_item_reached_t itemReached;
        mavlink_decode_mission_item_reached(&message, &itemReached);
        reached << itemReached.seq;
    }
    QCOMPARE(reached, expected);
    // The current item only moves forward, through every item, and the mission ends complete.
    QList<int> current;
    uint8_t lastState = 0;
    for (const mavlink_message_t& message : peer.of(MAVLINK_MSG_ID_MISSION_CURRENT)) {
        mavlink_mission_current_t missionCurrent;
        mavlink_decode_mission_current(&message, &missionCurrent);
        // The total counts the home item as well: 5 for PX4, 6 for ArduPilot.
        QCOMPARE(missionCurrent.total, uint16_t(items.count()));
        // Repeats of the same item are folded, so 1, 1, 2 becomes 1, 2. A step back would add an
        // entry and fail the comparison below.
        if (current.isEmpty() || current.last() != missionCurrent.seq) {
            current << missionCurrent.seq;
        }
        lastState = missionCurrent.mission_state;
    }
    QCOMPARE(current, expected);
    QCOMPARE(lastState, uint8_t(5));
    // Positions on the way: climbing to 30 m between the waypoints, down to the ground at the end.
    QTRY_VERIFY(peer.of(MAVLINK_MSG_ID_GLOBAL_POSITION_INT).count() >= 6);
    mavlink_global_position_int_t position;
    mavlink_decode_global_position_int(&peer.of(MAVLINK_MSG_ID_GLOBAL_POSITION_INT).last(), &position);
    // Altitudes are in millimetres: 0 above home and 400000, or 400 m, above sea level.
    QCOMPARE(position.relative_alt, 0);
    QCOMPARE(position.alt, 400000);
    bool sawCruise = false;
    for (const mavlink_message_t& message : peer.of(MAVLINK_MSG_ID_GLOBAL_POSITION_INT)) {
        mavlink_decode_global_position_int(&message, &position);
        // One position at exactly 30000 mm is enough; both waypoints lie at 30 m, so the leg
        // between them is flown at that height.
        sawCruise = sawCruise || position.relative_alt == 30000;
    }
    QVERIFY(sawCruise);
}

// Runs the tests with a core application: sockets and timers get their event loop, and no display
// is needed.
QTEST_GUILESS_MAIN(tst_TestVehicle)
#include "tst_TestVehicle.moc"
