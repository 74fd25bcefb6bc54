// The joystick's shaping of stick values, its property limits, its settings and its button bindings,
// on a scripted device without a vehicle.

#include "Joystick.h"
#include "JoystickAxisSchedule.h"
#include "ScriptedJoystick.h"
#include "VehicleTestFixture.h"

#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>

class tst_Joystick : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { VehicleTest::initProcess(QStringLiteral("tst_Joystick")); }
    void init()
    {
        // Joysticks load their settings by name and several tests reuse the same name, so anything
        // left behind would be loaded by the next test.
        QSettings().clear();
        // Any warning fails a test unless it was announced with ignoreMessage first. Tests of
        // refused input therefore name the warning they expect, and all the others also prove that
        // nothing warned.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void normaliseAxis_data();
    void normaliseAxis();
    void shaping_data();
    void shaping();
    void remapKeepsTheStickSlot();
    void frequencyWritesAreClamped_data();
    void frequencyWritesAreClamped();
    void throttleModeFullDownSwitchesAccumulatorOff();
    void invalidThrottleModeIsRefused();
    void settingsKeysAndTransmitterMode();
    void newJoystickIsUncalibrated();
    void badStoredValues_data();
    void badStoredValues();
    void storedRatesAreClamped();
    void calibrationWritesDoNotMarkCalibrated();
    void unusableCalibrationIsRefused();
    void noActionRemovesTheButtonKeys();
    void repeatFlagFollowsTheAction();
    void invalidIndicesWarn();
    void assignableActions();
    void defaultCalibrationOnlyWhenUncalibrated();
    void axisScheduleKeepsTheRate_data();
    void axisScheduleKeepsTheRate();
    void axisScheduleAfterAStall();
};

void tst_Joystick::normaliseAxis_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("deadband");
    QTest::addColumn<bool>("withDeadband");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<float>("expected");

    QTest::newRow("centre") << 0 << 0 << false << false << -32767 << 32767 << 0.0f;
    QTest::newRow("min") << -32767 << 0 << false << false << -32767 << 32767 << -1.0f;
    QTest::newRow("min reversed") << -32767 << 0 << false << true << -32767 << 32767 << 1.0f;
    QTest::newRow("max") << 32767 << 0 << false << false << -32767 << 32767 << 1.0f;
    // One count below the calibrated minimum: without the clamp the result would be slightly under
    // -1.
    QTest::newRow("beyond min clamps") << -32768 << 0 << false << false << -32767 << 32767 << -1.0f;
    QTest::newRow("half") << 16383 << 0 << false << false << -32767 << 32767 << 16383.0f / 32767.0f;
    QTest::newRow("deadband edge") << 1000 << 1000 << true << false << -32767 << 32767 << 0.0f;
    // The scale starts at the edge of the deadband: (1001 - 1000) / (32767 - 1000) = 1 / 31767.
    // The output so climbs from zero with no jump and still reaches 1 at full travel.
    QTest::newRow("just past deadband") << 1001 << 1000 << true << false << -32767 << 32767 << 1.0f / 31767.0f;
    QTest::newRow("deadband off ignores it") << 1000 << 1000 << false << false << -32767 << 32767 << 1000.0f / 32767.0f;
    // A half-range no longer than its deadband would divide by zero or a negative length.
    QTest::newRow("deadband as wide as the half-range") << 20000 << 32767 << true << false << -32767 << 32767 << 0.0f;
    // The value 5 lies above a centre of 0 while max is also 0, so the upper half has no length to
    // divide by. The answer must be 0, with or without the deadband.
    QTest::newRow("zero half-range") << 5 << 0 << false << false << -32767 << 0 << 0.0f;
    QTest::newRow("zero half-range with deadband") << 5 << 0 << true << false << -32767 << 0 << 0.0f;
}

void tst_Joystick::normaliseAxis()
{
    QFETCH(int, value);
    QFETCH(int, deadband);
    QFETCH(bool, withDeadband);
    QFETCH(bool, reversed);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(float, expected);
    AxisCalibration calibration;
    calibration.min = min;
    calibration.max = max;
    calibration.deadband = deadband;
    calibration.reversed = reversed;
    const float result = Joystick::normaliseAxis(value, calibration, withDeadband);
    QVERIFY(!std::isnan(result));
    QCOMPARE(result, expected);
    // The first count outside the deadband must already move the output, however little: here by
    // about 0.00003.
    if (value == 1001 && withDeadband) {
        QVERIFY(result > 0);
    }
}

