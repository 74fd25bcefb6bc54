// The generated message table and the generated pack/decode code of the whole dialect.

#include "MAVLinkTestHelpers.h"
#include "mavlink_message_info.h"
#include "mavlink_test_support.h"

#include <QtTest/QtTest>

#include <random>
#include <vector>

using namespace MAVLinkTestHelpers;

// Checks the message table, the field descriptions and the encode and decode functions of the
// dialect against each other. The table is tested for size and order, then by a few literal rows
// and by looking up every id in it. The round trip then uses table and field descriptions
// together: it fills each message's struct with repeatable random bytes, sends it over one
// channel, parses it on another and compares the bytes, once for each protocol version.
class tst_MAVLinkMessageTable : public QObject
{
    Q_OBJECT

private slots:
    void tableIsTheWholeDialectSorted();
    void spotRows_data();
    void spotRows();
    void lookupFindsEveryIdAndNoOther();
    void fieldInfoMatchesTable();
    void everyMessageRoundTrips_data();
    void everyMessageRoundTrips();

private:
    static std::vector<uint8_t> randomStruct(const mavlink_message_info_t& info, size_t size, uint32_t seed);
};

void tst_MAVLinkMessageTable::tableIsTheWholeDialectSorted()
{
    QCOMPARE(int(MAVLINK_MESSAGE_COUNT), 371);
    QCOMPARE(mavlink_message_table[0].msgid, 0u);
    QCOMPARE(mavlink_message_table[MAVLINK_MESSAGE_COUNT - 1].msgid, 60053u);
    for (int i = 1; i < MAVLINK_MESSAGE_COUNT; ++i) {
        // The strict comparison rejects a duplicate id as well as a wrong order. The index is the
        // failure message.
        QVERIFY2(mavlink_message_table[i - 1].msgid < mavlink_message_table[i].msgid, qPrintable(QString::number(i)));
    }
}

void tst_MAVLinkMessageTable::spotRows_data()
{
    QTest::addColumn<uint>("msgid");
    QTest::addColumn<int>("crcExtra");
    QTest::addColumn<int>("minLen");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("targetSystemOfs");
    QTest::addColumn<int>("targetComponentOfs");

    QTest::newRow("HEARTBEAT") << 0u << 50 << 9 << 9 << 0 << 0 << 0;
    QTest::newRow("RADIO_STATUS") << 109u << 185 << 9 << 9 << 0 << 0 << 0;
    // Flags 3 goes with both target offsets. Seven floats take bytes 0 to 27 and the command 28
    // and 29, so the target system is at 30 and the component at 31. Rows with flags 0 have both
    // offsets at 0.
    QTest::newRow("COMMAND_LONG") << 76u << 152 << 33 << 33 << 3 << 30 << 31;
    QTest::newRow("HIGH_LATENCY") << 234u << 150 << 40 << 40 << 0 << 0 << 0;
    QTest::newRow("HIGH_LATENCY2") << 235u << 179 << 42 << 42 << 0 << 0 << 0;
    QTest::newRow("SETUP_SIGNING") << 256u << 71 << 42 << 42 << 3 << 8 << 9;
    // Extensions make the two lengths differ: 43 - 31 = 12 bytes that a MAVLink 1 frame leaves
    // out.
    QTest::newRow("SYS_STATUS with extensions") << 1u << 124 << 31 << 43 << 0 << 0 << 0;
}

void tst_MAVLinkMessageTable::spotRows()
{
    QFETCH(uint, msgid);
    const mavlink_message_table_entry_t* e = mavlink_get_message_entry(msgid);
    // Stops the row before a null entry is dereferenced.
    QVERIFY(e);
    QTEST(int(e->crc_extra), "crcExtra");
    QTEST(int(e->min_len), "minLen");
    QTEST(int(e->max_len), "maxLen");
    QTEST(int(e->flags), "flags");
    QTEST(int(e->target_system_ofs), "targetSystemOfs");
    QTEST(int(e->target_component_ofs), "targetComponentOfs");
}

void tst_MAVLinkMessageTable::lookupFindsEveryIdAndNoOther()
{
    for (const auto& row : mavlink_message_table) {
        // Compares addresses, so the lookup must return the table's own row and not an equal copy.
        QCOMPARE(mavlink_get_message_entry(row.msgid), &row);
    }
    // 3 is a gap between used ids, 60054 is one past the last id, and 0xFFFFFF is the largest id
    // that fits the three id bytes of a MAVLink 2 frame.
    for (uint32_t absent : {3u, 10000u, 59999u, 60054u, 0xFFFFFFu}) {
        QVERIFY2(!mavlink_get_message_entry(absent), qPrintable(QString::number(absent)));
    }
}

