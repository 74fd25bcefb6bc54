// The joystick pages in the booted application's setup view, with SDL virtual devices as the
// joysticks and a scripted PX4 vehicle over UDP: which tabs there are and which opens first, the
// enable switch, the "Repeat" boxes (also as the operator picks actions and ticks them by hand), the
// return to the summary when the last joystick goes, and the submarine's tool bar indicator. At 1920x1080 and 1280x800
// each state is saved as a PNG into KVX_SCREENSHOT_DIR when that is set.

#include "FlyViewTestSupport.h"
#include "Joystick.h"
#include "JoystickManager.h"
#include "ParameterManager.h"
#include "TestVehicleParameters.h"
#include "VehicleTerrainAltitude.h"
#include "VirtualSdlDevice.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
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
    void repeatFollowsTheChosenAction();
    void deadbandDragShowsTheKeptDeadband();
    void smoothingFollowsTheThrottleMode();
    void activeJoystickChoiceFollowsTheDevices();
    void submarineIndicator();

private:
    void _shoot(const QString& name) { QVERIFY(FlyViewTest::shoot(_app.window, name)); }
    QObject* _find(const QString& name) { return FlyViewTest::find(_app.window, name); }
    bool _click(const QString& name) { return QMetaObject::invokeMethod(_find(name), "clicked"); }
    // A mouse click at the middle of the shown item of that name, once the messages the vehicle
    // brought (setup still needed, missing parameters) are put away.
    bool _press(const QString& name);
    // The joystick page opened from the setup view's button.
    bool _openJoystickPage();
    // The window at that size, with the test's stick plugged in.
    bool _plugStick(const QSize& size);
    // A PX4 quadrotor on a link of that name, with all its parameters, and the window in its setup.
    Vehicle* _vehicleInSetup(VehicleConnection& connection, const QString& linkName);
    // The entry of that text chosen in the drop-down by hand: a click opens its list, the arrow
    // keys walk to the entry and Return takes it.
    bool _choose(const QString& comboName, const QString& text);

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
    QVERIFY(_plugStick(size));
    QTRY_VERIFY_WITH_TIMEOUT(JoystickManager::instance()->activeJoystick(), 5000);
    Joystick* const joystick = JoystickManager::instance()->activeJoystick();
    QVERIFY(!joystick->calibrated());

    VehicleConnection connection;
    Vehicle* const vehicle = _vehicleInSetup(connection, QStringLiteral("Joystick link"));
    QVERIFY(vehicle);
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

bool tst_JoystickPages::_press(const QString& name)
{
    QQuickItem* item = nullptr;
    if (!QTest::qWaitFor([&] {
            item = FlyViewTest::findItem(_app.window, name);
            return item && item->isVisible() && item->width() > 0;
        })) {
        return false;
    }
    FlyViewTest::closePopups(_app.window);
    FlyViewTest::settle(_app.window);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    return true;
}

bool tst_JoystickPages::_plugStick(const QSize& size)
{
    _app.window->resize(size);
    if (!QTest::qWaitFor([this, size] { return _app.window->size() == size; }, 5000)) {
        return false;
    }
    if (!_stick) {
        _stick = std::make_unique<VirtualDevice>("Page Stick", 4, 6, 1);
    }
    return true;
}

Vehicle* tst_JoystickPages::_vehicleInSetup(VehicleConnection& connection, const QString& linkName)
{
    connection.vehicle.parameters().setInt(QStringLiteral("SYS_AUTOSTART"), 4001);
    Vehicle* const vehicle = connection.connect(linkName);
    if (!vehicle) {
        return nullptr;
    }
    vehicle->parameterManager()->refreshallParameters(0);
    if (!QTest::qWaitFor([vehicle] { return vehicle->parameterManager()->parametersReady(); }, 10000)
        || !QMetaObject::invokeMethod(_app.window, "showVehicleConfig", Q_ARG(QVariant, QVariant()))) {
        return nullptr;
    }
    return vehicle;
}

bool tst_JoystickPages::_openJoystickPage()
{
    // A message that comes while the click is on its way takes it: the click is made again.
    for (int attempt = 0; attempt < 5; attempt++) {
        if (!_press(QStringLiteral("setupButton_joystick"))) {
            return false;
        }
        if (QTest::qWaitFor([this] { return _find(QStringLiteral("joystickTabBar")) != nullptr; }, 2000)) {
            return true;
        }
    }
    return false;
}

