// The FTP download client against the test vehicle's FTP server over UDP: the opcode sequence,
// sequence numbers and end of file; lost packets, gaps, timeouts and NAKs; cancel; URI parsing;
// replies out of bounds.

#include "FTPManager.h"
#include "MetadataTestFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

// Gives the vehicle's file a pattern that depends on the position, so a packet that is written at
// the wrong place or left out shows up when the bytes are compared.
QByteArray fileContents(int size)
{
    QByteArray contents;
    for (int i = 0; i < size; i++) {
        // i * 7 alone repeats after 256 bytes; adding i / 251 shifts the pattern a little further
        // along. Byte 256 is therefore 1 (1792 + 1 = 1793, low byte 1) while byte 0 is 0, and a
        // packet from offset 239 starts with 137.
        contents.append(char((i * 7 + i / 251) & 0xff));
    }
    return contents;
}

// Gives an empty array for a file that cannot be opened as well as for an empty one, so a
// comparison with non-empty contents also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each download case follows the same path: set up the FTP server of a TestVehicle, connect
// through _connect(), start a download on the vehicle's FTPManager and wait for downloadComplete.
// It then compares three things: the reported error, the file in _dir, and the requests the server
// recorded. The server's faults are set before the connection, so they are in place before the
// first request. Qt Test runs init() and cleanup() around each data row, so rows share no links or
// folders.
class tst_FTPManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void uriParsing_data();
    void uriParsing();
    void nakTexts_data();
    void nakTexts();

    void happyPath_data();
    void happyPath();
    void sequenceNumbersWrap();
    void refusedUriLeavesClientIdle();
    void lostBurstPacketIsReadAgain();
    void gapSplitIntoReads();
    void lostTailRestartsBurst();
    void burstTimeoutsFail();
    void lostOpenReplyIsRetried();
    void openNaks_data();
    void openNaks();
    void sizeCheck_data();
    void sizeCheck();
    void repliesOutOfBoundsRefused_data();
    void repliesOutOfBoundsRefused();
    void resetSessionsNakStillSucceeds();
    void cancelDownload();
    void localNameOutsideDirectoryRefused_data();
    void localNameOutsideDirectoryRefused();

private:
    // A vehicle with the file "/fs/file.bin"; fast: a short acknowledgement timeout for the loss cases.
    Vehicle* _connect(TestVehicle& testVehicle, const QByteArray& contents, bool fast);
    FTPManager* _ftp(Vehicle* vehicle) { return vehicle->ftpManager(); }
    // What a finished download reported.
    struct Completion {
        // First argument of downloadComplete. It is filled in for failed downloads too, which lets
        // the tests check that no file is left there.
        QString localFile;
        // Second argument of downloadComplete; empty means success.
        QString error;
    };
    // The vehicle's "/fs/file.bin" fetched into the test folder; false when the request was refused
    // or never completed.
    bool _downloadFile(FTPManager* ftp, Completion& done);

    // Built before _links in init() and released after it in cleanup(); keep the two orders
    // opposite.
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    // Not released in cleanup(): the next init() replaces it, and replacing it deletes the old
    // folder with the files downloaded into it.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_FTPManager::initTestCase()
{
    // Runs once for the whole process, before the first init(); what has to be fresh for each row
    // belongs in init() instead.
    VehicleTest::initProcess(QStringLiteral("TalvenkoFTPManagerTest"));
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
}

void tst_FTPManager::init()
{
    // The pattern matches any non-empty warning, so an unexpected one fails the test. A case that
    // provokes a warning has to announce it with ignoreMessage() beforehand. Qt forgets the
    // pattern after each test function, which is why it is set here and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _dir = std::make_unique<QTemporaryDir>();
}

void tst_FTPManager::cleanup()
{
    // The links go first, while the backend they were created under still exists.
    _links.reset();
    _backend.reset();
    KVXAppServices::setTestMode(false);
}

