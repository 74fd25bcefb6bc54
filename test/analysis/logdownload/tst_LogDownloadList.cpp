// Listing the vehicle's onboard logs, erasing them, and the log messages against the MAVLink
// definitions; against the scripted test vehicle over UDP.

#include "LogDownloadTestSupport.h"
#include "mavlink_wire.h"
#include "msgs/log_data.h"
#include "msgs/log_erase.h"
#include "msgs/log_request_list.h"

#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>
#include <QtTest/QtTest>

#include <algorithm>

using namespace LogDownloadTest;

namespace {

// Runs the log download controller against a scripted vehicle and checks both ends: the rows and
// status text the controller shows, and the list requests that reached the vehicle. A typical test
// sets up logs and losses, connects the vehicle, lists through refresh or listLogs, and compares
// listRequests or listRanges with the expected traffic. connectActiveVehicle clears the received
// frames, so the requests are counted from the moment the vehicle is active. The definitions test
// needs no vehicle: it computes lengths and CRC extra from the XML and compares them with the
// compiled message table.
struct ListRequest {
    int start = 0;
    int end = 0;
    int targetSystem = 0;
    int targetComponent = 0;
    int senderComponent = 0;
};

// Decodes the received LOG_REQUEST_LIST frames. The sender's component comes from the frame
// header, since the payload names only the target.
QList<ListRequest> listRequests(const TestVehicle& vehicle)
{
    QList<ListRequest> requests;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(MAVLINK_MSG_ID_LOG_REQUEST_LIST)) {
        mavlink_log_request_list_t request {};
        mavlink_decode_log_request_list(&frame.message, &request);
        requests.append(
            { request.start, request.end, request.target_system, request.target_component, frame.message.compid });
    }
    return requests;
}

// Packs each request as a point, x = start and y = end, so that a whole sequence is compared at
// once and a re-request for log 2 alone reads { 2, 2 }.
QList<QPoint> listRanges(const TestVehicle& vehicle)
{
    QList<QPoint> ranges;
    for (const ListRequest& request : listRequests(vehicle)) {
        ranges.append(QPoint(request.start, request.end));
    }
    return ranges;
}

// A message of the definitions: its fields in wire order and its CRC extra.
struct Definition {
    // Stays -1 when the file cannot be opened or holds no message of that name, so the id
    // comparison fails instead of passing on default values.
    int id = -1;
    // Counts extension fields too, while minLength leaves them out; without extensions the two are
    // equal.
    int length = 0;
    int minLength = 0;
    uint8_t crcExtra = 0;
    // The type as the XML writes it, array suffix included, keyed by field name.
    QHash<QString, QString> fieldTypes;
};

// Size of one element, not of the whole field: the array suffix is cut off first, so uint8_t[90]
// gives 1, which is what the sort by type size needs. The width is found inside the type name, and
// a name with no known width, such as char or uint8_t, falls through to 1.
int typeSize(const QString& type)
{
    const QString base = type.section(QLatin1Char('['), 0, 0);
    if (base.contains(QLatin1String("64")) || base == QLatin1String("double")) {
        return 8;
    }
    if (base.contains(QLatin1String("32")) || base == QLatin1String("float")) {
        return 4;
    }
    if (base.contains(QLatin1String("16"))) {
        return 2;
    }
    return 1;
}

