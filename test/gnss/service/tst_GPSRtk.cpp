// The RTK base station end to end: a scripted u-blox receiver on a pseudo-terminal, the provider
// thread opening it through QSerialPort, and two scripted vehicles over UDP receiving the
// corrections; the receiver kind from the board name, the provider's failures and stops, and the
// link manager's auto-connect on a made-up port list.

#include "AutoConnectSettings.h"
#include "Fact.h"
#include "GPSDriverClock.h"
#include "GPSManager.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "GnssTestFrames.h"
#include "KVXSerialPortInfo.h"
#include "PtyLine.h"
#include "RTCMMavlink.h"
#include "RTKSettings.h"
#include "RtcmReassembler.h"
#include "UbxReceiverModel.h"
#include "VehicleTestFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

#include <atomic>

using namespace gnsstest;

namespace {

// The drivers' waits pass four times faster than real time; every byte still crosses the
// terminal at its line speed.
class FastClock : public GPSDriverClock
{
public:
    FastClock() { _elapsed.start(); }
    uint64_t steadyMicros() const override { return uint64_t(_elapsed.nsecsElapsed() / 1000) * 4; }

private:
    QElapsedTimer _elapsed;
};

// The drivers' waits pass a thousand times slower than real time: a baud search, or any other
// wait of theirs, outlasts every test.
class CrawlingClock : public GPSDriverClock
{
public:
    CrawlingClock() { _elapsed.start(); }
    uint64_t steadyMicros() const override { return uint64_t(_elapsed.nsecsElapsed() / 1000000); }

private:
    QElapsedTimer _elapsed;
};

// Long enough that a stop that waited for the provider's own time-outs would hit it, and then
// warn and leave the thread running.
constexpr int longStopWaitMsecs = 60000;

// A ZED-F9P on its own pseudo-terminal, and a base station for it.
struct F9PReceiver : UbxReceiverModel {
    // At the first rate the drivers try, so the tests spend no time on the baud search.
    F9PReceiver()
    {
        baud = 38400;
        extensions = { "MOD=ZED-F9P" };
    }
};
struct F9PBase {
    F9PReceiver receiver;
    PtyLine line { receiver };
    GPSRtk rtk;
};

// A u-blox receiver that never answers at any speed.
class MuteReceiver : public UbxReceiverModel
{
public:
    // At the first rate the drivers try, so that it hears their first attempt.
    MuteReceiver() { baud = 38400; }

    std::atomic_bool heard { false }; // set on the line's thread

protected:
    void received(const QByteArray&) override { heard = true; }
};

QByteArray navSvin(uint32_t durationS, uint32_t meanAccuracyMm, bool valid, bool active)
{
    QByteArray svin(40, '\0');
    putU32(svin, 8, durationS);
    putU32(svin, 12, 637813700); // ECEF x in cm: latitude and longitude 0
    putU32(svin, 28, meanAccuracyMm * 10); // 0.1 mm
    putU8(svin, 36, valid ? 1 : 0);
    putU8(svin, 37, active ? 1 : 0);
    return ubxFrame(0x01, 0x3B, svin);
}

} // namespace

class tst_GPSRtk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void receiverType_data();
    void receiverType();
    void surveyInEndToEnd();
    void garbageNeverReachesTheVehicles();
    void fixedPositionIsConfigured();
    void outOfRangeSettingStartsNothing();
    void unopenablePort();
    void silentReceiverIsConfiguredAgain();
    void stopDuringBlockedReceive();
    void stopDuringLongConfiguration();
    void startWhileRunningReplacesTheProvider();
    void autoConnectStartsAndStops();

private:
    static RTKSettings* rtkSettings() { return SettingsManager::instance()->rtkSettings(); }
    static GPSRTKFactGroup* facts(GPSRtk& rtk) { return static_cast<GPSRTKFactGroup*>(rtk.gpsRtkFactGroup()); }
    static GPSProvider* provider(GPSRtk& rtk) { return rtk.findChild<GPSProvider*>(); }
    void _startOn(GPSRtk& rtk, const PtyLine& line, int receiveTimeoutMsecs = 1200);
    // Started, and the receiver configured; false when it never was.
    bool _configured(F9PBase& base, int receiveTimeoutMsecs = 1200);
    bool _connectBoth();

    FastClock _clock;
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testA;
    std::unique_ptr<TestVehicle> _testB;
};

void tst_GPSRtk::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoGPSRtkTest"));
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
    qRegisterMetaType<Vehicle*>("Vehicle*");
    registerGPSMetaTypes();
}

