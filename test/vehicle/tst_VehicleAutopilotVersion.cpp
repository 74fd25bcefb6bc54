// What the bring-up learns from AUTOPILOT_VERSION of the scripted test vehicle over UDP: the
// firmware version, PX4's custom version and the git hash, whose encoding in flight_custom_version
// differs by firmware (PX4 sends the commit's first bytes last to first, ArduPilot and the others
// its text).

#include "ParameterManager.h"
#include "TestVehicleVersion.h"
#include "VehicleTestFixture.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <array>
#include <memory>

namespace {

constexpr int px4 = 12; // MAV_AUTOPILOT_PX4
constexpr int ardupilot = 3; // MAV_AUTOPILOT_ARDUPILOTMEGA
constexpr int generic = 0; // MAV_AUTOPILOT_GENERIC

std::array<uint8_t, 8> customBytes(const QByteArray& bytes)
{
    std::array<uint8_t, 8> custom {};
    for (int i = 0; i < 8 && i < bytes.size(); i++) {
        custom[size_t(i)] = uint8_t(bytes[i]);
    }
    return custom;
}

} // namespace

class tst_VehicleAutopilotVersion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void versionAndGitHash_data();
    void versionAndGitHash();

private:
    MultiVehicleManager* _manager = nullptr;
};

void tst_VehicleAutopilotVersion::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoVehicleAutopilotVersionTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
    // The version is the bring-up's first step; the parameter step that follows waits on a vehicle
    // without parameters, shortly.
    InitialConnectStateMachine::setAutoStart(true);
    ParameterManager::setDefaultTiming({ 300, 200 });
}

void tst_VehicleAutopilotVersion::cleanupTestCase()
{
    InitialConnectStateMachine::setAutoStart(false);
    KVXCameraManager::setAutopilotDiscoveryEnabled(false);
    ParameterManager::setDefaultTiming({});
}

void tst_VehicleAutopilotVersion::cleanup()
{
    QCOMPARE(_manager->vehicleCount(), 0);
}

void tst_VehicleAutopilotVersion::versionAndGitHash_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<QByteArray>("custom"); // flight_custom_version, first byte first
    QTest::addColumn<QString>("gitHash");
    QTest::addColumn<QList<int>>("customVersion"); // major, minor, patch
    QTest::addColumn<int>("customVersionSignals");

    const QList<int> unset { 0, 0, 0 };
    QTest::newRow("PX4 1..8") << px4 << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)
                              << QStringLiteral("0807060504030201") << QList<int> { 3, 2, 1 } << 1;
    QTest::newRow("PX4 high bytes, lower case")
        << px4 << QByteArray("\xab\xcd\xef\x01\x23\x45\x67\x89", 8) << QStringLiteral("8967452301efcdab")
        << QList<int> { 0xef, 0xcd, 0xab } << 1;
    // Trailing zero bytes are cut from the MAVLink 2 payload and must read as zeros.
    QTest::newRow("PX4 zeros at the end") << px4 << QByteArray("\x0f\xa0\x00\x00\x00\x00\x00\x00", 8)
                                          << QStringLiteral("000000000000a00f") << QList<int> { 0, 0xa0, 0x0f } << 1;
    QTest::newRow("PX4 all zero") << px4 << QByteArray(8, '\0') << QStringLiteral("0000000000000000") << unset << 1;
    QTest::newRow("ArduPilot 8 characters, no terminator")
        << ardupilot << QByteArray("1a2b3c4d", 8) << QStringLiteral("1a2b3c4d") << unset << 0;
    QTest::newRow("ArduPilot ends at the first zero")
        << ardupilot << QByteArray("9f3e\0c5d", 8) << QStringLiteral("9f3e") << unset << 0;
    QTest::newRow("ArduPilot all zero") << ardupilot << QByteArray(8, '\0') << QString() << unset << 0;
    QTest::newRow("ArduPilot UTF-8") << ardupilot << QByteArray("v\xc3\xa9r1\0\0\0", 8)
                                     << QString::fromUtf8("v\xc3\xa9r1") << unset << 0;
    // Raw bytes rather than text: shown as the digits of the bytes, first byte first.
    QTest::newRow("ArduPilot raw bytes") << ardupilot << QByteArray("\x9f\x3e\x0a\xc5\xff\x01\x02\x03", 8)
                                         << QStringLiteral("9f3e0ac5ff010203") << unset << 0;
    QTest::newRow("ArduPilot line end in the text")
        << ardupilot << QByteArray("ab\ncd\tef", 8) << QStringLiteral("61620a6364096566") << unset << 0;
    QTest::newRow("generic text") << generic << QByteArray("deadbeef", 8) << QStringLiteral("deadbeef") << unset << 0;
}

void tst_VehicleAutopilotVersion::versionAndGitHash()
{
    QFETCH(int, autopilot);
    QFETCH(QByteArray, custom);
    QFETCH(QString, gitHash);
    QFETCH(QList<int>, customVersion);
    QFETCH(int, customVersionSignals);

    VehicleTestBackend backend;
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.setAutopilot(uint8_t(autopilot));
    TestVehicleVersion version(testVehicle);
    version.setFlightSwVersion(4, 5, 1, 255); // FIRMWARE_VERSION_TYPE_OFFICIAL
    version.setFlightCustomVersion(customBytes(custom));
    version.refuseComponentMetadata();
    QVERIFY(testVehicle.start());
    links.connect(testVehicle, QStringLiteral("Version link"));

    // Watched from the vehicle's creation on: the request goes out from its constructor.
    Vehicle* vehicle = nullptr;
    std::unique_ptr<QSignalSpy> hashChanged;
    std::unique_ptr<QSignalSpy> customChanged;
    const QMetaObject::Connection added
        = connect(_manager, &MultiVehicleManager::vehicleAdded, this, [&](Vehicle* newVehicle) {
              vehicle = newVehicle;
              hashChanged = std::make_unique<QSignalSpy>(newVehicle, &Vehicle::gitHashChanged);
              customChanged = std::make_unique<QSignalSpy>(newVehicle, &Vehicle::firmwareCustomVersionChanged);
          });
    testVehicle.sendHeartbeat();
    QTRY_VERIFY_WITH_TIMEOUT(hashChanged && hashChanged->count() == 1, 3000);
    disconnect(added);

    QCOMPARE(version.requested().first(), uint32_t(148)); // AUTOPILOT_VERSION
    QCOMPARE(hashChanged->first().first().toString(), gitHash);
    QCOMPARE(vehicle->gitHash(), gitHash);
    QCOMPARE(customChanged->count(), customVersionSignals);
    QCOMPARE((QList<int> { vehicle->firmwareCustomMajorVersion(), vehicle->firmwareCustomMinorVersion(),
                 vehicle->firmwareCustomPatchVersion() }),
        customVersion);
    QCOMPARE(vehicle->firmwareMajorVersion(), 4);
    QCOMPARE(vehicle->firmwareMinorVersion(), 5);
    QCOMPARE(vehicle->firmwarePatchVersion(), 1);
    QCOMPARE(vehicle->firmwareVersionType(), 255);
}

QTEST_GUILESS_MAIN(tst_VehicleAutopilotVersion)
#include "tst_VehicleAutopilotVersion.moc"
