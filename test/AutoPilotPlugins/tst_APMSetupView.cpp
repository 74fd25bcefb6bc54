// The ArduPilot setup pages and tool bar pages in the booted application's root window, against
// scripted ArduPilot vehicles over UDP. A copter whose accelerometers are not calibrated: the setup
// view with the ArduPilot components, the sensors page with its six-sided calibration running, the
// frame, flight mode (opened twice), power, motors (a single-motor test), follow and remote support
// pages, and the battery, flight-mode and main status drop-downs writing the vehicle's failsafe
// parameters. A submarine: its components, the frame configuration, the motor-direction detection,
// lights, safety and tuning pages and its battery drop-down. At 1920x1080 and 1280x800 each state is
// saved as a PNG into KVX_SCREENSHOT_DIR when that is set.

#include "APMSetupTestFixture.h"
#include "AppSettings.h"
#include "ConfigOnlyComponent.h"
#include "FlyViewTestSupport.h"
#include "KVXPositionManager.h"
#include "TestVehicleAPMCalibration.h"
#include "VehicleCommandQueue.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/param_set.h"
#include "msgs/statustext.h"

#include <QtCore/QDir>
#include <QtGui/QFont>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

using FlyViewTest::VehicleConnection;

namespace {

constexpr int typeQuadrotor = 2;
constexpr int typeSubmarine = 12;
constexpr uint16_t cmdDoMotorTest = 209;
constexpr uint32_t subManualMode = 19;
constexpr uint32_t subMotorDetectMode = 20;

QHash<QString, float> viewParameters()
{
    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    for (const char* name : { "INS_ACCOFFS_X", "INS_ACCOFFS_Y", "INS_ACCOFFS_Z" }) {
        values.insert(QLatin1String(name), 0);
    }
    // ArduCopter's names: FLTMODE1..6 on FLTMODE_CH; channels 7 and 8 switch options.
    const float modes[] = { 0, 2, 5, 6, 3, 9 };
    for (int slot = 1; slot <= 6; slot++) {
        values.insert(QStringLiteral("FLTMODE%1").arg(slot), modes[slot - 1]);
    }
    values.insert(QStringLiteral("FLTMODE_CH"), 5);
    // Sensor device ids: an ICM42688 on SPI bus 1 (type 52, bus type 2), an MS5611 on SPI bus 4
    // (type 11); the second accelerometer and barometer name no device. Compass 1 (97539) is the
    // UAVCAN one of the calibrated set.
    values.insert(QStringLiteral("INS_ACC_ID"), (52 << 16) | (1 << 3) | 2);
    values.insert(QStringLiteral("INS_ACC2_ID"), 0);
    values.insert(QStringLiteral("BARO1_DEVID"), (11 << 16) | (4 << 3) | 2);
    values.insert(QStringLiteral("BARO2_DEVID"), 0);
    values.insert(QStringLiteral("RC7_OPTION"), 4);
    values.insert(QStringLiteral("RC8_OPTION"), 9);
    values.insert(QStringLiteral("MOT_SPIN_ARM"), 0.1f);
    values.insert(QStringLiteral("MOT_SPIN_MIN"), 0.15f);
    values.insert(QStringLiteral("MOT_PWM_TYPE"), 0);
    // Absent from the shipped metadata: labelled by the page's own descriptions.
    values.insert(QStringLiteral("MOT_SPIN_MAX"), 0.95f);
    values.insert(QStringLiteral("MOT_PWM_MIN"), 1000);
    values.insert(QStringLiteral("MOT_PWM_MAX"), 2000);
    values.insert(QStringLiteral("SIMPLE"), 0);
    values.insert(QStringLiteral("SUPER_SIMPLE"), 0);
    values.insert(QStringLiteral("BATT_MONITOR"), 4);
    values.insert(QStringLiteral("BATT_CAPACITY"), 5200);
    values.insert(QStringLiteral("BATT_VOLT_MULT"), 10.1f);
    values.insert(QStringLiteral("BATT_AMP_PERVLT"), 17);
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
    values.insert(QStringLiteral("FOLL_OFS_X"), 0);
    values.insert(QStringLiteral("FOLL_OFS_Y"), 0);
    values.insert(QStringLiteral("FOLL_OFS_Z"), 0);
    // The safety page's failsafes and fence, and a servo gimbal for the camera page.
    values.insert(QStringLiteral("FS_THR_ENABLE"), 1);
    values.insert(QStringLiteral("FS_THR_VALUE"), 975);
    values.insert(QStringLiteral("FS_EKF_ACTION"), 1);
    values.insert(QStringLiteral("RTL_ALT_FINAL"), 0);
    values.insert(QStringLiteral("RTL_LOIT_TIME"), 5000);
    values.insert(QStringLiteral("RTL_CLIMB_MIN"), 0);
    values.insert(QStringLiteral("FENCE_ENABLE"), 1);
    values.insert(QStringLiteral("FENCE_ALT_MAX"), 100);
    values.insert(QStringLiteral("ARMING_CHECK"), 1);
    values.insert(QStringLiteral("MNT1_TYPE"), 1);
    values.insert(QStringLiteral("MNT1_DEFLT_MODE"), 3);
    values.insert(QStringLiteral("MNT1_PITCH_MIN"), -90);
    values.insert(QStringLiteral("MNT1_PITCH_MAX"), 0);
    // The radio page reads each channel's direction.
    for (int channel = 1; channel <= 8; channel++) {
        values.insert(QStringLiteral("RC%1_REVERSED").arg(channel), 0);
    }
    return values;
}

// The copter's tuning gains, which travel as floats.
const std::pair<const char*, float> copterGains[] = { { "MOT_THST_HOVER", 0.35f }, { "ATC_ANG_RLL_P", 4.5f },
    { "ATC_ANG_PIT_P", 4.5f }, { "ATC_ANG_YAW_P", 4.5f }, { "ATC_RAT_RLL_P", 0.135f }, { "ATC_RAT_RLL_I", 0.135f },
    { "ATC_RAT_RLL_D", 0.0036f }, { "ATC_RAT_PIT_P", 0.135f }, { "ATC_RAT_PIT_I", 0.135f },
    { "ATC_RAT_PIT_D", 0.0036f }, { "ATC_RAT_YAW_P", 0.18f }, { "ATC_RAT_YAW_I", 0.018f }, { "PSC_ACCZ_P", 0.5f },
    { "PSC_ACCZ_I", 1.0f }, { "ATC_INPUT_TC", 0.15f } };

// A calibrated submarine: ArduSub has no FRAME_CLASS, its motors are set by FRAME_CONFIG.
QHash<QString, float> subParameters()
{
    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    values.remove(QStringLiteral("FRAME_CLASS"));
    values.remove(QStringLiteral("FRAME_TYPE"));
    values.insert(QStringLiteral("FRAME_CONFIG"), 1);
    values.insert(QStringLiteral("LIGHTS_STEPS"), 8);
    values.insert(QStringLiteral("SERVO9_FUNCTION"), 181);
    values.insert(QStringLiteral("SERVO10_FUNCTION"), 182);
    values.insert(QStringLiteral("FS_LEAK_ENABLE"), 1);
    values.insert(QStringLiteral("FS_PRESS_ENABLE"), 0);
    values.insert(QStringLiteral("FS_GCS_ENABLE"), 1);
    values.insert(QStringLiteral("FS_PILOT_INPUT"), 1);
    values.insert(QStringLiteral("JS_GAIN_DEFAULT"), 0.5f);
    values.insert(QStringLiteral("JS_GAIN_MIN"), 0.25f);
    values.insert(QStringLiteral("JS_GAIN_MAX"), 1);
    values.insert(QStringLiteral("BATT_MONITOR"), 4);
    values.insert(QStringLiteral("BATT_CAPACITY"), 18000);
    values.insert(QStringLiteral("BATT_LOW_VOLT"), 14);
    values.insert(QStringLiteral("BATT_LOW_MAH"), 0);
    values.insert(QStringLiteral("BATT_FS_LOW_ACT"), 0);
    values.insert(QStringLiteral("BATT_CRT_VOLT"), 0);
    values.insert(QStringLiteral("BATT_CRT_MAH"), 0);
    values.insert(QStringLiteral("BATT_FS_CRT_ACT"), 0);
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
    void subSetup_data() { copterSetup_data(); }
    void subSetup();
    void pagesWithoutTheirParameters_data() { copterSetup_data(); }
    void pagesWithoutTheirParameters();
    void sensorCalibrationDialogs();
    void orientationWithoutChoices();
    void frameClassTakesAFrameTypeItHas();

private:
    void _shoot(const QString& name) { QVERIFY(FlyViewTest::shoot(_app.window, name)); }
    void _closePopups() { FlyViewTest::closePopups(_app.window); }
    bool _open(const QString& component, const QString& pageItem);
    void _motorTest(const QString& tag);
    void _followPage(const QString& tag);
    void _toolbarPages(const QString& tag);
    QQuickItem* _item(const QString& name) { return FlyViewTest::findItem(_app.window, name); }
    // The shown one of the items of that name (a hidden component keeps its button).
    QQuickItem* _visibleItem(const QString& name)
    {
        return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&name](QObject* object) {
            auto* const item = qobject_cast<QQuickItem*>(object);
            return item && item->objectName() == name && item->isVisible();
        }));
    }
    // Clicks the shown item of that name where the last frame drew it.
    void _click(const QString& name)
    {
        QQuickItem* item = nullptr;
        QTRY_VERIFY2((item = _visibleItem(name)) && item->isEnabled(), qPrintable(name));
        FlyViewTest::settle(_app.window, 1, 100);
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void _type(const QString& field, const char* text)
    {
        _click(field);
        QTRY_VERIFY(_visibleItem(field)->hasActiveFocus());
        for (const char* c = text; *c; c++) {
            QTest::keyClick(_app.window, *c);
        }
    }
    // Opens the drop-down of that name and clicks its entry with that text.
    void _choose(const QString& combo, const QString& text)
    {
        _click(combo);
        QQuickItem* choice = nullptr;
        QTRY_VERIFY2(choice = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window,
                         [&text](QObject* object) {
                             // The delegate's text lives in its content item.
                             auto* const item = qobject_cast<QQuickItem*>(object);
                             return item && item->inherits("QQuickItemDelegate") && item->isVisible()
                                 && item->property("contentItem").value<QObject*>()
                                 && item->property("contentItem").value<QObject*>()->property("text").toString()
                                 == text;
                         })),
            qPrintable(text));
        FlyViewTest::settle(_app.window, 1, 100);
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
            choice->mapToScene(QPointF(choice->width() / 2, choice->height() / 2)).toPoint());
    }
    // The shown popup of that name is open.
    bool _opened(const QString& name)
    {
        QObject* const popup = FlyViewTest::find(_app.window, name);
        return popup && popup->property("opened").toBool();
    }
    // The text of the shown item of that name, empty without one.
    QString _text(const QString& name)
    {
        QQuickItem* const item = _visibleItem(name);
        return item ? item->property("text").toString() : QString();
    }
    // The shown fields of a parameter page labelled by their bare parameter name.
    QStringList _bareNames()
    {
        QStringList bare;
        FlyViewTest::findIf(_app.window, [&bare](QObject* object) {
            auto* const item = qobject_cast<QQuickItem*>(object);
            const QString name = object->objectName();
            if (item && item->isVisible() && name.startsWith(QLatin1String("description_"))
                && item->property("text").toString() == name.mid(12)) {
                bare << name.mid(12);
            }
            return false;
        });
        return bare;
    }
    QList<TestVehicleCommands::Command> _commands(uint16_t command) const
    {
        QList<TestVehicleCommands::Command> found;
        for (const TestVehicleCommands::Command& c : _connection->vehicle.commands().received()) {
            if (c.command == command) {
                found << c;
            }
        }
        return found;
    }

    FlyViewTest::App _app;
    std::unique_ptr<VehicleConnection> _connection;
    std::unique_ptr<TestVehicleTelemetry> _telemetry;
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
    _telemetry.reset();
    _connection.reset();
    _app.shutDown();
}

