// The packed parameter file: decoding of hand-made files, and the download with its fall-back
// rules against the test vehicle's FTP server over UDP.

#include "FTPManager.h"
#include "KVXTemporaryFile.h"
#include "MetadataTestFixture.h"
#include "PackedParameterFileLoader.h"
#include "PackedParameterFileWriter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

// One call of the parser's callback, kept so that order, types and values can be compared
// afterwards.
struct Decoded {
    QString name;
    FactMetaData::ValueType type;
    QVariant value;
};

// The example of the format description: ARMING_CHECK (INT32 1), then ARMING_REQUIRE sharing 7 bytes.
QByteArray armingFile(bool withDefaults, int padding = 0, int trailingPadding = 0)
{
    QByteArray file;
    // The first byte tells the two formats apart: 0x1b for values alone, 0x1c for values with
    // defaults. The lengths are given explicitly because the header contains zero bytes that would
    // end a C string.
    file.append(withDefaults ? "\x1c\x67" : "\x1b\x67", 2);
    // Two 16-bit numbers, low byte first: the records in this file and the total. parse_data()
    // changes them through the bytes at index 2 and 4.
    file.append("\x02\x00\x02\x00", 4);
    // Zero bytes may stand before a record, and the parser has to skip them to find the type byte,
    // which is not zero.
    file.append(QByteArray(padding, '\0'));
    // The low four bits hold the type, 3 for INT32; 0x10 is added when a default follows the
    // value.
    file.append(char(withDefaults ? 0x13 : 0x03));
    // The low four bits count the characters shared with the previous name, the high four bits the
    // new characters minus one: 0xb0 is 0 shared and 11 + 1 = 12 new.
    file.append(char(0xb0)); // common 0, name_len 12
    file.append("ARMING_CHECK");
    file.append("\x01\x00\x00\x00", 4);
    if (withDefaults) {
        file.append("\x00\x00\x00\x00", 4);
    }
    file.append(QByteArray(padding, '\0'));
    file.append(char(withDefaults ? 0x11 : 0x01));
    // 7 shared characters, "ARMING_", and 6 + 1 = 7 new ones, "REQUIRE".
    file.append(char(0x67)); // common 7, name_len 7
    file.append("REQUIRE");
    file.append('\x01');
    if (withDefaults) {
        file.append('\x00');
    }
    file.append(QByteArray(trailingPadding, '\0'));
    return file;
}

// What the parameter manager does for the loader, recorded.
class RecordingTarget : public PackedParameterFileLoader::Target
{
public:
    void packedParameterReceived(const QString& name, FactMetaData::ValueType type, const QVariant& value) override
    {
        parameters.append({ name, type, value });
    }
    void packedParametersLoaded(int numParams) override { loaded = numParams; }
    int initialRequestRetries() const override { return retries; }
    void setInitialRequestRetries(int value) override { retries = value; }
    void startInitialRequestTimer() override { timerStarts++; }
    void stopInitialRequestTimer() override { timerStops++; }
    void stopWaitTimer() override { waitTimerStops++; }
    void initialRequestTimeout() override { immediateTimeouts++; }
    double loadProgress() const override { return progress; }
    // Keeps the history as well, because the loader sets the progress back to 0 at the end and the
    // last value alone would not show that it ever moved.
    void setLoadProgress(double value) override
    {
        progress = value;
        progressValues.append(value);
    }

    QList<Decoded> parameters;
    // -1 means that packedParametersLoaded() was not called, which a count of 0 could not express.
    int loaded = -1;
    // Both input and output: a test sets it to play a first or later attempt, and the loader may
    // change it.
    int retries = 0;
    int timerStarts = 0;
    int timerStops = 0;
    int waitTimerStops = 0;
    // Counts direct calls of initialRequestTimeout(), the way the loader asks for the parameter
    // list without waiting for the timer.
    int immediateTimeouts = 0;
    double progress = 0;
    QList<double> progressValues;
};

} // namespace

// Two groups of tests. The parser tests write bytes to a file with _write() and hand it to the
// static parseParamFile(), with no link involved. The download tests put the same kind of file on
// a TestVehicle, run a PackedParameterFileLoader on the vehicle's FTPManager, and read from a
// RecordingTarget what the loader asked of its owner. As the target has no real timers, a test
// sees each start and stop as a count and nothing is retried by itself.
class tst_PackedParameterFileLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parse_data();
    void parse();
    void nameLengthMessage();
    void valueTypes();

    void downloadsAndApplies();
    void takenLocalNameLeftAlone();
    void fallBack_data();
    void fallBack();
    void busyClientRefused();
    void paramValueDropRule();

