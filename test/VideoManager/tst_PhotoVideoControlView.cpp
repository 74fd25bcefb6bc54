// The Fly view's photo and video control in the booted program, driven by mouse clicks on its items:
// the scripted test vehicle's camera component 100 over UDP answers the camera protocol, and a real
// H.264 RTP sender on 127.0.0.1 is its stream. What each click puts on the wire; the simulated
// camera of a vehicle without one; the camera choice among several; the tracking rectangle over
// the video; a local camera that is not there; a camera definition fetched over HTTP, its settings
// in the panel and its "CAM_MODE" under the mode switch. With KVX_SCREENSHOT_DIR set the window is saved at
// 1920x1080 and 1280x800. Needs an X server with OpenGL (xvfb-run with Mesa).

#include "../core/app/FlyViewTestSupport.h"

#include "AppSettings.h"
#include "CameraDefinitionCache.h"
#include "FlyViewSettings.h"
#include "GstLaunchSender.h"
#include "KVXCameraManager.h"
#include "MavlinkCameraControl.h"
#include "SimulatedCameraControl.h"
#include "TestHttpServer.h"
#include "TestVehicleCamera.h"
#include "TestVehicleCameraParams.h"
#include "VehicleTerrainAltitude.h"
#include "VideoManager.h"
#include "VideoSettings.h"
#include "VideoTestSender.h"
#include "msgs/battery_status.h"
#include "msgs/terrain_report.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QImageReader>
#include <QtQuick/QQuickItem>

#include <algorithm>

using FlyViewTest::VehicleConnection;

namespace {

// These bits have the values of MAVLink's camera capability flags. A test joins the ones it needs
// with OR and passes them to _connectCamera(), which puts them in the camera's information. The
// value 256 also changes what _connectCamera() waits for.
constexpr uint32_t capVideo = 1;
constexpr uint32_t capImage = 2;
constexpr uint32_t capModes = 4;
constexpr uint32_t capZoom = 64;
constexpr uint32_t capStream = 256;
constexpr uint32_t capTrackPoint = 512;
// The sum is 839. Rectangle tracking (1024 in MAVLink) is not in it, so a camera with these flags
// is asked to track a point when the picture is clicked.
constexpr uint32_t allCaps = capVideo | capImage | capModes | capZoom | capStream | capTrackPoint;

// A camera's definition with the usual settings, served over HTTP.
const QByteArray definition = R"(<?xml version="1.0" encoding="UTF-8" ?>
<mavlinkcamera>
    <definition version="1">
        <model>Survey Cam 20</model>
        <vendor>Korvane Test</vendor>
    </definition>
    <parameters>
        <parameter name="CAM_MODE" type="uint32" default="0">
            <description>Camera Mode</description>
            <options>
                <option name="Photo" value="0" />
                <option name="Video" value="1" />
            </options>
        </parameter>
        <parameter name="CAM_EXPMODE" type="uint32" default="0">
            <description>Exposure Mode</description>
            <options>
                <option name="Auto" value="0" />
                <option name="Manual" value="1" />
            </options>
        </parameter>
        <parameter name="CAM_EV" type="float" default="0" min="-2" max="2" step="0.5" decimalPlaces="1" unit="EV">
            <description>Exposure Compensation</description>
        </parameter>
        <parameter name="CAM_WBMODE" type="uint32" default="0">
            <description>White Balance</description>
            <options>
                <option name="Auto" value="0" />
                <option name="Sunny" value="1" />
                <option name="Cloudy" value="2" />
            </options>
        </parameter>
        <parameter name="CAM_NAME" type="string" default="survey" readonly="1">
            <description>Camera Name</description>
        </parameter>
    </parameters>
</mavlinkcamera>
)";

} // namespace

// The program boots once and stays up for the whole run, together with the RTP sender, the map
// tile server and the HTTP server. The vehicle and its cameras belong to a single test or data
// row: _connectCamera() makes them and cleanup() takes them away. The tests click real positions
// in the window and then compare three things: the commands the scripted camera received, the
// state of the program's camera object, and the text shown in the panel.
class tst_PhotoVideoControlView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void controlToWire_data();
    void controlToWire();
    void refusedPhotoFreesTheShutter();
    void refusedRecordingSaysSo();
    void resetShowsItsOutcome_data();
    void resetShowsItsOutcome();
    void refusedModeChangeStaysInPhoto_data();
    void refusedModeChangeStaysInPhoto();
    void simulatedCameraTakesPhotos_data();
    void simulatedCameraTakesPhotos();
    void cameraPhotoStillOfLiveVideo_data();
    void cameraPhotoStillOfLiveVideo();
    void severalCamerasToChooseFrom();
    void trackingRectangleOverTheVideo();
    void liveVideoRecordGrabAndFullScreen();
    void cameraStreamPlaysAsAnnounced();
    void localCameraThatIsNotThere();
    void localCameraPluggedInLater();
    void definitionFromTheCamera();
    void screens();
    void controlClearOfRightColumn_data();
    void controlClearOfRightColumn();

private:
    // The vehicle with its camera 100 found, its information and streams known.
    MavlinkCameraControl* _connectCamera(uint32_t flags, const QByteArray& definitionUri = QByteArray(),
        const QByteArray& secondStreamPort = QByteArray());
    // The search runs again on each call, because parts of the panel come and go with the camera
    // and the video source. The result is null when no such item exists, and two tests use that to
    // show that the "uvcStatus" item is gone.
    QQuickItem* _item(const QString& name) const { return FlyViewTest::findItem(_app.window, name); }
    // The checks inside this helper and the next ones end the helper, not the calling test. After
    // a failed click the test therefore goes on to its next line, so the first reported failure is
    // the one to read.
    void _click(const QString& name);
    void _choose(const QString& comboBox, int index);
    void _openSettings();
    void _shoot(const QString& name);
    // The commands of that kind the camera received since the last clear.
    QList<TestVehicleCamera::Command> _sent(uint16_t command) const { return _camera->commandsOf(command); }

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    std::unique_ptr<GstLaunchSender> _sender;
    std::unique_ptr<TestHttpServer> _http;
    // Declared ahead of the two cameras, which are constructed on this connection's vehicle.
    // Members are destroyed in reverse order, so the cameras go first here too, as they do in
    // cleanup().
    std::unique_ptr<VehicleConnection> _connection;
    std::unique_ptr<TestVehicleCamera> _camera;
    std::unique_ptr<TestVehicleCamera> _secondCamera;
    // Not owned: the program's own vehicle object, valid while the connection lives. cleanup()
    // sets it back to null before waiting for the vehicle to disappear.
    Vehicle* _vehicle = nullptr;
};

void tst_PhotoVideoControlView::initTestCase()
{
    // Set ahead of boot(), so that the choice is already in force while the program starts.
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    // Its port becomes the address of the camera's streams in _connectCamera(). The width of 640
    // matters to liveVideoRecordGrabAndFullScreen(), which needs a stream wider than the small
    // picture on screen.
    _sender = std::make_unique<GstLaunchSender>(VideoTestSender::freeUdpPort(), 640, 360, QStringLiteral("smpte"));
    QVERIFY(_sender->start());
    QVERIFY(_app.boot());
    // The Fly view behind asks for its map tiles: from a server here, not from the internet.
    QVERIFY(_tiles.start());
    // After the boot: a server made before the application has no event loop to accept on.
    _http = std::make_unique<TestHttpServer>();
    QVERIFY(_http->listen());
    // definitionFromTheCamera() names this path in the camera's information and counts the
    // requests for it, so another test that fetched it would still leave that count right, being
    // compared with the number before.
    _http->setResponse(QStringLiteral("/survey.xml"), { 200, definition, {} });
    // The size the tests start from. A test that changes it has to put it back, as _shoot() does
    // at its end.
    _app.window->resize(1920, 1080);
    SettingsManager::instance()->flyViewSettings()->showSimpleCameraControl()->setRawValue(true);
}

