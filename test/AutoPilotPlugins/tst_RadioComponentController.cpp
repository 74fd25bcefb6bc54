// RC transmitter calibration driven by RC_CHANNELS from a scripted vehicle over UDP: the wizard's
// stick and switch steps, its settle rule on an injected clock, and the RC parameters it writes for
// PX4 and ArduPilot vehicles (PARAM_SETs the vehicle receives).

#include "RadioComponentController.h"
#include "VehicleCommandQueue.h"
#include "SetupTestFixture.h"

#include <QtCore/QSettings>
#include <QtTest/QtTest>

namespace {

using SetupTest::Channels;

constexpr uint8_t px4Autopilot = 12;
constexpr uint8_t ardupilotAutopilot = 3;
constexpr uint8_t quadrotor = 2;
constexpr uint8_t fixedWing = 1;
constexpr int channelsOnAir = 8;
constexpr int radioCalibration = 241; // MAV_CMD_PREFLIGHT_CALIBRATION
constexpr int rxPair = 500; // MAV_CMD_START_RX_PAIR

// Roll, pitch, throttle and yaw on channels 0 to 3 (a mode-2 transmitter in AETR order), four
// switches after them.
enum Channel { roll = 0, pitch = 1, throttle = 2, yaw = 3, switch1 = 4, switch2 = 5, switch3 = 6 };

void addRcParameters(TestVehicle& vehicle, bool px4, bool boolReversal)
{
    TestVehicleParameters& parameters = vehicle.parameters();
    for (int n = 1; n <= 10; n++) {
        parameters.set(QStringLiteral("RC%1_MIN").arg(n), 1100);
        parameters.set(QStringLiteral("RC%1_MAX").arg(n), 1900);
        parameters.set(QStringLiteral("RC%1_TRIM").arg(n), 1500);
        if (boolReversal) {
            parameters.set(QStringLiteral("RC%1_REVERSED").arg(n), 0, 1 /* MAV_PARAM_TYPE_UINT8 */);
        } else {
            parameters.set(QStringLiteral("RC%1_REV").arg(n), n == 9 ? -1 : 1);
        }
    }
    const QString prefix = px4 ? QStringLiteral("RC_MAP_") : QStringLiteral("RCMAP_");
    for (const char* function : { "ROLL", "PITCH", "YAW", "THROTTLE" }) {
        parameters.setInt(prefix + QLatin1String(function), 0);
    }
    if (px4) {
        parameters.setInt(QStringLiteral("RC_CHAN_CNT"), 0);
    }
}

} // namespace

class tst_RadioComponentController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void channelCount_data();
    void channelCount();
    void tooFewChannels();
    void unusedChannelsNeverMove();
    void settleRule();
    void px4Calibration();
    void ardupilotReversal_data();
    void ardupilotReversal();
    void reversedThrottleFails();
    void transmitterModeSetting();
    void binding();

private:
    Vehicle* _connect(uint8_t autopilot, uint8_t vehicleType, bool boolReversal = false);
    void _makeController();
    // Sends the channels and waits until the controller has them.
    bool _feed();
    // Holds the channel at the value until the settle wait is over (detected, settling, settled).
    bool _hold(int channel, int value);
    // From idle to the last step with full stick throws (the throttle from low to high as given).
    bool _walkWizard(int throttleLow, int throttleHigh);

    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<RadioComponentController> _controller;
    Vehicle* _vehicle = nullptr;
    Channels _channels {};
    int _channelCount = channelsOnAir;
    qint64 _now = 0;
};

void tst_RadioComponentController::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoRadioComponentControllerTest"));
}

void tst_RadioComponentController::init()
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    _channels.fill(SetupTest::unusedChannel);
    for (int i = 0; i < channelsOnAir; i++) {
        _channels[size_t(i)] = 1500;
    }
    _channels[throttle] = 1000;
    _channelCount = channelsOnAir;
    _now = 0;
    QSettings().remove(QStringLiteral("RadioCalibration"));
}