// The MAVLink generator's rule: fields sorted by type size (stable), extensions last and outside
// the CRC extra, which hashes "NAME " and "type name " per field (plus the array length).
Definition readDefinition(const QString& path, const QString& name)
{
    QFile file(path);
    Definition definition;
    if (!file.open(QIODevice::ReadOnly)) {
        return definition;
    }
    // The extension flag is noted while reading, because afterwards only the XML order would tell
    // which fields came after the marker.
    struct Field {
        QString type;
        QString name;
        bool extension = false;
    };
    QList<Field> fields;
    QXmlStreamReader xml(&file);
    // Other messages use the same element names, so fields are taken only once the wanted message
    // has begun.
    bool inMessage = false;
    bool extensions = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")
            && xml.attributes().value(QLatin1String("name")) == name) {
            inMessage = true;
            definition.id = xml.attributes().value(QLatin1String("id")).toInt();
        } else if (inMessage && xml.isStartElement() && xml.name() == QLatin1String("extensions")) {
            // The marker has no content of its own; it makes extensions of the fields that follow
            // it in this message.
            extensions = true;
        } else if (inMessage && xml.isStartElement() && xml.name() == QLatin1String("field")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            fields.append({ type, xml.attributes().value(QLatin1String("name")).toString(), extensions });
            definition.fieldTypes.insert(fields.last().name, type);
        } else if (inMessage && xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // Needed for a correct result, not just for speed: inMessage is not reset, so without
            // this break the fields of later messages would be added to this one.
            break;
        }
    }
    // With no extension this is end(), and the sort below covers the whole list.
    const auto firstExtension
        = std::find_if(fields.begin(), fields.end(), [](const Field& field) { return field.extension; });
    // The CRC depends on the field order, so fields of equal size must keep their XML order. In
    // LOG_DATA the 4-byte ofs goes first, then the 2-byte id, then count and data as listed.
    std::stable_sort(fields.begin(), firstExtension,
        [](const Field& a, const Field& b) { return typeSize(a.type) > typeSize(b.type); });
    // 0xffff is the starting value of MAVLink's checksum. The message name goes in before the
    // fields.
    uint16_t crc = 0xffff;
    const QByteArray header = name.toLatin1() + ' ';
    mavlink_crc_accumulate_buffer(&crc, reinterpret_cast<const uint8_t*>(header.constData()), size_t(header.size()));
    for (const Field& field : std::as_const(fields)) {
        int count = 1;
        QString base = field.type;
        // Splits uint8_t[90] into the base type and 90: the part after the bracket is taken and
        // its closing bracket chopped off. A scalar keeps a count of 1.
        if (base.contains(QLatin1Char('['))) {
            count = base.section(QLatin1Char('['), 1).chopped(1).toInt();
            base = base.section(QLatin1Char('['), 0, 0);
        }
        // For LOG_DATA these add up to 4 + 2 + 1 + 90 = 97.
        const int bytes = typeSize(base) * count;
        definition.length += bytes;
        // Extensions have been counted in length and stop here, so they reach neither minLength
        // nor the CRC.
        if (field.extension) {
            continue;
        }
        definition.minLength += bytes;
        const QByteArray text = base.toLatin1() + ' ' + field.name.toLatin1() + ' ';
        mavlink_crc_accumulate_buffer(&crc, reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()));
        // The length of an array is hashed as one raw byte, that of a scalar not at all. The
        // brackets decide, because count is 1 both for a scalar and for an array of one element.
        if (field.type.contains(QLatin1Char('['))) {
            mavlink_crc_accumulate(uint8_t(count), &crc);
        }
    }
    // Folds the 16-bit CRC into one byte by combining its halves: 0x1234 would give 0x34 ^ 0x12 =
    // 0x26.
    definition.crcExtra = uint8_t((crc & 0xff) ^ (crc >> 8));
    return definition;
}

} // namespace

// The tests build their vehicle, links and controller as locals, so only the process-wide managers
// carry over from one to the next. requestsNeedAVehicle relies on this: it requires that no
// earlier test has left an active vehicle behind.
class tst_LogDownloadList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void refreshListsTheVehicleLogs();
    void noLogsEndsTheListAtOnce();
    void silentVehicleGivesAnEmptyList();
    void missingEntriesAreRequestedInRuns_data();
    void missingEntriesAreRequestedInRuns();
    void ardupilotNumbersFromOne();
    void ardupilotEmptyEntryEndsInError();
    void eraseAllErasesAndListsAgain();
    void requestsNeedAVehicle();
    void messagesAgreeWithTheDefinitions_data();
    void messagesAgreeWithTheDefinitions();
};

// The log download service is registered before the first vehicle connects;
// refreshListsTheVehicleLogs then checks that a connected vehicle has it.
void tst_LogDownloadList::initTestCase()
{
    LogDownloadTest::initProcess(QStringLiteral("tst_LogDownloadList"));
}

