// The ArduPilot sensor calibration page's controller against a scripted ArduPilot copter over UDP
// that plays the firmware's calibrations: the six-sided accelerometer calibration driven by the
// vehicle's position requests and the page's Next, the compass calibration with MAG_CAL_PROGRESS
// and MAG_CAL_REPORT, the known-heading calibration, the acknowledged calibrations, the status
// texts shown, and messages of another vehicle ignored.

#include "APMSensorsComponentController.h"
#include "APMSetupTestFixture.h"
#include "TestVehicleAPMCalibration.h"
#include "msgs/command_ack.h"
#include "msgs/statustext.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

namespace {

constexpr int typeQuadrotor = 2;
constexpr int msgIdCommandAck = 77;
constexpr int cmdPreflightCalibration = 241;
constexpr int cmdFixedMagCalYaw = 42006;
constexpr int cmdDoStartMagCal = 42424;
constexpr int cmdDoCancelMagCal = 42426;
// MAVLink result codes carried by COMMAND_ACK. In progress is the one that leaves a calibration
// running; the other two end it.
constexpr uint8_t resultAccepted = 0;
constexpr uint8_t resultFailed = 4;
constexpr uint8_t resultInProgress = 5;
// Compared as a whole message, so it must match the controller's wording exactly. Its presence or
// absence is how the tests tell a reported failure from a success.
const QString failedText = QStringLiteral("Calibration failed. Calibration log will be displayed.");

// The page's items: a log with a script append, a progress bar, buttons and the help text.
const char* const pageItems = R"(
import QtQuick
Item {
    property alias log: log
    property alias progress: progress
    property alias next: next
    property alias cancel: cancel
    property alias help: help
    Item { id: log; property var lines: []; function append(text) { lines.push(text); linesChanged() } }
    Item { id: progress; property real value: -1 }
    Item { id: next; enabled: false }
    Item { id: cancel; enabled: false }
    Item { id: help; property string text }
}
)";

} // namespace

// Three parties take part in each test. The controller sends commands, TestVehicleAPMCalibration
// answers for the firmware, and a small QML object stands for the page whose items the controller
// writes to. The tests set the answers first, start a calibration, then read the log, progress and
// button states back from the items and the commands back from the vehicle.
class tst_APMSensorsComponentController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void accelSixSides_data();
    void accelSixSides();
    void repeatedAndForeignPositionsIgnored();
    void acknowledgedCalibrations_data();
    void acknowledgedCalibrations();
    void foreignAndOutOfPlaceAcksIgnored();
    void compass_data();
    void compass();
    void compassStartRefusedRestoresFit();
    void compassReportsChecked();
    void cancelCompass();
    void cancelAccel();
    void knownHeading_data();
    void knownHeading();
    void knownHeadingMask_data();
    void knownHeadingMask();
    void motorInterferenceEndsWithNext();
    void statusTexts_data();
    void statusTexts();

private:
    bool _setUp(const QHash<QString, float>& changes = {});
    // The log item keeps its lines in a script array, and the conversion to a string list gives
    // them in the order they were appended.
    QStringList _log() const { return _items->property("log").value<QObject*>()->property("lines").toStringList(); }
    // The name has to be one of the aliases declared in pageItems. Any other name gives a null
    // pointer, which the helpers below use without a check.
    QObject* _item(const char* name) const { return _items->property(name).value<QObject*>(); }
    // The item starts at -1, so a 0 read here was written by the controller and is not the
    // untouched start value.
    double _progress() const { return _item("progress")->property("value").toDouble(); }
    bool _enabled(const char* name) const { return _item(name)->property("enabled").toBool(); }
    // Filters the commands received since the last clearReceived() and keeps their order, so
    // first() is the start of a calibration and last() the latest request.
    QList<TestVehicleCommands::Command> _commands(int command) const
    {
        QList<TestVehicleCommands::Command> found;
        for (const TestVehicleCommands::Command& c : _testVehicle->commands().received()) {
            if (c.command == command) {
                found << c;
            }
        }
        return found;
    }
    void _sendText(const char* text)
    {
        // Zero-filled and as wide as the message's text field, because packing copies all 50 bytes
        // whatever the length of the text. Longer texts are cut to 49 characters and a terminator.
        char buffer[50] = {};
        qstrncpy(buffer, text, sizeof(buffer));
        _testVehicle->send(
            mavlink_pack_statustext, uint8_t(6), static_cast<const char*>(buffer), uint16_t(0), uint8_t(0));
    }

    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    // Built on a reference to _testVehicle, so it has to be created after it and destroyed before
    // it.
    std::unique_ptr<TestVehicleAPMCalibration> _calibration;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QObject> _items;
    std::unique_ptr<APMSensorsComponentController> _controller;
    Vehicle* _vehicle = nullptr;
};

