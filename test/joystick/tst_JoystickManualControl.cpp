// The polling loop end to end: a scripted device bound to a real Vehicle, whose MANUAL_CONTROL and
// commands the scripted test vehicle receives over UDP.

#include "JoystickAxisSchedule.h"
#include "JoystickManager.h"
#include "JoystickTestSupport.h"
#include "JoystickVehicle.h"
#include "LinkInterface.h"
#include "ScriptedJoystick.h"
#include "VehicleJoystickAdapter.h"
#include "VehicleLinkManager.h"
#include "VehicleTestFixture.h"
#include "msgs/command_long.h"
#include "msgs/manual_control.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <atomic>
#include <memory>

namespace {

// Drives a scripted joystick against a vehicle linked over UDP and checks what arrives at the far
// end rather than what the joystick says it sent. A test links the vehicle, sets up the joystick,
// enables joystick use on the vehicle's adapter and binds the two, which starts polling on the
// joystick's own thread. The test then changes axes, buttons or modes and waits for the frames
// collected by the test vehicle. Each test ends by unbinding and waiting for the thread, and only
// then are the objects it used torn down. Frames and signals come from a running loop, so checks
// wait for counts instead of expecting an immediate result.
constexpr uint32_t manualControlId = 69;
constexpr uint32_t commandLongId = 76;

// Does not look at the message id, so callers pass frames already picked out with manualControlId.
// The struct starts zeroed and is returned by value, independent of the frame.
mavlink_manual_control_t decode(const TestVehicle::Frame& frame)
{
    mavlink_manual_control_t control {};
    mavlink_decode_manual_control(&frame.message, &control);
    return control;
}

} // namespace

// Counts a signal the joystick's own thread emits. A QSignalSpy is appended to from that thread, so
// clearing it, or letting it go out of scope, while the loop runs frees what the loop writes into.
// The connection owns this count, and the test may read it at any time.
template <typename Signal> std::shared_ptr<std::atomic<int>> countEmissions(Joystick& joystick, Signal signal)
{
    // Shared between the caller and the lambda, so the count outlives whichever of the two goes
    // first. It starts at 0 when connected: emissions before that are not in it, which the tests
    // use to count passes from a chosen moment.
    auto count = std::make_shared<std::atomic<int>>(0);
    // The direct connection runs the lambda in the emitting thread, so the count rises without the
    // test's event loop having to deliver anything. That is also why the count has to be atomic.
    QObject::connect(
        &joystick, signal, &joystick, [count] { (*count)++; }, Qt::DirectConnection);
    return count;
}

// The joystick manager lasts for the whole run, while the vehicle, its links and the joystick are
// made anew by the tests and dropped in cleanup(). The helpers store what they make in members, so
// a test that returns early on a failed check still gets its objects released.
class tst_JoystickManualControl : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any vehicle is linked, so the joystick service is registered by the time
    // _linkVehicle asks for a vehicle's adapter. The manager is handed over by reference and
    // therefore has to live as long as the test object.
    void initTestCase()
    {
        VehicleTest::initProcess(QStringLiteral("tst_JoystickManualControl"));
        _joysticks = std::make_unique<JoystickManager>();
        VehicleJoystickAdapter::registerVehicleService(*MultiVehicleManager::instance(), *_joysticks);
    }
    // Runs before each test and each data row. The joysticks made here share one name, so a
    // calibration or button action left in the settings could otherwise reach the next test; the
    // uncalibrated bind in particular needs a blank start.
    void init() { QSettings().clear(); }
    // Runs after a failed check too, when the joystick may still be bound. The joystick goes first
    // because it is the one using the vehicle, then the links, and last the test vehicle at their
    // other end.
    void cleanup()
    {
        _joystick.reset();
        _links.reset();
        _testVehicle.reset();
    }

    void sticksReachTheVehicle_data();
    void sticksReachTheVehicle();
    void axisRateLimitsTheStream_data();
    void axisRateLimitsTheStream();
    void hatsAndButtonBits();
    void twoButtonsArmOnceTogether();
    void repeatingStepZoom();
    void flightModeAndUnknownActions();
    void uncalibratedBindSwitchesTheVehicleOff();
    void goneDeviceSendsNothing();
    void calibrationModeSendsNothing();
    void throttleAccumulatorRestarts_data();
    void throttleAccumulatorRestarts();
    void vehicleRemovedWhilePolling();