// Runs before each test and each data row. Qt forgets the failOnWarning pattern when a test
// function ends, so setting it once in initTestCase would not be enough. A test that provokes a
// warning has to announce it with ignoreMessage beforehand.
void tst_LogDownloadList::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// One request for the full range 0 to 0xffff must fill both rows. Detection of lost communication
// is off while the list is running and has to be on again when it ends.
void tst_LogDownloadList::refreshListsTheVehicleLogs()
{
    TestVehicle testVehicle;
    const uint32_t time = localTimeUtc(2023, 4, 5, 6, 7, 8);
    testVehicle.logs().addLog(TestVehicleLogs::patternBytes(1000, 1), time);
    // The time differs from the first log's by 60 seconds and the size by far, so row 1 cannot
    // pass with the values of row 0.
    testVehicle.logs().addLog(TestVehicleLogs::patternBytes(200000, 2), time + 60);
    // Declared after the test vehicle and before the controller: locals go in reverse order, so
    // the controller ends first, then the links, then the vehicle they lead to.
    VehicleTest::Links links;
    Vehicle* const vehicle = connectActiveVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // Every live vehicle owns the controller's view of it.
    QVERIFY(vehicle->service<LogDownloadVehicle>());
    QVERIFY(!MultiVehicleManager::instance()->offlineEditingVehicle()->service<LogDownloadVehicle>());
    auto controller = makeController();
    // Connected before refresh, so that the change to true is counted as well.
    QSignalSpy requesting(controller.get(), &LogDownloadController::requestingListChanged);

    controller->refresh();
    QVERIFY(controller->requestingList());
    QVERIFY(!vehicle->vehicleLinkManager()->communicationLostEnabled());
    QTRY_VERIFY(!controller->requestingList());
    // One change to true at the start and one back to false at the end; a higher count would mean
    // that the state flickered in between.
    QCOMPARE(requesting.count(), 2);
    QVERIFY(vehicle->vehicleLinkManager()->communicationLostEnabled());

    const QList<ListRequest> requests = listRequests(testVehicle);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests[0].start, 0);
    QCOMPARE(requests[0].end, 0xffff);
    QCOMPARE(requests[0].targetSystem, int(testVehicle.systemId()));
    QCOMPARE(requests[0].targetComponent, int(testVehicle.componentId()));
    QCOMPARE(requests[0].senderComponent, 190);

    QCOMPARE(controller->model()->count(), 2);
    QCOMPARE(statuses(*controller), QStringList({ "Available", "Available" }));
    KVXLogEntry* const second = entryAt(*controller, 1);
    QCOMPARE(second->id(), 1u);
    QCOMPARE(second->size(), 200000u);
    QVERIFY(second->received());
    QCOMPARE(second->time(), QDateTime::fromSecsSinceEpoch(time + 60));
    QCOMPARE(second->sizeStr(), KVXAppServices::localizedByteSize(200000));

    // Listing again starts from an empty list.
    QVERIFY(listLogs(*controller));
    QCOMPARE(controller->model()->count(), 2);
}

// A vehicle that reports zero logs has answered. The list ends on that answer, without a repeated
// request and with a text different from the one for a silent vehicle.
void tst_LogDownloadList::noLogsEndsTheListAtOnce()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    QVERIFY(connectActiveVehicle(testVehicle, links));
    auto controller = makeController();
    // Far longer than the test may take: only the vehicle's answer can end the list.
    LogDownloadController::Timing timing = testTiming();
    timing.listWaitMsecs = 60000;
    controller->setTiming(timing);

    controller->refresh();
    QVERIFY(controller->requestingList());
    // While the answer is still open there is no outcome to show.
    QVERIFY(controller->listStatus().isEmpty());
    QTRY_VERIFY(!controller->requestingList());
    QCOMPARE(controller->model()->count(), 0);
    QCOMPARE(listRequests(testVehicle).count(), 1);
    QCOMPARE(controller->listStatus(), QStringLiteral("The vehicle has no logs."));
}

