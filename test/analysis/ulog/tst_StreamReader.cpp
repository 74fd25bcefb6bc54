// The stream reader: file refusals, chunking, section dispatch, corruption and resynchronisation,
// and hostile input.

#include "../ULogRecordingHandler.h"
#include "../ULogTestWriter.h"
#include "DataContainer.h"
#include "SampleView.h"
#include "StreamReader.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

using namespace ulog_cpp;

namespace {

// Runs the bytes through a fresh reader and returns what the recording handler noted, one string
// per call, so that tests can compare whole lists of calls. A chunkSize of 0 or less hands
// everything over in one consume(); any other value cuts the input into pieces of that size.
QStringList readCalls(const QByteArray& bytes, int chunkSize = 0)
{
    auto handler = std::make_shared<ULogRecordingHandler>();
    StreamReader reader(handler);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (chunkSize <= 0) {
        reader.consume(data, bytes.size());
    } else {
        // The last piece is shorter when the size does not divide evenly: 250 bytes in chunks of
        // 100 go in as 100, 100 and 50. Empty input skips the loop, so its expected error has to
        // come without a consume() call.
        for (int position = 0; position < bytes.size(); position += chunkSize) {
            reader.consume(data + position, std::min(chunkSize, int(bytes.size()) - position));
        }
    }
    // The end of input has to be announced before the calls are read: a reader fed in pieces
    // cannot tell a short file from one whose next chunk is still to come.
    reader.finish();
    return handler->calls;
}

QByteArray readSample(const char* name)
{
    QFile file(QStringLiteral(KVX_TESTDATA_DIR "/ulog/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // qFatal() ends the whole test program, so a missing sample stops the run instead of
        // leaving a row to work on empty bytes.
        qFatal("cannot open %s", name);
    }
    return file.readAll();
}

// A small well-formed log: definitions, a subscription, data, strings, dropout and sync.
ULogTestWriter smallLog()
{
    // Definitions come before addLogged() because the first 'A' ends the header section. Each data
    // payload is 8 bytes of timestamp and 4 of float, the 12 bytes that "pos" declares. Other
    // tests append to this log and count on exactly two data messages for id 7.
    ULogTestWriter log;
    log.fileHeader(123456).flagBits(1);
    log.format("pos:uint64_t timestamp;float x;");
    log.info("char[3] sys", "PX4").parameter("int32_t P1", ULogTestWriter::le<int32_t>(5));
    log.multiInfo("char[2] m", "ab", false).defaultParameter("float D1", ULogTestWriter::le<float>(1.5f), 1);
    log.addLogged(7, "pos");
    log.data(7, ULogTestWriter::le<uint64_t>(10) + ULogTestWriter::le<float>(1.0f));
    log.logged('6', 11, "hello").tagged('4', 3, 12, "tagged").dropout(50).sync();
    log.parameter("int32_t P1", ULogTestWriter::le<int32_t>(6));
    log.data(7, ULogTestWriter::le<uint64_t>(20) + ULogTestWriter::le<float>(2.0f));
    return log;
}

// A payload in the layout of smallLog()'s "pos" format. The timestamp goes into both fields, so
// the samples of a test differ in their bytes and each can be found by its hex text.
QByteArray sampleFor(uint64_t timestamp)
{
    return ULogTestWriter::le<uint64_t>(timestamp) + ULogTestWriter::le<float>(float(timestamp));
}

} // namespace

class tst_StreamReader : public QObject
{
    Q_OBJECT

private slots:
    void chunkingGivesTheSameCalls_data();
    void chunkingGivesTheSameCalls();
    void fileRefusals_data();
    void fileRefusals();
    void sectionsDispatch();
    void corruptionIsReportedOnce();
    void resyncCandidateSizeLimit_data();
    void resyncCandidateSizeLimit();
    void corruptionNearTheEndLosesNoMessage();
    void hostileInputNeverCrashes_data();
    void hostileInputNeverCrashes();
};

void tst_StreamReader::chunkingGivesTheSameCalls_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("chunkSize");

    ULogTestWriter corrupt = smallLog();
    // Junk after a complete log: five zero bytes, then two 0xff bytes, which a little-endian size
    // field would read as 65535. A valid message follows, so that there is something to
    // resynchronise on.
    corrupt.raw(QByteArray(5, '\0')).raw(QByteArray("\xff\xff", 2)).data(7, sampleFor(30));
    struct Source {
        const char* name;
        QByteArray bytes;
    };
    const Source sources[] = {
        { "small fixture", smallLog().bytes },
        { "corrupt fixture", corrupt.bytes },
        { "sample_log_small", readSample("sample_log_small.ulg") },
        { "sample_logging_tagged_and_default_params", readSample("sample_logging_tagged_and_default_params.ulg") },
        { "sample_appended_multiple", readSample("sample_appended_multiple.ulg") },
    };
    for (const Source& source : sources) {
        // One byte splits every message header, 7 bytes drifts across message boundaries, and 100
        // can hold several messages at once. With five sources this makes 15 rows.
        for (int chunk : { 1, 7, 100 }) {
            QTest::addRow("%s in %d-byte chunks", source.name, chunk) << source.bytes << chunk;
        }
    }
}