// Returning true means that the download ended, not that it succeeded: a failed transfer also
// gives true, with the reason in done.error. Callers therefore check both.
bool tst_FTPManager::_downloadFile(FTPManager* ftp, Completion& done)
{
    // The spy has to exist before download() is called, or it could miss the signal.
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    // The empty name lets the client take the local name from the remote path, and the last
    // argument turns the size check on. wait() returns true only for a signal that arrives while
    // it runs the event loop, and 3 seconds have to cover the timeouts of the loss cases too.
    if (!ftp->download(0, QStringLiteral("/fs/file.bin"), _dir->path(), QString(), true) || !complete.wait(3000)) {
        return false;
    }
    done = { complete.first().at(0).toString(), complete.first().at(1).toString() };
    return true;
}

// Returns null when the connection fails, so callers check the pointer before they use it.
Vehicle* tst_FTPManager::_connect(TestVehicle& testVehicle, const QByteArray& contents, bool fast)
{
    // The file is in place before the vehicle connects, so a test can start its download as soon
    // as this returns.
    testVehicle.ftp().setFile(QStringLiteral("/fs/file.bin"), contents);
    Vehicle* const vehicle = MetadataTest::connectVehicle(testVehicle, *_links);
    // The short timeout is set after connecting and so affects just the requests that follow.
    // Tests that lose no reply, or whose loss shows up as a gap, keep the normal timeout, so that
    // a slow machine does not cause repeats they do not expect.
    if (vehicle && fast) {
        vehicle->ftpManager()->setAckTimeoutMsecs(MetadataTest::fastAckTimeoutMsecs);
    }
    return vehicle;
}

void tst_FTPManager::uriParsing_data()
{
    QTest::addColumn<uint>("fromCompId");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("componentId");
    QTest::addColumn<QString>("path");
    // Empty means that no warning may appear; the pattern set in init() then turns any warning
    // into a failure.
    QTest::addColumn<QString>("warning");

    QTest::newRow("mftp, component 0 is the autopilot") << 0u << "mftp://etc/x.json" << true << 1u << "/etc/x.json"
                                                        << "";
    QTest::newRow("bare path") << 0u << "/etc/x.json" << true << 1u << "/etc/x.json"
                               << "";
    QTest::newRow("scheme in capitals") << 0u << "MFTP://etc/x.json" << true << 1u << "/etc/x.json"
                                        << "";
    QTest::newRow("component of the caller") << 5u << "/etc/x.json" << true << 5u << "/etc/x.json"
                                             << "";
    QTest::newRow("component marker") << 0u << "mftp://[;comp=100]/fs/a" << true << 100u << "//fs/a"
                                      << "";
    QTest::newRow("marker without slash") << 0u << "[;comp=7]/fs/a" << true << 7u << "/fs/a"
                                          << "";
    // Component ids have 8 bits: 257 is 0x101, and its low byte is 1.
    QTest::newRow("marker low 8 bits") << 0u << "mftp://[;comp=257]/a" << true << 1u << "//a"
                                       << "";
    // For refused URIs the component and path columns are fillers; uriParsing() compares them only
    // when ok is true.
    QTest::newRow("web address") << 0u << "https://example.com/x.json" << false << 1u << ""
                                 << "Incorrect uri scheme or format";
    QTest::newRow("local file") << 0u << "file:///etc/passwd" << false << 1u << ""
                                << "Incorrect uri scheme or format";
}

