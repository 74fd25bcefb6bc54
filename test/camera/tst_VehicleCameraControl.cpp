// The MAVLink camera over a recording vehicle interface, with hand-fed message payloads: the
// alternating requests, the operations' commands, command results and retries, tracking
// rectangles, the shared photo and thermal choices, and malformed input.

#include "FakeCameraVehicle.h"
#include "KVXCameraParamIO.h"
#include "KVXVideoStreamInfo.h"
#include "QmlObjectListModel.h"
#include "VehicleCameraControl.h"
#include "mavlink_wire.h"
#include "msgs/camera_capture_status.h"
#include "msgs/camera_information.h"
#include "msgs/camera_settings.h"
#include "msgs/camera_tracking_image_status.h"
#include "msgs/storage_information.h"
#include "msgs/video_stream_information.h"

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <limits>

namespace {

// One bit each, so a test joins them with the or operator: capVideo, capImage and capModes
// together are 1 + 2 + 4 = 7. They go into the flags of the information message and tell the
// camera which abilities it has.
constexpr uint32_t capVideo = 1;
constexpr uint32_t capImage = 2;
constexpr uint32_t capModes = 4;
constexpr uint32_t capZoom = 64;
constexpr uint32_t capFocus = 128;
constexpr uint32_t capStream = 256;
constexpr uint32_t capTrackPoint = 512;

// The camera is constructed from an encoded message, so the payload is packed as it would arrive
// from vehicle 1, component 100. The command results in the tests use the same two numbers to be
// taken as this camera's.
mavlink_message_t informationMessage(
    uint32_t flags, const QByteArray& vendor = "Vendor", const QByteArray& model = "Model", uint32_t firmware = 0)
{
    mavlink_camera_information_t info {};
    info.flags = flags;
    info.firmware_version = firmware;
    // Copies at most 32 bytes and adds no terminator. A shorter name is ended by the zeros the
    // struct starts with; one of 32 bytes fills the field completely, which
    // unterminatedNamesAreReadWhole() needs and qstrncpy() would prevent.
    std::memcpy(info.vendor_name, vendor.constData(), std::min<size_t>(32, size_t(vendor.size())));
    std::memcpy(info.model_name, model.constData(), std::min<size_t>(32, size_t(model.size())));
    mavlink_message_t message {};
    mavlink_encode_camera_information(1, 100, 0, &message, &info);
    return message;
}

mavlink_video_stream_information_t streamInformation(uint8_t id, uint8_t count, uint16_t flags, const char* name)
{
    mavlink_video_stream_information_t info {};
    info.stream_id = id;
    info.count = count;
    info.flags = flags;
    qstrncpy(info.name, name, sizeof(info.name));
    qstrncpy(info.uri, "rtsp://127.0.0.1:8554/live", sizeof(info.uri));
    return info;
}

// Opens the protected request operations for the alternation rows.
class OpenCamera : public VehicleCameraControl
{
public:
    using VehicleCameraControl::_onCommandResult;
    using VehicleCameraControl::_requestAllParameters;
    using VehicleCameraControl::_requestCameraSettings;
    using VehicleCameraControl::_requestStorageInfo;
    using VehicleCameraControl::_requestStreamInfo;
    using VehicleCameraControl::VehicleCameraControl;
};

} // namespace

// Each test plays both partners of the camera. Calls on the camera end up as records in the fake
// vehicle's commands, and what a real device would answer is handed in as message payloads or
// through _onCommandResult(). A test can leave an answer out and so check the state in between.
class tst_VehicleCameraControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void basicCameraIsReadyAtOnce();
    void requestsAlternate_data();
    void requestsAlternate();
    void operationCommands_data();
    void operationCommands();
    void operationsNeedTheCapability();
    void photoRefusedUntilIdle();
    void captureRetriesEndIdle();
    void refusedPhotoEndsIdle_data();
    void refusedPhotoEndsIdle();
    void trackingRectangle_data();
    void trackingRectangle();
    void sharedChoicesPersist();
    void unterminatedNamesAreReadWhole();
    void badStreamInformationIsIgnored_data();
    void badStreamInformationIsIgnored();
    void streamsAndThermal();
    void parametersWithoutALink();
    void stopTakePhoto_data();
    void stopTakePhoto();
    void recordingStopsAndToggles();
    void stopTrackingEndsTheStatusStream();
    void currentStreamOfTwo();
    void toggleCameraMode_data();
    void toggleCameraMode();
    void requestRetries_data();
    void requestRetries();
    void operationsRefusedWhileResetting();
    void storageCapacities_data();
    void storageCapacities();

private:
    std::unique_ptr<OpenCamera> _camera(uint32_t flags);
    void _setIdle(VehicleCameraControl& camera);

    // Holds the settings file of the tests and deletes itself with the test object, so the user's
    // own settings are left alone.
    QTemporaryDir _home;
    // Replaced by init() before each test. The cameras are locals of the tests and so are gone
    // before their vehicle is.
    std::unique_ptr<FakeCameraVehicle> _vehicle;
};

void tst_VehicleCameraControl::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // A QSettings made without arguments finds its file through these names, the default format
    // and the path, so all of them have to be set before the first one is made.
    QCoreApplication::setOrganizationName(QStringLiteral("Meradon"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_VehicleCameraControl"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _home.path());
}

void tst_VehicleCameraControl::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // The photo and thermal choices outlive a camera; without this, the time-lapse mode that one
    // test stores would be read by the camera of the next.
    QSettings().clear();
    _vehicle = std::make_unique<FakeCameraVehicle>();
}

