/*
 * Checks the u-blox driver end to end against a modelled receiver: what it writes while
 * configuring, and what it stores and reports from the frames it reads. Each test adjusts the
 * receiver model, builds the line and driver on top of it, then configures. After that it either
 * inspects what the receiver took, or injects frames into the line and calls receive. Results come
 * back through the shared position struct and through lists the line keeps. The receiver has to be
 * set up before the driver configures, because the answers to that exchange decide the path taken.
 */
#include "GPSDriverUBX.h"
#include "GnssTestFrames.h"
#include "UBXValsetBuilder.h"
#include "UbxReceiverModel.h"
#include "VirtualLine.h"

#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace gnsstest;

namespace {

constexpr uint32_t keyUart1Baudrate = 0x40520001;

// Latitude and longitude are in 1e-7 degrees, so 471000000 is 47.1. In flags, 0x01 goes with a
// usable fix, and 0x40 or 0x80 is added for carrier float or fixed.
QByteArray navPvt(uint8_t fixType, uint8_t flags, int32_t latE7, int32_t lonE7, uint8_t numSv = 12)
{
    QByteArray p(92, '\0');
    putU16(p, 4, 2026);
    putU8(p, 6, 12);
    putU8(p, 7, 15);
    putU8(p, 8, 21);
    putU8(p, 11, 0x07); // date, time, fully resolved
    putU8(p, 20, fixType);
    putU8(p, 21, flags);
    putU8(p, 23, numSv);
    // The payload holds longitude before latitude, the reverse of the parameter order.
    putU32(p, 24, uint32_t(lonE7));
    putU32(p, 28, uint32_t(latE7));
    putU32(p, 32, 488123); // height, mm
    putU32(p, 36, 440000); // above mean sea level
    putU32(p, 40, 1200); // hAcc, mm
    putU32(p, 44, 2300);
    // The cast keeps the two's complement bits; the carrier fix test expects -1.5 m/s back.
    putU32(p, 48, uint32_t(-1500)); // velN, mm/s
    putU32(p, 60, 1500);
    return ubxFrame(0x01, 0x07, p);
}

// Sets only the X coordinate of the mean position; Y and Z stay zero, which puts the point on the
// equator at longitude 0. Accuracy is in 0.1 mm, so 15000 means 1500 mm.
QByteArray navSvin(uint32_t duration, int32_t meanXcm, uint32_t meanAcc, bool valid, bool active)
{
    QByteArray p(40, '\0');
    putU32(p, 8, duration);
    putU32(p, 12, uint32_t(meanXcm));
    putU32(p, 28, meanAcc);
    putU8(p, 36, valid ? 1 : 0);
    putU8(p, 37, active ? 1 : 0);
    return ubxFrame(0x01, 0x3B, p);
}

// Stray bytes between frames belong to no frame, so the sizes of the frames found no longer add up
// to what was written. Empty output gives false, because the sync bytes are missing.
bool onlyWholeUbxFrames(const QByteArray& written)
{
    qsizetype total = 0;
    for (const UbxMessage& message : ubxFramesIn(written)) {
        // 8 bytes surround each payload: 2 sync, 2 class and id, 2 length, 2 checksum.
        total += 8 + message.payload.size();
    }
    return total == written.size() && written.startsWith("\xB5\x62");
}

} // namespace

// Qt runs init before each test function and again for each data row, so no row sees the receiver
// or results of the one before.
class tst_GPSDriverUBX : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void linkSetUp_data();
    void linkSetUp();
    void silentReceiverFailsAfterEveryRate();
    void wipeComesFirstAtEachRate();
    void missingMonVerFails();
    void valsetPayloadLimit();
    void boardFromMonVer_data();
    void boardFromMonVer();
    void fixedBase_data();
    void fixedBase();
    void surveyInCompletesAndStartsRtcm();
    void carrierFixLeavesPositionToHighPrecision();
    void superfluousMessageDisabledOncePerSecond();
    void rtcmBetweenUbxFrames();
    void receiverWarningsOncePerSecond();
    void monRfFirstBlock_data();
    void monRfFirstBlock();