void tst_APMSetupView::cleanup()
{
    _closePopups();
    _calibration.reset();
    _telemetry.reset();
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    QMetaObject::invokeMethod(_app.window, "showFlyView");
}

bool tst_APMSetupView::_open(const QString& component, const QString& pageItem)
{
    QQuickItem* const button = _visibleItem(QStringLiteral("setupButton_") + component);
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

    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    _connection->vehicle.setArduPilot(typeQuadrotor);
    _connection->vehicle.setMode(1, 0); // Stabilize
    _calibration = std::make_unique<TestVehicleAPMCalibration>(_connection->vehicle);
    APMSetupTest::setParameters(_connection->vehicle, viewParameters());
    for (const auto& [name, value] : copterGains) {
        _connection->vehicle.parameters().set(QLatin1String(name), value, APMSetupTest::typeReal32);
    }
    Vehicle* const vehicle = _connection->connect(QStringLiteral("ArduPilot setup link"));
    QVERIFY(vehicle);
    _telemetry = std::make_unique<TestVehicleTelemetry>(_connection->vehicle);
    vehicle->setFirmwareVersion(4, 5, 0, 255);
    QObject* const setupView = FlyViewTest::find(_app.window, QStringLiteral("setupView"));
    QVERIFY(setupView);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    // The accelerometers are not calibrated: the window switches to the setup view.
    QVERIFY(!vehicle->autopilotPlugin()->setupComplete());
    QTRY_VERIFY(setupView->property("visible").toBool());
    _closePopups();
    for (const char* name : { "Frame", "Radio", "Flight Modes", "Sensors", "Power", "Motors", "Safety", "Tuning",
             "Camera", "Remote Support" }) {
        QQuickItem* const button = _item(QStringLiteral("setupButton_") + QLatin1String(name));
        QVERIFY2(button && button->isVisible(), name);
    }
    QVERIFY(!_item(QStringLiteral("setupButton_Sensors"))->property("setupComplete").toBool());
    QVERIFY(FlyViewTest::toolBarShowsTelemetry(_app.window, _telemetry->state()));
    // Numbers in the tiles carry their units.
    QTRY_COMPARE(
        _item(QStringLiteral("summaryValue_BATT_CAPACITY"))->property("text").toString(), QStringLiteral("5200 mAh"));
    QCOMPARE(_item(QStringLiteral("summaryValue_ARMING_CHECK"))->property("text").toString(), QStringLiteral("All"));
    _shoot(QStringLiteral("apm-summary-") + tag);

    // Sensors: the six-sided calibration, the vehicle asking for the level position.
    QVERIFY(_open(QStringLiteral("Sensors"), QStringLiteral("accelButton")));
    // The sensors the vehicle has, by decoded device id.
    QTRY_VERIFY(_item(QStringLiteral("compassId1")));
    QCOMPARE(_item(QStringLiteral("compassId1"))->property("text").toString(), QStringLiteral("UAVCAN (UAVCAN0)"));
    QCOMPARE(_item(QStringLiteral("accelId1"))->property("text").toString(), QStringLiteral("INS_ICM42688 (SPI1)"));
    QCOMPARE(_item(QStringLiteral("baroId1"))->property("text").toString(), QStringLiteral("MS5611 (SPI4)"));
    for (const char* absent : { "compassId2", "accelId2", "baroId2" }) {
        QVERIFY2(!_item(QLatin1String(absent)), absent);
    }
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
    // Every field by its description, also where the metadata has none (BATT_VOLT_MULT).
    QCOMPARE(_text(QStringLiteral("description_BATT_VOLT_MULT")), QStringLiteral("Voltage multiplier"));
    QCOMPARE(_bareNames(), QStringList());
    // The multipliers beside what the vehicle measures with them, as it streams.
    QTRY_COMPARE(_text(QStringLiteral("reading_BATT_VOLT_MULT")), QStringLiteral("Measured: 15.60 V"));
    QCOMPARE(_text(QStringLiteral("reading_BATT_AMP_PERVLT")), QStringLiteral("Measured: 1.20 A"));
    QVERIFY(!_visibleItem(QStringLiteral("reading_BATT_CAPACITY")));
    _telemetry->state().voltage = 16.25f;
    _telemetry->state().current = 3.5f;
    QTRY_COMPARE(_text(QStringLiteral("reading_BATT_VOLT_MULT")), QStringLiteral("Measured: 16.25 V"));
    QTRY_COMPARE(_text(QStringLiteral("reading_BATT_AMP_PERVLT")), QStringLiteral("Measured: 3.50 A"));
    _shoot(QStringLiteral("apm-power-") + tag);
    QVERIFY(_open(QStringLiteral("Flight Modes"), QStringLiteral("modeSlots")));
    // The switch on slot 3, channel 7 high: the live slot and the switched option are marked.
    SetupTest::Channels channels {};
    channels.fill(1500);
    channels[4] = 1420;
    channels[6] = 1900;
    SetupTest::sendRcChannels(_connection->vehicle, 16, channels);
    QTRY_VERIFY(_item(QStringLiteral("slotLabel_3"))->property("font").value<QFont>().bold());
    // Every slot names its mode, Land included.
    const QStringList slotModes { "Stabilize", "AltHold", "Loiter", "RTL", "Auto", "Land" };
    for (int slot = 1; slot <= 6; slot++) {
        QCOMPARE(
            _item(QStringLiteral("slotMode_%1").arg(slot))->property("currentText").toString(), slotModes.at(slot - 1));
    }
    _shoot(QStringLiteral("apm-flightmodes-") + tag);

    // Radio: the sticks as the receiver reports them.
    channels.fill(1500);
    channels[0] = 1700;
    channels[2] = 1100;
    SetupTest::sendRcChannels(_connection->vehicle, 16, channels);
    QVERIFY(_open(QStringLiteral("Radio"), QStringLiteral("radioStatusText")));
    _shoot(QStringLiteral("apm-radio-") + tag);
    for (const auto& [component, page] : { std::pair { "Safety", "apmSafetyComponent" },
             std::pair { "Tuning", "apmTuningComponentCopter" }, std::pair { "Camera", "apmCameraComponent" } }) {
        QVERIFY2(_open(QLatin1String(component), QLatin1String(page)), component);
        QCOMPARE(_bareNames(), QStringList());
        _shoot(QStringLiteral("apm-%1-").arg(QString::fromLatin1(component).toLower()) + tag);
    }

    _motorTest(tag);
    _followPage(tag);

    QVERIFY(_open(QStringLiteral("Remote Support"), QStringLiteral("supportConnect")));
    _shoot(QStringLiteral("apm-remotesupport-") + tag);

    _toolbarPages(tag);
}

