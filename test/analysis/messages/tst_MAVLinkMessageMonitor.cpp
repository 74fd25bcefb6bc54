// The MAVLink inspector: systems, components and messages as they are heard, rates, decoded
// fields of every type, rate requests to the scripted test vehicle over UDP, and vehicles that
// come and go.

#include "LogDownloadTestSupport.h"
#include "MAVLinkChartController.h"
#include "MessageTestSupport.h"
#include "TestVehicleCommands.h"
#include "TestVehicleStreams.h"
#include "mavlink_message_info.h"
#include "msgs/attitude.h"
#include "msgs/command_long.h"
#include "msgs/heartbeat.h"
#include "msgs/statustext.h"
#include "msgs/system_time.h"
#include "msgs/vfr_hud.h"

#include <QtCharts/QLineSeries>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>

#include <cstring>
#include <memory>

using namespace InspectorTest;

namespace {

// Packs an ATTITUDE message from system 1 whose time_boot_ms is 10 and whose yaw is 3. Only the
// component and the roll vary. decodesTruncatedPayloads() relies on both fixed values: the 10 has
// to survive the cut, and the yaw has to turn into 0.
mavlink_message_t attitude(uint8_t componentId, float roll = 0.5f)
{
    return pack(1, componentId, mavlink_pack_attitude, uint32_t(10), roll, -0.25f, 3.0f, 0.f, 0.f, 0.f);
}

// Sets the refresh interval to 0 before the first message. measuresRates() compares exact rates
// after each tick(), which holds only if nothing else updates the rates in between.
std::unique_ptr<MAVLinkInspectorController> makeInspector()
{
    auto inspector = std::make_unique<MAVLinkInspectorController>();
    inspector->setRefreshInterval(0);
    return inspector;
}

// The parts of a rate request that the tests compare. The parameters of COMMAND_LONG are floats on
// the wire, so the message id stays a float here and is compared with
// float(MAVLINK_MSG_ID_VFR_HUD).
struct IntervalCommand {
    float messageId = 0;
    float interval = 0;
    uint8_t targetComponent = 0;
};

// Decodes the vehicle's received COMMAND_LONG frames afresh on each call and returns a new list,
// so a QTRY_ macro can poll it until a request has arrived.
QList<IntervalCommand> intervalCommands(const TestVehicle& vehicle)
{
    QList<IntervalCommand> commands;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(MAVLINK_MSG_ID_COMMAND_LONG)) {
        mavlink_command_long_t command {};
        mavlink_decode_command_long(&frame.message, &command);
        // Other commands travel in the same message type, such as the 400 that
        // sendsNoRateWithoutTarget() sends for its round trip. Without this filter they would be
        // counted as rate requests.
        if (command.command == 511) {
            commands.append({ command.param1, command.param2, command.target_component });
        }
    }
    return commands;
}

} // namespace

// Holds no data members: each test builds its own inspector and, where it needs one, its own
// vehicle and links. QtTest runs the private slots in the order of declaration and takes the rows
// of a test from the slot of the same name ending in _data.
class tst_MAVLinkMessageMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsSystemsComponentsAndMessages();
    void keepsTheSelectionWhileSorting();
    void measuresRates();
    void recordsUnknownMessages();
    void decodesFieldsOfEveryType_data();
    void decodesFieldsOfEveryType();
    void decodesEveryMessageOfTheTable();
    void showsFullTextFields();
    void showsSystemTime();
    void decodesTruncatedPayloads();
    void reconnectedVehicleEmptiesItsMessages();
    void vehicleLeavingWhileCharted();
    void inspectorAfterVehicleReplaced();
    void setsMessageRates_data();
    void setsMessageRates();
    void sendsNoRateWithoutTarget();

private:
    // Kept out of the private slots section, since QtTest would otherwise consider it a test
    // function.
    void _waitForSystem(MAVLinkInspectorController& inspector, int id);
};

void tst_MAVLinkMessageMonitor::initTestCase()
{
    LogDownloadTest::initProcess(QStringLiteral("tst_MAVLinkMessageMonitor"));
    // Pins the size of the dialect that decodesEveryMessageOfTheTable() walks through. A failure
    // in initTestCase() keeps the other tests from running, so a changed dialect shows up here
    // first.
    QCOMPARE(MAVLINK_MESSAGE_COUNT, 371);
}

