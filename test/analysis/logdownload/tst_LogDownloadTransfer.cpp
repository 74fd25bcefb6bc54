// Downloading onboard logs into files: chunks, gaps, names, content over a lossy link, cancel,
// a change of vehicle, a stalled vehicle and bad input; against the scripted test vehicle over UDP.

#include "AppSettings.h"
#include "Fact.h"
#include "LogDownloadTestSupport.h"
#include "ParameterManager.h"
#include "SettingsManager.h"
#include "mavlink_wire.h"
#include "msgs/log_data.h"
#include "msgs/log_request_data.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace LogDownloadTest;

namespace {

// Downloads logs from a scripted vehicle into a temporary folder and compares the files with what
// was served, along with the data requests the vehicle received. A typical test adds logs to a
// Setup, calls bringUp to connect and list, selects rows, then downloads and waits for the end.
// Transfers run in chunks of 46080 bytes, that is 512 bins of 90 bytes, one bin per LOG_DATA
// packet. Where single packets matter, the test drops the vehicle's own LOG_DATA and sends its own
// through sendPacket.
struct DataRequest {
    uint32_t id = 0;
    uint32_t ofs = 0;
    uint32_t count = 0;
    // Used by QCOMPARE, for single requests and for whole lists.
    bool operator==(const DataRequest& other) const
    {
        return id == other.id && ofs == other.ofs && count == other.count;
    }
};

// Decodes the LOG_REQUEST_DATA frames received since connectActiveVehicle cleared the record, so
// the list covers all downloads made in the test so far.
QList<DataRequest> dataRequests(const TestVehicle& vehicle)
{
    QList<DataRequest> requests;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(MAVLINK_MSG_ID_LOG_REQUEST_DATA)) {
        mavlink_log_request_data_t request {};
        mavlink_decode_log_request_data(&frame.message, &request);
        requests.append({ request.id, request.ofs, request.count });
    }
    return requests;
}

// A file that cannot be opened reads as empty, so a missing file fails the comparison with the
// expected content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A LOG_DATA of the test's own making; count may exceed the 90 bytes the message holds.
void sendPacket(TestVehicle& vehicle, uint16_t id, uint32_t ofs, uint8_t count, const QByteArray& log)
{
    uint8_t data[90] = {};
    // Near the log's end fewer than 90 bytes are left, and none at or past it; the rest of the
    // packet keeps its zeros. Offset 990 in a log of 990 bytes copies nothing.
    const QByteArray bytes = log.mid(ofs, 90);
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    // The count goes out as given, whatever was copied, which lets a test claim 91 or 255 bytes.
    vehicle.send(mavlink_pack_log_data, id, ofs, count, static_cast<const uint8_t*>(data));
}

// Needs the connected vehicle, so it comes after bringUp, but before download, where SYS_LOGGER
// decides the file's extension.
void addIntParameter(Vehicle& vehicle, const QString& name, int value)
{
    auto* const fact = new Fact(vehicle.defaultComponentId(), name, FactMetaData::valueTypeInt32);
    fact->setRawValue(value);
    vehicle.parameterManager()->addParameter(vehicle.defaultComponentId(), fact);
}

// Matches a progress text of a size and a rate, such as 12KB (3KB/s), without fixing the units or
// the number format.
const QRegularExpression rateText(QStringLiteral("^\\S+ \\(\\S+/s\\)$"));

} // namespace

// Lets the list travel in a QVariant, as a test data column requires. The macro specializes a Qt
// template and therefore stands outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<DataRequest>)

class tst_LogDownloadTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void requestsFollowTheChunks_data();
    void requestsFollowTheChunks();
    void namesFollowFirmwareAndDate_data();
    void namesFollowFirmwareAndDate();
    void nameClashesAreNumbered();
    void contentSurvivesALossyLink_data();
    void contentSurvivesALossyLink();
    void gapsAreRequestedAtOnceAndStrayPacketsIgnored();
    void lostPacketsAreAskedForWithoutWaiting();
    void eachGapIsAskedForOnce_data();
    void eachGapIsAskedForOnce();
    void countPastTheEndIsClipped();
    void cancelEndsTheTransfer();
    void vehicleChangeEndsTheTransfer();
    void silentVehicleEndsTheLogWithError();
    void emptyEntryIsSkipped();
    void badPacketEndsThatLog_data();
    void badPacketEndsThatLog();
    void fileThatCannotBePreparedEndsTheDownload_data();
    void fileThatCannotBePreparedEndsTheDownload();
    void writeFailureEndsThatLog();
    void noFolderStartsNothing();
    void noPathMeansTheLogSavePath();

private:
    // The test vehicle with its logs, linked and active; the controller has listed them.
    struct Setup {
        // The order of these members matters: they are destroyed from the last to the first, so
        // the controller goes before the links, and the links before the test vehicle they were
        // connected to.
        TestVehicle testVehicle;
        VehicleTest::Links links;
        // Null until bringUp has connected the test vehicle; Setup does not delete it.
        Vehicle* vehicle = nullptr;
        std::unique_ptr<LogDownloadController> controller;
    };
    static bool bringUp(Setup& setup);
    static void select(LogDownloadController& controller, const QList<int>& rows);
};