void tst_RadioComponentController::cleanup()
{
    _controller.reset();
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
}

Vehicle* tst_RadioComponentController::_connect(uint8_t autopilot, uint8_t vehicleType, bool boolReversal)
{
    _testVehicle->setAutopilot(autopilot);
    _testVehicle->setVehicleType(vehicleType);
    addRcParameters(*_testVehicle, autopilot == px4Autopilot, boolReversal);
    _vehicle = SetupTest::connectWithParameters(*_testVehicle, *_links);
    return _vehicle;
}

void tst_RadioComponentController::_makeController()
{
    _controller = std::make_unique<RadioComponentController>();
    _controller->setClock([this] { return _now; });
    _controller->start();
}

bool tst_RadioComponentController::_feed()
{
    QSignalSpy values(_controller.get(), &RadioComponentController::channelRCValueChanged);
    SetupTest::sendRcChannels(*_testVehicle, uint8_t(_channelCount), _channels);
    return values.wait(2000);
}

bool tst_RadioComponentController::_hold(int channel, int value)
{
    const int step = _controller->currentStep();
    _channels[size_t(channel)] = uint16_t(value);
    for (int i = 0; i < 3 && _controller->currentStep() == step; i++) {
        if (i == 2) {
            _now += RadioComponentController::rcCalSettleMsecs + 1;
        }
        if (!_feed()) {
            return false;
        }
    }
    return _controller->currentStep() == step + 1;
}

bool tst_RadioComponentController::_walkWizard(int throttleLow, int throttleHigh)
{
    _channels[throttle] = uint16_t(throttleLow);
    if (!_feed()) {
        return false;
    }
    _controller->nextButtonClicked();
    if (!_feed()) {
        return false;
    }
    _controller->nextButtonClicked();
    const bool sticks = _hold(throttle, throttleHigh) && _hold(throttle, throttleLow) && _hold(yaw, 2000)
        && _hold(yaw, 1000) && _hold(roll, 2000) && _hold(roll, 1000) && _hold(pitch, 2000) && _hold(pitch, 1000)
        && _hold(pitch, 1500);
    if (!sticks) {
        return false;
    }
    _controller->nextButtonClicked();
    return _controller->currentStep() == RadioComponentController::stepCount - 1;
}

void tst_RadioComponentController::channelCount_data()
{
    QTest::addColumn<int>("reportedCount");
    QTest::addColumn<int>("withValue");
    QTest::addColumn<int>("expected");

    QTest::newRow("reported") << 8 << 8 << 8;
    // Without a count the channels that carry a value (not 65535) are counted, over all 18.
    QTest::newRow("counted from the values") << 0 << 6 << 6;
    QTest::newRow("counted, 18 channels") << 0 << 18 << 18;
}

void tst_RadioComponentController::channelCount()
{
    QFETCH(int, reportedCount);
    QFETCH(int, withValue);
    QFETCH(int, expected);

    QVERIFY(_connect(px4Autopilot, quadrotor));
    _makeController();
    _channels.fill(SetupTest::unusedChannel);
    for (int i = 0; i < withValue; i++) {
        _channels[size_t(i)] = 1500;
    }
    _channelCount = reportedCount;
    QVERIFY(_feed());
    QCOMPARE(_controller->channelCount(), expected);
}