void tst_PhotoVideoControlView::cleanupTestCase()
{
    _app.shutDown();
}

// Runs before each test function and again before each of its data rows, so a row does not inherit
// settings from the row before it.
void tst_PhotoVideoControlView::init()
{
    // The shared photo choices of every camera, as a fresh installation has them.
    QSettings settings;
    // controlToWire() stores an interval of 2.5 s and a count of 10 under these keys and also
    // selects the time-lapse mode. Left in place, they would be picked up by the next camera, and
    // a plain photo test would send different parameters.
    for (const char* key : { "PhotoCaptureMode", "PhotoLapse", "PhotoLapseCount" }) {
        settings.remove(QLatin1String(key));
    }
    VideoSettings* const video = SettingsManager::instance()->videoSettings();
    // With the source disabled, video can start only because a test selects a source or because a
    // camera announces its stream. cameraStreamPlaysAsAnnounced() depends on that starting point.
    video->videoSource()->setRawValue(VideoSettings::disabledVideoSource);
    // A test that failed while the video filled the window would otherwise leave the panel's
    // buttons in other places for the next test.
    VideoManager::instance()->setFullScreen(false);
}

// Also called in the middle of screens(), to change from one vehicle to another within a test. It
// has to work with the second camera, the first camera or the connection still null, and resetting
// a null pointer does nothing.
void tst_PhotoVideoControlView::cleanup()
{
    FlyViewTest::closePopups(_app.window);
    // The cameras work through the vehicle of the connection, so both are ended before the
    // connection is.
    _secondCamera.reset();
    _camera.reset();
    _connection.reset();
    _vehicle = nullptr;
    // The program notices the loss of the vehicle some time later. Without this wait the next test
    // could connect while the old vehicle, with its camera, is still the active one.
    QVERIFY(FlyViewTest::waitForNoVehicles());
    // Takes back the camera list that the local camera tests install, including the one that
    // refers to a local variable of its test.
    VideoManager::instance()->setVideoInputsProvider([] { return QStringList(); });
}

// Builds the vehicle, then the scripted camera, and polls until the program's camera object is
// usable. The result is null if the connection or the camera did not get ready. The pointer
// belongs to the camera manager and ends with the vehicle. With an empty second port both streams
// use the sender's port.
MavlinkCameraControl* tst_PhotoVideoControlView::_connectCamera(
    uint32_t flags, const QByteArray& definitionUri, const QByteArray& secondStreamPort)
{
    _connection = std::make_unique<VehicleConnection>();
    // A generic autopilot: no firmware's setup checks, whose messages would cover the window.
    _connection->vehicle.setAutopilot(0);
    _vehicle = _connection->connect(QStringLiteral("Camera vehicle"));
    if (!_vehicle || !_vehicle->cameraManager()) {
        return nullptr;
    }
    KVXCameraManager* const manager = _vehicle->cameraManager();
    _camera = std::make_unique<TestVehicleCamera>(_connection->vehicle, 100);
    // Vendor, model and definition version together make the name of the cached definition file.
    // definitionFromTheCamera() builds the same name from the same three values, so they have to
    // be changed in both places.
    _camera->setVendorName("Korvane Test");
    _camera->setModelName("Survey Cam 20");
    _camera->setFlags(flags);
    _camera->setDefinitionUri(definitionUri);
    _camera->setDefinitionVersion(1);
    const QByteArray port = QByteArray::number(_sender->port());
    // The first number is the stream's id, which counts from 1, while the panel's list and
    // currentStream() count from 0. Choosing entry 1 therefore means stream id 2, and
    // controlToWire() expects a stop for 1 and a start for 2.
    _camera->addStream({ 1, 0, "Wide", port, 1 });
    // On the same port both streams show the same picture, which is enough where just the commands
    // are looked at. A test that must tell them apart passes a port of its own.
    _camera->addStream({ 2, 0, "Zoom", secondStreamPort.isEmpty() ? port : secondStreamPort, 1 });
    // Except for the mode and the name, these values differ from the defaults in the definition:
    // exposure 1 instead of 0, compensation 0.5 instead of 0, white balance 2 instead of 0. A
    // panel showing "Manual" and "Cloudy" has therefore read the camera and not the file's
    // defaults.
    if (!definitionUri.isEmpty()) {
        TestVehicleCameraParams& params = _camera->params();
        // The second argument is the MAVLink extended parameter type and has to fit the encoded
        // value: 5 for a 32-bit unsigned number, 9 for a 32-bit float, 11 for a field of raw
        // bytes.
        params.setParam("CAM_MODE", 5, TestVehicleCameraParams::number(uint32_t(0)));
        params.setParam("CAM_EXPMODE", 5, TestVehicleCameraParams::number(uint32_t(1)));
        params.setParam("CAM_EV", 9, TestVehicleCameraParams::number(0.5f));
        params.setParam("CAM_WBMODE", 5, TestVehicleCameraParams::number(uint32_t(2)));
        params.setParam("CAM_NAME", 11, TestVehicleCameraParams::field("survey"));
    }
    // Started after the flags, streams and parameters are set. The heartbeats make the program
    // aware of the camera, and what it then asks for has to be there already.
    _camera->startHeartbeats(200);
    MavlinkCameraControl* camera = nullptr;
    const bool ready = QTest::qWaitFor(
        [&] {
            camera = manager->currentCameraInstance();
            // Until component 100 is found the manager may offer its simulated camera, so having
            // some camera is not enough. Two stream labels are awaited only with the stream flag,
            // since without it the wait would never end. Idle capture and ready storage come from
            // separate answers of the camera, and the tests press the shutter right after this.
            return camera && camera->componentId() == 100 && camera->paramComplete()
                && (!(flags & capStream) || camera->streamLabels().count() == 2)
                && camera->photoCaptureStatus() == MavlinkCameraControl::PHOTO_CAPTURE_IDLE
                && camera->storageStatus() == MavlinkCameraControl::STORAGE_READY;
        },
        30000);
    // A timeout prints the value of each condition, so the log shows which answer did not come.
    // The function still runs to its end and then returns null.
    if (!ready) {
        qWarning() << "camera not ready:" << (camera ? camera->componentId() : -1)
                   << (camera ? camera->paramComplete() : false) << (camera ? camera->streamLabels() : QStringList())
                   << (camera ? int(camera->photoCaptureStatus()) : -1) << (camera ? int(camera->storageStatus()) : -1);
    }
    // The ready parameters may have sent the window to the vehicle's setup: the Fly view again.
    QMetaObject::invokeMethod(_app.window, "showFlyView");
    FlyViewTest::settle(_app.window);
    // Finding the camera already made the program send requests. They are dropped here so that the
    // counts in the tests hold just what their own clicks caused.
    _camera->clearCommands();
    return ready ? camera : nullptr;
}

// Clicks the middle of an item as a user would. It first polls until the item is visible, enabled
// and has a width, because the panel shows and enables its parts as the camera's answers arrive.
void tst_PhotoVideoControlView::_click(const QString& name)
{
    QQuickItem* const item = _item(name);
    QVERIFY2(item, qPrintable(name));
    QTRY_VERIFY2(item->isVisible() && item->isEnabled() && item->width() > 0, qPrintable(name));
    // The position is worked out after the layout has come to rest. An item still moving would be
    // missed, since the click goes to fixed window coordinates.
    FlyViewTest::settle(_app.window, 1, 200);
    const QPointF center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The event is given to the window, not to the item. Whatever lies on top at that point
    // receives it, so a button covered by a popup or another item makes the test fail.
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, center.toPoint());
}