// The signal setting lasts for the whole process. Two tests lower the file size limit and need the
// failed write or resize to come back to the controller as an error.
void tst_LogDownloadTransfer::initTestCase()
{
    LogDownloadTest::initProcess(QStringLiteral("tst_LogDownloadTransfer"));
#ifdef Q_OS_UNIX
    // A write past the file size limit fails instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

// Any unannounced warning fails the test, so ignoreMessage has to stand before the step that
// causes the warning; for a listing that gives up, this means before bringUp.
void tst_LogDownloadTransfer::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// False when connecting or listing failed. Logs and entry losses have to be set up before this
// call, since the controller learns of the logs from the listing made here.
bool tst_LogDownloadTransfer::bringUp(Setup& setup)
{
    setup.vehicle = connectActiveVehicle(setup.testVehicle, setup.links);
    if (!setup.vehicle) {
        return false;
    }
    setup.controller = makeController();
    return listLogs(*setup.controller);
}

// Adds to the selection without clearing other rows. A download unselects the rows it has handled,
// so a test that downloads twice has to select twice.
void tst_LogDownloadTransfer::select(LogDownloadController& controller, const QList<int>& rows)
{
    for (const int row : rows) {
        entryAt(controller, row)->setSelected(true);
    }
}

// Requests are rounded up to whole bins. 46080 bytes fill one chunk exactly; 46081 leave 1 byte
// for a second chunk, which asks for 90; 100 bytes need 2 bins, so 180 are asked for.
void tst_LogDownloadTransfer::requestsFollowTheChunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<DataRequest>>("requests");

    QTest::newRow("one chunk") << 46080 << QList<DataRequest> { { 0, 0, 46080 } };
    QTest::newRow("one byte more") << 46081 << QList<DataRequest> { { 0, 0, 46080 }, { 0, 46080, 90 } };
    QTest::newRow("100 bytes") << 100 << QList<DataRequest> { { 0, 0, 180 } };
}

void tst_LogDownloadTransfer::requestsFollowTheChunks()
{
    QFETCH(int, size);
    QFETCH(QList<DataRequest>, requests);

    Setup setup;
    const QByteArray log = TestVehicleLogs::patternBytes(size, 7);
    setup.testVehicle.logs().addLog(log, 0);
    QVERIFY(bringUp(setup));
    QTemporaryDir dir;
    select(*setup.controller, { 0 });

    setup.controller->download(dir.path());
    QVERIFY(setup.controller->downloadingLogs());
    // Off for the transfer and on again once it has ended. The tests for cancel, vehicle change,
    // stall and file failure check the same, as each of these ends must restore it.
    QVERIFY(!setup.vehicle->vehicleLinkManager()->communicationLostEnabled());
    // The event loop has not run since download, so no packet can have been handled yet.
    QCOMPARE(entryAt(*setup.controller, 0)->status(), QStringLiteral("Waiting"));
    QVERIFY(waitDownloadEnd(*setup.controller));

    QCOMPARE(dataRequests(setup.testVehicle), requests);
    QCOMPARE(entryAt(*setup.controller, 0)->status(), QStringLiteral("Downloaded"));
    QVERIFY(!entryAt(*setup.controller, 0)->selected());
    // The comparison covers the length too: for the 100-byte log 180 bytes were requested, but the
    // file must hold 100. The name has no date because the log was added with time 0.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("log_0_UnknownDate.ulg"))), log);
    // The vehicle goes back to logging once the last log is in.
    QTRY_COMPARE(setup.testVehicle.logs().requestEndCount(), 1);
    QVERIFY(setup.vehicle->vehicleLinkManager()->communicationLostEnabled());
}

// The name carries the model's id, so on ArduPilot the file is log_7 while the request asks for 8,
// the vehicle's number. Month and day are written without a leading zero, the time with one. The
// times are built from local time, so the expected names hold in any time zone.
void tst_LogDownloadTransfer::namesFollowFirmwareAndDate_data()
{
    QTest::addColumn<bool>("ardupilot");
    QTest::addColumn<int>("logger"); // SYS_LOGGER, -1 without the parameter
    QTest::addColumn<uint>("timeUtc");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("requestedNumber");

    const uint april = localTimeUtc(2023, 4, 5, 6, 7, 8);
    QTest::newRow("PX4 ULog") << false << 1 << april << "log_7_2023-4-5-06-07-08.ulg" << 7;
    // Of the PX4 rows only the value 0 gives .px4log; both 1 and a missing parameter give .ulg.
    QTest::newRow("PX4 old logger") << false << 0 << april << "log_7_2023-4-5-06-07-08.px4log" << 7;
    QTest::newRow("PX4 without the parameter") << false << -1 << april << "log_7_2023-4-5-06-07-08.ulg" << 7;
    QTest::newRow("ArduPilot") << true << -1 << localTimeUtc(2024, 12, 31, 23, 59, 1) << "log_7_2024-12-31-23-59-01.bin"
                               << 8;
    // The last second of 2009, just outside the range of dates that are put into a name.
    QTest::newRow("before 2010") << false << 1 << localTimeUtc(2009, 12, 31, 23, 59, 59) << "log_7_UnknownDate.ulg"
                                 << 7;
    QTest::newRow("no time") << false << 1 << 0u << "log_7_UnknownDate.ulg" << 7;
}

// Checks the whole path from firmware type, parameter and log time to the one file that appears in
// the folder.
void tst_LogDownloadTransfer::namesFollowFirmwareAndDate()
{
    QFETCH(bool, ardupilot);
    QFETCH(int, logger);
    QFETCH(uint, timeUtc);
    QFETCH(QString, name);
    QFETCH(int, requestedNumber);

    Setup setup;
    if (ardupilot) {
        setup.testVehicle.setArduPilot(2);
        setup.testVehicle.logs().setFirstLogNumber(1);
    }
    const QByteArray log = TestVehicleLogs::patternBytes(300, 9);
    // Eight logs make row 7 exist. Only the last one holds the pattern, so data fetched from
    // another log cannot match.
    for (int i = 0; i < 8; i++) {
        setup.testVehicle.logs().addLog(i == 7 ? log : QByteArray(10, 'x'), timeUtc);
    }
    QVERIFY(bringUp(setup));
    // -1 leaves the parameter out, which is a case of its own and not the same as the value 0.
    if (logger >= 0) {
        addIntParameter(*setup.vehicle, QStringLiteral("SYS_LOGGER"), logger);
    }
    QTemporaryDir dir;
    select(*setup.controller, { 7 });

    setup.controller->download(dir.path());
    QVERIFY(waitDownloadEnd(*setup.controller));
    // Comparing the full listing also catches a second or leftover file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { name });
    QCOMPARE(readFile(dir.filePath(name)), log);
    QCOMPARE(dataRequests(setup.testVehicle).first().id, uint32_t(requestedNumber));
}

