/*
 * Runs the SBF driver against a scripted text receiver on a virtual line and checks both the
 * commands it sends and the records it fills. Each test starts from init(), which builds receiver,
 * line and driver in that order, and then calls _configure(), which has to succeed before blocks
 * are decoded. The block builders produce binary frames that are injected into the line, and
 * receive() turns them into the shared _gps record and into the survey-in, clock and RTCM lists
 * kept by the line. Qt warnings fail a test unless it announces them beforehand.
 */
#include "GPSDriverSBF.h"
#include "GnssTestFrames.h"
#include "TextReceiverModel.h"
#include "VirtualLine.h"

#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace gnsstest;

namespace {

// The defaults describe one good fix, and the data rows change single fields of it. Angles are in
// radians and tow is in milliseconds. Height 448 less undulation 48 gives the 400 m above sea
// level that pvtGeodetic() expects.
struct Pvt {
    uint8_t mode = 4;
    uint8_t error = 0;
    double latitude = 47.5 * M_PI / 180;
    double longitude = 8.25 * M_PI / 180;
    double height = 448.0;
    float undulation = 48.0f;
    float vn = 0.5f;
    uint8_t satellites = 14;
    uint16_t hAccuracy = 300; // cm
    uint16_t vAccuracy = 400;
    uint32_t tow = 345600123;
    uint16_t week = 2400;
};

// Offsets as in the block, less the 8-byte header.
QByteArray pvtGeodeticBlock(const Pvt& pvt)
{
    // The body starts empty, so its length comes from the highest offset written. That is why the
    // zero at offset 86 is written although it carries no value.
    QByteArray body;
    putU32(body, 0, pvt.tow);
    putU16(body, 4, pvt.week);
    putU8(body, 6, pvt.mode);
    putU8(body, 7, pvt.error);
    putF64(body, 8, pvt.latitude);
    putF64(body, 16, pvt.longitude);
    putF64(body, 24, pvt.height);
    putF32(body, 32, pvt.undulation);
    putF32(body, 36, pvt.vn);
    putF32(body, 40, -0.25f);
    putF32(body, 44, 0.1f);
    putF32(body, 48, 90.f);
    putU8(body, 66, pvt.satellites);
    putU16(body, 82, pvt.hAccuracy);
    putU16(body, 84, pvt.vAccuracy);
    putU8(body, 86, 0);
    return sbfBlock(4007, 2, body);
}

// Carries the same time of week as the default Pvt, so the blocks belong to one epoch. The
// dilution values are in hundredths: 90 is 0.90 horizontal and 140 is 1.40 vertical.
QByteArray dop()
{
    QByteArray body;
    putU32(body, 0, 345600123);
    putU16(body, 12, 90);
    putU16(body, 14, 140);
    putU32(body, 20, 0);
    return sbfBlock(4001, 0, body);
}

// The three floats are the variances of north, east and up velocity. Together with dop() this
// block makes the driver report a position as well: the result grows from 2 | 4 to 1 | 2 | 4.
QByteArray velocityCovariance()
{
    QByteArray body;
    putU32(body, 0, 345600123);
    putF32(body, 8, 0.01f);
    putF32(body, 12, 0.04f);
    putF32(body, 16, 0.02f);
    putU32(body, 36, 0);
    return sbfBlock(5908, 0, body);
}

} // namespace

class tst_GPSDriverSBF : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void portFromPrompt_data();
    void portFromPrompt();
    void requiredCommandUnanswered();
    void fixedBaseCommands();
    void pvtGeodetic_data();
    void pvtGeodetic();
    void gpsTimeToUtc();
    void rtcmAroundBlocks();

private:
    void _makeDriver();
    int _configure();

    // The order of these three matters: the driver holds a pointer to the line and the line is
    // built on the receiver, so destruction in reverse order takes the user down before what it
    // uses.
    std::unique_ptr<TextReceiverModel> _receiver;
    std::unique_ptr<VirtualLine> _line;
    std::unique_ptr<GPSDriverSBF> _driver;
    sensor_gps_s _gps;
    satellite_info_s _satellites;
    QByteArray _prompt;
};