void tst_MAVLinkMessageMonitor::listsSystemsComponentsAndMessages()
{
    auto inspector = makeInspector();
    // Watches the systems model and fails the test if a row insertion is announced wrongly. It has
    // to be attached before the first message, because the rows appear as the messages arrive.
    QAbstractItemModelTester tester(inspector->systems());
    // Five messages from two systems must give a single signal: the first system heard becomes the
    // active one, and system 7 does not take over when it appears.
    QSignalSpy active(inspector.get(), &MAVLinkInspectorController::activeSystemChanged);
    receive(*inspector, attitude(1));
    receive(*inspector, attitude(191));
    receive(*inspector, pack(1, 1, mavlink_pack_vfr_hud, 1.f, 2.f, int16_t(3), uint16_t(4), 5.f, 6.f));
    // Repeats a message and component already seen. It must raise the count of that record to 2
    // and add no row.
    receive(*inspector, attitude(1));
    receive(*inspector, pack(7, 1, mavlink_pack_vfr_hud, 1.f, 2.f, int16_t(3), uint16_t(4), 5.f, 6.f));

    QCOMPARE(inspector->systemNames(), (QStringList { QStringLiteral("System 1"), QStringLiteral("System 7") }));
    QCOMPARE(active.count(), 1);
    KVXMAVLinkSystem* const system = inspector->activeSystem();
    QVERIFY(system);
    QCOMPARE(system->id(), quint8(1));
    // The texts start with an entry for all components that compIDs() does not have, so the text
    // at index 1 belongs to the id at index 0.
    QCOMPARE(system->compIDsStr(),
        (QStringList { QStringLiteral("Comp All"), QStringLiteral("Comp 1"), QStringLiteral("Comp 191") }));
    QCOMPARE(system->compIDs(), (QList<int> { 1, 191 }));
    // Four messages from system 1 make three records, because a record stands for one message id
    // from one component. ATTITUDE from 1 and from 191 are therefore separate rows with separate
    // counts.
    QCOMPARE(system->messages()->count(), 3);
    QCOMPARE(messageAt(*system, 0)->name(), QStringLiteral("ATTITUDE"));
    QCOMPARE(messageAt(*system, 1)->name(), QStringLiteral("ATTITUDE"));
    QCOMPARE(messageAt(*system, 2)->name(), QStringLiteral("VFR_HUD"));
    KVXMAVLinkMessage* const fromOne = system->findMessage(MAVLINK_MSG_ID_ATTITUDE, 1);
    QCOMPARE(fromOne->count(), quint64(2));
    QCOMPARE(system->findMessage(MAVLINK_MSG_ID_ATTITUDE, 191)->count(), quint64(1));

    inspector->setActiveSystem(7);
    QCOMPARE(inspector->activeSystem()->id(), quint8(7));
    // An id that was never heard clears the active system instead of leaving system 7 in place, so
    // callers of activeSystem() have to expect null.
    inspector->setActiveSystem(99);
    QVERIFY(!inspector->activeSystem());
}

void tst_MAVLinkMessageMonitor::keepsTheSelectionWhileSorting()
{
    auto inspector = makeInspector();
    receive(*inspector, pack(1, 1, mavlink_pack_vfr_hud, 1.f, 2.f, int16_t(3), uint16_t(4), 5.f, 6.f));
    KVXMAVLinkSystem* const system = inspector->activeSystem();
    KVXMAVLinkMessage* const vfrHud = messageAt(*system, 0);
    // The first record of a system is selected without any call, and its fields already hold
    // values.
    QVERIFY(vfrHud->selected());
    QVERIFY(!field(*vfrHud, QStringLiteral("airspeed"))->value().isEmpty());
    // Sorted in front of it: the selection follows the selected record.
    receive(*inspector, attitude(1));
    // ATTITUDE sorts before VFR_HUD, so the selected record moves from row 0 to row 1 and the
    // index moves with it. The pointer comparison below shows that it is the same object and not a
    // rebuilt one.
    QCOMPARE(system->selected(), 1);
    QCOMPARE(messageAt(*system, 1), vfrHud);
    QVERIFY(vfrHud->selected());

    system->setSelected(0);
    QVERIFY(messageAt(*system, 0)->selected());
    QVERIFY(!vfrHud->selected());
    // With two records, row 5 does not exist. The call is ignored and row 0 stays selected.
    system->setSelected(5);
    QCOMPARE(system->selected(), 0);
    // Unlike an index past the end, -1 is accepted and means that no record is selected.
    system->setSelected(-1);
    QVERIFY(!messageAt(*system, 0)->selected());
    QVERIFY(!vfrHud->selected());
}