// A taken name gets a number before the extension, and the file that holds it stays as it is. The
// first round takes _1, which is what forces _2 in the second.
void tst_LogDownloadTransfer::nameClashesAreNumbered()
{
    Setup setup;
    const QByteArray log = TestVehicleLogs::patternBytes(200, 3);
    setup.testVehicle.logs().addLog(log, 0);
    QVERIFY(bringUp(setup));
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("log_0_UnknownDate.ulg")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();

    for (const QString& expected :
        { QStringLiteral("log_0_UnknownDate_1.ulg"), QStringLiteral("log_0_UnknownDate_2.ulg") }) {
        // Repeated in each round, because the finished download has cleared the selection.
        select(*setup.controller, { 0 });
        // A path ending in the separator is taken as it is.
        setup.controller->download(dir.path() + QDir::separator());
        QVERIFY(waitDownloadEnd(*setup.controller));
        QCOMPARE(readFile(dir.filePath(expected)), log);
    }
    QCOMPARE(readFile(existing.fileName()), QByteArray("kept"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).count(), 3);
}

// maxRequests is an upper bound, not an expected count. The three logs need 7 requests without any
// loss, and the bound leaves room for repeats while still catching a runaway.
void tst_LogDownloadTransfer::contentSurvivesALossyLink_data()
{
    QTest::addColumn<bool>("shuffled");
    QTest::addColumn<double>("loss");
    QTest::addColumn<int>("maxRequests");

    QTest::newRow("5 % of LOG_DATA lost") << false << 0.05 << 400;
    QTest::newRow("shuffled and repeated in each chunk") << true << 0.0 << 150;
}

void tst_LogDownloadTransfer::contentSurvivesALossyLink()
{
    QFETCH(bool, shuffled);
    QFETCH(double, loss);
    QFETCH(int, maxRequests);

    Setup setup;
    // These cover a log of 5 chunks with a short last one, a log shorter than a chunk and one of
    // exactly a chunk: 5 + 1 + 1 = 7 chunks.
    const QList<QByteArray> logs = { TestVehicleLogs::patternBytes(46080 * 4 + 1234, 1),
        TestVehicleLogs::patternBytes(5000, 2), TestVehicleLogs::patternBytes(46080, 3) };
    for (const QByteArray& log : logs) {
        setup.testVehicle.logs().addLog(log, localTimeUtc(2023, 4, 5, 6, 7, 8));
    }
    QVERIFY(bringUp(setup));
    // The disturbances start after bringUp, so the listing runs without them.
    if (shuffled) {
        setup.testVehicle.logs().shuffleBursts();
    }
    setup.testVehicle.logs().loseData(loss);
    QTemporaryDir dir;
    select(*setup.controller, { 0, 1, 2 });
    QStringList seen;
    // Records the texts of the first log as they change, since the rate is shown only while the
    // transfer is running.
    connect(entryAt(*setup.controller, 0), &KVXLogEntry::statusChanged, this,
        [&seen, &setup] { seen << entryAt(*setup.controller, 0)->status(); });

    setup.controller->download(dir.path());
    QVERIFY(waitDownloadEnd(*setup.controller, 30000));

    QCOMPARE(statuses(*setup.controller), QStringList({ "Downloaded", "Downloaded", "Downloaded" }));
    for (int i = 0; i < logs.count(); i++) {
        const QString name = QStringLiteral("log_%1_2023-4-5-06-07-08.ulg").arg(i);
        QVERIFY2(readFile(dir.filePath(name)) == logs[i], qPrintable(name));
    }
    if (loss > 0) {
        // Without this a run in which nothing was lost would pass and prove nothing about
        // recovery.
        QVERIFY(setup.testVehicle.logs().dataLost() > 0);
        // The gaps were asked for again.
        QVERIFY(dataRequests(setup.testVehicle).count() > 4 + 1 + 1 + 1);
        // One text in the size and rate form is enough; how many there were is not checked.
        QVERIFY2(
            std::any_of(seen.begin(), seen.end(), [](const QString& text) { return rateText.match(text).hasMatch(); }),
            qPrintable(seen.join(QLatin1Char('|'))));
    }
    QCOMPARE(seen.last(), QStringLiteral("Downloaded"));
    // Reordered packets do not turn into a storm of requests (7 chunks).
    QVERIFY2(dataRequests(setup.testVehicle).count() <= maxRequests,
        qPrintable(QString::number(dataRequests(setup.testVehicle).count())));
    QTRY_COMPARE(setup.testVehicle.logs().requestEndCount(), 1);
    QVERIFY(setup.vehicle->vehicleLinkManager()->communicationLostEnabled());
}