// The constructor sends a settings request of its own. It is dropped here, so that a test starts
// with an empty record and can count what its own calls send.
std::unique_ptr<OpenCamera> tst_VehicleCameraControl::_camera(uint32_t flags)
{
    auto camera = std::make_unique<OpenCamera>(informationMessage(flags), *_vehicle, 100);
    _vehicle->commands.clear();
    return camera;
}

// An all-zero capture status means idle and not recording. Until the first one arrives the photo
// status is undefined and takePhoto() refuses, so tests that take photos call this first.
void tst_VehicleCameraControl::_setIdle(VehicleCameraControl& camera)
{
    mavlink_camera_capture_status_t status {};
    camera.onCaptureStatusMessage(status);
}

void tst_VehicleCameraControl::basicCameraIsReadyAtOnce()
{
    // Built without the helper, which would drop the constructor's command that is checked below.
    // The firmware number is read from its top byte down: 0x01, 0x02 and the 3 at the low end give
    // 1.2.3.
    OpenCamera camera(informationMessage(capImage, "Vendor", "Model", 0x01020003), *_vehicle, 100);
    QVERIFY(camera.paramComplete());
    QVERIFY(camera.isBasic());
    QCOMPARE(camera.firmwareVersion(), QStringLiteral("1.2.3"));
    QCOMPARE(camera.modelName(), QStringLiteral("Model"));
    QCOMPARE(camera.vendor(), QStringLiteral("Vendor"));
    QCOMPARE(_vehicle->commands.count(), 1);
    QCOMPARE(_vehicle->commands.first().command, 512);
    QCOMPARE(_vehicle->commands.first().params[0], 260.0f);
    QCOMPARE(camera.videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_UNDEFINED);
    QCOMPARE(camera.photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_STATUS_UNDEFINED);
}

// Two forms of request take turns: command 512 with a message number in its first parameter, then
// a command made for that one message. The columns give the number for the first form and the
// command of the second.
void tst_VehicleCameraControl::requestsAlternate_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("firstParam");
    QTest::addColumn<int>("secondCommand");
    QTest::newRow("settings") << 0 << 260 << 522;
    QTest::newRow("storage") << 1 << 261 << 525;
    QTest::newRow("stream information") << 2 << 269 << 2504;
}

void tst_VehicleCameraControl::requestsAlternate()
{
    QFETCH(int, kind);
    QFETCH(int, firstParam);
    QFETCH(int, secondCommand);
    std::unique_ptr<OpenCamera> camera = _camera(capImage);
    // The constructor's settings request was the first of its kind.
    const int calls = kind == 0 ? 1 : 2;
    // For storage the two calls send 512 with 261, then 525. For the settings a single call is
    // enough, because the constructor has already used up the first turn.
    for (int i = 0; i < calls; i++) {
        if (kind == 0) {
            camera->_requestCameraSettings();
        } else if (kind == 1) {
            camera->_requestStorageInfo();
        } else {
            camera->_requestStreamInfo(1);
        }
    }
    // The first settings request was cleared by _camera(), so its form can only be checked for the
    // other kinds.
    if (kind != 0) {
        QCOMPARE(_vehicle->commands.first().command, 512);
        QCOMPARE(_vehicle->commands.first().params[0], float(firstParam));
    }
    QCOMPARE(_vehicle->commands.last().command, secondCommand);
    QCOMPARE(_vehicle->commands.last().componentId, 100);
}

void tst_VehicleCameraControl::operationCommands_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("command");
    QTest::addColumn<float>("param1");
    QTest::addColumn<float>("param2");
    QTest::addColumn<float>("param3");
    QTest::addColumn<bool>("showError");
    QTest::newRow("single photo") << "photo" << 2000 << 0.0f << 0.0f << 1.0f << false;
    // The interval goes into the second parameter and the number of pictures into the third; a
    // single photo is the same command with 0 and 1.
    QTest::newRow("time-lapse 2.5 s x 10") << "lapse" << 2000 << 0.0f << 2.5f << 10.0f << false;
    // Levels are limited to 0 to 100 before they are sent: 150 becomes 100, and -3 in the next row
    // becomes 0.
    QTest::newRow("zoom level 150") << "zoom150" << 531 << 2.0f << 100.0f << 0.0f << false;
    QTest::newRow("zoom level -3") << "zoom-3" << 531 << 2.0f << 0.0f << 0.0f << false;
    QTest::newRow("zoom step out") << "stepOut" << 531 << 0.0f << -1.0f << 0.0f << false;
    QTest::newRow("continuous zoom stop") << "stopZoom" << 531 << 1.0f << 0.0f << 0.0f << false;
    QTest::newRow("focus level 40") << "focus" << 532 << 2.0f << 40.0f << 0.0f << false;
    QTest::newRow("video mode") << "video" << 530 << 0.0f << 1.0f << 0.0f << true;
    QTest::newRow("format card") << "format" << 526 << 1.0f << 1.0f << 0.0f << true;
    QTest::newRow("reset") << "reset" << 529 << 1.0f << 0.0f << 0.0f << true;
    QTest::newRow("track point") << "point" << 2004 << 0.25f << 0.5f << 0.1f << true;
    // The command takes corners, not a size: the third parameter is the right edge, 0.1 + 0.4 =
    // 0.5 for the rectangle given in the test body.
    QTest::newRow("track rectangle") << "rect" << 2005 << 0.1f << 0.2f << 0.5f << true;
    QTest::newRow("start recording") << "record" << 2500 << 0.0f << 0.0f << 0.0f << false;
}

