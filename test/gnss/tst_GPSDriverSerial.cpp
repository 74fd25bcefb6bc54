/*
 * Configures the u-blox and Ashtech drivers over a pseudo-terminal and checks that host and
 * receiver end at the same speed. Both tests follow one path: a receiver model at a low speed,
 * configure() searching for it and raising both ends to 115200, then a mixed stream of status
 * messages and RTCM read through receive(). The recorded speed changes, the receiver's command log
 * and the port's lists show what crossed the line.
 */
#include "GPSDriverAshtech.h"
#include "GPSDriverUBX.h"
#include "GnssTestFrames.h"
#include "PtyLine.h"
#include "SerialPortCallback.h"
#include "TextReceiverModel.h"
#include "UbxReceiverModel.h"

#include <QtTest/QtTest>

using namespace gnsstest;

// The drivers on a real serial line: a pseudo-terminal opened through QSerialPort, with a scripted
// receiver that understands the host only at its own line speed.
class tst_GPSDriverSerial : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void ubloxBaudSearch();
    void ashtechStreamAfterSpeedChange();

private:
    // Driver time runs four times faster than real time: receiver time-outs stay well above the
    // terminal's round trip on a loaded machine.
    static constexpr int speedUp = 4;
};

void tst_GPSDriverSerial::init()
{
    // Any warning from the driver or the port, such as one caused by a failed read, fails the
    // test.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void tst_GPSDriverSerial::ubloxBaudSearch()
{
    UbxReceiverModel receiver;
    receiver.baud = 9600;
    receiver.extensions = { "MOD=ZED-F9P" };
    PtyLine line(receiver);
    QVERIFY(line.isOpen());
    SerialPortCallback port(line.slavePath(), speedUp);
    QVERIFY(port.open());
    sensor_gps_s gps;
    GPSDriverUBX driver(&SerialPortCallback::callback, &port, &gps, nullptr);
    driver.setClock(port);
    driver.setSurveyInSpecs(20000, 60);

    DriverConfig config;
    config.outputMode = DriverConfig::OutputMode::RTCM;
    uint32_t baudrate = 0;
    QCOMPARE(driver.configure(baudrate, config), 0);
    QCOMPARE(baudrate, 115200u);
    // 38400 and 57600 get no answer from a receiver at 9600. The third attempt finds it, and the
    // last change follows the switch to 115200.
    QCOMPARE(port.baudChanges, (QList<uint32_t> { 38400, 57600, 9600, 115200 }));

    // Completion of the survey-in, with an RTCM frame right behind it.
    QByteArray svin(40, '\0');
    // A survey of 75 s with mean X of 6378137.00 m, given in cm. The accuracy of 15000 is in units
    // of 0.1 mm, so 1.5 m, reported below as 1500 mm.
    putU32(svin, 8, 75);
    putU32(svin, 12, 637813700);
    putU32(svin, 28, 15000);
    putU8(svin, 36, 1);
    const QByteArray rtcm = rtcmFrame(1005, 19, 6);
    line.stream(ubxFrame(0x01, 0x3B, svin) + rtcm);
    // The RTCM frame is last in the stream, so once it has arrived the survey-in status before it
    // has been handled too.
    for (int i = 0; i < 10 && port.rtcmFrames.isEmpty(); ++i) {
        driver.receive(200);
    }
    line.stop();
    QCOMPARE(port.rtcmFrames, QList<QByteArray> { rtcm });
    QCOMPARE(port.surveyIn.size(), 1);
    QCOMPARE(port.surveyIn[0].meanAccuracy, 1500u);
    QCOMPARE(receiver.baud, 115200u);
    QCOMPARE(receiver.lastValue(0x209102BE), int64_t(5)); // 1005 output switched on
}

void tst_GPSDriverSerial::ashtechStreamAfterSpeedChange()
{
    TextReceiverModel receiver;
    receiver.baud = 38400;
    receiver.replies
        = { { "$PASHQ,PRT", nmeaSentence("PASHR,PRT,C,5") }, { "$PASHQ,RID", nmeaSentence("PASHR,RID,MB2,43,B001") } };
    receiver.fallbackReply = nmeaSentence("PASHR,ACK");
    // From this command on the model hears only 115200, so the rest of the configuration succeeds
    // only if the driver changes the host's speed as well.
    receiver.onLine = [&receiver](const QByteArray& command) {
        if (command.startsWith("$PASHS,SPD,")) {
            receiver.baud = 115200;
        }
    };
    PtyLine line(receiver);
    QVERIFY(line.isOpen());
    SerialPortCallback port(line.slavePath(), speedUp);
    QVERIFY(port.open());
    sensor_gps_s gps;
    satellite_info_s satellites;
    GPSDriverAshtech driver(&SerialPortCallback::callback, &port, &gps, &satellites);
    driver.setClock(port);
    driver.setBasePosition(47.5, 8.25, 400.f, 10.f);

    DriverConfig config;
    config.outputMode = DriverConfig::OutputMode::RTCM;
    uint32_t baudrate = 0;
    QCOMPARE(driver.configure(baudrate, config), 0);
    QCOMPARE(baudrate, 115200u);
    QCOMPARE(port.baudChanges, (QList<uint32_t> { 9600, 38400, 115200 }));

    // The RTCM frame sits between two text sentences, so the decoder must change from text to
    // binary and back without losing either.
    const QByteArray rtcm = rtcmFrame(1074, 120, 3);
    const QByteArray gsv = nmeaSentence("GPGSV,1,1,03,01,45,090,40,07,30,180,35,12,10,270,0");
    const QList<QByteArray> pos { "PASHR", "POS", "13", "12", "121314.00", "4730.0000000", "N", "00815.0000000", "E",
        "400.000", "", "90.0", "0.0", "0.0", "1.2", "0.8", "1.5", "0.9", "MB2" };
    line.stream(nmeaSentence(pos.join(',')) + rtcm + gsv);
    int result = 0;
    for (int i = 0; i < 20 && !(result & GPSHelper::SatellitesUpdated); ++i) {
        // Negative results are left out of the sum: -1 has all bits set and would end the loop as
        // if satellites had arrived.
        const int r = driver.receive(200);
        result |= r > 0 ? r : 0;
    }
    line.stop();
    QCOMPARE(gps.fixType, uint8_t(6));
    QCOMPARE(satellites.count, uint8_t(3));
    // The third satellite has a signal strength of 0 in the sentence, so it is listed but not
    // counted as used.
    QCOMPARE(satellites.used[2], uint8_t(0));
    QCOMPARE(port.rtcmFrames, QList<QByteArray> { rtcm });
    // Degrees become degrees and minutes: 47.5 is 47° 30', written 4730, and 8.25 is 8° 15',
    // written 815.
    QCOMPARE(receiver.linesStartingWith("$PASHS,POS,"),
        QList<QByteArray> { "$PASHS,POS,4730.00000000,N,815.00000000,E,400.00000,PC1" });
    QCOMPARE(receiver.linesStartingWith("$PASHS,RT3,1005"), QList<QByteArray> { "$PASHS,RT3,1005,C,ON,1" });
}

QTEST_GUILESS_MAIN(tst_GPSDriverSerial)
#include "tst_GPSDriverSerial.moc"