// Chooses an entry of a combo box with two clicks, one on the box and one on the entry in its
// popup. The index counts from 0.
void tst_PhotoVideoControlView::_choose(const QString& comboBox, int index)
{
    _click(comboBox);
    QObject* const combo = FlyViewTest::find(_app.window, comboBox);
    QVERIFY(combo);
    // The popup is not a visual child of the combo box and is reached through the box's property.
    // Its content item is the list that holds the entries.
    auto* const popup = combo->property("popup").value<QObject*>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    auto* const list = popup->property("contentItem").value<QQuickItem*>();
    QVERIFY(list);
    QQuickItem* entry = nullptr;
    // The list creates its entries when the popup opens, so itemAtIndex can give null or an entry
    // without a size at first. Both are polled away before the position is read.
    QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index))
        && entry && entry->width() > 0);
    FlyViewTest::settle(_app.window, 1, 200);
    const QPointF center = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, center.toPoint());
    // The popup has to be closed before the caller goes on, or the next click would land on it or
    // merely dismiss it.
    QTRY_VERIFY(!popup->property("opened").toBool());
}

// Opens the camera's settings panel and waits until it is fully open. The panel covers part of the
// control, so the tests call closePopups() before they press the shutter again.
void tst_PhotoVideoControlView::_openSettings()
{
    _click(QStringLiteral("cameraSettingsButton"));
    QObject* const panel = FlyViewTest::find(_app.window, QStringLiteral("cameraSettingsPanel"));
    QVERIFY(panel);
    QTRY_VERIFY(panel->property("opened").toBool());
}

// Saves the window at both sizes, with the size added to the name: "camera-photo" gives
// "camera-photo-1920x1080" and "camera-photo-1280x800". The large size is restored afterwards,
// even for a test that set the small one before the call.
void tst_PhotoVideoControlView::_shoot(const QString& name)
{
    for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _app.window->resize(size);
        QTRY_COMPARE(_app.window->size(), size);
        QVERIFY(
            FlyViewTest::shoot(_app.window, QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height())));
    }
    _app.window->resize(1920, 1080);
}

// A row names a user action, the MAVLink command it has to cause and the leading parameters of
// that command. Two rows may share an action when it sends two commands, as the stream change and
// the end of tracking do.
void tst_PhotoVideoControlView::controlToWire_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<float>>("params"); // the first ones; the rest are not looked at
    // For command 2000 the second value is the interval in seconds and the third the number of
    // photos: 0 and 1 mean a single photo, 2.5 and 10 mean ten photos 2.5 s apart.
    QTest::newRow("shutter in photo mode") << "photo" << 2000 << QList<float> { 0, 0, 1 };
    QTest::newRow("shutter in time-lapse 2.5 s x 10") << "lapse" << 2000 << QList<float> { 0, 2.5f, 10 };
    QTest::newRow("shutter in time-lapse, interval from the slider")
        << "lapseSlider" << 2000 << QList<float> { 0, 5, 10 };
    QTest::newRow("shutter while the time-lapse runs") << "lapseStop" << 2001 << QList<float> {};
    QTest::newRow("shutter in video mode") << "record" << 2500 << QList<float> { 0 };
    QTest::newRow("shutter while recording") << "recordStop" << 2501 << QList<float> { 0 };
    QTest::newRow("mode switch to video") << "video" << 530 << QList<float> { 0, 1 };
    // The first value, 2, selects zooming to a part of the range, and the second is that part in
    // percent. Dragging beyond the end of the slider must give 100, not 150.
    QTest::newRow("zoom slider at 150 % of its range") << "zoom" << 531 << QList<float> { 2, 100 };
    QTest::newRow("second stream: the first stops") << "stream" << 2503 << QList<float> { 1 };
    QTest::newRow("second stream: it starts") << "stream" << 2502 << QList<float> { 2 };
    QTest::newRow("reset after the confirmation") << "reset" << 529 << QList<float> { 1 };
    QTest::newRow("format after the confirmation") << "format" << 526 << QList<float> { 1, 1 };
    // An empty list means that the arrival of the command is the whole check.
    QTest::newRow("tracking off: stop") << "trackingOff" << 2010 << QList<float> {};
    // Command 511 sets the interval of a message. Message 275 is the tracking image status, and -1
    // turns it off.
    QTest::newRow("tracking off: its status stream off") << "trackingOff" << 511 << QList<float> { 275, -1 };
}

// Runs one row in three parts: stored settings that must exist before the camera does, the clicks
// of the row's action, and the comparison of the last matching command with the expected
// parameters.
void tst_PhotoVideoControlView::controlToWire()
{
    QFETCH(QString, action);
    QFETCH(int, command);
    QFETCH(QList<float>, params);
    const bool lapse = action.startsWith(QLatin1String("lapse"));
    if (lapse) {
        // Interval and count as an earlier session left them in the choices every camera shares
        // (the panel itself offers whole seconds and no count).
        QSettings settings;
        // Written before _connectCamera(), because the camera object takes over the stored choices
        // when it is made. The check of 2.5 further down confirms that it did.
        settings.setValue(QStringLiteral("PhotoLapse"), 2.5);
        settings.setValue(QStringLiteral("PhotoLapseCount"), 10);
    }
    MavlinkCameraControl* const camera = _connectCamera(allCaps);
    QVERIFY(camera);
    // The later steps count on this start. In photo mode the shutter sends 2000, in video mode the
    // same button sends 2500.
    QCOMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO);

    if (action == QLatin1String("photo")) {
        _click(QStringLiteral("shutterButton"));
    } else if (lapse) {
        QCOMPARE(camera->photoLapse(), 2.5);
        _openSettings();
        // Entry 1 is the time-lapse mode. The interval slider is waited for after this because it
        // becomes visible with that mode.
        _choose(QStringLiteral("photoModeChoice"), 1);
        QTRY_COMPARE(camera->photoCaptureMode(), MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE);
        QQuickItem* const slider = _item(QStringLiteral("photoIntervalSlider"));
        QTRY_VERIFY(slider->isVisible());
        QCOMPARE(_item(QStringLiteral("photoIntervalValue"))->property("text").toString(), QStringLiteral("2.5"));
        if (action == QLatin1String("lapseSlider")) {
            // Its start (1 s), then four steps up with the arrow key.
            FlyViewTest::settle(_app.window, 1, 200);
            // One pixel inside the left edge is the lowest position, 1 s. From there four steps of
            // 1 s give 1 + 4 = 5, the value the row expects, whatever the width of the slider.
            const QPointF start = slider->mapToScene(QPointF(1, slider->height() / 2));
            QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, start.toPoint());
            QTRY_COMPARE(camera->photoLapse(), 1.0);
            // Keys go to the item that has the focus. Without this wait the arrow keys could be
            // lost and the interval would stay at 1 s.
            QTRY_VERIFY(slider->hasActiveFocus());
            for (int step = 0; step < 4; step++) {
                QTest::keyClick(_app.window, Qt::Key_Right);
            }
            QTRY_COMPARE(camera->photoLapse(), 5.0);
            QCOMPARE(_item(QStringLiteral("photoIntervalValue"))->property("text").toString(), QStringLiteral("5"));
        }
        FlyViewTest::closePopups(_app.window);
        _click(QStringLiteral("shutterButton"));
        if (action == QLatin1String("lapseStop")) {
            QTRY_COMPARE(_sent(2000).count(), 1);
            // The camera now reports a running interval capture. The second press is made after
            // the program has taken this in, because the shutter means "stop" only while the
            // time-lapse runs.
            _camera->setCaptureState(3, 0); // interval capture in progress
            _camera->sendCaptureStatus(3, 0, 0, 16000);
            QTRY_COMPARE(camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_INTERVAL_IN_PROGRESS);
            _click(QStringLiteral("shutterButton"));
        }
    } else if (action == QLatin1String("record") || action == QLatin1String("recordStop")) {
        _click(QStringLiteral("videoModeButton"));
        QTRY_COMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_VIDEO);
        // Checked before the recording starts, so that the time seen later must come from the
        // camera's status.
        QVERIFY(_item(QStringLiteral("recordTime"))->property("text").toString() == QLatin1String("00:00:00"));
        _click(QStringLiteral("shutterButton"));
        if (action == QLatin1String("recordStop")) {
            QTRY_COMPARE(camera->videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_RUNNING);
            // 65000 ms are 1 min 5 s, shown as "00:01:05". Comparing with "00:01:0" accepts
            // everything up to "00:01:09", so the time may run on for some seconds while the
            // display is polled.
            _camera->setCaptureState(0, 1, 65000);
            _camera->sendCaptureStatus(0, 1, 65000, 16000);
            // The camera's time, running on from there.
            QTRY_VERIFY(
                _item(QStringLiteral("recordTime"))->property("text").toString().startsWith(QStringLiteral("00:01:0")));
            _click(QStringLiteral("shutterButton"));
        }
    } else if (action == QLatin1String("video")) {
        _click(QStringLiteral("videoModeButton"));
    } else if (action == QLatin1String("zoom")) {
        QQuickItem* const slider = _item(QStringLiteral("zoomSlider"));
        QVERIFY(slider && slider->isVisible());
        FlyViewTest::settle(_app.window, 1, 200);
        const QPointF start = slider->mapToScene(QPointF(slider->width() * 0.02, slider->height() / 2));
        const QPointF beyond = slider->mapToScene(QPointF(slider->width() * 1.5, slider->height() / 2));
        // A press, ten moves and a release make a real drag. It starts at 2 % of the width and
        // moves 14.8 % per step, to end at 150 %. Commands sent on the way do no harm, as the last
        // one is compared.
        QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, start.toPoint());
        for (int step = 1; step <= 10; step++) {
            QTest::mouseMove(_app.window, (start + (beyond - start) * step / 10.0).toPoint());
        }
        QTest::mouseRelease(_app.window, Qt::LeftButton, Qt::NoModifier, beyond.toPoint());
    } else if (action == QLatin1String("stream")) {
        _openSettings();
        _choose(QStringLiteral("videoStreamChoice"), 1);
        QTRY_COMPARE(camera->currentStream(), 1);
    } else if (action == QLatin1String("reset") || action == QLatin1String("format")) {
        _openSettings();
        _click(action == QLatin1String("reset") ? QStringLiteral("resetCameraButton")
                                                : QStringLiteral("formatStorageButton"));
        QTRY_VERIFY(_item(QStringLiteral("cameraConfirmation"))->isVisible());
        QCOMPARE(_item(QStringLiteral("cameraConfirmationText"))->property("text").toString(),
            action == QLatin1String("reset") ? QStringLiteral("Confirm resetting all settings?")
                                             : QStringLiteral("Confirm erasing all files?"));
        QVERIFY(_sent(uint16_t(command)).isEmpty()); // nothing before the confirmation
        _click(QStringLiteral("cameraConfirmButton"));
    } else if (action == QLatin1String("trackingOff")) {
        // Switched on first, because there is nothing to stop otherwise. The check in between
        // shows that switching on does not itself send the stop command.
        _click(QStringLiteral("trackingSwitch"));
        QTRY_VERIFY(camera->trackingEnabled());
        QVERIFY(_sent(2010).isEmpty());
        _click(QStringLiteral("trackingSwitch"));
        QTRY_VERIFY(!camera->trackingEnabled());
    }

    QTRY_VERIFY_WITH_TIMEOUT(!_sent(uint16_t(command)).isEmpty(), 5000);
    // The last one is taken because an action may send the same command several times, as the zoom
    // drag can. The index is one less than MAVLink's number: params[0] is param1.
    const TestVehicleCamera::Command sent = _sent(uint16_t(command)).last();
    for (int i = 0; i < params.count(); i++) {
        QCOMPARE(sent.params[i], params.at(i));
    }
    if (action == QLatin1String("stream")) {
        // The old stream stops before the new one starts.
        QTRY_COMPARE(_sent(2502).count(), 1);
        // The times are in milliseconds, and two commands sent one right after the other can have
        // the same one, so equal times are accepted.
        QVERIFY(_sent(2503).first().msecs <= _sent(2502).first().msecs);
    }
}