void tst_APMSetupView::_motorTest(const QString& tag)
{
    // A quad: motors A to D, each tested alone once the operator confirms the propellers are off.
    QVERIFY(_open(QStringLiteral("Motors"), QStringLiteral("motorTestButton_1")));
    QCOMPARE(_bareNames(), QStringList());
    QVERIFY(_item(QStringLiteral("motorTestButton_4")));
    QVERIFY(!_item(QStringLiteral("motorTestButton_5")));
    QCOMPARE(_item(QStringLiteral("motorTestButton_2"))->property("text").toString(), QStringLiteral("Motor B"));
    QVERIFY(!_item(QStringLiteral("motorTestButton_2"))->isEnabled());
    _shoot(QStringLiteral("apm-motors-") + tag);

    _item(QStringLiteral("motorTestEnable"))->setProperty("checked", true);
    QTRY_VERIFY(_item(QStringLiteral("motorTestButton_2"))->isEnabled());
    _item(QStringLiteral("motorTestThrottle"))->setProperty("value", 12);
    _item(QStringLiteral("motorTestDuration"))->setProperty("value", 3);
    QVERIFY(QMetaObject::invokeMethod(_item(QStringLiteral("motorTestButton_2")), "clicked"));
    QTRY_COMPARE(_commands(cmdDoMotorTest).count(), 1);
    // Motor 2 alone (no count), throttle in percent, for 3 s, in the board's order.
    const TestVehicleCommands::Command test = _commands(cmdDoMotorTest).first();
    const float expected[7] = { 2, 0, 12, 3, 0, 2, 0 };
    for (int i = 0; i < 7; i++) {
        QCOMPARE(test.params[i], expected[i]);
    }
    // The page says what the vehicle made of each test: running, refused, or unanswered.
    QTRY_COMPARE(_text(QStringLiteral("motorTestStatus")), QStringLiteral("Motor B runs at 12 % for 3 s."));
    _shoot(QStringLiteral("apm-motors-enabled-") + tag);
    const struct {
        const char* button;
        int result; // MAV_RESULT, -1 for no answer
        const char* status;
    } answers[] = {
        { "motorTestButton_3", 2, "The vehicle refused to run motor C (denied)." },
        { "motorTestButton_4", 1, "The vehicle refused to run motor D (not now)." },
        { "motorTestButton_1", -1, "No answer from the vehicle: motor A may not have run." },
    };
    for (const auto& answer : answers) {
        if (answer.result < 0) {
            // Without the calibration's answers; unanswered tries given up quickly.
            _calibration.reset();
            MultiVehicleManager::instance()->activeVehicle()->commandQueue()->setTiming({ 50, 300, 120000 });
            _connection->vehicle.commands().ignore(cmdDoMotorTest);
        } else {
            _calibration->setCommandResult(cmdDoMotorTest, uint8_t(answer.result));
        }
        QVERIFY(QMetaObject::invokeMethod(_item(QLatin1String(answer.button)), "clicked"));
        QVERIFY(_text(QStringLiteral("motorTestStatus")).startsWith(QStringLiteral("Asking the vehicle to run motor")));
        QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("motorTestStatus")), QLatin1String(answer.status), 10000);
    }
    _closePopups(); // the refusals' messages
    _calibration = std::make_unique<TestVehicleAPMCalibration>(_connection->vehicle); // answers the test again
}

