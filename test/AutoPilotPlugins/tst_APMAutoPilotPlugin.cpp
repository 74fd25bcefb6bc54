// The ArduPilot setup plug-in against scripted ArduPilot vehicles over UDP: which components it
// offers by vehicle type and firmware version, their pages, the setup rules of the frame, radio and
// sensors, and the prerequisites that follow from them.

#include "APMAutoPilotPlugin.h"
#include "APMSensorsComponent.h"
#include "APMSetupTestFixture.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

namespace {

// MAVLink MAV_TYPE numbers. The plug-in chooses its components and their pages by them, together
// with the firmware version.
constexpr int typeFixedWing = 1;
constexpr int typeQuadrotor = 2;
constexpr int typeHelicopter = 4;
constexpr int typeSubmarine = 12;

// Gives the class names in the order the plug-in lists its components, so a comparison checks the
// order as well as the selection. The names come from the meta-object and are those of the actual
// classes, not of the VehicleComponent base.
QStringList componentClasses(Vehicle* vehicle)
{
    QStringList classes;
    for (const QVariant& element : vehicle->autopilotPlugin()->vehicleComponents()) {
        classes << QString::fromLatin1(element.value<QObject*>()->metaObject()->className());
    }
    return classes;
}

} // namespace

// Each test connects its own vehicle, usually from the calibrated parameter set with one or two
// values altered, and then reads the components through the vehicle's plug-in. Since the
// calibrated set leaves setup complete, whatever a test finds incomplete comes from the value it
// altered. Rules that have to react to later changes are driven through _setOnVehicle().
class tst_APMAutoPilotPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void componentTable_data();
    void componentTable();
    void pagesByVehicleType_data();
    void pagesByVehicleType();
    void componentIconsDraw_data();
    void componentIconsDraw();
    void listBeforeParametersReady();
    void radioRule();
    void radioTriggersFollowTheMapping();
    void sensorsRule_data();
    void sensorsRule();
    void frameRule();

private:
    // Gives null when the vehicle could not be connected, so callers check the result before using
    // it.
    Vehicle* _connect(int mavType, const QString& version, const QHash<QString, float>& values)
    {
        return APMSetupTest::connect(*_testVehicle, *_links, mavType, version, values);
    }
    // Sets the parameter on the vehicle and waits until the ground station has the new value.
    void _setOnVehicle(Vehicle* vehicle, const QString& name, float value)
    {
        Fact* const fact = vehicle->parameterManager()->getParameter(-1, name);
        // Qt Test's checks return from the function they stand in. A failure here ends only this
        // helper; the test that called it carries on with its next line, already marked as failed.
        QVERIFY(fact);
        fact->setRawValue(value);
        // The write travels from the ground station's fact to the scripted vehicle, and the wait
        // ends when the vehicle holds the value. Callers still use QTRY checks for whatever a
        // component works out from it.
        QTRY_COMPARE(_testVehicle->parameters().value(name), value);
    }

    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
};

void tst_APMAutoPilotPlugin::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoAPMAutoPilotPluginTest"));
}

void tst_APMAutoPilotPlugin::init()
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
}

// Drops the link before the scripted vehicle at its far end, and the backend last, the reverse of
// the order they are used in. It also runs after a failed check.
void tst_APMAutoPilotPlugin::cleanup()
{
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
}

