// The PX4 flight-mode page's controller against a scripted PX4 vehicle over UDP: the live slot of
// the mode switch from RC_CHANNELS and the channel's calibration, and the cases without a slot.

#include "PX4SimpleFlightModesController.h"
#include "SetupTestFixture.h"

#include <QtTest/QtTest>

// The tests work on two levels: slotForPwm calls the static arithmetic directly, while liveSlot
// and idleWithoutModeParameters build a backend, links and a scripted vehicle and send RC_CHANNELS
// through them. Qt Test runs the private slots; _connect is an ordinary member so that it is not
// taken for a test.
class tst_PX4SimpleFlightModesController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void slotForPwm_data();
    void slotForPwm();
    void liveSlot_data();
    void liveSlot();
    void idleWithoutModeParameters();

private:
    Vehicle* _connect(int modeChannel, int reverse);

    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
};

void tst_PX4SimpleFlightModesController::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoPX4SimpleFlightModesControllerTest"));
}

// Runs after every data row, also after the slotForPwm rows, which never connect and leave nothing
// to reset. The links go before the scripted vehicle they were connected with, and the backend
// goes last.
void tst_PX4SimpleFlightModesController::cleanup()
{
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
}

// Fills in the parameters first and connects last. Only RC5 gets a calibration, so modeChannel is
// either 5 or, for no mode channel, 0. The vehicle is returned unchecked because QVERIFY needs a
// void function; callers test it for null.
Vehicle* tst_PX4SimpleFlightModesController::_connect(int modeChannel, int reverse)
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    TestVehicleParameters& parameters = _testVehicle->parameters();
    for (int i = 1; i <= 6; ++i) {
        parameters.setInt(QStringLiteral("COM_FLTMODE%1").arg(i), i);
    }
    parameters.setInt(QStringLiteral("RC_MAP_FLTMODE"), modeChannel);
    parameters.setInt(QStringLiteral("RC5_REV"), reverse);
    parameters.setInt(QStringLiteral("RC5_MIN"), 1000);
    parameters.setInt(QStringLiteral("RC5_MAX"), 2000);
    parameters.setInt(QStringLiteral("RC5_TRIM"), 1500);
    parameters.setInt(QStringLiteral("RC5_DZ"), 10);
    return SetupTest::connectWithParameters(*_testVehicle, *_links);
}

void tst_PX4SimpleFlightModesController::slotForPwm_data()
{
    QTest::addColumn<int>("pwm");
    QTest::addColumn<int>("reverse");
    QTest::addColumn<int>("slot");

    QTest::newRow("minimum") << 1000 << 1 << 1;
    // 1505 is 5 away from the trim of 1500 and so within the dead zone of 10: it must give the
    // same slot as the trim itself.
    QTest::newRow("inside the dead zone") << 1505 << 1 << 4;
    QTest::newRow("trim") << 1500 << 1 << 4;
    QTest::newRow("maximum") << 2000 << 1 << 6;
    // The top end is capped: 2400 gives the same slot 6 as 2000. The bottom end is not, as the
    // last row shows with its raw -3.
    QTest::newRow("beyond maximum") << 2400 << 1 << 6;
    QTest::newRow("reversed at maximum") << 2000 << -1 << 1;
    // Counted from the end of the dead zone, 1510, over the remaining 490 up to 2000, 1632 is 122
    // / 490 = 0.249 and 1640 is 130 / 490 = 0.265, so the two rows enclose the boundary between
    // slots 4 and 5.
    QTest::newRow("boundary below 0.26") << 1632 << 1 << 4;
    QTest::newRow("boundary above 0.26") << 1640 << 1 << 5;
    // So far below the range that the slot arithmetic goes negative: no slot either.
    QTest::newRow("far below minimum") << 200 << 1 << -3;
}

void tst_PX4SimpleFlightModesController::slotForPwm()
{
    QFETCH(int, pwm);
    QFETCH(int, reverse);
    QFETCH(int, slot);
    PX4SimpleFlightModesController::ChannelCalibration calibration;
    // Only the direction and the dead zone are set; the range and the trim stay at the struct's
    // defaults, on which the expected slots depend.
    calibration.reverse = reverse;
    calibration.deadZone = 10;
    QCOMPARE(PX4SimpleFlightModesController::slotForPwm(pwm, calibration), slot);
}