void tst_Joystick::shaping_data()
{
    QTest::addColumn<bool>("circle");
    QTest::addColumn<float>("exponential");
    QTest::addColumn<float>("input");
    QTest::addColumn<float>("expected");

    // The correction is tan(asin(x)): 0.5 becomes about 0.577. For 0.8 it is 0.8 / 0.6, about
    // 1.33, so the next two rows expect the limit of 1 with the sign of the input.
    QTest::newRow("circle 0.5") << true << 0.0f << 0.5f << float(std::tan(std::asin(0.5f)));
    QTest::newRow("circle 0.8 saturates") << true << 0.0f << 0.8f << 1.0f;
    QTest::newRow("circle -0.8 saturates") << true << 0.0f << -0.8f << -1.0f;
    // The expected value is 0.5 * 0.5^3 + 0.5 * 0.5 = 0.0625 + 0.25 = 0.3125: softer around the
    // centre, while full deflection still gives exactly 1 or -1 in the two rows below.
    QTest::newRow("exponential -0.5 at 0.5") << false << -0.5f << 0.5f << 0.3125f;
    QTest::newRow("exponential -0.5 at 1") << false << -0.5f << 1.0f << 1.0f;
    QTest::newRow("exponential -0.5 at -1") << false << -0.5f << -1.0f << -1.0f;
}

void tst_Joystick::shaping()
{
    QFETCH(bool, circle);
    QFETCH(float, exponential);
    QFETCH(float, input);
    QFETCH(float, expected);
    const float result
        = circle ? Joystick::circleCorrected(input) : Joystick::exponentialShaped(input, exponential);
    QCOMPARE(result, expected);
}

void tst_Joystick::remapKeepsTheStickSlot()
{
    // Mode 1: throttle on the right stick's vertical (slot 3, axis 3), pitch on the left (slot 1).
    std::array<int, Joystick::FunctionCount> mode1 {};
    mode1[Joystick::Roll] = 2;
    mode1[Joystick::Pitch] = 1;
    mode1[Joystick::Yaw] = 0;
    mode1[Joystick::Throttle] = 3;
    mode1[Joystick::GimbalPitch] = 4;
    mode1[Joystick::GimbalYaw] = 5;
    const auto mode2 = Joystick::remapFunctionAxes(1, 2, mode1);
    // Throttle takes over the axis that pitch had, and pitch the one throttle had, because the two
    // functions trade sticks between modes 1 and 2. Mapping back must restore the array exactly,
    // or each save and load would move the functions.
    QCOMPARE(mode2[Joystick::Throttle], 1);
    QCOMPARE(mode2[Joystick::Pitch], 3);
    QCOMPARE(Joystick::remapFunctionAxes(2, 1, mode2), mode1);
    for (int mode = 1; mode <= 4; mode++) {
        QCOMPARE(Joystick::remapFunctionAxes(mode, mode, mode1), mode1);
    }
}

void tst_Joystick::frequencyWritesAreClamped_data()
{
    QTest::addColumn<bool>("axis");
    QTest::addColumn<float>("written");
    QTest::addColumn<float>("stored");
    // Both rates have a floor of 0.25 Hz, but the ceilings differ: 200 Hz for the axes and 50 Hz
    // for the buttons.
    QTest::newRow("axis 0.1") << true << 0.1f << 0.25f;
    QTest::newRow("axis 500") << true << 500.0f << 200.0f;
    QTest::newRow("axis 50") << true << 50.0f << 50.0f;
    QTest::newRow("button 60") << false << 60.0f << 50.0f;
    QTest::newRow("button 0") << false << 0.0f << 0.25f;
}

void tst_Joystick::frequencyWritesAreClamped()
{
    QFETCH(bool, axis);
    QFETCH(float, written);
    QFETCH(float, stored);
    ScriptedJoystick joystick(QStringLiteral("Stick"), 4, 4, 0);
    if (axis) {
        joystick.setAxisFrequencyHz(written);
        QCOMPARE(joystick.axisFrequencyHz(), stored);
    } else {
        joystick.setButtonFrequencyHz(written);
        QCOMPARE(joystick.buttonFrequencyHz(), stored);
    }
    // The settings must hold the clamped rate too, not the one written: 500 is saved as 200.
    QSettings settings;
    settings.beginGroup(QStringLiteral("Joysticks/Stick"));
    QCOMPARE(settings.value(axis ? QStringLiteral("AxisFrequency") : QStringLiteral("ButtonFrequency")).toFloat(),
        stored);
}

