// The tool bar's gimbal indicator in the main window after a normal boot, against the scripted
// test vehicle's gimbal manager over UDP: shown once the vehicle's gimbal is found, its angles on
// the bar, its commands, the question when another station holds the gimbal, the gimbal settings
// panel writing the gimbal settings, and the on-screen control over the video. Each state is saved
// as a PNG into KVX_SCREENSHOT_DIR when set, at 1920x1080 and 1280x800.

#include "FlyViewTestSupport.h"
#include "GimbalControllerSettings.h"
#include "GimbalTestSupport.h"
#include "TestVehicleGimbal.h"
#include "VehicleTerrainAltitude.h"

#include <QtCore/QDir>

using FlyViewTest::VehicleConnection;

// Boots the application once, connects a scripted vehicle in each test and plays its gimbal
// through _responder, which answers the window's commands and records them. A test sets the gimbal
// settings, opens the drop-down or clicks the video, then checks the item properties or the last
// recorded command. The order matters: the vehicle comes before the responder, the drop-down
// before its buttons, and recorded commands are cleared before the action under test. Window and
// settings are shared by the tests, so init restores the settings they rely on and cleanup removes
// the vehicle.
class tst_GimbalIndicatorView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void shownOnceTheGimbalIsFound();
    void screens_data();
    void screens();
    void buttonsCommandTheGimbal();
    void othersInControlAskFirst();
    void settingsPanelWritesTheSettings();
    void clickOnTheVideoPointsTheGimbal();

private:
    static GimbalControllerSettings* settings() { return SettingsManager::instance()->gimbalControllerSettings(); }
    // A vehicle with its gimbal found, heading 30; the gimbal or null.
    Gimbal* _connectWithGimbal(bool othersInControl = false);
    bool _openPopup();
    void _click(const QString& objectName);
    // Two frames, so that what the last change started is laid out and drawn.
    void _settle() { FlyViewTest::settle(_app.window); }

    FlyViewTest::App _app;
    std::unique_ptr<VehicleConnection> _connection;
    std::unique_ptr<TestVehicleGimbal> _responder;
    Vehicle* _vehicle = nullptr;
};

void tst_GimbalIndicatorView::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    GimbalTest::shortenParameterTiming();
    QVERIFY(_app.boot());
}

void tst_GimbalIndicatorView::cleanupTestCase()
{
    _app.shutDown();
}

void tst_GimbalIndicatorView::init()
{
    failOnUnexpectedWarnings();
    // The settings outlive a test, so the four that tests change and leave changed go back to
    // their defaults here. The map azimuth setting is not among them, since the panel test puts it
    // back itself.
    for (Fact* fact : { settings()->EnableOnScreenControl(), settings()->ControlType(),
             settings()->toolbarIndicatorShowAzimuth(), settings()->toolbarIndicatorShowAcquireReleaseControl() }) {
        fact->setRawValue(fact->rawDefaultValue());
    }
}

