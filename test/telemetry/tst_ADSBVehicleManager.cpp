// ADS-B traffic: SBS-1 lines parsed into records, the TCP reader against a feed served by the test
// on 127.0.0.1 (reached by name), the pacing of its parser, and the target list fed by both
// sources with its stale expiry.

#include "ADSBTCPLink.h"
#include "ADSBVehicle.h"
#include "ADSBVehicleManager.h"
#include "ADSBVehicleManagerSettings.h"
#include "Fact.h"
#include "QmlObjectListModel.h"
#include "SettingsTestHelpers.h"
#include "msgs/adsb_vehicle.h"

#include <QtCore/QRegularExpression>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cstring>

// Lets the enum be a column type in parseLine_data() and be read back by QFETCH. The macro has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ADSBTCPLink::ParseResult)

namespace {

// Counting from 0, field 4 is the address, 11 the altitude in feet, 14 and 15 latitude and
// longitude. The line has 22 fields, the last at index 21.
const QString positionLine = QStringLiteral("MSG,3,1,1,ABC123,1,,,,,,35000,,,51.5,-0.1,,,,0,0,0");

mavlink_message_t adsbVehicle(uint32_t icao, uint16_t flags, uint8_t tslc, const char* callsign = "KVX1")
{
    // Nine zeroed bytes, the width of the MAVLink callsign field; qstrncpy() cuts a longer name to
    // eight characters and keeps the terminator.
    char sign[9] {};
    qstrncpy(sign, callsign, sizeof(sign));
    mavlink_message_t message {};
    mavlink_pack_adsb_vehicle(
        1, 1, 0, &message, icao, 515000000, -1000000, 0, 1066800, 9000, 0, 0, sign, 0, tslc, flags, 0);
    return message;
}

// An SBS server: accepts one connection and writes what the test gives it.
class FeedServer
{
public:
    // Port 0 lets the system choose a free port, which the tests read back with serverPort(), so
    // parallel runs do not collide.
    FeedServer() { server.listen(QHostAddress::LocalHost, 0); }
    // Keeps the event loop running for up to 3 s while the connection comes in, and returns null
    // if none does. The socket belongs to the QTcpServer, so it must not be used after the
    // FeedServer is gone.
    QTcpSocket* waitForClient()
    {
        if (!QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 3000)) {
            return nullptr;
        }
        client = server.nextPendingConnection();
        return client;
    }
    QTcpServer server;
    QTcpSocket* client = nullptr;
};

} // namespace

class tst_ADSBVehicleManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    // Makes any warning with text fail the running test. It holds for one test function only,
    // hence init() and not initTestCase(); a test that expects a warning announces it with
    // ignoreMessage().
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }
    void parseLine_data();
    void parseLine();
    void feedReachedByHostName();
    void linesParsedAtMostHundredPerTick();
    void overlongLineDropped();
    void serverErrorShown();
    void adsbVehicleMessage_data();
    void adsbVehicleMessage();
    void targetsExpireWithoutServer();
    void switchingOffRemovesEveryTarget();
};

