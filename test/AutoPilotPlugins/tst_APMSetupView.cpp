// The ArduPilot setup pages and tool bar pages in the booted application's root window, against a
// scripted ArduCopter over UDP whose accelerometers are not calibrated: the setup view with the
// ArduPilot components, the sensors page with its six-sided calibration running, the frame, flight
// mode (opened twice), power and remote support pages, and the battery, flight-mode and main status
// drop-downs writing the vehicle's failsafe parameters. At 1920x1080 and 1280x800 each state is
// saved as a PNG into KVX_SCREENSHOT_DIR when that is set.

#include "APMSetupTestFixture.h"
#include "AppSettings.h"
#include "FlyViewTestSupport.h"
#include "TestVehicleAPMCalibration.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/param_set.h"

#include <QtCore/QDir>

using FlyViewTest::VehicleConnection;

namespace {

constexpr int typeQuadrotor = 2;

QHash<QString, float> viewParameters()
{
    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    for (const char* name : { "INS_ACCOFFS_X", "INS_ACCOFFS_Y", "INS_ACCOFFS_Z" }) {
        values.insert(QLatin1String(name), 0);
    }
    const float modes[] = { 0, 2, 5, 6, 3, 9 };
    for (int slot = 1; slot <= 6; slot++) {
        values.insert(QStringLiteral("MODE%1").arg(slot), modes[slot - 1]);
    }
    values.insert(QStringLiteral("MODE_CH"), 5);
    values.insert(QStringLiteral("SIMPLE"), 0);
    values.insert(QStringLiteral("SUPER_SIMPLE"), 0);
    values.insert(QStringLiteral("BATT_MONITOR"), 4);
    values.insert(QStringLiteral("BATT_CAPACITY"), 5200);
    values.insert(QStringLiteral("BATT_LOW_VOLT"), 0);
    values.insert(QStringLiteral("BATT_LOW_MAH"), 1000);
    values.insert(QStringLiteral("BATT_FS_LOW_ACT"), 2);
    values.insert(QStringLiteral("BATT_CRT_VOLT"), 10);
    values.insert(QStringLiteral("BATT_CRT_MAH"), 0);
    values.insert(QStringLiteral("BATT_FS_CRT_ACT"), 1);
    values.insert(QStringLiteral("FS_GCS_ENABLE"), 1);
    values.insert(QStringLiteral("FS_GCS_TIMEOUT"), 5);
    values.insert(QStringLiteral("FS_OPTIONS"), 1);
    values.insert(QStringLiteral("RTL_ALT"), 0);
    values.insert(QStringLiteral("PILOT_TKOFF_ALT"), 100);
    values.insert(QStringLiteral("COMPASS_DEC"), 0);
    return values;
}

// The last value the vehicle was asked to take for the parameter, NaN when none.
float lastWritten(const TestVehicle& vehicle, const QString& name)
{
    float value = qQNaN();
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(23)) {
        mavlink_param_set_t set {};
        mavlink_decode_param_set(&frame.message, &set);
        if (QString::fromLatin1(set.param_id, int(qstrnlen(set.param_id, 16))) == name) {
            value = set.param_value;
        }
    }
    return value;
}

} // namespace

class tst_APMSetupView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void copterSetup_data();
    void copterSetup();

private:
    void _shoot(const QString& name);
    void _closePopups();
    bool _open(const QString& component, const QString& pageItem);
    void _toolbarPages(const QString& tag);
    QQuickItem* _item(const QString& name) { return FlyViewTest::findItem(_app.window, name); }

    FlyViewTest::App _app;
    std::unique_ptr<VehicleConnection> _connection;
    std::unique_ptr<TestVehicleAPMCalibration> _calibration;
};

void tst_APMSetupView::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(_app.boot());
}

void tst_APMSetupView::cleanupTestCase()
{
    _calibration.reset();
    _connection.reset();
    _app.shutDown();
}

void tst_APMSetupView::cleanup()
{
    _closePopups();
    _calibration.reset();
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    QMetaObject::invokeMethod(_app.window, "showFlyView");
}

void tst_APMSetupView::_closePopups()
{
    for (QObject* popup : _app.window->findChildren<QObject*>()) {
        if (popup->inherits("QQuickPopup")) {
            QMetaObject::invokeMethod(popup, "close");
        }
    }
}

void tst_APMSetupView::_shoot(const QString& name)
{
    const QString dir = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    for (int frame = 0; frame < 2; frame++) {
        QSignalSpy swapped(_app.window, &QQuickWindow::frameSwapped);
        _app.window->update();
        swapped.wait(500);
    }
    const QImage image = _app.window->grabWindow();
    QVERIFY(!image.isNull());
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }
}