void tst_GimbalIndicatorView::cleanup()
{
    FlyViewTest::closePopups(_app.window);
    // The responder was built on the connection's vehicle, so it goes before the connection does.
    _responder.reset();
    _connection.reset();
    _vehicle = nullptr;
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

// Connects the vehicle, readies its parameters, sets up the gimbal's state and then lets the
// application discover it. A failure on the way gives null, also when the Fly view's video area
// does not show within 3 seconds, so callers need to check just the result.
Gimbal* tst_GimbalIndicatorView::_connectWithGimbal(bool othersInControl)
{
    _connection = std::make_unique<VehicleConnection>();
    // A generic autopilot: no firmware's setup checks on the parameters, whose messages would cover
    // the window.
    _connection->vehicle.setAutopilot(0);
    _vehicle = _connection->connect(QStringLiteral("Gimbal vehicle"));
    if (!_vehicle || !GimbalTest::makeParametersReady(_connection->vehicle, _vehicle)
        || !GimbalTest::setHeading(_connection->vehicle, _vehicle, 30)) {
        return nullptr;
    }
    _responder = std::make_unique<TestVehicleGimbal>(_connection->vehicle, 1, 154);
    // Decides who holds the gimbal before it is discovered. System 42 is another station, which
    // makes the window ask before it sends; otherwise control lies with this station's own ids and
    // commands go out directly.
    if (othersInControl) {
        _responder->setPrimaryControl(42, 1);
    } else {
        _responder->setPrimaryControl(uint8_t(_vehicle->services().systemId()), 190);
    }
    // Pitched down 20, looking 15 right of the vehicle's nose.
    const double halfYaw = 15 * M_PI / 360.0;
    const double halfPitch = -20 * M_PI / 360.0;
    // The order is w, x, y, z, for a yaw followed by a pitch without roll. With these angles it
    // comes to about 0.976, 0.023, -0.172, 0.129.
    _responder->setAttitude(
        { float(std::cos(halfYaw) * std::cos(halfPitch)), float(-std::sin(halfYaw) * std::sin(halfPitch)),
            float(std::cos(halfYaw) * std::sin(halfPitch)), float(std::sin(halfYaw) * std::cos(halfPitch)) },
        0);
    Gimbal* const gimbal = GimbalTest::discover(_connection->vehicle, _vehicle, *_responder);
    // The ready parameters may have sent the window to the vehicle's setup: the Fly view again.
    QMetaObject::invokeMethod(_app.window, "showFlyView");
    QQuickItem* const video = FlyViewTest::findItem(_app.window, QStringLiteral("videoArea"));
    return video && QTest::qWaitFor([video] { return video->isVisible(); }, 3000) ? gimbal : nullptr;
}

// Waits up to 3 seconds for the indicator and again for the opened drop-down, and gives false when
// either fails to show. Buttons inside the drop-down need this first, because _click refuses a
// hidden one.
bool tst_GimbalIndicatorView::_openPopup()
{
    auto* const indicator = FlyViewTest::findItem(_app.window, QStringLiteral("gimbalIndicator"));
    if (!indicator || !QTest::qWaitFor([indicator] { return indicator->isVisible(); }, 3000)) {
        return false;
    }
    _settle(); // laid out in the tool bar, so that the drop-down opens below it
    QMetaObject::invokeMethod(indicator, "clicked");
    QObject* const popup = FlyViewTest::find(_app.window, QStringLiteral("gimbalPopup"));
    return popup && QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }, 3000);
}

// Emits the button's clicked signal instead of sending a mouse event, so position and overlapping
// items play no part. A missing or hidden button fails the test, but the caller still runs on
// after the return.
void tst_GimbalIndicatorView::_click(const QString& objectName)
{
    QObject* const button = FlyViewTest::find(_app.window, objectName);
    QVERIFY2(button, qPrintable(objectName));
    QVERIFY2(button->property("visible").toBool(), qPrintable(objectName));
    QMetaObject::invokeMethod(button, "clicked");
}

void tst_GimbalIndicatorView::shownOnceTheGimbalIsFound()
{
    _connection = std::make_unique<VehicleConnection>();
    _vehicle = _connection->connect(QStringLiteral("Gimbal vehicle"));
    QVERIFY(_vehicle);
    QObject* const indicator = FlyViewTest::find(_app.window, QStringLiteral("gimbalIndicator"));
    QVERIFY(indicator);
    // No responder is attached to this first vehicle, so there is no gimbal to find and the
    // indicator has to stay hidden.
    QVERIFY(!indicator->property("showIndicator").toBool());
    _connection.reset();
    // The first vehicle has to be gone before the next one connects, or the indicator could still
    // belong to it.
    QVERIFY(FlyViewTest::waitForNoVehicles());

    QVERIFY(_connectWithGimbal());
    QObject* const shown = FlyViewTest::find(_app.window, QStringLiteral("gimbalIndicator"));
    QVERIFY(shown);
    QTRY_VERIFY(shown->property("showIndicator").toBool());
    // Pitch and azimuth by default, the yaw relative to the vehicle when set.
    QTRY_COMPARE(shown->property("text").toString(), QStringLiteral("P -20\u00b0  Az 45\u00b0"));
    // The azimuth is heading plus yaw, 30 + 15 = 45. With the setting off the same attitude reads
    // as the yaw alone, 15.
    settings()->toolbarIndicatorShowAzimuth()->setRawValue(false);
    QTRY_COMPARE(shown->property("text").toString(), QStringLiteral("P -20\u00b0  Y 15\u00b0"));
}

