/*
 * Runs GPSDriverFemto against a scripted receiver on a virtual line, from configure() through to
 * the switch from survey-in to RTCM output. configure() sends a fixed sequence of commands, each
 * of which needs its reply; after that, injected GGA sentences drive the state through receive(),
 * and quality 7 ends the survey-in. The satellite count lands in _satellites, while the line
 * records survey-in reports and RTCM frames and serves as the driver's clock. A fresh set of
 * objects is built for each data row, and replies or a base position are changed before
 * configure() is called.
 */
#include "GPSDriverFemto.h"
#include "GnssTestFrames.h"
#include "TextReceiverModel.h"
#include "VirtualLine.h"

#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace gnsstest;

namespace {

QByteArray gga(int quality, int satellites = 14)
{
    return nmeaSentence("GPGGA,121314.00,4730.0000000,N,00815.0000000,E," + QByteArray::number(quality) + ","
        + QByteArray::number(satellites) + ",0.7,400.000,M,47.5,M,1.0,0000");
}

} // namespace

class tst_GPSDriverFemto : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void configure_data();
    void configure();
    void surveyInEndsWithRtcm();
    void fixedPosition();
    void failedSetUpFailsConfigure_data();
    void failedSetUpFailsConfigure();
    void rtcmBetweenSentences();

private:
    void _makeDriver();
    int _configure(uint32_t& baudrate);
    // Starts from 0, so the driver picks the rate itself, and drops the rate it found.
    int _configure()
    {
        uint32_t baudrate = 0;
        return _configure(baudrate);
    }

    std::unique_ptr<TextReceiverModel> _receiver;
    std::unique_ptr<VirtualLine> _line;
    std::unique_ptr<GPSDriverFemto> _driver;
    sensor_gps_s _gps;
    satellite_info_s _satellites;
};

void tst_GPSDriverFemto::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    _receiver = std::make_unique<TextReceiverModel>();
    _receiver->baud = 115200;
    // Commands are matched by how they begin, and the first match wins. "LOG" therefore answers
    // both the GGA and the RTCM request, and a test silences one command by putting an empty reply
    // in front. No fallback exists, so other commands go unanswered.
    _receiver->replies = { { "UNLOGALL", "<UNLOGALL OK\r\n" }, { "VERSION", "<VERSION OK\r\n#VERSION,...\r\n" },
        { "POSAVE ON", "<POSAVE OK\r\n" }, { "LOG", "<LOG OK\r\n" }, { "FIX POSITION", "<FIX OK\r\n" } };
    _gps = sensor_gps_s {};
    _satellites = satellite_info_s {};
    _makeDriver();
}

void tst_GPSDriverFemto::_makeDriver()
{
    // The driver keeps a raw pointer to the line and must be gone before the line is replaced.
    _driver.reset();
    _line = std::make_unique<VirtualLine>(*_receiver);
    _driver = std::make_unique<GPSDriverFemto>(&VirtualLine::callback, _line.get(), &_gps, &_satellites);
    _driver->setClock(*_line);
}

int tst_GPSDriverFemto::_configure(uint32_t& baudrate)
{
    DriverConfig config;
    config.outputMode = DriverConfig::OutputMode::RTCM;
    return _driver->configure(baudrate, config);
}

void tst_GPSDriverFemto::configure_data()
{
    QTest::addColumn<uint32_t>("receiverBaud");
    QTest::addColumn<uint32_t>("handedIn");
    QTest::addColumn<bool>("answersVersion");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<QByteArray>>("commands");

    const QList<QByteArray> surveyIn { "UNLOGALL THISPORT\r\n", "VERSION\r\n", "POSAVE ON \r\n", "LOG GPGGA 1 \r\n" };
    QTest::newRow("answers at 115200") << 115200u << 0u << true << 0 << surveyIn;
    QTest::newRow("115200 handed in") << 115200u << 115200u << true << 0 << surveyIn;
    // Unlike a search over several rates, both attempts are made at 115200, so a receiver at 9600
    // is never reached.
    QTest::newRow("answers only at 9600")
        << 9600u << 0u << true << -1 << QList<QByteArray> { "UNLOGALL THISPORT\r\n", "UNLOGALL THISPORT\r\n" };
    // A handed-in rate other than 115200 is refused before a single byte is written.
    QTest::newRow("another rate handed in") << 115200u << 38400u << true << -1 << QList<QByteArray> {};
    // A missing version reply restarts the whole sequence, not just the one command, and the
    // second round is the last.
    QTest::newRow("version unanswered") << 115200u << 0u << false << -1
                                        << QList<QByteArray> { "UNLOGALL THISPORT\r\n", "VERSION\r\n",
                                               "UNLOGALL THISPORT\r\n", "VERSION\r\n" };
}

