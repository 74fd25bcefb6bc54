#include "GPSHelper.h"
#include "GnssTestFrames.h"
#include "RTCMParser.h"

#include <QtTest/QtTest>

#include <cmath>

using namespace gnsstest;

class tst_RTCMParser : public QObject
{
    Q_OBJECT

private slots:
    void crcKnownAnswers();
    void framesFromStream_data();
    void framesFromStream();
    void longFrameGrowsBuffer();
    void everyFlippedBitDropsFrame();
    void ecefToGeodetic_data();
    void ecefToGeodetic();

private:
    static QList<QByteArray> collect(RTCMParser& parser, const QByteArray& stream);
};

QList<QByteArray> tst_RTCMParser::collect(RTCMParser& parser, const QByteArray& stream)
{
    QList<QByteArray> frames;
    for (const char c : stream) {
        if (parser.addByte(uint8_t(c))) {
            frames.append(QByteArray(reinterpret_cast<const char*>(parser.frame()), parser.length()));
            parser.reset();
        }
    }
    return frames;
}

void tst_RTCMParser::crcKnownAnswers()
{
    // The published check value of CRC-24Q over "123456789".
    const QByteArray check("123456789");
    QCOMPARE(RTCMParser::crc24q(reinterpret_cast<const uint8_t*>(check.constData()), size_t(check.size())), 0xCDE703u);
    QCOMPARE(crc24q(check), 0xCDE703u);
    // The empty frame some receivers send as a keep-alive.
    QCOMPARE(rtcmFrame(0, 0), QByteArray::fromHex("d3000047ea4b"));
}

void tst_RTCMParser::framesFromStream_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("expected");

    const QByteArray a = rtcmFrame(1005, 19, 1);
    const QByteArray b = rtcmFrame(1077, 220, 7);
    const QByteArray c = rtcmFrame(1230, 8, 3);

    QTest::newRow("back to back") << a + b + c << QList<QByteArray> { a, b, c };
    QTest::newRow("text and binary between frames")
        << QByteArray("$GPGGA,garbage*00\r\n") + a + QByteArray("\x00\xff\x10\xb5\x62", 5) + b
        << QList<QByteArray> { a, b };
    // A 0xD3 whose reserved bits are set is no preamble; the real frame right after it counts.
    QTest::newRow("stray preamble with reserved bits set") << QByteArray("\xd3\xfc", 2) + a << QList<QByteArray> { a };
    // A stray 0xD3 announcing a long frame would swallow the frames inside that length; after its
    // CRC fails (once the stream has passed the announced length) the bytes after it are looked
    // at again.
    QTest::newRow("stray preamble announcing a long frame")
        << QByteArray("\xd3\x01\x2c", 3) + a + b + c + QByteArray(60, '\0') << QList<QByteArray> { a, b, c };
    QTest::newRow("stream of preambles") << QByteArray(700, char(0xD3)) + a << QList<QByteArray> { a };
    QTest::newRow("truncated frame then a whole one") << a.left(10) + b << QList<QByteArray> { b };
    QTest::newRow("keep-alive frame") << rtcmFrame(0, 0) + c << QList<QByteArray> { rtcmFrame(0, 0), c };
}

void tst_RTCMParser::framesFromStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, expected);
    RTCMParser parser;
    QCOMPARE(collect(parser, stream), expected);
}

void tst_RTCMParser::longFrameGrowsBuffer()
{
    RTCMParser parser;
    QCOMPARE(parser.bufferSize(), size_t(300));
    const QByteArray longest = rtcmFrame(1127, 1023, 9);
    QCOMPARE(longest.size(), 1029);
    QCOMPARE(collect(parser, longest), QList<QByteArray> { longest });
    QCOMPARE(parser.bufferSize(), size_t(1029));
    // Never shrunk: a short frame afterwards still fits.
    const QByteArray shortFrame = rtcmFrame(1005, 19);
    QCOMPARE(collect(parser, shortFrame), QList<QByteArray> { shortFrame });
    QCOMPARE(parser.bufferSize(), size_t(1029));
}

void tst_RTCMParser::everyFlippedBitDropsFrame()
{
    const QByteArray good = rtcmFrame(1087, 40, 5);
    const QByteArray next = rtcmFrame(1005, 19, 2);
    // A flip in the length makes the frame end early or late; the frame after it still arrives
    // once the stream has gone on past the wrong length.
    const QByteArray later(1100, '\0');
    for (int bit = 0; bit < good.size() * 8; ++bit) {
        QByteArray bad = good;
        bad[bit / 8] = char(uint8_t(bad[bit / 8]) ^ (1u << (bit % 8)));
        RTCMParser parser;
        const QList<QByteArray> frames = collect(parser, bad + next + later);
        QVERIFY2(!frames.contains(bad) && !frames.contains(good), qPrintable(QString("bit %1").arg(bit)));
        QVERIFY2(frames.contains(next), qPrintable(QString("bit %1").arg(bit)));
    }
}

void tst_RTCMParser::ecefToGeodetic_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("height");

    QTest::newRow("equator, prime meridian") << 6378137.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("equator, 90 east") << 0.0 << 6378137.0 << 0.0 << 0.0 << 90.0 << 0.0;
    // 47.3769 N, 8.5417 E, 500 m above the ellipsoid (Zurich), worked out by hand from the
    // geodetic-to-ECEF formula.
    QTest::newRow("Zurich") << 4279289.415 << 642728.475 << 4670608.574 << 47.3769 << 8.5417 << 500.0;
}

void tst_RTCMParser::ecefToGeodetic()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, height);
    double lat = NAN;
    double lon = NAN;
    float h = NAN;
    GPSHelper::ecefToGeodetic(x, y, z, lat, lon, h);
    QVERIFY2(std::abs(lat - latitude) < 1e-5, qPrintable(QString::number(lat, 'f', 8)));
    QVERIFY2(std::abs(lon - longitude) < 1e-5, qPrintable(QString::number(lon, 'f', 8)));
    QVERIFY2(std::abs(h - height) < 0.5, qPrintable(QString::number(h, 'f', 3)));
}

QTEST_GUILESS_MAIN(tst_RTCMParser)
#include "tst_RTCMParser.moc"
