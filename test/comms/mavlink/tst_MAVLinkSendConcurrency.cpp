// Two threads finishing frames on one signing channel: every frame gets its own sequence number
// and a signing timestamp later than the one before. Also built with ThreadSanitizer.

#include "MAVLinkTestHelpers.h"

#include <QtTest/QtTest>

#include <algorithm>
#include <thread>
#include <vector>

using namespace MAVLinkTestHelpers;

namespace {
constexpr uint8_t kChan = 9;
constexpr int kFramesPerThread = 20000;

struct Sent {
    uint64_t timestamp;
    uint8_t seq;
};

uint64_t timestampOf(const mavlink_message_t& msg)
{
    uint64_t t = 0;
    for (int i = 6; i >= 1; --i) {
        t = (t << 8) | msg.signature[i];
    }
    return t;
}

void sendMany(std::vector<Sent>& out, uint8_t sysid)
{
    out.reserve(kFramesPerThread);
    mavlink_message_t msg {};
    for (int i = 0; i < kFramesPerThread; ++i) {
        msg.msgid = 69;  // MANUAL_CONTROL, as the joystick thread sends it
        _MAV_PAYLOAD_NON_CONST(&msg)[0] = char(i);
        mavlink_complete_frame(&msg, sysid, 190, mavlink_get_channel_status(kChan), 11, 11, 243);
        out.push_back({timestampOf(msg), msg.seq});
    }
}
} // namespace

class tst_MAVLinkSendConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void twoSendersOnOneChannel();
};

void tst_MAVLinkSendConcurrency::twoSendersOnOneChannel()
{
    resetChannel(kChan);
    mavlink_signing_record_t* signing = mavlink_channel_signing_record(kChan);
    signing->flags = MAVLINK_SIGNING_FLAG_SIGN_OUTGOING;
    signing->timestamp = 1000;
    mavlink_get_channel_status(kChan)->signing = signing;

    std::vector<Sent> a;
    std::vector<Sent> b;
    std::thread gui([&a] { sendMany(a, 255); });
    std::thread joystick([&b] { sendMany(b, 255); });
    gui.join();
    joystick.join();

    for (const auto* list : {&a, &b}) {
        for (size_t i = 1; i < list->size(); ++i) {
            QVERIFY((*list)[i].timestamp > (*list)[i - 1].timestamp);
        }
    }
    std::vector<Sent> all(a);
    all.insert(all.end(), b.begin(), b.end());
    std::sort(all.begin(), all.end(), [](const Sent& x, const Sent& y) { return x.timestamp < y.timestamp; });
    QCOMPARE(all.front().timestamp, uint64_t(1000));
    for (size_t i = 1; i < all.size(); ++i) {
        // Timestamps unique and gapless, and sequence numbers handed out in the same order.
        QCOMPARE(all[i].timestamp, all[i - 1].timestamp + 1);
        QCOMPARE(all[i].seq, uint8_t(all[i - 1].seq + 1));
    }
    QCOMPARE(signing->timestamp, uint64_t(1000 + 2 * kFramesPerThread));
    QCOMPARE(int(mavlink_get_channel_status(kChan)->current_tx_seq), (2 * kFramesPerThread) % 256);
}

QTEST_GUILESS_MAIN(tst_MAVLinkSendConcurrency)
#include "tst_MAVLinkSendConcurrency.moc"