void tst_APMSensorsComponentController::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoAPMSensorsComponentControllerTest"));
}

void tst_APMSensorsComponentController::init()
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    _calibration = std::make_unique<TestVehicleAPMCalibration>(*_testVehicle);
    _engine = std::make_unique<QQmlEngine>();
}

// The order follows who uses whom: the controller holds the page items, the items belong to the
// QML engine's world, and the calibration script refers to the scripted vehicle. Resetting an item
// before the controller would leave the controller with pointers to freed objects.
void tst_APMSensorsComponentController::cleanup()
{
    _controller.reset();
    _items.reset();
    _engine.reset();
    _links.reset();
    _calibration.reset();
    _testVehicle.reset();
    _backend.reset();
    _vehicle = nullptr;
}

// Connects a copter with the calibrated parameters, overridden by the given changes, and hands the
// page's items to a new controller. It returns false when the vehicle does not connect or the QML
// fails to load; _controller is still null then, so callers must check the result.
bool tst_APMSensorsComponentController::_setUp(const QHash<QString, float>& changes)
{
    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        values.insert(it.key(), it.value());
    }
    _vehicle = APMSetupTest::connect(*_testVehicle, *_links, typeQuadrotor, QStringLiteral("4.5.0"), values);
    if (!_vehicle) {
        return false;
    }
    QQmlComponent component(_engine.get());
    component.setData(pageItems, QUrl());
    // create() returns null when the inline QML has an error. The component's errors are printed,
    // as the failing QVERIFY in the caller would not show the reason.
    _items.reset(component.create());
    if (!_items) {
        qWarning() << component.errors();
        return false;
    }
    _controller = std::make_unique<APMSensorsComponentController>();
    // The controller needs its items before a calibration starts, since starting one already
    // writes to the log, the buttons and the help text.
    _controller->setStatusLog(qobject_cast<QQuickItem*>(_item("log")));
    _controller->setProgressBar(qobject_cast<QQuickItem*>(_item("progress")));
    _controller->setNextButton(qobject_cast<QQuickItem*>(_item("next")));
    _controller->setCancelButton(qobject_cast<QQuickItem*>(_item("cancel")));
    _controller->setOrientationCalAreaHelpText(qobject_cast<QQuickItem*>(_item("help")));
    // Done last, so the commands and writes the tests count begin with the calibration itself.
    _testVehicle->clearReceived();
    return true;
}

void tst_APMSensorsComponentController::accelSixSides_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("success") << false;
    QTest::newRow("failure") << true;
}

