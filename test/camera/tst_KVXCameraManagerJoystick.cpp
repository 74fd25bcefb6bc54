// The camera manager's joystick actions over a recording vehicle interface: which manager hears the
// joystick, and the stepping through cameras and streams with their rate limits.

#include "FakeCameraVehicle.h"
#include "KVXCameraManager.h"
#include "QmlObjectListModel.h"
#include "SimulatedCameraControl.h"
#include "mavlink_wire.h"
#include "msgs/camera_information.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// Each test builds its managers over fake vehicles with _makeManager, points the vehicle at a
// joystick and then makes it active. The joystick's signals are emitted by hand, and the effect is
// read back from what the fake vehicle recorded: its trigger count, its commands, its video
// recordings, or the manager's current camera. No link or heartbeat is involved, so the only waits
// are for rate limits and for a simulated photo to end.
class tst_KVXCameraManagerJoystick : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void activeManagerFollowsJoystick();
    void joystickLeavesManagerThatIsNoLongerActive();
    void joystickChangeMovesConnections();
    void stepCameraWraps_data();
    void stepCameraWraps();
    void zoomStepsAreRateLimited();

private:
    // Holds the manager and a plain pointer into the vehicle it owns, so the pointer is good only
    // as long as the manager lives.
    struct Manager {
        FakeCameraVehicle* vehicle = nullptr; // owned by the manager
        std::unique_ptr<KVXCameraManager> manager;
    };
    static Manager _makeManager(int vehicleId, const CameraTiming& timing);
    // A MAVLink camera of the component, listed in the manager.
    static void _addCamera(Manager& manager, int componentId, uint32_t flags);
    static void _takePhotosWithSimulatedCamera(Manager& manager);

    // One test object runs all test functions, so this joystick outlives the managers, which are
    // locals of each test.
    CameraJoystick _joystick;
};

tst_KVXCameraManagerJoystick::Manager tst_KVXCameraManagerJoystick::_makeManager(
    int vehicleId, const CameraTiming& timing)
{
    // The plain pointer is taken before the move, since the unique_ptr is null afterwards.
    auto vehicle = std::make_unique<FakeCameraVehicle>(vehicleId);
    // Set before the manager is constructed, so that it meets the test's timing from the start.
    vehicle->setTiming(timing);
    Manager made;
    made.vehicle = vehicle.get();
    made.manager = std::make_unique<KVXCameraManager>(std::move(vehicle));
    return made;
}

void tst_KVXCameraManagerJoystick::_addCamera(Manager& manager, int componentId, uint32_t flags)
{
    // Zeroed first: only the characters of the model name are copied below, and the zero after
    // them ends the name.
    mavlink_camera_information_t info {};
    info.flags = flags;
    const QByteArray model = QByteArrayLiteral("Cam ") + QByteArray::number(componentId);
    std::memcpy(info.model_name, model.constData(), size_t(model.size()));
    mavlink_message_t message {};
    mavlink_encode_camera_information(1, uint8_t(componentId), 0, &message, &info);
    // Hands the camera over directly, without the heartbeat and information request that discovery
    // would take.
    manager.manager->_addCamera(manager.vehicle->makeCameraControl(message, componentId, manager.manager.get()));
}

void tst_KVXCameraManagerJoystick::_takePhotosWithSimulatedCamera(Manager& manager)
{
    manager.manager->simulatedCamera()->setCameraModePhoto();
}

