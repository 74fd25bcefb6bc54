// The joystick pages in the booted application's setup view, with SDL virtual devices as the
// joysticks and a scripted PX4 vehicle over UDP: which tabs there are and which opens first, the
// enable switch, the "Repeat" boxes, the return to the summary when the last joystick goes, and the
// submarine's tool bar indicator. At 1920x1080 and 1280x800 each state is saved as a PNG into
// KVX_SCREENSHOT_DIR when that is set.

#include "FlyViewTestSupport.h"
#include "Joystick.h"
#include "JoystickManager.h"
#include "ParameterManager.h"
#include "TestVehicleParameters.h"
#include "VehicleTerrainAltitude.h"
#include "VirtualSdlDevice.h"

#include <QtCore/QDir>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>

#include <SDL.h>

using FlyViewTest::VehicleConnection;

using VirtualDevice = VirtualSdlDevice;

class tst_JoystickPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pages_data();
    void pages();
    void submarineIndicator();

private:
    void _shoot(const QString& name) { QVERIFY(FlyViewTest::shoot(_app.window, name)); }
    QObject* _find(const QString& name) { return FlyViewTest::find(_app.window, name); }
    bool _click(const QString& name) { return QMetaObject::invokeMethod(_find(name), "clicked"); }

    FlyViewTest::App _app;
    std::unique_ptr<VirtualDevice> _stick;
};

void tst_JoystickPages::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    // The devices are there when the boot's joystick manager first looks.
    QVERIFY(SDL_Init(SDL_INIT_JOYSTICK) == 0);
    _stick = std::make_unique<VirtualDevice>("Page Stick", 4, 6, 1);
    QVERIFY(_app.boot());
    QCOMPARE(JoystickManager::instance()->joystickNames(), QStringList { QStringLiteral("Page Stick") });
}