// Covers the whole way back from a refusal: the message appears, the shutter becomes free, and a
// second press with an accepting camera sends another command and replaces the message.
void tst_PhotoVideoControlView::refusedPhotoFreesTheShutter()
{
    MavlinkCameraControl* const camera = _connectCamera(capImage);
    QVERIFY(camera);
    // The answer is set before the click, since the camera replies as soon as the command arrives.
    _camera->setResult(2000, 2); // MAV_RESULT_DENIED
    _click(QStringLiteral("shutterButton"));
    QTRY_COMPARE(_sent(2000).count(), 1);
    // Said in the panel, not only a shutter greyed for a moment.
    QQuickItem* const message = _item(QStringLiteral("captureMessage"));
    QVERIFY(message);
    QTRY_COMPARE(message->property("text").toString(), QStringLiteral("The camera refused the photo"));
    QVERIFY(message->isVisible());
    // Ready again: the next press reaches the camera.
    QTRY_COMPARE(camera->photoCaptureStatus(), MavlinkCameraControl::PHOTO_CAPTURE_IDLE);
    _camera->setResult(2000, 0);
    _click(QStringLiteral("shutterButton"));
    QTRY_COMPARE(_sent(2000).count(), 2);
    // Taken: the panel shows it.
    QTRY_COMPARE(message->property("text").toString(), QStringLiteral("Photo taken"));
    QVERIFY(message->isVisible());
}

// The mode flag is needed here because the test has to switch from photo to video before the
// shutter can start a recording.
void tst_PhotoVideoControlView::refusedRecordingSaysSo()
{
    MavlinkCameraControl* const camera = _connectCamera(capVideo | capImage | capModes);
    QVERIFY(camera);
    _click(QStringLiteral("videoModeButton"));
    QTRY_COMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_VIDEO);
    _camera->setResult(2500, 4); // MAV_RESULT_FAILED
    _click(QStringLiteral("shutterButton"));
    QTRY_COMPARE(_sent(2500).count(), 1);
    QQuickItem* const message = _item(QStringLiteral("captureMessage"));
    QTRY_COMPARE(message->property("text").toString(), QStringLiteral("The camera refused to start recording"));
    QVERIFY(message->isVisible());
    // Checked after the message has appeared. By then the refusal has been handled, and the state
    // must not have stayed at "running" from the moment of the click.
    QCOMPARE(camera->videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_STOPPED);
}

void tst_PhotoVideoControlView::refusedModeChangeStaysInPhoto_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("failed") << 4; // MAV_RESULT_FAILED
    QTest::newRow("denied") << 2; // MAV_RESULT_DENIED
}

void tst_PhotoVideoControlView::refusedModeChangeStaysInPhoto()
{
    QFETCH(int, result);
    MavlinkCameraControl* const camera = _connectCamera(capVideo | capImage | capModes);
    QVERIFY(camera);
    QTRY_COMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO);
    // Just the mode command is refused. The requests that follow are still answered, and the
    // program needs those answers to learn the camera's real mode.
    _camera->setResult(530, uint8_t(result));
    _click(QStringLiteral("videoModeButton"));
    QTRY_COMPARE(_sent(530).count(), 1);
    // The camera is asked what it is in, and the panel shows the photo mode it stayed in.
    QTRY_VERIFY(std::any_of(
        _camera->commands().cbegin(), _camera->commands().cend(), [](const TestVehicleCamera::Command& command) {
            // The settings can be asked for in two ways, and either will do: the general message
            // request 512 with message 260, or the dedicated command 522. Requests from the
            // connection phase cannot match, as they were cleared.
            return (command.command == 512 && int(command.params[0]) == 260) || command.command == 522;
        }));
    QTRY_COMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO);
    // Checked on the buttons as well as on the camera object: the click on the video button must
    // not leave it marked while the camera is in photo mode.
    QTRY_VERIFY(_item(QStringLiteral("photoModeButton"))->property("checked").toBool());
    QVERIFY(!_item(QStringLiteral("videoModeButton"))->property("checked").toBool());
}

