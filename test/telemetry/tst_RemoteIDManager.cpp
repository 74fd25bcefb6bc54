// Remote ID against a vehicle played by the test: the transmitter's arm status, the 1 Hz messages
// while it talks, the operator position in the system message, and the EU operator ID check.

#include "Fact.h"
#include "FakeTelemetryServiceVehicle.h"
#include "RemoteIDManager.h"
#include "RemoteIDSettings.h"
#include "SettingsTestHelpers.h"
#include "msgs/open_drone_id_arm_status.h"
#include "msgs/open_drone_id_operator_id.h"
#include "msgs/open_drone_id_self_id.h"
#include "msgs/open_drone_id_system.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <cstring>

namespace {

// Twenty characters: sixteen that end in the check character '8', a dash, and three more that
// belong to the check but are cut off before storing.
const QString validOperatorID = QStringLiteral("FIN87astrdge12k8-xyz");

mavlink_message_t armStatus(uint8_t status, const char* error = "", uint8_t systemId = 1, uint8_t componentId = 236)
{
    // The pack function copies the full 50-byte field, so the text needs a zeroed array of that
    // size. qstrncpy cuts longer text to 49 characters and a terminator.
    char text[50] {};
    qstrncpy(text, error, sizeof(text));
    mavlink_message_t message {};
    mavlink_pack_open_drone_id_arm_status(systemId, componentId, 0, &message, status, text);
    return message;
}

// Returns an all-zero message when nothing was sent. A check for latitude 0 would then pass by
// itself, so tests wait for a sent message before they call this.
mavlink_open_drone_id_system_t lastSystem(const FakeTelemetryServiceVehicle& vehicle)
{
    mavlink_open_drone_id_system_t system {};
    const QList<mavlink_message_t> sent = vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM);
    if (!sent.isEmpty()) {
        mavlink_decode_open_drone_id_system(&sent.last(), &system);
    }
    return system;
}

QGeoPositionInfo positionNow(const QGeoCoordinate& coordinate)
{
    return QGeoPositionInfo(coordinate, QDateTime::currentDateTimeUtc());
}

} // namespace

// Each test declares the vehicle before the manager that refers to it, so the manager is destroyed
// first. Settings are new for each test, and a test sets only the values that differ from the
// defaults it relies on.
class tst_RemoteIDManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void init();
    void cleanup();
    void armStatusSources_data();
    void armStatusSources();
    void missingBasicIdClearsBasicIDGood();
    void silenceStopsSending();
    void systemMessageFromFixedLocation();
    void fixedLatitudeOutOfRangeSendsZeros();
    void faaPositionWithoutAltitudeSentEveryCycle();
    void livePositionTooOld();
    void emergencyForcesSelfID();
    void operatorIDCheck_data();
    void operatorIDCheck();
    void validEuOperatorIDStoredCut();

private:
    std::unique_ptr<SettingsFixture> _fixture;
    std::unique_ptr<RemoteIDSettings> _settings;
};

void tst_RemoteIDManager::init()
{
    _fixture = std::make_unique<SettingsFixture>();
    _settings = std::make_unique<RemoteIDSettings>();
}

void tst_RemoteIDManager::cleanup()
{
    // Released before the fixture they were created under.
    _settings.reset();
    _fixture.reset();
}

void tst_RemoteIDManager::armStatusSources_data()
{
    QTest::addColumn<int>("systemId");
    QTest::addColumn<int>("componentId");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("transmitter 236") << 1 << 236 << true;
    QTest::newRow("transmitter 238") << 1 << 238 << true;
    QTest::newRow("autopilot") << 1 << 1 << true;
    QTest::newRow("component 100") << 1 << 100 << false;
    // The vehicle has system ID 1, so a transmitter with a valid component ID is still ignored
    // when it belongs to system 2.
    QTest::newRow("other system") << 2 << 236 << false;
}

void tst_RemoteIDManager::armStatusSources()
{
    QFETCH(int, systemId);
    QFETCH(int, componentId);
    QFETCH(bool, accepted);
    FakeTelemetryServiceVehicle vehicle;
    RemoteIDManager manager(vehicle, _settings.get());
    QSignalSpy goodChanged(&manager, &RemoteIDManager::armStatusGoodChanged);
    // feed() has to return true for the refused sources too, so its result doesn't tell whether
    // the status counted; the manager's properties below do.
    QVERIFY(vehicle.feed(armStatus(0, "", uint8_t(systemId), uint8_t(componentId))));
    vehicle.feed(armStatus(0, "", uint8_t(systemId), uint8_t(componentId)));
    QCOMPARE(manager.available(), accepted);
    QCOMPARE(manager.commsGood(), accepted);
    QCOMPARE(manager.armStatusGood(), accepted);
    // Good twice in a row notifies once.
    QCOMPARE(goodChanged.count(), accepted ? 1 : 0);
}