private:
    // Returns the adapter that joysticks bind to, not the vehicle itself, which is kept in
    // _vehicle. Callers check the result before using it. The default type 2 is the multicopter
    // case; the throttle table also uses 10 for a rover.
    JoystickVehicle* _linkVehicle(uint8_t vehicleType = 2)
    {
        _testVehicle = std::make_unique<TestVehicle>();
        // Set before linking, so the type is already in place when the vehicle is first
        // discovered.
        _testVehicle->setVehicleType(vehicleType);
        _links = std::make_unique<VehicleTest::Links>();
        Vehicle* const vehicle = VehicleTest::linkVehicle(*_testVehicle, *_links);
        _vehicle = vehicle;
        return VehicleJoystickAdapter::forVehicle(vehicle);
    }
    // The new joystick is built before the old one is destroyed by the assignment. A reference
    // from an earlier call dangles afterwards, so the earlier joystick must be unbound and its
    // thread finished before this is called again.
    ScriptedJoystick& _makeJoystick(int axes, int buttons, int hats)
    {
        _joystick = std::make_unique<ScriptedJoystick>(QStringLiteral("Scripted"), axes, buttons, hats);
        return *_joystick;
    }
    // The newest MANUAL_CONTROL, or none.
    std::optional<mavlink_manual_control_t> _lastControl() const
    {
        // Covers only frames since the last clearReceived(). Callers dereference the result
        // directly, so they first wait until at least one frame has been counted.
        const QList<TestVehicle::Frame> frames = _testVehicle->receivedOf(manualControlId);
        return frames.isEmpty() ? std::nullopt : std::optional(decode(frames.last()));
    }
    // Counts arm requests as they arrive over the link, not signals from the joystick. A param1 of
    // 0 with the same command, a disarm, is left out, and a request received twice counts twice.
    int _armCommands() const
    {
        int count = 0;
        for (const TestVehicle::Frame& frame : _testVehicle->receivedOf(commandLongId)) {
            mavlink_command_long_t command {};
            mavlink_decode_command_long(&frame.message, &command);
            // The comparison adds 1 or 0, so other commands sent to the vehicle while linking do
            // not disturb the count.
            count += command.command == 400 && command.param1 == 1.0f;
        }
        return count;
    }

    std::unique_ptr<JoystickManager> _joysticks;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<ScriptedJoystick> _joystick;
    // Becomes null by itself when the vehicle is deleted, which vehicleRemovedWhilePolling waits
    // for.
    QPointer<Vehicle> _vehicle; // the one _linkVehicle linked
};