void tst_RadioComponentController::tooFewChannels()
{
    QVERIFY(_connect(px4Autopilot, quadrotor));
    _makeController();
    _channelCount = 4;
    QVERIFY(_feed());
    QCOMPARE(_controller->channelCount(), 4);
    _controller->nextButtonClicked();
    QCOMPARE(_controller->currentStep(), -1);
    QCOMPARE(_backend->messages.last(),
        QStringLiteral("Detected 4 radio channels. To operate PX4, you need at least 5 channels."));

    // Five are enough: calibration starts and the vehicle is told.
    _channelCount = 5;
    QVERIFY(_feed());
    _testVehicle->clearReceived();
    _controller->nextButtonClicked();
    QCOMPARE(_controller->currentStep(), 0);
    QTRY_VERIFY(std::any_of(_testVehicle->commands().received().cbegin(), _testVehicle->commands().received().cend(),
        [](const TestVehicleCommands::Command& c) { return c.command == radioCalibration && c.params[3] == 1.0f; }));
}

void tst_RadioComponentController::unusedChannelsNeverMove()
{
    QVERIFY(_connect(px4Autopilot, quadrotor));
    _makeController();
    QVERIFY(_feed());
    _controller->nextButtonClicked();
    _controller->nextButtonClicked(); // step 1: throttle up
    QCOMPARE(_controller->currentStep(), 1);
    // Channel 6 stops reporting (-1): far from its saved 1500, yet never a moved stick.
    _channels[switch3] = SetupTest::unusedChannel;
    QSignalSpy values(_controller.get(), &RadioComponentController::channelRCValueChanged);
    for (int i = 0; i < 3; i++) {
        _now += 600;
        QVERIFY(_feed());
    }
    QCOMPARE(_controller->currentStep(), 1);
    for (const QList<QVariant>& arguments : values) {
        QVERIFY(arguments.at(0).toInt() != switch3);
    }
}

void tst_RadioComponentController::settleRule()
{
    QVERIFY(_connect(px4Autopilot, quadrotor));
    _makeController();
    QVERIFY(_feed());
    _controller->nextButtonClicked();
    _controller->nextButtonClicked();
    QCOMPARE(_controller->currentStep(), 1);

    const struct {
        qint64 at;
        int value;
        int step;
    } script[] = {
        { 0, 2000, 1 }, // detected
        { 0, 2015, 1 }, // within 20 of 2000: the wait starts
        { 450, 2010, 1 }, { 460, 2035, 1 }, // 35 away: the wait starts over from 2035
        { 470, 2035, 1 }, // waiting from 470
        { 970, 2050, 1 }, // 500 ms is not more than 500 ms
        { 971, 2040, 2 }, // within 20 of 2035 and more than 500 ms: accepted
    };
    for (const auto& entry : script) {
        _now = entry.at;
        _channels[throttle] = uint16_t(entry.value);
        QVERIFY(_feed());
        QCOMPARE(_controller->currentStep(), entry.step);
    }
    QVERIFY(_controller->throttleChannelMapped());
    QCOMPARE(_controller->throttleChannelRCValue(), 2040);
    QCOMPARE(_controller->throttleChannelReversed(), 0);
}