void tst_RemoteIDManager::missingBasicIdClearsBasicIDGood()
{
    FakeTelemetryServiceVehicle vehicle;
    RemoteIDManager manager(vehicle, _settings.get());
    // Taken as good until a transmitter complains.
    QVERIFY(manager.basicIDGood());
    QSignalSpy goodChanged(&manager, &RemoteIDManager::armStatusGoodChanged);
    vehicle.feed(armStatus(1, "missing basic_id message"));
    QVERIFY(!manager.basicIDGood());
    QVERIFY(!manager.armStatusGood());
    QCOMPARE(manager.armStatusError(), QStringLiteral("missing basic_id message"));
    vehicle.feed(armStatus(1, "missing basic_id message"));
    // Each bad status notifies, even a repeated one, perhaps with a new error text. A repeated
    // good one doesn't, as armStatusSources shows.
    QCOMPARE(goodChanged.count(), 2);
    vehicle.feed(armStatus(0));
    QVERIFY(manager.basicIDGood());
    QVERIFY(manager.armStatusGood());
}

void tst_RemoteIDManager::silenceStopsSending()
{
    FakeTelemetryServiceVehicle vehicle;
    RemoteIDManager manager(vehicle, _settings.get());
    // Sends every 10 ms and gives up on the transmitter after 60 ms without an arm status, in
    // place of the much slower normal pace.
    manager.setTiming(10, 60);
    vehicle.feed(armStatus(0));
    QTRY_VERIFY(vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM).count() >= 2);
    QTRY_VERIFY(!manager.commsGood());
    const int sent = int(vehicle.sent.count());
    // Four send periods: enough for further messages to show up if the timer were still running.
    QTest::qWait(40);
    QCOMPARE(vehicle.sent.count(), sent);
    // A transmitter seen once stays available; silence clears only commsGood.
    QVERIFY(manager.available());
    // The next arm status resumes sending.
    vehicle.feed(armStatus(0));
    QVERIFY(manager.commsGood());
    QTRY_VERIFY(vehicle.sent.count() > sent);
}

void tst_RemoteIDManager::systemMessageFromFixedLocation()
{
    // Type 2 selects the fixed coordinates set below, and the same number goes out as
    // operator_location_type.
    _settings->locationType()->setRawValue(2);
    _settings->latitudeFixed()->setRawValue(47.25);
    _settings->longitudeFixed()->setRawValue(8.5);
    _settings->altitudeFixed()->setRawValue(500.0);
    _settings->classificationType()->setRawValue(1);
    _settings->categoryEU()->setRawValue(2);
    _settings->classEU()->setRawValue(3);
    FakeTelemetryServiceVehicle vehicle;
    vehicle.id = 7;
    RemoteIDManager manager(vehicle, _settings.get());
    // One second before silence counts, far longer than the 10 ms cycle, so the single arm status
    // fed below normally lasts for the test.
    manager.setTiming(10, 1000);
    // Must carry system ID 7 like the vehicle, or it would be ignored and nothing would be sent.
    vehicle.feed(armStatus(0, "", 7));
    QTRY_VERIFY(vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM).count() >= 1);
    // The message counts seconds from the start of 2019 UTC, which is 1546300800 in Unix time. The
    // check below allows two seconds because the message was stamped a little earlier than this
    // line runs.
    const qint64 expectedTimestamp = QDateTime::currentSecsSinceEpoch() - 1546300800;
    const mavlink_open_drone_id_system_t system = lastSystem(vehicle);
    // Degrees times 10^7 as an integer: 47.25 becomes 472500000 and 8.5 becomes 85000000.
    QCOMPARE(system.operator_latitude, int32_t(472500000));
    QCOMPARE(system.operator_longitude, int32_t(85000000));
    QCOMPARE(system.operator_altitude_geo, 500.0f);
    QCOMPARE(system.area_ceiling, -1000.0f);
    QCOMPARE(system.area_floor, -1000.0f);
    QCOMPARE(system.area_count, uint16_t(1));
    QVERIFY(std::abs(qint64(system.timestamp) - expectedTimestamp) <= 2);
    QCOMPARE(system.target_system, uint8_t(7));
    QCOMPARE(system.target_component, uint8_t(0));
    QCOMPARE(system.operator_location_type, uint8_t(2));
    QCOMPARE(system.classification_type, uint8_t(1));
    QCOMPARE(system.category_eu, uint8_t(2));
    QCOMPARE(system.class_eu, uint8_t(3));
    // The field is a raw 20-byte array and not a string, so all of its bytes are compared.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(system.id_or_mac), 20), QByteArray(20, '\0'));
    QVERIFY(manager.gcsGPSGood());
    // Nothing configured: neither basic ID, self ID nor operator ID goes out.
    QCOMPARE(vehicle.sent.count(), vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM).count());
}

