// MAVLink 2 signing: SHA-256, the signing set-up of a channel, signature checks and SETUP_SIGNING.

#include "MAVLinkSigning.h"
#include "MAVLinkTestHelpers.h"
#include "mavlink_sha256.h"
#include "msgs/heartbeat.h"
#include "msgs/radio_status.h"
#include "msgs/setup_signing.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtTest/QtTest>

#include <cstring>
#include <random>

using namespace MAVLinkTestHelpers;

namespace {
// Exercises channel signing by passing frames from kTx, which packs and signs, to kRx, which
// parses and checks. The outcome is read from what feed returns and from last_status in kRx's
// signing record. Channel status, signing records and the stream table outlive a single test, so
// init clears them first. A test calls initSigning before it adjusts a record's timestamp, because
// initSigning sets that timestamp from the clock. The hash tests need no channel and compare with
// fixed digests, Qt's SHA-256 or a second implementation.
constexpr mavlink_channel_t kTx = MAVLINK_COMM_5;
constexpr mavlink_channel_t kRx = MAVLINK_COMM_6;
const QByteArray kKey("correct horse battery staple");

// The final call used here yields only the first 6 digest bytes, the length of a MAVLink 2
// signature value, so expected values passed against it must be 6 bytes long as well.
QByteArray sha256Prefix(const QByteArray& data)
{
    mavlink_sha256_ctx ctx;
    mavlink_signing_hash_init(&ctx);
    mavlink_signing_hash_update(&ctx, data.constData(), size_t(data.size()));
    uint8_t out[6];
    mavlink_signing_hash_final(&ctx, out);
    return QByteArray(reinterpret_cast<const char*>(out), 6);
}

// Packing uses the live state of chan: the frame is signed if signing is on there, and the
// channel's clock then moves on. Two calls with equal arguments therefore give different frames,
// while a replay needs the same bytes fed twice.
QByteArray heartbeat(mavlink_channel_t chan, uint8_t sysid = 1, uint8_t compid = 1)
{
    mavlink_message_t msg;
    mavlink_pack_heartbeat(sysid, compid, uint8_t(chan), &msg, 2, 12, 0, 0, 4, 3);
    return frameBytes(msg);
}

// Returns the channel's live record, not a copy, so tests can set its clock by writing through the
// pointer.
mavlink_signing_record_t* record(mavlink_channel_t chan)
{
    return mavlink_channel_signing_record(uint8_t(chan));
}
} // namespace

class tst_MAVLinkSigning : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sha256KnownVectors_data();
    void sha256KnownVectors();
    void sha256AgreesWithQtForEveryLength();
    void sha256HardwareCompressionMatchesPortable();
    void keyTextBecomesSha256Secret();
    void emptyKeyNeedsNoCallbackAndSwitchesSigningOff();
    void keyWithoutCallbackFails();
    void timestampEpochIs2015();
    void signedOnOneChannelVerifiesOnAnother();
    void wrongKeyIsBadSignature();
    void replayIsRefused();
    void refusedFrameEndingInStxKeepsTheNext_data();
    void refusedFrameEndingInStxKeepsTheNext();
    void oldNewStreamIsRefused_data();
    void oldNewStreamIsRefused();
    void seventeenthStreamIsRefused();
    void acceptedTimestampMovesOwnClockForward();
    void unsignedMessagesOnSigningChannel();
    void createSetupSigningWithoutSigning();
    void createSetupSigningWithSigning();
};

// Qt Test runs this before each test function and again before each data row. Streams left in the
// table would carry their last timestamps into the next test, where a frame could count as a
// replay or find the table full.
void tst_MAVLinkSigning::init()
{
    resetChannel(kTx);
    resetChannel(kRx);
    resetSigningStreams();
}

void tst_MAVLinkSigning::sha256KnownVectors_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("empty") << QByteArray() << QByteArray::fromHex("e3b0c44298fc");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray::fromHex("ba7816bf8f01");
    // This text is 56 bytes long. With the 0x80 byte and the 8-byte length it needs 65 bytes, one
    // more than a block holds, so the padding spills into a second block.
    QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                << QByteArray::fromHex("248d6a61d206");
}

void tst_MAVLinkSigning::sha256KnownVectors()
{
    QFETCH(QByteArray, input);
    // QTEST compares with the "prefix" column of the current row, so that column needs no QFETCH.
    QTEST(sha256Prefix(input), "prefix");
}

