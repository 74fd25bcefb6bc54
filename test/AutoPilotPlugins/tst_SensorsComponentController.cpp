// The PX4 sensors page's controller against a scripted PX4 vehicle over UDP that answers the
// calibration commands and plays the firmware's "[cal] " status texts: the commands sent, the
// orientation sides, progress, log and buttons of a real QML page offscreen, how a calibration
// ends, the factory reset, and texts that must change nothing.

#include "SensorsComponentController.h"
#include "SetupTestFixture.h"
#include "TestVehicleCalibration.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

namespace {

using Kind = TestVehicleCalibration::Kind;

// The items the sensors page hands its controller, in a real QML scene.
const char* const pageQml = R"(
import QtQuick
import QtQuick.Controls
import Korvane.Controllers

Item {
    property alias controller: controller
    property alias log: log
    property alias bar: bar
    property alias help: help
    property alias compass: compass
    property alias cancel: cancel
    TextArea { id: log }
    ProgressBar { id: bar; from: 0; to: 1 }
    Text { id: help }
    Button { id: compass }
    Button { id: gyro }
    Button { id: accel }
    Button { id: airspeed }
    Button { id: level }
    Button { id: cancel }
    Button { id: orientations }
    SensorsComponentController {
        id: controller
        statusLog: log
        progressBar: bar
        orientationCalAreaHelpText: help
        compassButton: compass
        gyroButton: gyro
        accelButton: accel
        airspeedButton: airspeed
        levelButton: level
        cancelButton: cancel
        setOrientationsButton: orientations
    }
}
)";

} // namespace

// Each test drives the controller of a live QML page and plays the vehicle's side of the
// calibration. init() connects a fresh scripted vehicle and only then creates the page, so the
// controller finds that vehicle. A test usually sets the script the vehicle plays when a
// calibration command arrives, calls the controller, and sends further status texts through
// _play(). Replies travel over a real link, so a test first polls for the effect of the last text
// sent and then checks the rest directly. Results are read from the page's items, the controller's
// properties and signals, the commands recorded by _calibration and the messages collected by
// _backend.
class tst_SensorsComponentController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void calibrationCommands_data();
    void calibrationCommands();
    void compassSidesAndRotation();
    void progress();
    void unsupportedVersion_data();
    void unsupportedVersion();
    void endings_data();
    void endings();
    void levelKeepsLogGyroResets();
    void otherVehicleIgnored();
    void factoryReset_data();
    void factoryReset();

private:
    // This and the two readers below go through the root item's aliases without a null check, so
    // they need the page that init() created.
    QString _log() const { return _page->property("log").value<QObject*>()->property("text").toString(); }
    double _bar() const { return _page->property("bar").value<QObject*>()->property("value").toDouble(); }
    QString _help() const { return _page->property("help").value<QObject*>()->property("text").toString(); }
    // The name must be one of the page's root aliases; among the buttons only "compass" and
    // "cancel" are. Another name, such as "gyro", gives an invalid property and so a null item to
    // dereference.
    bool _enabled(const char* item) const { return _page->property(item).value<QQuickItem*>()->isEnabled(); }
    // Sends the texts in order and does not wait for the controller to see them, so callers follow
    // it with a QTRY check.
    void _play(const QStringList& texts);

    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<TestVehicleCalibration> _calibration;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QObject> _page;
    // Not owned: it is an object inside _page, valid from the end of init() until cleanup() resets
    // the page.
    SensorsComponentController* _controller = nullptr;
    Vehicle* _vehicle = nullptr;
};

// Runs once for the whole process; everything tied to one vehicle is rebuilt in init() for each
// test and data row.
void tst_SensorsComponentController::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoSensorsComponentControllerTest"));
}