void tst_RemoteIDManager::fixedLatitudeOutOfRangeSendsZeros()
{
    _settings->locationType()->setRawValue(2);
    // One degree past the pole. Longitude and altitude are valid, yet they are withheld too: a
    // position goes out whole or not at all, with -1000 as the altitude.
    _settings->latitudeFixed()->setRawValue(91.0);
    _settings->longitudeFixed()->setRawValue(8.5);
    _settings->altitudeFixed()->setRawValue(500.0);
    FakeTelemetryServiceVehicle vehicle;
    RemoteIDManager manager(vehicle, _settings.get());
    manager.setTiming(10, 1000);
    vehicle.feed(armStatus(0));
    QTRY_VERIFY(vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM).count() >= 1);
    const mavlink_open_drone_id_system_t system = lastSystem(vehicle);
    QCOMPARE(system.operator_latitude, 0);
    QCOMPARE(system.operator_longitude, 0);
    QCOMPARE(system.operator_altitude_geo, -1000.0f);
    QVERIFY(!manager.gcsGPSGood());
}

void tst_RemoteIDManager::faaPositionWithoutAltitudeSentEveryCycle()
{
    FakeTelemetryServiceVehicle vehicle;
    // A coordinate made from two values has no altitude. Its time is current, so only the altitude
    // can make it unfit.
    vehicle.position = positionNow(QGeoCoordinate(47.25, 8.5));
    RemoteIDManager manager(vehicle, _settings.get());
    emit vehicle.gcsPositionInfoUpdated(vehicle.position);
    manager.setTiming(10, 1000);
    vehicle.feed(armStatus(0));
    QTRY_VERIFY(vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM).count() >= 4);
    // Every cycle, never with the position: the FAA wants the operator's altitude.
    for (const mavlink_message_t& message : vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM)) {
        mavlink_open_drone_id_system_t system {};
        mavlink_decode_open_drone_id_system(&message, &system);
        QCOMPARE(system.operator_latitude, 0);
    }
    QVERIFY(!manager.gcsGPSGood());
    // With an altitude the fresh position is good.
    vehicle.position = positionNow(QGeoCoordinate(47.25, 8.5, 420));
    emit vehicle.gcsPositionInfoUpdated(vehicle.position);
    QTRY_VERIFY(manager.gcsGPSGood());
    // Retried because gcsGPSGood can turn true before a message with the new position is the last
    // one sent.
    QTRY_COMPARE(lastSystem(vehicle).operator_latitude, int32_t(472500000));
    QCOMPARE(lastSystem(vehicle).operator_altitude_geo, 420.0f);
}

void tst_RemoteIDManager::livePositionTooOld()
{
    FakeTelemetryServiceVehicle vehicle;
    // Complete with altitude, so its age of six seconds is the only thing that can disqualify it.
    vehicle.position = QGeoPositionInfo(QGeoCoordinate(47.25, 8.5, 420), QDateTime::currentDateTimeUtc().addSecs(-6));
    RemoteIDManager manager(vehicle, _settings.get());
    emit vehicle.gcsPositionInfoUpdated(vehicle.position);
    manager.setTiming(10, 1000);
    vehicle.feed(armStatus(0));
    QTRY_VERIFY(vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM).count() >= 1);
    QVERIFY(!manager.gcsGPSGood());
    QCOMPARE(lastSystem(vehicle).operator_latitude, 0);
}