void tst_MAVLinkMessageMonitor::measuresRates()
{
    auto inspector = makeInspector();
    receive(*inspector, attitude(1));
    KVXMAVLinkMessage* const record = messageAt(*inspector->activeSystem(), 0);
    tick(*inspector);
    // The expected rates follow 0.2 × the old rate + 0.8 × the messages since the last tick. One
    // message after a rate of 0 gives 0.8, a silent tick gives 0.2 × 0.8 = 0.16, and ten messages
    // then give 0.2 × 0.16 + 0.8 × 10 = 8.032.
    QCOMPARE(record->actualRateHz(), 0.8);
    tick(*inspector);
    QVERIFY(qFuzzyCompare(record->actualRateHz(), 0.16));
    for (int i = 0; i < 10; i++) {
        receive(*inspector, attitude(1));
    }
    tick(*inspector);
    QVERIFY(qFuzzyCompare(record->actualRateHz(), 8.032));
}

void tst_MAVLinkMessageMonitor::recordsUnknownMessages()
{
    auto inspector = makeInspector();
    mavlink_message_t unknown {};
    // This id has no entry in the message table, so the record has to live without any description
    // of its fields.
    unknown.msgid = 60000;
    unknown.sysid = 3;
    unknown.compid = 1;
    unknown.len = 4;
    // An expected warning must be registered before the call that logs it, and QtTest reports a
    // failure if it does not come. The first message logs two, one when the record is created and
    // one when it is updated. The second message logs only the update, which shows that the record
    // is reused.
    QTest::ignoreMessage(QtWarningMsg, "KVXMAVLinkMessage NULL msgInfo msgid(60000)");
    QTest::ignoreMessage(QtWarningMsg, "KVXMAVLinkMessage::update NULL msgInfo msgid 60000");
    receive(*inspector, unknown);
    QTest::ignoreMessage(QtWarningMsg, "KVXMAVLinkMessage::update NULL msgInfo msgid 60000");
    receive(*inspector, unknown);
    KVXMAVLinkMessage* const record = messageAt(*inspector->activeSystem(), 0);
    // The message is still listed and counted, with an empty name and no fields, so users of a
    // record must not assume that it has either.
    QCOMPARE(record->name(), QString());
    QCOMPARE(record->fields()->count(), 0);
    QCOMPARE(record->count(), quint64(2));
}

