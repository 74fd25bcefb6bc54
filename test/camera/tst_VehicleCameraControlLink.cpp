// A MAVLink camera of a real vehicle against the test vehicle's camera component over UDP: the
// start-up requests and their delays, stream discovery and its retries, and the capture status.

#include "../vehicle/VehicleTestFixture.h"
#include "KVXCameraManager.h"
#include "KVXVideoStreamInfo.h"
#include "MavlinkCameraControl.h"
#include "QmlObjectListModel.h"
#include "TestVehicleCamera.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

class tst_VehicleCameraControlLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startUpRequests();
    void streamsWithThermal();
    void streamDiscoveryGivesUp();
    void recordingStatus();
    void trackingFromTheCamera();

private:
    // Links the vehicle, discovers the camera and returns the MAVLink camera made for it.
    MavlinkCameraControl* _camera(TestVehicleCamera& camera, const CameraTiming& timing);

    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    Vehicle* _vehicle = nullptr;
};

namespace {

constexpr uint32_t capImage = 2;
constexpr uint32_t capVideo = 1;
constexpr uint32_t capStream = 256;
constexpr uint32_t capTrackPoint = 512;

// A tenth of the protocol's delays, so the ratios hold and the tests stay short.
CameraTiming tenthTiming()
{
    CameraTiming timing;
    timing.streamStartMs = 25;
    timing.storageMs = 250;
    timing.captureStatusMs = 275;
    timing.streamInfoRetryMs = 200;
    timing.streamInfoNextMs = 100;
    timing.streamStatusMs = 100;
    timing.retryMs = 50;
    timing.captureRetryMs = 100;
    timing.recordingStatusMs = 500;
    timing.recordTimeTickMs = 33;
    return timing;
}

} // namespace

void tst_VehicleCameraControlLink::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("tst_VehicleCameraControlLink"));
}

void tst_VehicleCameraControlLink::init()
{
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
}

void tst_VehicleCameraControlLink::cleanup()
{
    _links.reset();
    _testVehicle.reset();
    _vehicle = nullptr;
}

MavlinkCameraControl* tst_VehicleCameraControlLink::_camera(TestVehicleCamera& camera, const CameraTiming& timing)
{
    _vehicle = VehicleTest::linkVehicle(*_testVehicle, *_links);
    if (!_vehicle || !_vehicle->cameraManager()) {
        return nullptr;
    }
    KVXCameraManager* const manager = _vehicle->cameraManager();
    manager->setTiming(timing);
    camera.startHeartbeats(200);
    const bool found = QTest::qWaitFor(
        [&] {
            MavlinkCameraControl* const current = manager->currentCameraInstance();
            return current && current->componentId() == camera.componentId();
        },
        3000);
    return found ? manager->currentCameraInstance() : nullptr;
}

void tst_VehicleCameraControlLink::startUpRequests()
{
    TestVehicleCamera camera(*_testVehicle, 100);
    camera.setFlags(capImage | capStream);
    camera.addStream({ 1, 0, "Main", "rtsp://127.0.0.1:8554/main" });
    // The protocol's own delays.
    MavlinkCameraControl* const control = _camera(camera, CameraTiming {});
    QVERIFY(control);
    QVERIFY(control->paramComplete());
    QTRY_VERIFY_WITH_TIMEOUT(!camera.commandsOf(527).isEmpty(), 5000);

    const qint64 start = camera.requestsOf(259).first().msecs;
    const auto after = [start](const QList<TestVehicleCamera::Command>& commands) {
        return commands.isEmpty() ? -1 : commands.first().msecs - start;
    };
    const qint64 settings = after(camera.requestsOf(260));
    const qint64 streams = after(camera.requestsOf(269));
    const qint64 storage = after(camera.requestsOf(261));
    const qint64 capture = after(camera.commandsOf(527));
    // Each no sooner than its delay (coarse timers may fire 5 % early), and in order; a loaded
    // machine may add to each, so the gaps between them are not measured, and two timers that came
    // due in the same stall go out in the same millisecond.
    QVERIFY2(settings >= 0 && settings < 250, qPrintable(QString::number(settings)));
    QVERIFY2(streams >= 250 * 0.95 && streams <= storage, qPrintable(QString::number(streams)));
    QVERIFY2(storage >= 2500 * 0.95 && storage <= capture, qPrintable(QString::number(storage)));
    QVERIFY2(capture >= 2750 * 0.95, qPrintable(QString::number(capture)));
    QCOMPARE(camera.commandsOf(527).first().params[0], 1.0f);
    QCOMPARE(camera.requestsOf(269).first().params[1], 0.0f); // all streams
    // The camera has the requests; their answers may still be on their way on a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(control->storageStatus(), MavlinkCameraControl::STORAGE_READY, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(control->storageTotal(), 32000u, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(control->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IDLE, 30000);
}