void tst_GimbalIndicatorView::screens_data()
{
    QTest::addColumn<bool>("clickAndDrag");
    QTest::addColumn<QSize>("size");
    // Two control types at two sizes give four rows. The row name is also the screenshot's name,
    // for example gimbal-click-to-point-1920x1080.
    for (const char* state : { "gimbal-click-to-point", "gimbal-click-and-drag" }) {
        for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
            const QString name
                = QStringLiteral("%1-%2x%3").arg(QLatin1String(state)).arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(name)) << (QLatin1String(state) == QLatin1String("gimbal-click-and-drag")) << size;
        }
    }
}

void tst_GimbalIndicatorView::screens()
{
    QFETCH(bool, clickAndDrag);
    QFETCH(QSize, size);
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);
    settings()->EnableOnScreenControl()->setRawValue(true);
    settings()->ControlType()->setRawValue(clickAndDrag ? 1 : 0);
    settings()->toolbarIndicatorShowAcquireReleaseControl()->setRawValue(true);
    QVERIFY(_connectWithGimbal());
    QVERIFY(_openPopup());
    _click(QStringLiteral("gimbalSettingsToggle"));
    QObject* const panel = FlyViewTest::find(_app.window, QStringLiteral("gimbalSettings"));
    QVERIFY(panel);
    QTRY_VERIFY(panel->property("visible").toBool());
    QObject* const speed = FlyViewTest::find(_app.window, QStringLiteral("gimbalMaxSpeed"));
    QObject* const hfov = FlyViewTest::find(_app.window, QStringLiteral("gimbalHorizontalFov"));
    QVERIFY(speed && hfov);
    // The panel shows the maximum speed for click and drag and the field of view for click to
    // point, so exactly one of the two is visible in each row.
    QTRY_COMPARE(speed->property("visible").toBool(), clickAndDrag);
    QTRY_COMPARE(hfov->property("visible").toBool(), !clickAndDrag);

    // The drop-down opens below its indicator and stays inside the window.
    QObject* const popup = FlyViewTest::find(_app.window, QStringLiteral("gimbalPopup"));
    auto* const indicator = FlyViewTest::findItem(_app.window, QStringLiteral("gimbalIndicator"));
    // Retried because opening the settings panel changes the drop-down's size. The half pixel
    // allows for fractional positions here and at the window's edges below.
    QTRY_VERIFY(popup->property("y").toDouble() >= indicator->mapToScene(QPointF(0, indicator->height())).y() - 0.5);
    const double right = popup->property("x").toDouble() + popup->property("width").toDouble();
    const double bottom = popup->property("y").toDouble() + popup->property("height").toDouble();
    QVERIFY2(right <= size.width() + 0.5, qPrintable(QString::number(right)));
    QVERIFY2(bottom <= size.height() + 0.5, qPrintable(QString::number(bottom)));
    QVERIFY(FlyViewTest::shoot(_app.window, QString::fromLatin1(QTest::currentDataTag())));
}