private:
    // Call this after the receiver is final: the line is built on the object _receiver points to
    // at that moment.
    void _makeDriver(bool withSatellites = false);
    // Gives the driver's own result, 0 for success or -1 for failure, and passes back the rate
    // through the reference.
    int _configure(uint32_t& baudrate);

    // Members are destroyed in reverse order, so the driver goes before the line it points to, and
    // the line before its receiver.
    std::unique_ptr<UbxReceiverModel> _receiver;
    std::unique_ptr<VirtualLine> _line;
    std::unique_ptr<GPSDriverUBX> _driver;
    // The driver gets the address of this struct and writes into it, so tests read it directly
    // after receive.
    sensor_gps_s _gps;
    satellite_info_s _satellites;
};

void tst_GPSDriverUBX::init()
{
    // Turns an unexpected warning into a failure. It has to be repeated here because Qt drops the
    // setting after each test function; a test that expects a warning announces it with
    // ignoreMessage.
    QTest::failOnWarning(QRegularExpression(".*"));
    // Driver first, then line, then receiver, so that nothing is left pointing to an object
    // already replaced.
    _driver.reset();
    _line.reset();
    _receiver = std::make_unique<UbxReceiverModel>();
    _gps = sensor_gps_s {};
    _satellites = satellite_info_s {};
}

void tst_GPSDriverUBX::_makeDriver(bool withSatellites)
{
    _line = std::make_unique<VirtualLine>(*_receiver);
    _driver = std::make_unique<GPSDriverUBX>(
        &VirtualLine::callback, _line.get(), &_gps, withSatellites ? &_satellites : nullptr);
    // The line is also the driver's clock, so timeouts can be checked with nowMs.
    _driver->setClock(*_line);
}

// Tests start with a baudrate of 0, for which the driver searches from 38400 upwards through its
// list.
int tst_GPSDriverUBX::_configure(uint32_t& baudrate)
{
    DriverConfig config;
    config.outputMode = DriverConfig::OutputMode::RTCM;
    return _driver->configure(baudrate, config);
}

// ratesSet is the full sequence of rates set on the line: first the search up to the receiver's
// rate, then a change to the final rate if that differs. For a key-value receiver at 9600, 38400
// and 57600 fail, 9600 answers, and 115200 follows.
void tst_GPSDriverUBX::linkSetUp_data()
{
    QTest::addColumn<uint32_t>("receiverBaud");
    QTest::addColumn<bool>("takesValset");
    QTest::addColumn<QByteArray>("hardware");
    QTest::addColumn<QList<uint32_t>>("ratesSet");
    QTest::addColumn<uint32_t>("reported");

    QTest::newRow("key-value receiver at 9600, third rate tried")
        << 9600u << true << QByteArray("00190000") << QList<uint32_t> { 38400, 57600, 9600, 115200 } << 115200u;
    QTest::newRow("key-value receiver at 38400")
        << 38400u << true << QByteArray("00190000") << QList<uint32_t> { 38400, 115200 } << 115200u;
    // Already at the final rate when found, so there is one entry and no change after it.
    QTest::newRow("legacy receiver stays at 38400")
        << 38400u << false << QByteArray("00070000") << QList<uint32_t> { 38400 } << 38400u;
    QTest::newRow("legacy receiver at 9600 moved to 38400")
        << 9600u << false << QByteArray("00070000") << QList<uint32_t> { 38400, 57600, 9600, 38400 } << 38400u;
    // Differs from the row above only in the hardware string, so the last step from 38400 to
    // 115200 depends on the version the receiver reports.
    QTest::newRow("u-blox 8 moved to 115200")
        << 9600u << false << QByteArray("00080000") << QList<uint32_t> { 38400, 57600, 9600, 38400, 115200 } << 115200u;
}