// The raw values are in joystick axis order and the expected ones in message order, so roll at raw
// index 0 is checked as y at expected index 1, and pitch at raw index 1 as x at expected index 0.
void tst_JoystickManualControl::sticksReachTheVehicle_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<int>("throttleMode");
    QTest::addColumn<bool>("negativeThrust");
    QTest::addColumn<QList<int>>("raw"); // roll, pitch, yaw, throttle
    QTest::addColumn<QList<int>>("expected"); // x, y, z, r

    const int full = 32767;
    // In throttle mode 1 the whole travel maps to 0..1000, so the three rows give 0 at -32767, 500
    // at the centre and 1000 at 32767.
    QTest::newRow("full down, stick at min")
        << 2 << 1 << false << QList<int> { 0, 0, 0, -full } << QList<int> { 0, 0, 0, 0 };
    QTest::newRow("full down, stick centred")
        << 2 << 1 << false << QList<int> { 0, 0, 0, 0 } << QList<int> { 0, 0, 500, 0 };
    QTest::newRow("full down, stick at max")
        << 2 << 1 << false << QList<int> { 0, 0, 0, full } << QList<int> { 0, 0, 1000, 0 };
    // Yaw shows that values are cut, not rounded: full / 2 is 16383, and 16383 / 32767 * 1000 is
    // 499.98, sent as 499. The untouched throttle gives 500 because mode 1 puts the centre at
    // half.
    QTest::newRow("roll, pitch, yaw") << 2 << 1 << false << QList<int> { full, -full, full / 2, 0 }
                                      << QList<int> { -1000, 1000, 500, 499 };
    // In throttle mode 0 zero thrust is at the centre, and the lower half of the travel gives 0 as
    // well.
    QTest::newRow("centre zero, below centre")
        << 2 << 0 << false << QList<int> { 0, 0, 0, -full } << QList<int> { 0, 0, 0, 0 };
    // The setting alone does not open the negative range: with vehicle type 2 the result is still
    // 0. The next row changes only the type, to 10, and gets -1000.
    QTest::newRow("centre zero, negative thrust setting only")
        << 2 << 0 << true << QList<int> { 0, 0, 0, -full } << QList<int> { 0, 0, 0, 0 };
    QTest::newRow("centre zero, rover with negative thrust")
        << 10 << 0 << true << QList<int> { 0, 0, 0, -full } << QList<int> { 0, 0, -1000, 0 };
}

void tst_JoystickManualControl::sticksReachTheVehicle()
{
    QFETCH(int, vehicleType);
    QFETCH(int, throttleMode);
    QFETCH(bool, negativeThrust);
    QFETCH(QList<int>, raw);
    QFETCH(QList<int>, expected);
    JoystickVehicle* const vehicle = _linkVehicle(uint8_t(vehicleType));
    QVERIFY(vehicle);
    ScriptedJoystick& joystick = _makeJoystick(4, 4, 0);
    QVERIFY(JoystickTest::calibrate(joystick));
    joystick.setThrottleMode(throttleMode);
    joystick.setNegativeThrust(negativeThrust);
    // Full roll and full pitch are given together in one row, and the table expects each to arrive
    // at its uncorrected 1000.
    joystick.setCircleCorrection(false);
    // The sticks are placed before the bind, so there is no earlier position that a first frame
    // could carry.
    for (int axis = 0; axis < 4; axis++) {
        joystick.setAxis(axis, raw.at(axis));
    }
    vehicle->setJoystickEnabled(true);
    joystick.bindToVehicle(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(manualControlId) >= 2, 3000);
    const mavlink_manual_control_t control = *_lastControl();
    QCOMPARE(control.x, expected.at(0));
    QCOMPARE(control.y, expected.at(1));
    QCOMPARE(control.z, expected.at(2));
    QCOMPARE(control.r, expected.at(3));
    QCOMPARE(int(control.target), int(_testVehicle->systemId()));
    QCOMPARE(control.enabled_extensions, 0);
    QCOMPARE(control.buttons2, 0);
    // The sender's component id is in the message header, not in the decoded payload, so the check
    // needs the frame itself.
    const TestVehicle::Frame frame = _testVehicle->receivedOf(manualControlId).last();
    QCOMPARE(int(frame.message.compid), 190);
    // Unbinding asks the loop to end and wait() gives its thread up to two seconds to finish. Both
    // come before the test returns, as cleanup() then destroys the joystick.
    joystick.unbindVehicle();
    QVERIFY(joystick.wait(2000));
}

void tst_JoystickManualControl::axisRateLimitsTheStream_data()
{
    QTest::addColumn<float>("frequency");
    QTest::newRow("25 Hz") << 25.0f;
    QTest::newRow("100 Hz") << 100.0f;
}