// Plays chunk 1 by hand to show what makes the controller ask again. A packet that runs into a bin
// already received triggers a request for the next gap at once. Packets that are misaligned, of
// another log or of a later chunk are warned about and otherwise change nothing.
void tst_LogDownloadTransfer::gapsAreRequestedAtOnceAndStrayPacketsIgnored()
{
    Setup setup;
    const QByteArray log = TestVehicleLogs::patternBytes(46080 * 2 + 900, 4);
    setup.testVehicle.logs().addLog(log, 0);
    QVERIFY(bringUp(setup));
    // Only what the packets cause asks the vehicle: no timer runs out during the test.
    LogDownloadController::Timing timing = testTiming();
    timing.dataWaitMsecs = 60000;
    timing.stallMsecs = 600000;
    setup.controller->setTiming(timing);
    // The server answers chunks 0 and 2; the packets of chunk 1 come from the test.
    const uint32_t chunk1 = 46080;
    // While true, the vehicle's own packets of chunk 1 are dropped. It has to be false before the
    // test sends its packets, or the filter would take those as well.
    bool serverChunk1 = true;
    setup.testVehicle.dropOutgoingIf(
        [&serverChunk1](const mavlink_message_t& message) {
            // Other messages leave here, before the decoding that would read them as LOG_DATA.
            if (!serverChunk1 || message.msgid != MAVLINK_MSG_ID_LOG_DATA) {
                return false;
            }
            mavlink_log_data_t data {};
            mavlink_decode_log_data(&message, &data);
            // Offsets 46080 to 92159, which are the 512 bins of chunk 1.
            return data.ofs >= chunk1 && data.ofs < 2 * chunk1;
        },
        1000);
    QTemporaryDir dir;
    select(*setup.controller, { 0 });
    setup.controller->download(dir.path());
    // The second request shows that chunk 0 is complete and chunk 1 has become the current one,
    // which the packets below rely on.
    QTRY_COMPARE(dataRequests(setup.testVehicle).count(), 2);
    QCOMPARE(dataRequests(setup.testVehicle)[1], (DataRequest { 0, chunk1, 46080 }));
    // From here the test is the vehicle, until chunk 1 is complete.
    setup.testVehicle.logs().setEnabled(false);
    serverChunk1 = false;

    // Leaves two gaps: bins 2 and 3, and bins 6 to 511.
    for (const uint32_t bin : { 0u, 1u, 4u, 5u }) {
        sendPacket(setup.testVehicle, 0, chunk1 + bin * 90, 90, log);
    }
    QTest::ignoreMessage(QtWarningMsg, "Ignored misaligned incoming packet @ 46081");
    // One byte past the start of bin 0, so the offset falls on no bin border.
    sendPacket(setup.testVehicle, 0, chunk1 + 1, 90, log);
    QTest::ignoreMessage(QtWarningMsg, "Ignored packet for out of order chunk actual:expected 2 1");
    // The offset belongs to chunk 2 while chunk 1 is being received, hence the 2 and 1 in the
    // warning.
    sendPacket(setup.testVehicle, 0, 2 * chunk1, 90, log);
    QTest::ignoreMessage(QtWarningMsg, "Received log data for wrong log");
    sendPacket(setup.testVehicle, 3, chunk1 + 2 * 90, 90, log);
    // A repeat of the chunk before is no fault.
    sendPacket(setup.testVehicle, 0, 90, 90, log);
    // Bin 3 runs into bin 4, already here: bin 2 is asked for at once.
    sendPacket(setup.testVehicle, 0, chunk1 + 3 * 90, 90, log);
    QTRY_COMPARE(dataRequests(setup.testVehicle).count(), 3);
    // Bins are counted within the chunk, offsets within the log: bin 2 of chunk 1 is bin 514 of
    // the log, at byte 46260.
    QCOMPARE(dataRequests(setup.testVehicle)[2], (DataRequest { 0, (512 + 2) * 90, 90 }));

    // Bin 2 runs into bin 3: the next gap (bins 6 to 511) is asked for.
    sendPacket(setup.testVehicle, 0, chunk1 + 2 * 90, 90, log);
    QTRY_COMPARE(dataRequests(setup.testVehicle).count(), 4);
    // Bins 6 to 511 are 506 bins, or 45540 bytes, asked for in one request.
    QCOMPARE(dataRequests(setup.testVehicle)[3], (DataRequest { 0, (512 + 6) * 90, 506 * 90 }));
    // Stops short of bin 511. The vehicle must be enabled again before the packet that completes
    // the chunk: otherwise the request for chunk 2 would meet a silent vehicle, and with these
    // long waits no timer would repeat it in time.
    for (uint32_t bin = 6; bin < 511; bin++) {
        sendPacket(setup.testVehicle, 0, chunk1 + bin * 90, 90, log);
    }
    setup.testVehicle.logs().setEnabled(true);
    sendPacket(setup.testVehicle, 0, chunk1 + 511 * 90, 90, log);
    // Chunk 1 is complete: chunk 2 is asked for and served.
    QVERIFY(waitDownloadEnd(*setup.controller));
    // Three requests for the chunks and two for the gaps, so none of the stray packets caused one.
    QCOMPARE(dataRequests(setup.testVehicle).count(), 5);
    // The last chunk is 900 bytes, exactly 10 bins, so nothing is rounded up.
    QCOMPARE(dataRequests(setup.testVehicle)[4], (DataRequest { 0, 2 * chunk1, 900 }));
    QCOMPARE(entryAt(*setup.controller, 0)->status(), QStringLiteral("Downloaded"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("log_0_UnknownDate.ulg"))), log);
}