// Walks all six positions. Each Next press acknowledges the current side, the vehicle answers by
// asking for the next one, and that request marks the previous side done. The rows differ in the
// report that follows the sixth press.
void tst_APMSensorsComponentController::accelSixSides()
{
    QFETCH(bool, fails);
    QVERIFY(_setUp());
    _calibration->setAccelFails(fails);
    QSignalSpy complete(_controller.get(), &APMSensorsComponentController::calibrationComplete);
    QSignalSpy buttons(_controller.get(), &APMSensorsComponentController::setAllCalButtonsEnabled);

    // False asks for the six-sided calibration; true would start the simple one, which needs no
    // positions.
    _controller->calibrateAccel(false);
    QVERIFY(_controller->showOrientationCalArea());
    QVERIFY(_controller->orientationCalTailDownSideVisible());
    QCOMPARE(_item("help")->property("text").toString(),
        QStringLiteral("Hold still in the current orientation and press Next when ready"));
    // The first signal of a calibration disables the page's calibration buttons, and the last one,
    // checked further down, enables them again.
    QCOMPARE(buttons.first().first().toBool(), false);
    // The vehicle asks for the level position first.
    QTRY_VERIFY(_controller->orientationCalDownSideInProgress());
    QVERIFY(_enabled("next"));
    const QList<TestVehicleCommands::Command> start = _commands(cmdPreflightCalibration);
    QCOMPARE(start.count(), 1);
    // The array counts from 0, so index 4 is the command's fifth parameter. The value selects the
    // kind: 1 here, while the acknowledged calibrations use 2 for level and 4 for the simple
    // accelerometer one.
    QCOMPARE(start.first().params[4], 1.0f);

    _controller->nextClicked();
    QTRY_VERIFY(_controller->orientationCalLeftSideInProgress());
    QVERIFY(_controller->orientationCalDownSideDone());
    QVERIFY(!_controller->orientationCalDownSideInProgress());
    // Each finished side adds 0.17, so one side gives 0.17 and five sides give the 0.85 checked
    // before the last press.
    QCOMPARE(_progress(), 0.17);
    // Next is a COMMAND_ACK of command 0, result 1, from the ground station's planner component.
    const QList<TestVehicle::Frame> acks = _testVehicle->receivedOf(msgIdCommandAck);
    QCOMPARE(acks.count(), 1);
    QCOMPARE(acks.first().message.compid, uint8_t(190));
    mavlink_command_ack_t ack {};
    mavlink_decode_command_ack(&acks.first().message, &ack);
    QCOMPARE(ack.command, uint16_t(0));
    QCOMPARE(ack.result, uint8_t(1));

    // Two positions, level and left, have been requested by now, so the loop begins with the
    // third. Waiting for the request after each press keeps one press to one side; pressing ahead
    // of the vehicle would break that pairing.
    for (int side = 3; side <= 6; side++) {
        _controller->nextClicked();
        QTRY_COMPARE(_calibration->positionsSent().count(), side);
    }
    QTRY_VERIFY(_controller->orientationCalUpsideDownSideInProgress());
    QVERIFY(qFuzzyCompare(_progress(), 0.85));
    // The sixth press brings no further position: the vehicle replies with its success or failure,
    // which ends the calibration.
    _controller->nextClicked();
    QTRY_COMPARE(_controller->calibrationInProgress(), 0);
    QCOMPARE(buttons.last().first().toBool(), true);
    // A failure takes the progress back to 0, hides the orientation area and reports the message.
    // A success leaves the progress full, names the calibration in the signal and writes
    // COMPASS_LEARN as 0.
    if (fails) {
        QCOMPARE(complete.count(), 0);
        QCOMPARE(_progress(), 0.0);
        QVERIFY(!_controller->showOrientationCalArea());
        QVERIFY(_backend->messages.contains(failedText));
    } else {
        QCOMPARE(complete.count(), 1);
        QCOMPARE(complete.first().first().toInt(), int(KVXMAVLink::CalibrationAccel));
        QCOMPARE(_progress(), 1.0);
        QVERIFY(_controller->orientationCalUpsideDownSideDone());
        QCOMPARE(_item("help")->property("text").toString(), QStringLiteral("Calibration complete"));
        QTRY_COMPARE(SetupTest::lastWritten(*_testVehicle, QStringLiteral("COMPASS_LEARN")), 0.0f);
        QVERIFY(!_backend->messages.contains(failedText));
    }
}

void tst_APMSensorsComponentController::repeatedAndForeignPositionsIgnored()
{
    QVERIFY(_setUp());
    _controller->calibrateAccel(false);
    QTRY_VERIFY(_controller->orientationCalDownSideInProgress());
    // Sent by the test and not in answer to a Next press, which gives it full control over the
    // order of the requests.
    _calibration->sendVehiclePosition(2);
    QTRY_VERIFY(_controller->orientationCalLeftSideInProgress());

    // Attached after the left side is in progress, so the changes made by the first two positions
    // are not counted.
    QSignalSpy inProgress(_controller.get(), &APMSensorsComponentController::orientationCalSidesInProgressChanged);
    _calibration->sendVehiclePosition(2);
    // Another vehicle's request for the next side, then its success.
    _calibration->sendVehiclePosition(3, 42);
    // This value in place of a side number is the vehicle's success report. Taken from system 42
    // it would wrongly end our calibration.
    _calibration->sendVehiclePosition(16777215, 42);
    // A marker of our own vehicle shows the three were handled before it.
    _calibration->sendVehiclePosition(4);
    QTRY_VERIFY(_controller->orientationCalNoseDownSideInProgress());
    // The single change is the one made by the marker, position 4. A repeated request or a foreign
    // one that got through would add to it.
    QCOMPARE(inProgress.count(), 1);
    // The foreign request for the right side never finished the left one.
    QVERIFY(!_controller->orientationCalLeftSideDone());
    QCOMPARE(_controller->calibrationInProgress(), int(KVXMAVLink::CalibrationAccel));
}

// Each row names the one command parameter that must be non-zero, counted from 0, and what the
// result makes of the calibration. The in-progress row writes a log line but neither completes nor
// fails.
void tst_APMSensorsComponentController::acknowledgedCalibrations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("paramIndex");
    QTest::addColumn<float>("paramValue");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<bool>("completes");

    QTest::newRow("gyro accepted") << "gyro" << 0 << 1.0f << int(resultAccepted) << "Successfully completed" << true;
    QTest::newRow("level accepted") << "level" << 4 << 2.0f << int(resultAccepted) << "Successfully completed" << true;
    QTest::newRow("pressure failed") << "pressure" << 2 << 1.0f << int(resultFailed) << "Failed" << false;
    QTest::newRow("simple accel accepted")
        << "simpleAccel" << 4 << 4.0f << int(resultAccepted) << "Successfully completed" << true;
    QTest::newRow("gyro in progress") << "gyro" << 0 << 1.0f << int(resultInProgress) << "In progress" << false;
}