// The frames leave on deadlines one interval apart from the bind, so within the window the joystick
// polled no more than one per interval can have been sent.
void tst_JoystickManualControl::axisRateLimitsTheStream()
{
    QFETCH(float, frequency);
    JoystickVehicle* const vehicle = _linkVehicle();
    QVERIFY(vehicle);
    ScriptedJoystick& joystick = _makeJoystick(4, 0, 0);
    QVERIFY(JoystickTest::calibrate(joystick));
    joystick.setAxisFrequencyHz(frequency);
    vehicle->setJoystickEnabled(true);
    QElapsedTimer window;
    // Started before the bind, so the window covers the loop's whole life and can only overstate
    // the time in which frames were sent.
    window.start();
    joystick.bindToVehicle(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(manualControlId) >= 6, 5000);
    joystick.unbindVehicle();
    QVERIFY(joystick.wait(2000));
    const qint64 elapsed = window.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(
        _testVehicle->receivedCount(manualControlId), _testVehicle->receivedCount(manualControlId), 100);
    const int frames = _testVehicle->receivedCount(manualControlId);
    // In nanoseconds, hence the factor of 1'000'000 on the elapsed milliseconds below.
    const qint64 interval = JoystickAxisSchedule::intervalForFrequency(frequency);
    // At 25 Hz the interval is 40 ms, so six frames need 240 ms. The extra 1 makes up for
    // elapsed() dropping the fraction of a millisecond: a reading of 239 may be almost 240. Only
    // the upper limit is checked, so a slow machine that sends fewer frames still passes.
    QVERIFY2(qint64(frames) * interval <= (elapsed + 1) * 1'000'000,
        qPrintable(QStringLiteral("%1 frames in %2 ms").arg(frames).arg(elapsed)));
}

void tst_JoystickManualControl::hatsAndButtonBits()
{
    JoystickVehicle* const vehicle = _linkVehicle();
    QVERIFY(vehicle);
    ScriptedJoystick& joystick = _makeJoystick(4, 24, 1);
    // Each hat adds four buttons after the real ones: 24 + 4 = 28.
    QCOMPARE(joystick.totalButtonCount(), 28);
    QVERIFY(JoystickTest::calibrate(joystick));
    vehicle->setJoystickEnabled(true);
    // Connected before the bind, so the presses found by the very first pass are recorded.
    QSignalSpy pressed(&joystick, &Joystick::rawButtonPressedChanged);
    joystick.setButton(20, true);
    joystick.setButton(3, true);
    // A hat position is a mask with one bit per direction, so a diagonal such as up and right sets
    // two bits and presses two buttons at once.
    joystick.setHat(0, 1 << Joystick::HatUp | 1 << Joystick::HatRight);
    joystick.bindToVehicle(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(pressed.count() >= 4, 3000);
    QSet<int> indices;
    for (const QList<QVariant>& arguments : std::as_const(pressed)) {
        QVERIFY(arguments.at(1).toBool());
        indices.insert(arguments.at(0).toInt());
    }
    // Up is button 24 + 0, right 24 + 3; button 20 is reported but has no bit.
    QCOMPARE(indices, (QSet<int> { 3, 20, 24, 27 }));
    // Drops frames sent while the presses were still being picked up, so the one checked next
    // arrived after all four had been reported.
    _testVehicle->clearReceived();
    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(manualControlId) >= 1, 3000);
    // The field has 16 bits, so of buttons 3, 20, 24 and 27 only button 3 shows, giving the value
    // 8. A higher button must not wrap round into a lower bit.
    QCOMPARE(_lastControl()->buttons, uint16_t(1u << 3));
    joystick.unbindVehicle();
    QVERIFY(joystick.wait(2000));

    // With 12 buttons the hat's up is button 12, within the 16 bits.
    ScriptedJoystick& small = _makeJoystick(4, 12, 1);
    QVERIFY(JoystickTest::calibrate(small));
    small.setHat(0, 1 << Joystick::HatUp);
    small.bindToVehicle(vehicle);
    _testVehicle->clearReceived();
    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(manualControlId) >= 2, 3000);
    // Bit 12 alone, 4096: a hat direction is sent like an ordinary button when its index is below
    // 16.
    QCOMPARE(_lastControl()->buttons, uint16_t(1u << 12));
    small.unbindVehicle();
    QVERIFY(small.wait(2000));
}