void tst_APMAutoPilotPlugin::componentTable_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("mount");
    // The complete list in display order; a component that is extra, absent or out of place fails
    // the row.
    QTest::addColumn<QStringList>("expected");

    const QString airframe = QStringLiteral("APMAirframeComponent");
    const QString radio = QStringLiteral("APMRadioComponent");
    const QString modes = QStringLiteral("APMFlightModesComponent");
    const QString sensors = QStringLiteral("APMSensorsComponent");
    const QString power = QStringLiteral("APMPowerComponent");
    const QString motors = QStringLiteral("APMMotorComponent");
    const QString safety = QStringLiteral("APMSafetyComponent");
    const QString heli = QStringLiteral("APMHeliComponent");
    const QString tuning = QStringLiteral("APMTuningComponent");
    const QString camera = QStringLiteral("APMCameraComponent");
    const QString lights = QStringLiteral("APMLightsComponent");
    const QString subFrame = QStringLiteral("APMSubFrameComponent");
    const QString support = QStringLiteral("APMRemoteSupportComponent");

    QTest::newRow("copter with a mount") << typeQuadrotor << "4.5.1" << true
                                         << QStringList { airframe, radio, modes, sensors, power, motors, safety,
                                                tuning, camera, support };
    // The same vehicle and version as the row above, so the mount parameter alone accounts for the
    // camera component.
    QTest::newRow("copter without MNT1_TYPE has no camera")
        << typeQuadrotor << "4.5.1" << false
        << QStringList { airframe, radio, modes, sensors, power, motors, safety, tuning, support };
    // The three sub rows step over two version limits: at 3.5.0 the flight modes go and the sub
    // frame comes, and at 3.5.3 the motors come. None of them has a radio component.
    QTest::newRow("sub 3.4: flight modes, no motors, lights, no sub frame")
        << typeSubmarine << "3.4.0" << false
        << QStringList { airframe, modes, sensors, power, safety, tuning, lights, support };
    QTest::newRow("sub 3.5.0: no flight modes, no motors, lights and sub frame")
        << typeSubmarine << "3.5.0" << false
        << QStringList { airframe, sensors, power, safety, tuning, lights, subFrame, support };
    // Motors take their usual place between power and safety and are not appended at the end.
    QTest::newRow("sub 3.5.3 adds motors")
        << typeSubmarine << "3.5.3" << false
        << QStringList { airframe, sensors, power, motors, safety, tuning, lights, subFrame, support };
    // The pair of helicopter rows sets the limit between 3.6 and 4.0; the heli component then
    // stands between safety and tuning.
    QTest::newRow("heli 3.6 has no heli component")
        << typeHelicopter << "3.6.0" << false
        << QStringList { airframe, radio, modes, sensors, power, motors, safety, tuning, support };
    QTest::newRow("heli 4.0 has one") << typeHelicopter << "4.0.0" << false
                                      << QStringList { airframe, radio, modes, sensors, power, motors, safety, heli,
                                             tuning, support };
}

void tst_APMAutoPilotPlugin::componentTable()
{
    QFETCH(int, mavType);
    QFETCH(QString, version);
    QFETCH(bool, mount);
    QFETCH(QStringList, expected);

    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    if (mount) {
        // The calibrated set lacks this parameter, and its presence is what brings in the camera
        // component.
        values.insert(QStringLiteral("MNT1_TYPE"), 1);
    }
    Vehicle* const vehicle = _connect(mavType, version, values);
    QVERIFY(vehicle);
    QCOMPARE(componentClasses(vehicle), expected);
    // The sub frame page's text breaks its lines where the help has them.
    if (VehicleComponent* const subFrame = APMSetupTest::component(vehicle, "APMSubFrameComponent")) {
        // Only the sub rows from 3.5.0 on have this component; for the others component() gives
        // null and the block is skipped.
        QVERIFY(subFrame->description().contains(QStringLiteral("<b>clockwise</b><br>propellers")));
        QVERIFY(subFrame->description().contains(QStringLiteral("<b>blue thrusters</b><br>(or vice-versa)")));
    }
    // Built once and kept.
    QCOMPARE(&vehicle->autopilotPlugin()->vehicleComponents(), &vehicle->autopilotPlugin()->vehicleComponents());
}