private:
    QString _write(const QByteArray& contents);
    Vehicle* _connect(TestVehicle& testVehicle);

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
};

void tst_PackedParameterFileLoader::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoPackedParameterTest"));
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
}

void tst_PackedParameterFileLoader::init()
{
    // Any warning fails the test unless it was announced with ignoreMessage(). Qt drops the
    // pattern after each test function, so it is set again here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _dir = std::make_unique<QTemporaryDir>();
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
}

void tst_PackedParameterFileLoader::cleanup()
{
    // Links before the backend, the reverse of the order in init().
    _links.reset();
    _backend.reset();
    KVXAppServices::setTestMode(false);
}

// Uses the same name every time and truncates it, so a returned path holds the given contents only
// until the next call in the same test.
QString tst_PackedParameterFileLoader::_write(const QByteArray& contents)
{
    const QString path = _dir->filePath(QStringLiteral("param.pck"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(contents);
    return path;
}

Vehicle* tst_PackedParameterFileLoader::_connect(TestVehicle& testVehicle)
{
    // Set before connecting, so that the vehicle is of this type from its first message.
    testVehicle.setAutopilot(3);
    return MetadataTest::connectVehicle(testVehicle, *_links);
}

void tst_PackedParameterFileLoader::parse_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("ok");
    // The names the callback receives, also in rows that fail. The parser reports each record as
    // it reads it, so a file can be refused after some parameters were already delivered.
    QTest::addColumn<QStringList>("names");

    const QStringList arming { QStringLiteral("ARMING_CHECK"), QStringLiteral("ARMING_REQUIRE") };
    QTest::newRow("example") << armingFile(false) << true << arming;
    QTest::newRow("with defaults") << armingFile(true) << true << arming;
    // Three zero bytes before each record and five after the last one.
    QTest::newRow("padding between and after") << armingFile(false, 3, 5) << true << arming;
    QByteArray threeRecords = armingFile(false);
    threeRecords.append("\x01\x00X\x05", 4); // a third record, "X"
    // The extra record is well formed, yet "X" is not delivered: the parser stops at the count in
    // the header and refuses what is left over.
    QTest::newRow("more records than counted") << threeRecords << false << arming;
    QByteArray countThree = armingFile(false);
    // Both numbers are raised together so that they still agree, and the missing third record is
    // the one thing wrong.
    countThree[2] = 3;
    countThree[4] = 3;
    QTest::newRow("fewer records than counted") << countThree << false << arming;
    QByteArray totalDiffers = armingFile(false);
    // Raises the total alone. The disagreement is found in the header, so no record is delivered.
    totalDiffers[4] = 3;
    QTest::newRow("total differs") << totalDiffers << false << QStringList();
    QByteArray badMagic = armingFile(false);
    badMagic[0] = 0x1d;
    QTest::newRow("bad magic") << badMagic << false << QStringList();
    // Three of the six header bytes.
    QTest::newRow("short header") << QByteArray("\x1b\x67\x02", 3) << false << QStringList();
    QByteArray unknownType = armingFile(false);
    // Index 6 is the type byte of the first record, directly after the header.
    unknownType[6] = 0x05;
    QTest::newRow("unknown type") << unknownType << false << QStringList();
    // The byte cut off is the one-byte value of ARMING_REQUIRE, so the first record is still
    // delivered.
    QTest::newRow("value cut off") << armingFile(false).left(armingFile(false).size() - 1) << false
                                   << QStringList { QStringLiteral("ARMING_CHECK") };
}

void tst_PackedParameterFileLoader::parse()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, ok);
    QFETCH(QStringList, names);
    QList<Decoded> decoded;
    int numParams = 0;
    const bool parsed = PackedParameterFileLoader::parseParamFile(
        _write(contents),
        [&decoded](const QString& name, FactMetaData::ValueType type, const QVariant& value) {
            decoded.append({ name, type, value });
        },
        numParams);
    QCOMPARE(parsed, ok);
    QStringList decodedNames;
    for (const Decoded& parameter : decoded) {
        decodedNames << parameter.name;
    }
    QCOMPARE(decodedNames, names);
    if (ok) {
        QCOMPARE(decoded[0].type, FactMetaData::valueTypeInt32);
        // In the row with defaults the default is 0, so a 1 here proves that the value was passed
        // on and not the default.
        QCOMPARE(decoded[0].value, QVariant(1));
        QCOMPARE(decoded[1].type, FactMetaData::valueTypeInt8);
        QCOMPARE(decoded[1].value, QVariant(1));
        QCOMPARE(numParams, 2);
    }
}