// Three outcomes are told apart: Record fills the info, Ignored is a well-formed line with nothing
// to use, Malformed is one that cannot be read. The last column is the bit set of the filled
// fields: 1 callsign, 2 position, 4 altitude, 8 heading. A position line gives 22, which is 2 + 4
// + 16, the 16 going with the alert flag.
void tst_ADSBVehicleManager::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<ADSBTCPLink::ParseResult>("result");
    QTest::addColumn<uint>("validFields");
    using R = ADSBTCPLink::ParseResult;
    QTest::newRow("position") << positionLine << R::Record << 22u;
    QTest::newRow("position, altitude with H")
        << QStringLiteral("MSG,3,1,1,ABC123,1,,,,,,35000H,,,51.5,-0.1,,,,0,0,0") << R::Record << 22u;
    // Both coordinates zero counts as no position, so the line is skipped and not reported as
    // broken, unlike latitude 91, which is outside the range.
    QTest::newRow("position at 0, 0") << QStringLiteral("MSG,3,1,1,ABC123,1,,,,,,35000,,,0,0,,,,0,0,0") << R::Ignored
                                      << 0u;
    QTest::newRow("position, latitude 91")
        << QStringLiteral("MSG,3,1,1,ABC123,1,,,,,,35000,,,91,0,,,,0,0,0") << R::Malformed << 0u;
    // Numbers that parse but are no position or heading.
    for (const char* text : { "nan", "inf", "-inf", "NaN" }) {
        const QString word = QString::fromLatin1(text);
        // Each of the four words goes into latitude, longitude and heading in turn, giving 12
        // rows; addRow() formats the word into the name so a failure shows which one it was.
        QTest::addRow("position, latitude %s", text)
            << QStringLiteral("MSG,3,1,1,ABC123,1,,,,,,35000,,,%1,-0.1,,,,0,0,0").arg(word) << R::Malformed << 0u;
        QTest::addRow("position, longitude %s", text)
            << QStringLiteral("MSG,3,1,1,ABC123,1,,,,,,35000,,,51.5,%1,,,,0,0,0").arg(word) << R::Malformed << 0u;
        QTest::addRow("velocity, heading %s", text)
            << QStringLiteral("MSG,4,1,1,ABC123,1,,,,,,,,%1,").arg(word) << R::Malformed << 0u;
    }
    QTest::newRow("position, altitude not a number")
        << QStringLiteral("MSG,3,1,1,ABC123,1,,,,,,high,,,51.5,-0.1,,,,0,0,0") << R::Malformed << 0u;
    QTest::newRow("position, too few fields")
        << QStringLiteral("MSG,3,1,1,ABC123,1,,,,,,35000,,,51.5") << R::Malformed << 0u;
    QTest::newRow("callsign") << QStringLiteral("MSG,1,1,1,ABC123,1,,,,,  TEST01  ,") << R::Record << 1u;
    QTest::newRow("callsign blank") << QStringLiteral("MSG,1,1,1,ABC123,1,,,,,   ,") << R::Ignored << 0u;
    QTest::newRow("type 10 reads as 1") << QStringLiteral("MSG,10,1,1,ABC123,1,,,,,TEST01,") << R::Record << 1u;
    QTest::newRow("velocity") << QStringLiteral("MSG,4,1,1,ABC123,1,,,,,,,,270.5,") << R::Record << 8u;
    QTest::newRow("type 2") << QStringLiteral("MSG,2,1,1,ABC123,1,,,,,TEST01,") << R::Ignored << 0u;
    QTest::newRow("type 7") << QStringLiteral("MSG,7,1,1,ABC123,1,,,,,TEST01,") << R::Ignored << 0u;
    QTest::newRow("short") << QStringLiteral("MSG,") << R::Malformed << 0u;
    QTest::newRow("not MSG") << QStringLiteral("STA,3,1,1,ABC123") << R::Malformed << 0u;
    QTest::newRow("address not hex") << QStringLiteral("MSG,1,1,1,XYZ,1,,,,,TEST01,") << R::Malformed << 0u;
}

void tst_ADSBVehicleManager::parseLine()
{
    QFETCH(QString, line);
    QFETCH(ADSBTCPLink::ParseResult, result);
    QFETCH(uint, validFields);
    ADSB::VehicleInfo_t info;
    QCOMPARE(ADSBTCPLink::parseLine(line, info), result);
    // The info is compared only for a Record; for the other two results the return value is the
    // whole check.
    if (result != ADSBTCPLink::ParseResult::Record) {
        return;
    }
    QCOMPARE(info.icaoAddress, 0xABC123u);
    QCOMPARE(info.validFields, validFields);
    if (validFields == 22u) {
        QCOMPARE(info.coordinate, QGeoCoordinate(51.5, -0.1));
        // 35000 feet times 0.3048 is 10668 metres; the row with the H suffix has to give the same
        // value.
        QCOMPARE(info.altitude, 10668.0);
        QCOMPARE(info.alert, false);
    } else if (validFields == 1u) {
        QCOMPARE(info.callsign, QStringLiteral("TEST01"));
    } else {
        QCOMPARE(info.heading, 270.5);
    }
}

void tst_ADSBVehicleManager::feedReachedByHostName()
{
    SettingsFixture fixture;
    RecordingAppBackend app;
    FeedServer feed;
    ADSBVehicleManagerSettings settings;
    settings.adsbServerHostAddress()->setRawValue(QStringLiteral("localhost"));
    settings.adsbServerPort()->setRawValue(QString::number(feed.server.serverPort()));
    ADSBVehicleManager manager(&settings);
    // Switched on after the manager was built, so the link has to come from the manager following
    // the setting. serverErrorShown() covers the other order, with the setting already on at
    // construction.
    settings.adsbServerConnectEnabled()->setRawValue(true);
    QVERIFY(manager.tcpLink());
    QTcpSocket* const client = feed.waitForClient();
    QVERIFY(client);
    // Both lines carry the same address, so the second updates the first one's target. The
    // position has to come first, because a callsign alone makes no target; the blank after KVX123
    // must be trimmed.
    client->write((positionLine + QStringLiteral("\r\nMSG,1,1,1,ABC123,1,,,,,KVX123 ,\r\n")).toLatin1());
    QTRY_COMPARE(manager.adsbVehicles()->count(), 1);
    ADSBVehicle* const target = manager.vehicle(0xABC123);
    QVERIFY(target);
    QCOMPARE(target->coordinate(), QGeoCoordinate(51.5, -0.1));
    QTRY_COMPARE(target->callsign(), QStringLiteral("KVX123"));
    QVERIFY(app.appMessages.isEmpty());
}

