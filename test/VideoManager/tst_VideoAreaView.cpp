// The main window's video area with the whole program behind it: the booted application plays a
// real RTP H.264 sender on 127.0.0.1 through its video manager into the QML items; a vehicle's
// camera then announces a main and a thermal stream and both are drawn. The grab of the main video
// is a JPEG. The operator's own way there: the source and port picked on the Video settings page. With
// KVX_SCREENSHOT_DIR set the window is saved at 1920x1080 and 1280x800. Needs an X server with OpenGL (xvfb-run with
// Mesa).

#include "../core/app/FlyViewTestSupport.h"

#include "AppSettings.h"
#include "GstLaunchSender.h"
#include "KVXCameraManager.h"
#include "MavlinkCameraControl.h"
#include "TestStreamingCamera.h"
#include "VehicleTerrainAltitude.h"
#include "VideoManager.h"
#include "VideoSettings.h"
#include "VideoTestSender.h"

#include <QtCore/QDir>
#include <QtGui/QImageReader>
#include <QtQuick/QQuickItem>

namespace {

// The share of clearly lit pixels in the item's part of the window picture.
double litShare(const QImage& window, const QQuickItem* item)
{
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const qreal ratio = window.devicePixelRatio();
    int lit = 0;
    int total = 0;
    for (int y = int(rect.top() * ratio) + 2; y < int(rect.bottom() * ratio) - 2; y += 2) {
        for (int x = int(rect.left() * ratio) + 2; x < int(rect.right() * ratio) - 2; x += 2) {
            ++total;
            lit += qGray(window.pixel(x, y)) > 100 ? 1 : 0;
        }
    }
    return total > 0 ? double(lit) / total : 0;
}

} // namespace

class tst_VideoAreaView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mainStream();
    void mainAndThermal();
    void grabImage();
    void sourceChosenOnTheSettingsPage();

private:
    // The first shown control on the settings page that edits the fact.
    QQuickItem* _control(const char* type, const Fact* fact) const;
    void _clickOn(QQuickItem* item);
    void _shoot(const QString& name);
    QImage _frame();
    QQuickItem* _item(const QString& name) const;

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    std::unique_ptr<GstLaunchSender> _main;
    std::unique_ptr<GstLaunchSender> _thermal;
    std::unique_ptr<FlyViewTest::VehicleConnection> _connection;
};

void tst_VideoAreaView::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    // A video pattern that lights a good share of the picture, unlike the default ball.
    _main = std::make_unique<GstLaunchSender>(VideoTestSender::freeUdpPort(), 640, 360, QStringLiteral("smpte"));
    _thermal = std::make_unique<GstLaunchSender>(VideoTestSender::freeUdpPort(), 320, 256, QStringLiteral("snow"));
    QVERIFY(_main->start());
    QVERIFY(_thermal->start());
    QVERIFY(_app.boot());
    // The Fly view behind asks for its map tiles: from a server here, not from the internet.
    QVERIFY(_tiles.start());
    VideoSettings* video = SettingsManager::instance()->videoSettings();
    video->udpPort()->setRawValue(_main->port());
    video->videoSource()->setRawValue(VideoSettings::udp264VideoSource);
}

void tst_VideoAreaView::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

QQuickItem* tst_VideoAreaView::_item(const QString& name) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::find(_app.window, name));
}

QImage tst_VideoAreaView::_frame()
{
    QSignalSpy swapped(_app.window, &QQuickWindow::frameSwapped);
    _app.window->update();
    swapped.wait(500);
    return _app.window->grabWindow();
}

void tst_VideoAreaView::_shoot(const QString& name)
{
    for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _app.window->resize(size);
        QTRY_COMPARE(_app.window->size(), size);
        QVERIFY(
            FlyViewTest::shoot(_app.window, QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height())));
    }
}