// On a link that keeps the order, the packets that follow a loss show it: every gap is asked for
// again without a data wait running out, several requests at a time, none beyond its chunk.
void tst_LogDownloadTransfer::lostPacketsAreAskedForWithoutWaiting()
{
    Setup setup;
    const QByteArray log = TestVehicleLogs::patternBytes(46080 * 6 + 777, 9);
    setup.testVehicle.logs().addLog(log, 0);
    QVERIFY(bringUp(setup));
    LogDownloadController::Timing timing = testTiming();
    // Far beyond the 60 seconds the test waits for the end, so a gap that needed this timer would
    // show as a timeout.
    timing.dataWaitMsecs = 600000;
    timing.stallMsecs = 6000000;
    setup.controller->setTiming(timing);
    setup.testVehicle.logs().loseData(0.05, 17);
    QTemporaryDir dir;
    select(*setup.controller, { 0 });

    setup.controller->download(dir.path());
    QVERIFY(waitDownloadEnd(*setup.controller, 60000));

    QCOMPARE(entryAt(*setup.controller, 0)->status(), QStringLiteral("Downloaded"));
    QVERIFY(readFile(dir.filePath(QStringLiteral("log_0_UnknownDate.ulg"))) == log);
    // The log has 3081 bins, so at 5 % about 150 packets are lost. More than 60 is a cautious
    // floor that still means ten per full chunk on average.
    QVERIFY(setup.testVehicle.logs().dataLost() > 6 * 10);
    const QList<DataRequest> requests = dataRequests(setup.testVehicle);
    // Six full chunks and one of 777 bytes need 7 requests of their own; more than 14 means that
    // many repeats were made for gaps.
    QVERIFY(requests.count() > 7 * 2);
    for (const DataRequest& request : requests) {
        // Checked before the next line, where a count of 0 would make the unsigned subtraction
        // wrap around.
        QVERIFY(request.count > 0 && request.count <= 46080);
        // The first and the last byte asked for must lie in the same chunk. Offset 45990 with
        // count 180 would give 0 and 1, a request reaching into the next chunk.
        QCOMPARE(request.ofs / 46080, (request.ofs + request.count - 1) / 46080);
    }
}

// Bins are numbered through the whole log here. A chunk is 46080 / 90 = 512 bins, so 2 * chunk +
// 100 is bin 100 of chunk 2.
void tst_LogDownloadTransfer::eachGapIsAskedForOnce_data()
{
    QTest::addColumn<QList<uint32_t>>("lostBins"); // bins of the whole log, each lost once
    const uint32_t chunk = 46080 / 90;
    QTest::newRow("one packet") << QList<uint32_t> { 7 };
    // Bin 511 closes chunk 0, so no later packet of the same chunk can show that it was lost.
    QTest::newRow("a run, a single and the chunk's last") << QList<uint32_t> { 3, 4, 5, 200, chunk - 1 };
    // The last chunk holds 500 bytes in 6 bins, so 3 * chunk + 5 is the last bin of the log.
    QTest::newRow("in every chunk, the log's last too")
        << QList<uint32_t> { 0, 300, chunk, chunk + 1, 2 * chunk + 100, 3 * chunk + 5 };
}

// A fixed set of LOG_DATA lost once each: every gap is asked for again once, when the packets
// behind it show it lost (or, at the log's end, when the wait runs out), never again while its
// answer may still come.
void tst_LogDownloadTransfer::eachGapIsAskedForOnce()
{
    QFETCH(QList<uint32_t>, lostBins);
    Setup setup;
    const QByteArray log = TestVehicleLogs::patternBytes(46080 * 3 + 500, 21);
    setup.testVehicle.logs().addLog(log, 0);
    QVERIFY(bringUp(setup));
    // A wait far longer than any answer takes here: the timer cannot ask behind an answer's back.
    LogDownloadController::Timing timing = testTiming();
    timing.dataWaitMsecs = 1500;
    timing.stallMsecs = 60000;
    setup.controller->setTiming(timing);
    // The bins still to be lost. The filter holds a reference to this set and empties it as the
    // packets go by.
    QSet<uint32_t> toLose(lostBins.cbegin(), lostBins.cend());
    setup.testVehicle.dropOutgoingIf(
        [&toLose](const mavlink_message_t& message) {
            if (message.msgid != MAVLINK_MSG_ID_LOG_DATA) {
                return false;
            }
            mavlink_log_data_t data {};
            mavlink_decode_log_data(&message, &data);
            // True only for the first packet of a listed bin, which also takes the bin off the
            // set; when it is sent again it gets through.
            return toLose.remove(data.ofs / 90);
        },
        int(lostBins.size()));
    QTemporaryDir dir;
    select(*setup.controller, { 0 });
    setup.controller->download(dir.path());
    QVERIFY(waitDownloadEnd(*setup.controller, 30000));

    QCOMPARE(entryAt(*setup.controller, 0)->status(), QStringLiteral("Downloaded"));
    QVERIFY(readFile(dir.filePath(QStringLiteral("log_0_UnknownDate.ulg"))) == log);
    // Shows that each planned loss took place, so the row covered the gaps it names.
    QVERIFY(toLose.isEmpty());
    // The vehicle's own loss counter stays at 0: nothing was lost besides the planned bins.
    QCOMPARE(setup.testVehicle.logs().dataLost(), 0);
    const QList<DataRequest> requests = dataRequests(setup.testVehicle);
    QString all;
    for (const DataRequest& request : requests) {
        all += QStringLiteral(" %1+%2").arg(request.ofs / 90).arg(request.count / 90);
    }
    // Each lost bin: the chunk's own request and one more. No bin is asked for a third time: the
    // bins that close a round may be asked again with its gaps, while they are still on their way.
    const uint32_t bins = uint32_t(log.size() + 89) / 90;
    for (uint32_t bin = 0; bin < bins; bin++) {
        // The end of a request is rounded up, so a partly covered bin counts. A request with
        // offset 270 and count 270 covers bins 3, 4 and 5: its end comes to 629 / 90 = 6.
        const auto covers = [bin](const DataRequest& request) {
            return request.ofs / 90 <= bin && bin < (request.ofs + request.count + 89) / 90;
        };
        const int asked = int(std::count_if(requests.cbegin(), requests.cend(), covers));
        const bool right = lostBins.contains(bin) ? asked == 2 : asked == 1 || asked == 2;
        QVERIFY2(right, qPrintable(QStringLiteral("bin %1 asked %2 times:%3").arg(bin).arg(asked).arg(all)));
    }
    // The chunks' own, then per gap its own request and at most one that closes its round.
    QVERIFY2(requests.size() <= 4 + 2 * lostBins.size(), qPrintable(all));
    QTRY_COMPARE(setup.testVehicle.logs().requestEndCount(), 1);
}