// Each row names one operation, and the chain below turns the name into the call. What the camera
// sent is then compared in one place.
void tst_VehicleCameraControl::operationCommands()
{
    QFETCH(QString, operation);
    QFETCH(int, command);
    QFETCH(float, param1);
    QFETCH(float, param2);
    QFETCH(float, param3);
    QFETCH(bool, showError);
    std::unique_ptr<OpenCamera> camera = _camera(capImage | capVideo | capModes | capZoom | capFocus);
    _setIdle(*camera);
    if (operation == QLatin1String("photo")) {
        QVERIFY(camera->takePhoto());
        QCOMPARE(camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IN_PROGRESS);
        QCOMPARE(_vehicle->fakeVideo.grabs, QStringList { QString() }); // a still of the live video too
    } else if (operation == QLatin1String("lapse")) {
        camera->setPhotoCaptureMode(MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE);
        camera->setPhotoLapse(2.5);
        camera->setPhotoLapseCount(10);
        QVERIFY(camera->takePhoto());
    } else if (operation == QLatin1String("zoom150")) {
        camera->setZoomLevel(150);
        QCOMPARE(camera->zoomLevel(), 0.0); // until the camera reports it
    } else if (operation == QLatin1String("zoom-3")) {
        camera->setZoomLevel(-3);
    } else if (operation == QLatin1String("stepOut")) {
        camera->stepZoom(-1);
    } else if (operation == QLatin1String("stopZoom")) {
        camera->stopZoom();
    } else if (operation == QLatin1String("focus")) {
        camera->setFocusLevel(40);
    } else if (operation == QLatin1String("video")) {
        camera->setCameraModeVideo();
        QCOMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_VIDEO);
    } else if (operation == QLatin1String("format")) {
        QVERIFY(QMetaObject::invokeMethod(camera.get(), "formatCard")); // QML's form: storage 1
    } else if (operation == QLatin1String("reset")) {
        camera->resetSettings();
        camera->resetSettings(); // refused while the first is outstanding
    } else if (operation == QLatin1String("point")) {
        camera->startTracking(QPointF(0.25, 0.5), 0.1);
        camera->startTracking(QPointF(0.25, 0.5), 0.1); // the same again: not sent
    } else if (operation == QLatin1String("rect")) {
        camera->startTracking(QRectF(0.1, 0.2, 0.4, 0.3));
    } else if (operation == QLatin1String("record")) {
        QVERIFY(camera->startVideoRecording());
        QCOMPARE(camera->videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_STOPPED);
    }
    // Filtered by command, since an operation may also send status requests. The count of 1 proves
    // as well that the second reset and the second identical tracking point were held back.
    const QList<FakeCameraVehicle::Command> sent = _vehicle->commandsOf(command);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().componentId, 100);
    QCOMPARE(sent.first().params[0], param1);
    QCOMPARE(sent.first().params[1], param2);
    QCOMPARE(sent.first().params[2], param3);
    QCOMPARE(sent.first().showError, showError);
}

void tst_VehicleCameraControl::operationsNeedTheCapability()
{
    std::unique_ptr<OpenCamera> camera = _camera(0);
    // Set idle so that the photo below is refused for the missing ability and not for an undefined
    // status.
    _setIdle(*camera);
    camera->setZoomLevel(50);
    camera->stepZoom(1);
    camera->startZoom(1);
    camera->setFocusLevel(50);
    camera->setCameraModeVideo();
    QVERIFY(!camera->startVideoRecording());
    QTest::ignoreMessage(QtWarningMsg, "Camera does not handle image capture");
    QVERIFY(!camera->takePhoto());
    QVERIFY(_vehicle->commands.isEmpty());
    QVERIFY(!camera->hasTracking());
}

void tst_VehicleCameraControl::photoRefusedUntilIdle()
{
    std::unique_ptr<OpenCamera> camera = _camera(capImage | capVideo | capModes);
    // No CAMERA_CAPTURE_STATUS yet: the status is undefined.
    QTest::ignoreMessage(QtWarningMsg, "Camera not idle");
    QVERIFY(!camera->takePhoto());
    _setIdle(*camera);
    mavlink_camera_settings_t settings {};
    settings.mode_id = 1; // video
    camera->onCameraSettingsMessage(settings);
    QTest::ignoreMessage(QtWarningMsg, "Camera does not handle image capture while in video mode");
    QVERIFY(!camera->takePhoto());
    QVERIFY(_vehicle->commandsOf(2000).isEmpty());
}

// Four failures leave the photo in progress, since each one makes the camera ask for the capture
// status again; the fifth ends it. The 5 ms between the tries keep the test short.
void tst_VehicleCameraControl::captureRetriesEndIdle()
{
    CameraTiming timing;
    timing.captureRetryMs = 5;
    _vehicle->setTiming(timing);
    std::unique_ptr<OpenCamera> camera = _camera(capImage);
    _setIdle(*camera);
    QVERIFY(camera->takePhoto());
    _vehicle->commands.clear();
    for (int i = 0; i < 4; i++) {
        camera->_onCommandResult(1, 100, 2000, 4, 0); // MAV_RESULT_FAILED
        QCOMPARE(camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IN_PROGRESS);
    }
    // Each failure asked for the capture status again.
    QTRY_VERIFY(!_vehicle->commandsOf(527).isEmpty());
    // The result field says 0 here, but the last argument, 1, says that no answer came; it wins,
    // so this is a failure and not an acceptance.
    camera->_onCommandResult(1, 100, 2000, 0, 1); // no answer after the tries
    QCOMPARE(camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IDLE);
    // Results of another component or vehicle are not this camera's.
    camera->_onCommandResult(1, 101, 2500, 0, 0);
    camera->_onCommandResult(2, 100, 2500, 0, 0);
    QCOMPARE(camera->videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_STOPPED);
    camera->_onCommandResult(1, 100, 2500, 0, 0);
    QCOMPARE(camera->videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_RUNNING);
}