void tst_FTPManager::uriParsing()
{
    QFETCH(uint, fromCompId);
    QFETCH(QString, uri);
    QFETCH(bool, ok);
    QFETCH(uint, componentId);
    QFETCH(QString, path);
    QFETCH(QString, warning);
    if (!warning.isEmpty()) {
        // The text is escaped so that it is matched literally, and the match is not anchored, so
        // the message may have more text around it. A warning that is announced but does not come
        // fails the test as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    }
    const FTPManager::ParsedURI parsed = FTPManager::parseURI(uint8_t(fromCompId), uri);
    QCOMPARE(parsed.ok, ok);
    if (ok) {
        // QCOMPARE needs the same type on both sides, so the 8-bit id is widened to the column's
        // type.
        QCOMPARE(uint(parsed.componentId), componentId);
        QCOMPARE(parsed.path, path);
    }
}

// The size column is the number of data bytes the NAK claims. Code 2 needs a second byte with the
// errno and so size 2; the other codes take size 1. The two "Invalid Nak format" rows break this
// rule, one in each direction.
void tst_FTPManager::nakTexts_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<QString>("text");
    QTest::newRow("fail") << 1 << 1 << 0 << "Fail";
    QTest::newRow("file not found") << 1 << 10 << 0 << "File Not Found";
    QTest::newRow("no sessions") << 1 << 5 << 0 << "No Sessions Available";
    QTest::newRow("errno") << 2 << 2 << 13 << "errno 13";
    QTest::newRow("errno without number") << 1 << 2 << 0 << "Invalid Nak format";
    QTest::newRow("code with two bytes") << 2 << 10 << 0 << "Invalid Nak format";
    // A well-formed NAK with a code the client has no text for still gives a readable message.
    QTest::newRow("unknown code") << 1 << 42 << 0 << "Unknown Error";
}

void tst_FTPManager::nakTexts()
{
    QFETCH(int, size);
    QFETCH(int, code);
    QFETCH(int, errnoValue);
    QFETCH(QString, text);
    FTPManager::Request reply;
    reply.opcode = FTPManager::OpNak;
    reply.size = uint8_t(size);
    reply.data[0] = uint8_t(code);
    // Written in every row, also where size is 1. It is the size, not this byte, that tells
    // errorText() whether an errno is present.
    reply.data[1] = uint8_t(errnoValue);
    QCOMPARE(FTPManager::errorText(reply), text);
}

void tst_FTPManager::happyPath_data()
{
    QTest::addColumn<int>("size");
    // 0 sets no limit: a single burst then carries the whole file, as the 600-byte row shows.
    QTest::addColumn<int>("burstPackets");
    QTest::addColumn<QList<uint8_t>>("opcodes");

    const uint8_t open = FTPManager::OpOpenFileRO;
    const uint8_t burst = FTPManager::OpBurstReadFile;
    const uint8_t reset = FTPManager::OpResetSessions;
    // Each burst ends with its last packet; the next burst then meets the end of the file.
    QTest::newRow("empty file") << 0 << 0 << QList<uint8_t> { open, burst, reset };
    QTest::newRow("one short packet") << 100 << 0 << QList<uint8_t> { open, burst, burst, reset };
    // A file that fills its packet exactly is not treated differently: the end of the file still
    // comes as the answer to a second burst request.
    QTest::newRow("exactly one packet") << 239 << 0 << QList<uint8_t> { open, burst, burst, reset };
    // 600 bytes travel as 239, 239 and 122.
    QTest::newRow("three packets") << 600 << 0 << QList<uint8_t> { open, burst, burst, reset };
    // 2000 bytes are eight full packets (1912 bytes) and one of 88. The nine packets take three
    // bursts of three, and a fourth burst request meets the end of the file.
    QTest::newRow("chained bursts of three") << 2000 << 3 << QList<uint8_t> { open, burst, burst, burst, burst, reset };
}

