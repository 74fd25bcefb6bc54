// The vehicle's small MAVLink services end to end: a real vehicle made from the scripted test vehicle
// over UDP, its dispatch routing terrain, Remote ID, ADS-B, obstacle, available-modes and logging
// messages to them, and what they send back on the link.

#include "ADSBVehicle.h"
#include "ADSBVehicleManager.h"
#include "FirmwarePlugin.h"
#include "MAVLinkLogFiles.h"
#include "MAVLinkLogManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIDManager.h"
#include "StandardModes.h"
#include "TelemetryTestFixture.h"
#include "TerrainFactGroup.h"
#include "TerrainProtocolHandler.h"
#include "TestVehicleLogStreaming.h"
#include "TestVehicleStandardModes.h"
#include "VehicleObjectAvoidance.h"
#include "msgs/adsb_vehicle.h"
#include "msgs/obstacle_distance.h"
#include "msgs/open_drone_id_arm_status.h"
#include "msgs/open_drone_id_system.h"
#include "msgs/terrain_data.h"
#include "msgs/terrain_report.h"
#include "msgs/terrain_request.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace TelemetryTest;

// Each test connects its own scripted vehicle, lets it send a message or answer a request, and
// then checks the service's state or what the vehicle received back. The manager is shared by the
// whole run, while the backend is made anew for each test.
class tst_VehicleTelemetryServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void terrainRequestAnsweredAndConsumed();
    void remoteIdTalksToItsTransmitter();
    void adsbTrafficReachesTheList();
    void obstacleDistancesShown();
    void standardModesBecomeTheFlightModes();
    void loggedStreamWrittenAndAcknowledged();

private:
    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_VehicleTelemetryServices::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoVehicleTelemetryServicesTest"));
    _manager = MultiVehicleManager::instance();
    // This is switched off once on the shared manager and stays off for all tests in the run.
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_VehicleTelemetryServices::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_VehicleTelemetryServices::cleanup()
{
    // The test's local vehicle and links are destroyed when its function returns, before this
    // runs. The count therefore shows that no vehicle outlived its test, and it is checked while
    // the backend still exists.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

void tst_VehicleTelemetryServices::terrainRequestAnsweredAndConsumed()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    auto* const handler = vehicle->service<TerrainProtocolHandler>();
    QVERIFY(handler);
    // The lookup answers at once with the same height for each coordinate asked. The fraction in
    // 250.7 shows how heights are turned into whole metres: 250 is expected below, so it is cut
    // off and not rounded to 251.
    handler->setHeightLookup([](const QList<QGeoCoordinate>& coordinates, QList<double>& heights, bool& error) {
        heights = QList<double>(coordinates.count(), 250.7);
        error = false;
        return true;
    });
    // The spy is set up before the request goes out, so it would record either terrain message if
    // the vehicle passed it on.
    QSignalSpy passedOn(vehicle, &Vehicle::mavlinkMessageReceived);
    // The request is for latitude 47 and longitude 8 degrees, sent in units of 1e-7 degree, with a
    // grid spacing of 100 m. The mask has only bit 3 set, so exactly one TERRAIN_DATA with gridbit
    // 3 is due. The mask is 64 bits wide, hence the cast before the shift.
    QVERIFY(sendAndSettle(testVehicle, vehicle,
        pack(testVehicle, mavlink_pack_terrain_request, int32_t(470000000), int32_t(80000000), uint16_t(100),
            uint64_t(1) << 3)));
    QTRY_COMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_TERRAIN_DATA), 1);
    const mavlink_message_t answer = testVehicle.receivedOf(MAVLINK_MSG_ID_TERRAIN_DATA).first().message;
    QCOMPARE(answer.compid, uint8_t(190));
    mavlink_terrain_data_t data {};
    mavlink_decode_terrain_data(&answer, &data);
    QCOMPARE(int(data.gridbit), 3);
    QCOMPARE(data.lat, 470000000);
    // A block holds 4 x 4 heights, so index 15 is the last one and shows that the block was filled
    // to its end.
    QCOMPARE(data.data[15], int16_t(250));

    // The last two values of the report are the pending and loaded block counts, 10 and 30, which
    // must appear in the terrain fact group.
    QVERIFY(sendAndSettle(testVehicle, vehicle,
        pack(testVehicle, mavlink_pack_terrain_report, int32_t(0), int32_t(0), uint16_t(100), 0.0f, 0.0f, uint16_t(10),
            uint16_t(30))));
    auto* const terrain = qobject_cast<TerrainFactGroup*>(vehicle->getFactGroup(QStringLiteral("terrain")));
    QCOMPARE(terrain->blocksPending()->rawValue().toInt(), 10);
    QCOMPARE(terrain->blocksLoaded()->rawValue().toInt(), 30);
    // Neither message went further than the handler.
    for (const QList<QVariant>& arguments : std::as_const(passedOn)) {
        const uint32_t msgid = arguments.first().value<mavlink_message_t>().msgid;
        QVERIFY(msgid != MAVLINK_MSG_ID_TERRAIN_REQUEST && msgid != MAVLINK_MSG_ID_TERRAIN_REPORT);
    }
}