// Denied and unsupported are final answers, unlike the plain failure in captureRetriesEndIdle():
// one of them is enough to end the photo.
void tst_VehicleCameraControl::refusedPhotoEndsIdle_data()
{
    QTest::addColumn<int>("ackResult");
    QTest::addColumn<bool>("idle");
    QTest::newRow("denied") << 2 << true;
    QTest::newRow("unsupported") << 3 << true;
    // Still working on it: the photo may yet come.
    QTest::newRow("in progress") << 5 << false;
}

// Without a status of its own after a refusal, the camera is ready for the next photo at once.
void tst_VehicleCameraControl::refusedPhotoEndsIdle()
{
    QFETCH(int, ackResult);
    QFETCH(bool, idle);
    std::unique_ptr<OpenCamera> camera = _camera(capImage);
    _setIdle(*camera);
    QVERIFY(camera->takePhoto());
    QCOMPARE(camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IN_PROGRESS);
    camera->_onCommandResult(1, 100, 2000, ackResult, 0);
    QCOMPARE(camera->photoCaptureStatus(),
        idle ? MavlinkCameraControl::PHOTO_CAPTURE_IDLE : MavlinkCameraControl::PHOTO_CAPTURE_IN_PROGRESS);
    if (idle) {
        QVERIFY(camera->takePhoto());
        QCOMPARE(_vehicle->commandsOf(2000).count(), 2);
    }
}

// The point rows are worked out from x 0.98, y 0.5 and a radius of 0.05: left 0.93, top 0.45, and
// the right edge, 1.03, is cut to 1.0. A NaN radius gives the same rectangle, so 0.05 also serves
// as the default.
void tst_VehicleCameraControl::trackingRectangle_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("radius");
    QTest::addColumn<QRectF>("expected"); // bottom NaN: the height is left undefined
    QTest::addColumn<bool>("nanBottom");
    QTest::newRow("point at the edge") << true << 1 << 1 << 0.05f << QRectF(QPointF(0.93, 0.45), QPointF(1.0, 0))
                                       << true;
    QTest::newRow("point without radius")
        << true << 1 << 1 << std::nanf("") << QRectF(QPointF(0.93, 0.45), QPointF(1.0, 0)) << true;
    // The corners in the payload are (0.2, -0.1) and (1.2, 0.7); limited to the range 0 to 1 they
    // become (0.2, 0.0) and (1.0, 0.7).
    QTest::newRow("rectangle") << true << 1 << 2 << 0.0f << QRectF(QPointF(0.2, 0.0), QPointF(1.0, 0.7)) << false;
    QTest::newRow("tracking disabled") << false << 1 << 1 << 0.05f << QRectF() << false;
    QTest::newRow("idle") << true << 0 << 1 << 0.05f << QRectF() << false;
}

void tst_VehicleCameraControl::trackingRectangle()
{
    QFETCH(bool, enabled);
    QFETCH(int, status);
    QFETCH(int, mode);
    QFETCH(float, radius);
    QFETCH(QRectF, expected);
    QFETCH(bool, nanBottom);
    std::unique_ptr<OpenCamera> camera = _camera(capTrackPoint);
    QVERIFY(camera->hasTracking());
    // The status combines flags: 8 is TRACKING_POINT, the single tracking ability this camera
    // reports.
    QCOMPARE(int(camera->trackingStatus()), 1 + 8);
    camera->setTrackingEnabled(enabled);
    mavlink_camera_tracking_image_status_t tracking {};
    tracking.tracking_status = uint8_t(status);
    tracking.tracking_mode = uint8_t(mode);
    tracking.point_x = 0.98f;
    tracking.point_y = 0.5f;
    tracking.radius = radius;
    tracking.rec_top_x = 0.2f;
    tracking.rec_top_y = -0.1f;
    tracking.rec_bottom_x = 1.2f;
    tracking.rec_bottom_y = 0.7f;
    QSignalSpy changed(camera.get(), &MavlinkCameraControl::trackingImageStatusChanged);
    camera->onTrackingImageStatusMessage(tracking);
    // The signal comes in the disabled and idle rows too, where the rectangle is empty.
    QCOMPARE(changed.count(), 1);
    const QRectF rect = camera->trackingImageRect();
    if (expected.isNull()) {
        QVERIFY(rect.isNull());
        return;
    }
    // The payload holds floats, and 0.98f is not exactly 0.98 as a double, so the edges are
    // compared within a tolerance.
    QVERIFY(qAbs(rect.left() - expected.left()) < 1e-6);
    QVERIFY(qAbs(rect.top() - expected.top()) < 1e-6);
    QVERIFY(qAbs(rect.right() - expected.right()) < 1e-6);
    // A comparison with NaN is false whatever the other side is, so the tolerance check could not
    // succeed here; isnan() takes its place.
    if (nanBottom) {
        QVERIFY(std::isnan(rect.bottom()));
    } else {
        QVERIFY(qAbs(rect.bottom() - expected.bottom()) < 1e-6);
    }
}

