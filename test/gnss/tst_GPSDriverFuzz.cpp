#include "DriverRig.h"
#include "GnssTestFrames.h"

#include <QtTest/QtTest>

#include <random>

using namespace gnsstest;

// Bad input for every configured driver: garbage, truncated frames, wrong checksums, lengths past
// the buffers and runs of 0xD3, from a fixed seed. The drivers are built with the address and
// undefined-behaviour sanitizers here, so a write outside a buffer ends the test. After each bad
// stretch a good frame must still decode.
class tst_GPSDriverFuzz : public QObject
{
    Q_OBJECT

private slots:
    void badInputThenGoodFrame_data();
    void badInputThenGoodFrame();
    void fieldsOutOfRangeRefused_data();
    void fieldsOutOfRangeRefused();

private:
    static QByteArray badStretch(std::mt19937& random, const QByteArray& good);
};

QByteArray tst_GPSDriverFuzz::badStretch(std::mt19937& random, const QByteArray& good)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> kind(0, 6);
    std::uniform_int_distribution<int> length(1, 1500);
    QByteArray bytes;
    for (int piece = 0; piece < 6; ++piece) {
        const int n = length(random);
        switch (kind(random)) {
        case 0: // noise
            for (int i = 0; i < n; ++i) {
                bytes.append(char(byte(random)));
            }
            break;
        case 1: // truncated good frame
            bytes.append(good.left(std::uniform_int_distribution<int>(1, int(good.size()) - 1)(random)));
            break;
        case 2: { // good frame with one byte changed
            QByteArray bad = good;
            const int at = std::uniform_int_distribution<int>(0, int(bad.size()) - 1)(random);
            bad[at] = char(uint8_t(bad[at]) ^ uint8_t(1 + byte(random) % 255));
            bytes.append(bad);
            break;
        }
        case 3: // run of preambles and sync bytes
            bytes.append(QByteArray(n, std::array<char, 4> { char(0xD3), char(0xB5), '$', '@' }[byte(random) % 4]));
            break;
        case 4: { // headers announcing the longest payloads
            bytes.append("\xB5\x62\x0A\x04\xFF\xFF", 6);
            bytes.append("\xD3\x03\xFF", 3);
            bytes.append("$@\x00\x00\xA7\x0F\xFC\xFF", 8);
            bytes.append("$GPGSV,9,9,99" + QByteArray(700, ','));
            break;
        }
        case 5: // a long well-formed frame of the wrong size for its kind
            bytes.append(ubxFrame(0x01, 0x35, QByteArray(1200, char(byte(random)))));
            bytes.append(ubxFrame(0x0A, 0x04, QByteArray(n, char(byte(random)))));
            bytes.append(rtcmFrame(1077, 1023, uint8_t(byte(random))));
            break;
        default: // sentences full of fields
            bytes.append(nmeaSentence("GPGSV,3,1,99" + QByteArray(n % 500, ',') + "7"));
            bytes.append(nmeaSentence("PASHR,RECEIPT,FINISHED," + QByteArray(n % 300, ',')));
            break;
        }
    }
    return bytes;
}

void tst_GPSDriverFuzz::badInputThenGoodFrame_data()
{
    QTest::addColumn<int>("kind");
    for (const DriverRig::Kind kind : DriverRig::kinds()) {
        QTest::newRow(DriverRig::name(kind)) << int(kind);
    }
}

void tst_GPSDriverFuzz::badInputThenGoodFrame()
{
    QFETCH(int, kind);
    DriverRig rig { DriverRig::Kind(kind) };
    QCOMPARE(rig.configure(), 0);
    std::mt19937 random(20261215u + uint32_t(kind));
    const QByteArray good = rig.goodFrame();
    const QByteArray rtcm = rtcmFrame(1005, 19, 3);
    for (int round = 0; round < 60; ++round) {
        rig.line->chunkSize = 1 + int(random() % 150);
        // The driver may send requests to switch unknown messages off; the receiver model acknowledges them.
        rig.line->inject(badStretch(random, good));
        // A quiet gap longer than any length a damaged header can announce lets every collector
        // give up what it was collecting.
        rig.line->inject(QByteArray(4200, '\0'), 1);
        for (int call = 0; call < 200 && !rig.line->idle(); ++call) {
            rig.driver->receive(100);
        }
        QVERIFY(rig.line->idle());
        rig.line->inject(rtcm + good + good, 2);
        const qsizetype framesBefore = rig.line->rtcmFrames.size();
        int result = 0;
        for (int call = 0; call < 40 && result <= 0; ++call) {
            result = rig.driver->receive(100);
        }
        QVERIFY2(result > 0, qPrintable(QString("round %1").arg(round)));
        QVERIFY2(rig.line->rtcmFrames.size() > framesBefore, qPrintable(QString("round %1").arg(round)));
        QVERIFY(!rig.line->runaway);
        // Drain whatever the round left, so the next starts clean.
        while (rig.driver->receive(10) > 0) { }
    }
}