void tst_APMAutoPilotPlugin::pagesByVehicleType_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("safetyPage");
    QTest::addColumn<QString>("tuningPage");
    QTest::addColumn<QString>("motorPage");
    // When false, the airframe component stays in the list but has neither a setup page nor a
    // summary.
    QTest::addColumn<bool>("frameSetupRequired");

    QTest::newRow("copter") << typeQuadrotor << "4.5.0"
                            << "qrc:/qml/APMSafetyComponent.qml"
                            << "qrc:/qml/APMTuningComponentCopter.qml"
                            << "qrc:/qml/APMMotorComponent.qml" << true;
    QTest::newRow("plane: no tuning page") << typeFixedWing << "4.5.0"
                                           << "qrc:/qml/APMSafetyComponent.qml"
                                           << ""
                                           << "qrc:/qml/APMMotorComponent.qml" << true;
    QTest::newRow("sub") << typeSubmarine << "4.1.0"
                         << "qrc:/qml/APMSafetyComponentSub.qml"
                         << "qrc:/qml/APMTuningComponentSub.qml"
                         << "qrc:/qml/APMSubMotorComponent.qml" << true;
    QTest::newRow("heli needs no frame setup") << typeHelicopter << "3.6.0"
                                               << "qrc:/qml/APMSafetyComponent.qml"
                                               << "qrc:/qml/APMTuningComponentCopter.qml"
                                               << "qrc:/qml/APMMotorComponent.qml" << false;
    // MAV_TYPE 11 is a surface boat. Its safety page is replaced by the "not supported" one, while
    // the motor page is the ordinary one and the frame still needs setup.
    QTest::newRow("boat: not supported") << 11 << "4.5.0"
                                         << "qrc:/qml/APMNotSupported.qml"
                                         << ""
                                         << "qrc:/qml/APMMotorComponent.qml" << true;
}

void tst_APMAutoPilotPlugin::pagesByVehicleType()
{
    QFETCH(int, mavType);
    QFETCH(QString, version);
    QFETCH(QString, safetyPage);
    QFETCH(QString, tuningPage);
    QFETCH(QString, motorPage);
    QFETCH(bool, frameSetupRequired);

    Vehicle* const vehicle = _connect(mavType, version, APMSetupTest::calibratedParameters());
    QVERIFY(vehicle);
    VehicleComponent* const safety = APMSetupTest::component(vehicle, "APMSafetyComponent");
    QVERIFY(safety);
    QCOMPARE(safety->setupSource().toString(), safetyPage);
    // The safety page has to stay open to the operator on an armed or flying vehicle, whatever the
    // vehicle type.
    QVERIFY(safety->allowSetupWhileArmed());
    QVERIFY(safety->allowSetupWhileFlying());
    QCOMPARE(safety->KnownVehicleComponent(), AutoPilotPlugin::KnownSafetyVehicleComponent);
    QCOMPARE(APMSetupTest::component(vehicle, "APMTuningComponent")->setupSource().toString(), tuningPage);
    VehicleComponent* const motors = APMSetupTest::component(vehicle, "APMMotorComponent");
    QVERIFY(motors);
    QCOMPARE(motors->setupSource().toString(), motorPage);
    QCOMPARE(motors->name(), QStringLiteral("Motors"));
    VehicleComponent* const airframe = APMSetupTest::component(vehicle, "APMAirframeComponent");
    QCOMPARE(airframe->requiresSetup(), frameSetupRequired);
    // Both sources have to agree with requiresSetup(): a frame without setup has no pages to open,
    // as with the helicopter on 3.6.0.
    QCOMPARE(airframe->setupSource().isEmpty(), !frameSetupRequired);
    QCOMPARE(airframe->summaryQmlSource().isEmpty(), !frameSetupRequired);
}

// The rows are chosen for the components that only some vehicles have: the camera needs the mount
// parameter, lights and sub frame need a sub, and the heli component needs a helicopter on 4.0.
void tst_APMAutoPilotPlugin::componentIconsDraw_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QString>("version");
    QTest::newRow("copter with a mount") << typeQuadrotor << "4.5.1";
    QTest::newRow("sub: lights and sub frame") << typeSubmarine << "4.1.0";
    QTest::newRow("heli 4.0: the heli component") << typeHelicopter << "4.0.0";
}