void tst_GPSDriverSBF::init()
{
    // Every warning is a failure from here on, so a test that provokes one must call
    // ignoreMessage() first. An ignored message that never arrives fails the test too.
    QTest::failOnWarning(QRegularExpression(".*"));
    _prompt = "COM1>";
    _receiver = std::make_unique<TextReceiverModel>();
    _receiver->baud = 115200;
    _receiver->replies = { { "SSSSSSSSSS", "" } };
    _receiver->fallbackReply = "$R: ok\r\n";
    // The prompt is read when the empty line arrives, not when the lambda is created, so a test
    // can change _prompt after init() and before _configure().
    _receiver->onLine = [this](const QByteArray& command) {
        if (command.isEmpty()) {
            _receiver->reply(_prompt);
        }
    };
    _gps = sensor_gps_s {};
    _satellites = satellite_info_s {};
    _makeDriver();
}

void tst_GPSDriverSBF::_makeDriver()
{
    // The old driver goes first because it still points to the line that the next statement
    // replaces.
    _driver.reset();
    _line = std::make_unique<VirtualLine>(*_receiver);
    _driver = std::make_unique<GPSDriverSBF>(&VirtualLine::callback, _line.get(), &_gps, &_satellites);
    _driver->setClock(*_line);
}

// Returns the driver's own result, or -100 when it reports success with a speed other than the
// receiver's 115200. That value keeps a wrong speed apart from the -1 of a failed configuration.
int tst_GPSDriverSBF::_configure()
{
    DriverConfig config;
    config.outputMode = DriverConfig::OutputMode::RTCM;
    uint32_t baudrate = 0;
    const int result = _driver->configure(baudrate, config);
    if (result == 0 && baudrate != 115200) {
        return -100;
    }
    return result;
}

void tst_GPSDriverSBF::portFromPrompt_data()
{
    QTest::addColumn<QByteArray>("prompt");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<QList<QByteArray>>("comSettings");

    // A USB port has no line speed to set, so no setCOMSettings command is expected, unlike the
    // COM rows.
    QTest::newRow("USB1") << QByteArray("USB1>") << QByteArray("USB1") << QList<QByteArray> {};
    QTest::newRow("COM1") << QByteArray("COM1>") << QByteArray("COM1")
                          << QList<QByteArray> { "setCOMSettings, COM1, baud115200" };
    QTest::newRow("prompt after a line end")
        << QByteArray("\r\nCOM2>") << QByteArray("COM2") << QList<QByteArray> { "setCOMSettings, COM2, baud115200" };
}

void tst_GPSDriverSBF::portFromPrompt()
{
    QFETCH(QByteArray, prompt);
    QFETCH(QByteArray, port);
    QFETCH(QList<QByteArray>, comSettings);

    _prompt = prompt;
    QTest::ignoreMessage(QtInfoMsg, qPrintable("Septentrio GNSS receiver COM port: " + port));
    QCOMPARE(_configure(), 0);
    QCOMPARE(QByteArray::fromStdString(_driver->port()), port);
    // The receiver model already runs at 115200, so a single speed change shows that the first
    // rate tried was the right one.
    QCOMPARE(_line->baudChanges, QList<uint32_t> { 115200 });
    QCOMPARE(_receiver->linesStartingWith("setCOMSettings"), comSettings);
    QCOMPARE(_receiver->linesStartingWith("setDataInOut, " + port),
        (QList<QByteArray> { "setDataInOut, " + port + ", Auto, SBF", "setDataInOut, " + port + ", Auto, SBF",
            "setDataInOut, " + port + ", Auto, RTCMv3+SBF" }));
    QCOMPARE(_receiver->linesStartingWith("setSBFOutput"),
        (QList<QByteArray> { "setSBFOutput, Stream1, " + port + ", none, off",
            "setSBFOutput, Stream1, " + port + ", +PVTGeodetic, msec500" }));
    QCOMPARE(_receiver->linesStartingWith("setPVTMode"), QList<QByteArray> { "setPVTMode, Static, All, auto" });
    // Every command waits its full second for the rest of its answer.
    QVERIFY(_line->nowMs() >= 13000);
}

void tst_GPSDriverSBF::requiredCommandUnanswered()
{
    // Overrides the fallback reply for this one command. Configuration must then stop before
    // setCOMSettings, which the next check relies on.
    _receiver->replies.append(qMakePair(QByteArray("setSBFOutput"), QByteArray()));
    QTest::ignoreMessage(QtInfoMsg, "Septentrio GNSS receiver COM port: COM1");
    QCOMPARE(_configure(), -1);
    QVERIFY(_receiver->linesStartingWith("setCOMSettings").isEmpty());

    // Rebuilds receiver, line and driver, so neither the altered replies nor the recorded commands
    // of the first half reach the second.
    init();
    _prompt.clear();
    QTest::ignoreMessage(QtWarningMsg, "No COM port detected");
    QCOMPARE(_configure(), -1);
    QVERIFY(_receiver->linesStartingWith("setSBFOutput").isEmpty());
}