void tst_APMSensorsComponentController::acknowledgedCalibrations()
{
    QFETCH(QString, operation);
    QFETCH(int, paramIndex);
    QFETCH(float, paramValue);
    QFETCH(int, result);
    QFETCH(QString, lastLine);
    QFETCH(bool, completes);

    QVERIFY(_setUp());
    // The answer has to be set before the calibration starts, since the scripted vehicle replies
    // as soon as the command arrives.
    _calibration->setCommandResult(cmdPreflightCalibration, uint8_t(result));
    QSignalSpy complete(_controller.get(), &APMSensorsComponentController::calibrationComplete);
    if (operation == QLatin1String("gyro")) {
        _controller->calibrateGyro();
    } else if (operation == QLatin1String("level")) {
        _controller->levelHorizon();
    } else if (operation == QLatin1String("pressure")) {
        _controller->calibratePressure();
    } else {
        _controller->calibrateAccel(true);
        // Next is offered while the simple calibration runs.
        QVERIFY(_enabled("next"));
    }
    // While the log is empty the index is -1, and value() then returns an empty string, so the
    // check goes on retrying. last() would assert on an empty list.
    QTRY_COMPARE(_log().value(_log().count() - 1), lastLine);
    const QList<TestVehicleCommands::Command> sent = _commands(cmdPreflightCalibration);
    QCOMPARE(sent.count(), 1);
    // Checks all seven parameters, because a second non-zero one would ask the vehicle for another
    // calibration as well.
    for (int i = 0; i < 7; i++) {
        QCOMPARE(sent.first().params[i], i == paramIndex ? paramValue : 0.0f);
    }
    QCOMPARE(complete.count(), completes ? 1 : 0);
    const bool ended = result != resultInProgress;
    QCOMPARE(_controller->calibrationInProgress() == 0, ended);
    // The message belongs to a failure alone: a calibration in progress has not ended, yet it must
    // not be reported as failed.
    QCOMPARE(_backend->messages.contains(failedText), result == resultFailed);
}

void tst_APMSensorsComponentController::foreignAndOutOfPlaceAcksIgnored()
{
    QVERIFY(_setUp());
    // Packs the acknowledgement under a system id of the test's choosing, which lets the same link
    // carry answers from our vehicle and from a foreign one.
    const auto sendAck = [this](uint8_t systemId, uint16_t command, uint8_t result) {
        mavlink_message_t message {};
        mavlink_pack_command_ack(systemId, 1, TestVehicle::packChannel, &message, command, result, 0, 0, 0, 0);
        _testVehicle->sendMessage(message);
    };
    // A gyro calibration held busy: another vehicle's acceptance and an answer to another command
    // leave it running; the vehicle's own answer ends it.
    _calibration->setCommandResult(cmdPreflightCalibration, resultInProgress);
    _controller->calibrateGyro();
    QTRY_COMPARE(_log().last(), QStringLiteral("In progress"));
    sendAck(42, cmdPreflightCalibration, resultAccepted);
    sendAck(uint8_t(_testVehicle->systemId()), cmdDoStartMagCal, resultFailed);
    // Sent after the two answers that must be ignored, so once this one has ended the calibration
    // the others have been passed over already.
    sendAck(uint8_t(_testVehicle->systemId()), cmdPreflightCalibration, resultAccepted);
    QTRY_COMPARE(_controller->calibrationInProgress(), 0);
    // mid(1) leaves out the opening line. Had either stray answer been accepted, its result would
    // stand between these two lines.
    QCOMPARE(_log().mid(1), (QStringList { "In progress", "Successfully completed" }));

    // The six-sided accelerometer calibration is driven by positions only: an acknowledgement of the
    // calibration command does not end it.
    _controller->calibrateAccel(false);
    QTRY_VERIFY(_controller->orientationCalDownSideInProgress());
    // A failure is the strongest test: if it were accepted, the calibration would end with the
    // failure message. The position sent right after it shows that the acknowledgement has been
    // dealt with.
    sendAck(uint8_t(_testVehicle->systemId()), cmdPreflightCalibration, resultFailed);
    _calibration->sendVehiclePosition(2);
    QTRY_VERIFY(_controller->orientationCalLeftSideInProgress());
    QCOMPARE(_controller->calibrationInProgress(), int(KVXMAVLink::CalibrationAccel));
    QVERIFY(!_backend->messages.contains(failedText));
}