void tst_APMSetupView::_followPage(const QString& tag)
{
    // No component of the vehicle opens the follow page: it is shown here in a component's frame.
    Vehicle* const vehicle = MultiVehicleManager::instance()->activeVehicle();
    ConfigOnlyComponent follow(vehicle, vehicle->autopilotPlugin(),
        { QStringLiteral("Follow"), QString(), QString(), QStringLiteral("qrc:/qml/APMFollowComponent.qml") }, nullptr);
    QObject* const setupView = FlyViewTest::find(_app.window, QStringLiteral("setupView"));
    QVERIFY(QMetaObject::invokeMethod(
        setupView, "showVehicleComponentPanel", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&follow))));
    QTRY_VERIFY(_item(QStringLiteral("followAngle")));

    // 30 degrees east of north from the ground station, 10 m away and 4 m up: the vehicle's offsets
    // north, east and down.
    for (const auto& [name, text] : { std::pair { "followAngle", "30" }, std::pair { "followDistance", "10" },
             std::pair { "followHeight", "4" } }) {
        QQuickItem* const field = _item(QLatin1String(name));
        field->setProperty("text", QLatin1String(text));
        QVERIFY(QMetaObject::invokeMethod(field, "editingFinished"));
    }
    QTRY_COMPARE(lastWritten(_connection->vehicle, QStringLiteral("FOLL_OFS_Z")), -4.0f);
    QVERIFY(qAbs(lastWritten(_connection->vehicle, QStringLiteral("FOLL_OFS_X")) - 8.660254f) < 1e-3f);
    QVERIFY(qAbs(lastWritten(_connection->vehicle, QStringLiteral("FOLL_OFS_Y")) - 5.0f) < 1e-3f);
    _shoot(QStringLiteral("apm-follow-") + tag);

    // Opened again with other values kept here: the page shows the offsets the vehicle holds.
    QMetaObject::invokeMethod(setupView, "showSummaryPanel");
    QTRY_VERIFY(!_item(QStringLiteral("followAngle")));
    QSettings().setValue(QStringLiteral("APMFollow/angle"), 200.0);
    QSettings().setValue(QStringLiteral("APMFollow/distance"), 1.0);
    QVERIFY(QMetaObject::invokeMethod(
        setupView, "showVehicleComponentPanel", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&follow))));
    QTRY_VERIFY(_item(QStringLiteral("followAngle")));
    QTRY_COMPARE(_item(QStringLiteral("followAngle"))->property("text").toString().toDouble(), 30.0);
    QCOMPARE(_item(QStringLiteral("followDistance"))->property("text").toString().toDouble(), 10.0);
    QCOMPARE(_item(QStringLiteral("followHeight"))->property("text").toString().toDouble(), 4.0);
    QMetaObject::invokeMethod(setupView, "showSummaryPanel");
}