void tst_VehicleCameraControl::sharedChoicesPersist()
{
    {
        // The scope ends this camera before the second one is built, so the values have to come
        // out of the settings.
        std::unique_ptr<OpenCamera> camera = _camera(capImage);
        camera->setPhotoCaptureMode(MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE);
        camera->setPhotoLapse(4.5);
        camera->setPhotoLapseCount(12);
        camera->setThermalMode(MavlinkCameraControl::THERMAL_PIP);
        camera->setThermalOpacity(140); // clamped to 100
    }
    const QSettings settings;
    for (const char* key : { "PhotoCaptureMode", "PhotoLapse", "PhotoLapseCount", "ThermalMode", "ThermalOpacity" }) {
        QVERIFY2(settings.contains(QLatin1String(key)), key); // at the root, no group
    }
    // Another component number, 101 against 100: the choices belong to the application and not to
    // one camera.
    OpenCamera other(informationMessage(capImage), *_vehicle, 101);
    QCOMPARE(other.photoCaptureMode(), MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE);
    QCOMPARE(other.photoLapse(), 4.5);
    QCOMPARE(other.photoLapseCount(), 12);
    QCOMPARE(other.thermalMode(), MavlinkCameraControl::THERMAL_PIP);
    QCOMPARE(other.thermalOpacity(), 100.0);
    QSignalSpy opacity(&other, &MavlinkCameraControl::thermalOpacityChanged);
    other.setThermalOpacity(99.95); // within 0.1 of the stored value
    // 99.95 is 0.05 away from the stored 100, too little to count as a change, so no signal.
    QCOMPARE(opacity.count(), 0);
}

void tst_VehicleCameraControl::unterminatedNamesAreReadWhole()
{
    const QByteArray vendor(32, 'V');
    // 31 letters and a different last one make 32 bytes; the X shows that the last byte of the
    // field is read too.
    const QByteArray model = QByteArray(31, 'M') + 'X';
    OpenCamera camera(informationMessage(0, vendor, model), *_vehicle, 100);
    QCOMPARE(camera.vendor(), QString::fromLatin1(vendor));
    QCOMPARE(camera.modelName(), QString::fromLatin1(model));
}

// Ids count from 1 up to the stream count. The rows break that rule at each end, 0 of 1 and 3 of
// 2, and with a count of 0 no id is valid.
void tst_VehicleCameraControl::badStreamInformationIsIgnored_data()
{
    QTest::addColumn<int>("streamId");
    QTest::addColumn<int>("count");
    QTest::newRow("zero stream count") << 1 << 0;
    QTest::newRow("stream id 0") << 0 << 1;
    QTest::newRow("stream id beyond the count") << 3 << 2;
}

void tst_VehicleCameraControl::badStreamInformationIsIgnored()
{
    QFETCH(int, streamId);
    QFETCH(int, count);
    std::unique_ptr<OpenCamera> camera = _camera(capStream);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Ignoring VIDEO_STREAM_INFORMATION with stream id")));
    camera->onVideoStreamInformationMessage(streamInformation(uint8_t(streamId), uint8_t(count), 0, "Main"));
    QCOMPARE(camera->streams()->count(), 0);
    QVERIFY(camera->streamLabels().isEmpty());
}

void tst_VehicleCameraControl::streamsAndThermal()
{
    std::unique_ptr<OpenCamera> camera = _camera(capStream);
    QSignalSpy labels(camera.get(), &MavlinkCameraControl::streamLabelsChanged);
    QSignalSpy thermal(camera.get(), &MavlinkCameraControl::thermalStreamChanged);
    camera->onVideoStreamInformationMessage(streamInformation(1, 2, 0, "Main"));
    // Flag value 2 makes this the thermal stream. It is stored with the others but gets no label,
    // so the list of labels holds Main alone.
    camera->onVideoStreamInformationMessage(streamInformation(2, 2, 2, "Thermal"));
    camera->onVideoStreamInformationMessage(streamInformation(2, 2, 0, "Again")); // known: ignored
    QCOMPARE(camera->streams()->count(), 2);
    QCOMPARE(camera->streamLabels(), QStringList { QStringLiteral("Main") });
    QCOMPARE(labels.count(), 1);
    QCOMPARE(thermal.count(), 1);
    QVERIFY(camera->autoStream());
    QCOMPARE(camera->currentStreamInstance()->name(), QStringLiteral("Main"));
    QCOMPARE(camera->thermalStreamInstance()->name(), QStringLiteral("Thermal"));
    // One label: the only index is the current one.
    camera->setCurrentStream(1);
    // Indexes start at 0 and run over the labels, so 1 is out of range although two streams are
    // known.
    QCOMPARE(camera->currentStream(), 0);
    _vehicle->commands.clear();
    camera->stopStream();
    QCOMPARE(_vehicle->commandsOf(2503).count(), 1);
    // The parameter is the stream id, 1, not the index, 0.
    QCOMPARE(_vehicle->commandsOf(2503).first().params[0], 1.0f);
}

