// The ArduPilot follow and submarine motor pages' controllers against scripted ArduPilot vehicles
// over UDP: the follow values' defaults and their settings group, and the motor-direction texts
// gathered only while the submarine runs its motor detection.

#include "APMFollowComponentController.h"
#include "APMSetupTestFixture.h"
#include "APMSubMotorComponentController.h"
#include "msgs/statustext.h"

#include <QtCore/QSettings>
#include <QtTest/QtTest>

namespace {

constexpr int typeGroundRover = 10;
constexpr int typeQuadrotor = 2;
constexpr int typeSubmarine = 12;
// Custom mode numbers for the scripted submarine. The test checks that the vehicle object takes
// the second, and not the first, for its motor-detection mode.
constexpr uint32_t subManualMode = 19;
constexpr uint32_t subMotorDetectMode = 20;

} // namespace

// The fixture supplies the backend, links and scripted vehicle, while each test creates its
// controllers as locals after connecting. They are therefore destroyed at the end of the test
// function, before cleanup() takes the vehicle away.
class tst_APMFollowComponentController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void followDefaults_data();
    void followDefaults();
    void followValuesKept();
    void motorDetectionTexts_data();
    void motorDetectionTexts();

private:
    // Returns null when the connection fails, so the result has to be checked before a controller
    // is created.
    Vehicle* _connect(int mavType)
    {
        return APMSetupTest::connect(
            *_testVehicle, *_links, mavType, QStringLiteral("4.1.0"), APMSetupTest::calibratedParameters());
    }
    void _sendText(const QString& text)
    {
        // The message's text field is 50 bytes wide and packing reads all of them, so the buffer
        // must have the full size. qstrncpy keeps the last byte for the terminator, which cuts
        // texts at 49 characters. The two trailing zeros of the send mark a text that is not split
        // into chunks.
        char buffer[50] = {};
        qstrncpy(buffer, text.toLatin1().constData(), sizeof(buffer));
        _testVehicle->send(
            mavlink_pack_statustext, uint8_t(6), static_cast<const char*>(buffer), uint16_t(0), uint8_t(0));
    }

    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
};

void tst_APMFollowComponentController::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoAPMFollowComponentControllerTest"));
}

void tst_APMFollowComponentController::init()
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
}

void tst_APMFollowComponentController::cleanup()
{
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
}

void tst_APMFollowComponentController::followDefaults_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<bool>("rover");
    QTest::newRow("copter") << typeQuadrotor << false;
    QTest::newRow("rover") << typeGroundRover << true;
}

void tst_APMFollowComponentController::followDefaults()
{
    QFETCH(int, mavType);
    QFETCH(bool, rover);
    // Settings outlive the process, so values left by an earlier test or run would otherwise be
    // read in place of the defaults.
    QSettings().remove(QStringLiteral("APMFollow"));
    QVERIFY(_connect(mavType));
    APMFollowComponentController controller;
    QCOMPARE(controller.angle()->rawValue().toDouble(), 45.0);
    QCOMPARE(controller.distance()->rawValue().toDouble(), 5.0);
    QCOMPARE(controller.height()->rawValue().toDouble(), 5.0);
    QCOMPARE(controller.angle()->rawMax().toDouble(), 360.0);
    QCOMPARE(controller.distance()->cookedUnits(), QStringLiteral("m"));
    QCOMPARE(controller.roverFirmware(), rover);
}

void tst_APMFollowComponentController::followValuesKept()
{
    QSettings().remove(QStringLiteral("APMFollow"));
    QVERIFY(_connect(typeQuadrotor));
    {
        // The inner scope destroys this controller before the settings are read, so what is found
        // below comes from storage and not from a live object.
        APMFollowComponentController controller;
        controller.angle()->setRawValue(90.5);
        controller.height()->setRawValue(12.0);
    }
    QCOMPARE(QSettings().value(QStringLiteral("APMFollow/angle")).toDouble(), 90.5);
    APMFollowComponentController again;
    QCOMPARE(again.angle()->rawValue().toDouble(), 90.5);
    QCOMPARE(again.height()->rawValue().toDouble(), 12.0);
    // The distance was not set, so it keeps its default of 5 beside the two stored values.
    QCOMPARE(again.distance()->rawValue().toDouble(), 5.0);
}

// The expected text shows the rules: matching ignores case, each gathered text ends in a line
// break, and the depth sensor's text is left out.
void tst_APMFollowComponentController::motorDetectionTexts_data()
{
    QTest::addColumn<bool>("detecting");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in the motor-detection mode") << true << "Thruster 1 is reversed\nMOTOR 2 ok\n";
    QTest::newRow("in another mode") << false << "";
}

void tst_APMFollowComponentController::motorDetectionTexts()
{
    QFETCH(bool, detecting);
    QFETCH(QString, expected);
    // Set before connecting, so the vehicle reports this mode from the start.
    _testVehicle->setMode(1, detecting ? subMotorDetectMode : subManualMode);
    Vehicle* const vehicle = _connect(typeSubmarine);
    QVERIFY(vehicle);
    // The controller looks at the flight mode when a text arrives, so the vehicle object must have
    // settled on the right one before texts are sent.
    QTRY_COMPARE(vehicle->flightMode() == vehicle->motorDetectionFlightMode(), detecting);
    APMSubMotorComponentController controller;
    QSignalSpy changed(&controller, &APMSubMotorComponentController::motorDetectionMessagesChanged);
    QSignalSpy texts(vehicle, &Vehicle::textMessageReceived);
    _sendText(QStringLiteral("Thruster 1 is reversed"));
    _sendText(QStringLiteral("Depth sensor healthy"));
    _sendText(QStringLiteral("MOTOR 2 ok"));
    // Waiting for all three texts, the unrelated one included, makes sure that a text missing from
    // the result was turned down and is not merely late.
    QTRY_COMPARE(texts.count(), 3);
    QCOMPARE(controller.motorDetectionMessages(), expected);
    // One signal for each gathered text: two of the three while detecting, none in another mode.
    QCOMPARE(changed.count(), detecting ? 2 : 0);
}

QTEST_MAIN(tst_APMFollowComponentController)
#include "tst_APMFollowComponentController.moc"