void tst_GPSDriverUBX::linkSetUp()
{
    QFETCH(uint32_t, receiverBaud);
    QFETCH(bool, takesValset);
    QFETCH(QByteArray, hardware);
    QFETCH(QList<uint32_t>, ratesSet);
    QFETCH(uint32_t, reported);

    _receiver->baud = receiverBaud;
    _receiver->takesValset = takesValset;
    _receiver->hardware = hardware;
    // Without extension strings, the hardware string alone identifies the receiver.
    _receiver->extensions = {};
    _makeDriver();
    uint32_t baudrate = 0;
    QCOMPARE(_configure(baudrate), 0);
    QCOMPARE(baudrate, reported);
    QCOMPARE(_line->baudChanges, ratesSet);
    // The receiver must have followed the change too; otherwise the two ends would no longer
    // understand each other.
    QCOMPARE(_receiver->baud, reported);
    QCOMPARE(_driver->usesValset(), takesValset);
    // A legacy receiver gets its rate by another message, so this key has a value to check only in
    // the key-value rows.
    if (takesValset) {
        QCOMPARE(_receiver->lastValue(keyUart1Baudrate), int64_t(115200));
    }
    QVERIFY(onlyWholeUbxFrames(_receiver->written));
    QVERIFY(!_line->runaway);
}

void tst_GPSDriverUBX::silentReceiverFailsAfterEveryRate()
{
    // 4800 is not among the seven rates tried, so no attempt can get an answer.
    _receiver->baud = 4800;
    _makeDriver();
    uint32_t baudrate = 0;
    QCOMPARE(_configure(baudrate), -1);
    QCOMPARE(_line->baudChanges, (QList<uint32_t> { 38400, 57600, 9600, 115200, 230400, 460800, 921600 }));
    // Each rate waits 2 s for the key-value answer and 250 ms for the port answer.
    QVERIFY(_line->nowMs() >= 7 * 2250);
}

void tst_GPSDriverUBX::wipeComesFirstAtEachRate()
{
    _receiver->baud = 57600;
    _makeDriver();
    DriverConfig config;
    config.outputMode = DriverConfig::OutputMode::RTCM;
    config.wipeConfiguration = true;
    uint32_t baudrate = 0;
    QCOMPARE(_driver->configure(baudrate, config), 0);
    // Unanswered at 38400: nothing else is tried there; at 57600 the wipe, then the port test.
    QCOMPARE(_line->baudChanges, (QList<uint32_t> { 38400, 57600, 115200 }));
    // The first message logged is the wipe at 57600. The one sent at 38400 is not in the log,
    // which is why the count below is 1.
    QCOMPARE(_receiver->messages.first().msgId, uint8_t(0x09));
    QCOMPARE(_receiver->messages.first().payload.toHex(), QByteArray("1f1f0000000000001f1f000017"));
    // Second place for the key-value message shows that the wipe precedes the port test. In the
    // other order, the wipe could undo settings just made.
    QCOMPARE(_receiver->messages.at(1).msgId, uint8_t(0x8A));
    QCOMPARE(_receiver->messagesOf(0x06, 0x09).size(), 1);
}

void tst_GPSDriverUBX::missingMonVerFails()
{
    // A receiver that takes the configuration but never answers the version poll.
    class NoVersion : public UbxReceiverModel
    {
    protected:
        void received(const QByteArray& bytes) override
        {
            // Drops the whole write that holds the poll's sync, class and id bytes, so the base
            // model neither logs nor answers it.
            if (!bytes.contains("\xB5\x62\x0A\x04")) {
                UbxReceiverModel::received(bytes);
            }
        }
    };
    // Replaced before _makeDriver, since the line is bound to the receiver existing then.
    _receiver = std::make_unique<NoVersion>();
    _receiver->baud = 38400;
    _makeDriver();
    uint32_t baudrate = 0;
    QCOMPARE(_configure(baudrate), -1);
    // The port test and the rate change, nothing configured after the unanswered poll.
    QCOMPARE(_receiver->messagesOf(0x06, 0x8A).size(), 2);
}

// 4 header bytes plus 11 pairs of a 4-byte key and a 4-byte value make 4 + 11 * 8 = 92.
void tst_GPSDriverUBX::valsetPayloadLimit()
{
    UBXValsetBuilder valset;
    for (uint32_t i = 0; i < 11; ++i) {
        QVERIFY(valset.add(0x40000000 | i, i));
    }
    QCOMPARE(valset.length(), size_t(92));
    // Has to come before the call. It also makes the test fail if the warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, "buf for CFG_VALSET too small");
    QVERIFY(!valset.add(0x10000001, 1));
    // A refused pair leaves the length alone, and the 11 pairs already added can still be read
    // back.
    QCOMPARE(valset.length(), size_t(92));
    QCOMPARE(valsetPairs(QByteArray(reinterpret_cast<const char*>(valset.payload()), 92)).size(), 11);
}

