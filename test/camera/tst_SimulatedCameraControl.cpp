// The simulated camera over a recording vehicle interface: its mode rules, the photo through the
// vehicle's simple trigger, the video through the live video, and the time-lapse refusal.

#include "FakeCameraVehicle.h"
#include "KVXAppServices.h"
#include "SimulatedCameraControl.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>

namespace {

// Catches the messages meant for the user. It is installed for as long as the object lives, so a
// test that expects a message creates one locally.
class MessageBackend : public KVXAppServices::Backend
{
public:
    MessageBackend() { KVXAppServices::setBackend(this); }
    // Takes the registration back before the object goes; otherwise a later message would be sent
    // through a dangling pointer.
    ~MessageBackend() override { KVXAppServices::setBackend(nullptr); }
    void showAppMessage(const QString& message, const QString&) override { messages << message; }
    void showRebootAppMessage(const QString&, const QString&) override { }
    void showCriticalVehicleMessage(const QString&) override { }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }
    QStringList messages;
};

} // namespace

// Every test gets a new vehicle and a new camera from init(). The tests set the vehicle's fake
// video and its showSimple setting, act on the camera, then read the camera's state and what the
// vehicle recorded.
class tst_SimulatedCameraControl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void identity();
    void freshCameraRefusesPhoto();
    void photoCameraWithoutVideoTakesPhotos();
    void photoTriggersOnceAndStaysBusy();
    void modesNeedVideoAndPhotos();
    void surveyModeIsInvalid();
    void videoRecordsThroughTheLiveVideo();
    void stopWithoutRecordingIsRefused();
    void settingChangeRereadsInfo();
    void timeLapseIsNotSupported();

private:
    // The order matters: members are destroyed in reverse, so the camera goes before the vehicle
    // it works on.
    std::unique_ptr<FakeCameraVehicle> _vehicle;
    std::unique_ptr<SimulatedCameraControl> _camera;
};

void tst_SimulatedCameraControl::init()
{
    // Set again for each test. A warning that belongs to a test has to be announced with
    // ignoreMessage() before the call, and the test also fails if it does not come, so the
    // refusals below check their reason too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // The camera of the previous test has to go before its vehicle is replaced in the next step.
    _camera.reset();
    _vehicle = std::make_unique<FakeCameraVehicle>();
    CameraTiming timing;
    // A photo lasts 100 ms here, far below the 2000 ms that the tests wait for its end. The timing
    // is set before the camera is built.
    timing.simulatedPhotoMs = 100;
    _vehicle->setTiming(timing);
    _camera = std::make_unique<SimulatedCameraControl>(*_vehicle);
}

void tst_SimulatedCameraControl::identity()
{
    QCOMPARE(_camera->modelName(), QStringLiteral("Simulated Camera"));
    QCOMPARE(_camera->vendor(), QStringLiteral("Korvane"));
    QCOMPARE(_camera->firmwareVersion(), QStringLiteral("1.0"));
    // The focal length is unknown and given as NaN, which compares unequal to everything, itself
    // included, so isnan() is needed.
    QVERIFY(std::isnan(_camera->focalLength()));
    QCOMPARE(_camera->componentId(), 0);
    QVERIFY(_camera->isBasic());
    QVERIFY(_camera->paramComplete());
    QCOMPARE(_camera->batteryRemaining(), -1);
    QCOMPARE(_camera->storageStatus(), MavlinkCameraControl::STORAGE_NOT_SUPPORTED);
    QVERIFY(!_camera->streams());
    QVERIFY(!_camera->stopTakePhoto());
}

void tst_SimulatedCameraControl::freshCameraRefusesPhoto()
{
    QTest::ignoreMessage(QtWarningMsg, "takePhoto: Camera not in correct mode: CAM_MODE_UNDEFINED");
    QVERIFY(!_camera->takePhoto());
    QCOMPARE(_vehicle->triggers, 0);
}

// No live video: no modes to pick, so the undefined mode does not stand in the way of a picture.
void tst_SimulatedCameraControl::photoCameraWithoutVideoTakesPhotos()
{
    _vehicle->fakeVideo.available = false;
    QVERIFY(!_camera->hasModes());
    QVERIFY(_camera->capturesPhotos());
    QCOMPARE(_camera->cameraMode(), MavlinkCameraControl::CAM_MODE_UNDEFINED);
    QVERIFY(_camera->takePhoto());
    QCOMPARE(_vehicle->triggers, 1);
    QCOMPARE(_camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IN_PROGRESS);
    // Keeps the event loop running while it waits; without that the timed end of the photo could
    // not come.
    QTRY_COMPARE_WITH_TIMEOUT(_camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IDLE, 2000);
    // Nor can it record.
    QTest::ignoreMessage(QtWarningMsg, "startVideoRecording: Camera does not handle video capture");
    QVERIFY(!_camera->startVideoRecording());
}

void tst_SimulatedCameraControl::photoTriggersOnceAndStaysBusy()
{
    _camera->setCameraModePhoto();
    QCOMPARE(_camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO);
    // Starts counting after the mode is set; the count of 2 below is one change to in progress and
    // one back to idle. The refused photo in between adds none.
    QSignalSpy status(_camera.get(), &MavlinkCameraControl::photoCaptureStatusChanged);
    QVERIFY(_camera->takePhoto());
    QCOMPARE(_vehicle->triggers, 1);
    QCOMPARE(_camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IN_PROGRESS);

    QTest::ignoreMessage(QtWarningMsg, "Camera not idle");
    QVERIFY(!_camera->takePhoto());
    QCOMPARE(_vehicle->triggers, 1);

    QTRY_COMPARE_WITH_TIMEOUT(_camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IDLE, 2000);
    QCOMPARE(status.count(), 2);
    QVERIFY(_camera->takePhoto());
    QCOMPARE(_vehicle->triggers, 2);
}