void tst_APMSetupView::subSetup()
{
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);

    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    _connection->vehicle.setArduPilot(typeSubmarine);
    _connection->vehicle.setMode(1, subManualMode);
    APMSetupTest::setParameters(_connection->vehicle, subParameters());
    Vehicle* const vehicle = _connection->connect(QStringLiteral("ArduSub setup link"));
    QVERIFY(vehicle);
    TestVehicleTelemetry::State state;
    state.relativeAltitude = -12; // under water
    state.voltage = 16.2f;
    state.remainingPercent = 88;
    _telemetry = std::make_unique<TestVehicleTelemetry>(_connection->vehicle, state);
    vehicle->setFirmwareVersion(4, 1, 0, 255);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    QVERIFY(vehicle->autopilotPlugin()->setupComplete());
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showVehicleConfig", Q_ARG(QVariant, QVariant())));
    QObject* const setupView = FlyViewTest::find(_app.window, QStringLiteral("setupView"));
    QTRY_VERIFY(setupView->property("visible").toBool());
    for (const char* name : { "Frame", "Sensors", "Power", "Motors", "Safety", "Tuning", "Lights", "Remote Support" }) {
        QVERIFY2(_visibleItem(QStringLiteral("setupButton_") + QLatin1String(name)), name);
    }
    // No radio and, from 3.5, no flight modes for a submarine.
    QVERIFY(!_visibleItem(QStringLiteral("setupButton_Radio")));
    QVERIFY(!_visibleItem(QStringLiteral("setupButton_Flight Modes")));
    _shoot(QStringLiteral("apm-sub-summary-") + tag);

    QVERIFY(_open(QStringLiteral("Frame"), QStringLiteral("subFrame_1")));
    _shoot(QStringLiteral("apm-sub-frame-") + tag);

    // Motor-direction detection: the vehicle goes to its detection mode, armed, and reports.
    QVERIFY(_open(QStringLiteral("Motors"), QStringLiteral("startMotorDetection")));
    QVERIFY(_item(QStringLiteral("startMotorDetection"))->isEnabled());
    QVERIFY(QMetaObject::invokeMethod(_item(QStringLiteral("startMotorDetection")), "clicked"));
    QTRY_COMPARE(_connection->vehicle.customMode(), subMotorDetectMode);
    QTRY_COMPARE(vehicle->flightMode(), vehicle->motorDetectionFlightMode());
    for (const char* text : { "Thruster 1 is reversed", "Depth sensor healthy", "Motor 2 ok" }) {
        char buffer[50] = {};
        qstrncpy(buffer, text, sizeof(buffer));
        _connection->vehicle.send(
            mavlink_pack_statustext, uint8_t(6), static_cast<const char*>(buffer), uint16_t(0), uint8_t(0));
    }
    QTRY_COMPARE(_item(QStringLiteral("motorDetectionMessages"))->property("text").toString(),
        QStringLiteral("Thruster 1 is reversed\nMotor 2 ok\n"));
    _shoot(QStringLiteral("apm-sub-motors-") + tag);
    // Detection over: disarmed in Manual again, so that the other pages are not held back as in flight.
    _connection->vehicle.setMode(1, subManualMode);
    _connection->vehicle.sendHeartbeat();
    QTRY_VERIFY(!vehicle->armed());

    for (const auto& [component, page] : { std::pair { "Lights", "apmLightsComponent" },
             std::pair { "Safety", "apmSafetyComponentSub" }, std::pair { "Tuning", "apmTuningComponentSub" } }) {
        QVERIFY2(_open(QLatin1String(component), QLatin1String(page)), component);
        QCOMPARE(_bareNames(), QStringList());
        _shoot(QStringLiteral("apm-sub-%1-").arg(QString::fromLatin1(component).toLower()) + tag);
    }

    // The submarine's own tool bar: the common battery page.
    QQuickItem* const battery = _item(QStringLiteral("batteryIndicator"));
    QVERIFY(battery);
    QVERIFY(QMetaObject::invokeMethod(battery, "clicked"));
    QTRY_VERIFY(FlyViewTest::findIf(_app.window,
        [](QObject* object) { return object->inherits("QQuickPopup") && object->property("opened").toBool(); }));
    _shoot(QStringLiteral("apm-sub-battery-") + tag);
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

    // "Configure" in either drop-down opens its component's page in Vehicle Setup.
    for (const auto& [indicator, button, title] :
        { std::tuple { "flightModeIndicator", "flightModeConfigure", "Flight Modes Config" },
            std::tuple { "batteryIndicator", "batteryConfigure", "Power Config" } }) {
        QMetaObject::invokeMethod(_app.window, "showFlyView");
        QVERIFY(QMetaObject::invokeMethod(_item(QLatin1String(indicator)), "clicked"));
        _click(QLatin1String(button));
        QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("setupView"))->property("visible").toBool());
        QTRY_VERIFY(_visibleItem(QStringLiteral("setupPageTitle"))
            && _visibleItem(QStringLiteral("setupPageTitle"))->property("text").toString() == QLatin1String(title));
        _closePopups();
    }
    QVERIFY(_open(QStringLiteral("Remote Support"), QStringLiteral("supportConnect")));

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
    // Each option ends inside the drop-down.
    auto* const statusPopup = FlyViewTest::find(_app.window, QStringLiteral("mainStatusPopup"));
    QVERIFY(statusPopup);
    QTRY_VERIFY([&] {
        const double popupRight = statusPopup->property("x").toDouble() + statusPopup->property("width").toDouble();
        for (QQuickItem* box : std::as_const(boxes)) {
            if (box->mapToScene(QPointF(box->width(), 0)).x() > popupRight + 0.5) {
                return false;
            }
        }
        return true;
    }());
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

// A copter that has none of the power, safety and tuning parameters: each of those pages names what is
// missing instead of showing only its title.
void tst_APMSetupView::pagesWithoutTheirParameters()
{
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);

    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    _connection->vehicle.setArduPilot(typeQuadrotor);
    _connection->vehicle.setMode(1, 0);
    APMSetupTest::setParameters(_connection->vehicle, APMSetupTest::calibratedParameters());
    Vehicle* const vehicle = _connection->connect(QStringLiteral("ArduPilot bare link"));
    QVERIFY(vehicle);
    vehicle->setFirmwareVersion(4, 5, 0, 255);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    _closePopups();
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showSetupView"));

    const struct {
        const char* component;
        const char* page;
        const char* firstParameter;
    } pages[] = { { "Power", "apmPowerComponent", "BATT_MONITOR" }, { "Safety", "apmSafetyComponent", "FS_THR_ENABLE" },
        { "Tuning", "apmTuningComponentCopter", "MOT_THST_HOVER" } };
    for (const auto& page : pages) {
        QVERIFY2(_open(QLatin1String(page.component), QLatin1String(page.page)), page.component);
        QQuickItem* missing = nullptr;
        QTRY_VERIFY((missing = _visibleItem(QStringLiteral("missingParameters"))));
        const QString text = missing->property("text").toString();
        QVERIFY2(text.startsWith(QStringLiteral("This vehicle has none of the parameters this page sets")),
            qPrintable(text));
        QVERIFY2(text.contains(QLatin1String(page.firstParameter)), qPrintable(text));
        _shoot(QStringLiteral("apm-missing-%1-").arg(QString::fromLatin1(page.component).toLower()) + tag);
    }
    // What the pages asked for in vain is also told once, in a message that stays until OK; answered
    // here, so that it does not wait over the next test's clicks.
    QObject* message = nullptr;
    QTRY_VERIFY((message = FlyViewTest::findIf(_app.window, [](QObject* object) {
        return object->inherits("QQuickDialog") && object->property("opened").toBool()
            && object->property("text").toString().startsWith(QLatin1String("Parameters are missing from firmware."));
    })));
    QMetaObject::invokeMethod(message, "accept");
    QTRY_VERIFY(!message->property("opened").toBool());
}