// A report status of 4 is a success and 5 is a fit below the threshold. In the first row the
// second status has no effect, because that vehicle has one compass. "Continue rotating..."
// appears after a compass finishes while another is still being calibrated.
void tst_APMSensorsComponentController::compass_data()
{
    QTest::addColumn<bool>("secondCompass");
    QTest::addColumn<int>("secondStatus");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<bool>("succeeds");

    QTest::newRow("one compass") << false << 4
                                 << QStringList { "Compass 1 calibration complete",
                                        "All compasses calibrated successfully",
                                        "YOU MUST REBOOT YOUR VEHICLE NOW FOR NEW SETTINGS TO TAKE AFFECT" }
                                 << true;
    QTest::newRow("second compass below threshold")
        << true << 5
        << QStringList { "Compass 1 calibration complete", "Continue rotating...",
               "Compass 2 calibration below quality threshold", "Compass calibration failed",
               "YOU MUST REBOOT YOUR VEHICLE NOW AND RETRY COMPASS CALIBRATION PRIOR TO FLIGHT" }
        << false;
}

void tst_APMSensorsComponentController::compass()
{
    QFETCH(bool, secondCompass);
    QFETCH(int, secondStatus);
    QFETCH(QStringList, expectedLines);
    QFETCH(bool, succeeds);

    QHash<QString, float> changes;
    if (secondCompass) {
        // A device id makes the second compass present, so it joins the calibration; the offsets
        // come with it as they would on a calibrated vehicle.
        changes = { { "COMPASS_DEV_ID2", 131874 }, { "COMPASS_OFS2_X", 1 }, { "COMPASS_OFS2_Y", 2 },
            { "COMPASS_OFS2_Z", 3 } };
    }
    QVERIFY(_setUp(changes));
    _calibration->setCompassReport(0, 4, 7.5f);
    _calibration->setCompassReport(1, uint8_t(secondStatus), 99.0f);
    QSignalSpy complete(_controller.get(), &APMSensorsComponentController::calibrationComplete);

    _controller->calibrateCompass();
    QTRY_COMPARE(_commands(cmdDoStartMagCal).count(), 1);
    // Starting sends a cancel along with the start, so one cancel is expected even though the
    // operator did not ask for it. cancelCompass() counts on this as well.
    QCOMPARE(_commands(cmdDoCancelMagCal).count(), 1);
    const TestVehicleCommands::Command start = _commands(cmdDoStartMagCal).first();
    // A bit mask of the compasses to calibrate: 1 for the first alone, 3 (binary 11) for the first
    // and second.
    QCOMPARE(start.params[0], secondCompass ? 3.0f : 1.0f);
    QCOMPARE(start.params[1], 0.0f);
    QCOMPARE(start.params[2], 1.0f);
    // The fit is raised to 100 for the calibration, then given back.
    QCOMPARE(SetupTest::paramSets(*_testVehicle).first().name, QStringLiteral("COMPASS_CAL_FIT"));
    QCOMPARE(SetupTest::paramSets(*_testVehicle).first().value, 100.0f);
    QTRY_COMPARE(_controller->calibrationInProgress(), 0);
    // The restored value is written as a parameter of its own after the calibration has ended, so
    // it needs a wait separate from the one above.
    QTRY_COMPARE(SetupTest::lastWritten(*_testVehicle, QStringLiteral("COMPASS_CAL_FIT")), 16.0f);

    QStringList lines = _log();
    // The instruction line is taken off first, so the remaining lines can be compared as a
    // complete list in which an extra or missing line fails.
    QCOMPARE(lines.takeFirst(),
        QStringLiteral("Rotate the vehicle randomly around all axes until the progress bar fills all the way to the "
                       "right ."));
    QCOMPARE(lines, expectedLines);
    QCOMPARE(complete.count(), succeeds ? 1 : 0);
    // Results are kept per compass: the first stays a success with its fitness of 7.5 even in the
    // row where the second fails the whole calibration.
    QCOMPARE(_controller->compass1CalSucceeded(), true);
    QCOMPARE(_controller->compass1CalFitness(), 7.5);
    QCOMPARE(_controller->compass2CalSucceeded(), succeeds);
    // Compass 3 takes no part: counted as succeeded with fitness 0.
    QVERIFY(_controller->compass3CalSucceeded());
    QCOMPARE(_controller->compass3CalFitness(), 0.0);
    QCOMPARE(_backend->messages.contains(failedText), !succeeds);
}