void tst_FTPManager::happyPath()
{
    QFETCH(int, size);
    QFETCH(int, burstPackets);
    QFETCH(QList<uint8_t>, opcodes);

    TestVehicle testVehicle;
    testVehicle.ftp().setBurstPacketCount(burstPackets);
    // Not 0, so that a burst request which ignores the session from the open reply is caught by
    // the comparison further down.
    testVehicle.ftp().setSessionId(3);
    const QByteArray contents = fileContents(size);
    Vehicle* const vehicle = _connect(testVehicle, contents, false);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QSignalSpy progress(ftp, &FTPManager::commandProgress);

    QVERIFY(ftp->download(0, QStringLiteral("mftp://fs/file.bin"), _dir->path(), QString(), true));
    // The client handles one download at a time. The second request is refused on the spot, and
    // the checks below show that the first one is not disturbed: one completion, with its own file
    // and no extra opcodes.
    QVERIFY(!ftp->download(0, QStringLiteral("mftp://fs/other.bin"), _dir->path(), QString(), true));
    QVERIFY(complete.wait(3000));
    QCOMPARE(complete.count(), 1);
    // With an empty local name the file gets the last part of the remote path.
    QCOMPARE(complete.first().at(0).toString(), QDir(_dir->path()).absoluteFilePath(QStringLiteral("file.bin")));
    QCOMPARE(complete.first().at(1).toString(), QString());
    QCOMPARE(readFile(complete.first().at(0).toString()), contents);
    QCOMPARE(testVehicle.ftp().requestOpcodes(), opcodes);
    QVERIFY(ftp->isIdle());
    if (size > 0) {
        // Progress is a fraction of the file size and has to end at exactly 1.
        QCOMPARE(progress.last().first().toFloat(), 1.0f);
    } else {
        // An empty file has no data packets and reports no progress at all.
        QCOMPARE(progress.count(), 0);
    }

    // Each request carries the expected-reply counter + 1; the counter moves by 2 per request and
    // follows each burst packet, so every request's number is odd here and strictly increasing.
    const QList<TestVehicleFtp::Request>& requests = testVehicle.ftp().requests();
    // The counter of a new client starts at 0, so the open request carries 1.
    QCOMPARE(requests.first().seq, uint16_t(1));
    for (int i = 1; i < requests.count(); i++) {
        // A plain comparison is enough because these short transfers stay far from 65535;
        // sequenceNumbersWrap() covers the overflow.
        QVERIFY(requests[i].seq > requests[i - 1].seq);
        QCOMPARE(requests[i].seq % 2, 1);
    }
    for (const TestVehicleFtp::Request& request : requests) {
        if (request.opcode == FTPManager::OpBurstReadFile) {
            QCOMPARE(request.session, uint8_t(3));
            QCOMPARE(request.size, uint8_t(239));
        }
    }
    // The open request carries the path without the scheme, and its size counts the 12 characters
    // with no terminating zero.
    QCOMPARE(requests.first().data, QByteArrayLiteral("/fs/file.bin"));
    QCOMPARE(requests.first().size, uint8_t(12));
}

void tst_FTPManager::sequenceNumbersWrap()
{
    TestVehicle testVehicle;
    // One packet per burst makes many requests from a small file: 1500 bytes take seven bursts
    // with data and one more for the end of the file.
    testVehicle.ftp().setBurstPacketCount(1);
    const QByteArray contents = fileContents(1500);
    Vehicle* const vehicle = _connect(testVehicle, contents, false);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    // Close enough to 65535 that the counter overflows during the transfer. With open and reset
    // there are ten requests; at 2 each the counter passes 65550, which is 14 in 16 bits.
    ftp->setExpectedIncomingSeqNumber(65530);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QVERIFY(ftp->download(0, QStringLiteral("/fs/file.bin"), _dir->path(), QStringLiteral("wrapped.bin"), true));
    QVERIFY(complete.wait(3000));
    QCOMPARE(complete.first().at(1).toString(), QString());
    QCOMPARE(readFile(complete.first().at(0).toString()), contents);
    // A small value proves that the counter did wrap. Without this check the test could pass on a
    // transfer that stayed below the limit.
    QVERIFY(ftp->expectedIncomingSeqNumber() < 100);
    // A read request would mean that the jump from 65535 to 0 was taken for lost packets.
    QCOMPARE(testVehicle.ftp().requestCount(FTPManager::OpReadFile), 0);
}

void tst_FTPManager::refusedUriLeavesClientIdle()
{
    TestVehicle testVehicle;
    const QByteArray contents = fileContents(300);
    Vehicle* const vehicle = _connect(testVehicle, contents, false);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    // Two warnings are expected, one from the parser and one from the download that called it.
    // Each ignoreMessage() accounts for one message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Incorrect uri scheme or format")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("_parseURI failed")));
    QVERIFY(!ftp->download(0, QStringLiteral("http://127.0.0.1/x.json"), _dir->path(), QString(), true));
    QVERIFY(ftp->isIdle());
    // A refused request must not leave the client busy, so a valid download has to be accepted
    // right after it.
    QVERIFY(ftp->download(0, QStringLiteral("mftp://fs/file.bin"), _dir->path(), QString(), true));
    QVERIFY(complete.wait(3000));
    // The spy was listening during the refused request too, so a count of one shows that the
    // refusal itself reported no completion.
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.first().at(1).toString(), QString());
    QCOMPARE(readFile(complete.first().at(0).toString()), contents);
}