bool tst_APMSetupView::_open(const QString& component, const QString& pageItem)
{
    QQuickItem* const button = _item(QStringLiteral("setupButton_") + component);
    if (!button || !button->isVisible() || !QMetaObject::invokeMethod(button, "clicked")) {
        return false;
    }
    return QTest::qWaitFor([&] { return _item(pageItem) != nullptr; }, 5000);
}

void tst_APMSetupView::copterSetup_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

void tst_APMSetupView::copterSetup()
{
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);

    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setArduPilot(typeQuadrotor);
    _connection->vehicle.setMode(1, 0); // Stabilize
    _calibration = std::make_unique<TestVehicleAPMCalibration>(_connection->vehicle);
    APMSetupTest::setParameters(_connection->vehicle, viewParameters());
    Vehicle* const vehicle = _connection->connect(QStringLiteral("ArduPilot setup link"));
    QVERIFY(vehicle);
    vehicle->setFirmwareVersion(4, 5, 0, 255);
    QObject* const setupView = FlyViewTest::find(_app.window, QStringLiteral("setupView"));
    QVERIFY(setupView);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    // The accelerometers are not calibrated: the window switches to the setup view.
    QVERIFY(!vehicle->autopilotPlugin()->setupComplete());
    QTRY_VERIFY(setupView->property("visible").toBool());
    _closePopups();
    for (const char* name :
        { "Frame", "Radio", "Flight Modes", "Sensors", "Power", "Motors", "Safety", "Tuning", "Remote Support" }) {
        QQuickItem* const button = _item(QStringLiteral("setupButton_") + QLatin1String(name));
        QVERIFY2(button && button->isVisible(), name);
    }
    QVERIFY(!_item(QStringLiteral("setupButton_Sensors"))->property("setupComplete").toBool());
    _shoot(QStringLiteral("apm-summary-") + tag);

    // Sensors: the six-sided calibration, the vehicle asking for the level position.
    QVERIFY(_open(QStringLiteral("Sensors"), QStringLiteral("accelButton")));
    _shoot(QStringLiteral("apm-sensors-") + tag);
    QObject* controller = nullptr;
    for (QObject* object : _app.window->findChildren<QObject*>()) {
        if (object->inherits("APMSensorsComponentController")) {
            controller = object;
        }
    }
    QVERIFY(controller);
    QVERIFY(QMetaObject::invokeMethod(controller, "calibrateAccel", Q_ARG(bool, false)));
    QTRY_VERIFY(controller->property("orientationCalDownSideInProgress").toBool());
    QTRY_VERIFY(_item(QStringLiteral("nextButton"))->isEnabled());
    QVERIFY(QMetaObject::invokeMethod(controller, "nextClicked"));
    QTRY_VERIFY(controller->property("orientationCalLeftSideInProgress").toBool());
    _shoot(QStringLiteral("apm-sensors-accel-") + tag);
    QVERIFY(QMetaObject::invokeMethod(controller, "cancelCalibration"));

    QVERIFY(_open(QStringLiteral("Frame"), QStringLiteral("frameClass_1")));
    _shoot(QStringLiteral("apm-frame-") + tag);

    // Opened twice: the page makes its controller again.
    QVERIFY(_open(QStringLiteral("Flight Modes"), QStringLiteral("modeSlots")));
    QVERIFY(_open(QStringLiteral("Power"), QStringLiteral("apmPowerComponent")));
    _shoot(QStringLiteral("apm-power-") + tag);
    QVERIFY(_open(QStringLiteral("Flight Modes"), QStringLiteral("modeSlots")));
    _shoot(QStringLiteral("apm-flightmodes-") + tag);

    QVERIFY(_open(QStringLiteral("Remote Support"), QStringLiteral("supportConnect")));
    _shoot(QStringLiteral("apm-remotesupport-") + tag);

    _toolbarPages(tag);
}