// COMPASS_CAL_FIT is changed before the vehicle has agreed to start, so a refusal has to undo it.
// Otherwise the vehicle would keep the relaxed limit with no calibration ever run.
void tst_APMSensorsComponentController::compassStartRefusedRestoresFit()
{
    QVERIFY(_setUp());
    _calibration->setStartMagCalResult(resultFailed);
    QSignalSpy buttons(_controller.get(), &APMSensorsComponentController::setAllCalButtonsEnabled);

    _controller->calibrateCompass();
    QTRY_COMPARE(_commands(cmdDoStartMagCal).count(), 1);
    // The refusal reaches the controller: the fit comes back and the page is free again.
    QTRY_COMPARE(SetupTest::lastWritten(*_testVehicle, QStringLiteral("COMPASS_CAL_FIT")), 16.0f);
    QTRY_COMPARE(_controller->calibrationInProgress(), 0);
    QCOMPARE(buttons.last().first().toBool(), true);
    QCOMPARE(_log().last(), QStringLiteral("Failed"));
}

void tst_APMSensorsComponentController::compassReportsChecked()
{
    QHash<QString, float> changes
        = { { "COMPASS_DEV_ID2", 131874 }, { "COMPASS_OFS2_X", 1 }, { "COMPASS_OFS2_Y", 2 }, { "COMPASS_OFS2_Z", 3 } };
    QVERIFY(_setUp(changes));
    // The vehicle's own reports are held back; the test sends them one by one.
    _calibration->setMagCalPlayed(false);
    _controller->calibrateCompass();
    QTRY_COMPARE(_commands(cmdDoStartMagCal).count(), 1);
    // The opening line has to be in the log before any report is sent, as the line counts below
    // include it.
    QTRY_VERIFY(_log().count() >= 1);

    _calibration->sendMagCalProgress(0, 3, 60);
    // Progress is averaged over the compasses taking part: 60 percent of one and 0 of the other
    // make (60 + 0) / 2 = 30 percent.
    QTRY_COMPARE(_progress(), 0.3);
    _calibration->sendMagCalReport(0, 3, 4, 5.0f);
    // The third line is the opening instruction, counted together with the two named here.
    QTRY_COMPARE(_log().count(), 3); // complete, "Continue rotating..."
    // Repeated report, another vehicle's report and a compass the vehicle cannot have.
    _calibration->sendMagCalReport(0, 3, 5, 50.0f);
    // The last argument is the sending system. This success for the second compass comes from
    // vehicle 42 and would finish the calibration early if it were accepted.
    _calibration->sendMagCalReport(1, 3, 4, 5.0f, 42);
    // Has to be registered before the report arrives. Qt Test also fails the test if the warning
    // does not appear, so this checks that the bad index is noticed. Compass indexes count from 0,
    // so 3 would be a fourth compass.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("MAG_CAL_REPORT ignored: no compass 3"));
    _calibration->sendMagCalReport(3, 3, 4, 5.0f);
    _calibration->sendMagCalProgress(0, 3, 90, 42);
    // Our own vehicle's report for the second compass is the one that completes the set. It goes
    // last, so everything before it has been handled when the calibration ends.
    _calibration->sendMagCalReport(1, 3, 4, 6.0f);
    QTRY_COMPARE(_controller->calibrationInProgress(), 0);
    QCOMPARE(_log().mid(1),
        (QStringList { "Compass 1 calibration complete", "Continue rotating...", "Compass 2 calibration complete",
            "All compasses calibrated successfully",
            "YOU MUST REBOOT YOUR VEHICLE NOW FOR NEW SETTINGS TO TAKE AFFECT" }));
    // The first report's 5 is kept; the repeated one would have changed it to 50 and turned the
    // compass into a failure.
    QCOMPARE(_controller->compass1CalFitness(), 5.0);
    QCOMPARE(_controller->compass2CalFitness(), 6.0);
}