void tst_VehicleCameraControlLink::streamsWithThermal()
{
    TestVehicleCamera camera(*_testVehicle, 100);
    camera.setFlags(capVideo | capStream);
    camera.addStream({ 1, 0, "Main", "rtsp://127.0.0.1:8554/main" });
    camera.addStream({ 2, 2, "Thermal", "rtsp://127.0.0.1:8554/thermal" });
    MavlinkCameraControl* const control = _camera(camera, tenthTiming());
    QVERIFY(control);
    KVXCameraManager* const manager = _vehicle->cameraManager();
    QSignalSpy streamChanged(manager, &KVXCameraManager::streamChanged);
    QTRY_COMPARE(control->streams()->count(), 2);
    QCOMPARE(control->streamLabels(), QStringList { QStringLiteral("Main") });
    QVERIFY(control->thermalStreamInstance());
    QCOMPARE(control->thermalStreamInstance()->name(), QStringLiteral("Thermal"));
    QTRY_VERIFY(streamChanged.count() >= 1);
    // What the video manager reads of the vehicle's current camera.
    QVERIFY(manager->currentStreamInstance());
    QCOMPARE(manager->currentStreamInstance()->uri(), QStringLiteral("rtsp://127.0.0.1:8554/main"));
    QCOMPARE(manager->thermalStreamInstance()->uri(), QStringLiteral("rtsp://127.0.0.1:8554/thermal"));
}

void tst_VehicleCameraControlLink::streamDiscoveryGivesUp()
{
    TestVehicleCamera camera(*_testVehicle, 100);
    camera.setFlags(capVideo | capStream);
    camera.setAnnouncedStreamCount(1);
    camera.dropRequest(269, 1, 100);
    const CameraTiming timing = tenthTiming();
    MavlinkCameraControl* const control = _camera(camera, timing);
    QVERIFY(control);
    QTest::ignoreMessage(QtWarningMsg, "Giving up requesting video stream info");
    // The first request, then one per tick for stream 1 on five ticks; the sixth gives up.
    QTRY_COMPARE_WITH_TIMEOUT(camera.requestsOf(269).count() + camera.commandsOf(2504).count(), 6, 5000);
    const QList<TestVehicleCamera::Command> requests = camera.commandsOf(2504);
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().params[0], 1.0f);
    QTest::qWait(timing.streamInfoRetryMs * 3);
    QCOMPARE(camera.requestsOf(269).count() + camera.commandsOf(2504).count(), 6);
    QCOMPARE(control->streams()->count(), 0);
}

void tst_VehicleCameraControlLink::recordingStatus()
{
    TestVehicleCamera camera(*_testVehicle, 100);
    camera.setFlags(capVideo);
    const CameraTiming timing = tenthTiming();
    MavlinkCameraControl* const control = _camera(camera, timing);
    QVERIFY(control);
    QTRY_VERIFY(!camera.commandsOf(527).isEmpty());
    camera.clearCommands();
    camera.sendCaptureStatus(0, 1, 65000, 1000);
    QTRY_COMPARE(control->videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_RUNNING);
    QCOMPARE(control->recordTimeStr(), QStringLiteral("00:01:05"));
    QCOMPARE(control->storageFree(), 1000u);
    QVERIFY(control->recordTime() >= 65000u);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!camera.commandsOf(527).isEmpty(), 3000);
    QVERIFY(clock.elapsed() >= timing.recordingStatusMs - 50);
}

void tst_VehicleCameraControlLink::trackingFromTheCamera()
{
    TestVehicleCamera camera(*_testVehicle, 100);
    camera.setFlags(capTrackPoint);
    MavlinkCameraControl* const control = _camera(camera, tenthTiming());
    QVERIFY(control);
    control->setTrackingEnabled(true);
    QSignalSpy tracking(control, &MavlinkCameraControl::trackingImageStatusChanged);
    camera.sendTrackingImageStatus(1, 1, 0.98f, 0.5f, 0.05f);
    QVERIFY(tracking.wait(2000));
    QVERIFY(control->trackingImageStatus());
    const QRectF rect = control->trackingImageRect();
    QVERIFY(qAbs(rect.left() - 0.93) < 1e-6);
    QVERIFY(qAbs(rect.top() - 0.45) < 1e-6);
    QCOMPARE(rect.right(), 1.0);
    QVERIFY(std::isnan(rect.bottom()));
}

QTEST_MAIN(tst_VehicleCameraControlLink)
#include "tst_VehicleCameraControlLink.moc"