void tst_GPSDriverFemto::configure()
{
    QFETCH(uint32_t, receiverBaud);
    QFETCH(uint32_t, handedIn);
    QFETCH(bool, answersVersion);
    QFETCH(int, result);
    QFETCH(QList<QByteArray>, commands);

    _receiver->baud = receiverBaud;
    if (!answersVersion) {
        _receiver->replies.prepend({ "VERSION", "" });
    }
    uint32_t baudrate = handedIn;
    QCOMPARE(_configure(baudrate), result);
    // Compares all bytes written as one string, so order, repeats and even the blank before a line
    // end count.
    QCOMPARE(_receiver->written, commands.join());
    if (result == 0) {
        QCOMPARE(_line->baudChanges, QList<uint32_t> { 115200 });
        QCOMPARE(baudrate, 115200u);
        QCOMPARE(_line->surveyIn.size(), 1);
        QCOMPARE(_line->surveyIn[0].flags, uint8_t(SurveyInStatus::Active));
        // No position is known while the survey-in has just begun, which the report shows as NaN
        // and not as 0.
        QVERIFY(std::isnan(_line->surveyIn[0].latitude));
    }
}

void tst_GPSDriverFemto::surveyInEndsWithRtcm()
{
    QCOMPARE(_configure(), 0);
    for (int second = 1; second <= 3; ++second) {
        _line->inject(gga(1, 9), 1000);
        QCOMPARE(_driver->receive(1200), int(GPSHelper::SatellitesUpdated));
    }
    QCOMPARE(_satellites.count, uint8_t(9));
    // One report from configure() and one for each of the three sentences.
    QCOMPARE(_line->surveyIn.size(), 4);
    QCOMPARE(_line->surveyIn.last().duration, 3u);
    QCOMPARE(_line->surveyIn.last().flags, uint8_t(SurveyInStatus::Active));
    QVERIFY(_receiver->linesStartingWith("LOG RTCM").isEmpty());

    // Quality 7 means that the receiver has settled on its position. The driver takes the base
    // position from this very sentence and requests RTCM in the same receive(). It comes at 3.5 s,
    // which is reported as 3.
    _line->inject(gga(7, 16), 500);
    QCOMPARE(_driver->receive(1200), int(GPSHelper::SatellitesUpdated));
    const SurveyInStatus done = _line->surveyIn.last();
    QCOMPARE(done.flags, uint8_t(SurveyInStatus::Valid));
    QCOMPARE(done.duration, 3u);
    QCOMPARE(done.latitude, 47.5);
    QCOMPARE(done.longitude, 8.25);
    QCOMPARE(done.altitude, 400.f);
    QCOMPARE(_receiver->lines.last(), QByteArray("LOG RTCM 1\r\n"));
    QVERIFY(_driver->rtcmEnabled());
    // 20 satellites at most in the record.
    QCOMPARE(_satellites.count, uint8_t(16));

    // Once RTCM runs, a further quality 7 changes the count only; 13 commas are ignored.
    const qsizetype reports = _line->surveyIn.size();
    _line->inject(gga(7, 30), 1000);
    QCOMPARE(_driver->receive(1200), int(GPSHelper::SatellitesUpdated));
    QCOMPARE(_satellites.count, uint8_t(20));
    QCOMPARE(_line->surveyIn.size(), reports);
    QCOMPARE(_receiver->linesStartingWith("LOG RTCM").size(), 1);
    _line->inject(nmeaSentence("GPGGA,121314.00,4730.0,N,00815.0,E,7,05,0.7,400.0,M,47.5,M,1.0"), 10);
    QCOMPARE(_driver->receive(100), -1);
    QCOMPARE(_satellites.count, uint8_t(20));
}