void tst_GPSRtk::init()
{
    // The u-blox driver warns of the failed read with which a stop ends its wait; anything else
    // fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!ubx poll_or_read err$)")));
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testA = std::make_unique<TestVehicle>();
    _testB = std::make_unique<TestVehicle>();
    _testB->setSystemId(2);
    rtkSettings()->surveyInAccuracyLimit()->setRawValue(2.0);
    rtkSettings()->surveyInMinObservationDuration()->setRawValue(180);
    rtkSettings()->useFixedBasePosition()->setRawValue(false);
}

void tst_GPSRtk::cleanup()
{
    _links.reset();
    _testA.reset();
    _testB.reset();
    _backend.reset();
}

bool tst_GPSRtk::_connectBoth()
{
    return VehicleTest::linkVehicle(*_testA, *_links) && VehicleTest::linkVehicle(*_testB, *_links);
}

void tst_GPSRtk::_startOn(GPSRtk& rtk, const PtyLine& line, int receiveTimeoutMsecs)
{
    GPSProvider::Timing timing;
    timing.receiveTimeoutMsecs = receiveTimeoutMsecs;
    timing.driverClock = &_clock;
    rtk.setProviderTiming(timing);
    rtk.startReceiver(line.slavePath(), u"U-blox RTK GPS");
}

bool tst_GPSRtk::_configured(F9PBase& base, int receiveTimeoutMsecs)
{
    _startOn(base.rtk, base.line, receiveTimeoutMsecs);
    return QTest::qWaitFor([&base] { return facts(base.rtk)->connected()->rawValue().toBool(); }, 15000);
}

void tst_GPSRtk::receiverType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::newRow("u-blox board") << "U-blox RTK GPS" << int(GPSProvider::UBlox);
    QTest::newRow("Trimble in capitals") << "TRIMBLE RTK GPS" << int(GPSProvider::Trimble);
    QTest::newRow("Septentrio") << "Septentrio RTK GPS" << int(GPSProvider::Septentrio);
    QTest::newRow("Femtomes") << "femtomes base" << int(GPSProvider::Femtomes);
    QTest::newRow("neither word") << "Some GNSS" << int(GPSProvider::UBlox);
    QTest::newRow("trimble before septentrio") << "septentrio or trimble" << int(GPSProvider::Trimble);
}

void tst_GPSRtk::receiverType()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QCOMPARE(GPSRtk::receiverType(text), type);
}

void tst_GPSRtk::surveyInEndToEnd()
{
    QVERIFY(_connectBoth());
    F9PBase base;
    QVERIFY(base.line.isOpen());
    UbxReceiverModel& receiver = base.receiver;
    PtyLine& line = base.line;
    GPSRtk& rtk = base.rtk;
    // A stale position of an earlier survey-in never passes for this one's.
    facts(rtk)->valid()->setRawValue(true);
    _startOn(rtk, line);
    QCOMPARE(facts(rtk)->valid()->rawValue().toBool(), false);
    // Not connected before the receiver took its configuration.
    QCOMPARE(facts(rtk)->connected()->rawValue().toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(facts(rtk)->connected()->rawValue().toBool(), 15000);

    const QByteArray small = rtcmFrame(1005, 19, 1); // 25 bytes
    const QByteArray large = rtcmFrame(1077, 394, 2); // 400 bytes
    const QByteArray tooLarge = rtcmFrame(1127, 1023, 3); // 1029 bytes: more than four fragments
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("RTCM message of 1029 bytes is too long")));
    line.stream(navSvin(181, 1500, true, false) + small + large + tooLarge + small);
    for (TestVehicle* const vehicle : { _testA.get(), _testB.get() }) {
        QTRY_COMPARE_WITH_TIMEOUT(RtcmReassembler::of(*vehicle).complete, (QList<QByteArray> { small, large, small }), 5000);
    }
    QCOMPARE(rtk.forwarder()->droppedMessages(), 1);
    QCOMPARE(facts(rtk)->currentAccuracy()->rawValue().toDouble(), 1.5);
    QCOMPARE(facts(rtk)->currentDuration()->rawValue().toDouble(), 181.0);
    QCOMPARE(facts(rtk)->valid()->rawValue().toBool(), true);
    QCOMPARE(facts(rtk)->active()->rawValue().toBool(), false);

    rtk.stopReceiver();
    QCOMPARE(facts(rtk)->connected()->rawValue().toBool(), false);
    line.stop();
    QCOMPARE(receiver.lastValue(0x20030001), int64_t(1)); // survey-in
    QCOMPARE(receiver.lastValue(0x40030011), int64_t(20000)); // 2.0 m in 0.1 mm
    QCOMPARE(receiver.lastValue(0x40030010), int64_t(180));
}