void tst_MAVLinkMessageMonitor::decodesFieldsOfEveryType_data()
{
    // TEST_TYPES carries every type, single and as an array: each row writes one of its fields.
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QByteArray>("raw"); // the field's bytes, little-endian
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    // Appends the memory of each argument in turn, so the type of the argument decides how many
    // bytes a row writes. That is why each number is cast: a bare 200 would add four bytes instead
    // of one. The order within a number is that of the host, which has to be little-endian to
    // match the payload.
    auto bytes = [](auto... values) {
        QByteArray raw;
        ((raw += QByteArray(reinterpret_cast<const char*>(&values), sizeof(values))), ...);
        return raw;
    };
    QTest::newRow("char") << "c" << QByteArray("A") << "char"
                          << "A";
    // The length is passed explicitly because the constructor would otherwise stop at the first
    // zero byte. The two letters after that byte must not show up in the value.
    QTest::newRow("char array, short") << "s" << QByteArray("ab\0zz", 5) << "char"
                                       << "ab";
    // Ten characters fill the field and leave no room for a terminating zero, so the decoder has
    // to stop at the length of the field.
    QTest::newRow("char array, full") << "s" << QByteArray("0123456789") << "char"
                                      << "0123456789";
    QTest::newRow("char array, markup") << "s" << QByteArray("<b>&amp;") << "char"
                                        << "<b>&amp;";
    QTest::newRow("uint8") << "u8" << bytes(uint8_t(200)) << "uint8_t"
                           << "200";
    QTest::newRow("int8") << "s8" << bytes(int8_t(-100)) << "int8_t"
                          << "-100";
    QTest::newRow("uint16") << "u16" << bytes(uint16_t(65535)) << "uint16_t"
                            << "65535";
    QTest::newRow("int16") << "s16" << bytes(int16_t(-300)) << "int16_t"
                           << "-300";
    // Above 2147483647, so a decoder that read the field as signed would show -294967296.
    QTest::newRow("uint32") << "u32" << bytes(uint32_t(4000000000u)) << "uint32_t"
                            << "4000000000";
    QTest::newRow("int32") << "s32" << bytes(int32_t(-473977420)) << "int32_t"
                           << "-473977420";
    // The largest 64-bit value: it would come out as -1 if read as signed and would lose digits if
    // it passed through a double.
    QTest::newRow("uint64") << "u64" << bytes(uint64_t(18446744073709551615ull)) << "uint64_t"
                            << "18446744073709551615";
    QTest::newRow("int64") << "s64" << bytes(int64_t(-9000000000ll)) << "int64_t"
                           << "-9000000000";
    // Floating-point values appear with six significant digits, in exponent form when they are
    // large: 1/3 becomes 0.333333 and -123456789 becomes -1.23457e+08.
    QTest::newRow("float") << "f" << bytes(1.0f / 3.0f) << "float"
                           << "0.333333";
    QTest::newRow("double") << "d" << bytes(-123456789.0) << "double"
                            << "-1.23457e+08";
    // In the array rows the three elements come out in order, joined by a comma and a space, each
    // formatted like a single value of its type.
    QTest::newRow("uint8 array") << "u8_array" << bytes(uint8_t(1), uint8_t(2), uint8_t(255)) << "uint8_t"
                                 << "1, 2, 255";
    QTest::newRow("int8 array") << "s8_array" << bytes(int8_t(-1), int8_t(0), int8_t(127)) << "int8_t"
                                << "-1, 0, 127";
    QTest::newRow("uint16 array") << "u16_array" << bytes(uint16_t(1500), uint16_t(0), uint16_t(7)) << "uint16_t"
                                  << "1500, 0, 7";
    QTest::newRow("int16 array") << "s16_array" << bytes(int16_t(-2), int16_t(3), int16_t(-4)) << "int16_t"
                                 << "-2, 3, -4";
    QTest::newRow("uint32 array") << "u32_array" << bytes(uint32_t(1), uint32_t(2), uint32_t(3)) << "uint32_t"
                                  << "1, 2, 3";
    QTest::newRow("int32 array") << "s32_array" << bytes(int32_t(-1), int32_t(2), int32_t(-3)) << "int32_t"
                                 << "-1, 2, -3";
    QTest::newRow("uint64 array") << "u64_array" << bytes(uint64_t(1), uint64_t(2), uint64_t(3)) << "uint64_t"
                                  << "1, 2, 3";
    QTest::newRow("int64 array") << "s64_array" << bytes(int64_t(-1), int64_t(0), int64_t(5)) << "int64_t"
                                 << "-1, 0, 5";
    QTest::newRow("float array") << "f_array" << bytes(-2.5f, 0.125f, 1e10f) << "float"
                                 << "-2.5, 0.125, 1e+10";
    QTest::newRow("double array") << "d_array" << bytes(0.5, 2.0, -3.25) << "double"
                                  << "0.5, 2, -3.25";
}