// Every component's icon is in the resources and draws something: the setup view shows it beside
// the component's name.
void tst_APMAutoPilotPlugin::componentIconsDraw()
{
    QFETCH(int, mavType);
    QFETCH(QString, version);
    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    // Set for every row here, not only for the copter.
    values.insert(QStringLiteral("MNT1_TYPE"), 1);
    Vehicle* const vehicle = _connect(mavType, version, values);
    QVERIFY(vehicle);
    const QVariantList& components = vehicle->autopilotPlugin()->vehicleComponents();
    QVERIFY(!components.isEmpty());
    for (const QVariant& element : components) {
        auto* const component = qobject_cast<VehicleComponent*>(element.value<QObject*>());
        const QString icon = component->iconResource();
        // The resource path is made by putting a colon in front, so "/res/helicoptericon.svg" is
        // read as ":/res/helicoptericon.svg". A name without the leading slash would not give an
        // absolute resource path.
        QVERIFY2(icon.startsWith(QLatin1Char('/')), qPrintable(component->name()));
        QImageReader reader(QLatin1Char(':') + icon);
        // Has to be set before read(). It gives every icon the same 64 by 64 area, so that one
        // pixel limit suits them all.
        reader.setScaledSize(QSize(64, 64));
        // A fixed format with an alpha channel makes the pixel count below mean the same for every
        // icon. An image that could not be read stays null through the conversion and is caught on
        // the next line.
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(icon + QStringLiteral(": ") + reader.errorString()));
        int drawn = 0;
        for (int y = 0; y < image.height(); y++) {
            for (int x = 0; x < image.width(); x++) {
                // Counts pixels that are more than half opaque; faint edges left by smoothing do
                // not count as drawn.
                drawn += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        // 80 of the 4096 pixels are about 2 percent: enough to tell a thin line icon from an empty
        // picture.
        QVERIFY2(drawn >= 80, qPrintable(icon));
        // For a look at them: KVX_SCREENSHOT_DIR keeps each icon on the setup view's dark ground.
        const QString dir = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QImage shown(image.size(), QImage::Format_ARGB32);
            // The icons have a transparent ground, so they are painted over a filled one to be
            // visible in the saved file.
            shown.fill(QColor(0x22, 0x22, 0x22));
            // The painter is a temporary and ends with this statement, so the image is no longer
            // being painted on when it is saved.
            QPainter(&shown).drawImage(0, 0, image);
            QDir().mkpath(dir);
            // The file is named after the component, for example apm-icon-Motors.png.
            shown.save(QDir(dir).filePath(QStringLiteral("apm-icon-%1.png").arg(component->name())));
        }
    }
    if (mavType == typeHelicopter) {
        VehicleComponent* const heli = APMSetupTest::component(vehicle, "APMHeliComponent");
        QVERIFY(heli);
        QCOMPARE(heli->iconResource(), QStringLiteral("/res/helicoptericon.svg"));
    }
}

// Connects by hand instead of through _connect(), because the plug-in has to be caught between the
// vehicle's appearance and the end of its parameter download.
void tst_APMAutoPilotPlugin::listBeforeParametersReady()
{
    _testVehicle->setArduPilot(typeQuadrotor);
    APMSetupTest::setParameters(*_testVehicle, APMSetupTest::calibratedParameters());
    QVERIFY(_testVehicle->start());
    // Watches before the link and the heartbeats start, so the vehicle's arrival cannot be missed.
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    _links->connect(*_testVehicle, QStringLiteral("Early link"));
    _testVehicle->startHeartbeats(1000);
    QVERIFY(added.wait(3000));
    auto* const vehicle = added.first().first().value<Vehicle*>();
    auto* const plugin = qobject_cast<APMAutoPilotPlugin*>(vehicle->autopilotPlugin());
    QVERIFY(plugin);

    // The text has to match the plug-in's warning letter for letter, its spelling included. The
    // test fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "Call to vehicleCompenents prior to parametersReady");
    QVERIFY(plugin->vehicleComponents().isEmpty());

    // The early call is not remembered: the download builds the list.
    QSignalSpy ready(vehicle->parameterManager(), &ParameterManager::parametersReadyChanged);
    // Asks for the whole parameter list; the spy is already in place, so a quick answer is not
    // lost.
    vehicle->parameterManager()->refreshallParameters(0);
    QVERIFY(ready.wait(5000));
    QVERIFY(!plugin->vehicleComponents().isEmpty());
    // The vehicle carries the calibrated set, so the list built after the download reports setup
    // as complete.
    QVERIFY(plugin->setupComplete());
}

