// The calibration wizard on a real SDL virtual stick: the operator's stick moves are the virtual
// device's axes, read by the joystick's polling thread and delivered to the controller queued.

#include "Joystick.h"
#include "JoystickConfigController.h"
#include "JoystickManager.h"
#include "JoystickSDL.h"
#include "VehicleTestFixture.h"
#include "VirtualSdlDevice.h"

#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <SDL.h>

#include <algorithm>
#include <memory>

namespace {

class VirtualStick : public VirtualSdlDevice
{
public:
    explicit VirtualStick(int axes)
        : VirtualSdlDevice("Wizard Stick", axes, 2, 0)
    {
    }
    void set(int axis, int value) { setAxis(axis, value); }
};

} // namespace

class tst_JoystickConfigController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VehicleTest::initProcess(QStringLiteral("tst_JoystickConfigController"));
        QVERIFY(JoystickSDL::initialiseSdl());
    }
    void init()
    {
        QSettings().clear();
        _backend.messages.clear();
    }
    void cleanup()
    {
        _controller.reset();
        _manager.reset();
        _stick.reset();
    }

    void tooFewAxes();
    void fullCalibration();
    void throttleRestingAtAnEnd_data();
    void throttleRestingAtAnEnd();
    void pitchRestingOffCentre_data();
    void pitchRestingOffCentre();
    void cancelWritesNothing();
    void switchingJoystickEndsItsCalibration();
    void unpluggingTheJoystickEndsItsCalibration();
    void deadbandFromTheRestingValue();
    void jitterNeverSettles();
    void transmitterModeRefusedWhileCalibrating();
    void stickPositionsFollowTheMode();

private:
    JoystickConfigController& _make(int axes)
    {
        _stick = std::make_unique<VirtualStick>(axes);
        _manager = std::make_unique<JoystickManager>();
        _manager->refreshJoysticks();
        _controller = std::make_unique<JoystickConfigController>(*_manager, nullptr);
        _controller->setSettleMsecs(30);
        return *_controller;
    }
    Joystick* _joystick() const { return _manager->activeJoystick(); }
    // Holds the stick until the wizard has moved on to the step.
    bool _hold(int axis, int value, int step)
    {
        _stick->set(axis, value);
        return QTest::qWaitFor([&] { return _controller->currentStep() == step; }, 3000);
    }
    bool _runToTheEnd(JoystickConfigController& controller);

    VehicleTestBackend _backend;
    std::unique_ptr<VirtualStick> _stick;
    std::unique_ptr<JoystickManager> _manager;
    std::unique_ptr<JoystickConfigController> _controller;
};

void tst_JoystickConfigController::tooFewAxes()
{
    JoystickConfigController& controller = _make(3);
    controller.nextButtonClicked();
    QVERIFY(!controller.calibrating());
    QCOMPARE(_backend.messages,
        QStringList { QStringLiteral("Detected 3 joystick axes. To operate PX4, you need at least 4 axes.") });
}

// Mode 2, sticks that read negative when pushed up: throttle on axis 1, yaw 0, roll 2, pitch 3.
bool tst_JoystickConfigController::_runToTheEnd(JoystickConfigController& controller)
{
    return _hold(1, -32767, 2) && _hold(1, 32767, 3) && _hold(1, 0, 3) && _hold(0, 32767, 4) && _hold(0, -32767, 5)
        && _hold(0, 0, 5) && _hold(2, 32767, 6) && _hold(2, -32767, 7) && _hold(2, 0, 7) && _hold(3, -32767, 8)
        && _hold(3, 32767, 9) && _hold(3, 0, 10) && controller.nextEnabled();
}

