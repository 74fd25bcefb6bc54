// The camera buttons of the active joystick reach the cameras of the vehicle it flies, and only
// that vehicle's: SDL's virtual device through the real manager, and vehicles linked to the scripted
// test vehicle over UDP.
#include "CameraJoystick.h"
#include "Joystick.h"
#include "JoystickManager.h"
#include "JoystickSDL.h"
#include "JoystickTestSupport.h"
#include "VehicleJoystickAdapter.h"
#include "VehicleJoystickLink.h"
#include "VehicleTestFixture.h"
#include "VirtualSdlDevice.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

class tst_JoystickCameraActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VehicleTest::initProcess(QStringLiteral("tst_JoystickCameraActions"));
        QVERIFY(JoystickSDL::initialiseSdl());
    }
    void cameraButtonReachesTheBoundVehicleOnly();
};

void tst_JoystickCameraActions::cameraButtonReachesTheBoundVehicleOnly()
{
    // Declared before the manager, so it is destroyed after it and the joystick never outlives its
    // device.
    VirtualSdlDevice device("Camera Pad", 4, 2, 0);
    QVERIFY(device.valid());
    JoystickManager joysticks;
    // Registered before the vehicles are linked, since their joystick links are looked up by
    // service key below.
    VehicleJoystickAdapter::registerVehicleService(*MultiVehicleManager::instance(), joysticks);
    joysticks.refreshJoysticks();
    Joystick* const joystick = joysticks.activeJoystick();
    QVERIFY(joystick);
    QVERIFY(JoystickTest::calibrate(*joystick));
    joystick->setButtonAction(1, QStringLiteral("Trigger Camera"));

    TestVehicle first;
    // Different system ids make the manager create two separate vehicles.
    first.setSystemId(1);
    VehicleTest::Links firstLinks;
    Vehicle* const flown = VehicleTest::linkVehicle(first, firstLinks);
    TestVehicle second;
    second.setSystemId(2);
    VehicleTest::Links secondLinks;
    Vehicle* const other = VehicleTest::linkVehicle(second, secondLinks);
    QVERIFY(flown && other);
    auto actions = [](Vehicle* vehicle) {
        VehicleJoystickLink* const link = VehicleJoystickLink::of(vehicle->service(VehicleJoystickLink::serviceKey));
        // Null when the vehicle has no joystick link. Both results are checked before the spies
        // are made, since a spy needs a real object.
        return link ? link->cameraActions() : nullptr;
    };
    QVERIFY(actions(flown) && actions(other));
    QSignalSpy flownTriggers(actions(flown), &CameraJoystick::triggerCamera);
    QSignalSpy otherTriggers(actions(other), &CameraJoystick::triggerCamera);

    JoystickVehicle* const adapter = VehicleJoystickAdapter::forVehicle(flown);
    adapter->setJoystickEnabled(true);
    joystick->bindToVehicle(adapter);
    device.setButton(1, true);
    // The press is picked up while the joystick polls, so the test waits up to 3 s with the event
    // loop running. Only after the flown vehicle's signal has come does a count of 0 for the other
    // mean anything.
    QVERIFY(flownTriggers.wait(3000));
    QCOMPARE(otherTriggers.count(), 0);
    joystick->unbindVehicle();
    // The polling thread must have ended before the vehicles and the device are destroyed.
    QVERIFY(joystick->wait(2000));
}

QTEST_GUILESS_MAIN(tst_JoystickCameraActions)
#include "tst_JoystickCameraActions.moc"