// Two different refusals must give the same text, since the operator needs to know that the reset
// did not happen, not which code said so.
void tst_PhotoVideoControlView::resetShowsItsOutcome_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("said");
    QTest::newRow("accepted") << 0 << "The camera reset all its settings";
    QTest::newRow("denied") << 2 << "The camera refused the reset"; // MAV_RESULT_DENIED
    QTest::newRow("failed") << 4 << "The camera refused the reset"; // MAV_RESULT_FAILED
}

// At 1280x800, by the two buttons the operator clicks: the reset goes once confirmed, the panel says
// it went and how it ended, and a refusal leaves the camera usable.
void tst_PhotoVideoControlView::resetShowsItsOutcome()
{
    QFETCH(int, result);
    QFETCH(QString, said);
    // Resized before the camera appears, so that the panel is laid out for the small window from
    // the start.
    _app.window->resize(1280, 800);
    QTRY_COMPARE(_app.window->size(), QSize(1280, 800));
    MavlinkCameraControl* const camera = _connectCamera(capImage);
    QVERIFY(camera);
    _camera->setResult(529, uint8_t(result));
    _openSettings();
    _click(QStringLiteral("resetCameraButton"));
    QTRY_VERIFY(_item(QStringLiteral("cameraConfirmation"))->isVisible());
    // While the question is open the button that asked it is disabled, so a second click on it
    // cannot ask again.
    QVERIFY(!_item(QStringLiteral("resetCameraButton"))->isEnabled());
    QCOMPARE(_item(QStringLiteral("cameraConfirmButton"))->property("text").toString(),
        QStringLiteral("Reset All Settings"));
    QVERIFY(_sent(529).isEmpty());
    _click(QStringLiteral("cameraConfirmButton"));
    QTRY_COMPARE(_sent(529).count(), 1);
    QQuickItem* const status = _item(QStringLiteral("cameraResetStatus"));
    QVERIFY(status);
    QTRY_COMPARE(status->property("text").toString(), said);
    QVERIFY(status->isVisible());
    // The text and the state of the camera object are compared separately. Both refusal codes end
    // in the same refused state.
    QCOMPARE(
        camera->resetState(), result == 0 ? MavlinkCameraControl::RESET_DONE : MavlinkCameraControl::RESET_REFUSED);
    _shoot(QStringLiteral("camera-reset-") + QString::fromLatin1(QTest::currentDataTag()));
    // Whatever the answer, the camera takes photos again.
    FlyViewTest::closePopups(_app.window);
    _click(QStringLiteral("shutterButton"));
    QTRY_COMPARE(_sent(2000).count(), 1);
}

void tst_PhotoVideoControlView::simulatedCameraTakesPhotos_data()
{
    QTest::addColumn<int>("result"); // the autopilot's answer to the trigger
    QTest::addColumn<QString>("said");
    QTest::newRow("accepted") << 0 << "Photo taken";
    QTest::newRow("denied") << 2 << "The camera refused the photo"; // MAV_RESULT_DENIED
}

// No scripted camera is created here, so no camera component answers and the trigger goes to the
// autopilot. The test follows one photo from the click to the message for an accepting and a
// refusing autopilot.
void tst_PhotoVideoControlView::simulatedCameraTakesPhotos()
{
    QFETCH(int, result);
    QFETCH(QString, said);
    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setAutopilot(0);
    // Sets the autopilot's answer, not a camera's. It is in place before the connection, so the
    // first trigger already meets it.
    _connection->vehicle.commands().setResult(203, uint8_t(result));
    _vehicle = _connection->connect(QStringLiteral("Plain vehicle"));
    QVERIFY(_vehicle);
    KVXCameraManager* const manager = _vehicle->cameraManager();
    QVERIFY(manager);
    // The manager has a current camera even when the vehicle has none. That is why
    // _connectCamera() also compares the component id and does not stop at a non-null pointer.
    QCOMPARE(manager->currentCameraInstance(), manager->simulatedCamera());
    // No live video: a photo camera without modes.
    QVERIFY(!VideoManager::instance()->hasVideo());
    QTRY_COMPARE(_item(QStringLiteral("cameraName"))->property("text").toString(), QStringLiteral("Simulated Camera"));
    QVERIFY(!_item(QStringLiteral("photoModeButton"))->isVisible());
    _click(QStringLiteral("shutterButton"));
    // The simple trigger: MAV_CMD_DO_DIGICAM_CONTROL with param5 1 to the autopilot.
    const auto triggers = [this] {
        // Counts just the commands whose fifth parameter, params[4], is 1. The same command can
        // also be used for other camera settings, and those would not be photos.
        int count = 0;
        for (const TestVehicleCommands::Command& received : _connection->vehicle.commands().received()) {
            count += received.command == 203 && received.params[4] == 1.0f ? 1 : 0;
        }
        return count;
    };
    QTRY_COMPARE(triggers(), 1);
    // The autopilot's answer is said in the panel, as for a camera of its own.
    QQuickItem* const message = _item(QStringLiteral("captureMessage"));
    QVERIFY(message);
    QTRY_COMPARE(message->property("text").toString(), said);
    QVERIFY(message->isVisible());
    // Its settings offer no reset: there are no camera settings behind the trigger. (A refusal's
    // message box is closed first.)
    FlyViewTest::closePopups(_app.window);
    _openSettings();
    QTRY_VERIFY(_item(QStringLiteral("photoModeChoice"))->isVisible());
    QVERIFY(!_item(QStringLiteral("resetCameraButton"))->isVisible());
    QVERIFY(!_item(QStringLiteral("cameraResetStatus"))->isVisible());
    _shoot(QStringLiteral("camera-simulated-photo-") + QString::fromLatin1(QTest::currentDataTag()));
}

void tst_PhotoVideoControlView::cameraPhotoStillOfLiveVideo_data()
{
    QTest::addColumn<bool>("liveVideo");
    QTest::newRow("no live video") << false;
    QTest::newRow("live video") << true;
}

// A camera's photo also keeps a still of the live video on this station; without live video there
// is no picture to keep, and no empty file is left beside the camera's photo.
void tst_PhotoVideoControlView::cameraPhotoStillOfLiveVideo()
{
    QFETCH(bool, liveVideo);
    // Without the stream capability the camera announces no stream to play.
    MavlinkCameraControl* const camera = _connectCamera(liveVideo ? capImage | capStream : capImage);
    QVERIFY(camera);
    VideoManager* const video = VideoManager::instance();
    if (liveVideo) {
        // Decoding needs the announced stream, the sender's packets and a first key frame, so it
        // gets more time than the ordinary checks.
        QTRY_VERIFY_WITH_TIMEOUT(video->decoding(), 20000);
    } else {
        QTRY_VERIFY(!video->decoding());
    }
    const QDir photos(SettingsManager::instance()->appSettings()->photoSavePath());
    // The folder may hold stills from earlier rows, tests or runs, so the comparison is with this
    // list and not with an empty folder. The same goes for the name of the last image.
    const QStringList before = photos.entryList(QDir::Files);
    const QString imageBefore = video->imageFile();
    // Created before the click, because a spy records just the signals sent after it exists.
    QSignalSpy grabbed(video, &VideoManager::imageGrabbed);
    _click(QStringLiteral("shutterButton"));
    QTRY_COMPARE(_sent(2000).count(), 1);
    QTRY_COMPARE(_item(QStringLiteral("captureMessage"))->property("text").toString(), QStringLiteral("Photo taken"));
    if (liveVideo) {
        QTRY_COMPARE(grabbed.count(), 1);
        const QString still = grabbed.first().at(0).toString();
        // The signal carries the file's path first and then whether the grab succeeded. Both are
        // checked, as a path alone does not prove that a picture was written.
        QVERIFY(grabbed.first().at(1).toBool());
        QCOMPARE(QFileInfo(still).absolutePath(), photos.absolutePath());
        QCOMPARE(QImageReader(still).size(), video->videoSize());
    } else {
        // The grab is asked for as the photo goes out: nothing was named, nothing written.
        QCOMPARE(video->imageFile(), imageBefore);
        QCOMPARE(grabbed.count(), 0);
        QCOMPARE(photos.entryList(QDir::Files), before);
    }
}