void tst_Joystick::throttleModeFullDownSwitchesAccumulatorOff()
{
    ScriptedJoystick joystick(QStringLiteral("Stick"), 4, 0, 0);
    // FullDown is the mode a new joystick starts in, so another mode is set first. Otherwise the
    // write under test would change nothing and send no signal.
    joystick.setThrottleMode(Joystick::CenterZero);
    joystick.setAccumulator(true);
    // The spies are made after the setup, so they count only what the switch to FullDown sends:
    // one signal for the accumulator and one for the mode.
    QSignalSpy accumulator(&joystick, &Joystick::accumulatorChanged);
    QSignalSpy mode(&joystick, &Joystick::throttleModeChanged);
    joystick.setThrottleMode(Joystick::FullDown);
    QCOMPARE(accumulator.count(), 1);
    QCOMPARE(accumulator.first().first().toBool(), false);
    QCOMPARE(mode.count(), 1);
    QVERIFY(!joystick.accumulator());
}

void tst_Joystick::invalidThrottleModeIsRefused()
{
    ScriptedJoystick joystick(QStringLiteral("Stick"), 4, 0, 0);
    // The message must be announced before the call that causes it, since init() turns unexpected
    // warnings into failures.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid throttle mode 2")));
    joystick.setThrottleMode(2);
    QCOMPARE(joystick.throttleMode(), int(Joystick::FullDown));
}

// Calibrated in transmitter mode 1 with throttle on axis 3 and pitch on axis 1: stored in mode 2
// terms, and read back the same in mode 1.
void tst_Joystick::settingsKeysAndTransmitterMode()
{
    {
        // The inner scope ends this joystick before the second one is built, so the values read
        // back can only have come from the settings.
        ScriptedJoystick joystick(QStringLiteral("Stick"), 6, 2, 0);
        // The mode is set before the axes are assigned, so the assignments below are understood as
        // mode 1 ones.
        joystick.setTransmitterMode(1);
        const int axes[] = { 2, 1, 0, 3, 4, 5 };
        for (int function = 0; function < Joystick::FunctionCount; function++) {
            joystick.assignFunctionAxis(function, axes[function]);
        }
        AxisCalibration calibration;
        calibration.min = -30000;
        calibration.max = 31000;
        calibration.center = 120;
        calibration.deadband = 40;
        calibration.reversed = true;
        QVERIFY(joystick.storeAxisCalibration(1, calibration));
        joystick.setCalibrated(true);
        joystick.storeSettings();
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("Joysticks/Stick"));
    // Throttle on axis 3 is saved as 1 and pitch on axis 1 as 3, the same exchange as in
    // remapKeepsTheStickSlot. The Axis1 keys below are not exchanged: they describe the physical
    // axis, whichever function uses it.
    QCOMPARE(settings.value(QStringLiteral("ThrottleAxis")).toInt(), 1);
    QCOMPARE(settings.value(QStringLiteral("PitchAxis")).toInt(), 3);
    QCOMPARE(settings.value(QStringLiteral("Calibrated4")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("Axis1Min")).toInt(), -30000);
    QCOMPARE(settings.value(QStringLiteral("Axis1Max")).toInt(), 31000);
    QCOMPARE(settings.value(QStringLiteral("Axis1Trim")).toInt(), 120);
    // The key names are checked exactly as spelled, this one included. Renaming one would leave
    // settings that were saved under the old name unread.
    QCOMPARE(settings.value(QStringLiteral("Axis1Deadbnd")).toInt(), 40);
    QCOMPARE(settings.value(QStringLiteral("Axis1Rev")).toBool(), true);

    ScriptedJoystick again(QStringLiteral("Stick"), 6, 2, 0);
    QVERIFY(again.calibrated());
    QCOMPARE(again.functionAxis(Joystick::Throttle), 3);
    QCOMPARE(again.functionAxis(Joystick::Pitch), 1);
    QCOMPARE(again.calibration(1).center, 120);
    QCOMPARE(again.calibration(1).reversed, true);
    // The mode is shared by all joysticks and outlives this one. Left at 1 it would reach the
    // later tests, such as invalidIndicesWarn, which expects 2.
    again.setTransmitterMode(2);
}

