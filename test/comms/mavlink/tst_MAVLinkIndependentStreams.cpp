// The parser against telemetry streams framed by an independent MAVLink implementation.

#include "MAVLinkSigning.h"
#include "MAVLinkTestHelpers.h"

#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtTest/QtTest>

using namespace MAVLinkTestHelpers;

namespace {
// Feeds two recorded telemetry files to the parser a byte at a time and compares the frames per
// message id with fixed counts. Both tests use the same channel, so init clears it, along with the
// signing streams, before each one. The unsigned test goes through the shared feed helper, while
// the signed test has its own loop because it must look at the signing record after each frame.
constexpr uint8_t kChan = 7;

using Counts = QMap<uint32_t, int>;

// Frames per message id, as documented with the recordings.
Counts expectedCounts(bool signedStream)
{
    // Both count arrays and ids are matched by index and hold 19 entries, the bound of the loop
    // below. These counts add up to 109420, the total that unsignedStream checks.
    const int unsignedCounts[] = {1696, 3392, 3392, 17000, 3392, 3392, 3392, 16956, 8478, 8478,
                                  3392, 3392, 3392, 3392, 16956, 1696, 3392, 3392, 848};
    const int signedCounts[] = {1250, 2500, 2500, 12600, 2500, 2500, 2500, 12501, 6250, 6250,
                                2500, 2500, 2500, 2500, 12501, 1250, 2500, 2500, 625};
    // HEARTBEAT, SYS_STATUS, SYSTEM_TIME, PARAM_VALUE, GPS_RAW_INT, RAW_IMU, SCALED_PRESSURE, ATTITUDE,
    // LOCAL_POSITION_NED, GLOBAL_POSITION_INT, SERVO_OUTPUT_RAW, MISSION_CURRENT, NAV_CONTROLLER_OUTPUT,
    // RC_CHANNELS, VFR_HUD, TIMESYNC, BATTERY_STATUS, VIBRATION, STATUSTEXT
    const uint32_t ids[] = {0, 1, 2, 22, 24, 27, 29, 30, 32, 33, 36, 42, 62, 65, 74, 111, 147, 241, 253};
    Counts counts;
    for (int i = 0; i < 19; ++i) {
        counts[ids[i]] = signedStream ? signedCounts[i] : unsignedCounts[i];
    }
    return counts;
}

QByteArray readStream(const char* name)
{
    QFile file(QStringLiteral(KVX_TESTDATA_DIR "/mavlink/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened gives an empty array, so the callers check the size before
        // they parse.
        return QByteArray();
    }
    return file.readAll();
}
} // namespace

class tst_MAVLinkIndependentStreams : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void unsignedStream();
    void signedStream();
};

void tst_MAVLinkIndependentStreams::init()
{
    resetChannel(kChan);
    resetSigningStreams();
}

void tst_MAVLinkIndependentStreams::unsignedStream()
{
    const QByteArray bytes = readStream("telemetry-4MB.bin");
    QCOMPARE(bytes.size(), 4000166);
    const FeedResult r = feed(kChan, bytes);
    QCOMPARE(r.parseErrors, 0);
    QCOMPARE(r.messages.size(), 109420);
    Counts counts;
    for (const mavlink_message_t& m : r.messages) {
        counts[m.msgid]++;
        QVERIFY(m.sysid == 1 && m.compid == 1);
    }
    // Map equality also catches an id that is not expected at all, since it would add a key.
    QCOMPARE(counts, expectedCounts(false));
}

void tst_MAVLinkIndependentStreams::signedStream()
{
    const QByteArray bytes = readStream("telemetry-signed-4MB.bin");
    QCOMPARE(bytes.size(), 4000373);

    // The recording's secret is given as raw bytes, not as a key text, so it is written directly.
    QVERIFY(MAVLinkSigning::initSigning(mavlink_channel_t(kChan), "placeholder", MAVLinkSigning::acceptUnsignedCallback));
    mavlink_signing_record_t* signing = mavlink_channel_signing_record(kChan);
    for (int i = 0; i < 32; ++i) {
        signing->secret_key[i] = uint8_t((i * 7 + 3) % 256);
    }
    // Signature checking refuses stamps too far behind the record's own, so the clock starts from
    // zero and follows the recording.
    signing->timestamp = 0;  // the recording is older than this run's clock

    mavlink_message_t msg;
    mavlink_status_t status;
    int signatureFailures = 0;
    int parseErrors = 0;
    Counts counts;
    uint64_t lastTimestamp = 0;
    for (char c : bytes) {
        if (mavlink_parse_byte(kChan, uint8_t(c), &msg, &status)) {
            QVERIFY(msg.incompat_flags & MAVLINK_IFLAG_SIGNED);
            counts[msg.msgid]++;
            // Read before the next byte goes in, because the record keeps only the latest verdict.
            if (signing->last_status != MAVLINK_SIGNING_STATUS_OK) {
                ++signatureFailures;
            }
            lastTimestamp = signing->timestamp;
        }
        parseErrors += status.packet_rx_drop_count;
    }
    // A checksum failure is reported with the byte after it, so one on the very last byte would
    // still be waiting in the channel.
    parseErrors += mavlink_get_channel_status(kChan)->parse_error;
    QCOMPARE(signatureFailures, 0);
    QCOMPARE(parseErrors, 0);
    QCOMPARE(counts, expectedCounts(true));
    // 80727 is the sum of the signed counts. A first frame at the base and one tick per frame put
    // the last one 80726 above it.
    QCOMPARE(lastTimestamp, uint64_t(173568960000000ULL + 80727 - 1));
}

QTEST_GUILESS_MAIN(tst_MAVLinkIndependentStreams)
#include "tst_MAVLinkIndependentStreams.moc"
