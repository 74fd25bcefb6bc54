// Inflating real gzip files written by zlib in the test.

#include "KVXZlib.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <zlib.h>

// Tests put bytes into in.gz inside a temporary directory, run KVXZlib::inflateFile on it and
// check the returned bool together with the output file or the logged warning. init builds a fresh
// directory before every test function and data row, so an output left by one row cannot satisfy
// the next. It also turns unexpected warnings into failures, so a case that should fail has to
// announce its warning before calling inflateFile.
class tst_KVXZlib : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void roundTrip_data();
    void roundTrip();
    void bytesAfterFirstMemberIgnored();
    void failures_data();
    void failures();
    void missingInput();
    void missingOutputDirectory();
    void outputSizeLimit();

private:
    QString _path(const QString& name) const { return _dir->filePath(name); }
    static QByteArray _deflate(const QByteArray& data, int windowBits);
    static QByteArray _readFile(const QString& path);
    static void _writeFile(const QString& path, const QByteArray& data);

    // Held by pointer so that init can replace it; dropping the old QTemporaryDir deletes its
    // directory and contents.
    std::unique_ptr<QTemporaryDir> _dir;
};

// windowBits 31 writes gzip, 15 the zlib wrapper.
QByteArray tst_KVXZlib::_deflate(const QByteArray& data, int windowBits)
{
    // Zeroed because zlib reads zalloc, zfree and opaque during init, and null selects its default
    // allocator.
    z_stream stream {};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        qFatal("deflateInit2 failed");
    }
    // deflateBound needs the initialised stream, and its upper bound lets the single Z_FINISH call
    // below complete.
    QByteArray out(int(deflateBound(&stream, data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        qFatal("deflate failed");
    }
    // The buffer has worst-case size. Without the cut, zero bytes would follow the gzip trailer
    // and the offsets counted from the end in failures_data would miss it.
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray tst_KVXZlib::_readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The marker keeps an absent file distinct from an empty one, which the "empty" round trip
        // expects.
        return QByteArray("<missing>");
    }
    return file.readAll();
}

void tst_KVXZlib::_writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
}

void tst_KVXZlib::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_KVXZlib::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    // Set here and not in initTestCase because Qt Test clears these patterns after each test
    // function.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void tst_KVXZlib::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");

    // Random bytes barely compress, so the gzip file stays near 200 KiB, about 40 input blocks of
    // 5120 bytes. The fixed seed repeats the same data on every run.
    QByteArray random(200 * 1024, '\0');
    QRandomGenerator generator(7);
    for (char& c : random) {
        c = char(generator.bounded(256));
    }

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short text") << QByteArray("{\"firmware\": []}");
    QTest::newRow("random, many input blocks") << random;
    // Each 5120-byte input block inflates to many full output buffers.
    QTest::newRow("zeros, many output buffers") << QByteArray(1024 * 1024, '\0');
}

void tst_KVXZlib::roundTrip()
{
    QFETCH(QByteArray, data);
    _writeFile(_path("in.gz"), _deflate(data, 31));
    QVERIFY(KVXZlib::inflateFile(_path("in.gz"), _path("out")));
    QCOMPARE(_readFile(_path("out")), data);
}

void tst_KVXZlib::bytesAfterFirstMemberIgnored()
{
    // Gzip allows several members in one file, but here the output must stop after the first, and
    // what follows is not an error.
    _writeFile(_path("in.gz"), _deflate("first", 31) + _deflate("second", 31) + "garbage");
    QVERIFY(KVXZlib::inflateFile(_path("in.gz"), _path("out")));
    QCOMPARE(_readFile(_path("out")), QByteArray("first"));
}

void tst_KVXZlib::failures_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("warning");

    QByteArray text;
    for (int i = 0; i < 3000; ++i) {
        text += "line " + QByteArray::number(i) + "\n";
    }
    const QByteArray gz = _deflate(text, 31);
    QByteArray badCrc = gz;
    // The gzip trailer is a 4-byte CRC followed by a 4-byte length, so size - 8 is the first CRC
    // byte. The compressed data stays intact and only the checksum comparison can fail.
    badCrc[gz.size() - 8] = char(badCrc[gz.size() - 8] ^ 0xFF);

    // The trailing number is the zlib status: 0 is Z_OK, meaning input ran out without a detected
    // error, and -3 is Z_DATA_ERROR.
    QTest::newRow("truncated") << gz.left(gz.size() / 2) << QStringLiteral("inflate did not reach stream end: 0");
    // Only the length field is cut off, yet the file still counts as incomplete.
    QTest::newRow("trailer missing") << gz.left(gz.size() - 4) << QStringLiteral("inflate did not reach stream end: 0");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("inflate did not reach stream end: 0");
    QTest::newRow("zlib wrapped") << _deflate(text, 15) << QStringLiteral("inflate failed: -3");
    QTest::newRow("plain text") << text << QStringLiteral("inflate failed: -3");
    QTest::newRow("bad CRC") << badCrc << QStringLiteral("inflate failed: -3");
}

void tst_KVXZlib::failures()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, warning);
    _writeFile(_path("in.gz"), input);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(!KVXZlib::inflateFile(_path("in.gz"), _path("out")));
}

void tst_KVXZlib::missingInput()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^open input file failed")));
    QVERIFY(!KVXZlib::inflateFile(_path("none.gz"), _path("out")));
    // A failed open of the input must not leave an empty output file behind.
    QVERIFY(!QFile::exists(_path("out")));
}

void tst_KVXZlib::missingOutputDirectory()
{
    _writeFile(_path("in.gz"), _deflate("data", 31));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^open output file failed")));
    QVERIFY(!KVXZlib::inflateFile(_path("in.gz"), _path("missing/out")));
}

void tst_KVXZlib::outputSizeLimit()
{
    // 8 MiB of zeros deflate to about 8 KiB.
    const QByteArray zeros(8 * 1024 * 1024, '\0');
    _writeFile(_path("bomb.gz"), _deflate(zeros, 31));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("exceeds the size limit")));
    QVERIFY(!KVXZlib::inflateFile(_path("bomb.gz"), _path("out"), 100 * 1024));
    // Accepts a partial file as well as none, since QFileInfo reports size 0 for a file that does
    // not exist.
    QVERIFY(QFileInfo(_path("out")).size() <= 100 * 1024);

    // The limit is inclusive: exactly 8388608 bytes pass under a limit of 8388608.
    QVERIFY(KVXZlib::inflateFile(_path("bomb.gz"), _path("out"), zeros.size()));
    QCOMPARE(QFileInfo(_path("out")).size(), qint64(zeros.size()));
}

QTEST_GUILESS_MAIN(tst_KVXZlib)
#include "tst_KVXZlib.moc"