void tst_GPSDriverSBF::fixedBaseCommands()
{
    // The base position must be set before configure(), which then sends it in place of the
    // automatic position. The 10 m accuracy does not appear in the command, and the negative
    // longitude keeps its sign.
    _driver->setBasePosition(47.5, -8.25, 400.f, 10.f);
    QTest::ignoreMessage(QtInfoMsg, "Septentrio GNSS receiver COM port: COM1");
    QCOMPARE(_configure(), 0);
    QCOMPARE(_receiver->linesStartingWith("setStaticPosGeodetic"),
        QList<QByteArray> { "setStaticPosGeodetic, Geodetic1, 47.500000, -8.250000, 400.000000" });
    QCOMPARE(_receiver->linesStartingWith("setPVTMode"), QList<QByteArray> { "setPVTMode, Static, , Geodetic1" });
    QCOMPARE(
        _receiver->linesStartingWith("setReceiverDynamics"), QList<QByteArray> { "setReceiverDynamics, Low, Static" });
}

// In the result column 1 stands for a position, 2 for satellites and 4 for survey-in status. A
// statusFlags of -1 means that no status may be reported at all.
void tst_GPSDriverSBF::pvtGeodetic_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("fixType");
    QTest::addColumn<int>("satellitesUsed");
    QTest::addColumn<bool>("velocityValid");
    QTest::addColumn<int>("statusFlags");

    const int both = SurveyInStatus::Valid | SurveyInStatus::Active;
    Pvt pvt;
    QTest::newRow("base stream: satellites and status, no position")
        << pvtGeodeticBlock(pvt) << (2 | 4) << 6 << 14 << true << both;
    QTest::newRow("with covariance and DOP")
        << velocityCovariance() + dop() + pvtGeodeticBlock(pvt) << (1 | 2 | 4) << 6 << 14 << true << both;
    // A count of 255 drops the satellite bit, leaving 4, and satellitesUsed is expected to be 0
    // rather than 255.
    pvt.satellites = 255;
    QTest::newRow("satellite count unknown") << pvtGeodeticBlock(pvt) << 4 << 6 << 0 << true << both;
    pvt = Pvt();
    pvt.vn = 700.f;
    QTest::newRow("700 m/s north") << pvtGeodeticBlock(pvt) << (2 | 4) << 6 << 14 << false << both;
    pvt = Pvt();
    pvt.mode = 5;
    QTest::newRow("mode 5 float") << pvtGeodeticBlock(pvt) << (2 | 4) << 5 << 14 << true << both;
    // Only the mode changes here; the other fields are still the defaults set before the float
    // row. Without a fix the survey-in stays active but is not valid.
    pvt.mode = 0;
    QTest::newRow("no position yet") << pvtGeodeticBlock(pvt) << (2 | 4) << 1 << 14 << false
                                     << int(SurveyInStatus::Active);
    pvt = Pvt();
    pvt.latitude = -2e10; // the receiver's do-not-use value
    QTest::newRow("latitude out of range") << pvtGeodeticBlock(pvt) << (2 | 4) << 0 << 14 << true << both;
    QByteArray badCrc = pvtGeodeticBlock(Pvt());
    // Byte 20 is body offset 12, inside the latitude, so the header stays intact and only the
    // checksum can reveal the damage.
    badCrc[20] = char(badCrc[20] ^ 0x10);
    QTest::newRow("bad CRC ignored") << badCrc << -1 << 0 << 0 << false << -1;
    QTest::newRow("block after a truncated one")
        << pvtGeodeticBlock(Pvt()).left(40) + pvtGeodeticBlock(Pvt()) << -1 << 0 << 0 << false << -1;
}