void tst_FTPManager::lostBurstPacketIsReadAgain()
{
    TestVehicle testVehicle;
    // Drops the second burst reply, which holds bytes 239 to 477. The packet at 478 still arrives,
    // so the client notices the gap from the offsets and needs no timeout.
    testVehicle.ftp().dropReplies(FTPManager::OpBurstReadFile, 2);
    const QByteArray contents = fileContents(600);
    Vehicle* const vehicle = _connect(testVehicle, contents, false);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    Completion done;
    QVERIFY(_downloadFile(ftp, done));
    QCOMPARE(done.error, QString());
    QCOMPARE(readFile(done.localFile), contents);
    // The missing part is read after the bursts have reached the end of the file, not as soon as
    // the gap is noticed.
    const QList<uint8_t> expected { FTPManager::OpOpenFileRO, FTPManager::OpBurstReadFile, FTPManager::OpBurstReadFile,
        FTPManager::OpReadFile, FTPManager::OpResetSessions };
    QCOMPARE(testVehicle.ftp().requestOpcodes(), expected);
    const TestVehicleFtp::Request read = testVehicle.ftp().requests().at(3);
    QCOMPARE(read.offset, 239u);
    QCOMPARE(read.size, uint8_t(239));
}

void tst_FTPManager::gapSplitIntoReads()
{
    // Packets at 239 and 478 are lost and the one at 717 arrives as the 217 bytes from 739: a gap of
    // 500 bytes, read as 239, 239 and 22.
    TestVehicle testVehicle;
    // 956 is four full packets, at 0, 239, 478 and 717.
    const QByteArray contents = fileContents(956);
    testVehicle.ftp().setReplyFilter([&contents](TestVehicleFtp::Reply& reply) {
        // Only burst data is altered. The replies to the gap reads have to pass unchanged, or the
        // missing bytes would never arrive, and so does the NAK that marks the end of the file.
        if (reply.requestOpcode != FTPManager::OpBurstReadFile || reply.opcode != FTPManager::OpAck) {
            return true;
        }
        if (reply.offset == 239 || reply.offset == 478) {
            // Returning false drops the reply; returning true sends it, with any changes made to
            // it.
            return false;
        }
        if (reply.offset == 717) {
            reply.offset = 739;
            reply.data = contents.mid(739);
            // The size has to follow the shortened data: 956 - 739 = 217.
            reply.size = uint8_t(reply.data.size());
        }
        return true;
    });
    Vehicle* const vehicle = _connect(testVehicle, contents, false);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    Completion done;
    QVERIFY(_downloadFile(ftp, done));
    QCOMPARE(done.error, QString());
    QCOMPARE(readFile(done.localFile), contents);
    QList<QPair<uint32_t, int>> reads;
    for (const TestVehicleFtp::Request& request : testVehicle.ftp().requests()) {
        if (request.opcode == FTPManager::OpReadFile) {
            reads.append({ request.offset, request.size });
        }
    }
    // The reads cover the gap from end to end: 239 + 239 + 22 = 500, and 717 + 22 = 739, where the
    // data that did arrive begins.
    const QList<QPair<uint32_t, int>> expected { { 239u, 239 }, { 478u, 239 }, { 717u, 22 } };
    QCOMPARE(reads, expected);
}

