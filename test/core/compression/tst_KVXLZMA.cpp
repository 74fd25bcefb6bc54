// Decoding of real .xz files written by liblzma in the test.

#include "KVXLZMA.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <lzma.h>

// Checks KVXLZMA::decompressFile() on .xz files that liblzma encodes in memory during the test.
// Each test writes its input to a temporary directory, decompresses it there, and compares the
// output file or the expected warning. To reach the rarer paths, some tests patch single bytes of
// a valid file. Where those bytes lie under a header checksum, it is recomputed, so that decoding
// gets past it to the case under test.
class tst_KVXLZMA : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void roundTrip_data();
    void roundTrip();
    void unsupportedCheckStillDecodes();
    void failures_data();
    void failures();
    void missingInput();
    void missingOutputDirectory();
    void outputSizeLimit();
    void dictionaryBeyondMemoryLimit();

private:
    QString _path(const QString& name) const { return _dir->filePath(name); }
    static QByteArray _xz(const QByteArray& data, lzma_check check = LZMA_CHECK_CRC64);
    static QByteArray _readFile(const QString& path);
    static void _writeFile(const QString& path, const QByteArray& data);

    std::unique_ptr<QTemporaryDir> _dir;
};

QByteArray tst_KVXLZMA::_xz(const QByteArray& data, lzma_check check)
{
    QByteArray out(int(lzma_stream_buffer_bound(data.size())), '\0');
    size_t outPos = 0;
    // Encodes everything in one call at preset 0, into a buffer sized for the worst case; outPos
    // then gives the real length.
    const lzma_ret ret = lzma_easy_buffer_encode(0, check, nullptr, reinterpret_cast<const uint8_t*>(data.constData()),
        data.size(), reinterpret_cast<uint8_t*>(out.data()), &outPos, out.size());
    if (ret != LZMA_OK) {
        // Aborts because the QtTest check macros return without a value, which a function
        // returning QByteArray cannot do.
        qFatal("xz encoding failed: %d", ret);
    }
    out.truncate(int(outPos));
    return out;
}

QByteArray tst_KVXLZMA::_readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A marker instead of an empty array, so that a file that was not written cannot pass for
        // the correct output of the "empty" row.
        return QByteArray("<missing>");
    }
    return file.readAll();
}

void tst_KVXLZMA::_writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A failing check leaves only this helper: the test is marked as failed, but its caller
    // carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
}

void tst_KVXLZMA::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_KVXLZMA::init()
{
    // Runs before every data row as well, so no row sees the files of another; the assignment
    // deletes the previous directory.
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void tst_KVXLZMA::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("check");

    QByteArray random(300 * 1024, '\0');
    // A fixed seed gives the same bytes on each run. Random data hardly compresses, so the input
    // file stays about as large as the output.
    QRandomGenerator generator(42);
    for (char& c : random) {
        c = char(generator.bounded(256));
    }
    QByteArray json;
    // The opposite case: about 770 kB of near-identical lines, where a little input yields a lot
    // of output.
    for (int i = 0; i < 20000; ++i) {
        json += "{\"name\": \"PARAM_" + QByteArray::number(i) + "\", \"default\": 0},\n";
    }

    QTest::newRow("empty") << QByteArray() << int(LZMA_CHECK_CRC64);
    QTest::newRow("short text") << QByteArray("hello, vehicle") << int(LZMA_CHECK_CRC32);
    QTest::newRow("random, many buffers, no check") << random << int(LZMA_CHECK_NONE);
    QTest::newRow("repetitive JSON, sha256") << json << int(LZMA_CHECK_SHA256);
}

void tst_KVXLZMA::roundTrip()
{
    QFETCH(QByteArray, data);
    QFETCH(int, check);
    _writeFile(_path("in.xz"), _xz(data, lzma_check(check)));
    QVERIFY(KVXLZMA::decompressFile(_path("in.xz"), _path("out.json")));
    QCOMPARE(_readFile(_path("out.json")), data);
}

void tst_KVXLZMA::unsupportedCheckStillDecodes()
{
    // Check id 2 is reserved: liblzma knows its 4-byte size but cannot verify it.
    const QByteArray data("camera definition");
    QByteArray xz = _xz(data, LZMA_CHECK_CRC32);
    // Sets the check id in one copy of the stream flags and renews the CRC32 that covers it,
    // without which the file would count as corrupt. Header and footer each hold a copy, and the
    // two must agree.
    auto patchFlags = [&xz](int flagsOffset, int crcOffset, int crcLength) {
        xz[flagsOffset] = char(0x02);
        const uint32_t crc = lzma_crc32(reinterpret_cast<const uint8_t*>(xz.constData()) + crcOffset, crcLength, 0);
        for (int i = 0; i < 4; ++i) {
            // A crcOffset of 6 marks the header, whose CRC is at 8; the footer's is at its start,
            // 12 bytes before the end. It is stored low byte first.
            xz[(crcOffset == 6 ? 8 : xz.size() - 12) + i] = char((crc >> (8 * i)) & 0xFF);
        }
    };
    patchFlags(7, 6, 2); // stream header: flags at 6..7, CRC32 at 8..11
    patchFlags(xz.size() - 3, xz.size() - 8, 6); // footer: CRC32, backward size, flags, "YZ"
    _writeFile(_path("in.xz"), xz);

    QTest::ignoreMessage(QtWarningMsg, "Unsupported check; not verifying file integrity");
    QVERIFY(KVXLZMA::decompressFile(_path("in.xz"), _path("out")));
    QCOMPARE(_readFile(_path("out")), data);
}