// A compass calibration ends on the spot when it is cancelled, without waiting for the vehicle,
// and the fit is restored as after a normal end. The accelerometer calibration behaves
// differently, see cancelAccel().
void tst_APMSensorsComponentController::cancelCompass()
{
    QVERIFY(_setUp());
    _calibration->setMagCalPlayed(false);
    QSignalSpy reset(_controller.get(), &APMSensorsComponentController::resetStatusTextArea);
    _controller->calibrateCompass();
    QTRY_COMPARE(_commands(cmdDoStartMagCal).count(), 1);
    QVERIFY(_enabled("cancel"));
    // Attached after the start, so the wait below looks for the answer to the operator's cancel
    // and cannot be met by the cancel that went with the start.
    QSignalSpy results(_vehicle, &Vehicle::mavCommandResult);
    _controller->cancelCalibration();
    QCOMPARE(_controller->calibrationInProgress(), 0);
    QCOMPARE(reset.count(), 1);
    QVERIFY(!_enabled("cancel"));
    // One cancel was sent with the start and one comes from cancelCalibration().
    QTRY_COMPARE(_commands(cmdDoCancelMagCal).count(), 2);
    QTRY_COMPARE(SetupTest::lastWritten(*_testVehicle, QStringLiteral("COMPASS_CAL_FIT")), 16.0f);
    // The cancel's acceptance starts nothing new.
    QTRY_VERIFY(std::any_of(results.cbegin(), results.cend(),
        [](const QList<QVariant>& result) { return result.at(2).toInt() == cmdDoCancelMagCal; }));
    QCOMPARE(_commands(cmdDoStartMagCal).count(), 1);
}

// The accelerometer calibration has no cancel command of its own. The controller sends the
// calibration command with all parameters 0 and stays in the waiting state until the vehicle
// reports how the calibration ended.
void tst_APMSensorsComponentController::cancelAccel()
{
    QVERIFY(_setUp());
    _controller->calibrateAccel(false);
    QTRY_VERIFY(_controller->orientationCalDownSideInProgress());
    _controller->cancelCalibration();
    QVERIFY(_controller->waitingForCancel());
    // The first of the two commands started the calibration; the second is the cancel whose
    // parameters are checked below.
    QTRY_COMPARE(_commands(cmdPreflightCalibration).count(), 2);
    for (float param : _commands(cmdPreflightCalibration).last().params) {
        QCOMPARE(param, 0.0f);
    }
    // The vehicle ends the calibration with its failure report.
    _calibration->sendVehiclePosition(16777216);
    // Both the calibration and the wait end with the vehicle's report and not with the cancel
    // request, so a page that leaves this state early would lose track of the vehicle.
    QTRY_COMPARE(_controller->calibrationInProgress(), 0);
    QVERIFY(!_controller->waitingForCancel());
    QVERIFY(!_controller->showOrientationCalArea());
}

void tst_APMSensorsComponentController::knownHeading_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("accepted") << int(resultAccepted);
    QTest::newRow("refused") << int(resultFailed);
}

void tst_APMSensorsComponentController::knownHeading()
{
    QFETCH(int, result);
    QVERIFY(_setUp());
    _calibration->setCommandResult(cmdFixedMagCalYaw, uint8_t(result));
    QSignalSpy complete(_controller.get(), &APMSensorsComponentController::calibrationComplete);
    QSignalSpy buttons(_controller.get(), &APMSensorsComponentController::setAllCalButtonsEnabled);
    // The mask comes last in this call but second in the command: 5 goes to index 1, then 47.25
    // and 8.5 follow at 2 and 3. Both fractions are exact in binary, so the comparisons need no
    // tolerance.
    _controller->calibrateCompassNorth(47.25f, 8.5f, 5);
    // The buttons change twice, disabled at the start and enabled at the end. The second signal
    // therefore marks the answer as handled.
    QTRY_COMPARE(buttons.count(), 2);
    QCOMPARE(buttons.last().first().toBool(), true);
    const QList<TestVehicleCommands::Command> sent = _commands(cmdFixedMagCalYaw);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().params[0], 0.0f);
    QCOMPARE(sent.first().params[1], 5.0f);
    QCOMPARE(sent.first().params[2], 47.25f);
    QCOMPARE(sent.first().params[3], 8.5f);
    if (result == resultAccepted) {
        QCOMPARE(_log().last(), QStringLiteral("Successfully completed"));
        QCOMPARE(complete.count(), 1);
    } else {
        // The log stays for the operator.
        QCOMPARE(_log().last(), QStringLiteral("Failed"));
        QCOMPARE(complete.count(), 0);
        // Retried, because the message may be delivered after the signal that ended the wait
        // above.
        QTRY_VERIFY(_backend->messages.contains(failedText));
    }
}

