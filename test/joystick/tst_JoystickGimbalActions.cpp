// The gimbal buttons of the active joystick reach the gimbal controller of the vehicle it flies:
// SDL's virtual device through the real manager, the vehicle linked to the scripted test vehicle's
// gimbal manager over UDP. Held, a rate button turns the gimbal at the joystick speed; released, it
// stops it; the centre button centres it.
#include "GimbalTestSupport.h"
#include "Joystick.h"
#include "JoystickManager.h"
#include "JoystickSDL.h"
#include "JoystickTestSupport.h"
#include "VehicleJoystickAdapter.h"
#include "VehicleTestFixture.h"
#include "VirtualSdlDevice.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

class tst_JoystickGimbalActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VehicleTest::initProcess(QStringLiteral("tst_JoystickGimbalActions"));
        MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
        GimbalTest::shortenParameterTiming();
        QVERIFY(JoystickSDL::initialiseSdl());
    }
    void gimbalButtonsReachTheController();
};

void tst_JoystickGimbalActions::gimbalButtonsReachTheController()
{
    constexpr int pitchYaw = 1000;
    VirtualSdlDevice device("Gimbal Pad", 4, 3, 0);
    QVERIFY(device.valid());
    JoystickManager joysticks;
    VehicleJoystickAdapter::registerVehicleService(*MultiVehicleManager::instance(), joysticks);
    joysticks.refreshJoysticks();
    Joystick* const joystick = joysticks.activeJoystick();
    QVERIFY(joystick);
    QVERIFY(JoystickTest::calibrate(*joystick));
    joystick->setButtonAction(1, QStringLiteral("Gimbal Up"));
    joystick->setButtonAction(2, QStringLiteral("Gimbal Center"));

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = VehicleTest::linkVehicle(testVehicle, links);
    QVERIFY(vehicle);
    QVERIFY(GimbalTest::makeParametersReady(testVehicle, vehicle));
    TestVehicleGimbal responder(testVehicle, 1, 154);
    responder.setPrimaryControl(uint8_t(vehicle->services().systemId()), 190);
    QVERIFY(GimbalTest::discover(testVehicle, vehicle, responder));
    responder.clearCommands();

    JoystickVehicle* const adapter = VehicleJoystickAdapter::forVehicle(vehicle);
    adapter->setJoystickEnabled(true);
    joystick->bindToVehicle(adapter);
    auto lastRate = [&responder] {
        const QList<TestVehicleGimbal::Command> commands = responder.commandsOf(pitchYaw);
        return commands.isEmpty() ? -1.0f : commands.last().params[2];
    };
    device.setButton(1, true);
    QTRY_COMPARE_WITH_TIMEOUT(lastRate(), 20.0f, 3000);
    device.setButton(1, false);
    QTRY_COMPARE_WITH_TIMEOUT(lastRate(), 0.0f, 3000);
    device.setButton(2, true);
    QTRY_COMPARE_WITH_TIMEOUT(responder.commandsOf(pitchYaw).last().params[4], 44.0f, 3000);
    joystick->unbindVehicle();
    QVERIFY(joystick->wait(2000));
}

QTEST_GUILESS_MAIN(tst_JoystickGimbalActions)
#include "tst_JoystickGimbalActions.moc"
