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

QTEST_GUILESS_MAIN(tst_GPSDriverFuzz)
#include "tst_GPSDriverFuzz.moc"
