/*
 * Runs GPSDriverAshtech against a scripted receiver on a virtual line and checks both directions:
 * the commands the driver writes and what it makes of the sentences it reads. A fresh receiver,
 * line and driver are built for each data row; a test adjusts the receiver's replies, calls
 * configure(), then injects sentences for the next receive() to consume. Positions land in _gps,
 * which the driver holds by pointer, while survey-in reports and rate changes are recorded by the
 * line. The line is also the driver's clock, so durations follow the delays given to inject().
 * Base position and survey-in settings are made before configure().
 */
#include "GPSDriverAshtech.h"
#include "GnssTestFrames.h"
#include "TextReceiverModel.h"
#include "VirtualLine.h"

#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace gnsstest;

namespace {

// 18 commas: mode, satellites, time, position, reserved, course, speed, climb, PDOP, HDOP, VDOP, TDOP, firmware.
QByteArray pos(int mode, const QByteArray& latitude = "4730.0000000", const QByteArray& longitude = "00815.0000000")
{
    // Latitude and longitude are degrees and minutes run together: 4730 is 47 degrees 30 minutes,
    // or 47.5, and 00815 is 8.25. Empty arguments leave the field count unchanged, which gives a
    // well-formed sentence without a position.
    const QList<QByteArray> fields { "PASHR", "POS", QByteArray::number(mode), "12", "121314.00", latitude, "N",
        longitude, "E", "400.000", "", "90.0", "19.438446", "0.5", "1.2", "0.8", "1.5", "0.9", "MB2" };
    return nmeaSentence(fields.join(','));
}

} // namespace

class tst_GPSDriverAshtech : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void findsRateAndPort_data();
    void findsRateAndPort();
    void fixedBase_data();
    void fixedBase();
    void surveyIn_data();
    void surveyIn();
    void sentences_data();
    void sentences();

private:
    void _makeDriver();
    int _configure(uint32_t& baudrate);

    std::unique_ptr<TextReceiverModel> _receiver;
    std::unique_ptr<VirtualLine> _line;
    std::unique_ptr<GPSDriverAshtech> _driver;
    sensor_gps_s _gps;
    satellite_info_s _satellites;
};

void tst_GPSDriverAshtech::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    _receiver = std::make_unique<TextReceiverModel>();
    _receiver->baud = 115200;
    // Tests rely on the order of this list: findsRateAndPort() removes the last entry to silence
    // the receiver id, and sentences() overwrites entry 1. The B in the port reply is the letter
    // that later commands must carry.
    _receiver->replies = { { "$PASHQ,PRT", nmeaSentence("PASHR,PRT,B,5") },
        { "$PASHQ,RID", nmeaSentence("PASHR,RID,MB2,43,B001,-B-S,R3_7") } };
    _receiver->fallbackReply = nmeaSentence("PASHR,ACK");
    _receiver->onLine = [this](const QByteArray& command) {
        // The model switches to 115200 on any speed command, whatever rate it names. From then on
        // the driver is heard only if it changes its own side of the line too.
        if (command.startsWith("$PASHS,SPD,")) {
            _receiver->baud = 115200;
        }
    };
    _gps = sensor_gps_s {};
    _satellites = satellite_info_s {};
    _makeDriver();
}

void tst_GPSDriverAshtech::_makeDriver()
{
    // The driver holds a raw pointer to the line, so it has to go before the line is replaced. The
    // line in turn refers to *_receiver, which must already exist.
    _driver.reset();
    _line = std::make_unique<VirtualLine>(*_receiver);
    _driver = std::make_unique<GPSDriverAshtech>(&VirtualLine::callback, _line.get(), &_gps, &_satellites);
    _driver->setClock(*_line);
}

// baudrate is read and written: 0 asks the driver to search, another value names the rate to use,
// and on success it holds the rate in use.
int tst_GPSDriverAshtech::_configure(uint32_t& baudrate)
{
    DriverConfig config;
    config.outputMode = DriverConfig::OutputMode::RTCM;
    return _driver->configure(baudrate, config);
}