void tst_Joystick::newJoystickIsUncalibrated()
{
    ScriptedJoystick joystick(QStringLiteral("Fresh"), 4, 0, 0);
    QVERIFY(!joystick.calibrated());
    // The default for a joystick without settings is -32768, whereas the calibration handed out
    // for an invalid index has -32767 (see invalidIndicesWarn).
    QCOMPARE(joystick.calibration(0).min, -32768);
    // -1 stands for a function that has no axis yet.
    QCOMPARE(joystick.functionAxis(Joystick::Roll), -1);
    QCOMPARE(joystick.throttleMode(), int(Joystick::FullDown));
    QCOMPARE(joystick.axisFrequencyHz(), 25.0f);
    QCOMPARE(joystick.buttonFrequencyHz(), 5.0f);
    QVERIFY(!joystick.circleCorrection());
}

void tst_Joystick::badStoredValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("throttle mode not a number") << "ThrottleMode" << QVariant(QStringLiteral("fast"));
    QTest::newRow("throttle mode out of range") << "ThrottleMode" << QVariant(7);
    QTest::newRow("trim not a number") << "Axis0Trim" << QVariant(QStringLiteral("x"));
    QTest::newRow("function axis not a number") << "RollAxis" << QVariant(QStringLiteral("two"));
    QTest::newRow("function axis beyond the axes") << "YawAxis" << QVariant(9);
    QTest::newRow("function unmapped") << "ThrottleAxis" << QVariant(-1);
    QTest::newRow("deadband wider than the half-range") << "Axis2Deadbnd" << QVariant(40000);
}

void tst_Joystick::badStoredValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("Joysticks/Bad"));
        // The flag is stored as true, so the false found below must come from loading the bad
        // value and not from a missing flag.
        settings.setValue(QStringLiteral("Calibrated4"), true);
        const char* keys[] = { "RollAxis", "PitchAxis", "YawAxis", "ThrottleAxis" };
        const int axes[] = { 2, 3, 0, 1 };
        for (int i = 0; i < 4; i++) {
            settings.setValue(QLatin1String(keys[i]), axes[i]);
        }
        // Written last, so that the row's value replaces the good one when it names one of the
        // four function keys.
        settings.setValue(key, value);
    }
    ScriptedJoystick joystick(QStringLiteral("Bad"), 4, 0, 0);
    QVERIFY(!joystick.calibrated());
    QSettings settings;
    // Loading also writes the lowered flag back, so the joystick stays uncalibrated the next time
    // it is loaded.
    QCOMPARE(settings.value(QStringLiteral("Joysticks/Bad/Calibrated4")).toBool(), false);
    for (int axis = 0; axis < 4; axis++) {
        // Whatever was stored, the loaded deadband may not exceed the longest half-range, 32767.
        // The row with 40000 is the one that tests this.
        QVERIFY(joystick.calibration(axis).deadband <= 32767);
    }
}

void tst_Joystick::storedRatesAreClamped()
{
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("Joysticks/Rates"));
        settings.setValue(QStringLiteral("AxisFrequency"), 0);
        settings.setValue(QStringLiteral("ButtonFrequency"), -4);
        settings.setValue(QStringLiteral("Exponential"), QStringLiteral("much"));
    }
    ScriptedJoystick joystick(QStringLiteral("Rates"), 4, 0, 0);
    // Loading applies the same floor as the setters: the stored 0 and -4 both become 0.25 Hz, so
    // no interval is worked out from a zero or negative rate. An exponential that is not a number
    // falls back to 0.
    QCOMPARE(joystick.axisFrequencyHz(), 0.25f);
    QCOMPARE(joystick.buttonFrequencyHz(), 0.25f);
    QCOMPARE(joystick.exponential(), 0.0f);
}