// Writes the raw bytes of one row into an otherwise zero TEST_TYPES payload and reads the field
// back through the inspector, as type, text and whether it can be charted.
void tst_MAVLinkMessageMonitor::decodesFieldsOfEveryType()
{
    QFETCH(QString, fieldName);
    QFETCH(QByteArray, raw);
    QFETCH(QString, type);
    QFETCH(QString, value);
    constexpr uint32_t testTypes = 17000;
    const mavlink_message_info_t* const info = mavlink_get_message_info(testTypes);
    QVERIFY(info);
    const mavlink_field_info_t* fieldInfo = nullptr;
    for (int i = 0; i < info->num_fields; i++) {
        if (fieldName == QLatin1String(info->fields[i].name)) {
            fieldInfo = &info->fields[i];
        }
    }
    // Stops a row that names a field the message lacks, with that name in the output, before the
    // pointer is used for the offset below.
    QVERIFY2(fieldInfo, qPrintable(fieldName));
    const mavlink_message_table_entry_t* const entry = mavlink_get_message_entry(testTypes);
    QVERIFY(entry);
    mavlink_message_t message {};
    message.msgid = testTypes;
    message.sysid = 1;
    message.compid = 1;
    message.len = entry->max_len;
    // The offset comes from the field table because MAVLink orders fields on the wire by the size
    // of their type, not by their place in the definition. Adding up the sizes of the declared
    // fields would hit the wrong bytes.
    std::memcpy(_MAV_PAYLOAD_NON_CONST(&message) + fieldInfo->wire_offset, raw.constData(), size_t(raw.size()));

    auto inspector = makeInspector();
    receive(*inspector, message);
    KVXMAVLinkMessageField* const decoded = field(*messageAt(*inspector->activeSystem(), 0), fieldName);
    QVERIFY(decoded);
    QCOMPARE(decoded->type(), type);
    QCOMPARE(decoded->value(), value);
    // Numeric fields can be picked for a chart, arrays included; text cannot.
    QCOMPARE(decoded->selectable(), type != QLatin1String("char"));
}

void tst_MAVLinkMessageMonitor::decodesEveryMessageOfTheTable()
{
    // Every message of the dialect, filled with 0xFF and with nothing: every field decodes.
    auto inspector = makeInspector();
    for (const mavlink_message_info_t& info : mavlink_message_infos) {
        const mavlink_message_table_entry_t* const entry = mavlink_get_message_entry(info.msgid);
        QVERIFY(entry);
        // The full length comes first and the empty payload second, both for the same record. The
        // second pass shows that a record that already holds values can take a message without any
        // payload.
        for (const uint8_t length : { uint8_t(entry->max_len), uint8_t(0) }) {
            mavlink_message_t message {};
            message.msgid = info.msgid;
            message.sysid = 1;
            message.compid = 1;
            message.len = length;
            // All bits set gives NaN in floating-point fields and -1 or the largest value in
            // integers. For length 0 nothing is written and the payload stays zero from the
            // initializer.
            std::memset(_MAV_PAYLOAD_NON_CONST(&message), 0xFF, length);
            receive(*inspector, message);
            KVXMAVLinkSystem* const system = inspector->activeSystem();
            KVXMAVLinkMessage* const record = system->findMessage(info.msgid, 1);
            QVERIFY(record);
            // In the second pass the record is still selected from the first. Moving the selection
            // to the last row beforehand makes the next call a real change, unless the record is
            // itself the last one.
            system->setSelected(system->messages()->count() - 1);
            select(*system, record);
            QCOMPARE(record->fields()->count(), int(info.num_fields));
            for (int i = 0; i < record->fields()->count(); i++) {
                const auto* const decoded = record->fields()->objectAt<KVXMAVLinkMessageField*>(i);
                // An empty text is accepted only for the empty payload, where a char field has no
                // characters to show.
                QVERIFY2(length == 0 || !decoded->value().isEmpty(), info.name);
            }
        }
    }
    // Each message was received twice, so a count equal to the table size also proves that the
    // second pass added no records.
    QCOMPARE(inspector->activeSystem()->messages()->count(), MAVLINK_MESSAGE_COUNT);
}

void tst_MAVLinkMessageMonitor::showsFullTextFields()
{
    auto inspector = makeInspector();
    // Fifty characters fill the text field of STATUSTEXT completely, so there is no terminating
    // zero to stop at.
    const QByteArray full(50, 'T');
    receive(*inspector, pack(1, 1, mavlink_pack_statustext, uint8_t(4), full.constData(), uint16_t(0), uint8_t(0)));
    KVXMAVLinkMessage* const record = messageAt(*inspector->activeSystem(), 0);
    QCOMPARE(field(*record, QStringLiteral("text"))->value(), QString::fromLatin1(full));
    QVERIFY(!field(*record, QStringLiteral("text"))->selectable());
    // The shorter text has to replace the long one entirely, with no T left behind it, and the
    // markup has to stay as it was sent.
    receive(*inspector, pack(1, 1, mavlink_pack_statustext, uint8_t(4), "short <b>", uint16_t(0), uint8_t(0)));
    QCOMPARE(field(*record, QStringLiteral("text"))->value(), QStringLiteral("short <b>"));
    QCOMPARE(field(*record, QStringLiteral("severity"))->value(), QStringLiteral("4"));
}