// 1000 bytes need 12 bins, as do the 1080 that are served. The last packet starts at 990 and
// brings 90 bytes, of which the first 10 belong to the log; the file must end there.
void tst_LogDownloadTransfer::countPastTheEndIsClipped()
{
    Setup setup;
    // The vehicle sends a whole last packet where its entry says the log ends earlier.
    const QByteArray served = TestVehicleLogs::patternBytes(1080, 5);
    setup.testVehicle.logs().addLog(served, 0);
    // Set before bringUp, because the controller takes the size from the listed entry.
    setup.testVehicle.logs().setEntrySize(0, 1000);
    QVERIFY(bringUp(setup));
    QTemporaryDir dir;
    select(*setup.controller, { 0 });

    setup.controller->download(dir.path());
    QVERIFY(waitDownloadEnd(*setup.controller));
    QCOMPARE(entryAt(*setup.controller, 0)->status(), QStringLiteral("Downloaded"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("log_0_UnknownDate.ulg"))), served.left(1000));
}

// Cancel removes the unfinished file and marks the selected logs as Canceled, row 2 included,
// although its transfer had not begun. Row 1 was not selected and keeps its status.
void tst_LogDownloadTransfer::cancelEndsTheTransfer()
{
    Setup setup;
    for (int i = 0; i < 3; i++) {
        setup.testVehicle.logs().addLog(TestVehicleLogs::patternBytes(46080 * 2, unsigned(i)), 0);
    }
    QVERIFY(bringUp(setup));
    // A few packets, then nothing.
    setup.testVehicle.dropOutgoing(MAVLINK_MSG_ID_LOG_DATA, 6, 100000);
    QTemporaryDir dir;
    select(*setup.controller, { 0, 2 });
    setup.controller->download(dir.path());
    const QString partial = dir.filePath(QStringLiteral("log_0_UnknownDate.ulg"));
    // download creates the file itself, before any packet arrives, so no waiting is needed here.
    QVERIFY(QFile::exists(partial));
    // Makes sure that data is under way, so that a running transfer is canceled and not one still
    // waiting for its first packet.
    QTRY_VERIFY(setup.testVehicle.logs().dataSent() > 0);

    setup.controller->cancel();
    // Checked without running the event loop: cancel has finished its work when it returns.
    QVERIFY(!setup.controller->downloadingLogs());
    QCOMPARE(statuses(*setup.controller), QStringList({ "Canceled", "Available", "Canceled" }));
    QVERIFY(!entryAt(*setup.controller, 2)->selected());
    QVERIFY(!QFile::exists(partial));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).count(), 0);
    QTRY_COMPARE(setup.testVehicle.logs().requestEndCount(), 1);
    QVERIFY(setup.vehicle->vehicleLinkManager()->communicationLostEnabled());
}

// Another active vehicle ends the transfer and discards the list with it, since the rows belong to
// the old vehicle. Unlike after a cancel, the old vehicle is sent no LOG_REQUEST_END.
void tst_LogDownloadTransfer::vehicleChangeEndsTheTransfer()
{
    Setup setup;
    setup.testVehicle.logs().addLog(TestVehicleLogs::patternBytes(46080 * 2, 1), 0);
    setup.testVehicle.logs().addLog(TestVehicleLogs::patternBytes(100, 2), 0);
    QVERIFY(bringUp(setup));
    TestVehicle other;
    // The second vehicle needs a system id of its own to be added as a new one.
    other.setSystemId(2);
    QVERIFY(other.start());
    setup.links.connect(other, QStringLiteral("Link 2"));
    // The spy has to exist before the heartbeats start, since they are what makes the manager add
    // the vehicle.
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    other.startHeartbeats(1000);
    QVERIFY(added.wait(3000));
    auto* const otherVehicle = added.first().first().value<Vehicle*>();

    setup.testVehicle.dropOutgoing(MAVLINK_MSG_ID_LOG_DATA, 1, 100000);
    QTemporaryDir dir;
    select(*setup.controller, { 0, 1 });
    setup.controller->download(dir.path());
    QVERIFY(setup.controller->downloadingLogs());
    // Becomes null when the entry is deleted, which is how the test sees that the rows are freed
    // and not merely taken out of the model.
    QPointer<KVXLogEntry> entry = entryAt(*setup.controller, 0);

    MultiVehicleManager::instance()->setActiveVehicle(otherVehicle);
    QTRY_VERIFY(!setup.controller->downloadingLogs());
    QCOMPARE(setup.controller->model()->count(), 0);
    QTRY_VERIFY(!entry);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).count(), 0);
    QVERIFY(setup.vehicle->vehicleLinkManager()->communicationLostEnabled());
    QCOMPARE(setup.testVehicle.logs().requestEndCount(), 0);

    // The new vehicle is the one asked from now on.
    QVERIFY(listLogs(*setup.controller));
    QCOMPARE(other.logs().listRequests().count(), 1);
    // other was declared after setup and so is destroyed before it. The links have to be released
    // here, while both test vehicles still exist.
    setup.links.clear();
}

// After a few packets the vehicle falls silent. The log with the stall ends in Error and its file
// is removed; the rest of the selection is dropped without being tried, so row 1 is unselected but
// still Available.
void tst_LogDownloadTransfer::silentVehicleEndsTheLogWithError()
{
    Setup setup;
    setup.testVehicle.logs().addLog(TestVehicleLogs::patternBytes(46080 * 2, 1), 0);
    setup.testVehicle.logs().addLog(TestVehicleLogs::patternBytes(100, 2), 0);
    QVERIFY(bringUp(setup));
    setup.testVehicle.dropOutgoing(MAVLINK_MSG_ID_LOG_DATA, 4, 100000);
    QTemporaryDir dir;
    select(*setup.controller, { 0, 1 });
    QTest::ignoreMessage(QtWarningMsg, "No log data received, giving up on \"log_0_UnknownDate.ulg\"");

    setup.controller->download(dir.path());
    QVERIFY(waitDownloadEnd(*setup.controller));
    QCOMPARE(statuses(*setup.controller), QStringList({ "Error", "Available" }));
    QVERIFY(!entryAt(*setup.controller, 1)->selected());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).count(), 0);
    // Asked again every wait, until the stall limit.
    const int requests = int(dataRequests(setup.testVehicle).count());
    // 1 + 1000 / 100 - 1 = 10: the first request and nine repeats, one per expired data wait. The
    // tenth expiry reaches the stall limit and gives up instead of asking.
    QCOMPARE(requests, 1 + testTiming().stallMsecs / testTiming().dataWaitMsecs - 1);
    QTRY_COMPARE(setup.testVehicle.logs().requestEndCount(), 1);
    QVERIFY(setup.vehicle->vehicleLinkManager()->communicationLostEnabled());
}