void tst_ADSBVehicleManager::linesParsedAtMostHundredPerTick()
{
    FeedServer feed;
    ADSBTCPLink link(QStringLiteral("127.0.0.1"), feed.server.serverPort());
    // The test drives the ticks.
    link.setProcessInterval(3600000);
    QTcpSocket* const client = feed.waitForClient();
    QVERIFY(client);
    QByteArray lines;
    for (int i = 0; i < 250; i++) {
        lines += QStringLiteral("MSG,3,1,1,%1,1,,,,,,1000,,,51.5,-0.1,,,,0,0,0\n")
                     .arg(i + 1, 6, 16, QLatin1Char('0'))
                     .toLatin1();
    }
    client->write(lines);
    QTRY_COMPARE(link.queuedLines(), 250);
    QVERIFY(link.processing());
    QSignalSpy records(&link, &ADSBTCPLink::adsbVehicleUpdate);
    // Three ticks empty the queue: 100, 100 and the remaining 50, after which processing has to
    // stop. The slot is called by name and runs directly, so the count can be compared without
    // waiting.
    for (const int expected : { 100, 200, 250 }) {
        QVERIFY(QMetaObject::invokeMethod(&link, "_processLines"));
        QCOMPARE(records.count(), expected);
    }
    QVERIFY(!link.processing());
    // At 50 ms a tick and 100 lines each, the reader handles up to 2000 lines a second.
    QCOMPARE(ADSBTCPLink::processIntervalMsecs, 50);
}

void tst_ADSBVehicleManager::overlongLineDropped()
{
    FeedServer feed;
    ADSBTCPLink link(QStringLiteral("127.0.0.1"), feed.server.serverPort());
    link.setProcessInterval(5);
    QTcpSocket* const client = feed.waitForClient();
    QVERIFY(client);
    QSignalSpy records(&link, &ADSBTCPLink::adsbVehicleUpdate);
    // Has to come before the data is sent, since init() turns any unannounced warning into a
    // failure. The test also fails if this warning never appears.
    QTest::ignoreMessage(QtWarningMsg, "SBS line longer than 1024 bytes dropped");
    // A line with no end in sight, in pieces, then a good one.
    client->write("MSG,3," + QByteArray(700, 'x'));
    // Flushing and waiting makes it likely that the pieces arrive apart. The first is 706 bytes,
    // below the limit; the second brings the line to 1406, so the rest up to the newline must be
    // dropped too, and the good line after it still read.
    client->flush();
    QTest::qWait(20);
    client->write(QByteArray(700, 'y') + "\n" + positionLine.toLatin1() + "\n");
    QTRY_COMPARE(records.count(), 1);
    QCOMPARE(records.first().first().value<ADSB::VehicleInfo_t>().icaoAddress, 0xABC123u);
}

void tst_ADSBVehicleManager::serverErrorShown()
{
    SettingsFixture fixture;
    RecordingAppBackend app;
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    ADSBVehicleManagerSettings settings;
    settings.adsbServerHostAddress()->setRawValue(QStringLiteral("127.0.0.1"));
    settings.adsbServerPort()->setRawValue(QString::number(closedPort));
    settings.adsbServerConnectEnabled()->setRawValue(true);
    ADSBVehicleManager manager(&settings);
    QTRY_COMPARE(app.appMessages.count(), 1);
    QVERIFY2(
        app.appMessages.first().startsWith(QStringLiteral("ADSB Server Error: ")), qPrintable(app.appMessages.first()));
    // The setting stays on.
    QVERIFY(settings.adsbServerConnectEnabled()->rawValue().toBool());
}

// Flags 7 announce coordinates, altitude and heading and give 2 + 4 + 8, plus 1 for the callsign,
// which is filled without a flag of its own. An age of 15 s is still accepted and 16 s is not;
// without valid coordinates the whole message is refused, whatever else it holds.
void tst_ADSBVehicleManager::adsbVehicleMessage_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("tslc");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<uint>("validFields");
    QTest::newRow("coordinates, altitude, heading") << 7u << 1 << true << 15u;
    QTest::newRow("coordinates only") << 1u << 15 << true << 3u;
    QTest::newRow("heard 16 s ago") << 7u << 16 << false << 0u;
    QTest::newRow("no valid coordinates") << 6u << 0 << false << 0u;
}

