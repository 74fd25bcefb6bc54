// Framing: the parser state machine through mavlink_parse_byte, finishing and serialising frames.

#include "MAVLinkTestHelpers.h"
#include "msgs/command_ack.h"
#include "msgs/command_long.h"
#include "msgs/encapsulated_data.h"
#include "msgs/heartbeat.h"

#include <QtTest/QtTest>

using namespace MAVLinkTestHelpers;

namespace {
// Builds frames on one channel and parses them on another, so that sender and receiver state stay
// apart. Good frames come from the pack functions, and damaged or unusual ones are made by
// changing bytes or with rawFrameV2. The tests then look at the frames returned, the status copy
// handed out with each byte and the channel's own status, which differ in places. Channel state
// outlives a test, so init clears both channels and the signing streams before each one.
constexpr uint8_t kTx = 3;
constexpr uint8_t kRx = 4;

QByteArray heartbeatFrame(uint8_t seqOffset = 0, uint32_t customMode = 0x01020304)
{
    mavlink_message_t msg;
    // Packing takes the sequence number from the channel, so it is set first. The value is the
    // frame's own number, not an addition to the current one.
    mavlink_get_channel_status(kTx)->current_tx_seq = seqOffset;
    // The last argument, 3, is the payload's final byte. As it is not zero, nothing is trimmed and
    // the frame is 10 + 9 + 2 = 21 bytes long.
    mavlink_pack_heartbeat(1, 1, kTx, &msg, 2, 12, 0x81, customMode, 4, 3);
    return frameBytes(msg);
}
} // namespace

class tst_MAVLinkParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void crcIsMcrf4xx();
    void crcOfBufferMatchesBytewise();
    void noiseStaysIdle();
    void goodFrameUpdatesStatus();
    void unknownIncompatFlagDropsFrame();
    void unknownMessageIdUsesCrcExtraZero_data();
    void unknownMessageIdUsesCrcExtraZero();
    void badCrcIsParseFailure();
    void failingStartByteBeginsNextFrame();
    void signedFrameWithBadCrcIsAbandoned();
    void badCrcSignedFrameNeverGoodThroughFrameParser();
    void trailingZerosAreTrimmed_data();
    void trailingZerosAreTrimmed();
    void shortCommandLongDecodesWithZeros();
    void mavlink1ChannelSendsMinLengthOnly();
    void mavlink1ExtendedMessageDecodesWithZeroExtensions();
    void longestFrameIs280Bytes();
    void receivedUntrimmedFrameSerialisesUnchanged();
    void sequenceNumbersWrap();
    void invalidChannelWarns();
};

void tst_MAVLinkParser::init()
{
    // Also takes back what single tests switch on, such as MAVLink 1 output or signing.
    resetChannel(kTx);
    resetChannel(kRx);
    resetSigningStreams();
}

void tst_MAVLinkParser::crcIsMcrf4xx()
{
    // Check value of CRC-16/MCRF4XX.
    QCOMPARE(mavlink_crc_calculate(reinterpret_cast<const uint8_t*>("123456789"), 9), uint16_t(0x6F91));
}

void tst_MAVLinkParser::crcOfBufferMatchesBytewise()
{
    // The bit-level definition of the checksum, against the table-driven buffer routine.
    auto bitwise = [](const QByteArray& data) {
        // The start value is also the checksum of an empty buffer, the first case of the loop
        // below.
        uint16_t crc = 0xFFFF;
        for (char ch : data) {
            uint8_t t = uint8_t(uint8_t(ch) ^ (crc & 0xFF));
            // The cast drops the bits that the shift moves beyond the low byte.
            t = uint8_t(t ^ (t << 4));
            crc = uint16_t((crc >> 8) ^ (uint16_t(t) << 8) ^ (uint16_t(t) << 3) ^ (t >> 4));
        }
        return crc;
    };
    QByteArray data;
    for (int len = 0; len < 300; ++len) {
        QCOMPARE(mavlink_crc_calculate(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())),
                 bitwise(data));
        // 73 is odd, so the first 256 appended bytes take every byte value once.
        data.append(char(len * 73 + 5));
    }
}