void tst_VehicleTelemetryServices::remoteIdTalksToItsTransmitter()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    RemoteIDManager* const remoteId = vehicle->remoteIDManager();
    remoteId->setTiming(20, 2500);
    // The error text is a fixed field of 50 characters and the packing function reads its full
    // length, so the array must not be shorter.
    char error[50] {};
    mavlink_message_t armStatus {};
    // Packed directly, because the arm status has to come from component 236, MAVLink's id for a
    // Remote ID transmitter, and the pack helper is not given a component id. Status 0 means good
    // to arm, which is what armStatusGood reads below.
    mavlink_pack_open_drone_id_arm_status(testVehicle.systemId(), 236, TestVehicle::packChannel, &armStatus, 0, error);
    QVERIFY(sendAndSettle(testVehicle, vehicle, armStatus));
    QVERIFY(remoteId->available());
    QVERIFY(remoteId->commsGood());
    QVERIFY(remoteId->armStatusGood());
    // Waiting for a second message shows that the system message is repeated and not just sent
    // once in reply.
    QTRY_VERIFY(testVehicle.receivedCount(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM) >= 2);
    mavlink_open_drone_id_system_t system {};
    const mavlink_message_t sent = testVehicle.receivedOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM).first().message;
    mavlink_decode_open_drone_id_system(&sent, &system);
    QCOMPARE(sent.compid, uint8_t(190));
    QCOMPARE(system.target_system, testVehicle.systemId());
    // MAVLink uses -1000 m for an unknown area ceiling.
    QCOMPARE(system.area_ceiling, -1000.0f);
}

void tst_VehicleTelemetryServices::adsbTrafficReachesTheList()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ADSBVehicleManager* const traffic = ADSBVehicleManager::instance();
    QVERIFY(traffic);
    // The callsign field is nine characters long and is copied whole, so the array has that size
    // and the rest of it is zero.
    char callsign[9] = "KVX42";
    // Altitude is sent in millimetres and heading in hundredths of a degree: 3000000 becomes 3000
    // m and 18000 becomes 180 degrees. The last contact was 2 seconds ago, and flags 7 (1 + 2 + 4)
    // mark position, altitude and heading as valid.
    QVERIFY(sendAndSettle(testVehicle, vehicle,
        pack(testVehicle, mavlink_pack_adsb_vehicle, uint32_t(0xA1B2C3), int32_t(515000000), int32_t(-1000000),
            uint8_t(0), int32_t(3000000), uint16_t(18000), uint16_t(0), int16_t(0), static_cast<const char*>(callsign),
            uint8_t(0), uint8_t(2), uint16_t(7), uint16_t(0))));
    ADSBVehicle* const target = traffic->vehicle(0xA1B2C3);
    QVERIFY(target);
    QCOMPARE(target->callsign(), QStringLiteral("KVX42"));
    QCOMPARE(target->altitude(), 3000.0);
    QCOMPARE(target->heading(), 180.0);
    // Sixteen seconds since the last contact: ignored.
    QVERIFY(sendAndSettle(testVehicle, vehicle,
        pack(testVehicle, mavlink_pack_adsb_vehicle, uint32_t(0xD4E5F6), int32_t(515000000), int32_t(-1000000),
            uint8_t(0), int32_t(3000000), uint16_t(18000), uint16_t(0), int16_t(0), static_cast<const char*>(callsign),
            uint8_t(0), uint8_t(16), uint16_t(7), uint16_t(0))));
    // The second target has its own address, because the first one is already in the list and
    // would be found whatever happened to this message.
    QVERIFY(!traffic->vehicle(0xD4E5F6));
}

void tst_VehicleTelemetryServices::obstacleDistancesShown()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    uint16_t distances[72];
    // With the other sectors unknown, sector 0 is the only one that can give a point: 400 of a
    // maximum of 800 is 0.5.
    std::fill(std::begin(distances), std::end(distances), uint16_t(65535));
    distances[0] = 400;
    QVERIFY(sendAndSettle(testVehicle, vehicle,
        pack(testVehicle, mavlink_pack_obstacle_distance, uint64_t(0), uint8_t(0),
            static_cast<const uint16_t*>(distances), uint8_t(5), uint16_t(20), uint16_t(800), 0.0f, 0.0f, uint8_t(0))));
    VehicleObjectAvoidance* const avoidance = vehicle->objectAvoidance();
    QVERIFY(avoidance->available());
    QCOMPARE(avoidance->gridSize(), 1);
    QCOMPARE(avoidance->distance(0), 0.5);
}