void tst_GPSDriverFemto::fixedPosition()
{
    _driver->setBasePosition(47.5, 8.25, 400.f, 10.f);
    QCOMPARE(_configure(), 0);
    // Skips UNLOGALL and VERSION, which come first in either mode. With a known position RTCM
    // starts inside configure(), without waiting for quality 7, and GGA output is requested last.
    QCOMPARE(_receiver->lines.mid(2),
        (QList<QByteArray> {
            "FIX POSITION 47.50000000 8.25000000 400.00000\r\n", "LOG RTCM 1\r\n", "LOG GPGGA 1 \r\n" }));
    QCOMPARE(_line->surveyIn.size(), 1);
    QCOMPARE(_line->surveyIn[0].flags, uint8_t(SurveyInStatus::Valid));
    QCOMPARE(_line->surveyIn[0].latitude, 47.5);
    QVERIFY(_driver->rtcmEnabled());
}

void tst_GPSDriverFemto::failedSetUpFailsConfigure_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<QByteArray>("silentCommand");
    QTest::addColumn<QString>("warning");

    // Written out in full, 1e90 has 91 digits before the decimal point, which with "FIX POSITION "
    // already passes 100 characters. The driver must give up without sending a cut-off command;
    // the line lengths checked in the test show that.
    QTest::newRow("overlong position command")
        << true << 1e90 << QByteArray() << "Femto: fix base station position failed.";
    QTest::newRow("position unanswered") << true << 47.5 << QByteArray("FIX POSITION")
                                         << "Femto: fix base station position failed.";
    // The longer prefix goes ahead of the general "LOG" entry, so only this request is silenced.
    QTest::newRow("RTCM refused") << true << 47.5 << QByteArray("LOG RTCM") << "Femto: command LOG RTCM failed";
    QTest::newRow("averaging unanswered") << false << 0.0 << QByteArray("POSAVE") << "Femto: command POSAVE ON failed";
    QTest::newRow("GGA output unanswered")
        << false << 0.0 << QByteArray("LOG GPGGA") << "Femto: LOG GPGGA command failed";
}

void tst_GPSDriverFemto::failedSetUpFailsConfigure()
{
    QFETCH(bool, fixed);
    QFETCH(double, latitude);
    QFETCH(QByteArray, silentCommand);
    QFETCH(QString, warning);

    if (!silentCommand.isEmpty()) {
        _receiver->replies.prepend({ silentCommand, "" });
    }
    if (fixed) {
        _driver->setBasePosition(latitude, 8.25, 400.f, 10.f);
    }
    // Works both ways: the named warning is excused, but the test also fails if it never appears.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(_configure(), -1);
    QVERIFY(!_driver->rtcmEnabled());
    for (const QByteArray& line : _receiver->lines) {
        QVERIFY(line.size() < 100);
    }
}

void tst_GPSDriverFemto::rtcmBetweenSentences()
{
    QCOMPARE(_configure(), 0);
    _line->chunkSize = 5;
    const QByteArray first = rtcmFrame(1005, 19, 1);
    const QByteArray second = rtcmFrame(1074, 150, 8);
    // Quality 7 and 11 satellites are chosen to leave traces: if this sentence were accepted, RTCM
    // would be requested, which the last check rules out.
    QByteArray badChecksum = gga(7, 11);
    // Changes the second checksum digit, the last character before CR and LF, to a value it does
    // not have.
    badChecksum[badChecksum.size() - 3] = 'F' == badChecksum[badChecksum.size() - 3] ? '0' : 'F';
    // The lone 0xD3 looks like the start of an RTCM frame. Read as a header, the "ga" after it
    // would claim 865 bytes, more than the rest of the stream, so the driver has to recover from
    // it to find the second frame and the last sentence.
    _line->inject(first + QByteArray("\x01\xD3garbage") + badChecksum + second + gga(1, 12));
    QCOMPARE(_driver->receive(1000), int(GPSHelper::SatellitesUpdated));
    QCOMPARE(_line->rtcmFrames, (QList<QByteArray> { first, second }));
    QCOMPARE(_satellites.count, uint8_t(12));
    QVERIFY(_receiver->linesStartingWith("LOG RTCM").isEmpty());
}

QTEST_GUILESS_MAIN(tst_GPSDriverFemto)
#include "tst_GPSDriverFemto.moc"