void tst_GPSDriverAshtech::findsRateAndPort_data()
{
    QTest::addColumn<uint32_t>("receiverBaud");
    QTest::addColumn<uint32_t>("handedIn");
    QTest::addColumn<bool>("answersRid");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<uint32_t>>("ratesSet");

    // The search stops at the first rate that answers, here the second. The closing 115200 is the
    // driver following the receiver after the speed command, not another attempt.
    QTest::newRow("answers at 38400, moved to 115200")
        << 38400u << 0u << true << 0 << QList<uint32_t> { 9600, 38400, 115200 };
    QTest::newRow("answers at 115200") << 115200u << 0u << true << 0
                                       << QList<uint32_t> { 9600, 38400, 19200, 57600, 115200 };
    QTest::newRow("115200 handed in") << 115200u << 115200u << true << 0 << QList<uint32_t> { 115200 };
    // The receiver's 4800 is not among the rates tried, so the search runs through all five and
    // fails.
    QTest::newRow("silent at every rate")
        << 4800u << 0u << true << -1 << QList<uint32_t> { 9600, 38400, 19200, 57600, 115200 };
    // The port query is still answered here. Without the receiver id that is not enough, and
    // configure() fails.
    QTest::newRow("no receiver id") << 115200u << 115200u << false << -1 << QList<uint32_t> { 115200 };
}

void tst_GPSDriverAshtech::findsRateAndPort()
{
    QFETCH(uint32_t, receiverBaud);
    QFETCH(uint32_t, handedIn);
    QFETCH(bool, answersRid);
    QFETCH(int, result);
    QFETCH(QList<uint32_t>, ratesSet);

    _receiver->baud = receiverBaud;
    if (!answersRid) {
        _receiver->replies.removeLast();
    }
    uint32_t baudrate = handedIn;
    QCOMPARE(_configure(baudrate), result);
    QCOMPARE(_line->baudChanges, ratesSet);
    QCOMPARE(_receiver->linesStartingWith("$PASHS,SPD").size(), receiverBaud == 38400 ? 1 : 0);
    if (result != 0) {
        return;
    }
    QCOMPARE(baudrate, 115200u);
    QCOMPARE(_driver->portLetter(), 'B');
    QVERIFY(_driver->isMB2());
    if (receiverBaud == 38400) {
        QCOMPARE(_receiver->linesStartingWith("$PASHS,SPD"), QList<QByteArray> { "$PASHS,SPD,B,9" });
    }
    QCOMPARE(_receiver->linesStartingWith("$PASHS,NME,POS"), QList<QByteArray> { "$PASHS,NME,POS,B,ON,0.05" });
    // With neither a base position nor survey-in settings given, configure() still makes one
    // report, of an active survey-in.
    QCOMPARE(_line->surveyIn.size(), 1);
    QCOMPARE(_line->surveyIn[0].flags, uint8_t(SurveyInStatus::Active));
}

void tst_GPSDriverAshtech::fixedBase_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<float>("altitude");
    QTest::addColumn<QByteArray>("command");

    QTest::newRow("north east") << 47.5 << 8.25 << 400.f
                                << QByteArray("$PASHS,POS,4730.00000000,N,815.00000000,E,400.00000,PC1");
    // The sign moves into the hemisphere letter and the fraction of a degree becomes minutes:
    // -70.125 is 70 degrees and 0.125 * 60 = 7.5 minutes, hence 7007.5 and W. Degrees are not
    // padded with zeros, unlike in the sentences the receiver sends.
    QTest::newRow("south west") << -33.5 << -70.125 << 12.5f
                                << QByteArray("$PASHS,POS,3330.00000000,S,7007.50000000,W,12.50000,PC1");
}