void tst_FTPManager::lostTailRestartsBurst()
{
    // The last packet of the burst (burst complete) is lost: the client's timer resends the burst
    // from where the data stopped, and the file completes without gap reads.
    TestVehicle testVehicle;
    testVehicle.ftp().dropReplies(FTPManager::OpBurstReadFile, 3);
    const QByteArray contents = fileContents(600);
    Vehicle* const vehicle = _connect(testVehicle, contents, true);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QVERIFY(ftp->download(0, QStringLiteral("/fs/file.bin"), _dir->path(), QString(), true));
    QVERIFY(complete.wait(3000));
    QCOMPARE(complete.first().at(1).toString(), QString());
    QCOMPARE(readFile(complete.first().at(0).toString()), contents);
    // Nothing arrived after the lost packet, so there is no gap to read, just a tail that the
    // repeated burst fetches.
    QCOMPARE(testVehicle.ftp().requestCount(FTPManager::OpReadFile), 0);
    QVERIFY(testVehicle.ftp().requests().at(2).opcode == FTPManager::OpBurstReadFile);
    // Request 0 is the open and request 1 the first burst. The repeat starts at 478, after the two
    // packets that came through, and not at 0 again.
    QCOMPARE(testVehicle.ftp().requests().at(2).offset, 478u);
}

void tst_FTPManager::burstTimeoutsFail()
{
    TestVehicle testVehicle;
    // The server still records these requests but does not answer them, which is what lets the
    // test count the repeats.
    testVehicle.ftp().ignore(FTPManager::OpBurstReadFile);
    Vehicle* const vehicle = _connect(testVehicle, fileContents(600), true);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    Completion done;
    // The download is reported as finished once the repeats are used up, so the helper returns
    // true and the failure shows in the error text.
    QVERIFY(_downloadFile(ftp, done));
    QCOMPARE(done.error, QStringLiteral("Download failed"));
    // The first try and three repeats, each with the lost request's sequence number.
    QTRY_COMPARE(testVehicle.ftp().requestCount(FTPManager::OpBurstReadFile), 4);
    const QList<TestVehicleFtp::Request>& requests = testVehicle.ftp().requests();
    // Starts at 2 because request 0 is the open and request 1 the first burst, whose number the
    // repeats must keep. The loop runs to the end of the list, so a request of another kind with a
    // new number would fail here as well.
    for (int i = 2; i < requests.count(); i++) {
        QCOMPARE(requests[i].seq, requests[1].seq);
    }
    QVERIFY(!QFile::exists(done.localFile));
    QVERIFY(ftp->isIdle());
}

void tst_FTPManager::lostOpenReplyIsRetried()
{
    TestVehicle testVehicle;
    testVehicle.ftp().dropReplies(FTPManager::OpOpenFileRO, 1);
    const QByteArray contents = fileContents(400);
    Vehicle* const vehicle = _connect(testVehicle, contents, true);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    Completion done;
    QVERIFY(_downloadFile(ftp, done));
    QCOMPARE(done.error, QString());
    QCOMPARE(readFile(done.localFile), contents);
    // A lower bound, because with the short timeout a slow run may repeat the open more than once.
    QVERIFY(testVehicle.ftp().requestCount(FTPManager::OpOpenFileRO) >= 2);
    // The repeat is the same request again and keeps its sequence number.
    QCOMPARE(testVehicle.ftp().requests().at(1).seq, testVehicle.ftp().requests().at(0).seq);
}

void tst_FTPManager::openNaks_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<QString>("text");
    // -1 leaves the errno byte out. With that byte the NAK would have two data bytes, which
    // errorText() reports as "Invalid Nak format" for this code.
    QTest::newRow("not found") << int(FTPManager::ErrFileNotFound) << -1 << "Download failed: File Not Found";
    QTest::newRow("no sessions") << int(FTPManager::ErrNoSessionsAvailable) << -1
                                 << "Download failed: No Sessions Available";
    QTest::newRow("errno") << int(FTPManager::ErrFailErrno) << 2 << "Download failed: errno 2";
}

void tst_FTPManager::openNaks()
{
    QFETCH(int, error);
    QFETCH(int, errnoValue);
    QFETCH(QString, text);
    TestVehicle testVehicle;
    testVehicle.ftp().setOpenNak(uint8_t(error), errnoValue);
    // The normal timeout is enough here: a NAK is an answer, so the download ends without waiting
    // for repeats.
    Vehicle* const vehicle = _connect(testVehicle, fileContents(10), false);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    Completion done;
    QVERIFY(_downloadFile(ftp, done));
    QCOMPARE(done.error, text);
    QCOMPARE(int(ftp->lastOpenNakCode()), error);
    QVERIFY(!QFile::exists(done.localFile));
}