void tst_MAVLinkMessageMonitor::showsSystemTime()
{
    auto inspector = makeInspector();
    const QDateTime when(QDate(2026, 3, 14), QTime(15, 9, 26), QTimeZone::utc());
    // MAVLink counts this time in microseconds. The extra 535 are below a second and must not
    // appear in the text, which is in UTC.
    const uint64_t usecs = uint64_t(when.toMSecsSinceEpoch()) * 1000 + 535;
    // 25 hours and 2 seconds of boot time: the time of day wraps.
    receive(*inspector, pack(1, 1, mavlink_pack_system_time, usecs, uint32_t(90002000)));
    KVXMAVLinkMessage* const record = messageAt(*inspector->activeSystem(), 0);
    QCOMPARE(field(*record, QStringLiteral("time_unix_usec"))->value(), QStringLiteral("2026 03 14 15:09:26"));
    // 90002000 ms are 90002 s. Less one day of 86400 s, that leaves 3602 s, which is 01:00:02.
    QCOMPARE(field(*record, QStringLiteral("time_boot_ms"))->value(), QStringLiteral("01:00:02"));
}

void tst_MAVLinkMessageMonitor::decodesTruncatedPayloads()
{
    // MAVLink 2 cuts trailing zeros; whatever follows the received length reads as zero.
    mavlink_message_t message = attitude(1, 2.0f);
    message.len = 6; // time_boot_ms and half of roll
    // The payload of ATTITUDE has 28 bytes, so this fills the 22 after the cut. If the received
    // length were ignored, yaw at bytes 12 to 15 would read as a huge number instead of 0.
    std::memset(_MAV_PAYLOAD_NON_CONST(&message) + 6, 0x7F, 22);
    auto inspector = makeInspector();
    receive(*inspector, message);
    KVXMAVLinkMessage* const record = messageAt(*inspector->activeSystem(), 0);
    QCOMPARE(field(*record, QStringLiteral("time_boot_ms"))->value(), QStringLiteral("10"));
    QCOMPARE(field(*record, QStringLiteral("yaw"))->value(), QStringLiteral("0"));
}

void tst_MAVLinkMessageMonitor::_waitForSystem(MAVLinkInspectorController& inspector, int id)
{
    // Looks the system up anew in each poll while the event loop runs, and tests for null before
    // it asks for the messages, since the system may not have been heard yet.
    QTRY_VERIFY(inspector.findSystem(id) && inspector.findSystem(id)->messages()->count() > 0);
}

void tst_MAVLinkMessageMonitor::reconnectedVehicleEmptiesItsMessages()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = LogDownloadTest::connectActiveVehicle(testVehicle, links);
    QVERIFY(vehicle);
    auto inspector = makeInspector();
    receive(*inspector, attitude(1));
    receive(*inspector, attitude(191));
    KVXMAVLinkSystem* const system = inspector->findSystem(1);
    // The exact count holds only while nothing from the connected vehicle itself reaches the
    // inspector, so no waiting step may be put between makeInspector() and the last check.
    QCOMPARE(system->messages()->count(), 2);
    // Runs the slot by name for a system the inspector already lists, which makes it act as a
    // reconnect. The system object and its component ids stay and only the messages go, so
    // pointers to records taken earlier must not be used after this.
    QVERIFY(QMetaObject::invokeMethod(inspector.get(), "_vehicleAdded", Q_ARG(Vehicle*, vehicle)));
    QCOMPARE(inspector->findSystem(1), system);
    QCOMPARE(system->messages()->count(), 0);
    QCOMPARE(system->compIDs(), (QList<int> { 1, 191 }));
    QCOMPARE(inspector->systemNames(), QStringList { QStringLiteral("System 1") });
}