void tst_RadioComponentController::px4Calibration()
{
    QVERIFY(_connect(px4Autopilot, quadrotor));
    _makeController();
    QVERIFY(_feed());
    _controller->nextButtonClicked();
    QVERIFY(_feed());
    _controller->nextButtonClicked();
    QVERIFY(_hold(throttle, 2000));
    QVERIFY(_hold(throttle, 1000));
    QVERIFY(_hold(yaw, 1950));
    QVERIFY(_hold(yaw, 1050));
    QVERIFY(_hold(roll, 1900));
    QVERIFY(_hold(roll, 1100));
    // A pitch channel that runs the other way: up lowers its value.
    QVERIFY(_hold(pitch, 1050));
    QVERIFY(_hold(pitch, 1950));
    QVERIFY(_hold(pitch, 1510));
    QCOMPARE(_controller->currentStep(), 10);
    // Switch 1 covers its range, switch 2 only goes up, switch 3 only down.
    for (const auto& [channel, value] :
        { std::pair { switch1, 1050 }, { switch1, 1950 }, { switch2, 1900 }, { switch3, 1100 } }) {
        _channels[size_t(channel)] = uint16_t(value);
        QVERIFY(_feed());
    }
    _controller->nextButtonClicked();
    QCOMPARE(_controller->currentStep(), 11);
    _testVehicle->clearReceived();
    _controller->nextButtonClicked();
    QCOMPARE(_controller->currentStep(), -1);

    const struct {
        const char* name;
        float value;
    } expected[] = {
        { "RC1_MIN", 1100 },
        { "RC1_MAX", 1900 },
        { "RC1_TRIM", 1500 },
        { "RC1_REV", 1 },
        { "RC2_MIN", 1050 },
        { "RC2_MAX", 1950 },
        { "RC2_REV", -1 },
        { "RC3_MIN", 1000 },
        { "RC3_MAX", 2000 },
        { "RC3_TRIM", 1000 },
        { "RC4_MIN", 1050 },
        { "RC4_MAX", 1950 },
        { "RC5_MIN", 1050 },
        { "RC5_MAX", 1950 },
        { "RC5_TRIM", 1500 },
        // A recorded minimum above 1300, or maximum below 1700: the defaults.
        { "RC6_MIN", 1000 },
        { "RC6_MAX", 2000 },
        { "RC6_TRIM", 1500 },
        { "RC7_MIN", 1000 },
        { "RC7_MAX", 2000 },
        { "RC7_TRIM", 1500 },
        // Beyond the channel count: the defaults, not reversed.
        { "RC9_MIN", 1000 },
        { "RC9_MAX", 2000 },
        { "RC9_TRIM", 1500 },
        { "RC9_REV", 1 },
        { "RC_MAP_ROLL", 1 },
        { "RC_MAP_PITCH", 2 },
        { "RC_MAP_THROTTLE", 3 },
        { "RC_MAP_YAW", 4 },
        { "RC_CHAN_CNT", channelsOnAir },
    };
    // The parameters hold what was written; what differs from the vehicle's values went out.
    ParameterManager* const parameters = _vehicle->parameterManager();
    for (const auto& entry : expected) {
        const QString name = QLatin1String(entry.name);
        QCOMPARE(parameters->getParameter(-1, name)->rawValue().toFloat(), entry.value);
    }
    for (const char* name : { "RC2_REV", "RC3_TRIM", "RC6_MIN", "RC9_REV", "RC_MAP_YAW" }) {
        QTRY_VERIFY2(!qIsNaN(SetupTest::lastWritten(*_testVehicle, QLatin1String(name))), name);
    }
    // The stick mapping is read back from the parameters.
    QVERIFY(_controller->pitchChannelMapped());
    QCOMPARE(_controller->pitchChannelReversed(), 1);
}

void tst_RadioComponentController::ardupilotReversal_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<bool>("reversalWritten");

    QTest::newRow("multirotor") << int(quadrotor) << true;
    QTest::newRow("fixed wing") << int(fixedWing) << false;
}

void tst_RadioComponentController::ardupilotReversal()
{
    QFETCH(int, vehicleType);
    QFETCH(bool, reversalWritten);

    QVERIFY(_connect(ardupilotAutopilot, uint8_t(vehicleType), true));
    _makeController();
    QVERIFY(_walkWizard(1000, 2000));
    _testVehicle->clearReceived();
    _controller->nextButtonClicked();
    QTRY_VERIFY(!qIsNaN(SetupTest::lastWritten(*_testVehicle, QStringLiteral("RCMAP_YAW"))));

    const QList<SetupTest::ParamSet> sets = SetupTest::paramSets(*_testVehicle);
    QList<SetupTest::ParamSet> reversals;
    std::copy_if(sets.cbegin(), sets.cend(), std::back_inserter(reversals),
        [](const SetupTest::ParamSet& s) { return s.name.endsWith(QLatin1String("_REVERSED")); });
    if (!reversalWritten) {
        QVERIFY(reversals.isEmpty());
        return;
    }
    // ArduPilot's pitch reversal is written inverted; only RC2 (pitch) changes from 0, so only its
    // write reaches the vehicle.
    QCOMPARE(reversals.size(), 1);
    QCOMPARE(reversals.first().name, QStringLiteral("RC2_REVERSED"));
    QCOMPARE(reversals.first().bits & 0xFF, 1u);
}