void tst_APMAutoPilotPlugin::radioRule()
{
    // Every mapped channel untouched: never calibrated.
    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    // 1100 and 1900 are the end points that count as untouched. The calibrated set passes the
    // radio rule through channel 1, so putting that channel back makes the whole radio incomplete.
    values.insert(QStringLiteral("RC1_MIN"), 1100);
    values.insert(QStringLiteral("RC1_MAX"), 1900);
    Vehicle* const vehicle = _connect(typeQuadrotor, QStringLiteral("4.5.0"), values);
    QVERIFY(vehicle);
    AutoPilotPlugin* const plugin = vehicle->autopilotPlugin();
    VehicleComponent* const radio = APMSetupTest::component(vehicle, "APMRadioComponent");
    VehicleComponent* const modes = APMSetupTest::component(vehicle, "APMFlightModesComponent");
    QVERIFY(radio && modes);
    QVERIFY(!radio->setupComplete());
    QVERIFY(modes->setupComplete());
    // The flight modes are complete in themselves, yet the radio has to be set up before them, and
    // the plug-in names it by its display name.
    QCOMPARE(plugin->prerequisiteSetup(modes), QStringLiteral("Radio"));
    QVERIFY(!plugin->setupComplete());
    // Connecting a vehicle with unfinished setup asked the application for the configuration view,
    // and did so once.
    QCOMPARE(_backend->vehicleConfigRequests, 1);

    // One end point of one stick channel calibrated is enough; the plug-in follows without a call.
    QSignalSpy pluginChanged(plugin, &AutoPilotPlugin::setupCompleteChanged);
    _setOnVehicle(vehicle, QStringLiteral("RC3_MAX"), 1950);
    QTRY_VERIFY(radio->setupComplete());
    QCOMPARE(plugin->prerequisiteSetup(modes), QString());
    QTRY_VERIFY(plugin->setupComplete());
    // The plug-in's state turned once, from incomplete to complete, and must be announced once,
    // however many parameter updates arrived on the way.
    QCOMPARE(pluginChanged.count(), 1);

    // A stick channel unmapped makes it incomplete again.
    _setOnVehicle(vehicle, QStringLiteral("RCMAP_YAW"), 0);
    QTRY_VERIFY(!radio->setupComplete());
}

// The radio component watches the parameters of the channels that the RCMAP values name, so a
// change of mapping has to move the watch along with it.
void tst_APMAutoPilotPlugin::radioTriggersFollowTheMapping()
{
    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    values.insert(QStringLiteral("RC1_MIN"), 1100);
    values.insert(QStringLiteral("RC1_MAX"), 1900);
    Vehicle* const vehicle = _connect(typeQuadrotor, QStringLiteral("4.5.0"), values);
    QVERIFY(vehicle);
    VehicleComponent* const radio = APMSetupTest::component(vehicle, "APMRadioComponent");
    QVERIFY(!radio->setupComplete());

    // Roll moves to channel 6: its calibration counts and its changes are followed.
    _setOnVehicle(vehicle, QStringLiteral("RCMAP_ROLL"), 6);
    // Created after the remapping, so that only the change on channel 6 is counted.
    QSignalSpy changed(radio, &VehicleComponent::setupCompleteChanged);
    // 990 is not the untouched 1100, so this one end point makes the radio complete, now that roll
    // is read from channel 6.
    _setOnVehicle(vehicle, QStringLiteral("RC6_MIN"), 990);
    QTRY_VERIFY(changed.count() >= 1);
    QVERIFY(radio->setupComplete());

    // Channel 1 is no longer watched.
    changed.clear();
    _setOnVehicle(vehicle, QStringLiteral("RC1_TRIM"), 1490);
    // Lets pending events run once, so that a notification still waiting in the queue would be
    // counted below.
    QTest::qWait(0);
    QCOMPARE(changed.count(), 0);
}