// Both calibrations that need the vehicle's orientation start from a dialog that shows and sets the
// board's and each compass's orientation. The known-heading calibration takes a typed position, the
// map's centre or the ground station's position, and numbers the compasses by their priority: here
// compasses 1 and 3, the third one first, so the mask is 3.
void tst_APMSetupView::sensorCalibrationDialogs()
{
    constexpr uint16_t cmdFixedMagCalYaw = 42006;
    constexpr uint16_t cmdCancelMagCal = 42426;
    constexpr uint16_t cmdPreflightCalibration = 241;
    constexpr uint8_t magCalSuccess = 4; // MAG_CAL_SUCCESS
    constexpr uint8_t magCalFailed = 5; // MAG_CAL_FAILED
    _app.window->resize(QSize(1280, 800));
    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    _connection->vehicle.setArduPilot(typeQuadrotor);
    _connection->vehicle.setMode(1, 0);
    QHash<QString, float> values = viewParameters();
    values.insert(QStringLiteral("COMPASS_DEV_ID"), 97539);
    values.insert(QStringLiteral("COMPASS_DEV_ID2"), 0);
    values.insert(QStringLiteral("COMPASS_DEV_ID3"), 131874);
    values.insert(QStringLiteral("COMPASS_PRIO1_ID"), 131874);
    values.insert(QStringLiteral("COMPASS_PRIO2_ID"), 97539);
    values.insert(QStringLiteral("COMPASS_PRIO3_ID"), 0);
    values.insert(QStringLiteral("COMPASS_ORIENT"), 0);
    values.insert(QStringLiteral("COMPASS_ORIENT2"), 0);
    values.insert(QStringLiteral("COMPASS_ORIENT3"), 0);
    values.insert(QStringLiteral("AHRS_ORIENTATION"), 0);
    // The sensor list reads it; without it a missing-parameter message would cover the dialogs.
    values.insert(QStringLiteral("BARO3_DEVID"), 0);
    APMSetupTest::setParameters(_connection->vehicle, values);
    Vehicle* const vehicle = _connection->connect(QStringLiteral("ArduPilot sensors link"));
    QVERIFY(vehicle);
    vehicle->setFirmwareVersion(4, 5, 0, 255);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("setupView"))->property("visible").toBool());
    _closePopups();
    QVERIFY(_open(QStringLiteral("Sensors"), QStringLiteral("accelButton")));
    // The link is UDP: the page warns that calibration over it is unreliable.
    QTRY_VERIFY(_visibleItem(QStringLiteral("udpWarning")));
    QVERIFY(_text(QStringLiteral("udpWarning"))
                .startsWith(QLatin1String("WARNING: You are connected to the vehicle over WiFi")));

    // Known heading, typed position.
    _click(QStringLiteral("compassNorthButton"));
    QTRY_VERIFY(_opened(QStringLiteral("northDialog")));
    _type(QStringLiteral("northLatitude"), "47.25");
    _type(QStringLiteral("northLongitude"), "8.5");
    _shoot(QStringLiteral("apm-sensors-north-1280x800"));
    _click(QStringLiteral("setupDialogOk"));
    QTRY_COMPARE(_commands(cmdFixedMagCalYaw).count(), 1);
    TestVehicleCommands::Command sent = _commands(cmdFixedMagCalYaw).last();
    QCOMPARE(sent.params[1], 3.0f);
    QCOMPARE(sent.params[2], 47.25f);
    QCOMPARE(sent.params[3], 8.5f);
    QTRY_VERIFY(_visibleItem(QStringLiteral("compassNorthButton"))->isEnabled());

    // The map's centre.
    _click(QStringLiteral("compassNorthButton"));
    QTRY_VERIFY(_opened(QStringLiteral("northDialog")));
    const QGeoCoordinate map = FlyViewTest::find(_app.window, QStringLiteral("northDialog"))
                                   ->property("_mapPosition")
                                   .value<QGeoCoordinate>();
    QVERIFY(map.isValid());
    _click(QStringLiteral("northMap"));
    _click(QStringLiteral("setupDialogOk"));
    QTRY_COMPARE(_commands(cmdFixedMagCalYaw).count(), 2);
    sent = _commands(cmdFixedMagCalYaw).last();
    QCOMPARE(sent.params[1], 3.0f);
    QCOMPARE(sent.params[2], float(map.latitude()));
    QCOMPARE(sent.params[3], float(map.longitude()));
    QTRY_VERIFY(_visibleItem(QStringLiteral("compassNorthButton"))->isEnabled());

    // The ground station's position, from a GPS receiver sending NMEA over a socket.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket receiver;
    receiver.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket* const gps = server.nextPendingConnection();
    QTRY_COMPARE(receiver.state(), QAbstractSocket::ConnectedState);
    KVXPositionManager::instance()->useNmeaDevice(&receiver);
    const QByteArray fix = "$GPGGA,120000.00,4723.8620,N,00832.7360,E,1,10,0.9,400.0,M,48.0,M,,*6A\r\n"
                           "$GPRMC,120000.00,A,4723.8620,N,00832.7360,E,0.0,0.0,180326,,,A*56\r\n";
    _click(QStringLiteral("compassNorthButton"));
    QTRY_VERIFY(_opened(QStringLiteral("northDialog")));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            gps->write(fix);
            return KVXPositionManager::instance()->gcsPosition().isValid();
        }(),
        5000);
    _click(QStringLiteral("northGcs"));
    _shoot(QStringLiteral("apm-sensors-north-gcs-1280x800"));
    _click(QStringLiteral("setupDialogOk"));
    QTRY_COMPARE(_commands(cmdFixedMagCalYaw).count(), 3);
    sent = _commands(cmdFixedMagCalYaw).last();
    QCOMPARE(sent.params[1], 3.0f);
    QVERIFY(qAbs(sent.params[2] - 47.3977f) < 1e-4f);
    QVERIFY(qAbs(sent.params[3] - 8.5456f) < 1e-4f);
    QTRY_VERIFY(_visibleItem(QStringLiteral("compassNorthButton"))->isEnabled());

    // The accelerometer: the board's orientation is offered with the kind of calibration.
    _click(QStringLiteral("accelButton"));
    QTRY_VERIFY(_opened(QStringLiteral("accelDialog")));
    QVERIFY(_visibleItem(QStringLiteral("boardOrientation")));
    _shoot(QStringLiteral("apm-sensors-accel-dialog-1280x800"));
    _click(QStringLiteral("simpleAccel"));
    _click(QStringLiteral("setupDialogOk"));
    QTRY_COMPARE(_commands(cmdPreflightCalibration).count(), 1);
    QCOMPARE(_commands(cmdPreflightCalibration).last().params[4], 4.0f);
    QTRY_VERIFY(_visibleItem(QStringLiteral("compassButton"))->isEnabled());

    // The compass: compasses 1 and 3 offer their orientation; the first is turned before it starts.
    _click(QStringLiteral("compassButton"));
    QTRY_VERIFY(_opened(QStringLiteral("compassDialog")));
    QVERIFY(_visibleItem(QStringLiteral("boardOrientation")));
    QVERIFY(_visibleItem(QStringLiteral("compassOrientation_1")));
    QVERIFY(!_visibleItem(QStringLiteral("compassOrientation_2")));
    QVERIFY(_visibleItem(QStringLiteral("compassOrientation_3")));
    // Ok before Cancel, as in the main window's messages.
    QVERIFY(_visibleItem(QStringLiteral("setupDialogOk"))->mapToScene(QPointF()).x()
        < _visibleItem(QStringLiteral("setupDialogCancel"))->mapToScene(QPointF()).x());
    // Every rotation the firmware's metadata lists is offered, for the board and each compass.
    const QStringList rotations = { QStringLiteral("None"), QStringLiteral("Yaw45"), QStringLiteral("Yaw90"),
        QStringLiteral("Yaw135"), QStringLiteral("Yaw180"), QStringLiteral("Yaw225"), QStringLiteral("Yaw270"),
        QStringLiteral("Yaw315"), QStringLiteral("Roll180"), QStringLiteral("Yaw45Roll180"),
        QStringLiteral("Yaw90Roll180"), QStringLiteral("Yaw135Roll180"), QStringLiteral("Pitch180"),
        QStringLiteral("Yaw225Roll180"), QStringLiteral("Yaw270Roll180"), QStringLiteral("Yaw315Roll180"),
        QStringLiteral("Roll90"), QStringLiteral("Yaw45Roll90"), QStringLiteral("Yaw90Roll90"),
        QStringLiteral("Yaw135Roll90"), QStringLiteral("Roll270"), QStringLiteral("Yaw45Roll270"),
        QStringLiteral("Yaw90Roll270"), QStringLiteral("Yaw135Roll270"), QStringLiteral("Pitch90"),
        QStringLiteral("Pitch270"), QStringLiteral("Yaw90Pitch180"), QStringLiteral("Yaw270Pitch180"),
        QStringLiteral("Pitch90Roll90"), QStringLiteral("Pitch90Roll180"), QStringLiteral("Pitch90Roll270"),
        QStringLiteral("Pitch180Roll90"), QStringLiteral("Pitch180Roll270"), QStringLiteral("Pitch270Roll90"),
        QStringLiteral("Pitch270Roll180"), QStringLiteral("Pitch270Roll270"), QStringLiteral("Yaw90Pitch180Roll90"),
        QStringLiteral("Yaw270Roll90"), QStringLiteral("Yaw293Pitch68Roll180"), QStringLiteral("Pitch315"),
        QStringLiteral("Pitch315Roll90"), QStringLiteral("Roll45"), QStringLiteral("Roll315"),
        QStringLiteral("Custom 4.1 and older"), QStringLiteral("Custom 1"), QStringLiteral("Custom 2") };
    for (const char* name : { "boardOrientation", "compassOrientation_1", "compassOrientation_3" }) {
        QQuickItem* const combo = _visibleItem(QLatin1String(name) + QLatin1String("_choices"));
        QVERIFY2(combo, name);
        QVERIFY2(!_visibleItem(QLatin1String(name) + QLatin1String("_number")), name);
        QCOMPARE(combo->property("model").toStringList(), rotations);
        QCOMPARE(combo->property("currentText").toString(), QStringLiteral("None"));
    }
    _choose(QStringLiteral("compassOrientation_1_choices"), QStringLiteral("Yaw180"));
    QTRY_COMPARE(lastWritten(_connection->vehicle, QStringLiteral("COMPASS_ORIENT")), 4.0f);
    _choose(QStringLiteral("compassOrientation_3_choices"), QStringLiteral("Yaw90"));
    QTRY_COMPARE(lastWritten(_connection->vehicle, QStringLiteral("COMPASS_ORIENT3")), 2.0f);
    _choose(QStringLiteral("boardOrientation_choices"), QStringLiteral("Yaw45"));
    QTRY_COMPARE(lastWritten(_connection->vehicle, QStringLiteral("AHRS_ORIENTATION")), 1.0f);
    QTRY_COMPARE(_visibleItem(QStringLiteral("boardOrientation_choices"))->property("currentText").toString(),
        QStringLiteral("Yaw45"));
    _shoot(QStringLiteral("apm-sensors-compass-dialog-1280x800"));
    // The long list of rotations stays readable in its drop-down, at both sizes.
    _app.window->resize(QSize(1920, 1080));
    _click(QStringLiteral("compassOrientation_3_choices"));
    QTRY_VERIFY(_visibleItem(QStringLiteral("compassOrientation_3_choices"))
                    ->property("popup")
                    .value<QObject*>()
                    ->property("opened")
                    .toBool());
    _shoot(QStringLiteral("apm-sensors-compass-rotations-1920x1080"));
    QTest::keyClick(_app.window, Qt::Key_Escape);
    QTRY_VERIFY(!_visibleItem(QStringLiteral("compassOrientation_3_choices"))
                     ->property("popup")
                     .value<QObject*>()
                     ->property("visible")
                     .toBool());
    QTRY_VERIFY(_opened(QStringLiteral("compassDialog")));
    // The vehicle plays the calibration: both compasses report a good fit, and the page shows each.
    _calibration = std::make_unique<TestVehicleAPMCalibration>(_connection->vehicle);
    _calibration->setCompassReport(0, magCalSuccess, 8.5f);
    _calibration->setCompassReport(2, magCalSuccess, 12.0f);
    _click(QStringLiteral("setupDialogOk"));
    QTRY_COMPARE(_commands(cmdCancelMagCal).count(), 1);
    QTRY_VERIFY(_visibleItem(QStringLiteral("compassResults")));
    QCOMPARE(_text(QStringLiteral("compassResult_1")), QStringLiteral("Compass 1: calibrated, fitness 8.5"));
    QVERIFY(!_visibleItem(QStringLiteral("compassResult_2")));
    QCOMPARE(_text(QStringLiteral("compassResult_3")), QStringLiteral("Compass 3: calibrated, fitness 12.0"));
    _shoot(QStringLiteral("apm-sensors-compass-results-1920x1080"));

    // Again, and the third compass falls short this time: its line says so.
    _calibration->setCompassReport(2, magCalFailed, 42.0f);
    _click(QStringLiteral("compassButton"));
    QTRY_VERIFY(_opened(QStringLiteral("compassDialog")));
    _click(QStringLiteral("setupDialogOk"));
    QTRY_COMPARE(_text(QStringLiteral("compassResult_3")),
        QStringLiteral("Compass 3: below the quality threshold, fitness 42.0"));
    QCOMPARE(_text(QStringLiteral("compassResult_1")), QStringLiteral("Compass 1: calibrated, fitness 8.5"));
    // The log names the compasses as the page does.
    QVERIFY(
        _text(QStringLiteral("statusLog")).contains(QLatin1String("Compass 3 calibration below quality threshold")));
    QObject* failed = nullptr;
    QTRY_VERIFY((failed = FlyViewTest::findIf(_app.window, [](QObject* object) {
        return object->inherits("QQuickDialog") && object->property("opened").toBool()
            && object->property("text").toString()
            == QLatin1String("Calibration failed. Calibration log will be displayed.");
    })));
    QMetaObject::invokeMethod(failed, "accept");
    QTRY_VERIFY(!failed->property("opened").toBool());
    _app.window->resize(QSize(1280, 800));
    _shoot(QStringLiteral("apm-sensors-compass-results-1280x800"));
}