void tst_MAVLinkParser::noiseStaysIdle()
{
    QByteArray noise;
    for (int i = 0; i < 4096; ++i) {
        // 37 is odd, so each run of 256 steps covers every byte value. The 4096 steps make 16
        // runs, and leaving out the two start bytes keeps 4064 bytes.
        const uint8_t b = uint8_t((i * 37 + 11) & 0xFF);
        if (b != MAVLINK_STX && b != MAVLINK_STX_MAVLINK1) {
            noise.append(char(b));
        }
    }
    const FeedResult r = feed(kRx, noise);
    QVERIFY(r.messages.isEmpty());
    QCOMPARE(r.parseErrors, 0);
    const mavlink_status_t* s = mavlink_get_channel_status(kRx);
    // A cleared channel may remain in its initial state, since no start byte has moved it on.
    QVERIFY(s->parse_state == MAVLINK_PARSE_STATE_UNINIT || s->parse_state == MAVLINK_PARSE_STATE_IDLE);
    QCOMPARE(int(s->packet_rx_success_count), 0);
}

void tst_MAVLinkParser::goodFrameUpdatesStatus()
{
    mavlink_get_channel_status(kRx)->packet_rx_drop_count = 9;  // undefined until the first good frame
    const QByteArray frame = heartbeatFrame(41);
    mavlink_message_t msg;
    mavlink_status_t copy;
    for (int i = 0; i < frame.size() - 1; ++i) {
        QCOMPARE(int(mavlink_parse_byte(kRx, uint8_t(frame[i]), &msg, &copy)), 0);
    }
    QCOMPARE(int(mavlink_parse_byte(kRx, uint8_t(frame.back()), &msg, &copy)), 1);
    const mavlink_status_t* s = mavlink_get_channel_status(kRx);
    // The channel keeps the number just received, while the copy below holds the next one
    // expected, 42.
    QCOMPARE(int(s->current_rx_seq), 41);
    QCOMPARE(int(s->packet_rx_success_count), 1);
    // The first good frame clears the stale 9, and starting at sequence 41 does not count as 41
    // lost frames.
    QCOMPARE(int(s->packet_rx_drop_count), 0);
    QCOMPARE(int(copy.current_rx_seq), 42);
    QCOMPARE(int(copy.packet_rx_success_count), 1);
    QCOMPARE(int(copy.parse_state), int(MAVLINK_PARSE_STATE_IDLE));

    mavlink_heartbeat_t hb;
    mavlink_decode_heartbeat(&msg, &hb);
    QCOMPARE(hb.custom_mode, 0x01020304u);
    QCOMPARE(int(hb.type), 2);
    QCOMPARE(int(hb.autopilot), 12);
    QCOMPARE(int(hb.mavlink_version), 3);
}

void tst_MAVLinkParser::unknownIncompatFlagDropsFrame()
{
    QByteArray bad = heartbeatFrame();
    // Byte 2 of a MAVLink 2 frame holds the incompatibility flags. The parser must refuse a bit it
    // does not know, as the frame's layout may then differ.
    bad[2] = char(0x02);
    const QByteArray good = heartbeatFrame(5);
    mavlink_message_t msg;
    mavlink_status_t copy;
    int errorsAtFlagsByte = -1;
    for (int i = 0; i < bad.size(); ++i) {
        QCOMPARE(int(mavlink_parse_byte(kRx, uint8_t(bad[i]), &msg, &copy)), 0);
        // The drop has to happen at the flags byte itself, not at the checksum. The remaining
        // bytes still go in and must not produce a frame.
        if (i == 2) {
            errorsAtFlagsByte = copy.packet_rx_drop_count;
            QCOMPARE(int(copy.parse_state), int(MAVLINK_PARSE_STATE_IDLE));
        }
    }
    QCOMPARE(errorsAtFlagsByte, 1);
    const FeedResult r = feed(kRx, good);
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(int(r.messages[0].seq), 5);
}

void tst_MAVLinkParser::unknownMessageIdUsesCrcExtraZero_data()
{
    QTest::addColumn<int>("senderCrcExtra");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("sender used 0") << 0 << true;
    QTest::newRow("sender used 17") << 17 << false;
}

void tst_MAVLinkParser::unknownMessageIdUsesCrcExtraZero()
{
    QFETCH(int, senderCrcExtra);
    QFETCH(bool, accepted);
    // The test depends on this id being absent from the table. If the dialect gains it, another id
    // is needed.
    QVERIFY(!mavlink_get_message_entry(0x00ABCD));
    const FeedResult r = feed(kRx, rawFrameV2(0x00ABCD, QByteArray("\x01\x02\x03", 3), uint8_t(senderCrcExtra)));
    QCOMPARE(r.messages.size(), accepted ? 1 : 0);
    // The checksum fails on the last byte, so this error comes from the channel status that feed
    // adds at its end.
    QCOMPARE(r.parseErrors, accepted ? 0 : 1);
    if (accepted) {
        QCOMPARE(r.messages[0].msgid, 0x00ABCDu);
        QCOMPARE(int(r.messages[0].len), 3);
    }
}