void tst_SensorsComponentController::init()
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    _calibration = std::make_unique<TestVehicleCalibration>(*_testVehicle);
    _calibration->setIntervalMsecs(2);
    // Both parameters are set before the vehicle connects, so their values are in place when its
    // parameters are read. Only these two sides of the compass calibration are then expected to
    // show.
    _testVehicle->parameters().setInt(QStringLiteral("CAL_MAG_SIDES"), 34);
    _testVehicle->parameters().setInt(QStringLiteral("CAL_GYRO0_ID"), 0);
    _vehicle = SetupTest::connectWithParameters(*_testVehicle, *_links);
    QVERIFY(_vehicle);
    _engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(_engine.get());
    component.setData(pageQml, QUrl(QStringLiteral("qrc:/tst_SensorsComponentController.qml")));
    // The caller owns what create() returns, so _page holds it. The local component may go
    // afterwards, but the engine must outlive the page.
    _page.reset(component.create());
    QVERIFY2(_page, qPrintable(component.errorString()));
    _controller = _page->property("controller").value<SensorsComponentController*>();
    QVERIFY(_controller);
    QCOMPARE(_controller->vehicle(), _vehicle);
}

// The page goes before the engine that runs its QML, and the controller with it. _calibration was
// built on *_testVehicle, so it goes before the vehicle. The order is explicit because destruction
// by member order would only happen after the last test, not between tests.
void tst_SensorsComponentController::cleanup()
{
    _page.reset();
    _engine.reset();
    _links.reset();
    _calibration.reset();
    _testVehicle.reset();
    _backend.reset();
}

void tst_SensorsComponentController::_play(const QStringList& texts)
{
    for (const QString& text : texts) {
        _calibration->sendStatusText(text);
    }
}

// Each row names the controller method, the request the vehicle should record, and the single
// command parameter that carries a value. Accelerometer and level share parameter 5 and differ
// only in the value, 1 against 2.
void tst_SensorsComponentController::calibrationCommands_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("param"); // 1-based
    QTest::addColumn<float>("value");

    QTest::newRow("compass") << "calibrateCompass" << int(TestVehicleCalibration::Mag) << 2 << 1.0f;
    QTest::newRow("gyro") << "calibrateGyro" << int(TestVehicleCalibration::Gyro) << 1 << 1.0f;
    QTest::newRow("accelerometer") << "calibrateAccel" << int(TestVehicleCalibration::Accel) << 5 << 1.0f;
    QTest::newRow("level") << "calibrateLevel" << int(TestVehicleCalibration::Level) << 5 << 2.0f;
    QTest::newRow("airspeed") << "calibrateAirspeed" << int(TestVehicleCalibration::Airspeed) << 6 << 1.0f;
}

void tst_SensorsComponentController::calibrationCommands()
{
    QFETCH(QString, method);
    QFETCH(int, kind);
    QFETCH(int, param);
    QFETCH(float, value);

    // Called by name so that the row can choose the method; invokeMethod returns false when no
    // invokable method has that name, which fails the row here.
    QVERIFY(QMetaObject::invokeMethod(_controller, method.toLatin1().constData()));
    QTRY_COMPARE(_calibration->requests().size(), 1);
    QCOMPARE(int(_calibration->requests().first()), kind);
    const TestVehicleCommands::Command command = _calibration->lastCommand(Kind(kind));
    QCOMPARE(command.command, uint16_t(241));
    for (int i = 0; i < 7; ++i) {
        // Every parameter but the row's own must be zero. For the accelerometer row, param 5 means
        // index 4 holds 1 and the other six hold 0, so a command that asked for two calibrations
        // at once would fail.
        QCOMPARE(command.params[i], i == param - 1 ? value : 0.0f);
    }
    // The cancel button waits for the firmware's start.
    QVERIFY(!_enabled("cancel"));
}