void tst_SimulatedCameraControl::modesNeedVideoAndPhotos()
{
    _vehicle->fakeVideo.available = false;
    QVERIFY(!_camera->hasModes());
    // The setter returns nothing, so the warning and the unchanged mode are what shows the
    // refusal.
    QTest::ignoreMessage(QtWarningMsg, "setCameraModePhoto: Camera does not support modes");
    _camera->setCameraModePhoto();
    QCOMPARE(_camera->cameraMode(), MavlinkCameraControl::CAM_MODE_UNDEFINED);

    _vehicle->fakeVideo.available = true;
    // The other half of the rule: video is there again, but with this setting off the camera takes
    // no photos, and one ability alone gives no modes.
    _vehicle->showSimple.setRawValue(false);
    QVERIFY(!_camera->hasModes());
    QTest::ignoreMessage(QtWarningMsg, "setCameraModeVideo: Camera does not support modes");
    _camera->setCameraModeVideo();
    QCOMPARE(_camera->cameraMode(), MavlinkCameraControl::CAM_MODE_UNDEFINED);
}

void tst_SimulatedCameraControl::surveyModeIsInvalid()
{
    QSignalSpy mode(_camera.get(), &MavlinkCameraControl::cameraModeChanged);
    QTest::ignoreMessage(QtWarningMsg, "setCameraMode invalid mode CAM_MODE_SURVEY");
    _camera->setCameraMode(MavlinkCameraControl::CAM_MODE_SURVEY);
    QCOMPARE(_camera->cameraMode(), MavlinkCameraControl::CAM_MODE_UNDEFINED);
    _camera->setCameraMode(MavlinkCameraControl::CAM_MODE_VIDEO);
    _camera->setCameraMode(MavlinkCameraControl::CAM_MODE_VIDEO);
    // Three calls, one signal: the survey mode is refused and the second change to video finds
    // nothing new.
    QCOMPARE(mode.count(), 1);
    _camera->toggleCameraMode();
    QCOMPARE(_camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO);
}

void tst_SimulatedCameraControl::videoRecordsThroughTheLiveVideo()
{
    QSignalSpy status(_camera.get(), &MavlinkCameraControl::videoCaptureStatusChanged);
    QSignalSpy recordTime(_camera.get(), &MavlinkCameraControl::recordTimeChanged);
    QVERIFY(_camera->startVideoRecording()); // undefined mode may record
    QCOMPARE(_vehicle->fakeVideo.recordings, QStringList { QString() });
    QCOMPARE(_camera->videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_RUNNING);
    QCOMPARE(status.count(), 1);

    QTest::ignoreMessage(QtWarningMsg, "startVideoRecording: Camera already recording");
    QVERIFY(!_camera->startVideoRecording());

    QVERIFY(recordTime.wait(3000)); // once a second while recording
    // The time is in milliseconds. The first tick is due after about 1000; 900 leaves room for a
    // timer that fires a little early.
    QVERIFY(_camera->recordTime() >= 900);
    QVERIFY(_camera->toggleVideoRecording());
    QVERIFY(!_vehicle->fakeVideo.isRecording);
    QCOMPARE(_camera->recordTime(), 0u);
    QCOMPARE(_camera->recordTimeStr(), QStringLiteral("00:00:00"));

    _camera->setCameraModePhoto();
    QTest::ignoreMessage(QtWarningMsg, "startVideoRecording: Camera does not take video in photo mode");
    QVERIFY(!_camera->startVideoRecording());
    // The camera is still in photo mode, yet the warning names the missing video: that check comes
    // before the one of the mode.
    _vehicle->fakeVideo.available = false;
    QTest::ignoreMessage(QtWarningMsg, "startVideoRecording: Camera does not handle video capture");
    QVERIFY(!_camera->startVideoRecording());
}

void tst_SimulatedCameraControl::stopWithoutRecordingIsRefused()
{
    QTest::ignoreMessage(QtWarningMsg, "stopVideoRecording: Camera not recording");
    QVERIFY(!_camera->stopVideoRecording());
    QVERIFY(_vehicle->fakeVideo.recordings.isEmpty());
}

void tst_SimulatedCameraControl::settingChangeRereadsInfo()
{
    QSignalSpy info(_camera.get(), &MavlinkCameraControl::infoChanged);
    QVERIFY(_camera->capturesPhotos());
    _vehicle->showSimple.setRawValue(false);
    // No event loop runs between the change and this check, so the signal has to come within
    // setRawValue().
    QCOMPARE(info.count(), 1);
    QVERIFY(!_camera->capturesPhotos());
    QTest::ignoreMessage(QtWarningMsg, "takePhoto: Camera does not handle image capture");
    QVERIFY(!_camera->takePhoto());
}

void tst_SimulatedCameraControl::timeLapseIsNotSupported()
{
    MessageBackend backend;
    _camera->setCameraModePhoto();
    QSignalSpy mode(_camera.get(), &MavlinkCameraControl::photoCaptureModeChanged);
    _camera->setPhotoCaptureMode(MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE);
    QCOMPARE(mode.count(), 1);
    // The call counts as accepted although no picture is triggered: the user gets a message, and
    // the status stays idle so that nothing is left waiting.
    QVERIFY(_camera->takePhoto());
    QCOMPARE(_vehicle->triggers, 0);
    QCOMPARE(backend.messages, QStringList { QStringLiteral("Time lapse capture not supported by this camera") });
    QCOMPARE(_camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IDLE);
}

QTEST_GUILESS_MAIN(tst_SimulatedCameraControl)
#include "tst_SimulatedCameraControl.moc"