void tst_JoystickManualControl::twoButtonsArmOnceTogether()
{
    JoystickVehicle* const vehicle = _linkVehicle();
    QVERIFY(vehicle);
    ScriptedJoystick& joystick = _makeJoystick(4, 4, 0);
    QVERIFY(JoystickTest::calibrate(joystick));
    // Giving two buttons the same action makes them a pair: the action fires only while both are
    // held.
    joystick.setButtonAction(0, QStringLiteral("Arm"));
    joystick.setButtonAction(1, QStringLiteral("Arm"));
    vehicle->setJoystickEnabled(true);
    joystick.bindToVehicle(vehicle);
    QSignalSpy armed(&joystick, &Joystick::setArmed);
    QSignalSpy pressed(&joystick, &Joystick::rawButtonPressedChanged);
    joystick.setButton(0, true);
    QVERIFY(pressed.wait(2000));
    // One held: the loop runs on (frames keep coming) and nothing is armed.
    const int frames = _testVehicle->receivedCount(manualControlId);
    // Three further frames prove that the loop has gone through more passes with the one button
    // held, so the zero below is not just a check made too early.
    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(manualControlId) >= frames + 3, 3000);
    QCOMPARE(armed.count(), 0);
    joystick.setButton(1, true);
    QTRY_COMPARE_WITH_TIMEOUT(_armCommands(), 1, 3000);
    // Both buttons stay down through three more frames, and neither the signal nor the command may
    // repeat: holding the pair arms once.
    const int later = _testVehicle->receivedCount(manualControlId);
    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(manualControlId) >= later + 3, 3000);
    QCOMPARE(armed.count(), 1);
    QCOMPARE(_armCommands(), 1);
    joystick.unbindVehicle();
    QVERIFY(joystick.wait(2000));
}

void tst_JoystickManualControl::repeatingStepZoom()
{
    JoystickVehicle* const vehicle = _linkVehicle();
    QVERIFY(vehicle);
    ScriptedJoystick& joystick = _makeJoystick(4, 2, 0);
    QVERIFY(JoystickTest::calibrate(joystick));
    joystick.setButtonAction(1, QStringLiteral("Step Zoom In"));
    joystick.setButtonRepeat(1, true);
    joystick.setButtonFrequencyHz(5);
    vehicle->setJoystickEnabled(true);
    // The callback takes these by reference and runs on the polling thread, so that thread has to
    // be finished before they go out of scope. The mutex guards the list, which the test reads
    // while it is still growing.
    QMutex mutex;
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    // On the polling thread, as it fires.
    connect(
        &joystick, &Joystick::stepZoom, this,
        [&](int direction) {
            // On a mismatch this leaves only the lambda, before the time is added; the failure is
            // recorded for the test all the same.
            QCOMPARE(direction, 1);
            const QMutexLocker locker(&mutex);
            times << clock.elapsed();
        },
        Qt::DirectConnection);
    // Held from before the bind, and the clock was started earlier still, so the first recorded
    // time is at least the delay counted from the bind.
    joystick.setButton(1, true);
    joystick.bindToVehicle(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QMutexLocker locker(&mutex);
            return times.count() >= 4;
        }(),
        5000);
    joystick.unbindVehicle();
    QVERIFY(joystick.wait(2000));
    // At 5 Hz a repeat is due every 200 ms. The first firing must also wait out an interval
    // instead of coming at once on the press. The polling thread has ended by now, so the list is
    // read without the lock.
    QVERIFY2(times.first() > 200, qPrintable(QString::number(times.first())));
    for (int i = 1; i < times.count(); i++) {
        QVERIFY2(times.at(i) - times.at(i - 1) > 200, qPrintable(QString::number(times.at(i) - times.at(i - 1))));
    }
}