bool tst_JoystickPages::_choose(const QString& comboName, const QString& text)
{
    // The page that holds the drop-down may be built anew while the click is on its way (a device
    // plugged or the active joystick changed), and the list goes with it: the drop-down is looked
    // up again and clicked again.
    for (int attempt = 0; attempt < 3; attempt++) {
        const QPointer<QQuickItem> combo = FlyViewTest::findItem(_app.window, comboName);
        int wanted = -1;
        if (!combo || !QMetaObject::invokeMethod(combo, "find", Q_RETURN_ARG(int, wanted), Q_ARG(QString, text))
            || wanted < 0 || !_press(comboName)) {
            return false;
        }
        const QPointer<QObject> popup = combo ? combo->property("popup").value<QObject*>() : nullptr;
        if (!popup || !QTest::qWaitFor([popup] { return popup && popup->property("opened").toBool(); }, 2000)) {
            continue;
        }
        for (int at = combo->property("highlightedIndex").toInt(); at != wanted; at += at < wanted ? 1 : -1) {
            QTest::keyClick(_app.window, at < wanted ? Qt::Key_Down : Qt::Key_Up);
        }
        QTest::keyClick(_app.window, Qt::Key_Return);
        // A choice may build the page anew too (another active joystick): the one shown is read.
        if (QTest::qWaitFor([&] {
                QQuickItem* const shown = FlyViewTest::findItem(_app.window, comboName);
                return (!popup || !popup->property("visible").toBool()) && shown
                    && shown->property("currentText").toString() == text;
            }, 2000)) {
            return true;
        }
    }
    return false;
}