void tst_MAVLinkMessageMonitor::vehicleLeavingWhileCharted()
{
    TestVehicle testVehicle;
    // Held by pointer so that the connection can be taken down in the middle of the test while the
    // inspector and the chart live on.
    auto links = std::make_unique<VehicleTest::Links>();
    auto inspector = makeInspector();
    QVERIFY(LogDownloadTest::connectActiveVehicle(testVehicle, *links));
    _waitForSystem(*inspector, 1);
    QCOMPARE(inspector->activeSystem(), inspector->findSystem(1));
    KVXMAVLinkMessage* const heartbeat = messageAt(*inspector->findSystem(1), 0);
    QVERIFY(heartbeat->selected());
    MAVLinkChartController* const chart = inspector->createChart();
    QLineSeries series;
    // Charting one field marks its record and starts the refreshing of the chart; both are undone
    // when the system goes. The series belongs to the test, not to the chart.
    chart->addSeries(field(*heartbeat, QStringLiteral("custom_mode")), &series);
    QVERIFY(heartbeat->fieldSelected());
    QVERIFY(chart->refreshing());
    QSignalSpy fieldsChanged(chart, &MAVLinkChartController::chartFieldsChanged);

    // Ends the connection; the system disappears later, from the event loop, hence the wait. The
    // heartbeat pointer must not be used from here on.
    links.reset();
    QTRY_VERIFY(!inspector->findSystem(1));
    QVERIFY(!inspector->activeSystem());
    QVERIFY(fieldsChanged.count() >= 1);
    QCOMPARE(chart->chartFields(), QVariantList());
    QVERIFY(!chart->refreshing());
    // Refreshes by hand with no fields left. This would reach the removed field if the chart still
    // held on to it.
    chart->refreshSeries();
    inspector->deleteChart(chart);
    QCOMPARE(inspector->charts()->count(), 0);
}

// A PX4 vehicle replaced by an ArduPilot one on the same system id, a log list asked of each, then
// the inspector opened and used: its systems, rates and charts are those of the new vehicle (run
// under the address sanitizer, nothing touches what the old vehicle left behind).
void tst_MAVLinkMessageMonitor::inspectorAfterVehicleReplaced()
{
    TestVehicle testVehicle;
    testVehicle.setAutopilot(12);
    VehicleTest::Links links;
    Vehicle* const px4 = LogDownloadTest::connectActiveVehicle(testVehicle, links);
    QVERIFY(px4);
    // Becomes null when the vehicle object is destroyed, which is how the test notices the
    // replacement below. The plain pointer cannot tell and must not be used after that.
    const QPointer<Vehicle> old(px4);
    auto controller = LogDownloadTest::makeController();
    // The answer is not awaited, so the request to the first vehicle may still be open when that
    // vehicle is replaced.
    controller->refresh();

    testVehicle.setAutopilot(3);
    testVehicle.sendHeartbeat();
    QTRY_VERIFY(!old);
    Vehicle* ardupilot = nullptr;
    // Assigns inside the condition so that each poll asks again, since there may be no active
    // vehicle for a moment between the old one and the new one.
    QTRY_VERIFY((ardupilot = MultiVehicleManager::instance()->activeVehicle()) != nullptr);
    QVERIFY(ardupilot->apmFirmware());
    controller->refresh();
    QTRY_VERIFY(!controller->requestingList());

    auto inspector = makeInspector();
    _waitForSystem(*inspector, 1);
    KVXMAVLinkSystem* const system = inspector->findSystem(1);
    QCOMPARE(inspector->activeSystem(), system);
    // The first message the new inspector sees may be an answer to the log request; the heartbeat
    // follows within its period.
    KVXMAVLinkMessage* heartbeat = nullptr;
    QTRY_VERIFY((heartbeat = system->findMessage(MAVLINK_MSG_ID_HEARTBEAT, 1)) != nullptr);
    select(*system, heartbeat);
    MAVLinkChartController* const chart = inspector->createChart();
    QLineSeries series;
    chart->addSeries(field(*heartbeat, QStringLiteral("custom_mode")), &series);
    inspector->setMessageInterval(2);
    QTRY_VERIFY(!intervalCommands(testVehicle).isEmpty());
    tick(*inspector);
    chart->refreshSeries();
    inspector->deleteChart(chart);
}

void tst_MAVLinkMessageMonitor::setsMessageRates_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<float>("interval");
    QTest::addColumn<double>("streamRate");
    QTest::addColumn<int>("targetRate");
    // The request carries the time between two messages in microseconds: 1000000 / 10 = 100000.
    QTest::newRow("10 Hz") << 10 << 100000.f << 10.0 << 10;
    // The -1 is sent unchanged. The stream of the vehicle stops, at a rate of 0, while the record
    // shows -1 to tell a disabled message from a slow one.
    QTest::newRow("disabled") << -1 << -1.f << 0.0 << -1;
    // A 0 asks for the default. The record then shows the 4 Hz the stream was set up with, not the
    // 0 that was requested.
    QTest::newRow("default") << 0 << 0.f << 4.0 << 4;
}