void tst_LogDownloadTransfer::emptyEntryIsSkipped()
{
    Setup setup;
    const QByteArray log = TestVehicleLogs::patternBytes(500, 1);
    setup.testVehicle.logs().addLog(log, 0);
    setup.testVehicle.logs().addLog(log, 0);
    // Four losses use up the full answer and the three re-requests, so row 0 ends the listing in
    // Error.
    setup.testVehicle.logs().dropEntry(0, 4);
    QTest::ignoreMessage(QtWarningMsg, "Too many errors retreiving log list. Giving up.");
    QVERIFY(bringUp(setup));
    QCOMPARE(statuses(*setup.controller), QStringList({ "Error", "Available" }));
    QTemporaryDir dir;
    // The row in Error is selected as well: the download must pass over it without a file or a
    // request and go on to row 1.
    select(*setup.controller, { 0, 1 });

    setup.controller->download(dir.path());
    QVERIFY(waitDownloadEnd(*setup.controller));
    QCOMPARE(statuses(*setup.controller), QStringList({ "Error", "Downloaded" }));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("log_1_UnknownDate.ulg") });
    for (const DataRequest& request : dataRequests(setup.testVehicle)) {
        QCOMPARE(request.id, 1u);
    }
}

// The log has 990 bytes in 11 bins, so its last bin starts at 900. An offset of 990 lies exactly
// at the end, 1080 beyond it. A count above 90 is refused even at a valid offset; 255 is the most
// the field can carry.
void tst_LogDownloadTransfer::badPacketEndsThatLog_data()
{
    QTest::addColumn<uint>("ofs");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("warning");

    QTest::newRow("count above 90") << 90u << 91 << "Received log data count greater than the packet holds: 91";
    QTest::newRow("count 255") << 0u << 255 << "Received log data count greater than the packet holds: 255";
    QTest::newRow("offset at the end") << 990u << 90 << "Received log offset greater than expected";
    QTest::newRow("offset beyond the end") << 1080u << 10 << "Received log offset greater than expected";
}

// A bad packet costs only the log it belongs to. Unlike after a stall, the download goes on with
// the next selected log.
void tst_LogDownloadTransfer::badPacketEndsThatLog()
{
    QFETCH(uint, ofs);
    QFETCH(int, count);
    QFETCH(QString, warning);

    Setup setup;
    const QByteArray first = TestVehicleLogs::patternBytes(990, 1);
    const QByteArray second = TestVehicleLogs::patternBytes(400, 2);
    setup.testVehicle.logs().addLog(first, 0);
    setup.testVehicle.logs().addLog(second, 0);
    QVERIFY(bringUp(setup));
    // With waits this long no timer can end the first log, so its failure must come from the bad
    // packet.
    LogDownloadController::Timing timing = testTiming();
    timing.dataWaitMsecs = 60000;
    timing.stallMsecs = 600000;
    setup.controller->setTiming(timing);
    // The first log's packets are the test's.
    bool serverFirstLog = true;
    setup.testVehicle.dropOutgoingIf(
        [&serverFirstLog](const mavlink_message_t& message) {
            mavlink_log_data_t data {};
            mavlink_decode_log_data(&message, &data);
            // The filter decodes whatever passes, but the decoded id decides only for LOG_DATA.
            return serverFirstLog && message.msgid == MAVLINK_MSG_ID_LOG_DATA && data.id == 0;
        },
        1000);
    QTemporaryDir dir;
    select(*setup.controller, { 0, 1 });
    setup.controller->download(dir.path());
    QTRY_COMPARE(dataRequests(setup.testVehicle).count(), 1);
    // The first log has been asked for, so from here its packets come from the test and the filter
    // must let them through.
    serverFirstLog = false;
    // A good packet goes first, so the failure meets a transfer that has already taken in data.
    sendPacket(setup.testVehicle, 0, 0, 90, first);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    sendPacket(setup.testVehicle, 0, ofs, uint8_t(count), first);
    // The second log's request comes once the first has failed; its answer is served.
    QTRY_VERIFY(!dataRequests(setup.testVehicle).isEmpty() && dataRequests(setup.testVehicle).last().id == 1);
    QVERIFY(waitDownloadEnd(*setup.controller));

    QCOMPARE(statuses(*setup.controller), QStringList({ "Error", "Downloaded" }));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("log_1_UnknownDate.ulg") });
    QCOMPARE(readFile(dir.filePath(QStringLiteral("log_1_UnknownDate.ulg"))), second);
}

// Both rows fail inside download, before the vehicle is asked for anything: one cannot create the
// file, the other cannot bring it to the log's 200000 bytes.
void tst_LogDownloadTransfer::fileThatCannotBePreparedEndsTheDownload_data()
{
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<QString>("warning");

    QTest::newRow("folder is a file") << true << "Failed to create log file: \"log_0_UnknownDate.ulg\"";
#ifdef Q_OS_UNIX
    QTest::newRow("file cannot be sized")
        << false << "Failed to allocate space for log file: \"log_0_UnknownDate.ulg\"";
#endif
}