void tst_GPSRtk::garbageNeverReachesTheVehicles()
{
    QVERIFY(VehicleTest::linkVehicle(*_testA, *_links));
    F9PBase base;
    QVERIFY(_configured(base));
    PtyLine& line = base.line;

    // Line noise with preambles in it, a frame with one flipped bit and a truncated one around
    // a good frame: only the good one is a correction.
    QByteArray noise;
    for (int i = 0; i < 600; ++i) {
        noise.append(char((i * 37 + 11) & 0xFF));
    }
    noise[100] = char(0xD3);
    noise[300] = char(0xD3);
    QByteArray flipped = rtcmFrame(1005, 19, 4);
    flipped[10] = char(flipped[10] ^ 0x04);
    const QByteArray good = rtcmFrame(1074, 200, 5);
    line.stream(navSvin(181, 1500, true, false) + noise + flipped + good + rtcmFrame(1005, 19, 6).left(12));
    line.stream(rtcmFrame(1006, 21, 7));
    QTRY_VERIFY_WITH_TIMEOUT(RtcmReassembler::of(*_testA).complete.contains(rtcmFrame(1006, 21, 7)), 5000);
    const QList<QByteArray> complete = RtcmReassembler::of(*_testA).complete;
    QVERIFY(complete.contains(good));
    QVERIFY(!complete.contains(flipped));
    for (const QByteArray& frame : complete) {
        QCOMPARE(crc24q(frame.left(frame.size() - 3)),
            uint32_t(uint8_t(frame[frame.size() - 3])) << 16 | uint32_t(uint8_t(frame[frame.size() - 2])) << 8
                | uint8_t(frame[frame.size() - 1]));
    }
    base.rtk.stopReceiver();
}

void tst_GPSRtk::fixedPositionIsConfigured()
{
    rtkSettings()->useFixedBasePosition()->setRawValue(true);
    rtkSettings()->fixedBasePositionLatitude()->setRawValue(47.5);
    rtkSettings()->fixedBasePositionLongitude()->setRawValue(8.25);
    rtkSettings()->fixedBasePositionAltitude()->setRawValue(400.0);
    rtkSettings()->fixedBasePositionAccuracy()->setRawValue(0.5);
    F9PBase base;
    QVERIFY(_configured(base));
    base.rtk.stopReceiver();
    base.line.stop();
    const UbxReceiverModel& receiver = base.receiver;
    QCOMPARE(receiver.lastValue(0x20030001), int64_t(2)); // fixed
    QCOMPARE(receiver.lastValue(0x4003000F), int64_t(5000)); // 500 mm in 0.1 mm
    QCOMPARE(receiver.lastValue(0x40030009), int64_t(475000000)); // latitude 1e-7 degrees
}

void tst_GPSRtk::outOfRangeSettingStartsNothing()
{
    rtkSettings()->surveyInAccuracyLimit()->setRawValue(-3.0);
    GPSRtk rtk;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("surveyInAccuracyLimit.? is out of range")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("RTK base station not started")));
    rtk.startReceiver(QStringLiteral("/dev/ttyACM0"), u"U-blox RTK GPS");
    QVERIFY(!rtk.receiverRunning());
    QCOMPARE(facts(rtk)->connected()->rawValue().toBool(), false);
}

void tst_GPSRtk::unopenablePort()
{
    GPSRtk rtk;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("GPS: Failed to open Serial Device")));
    rtk.startReceiver(QStringLiteral("/dev/kvx-no-such-port"), u"U-blox RTK GPS");
    QTRY_VERIFY_WITH_TIMEOUT(!rtk.receiverRunning(), 3000);
    QCOMPARE(facts(rtk)->connected()->rawValue().toBool(), false);
}

void tst_GPSRtk::silentReceiverIsConfiguredAgain()
{
    F9PBase base;
    UbxReceiverModel& receiver = base.receiver;
    PtyLine& line = base.line;
    GPSRtk& rtk = base.rtk;
    _startOn(rtk, line, 100);
    GPSProvider* const running = provider(rtk);
    QVERIFY(running);
    QSignalSpy configured(running, &GPSProvider::receiverConfigured);
    QSignalSpy lost(running, &GPSProvider::receiverLost);
    QTRY_COMPARE_WITH_TIMEOUT(configured.count(), 1, 15000);
    // Nothing comes after the configuration: three silent receives, then the next configuration.
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(configured.count(), 2, 15000);
    QVERIFY(rtk.receiverRunning());
    rtk.stopReceiver();
    line.stop();
    QCOMPARE(receiver.messagesOf(0x0A, 0x04).size() >= 2, true); // MON-VER asked twice
}