void tst_GPSDriverSBF::pvtGeodetic()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, result);
    QFETCH(int, fixType);
    QFETCH(int, satellitesUsed);
    QFETCH(bool, velocityValid);
    QFETCH(int, statusFlags);

    QTest::ignoreMessage(QtInfoMsg, "Septentrio GNSS receiver COM port: COM1");
    QCOMPARE(_configure(), 0);
    // Pieces of 13 bytes split the header and the fields over several reads, so the decoder has to
    // keep its state between them.
    _line->chunkSize = 13;
    _line->inject(stream, 2500);
    QCOMPARE(_driver->receive(3000), result);
    QCOMPARE(int(_gps.fixType), fixType);
    QCOMPARE(int(_gps.satellitesUsed), satellitesUsed);
    QCOMPARE(_gps.velocityValid, velocityValid);
    if (statusFlags < 0) {
        QVERIFY(_line->surveyIn.isEmpty());
        return;
    }
    QCOMPARE(_line->surveyIn.size(), 1);
    const SurveyInStatus status = _line->surveyIn[0];
    QCOMPARE(int(status.flags), statusFlags);
    QCOMPARE(status.duration, 2u);
    // The two accuracies combine to sqrt(300² + 400²) = 500 cm; halving the 2DRMS figure gives 2.5
    // m, or 2500 mm. By the same halving, 300 cm horizontal becomes the eph of 1.5 m below.
    QCOMPARE(status.meanAccuracy, 2500u); // 3 m and 4 m 2DRMS
    // The row with the latitude out of range ends with fix type 0 and has no usable position to
    // compare. The row without a fix has type 1 and is still compared.
    if (fixType != 0) {
        QVERIFY(std::abs(status.latitude - 47.5) < 1e-9);
        QCOMPARE(status.altitude, 448.f);
        QCOMPARE(_gps.altitudeMsl, 400.0);
        QCOMPARE(_gps.eph, 1.5f);
    }
}

void tst_GPSDriverSBF::gpsTimeToUtc()
{
    // The test's own blocks carry the published check value of CRC-16-CCITT (XMODEM).
    QCOMPARE(crc16Ccitt("123456789"), uint16_t(0x31C3));
    QTest::ignoreMessage(QtInfoMsg, "Septentrio GNSS receiver COM port: COM1");
    QCOMPARE(_configure(), 0);
    // The default tow of 345600123 ms is exactly four days and 0.123 s into the week, so the
    // fraction must reappear as 123000000 ns and as 123000 µs.
    _line->inject(pvtGeodeticBlock(Pvt()));
    QCOMPARE(_driver->receive(500), 2 | 4);
    QCOMPARE(_line->clocks.size(), 1);
    // Week 2400, 345600.123 s into it; 18 leap seconds between GPS time and UTC.
    const int64_t utc = 315964800 + 2400 * int64_t(604800) + 345600 - GPSDriverSBF::gpsLeapSeconds;
    QCOMPARE(_line->clocks[0].seconds, utc);
    QCOMPARE(_line->clocks[0].nanoseconds, 123000000);
    QCOMPARE(_gps.timeUtcUsec, uint64_t(utc) * 1000000u + 123000u);
    // Thursday of GPS week 2400 at midnight GPS time is 18 s before midnight UTC.
    QCOMPARE(QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc()),
        QDateTime(QDate(2026, 1, 7), QTime(23, 59, 42), QTimeZone::utc()));
}

void tst_GPSDriverSBF::rtcmAroundBlocks()
{
    QTest::ignoreMessage(QtInfoMsg, "Septentrio GNSS receiver COM port: COM1");
    QCOMPARE(_configure(), 0);
    const QByteArray first = rtcmFrame(1005, 19, 2);
    const QByteArray second = rtcmFrame(1097, 200, 5);
    Pvt pvt;
    pvt.height = 448.0;
    QByteArray block = pvtGeodeticBlock(pvt);
    // A block holding a 0xD3 with a plausible length: data, not the start of a frame.
    QByteArray withPreamble = velocityCovariance();
    // Index 16 counts the 8-byte header, so this is body offset 8. The bytes D3 00 40 announce 64
    // bytes of payload, a frame of 70 with header and checksum, which would run past this block
    // and swallow the start of the second RTCM frame.
    withPreamble[16] = char(0xD3);
    withPreamble[17] = char(0x00);
    withPreamble[18] = char(0x40);
    // The body is wrapped again so that the checksum matches the changed bytes; otherwise the
    // block would be rejected as damaged.
    withPreamble = sbfBlock(5908, 0, withPreamble.mid(8));
    _line->chunkSize = 9;
    _line->inject(first + withPreamble + second + block);
    int result = 0;
    // One receive() call may return before both frames have passed, so it is repeated, at most
    // four times, until the line holds two.
    for (int i = 0; i < 4 && _line->rtcmFrames.size() < 2; ++i) {
        result = _driver->receive(300);
    }
    QVERIFY(result > 0);
    QCOMPARE(_line->rtcmFrames, (QList<QByteArray> { first, second }));
}

QTEST_GUILESS_MAIN(tst_GPSDriverSBF)
#include "tst_GPSDriverSBF.moc"