void tst_Joystick::calibrationWritesDoNotMarkCalibrated()
{
    ScriptedJoystick joystick(QStringLiteral("Stick"), 4, 0, 0);
    QSignalSpy calibrated(&joystick, &Joystick::calibratedChanged);
    // Storing an axis or assigning a function does not raise the flag, since one axis says nothing
    // of the rest. The caller raises it with setCalibrated once everything is in, as
    // settingsKeysAndTransmitterMode does.
    QVERIFY(joystick.storeAxisCalibration(0, AxisCalibration()));
    joystick.assignFunctionAxis(Joystick::Roll, 0);
    QVERIFY(!joystick.calibrated());
    QCOMPARE(calibrated.count(), 0);
}

void tst_Joystick::unusableCalibrationIsRefused()
{
    ScriptedJoystick joystick(QStringLiteral("Stick"), 4, 0, 0);
    AxisCalibration calibration;
    // A deadband of 32767 uses up the whole half-range and leaves no travel to scale.
    calibration.deadband = 32767;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unusable axis calibration refused.*")));
    QVERIFY(!joystick.storeAxisCalibration(0, calibration));
    // The refused calibration is dropped whole: the axis keeps the deadband of 0 it had.
    QCOMPARE(joystick.calibration(0).deadband, 0);
    AxisCalibration flat;
    flat.min = 0;
    flat.max = 0;
    // Each ignoreMessage covers one warning, so the second refusal needs its own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unusable axis calibration refused.*")));
    QVERIFY(!joystick.storeAxisCalibration(1, flat));
}

void tst_Joystick::noActionRemovesTheButtonKeys()
{
    ScriptedJoystick joystick(QStringLiteral("Pad"), 0, 4, 0);
    QSignalSpy changed(&joystick, &Joystick::buttonActionsChanged);
    joystick.setButtonAction(2, QStringLiteral("Arm"));
    // QSettings objects on the same store share their contents within a process, so this one sees
    // each later write or removal by the joystick without being made again.
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Joysticks/Pad/ButtonActionName2")).toString(), QStringLiteral("Arm"));
    QVERIFY(settings.contains(QStringLiteral("Joysticks/Pad/ButtonActionRepeat2")));
    QCOMPARE(joystick.buttonActions().at(2), QStringLiteral("Arm"));
    // An unbound button is recorded by the absence of its keys, not by storing the title "No
    // Action". The joystick built at the end reads the missing keys back as unbound.
    joystick.setButtonAction(2, QStringLiteral("No Action"));
    QVERIFY(!settings.contains(QStringLiteral("Joysticks/Pad/ButtonActionName2")));
    QVERIFY(!settings.contains(QStringLiteral("Joysticks/Pad/ButtonActionRepeat2")));
    QCOMPARE(joystick.getButtonAction(2), QStringLiteral("No Action"));
    // One signal for binding the button and one for unbinding it.
    QCOMPARE(changed.count(), 2);
    ScriptedJoystick again(QStringLiteral("Pad"), 0, 4, 0);
    QCOMPARE(again.getButtonAction(2), QStringLiteral("No Action"));
}

void tst_Joystick::repeatFlagFollowsTheAction()
{
    ScriptedJoystick joystick(QStringLiteral("Pad"), 0, 4, 0);
    joystick.setButtonAction(0, QStringLiteral("Step Zoom In"));
    joystick.setButtonRepeat(0, true);
    // The new action can repeat as well, so the flag set for the old one is kept. Arm cannot, so
    // binding it below clears the flag, in the settings too.
    joystick.setButtonAction(0, QStringLiteral("Continuous Zoom Out"));
    QVERIFY(joystick.getButtonRepeat(0));
    joystick.setButtonAction(0, QStringLiteral("Arm"));
    QVERIFY(!joystick.getButtonRepeat(0));
    // The call is ignored without a warning, since a warning would fail the test.
    joystick.setButtonRepeat(1, true); // unbound: nothing
    QVERIFY(!joystick.getButtonRepeat(1));
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Joysticks/Pad/ButtonActionRepeat0")).toBool(), false);
}