void tst_VideoAreaView::mainStream()
{
    VideoManager* const manager = VideoManager::instance();
    QCOMPARE(manager->uri(0), QStringLiteral("udp://0.0.0.0:%1").arg(_main->port()));
    QQuickItem* const content = _item(QStringLiteral("videoContent"));
    QVERIFY(content);
    QTRY_VERIFY_WITH_TIMEOUT(manager->decoding(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(litShare(_frame(), content) > 0.01, 20000);
    QVERIFY(!_item(QStringLiteral("thermalVideo"))->isVisible());
    _shoot(QStringLiteral("video-main"));
}

void tst_VideoAreaView::mainAndThermal()
{
    _connection = std::make_unique<FlyViewTest::VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Video vehicle"));
    QVERIFY(vehicle);
    QVERIFY(vehicle->cameraManager());
    vehicle->cameraManager()->_addCamera(new TestStreamingCamera(
        { 1, QString::number(_main->port()), 1280, 720 }, { 1, QString::number(_thermal->port()), 640, 512 }));
    VideoManager* const manager = VideoManager::instance();
    QTRY_VERIFY(manager->autoStreamConfigured());
    // The camera's streams are taken as it is listed.
    QTRY_COMPARE(manager->uri(1), QStringLiteral("udp://0.0.0.0:%1").arg(_thermal->port()));
    QQuickItem* const thermal = _item(QStringLiteral("thermalVideo"));
    QTRY_VERIFY(thermal->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(litShare(_frame(), thermal) > 0.01, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(litShare(_frame(), _item(QStringLiteral("videoContent"))) > 0.01, 20000);
    _shoot(QStringLiteral("video-main-thermal"));

    // The camera's thermal view mode, as its settings panel sets it.
    MavlinkCameraControl* const camera = vehicle->cameraManager()->currentCameraInstance();
    QVERIFY(camera);
    camera->setThermalOpacity(40);
    const QQuickItem* const frame = thermal->parentItem();
    struct Mode {
        MavlinkCameraControl::ThermalViewMode mode;
        const char* name;
        bool shown;
        double widthShare; // of the main picture
        double opacity;
    };
    const Mode modes[] = {
        { MavlinkCameraControl::THERMAL_OFF, "off", false, 0, 1 },
        { MavlinkCameraControl::THERMAL_BLEND, "blend", true, 1, 0.4 },
        { MavlinkCameraControl::THERMAL_FULL, "full", true, 1, 1 },
        { MavlinkCameraControl::THERMAL_PIP, "pip", true, 1.0 / 3, 1 },
    };
    for (const Mode& mode : modes) {
        camera->setThermalMode(mode.mode);
        QTRY_COMPARE(thermal->isVisible(), mode.shown);
        if (mode.shown) {
            QTRY_COMPARE(thermal->width(), frame->width() * mode.widthShare);
            QCOMPARE(thermal->opacity(), mode.opacity);
            QVERIFY(litShare(_frame(), thermal) > 0.01);
        }
        _shoot(QStringLiteral("video-thermal-") + QLatin1String(mode.name));
    }
}

void tst_VideoAreaView::grabImage()
{
    VideoManager* const manager = VideoManager::instance();
    manager->grabImage();
    const QString file = manager->imageFile();
    QVERIFY(file.startsWith(SettingsManager::instance()->appSettings()->photoSavePath() + QLatin1Char('/')));
    QVERIFY(QRegularExpression(QStringLiteral("/\\d{4}-\\d{2}-\\d{2}_\\d{2}\\.\\d{2}\\.\\d{2}\\.\\d{3}\\.jpg$"))
                .match(file)
                .hasMatch());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, 10000);
    QImageReader reader(file);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100);
    // The picture itself, not a black frame of its size: the test pattern lights most of it.
    int lit = 0;
    int total = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            ++total;
            lit += qGray(image.pixel(x, y)) > 100 ? 1 : 0;
        }
    }
    QVERIFY2(lit > total / 10, qPrintable(QStringLiteral("%1 of %2 lit").arg(lit).arg(total)));
}