void tst_VehicleTelemetryServices::standardModesBecomeTheFlightModes()
{
    TestVehicle testVehicle;
    TestVehicleStandardModes modes(testVehicle);
    // Each entry holds the standard mode, the custom mode and the vehicle's own name. For standard
    // modes 6 and 7 the names "Auto" and "Descend" are replaced by "Mission" and "Land", as
    // checked below, while 0 means no standard mode and keeps "Acro Plus".
    modes.setModes({ { 6, 0x04040000, QStringLiteral("Auto") }, { 7, 0x06040000, QStringLiteral("Descend") },
        { 0, 0x00070000, QStringLiteral("Acro Plus") } });
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    auto* const standardModes = vehicle->service<StandardModes>();
    QVERIFY(standardModes);
    QSignalSpy flightModesChanged(vehicle, &Vehicle::flightModesChanged);
    // Both spies exist before the request, so no signal can be missed. The replies come over the
    // link and need the event loop, which wait() runs for up to 3 seconds.
    QSignalSpy completed(standardModes, &StandardModes::requestCompleted);
    standardModes->request();
    QVERIFY(completed.wait(3000));
    // Mode indices start at 1, and each mode is asked for once, in order.
    QCOMPARE(modes.requestedIndices(), QList<int>({ 1, 2, 3 }));
    QVERIFY(flightModesChanged.count() >= 1);
    // The vehicle's own modes in its firmware plugin: "Land" by its standard mode, not selectable.
    const FlightModeList& flightModes = vehicle->firmwarePlugin()->availableFlightModes(vehicle);
    QCOMPARE(flightModes.count(), 3);
    QCOMPARE(flightModes.at(0).modeName, QStringLiteral("Mission"));
    QVERIFY(flightModes.at(0).canBeSet);
    QCOMPARE(flightModes.at(1).modeName, QStringLiteral("Land"));
    QVERIFY(!flightModes.at(1).canBeSet);
    QCOMPARE(flightModes.at(2).modeName, QStringLiteral("Acro Plus"));
    QCOMPARE(flightModes.at(2).customMode, 0x00070000u);
    // A changed mode set is fetched again.
    modes.announceChange();
    // Three requests from the first fetch and three from the repeated one make six.
    QTRY_COMPARE(modes.requestedIndices().count(), 6);
}

void tst_VehicleTelemetryServices::loggedStreamWrittenAndAcknowledged()
{
    TestVehicle testVehicle;
    TestVehicleLogStreaming stream(testVehicle);
    // The lengths are given explicitly because the data contains zero bytes, and a plain C string
    // would end at the first one. The header is 8 + 8 = 16 bytes and the message 6.
    const QByteArray header = QByteArray("ULog\x01\x12\x35\x01", 8) + QByteArray(8, '\x00');
    const QByteArray message = QByteArray("\x03\x00Iabc", 6);
    stream.setPackets({ { 0, header + message }, { 0, message }, { 0, message } });
    // Starting at 5 shows that the acknowledgements carry the stream's own sequence numbers: three
    // packets give 5, 6 and 7.
    stream.setFirstSequence(5);
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    MAVLinkLogManager* const logs = vehicle->mavlinkLogManager();
    QVERIFY(logs);
    logs->setEnableAutoUpload(false);
    // The list may already hold earlier logs, so the test compares with this count and takes the
    // last entry as the new one.
    const int before = logs->logFiles()->count();
    logs->startLogging();
    QVERIFY(logs->logRunning());
    QTRY_COMPARE(stream.acknowledged(), QList<uint16_t>({ 5, 6, 7 }));
    QCOMPARE(stream.startsReceived(), 1);
    QCOMPARE(logs->logFiles()->count(), before + 1);
    auto* entry = qobject_cast<MAVLinkLogFiles*>(logs->logFiles()->get(logs->logFiles()->count() - 1));
    QVERIFY(entry->name().startsWith(QStringLiteral("001-")));
    // The first packet carries the header and one message, the other two a message each: 16 + 3 x
    // 6 = 34 bytes. The size is polled because it may lag behind the acknowledgements.
    QTRY_COMPARE(entry->size(), quint32(header.size() + 3 * message.size()));
    logs->stopLogging();
    // Logging is stopped, and the stop has reached the vehicle, before the file is read back and
    // compared byte for byte.
    QTRY_COMPARE(stream.stopsReceived(), 1);
    QFile file(logs->logDirectory() + QLatin1Char('/') + entry->name() + QStringLiteral(".ulg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), header + message + message + message);
    file.remove();
}

QTEST_MAIN(tst_VehicleTelemetryServices)
#include "tst_VehicleTelemetryServices.moc"