// With its log service off the vehicle gives no answer, so the 300 ms list wait ends the request.
// It is not repeated: re-requests are for entries missing from an answer that did come.
void tst_LogDownloadList::silentVehicleGivesAnEmptyList()
{
    TestVehicle testVehicle;
    testVehicle.logs().setEnabled(false);
    VehicleTest::Links links;
    Vehicle* const vehicle = connectActiveVehicle(testVehicle, links);
    QVERIFY(vehicle);
    auto controller = makeController();

    QVERIFY(listLogs(*controller));
    QCOMPARE(controller->model()->count(), 0);
    QCOMPARE(listRequests(testVehicle).count(), 1);
    QVERIFY(vehicle->vehicleLinkManager()->communicationLostEnabled());
    // An empty list that is no answer says so.
    QCOMPARE(controller->listStatus(), QStringLiteral("The vehicle did not answer the request for its log list."));
    // A new request forgets the old outcome until its own ends.
    controller->refresh();
    QVERIFY(controller->listStatus().isEmpty());
    // A canceled request has no outcome, so the text stays empty and does not claim that the
    // vehicle failed to answer.
    controller->cancel();
    QVERIFY(controller->listStatus().isEmpty());
}

// The rows are for five logs, numbered 0 to 4. Neighbouring missing entries are asked for as one
// range with both ends included: losing 1 and 2 gives { 1, 2 }, while losing 1 and 3 gives { 1, 1
// } and then { 3, 3 }, as entry 2 between them has arrived.
void tst_LogDownloadList::missingEntriesAreRequestedInRuns_data()
{
    QTest::addColumn<QList<QPoint>>("drops"); // log number, times its entry is lost
    QTest::addColumn<QList<QPoint>>("requests");
    QTest::addColumn<QStringList>("expected");

    const QString a = QStringLiteral("Available");
    const QString e = QStringLiteral("Error");
    QTest::newRow("a run of two") << QList<QPoint> { { 1, 1 }, { 2, 1 } } << QList<QPoint> { { 0, 0xffff }, { 1, 2 } }
                                  << QStringList { a, a, a, a, a };
    QTest::newRow("two runs one after the other")
        << QList<QPoint> { { 1, 1 }, { 3, 1 } } << QList<QPoint> { { 0, 0xffff }, { 1, 1 }, { 3, 3 } }
        << QStringList { a, a, a, a, a };
    // A loss at the end must be noticed too, although no later entry follows to reveal the gap.
    QTest::newRow("the last entry") << QList<QPoint> { { 4, 1 } } << QList<QPoint> { { 0, 0xffff }, { 4, 4 } }
                                    << QStringList { a, a, a, a, a };
    // Lost in the full answer and in the first two re-requests, so the third one brings it.
    QTest::newRow("third re-request answered")
        << QList<QPoint> { { 2, 3 } } << QList<QPoint> { { 0, 0xffff }, { 2, 2 }, { 2, 2 }, { 2, 2 } }
        << QStringList { a, a, a, a, a };
    // Lost in the full answer and in all three re-requests, 1 + 3 = 4 times. Only the entries
    // still missing turn into Error; those that arrived stay Available.
    QTest::newRow("fourth expiry gives up")
        << QList<QPoint> { { 2, 4 }, { 3, 4 } } << QList<QPoint> { { 0, 0xffff }, { 2, 3 }, { 2, 3 }, { 2, 3 } }
        << QStringList { a, a, e, e, a };
}

void tst_LogDownloadList::missingEntriesAreRequestedInRuns()
{
    QFETCH(QList<QPoint>, drops);
    QFETCH(QList<QPoint>, requests);
    QFETCH(QStringList, expected);

    TestVehicle testVehicle;
    for (int i = 0; i < 5; i++) {
        testVehicle.logs().addLog(TestVehicleLogs::patternBytes(500 + i, unsigned(i)), 1700000000);
    }
    for (const QPoint& drop : drops) {
        testVehicle.logs().dropEntry(uint16_t(drop.x()), drop.y());
    }
    VehicleTest::Links links;
    Vehicle* const vehicle = connectActiveVehicle(testVehicle, links);
    QVERIFY(vehicle);
    auto controller = makeController();
    // Announced only for the row that gives up: ignoreMessage fails a test in which its message
    // does not appear.
    if (expected.contains(QStringLiteral("Error"))) {
        QTest::ignoreMessage(QtWarningMsg, "Too many errors retreiving log list. Giving up.");
    }

    QVERIFY(listLogs(*controller));
    // An exact comparison, so a request too many fails as well as one too few.
    QCOMPARE(listRanges(testVehicle), requests);
    QCOMPARE(statuses(*controller), expected);
    QVERIFY(vehicle->vehicleLinkManager()->communicationLostEnabled());
}