void tst_RadioComponentController::reversedThrottleFails()
{
    QVERIFY(_connect(ardupilotAutopilot, quadrotor, true));
    _makeController();
    // A reversed throttle reads high when the stick is down.
    QVERIFY(_walkWizard(2000, 1000));
    QCOMPARE(_controller->throttleChannelReversed(), 1);
    QSignalSpy failure(_controller.get(), &RadioComponentController::throttleReversedCalFailure);
    _testVehicle->clearReceived();
    _testVehicle->commands().reset();
    _controller->nextButtonClicked();
    QCOMPARE(failure.count(), 1);
    QCOMPARE(_controller->currentStep(), -1);
    // Nothing was written: the stop command goes after the writes there would have been, on the
    // same link, so none can still be on its way once it has arrived.
    QTRY_VERIFY(std::any_of(_testVehicle->commands().received().cbegin(), _testVehicle->commands().received().cend(),
        [](const TestVehicleCommands::Command& c) { return c.command == radioCalibration && c.params[3] == 0.0f; }));
    QVERIFY(SetupTest::paramSets(*_testVehicle).isEmpty());
}

void tst_RadioComponentController::transmitterModeSetting()
{
    QVERIFY(_connect(px4Autopilot, quadrotor));
    QSettings().setValue(QStringLiteral("RadioCalibration/TransmitterMode"), 3);
    _makeController();
    QCOMPARE(_controller->transmitterMode(), 2);
    QCOMPARE(_controller->imageHelp(), QStringLiteral("calibration/mode2/radioCenter.png"));
    QSignalSpy modeChanged(_controller.get(), &RadioComponentController::transmitterModeChanged);
    _controller->setTransmitterMode(5);
    QCOMPARE(modeChanged.count(), 0);

    QVERIFY(_feed());
    _controller->nextButtonClicked();
    _controller->setTransmitterMode(1);
    QCOMPARE(modeChanged.count(), 1);
    QCOMPARE(_controller->imageHelp(), QStringLiteral("calibration/mode1/radioHome.png"));
    _controller.reset();
    QCOMPARE(QSettings().value(QStringLiteral("RadioCalibration/TransmitterMode")).toInt(), 1);
    _makeController();
    QCOMPARE(_controller->transmitterMode(), 1);
}

void tst_RadioComponentController::binding()
{
    QVERIFY(_connect(px4Autopilot, quadrotor));
    _makeController();
    _testVehicle->clearReceived();
    _testVehicle->commands().reset();
    _controller->spektrumBindMode(RadioComponentController::DSMX8);
    QTRY_COMPARE(_testVehicle->commands().receivedCount(rxPair), 1);
    // The vehicle refuses a second command of a kind whose answer it still awaits: the second bind
    // waits for the first one's acknowledgement.
    QTRY_COMPARE(_vehicle->commandQueue()->count(), 0);
    _controller->crsfBindMode();
    QTRY_COMPARE(_testVehicle->commands().receivedCount(rxPair), 2);
    QList<TestVehicleCommands::Command> pairs;
    for (const TestVehicleCommands::Command& command : _testVehicle->commands().received()) {
        if (command.command == rxPair) {
            pairs << command;
        }
    }
    QCOMPARE(pairs[0].params[0], 0.0f);
    QCOMPARE(pairs[0].params[1], 2.0f);
    QCOMPARE(pairs[1].params[0], 1.0f);
    QCOMPARE(pairs[1].params[1], 0.0f);
}

QTEST_GUILESS_MAIN(tst_RadioComponentController)
#include "tst_RadioComponentController.moc"