void tst_GimbalIndicatorView::buttonsCommandTheGimbal()
{
    // The release button is hidden by default, and _click would fail on it.
    settings()->toolbarIndicatorShowAcquireReleaseControl()->setRawValue(true);
    QVERIFY(_connectWithGimbal());
    QVERIFY(_openPopup());
    _responder->clearCommands();

    struct Case {
        const char* button;
        int command;
        float param5; // the flags, or the acquire's sixth parameter
    };
    // Command 1000 sets pitch and yaw, 1001 configures control. The flags are MAVLink's gimbal
    // manager bits: 44 is 32 + 8 + 4, yaw in the vehicle frame with pitch and roll locked; 28 is
    // 16 + 8 + 4, which locks yaw as well; 1 retracts.
    const Case cases[] = {
        { "gimbalCenter", 1000, 44 },
        { "gimbalYawLock", 1000, 28 },
        { "gimbalRetract", 1000, 1 },
        { "gimbalRelease", 1001, std::nanf("") },
    };
    for (const Case& entry : cases) {
        // Each answered before the next: the queue refuses a command while the same one waits.
        QSignalSpy answered(_vehicle, &Vehicle::mavCommandResult);
        _click(QLatin1String(entry.button));
        QVERIFY2(answered.wait(3000), entry.button);
        const TestVehicleGimbal::Command sent = _responder->commands().last();
        QCOMPARE(int(sent.command), entry.command);
        // NaN does not equal itself, so the release case needs isnan. The array counts from 0,
        // which puts param5 at index 4.
        QVERIFY2(std::isnan(entry.param5) ? std::isnan(sent.params[4]) : sent.params[4] == entry.param5, entry.button);
    }
}

void tst_GimbalIndicatorView::othersInControlAskFirst()
{
    QVERIFY(_connectWithGimbal(true));
    QVERIFY(_openPopup());
    _responder->clearCommands();
    _click(QStringLiteral("gimbalCenter"));
    QObject* const dialog = FlyViewTest::find(_app.window, QStringLiteral("gimbalAcquireDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Request Gimbal Control?"));
    QCOMPARE(dialog->property("text").toString(),
        QStringLiteral("Command not sent. Another user has control of the gimbal."));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("gimbal-request-control")));
    // Checked while the dialog is open and unanswered: the centre command must not have reached
    // the gimbal.
    QCOMPARE(_responder->commands().count(), 0);

    // Yes: the acquire goes out.
    QSignalSpy received(_responder.get(), &TestVehicleGimbal::commandReceived);
    // Answers through the dialog's own function, as its accepting button would. QML functions take
    // their arguments as QVariant.
    QMetaObject::invokeMethod(dialog, "_finish", Q_ARG(QVariant, true));
    QVERIFY(received.wait(3000));
    QCOMPARE(int(_responder->commands().first().command), 1001);
    // The acquire names the station's component as the new holder, the same 190 that
    // _connectWithGimbal uses when this station is in control.
    QCOMPARE(_responder->commands().first().params[1], 190.0f);
}