// The first three rows share one hardware string, so only the extension strings can tell those
// boards apart.
void tst_GPSDriverUBX::boardFromMonVer_data()
{
    QTest::addColumn<QByteArray>("hardware");
    QTest::addColumn<QList<QByteArray>>("extensions");
    QTest::addColumn<int>("board");

    QTest::newRow("u-blox 9 F9P") << QByteArray("00190000") << QList<QByteArray> { "FWVER=HPG 1.32", "MOD=ZED-F9P" }
                                  << int(GPSDriverUBX::Board::UBlox9F9P);
    QTest::newRow("u-blox 9 L1/L5") << QByteArray("00190000") << QList<QByteArray> { "FWVER=HPGL1L5 1.40" }
                                    << int(GPSDriverUBX::Board::UBlox9L1L5);
    QTest::newRow("u-blox 9 other module")
        << QByteArray("00190000") << QList<QByteArray> { "MOD=NEO-M9N" } << int(GPSDriverUBX::Board::UBlox9);
    QTest::newRow("u-blox 10 DAN-F10N") << QByteArray("000A0000") << QList<QByteArray> { "MOD=DAN-F10N" }
                                        << int(GPSDriverUBX::Board::UBlox10DanF10N);
    QTest::newRow("generation 000B") << QByteArray("000B0000") << QList<QByteArray> {}
                                     << int(GPSDriverUBX::Board::Generation000B);
}

void tst_GPSDriverUBX::boardFromMonVer()
{
    QFETCH(QByteArray, hardware);
    QFETCH(QList<QByteArray>, extensions);
    QFETCH(int, board);

    _receiver->baud = 38400;
    _receiver->hardware = hardware;
    _receiver->extensions = extensions;
    _makeDriver();
    uint32_t baudrate = 0;
    QCOMPARE(_configure(baudrate), 0);
    QCOMPARE(int(_driver->board()), board);
    // Boards without a USB port get no USB keys; the others do.
    const bool noUsb = board == int(GPSDriverUBX::Board::UBlox10DanF10N);
    // lastValue gives -1 for a key the receiver was not sent. Comparing two booleans checks both
    // directions: no key for this board, and a key for the others.
    QCOMPARE(_receiver->lastValue(0x10770001) == -1, noUsb);
}

void tst_GPSDriverUBX::fixedBase_data()
{
    QTest::addColumn<bool>("takesValset");
    QTest::newRow("key-value configuration") << true;
    QTest::newRow("time mode message") << false;
}

// The same base position goes through both configuration paths, and must arrive with the same
// split into coarse and fine parts.
void tst_GPSDriverUBX::fixedBase()
{
    QFETCH(bool, takesValset);
    _receiver->baud = 38400;
    _receiver->takesValset = takesValset;
    _receiver->hardware = takesValset ? "00190000" : "00080000";
    _makeDriver();
    // Set before configuring, since the position is sent as part of the configuration.
    // 47.123456789 degrees splits into 471234567 * 1e-7 plus 89 * 1e-9. The height splits into
    // 48812 cm plus 34 tenths of a millimetre, and the accuracy of 20 mm becomes 200 tenths.
    _driver->setBasePosition(47.123456789, 8.5, 488.12345f, 20.f);
    uint32_t baudrate = 0;
    QCOMPARE(_configure(baudrate), 0);

    if (takesValset) {
        QCOMPARE(_receiver->lastValue(0x20030001), int64_t(2)); // fixed mode
        QCOMPARE(_receiver->lastValue(0x40030009), int64_t(471234567));
        QCOMPARE(_receiver->lastValue(0x2003000C), int64_t(89));
        QCOMPARE(_receiver->lastValue(0x4003000A), int64_t(85000000));
        QCOMPARE(_receiver->lastValue(0x4003000B), int64_t(48812));
        QCOMPARE(_receiver->lastValue(0x2003000E), int64_t(34));
        QCOMPARE(_receiver->lastValue(0x4003000F), int64_t(200));
        QCOMPARE(_receiver->lastValue(0x209102BE), int64_t(5)); // 1005 on UART1
        QCOMPARE(_receiver->lastValue(0x209102CD), int64_t(1)); // 1077
        QCOMPARE(_receiver->lastValue(0x30210001), int64_t(1000)); // 1 Hz measurements
    } else {
        const QList<UbxMessage> tmode = _receiver->messagesOf(0x06, 0x71);
        // Two messages are expected, in this order: one of all zeros, then the one with the fixed
        // position.
        QCOMPARE(tmode.size(), 2);
        QCOMPARE(tmode[0].payload, QByteArray(40, '\0'));
        const QByteArray p = tmode[1].payload;
        // Joins two little-endian bytes. The inner casts stop a byte of 0x80 or more from being
        // sign-extended. The low byte, 2, is the same fixed mode as in the key-value branch.
        QCOMPARE(uint16_t(uint8_t(p[2]) | uint8_t(p[3]) << 8), uint16_t(0x0102));
        QCOMPARE(int32_t(getU32(p, 4)), 471234567);
        QCOMPARE(int32_t(getU32(p, 12)), 48812);
        QCOMPARE(int8_t(p[16]), int8_t(89));
        QCOMPARE(int8_t(p[18]), int8_t(34));
        QCOMPARE(getU32(p, 20), 200u);
        // RTCM3 1005 at rate 5 through the per-message configuration.
        bool found = false;
        // Configuration sends many messages of this type, so the test looks for one match and does
        // not depend on its position.
        for (const UbxMessage& m : _receiver->messagesOf(0x06, 0x01)) {
            found = found || m.payload == QByteArray("\xF5\x05\x05", 3);
        }
        QVERIFY(found);
    }
}