void tst_APMSetupView::_toolbarPages(const QString& tag)
{
    TestVehicle& testVehicle = _connection->vehicle;
    Vehicle* const vehicle = MultiVehicleManager::instance()->activeVehicle();

    // Battery: both failsafe groups while a monitor is configured; a threshold at 0 is off.
    QQuickItem* const battery = _item(QStringLiteral("batteryIndicator"));
    QVERIFY(battery);
    QVERIFY(QMetaObject::invokeMethod(battery, "clicked"));
    QTRY_VERIFY(_item(QStringLiteral("batteryFailsafe_low")));
    QVERIFY(_item(QStringLiteral("batteryFailsafe_critical")));
    QQuickItem* const lowVoltage = FlyViewTest::findItem(_app.window, QStringLiteral("batteryFailsafe_low"));
    QString labels;
    for (QQuickItem* label : lowVoltage->findChildren<QQuickItem*>(QStringLiteral("sliderLabel"))) {
        labels += label->property("text").toString() + QLatin1Char('|');
    }
    // Voltage 0 (off), remaining capacity 1000 mAh (on).
    QVERIFY2(labels.section(QLatin1Char('|'), 0, 0).endsWith(QStringLiteral(" - disabled")), qPrintable(labels));
    QVERIFY2(!labels.section(QLatin1Char('|'), 1, 1).contains(QStringLiteral("disabled")), qPrintable(labels));
    _shoot(QStringLiteral("apm-battery-") + tag);
    vehicle->parameterManager()->getParameter(-1, QStringLiteral("BATT_MONITOR"))->setRawValue(0);
    QTRY_VERIFY(_item(QStringLiteral("batteryFailsafe_low")) == nullptr);
    vehicle->parameterManager()->getParameter(-1, QStringLiteral("BATT_MONITOR"))->setRawValue(4);
    _closePopups();

    // Flight modes: "Return At" "Specified altitude" writes RTL_ALT 1500.
    QQuickItem* const modes = _item(QStringLiteral("flightModeIndicator"));
    QVERIFY(modes);
    QVERIFY(QMetaObject::invokeMethod(modes, "clicked"));
    QTRY_VERIFY(_item(QStringLiteral("returnAt")));
    QVERIFY(!_item(QStringLiteral("rtlAltitude"))->isEnabled());
    QVERIFY(QMetaObject::invokeMethod(_item(QStringLiteral("returnAt")), "activated", Q_ARG(int, 1)));
    QTRY_COMPARE(lastWritten(testVehicle, QStringLiteral("RTL_ALT")), 1500.0f);
    QTRY_VERIFY(_item(QStringLiteral("rtlAltitude"))->isEnabled());
    _shoot(QStringLiteral("apm-flightmode-indicator-") + tag);
    _closePopups();

    // Main status: each failsafe option is one bit of FS_OPTIONS.
    QQuickItem* const status = _item(QStringLiteral("mainStatusIndicator"));
    QVERIFY(status);
    QVERIFY(QMetaObject::invokeMethod(status, "clicked"));
    QTRY_VERIFY(_item(QStringLiteral("failsafeOptionBits")));
    QQuickItem* const bits = _item(QStringLiteral("failsafeOptionBits"));
    QList<QQuickItem*> boxes;
    for (QQuickItem* child : bits->childItems()) {
        if (child->inherits("QQuickCheckBox")) {
            boxes << child;
        }
    }
    QCOMPARE(boxes.count(), 6);
    QVERIFY(boxes.at(0)->property("checked").toBool());
    QVERIFY(QMetaObject::invokeMethod(boxes.at(3), "toggle"));
    QVERIFY(QMetaObject::invokeMethod(boxes.at(3), "clicked"));
    QTRY_COMPARE(lastWritten(testVehicle, QStringLiteral("FS_OPTIONS")), 9.0f);
    QVERIFY(QMetaObject::invokeMethod(boxes.at(0), "toggle"));
    QVERIFY(QMetaObject::invokeMethod(boxes.at(0), "clicked"));
    QTRY_COMPARE(lastWritten(testVehicle, QStringLiteral("FS_OPTIONS")), 8.0f);
    QVERIFY(_item(QStringLiteral("gcsFailsafe"))->isVisible());
    _shoot(QStringLiteral("apm-mainstatus-") + tag);
    _closePopups();

    // Forwarding to the support server shows its indicator.
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->forwardMavlinkAPMSupportHostName()->setRawValue(QStringLiteral("127.0.0.1:14999"));
    if (!LinkManager::instance()->mavlinkSupportForwardingEnabled()) {
        QVERIFY(!_item(QStringLiteral("apmSupportForwardingIndicator"))->isVisible());
        QVERIFY(QMetaObject::invokeMethod(_item(QStringLiteral("supportConnect")), "clicked"));
    }
    QTRY_VERIFY(_item(QStringLiteral("apmSupportForwardingIndicator"))->isVisible());
    QVERIFY(_item(QStringLiteral("supportForwarding"))->isVisible());
    QVERIFY(!_item(QStringLiteral("supportConnect"))->isEnabled());
    _shoot(QStringLiteral("apm-forwarding-") + tag);
}

QTEST_APPLESS_MAIN(tst_APMSetupView)
#include "tst_APMSetupView.moc"