// Two cameras on one vehicle, told apart by component id, 100 and 101. The second has no photo
// capability, so the command that the same shutter button sends shows which camera is in use.
void tst_PhotoVideoControlView::severalCamerasToChooseFrom()
{
    MavlinkCameraControl* const first = _connectCamera(capImage);
    QVERIFY(first);
    _secondCamera = std::make_unique<TestVehicleCamera>(_connection->vehicle, 101);
    _secondCamera->setModelName("Thermal Cam");
    _secondCamera->setFlags(capVideo);
    _secondCamera->startHeartbeats(200);
    KVXCameraManager* const manager = _vehicle->cameraManager();
    QTRY_COMPARE(manager->cameraLabels().count(), 2);
    // In video mode, said after its answer to the camera's first settings request.
    QTRY_VERIFY(!_secondCamera->requestsOf(260).isEmpty());
    // The first argument is the mode, 1 for video. Sent earlier, it could be overridden by the
    // answer to the camera's own first settings request, which is why the test waits for that
    // request.
    _secondCamera->sendSettings(1, 0, 0);
    QTRY_VERIFY(_item(QStringLiteral("cameraChoice"))->isVisible());
    _choose(QStringLiteral("cameraChoice"), 1);
    QTRY_COMPARE(manager->currentCamera(), 1);
    QTRY_COMPARE(_item(QStringLiteral("cameraName"))->property("text").toString(), QStringLiteral("Thermal Cam"));
    // A video camera only: the shutter records.
    _click(QStringLiteral("shutterButton"));
    QTRY_COMPARE(_secondCamera->commandsOf(2500).count(), 1);
    // The press must have gone to the chosen camera alone: the first one, which can take photos,
    // has received nothing.
    QVERIFY(_camera->commandsOf(2000).isEmpty());
}

// Goes through tracking in both directions: a click on the picture becomes a command to the
// camera, and the camera's status becomes a rectangle on the picture.
void tst_PhotoVideoControlView::trackingRectangleOverTheVideo()
{
    MavlinkCameraControl* const camera = _connectCamera(allCaps);
    QVERIFY(camera);
    QQuickItem* const rectangle = _item(QStringLiteral("trackingRectangle"));
    QVERIFY(rectangle);
    QVERIFY(!rectangle->isVisible());
    _click(QStringLiteral("trackingSwitch"));
    QTRY_VERIFY(camera->trackingEnabled());
    // A click on the picture asks the camera to track that point.
    _click(QStringLiteral("trackingInput"));
    QTRY_COMPARE(_sent(2004).count(), 1);
    // The middle of the picture, to a pixel.
    QVERIFY(qAbs(_sent(2004).first().params[0] - 0.5f) < 0.02f);
    QVERIFY(qAbs(_sent(2004).first().params[1] - 0.5f) < 0.02f);
    // The camera tracks a rectangle in the right half.
    _camera->sendTrackingImageStatus(1, 2, 0, 0, 0, 0.5f, 0.25f, 0.75f, 0.75f);
    QTRY_VERIFY(rectangle->isVisible());
    // The status gives two corners, (0.5, 0.25) and (0.75, 0.75), as parts of the picture. The
    // rectangle must start at the first corner and be 0.75 - 0.5 = 0.25 wide and 0.75 - 0.25 = 0.5
    // high, measured on its parent item.
    QQuickItem* const frame = rectangle->parentItem();
    QCOMPARE(rectangle->x(), frame->width() * 0.5);
    QCOMPARE(rectangle->y(), frame->height() * 0.25);
    QCOMPARE(rectangle->width(), frame->width() * 0.25);
    QCOMPARE(rectangle->height(), frame->height() * 0.5);
    _shoot(QStringLiteral("camera-tracking"));
    // Switched off: the camera stops and the rectangle goes.
    _click(QStringLiteral("trackingSwitch"));
    // The camera sends no further status here, so the rectangle has to disappear because of the
    // switch and not because of a message.
    QTRY_VERIFY(!rectangle->isVisible());
    QTRY_COMPARE(_sent(2010).count(), 1);
}