void tst_GPSDriverUBX::surveyInCompletesAndStartsRtcm()
{
    _receiver->baud = 38400;
    _makeDriver();
    // Accuracy limit first, then the minimum duration; the two keys checked below hold them as
    // 20000 and 120.
    _driver->setSurveyInSpecs(20000, 120);
    uint32_t baudrate = 0;
    QCOMPARE(_configure(baudrate), 0);
    QCOMPARE(_receiver->lastValue(0x20030001), int64_t(1));
    QCOMPARE(_receiver->lastValue(0x40030010), int64_t(120));
    QCOMPARE(_receiver->lastValue(0x40030011), int64_t(20000));
    // This output runs during the survey and must be back at 0 once the survey has finished, as
    // checked at the end.
    QCOMPARE(_receiver->lastValue(0x20910089), int64_t(5));
    QCOMPARE(_receiver->lastValue(0x209102BE), int64_t(0)); // RTCM3 off while surveying

    // 637813700 cm is 6378137 m, the equatorial radius of the Earth ellipsoid, so the expected
    // latitude, longitude and height are all zero.
    _line->inject(navSvin(42, 637813700, 15000, false, true));
    _driver->receive(100);
    QCOMPARE(_line->surveyIn.size(), 1);
    SurveyInStatus status = _line->surveyIn.last();
    QCOMPARE(status.meanAccuracy, 1500u);
    QCOMPARE(status.duration, 42u);
    QCOMPARE(status.flags, uint8_t(SurveyInStatus::Active));
    QVERIFY(std::abs(status.latitude) < 1e-6 && std::abs(status.longitude) < 1e-6 && std::abs(status.altitude) < 0.01);
    // A report of a survey still in progress must not switch the corrections on.
    QCOMPARE(_receiver->lastValue(0x209102BE), int64_t(0));

    // Valid and no longer active: this report is what makes the driver send new configuration from
    // within receive.
    _line->inject(navSvin(130, 637813700, 9000, true, false));
    _driver->receive(300);
    QCOMPARE(_line->surveyIn.last().flags, uint8_t(SurveyInStatus::Valid));
    for (const uint32_t key : { 0x209102CD, 0x209102D2, 0x20910319, 0x209102D7, 0x20910304 }) {
        QCOMPARE(_receiver->lastValue(key), int64_t(1));
    }
    QCOMPARE(_receiver->lastValue(0x209102BE), int64_t(5));
    QCOMPARE(_receiver->lastValue(0x20910089), int64_t(0));
}