QQuickItem* tst_VideoAreaView::_control(const char* type, const Fact* fact) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [type, fact](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && object->inherits(type)
            && object->property("fact").value<QObject*>() == fact;
    }));
}

void tst_VideoAreaView::_clickOn(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->isEnabled() && item->width() > 0);
    // A frame must have shown the item where it now is: under load a click sent before that (a list
    // just opened or just scrolled) was seen to miss its entry.
    FlyViewTest::settle(_app.window, 1, 5000);
    const QPointF center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, center.toPoint());
}

void tst_VideoAreaView::sourceChosenOnTheSettingsPage()
{
    // A station with no video yet, and the port not the sender's.
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    VideoManager* const manager = VideoManager::instance();
    VideoSettings* const video = SettingsManager::instance()->videoSettings();
    video->videoSource()->setRawValue(VideoSettings::disabledVideoSource);
    video->udpPort()->setRawValue(5600);
    QTRY_VERIFY(!manager->hasVideo());
    _app.window->resize(1920, 1080);
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showSettingsTool", Q_ARG(QVariant, QStringLiteral("Video"))));
    FlyViewTest::settle(_app.window);

    // The source from its drop-down.
    QQuickItem* const source = _control("QQuickComboBox", video->videoSource());
    QVERIFY(source);
    auto* const popup = source->property("popup").value<QObject*>();
    QVERIFY(popup);
    const int index = source->property("model").toStringList().indexOf(VideoSettings::udp264VideoSource);
    QVERIFY(index >= 0);
    const auto chosen
        = [video] { return video->videoSource()->rawValue().toString() == VideoSettings::udp264VideoSource; };
    // On a loaded machine a click on the entry of a list just opened was seen to go nowhere, the list
    // staying open; the operator clicks again. A click that chose another entry fails below.
    for (int attempt = 0; attempt < 3 && !chosen(); attempt++) {
        if (!popup->property("opened").toBool()) {
            _clickOn(source);
            QTRY_VERIFY(popup->property("opened").toBool());
        }
        auto* const list = popup->property("contentItem").value<QQuickItem*>();
        QVERIFY(list);
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0)));
        QQuickItem* entry = nullptr;
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index))
            && entry && entry->width() > 0);
        _clickOn(entry);
        QTest::qWaitFor(chosen, 3000);
        QVERIFY2(chosen() || video->videoSource()->rawValue().toString() == VideoSettings::disabledVideoSource,
            qPrintable(video->videoSource()->rawValue().toString()));
    }
    QTRY_COMPARE(video->videoSource()->rawValue().toString(), VideoSettings::udp264VideoSource);
    QTRY_VERIFY(!popup->property("opened").toBool());

    // Its connection: the UDP port alone, typed over the old one.
    QVERIFY(!_control("QQuickTextField", video->rtspUrl()));
    QVERIFY(!_control("QQuickTextField", video->tcpUrl()));
    QQuickItem* port = nullptr;
    QTRY_VERIFY((port = _control("QQuickTextField", video->udpPort())) != nullptr);
    _clickOn(port);
    QTRY_VERIFY(port->hasActiveFocus());
    QTest::keyClick(_app.window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar digit : QString::number(_main->port())) {
        QTest::keyClick(_app.window, digit.toLatin1());
    }
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_COMPARE(video->udpPort()->rawValue().toInt(), int(_main->port()));
    _shoot(QStringLiteral("video-settings-udp"));

    // Back in the Fly view, the stream plays.
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showFlyView"));
    QTRY_COMPARE(manager->uri(0), QStringLiteral("udp://0.0.0.0:%1").arg(_main->port()));
    QTRY_VERIFY_WITH_TIMEOUT(manager->decoding(), 20000);
    QQuickItem* const content = _item(QStringLiteral("videoContent"));
    QTRY_VERIFY_WITH_TIMEOUT(litShare(_frame(), content) > 0.01, 20000);
}

QTEST_APPLESS_MAIN(tst_VideoAreaView)
#include "tst_VideoAreaView.moc"