void tst_PackedParameterFileLoader::nameLengthMessage()
{
    QByteArray file("\x1b\x67\x01\x00\x01\x00", 6);
    file.append('\x03');
    // 5 in the high bits is a length of 5 + 1 = 6. With 12 shared characters the name would have
    // 18, more than the 16 a parameter name can have.
    file.append(char(12 | (5 << 4))); // common 12, name_len 6
    // Six characters of name and four bytes of INT32 value, so the record is complete and the name
    // length is its fault.
    file.append("ABCDEF\x01\x00\x00\x00", 10);
    QTest::ignoreMessage(
        QtCriticalMsg, QRegularExpression(QStringLiteral("common_len \\+ name_len > 16.*name_len 6 common_len 12")));
    int numParams = 0;
    QVERIFY(!PackedParameterFileLoader::parseParamFile(
        _write(file), [](auto&&...) {}, numParams));
}

void tst_PackedParameterFileLoader::valueTypes()
{
    using PackedParameterFileWriter::Parameter;
    // Packed by the writer and read back by the parser. The order matters, because each name is
    // stored relative to the one before: SERIAL0_PROTOCOL shares 8 characters, SERIAL1_BAUD shares
    // 6 and ZZ none. The second and the last name have the full 16 characters.
    const QList<Parameter> parameters {
        { QStringLiteral("SERIAL0_BAUD"), 2, -300 },
        { QStringLiteral("SERIAL0_PROTOCOL"), 1, -2 },
        { QStringLiteral("SERIAL1_BAUD"), 3, 921600 },
        { QStringLiteral("ZZ"), 4, 0.3 },
        { QStringLiteral("A_VERY_LONG_NAME"), 4, -1.5 },
    };
    QList<Decoded> decoded;
    int numParams = 0;
    QVERIFY(PackedParameterFileLoader::parseParamFile(
        _write(PackedParameterFileWriter::pack(parameters, true, -1, 1)),
        [&decoded](const QString& name, FactMetaData::ValueType type, const QVariant& value) {
            decoded.append({ name, type, value });
        },
        numParams));
    QCOMPARE(decoded.count(), 5);
    QCOMPARE(decoded[0].name, QStringLiteral("SERIAL0_BAUD"));
    QCOMPARE(decoded[0].type, FactMetaData::valueTypeInt16);
    QCOMPARE(decoded[0].value.toInt(), -300);
    QCOMPARE(decoded[1].name, QStringLiteral("SERIAL0_PROTOCOL"));
    QCOMPARE(decoded[1].value.toInt(), -2);
    QCOMPARE(decoded[2].name, QStringLiteral("SERIAL1_BAUD"));
    QCOMPARE(decoded[2].value.toInt(), 921600);
    QCOMPARE(decoded[3].name, QStringLiteral("ZZ")); // nothing of the longer name before shows through
    QCOMPARE(decoded[3].type, FactMetaData::valueTypeFloat);
    // The file holds a 32-bit float, so the value is compared with 0.3f; the double 0.3 would
    // differ.
    QCOMPARE(decoded[3].value.toFloat(), 0.3f);
    QCOMPARE(decoded[4].name, QStringLiteral("A_VERY_LONG_NAME"));
}