// Each row overwrites one parameter of the calibrated set and states which sensors then need
// calibration.
void tst_APMAutoPilotPlugin::sensorsRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("compassNeeded");
    QTest::addColumn<bool>("accelNeeded");

    QTest::newRow("calibrated") << "COMPASS_OFS_Y" << -3.25f << false << false;
    // One zero axis is enough to make a compass uncalibrated, unlike the accelerometer, which
    // needs all three at zero.
    QTest::newRow("compass 1 offset zero") << "COMPASS_OFS_Z" << 0.0f << true << false;
    // A nonzero device id brings the second compass into the rule; its offsets were never set, so
    // it needs calibration although the first one is fine.
    QTest::newRow("compass 2 enabled, X offset zero") << "COMPASS_DEV_ID2" << 131874.0f << true << false;
    // A compass that is switched off does not ask for calibration.
    QTest::newRow("compass 1 not used") << "COMPASS_USE" << 0.0f << false << false;
    QTest::newRow("one accelerometer offset set is enough") << "INS_ACCOFFS_X" << 0.0f << false << false;
}

void tst_APMAutoPilotPlugin::sensorsRule()
{
    QFETCH(QString, name);
    QFETCH(float, value);
    QFETCH(bool, compassNeeded);
    QFETCH(bool, accelNeeded);

    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    // QHash::insert replaces the value when the name is already in the set.
    values.insert(name, value);
    Vehicle* const vehicle = _connect(typeQuadrotor, QStringLiteral("4.5.0"), values);
    QVERIFY(vehicle);
    auto* const sensors = qobject_cast<APMSensorsComponent*>(APMSetupTest::component(vehicle, "APMSensorsComponent"));
    QVERIFY(sensors);
    QCOMPARE(sensors->compassSetupNeeded(), compassNeeded);
    QCOMPARE(sensors->accelSetupNeeded(), accelNeeded);
    QCOMPARE(sensors->setupComplete(), !compassNeeded && !accelNeeded);

    // All three accelerometer offsets at zero: never calibrated; the component follows.
    QSignalSpy changed(sensors, &VehicleComponent::setupCompleteChanged);
    // Written one after another, so the component passes through states with some offsets still
    // set; only the last write can make it incomplete. In the INS_ACCOFFS_X row the first offset
    // is zero already.
    for (const char* offset : { "INS_ACCOFFS_X", "INS_ACCOFFS_Y", "INS_ACCOFFS_Z" }) {
        _setOnVehicle(vehicle, QLatin1String(offset), 0);
    }
    QTRY_VERIFY(sensors->accelSetupNeeded());
    QVERIFY(changed.count() >= 1);
    QVERIFY(!sensors->setupComplete());
}

// FRAME_CLASS 0 means an undefined frame. Six of the other components then have to name the frame
// as the step to do first, while the motors do not wait for it.
void tst_APMAutoPilotPlugin::frameRule()
{
    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    values.insert(QStringLiteral("FRAME_CLASS"), 0);
    Vehicle* const vehicle = _connect(typeQuadrotor, QStringLiteral("4.5.0"), values);
    QVERIFY(vehicle);
    AutoPilotPlugin* const plugin = vehicle->autopilotPlugin();
    VehicleComponent* const airframe = APMSetupTest::component(vehicle, "APMAirframeComponent");
    QVERIFY(!airframe->setupComplete());
    for (const char* name : { "APMRadioComponent", "APMSensorsComponent", "APMPowerComponent", "APMSafetyComponent",
             "APMTuningComponent", "APMFlightModesComponent" }) {
        QCOMPARE(plugin->prerequisiteSetup(APMSetupTest::component(vehicle, name)), QStringLiteral("Frame"));
    }
    QCOMPARE(plugin->prerequisiteSetup(APMSetupTest::component(vehicle, "APMMotorComponent")), QString());

    // Class 2 is Hexa. A defined frame completes the airframe, lifts the prerequisite from the
    // components behind it and, as the rest is calibrated, completes the plug-in's setup too.
    _setOnVehicle(vehicle, QStringLiteral("FRAME_CLASS"), 2);
    QTRY_VERIFY(airframe->setupComplete());
    QCOMPARE(plugin->prerequisiteSetup(APMSetupTest::component(vehicle, "APMSensorsComponent")), QString());
    QTRY_VERIFY(plugin->setupComplete());
}

// Supplies main() with an application object; the .moc include that follows compiles the
// meta-object code of the test class defined above.
QTEST_MAIN(tst_APMAutoPilotPlugin)
#include "tst_APMAutoPilotPlugin.moc"