void tst_GPSDriverAshtech::fixedBase()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(float, altitude);
    QFETCH(QByteArray, command);

    _driver->setBasePosition(latitude, longitude, altitude, 10.f);
    uint32_t baudrate = 115200;
    QCOMPARE(_configure(baudrate), 0);
    QVERIFY(_receiver->linesStartingWith("$PASHS,POS").isEmpty()); // only once the receiver has a position

    // This first position sentence sets off the base station: within the same receive() the driver
    // sends the stored position, switches on the RTCM messages and reports a valid survey-in.
    _line->inject(pos(13));
    QCOMPARE(_driver->receive(200), int(GPSHelper::PositionUpdated));
    QCOMPARE(_gps.fixType, uint8_t(6));
    QCOMPARE(_receiver->linesStartingWith("$PASHS,POS"), QList<QByteArray> { command });
    const QList<QByteArray> rtcm = _receiver->linesStartingWith("$PASHS,RT3");
    QCOMPARE(rtcm.size(), 13);
    QCOMPARE(rtcm.first(), QByteArray("$PASHS,RT3,1074,B,ON,1"));
    QCOMPARE(rtcm.last(), QByteArray("$PASHS,RT3,1087,B,ON,1"));
    QCOMPARE(_line->surveyIn.last().flags, uint8_t(SurveyInStatus::Valid));
    QCOMPARE(_line->surveyIn.last().latitude, latitude);

    // Activated once only.
    _line->inject(pos(13));
    QCOMPARE(_driver->receive(200), int(GPSHelper::PositionUpdated));
    QCOMPARE(_receiver->linesStartingWith("$PASHS,POS").size(), 1);
}

void tst_GPSDriverAshtech::surveyIn_data()
{
    QTest::addColumn<QByteArray>("receipt");
    QTest::addColumn<uint8_t>("flags");
    QTest::addColumn<int>("rtcmCommands");

    QTest::newRow("finished") << QByteArray("PASHR,RECEIPT,POS,AVG,FINISHED,0,0,4730.0000,N,00815.0000,E,400.000")
                              << uint8_t(SurveyInStatus::Valid) << 13;
    QTest::newRow("finished with an error") << QByteArray("PASHR,RECEIPT,POS,AVG,FINISHED,ERR") << uint8_t(0) << 0;
}

void tst_GPSDriverAshtech::surveyIn()
{
    QFETCH(QByteArray, receipt);
    QFETCH(uint8_t, flags);
    QFETCH(int, rtcmCommands);

    // Averaging needs its own reply, as the fallback is a bare acknowledgement. The 120 from
    // setSurveyInSpecs() returns as the last field of the command checked below.
    _receiver->replies.append({ "$PASHS,POS,AVG", nmeaSentence("PASHR,RECEIPT,POS,AVG,STARTED") });
    _driver->setSurveyInSpecs(20000, 120);
    uint32_t baudrate = 115200;
    QCOMPARE(_configure(baudrate), 0);
    _line->inject(pos(2));
    QCOMPARE(_driver->receive(200), int(GPSHelper::PositionUpdated));
    QCOMPARE(_receiver->linesStartingWith("$PASHS,POS"), QList<QByteArray> { "$PASHS,POS,AVG,120" });
    QCOMPARE(_receiver->linesStartingWith("$PASHS,ANP").size(), 1);
    QCOMPARE(_receiver->linesStartingWith("$PASHS,STI").size(), 1);
    // Counted after the averaging has started, so that only the reports made while it runs are
    // compared.
    const qsizetype before = _line->surveyIn.size();

    for (int second = 0; second < 3; ++second) {
        // Each sentence comes 1000 ms after the last by the line's clock, within the 1200 ms that
        // receive() waits. Three of them give three reports and a duration of 3.
        _line->inject(pos(2), 1000);
        QCOMPARE(_driver->receive(1200), int(GPSHelper::PositionUpdated));
    }
    QCOMPARE(_line->surveyIn.size(), before + 3);
    QCOMPARE(_line->surveyIn.last().duration, 3u);
    QCOMPARE(_line->surveyIn.last().flags, uint8_t(SurveyInStatus::Active));

    _line->inject(nmeaSentence(receipt), 100);
    _driver->receive(200);
    const SurveyInStatus done = _line->surveyIn.last();
    QCOMPARE(done.flags, flags);
    // The receipt comes 100 ms after the third second, and 3.1 s counts as 3. After an error the
    // report is blank: no flags, zero duration and NaN for the latitude.
    QCOMPARE(done.duration, flags ? 3u : 0u);
    if (flags) {
        QCOMPARE(done.latitude, 47.5);
        QCOMPARE(done.longitude, 8.25);
    } else {
        QVERIFY(std::isnan(done.latitude));
    }
    QCOMPARE(_receiver->linesStartingWith("$PASHS,RT3").size(), rtcmCommands);

    // The clock has stopped: later sentences report no progress.
    const qsizetype reports = _line->surveyIn.size();
    _line->inject(pos(2), 2000);
    QCOMPARE(_driver->receive(2500), int(GPSHelper::PositionUpdated));
    QCOMPARE(_line->surveyIn.size(), reports);
}