void tst_PX4SimpleFlightModesController::liveSlot_data()
{
    QTest::addColumn<int>("modeChannel");
    QTest::addColumn<int>("reverse");
    QTest::addColumn<int>("channelCount");
    QTest::addColumn<int>("pwm"); // on channel 5; 65535 is "no value"
    QTest::addColumn<int>("slot");

    QTest::newRow("inside trim and dead zone") << 5 << 1 << 8 << 1495 << 4;
    QTest::newRow("reversed at maximum") << 5 << -1 << 8 << 2000 << 1;
    // Channel 5 stands at its maximum here, so any slot but 0 would mean that it was read although
    // no mode channel is mapped.
    QTest::newRow("no mode channel") << 0 << 1 << 8 << 2000 << 0;
    QTest::newRow("channel without value") << 5 << 1 << 8 << 65535 << 0;
}

void tst_PX4SimpleFlightModesController::liveSlot()
{
    QFETCH(int, modeChannel);
    QFETCH(int, reverse);
    QFETCH(int, channelCount);
    QFETCH(int, pwm);
    QFETCH(int, slot);

    Vehicle* const vehicle = _connect(modeChannel, reverse);
    QVERIFY(vehicle);
    PX4SimpleFlightModesController controller;
    QCOMPARE(controller.channelCount(), 18);
    QSignalSpy active(&controller, &PX4SimpleFlightModesController::activeFlightModeChanged);
    SetupTest::Channels channels;
    channels.fill(SetupTest::unusedChannel);
    for (int i = 0; i < channelCount; ++i) {
        channels[size_t(i)] = 1500;
    }
    // Channels count from 1 in the parameters and from 0 in the array, so index 4 is the channel
    // calibrated by RC5_*. This replaces the 1500 from the loop.
    channels[4] = uint16_t(pwm);
    SetupTest::sendRcChannels(*_testVehicle, uint8_t(channelCount), channels);
    // One signal is expected in every row, also where the slot is 0.
    QTRY_COMPARE(active.count(), 1);
    QCOMPARE(active.first().first().toInt(), slot);
    QCOMPARE(controller.activeFlightMode(), slot);
    QCOMPARE(controller.rcChannelValues().size(), channelCount);
    // A channel without a value keeps its place in the list and reads -1, so the size checked
    // above stays at the reported count.
    QCOMPARE(controller.rcChannelValues().at(4).toInt(), pwm == 65535 ? -1 : pwm);
}

void tst_PX4SimpleFlightModesController::idleWithoutModeParameters()
{
    // _connect is not used here because it would add the COM_FLTMODE parameters whose absence is
    // tested. The mode channel is mapped all the same, so its absence cannot be the reason for
    // staying idle.
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    _testVehicle->parameters().setInt(QStringLiteral("RC_MAP_FLTMODE"), 5);
    Vehicle* const vehicle = SetupTest::connectWithParameters(*_testVehicle, *_links);
    QVERIFY(vehicle);
    // The warnings have to be announced before the controller is built. Qt Test also fails the
    // test if an announced message does not come, so this checks that each of the six parameters
    // is reported missing.
    for (int i = 1; i <= 6; ++i) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Missing parameter: 1:COM_FLTMODE%1").arg(i)));
    }
    PX4SimpleFlightModesController controller;
    QSignalSpy values(&controller, &PX4SimpleFlightModesController::rcChannelValuesChanged);
    QSignalSpy rc(vehicle, &Vehicle::rcChannelsChanged);
    SetupTest::Channels channels;
    channels.fill(1500);
    SetupTest::sendRcChannels(*_testVehicle, 8, channels);
    // Waiting for the vehicle's own signal shows that the message arrived; only then does the zero
    // count on the controller mean something.
    QTRY_COMPARE(rc.count(), 1);
    QCOMPARE(values.count(), 0);
    QCOMPARE(controller.activeFlightMode(), 0);
}

QTEST_MAIN(tst_PX4SimpleFlightModesController)
#include "tst_PX4SimpleFlightModesController.moc"