void tst_PackedParameterFileLoader::downloadsAndApplies()
{
    TestVehicle testVehicle;
    // Defaults and padding together, so the download also covers the longer form of the file.
    testVehicle.ftp().setFile(QStringLiteral("@PARAM/param.pck"), armingFile(true, 2, 4));
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    RecordingTarget target;
    PackedParameterFileLoader loader(*vehicle->ftpManager(), target, true);
    QVERIFY(loader.start());
    QVERIFY(loader.running());
    // The initial-request timer's retry while the file comes leaves the running transfer alone.
    QVERIFY(loader.start());
    // Reported after the parameters were handed over, so the checks below can rely on the complete
    // list.
    QTRY_COMPARE(target.loaded, 2);
    QCOMPARE(target.parameters.count(), 2);
    QCOMPARE(target.parameters[1].name, QStringLiteral("ARMING_REQUIRE"));
    QVERIFY(loader.tryFtp());
    QVERIFY(!loader.running());
    // The progress has to return to 0 after the transfer, while the next line shows that it
    // reached 1 on the way.
    QCOMPARE(target.progressValues.last(), 0.0);
    QVERIFY(target.progressValues.contains(1.0));
    QVERIFY(target.timerStops >= 1); // when the transfer moved
    QCOMPARE(target.waitTimerStops, 1); // at the start
    // The timer is started again only for a fall-back, and a successful load needs none.
    QCOMPARE(target.timerStarts, 0);
    QCOMPARE(testVehicle.ftp().requests().first().data, QByteArrayLiteral("@PARAM/param.pck"));
    QCOMPARE(testVehicle.receivedCount(21), 0); // no PARAM_REQUEST_LIST of its own
}

// The local file's name is drawn at random; a file that already has the drawn name (another
// vehicle's download, a file of the user's) is never written over or removed.
void tst_PackedParameterFileLoader::takenLocalNameLeftAlone()
{
    TestVehicle testVehicle;
    testVehicle.ftp().setFile(QStringLiteral("@PARAM/param.pck"), armingFile(false));
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    constexpr quint32 seed = 87;
    // With a fixed seed the names come in a repeatable order, so the test can learn in advance
    // which one the loader will draw.
    KVXTemporaryFile::setNameSeed(seed);
    // A guard, because a failing QVERIFY returns from the function early and the seed would
    // otherwise carry over into later tests.
    const auto systemNames = qScopeGuard([] { KVXTemporaryFile::setNameSeed(0); });
    const QString taken = QDir(KVXTemporaryFile::temporaryDirectory())
                              .absoluteFilePath(KVXTemporaryFile::uniqueName(QStringLiteral("param_XXXXXX.pck")));
    {
        QFile file(taken);
        // NewOnly makes the open fail if the name already exists, so the test itself cannot
        // overwrite a file it did not create.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        file.write("someone else's");
    }
    // Set up after the file was created, so it removes a file of this test and nothing else.
    const auto removeTaken = qScopeGuard([taken] { QFile::remove(taken); });
    KVXTemporaryFile::setNameSeed(seed); // the loader draws the same name first

    RecordingTarget target;
    PackedParameterFileLoader loader(*vehicle->ftpManager(), target, true);
    QSignalSpy complete(vehicle->ftpManager(), &FTPManager::downloadComplete);
    QVERIFY(loader.start());
    QVERIFY(complete.wait(3000));
    QCOMPARE(complete.first().at(1).toString(), QString());
    // The loader met the taken name and moved on to another one instead of failing.
    QVERIFY(complete.first().at(0).toString() != taken);
    QCOMPARE(target.loaded, 2);
    QFile file(taken);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArrayLiteral("someone else's"));
}

void tst_PackedParameterFileLoader::fallBack_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file
    QTest::addColumn<bool>("ignoreBurst"); // the transfer times out after the open
    QTest::addColumn<int>("retries");
    QTest::addColumn<bool>("tryFtpAfter");
    QTest::addColumn<int>("immediateTimeouts");
    QTest::addColumn<int>("timerStarts");
    // Compared only when FTP is given up; while it stays on, fallBack() expects the retries to be
    // unchanged.
    QTest::addColumn<int>("retriesAfter");

    QByteArray countMismatch = armingFile(false);
    countMismatch[2] = 3;
    countMismatch[4] = 3;
    // The vehicle has no such file, so another FTP attempt is pointless. On the first attempt the
    // loader asks for the list directly instead of waiting for the timer.
    QTest::newRow("file not found, first attempt: list at once") << QByteArray() << false << 0 << false << 1 << 0 << 0;
    // On a later attempt the timer is started instead, and the retries go from 2 back to 0 so that
    // the list request gets its full number of tries.
    QTest::newRow("file not found, later attempt") << QByteArray() << false << 2 << false << 0 << 1 << 0;
    // The transfer succeeds but the header promises three records and the file has two. The parser
    // refuses it, and FTP is not tried again.
    QTest::newRow("count mismatch: list after the timer") << countMismatch << false << 0 << false << 0 << 1 << 0;
    // A failed transfer may be due to the link, so the first one leaves FTP on and just starts the
    // timer for another try.
    QTest::newRow("transfer failure, first attempt: FTP again")
        << armingFile(false) << true << 0 << true << 0 << 1 << 0;
    // With one retry already used, the same failure switches to the list and sets the retries back
    // to 0.
    QTest::newRow("transfer failure, second attempt: list") << armingFile(false) << true << 1 << false << 0 << 1 << 0;
}