void tst_JoystickConfigController::fullCalibration()
{
    JoystickConfigController& controller = _make(5);
    Joystick* const joystick = _joystick();
    QVERIFY(joystick);
    AxisCalibration earlier;
    earlier.min = -20000;
    earlier.max = 20000;
    QVERIFY(joystick->storeAxisCalibration(4, earlier));
    QVERIFY(!joystick->calibrated());
    QSignalSpy calibrating(&controller, &JoystickConfigController::calibratingChanged);
    controller.nextButtonClicked();
    QVERIFY(controller.calibrating());
    QVERIFY(joystick->calibrating());
    QCOMPARE(controller.currentStep(), 0);
    QVERIFY(controller.nextEnabled());
    controller.nextButtonClicked();
    QCOMPARE(controller.currentStep(), 1);
    QVERIFY(!controller.nextEnabled());
    QVERIFY(_runToTheEnd(controller));
    QVERIFY(!joystick->calibrated()); // nothing written before the last Next
    controller.nextButtonClicked();
    QVERIFY(!controller.calibrating());
    QVERIFY(joystick->calibrated());
    QVERIFY(!joystick->calibrating());
    QCOMPARE(joystick->functionAxis(Joystick::Throttle), 1);
    QCOMPARE(joystick->functionAxis(Joystick::Yaw), 0);
    QCOMPARE(joystick->functionAxis(Joystick::Roll), 2);
    QCOMPARE(joystick->functionAxis(Joystick::Pitch), 3);
    QVERIFY(joystick->calibration(1).reversed);
    QCOMPARE(joystick->calibration(1).min, -32767);
    QCOMPARE(joystick->calibration(1).max, 32767);
    QVERIFY(!joystick->calibration(0).reversed);
    QCOMPARE(joystick->calibration(0).center, 0);
    // The axis no step touched keeps what it had.
    QCOMPARE(joystick->calibration(4).min, -20000);
    QVERIFY(controller.throttleAxisMapped() && controller.pitchAxisMapped());
    QCOMPARE(controller.throttleAxisReversed(), 1);
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Joysticks/Wizard Stick/Calibrated4")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("Joysticks/Wizard Stick/ThrottleAxis")).toInt(), 1);
    QVERIFY(calibrating.count() >= 2);
}

void tst_JoystickConfigController::throttleRestingAtAnEnd_data()
{
    QTest::addColumn<int>("rest");
    QTest::addColumn<bool>("calibratedBefore");
    QTest::newRow("lever down") << 32767 << false;
    QTest::newRow("lever down, calibrated before") << 32767 << true;
}

// A throttle lever rests at the end of its travel while the sticks centre: the wizard keeps that
// one-sided axis, ends calibrated, and the throttle reads from nothing at rest to full at the top.
void tst_JoystickConfigController::throttleRestingAtAnEnd()
{
    QFETCH(int, rest);
    QFETCH(bool, calibratedBefore);
    JoystickConfigController& controller = _make(4);
    Joystick* const joystick = _joystick();
    QVERIFY(joystick);
    if (calibratedBefore) {
        AxisCalibration earlier;
        earlier.min = -20000;
        earlier.max = 20000;
        for (int axis = 0; axis < 4; axis++) {
            QVERIFY(joystick->storeAxisCalibration(axis, earlier));
        }
        joystick->setCalibrated(true);
    }
    // The wizard reads the sticks once it runs: the lever is seen at its end before the trims are taken.
    controller.nextButtonClicked();
    QSignalSpy values(&controller, &JoystickConfigController::axisValueChanged);
    _stick->set(1, rest);
    QTRY_VERIFY(std::any_of(values.cbegin(), values.cend(),
        [rest](const QList<QVariant>& value) { return value.at(0).toInt() == 1 && value.at(1).toInt() == rest; }));
    controller.nextButtonClicked();
    QCOMPARE(controller.currentStep(), 1);
    QVERIFY(_hold(1, -32767, 2) && _hold(1, rest, 3) && _hold(0, 32767, 4) && _hold(0, -32767, 5) && _hold(0, 0, 5)
        && _hold(2, 32767, 6) && _hold(2, -32767, 7) && _hold(2, 0, 7) && _hold(3, -32767, 8) && _hold(3, 32767, 9)
        && _hold(3, 0, 10) && controller.nextEnabled());
    controller.nextButtonClicked();
    QVERIFY(!controller.calibrating());
    QVERIFY(joystick->calibrated());
    QCOMPARE(_backend.messages, QStringList());
    QCOMPARE(joystick->functionAxis(Joystick::Throttle), 1);
    const AxisCalibration throttle = joystick->calibration(1);
    QCOMPARE(throttle.min, -32767);
    QCOMPARE(throttle.max, 32767);
    QCOMPARE(throttle.center, rest);
    QVERIFY(throttle.reversed);
    QCOMPARE(joystick->calibration(0).min, -32767);
    QCOMPARE(joystick->calibration(0).max, 32767);
}

void tst_JoystickConfigController::pitchRestingOffCentre_data()
{
    QTest::addColumn<int>("rest");
    QTest::newRow("above the middle") << 9000;
    QTest::newRow("below the middle") << -9000;
}