void tst_GPSRtk::stopDuringBlockedReceive()
{
    F9PBase base;
    // A receive that would block for an hour: only the stop can end it.
    QVERIFY(_configured(base, 3600 * 1000));
    GPSRtk& rtk = base.rtk;
    rtk.setStopWaitMsecs(longStopWaitMsecs);
    const QPointer<GPSProvider> running = provider(rtk);
    QVERIFY(running);
    rtk.stopReceiver();
    // The thread had ended when the stop returned: the wait did not give up on it.
    QVERIFY(running);
    QVERIFY(running->isFinished());
    QVERIFY(!rtk.receiverRunning());
    QCOMPARE(facts(rtk)->connected()->rawValue().toBool(), false);
}

void tst_GPSRtk::stopDuringLongConfiguration()
{
    MuteReceiver receiver;
    PtyLine line(receiver);
    GPSRtk rtk;
    rtk.setStopWaitMsecs(longStopWaitMsecs);
    // The baud search of a receiver that never answers, on a clock that crawls: it never ends by
    // itself.
    const CrawlingClock crawling;
    GPSProvider::Timing timing;
    timing.driverClock = &crawling;
    rtk.setProviderTiming(timing);
    rtk.startReceiver(line.slavePath(), u"U-blox RTK GPS");
    QVERIFY(rtk.receiverRunning());
    // Stopped once the search is under way, not while the port is still being opened.
    QTRY_VERIFY(receiver.heard);
    const QPointer<GPSProvider> running = provider(rtk);
    QVERIFY(running);
    rtk.stopReceiver();
    // The thread had ended when the stop returned: the wait did not give up on it.
    QVERIFY(running);
    QVERIFY(running->isFinished());
    QVERIFY(!rtk.receiverRunning());
}

void tst_GPSRtk::startWhileRunningReplacesTheProvider()
{
    MuteReceiver first;
    PtyLine firstLine(first);
    F9PReceiver second;
    PtyLine secondLine(second);
    GPSRtk rtk;
    _startOn(rtk, firstLine);
    const QPointer<GPSProvider> old = provider(rtk);
    QVERIFY(old);
    _startOn(rtk, secondLine);
    QTRY_VERIFY_WITH_TIMEOUT(old.isNull(), 3000);
    QCOMPARE(rtk.findChildren<GPSProvider*>().size(), 1);
    QVERIFY(rtk.receiverRunning());
    QTRY_VERIFY_WITH_TIMEOUT(facts(rtk)->connected()->rawValue().toBool(), 15000);
    rtk.stopReceiver();
}

void tst_GPSRtk::autoConnectStartsAndStops()
{
    MuteReceiver receiver;
    PtyLine line(receiver);
    GPSManager* const manager = GPSManager::instance();
    QCOMPARE(RtkBaseStation::installed(), static_cast<RtkBaseStation*>(manager));
    manager->gpsRtk()->setProviderTiming(GPSProvider::Timing());
    SettingsManager::instance()->autoConnectSettings()->autoConnectRTKGPS()->setRawValue(true);
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);

    KVXSerialPortInfo::Description board;
    board.portName = line.slavePath().section(QLatin1Char('/'), -1);
    board.systemLocation = line.slavePath();
    board.hasVendorIdentifier = board.hasProductIdentifier = true;
    board.vendorIdentifier = 5446;
    board.productIdentifier = 425;
    KVXSerialPortInfo::overrideAvailablePorts({ KVXSerialPortInfo(board) });
    const auto pass = [] { QVERIFY(QMetaObject::invokeMethod(LinkManager::instance(), "_updateAutoConnectLinks")); };
    for (int i = 0; i < 7; ++i) {
        pass();
    }
    QVERIFY(manager->receiverRunning());
    QVERIFY(LinkManager::instance()->links().isEmpty());

    KVXSerialPortInfo::overrideAvailablePorts({});
    pass();
    QVERIFY(!manager->receiverRunning());
    KVXSerialPortInfo::restoreAvailablePorts();
}

QTEST_GUILESS_MAIN(tst_GPSRtk)
#include "tst_GPSRtk.moc"