// With a carrier fixed solution, the position comes from the separate high precision message,
// while the fix type is still taken from the ordinary one.
void tst_GPSDriverUBX::carrierFixLeavesPositionToHighPrecision()
{
    _receiver->baud = 38400;
    _makeDriver();
    uint32_t baudrate = 0;
    QCOMPARE(_configure(baudrate), 0);

    _line->inject(navPvt(3, 0x01 | 0x40, 471000000, 85000000)); // carrier float
    QCOMPARE(_driver->receive(500), 1);
    QCOMPARE(_gps.fixType, uint8_t(5));
    QCOMPARE(_gps.latitude, 47.1);
    QVERIFY(_gps.velocityValid);
    QCOMPARE(_gps.velocityNorth, -1.5f);
    QVERIFY(_gps.timeUtcUsec > 0);
    QCOMPARE(_line->clocks.size(), 1);

    // 48.2 degrees differs from the stored 47.1 on purpose, so a position wrongly taken from this
    // frame would show below.
    _line->inject(navPvt(3, 0x01 | 0x80, 482000000, 85000000)); // carrier fixed
    QCOMPARE(_driver->receive(500), -1); // no position yet: the call waits for it
    QCOMPARE(_gps.fixType, uint8_t(6));
    QCOMPARE(_gps.latitude, 47.1);

    QByteArray hp(36, '\0');
    putU32(hp, 8, 85000000);
    putU32(hp, 12, 471234567);
    // The extra latitude digits in 1e-9 degrees. Without them the result would be off by 8.9e-8,
    // far beyond the 1e-10 allowed.
    putU8(hp, 25, 89);
    putU32(hp, 28, 140); // 14 mm
    _line->inject(navPvt(3, 0x01 | 0x80, 482000000, 85000000));
    // Arrives 5 ms after the ordinary frame; the same receive call has to wait for it and then
    // return 1.
    _line->inject(ubxFrame(0x01, 0x14, hp), 5);
    QCOMPARE(_driver->receive(500), 1);
    QVERIFY(std::abs(_gps.latitude - 47.123456789) < 1e-10);
    QCOMPARE(_gps.eph, 0.014f);
}

void tst_GPSDriverUBX::superfluousMessageDisabledOncePerSecond()
{
    _receiver->baud = 38400;
    _receiver->takesValset = false;
    _receiver->hardware = "00070000";
    _makeDriver();
    uint32_t baudrate = 0;
    QCOMPARE(_configure(baudrate), 0);
    // Configuration itself sends messages of this type, so only those after this count are
    // disables.
    const qsizetype before = _receiver->messagesOf(0x06, 0x01).size();

    QByteArray posllh(28, '\0');
    putU32(posllh, 8, 123456789);
    for (uint32_t i = 0; i < 8; ++i) {
        _line->inject(ubxFrame(0x01, 0x02, posllh), 100 + 200 * i); // 0.1 s to 1.5 s from now
    }
    _driver->receive(1700);
    // The injected frame carries 12.3456789 degrees; its position must be ignored, not just its
    // rate turned off.
    QCOMPARE(_gps.latitude, 0.0);
    QList<UbxMessage> disables = _receiver->messagesOf(0x06, 0x01).mid(before);
    // The frames at 0.3 to 0.9 s fall within a second of the first disable, and those at 1.3 and
    // 1.5 s within a second of the next.
    QCOMPARE(disables.size(), 2); // at 0.1 s and at 1.1 s
    for (const UbxMessage& m : disables) {
        // Class, id and rate 0. The explicit length keeps the trailing zero byte, which would
        // otherwise end the string.
        QCOMPARE(m.payload, QByteArray("\x01\x02\x00", 3));
    }
}

void tst_GPSDriverUBX::rtcmBetweenUbxFrames()
{
    _receiver->baud = 38400;
    _makeDriver();
    uint32_t baudrate = 0;
    QCOMPARE(_configure(baudrate), 0);
    // Small reads split every frame here over several reads, so the parser has to keep its state
    // between them.
    _line->chunkSize = 7;

    const QByteArray first = rtcmFrame(1005, 19, 4);
    const QByteArray second = rtcmFrame(1077, 300, 11);
    // NAV-PVT whose payload holds 0xD3 followed by a plausible length: only the real frames count.
    QByteArray pvt = navPvt(3, 0x01, int32_t(0xD300F000u & 0x7FFFFFFF), int32_t(0x00D30150));
    QByteArray badChecksum = navPvt(3, 0x01, 1, 1);
    // Flipping one bit of the last checksum byte leaves length and content intact, so only the
    // checksum can reject the frame.
    badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 0x01);
    _line->inject(
        QByteArray("\x00\x13\xD3\xFF", 4) + pvt + first + badChecksum + QByteArray(3, char(0xD3)) + second + pvt);
    // Each position ends a call; the frames after it come with the next.
    QCOMPARE(_driver->receive(500), 1);
    QCOMPARE(_gps.latitude, int32_t(0xD300F000u & 0x7FFFFFFF) * 1e-7);
    QCOMPARE(_driver->receive(500), 1);
    // Had the damaged frame been accepted, it would have ended a call of its own and a position
    // would still be left for this one.
    QCOMPARE(_driver->receive(100), -1);
    QCOMPARE(_line->rtcmFrames, (QList<QByteArray> { first, second }));
}