void tst_KVXLZMA::failures_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("warning");

    const QByteArray data(50000, 'x');
    const QByteArray xz = _xz(data + QByteArray("tail"));
    QByteArray flipped = xz;
    // XOR with a non-zero value is certain to change the byte.
    flipped[xz.size() / 2] = char(flipped[xz.size() / 2] ^ 0x55);

    QTest::newRow("plain text") << QByteArray("{\"version\": 1}") << QStringLiteral("Not a .xz file");
    QTest::newRow("gzip magic") << QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10) + QByteArray(30, 'z')
                                << QStringLiteral("Not a .xz file");
    // Removes the 12-byte footer and the 8 bytes before it.
    QTest::newRow("truncated") << xz.left(xz.size() - 20) << QStringLiteral("File is corrupt");
    // The stream header is 12 bytes long, so this input is valid as far as it goes and then simply
    // ends.
    QTest::newRow("header only") << xz.left(12) << QStringLiteral("File is corrupt");
    QTest::newRow("flipped byte") << flipped << QStringLiteral("File is corrupt");
    // With no bytes to compare with the magic, the expected warning is the one for corrupt files,
    // not "Not a .xz file".
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("File is corrupt");
}

void tst_KVXLZMA::failures()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, warning);
    _writeFile(_path("in.xz"), input);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(!KVXLZMA::decompressFile(_path("in.xz"), _path("out")));
}

void tst_KVXLZMA::missingInput()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^open input file failed")));
    QVERIFY(!KVXLZMA::decompressFile(_path("none.xz"), _path("out")));
    // A missing input must not leave an empty output file behind.
    QVERIFY(!QFile::exists(_path("out")));
}

void tst_KVXLZMA::missingOutputDirectory()
{
    _writeFile(_path("in.xz"), _xz("data"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^open output file failed")));
    QVERIFY(!KVXLZMA::decompressFile(_path("in.xz"), _path("missing/out")));
}

void tst_KVXLZMA::outputSizeLimit()
{
    // 4 MiB of zeros compress to a few hundred bytes.
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    const QByteArray xz = _xz(zeros);
    QVERIFY(xz.size() < 4096);
    _writeFile(_path("bomb.xz"), xz);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("exceeds the size limit")));
    QVERIFY(!KVXLZMA::decompressFile(_path("bomb.xz"), _path("out"), 64 * 1024));
    // Part of the output may remain, but no more than the limit. A file that does not exist has
    // size 0 and passes as well.
    QVERIFY(QFileInfo(_path("out")).size() <= 64 * 1024);

    // Exactly at the limit is still fine.
    QVERIFY(KVXLZMA::decompressFile(_path("bomb.xz"), _path("out"), zeros.size()));
    QCOMPARE(QFileInfo(_path("out")).size(), qint64(zeros.size()));
}

void tst_KVXLZMA::dictionaryBeyondMemoryLimit()
{
    // The block header of a single-block file from lzma_easy_buffer_encode: size byte, flags,
    // optional sizes, then the LZMA2 filter (id 0x21, one property byte: the dictionary size).
    QByteArray xz = _xz(QByteArray(1000, 'a'));
    const int blockStart = 12;
    // The size byte holds a quarter of the header's length, less one: a value of 2 means (2 + 1) *
    // 4 = 12 bytes.
    const int headerSize = (uint8_t(xz[blockStart]) + 1) * 4;
    const uint8_t flags = uint8_t(xz[blockStart + 1]);
    int pos = blockStart + 2;
    auto skipVarint = [&]() {
        // The high bit says that another byte follows; the increment also steps over the last
        // byte, so pos ends just behind the number.
        while (uint8_t(xz[pos++]) & 0x80) { }
    };
    // Bit 0x40 announces a compressed size and 0x80 an uncompressed one, stored in that order.
    if (flags & 0x40) {
        skipVarint();
    }
    if (flags & 0x80) {
        skipVarint();
    }
    // Confirms that the walk ended at the LZMA2 filter before the byte behind it is overwritten.
    QCOMPARE(uint8_t(xz[pos]), uint8_t(0x21));
    QCOMPARE(uint8_t(xz[pos + 1]), uint8_t(0x01));
    xz[pos + 2] = char(40); // a 4 GiB dictionary
    const int crcPos = blockStart + headerSize - 4;
    // The CRC covers the header except for its own last 4 bytes. Left stale, it would get the file
    // rejected as corrupt before the dictionary size mattered.
    const uint32_t crc = lzma_crc32(reinterpret_cast<const uint8_t*>(xz.constData()) + blockStart, headerSize - 4, 0);
    for (int i = 0; i < 4; ++i) {
        xz[crcPos + i] = char((crc >> (8 * i)) & 0xFF);
    }
    _writeFile(_path("in.xz"), xz);

    // The data is only 1000 bytes long, so it is the declared dictionary that goes over the limit.
    QTest::ignoreMessage(QtWarningMsg, "Memory usage limit reached");
    QVERIFY(!KVXLZMA::decompressFile(_path("in.xz"), _path("out")));
}

QTEST_GUILESS_MAIN(tst_KVXLZMA)
#include "tst_KVXLZMA.moc"