// A firmware version whose metadata lists no rotations for an orientation still lets the operator
// set it, as its number.
void tst_APMSetupView::orientationWithoutChoices()
{
    _app.window->resize(QSize(1280, 800));
    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    _connection->vehicle.setArduPilot(typeQuadrotor);
    _connection->vehicle.setMode(1, 0);
    QHash<QString, float> values = viewParameters();
    values.insert(QStringLiteral("AHRS_ORIENTATION"), 0);
    APMSetupTest::setParameters(_connection->vehicle, values);
    Vehicle* const vehicle = _connection->connect(QStringLiteral("ArduPilot 4.4 sensors link"));
    QVERIFY(vehicle);
    vehicle->setFirmwareVersion(4, 4, 0, 255);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("setupView"))->property("visible").toBool());
    _closePopups();
    QVERIFY(_open(QStringLiteral("Sensors"), QStringLiteral("accelButton")));

    _click(QStringLiteral("accelButton"));
    QTRY_VERIFY(_opened(QStringLiteral("accelDialog")));
    QVERIFY(!_visibleItem(QStringLiteral("boardOrientation_choices")));
    _type(QStringLiteral("boardOrientation_number"), "8");
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_COMPARE(lastWritten(_connection->vehicle, QStringLiteral("AHRS_ORIENTATION")), 8.0f);
    _click(QStringLiteral("setupDialogCancel"));
    QTRY_VERIFY(!_opened(QStringLiteral("accelDialog")));
}