void tst_MAVLinkParser::badCrcIsParseFailure()
{
    QByteArray bad = heartbeatFrame();
    // The last byte is the high half of the checksum. Flipping one bit makes sure that it is
    // wrong.
    bad[bad.size() - 1] = char(bad.back() ^ 0x01);
    mavlink_message_t msg;
    mavlink_status_t copy;
    for (char c : bad) {
        QCOMPARE(int(mavlink_parse_byte(kRx, uint8_t(c), &msg, &copy)), 0);
    }
    const mavlink_status_t* s = mavlink_get_channel_status(kRx);
    // The failure waits here until the next byte's status copy carries it out.
    QCOMPARE(int(s->parse_error), 1);
    QCOMPARE(int(s->msg_received), int(MAVLINK_FRAMING_INCOMPLETE));
    QCOMPARE(int(s->parse_state), int(MAVLINK_PARSE_STATE_IDLE));
    QCOMPARE(int(s->packet_rx_success_count), 0);
    // The error is reported once, with the next byte, and the parser goes on.
    const FeedResult r = feed(kRx, heartbeatFrame(9));
    // One and not two: the first byte of the good frame reports the old failure, and the channel
    // has none left when feed adds its own count.
    QCOMPARE(r.parseErrors, 1);
    QCOMPARE(r.messages.size(), 1);
}

void tst_MAVLinkParser::failingStartByteBeginsNextFrame()
{
    // Find a frame whose true CRC high byte is not 0xFD, then corrupt that byte into 0xFD.
    QByteArray bad;
    // Were the byte 0xFD already, writing it again would leave the frame valid. The loop has no
    // limit and ends at the first mode that gives another value.
    for (uint32_t mode = 0;; ++mode) {
        bad = heartbeatFrame(0, mode);
        if (uint8_t(bad.back()) != MAVLINK_STX) {
            break;
        }
    }
    bad[bad.size() - 1] = char(MAVLINK_STX);
    const QByteArray next = heartbeatFrame(77);
    // The second frame goes in without its own start byte, so it is found only if the failing 0xFD
    // is used again as a start.
    const FeedResult r = feed(kRx, bad + next.mid(1));
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(int(r.messages[0].seq), 77);
    QCOMPARE(r.parseErrors, 1);
}

void tst_MAVLinkParser::signedFrameWithBadCrcIsAbandoned()
{
    // 50 is HEARTBEAT's CRC extra, so the checksum is right until the next line breaks it. The
    // flag announces a signature block after the checksum.
    QByteArray bad = rawFrameV2(0, QByteArray(9, '\x01'), 50, MAVLINK_IFLAG_SIGNED);
    bad[bad.size() - 1] = char(bad.back() ^ 0x40);
    // Zeros contain no start byte, so the search runs straight on to the good frame.
    bad.append(QByteArray(MAVLINK_SIGNATURE_BLOCK_LEN, '\x00'));
    // Once the frame is abandoned at its CRC the signature bytes are only searched for a start byte.
    const FeedResult r = feed(kRx, bad + heartbeatFrame(3));
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(int(r.messages[0].seq), 3);
    QCOMPARE(r.parseErrors, 1);
}

void tst_MAVLinkParser::badCrcSignedFrameNeverGoodThroughFrameParser()
{
    // Without signing on the channel every signature passes; a broken CRC must still fail.
    QByteArray bad = rawFrameV2(0, QByteArray(9, '\x01'), 50, MAVLINK_IFLAG_SIGNED);
    bad[bad.size() - 1] = char(bad.back() ^ 0x40);
    bad.append(QByteArray(MAVLINK_SIGNATURE_BLOCK_LEN, '\x00'));
    // This function works on a buffer and status supplied by the caller instead of a channel, and
    // both have to start out zeroed.
    mavlink_message_t rx {};
    mavlink_status_t status {};
    mavlink_message_t out;
    QList<int> results;
    for (char c : bad) {
        // Every byte's verdict is kept, so a good result at the checksum, before the signature has
        // arrived, would be noticed too.
        results.append(mavlink_parse_frame_char(&rx, &status, uint8_t(c), &out, nullptr));
    }
    QVERIFY(!results.contains(MAVLINK_FRAMING_OK));
    // The verdict on the last signature byte must still be the checksum failure and not the
    // passing signature.
    QCOMPARE(results.last(), int(MAVLINK_FRAMING_BAD_CRC));
}