void tst_VehicleCameraControl::parametersWithoutALink()
{
    CameraTiming timing;
    timing.paramWriteMs = 10; // the write gives up long before the reads
    timing.paramRequestMs = 35;
    _vehicle->setTiming(timing);
    std::unique_ptr<OpenCamera> camera = _camera(capImage);
    // Registers a parameter of the camera; a null pointer tells that the camera did not take it,
    // which the QVERIFY below catches before the facts are used.
    const auto parameter = [&camera](const QString& name) {
        auto* const fact = new Fact(100, name, FactMetaData::valueTypeInt32);
        fact->setMetaData(new FactMetaData(FactMetaData::valueTypeInt32, name, fact));
        return camera->addParameter(fact) ? fact : nullptr;
    };
    Fact* const read = parameter(QStringLiteral("CAM_READ"));
    Fact* const written = parameter(QStringLiteral("CAM_WRITTEN"));
    QVERIFY(read && written);
    QSignalSpy ready(camera.get(), &MavlinkCameraControl::parametersReady);
    // Nothing can go out, yet the retries run out as if the camera never answered.
    QTest::ignoreMessage(QtWarningMsg, "No response for param request: CAM_READ");
    QTest::ignoreMessage(QtWarningMsg, "No response for param request: CAM_WRITTEN");
    QTest::ignoreMessage(QtWarningMsg, "No response for param set: CAM_WRITTEN");
    // This starts the reads; the changed value in the next step starts a write. Both get no answer
    // and end in the warnings announced above.
    camera->_requestAllParameters();
    written->setRawValue(3);
    QTRY_COMPARE(ready.count(), 1);
    // The camera counts as ready even though no value ever arrived; otherwise whoever waits for
    // its parameters would wait forever.
    QVERIFY(camera->paramComplete());
    QVERIFY(_vehicle->messages.isEmpty());
}

namespace {

mavlink_camera_capture_status_t captureStatus(uint8_t imageStatus, uint8_t videoStatus = 0)
{
    mavlink_camera_capture_status_t status {};
    status.image_status = imageStatus;
    status.video_status = videoStatus;
    return status;
}

} // namespace

// States 2 and 3 belong to a running time-lapse and can be stopped; a single picture cannot be
// called back.
void tst_VehicleCameraControl::stopTakePhoto_data()
{
    QTest::addColumn<int>("imageStatus");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("time-lapse taking a picture") << 3 << true;
    QTest::newRow("time-lapse between pictures") << 2 << true;
    QTest::newRow("idle") << 0 << false;
    QTest::newRow("single picture in progress") << 1 << false;
}

void tst_VehicleCameraControl::stopTakePhoto()
{
    QFETCH(int, imageStatus);
    QFETCH(bool, stopped);
    std::unique_ptr<OpenCamera> camera = _camera(capImage);
    camera->onCaptureStatusMessage(captureStatus(uint8_t(imageStatus)));
    _vehicle->commands.clear();
    QCOMPARE(camera->stopTakePhoto(), stopped);
    QCOMPARE(_vehicle->commandsOf(2001).count(), stopped ? 1 : 0);
    if (stopped) {
        // The status turns idle as soon as the stop is sent; no command result has been handed in.
        QCOMPARE(camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IDLE);
        QCOMPARE(_vehicle->commandsOf(2001).first().componentId, 100);
    }
    // A camera without the photo capability stops nothing.
    std::unique_ptr<OpenCamera> videoOnly = _camera(capVideo);
    // The same state 3 that could be stopped above, so the refusal can only come from the missing
    // photo ability.
    videoOnly->onCaptureStatusMessage(captureStatus(3));
    QVERIFY(!videoOnly->stopTakePhoto());
}

// The recording status follows the camera's answers, not the calls: a start or stop leaves it
// unchanged until _onCommandResult() hands in an acceptance, result 0.
void tst_VehicleCameraControl::recordingStopsAndToggles()
{
    std::unique_ptr<OpenCamera> camera = _camera(capVideo | capImage | capModes);
    _setIdle(*camera);
    QVERIFY(!camera->stopVideoRecording()); // not recording
    QVERIFY(camera->toggleVideoRecording()); // starts
    QCOMPARE(_vehicle->commandsOf(2500).count(), 1);
    camera->_onCommandResult(1, 100, 2500, 0, 0);
    QCOMPARE(camera->videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_RUNNING);
    QVERIFY(!camera->startVideoRecording()); // already running
    QCOMPARE(_vehicle->commandsOf(2500).count(), 1);

    QVERIFY(camera->toggleVideoRecording()); // stops
    QCOMPARE(_vehicle->commandsOf(2501).count(), 1);
    QCOMPARE(camera->videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_RUNNING); // until accepted
    camera->_onCommandResult(1, 100, 2501, 0, 0);
    QCOMPARE(camera->videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_STOPPED);
    QCOMPARE(camera->recordTimeStr(), QStringLiteral("00:00:00"));

    // An accepted start sets the status to running again, this time without a call, so that
    // stopVideoRecording() itself can be tried.
    camera->_onCommandResult(1, 100, 2500, 0, 0);
    QVERIFY(camera->stopVideoRecording());
    QCOMPARE(_vehicle->commandsOf(2501).count(), 2);
    for (const FakeCameraVehicle::Command& sent : _vehicle->commandsOf(2501)) {
        QCOMPARE(sent.params[0], 0.0f);
        QVERIFY(!sent.showError);
    }
}