void tst_PhotoVideoControlView::liveVideoRecordGrabAndFullScreen()
{
    MavlinkCameraControl* const camera = _connectCamera(allCaps);
    QVERIFY(camera);
    VideoManager* const video = VideoManager::instance();
    QTRY_VERIFY_WITH_TIMEOUT(video->decoding(), 20000);

    _click(QStringLiteral("grabStillButton"));
    // The name is known before the file is written. The size is therefore polled on its own, and
    // the picture is read after that.
    QTRY_VERIFY(!video->imageFile().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(video->imageFile()).size() > 0, 10000);
    // The frame at the stream's resolution, not at the size of the picture on screen, and the
    // panel says where it went.
    QTRY_VERIFY(_item(QStringLiteral("stillMessage"))->isVisible());
    QCOMPARE(_item(QStringLiteral("stillMessage"))->property("text").toString(),
        QStringLiteral("Still saved to ") + video->imageFile());
    QCOMPARE(QImageReader(video->imageFile()).size(), video->videoSize());
    // Makes the size comparison above meaningful: if the stream were as small as the picture on
    // screen, a grab of the screen would pass too.
    QVERIFY(video->videoSize().width() > _item(QStringLiteral("videoContent"))->width());

    const QDir saved(SettingsManager::instance()->appSettings()->videoSavePath());
    // The names present before the recording. The size of the new recording is counted from the
    // files not in this list.
    const QStringList before = saved.entryList(QDir::Files);
    _click(QStringLiteral("streamRecordButton"));
    QTRY_VERIFY_WITH_TIMEOUT(video->recording(), 10000);
    // Its label whole while it stops the recording.
    for (const QSize& size : { QSize(1280, 800), QSize(1920, 1080) }) {
        // The small size comes first so that the window ends at the usual 1920x1080 for the rest
        // of the test.
        _app.window->resize(size);
        QTRY_COMPARE(_app.window->size(), size);
        FlyViewTest::settle(_app.window);
        QQuickItem* const button = _item(QStringLiteral("streamRecordButton"));
        QCOMPARE(button->property("text").toString(), QStringLiteral("Stop Stream Recording"));
        auto* const label = button->property("contentItem").value<QQuickItem*>();
        QVERIFY(label);
        // The label is the button's content item, and its "truncated" property tells whether the
        // text was cut. The button's width is printed on failure to show how much room there was.
        QVERIFY2(!label->property("truncated").toBool(), qPrintable(QString::number(button->width())));
    }
    // The recording holds pictures before it is stopped.
    const auto recorded = [&] {
        qint64 size = 0;
        for (const QFileInfo& file : saved.entryInfoList(QDir::Files)) {
            // Skips the files that were there before and the subtitle file with the suffix "ass",
            // which would add to the size without holding a picture.
            size += before.contains(file.fileName()) || file.suffix() == QLatin1String("ass") ? 0 : file.size();
        }
        return size;
    };
    // An open file alone is not enough, as it can contain just a header. Stopping after 20000
    // bytes means that a recording with real data is closed.
    QTRY_VERIFY_WITH_TIMEOUT(recorded() > 20000, 15000);
    _click(QStringLiteral("streamRecordButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!video->recording(), 10000);

    QQuickItem* const area = _item(QStringLiteral("videoArea"));
    // Before full screen the video is a small area, less than half as wide as the window. The same
    // comparison at the end shows that the second click brought it back.
    QVERIFY(area->width() < _app.window->width() / 2);
    _click(QStringLiteral("fullScreenButton"));
    QTRY_VERIFY(video->fullScreen());
    QTRY_COMPARE(area->width(), _app.window->contentItem()->width());
    _click(QStringLiteral("fullScreenButton"));
    QTRY_VERIFY(!video->fullScreen());
    QTRY_VERIFY(area->width() < _app.window->width() / 2);
}

// The camera's stream plays once the camera announces it, without any change of the video
// settings, and choosing its other stream in the panel switches the video to that one.
void tst_PhotoVideoControlView::cameraStreamPlaysAsAnnounced()
{
    // A port of its own for the second stream, with no sender behind it. The change of stream is
    // then visible in the address and in the video coming to a stop.
    const quint16 zoomPort = VideoTestSender::freeUdpPort();
    MavlinkCameraControl* const camera = _connectCamera(allCaps, QByteArray(), QByteArray::number(zoomPort));
    QVERIFY(camera);
    VideoManager* const video = VideoManager::instance();
    const QString wide = QStringLiteral("udp://0.0.0.0:%1").arg(_sender->port());
    QTRY_COMPARE(video->uri(0), wide);
    QTRY_VERIFY_WITH_TIMEOUT(video->decoding(), 20000);
    // init() had disabled the source, so this value was set by the program itself when the camera
    // announced its stream.
    QCOMPARE(SettingsManager::instance()->videoSettings()->videoSource()->rawValue().toString(),
        VideoSettings::udp264VideoSource);

    _openSettings();
    _choose(QStringLiteral("videoStreamChoice"), 1);
    QTRY_COMPARE(camera->currentStream(), 1);
    QTRY_COMPARE(video->uri(0), QStringLiteral("udp://0.0.0.0:%1").arg(zoomPort));
    FlyViewTest::closePopups(_app.window);
    // Nothing is sent to that port: the area waits for its pictures instead of showing the old ones.
    QTRY_VERIFY_WITH_TIMEOUT(!video->decoding(), 20000);
}

// Needs no vehicle. The camera's name is in the list of inputs, so the source counts as a local
// camera, but no real device stands behind the name and the status item has to say so.
void tst_PhotoVideoControlView::localCameraThatIsNotThere()
{
    // The system's own list is empty here; the manager is given one camera by name.
    VideoManager* const video = VideoManager::instance();
    // Installed before the source is chosen, because the name is looked up in this list to decide
    // whether the source is a local camera.
    video->setVideoInputsProvider([] { return QStringList { QStringLiteral("Front USB") }; });
    SettingsManager::instance()->videoSettings()->videoSource()->setRawValue(QStringLiteral("Front USB"));
    QTRY_VERIFY(video->isUvc());
    QCOMPARE(video->uvcVideoSourceID(), QStringLiteral("Front USB"));
    QQuickItem* const status = _item(QStringLiteral("uvcStatus"));
    QVERIFY(status);
    QTRY_VERIFY(status->isVisible());
    QCOMPARE(status->property("text").toString(), QStringLiteral("Local camera \"Front USB\" is not connected"));

    SettingsManager::instance()->videoSettings()->videoSource()->setRawValue(VideoSettings::disabledVideoSource);
    QTRY_VERIFY(!video->isUvc());
    // The item must not exist any more, which is more than being hidden. The QML for local cameras
    // is unloaded with the source.
    QTRY_VERIFY(!_item(QStringLiteral("uvcStatus")));
}

// Differs from the test before it in the list of inputs: here the name is missing at first, so the
// source is not yet a local camera and is kept as a missing one.
void tst_PhotoVideoControlView::localCameraPluggedInLater()
{
    // Chosen in an earlier session; the machine has no camera of that name now.
    QStringList inputs;
    VideoManager* const video = VideoManager::instance();
    // The list is captured by reference, so assigning to it later changes what the manager sees at
    // its next look. For the same reason the provider is replaced before the test returns.
    video->setVideoInputsProvider([&inputs] { return inputs; });
    // Announced before the source is set, as the message is logged during that change. The text
    // has to match exactly, and a message that does not come fails the test.
    QTest::ignoreMessage(QtCriticalMsg, "Video source URI \"Front USB\" is not supported. Please add support!");
    SettingsManager::instance()->videoSettings()->videoSource()->setRawValue(QStringLiteral("Front USB"));
    QTRY_COMPARE(video->missingLocalCamera(), QStringLiteral("Front USB"));
    QVERIFY(!video->isUvc());
    QTRY_VERIFY(_item(QStringLiteral("uvcStatus")));
    QQuickItem* const status = _item(QStringLiteral("uvcStatus"));
    QTRY_VERIFY(status->isVisible());
    QCOMPARE(status->property("text").toString(), QStringLiteral("Local camera \"Front USB\" is not connected"));
    // Said once: the area's own "No video" does not lie under it.
    QVERIFY(!FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && item->property("text").toString() == QLatin1String("No video");
    }));

    // Plugged in: the next source update takes it.
    inputs = QStringList { QStringLiteral("Front USB") };
    // A change of the list sends no signal, so the update is started by hand.
    video->_videoSourceChanged();
    QTRY_VERIFY(video->isUvc());
    QCOMPARE(video->uvcVideoSourceID(), QStringLiteral("Front USB"));
    QCOMPARE(video->missingLocalCamera(), QString());
    video->setVideoInputsProvider([] { return QStringList(); });
    SettingsManager::instance()->videoSettings()->videoSource()->setRawValue(VideoSettings::disabledVideoSource);
    QTRY_VERIFY(!_item(QStringLiteral("uvcStatus")));
}

// Shows the control in two states and saves pictures of both. The two parts use different
// vehicles, with cleanup() called between them, so the first camera pointer must not be used after
// that call.
void tst_PhotoVideoControlView::screens()
{
    // A photo camera with storage and battery.
    MavlinkCameraControl* camera = _connectCamera(capImage | capZoom);
    QVERIFY(camera);
    mavlink_message_t battery {};
    // The first cell has 4100 mV, and the value UINT16_MAX marks a cell that is not there.
    const uint16_t voltages[10] = { 4100, UINT16_MAX, UINT16_MAX, UINT16_MAX, UINT16_MAX, UINT16_MAX, UINT16_MAX,
        UINT16_MAX, UINT16_MAX, UINT16_MAX };
    const uint16_t extra[4] = { 0, 0, 0, 0 };
    // Sent with component id 100, the camera's, so that the charge of 76 % is taken as the
    // camera's battery and not as the vehicle's. INT16_MAX and the -1 values mean "not known".
    mavlink_pack_battery_status(_connection->vehicle.systemId(), 100, TestVehicle::packChannel, &battery, 0, 0, 0,
        INT16_MAX, voltages, -1, -1, -1, 76, 0, 0, extra, 0, 0);
    _connection->vehicle.sendMessage(battery);
    QTRY_COMPARE(camera->batteryRemaining(), 76);
    QTRY_VERIFY(_item(QStringLiteral("freeSpace"))->isVisible());
    QVERIFY(_item(QStringLiteral("freeSpace"))->property("text").toString().startsWith(QStringLiteral("Free Space: ")));
    QCOMPARE(_item(QStringLiteral("cameraBattery"))->property("text").toString(), QStringLiteral("Battery: 76 %"));
    _shoot(QStringLiteral("camera-photo"));
    cleanup();

    // A video camera recording.
    camera = _connectCamera(capVideo | capImage | capModes | capStream);
    QVERIFY(camera);
    _click(QStringLiteral("videoModeButton"));
    QTRY_COMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_VIDEO);
    _click(QStringLiteral("shutterButton"));
    QTRY_COMPARE(camera->videoCaptureStatus(), MavlinkCameraControl::VIDEO_CAPTURE_STATUS_RUNNING);
    // 754000 ms are 12 min 34 s, shown as "00:12:34". The comparison with "00:12:" leaves 26 s
    // before the minute changes.
    _camera->setCaptureState(0, 1, 754000);
    _camera->sendCaptureStatus(0, 1, 754000, 15000);
    QTRY_VERIFY(_item(QStringLiteral("recordTime"))->property("text").toString().startsWith(QStringLiteral("00:12:")));
    QTRY_VERIFY(_item(QStringLiteral("freeSpace"))->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(VideoManager::instance()->decoding(), 20000);
    _shoot(QStringLiteral("camera-video-recording"));
}