namespace {

QByteArray fields(const QList<QByteArray>& list)
{
    return list.join(',');
}

// A satellite list of one block: NAV-SAT (class 1, id 0x35) or NAV-SVINFO (id 0x30).
QByteArray satelliteList(bool svinfo, int16_t azimuth)
{
    QByteArray payload(8 + 12, '\0');
    putU8(payload, 5, 1); // one satellite
    putU8(payload, 9, 7); // svId
    putU8(payload, svinfo ? 12 : 10, 40); // cno
    putU16(payload, svinfo ? 14 : 12, uint16_t(azimuth));
    return ubxFrame(0x01, svinfo ? 0x30 : 0x35, payload);
}

} // namespace

void tst_GPSDriverFuzz::fieldsOutOfRangeRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("satellites");

    const int ashtech = int(DriverRig::Kind::Ashtech);
    const int ublox = int(DriverRig::Kind::UBlox);
    const QByteArray four = "01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45";
    // 4 * (number - 1) wraps past INT_MAX from this number on.
    QTest::newRow("Ashtech GSV message 536870913")
        << ashtech << nmeaSentence("GPGSV,536870913,536870913,12," + four) << 0;
    QTest::newRow("Ashtech GSV message INT_MAX")
        << ashtech << nmeaSentence("GPGSV,2147483647,2147483647,12," + four) << 0;
    QTest::newRow("Ashtech GSV ten messages") << ashtech << nmeaSentence("GPGSV,10,10,12," + four) << 0;
    QTest::newRow("Ashtech GSV message 6 of 6, beyond the record")
        << ashtech << nmeaSentence("GPGSV,6,6,24," + four) << 20;
    QTest::newRow("Ashtech GSV azimuth that overflows the scale")
        << ashtech << nmeaSentence("GPGSV,1,1,01,01,40,10000000,46") << 0;
    QTest::newRow("Ashtech GSV negative azimuth") << ashtech << nmeaSentence("GPGSV,1,1,01,01,40,-5,46") << 0;
    QTest::newRow("Ashtech ZDA huge time") << ashtech << nmeaSentence("GPZDA,1e300,17,05,2024,00,00") << 0;
    QTest::newRow("Ashtech ZDA huge year") << ashtech << nmeaSentence("GPZDA,103107.00,17,05,2147483647,00,00") << 0;
    QTest::newRow("Ashtech ZDA huge month") << ashtech << nmeaSentence("GPZDA,103107.00,17,2147483647,2024,00,00") << 0;
    QTest::newRow("Ashtech GGA quality INT_MAX")
        << ashtech
        << nmeaSentence(fields({ "GPGGA", "103107.00", "4730.0000", "N", "00815.0000", "E", "2147483647", "12", "0.9",
               "400.0", "M", "47.0", "M", "", "" }))
        << 0;
    QTest::newRow("Ashtech POS mode INT_MAX")
        << ashtech
        << nmeaSentence(fields({ "PASHR", "POS", "2147483647", "12", "103107.00", "4730.0000", "N", "00815.0000", "E",
               "400.0", "", "0.0", "0.0", "0.0", "1.0", "0.9", "0.9", "1.2", "X" }))
        << 0;
    QTest::newRow("UBX NAV-SAT azimuth -1") << ublox << satelliteList(false, -1) << 0;
    QTest::newRow("UBX NAV-SAT azimuth 32767") << ublox << satelliteList(false, 32767) << 0;
    QTest::newRow("UBX NAV-SVINFO azimuth -32768") << ublox << satelliteList(true, -32768) << 0;
    QTest::newRow("UBX NAV-SVINFO azimuth 360") << ublox << satelliteList(true, 360) << 1;
}

// Values that do not fit the record they are converted into: refused, never converted. The
// drivers here run under the sanitizers, so a conversion out of range or a write outside the
// record ends the test.
void tst_GPSDriverFuzz::fieldsOutOfRangeRefused()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(int, satellites);
    DriverRig rig { DriverRig::Kind(kind) };
    QCOMPARE(rig.configure(), 0);
    rig.satellites = satellite_info_s {};
    if (QByteArray(QTest::currentDataTag()).contains("beyond the record")) {
        // Messages 1 to 5 fill the record; the sixth holds satellites 21 to 24, which do not fit.
        for (int number = 1; number <= 5; ++number) {
            rig.line->inject(nmeaSentence("GPGSV,6," + QByteArray::number(number)
                + ",24,01,40,083,46,02,17,308,41,"
                  "12,07,344,39,14,22,228,45"));
        }
    }
    const uint8_t fixType = rig.gps.fixType;
    rig.gps.timeUtcUsec = 0;
    rig.line->inject(bytes);
    for (int call = 0; call < 20 && !rig.line->idle(); ++call) {
        rig.driver->receive(100);
    }
    while (rig.driver->receive(10) > 0) { }
    QCOMPARE(int(rig.satellites.count), satellites);
    QCOMPARE(rig.gps.fixType, fixType);
    QCOMPARE(rig.gps.timeUtcUsec, uint64_t(0));
    // The driver still decodes what follows.
    rig.line->inject(rig.goodFrame(), 2);
    int result = 0;
    for (int call = 0; call < 40 && result <= 0; ++call) {
        result = rig.driver->receive(100);
    }
    QVERIFY(result > 0);
}

QTEST_GUILESS_MAIN(tst_GPSDriverFuzz)
#include "tst_GPSDriverFuzz.moc"