void tst_Joystick::invalidIndicesWarn()
{
    ScriptedJoystick joystick(QStringLiteral("Pad"), 2, 2, 1);
    // Each hat counts as four buttons, one for each direction: 2 + 1 * 4 = 6. Valid indices are 0
    // to 5, which makes 6 the first one refused.
    QCOMPARE(joystick.totalButtonCount(), 6);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid button index 6")));
    joystick.setButtonAction(6, QStringLiteral("Arm"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid button index -1")));
    QCOMPARE(joystick.getButtonAction(-1), QStringLiteral("No Action"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid axis index 2")));
    // An invalid index still returns a usable default calibration after the warning, not one of a
    // real axis.
    QCOMPARE(joystick.calibration(2).min, -32767);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid axis index -1")));
    joystick.assignFunctionAxis(Joystick::Roll, -1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid function 6")));
    QCOMPARE(joystick.functionAxis(6), -1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid mode: 5")));
    joystick.setTransmitterMode(5);
    // The refused mode 5 leaves the shared mode as it was.
    QCOMPARE(Joystick::transmitterMode(), 2);
}

void tst_Joystick::assignableActions()
{
    ScriptedJoystick joystick(QStringLiteral("Pad"), 0, 2, 0);
    const QStringList titles = joystick.assignableActionTitles();
    QCOMPARE(titles.first(), QStringLiteral("No Action"));
    QCOMPARE(titles.mid(1, 3), (QStringList { "Arm", "Disarm", "Toggle Arm" }));
    QCOMPARE(titles.last(), QStringLiteral("Landing gear retract"));
    // The count includes the "No Action" entry at the front, so adding or removing an action means
    // changing this number.
    QCOMPARE(titles.count(), 30);
    QStringList repeatable;
    for (int i = 0; i < titles.count(); i++) {
        // The title list and the model are in the same order, so one index serves both.
        if (joystick.assignableActions()->get(i)->property("canRepeat").toBool()) {
            repeatable << titles.at(i);
        }
    }
    QCOMPARE(repeatable,
        (QStringList { "Continuous Zoom In", "Continuous Zoom Out", "Step Zoom In", "Step Zoom Out" }));
}

void tst_Joystick::defaultCalibrationOnlyWhenUncalibrated()
{
    ScriptedJoystick pad(QStringLiteral("Pad"), 6, 10, 1);
    pad.applyDefaultCalibration();
    QVERIFY(pad.calibrated());
    QCOMPARE(pad.functionAxis(Joystick::Roll), 2);
    QCOMPARE(pad.functionAxis(Joystick::Pitch), 3);
    QCOMPARE(pad.functionAxis(Joystick::Yaw), 0);
    QCOMPARE(pad.functionAxis(Joystick::Throttle), 1);
    // Throttle and pitch use the vertical axes 1 and 3, which read negative when the stick is
    // pushed up. They are reversed so that up gives a positive value.
    QVERIFY(pad.calibration(1).reversed);
    QVERIFY(pad.calibration(3).reversed);
    QVERIFY(!pad.calibration(0).reversed);
    AxisCalibration changed;
    // A centre of 50 differs from the default, so a second call that overwrote the calibration
    // would show.
    changed.center = 50;
    QVERIFY(pad.storeAxisCalibration(0, changed));
    pad.applyDefaultCalibration(); // already calibrated: kept
    QCOMPARE(pad.calibration(0).center, 50);
}

// The schedule tests defined below main still run, because they are declared as slots in the class
// above.
QTEST_GUILESS_MAIN(tst_Joystick)
#include "tst_Joystick.moc"

void tst_Joystick::axisScheduleKeepsTheRate_data()
{
    QTest::addColumn<float>("frequency");
    QTest::addColumn<qint64>("lateNsecs"); // how late each wake-up comes, at most
    QTest::addColumn<qint64>("workNsecs"); // the passes' own time
    QTest::newRow("25 Hz, exact") << 25.0f << qint64(0) << qint64(0);
    QTest::newRow("200 Hz, exact") << 200.0f << qint64(0) << qint64(0);
    QTest::newRow("200 Hz, late wake-ups") << 200.0f << qint64(150'000) << qint64(40'000);
    // Up to 1.5 ms late plus 0.2 ms of work still fits in the 5 ms interval, so no deadline may be
    // skipped.
    QTest::newRow("200 Hz, very late wake-ups") << 200.0f << qint64(1'500'000) << qint64(200'000);
    QTest::newRow("150 Hz, late wake-ups") << 150.0f << qint64(300'000) << qint64(60'000);
    QTest::newRow("0.25 Hz") << 0.25f << qint64(150'000) << qint64(40'000);
}

// The polling loop on a clock of the test's own: each iteration runs the pass when it is due, then
// sleeps as the schedule says and wakes up late by a varying amount. Over 20 s the passes number
// the rate times the time, each within one wake-up's lateness of its deadline (with a 2 ms sleep
// and a restart after each pass, 200 Hz had given about 150 a second).
void tst_Joystick::axisScheduleKeepsTheRate()
{
    QFETCH(float, frequency);
    QFETCH(qint64, lateNsecs);
    QFETCH(qint64, workNsecs);
    constexpr qint64 pollNsecs = 2'000'000;
    constexpr qint64 runNsecs = 20'000'000'000;
    const qint64 interval = JoystickAxisSchedule::intervalForFrequency(frequency);
    JoystickAxisSchedule schedule;
    // The first deadline is one interval after the start, not at time 0.
    schedule.start(0, interval);
    QList<qint64> passes;
    qint64 now = 0;
    // A fixed seed and a simple generator that wraps at 32 bits give the same lateness on each
    // run, so a failure can be repeated.
    quint32 noise = 12345;
    while (now < runNsecs) {
        // due() does more than answer: when it returns true it has also moved the deadline on, so
        // it is called once per iteration.
        if (schedule.due(now)) {
            passes << now;
            now += workNsecs;
        }
        const qint64 sleep = schedule.sleepFor(now, pollNsecs);
        // A sleep of zero would make the loop spin, and with no lateness the test clock would
        // stop. The upper bound keeps buttons and other polling going between two axis passes.
        QVERIFY(sleep > 0 && sleep <= pollNsecs);
        noise = noise * 1103515245u + 12345u;
        // The remainder gives 0 to lateNsecs inclusive. The low 8 bits are dropped because they
        // vary least in this kind of generator.
        now += sleep + (lateNsecs ? qint64(noise >> 8) % (lateNsecs + 1) : 0);
    }
    const qint64 expected = runNsecs / interval;
    // The last deadline can fall right at the end of the run. At 200 Hz, 20 s / 5 ms is 4000, but
    // the 4000th deadline is at 20 s, when the loop has stopped, which leaves 3999 passes.
    QVERIFY2(passes.count() == expected || passes.count() == expected - 1,
        qPrintable(QStringLiteral("%1 passes, %2 expected").arg(passes.count()).arg(expected)));
    for (int i = 0; i < passes.count(); i++) {
        // Each pass is held against a fixed grid and not against the pass before it, so lateness
        // that added up would soon break the bound. At 5 ms, pass 0 belongs to 5 ms and pass 999
        // to 5 s.
        const qint64 deadline = qint64(i + 1) * interval;
        QVERIFY2(passes.at(i) >= deadline && passes.at(i) <= deadline + lateNsecs + workNsecs,
            qPrintable(QStringLiteral("pass %1 at %2 ns, deadline %3 ns").arg(i).arg(passes.at(i)).arg(deadline)));
    }
}

// A pass far behind its deadline (the thread stalled) is one pass, and the grid starts again from
// it; a new rate counts from the deadline last met.
void tst_Joystick::axisScheduleAfterAStall()
{
    JoystickAxisSchedule schedule;
    schedule.start(0, 5'000'000);
    QVERIFY(!schedule.due(4'999'999));
    QVERIFY(schedule.due(5'000'000));
    QCOMPARE(schedule.deadline(), 10'000'000);
    // The deadline was 10 ms, so twenty deadlines, from 10 to 105 ms, have gone by. They are
    // answered with this one pass, not a burst, and the next deadline is 107 + 5 = 112 ms.
    QVERIFY(schedule.due(107'000'000));
    QVERIFY(!schedule.due(108'000'000));
    QCOMPARE(schedule.deadline(), 112'000'000);
    schedule.setInterval(40'000'000);
    // The last deadline met counts as 107 ms, and 107 + 40 = 147 ms.
    QCOMPARE(schedule.deadline(), 147'000'000);
    // No pass looked at a gone deadline (no device): the loop sleeps a whole poll period.
    QCOMPARE(schedule.sleepFor(150'000'000, 2'000'000), 2'000'000);
    // The deadline is nearer than the poll period: 147 - 146.5 = 0.5 ms, so the sleep is cut short
    // to meet it.
    QCOMPARE(schedule.sleepFor(146'500'000, 2'000'000), 500'000);
}