void tst_JoystickManualControl::flightModeAndUnknownActions()
{
    JoystickVehicle* const vehicle = _linkVehicle();
    QVERIFY(vehicle);
    const QStringList modes = vehicle->flightModes();
    // The test uses the mode at index 1, so a list of one would not do.
    QVERIFY(modes.count() > 1);
    ScriptedJoystick& joystick = _makeJoystick(4, 3, 0);
    QVERIFY(JoystickTest::calibrate(joystick));
    vehicle->setJoystickEnabled(true);
    joystick.bindToVehicle(vehicle);
    // The vehicle's flight modes are among the assignable titles while it is bound, which is why
    // this comes after the bind.
    QVERIFY(joystick.assignableActionTitles().contains(modes.at(1)));
    joystick.setButtonAction(0, modes.at(1));
    // A title that no action carries can still be assigned. It comes out through unknownAction
    // with its text when the button is pressed.
    joystick.setButtonAction(1, QStringLiteral("Nobody's Action"));
    QSignalSpy mode(&joystick, &Joystick::setFlightMode);
    QSignalSpy unknown(&joystick, &Joystick::unknownAction);
    joystick.setButton(0, true);
    joystick.setButton(1, true);
    QTRY_COMPARE_WITH_TIMEOUT(mode.count(), 1, 3000);
    QCOMPARE(mode.first().first().toString(), modes.at(1));
    QTRY_COMPARE_WITH_TIMEOUT(unknown.count(), 1, 3000);
    QCOMPARE(unknown.first().first().toString(), QStringLiteral("Nobody's Action"));
    // The vehicle is asked to change its mode (PX4: SET_MODE or MAV_CMD_DO_SET_MODE).
    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(11) + _testVehicle->receivedCount(commandLongId) > 0, 3000);
    joystick.unbindVehicle();
    QVERIFY(joystick.wait(2000));
}

void tst_JoystickManualControl::uncalibratedBindSwitchesTheVehicleOff()
{
    JoystickVehicle* const vehicle = _linkVehicle();
    QVERIFY(vehicle);
    ScriptedJoystick& joystick = _makeJoystick(4, 2, 0);
    vehicle->setJoystickEnabled(true);
    QSignalSpy calibrated(&joystick, &Joystick::calibratedChanged);
    joystick.bindToVehicle(vehicle);
    // Checked with no waiting: the bind itself switches joystick use off on the vehicle and
    // reports the missing calibration once, before it returns.
    QVERIFY(!vehicle->joystickEnabled());
    QCOMPARE(calibrated.count(), 1);
    QVERIFY(!calibrated.first().first().toBool());
    joystick.unbindVehicle();
    QVERIFY(joystick.wait(2000));
    // Counted from when the test vehicle was made, so nothing was sent during or after the refused
    // bind either.
    QCOMPARE(_testVehicle->receivedCount(manualControlId), 0);
}

void tst_JoystickManualControl::goneDeviceSendsNothing()
{
    JoystickVehicle* const vehicle = _linkVehicle();
    QVERIFY(vehicle);
    ScriptedJoystick& joystick = _makeJoystick(4, 2, 0);
    QVERIFY(JoystickTest::calibrate(joystick));
    vehicle->setJoystickEnabled(true);
    joystick.setAttached(false);
    QSignalSpy raw(&joystick, &Joystick::rawAxisValueChanged);
    joystick.bindToVehicle(vehicle);
    // The wait is meant to time out: for 300 ms after the bind the detached device yields no axis
    // values, although the joystick is calibrated and enabled.
    QVERIFY(!raw.wait(300));
    QCOMPARE(_testVehicle->receivedCount(manualControlId), 0);
    joystick.setAttached(true);
    // Attaching the device again is enough for polling to go on; no new bind is made.
    QVERIFY(raw.wait(2000));
    joystick.unbindVehicle();
    QVERIFY(joystick.wait(2000));
    // One open and one close span the whole bind, the time without the device included.
    QCOMPARE(joystick.opens(), 1);
    QCOMPARE(joystick.closes(), 1);
}