void tst_StreamReader::chunkingGivesTheSameCalls()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, chunkSize);
    const QStringList whole = readCalls(bytes);
    // Without this check, two runs that both delivered next to nothing would compare equal and
    // pass.
    QVERIFY(whole.size() > 5);
    QCOMPARE(readCalls(bytes, chunkSize), whole);
}

void tst_StreamReader::fileRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("calls");

    const QByteArray header = ULogTestWriter().fileHeader(5).bytes;
    // The tail is 32 + 7 + 6 = 45 bytes long, 17 of them from the spare field. The "header and 30
    // bytes" row shows that 30 bytes after the file header are too few, so a tail without that
    // field, 28 bytes, would not do for the "no flag bits" row.
    const QByteArray tail
        = ULogTestWriter().format("a:uint8_t x;uint8_t[2] spare;").addLogged(1, "a").data(1, "\x01").bytes;
    QTest::newRow("empty") << QByteArray() << QStringList { "error fatal Not enough data to read file magic" };
    QTest::newRow("15 bytes") << header.left(15) << QStringList { "error fatal Not enough data to read file magic" };
    QTest::newRow("wrong magic") << QByteArray("ULog\x01\x12\x36").append(QByteArray(40, 'x'))
                                 << QStringList { "error fatal Invalid file format (incorrect header bytes)" };
    QTest::newRow("header and 30 bytes") << header + QByteArray(30, 'x')
                                         << QStringList { "error fatal Not enough data to read file flags" };
    // The second argument of flagBits() sets the incompatible flags. A 2 is refused outright,
    // while the 1 in the appended offset row gives a recoverable error and the log is read on.
    QTest::newRow("unknown incompatible flag") << ULogTestWriter().fileHeader(5).flagBits(0, 2).bytes
            + tail << QStringList { "error fatal Unknown incompatible flag set: cannot parse the log" };
    QTest::newRow("flag bits shorter than 40") << ULogTestWriter().fileHeader(5).flagBits(0, 0, 0, 20).bytes + tail
            + tail << QStringList { "error fatal Invalid flag bits message (too short)" };

    // Here 280042 is the flag message's own header in hex: size 0x0028, which is 40, then type
    // 'B'. The 40 payload bytes follow in the row below: 8 zero bytes, 8 of incompatible flags
    // beginning with 01, then the first offset, where 63 is 99.
    const QString flags = QStringLiteral("fileHeader 5 flags=1 280042");
    QTest::newRow("appended offset is recoverable")
        << ULogTestWriter().fileHeader(5).flagBits(0, 1, 99).bytes + tail
        << QStringList { "error recoverable File contains appended offsets - this is not supported",
               flags + "00000000000000000100000000000000630000000000000000000000000000000000000000000000", "format a 2",
               "headerComplete", "add 1 0 a", "data 1 01" };
    // With no flag message the handler still gets its fileHeader call, with a flag part of size 0
    // and 40 zero bytes. The message found in its place, the format, must not be lost.
    QTest::newRow("no flag bits") << header + tail
                                  << QStringList { "fileHeader 5 flags=0 000042" + QString(80, '0'), "format a 2",
                                         "headerComplete", "add 1 0 a", "data 1 01" };
}

void tst_StreamReader::fileRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, calls);
    // The list is compared in full, so a fatal row also proves that no call followed the error.
    QCOMPARE(readCalls(bytes), calls);
    // Fed a byte at a time the reader waits for the bytes it needs and decides the same way.
    QCOMPARE(readCalls(bytes, 1), calls);
}

void tst_StreamReader::sectionsDispatch()
{
    // A 'D' before any 'A' is skipped silently; an 'F' after the first 'A' is skipped too; the
    // first 'A' ends the header section and is then handled as a subscription.
    ULogTestWriter log;
    // The payload bytes differ, 05 before the subscription and 06 after it, so the expected list
    // shows which data message got through.
    log.fileHeader(1).format("a:uint8_t x;").data(1, "\x05").addLogged(1, "a").format("b:uint8_t y;");
    log.data(1, "\x06").raw(ULogTestWriter().message('R', "xyz").bytes).info("char[1] k", "v");
    QCOMPARE(readCalls(log.bytes),
        (QStringList { "fileHeader 1 flags=0 000042" + QString(80, '0'), "format a 1", "headerComplete", "add 1 0 a",
            "data 1 06", "info char k multi=0 continued=0 76" }));
}

void tst_StreamReader::corruptionIsReportedOnce()
{
    ULogTestWriter log = smallLog();
    log.raw(QByteArray(3, '\0')).data(7, sampleFor(30));
    // This junk has a consistent length: size 2, type 0, payload "xy". The explicit 5 is needed
    // because the literal holds zero bytes, at which a plain conversion would stop. Valid data
    // lies between the two corruptions, yet one error is expected in all.
    log.raw(QByteArray("\x02\x00\x00xy", 5)).data(7, sampleFor(40));
    const QStringList calls = readCalls(log.bytes);
    QCOMPARE(calls.filter("error").size(), 1);
    QCOMPARE(calls.filter("error").first(), QStringLiteral("error recoverable Message corruption detected"));
    QVERIFY(calls.contains("data 7 " + QString::fromLatin1(sampleFor(30).toHex())));
    QCOMPARE(calls.last(), "data 7 " + QString::fromLatin1(sampleFor(40).toHex()));
}