void tst_RemoteIDManager::emergencyForcesSelfID()
{
    FakeTelemetryServiceVehicle vehicle;
    RemoteIDManager manager(vehicle, _settings.get());
    manager.setTiming(10, 1000);
    vehicle.feed(armStatus(0));
    QTRY_VERIFY(vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM).count() >= 1);
    // Checked after a full cycle has gone out, so the self ID is known to be off before the
    // emergency starts.
    QCOMPARE(vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SELF_ID).count(), 0);
    manager.setEmergency(true);
    QTRY_VERIFY(vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SELF_ID).count() >= 1);
    mavlink_open_drone_id_self_id_t selfId {};
    // sentOf() returns a temporary list that lives until the end of this statement. The decoding
    // has to happen in the same one; a pointer kept for later would dangle.
    mavlink_decode_open_drone_id_self_id(&vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SELF_ID).last(), &selfId);
    QCOMPARE(selfId.description_type, uint8_t(1));
    // The text is exactly 22 characters, so the comparison leaves out whatever padding follows it.
    QCOMPARE(QByteArray(selfId.description, 22), QByteArray("Pilot Emergency Status"));
    // Cleared, the self ID still goes out every cycle.
    manager.setEmergency(false);
    // Counted after the emergency is cleared, so only messages sent from then on can satisfy the
    // wait.
    const int count = int(vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SELF_ID).count());
    QTRY_VERIFY(vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SELF_ID).count() > count);
}

void tst_RemoteIDManager::operatorIDCheck_data()
{
    // Two forms pass: 19 characters without a dash, or 20 with a dash in seventeenth place. The
    // rows change length, dash, letter case and check character one by one.
    QTest::addColumn<QString>("operatorID");
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid with dash") << validOperatorID << true;
    QTest::newRow("valid without dash") << QStringLiteral("FIN87astrdge12k8xyz") << true;
    QTest::newRow("18 characters") << QStringLiteral("FIN87astrdge12k8xy") << false;
    QTest::newRow("19 with a dash") << QStringLiteral("FIN87astrdge12k8-xy") << false;
    QTest::newRow("20 without a dash") << QStringLiteral("FIN87astrdge12k8xyzw") << false;
    QTest::newRow("lower-case country") << QStringLiteral("fin87astrdge12k8-xyz") << false;
    // Differs from the valid ID only in the sixteenth character, 7 instead of 8, so the form is
    // right and the checksum alone rejects it.
    QTest::newRow("wrong check character") << QStringLiteral("FIN87astrdge12k7-xyz") << false;
}

void tst_RemoteIDManager::operatorIDCheck()
{
    QFETCH(QString, operatorID);
    QFETCH(bool, valid);
    QCOMPARE(RemoteIDManager::operatorIDChecksumValid(operatorID), valid);
    FakeTelemetryServiceVehicle vehicle;
    RemoteIDManager manager(vehicle, _settings.get());
    // The static function only answers; this call also records the answer in the settings, where
    // setOperatorID() and the interface can find it.
    manager.checkOperatorID(operatorID);
    QCOMPARE(_settings->operatorIDValid()->rawValue().toBool(), valid);
}

void tst_RemoteIDManager::validEuOperatorIDStoredCut()
{
    // Region 1 is the EU, where the ID must pass the check before it is accepted.
    _settings->region()->setRawValue(1);
    FakeTelemetryServiceVehicle vehicle;
    RemoteIDManager manager(vehicle, _settings.get());
    manager.setTiming(10, 1000);
    // The order matters: the full ID is checked first, then stored, and setOperatorID() takes it
    // from the settings and cuts it. After the cut the last three characters are gone and the
    // check can't be repeated.
    manager.checkOperatorID(validOperatorID);
    _settings->operatorID()->setRawValue(validOperatorID);
    manager.setOperatorID();
    QVERIFY(manager.operatorIDGood());
    QCOMPARE(_settings->operatorID()->rawValue().toString(), validOperatorID.left(16));
    // The same 16 characters typed again are not checked again.
    manager.checkOperatorID(validOperatorID.left(16));
    QVERIFY(_settings->operatorIDValid()->rawValue().toBool());
    // In the EU the operator ID goes out without the switch.
    vehicle.feed(armStatus(0));
    QTRY_VERIFY(vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_OPERATOR_ID).count() >= 1);
    mavlink_open_drone_id_operator_id_t operatorId {};
    mavlink_decode_open_drone_id_operator_id(
        &vehicle.sentOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_OPERATOR_ID).last(), &operatorId);
    // The field is 20 bytes wide: sixteen characters and four zeros. The dash and the last three
    // characters are not transmitted.
    QCOMPARE(QByteArray(operatorId.operator_id, 20), validOperatorID.left(16).toLatin1() + QByteArray(4, '\0'));
}

QTEST_GUILESS_MAIN(tst_RemoteIDManager)
#include "tst_RemoteIDManager.moc"