void tst_PackedParameterFileLoader::fallBack()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, ignoreBurst);
    QFETCH(int, retries);
    QFETCH(bool, tryFtpAfter);
    QFETCH(int, immediateTimeouts);
    QFETCH(int, timerStarts);
    QFETCH(int, retriesAfter);

    TestVehicle testVehicle;
    // Without a file on the server the open request gets a NAK, which is how the "file not found"
    // rows come about.
    if (!contents.isEmpty()) {
        testVehicle.ftp().setFile(QStringLiteral("@PARAM/param.pck"), contents);
    }
    if (ignoreBurst) {
        testVehicle.ftp().ignore(FTPManager::OpBurstReadFile);
    }
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    // The rows with an ignored burst have to run through every repeat before the loader stops, and
    // that has to fit into the time QTRY_VERIFY allows.
    vehicle->ftpManager()->setAckTimeoutMsecs(MetadataTest::fastAckTimeoutMsecs);
    RecordingTarget target;
    target.retries = retries;
    PackedParameterFileLoader loader(*vehicle->ftpManager(), target, true);
    QVERIFY(loader.start());
    QTRY_VERIFY(!loader.running());
    QCOMPARE(loader.tryFtp(), tryFtpAfter);
    QCOMPARE(target.immediateTimeouts, immediateTimeouts);
    QCOMPARE(target.timerStarts, timerStarts);
    QCOMPARE(target.retries, tryFtpAfter ? retries : retriesAfter);
    // No row may report a finished load, including the count mismatch, where the file itself
    // arrived.
    QCOMPARE(target.loaded, -1);
    QVERIFY(vehicle->ftpManager()->isIdle());
}

void tst_PackedParameterFileLoader::busyClientRefused()
{
    TestVehicle testVehicle;
    testVehicle.ftp().setFile(QStringLiteral("/x"), QByteArray(10, 'x'));
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    // Occupies the client with a transfer that does not belong to the loader. The event loop has
    // not run yet when start() is called, so the client is still busy then.
    QVERIFY(vehicle->ftpManager()->download(0, QStringLiteral("/x"), _dir->path(), QString(), false));
    RecordingTarget target;
    PackedParameterFileLoader loader(*vehicle->ftpManager(), target, true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("FTPManager::download returned failure")));
    QVERIFY(!loader.start());
    QVERIFY(!loader.running());
    // Can be created this late because the reply is handled in the event loop, which first runs in
    // wait().
    QSignalSpy complete(vehicle->ftpManager(), &FTPManager::downloadComplete);
    QVERIFY(complete.wait(3000));
    QCOMPARE(target.loaded, -1); // the other transfer's end is not taken for the parameter file
    QCOMPARE(target.timerStarts, 0);
    // The initial-request timer that refreshallParameters started is left running for the retry.
    QCOMPARE(target.timerStops, 0);
    // The wait timer is stopped at the start of the attempt, before it is known whether the client
    // accepts the download.
    QCOMPARE(target.waitTimerStops, 1);
}

void tst_PackedParameterFileLoader::paramValueDropRule()
{
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle);
    QVERIFY(vehicle);
    RecordingTarget target;
    PackedParameterFileLoader loader(*vehicle->ftpManager(), target, true);
    // The rule is asked without start(), so it holds before any transfer has begun. A value is
    // dropped only for this combination; changing either argument, as in the next two lines, lets
    // it through.
    QVERIFY(loader.dropParamValue(1, false));
    QVERIFY(!loader.dropParamValue(1, true));
    QVERIFY(!loader.dropParamValue(2, false));
    // Same target and client, but the last constructor argument is false, and the combination
    // dropped above is now kept.
    PackedParameterFileLoader px4(*vehicle->ftpManager(), target, false);
    QVERIFY(!px4.dropParamValue(1, false));
}

QTEST_GUILESS_MAIN(tst_PackedParameterFileLoader)
#include "tst_PackedParameterFileLoader.moc"