// The vehicle numbers its logs from 1, the model from 0, and the controller has to convert both
// ways: entries 1, 2 and 3 become ids 0, 1 and 2, and a re-request goes back to the vehicle's
// number.
void tst_LogDownloadList::ardupilotNumbersFromOne()
{
    TestVehicle testVehicle;
    testVehicle.setArduPilot(2);
    testVehicle.logs().setFirstLogNumber(1);
    for (int i = 0; i < 3; i++) {
        testVehicle.logs().addLog(TestVehicleLogs::patternBytes(100 * (i + 1), unsigned(i)), 1700000000);
    }
    // This is the vehicle's own number, so the middle entry is lost, which provokes the re-request
    // checked at the end.
    testVehicle.logs().dropEntry(2);
    VehicleTest::Links links;
    QVERIFY(connectActiveVehicle(testVehicle, links));
    auto controller = makeController();

    QVERIFY(listLogs(*controller));
    QCOMPARE(controller->model()->count(), 3);
    for (int i = 0; i < 3; i++) {
        QCOMPARE(entryAt(*controller, i)->id(), uint(i));
        QCOMPARE(entryAt(*controller, i)->size(), uint(100 * (i + 1)));
    }
    // Row 1 is log 2 on the vehicle.
    QCOMPARE(listRanges(testVehicle), QList<QPoint>({ { 0, 0xffff }, { 2, 2 } }));
}

// From an ArduPilot vehicle an entry of size 0 does not count as received. Its row stays Pending,
// is asked for three more times and ends in Error, just like an entry that was lost.
void tst_LogDownloadList::ardupilotEmptyEntryEndsInError()
{
    TestVehicle testVehicle;
    testVehicle.setArduPilot(2);
    testVehicle.logs().setFirstLogNumber(1);
    testVehicle.logs().addLog(TestVehicleLogs::patternBytes(100, 1), 1700000000);
    testVehicle.logs().addLog(QByteArray(), 1700000000);
    VehicleTest::Links links;
    QVERIFY(connectActiveVehicle(testVehicle, links));
    auto controller = makeController();
    QTest::ignoreMessage(QtWarningMsg, "Too many errors retreiving log list. Giving up.");

    // refresh is called directly because Pending has to be seen while the list is still running;
    // listLogs would return only after the retries.
    controller->refresh();
    QTRY_COMPARE(statuses(*controller), QStringList({ "Available", "Pending" }));
    QTRY_VERIFY(!controller->requestingList());
    QCOMPARE(statuses(*controller), QStringList({ "Available", "Error" }));
    QCOMPARE(listRanges(testVehicle), QList<QPoint>({ { 0, 0xffff }, { 2, 2 }, { 2, 2 }, { 2, 2 } }));
    QVERIFY(!entryAt(*controller, 1)->received());
}

// eraseAll empties the model at once and starts a new listing by itself, so requestingList is
// already true when it returns. Of the two list requests counted below, the first belongs to
// listLogs.
void tst_LogDownloadList::eraseAllErasesAndListsAgain()
{
    TestVehicle testVehicle;
    testVehicle.logs().addLog(TestVehicleLogs::patternBytes(100, 1), 1700000000);
    testVehicle.logs().addLog(TestVehicleLogs::patternBytes(100, 2), 1700000000);
    VehicleTest::Links links;
    Vehicle* const vehicle = connectActiveVehicle(testVehicle, links);
    QVERIFY(vehicle);
    auto controller = makeController();
    QVERIFY(listLogs(*controller));
    QCOMPARE(controller->model()->count(), 2);

    controller->eraseAll();
    QCOMPARE(controller->model()->count(), 0);
    QVERIFY(controller->requestingList());
    QTRY_VERIFY(!controller->requestingList());
    QCOMPARE(testVehicle.logs().eraseCount(), 1);
    QCOMPARE(controller->model()->count(), 0);
    QCOMPARE(listRequests(testVehicle).count(), 2);
    // The erase went before the second list request.
    const QList<TestVehicle::Frame>& frames = testVehicle.received();
    // The search for a list request starts at the erase, so the one from the first listing, which
    // lies before it, cannot satisfy the check.
    const auto erase = std::find_if(frames.begin(), frames.end(),
        [](const TestVehicle::Frame& frame) { return frame.message.msgid == MAVLINK_MSG_ID_LOG_ERASE; });
    QVERIFY(erase != frames.end());
    QVERIFY(std::any_of(erase, frames.end(),
        [](const TestVehicle::Frame& frame) { return frame.message.msgid == MAVLINK_MSG_ID_LOG_REQUEST_LIST; }));
    QVERIFY(vehicle->vehicleLinkManager()->communicationLostEnabled());
}