// Choosing a frame class whose frame types do not include the vehicle's one also sets the class's
// first type, so the drop-down shows a type and the vehicle gets a motor layout it has; a type the
// class has is kept.
void tst_APMSetupView::frameClassTakesAFrameTypeItHas()
{
    _app.window->resize(QSize(1280, 800));
    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    _connection->vehicle.setArduPilot(typeQuadrotor);
    _connection->vehicle.setMode(1, 0);
    QHash<QString, float> values = viewParameters();
    values.insert(QStringLiteral("FRAME_CLASS"), 1);
    values.insert(QStringLiteral("FRAME_TYPE"), 3); // an H quad
    APMSetupTest::setParameters(_connection->vehicle, values);
    Vehicle* const vehicle = _connection->connect(QStringLiteral("ArduPilot frame link"));
    QVERIFY(vehicle);
    vehicle->setFirmwareVersion(4, 5, 0, 255);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("setupView"))->property("visible").toBool());
    // The download's "require setup" message opens behind any notice an earlier step left (messages
    // open one at a time); it is put away, and what comes later before each click.
    const auto messageOpen = [this](const QString& text) {
        return FlyViewTest::findIf(_app.window, [&text](QObject* object) {
            return object->inherits("QQuickPopup") && object->property("opened").toBool()
                && object->property("text").toString().contains(text);
        }) != nullptr;
    };
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (messageOpen(QStringLiteral("require setup prior to flight"))) {
                return true;
            }
            _closePopups();
            return false;
        },
        10000));
    _closePopups();
    QVERIFY(_open(QStringLiteral("Frame"), QStringLiteral("frameClass_1")));
    const auto frameTypeShown = [this](const char* tile) {
        QQuickItem* const combo = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [tile](QObject* object) {
            auto* const item = qobject_cast<QQuickItem*>(object);
            return item && item->objectName() == QLatin1String("frameType") && item->isVisible() && item->parentItem()
                && item->parentItem()->parentItem()
                && item->parentItem()->parentItem()->objectName() == QLatin1String(tile);
        }));
        return combo ? combo->property("currentText").toString() : QString();
    };
    QTRY_COMPARE(frameTypeShown("frameClass_1"), QStringLiteral("H"));

    const struct {
        const char* image;
        const char* tile;
        float frameClass;
        float frameType; // what FRAME_TYPE then holds
        const char* shown;
        int typeWrites; // FRAME_TYPE writes so far
    } steps[] = {
        { "frameImage_2", "frameClass_2", 2, 1, "X", 1 }, // a hexa has no H
        { "frameImage_5", "frameClass_5", 5, 10, "Y6B", 2 }, // nor a Y6 an X
        { "frameImage_1", "frameClass_1", 1, 1, "X", 3 },
        { "frameImage_2", "frameClass_2", 2, 1, "X", 3 }, // an X hexa exists: kept
    };
    const auto typeWrites = [this] {
        int count = 0;
        for (const SetupTest::ParamSet& set : SetupTest::paramSets(_connection->vehicle)) {
            count += set.name == QLatin1String("FRAME_TYPE") ? 1 : 0;
        }
        return count;
    };
    for (const auto& step : steps) {
        QQuickItem* image = nullptr;
        QTRY_VERIFY((image = _visibleItem(QLatin1String(step.image))));
        FlyViewTest::settle(_app.window, 1, 100);
        // Messages come on their own time (the missing-parameters notice after its delay, a rate-limited
        // reboot notice): any open one is put away, and the picture clicked with nothing run in between.
        QVERIFY(QTest::qWaitFor(
            [this] {
                _closePopups();
                return !_visibleItem(QStringLiteral("messageDialogTitle"));
            },
            5000));
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
            image->mapToScene(QPointF(image->width() / 2, image->height() / 2)).toPoint());
        QTRY_COMPARE(lastWritten(_connection->vehicle, QStringLiteral("FRAME_CLASS")), step.frameClass);
        QTRY_COMPARE(frameTypeShown(step.tile), QLatin1String(step.shown));
        // The writes go out one after the other: all of them are answered before the count is read.
        QTRY_VERIFY(!vehicle->parameterManager()->pendingWrites());
        QTRY_COMPARE(lastWritten(_connection->vehicle, QStringLiteral("FRAME_TYPE")), step.frameType);
        QCOMPARE(typeWrites(), step.typeWrites);
    }
    _shoot(QStringLiteral("apm-frame-class-choice-1280x800"));
}

QTEST_APPLESS_MAIN(tst_APMSetupView)
#include "tst_APMSetupView.moc"