// A file that cannot be prepared ends the whole download, not just its log: row 1 is unselected
// and stays Available.
void tst_LogDownloadTransfer::fileThatCannotBePreparedEndsTheDownload()
{
    QFETCH(bool, folderIsAFile);
    QFETCH(QString, warning);

    Setup setup;
    setup.testVehicle.logs().addLog(TestVehicleLogs::patternBytes(200000, 1), 0);
    setup.testVehicle.logs().addLog(TestVehicleLogs::patternBytes(100, 2), 0);
    QVERIFY(bringUp(setup));
    QTemporaryDir dir;
    QString folder = dir.path();
    if (folderIsAFile) {
        folder = dir.filePath(QStringLiteral("plain"));
        QFile plain(folder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    select(*setup.controller, { 0, 1 });
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));

#ifdef Q_OS_UNIX
    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    if (!folderIsAFile) {
        // Root ignores permissions, but not the file size limit.
        rlimit limited = previous;
        // Below the 200000 bytes of the log, so sizing the file fails. Only the soft limit is
        // lowered, as a lowered hard limit could not be raised again without privileges.
        limited.rlim_cur = 100000;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
#endif
    setup.controller->download(folder);
#ifdef Q_OS_UNIX
    // Restored right after the call and before the checks: the limit holds for each file the
    // process writes, and a failed check would return with it still in place.
    setrlimit(RLIMIT_FSIZE, &previous);
#endif

    // No wait is needed: the download has already ended when the call returns.
    QVERIFY(!setup.controller->downloadingLogs());
    QCOMPARE(statuses(*setup.controller), QStringList({ "Error", "Available" }));
    QVERIFY(!entryAt(*setup.controller, 1)->selected());
    // The file that could not be sized is gone again; in the other row only the plain file
    // standing in for the folder remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), folderIsAFile ? QStringList { "plain" } : QStringList {});
    QVERIFY(dataRequests(setup.testVehicle).isEmpty());
    QVERIFY(setup.vehicle->vehicleLinkManager()->communicationLostEnabled());
}

void tst_LogDownloadTransfer::writeFailureEndsThatLog()
{
#ifndef Q_OS_UNIX
    QSKIP("The file size limit is a POSIX facility");
#else
    Setup setup;
    const QByteArray second = TestVehicleLogs::patternBytes(400, 2);
    // 230400 bytes in 5 chunks. Chunks 0 and 1 end at 92160, below the limit set later; chunk 2
    // runs past it, so its write fails. The second log is small enough to be written in full.
    setup.testVehicle.logs().addLog(TestVehicleLogs::patternBytes(46080 * 5, 1), 0);
    setup.testVehicle.logs().addLog(second, 0);
    QVERIFY(bringUp(setup));
    QTemporaryDir dir;
    select(*setup.controller, { 0, 1 });
    QTest::ignoreMessage(QtWarningMsg, "Error while writing log file chunk");

    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Called under the normal limit, since it creates and sizes the first file. No packet is
    // handled before the event loop runs, so the limit is lowered in time for the writes.
    setup.controller->download(dir.path());
    // Sized already; the limit now stops the writes beyond 100000 bytes.
    rlimit limited = previous;
    limited.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &limited);
    // Kept in a variable, because a QVERIFY that fails here would return and leave the lowered
    // limit to the tests that follow.
    const bool ended = waitDownloadEnd(*setup.controller);
    setrlimit(RLIMIT_FSIZE, &previous);
    QVERIFY(ended);

    QCOMPARE(statuses(*setup.controller), QStringList({ "Error", "Downloaded" }));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("log_1_UnknownDate.ulg") });
    QCOMPARE(readFile(dir.filePath(QStringLiteral("log_1_UnknownDate.ulg"))), second);
#endif
}

// Starting a download ends a running list request even when there turns out to be no folder to
// write to, and detection of lost communication must come back on.
void tst_LogDownloadTransfer::noFolderStartsNothing()
{
    Setup setup;
    setup.testVehicle.logs().addLog(TestVehicleLogs::patternBytes(100, 1), 0);
    QVERIFY(bringUp(setup));
    // Silenced after the first listing, so that the list request below is still open when download
    // is called.
    setup.testVehicle.logs().setEnabled(false);
    setup.controller->refresh();
    QVERIFY(setup.controller->requestingList());
    // No folder given and no log save path set: the list request still ends.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(QString());
    setup.controller->download();
    QVERIFY(!setup.controller->requestingList());
    QVERIFY(!setup.controller->downloadingLogs());
    QVERIFY(setup.vehicle->vehicleLinkManager()->communicationLostEnabled());
}

// Without an argument the files go to the Logs folder below the save path. The temporary folder
// starts empty, so that subfolder is created on the way.
void tst_LogDownloadTransfer::noPathMeansTheLogSavePath()
{
    Setup setup;
    const QByteArray log = TestVehicleLogs::patternBytes(300, 1);
    setup.testVehicle.logs().addLog(log, 0);
    QVERIFY(bringUp(setup));
    QTemporaryDir dir;
    Fact* const savePath = SettingsManager::instance()->appSettings()->savePath();
    savePath->setRawValue(dir.path());
    select(*setup.controller, { 0 });

    setup.controller->download();
    const bool ended = waitDownloadEnd(*setup.controller);
    // Reset before the checks: the setting is shared by the whole process, and a failed check
    // would leave it pointing to a folder that is deleted on return.
    savePath->setRawValue(QString());
    QVERIFY(ended);
    QCOMPARE(readFile(QDir(dir.path()).filePath(QStringLiteral("Logs/log_0_UnknownDate.ulg"))), log);
}

// The moc output is included below because the Q_OBJECT class is defined in this source and not in
// a header.
QTEST_GUILESS_MAIN(tst_LogDownloadTransfer)
#include "tst_LogDownloadTransfer.moc"