void tst_JoystickManualControl::calibrationModeSendsNothing()
{
    JoystickVehicle* const vehicle = _linkVehicle();
    QVERIFY(vehicle);
    ScriptedJoystick& joystick = _makeJoystick(4, 2, 0);
    QVERIFY(JoystickTest::calibrate(joystick));
    vehicle->setJoystickEnabled(true);
    QSignalSpy raw(&joystick, &Joystick::rawAxisValueChanged);
    joystick.setCalibrating(true);
    joystick.bindToVehicle(vehicle);
    // Twelve signals are three passes over the four axes, so the loop is known to be reading the
    // sticks when the frame count is found to be 0.
    QTRY_VERIFY_WITH_TIMEOUT(raw.count() >= 12, 3000);
    QCOMPARE(_testVehicle->receivedCount(manualControlId), 0);
    // Sending starts again while the joystick stays bound, with no second bind.
    joystick.setCalibrating(false);
    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(manualControlId) >= 1, 3000);
    joystick.unbindVehicle();
    QVERIFY(joystick.wait(2000));
}

// The text picks the branch in the test: "bind" and "enable" are matched by name, and whatever is
// left takes the calibration branch.
void tst_JoystickManualControl::throttleAccumulatorRestarts_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("bound again") << QStringLiteral("bind");
    QTest::newRow("enabled again") << QStringLiteral("enable");
    QTest::newRow("calibration ended") << QStringLiteral("calibration");
}

// The throttle held up ramps the accumulated throttle by 0.04 per axis pass to full. Bound, enabled
// or calibrated again, it starts from nothing again instead of jumping to where it was.
void tst_JoystickManualControl::throttleAccumulatorRestarts()
{
    QFETCH(QString, action);
    JoystickVehicle* const vehicle = _linkVehicle();
    QVERIFY(vehicle);
    ScriptedJoystick& joystick = _makeJoystick(4, 0, 0);
    QVERIFY(JoystickTest::calibrate(joystick));
    joystick.setThrottleMode(0); // centre zero: the accumulator works only there
    joystick.setAccumulator(true);
    QVERIFY(joystick.accumulator());
    joystick.setCircleCorrection(false);
    joystick.setAxisFrequencyHz(100);
    // Full throttle is held for the whole test, so a drop in the sent value can only come from the
    // accumulator starting over.
    joystick.setAxis(3, 32767);
    vehicle->setJoystickEnabled(true);
    joystick.bindToVehicle(vehicle);
    // A multicopter takes the centred throttle from 0 up, 40 per pass.
    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(manualControlId) >= 3, 3000);
    const QList<TestVehicle::Frame> ramp = _testVehicle->receivedOf(manualControlId);
    // The 1 on top of 40 leaves room for rounding. Starting low is checked on the first bind too,
    // before the restart is tried.
    QVERIFY2(decode(ramp.first()).z <= 40 + 1, qPrintable(QString::number(decode(ramp.first()).z)));
    // Full takes 25 passes of 0.04. Being at 1000 before the restart is what makes a stale value
    // stand out afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(_lastControl()->z, int16_t(1000), 3000);

    if (action == QLatin1String("bind")) {
        joystick.unbindVehicle();
        QVERIFY(joystick.wait(2000));
        // The loop has ended before the frames are dropped, so what is collected next comes from
        // the second bind.
        _testVehicle->clearReceived();
        joystick.bindToVehicle(vehicle);
    } else if (action == QLatin1String("enable")) {
        vehicle->setJoystickEnabled(false);
        // Cleared between the two calls, and the loop keeps running, so a frame sent before the
        // switch-off can still arrive afterwards. The check further down allows for that.
        _testVehicle->clearReceived();
        vehicle->setJoystickEnabled(true);
    } else {
        const auto raw = countEmissions(joystick, &Joystick::rawAxisValueChanged);
        joystick.setCalibrating(true);
        QTRY_VERIFY_WITH_TIMEOUT(*raw >= 3 * 4, 3000); // passes in calibration mode
        _testVehicle->clearReceived();
        joystick.setCalibrating(false);
    }
    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(manualControlId) >= 8, 3000);
    joystick.unbindVehicle();
    QVERIFY(joystick.wait(2000));

    // Frames already on their way may still say 1000; after them the ramp starts again from 40.
    QList<int> throttles;
    for (const TestVehicle::Frame& frame : _testVehicle->receivedOf(manualControlId)) {
        throttles << decode(frame).z;
    }
    // Lists all the values for the failure messages, for example "throttle after bind: 40 80 120".
    const QString seen = QStringLiteral("throttle after %1: %2").arg(action, [&] {
        QStringList texts;
        for (const int throttle : throttles) {
            texts << QString::number(throttle);
        }
        return texts.join(QLatin1Char(' '));
    }());
    // With 1000 1000 40 80 120 the start is index 2, where 40 passes and each later step is 40.
    // With only 1000s, as when nothing restarted, the start reaches the end and the next check
    // fails.
    int start = 0;
    while (start < throttles.size() && throttles.at(start) == 1000) {
        start++;
    }
    QVERIFY2(start < throttles.size(), qPrintable(seen));
    QVERIFY2(throttles.at(start) <= 40 + 1, qPrintable(seen));
    for (int i = start + 1; i < throttles.size(); i++) {
        const int step = throttles.at(i) - throttles.at(i - 1);
        // A step of 0 is allowed because the ramp may have reached 1000 and stay there. A fall, or
        // a leap such as 40 to 1000, fails.
        QVERIFY2(step >= 0 && step <= 40 + 1, qPrintable(seen));
    }
}