void tst_ADSBVehicleManager::adsbVehicleMessage()
{
    QFETCH(uint, flags);
    QFETCH(int, tslc);
    QFETCH(bool, accepted);
    QFETCH(uint, validFields);
    const std::optional<ADSB::VehicleInfo_t> info
        = ADSBVehicleManager::vehicleInfoFromMavlink(adsbVehicle(0x123456, uint16_t(flags), uint8_t(tslc)));
    QCOMPARE(info.has_value(), accepted);
    if (!accepted) {
        return;
    }
    QCOMPARE(info->icaoAddress, 0x123456u);
    QCOMPARE(info->validFields, validFields);
    QCOMPARE(info->callsign, QStringLiteral("KVX1"));
    QCOMPARE(info->coordinate, QGeoCoordinate(51.5, -0.1));
    // In this table altitude and heading are announced together or not at all, so the altitude bit
    // decides for both.
    if (validFields & ADSB::AltitudeAvailable) {
        QCOMPARE(info->altitude, 1066.8);
        QCOMPARE(info->heading, 90.0);
    }
}

void tst_ADSBVehicleManager::targetsExpireWithoutServer()
{
    SettingsFixture fixture;
    ADSBVehicleManagerSettings settings;
    ADSBVehicleManager manager(&settings);
    QVERIFY(!manager.tcpLink());
    // Much shorter than the 120000 ms checked at the end, so that the 250 ms of reporting below
    // outlasts the expiry.
    manager.setStaleTiming(10, 100);
    // A record without a position makes no target; one from a vehicle does.
    ADSB::VehicleInfo_t callsignOnly;
    callsignOnly.icaoAddress = 1;
    callsignOnly.callsign = QStringLiteral("X");
    callsignOnly.validFields = ADSB::CallsignAvailable;
    manager.adsbVehicleUpdate(callsignOnly);
    QCOMPARE(manager.adsbVehicles()->count(), 0);
    manager.adsbVehicleUpdate(*ADSBVehicleManager::vehicleInfoFromMavlink(adsbVehicle(0x123456, 7, 0)));
    manager.adsbVehicleUpdate(*ADSBVehicleManager::vehicleInfoFromMavlink(adsbVehicle(0x654321, 7, 0)));
    QCOMPARE(manager.adsbVehicles()->count(), 2);
    // One keeps reporting (an empty callsign clears the known one); the silent one goes.
    QElapsedTimer clock;
    clock.start();
    // Reports about every 10 ms and lets the timers run in between, so one target stays fresh
    // while the other gets no update after its first.
    while (clock.elapsed() < 250) {
        manager.adsbVehicleUpdate(*ADSBVehicleManager::vehicleInfoFromMavlink(adsbVehicle(0x123456, 7, 0, "")));
        QTest::qWait(10);
    }
    QTRY_COMPARE(manager.adsbVehicles()->count(), 1);
    QVERIFY(manager.vehicle(0x123456));
    QVERIFY(!manager.vehicle(0x654321));
    QCOMPARE(manager.vehicle(0x123456)->callsign(), QString());
    QCOMPARE(ADSBVehicleManager::staleTimeoutMsecs, 120000);
}

void tst_ADSBVehicleManager::switchingOffRemovesEveryTarget()
{
    SettingsFixture fixture;
    FeedServer feed;
    ADSBVehicleManagerSettings settings;
    settings.adsbServerHostAddress()->setRawValue(QStringLiteral("127.0.0.1"));
    settings.adsbServerPort()->setRawValue(QString::number(feed.server.serverPort()));
    ADSBVehicleManager manager(&settings);
    settings.adsbServerConnectEnabled()->setRawValue(true);
    // This target comes from a MAVLink message and not from the feed, yet switching the server off
    // has to remove it as well. The count is compared without waiting, so the removal must happen
    // within the setting change.
    manager.adsbVehicleUpdate(*ADSBVehicleManager::vehicleInfoFromMavlink(adsbVehicle(0x123456, 7, 0)));
    QCOMPARE(manager.adsbVehicles()->count(), 1);
    settings.adsbServerConnectEnabled()->setRawValue(false);
    QCOMPARE(manager.adsbVehicles()->count(), 0);
    QVERIFY(!manager.tcpLink());
}

// Sockets and timers need an event loop but no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_ADSBVehicleManager)
#include "tst_ADSBVehicleManager.moc"