void tst_MAVLinkMessageTable::fieldInfoMatchesTable()
{
    const mavlink_message_info_t* hb = mavlink_get_message_info(0);
    QVERIFY(hb);
    QCOMPARE(QByteArray(hb->name), QByteArray("HEARTBEAT"));
    // custom_mode (uint32) leads the wire order, mavlink_version ends it.
    QCOMPARE(QByteArray(hb->fields[0].name), QByteArray("custom_mode"));
    QCOMPARE(QByteArray(hb->fields[hb->num_fields - 1].name), QByteArray("mavlink_version"));
    // custom_mode fills bytes 0 to 3 and four single-byte fields follow, which leaves offset 8,
    // the last of HEARTBEAT's 9 bytes.
    QCOMPARE(int(hb->fields[hb->num_fields - 1].wire_offset), 8);
    QVERIFY(!mavlink_get_message_info(3));
}

void tst_MAVLinkMessageTable::everyMessageRoundTrips_data()
{
    QTest::addColumn<bool>("mavlink1");
    QTest::newRow("MAVLink 2") << false;
    QTest::newRow("MAVLink 1") << true;
}

std::vector<uint8_t> tst_MAVLinkMessageTable::randomStruct(const mavlink_message_info_t& info, size_t size, uint32_t seed)
{
    // The standard fixes this generator's sequence, so a seed gives the same bytes on every
    // platform and a failure can be repeated.
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) {
        b = uint8_t(rng());
    }
    // Strings end at their first zero byte on the way out, so string fields carry no zero.
    for (int f = 0; f < info.num_fields; ++f) {
        const mavlink_field_info_t& field = info.fields[f];
        if (field.type == MAVLINK_TYPE_CHAR) {
            // An array length of 0 marks a single value, which still takes one byte.
            const int n = field.array_length ? field.array_length : 1;
            for (int i = 0; i < n; ++i) {
                // The remainder is 0 to 254, so the result is 1 to 255. The wire offset serves as
                // an offset into the struct, which works because the caller has checked that the
                // struct is exactly as long as the payload.
                bytes[field.wire_offset + i] = uint8_t(1 + rng() % 255);
            }
        }
    }
    return bytes;
}

void tst_MAVLinkMessageTable::everyMessageRoundTrips()
{
    QFETCH(bool, mavlink1);
    // Separate channels keep the sender's MAVLink 1 flag away from the receiver, which has to
    // recognise the version from the frame.
    const uint8_t txChan = 1;
    const uint8_t rxChan = 2;
    int checked = 0;

    for (const mavlink_test_codec_t& codec : mavlink_test_codecs) {
        if (mavlink1 && codec.msgid > 255) {
            continue;  // MAVLink 1 carries one byte of message id
        }
        const mavlink_message_info_t* info = mavlink_get_message_info(codec.msgid);
        const mavlink_message_table_entry_t* entry = mavlink_get_message_entry(codec.msgid);
        QVERIFY(info && entry);
        // Equal sizes rule out padding in the struct, on which randomStruct and the byte
        // comparison below both rely.
        QCOMPARE(codec.struct_size, size_t(entry->max_len));

        resetChannel(txChan);
        resetChannel(rxChan);
        if (mavlink1) {
            // Must follow the reset, which clears the flags.
            mavlink_get_channel_status(txChan)->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
        }
        // The offset gives each version its own data: id 0 is seeded with 0 for MAVLink 2 and with
        // 1000000 for MAVLink 1.
        const std::vector<uint8_t> sent = randomStruct(*info, codec.struct_size, codec.msgid + (mavlink1 ? 1000000 : 0));

        mavlink_message_t msg;
        // A non-zero fill makes header or payload bytes that the encoder forgets to set show up in
        // the frame.
        std::memset(&msg, 0xAA, sizeof(msg));
        const uint16_t frameLength = codec.encode(7, 42, txChan, &msg, sent.data());
        const QByteArray bytes = frameBytes(msg);
        QCOMPARE(bytes.size(), int(frameLength));

        const FeedResult r = feed(rxChan, bytes);
        QVERIFY2(r.messages.size() == 1, info->name);
        QCOMPARE(r.parseErrors, 0);
        const mavlink_message_t& got = r.messages.first();
        QCOMPARE(got.msgid, codec.msgid);
        QCOMPARE(int(got.sysid), 7);
        QCOMPARE(int(got.compid), 42);
        QCOMPARE(int(got.magic), mavlink1 ? MAVLINK_STX_MAVLINK1 : MAVLINK_STX);

        // Likewise for the decoder: a byte it leaves unwritten keeps 0x55 and, unless that happens
        // to be the sent value, fails the comparison.
        std::vector<uint8_t> received(codec.struct_size, 0x55);
        codec.decode(&got, received.data());
        std::vector<uint8_t> expected = sent;
        if (mavlink1) {
            // For SYS_STATUS this clears bytes 31 to 42.
            std::fill(expected.begin() + entry->min_len, expected.end(), 0);  // extensions do not travel
        }
        // Bytes are compared, not field values, so random patterns that form a NaN float do no
        // harm.
        QVERIFY2(received == expected, info->name);
        ++checked;
    }
    // Guards against a loop that skips too much. More than 370 means that at least 371 messages
    // were checked, the size of the table.
    QVERIFY(checked > (mavlink1 ? 150 : 370));
}

QTEST_GUILESS_MAIN(tst_MAVLinkMessageTable)
#include "tst_MAVLinkMessageTable.moc"