// The vehicle goes (its link is lost) while the joystick's loop polls and sends: the joystick lets
// go of it before it is deleted, and the loop, kept running by the vehicle still there, polls on
// without sending anything to anyone.
void tst_JoystickManualControl::vehicleRemovedWhilePolling()
{
    // A second vehicle with its own system id. It is never bound to the joystick, so a frame
    // turning up here would mean the loop had moved to another vehicle.
    TestVehicle stays;
    stays.setSystemId(2);
    VehicleTest::Links staysLinks;
    QVERIFY(VehicleTest::linkVehicle(stays, staysLinks));
    QPointer<JoystickVehicle> adapter = _linkVehicle();
    QVERIFY(adapter);
    // Guarded pointers, so the deletion can be seen as a change to null without touching the
    // deleted objects.
    QPointer<Vehicle> vehicle = _vehicle;
    ScriptedJoystick& joystick = _makeJoystick(4, 0, 0);
    QVERIFY(JoystickTest::calibrate(joystick));
    joystick.setAxisFrequencyHz(200);
    adapter->setJoystickEnabled(true);
    joystick.bindToVehicle(adapter);
    QTRY_VERIFY_WITH_TIMEOUT(_testVehicle->receivedCount(manualControlId) >= 5, 3000);

    vehicle->vehicleLinkManager()->primaryLink()->disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle, 3000);
    QVERIFY(!adapter);
    // Losing the bound vehicle does not end the loop, so the passes counted below come from the
    // same run.
    QVERIFY(joystick.isRunning());
    const auto raw = countEmissions(joystick, &Joystick::rawAxisValueChanged);
    QTRY_VERIFY_WITH_TIMEOUT(*raw >= 4, 3000); // a whole pass since: what it sent is out
    // Connected only after a whole pass, so an axisValues emission from a pass already under way
    // when the vehicle went is not counted.
    const auto sent = countEmissions(joystick, &Joystick::axisValues);
    const int passesBefore = *raw;
    // Four axis signals make a pass, so 80 more are twenty passes, ample chance for a wrong send
    // to show.
    QTRY_VERIFY_WITH_TIMEOUT(*raw >= passesBefore + 20 * 4, 3000); // twenty passes with no vehicle
    QCOMPARE(sent->load(), 0);
    QCOMPARE(stays.receivedCount(manualControlId), 0);
    joystick.unbindVehicle();
    QVERIFY(joystick.wait(2000));
}

QTEST_GUILESS_MAIN(tst_JoystickManualControl)
#include "tst_JoystickManualControl.moc"