void tst_JoystickPages::repeatFollowsTheChosenAction()
{
    QVERIFY(_plugStick(QSize(1280, 800)));
    QTRY_VERIFY_WITH_TIMEOUT(JoystickManager::instance()->activeJoystick(), 5000);
    Joystick* const joystick = JoystickManager::instance()->activeJoystick();
    // Repeat is offered only on a calibrated joystick.
    joystick->setCalibrated(true);

    VehicleConnection connection;
    Vehicle* const vehicle = _vehicleInSetup(connection, QStringLiteral("Joystick buttons link"));
    QVERIFY(vehicle);
    QVERIFY(_openJoystickPage());
    QVERIFY(_press(QStringLiteral("joystickTab_Button Assigment")));
    const QString combo = QStringLiteral("joystickButtonAction0");
    const QString repeat = QStringLiteral("joystickButtonRepeat0");
    QTRY_VERIFY(_find(repeat));
    QObject* const box = _find(repeat);

    // A zoom step may repeat: ticked by hand, the button repeats.
    QVERIFY(_choose(combo, QStringLiteral("Step Zoom In")));
    QCOMPARE(joystick->getButtonAction(0), QStringLiteral("Step Zoom In"));
    QTRY_VERIFY(box->property("enabled").toBool());
    QVERIFY(_press(repeat));
    QTRY_VERIFY(joystick->getButtonRepeat(0));
    QVERIFY(box->property("checked").toBool());

    // Arming cannot repeat: the button's flag is cleared, and the box says so.
    QVERIFY(_choose(combo, QStringLiteral("Arm")));
    QCOMPARE(joystick->getButtonAction(0), QStringLiteral("Arm"));
    QVERIFY(!joystick->getButtonRepeat(0));
    QTRY_VERIFY(!box->property("enabled").toBool());
    QVERIFY(!box->property("checked").toBool());

    // Back on the zoom step the flag stays cleared until it is ticked again.
    QVERIFY(_choose(combo, QStringLiteral("Step Zoom In")));
    QTRY_VERIFY(box->property("enabled").toBool());
    QVERIFY(!joystick->getButtonRepeat(0));
    QVERIFY(!box->property("checked").toBool());
    _shoot(QStringLiteral("joystick-buttons-repeat-1280x800"));
    QVERIFY(_press(repeat));
    QTRY_VERIFY(joystick->getButtonRepeat(0));
    QVERIFY(box->property("checked").toBool());

    joystick->setButtonAction(0, QStringLiteral("No Action"));
    joystick->setCalibrated(false);
    QMetaObject::invokeMethod(_app.window, "showFlyView");
    connection.disconnect();
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

void tst_JoystickPages::deadbandDragShowsTheKeptDeadband()
{
    QVERIFY(_plugStick(QSize(1280, 800)));
    QTRY_VERIFY_WITH_TIMEOUT(JoystickManager::instance()->activeJoystick(), 5000);
    Joystick* const joystick = JoystickManager::instance()->activeJoystick();
    // Axis 0 as a stick from end to end about the middle: 32767 counts on its short side.
    AxisCalibration full;
    full.min = -32768;
    full.max = 32767;
    QVERIFY(joystick->storeAxisCalibration(0, full));

    VehicleConnection connection;
    Vehicle* const vehicle = _vehicleInSetup(connection, QStringLiteral("Joystick deadband link"));
    QVERIFY(vehicle);
    QVERIFY(_openJoystickPage());
    QVERIFY(_press(QStringLiteral("joystickTab_Advanced")));
    QVERIFY(_press(QStringLiteral("joystickDeadbands")));
    QTRY_VERIFY(joystick->deadbandEnabled());
    QVERIFY(_press(QStringLiteral("joystickTab_Calibration")));
    QTRY_VERIFY(FlyViewTest::findItem(_app.window, QStringLiteral("joystickRawMonitor0")));
    QQuickItem* const monitor = FlyViewTest::findItem(_app.window, QStringLiteral("joystickRawMonitor0"));
    QTRY_VERIFY(monitor->isVisible() && monitor->width() > 0);
    FlyViewTest::settle(_app.window);

    // A drag from right of the middle outwards by that many pixels, released.
    const auto drag = [&](int pixels) {
        const QPointF start(monitor->width() * 0.75, monitor->height() / 2);
        QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, monitor->mapToScene(start).toPoint());
        for (int step = 1; step <= 4; step++) {
            QTest::mouseMove(_app.window, monitor->mapToScene(start + QPointF(pixels * step / 4.0, 0)).toPoint());
        }
        QTest::mouseRelease(
            _app.window, Qt::LeftButton, Qt::NoModifier, monitor->mapToScene(start + QPointF(pixels, 0)).toPoint());
    };

    // A quarter of the half-width: the deadband is kept, and shown as kept.
    drag(int(monitor->width() / 8));
    QTRY_VERIFY(joystick->calibration(0).deadband > 0);
    const int kept = joystick->calibration(0).deadband;
    QVERIFY(kept < 32767);
    QTRY_COMPARE(monitor->property("deadbandValue").toInt(), kept);

    // Past the end: as wide as the travel, which the joystick refuses; the bar goes back to the
    // deadband the axis still has instead of showing one that is not in use.
    drag(int(monitor->width()));
    QTRY_COMPARE(monitor->property("deadbandValue").toInt(), kept);
    QCOMPARE(joystick->calibration(0).deadband, kept);
    _shoot(QStringLiteral("joystick-deadband-1280x800"));

    QVERIFY(_press(QStringLiteral("joystickTab_Advanced")));
    QVERIFY(_press(QStringLiteral("joystickDeadbands")));
    QTRY_VERIFY(!joystick->deadbandEnabled());
    QVERIFY(joystick->storeAxisCalibration(0, full));
    QMetaObject::invokeMethod(_app.window, "showFlyView");
    connection.disconnect();
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

// Spring loaded smoothing is for centre throttle only: full down switches it off, and the box says
// so once centre throttle shows it again.
void tst_JoystickPages::smoothingFollowsTheThrottleMode()
{
    QVERIFY(_plugStick(QSize(1280, 800)));
    QTRY_VERIFY_WITH_TIMEOUT(JoystickManager::instance()->activeJoystick(), 5000);
    Joystick* const joystick = JoystickManager::instance()->activeJoystick();

    VehicleConnection connection;
    Vehicle* const vehicle = _vehicleInSetup(connection, QStringLiteral("Joystick smoothing link"));
    QVERIFY(vehicle);
    QVERIFY(_openJoystickPage());
    QVERIFY(_press(QStringLiteral("joystickTab_Advanced")));

    QVERIFY(_press(QStringLiteral("joystickCenterZero")));
    QTRY_COMPARE(joystick->throttleMode(), int(Joystick::CenterZero));
    QVERIFY(_press(QStringLiteral("joystickAccumulator")));
    QTRY_VERIFY(joystick->accumulator());
    QObject* const box = _find(QStringLiteral("joystickAccumulator"));
    QVERIFY(box->property("checked").toBool());

    QVERIFY(_press(QStringLiteral("joystickFullDown")));
    QTRY_COMPARE(joystick->throttleMode(), int(Joystick::FullDown));
    QVERIFY(!joystick->accumulator());
    QTRY_VERIFY(!box->property("visible").toBool());

    QVERIFY(_press(QStringLiteral("joystickCenterZero")));
    QTRY_VERIFY(box->property("visible").toBool());
    QVERIFY(!joystick->accumulator());
    QVERIFY(!box->property("checked").toBool());
    _shoot(QStringLiteral("joystick-smoothing-1280x800"));

    QVERIFY(_press(QStringLiteral("joystickFullDown")));
    QTRY_COMPARE(joystick->throttleMode(), int(Joystick::FullDown));
    QMetaObject::invokeMethod(_app.window, "showFlyView");
    connection.disconnect();
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

// The General tab's "Active joystick:" names the active joystick while devices come and go around
// it, and a choice made there makes that joystick active.
void tst_JoystickPages::activeJoystickChoiceFollowsTheDevices()
{
    QVERIFY(_plugStick(QSize(1280, 800)));
    JoystickManager* const manager = JoystickManager::instance();
    QTRY_VERIFY_WITH_TIMEOUT(manager->joystickNames().contains(QStringLiteral("Page Stick")), 5000);
    QVERIFY(manager->setActiveJoystickName(QStringLiteral("Page Stick")));

    VehicleConnection connection;
    Vehicle* const vehicle = _vehicleInSetup(connection, QStringLiteral("Joystick choice link"));
    QVERIFY(vehicle);
    QVERIFY(_openJoystickPage());
    QVERIFY(_press(QStringLiteral("joystickTab_General")));
    // The tab is built anew when the active joystick changes: the drop-down is looked up each time.
    const auto shown = [this](const char* name) {
        QObject* const combo = _find(QStringLiteral("joystickCombo"));
        return combo ? combo->property(name) : QVariant();
    };
    QTRY_COMPARE(shown("currentText").toString(), QStringLiteral("Page Stick"));

    // A second device, named before the active one: the active one stays active and named.
    auto other = std::make_unique<VirtualDevice>("Another Stick", 4, 2, 0);
    QTRY_COMPARE_WITH_TIMEOUT(manager->joystickNames().count(), 2, 5000);
    QCOMPARE(manager->activeJoystickName(), QStringLiteral("Page Stick"));
    QTRY_COMPARE(shown("count").toInt(), 2);
    QTRY_COMPARE(shown("currentText").toString(), QStringLiteral("Page Stick"));

    // Chosen by hand, the other one becomes active.
    QVERIFY(_choose(QStringLiteral("joystickCombo"), QStringLiteral("Another Stick")));
    QTRY_COMPARE(manager->activeJoystickName(), QStringLiteral("Another Stick"));
    _shoot(QStringLiteral("joystick-choice-1280x800"));

    // The active one unplugged: the remaining one is active, and named.
    other->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(manager->joystickNames(), QStringList { QStringLiteral("Page Stick") }, 5000);
    QTRY_COMPARE(manager->activeJoystickName(), QStringLiteral("Page Stick"));
    QTRY_COMPARE(shown("count").toInt(), 1);
    QTRY_COMPARE(shown("currentText").toString(), QStringLiteral("Page Stick"));

    // Back again: the choice stays with the one that is active.
    other = std::make_unique<VirtualDevice>("Another Stick", 4, 2, 0);
    QTRY_COMPARE_WITH_TIMEOUT(manager->joystickNames().count(), 2, 5000);
    QTRY_COMPARE(shown("count").toInt(), 2);
    QTRY_COMPARE(shown("currentText").toString(), manager->activeJoystickName());

    other.reset();
    QTRY_COMPARE_WITH_TIMEOUT(manager->joystickNames().count(), 1, 5000);
    QMetaObject::invokeMethod(_app.window, "showFlyView");
    connection.disconnect();
    QVERIFY(FlyViewTest::waitForNoVehicles());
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