void tst_GPSDriverUBX::receiverWarningsOncePerSecond()
{
    _receiver->baud = 38400;
    _makeDriver();
    uint32_t baudrate = 0;
    QCOMPARE(_configure(baudrate), 0);
    // The first warning comes at 0.05 s, so those at 0.35, 0.65 and 0.95 s are held back. The one
    // at 1.25 s is more than a second later and passes; the one at 1.55 s is held back again.
    for (uint32_t i = 0; i < 6; ++i) {
        _line->inject(ubxFrame(0x04, 0x01, "antenna short " + QByteArray::number(i)), 50 + 300 * i); // 0.05 s to 1.55 s
    }
    // Injected last but due first, at 10 ms. It must neither be printed nor use up the one warning
    // allowed per second.
    _line->inject(ubxFrame(0x04, 0x02, "notice"), 10); // notices are not warnings
    QTest::ignoreMessage(QtWarningMsg, "ubx msg: antenna short 0");
    QTest::ignoreMessage(QtWarningMsg, "ubx msg: antenna short 4"); // 1.25 s
    _driver->receive(1700);
}

void tst_GPSDriverUBX::monRfFirstBlock_data()
{
    QTest::addColumn<int>("blocks");
    QTest::newRow("one block") << 1;
    QTest::newRow("two blocks, the second ignored") << 2;
}

// UBX-MON-RF: a 4-byte header, then 24-byte blocks. Every byte of the first block holds its own
// value, so a field read from the wrong place shows.
void tst_GPSDriverUBX::monRfFirstBlock()
{
    QFETCH(int, blocks);
    _receiver->baud = 38400;
    _makeDriver();
    uint32_t baudrate = 0;
    QCOMPARE(_configure(baudrate), 0);

    // One block makes 28 bytes, two make 52.
    QByteArray rf(4 + 24 * blocks, '\0');
    putU8(rf, 1, uint8_t(blocks));
    for (int block = 0; block < blocks; block++) {
        // Blocks start at offsets 4 and 28. The second holds other values in the fields checked
        // below, so a driver that let the last block win would fail.
        const int at = 4 + 24 * block;
        putU8(rf, at + 1, block == 0 ? 0x02 : 0x03); // jamming state 2 (warning)
        putU8(rf, at + 2, 2); // antenna ok
        putU16(rf, at + 12, uint16_t(block == 0 ? 87 : 999)); // noisePerMS
        putU16(rf, at + 14, uint16_t(block == 0 ? 4321 : 8000)); // agcCnt
        putU8(rf, at + 16, uint8_t(block == 0 ? 42 : 200)); // jamInd
        // Stored as the byte 251, the two's complement form of -5.
        putU8(rf, at + 17, uint8_t(-5)); // ofsI
        putU8(rf, at + 18, 150); // magI
        putU8(rf, at + 19, uint8_t(7)); // ofsQ
        putU8(rf, at + 20, 160); // magQ
    }
    _line->inject(ubxFrame(0x0A, 0x38, rf));
    _driver->receive(300);
    QCOMPARE(_gps.jammingState, uint8_t(2));
    QCOMPARE(_gps.noisePerMs, 87);
    QCOMPARE(_gps.automaticGainControl, uint16_t(4321));
    QCOMPARE(_gps.jammingIndicator, uint8_t(42));
}

QTEST_GUILESS_MAIN(tst_GPSDriverUBX)
#include "tst_GPSDriverUBX.moc"