// The pitch stick of a worn gimbal rests well away from raw 0: the last step waits for it to come
// back near where it rested when the trims were taken, and goes on once it settles there.
void tst_JoystickConfigController::pitchRestingOffCentre()
{
    QFETCH(int, rest);
    JoystickConfigController& controller = _make(4);
    Joystick* const joystick = _joystick();
    QVERIFY(joystick);
    controller.nextButtonClicked();
    QSignalSpy values(&controller, &JoystickConfigController::axisValueChanged);
    _stick->set(3, rest);
    QTRY_VERIFY(std::any_of(values.cbegin(), values.cend(),
        [rest](const QList<QVariant>& value) { return value.at(0).toInt() == 3 && value.at(1).toInt() == rest; }));
    controller.nextButtonClicked();
    QCOMPARE(controller.currentStep(), 1);
    QVERIFY(_hold(1, -32767, 2) && _hold(1, 32767, 3) && _hold(1, 0, 3) && _hold(0, 32767, 4) && _hold(0, -32767, 5)
        && _hold(0, 0, 5) && _hold(2, 32767, 6) && _hold(2, -32767, 7) && _hold(2, 0, 7) && _hold(3, -32767, 8)
        && _hold(3, 32767, 9));
    // Back at its rest, not at the middle.
    QVERIFY(_hold(3, rest, 10));
    QVERIFY(controller.nextEnabled());
    controller.nextButtonClicked();
    QVERIFY(!controller.calibrating());
    QVERIFY(joystick->calibrated());
    QCOMPARE(_backend.messages, QStringList());
    QCOMPARE(joystick->functionAxis(Joystick::Pitch), 3);
    QCOMPARE(joystick->calibration(3).center, rest);
}

void tst_JoystickConfigController::cancelWritesNothing()
{
    JoystickConfigController& controller = _make(4);
    Joystick* const joystick = _joystick();
    controller.nextButtonClicked();
    controller.nextButtonClicked();
    QVERIFY(_hold(1, -32767, 2));
    controller.cancelButtonClicked();
    QVERIFY(!controller.calibrating());
    QVERIFY(!joystick->calibrating());
    QCOMPARE(joystick->functionAxis(Joystick::Throttle), -1);
    QVERIFY(!joystick->calibrated());
    QCOMPARE(controller.statusText(), QString());
}

// Another joystick made active in the middle of the wizard: the one left behind is out of
// calibration mode (it sends manual control again once active), and so is the new one.
void tst_JoystickConfigController::switchingJoystickEndsItsCalibration()
{
    const VirtualSdlDevice second("Second Stick", 4, 2, 0);
    JoystickConfigController& controller = _make(4);
    QCOMPARE(_manager->joystickNames().count(), 2);
    Joystick* const first = _joystick();
    controller.nextButtonClicked();
    QVERIFY(controller.calibrating());
    QVERIFY(first->calibrating());

    Joystick* other = nullptr;
    for (const QString& name : _manager->joystickNames()) {
        if (name != first->name()) {
            QVERIFY(_manager->setActiveJoystickName(name));
            other = _joystick();
        }
    }
    QVERIFY(other && other != first);
    QVERIFY(!controller.calibrating());
    QVERIFY(!first->calibrating());
    QVERIFY(!other->calibrating());

    // Back to the first: still out of calibration mode.
    QVERIFY(_manager->setActiveJoystickName(first->name()));
    QVERIFY(!first->calibrating());
    // The second device goes with this function: the joysticks go before it.
    _controller.reset();
    _manager.reset();
}

// The active joystick unplugged mid-wizard: the manager lets it go (no joystick for a moment), then
// makes the other one active. The wizard ends; it does not go on with the other joystick out of
// calibration mode, which would send manual control while the operator holds sticks at their ends.
void tst_JoystickConfigController::unpluggingTheJoystickEndsItsCalibration()
{
    auto second = std::make_unique<VirtualSdlDevice>("Second Stick", 4, 2, 0);
    JoystickConfigController& controller = _make(4);
    QCOMPARE(_manager->joystickNames().count(), 2);
    Joystick* const first = _joystick();
    const QString firstName = first->name();
    controller.nextButtonClicked();
    controller.nextButtonClicked();
    QCOMPARE(controller.currentStep(), 1);
    QVERIFY(first->calibrating());

    QSignalSpy calibrating(&controller, &JoystickConfigController::calibratingChanged);
    if (firstName == QLatin1String("Second Stick")) {
        second->unplug();
    } else {
        _stick->unplug();
    }
    _manager->refreshJoysticks();
    Joystick* const other = _joystick();
    QVERIFY(other);
    QVERIFY(other->name() != firstName);
    QVERIFY(!controller.calibrating());
    QCOMPARE(controller.currentStep(), -1);
    QVERIFY(!calibrating.isEmpty());
    QVERIFY(controller.statusText().isEmpty());
    QVERIFY(!other->calibrating());
    // The joysticks go before the device of this function.
    _controller.reset();
    _manager.reset();
}