void tst_MAVLinkMessageMonitor::setsMessageRates()
{
    QFETCH(int, rate);
    QFETCH(float, interval);
    QFETCH(double, streamRate);
    QFETCH(int, targetRate);
    auto inspector = makeInspector();
    TestVehicle testVehicle;
    VehicleTest::Links links;
    testVehicle.streams().addStream(MAVLINK_MSG_ID_VFR_HUD, 4,
        [&testVehicle] { testVehicle.send(mavlink_pack_vfr_hud, 1.f, 2.f, int16_t(3), uint16_t(4), 5.f, 6.f); });
    QVERIFY(LogDownloadTest::connectActiveVehicle(testVehicle, links));
    QTRY_VERIFY(inspector->findSystem(1) && inspector->findSystem(1)->findMessage(MAVLINK_MSG_ID_VFR_HUD, 1));
    KVXMAVLinkSystem* const system = inspector->findSystem(1);
    if (rate == 0) {
        testVehicle.streams().addStream(MAVLINK_MSG_ID_VFR_HUD, 4,
            [&testVehicle] { testVehicle.send(mavlink_pack_vfr_hud, 1.f, 2.f, int16_t(3), uint16_t(4), 5.f, 6.f); });
    }
    KVXMAVLinkMessage* const record = system->findMessage(MAVLINK_MSG_ID_VFR_HUD, 1);
    // setMessageInterval() takes no message: it acts on the selected record of the active system,
    // so the selection has to come first.
    select(*system, record);
    inspector->setMessageInterval(rate);
    // One call must lead to exactly one request, addressed to the component that the selected
    // record came from.
    QTRY_COMPARE(intervalCommands(testVehicle).count(), 1);
    const IntervalCommand command = intervalCommands(testVehicle).first();
    QCOMPARE(command.messageId, float(MAVLINK_MSG_ID_VFR_HUD));
    QCOMPARE(command.interval, interval);
    QCOMPARE(command.targetComponent, uint8_t(1));
    QTRY_COMPARE(testVehicle.streams().rateHz(MAVLINK_MSG_ID_VFR_HUD), streamRate);
    // The rate the vehicle reports back reaches the record.
    QTRY_COMPARE(record->targetRateHz(), targetRate);
}

// Covers three states in which a rate request has no addressee: no system heard yet, a selected
// message from component 0, and no selected message. None of them may put a command on the link.
void tst_MAVLinkMessageMonitor::sendsNoRateWithoutTarget()
{
    auto inspector = makeInspector();
    inspector->setMessageInterval(5); // no system yet
    TestVehicle testVehicle;
    VehicleTest::Links links;
    QVERIFY(LogDownloadTest::connectActiveVehicle(testVehicle, links));
    // A message of component 0 of the vehicle's system, selected.
    mavlink_message_t fromZero = attitude(0);
    testVehicle.sendMessage(fromZero);
    QTRY_VERIFY(inspector->findSystem(1) && inspector->findSystem(1)->findMessage(MAVLINK_MSG_ID_ATTITUDE, 0));
    KVXMAVLinkSystem* const system = inspector->findSystem(1);
    inspector->setActiveSystem(1);
    select(*system, system->findMessage(MAVLINK_MSG_ID_ATTITUDE, 0));
    inspector->setMessageInterval(5);
    system->setSelected(-1);
    inspector->setMessageInterval(5);
    // A round trip with the vehicle: any command sent above would have arrived before this one.
    testVehicle.commands().setResult(400, 0);
    MultiVehicleManager::instance()->activeVehicle()->sendCommandLong(1, 400, false, 0);
    QTRY_COMPARE(testVehicle.commands().receivedCount(400), 1);
    // Only meaningful after the round trip. Checked earlier, the count could be 0 just because a
    // command was still on its way.
    QCOMPARE(intervalCommands(testVehicle).count(), 0);
}

// Starts an application with GUI support, which the chart series need. The include below it is
// required because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_MAVLinkMessageMonitor)
#include "tst_MAVLinkMessageMonitor.moc"