void tst_StreamReader::resyncCandidateSizeLimit_data()
{
    QTest::addColumn<int>("declaredSize");
    QTest::addColumn<bool>("swallowsTheData");
    // The rows sit on either side of the limit, and both sizes fit the 16-bit size field.
    QTest::newRow("9999 is a candidate") << 9999 << true;
    QTest::newRow("10000 is not") << 10000 << false;
}

void tst_StreamReader::resyncCandidateSizeLimit()
{
    // After a corrupt message, a header declaring a big 'D' is taken as the next message only below
    // 10000 bytes; taken, it swallows the real message after it.
    QFETCH(int, declaredSize);
    ULogTestWriter log = smallLog();
    log.raw(QByteArray(3, '\0'));
    log.raw(ULogTestWriter::le<uint16_t>(uint16_t(declaredSize)) + "D");
    // The real message is 17 bytes long, so 10017 bytes follow the made-up header. That completes
    // a payload of 9999 and one of 10000 alike: the rows differ by the size limit and not by
    // missing data.
    log.data(7, sampleFor(30)).raw(QByteArray(10000, '\x01'));
    const QStringList calls = readCalls(log.bytes);
    QTEST(!calls.contains("data 7 " + QString::fromLatin1(sampleFor(30).toHex())), "swallowsTheData");
}

void tst_StreamReader::corruptionNearTheEndLosesNoMessage()
{
    // The corruption lies within the last few bytes pushed: every complete message after it is
    // still delivered, without a later call.
    ULogTestWriter log = smallLog();
    log.raw(QByteArray(3, '\0'));
    // Each message takes 3 bytes of header, 2 of id and 12 of payload, so only 85 bytes follow the
    // corruption.
    for (uint64_t t = 100; t < 105; ++t) {
        log.data(7, sampleFor(t));
    }
    const QStringList calls = readCalls(log.bytes);
    // Two samples come from smallLog() itself and five from the loop.
    QCOMPARE(calls.filter("data 7").size(), 2 + 5);
    QCOMPARE(calls.last(), "data 7 " + QString::fromLatin1(sampleFor(104).toHex()));
}

void tst_StreamReader::hostileInputNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::newRow("sample_log_small") << readSample("sample_log_small.ulg");
    QTest::newRow("sample_appended_multiple") << readSample("sample_appended_multiple.ulg");
    QTest::newRow("small fixture") << smallLog().bytes;
}

void tst_StreamReader::hostileInputNeverCrashes()
{
    // Truncations, bit flips and random bytes, from a fixed seed; every sample of every topic is
    // then read field by field, as a user of the container would.
    QFETCH(QByteArray, source);
    // One generator serves all rounds of a row, so an extra draw in one round changes the input of
    // every later one.
    QRandomGenerator random(20240517);
    for (int round = 0; round < 40; ++round) {
        QByteArray bytes = source;
        switch (round % 4) {
        case 0:
            // The new length is between 0 and one less than the old, so at least one byte goes and
            // the result may be empty.
            bytes.truncate(random.bounded(bytes.size()));
            break;
        case 1:
            for (int flip = 0; flip < 20; ++flip) {
                bytes[random.bounded(bytes.size())] ^= char(1 << random.bounded(8));
            }
            break;
        case 2:
            for (int flip = 0; flip < 200; ++flip) {
                // These 200 overwrites stay within the first 4096 bytes, or within the whole input
                // if it is shorter, so they fall densely on the start of the log.
                bytes[random.bounded(qMin(int(bytes.size()), 4096))] = char(random.bounded(256));
            }
            break;
        default:
            // The 16 bytes of the file header are kept, so the reader gets past the magic check
            // and meets the random bytes as messages.
            for (int i = 16; i < bytes.size(); ++i) {
                bytes[i] = char(random.bounded(256));
            }
            break;
        }
        auto container = std::make_shared<DataContainer>(StorageMode::AllData);
        StreamReader reader(container);
        reader.consume(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
        reader.finish();
        int reads = 0;
        for (const auto& [key, subscription] : container->subscriptionsByName()) {
            for (const auto& sample : subscription->samples()) {
                for (const auto& field : subscription->format()->fields()) {
                    // The try block covers a single field, so a refused read does not keep the
                    // fields after it from being tried. An exception that is not an ExceptionBase
                    // is not accepted here.
                    try {
                        reads += SampleView(sample, *subscription->format())[field->name()].get<double>() != 0;
                    } catch (const ExceptionBase&) {
                    }
                }
            }
        }
        // The count is not compared with anything: it gives the values read a use, and the test
        // passes by getting through every round.
        Q_UNUSED(reads);
    }
}

QTEST_GUILESS_MAIN(tst_StreamReader)
#include "tst_StreamReader.moc"