void tst_MAVLinkParser::trailingZerosAreTrimmed_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("wireLength");
    // At least one byte is kept, so three zeros shrink to a length of 1. The explicit sizes
    // matter, as the literals contain zero bytes.
    QTest::newRow("00 00 00") << QByteArray("\x00\x00\x00", 3) << 1;
    // Only the end is cut: the zero between 05 and 07 stays, which leaves 3 bytes.
    QTest::newRow("05 00 07 00") << QByteArray("\x05\x00\x07\x00", 4) << 3;
    QTest::newRow("no trailing zero") << QByteArray("\x00\x00\x09", 3) << 3;
}

void tst_MAVLinkParser::trailingZerosAreTrimmed()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, wireLength);
    mavlink_message_t msg {};
    std::memcpy(_MAV_PAYLOAD_NON_CONST(&msg), payload.constData(), size_t(payload.size()));
    msg.msgid = 0x00BEEF;
    // The CRC extra of 0 is what the parser assumes for an id it does not know, so it accepts the
    // frame at the end.
    const uint16_t n = mavlink_complete_frame(&msg, 1, 1, mavlink_get_channel_status(kTx), uint8_t(payload.size()),
                                              uint8_t(payload.size()), 0);
    QCOMPARE(int(msg.len), wireLength);
    // 12 is the 10-byte header and the 2-byte checksum.
    QCOMPARE(int(n), wireLength + 12);
    const QByteArray bytes = frameBytes(msg);
    QCOMPARE(bytes.size(), int(n));
    // The payload starts at byte 10, after the header.
    QCOMPARE(bytes.mid(10, wireLength), payload.left(wireLength));
    QCOMPARE(feed(kRx, bytes).messages.size(), 1);
}

void tst_MAVLinkParser::shortCommandLongDecodesWithZeros()
{
    // A full COMMAND_LONG first leaves non-zero bytes in the channel's buffer.
    mavlink_message_t full;
    mavlink_pack_command_long(1, 1, kTx, &full, 9, 9, 400, 1, 1, 2, 3, 4, 5, 6, 7);
    QCOMPARE(feed(kRx, frameBytes(full)).messages.size(), 1);

    mavlink_command_long_t sent {};
    sent.param1 = 11;
    sent.param2 = 12;
    sent.param3 = 13;
    sent.param4 = 14;
    sent.param5 = 15;
    // Five floats make 20 bytes, which leaves the last 13 of the 33 payload bytes off the wire.
    const QByteArray payload(reinterpret_cast<const char*>(&sent), 20);
    const FeedResult r = feed(kRx, rawFrameV2(MAVLINK_MSG_ID_COMMAND_LONG, payload, MAVLINK_MSG_ID_COMMAND_LONG_CRC));
    QCOMPARE(r.messages.size(), 1);
    mavlink_command_long_t got;
    mavlink_decode_command_long(&r.messages[0], &got);
    QCOMPARE(got.param1, 11.f);
    QCOMPARE(got.param5, 15.f);
    // Without filling up with zeros, the first frame's leftovers would show here: 6 for this
    // field, 7 for the next and 400 for the command.
    QCOMPARE(got.param6, 0.f);
    QCOMPARE(got.param7, 0.f);
    QCOMPARE(int(got.command), 0);
    QCOMPARE(int(got.target_system), 0);
    QCOMPARE(int(got.confirmation), 0);
}

void tst_MAVLinkParser::mavlink1ChannelSendsMinLengthOnly()
{
    mavlink_get_channel_status(kTx)->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    mavlink_message_t msg;
    // The last four values are extensions. They are not zero, so trimming cannot be what removes
    // them.
    const uint16_t n = mavlink_pack_command_ack(1, 1, kTx, &msg, 400, 4, 50, 1234, 9, 8);
    QCOMPARE(int(msg.magic), MAVLINK_STX_MAVLINK1);
    QCOMPARE(int(msg.len), MAVLINK_MSG_ID_COMMAND_ACK_MIN_LEN);
    // A MAVLink 1 frame adds 6 header bytes and 2 checksum bytes.
    QCOMPARE(int(n), MAVLINK_MSG_ID_COMMAND_ACK_MIN_LEN + 8);
    const QByteArray bytes = frameBytes(msg);
    QCOMPARE(bytes.size(), int(n));
    QCOMPARE(uint8_t(bytes[0]), uint8_t(MAVLINK_STX_MAVLINK1));
}