void tst_GimbalIndicatorView::settingsPanelWritesTheSettings()
{
    QVERIFY(_connectWithGimbal());
    QVERIFY(_openPopup());
    _click(QStringLiteral("gimbalSettingsToggle"));
    QObject* const onScreen = FlyViewTest::find(_app.window, QStringLiteral("gimbalOnScreenControlSettings"));
    QVERIFY(onScreen);
    QTRY_VERIFY(!onScreen->property("visible").toBool());
    QObject* const enable = FlyViewTest::find(_app.window, QStringLiteral("gimbalEnableOnScreenControl"));
    QVERIFY(enable);
    QCOMPARE(enable->property("text").toString(), QStringLiteral("Enable on Screen Camera Control"));
    // Setting checked from code does not emit clicked, so both steps are needed to act like a
    // user's click, and the signal comes second because the handler should see the new state.
    enable->setProperty("checked", true);
    QMetaObject::invokeMethod(enable, "clicked");
    QCOMPARE(settings()->EnableOnScreenControl()->rawValue().toBool(), true);
    QTRY_VERIFY(onScreen->property("visible").toBool());

    struct Box {
        const char* name;
        Fact* fact;
    };
    const Box boxes[] = {
        { "gimbalShowAzimuthOnMap", settings()->showAzimuthIndicatorOnMap() },
        { "gimbalToolbarShowAzimuth", settings()->toolbarIndicatorShowAzimuth() },
        { "gimbalShowAcquireRelease", settings()->toolbarIndicatorShowAcquireReleaseControl() },
    };
    for (const Box& box : boxes) {
        QObject* const check = FlyViewTest::find(_app.window, QLatin1String(box.name));
        QVERIFY2(check, box.name);
        const bool before = box.fact->rawValue().toBool();
        QCOMPARE(check->property("checked").toBool(), before);
        check->setProperty("checked", !before);
        QMetaObject::invokeMethod(check, "clicked");
        QCOMPARE(box.fact->rawValue().toBool(), !before);
        // Puts the setting back, so that the next box starts from its old value and the acquire
        // button checked below is still hidden.
        box.fact->setRawValue(before);
    }
    // The acquire and release buttons follow their setting.
    QObject* const acquire = FlyViewTest::find(_app.window, QStringLiteral("gimbalAcquire"));
    QVERIFY(acquire);
    QCOMPARE(acquire->property("visible").toBool(), false);
    settings()->toolbarIndicatorShowAcquireReleaseControl()->setRawValue(true);
    QTRY_VERIFY(acquire->property("visible").toBool());
    // No joystick here: no joystick speed.
    QObject* const joystickSpeed = FlyViewTest::find(_app.window, QStringLiteral("gimbalJoystickSpeed"));
    QVERIFY(joystickSpeed);
    QCOMPARE(joystickSpeed->property("visible").toBool(), false);
}

void tst_GimbalIndicatorView::clickOnTheVideoPointsTheGimbal()
{
    // The window may still have the size of the last screens row, 1280x800.
    _app.window->resize(QSize(1920, 1080));
    QTRY_COMPARE(_app.window->size(), QSize(1920, 1080));
    QVERIFY(_connectWithGimbal());
    auto* const area = FlyViewTest::findItem(_app.window, QStringLiteral("gimbalOnScreenControl"));
    QVERIFY(area);
    QCOMPARE(area->property("enabled").toBool(), false);
    settings()->EnableOnScreenControl()->setRawValue(true);
    QTRY_VERIFY(area->property("enabled").toBool());
    _settle();
    _responder->clearCommands();

    // A quarter of the width right of the centre and a quarter of the height above it.
    QSignalSpy received(_responder.get(), &TestVehicleGimbal::commandReceived);
    // 0.625 of the width lies 0.125 past the centre, a quarter of the way from there to the right
    // edge; 0.375 of the height is the same distance upwards in proportion.
    const QPointF spot = area->mapToScene(QPointF(area->width() * 0.625, area->height() * 0.375));
    // As the platform delivers a click.
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, spot, _app.window->mapToGlobal(spot), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(_app.window, &event);
    }
    QVERIFY(received.wait(3000));
    const TestVehicleGimbal::Command sent = _responder->commands().last();
    QCOMPARE(int(sent.command), 1000);
    // Half of each 70-degree field of view times a quarter, from pitch -20 and yaw 15.
    QVERIFY2(std::fabs(sent.params[0] - (-20 + 8.75f)) < 0.5f, qPrintable(QString::number(sent.params[0])));
    // A quarter of 35 degrees is 8.75, so the expected pitch is -11.25 and the yaw 23.75. Half a
    // degree is left for rounding the click to pixels.
    QVERIFY2(std::fabs(sent.params[1] - (15 + 8.75f)) < 0.5f, qPrintable(QString::number(sent.params[1])));
    // The same flags as the centre button sends: the yaw counts from the vehicle's nose, so its
    // heading of 30 is not added.
    QCOMPARE(sent.params[4], 44.0f);
}

QTEST_APPLESS_MAIN(tst_GimbalIndicatorView)
#include "tst_GimbalIndicatorView.moc"