void tst_JoystickConfigController::deadbandFromTheRestingValue()
{
    JoystickConfigController& controller = _make(4);
    controller.setDeadbandToggle(true);
    QVERIFY(_joystick()->deadbandEnabled());
    _stick->set(2, 5000); // rests off centre
    QSignalSpy values(&controller, &JoystickConfigController::axisValueChanged);
    controller.nextButtonClicked();
    // The first reading of each axis is where it rests.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(values.begin(), values.end(),
            [](const QList<QVariant>& a) { return a.at(0).toInt() == 2 && a.at(1).toInt() == 5000; }),
        3000);
    _stick->set(0, 300);
    _stick->set(2, 5300);
    QTRY_COMPARE_WITH_TIMEOUT(controller.axisInfo(0).deadband, 330, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(controller.axisInfo(2).deadband, 330, 3000);
    controller.nextButtonClicked();
    QCOMPARE(controller.axisInfo(2).trim, 5300);
    controller.cancelButtonClicked();
    controller.setDeadbandToggle(false);
    controller.nextButtonClicked();
    _stick->set(0, 900);
    QVERIFY(QTest::qWaitFor([&] { return controller.axisInfo(0).deadband != 0; }, 300) == false);
}

void tst_JoystickConfigController::jitterNeverSettles()
{
    JoystickConfigController& controller = _make(4);
    // Longer than the 40 ms between two polls, so every polled value breaks a run of fed ones.
    controller.setSettleMsecs(150);
    controller.nextButtonClicked();
    controller.nextButtonClicked();
    QCOMPARE(controller.currentStep(), 1);
    // The polled value and a fed one 700 counts apart take turns: the stick never holds still.
    _stick->set(1, -30000);
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 500) {
        controller._axisValueChanged(1, -30700);
        QTest::qWait(10);
    }
    QCOMPARE(controller.currentStep(), 1);
    // 550 apart: settles once held for longer than the settle wait.
    held.restart();
    while (controller.currentStep() == 1 && held.elapsed() < 3000) {
        controller._axisValueChanged(1, -30550);
        QTest::qWait(10);
    }
    QCOMPARE(controller.currentStep(), 2);
    QVERIFY2(held.elapsed() > 150, qPrintable(QString::number(held.elapsed())));
    QVERIFY(controller.axisInfo(1).reversed);
}

void tst_JoystickConfigController::transmitterModeRefusedWhileCalibrating()
{
    JoystickConfigController& controller = _make(4);
    QCOMPARE(controller.transmitterMode(), 2);
    controller.nextButtonClicked();
    controller.setTransmitterMode(1);
    QCOMPARE(controller.transmitterMode(), 2);
    controller.cancelButtonClicked();
    controller.setTransmitterMode(1);
    QCOMPARE(controller.transmitterMode(), 1);
    QCOMPARE(Joystick::transmitterMode(), 1);
    controller.setTransmitterMode(2);
}

void tst_JoystickConfigController::stickPositionsFollowTheMode()
{
    JoystickConfigController& controller = _make(4);
    const QVariantList centred { 0.25, 0.5, 0.75, 0.5 };
    QCOMPARE(controller.stickPositions(), centred);
    controller.nextButtonClicked();
    controller.nextButtonClicked();
    // Mode 2: throttle up moves the left stick up.
    QCOMPARE(controller.stickPositions(), (QVariantList { 0.25, 0.3084, 0.75, 0.5 }));
    controller.cancelButtonClicked();
    controller.setTransmitterMode(1);
    controller.nextButtonClicked();
    controller.nextButtonClicked();
    // Mode 1: throttle is on the right stick.
    QCOMPARE(controller.stickPositions(), (QVariantList { 0.25, 0.5, 0.75, 0.3084 }));
    controller.cancelButtonClicked();
    controller.setTransmitterMode(2);
}

QTEST_GUILESS_MAIN(tst_JoystickConfigController)
#include "tst_JoystickConfigController.moc"