void tst_FTPManager::sizeCheck_data()
{
    QTest::addColumn<bool>("checkSize");
    QTest::addColumn<QString>("error");
    QTest::newRow("checked") << true << "Download failed";
    QTest::newRow("unchecked") << false << "";
}

void tst_FTPManager::sizeCheck()
{
    // The open reply announces 600 bytes but the vehicle's data ends after 478.
    QFETCH(bool, checkSize);
    QFETCH(QString, error);
    TestVehicle testVehicle;
    testVehicle.ftp().setReplyFilter([](TestVehicleFtp::Reply& reply) {
        if (reply.requestOpcode == FTPManager::OpBurstReadFile && reply.opcode == FTPManager::OpAck) {
            // The third packet of the burst becomes an end-of-file NAK, so the client has received
            // 2 * 239 = 478 of the announced 600 bytes.
            if (reply.offset == 478) {
                reply.opcode = FTPManager::OpNak;
                // One data byte, the error code, as errorText() requires for codes other than the
                // errno one.
                reply.size = 1;
                reply.offset = 0;
                reply.data = QByteArray(1, char(FTPManager::ErrEOF));
                reply.burstComplete = false;
                return true;
            }
            // Data packets must not end the burst here; the client keeps listening and meets the
            // NAK within the same burst.
            reply.burstComplete = false;
        }
        return true;
    });
    Vehicle* const vehicle = _connect(testVehicle, fileContents(600), false);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QVERIFY(ftp->download(0, QStringLiteral("/fs/file.bin"), _dir->path(), QString(), checkSize));
    QVERIFY(complete.wait(3000));
    QCOMPARE(complete.first().at(1).toString(), error);
    // With the check on, the short file is an error and is not kept; with it off, the 478 bytes
    // count as a complete download and stay.
    QCOMPARE(QFile::exists(complete.first().at(0).toString()), error.isEmpty());
}

void tst_FTPManager::repliesOutOfBoundsRefused_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("offset");
    // 250 fits the 8-bit size field but is more than the 239 data bytes a packet can hold.
    QTest::newRow("size above the data field") << 250 << 0u;
    QTest::newRow("offset beyond the file") << 100 << 100000u;
    // The offset alone lies inside the 600-byte file; the sum, 400 + 239 = 639, does not. A check
    // of the offset alone would let this through.
    QTest::newRow("end beyond the file") << 239 << 400u;
}

void tst_FTPManager::repliesOutOfBoundsRefused()
{
    // The first burst packet is replaced by one out of bounds: it is not written, the burst
    // packets that follow leave a gap, and the gap is read again; the file is exactly the vehicle's.
    QFETCH(int, size);
    QFETCH(quint32, offset);
    TestVehicle testVehicle;
    // Limits the change to the first data packet. Without it the later burst packets would be
    // spoiled as well.
    bool corrupted = false;
    testVehicle.ftp().setReplyFilter([&](TestVehicleFtp::Reply& reply) {
        if (!corrupted && reply.requestOpcode == FTPManager::OpBurstReadFile && reply.opcode == FTPManager::OpAck) {
            corrupted = true;
            // Only the header fields change; the data bytes stay as they were.
            reply.size = uint8_t(size);
            reply.offset = offset;
        }
        return true;
    });
    const QByteArray contents = fileContents(600);
    Vehicle* const vehicle = _connect(testVehicle, contents, false);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("data reply out of bounds refused")));
    QVERIFY(ftp->download(0, QStringLiteral("/fs/file.bin"), _dir->path(), QString(), true));
    QVERIFY(complete.wait(3000));
    QCOMPARE(complete.first().at(1).toString(), QString());
    const QByteArray written = readFile(complete.first().at(0).toString());
    // A write at the false offset would make the file longer than 600 bytes, which this comparison
    // shows before the contents are compared.
    QCOMPARE(written.size(), contents.size());
    QCOMPARE(written, contents);
}