// The mask has one bit per compass, numbered by priority when the firmware has priorities and by
// device index otherwise. Compasses at indexes 0 and 2 give 1 + 4 = 5, but with priorities 1 and 2
// they give 1 + 2 = 3. A priority whose id matches no device, like 555, leaves its bit clear.
void tst_APMSensorsComponentController::knownHeadingMask_data()
{
    QTest::addColumn<QVariantList>("deviceIds");
    QTest::addColumn<QVariantList>("priorities"); // empty: a firmware without them
    QTest::addColumn<int>("mask");
    QTest::newRow("by index without priorities") << QVariantList { 97539, 0, 131874 } << QVariantList {} << 5;
    QTest::newRow("third compass first in priority")
        << QVariantList { 97539, 0, 131874 } << QVariantList { 131874, 97539, 0 } << 3;
    QTest::newRow("a priority naming a compass that is gone")
        << QVariantList { 97539, 0, 131874 } << QVariantList { 97539, 555, 131874 } << 5;
    QTest::newRow("no compass") << QVariantList { 0, 0, 0 } << QVariantList { 0, 0, 0 } << 0;
}

void tst_APMSensorsComponentController::knownHeadingMask()
{
    QFETCH(QVariantList, deviceIds);
    QFETCH(QVariantList, priorities);
    QFETCH(int, mask);
    QHash<QString, float> values;
    const char* const idNames[] = { "COMPASS_DEV_ID", "COMPASS_DEV_ID2", "COMPASS_DEV_ID3" };
    for (int i = 0; i < 3; i++) {
        // Parameters travel as floats, which hold whole numbers exactly up to 16777216. These ids
        // are far below that, so matching a priority against a device id loses nothing.
        values.insert(QLatin1String(idNames[i]), deviceIds.at(i).toFloat());
        if (!priorities.isEmpty()) {
            values.insert(QStringLiteral("COMPASS_PRIO%1_ID").arg(i + 1), priorities.at(i).toFloat());
        }
    }
    QVERIFY(_setUp(values));
    QCOMPARE(_controller->knownHeadingCompassMask(), mask);
}

// Here Next is the way to finish and Cancel stays disabled. The calibration completes at once on
// the press, without waiting for an answer, while the acknowledgement that tells the vehicle to
// stop goes out.
void tst_APMSensorsComponentController::motorInterferenceEndsWithNext()
{
    QVERIFY(_setUp());
    QSignalSpy complete(_controller.get(), &APMSensorsComponentController::calibrationComplete);
    QSignalSpy reset(_controller.get(), &APMSensorsComponentController::resetStatusTextArea);
    _controller->calibrateMotorInterference();
    QVERIFY(_enabled("next"));
    QVERIFY(!_enabled("cancel"));
    QCOMPARE(_log().count(), 3);
    QTRY_COMPARE(_commands(cmdPreflightCalibration).count(), 1);
    // Index 5 is the sixth parameter, which sets this request apart from the accelerometer and
    // level ones at index 4.
    QCOMPARE(_commands(cmdPreflightCalibration).first().params[5], 1.0f);
    _controller->nextClicked();
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.first().first().toInt(), int(KVXMAVLink::CalibrationAPMCompassMot));
    QCOMPARE(reset.count(), 1);
    QVERIFY(!_enabled("next"));
    // The completion above is immediate but the acknowledgement still has to cross the link, so
    // this check retries.
    QTRY_COMPARE(_testVehicle->receivedCount(msgIdCommandAck), 1);
}

// The hidden rows cover arming, estimator and start-up chatter. "ARMING MOTORS" shows that the
// filter ignores case, while the last row shows that a text let through keeps its own capitals.
void tst_APMSensorsComponentController::statusTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::newRow("pre-arm") << "PreArm: Compass not calibrated" << false;
    QTest::newRow("arming, upper case") << "ARMING MOTORS" << false;
    QTest::newRow("estimator") << "EKF3 IMU0 initialised" << false;
    QTest::newRow("initialising") << "Initialising ArduPilot" << false;
    QTest::newRow("calibration text kept as sent") << "Place vehicle LEVEL and press any key" << true;
}

void tst_APMSensorsComponentController::statusTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QVERIFY(_setUp());
    // Held busy, so the calibration goes on while the texts arrive.
    _calibration->setCommandResult(cmdPreflightCalibration, resultInProgress);
    _controller->calibrateGyro();
    QTRY_COMPARE(_log().last(), QStringLiteral("In progress"));
    _sendText(text.toLatin1().constData());
    // A text that is filtered out leaves no trace to wait for. Once the marker, sent after it, is
    // in the log, the earlier text has been either shown or dropped.
    _sendText("marker");
    QTRY_COMPARE(_log().last(), QStringLiteral("marker"));
    // Looks for a whole line equal to the text, so a line with a changed case or an added prefix
    // does not count as shown.
    QCOMPARE(_log().contains(text), shown);
}

QTEST_MAIN(tst_APMSensorsComponentController)
#include "tst_APMSensorsComponentController.moc"