// No test vehicle is started. Both calls must warn and return without entering the requesting
// state, as nothing could answer.
void tst_LogDownloadList::requestsNeedAVehicle()
{
    QVERIFY(!MultiVehicleManager::instance()->activeVehicle());
    auto controller = makeController();
    QTest::ignoreMessage(QtWarningMsg, "Vehicle Unavailable");
    controller->refresh();
    QVERIFY(!controller->requestingList());
    // One ignoreMessage covers one message, so the second call needs its own.
    QTest::ignoreMessage(QtWarningMsg, "Vehicle Unavailable");
    controller->eraseAll();
    QVERIFY(!controller->requestingList());
}

// minLength equals length in each row, as these messages have no extension fields.
// LOG_REQUEST_LIST, for example, has two 2-byte and two 1-byte fields: 2 + 2 + 1 + 1 = 6.
void tst_LogDownloadList::messagesAgreeWithTheDefinitions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("id");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("crcExtra");

    // The numbers this controller's peers rely on.
    QTest::newRow("LOG_REQUEST_LIST") << "LOG_REQUEST_LIST" << 117u << 6 << 6 << 128;
    QTest::newRow("LOG_ENTRY") << "LOG_ENTRY" << 118u << 14 << 14 << 56;
    QTest::newRow("LOG_REQUEST_DATA") << "LOG_REQUEST_DATA" << 119u << 12 << 12 << 116;
    QTest::newRow("LOG_DATA") << "LOG_DATA" << 120u << 97 << 97 << 134;
    QTest::newRow("LOG_ERASE") << "LOG_ERASE" << 121u << 2 << 2 << 237;
    QTest::newRow("LOG_REQUEST_END") << "LOG_REQUEST_END" << 122u << 2 << 2 << 203;
}

// Three sources have to agree: the row, the values computed from the XML and the compiled table.
// The CRC extra matters as much as the lengths, since it enters the checksum of each frame and a
// peer with another value drops the message.
void tst_LogDownloadList::messagesAgreeWithTheDefinitions()
{
    QFETCH(QString, name);
    QFETCH(uint, id);
    QFETCH(int, minLength);
    QFETCH(int, length);
    QFETCH(int, crcExtra);

    const Definition definition = readDefinition(QStringLiteral(KVX_MAVLINK_DEFINITIONS_DIR "/common.xml"), name);
    QCOMPARE(definition.id, int(id));
    QCOMPARE(definition.minLength, minLength);
    QCOMPARE(definition.length, length);
    QCOMPARE(int(definition.crcExtra), crcExtra);

    // Null for an id the table lacks, hence the check before it is used.
    const mavlink_message_table_entry_t* const entry = mavlink_get_message_entry(id);
    QVERIFY(entry);
    QCOMPARE(int(entry->min_len), minLength);
    QCOMPARE(int(entry->max_len), length);
    QCOMPARE(int(entry->crc_extra), crcExtra);
    // The total of 97 does not show how the bytes are divided, so the 90 data bytes, on which the
    // offsets of a download are based, are checked on their own.
    if (name == QLatin1String("LOG_DATA")) {
        QCOMPARE(definition.fieldTypes.value(QStringLiteral("data")), QStringLiteral("uint8_t[90]"));
        QCOMPARE(int(MAVLINK_MSG_LOG_DATA_FIELD_DATA_LEN), 90);
    }
}

// Runs on a QCoreApplication: sockets and timers need an event loop, but no display.
QTEST_GUILESS_MAIN(tst_LogDownloadList)
#include "tst_LogDownloadList.moc"