void tst_MAVLinkParser::mavlink1ExtendedMessageDecodesWithZeroExtensions()
{
    mavlink_message_t msg;
    mavlink_pack_command_ack(1, 1, kTx, &msg, 400, 4, 50, 1234, 9, 8);
    QCOMPARE(feed(kRx, frameBytes(msg)).messages.size(), 1);  // leaves extensions in the buffer

    // Only the sender is switched. The receiver has to notice the change from the start byte, and
    // its own flag is checked below.
    mavlink_get_channel_status(kTx)->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    mavlink_pack_command_ack(1, 1, kTx, &msg, 401, 2, 50, 1234, 9, 8);
    const FeedResult r = feed(kRx, frameBytes(msg));
    QCOMPARE(r.messages.size(), 1);
    QVERIFY(mavlink_get_channel_status(kRx)->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1);
    mavlink_command_ack_t ack;
    mavlink_decode_command_ack(&r.messages[0], &ack);
    QCOMPARE(int(ack.command), 401);
    QCOMPARE(int(ack.result), 2);
    // The first frame left 50 here and 1234 in result_param2, so zeros prove that the decoder does
    // not read old buffer contents.
    QCOMPARE(int(ack.progress), 0);
    QCOMPARE(ack.result_param2, 0);
    QCOMPARE(int(ack.target_system), 0);
}

void tst_MAVLinkParser::longestFrameIs280Bytes()
{
    mavlink_signing_record_t* signing = mavlink_channel_signing_record(kTx);
    signing->flags = MAVLINK_SIGNING_FLAG_SIGN_OUTGOING;
    // The channel signs only when its status points to a record that has the outgoing flag. The
    // pointer stays set until the next init.
    mavlink_get_channel_status(kTx)->signing = signing;
    // With the 2-byte sequence number these make 255, the largest payload.
    uint8_t data[253];
    // No byte is zero, so the payload keeps its full length.
    std::memset(data, 0xA5, sizeof(data));
    mavlink_message_t msg;
    const uint16_t n = mavlink_pack_encapsulated_data(1, 1, kTx, &msg, 0x0101, data);
    // 10 header, 255 payload, 2 checksum and 13 signature bytes.
    QCOMPARE(int(n), 280);
    QCOMPARE(int(MAVLINK_MAX_PACKET_LEN), 280);
    const QByteArray bytes = frameBytes(msg);
    QCOMPARE(bytes.size(), 280);
    const FeedResult r = feed(kRx, bytes);  // the receiving channel checks no signatures
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(int(r.messages[0].len), 255);
}

void tst_MAVLinkParser::receivedUntrimmedFrameSerialisesUnchanged()
{
    // A peer that does not trim trailing zeros: forwarding and logging must keep its frame intact.
    const QByteArray payload("\x05\x00\x00\x00\x00\x00\x00\x00\x00", 9);
    // rawFrameV2 does not trim, so the frame is 21 bytes long. The pack functions would have cut
    // this payload down to one byte.
    const QByteArray frame = rawFrameV2(0, payload, MAVLINK_MSG_ID_HEARTBEAT_CRC);
    const FeedResult r = feed(kRx, frame);
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(frameBytes(r.messages[0]), frame);
}

void tst_MAVLinkParser::sequenceNumbersWrap()
{
    mavlink_get_channel_status(kTx)->current_tx_seq = 254;
    mavlink_message_t msg;
    QList<int> seqs;
    for (int i = 0; i < 3; ++i) {
        mavlink_pack_heartbeat(1, 1, kTx, &msg, 2, 12, 0, 0, 4, 3);
        seqs.append(msg.seq);
    }
    // The counter is one byte wide, so 255 is followed by 0.
    QCOMPARE(seqs, QList<int>({254, 255, 0}));
}

void tst_MAVLinkParser::invalidChannelWarns()
{
    // The $ ties the number to the end of the message, so 160 would not match.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Invalid Channel Number: 16$"));
    QVERIFY(!mavlink_get_channel_status(16));
    // Channels run from 0 to 15, so 16 is the first invalid number and 15 must still work.
    QVERIFY(mavlink_get_channel_status(15));
}

QTEST_GUILESS_MAIN(tst_MAVLinkParser)
#include "tst_MAVLinkParser.moc"