void tst_GPSDriverAshtech::sentences_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("fixType");
    QTest::addColumn<double>("latitude");

    const QByteArray gga = nmeaSentence("GPGGA,121314.00,4730.0000,N,00815.0000,E,4,12,0.7,400.0,M,47.5,M,1.0,0000");
    QByteArray badChecksum = gga;
    // The sentence ends in two checksum digits, CR and LF, so this is the first digit. Choosing by
    // its present value makes sure that it changes.
    badChecksum[badChecksum.size() - 4] = badChecksum[badChecksum.size() - 4] == '0' ? '1' : '0';

    QTest::newRow("GGA quality 4") << gga << 1 << 6 << 47.5;
    QTest::newRow("GGA quality 5") << nmeaSentence("GPGGA,1,4730.0000,N,00815.0000,E,5,12,0.7,400.0,M,47.5,M,1.0,0000")
                                   << 1 << 5 << 47.5;
    QTest::newRow("POS mode 13") << pos(13) << 1 << 6 << 47.5;
    QTest::newRow("POS mode 12") << pos(12) << 1 << 5 << 47.5;
    QTest::newRow("POS mode 9") << pos(9) << 1 << 4 << 47.5;
    QTest::newRow("POS mode 0") << pos(0) << 1 << 3 << 47.5;
    // Still counts as a position update, but with fix type 0 despite mode 13, and the latitude
    // stays at 0.
    QTest::newRow("POS without position") << pos(13, "", "") << 1 << 0 << 0.0;
    QTest::newRow("bad checksum ignored") << badChecksum << -1 << 0 << 0.0;
    // gga.mid(6) leaves out the "$GPGGA", so no second dollar follows. Once the driver gives up on
    // the long sentence, the tail must not pass for a new one.
    QTest::newRow("sentence over 507 characters dropped")
        << "$GPGGA," + QByteArray(520, '1') + gga.mid(6) << -1 << 0 << 0.0;
    // The text before the padding has 69 characters and 506 - 74 = 432 zeros follow, 501 in all
    // before the dollar and checksum are added. The zeros fall in the last field, so the position
    // is unaffected.
    QTest::newRow("506 characters kept") << nmeaSentence(
        "GPGGA,121314.00,4730.0000,N,00815.0000,E,4,12,0.7,400.0,M,47.5,M,1.0," + QByteArray(506 - 74, '0'))
                                         << 1 << 6 << 47.5;
    QTest::newRow("dollar restarts a sentence") << "$GPGGA,12" + gga << 1 << 6 << 47.5;
}

void tst_GPSDriverAshtech::sentences()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, result);
    QFETCH(int, fixType);
    QFETCH(double, latitude);

    uint32_t baudrate = 115200;
    DriverConfig config;
    config.outputMode = DriverConfig::OutputMode::GPS;
    // Another model in the receiver id makes isMB2() false, so these rows cover the driver's other
    // receiver type.
    _receiver->replies[1].second = nmeaSentence("PASHR,RID,DG14,43");
    QCOMPARE(_driver->configure(baudrate, config), 0);
    QVERIFY(!_driver->isMB2());
    // Set after configure(), so only the stream is cut up. Pieces of 11 bytes split each sentence
    // over several reads.
    _line->chunkSize = 11;
    _line->inject(stream);
    QCOMPARE(_driver->receive(100), result);
    QCOMPARE(int(_gps.fixType), fixType);
    QCOMPARE(_gps.latitude, latitude);
}

QTEST_GUILESS_MAIN(tst_GPSDriverAshtech)
#include "tst_GPSDriverAshtech.moc"