void tst_SensorsComponentController::compassSidesAndRotation()
{
    // The script is set before the command goes out, because the vehicle plays it in answer to
    // that command. It holds only the start, which leaves the calibration open for the texts
    // played below.
    _calibration->setScript(TestVehicleCalibration::Mag, { "[cal] calibration started: 2 mag" });
    QSignalSpy visible(_controller, &SensorsComponentController::orientationCalSidesVisibleChanged);
    _controller->calibrateCompass();
    QTRY_VERIFY(_controller->showOrientationCalArea());
    QVERIFY(visible.count() > 0);
    // CAL_MAG_SIDES 34: bits 1 and 5.
    QVERIFY(_controller->orientationCalNoseDownSideVisible());
    QVERIFY(_controller->orientationCalDownSideVisible());
    // 34 is 2 + 32, so exactly two sides are shown and the other four must stay hidden.
    QVERIFY(!_controller->orientationCalUpsideDownSideVisible());
    QVERIFY(!_controller->orientationCalLeftSideVisible());
    QVERIFY(!_controller->orientationCalRightSideVisible());
    QVERIFY(!_controller->orientationCalTailDownSideVisible());
    QVERIFY(!_controller->orientationCalNoseDownSideDone());
    QVERIFY(!_enabled("compass"));
    QVERIFY(_enabled("cancel"));

    // The firmware's "front" is the controller's nose-down side. The compass needs rotation on a
    // side, so the rotate flag and the help text change along with the progress state.
    _play({ "[cal] front orientation detected" });
    QTRY_VERIFY(_controller->orientationCalNoseDownSideInProgress());
    QVERIFY(_controller->orientationCalNoseDownSideRotate());
    QCOMPARE(_help(), QStringLiteral("Rotate the vehicle continuously as shown in the diagram until marked as Completed"));

    // An unknown side is logged and changes nothing.
    _play({ "[cal] sideways orientation detected", "[cal] front side done, rotate to a different side" });
    QTRY_VERIFY(_controller->orientationCalNoseDownSideDone());
    // The unknown side was sent before the text that completed the front side, so it has already
    // been handled and the log needs no further wait.
    QVERIFY(_log().contains(QStringLiteral("[cal] sideways orientation detected")));
    QVERIFY(!_controller->orientationCalNoseDownSideInProgress());
    QVERIFY(!_controller->orientationCalNoseDownSideRotate());
    QVERIFY(!_controller->orientationCalDownSideInProgress());

    QSignalSpy magComplete(_controller, &SensorsComponentController::magCalComplete);
    _play({ "[cal] calibration done: 2 mag" });
    // The end of the compass calibration is announced by its own signal; the bar, help text and
    // buttons are already in their final state by then, so they are checked without polling.
    QTRY_COMPARE(magComplete.count(), 1);
    QCOMPARE(_bar(), 1.0);
    QCOMPARE(_help(), QStringLiteral("Calibration complete"));
    QVERIFY(_enabled("compass"));
    QVERIFY(!_enabled("cancel"));
}

// Covers how progress texts reach the bar, and that the accelerometer asks for a still vehicle
// where the compass asks for rotation.
void tst_SensorsComponentController::progress()
{
    _calibration->setScript(TestVehicleCalibration::Accel, { "[cal] calibration started: 2 accel" });
    _controller->calibrateAccel();
    QTRY_VERIFY(_controller->showOrientationCalArea());
    // The tail-down side shows here although CAL_MAG_SIDES leaves it out for the compass: the mask
    // does not limit the accelerometer's sides.
    QVERIFY(_controller->orientationCalTailDownSideVisible());
    _play({ "[cal] progress <42>" });
    // 42 percent becomes 0.42 on the bar. The comparison is in float because a value that passed
    // through float does not equal the double 0.42.
    QTRY_COMPARE(float(_bar()), 0.42f);
    // A progress text that can be read moves the bar and stays out of the log; the unreadable one
    // below is logged and leaves the bar alone.
    QVERIFY(!_log().contains(QStringLiteral("progress")));
    // The orientation text works as a marker: once the down side is in progress, the unreadable
    // progress text before it has been handled, and the bar must still stand at 0.42.
    _play({ "[cal] progress <x>", "[cal] down orientation detected" });
    QTRY_VERIFY(_controller->orientationCalDownSideInProgress());
    QCOMPARE(float(_bar()), 0.42f);
    QVERIFY(_log().contains(QStringLiteral("[cal] progress <x>")));
    QCOMPARE(_help(), QStringLiteral("Hold still in the current orientation"));
    QVERIFY(!_controller->orientationCalDownSideRotate());
}