void tst_PhotoVideoControlView::controlClearOfRightColumn_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// A camera with zoom, tracking and live video: the control is at its tallest, and nothing of the Fly
// view's right column (instruments, terrain data) lies under it.
void tst_PhotoVideoControlView::controlClearOfRightColumn()
{
    QFETCH(QSize, size);
    MavlinkCameraControl* const camera = _connectCamera(allCaps);
    QVERIFY(camera);
    QTRY_VERIFY_WITH_TIMEOUT(VideoManager::instance()->decoding(), 20000);
    // The position is in degrees times ten million: 473977000 is 47.3977. The last two numbers are
    // 30 terrain blocks pending and 10 loaded. With blocks pending the progress item is shown,
    // which makes the right column taller.
    _connection->vehicle.send(mavlink_pack_terrain_report, int32_t(473977000), int32_t(85456000), uint16_t(100), 400.0f,
        30.0f, uint16_t(30), uint16_t(10));
    QTRY_VERIFY(_item(QStringLiteral("terrainProgress")) && _item(QStringLiteral("terrainProgress"))->isVisible());
    QTRY_VERIFY(_item(QStringLiteral("zoomSlider")) == nullptr || _item(QStringLiteral("zoomSlider"))->isVisible());
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);
    FlyViewTest::settle(_app.window);

    QQuickItem* const control = _item(QStringLiteral("photoVideoControl"));
    QVERIFY(control && control->isVisible());
    // Both this rectangle and those of the column's parts are mapped to the scene, because they
    // have different parents and their own coordinates cannot be compared.
    const QRectF controlRect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
    // The control grows upwards as it gets taller, and it must not run out of the window at the
    // top.
    QVERIFY(controlRect.top() >= 0);
    QQuickItem* const column = _item(QStringLiteral("flyViewRightColumn"));
    QVERIFY(column);
    int checked = 0;
    for (QQuickItem* const part : column->childItems()) {
        // Hidden or empty parts take no room on screen. They are left out, also so that they do
        // not count as checked.
        if (!part->isVisible() || part->width() <= 0 || part->height() <= 0) {
            continue;
        }
        const QRectF partRect = part->mapRectToScene(QRectF(0, 0, part->width(), part->height()));
        QVERIFY2(!partRect.intersects(controlRect),
            qPrintable(QStringLiteral("%1 under the camera control")
                           .arg(QString::fromLatin1(part->metaObject()->className()))));
        checked++;
    }
    // Keeps the test from passing on an empty column: at least two visible parts have to be
    // compared, or the loop has proved nothing.
    QVERIFY(checked >= 2);
    QVERIFY(FlyViewTest::shoot(
        _app.window, QStringLiteral("camera-control-clear-%1x%2").arg(size.width()).arg(size.height())));
    _app.window->resize(1920, 1080);
}

// Follows a definition from its download to the panel and back to the camera. With it the settings
// become parameters, so choices and mode changes travel as parameter writes and not as camera
// commands.
void tst_PhotoVideoControlView::definitionFromTheCamera()
{
    // Nothing cached: the file comes over HTTP from the address the camera names, and is kept.
    const QString cache
        = CameraDefinitionCache::pathInside(SettingsManager::instance()->appSettings()->parameterSavePath(),
            CameraDefinitionCache::fileName(QStringLiteral("Korvane Test"), QStringLiteral("Survey Cam 20"), 1));
    // A cached file would be used in place of the download and the request count would not rise.
    // Removing a file that does not exist is no error here.
    QFile::remove(cache);
    const QString path = QStringLiteral("/survey.xml");
    const int downloads = _http->count(path);
    MavlinkCameraControl* const camera
        = _connectCamera(capVideo | capImage | capModes | capStream, _http->url(path).toUtf8());
    QVERIFY(camera);
    // Exactly one request: fetched at all, and not fetched again while the camera was getting
    // ready.
    QCOMPARE(_http->count(path), downloads + 1);
    QVERIFY(!camera->isBasic());
    QVERIFY(QFileInfo::exists(cache));
    // The mode is the definition's "CAM_MODE", read from the camera.
    QTRY_COMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO);
    QTRY_VERIFY(_item(QStringLiteral("photoModeButton"))->property("checked").toBool());

    // One row per setting, each with its value from the camera.
    _openSettings();
    // The mode is left out of this list because it is shown by the mode switch.
    for (const char* name : { "CAM_EXPMODE", "CAM_EV", "CAM_WBMODE", "CAM_NAME" }) {
        QQuickItem* const row = _item(QStringLiteral("cameraSetting_") + QLatin1String(name));
        QVERIFY2(row, name);
        QTRY_VERIFY2(row->isVisible(), name);
    }
    // The camera's value is 2, and the definition names it "Cloudy". The row has to translate the
    // number through the options of the file.
    QTRY_COMPARE(_item(QStringLiteral("cameraSettingChoice_CAM_WBMODE"))->property("currentText").toString(),
        QStringLiteral("Cloudy"));
    QTRY_COMPARE(_item(QStringLiteral("cameraSettingChoice_CAM_EXPMODE"))->property("currentText").toString(),
        QStringLiteral("Manual"));
    _shoot(QStringLiteral("camera-settings-definition"));

    // A choice made in its row is written to the camera.
    TestVehicleCameraParams& params = _camera->params();
    // Drops what was received while connecting, so that the next count holds just the write caused
    // by the click.
    params.clearReceived();
    _choose(QStringLiteral("cameraSettingChoice_CAM_WBMODE"), 1);
    QTRY_COMPARE(params.receivedOf(323, "CAM_WBMODE").count(), 1);
    // Entry 1 is "Sunny" with the value 1. The value travels as raw bytes, little-endian for a
    // 32-bit number, and has to be decoded before it can be compared.
    QCOMPARE(qFromLittleEndian<uint32_t>(params.receivedOf(323, "CAM_WBMODE").first().value.constData()), 1u);
    QTRY_COMPARE(params.value("CAM_WBMODE"), TestVehicleCameraParams::number(uint32_t(1)));

    // The reset's confirmation over it.
    _click(QStringLiteral("resetCameraButton"));
    QTRY_VERIFY(_item(QStringLiteral("cameraConfirmation"))->isVisible());
    _shoot(QStringLiteral("camera-settings-confirm"));
    // Cancelling has to close the question and leave the panel usable. The settings are then
    // closed so that the mode buttons can be clicked.
    _click(QStringLiteral("cameraCancelButton"));
    QTRY_VERIFY(!_item(QStringLiteral("cameraConfirmation"))->isVisible());
    FlyViewTest::closePopups(_app.window);

    // The mode switch writes "CAM_MODE" instead of sending MAV_CMD_SET_CAMERA_MODE.
    params.clearReceived();
    _click(QStringLiteral("videoModeButton"));
    QTRY_COMPARE(params.receivedOf(323, "CAM_MODE").count(), 1);
    QCOMPARE(qFromLittleEndian<uint32_t>(params.receivedOf(323, "CAM_MODE").first().value.constData()), 1u);
    QTRY_COMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_VIDEO);
    QTRY_VERIFY(_item(QStringLiteral("videoModeButton"))->property("checked").toBool());
    _click(QStringLiteral("photoModeButton"));
    // The record is not cleared between the two clicks, so the count goes to 2 and the last write
    // is the one to compare: 0, back to photo.
    QTRY_COMPARE(params.receivedOf(323, "CAM_MODE").count(), 2);
    QCOMPARE(qFromLittleEndian<uint32_t>(params.receivedOf(323, "CAM_MODE").last().value.constData()), 0u);
    QTRY_COMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO);
    // Covers the time since the camera became ready, with both mode changes in it: neither of them
    // used the camera command.
    QVERIFY(_sent(530).isEmpty());
}

// The macro creates no application object, as boot() starts the program with its own.
QTEST_APPLESS_MAIN(tst_PhotoVideoControlView)
#include "tst_PhotoVideoControlView.moc"