void tst_KVXCameraManagerJoystick::init()
{
    // Each warning fails the running test. QtTest forgets the patterns after every test function,
    // so this belongs here and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_KVXCameraManagerJoystick::activeManagerFollowsJoystick()
{
    CameraTiming timing;
    timing.simulatedPhotoMs = 10;
    Manager first = _makeManager(1, timing);
    _takePhotosWithSimulatedCamera(first);
    first.vehicle->joystick = &_joystick;
    emit _joystick.triggerCamera();
    QCOMPARE(first.vehicle->triggers, 0); // not active yet

    first.vehicle->makeActive(true);
    emit _joystick.triggerCamera();
    QCOMPARE(first.vehicle->triggers, 1);
    // Ready again (parameters re-read): still one connection.
    emit first.vehicle->parameterReadyVehicleAvailableChanged(true);
    // The first trigger keeps the simulated camera busy for simulatedPhotoMs; the second one has
    // to meet an idle camera to be counted.
    QTRY_COMPARE(first.manager->simulatedCamera()->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IDLE);
    emit _joystick.triggerCamera();
    QCOMPARE(first.vehicle->triggers, 2);
}

void tst_KVXCameraManagerJoystick::joystickLeavesManagerThatIsNoLongerActive()
{
    CameraTiming timing;
    timing.simulatedPhotoMs = 10;
    Manager first = _makeManager(1, timing);
    Manager second = _makeManager(2, timing);
    _takePhotosWithSimulatedCamera(first);
    _takePhotosWithSimulatedCamera(second);
    first.vehicle->joystick = &_joystick;
    second.vehicle->joystick = &_joystick;

    // Both vehicles point at the same joystick, so a connection left over from the first manager's
    // active time would count the trigger there too.
    first.vehicle->makeActive(true);
    first.vehicle->makeActive(false);
    second.vehicle->makeActive(true);
    emit _joystick.triggerCamera();
    QCOMPARE(second.vehicle->triggers, 1);
    QCOMPARE(first.vehicle->triggers, 0);

    // A change of joystick while the first is inactive reaches only the active manager.
    CameraJoystick other;
    // Only the second vehicle's pointer moves to the new joystick, but both managers hear of the
    // change.
    second.vehicle->joystick = &other;
    emit first.vehicle->activeJoystickChanged(&other);
    emit second.vehicle->activeJoystickChanged(&other);
    QTRY_COMPARE(second.manager->simulatedCamera()->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IDLE);
    emit other.triggerCamera();
    QCOMPARE(second.vehicle->triggers, 2);
    QCOMPARE(first.vehicle->triggers, 0);
}

void tst_KVXCameraManagerJoystick::joystickChangeMovesConnections()
{
    Manager first = _makeManager(1, CameraTiming {});
    first.vehicle->joystick = &_joystick;
    first.vehicle->makeActive(true);
    // With video available, the empty list below means that the old joystick was not heard, not
    // that a recording was refused.
    first.vehicle->fakeVideo.available = true;
    CameraJoystick other;
    // The vehicle's own joystick pointer still names the old one; the new one reaches the manager
    // as the signal's argument.
    emit first.vehicle->activeJoystickChanged(&other);
    emit _joystick.startVideoRecord();
    QVERIFY(first.vehicle->fakeVideo.recordings.isEmpty());
    emit other.startVideoRecord();
    QCOMPARE(first.vehicle->fakeVideo.recordings.count(), 1);
    emit other.toggleVideoRecord();
    QVERIFY(!first.vehicle->fakeVideo.isRecording);
}

void tst_KVXCameraManagerJoystick::stepCameraWraps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("expected");
    // With three cameras the indexes run from 0 to 2: one back from 0 gives 2, and one on from 2
    // gives 0.
    QTest::newRow("back from the first") << 0 << -1 << 2;
    QTest::newRow("on from the last") << 2 << 1 << 0;
    QTest::newRow("on") << 0 << 1 << 1;
}

void tst_KVXCameraManagerJoystick::stepCameraWraps()
{
    QFETCH(int, start);
    QFETCH(int, direction);
    QFETCH(int, expected);
    CameraTiming timing;
    timing.cameraStepMs = 100;
    Manager made = _makeManager(1, timing);
    _addCamera(made, 100, 0);
    _addCamera(made, 101, 0);
    _addCamera(made, 102, 0);
    // Three and not four: the simulated camera has left the list, so index 0 is component 100.
    QCOMPARE(made.manager->cameras()->count(), 3);
    made.manager->setCurrentCamera(start);
    made.vehicle->joystick = &_joystick;
    made.vehicle->makeActive(true);

    // Lets a full step time pass, so that the first step cannot fall within the limit.
    QTest::qWait(timing.cameraStepMs + 20);
    emit _joystick.stepCamera(direction);
    QCOMPARE(made.manager->currentCamera(), expected);
    // Within the step time: dropped, for cameras and streams alike.
    emit _joystick.stepCamera(direction);
    emit _joystick.stepStream(direction);
    QCOMPARE(made.manager->currentCamera(), expected);
}

void tst_KVXCameraManagerJoystick::zoomStepsAreRateLimited()
{
    CameraTiming timing;
    timing.zoomStepMs = 100;
    Manager made = _makeManager(1, timing);
    _addCamera(made, 100, 64); // CAMERA_CAP_FLAGS_HAS_BASIC_ZOOM
    made.vehicle->joystick = &_joystick;
    made.vehicle->makeActive(true);
    // Drops what was recorded while the camera was added and the vehicle made active.
    made.vehicle->commands.clear();

    QTest::qWait(timing.zoomStepMs + 20);
    emit _joystick.stepZoom(1);
    emit _joystick.stepZoom(1);
    // 531 is MAV_CMD_SET_CAMERA_ZOOM: two steps in a row leave one command.
    QCOMPARE(made.vehicle->commandsOf(531).count(), 1);
    QTest::qWait(timing.zoomStepMs + 20);
    emit _joystick.stepZoom(-1);
    const QList<FakeCameraVehicle::Command> zooms = made.vehicle->commandsOf(531);
    QCOMPARE(zooms.count(), 2);
    QCOMPARE(zooms.last().params[0], 0.0f); // ZOOM_TYPE_STEP
    QCOMPARE(zooms.last().params[1], -1.0f);
}

// No window is needed, but the waits and the photo timer still need an application with an event
// loop.
QTEST_GUILESS_MAIN(tst_KVXCameraManagerJoystick)
#include "tst_KVXCameraManagerJoystick.moc"