void tst_MAVLinkSigning::sha256AgreesWithQtForEveryLength()
{
    QByteArray data;
    // The data grows by one byte per pass, so pass len hashes exactly len bytes. The range crosses
    // the padding limit at 55 and 56 bytes and the block edges at 64, 128, 192 and 256.
    for (int len = 0; len <= 300; ++len) {
        // Fed in uneven pieces so the block buffering is exercised.
        mavlink_sha256_ctx ctx;
        mavlink_signing_hash_init(&ctx);
        for (int pos = 0; pos < data.size();) {
            // The piece size follows from the position: 1 byte at 0, 12 at 1, 67 at 13, 34 at 80.
            // That covers pieces which fit in a partly filled block and pieces longer than a
            // block; qMin cuts the last one to what is left.
            const int piece = qMin(1 + (pos % 7) * 11, int(data.size()) - pos);
            mavlink_signing_hash_update(&ctx, data.constData() + pos, size_t(piece));
            pos += piece;
        }
        uint8_t digest[32];
        mavlink_signing_hash_final_full(&ctx, digest);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(digest), 32),
                 QCryptographicHash::hash(data, QCryptographicHash::Sha256));
        // Appending after the comparison keeps length 0 as the first case. The bytes run 7, 38, 69
        // and so on, wrapping at 256.
        data.append(char(len * 31 + 7));
    }
}

void tst_MAVLinkSigning::sha256HardwareCompressionMatchesPortable()
{
    // The fixed seed repeats the same states and blocks on every run, so a mismatch can be
    // reproduced.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    uint8_t blocks[4 * 64];
    for (int trial = 0; trial < 500; ++trial) {
        uint32_t portable[8];
        for (uint32_t& word : portable) {
            word = uint32_t(random());
        }
        uint32_t hardware[8];
        // Both functions update the state in place, so each needs its own copy of the same random
        // start.
        std::memcpy(hardware, portable, sizeof(hardware));
        for (uint8_t& b : blocks) {
            b = uint8_t(byte(random));
        }
        // Cycles through 1, 2, 3 and 4 blocks, the most the buffer holds, so that carrying the
        // state from block to block is compared too.
        const size_t count = 1 + size_t(trial % 4);
        // The function reports false when it cannot run here. QSKIP then leaves the test in the
        // first trial, before anything is compared.
        if (!mavlink_sha256_compress_hardware(hardware, blocks, count)) {
            QSKIP("This processor has no SHA extensions");
        }
        mavlink_sha256_compress_portable(portable, blocks, count);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(hardware), sizeof(hardware)),
            QByteArray(reinterpret_cast<const char*>(portable), sizeof(portable)));
    }
}