void tst_VehicleCameraControl::stopTrackingEndsTheStatusStream()
{
    std::unique_ptr<OpenCamera> camera = _camera(capTrackPoint);
    camera->setTrackingEnabled(true);
    mavlink_camera_tracking_image_status_t status {};
    status.tracking_status = 1;
    status.tracking_mode = 1; // point
    status.point_x = 0.5f;
    status.point_y = 0.5f;
    status.radius = 0.1f;
    camera->onTrackingImageStatusMessage(status);
    // Makes sure there is a rectangle first; otherwise finding none after the stop would prove
    // nothing.
    QVERIFY(!camera->trackingImageRect().isNull());
    _vehicle->commands.clear();

    camera->stopTracking();
    // Two commands in this order: the stop of the tracking, then the request that ends the stream
    // of message 275, whose interval of -1 turns it off.
    QCOMPARE(_vehicle->commands.count(), 2);
    QCOMPARE(_vehicle->commands.at(0).command, 2010);
    QVERIFY(_vehicle->commands.at(0).showError);
    QCOMPARE(_vehicle->commands.at(1).command, 511);
    QCOMPARE(_vehicle->commands.at(1).params[0], 275.0f);
    QCOMPARE(_vehicle->commands.at(1).params[1], -1.0f);
    QVERIFY(_vehicle->commands.at(1).showError);
    QVERIFY(camera->trackingImageRect().isNull());
}

// Labels are picked by an index from 0, streams are commanded by an id from 1: index 1 is the
// stream Zoom with id 2.
void tst_VehicleCameraControl::currentStreamOfTwo()
{
    std::unique_ptr<OpenCamera> camera = _camera(capStream);
    camera->onVideoStreamInformationMessage(streamInformation(1, 2, 0, "Wide"));
    camera->onVideoStreamInformationMessage(streamInformation(2, 2, 0, "Zoom"));
    QCOMPARE(camera->streamLabels(), (QStringList { QStringLiteral("Wide"), QStringLiteral("Zoom") }));
    QSignalSpy current(camera.get(), &MavlinkCameraControl::currentStreamChanged);
    _vehicle->commands.clear();

    camera->setCurrentStream(1);
    QCOMPARE(camera->currentStream(), 1);
    QCOMPARE(camera->currentStreamInstance()->name(), QStringLiteral("Zoom"));
    QCOMPARE(current.count(), 1);
    // The first three commands are fixed in their order; more requests may follow them, hence the
    // lower bound. It also keeps the at() calls below in range.
    QVERIFY(_vehicle->commands.count() >= 3);
    QCOMPARE(_vehicle->commands.at(0).command, 2503); // the old stream stops
    QCOMPARE(_vehicle->commands.at(0).params[0], 1.0f);
    QCOMPARE(_vehicle->commands.at(1).command, 2502); // the new one starts
    QCOMPARE(_vehicle->commands.at(1).params[0], 2.0f);
    // and its status is asked for
    const FakeCameraVehicle::Command& status = _vehicle->commands.at(2);
    // Status requests alternate between two forms, like those in requestsAlternate(), so either is
    // accepted as long as it names stream id 2.
    QVERIFY((status.command == 512 && status.params[0] == 270.0f && status.params[1] == 2.0f)
        || (status.command == 2505 && status.params[0] == 2.0f));

    // The current index, a negative one or one past the labels: nothing.
    _vehicle->commands.clear();
    camera->setCurrentStream(1);
    camera->setCurrentStream(-1);
    camera->setCurrentStream(2);
    QVERIFY(_vehicle->commands.isEmpty());
    QCOMPARE(current.count(), 1);
}

// Photo and survey both lead to video, video leads to photo. An undefined mode has no opposite, so
// the toggle does nothing.
void tst_VehicleCameraControl::toggleCameraMode_data()
{
    QTest::addColumn<int>("reportedMode"); // -1: no CAMERA_SETTINGS yet
    QTest::addColumn<int>("expectedMode");
    QTest::addColumn<float>("sentMode"); // -1: nothing sent
    QTest::newRow("photo to video") << 0 << 1 << 1.0f;
    QTest::newRow("survey to video") << 2 << 1 << 1.0f;
    QTest::newRow("video to photo") << 1 << 0 << 0.0f;
    QTest::newRow("undefined stays") << -1 << -1 << -1.0f;
}

void tst_VehicleCameraControl::toggleCameraMode()
{
    QFETCH(int, reportedMode);
    QFETCH(int, expectedMode);
    QFETCH(float, sentMode);
    std::unique_ptr<OpenCamera> camera = _camera(capImage | capVideo | capModes);
    if (reportedMode >= 0) {
        mavlink_camera_settings_t settings {};
        settings.mode_id = uint8_t(reportedMode);
        camera->onCameraSettingsMessage(settings);
    }
    _vehicle->commands.clear();
    camera->toggleCameraMode();
    // The new mode shows at once, before any command result.
    QCOMPARE(int(camera->cameraMode()), expectedMode);
    const QList<FakeCameraVehicle::Command> sent = _vehicle->commandsOf(530);
    QCOMPARE(sent.count(), sentMode < 0 ? 0 : 1);
    if (sentMode >= 0) {
        QCOMPARE(sent.first().params[1], sentMode);
        QVERIFY(sent.first().showError);
    }
}

void tst_VehicleCameraControl::requestRetries_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("ackResult");
    QTest::addColumn<int>("failureCode");
    // The storage count also alternates the request kind, so each retry spends two of its five.
    QTest::addColumn<int>("retries");
    QTest::newRow("storage, temporarily rejected") << 525 << 1 << 0 << 2;
    QTest::newRow("storage, no answer") << 525 << 4 << 1 << 2;
    QTest::newRow("capture status, failed") << 527 << 4 << 0 << 4;
    QTest::newRow("capture status, no answer") << 527 << 4 << 1 << 4;
}