void tst_JoystickPages::cleanupTestCase()
{
    _app.shutDown();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void tst_JoystickPages::pages_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

void tst_JoystickPages::pages()
{
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);
    if (!_stick) {
        _stick = std::make_unique<VirtualDevice>("Page Stick", 4, 6, 1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(JoystickManager::instance()->activeJoystick(), 5000);
    Joystick* const joystick = JoystickManager::instance()->activeJoystick();
    QVERIFY(!joystick->calibrated());

    VehicleConnection connection;
    connection.vehicle.parameters().setInt(QStringLiteral("SYS_AUTOSTART"), 4001);
    Vehicle* const vehicle = connection.connect(QStringLiteral("Joystick link"));
    QVERIFY(vehicle);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showVehicleConfig", Q_ARG(QVariant, QVariant())));
    QTRY_VERIFY(_find(QStringLiteral("setupButton_joystick")));
    QTRY_VERIFY(_find(QStringLiteral("setupButton_joystick"))->property("visible").toBool());
    QCOMPARE(_find(QStringLiteral("setupButton_joystick"))->property("text").toString(), QStringLiteral("Joystick"));
    QVERIFY(!_find(QStringLiteral("setupButton_joystick"))->property("setupComplete").toBool());

    // Uncalibrated with axes: the page opens on the calibration.
    QVERIFY(_click(QStringLiteral("setupButton_joystick")));
    QTRY_VERIFY(_find(QStringLiteral("joystickTabBar")));
    QCOMPARE(_find(QStringLiteral("setupPageTitle"))->property("text").toString(), QStringLiteral("Joystick Config"));
    QObject* const page = _find(QStringLiteral("joystickTabBar"))->parent();
    QTRY_COMPARE(page->property("currentTab").toString(), QStringLiteral("Calibration"));
    for (const char* tab : { "General", "Button Assigment", "Calibration", "Advanced" }) {
        QVERIFY2(_find(QStringLiteral("joystickTab_") + QLatin1String(tab)), tab);
    }
    QTRY_VERIFY(_find(QStringLiteral("joystickNextButton")));
    QCOMPARE(_find(QStringLiteral("joystickNextButton"))->property("text").toString(), QStringLiteral("Start"));
    _shoot(QStringLiteral("joystick-calibration-") + tag);

    // Another tab leaves the wizard: the joystick is out of calibration mode, so once enabled it
    // sends manual control again.
    QVERIFY(_click(QStringLiteral("joystickNextButton")));
    QTRY_VERIFY(joystick->calibrating());
    QVERIFY(QMetaObject::invokeMethod(page, "showTab", Q_ARG(QVariant, QStringLiteral("General"))));
    QTRY_VERIFY(!joystick->calibrating());
    QTRY_VERIFY(_find(QStringLiteral("joystickEnableSwitch")));
    QObject* const enable = _find(QStringLiteral("joystickEnableSwitch"));
    QCOMPARE(enable->property("text").toString(), QStringLiteral("Enable not allowed (Calibrate First)"));
    QVERIFY(!enable->property("enabled").toBool());
    _shoot(QStringLiteral("joystick-general-") + tag);

    // Calibrated: the switch may be set, and Repeat is offered for the zoom actions only.
    joystick->setCalibrated(true);
    joystick->setButtonAction(0, QStringLiteral("Step Zoom In"));
    joystick->setButtonAction(1, QStringLiteral("Arm"));
    QTRY_COMPARE(enable->property("text").toString(), QStringLiteral("Enable joystick input"));
    QVERIFY(enable->property("enabled").toBool());
    QVERIFY(QMetaObject::invokeMethod(page, "showTab", Q_ARG(QVariant, QStringLiteral("Button Assigment"))));
    QTRY_VERIFY(_find(QStringLiteral("joystickButtonRepeat0")));
    QCOMPARE(_find(QStringLiteral("joystickButtonAction0"))->property("currentText").toString(),
        QStringLiteral("Step Zoom In"));
    QVERIFY(_find(QStringLiteral("joystickButtonRepeat0"))->property("enabled").toBool());
    QVERIFY(!_find(QStringLiteral("joystickButtonRepeat1"))->property("enabled").toBool());
    QVERIFY(!_find(QStringLiteral("joystickButtonRepeat2"))->property("enabled").toBool());
    // Six buttons and one hat.
    QVERIFY(_find(QStringLiteral("joystickButtonRow9")));
    QVERIFY(!_find(QStringLiteral("joystickButtonRow10")));
    _shoot(QStringLiteral("joystick-buttons-") + tag);

    QVERIFY(QMetaObject::invokeMethod(page, "showTab", Q_ARG(QVariant, QStringLiteral("Advanced"))));
    QTRY_VERIFY(_find(QStringLiteral("joystickAxisFrequency")));
    _shoot(QStringLiteral("joystick-advanced-") + tag);

    // Hiding the page in the middle of the wizard ends the calibration too.
    QVERIFY(QMetaObject::invokeMethod(page, "showTab", Q_ARG(QVariant, QStringLiteral("Calibration"))));
    QTRY_VERIFY(_find(QStringLiteral("joystickNextButton")));
    QVERIFY(_click(QStringLiteral("joystickNextButton")));
    QTRY_VERIFY(joystick->calibrating());
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showFlyView"));
    QTRY_VERIFY(!joystick->calibrating());
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showVehicleConfig", Q_ARG(QVariant, QVariant())));
    QTRY_VERIFY(_find(QStringLiteral("setupButton_joystick"))->property("visible").toBool());

    // The last joystick goes: back to the summary.
    joystick->setButtonAction(0, QStringLiteral("No Action"));
    joystick->setButtonAction(1, QStringLiteral("No Action"));
    joystick->setCalibrated(false);
    _stick->unplug();
    _stick.reset();
    QTRY_VERIFY_WITH_TIMEOUT(JoystickManager::instance()->joystickNames().isEmpty(), 5000);
    QTRY_COMPARE(_find(QStringLiteral("setupView"))->property("currentPage").toString(), QStringLiteral("summary"));
    QVERIFY(!_find(QStringLiteral("setupButton_joystick"))->property("visible").toBool());

    connection.disconnect();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    QMetaObject::invokeMethod(_app.window, "showFlyView");
}

void tst_JoystickPages::submarineIndicator()
{
    QQmlComponent component(_app.app->qmlAppEngine(), QUrl(QStringLiteral("qrc:/toolbar/JoystickIndicator.qml")));
    std::unique_ptr<QObject> indicator(component.create());
    QVERIFY2(indicator, qPrintable(component.errorString()));
    // No vehicle: hidden.
    QVERIFY(!indicator->property("showIndicator").toBool());
}

QTEST_APPLESS_MAIN(tst_JoystickPages)
#include "tst_JoystickPages.moc"