void tst_MAVLinkSigning::keyTextBecomesSha256Secret()
{
    QVERIFY(MAVLinkSigning::initSigning(kTx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(MAVLinkSigning::initSigning(kRx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    const QByteArray secret = QCryptographicHash::hash(kKey, QCryptographicHash::Sha256);
    for (mavlink_channel_t chan : {kTx, kRx}) {
        const mavlink_signing_record_t* r = record(chan);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(r->secret_key), 32), secret);
        // The channel number doubles as link id, which is how frames from different channels of
        // one sender stay separate streams.
        QCOMPARE(int(r->link_id), int(chan));
        QVERIFY(r->flags & MAVLINK_SIGNING_FLAG_SIGN_OUTGOING);
        QCOMPARE(mavlink_get_channel_status(uint8_t(chan))->signing, r);
        // Both channels point at the one shared stream table.
        QCOMPARE(mavlink_get_channel_status(uint8_t(chan))->signing_streams, mavlink_signing_stream_table());
    }
    // Read after both set-ups, so a timestamp taken from the clock cannot be later than this.
    const uint64_t now = MAVLinkSigning::signingTimestamp(QDateTime::currentDateTimeUtc());
    QVERIFY(record(kTx)->timestamp <= now);
    // One unit is 10 microseconds, so 100 * 1000 * 10 units allow 10 seconds between set-up and
    // this check.
    QVERIFY(record(kTx)->timestamp + 100 * 1000 * 10 > now);  // set from the clock, not long ago
}

void tst_MAVLinkSigning::emptyKeyNeedsNoCallbackAndSwitchesSigningOff()
{
    // Signing is switched on first, so the null pointers checked below show that the empty key
    // cleared them and not that they were never set.
    QVERIFY(MAVLinkSigning::initSigning(kTx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(MAVLinkSigning::initSigning(kTx, QByteArrayView(), nullptr));
    const mavlink_status_t* s = mavlink_get_channel_status(uint8_t(kTx));
    QVERIFY(!s->signing);
    QVERIFY(!s->signing_streams);
    mavlink_message_t msg;
    mavlink_pack_heartbeat(1, 1, uint8_t(kTx), &msg, 2, 12, 0, 0, 4, 3);
    // Without the signed flag the frame goes out with no signature block.
    QCOMPARE(int(msg.incompat_flags), 0);
}

void tst_MAVLinkSigning::keyWithoutCallbackFails()
{
    // Must be registered before the call that logs it. Qt Test also fails the test if the expected
    // warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("initSigning.* callback must be specified$"));
    QVERIFY(!MAVLinkSigning::initSigning(kTx, kKey, nullptr));
    QVERIFY(!mavlink_get_channel_status(uint8_t(kTx))->signing);
}

void tst_MAVLinkSigning::timestampEpochIs2015()
{
    // One second after the epoch gives 100000, which fixes the unit at 10 microseconds; the next
    // line fixes the zero point.
    QCOMPARE(MAVLinkSigning::signingTimestamp(QDateTime(QDate(2015, 1, 1), QTime(0, 0, 1), Qt::UTC)), uint64_t(100000));
    QCOMPARE(MAVLinkSigning::signingTimestamp(QDateTime(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC)), uint64_t(0));
}

void tst_MAVLinkSigning::signedOnOneChannelVerifiesOnAnother()
{
    QVERIFY(MAVLinkSigning::initSigning(kTx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(MAVLinkSigning::initSigning(kRx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    const uint64_t before = record(kTx)->timestamp;
    const QByteArray frame = heartbeat(kTx);
    // 9 payload bytes, 12 for header and checksum, 13 for the signature block. MAVLink 2 trims
    // trailing zero bytes of a payload, but the last heartbeat field is 3 here, so the payload
    // keeps its full length.
    QCOMPARE(frame.size(), 9 + 12 + 13);
    // Byte 2 holds the incompatibility flags, after the start byte and the payload length.
    QCOMPARE(uint8_t(frame[2]), uint8_t(MAVLINK_IFLAG_SIGNED));
    // Each signed frame moves the sender's clock by one unit, so two frames packed within the same
    // 10 microseconds still have different timestamps.
    QCOMPARE(record(kTx)->timestamp, before + 1);

    const FeedResult r = feed(uint8_t(kRx), frame);
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(r.parseErrors, 0);
    QCOMPARE(int(record(kRx)->last_status), int(MAVLINK_SIGNING_STATUS_OK));
    QCOMPARE(int(r.messages[0].signature[0]), int(kTx));  // the sender's link id
    QCOMPARE(int(mavlink_signing_stream_table()->num_signing_streams), 1);
}

void tst_MAVLinkSigning::wrongKeyIsBadSignature()
{
    QVERIFY(MAVLinkSigning::initSigning(kTx, "another key", MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(MAVLinkSigning::initSigning(kRx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    // The frame is intact and differs only in the secret behind its signature. It is dropped as
    // one parse error, and the reason is kept in last_status.
    const FeedResult r = feed(uint8_t(kRx), heartbeat(kTx));
    QVERIFY(r.messages.isEmpty());
    QCOMPARE(r.parseErrors, 1);
    QCOMPARE(int(record(kRx)->last_status), int(MAVLINK_SIGNING_STATUS_BAD_SIGNATURE));
}

void tst_MAVLinkSigning::replayIsRefused()
{
    QVERIFY(MAVLinkSigning::initSigning(kTx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(MAVLinkSigning::initSigning(kRx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    const QByteArray frame = heartbeat(kTx);
    QCOMPARE(feed(uint8_t(kRx), frame).messages.size(), 1);
    // The same bytes carry the same timestamp, which is no longer later than the last one accepted
    // from this stream.
    const FeedResult again = feed(uint8_t(kRx), frame);
    QVERIFY(again.messages.isEmpty());
    QCOMPARE(int(record(kRx)->last_status), int(MAVLINK_SIGNING_STATUS_REPLAY));
    // A refused replay does not block the stream: this heartbeat is signed one unit later and
    // passes.
    QCOMPARE(feed(uint8_t(kRx), heartbeat(kTx)).messages.size(), 1);  // the next one is newer
}

void tst_MAVLinkSigning::refusedFrameEndingInStxKeepsTheNext_data()
{
    QTest::addColumn<QByteArray>("senderKey");
    QTest::addColumn<bool>("replayed");
    QTest::addColumn<int>("refusal");
    QTest::newRow("replayed") << kKey << true << int(MAVLINK_SIGNING_STATUS_REPLAY);
    QTest::newRow("wrong key") << QByteArray("another key") << false << int(MAVLINK_SIGNING_STATUS_BAD_SIGNATURE);
    // Refused by the channel's rule for unsigned messages, so no signing status is recorded.
    QTest::newRow("unsigned") << QByteArray() << false << int(MAVLINK_SIGNING_STATUS_NONE);
}

// A refused frame ends where its checksum said: a 0xFD as its last byte (the signature's, or the
// checksum's for an unsigned one) must not be taken for the start of the frame after it.
void tst_MAVLinkSigning::refusedFrameEndingInStxKeepsTheNext()
{
    QFETCH(QByteArray, senderKey);
    QFETCH(bool, replayed);
    QFETCH(int, refusal);
    // In the "unsigned" row the key is empty, which turns signing off on kTx, while kRx still
    // demands signatures.
    QVERIFY(MAVLinkSigning::initSigning(kTx, senderKey, MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(MAVLinkSigning::initSigning(kRx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    QByteArray refused;
    // Changing the custom mode changes the checksum and the signature, so the last byte varies
    // from frame to frame. About one frame in 256 ends in 0xFD, which makes 100000 tries ample;
    // the check after the loop covers running out.
    for (uint32_t mode = 0; mode < 100000 && !refused.endsWith(char(MAVLINK_STX)); ++mode) {
        mavlink_message_t msg;
        mavlink_pack_heartbeat(1, 1, uint8_t(kTx), &msg, 2, 12, 0, mode, 4, 3);
        refused = frameBytes(msg);
    }
    QVERIFY(refused.endsWith(char(MAVLINK_STX)));
    if (replayed) {
        // The first pass must be accepted, or the second would not be a replay.
        QCOMPARE(feed(uint8_t(kRx), refused).messages.size(), 1);
    }
    const FeedResult r = feed(uint8_t(kRx), refused);
    QVERIFY(r.messages.isEmpty());
    QCOMPARE(int(record(kRx)->last_status), refusal);

    // The rows with another key or none need a sender kRx accepts. In the "replayed" row the key
    // already fits, and the sender keeps its clock, which is past the accepted frame.
    if (senderKey != kKey) {
        QVERIFY(MAVLinkSigning::initSigning(kTx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    }
    const FeedResult next = feed(uint8_t(kRx), heartbeat(kTx));
    QCOMPARE(next.messages.size(), 1);
    QCOMPARE(int(record(kRx)->last_status), int(MAVLINK_SIGNING_STATUS_OK));
}

void tst_MAVLinkSigning::oldNewStreamIsRefused_data()
{
    QTest::addColumn<qint64>("behind");
    QTest::addColumn<bool>("accepted");
    // At 100000 units per second, 6000000 units are exactly 60 seconds. The limit itself is still
    // accepted; one unit more is not.
    QTest::newRow("60 s behind") << qint64(6000000) << true;
    QTest::newRow("more than 60 s behind") << qint64(6000001) << false;
}

void tst_MAVLinkSigning::oldNewStreamIsRefused()
{
    QFETCH(qint64, behind);
    QFETCH(bool, accepted);
    QVERIFY(MAVLinkSigning::initSigning(kTx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(MAVLinkSigning::initSigning(kRx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    // A frame carries the record's timestamp as it was before packing, so the heartbeat lies
    // exactly this far behind kRx's clock. The stream table is empty, so the rule for new streams
    // applies.
    record(kTx)->timestamp = record(kRx)->timestamp - uint64_t(behind);
    const FeedResult r = feed(uint8_t(kRx), heartbeat(kTx));
    QCOMPARE(r.messages.size(), accepted ? 1 : 0);
    QCOMPARE(int(record(kRx)->last_status),
             int(accepted ? MAVLINK_SIGNING_STATUS_OK : MAVLINK_SIGNING_STATUS_OLD_TIMESTAMP));
}

void tst_MAVLinkSigning::seventeenthStreamIsRefused()
{
    QVERIFY(MAVLinkSigning::initSigning(kTx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(MAVLinkSigning::initSigning(kRx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    // Fixed clocks give the same signatures on every run. With the wall clock, the refused frame's
    // last signature byte is 0xFD once in 256 runs; the parser then rightly takes that byte as the
    // start of a frame, which swallows the frame fed after it.
    record(kTx)->timestamp = 100000000000ULL;
    record(kRx)->timestamp = 100000000000ULL;
    // Each system id opens a stream of its own, and sixteen of them fill the table. On failure the
    // message names the system id that was refused.
    for (uint8_t sys = 1; sys <= 16; ++sys) {
        QVERIFY2(feed(uint8_t(kRx), heartbeat(kTx, sys)).messages.size() == 1, qPrintable(QString::number(sys)));
    }
    QVERIFY(feed(uint8_t(kRx), heartbeat(kTx, 17)).messages.isEmpty());
    QCOMPARE(int(record(kRx)->last_status), int(MAVLINK_SIGNING_STATUS_TOO_MANY_STREAMS));
    // Known streams still pass; a new component of a known system is a new stream.
    QCOMPARE(feed(uint8_t(kRx), heartbeat(kTx, 3)).messages.size(), 1);
    QVERIFY(feed(uint8_t(kRx), heartbeat(kTx, 3, 2)).messages.isEmpty());
}

void tst_MAVLinkSigning::acceptedTimestampMovesOwnClockForward()
{
    QVERIFY(MAVLinkSigning::initSigning(kTx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(MAVLinkSigning::initSigning(kRx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    record(kTx)->timestamp = record(kRx)->timestamp + 5000;
    // Taken before packing, because the frame carries this value and packing then moves kTx's
    // clock one past it.
    const uint64_t peer = record(kTx)->timestamp;
    QCOMPARE(feed(uint8_t(kRx), heartbeat(kTx)).messages.size(), 1);
    // kRx's clock was 5000 units, or 50 ms, behind and now equals the timestamp of the accepted
    // frame.
    QCOMPARE(record(kRx)->timestamp, peer);
}

void tst_MAVLinkSigning::unsignedMessagesOnSigningChannel()
{
    QVERIFY(MAVLinkSigning::initSigning(kRx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    mavlink_message_t msg;
    // kTx has no signing set up in this test, so what it packs is unsigned.
    mavlink_pack_radio_status(51, 68, uint8_t(kTx), &msg, 200, 190, 90, 20, 21, 0, 0);
    const FeedResult radio = feed(uint8_t(kRx), frameBytes(msg));
    QCOMPARE(radio.messages.size(), 1);
    QCOMPARE(radio.messages[0].msgid, uint32_t(MAVLINK_MSG_ID_RADIO_STATUS));

    const FeedResult hb = feed(uint8_t(kRx), heartbeat(kTx));
    QVERIFY(hb.messages.isEmpty());
    // The refusal counts as a parse error, as a bad signature does.
    QCOMPARE(hb.parseErrors, 1);

    mavlink_status_t* s = mavlink_get_channel_status(uint8_t(kRx));
    // Asks the callback directly as well, so its answers are checked apart from the parser.
    QVERIFY(MAVLinkSigning::acceptUnsignedCallback(s, MAVLINK_MSG_ID_RADIO_STATUS));
    QVERIFY(!MAVLinkSigning::acceptUnsignedCallback(s, MAVLINK_MSG_ID_HEARTBEAT));
}

void tst_MAVLinkSigning::createSetupSigningWithoutSigning()
{
    mavlink_setup_signing_t setup;
    // A pattern other than zero shows that the zeros checked below were written by the call and
    // not left over.
    std::memset(&setup, 0x5A, sizeof(setup));
    MAVLinkSigning::createSetupSigning(kTx, mavlink_system_t {7, 1}, setup);
    QCOMPARE(int(setup.target_system), 7);
    QCOMPARE(int(setup.target_component), 1);
    QCOMPARE(setup.initial_timestamp, uint64_t(0));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(setup.secret_key), 32), QByteArray(32, '\0'));
}

void tst_MAVLinkSigning::createSetupSigningWithSigning()
{
    QVERIFY(MAVLinkSigning::initSigning(kTx, kKey, MAVLinkSigning::acceptUnsignedCallback));
    mavlink_setup_signing_t setup;
    MAVLinkSigning::createSetupSigning(kTx, mavlink_system_t {3, 190}, setup);
    QCOMPARE(int(setup.target_system), 3);
    QCOMPARE(int(setup.target_component), 190);
    // Nothing is packed after initSigning, so the record's clock still has the value that was
    // copied.
    QCOMPARE(setup.initial_timestamp, record(kTx)->timestamp);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(setup.secret_key), 32),
             QCryptographicHash::hash(kKey, QCryptographicHash::Sha256));
}

QTEST_GUILESS_MAIN(tst_MAVLinkSigning)
#include "tst_MAVLinkSigning.moc"