void tst_VehicleCameraControl::requestRetries()
{
    QFETCH(int, command);
    QFETCH(int, ackResult);
    QFETCH(int, failureCode);
    QFETCH(int, retries);
    CameraTiming timing;
    timing.retryMs = 5;
    timing.storageMs = 600000; // only the retries ask
    timing.captureStatusMs = 600000;
    _vehicle->setTiming(timing);
    std::unique_ptr<OpenCamera> camera = _camera(capImage);
    // Counts the requests since the camera was built. Storage goes out in two forms, 525 and 512
    // with 261; counting one of them alone would miss requests sent in the other.
    const auto asked = [this, command] {
        int count = 0;
        for (const FakeCameraVehicle::Command& sent : std::as_const(_vehicle->commands)) {
            const bool storageMessage = command == 525 && sent.command == 512 && sent.params[0] == 261.0f;
            count += sent.command == command || storageMessage ? 1 : 0;
        }
        return count;
    };
    for (int i = 1; i <= retries; i++) {
        // The retry is sent by a timer, so it is awaited before the next failure is reported.
        // Otherwise two failures could end up in a single request.
        camera->_onCommandResult(1, 100, command, ackResult, failureCode);
        QTRY_COMPARE(asked(), i);
    }
    // The last failure is not retried; an acceptance starts the count over.
    camera->_onCommandResult(1, 100, command, ackResult, failureCode);
    camera->_onCommandResult(1, 100, command, 0, 0);
    camera->_onCommandResult(1, 100, command, ackResult, failureCode);
    // One more than before: for storage 2 + 1 = 3, for the capture status 4 + 1 = 5. If the
    // acceptance had not reset the count, the new failure would bring no request and the total
    // would stay one lower.
    QTRY_COMPARE(asked(), retries + 1);
    QCOMPARE(asked(), retries + 1);
}

void tst_VehicleCameraControl::operationsRefusedWhileResetting()
{
    std::unique_ptr<OpenCamera> camera = _camera(capImage | capVideo | capModes);
    // With state 3 the stop would be possible, and the idle status set further down does the same
    // for the photo, so the reset alone explains the refusals.
    camera->onCaptureStatusMessage(captureStatus(3));
    camera->resetSettings();
    _vehicle->commands.clear();

    QVERIFY(!camera->stopTakePhoto());
    _setIdle(*camera);
    QVERIFY(!camera->takePhoto());
    QVERIFY(!camera->startVideoRecording());
    QVERIFY(!camera->toggleVideoRecording());
    camera->setCameraModeVideo();
    camera->toggleCameraMode();
    camera->setCameraMode(MavlinkCameraControl::CAM_MODE_PHOTO);
    QVERIFY(QMetaObject::invokeMethod(camera.get(), "formatCard"));
    camera->resetSettings();
    camera->setPhotoCaptureMode(MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE);
    QVERIFY(_vehicle->commands.isEmpty());
    QCOMPARE(camera->photoCaptureMode(), MavlinkCameraControl::PHOTO_CAPTURE_SINGLE);
    QCOMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_UNDEFINED);

    // The reset's refusal ends it as well as its acceptance does.
    camera->_onCommandResult(1, 100, 529, 4, 0);
    QVERIFY(camera->takePhoto());
    QCOMPARE(_vehicle->commandsOf(2000).count(), 1);
}

// Capacities arrive as floats and are kept as whole numbers: 123.9 is cut to 123, negative values
// end at 0 and 1e20 at the largest 32-bit number. The limits must come before the conversion,
// because converting a float that does not fit is undefined in C++.
void tst_VehicleCameraControl::storageCapacities_data()
{
    QTest::addColumn<float>("capacity");
    QTest::addColumn<quint32>("expected"); // MiB; the earlier 100 stays when the value tells nothing
    QTest::newRow("fraction") << 123.9f << quint32(123);
    QTest::newRow("negative") << -5.0f << quint32(0);
    QTest::newRow("beyond 32 bits") << 1e20f << quint32(0xffffffffu);
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << quint32(100);
    QTest::newRow("minus infinite") << -std::numeric_limits<float>::infinity() << quint32(100);
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << quint32(100);
}

void tst_VehicleCameraControl::storageCapacities()
{
    QFETCH(float, capacity);
    QFETCH(quint32, expected);
    std::unique_ptr<OpenCamera> camera = _camera(capImage);
    mavlink_storage_information_t storage {};
    storage.status = 2; // ready
    // A good record first: it supplies the 100 that the infinite and NaN rows must leave in place.
    storage.total_capacity = 100;
    storage.available_capacity = 100;
    camera->onStorageInformationMessage(storage);
    storage.total_capacity = capacity;
    storage.available_capacity = capacity;
    camera->onStorageInformationMessage(storage);
    QCOMPARE(camera->storageTotal(), expected);
    QCOMPARE(camera->storageFree(), expected);

    // The capture status carries the free space too.
    mavlink_camera_capture_status_t status {};
    // Sets the free space back to 100. Without it the value from the storage message would still
    // be there, and the last check would pass even if this path did nothing.
    status.available_capacity = 100;
    camera->onCaptureStatusMessage(status);
    status.available_capacity = capacity;
    camera->onCaptureStatusMessage(status);
    QCOMPARE(camera->storageFree(), expected);
}

// Starts a QCoreApplication without a GUI, which the timers and the QTRY waits need. The .moc file
// is included at the end because the Q_OBJECT class is declared in this source file, not in a
// header.
QTEST_GUILESS_MAIN(tst_VehicleCameraControl)
#include "tst_VehicleCameraControl.moc"