// The number after "started:" is the version, and 2 is the one the other tests use. A different
// number and a missing one must both be refused.
void tst_SensorsComponentController::unsupportedVersion_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("version 1") << "[cal] calibration started: 1 gyro";
    QTest::newRow("kind alone") << "[cal] calibration started: gyro";
}

void tst_SensorsComponentController::unsupportedVersion()
{
    QFETCH(QString, start);
    // After a refused start, the "done" text is only logged. With version 2 the same text would
    // emit resetStatusTextArea, as levelKeepsLogGyroResets() shows, so a count of 0 below proves
    // it was not acted on.
    _calibration->setScript(TestVehicleCalibration::Gyro, { start, "[cal] calibration done: gyro" });
    QSignalSpy reset(_controller, &SensorsComponentController::resetStatusTextArea);
    _controller->calibrateGyro();
    QTRY_VERIFY(_log().contains(QStringLiteral("[cal] calibration done: gyro")));
    QVERIFY(_log().contains(QStringLiteral("Unsupported calibration firmware version, using log")));
    QVERIFY(!_controller->showOrientationCalArea());
    QCOMPARE(reset.count(), 0);

    // The next calibration starts afresh.
    _calibration->setScript(TestVehicleCalibration::Gyro, { "[cal] calibration started: 2 gyro" });
    _controller->calibrateGyro();
    QTRY_VERIFY(_controller->showOrientationCalArea());
    QVERIFY(_controller->orientationCalDownSideVisible());
}

// The last two rows play the same text; only a preceding cancelCalibration() tells an operator's
// cancel, which clears the log area quietly, from the firmware's, which is reported as a failure.
void tst_SensorsComponentController::endings_data()
{
    QTest::addColumn<bool>("cancelFirst");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("failureShown");
    QTest::addColumn<int>("resets");

    QTest::newRow("failed") << false << "[cal] calibration failed: timeout" << true << 0;
    QTest::newRow("cancelled by the firmware") << false << "[cal] calibration cancelled" << true << 0;
    QTest::newRow("cancelled by the operator") << true << "[cal] calibration cancelled" << false << 1;
}

void tst_SensorsComponentController::endings()
{
    QFETCH(bool, cancelFirst);
    QFETCH(QString, ending);
    QFETCH(bool, failureShown);
    QFETCH(int, resets);

    const QString failure = QStringLiteral("Calibration failed. Calibration log will be displayed.");
    _calibration->setScript(TestVehicleCalibration::Accel, { "[cal] calibration started: 2 accel" });
    _controller->calibrateAccel();
    QTRY_VERIFY(_controller->showOrientationCalArea());
    // Created once the start has been seen, so it counts only what the ending emits.
    QSignalSpy reset(_controller, &SensorsComponentController::resetStatusTextArea);
    if (cancelFirst) {
        _controller->cancelCalibration();
        // Checked without polling: the waiting state and the disabled button are set within the
        // call, before the vehicle answers.
        QVERIFY(_controller->waitingForCancel());
        QVERIFY(!_enabled("cancel"));
        // The ending is played only after the vehicle has received the cancel, as the answer to
        // it.
        QTRY_VERIFY(_calibration->requests().contains(TestVehicleCalibration::Cancel));
    }
    _play({ ending });
    QTRY_VERIFY(!_controller->showOrientationCalArea());
    QVERIFY(!_controller->waitingForCancel());
    QCOMPARE(_backend->messages.contains(failure), failureShown);
    QCOMPARE(reset.count(), resets);
    QCOMPARE(_bar(), 0.0);
    // However it ended, the buttons come back.
    QVERIFY(_enabled("compass"));
    QVERIFY(!_enabled("cancel"));
    // No longer listening: a later start changes nothing.
    QSignalSpy texts(_vehicle, &Vehicle::textMessageReceived);
    // The spy on the vehicle's own signal shows that the text arrived. Without that wait, the
    // checks below could pass simply because nothing had been delivered yet.
    _play({ "[cal] calibration started: 2 gyro" });
    QTRY_COMPARE(texts.count(), 1);
    QVERIFY(!_controller->showOrientationCalArea());
    QVERIFY(_enabled("compass"));
}