void tst_FTPManager::resetSessionsNakStillSucceeds()
{
    TestVehicle testVehicle;
    // The sessions are reset after the data is complete, so a refusal there must not turn a good
    // download into a failure.
    testVehicle.ftp().setResetSessionsNak(true);
    const QByteArray contents = fileContents(300);
    Vehicle* const vehicle = _connect(testVehicle, contents, false);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    Completion done;
    QVERIFY(_downloadFile(ftp, done));
    QCOMPARE(done.error, QString());
    QCOMPARE(readFile(done.localFile), contents);
}

void tst_FTPManager::cancelDownload()
{
    TestVehicle testVehicle;
    // Without an open reply the client stays in the phase where it does not know the file size.
    testVehicle.ftp().ignore(FTPManager::OpOpenFileRO);
    Vehicle* const vehicle = _connect(testVehicle, fileContents(5000), true);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QSignalSpy progress(ftp, &FTPManager::commandProgress);

    // Before the open reply the size is unknown: cancelling does nothing.
    QVERIFY(ftp->download(0, QStringLiteral("/fs/file.bin"), _dir->path(), QString(), true));
    QTRY_VERIFY(testVehicle.ftp().requestCount(FTPManager::OpOpenFileRO) >= 1);
    ftp->cancelDownload();
    QCOMPARE(testVehicle.ftp().requestCount(FTPManager::OpTerminateSession), 0);
    QTRY_COMPARE(complete.count(), 1); // the open's timeouts end it
    // "Download failed" and not "Aborted" shows that the cancel had no effect and the timeouts
    // ended the download.
    QCOMPARE(complete.first().at(1).toString(), QStringLiteral("Download failed"));
    complete.clear();

    // During the burst: TerminateSession, then "Aborted" and no partial file.
    TestVehicle second;
    // The first vehicle is still connected, so the second one needs a system id of its own.
    second.setSystemId(2);
    // 5000 bytes take 21 single-packet bursts, so plenty of the transfer is left when the first
    // progress signal triggers the cancel.
    second.ftp().setBurstPacketCount(1);
    Vehicle* const vehicle2 = _connect(second, fileContents(5000), false);
    QVERIFY(vehicle2);
    FTPManager* const ftp2 = _ftp(vehicle2);
    QSignalSpy complete2(ftp2, &FTPManager::downloadComplete);
    // Cancels from inside the client's own progress signal. The connection ends after one call, so
    // the single TerminateSession counted below comes from a single cancel.
    connect(ftp2, &FTPManager::commandProgress, ftp2, &FTPManager::cancelDownload, Qt::SingleShotConnection);
    QVERIFY(ftp2->download(0, QStringLiteral("/fs/file.bin"), _dir->path(), QString(), true));
    QVERIFY(complete2.wait(3000));
    QCOMPARE(complete2.first().at(1).toString(), QStringLiteral("Aborted"));
    QVERIFY(!QFile::exists(complete2.first().at(0).toString()));
    QCOMPARE(second.ftp().requestCount(FTPManager::OpTerminateSession), 1);
    QVERIFY(ftp2->isIdle());
}

void tst_FTPManager::localNameOutsideDirectoryRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("parent") << "..";
    // Refused although the path would stay inside the folder: a local name may not contain
    // separators at all.
    QTest::newRow("slash") << "sub/x.bin";
    // The test expects the backslash to be refused on every platform, also where it is an ordinary
    // character in file names.
    QTest::newRow("backslash") << "..\\x.bin";
}

void tst_FTPManager::localNameOutsideDirectoryRefused()
{
    QFETCH(QString, fileName);
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, fileContents(10), false);
    QVERIFY(vehicle);
    FTPManager* const ftp = _ftp(vehicle);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("local file name refused")));
    QVERIFY(!ftp->download(0, QStringLiteral("/fs/file.bin"), _dir->path(), fileName, true));
    QVERIFY(ftp->isIdle());
    // The name is checked before anything is sent, so the vehicle sees no open request.
    QCOMPARE(testVehicle.ftp().requests().count(), 0);
}

// Creates a QCoreApplication without a GUI; the sockets, timers and spies need its event loop.
QTEST_GUILESS_MAIN(tst_FTPManager)
#include "tst_FTPManager.moc"