// Level finishes with a full bar, keeps its log and never opens the orientation area, while gyro
// asks for the text area to be reset at its end.
void tst_SensorsComponentController::levelKeepsLogGyroResets()
{
    _calibration->setScript(TestVehicleCalibration::Level,
        { "[cal] calibration started: 2 level", "[cal] calibration done: level" });
    QSignalSpy reset(_controller, &SensorsComponentController::resetStatusTextArea);
    _controller->calibrateLevel();
    QTRY_VERIFY(_log().contains(QStringLiteral("[cal] calibration done: level")));
    QTRY_COMPARE(_bar(), 1.0);
    QCOMPARE(reset.count(), 0);
    QVERIFY(!_controller->showOrientationCalArea());

    _calibration->setScript(TestVehicleCalibration::Gyro,
        { "[cal] calibration started: 2 gyro", "[cal] calibration done: gyro" });
    _controller->calibrateGyro();
    // The spy is the one from the level run, so 1 is the total for both calibrations.
    QTRY_COMPARE(reset.count(), 1);
}

void tst_SensorsComponentController::otherVehicleIgnored()
{
    _calibration->setScript(TestVehicleCalibration::Gyro, { "[cal] calibration started: 2 gyro" });
    _controller->calibrateGyro();
    QTRY_VERIFY(_controller->showOrientationCalArea());
    // A second vehicle on the same link: its texts are its own.
    _calibration->sendStatusText(QStringLiteral("[cal] calibration failed: elsewhere"), 6, 77);
    // Sent after the other vehicle's failure, so when this text takes effect the failure has
    // already passed through without ending the calibration.
    _calibration->sendStatusText(QStringLiteral("[cal] down orientation detected"));
    QTRY_VERIFY(_controller->orientationCalDownSideInProgress());
    QVERIFY(!_log().contains(QStringLiteral("elsewhere")));
    QVERIFY(_controller->showOrientationCalArea());
}

void tst_SensorsComponentController::factoryReset_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepted") << 0 << "Reset successful";
    QTest::newRow("denied") << 2 << "Reset failed";
}

// The vehicle's result alone decides the message: 0 gives "Reset successful" and 2 gives "Reset
// failed". The command is the same in both rows.
void tst_SensorsComponentController::factoryReset()
{
    QFETCH(int, result);
    QFETCH(QString, message);
    _calibration->setResult(TestVehicleCalibration::StorageReset, uint8_t(result));
    _controller->resetFactoryParameters();
    // The message depends on the vehicle's answer, so once it is there the command has been
    // recorded and can be read without waiting.
    QTRY_VERIFY(_backend->messages.contains(message));
    const TestVehicleCommands::Command command = _calibration->lastCommand(TestVehicleCalibration::StorageReset);
    QCOMPARE(command.command, uint16_t(245));
    QCOMPARE(command.params[0], 3.0f);
    QCOMPARE(command.params[1], -1.0f);
    QCOMPARE(command.params[2], 0.0f);
}

// The page uses Qt Quick Controls, so the test needs a GUI application object, not just a core
// one. The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_SensorsComponentController)
#include "tst_SensorsComponentController.moc"
