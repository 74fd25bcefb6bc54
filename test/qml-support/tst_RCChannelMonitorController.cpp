// The RC channel monitor made by a real QML engine while a scripted vehicle is active: RC_CHANNELS
// over UDP become one count change and one value per channel that has a value.

#include "QmlSupportTestFixture.h"
#include "msgs/rc_channels.h"

#include <QtTest/QtTest>

#include <array>

namespace {

using Channels = std::array<uint16_t, 18>;

// Marks a channel that has no value. It is the largest uint16_t, so the 1500 and 1600 ranges used
// below never collide with it.
constexpr uint16_t unused = 65535;

// The message carries all eighteen values whatever the count says, which lets a row send a count
// that disagrees with the values.
void sendRcChannels(TestVehicle& vehicle, uint8_t count, const Channels& c)
{
    vehicle.send(mavlink_pack_rc_channels, uint32_t(0), count, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8],
        c[9], c[10], c[11], c[12], c[13], c[14], c[15], c[16], c[17], uint8_t(255));
}

// Gives each filled channel a different value, so a mix-up of channels would show. channels(6,
// 1500) yields 1500 to 1505 and then twelve unused entries. withValue must not exceed 18.
Channels channels(int withValue, uint16_t value)
{
    Channels c;
    c.fill(unused);
    for (int i = 0; i < withValue; i++) {
        c[size_t(i)] = uint16_t(value + i);
    }
    return c;
}

} // namespace

class tst_RCChannelMonitorController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void channelValues_data();
    void channelValues();

private:
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_RCChannelMonitorController::initTestCase()
{
    QmlSupportTest::initProcess(QStringLiteral("TalvenkoRCChannelMonitorTest"));
}

void tst_RCChannelMonitorController::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_RCChannelMonitorController::cleanup()
{
    _backend.reset();
    QCOMPARE(MultiVehicleManager::instance()->vehicleCount(), 0);
}

void tst_RCChannelMonitorController::channelValues_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("withValue");
    QTest::addColumn<int>("expectedCount");
    QTest::addColumn<int>("expectedValues");
    // The count and the values are independent: eight channels are reported, but the two without a
    // value are not announced.
    QTest::newRow("eight channels, six values") << 8 << 6 << 8 << 6;
    // A count of 0 counts the channels that have a value, as the vehicle does: none here.
    QTest::newRow("no channels") << 0 << 0 << 0 << 0;
    // With a count of 0 the four channels that have values supply the count, so 4 is expected.
    QTest::newRow("count from values") << 0 << 4 << 4 << 4;
    QTest::newRow("all eighteen") << 18 << 18 << 18 << 18;
}

void tst_RCChannelMonitorController::channelValues()
{
    QFETCH(int, count);
    QFETCH(int, withValue);
    QFETCH(int, expectedCount);
    QFETCH(int, expectedValues);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    // The vehicle is connected first, so that it is already active when the QML engine creates the
    // controller.
    QVERIFY(QmlSupportTest::connectVehicle(testVehicle, links));
    QQmlEngine engine;
    QString errors;
    const std::unique_ptr<QObject> object
        = QmlSupportTest::create(engine, "import Korvane.Controllers\nRCChannelMonitorController { }", errors);
    QVERIFY2(object, qPrintable(errors));
    auto* controller = qobject_cast<RCChannelMonitorController*>(object.get());
    QVERIFY(controller);

    QSignalSpy countSpy(controller, &RCChannelMonitorController::channelCountChanged);
    QSignalSpy valueSpy(controller, &RCChannelMonitorController::channelRCValueChanged);
    // Watches the vehicle and not the controller, because the "no channels" row makes the
    // controller emit nothing, and waiting on its signals would time out.
    QSignalSpy reports(controller->vehicle(), &Vehicle::rcChannelsChanged);
    sendRcChannels(testVehicle, uint8_t(count), channels(withValue, 1500));
    QVERIFY(reports.wait(2000));

    // The controller starts at 0 channels, so a report of 0 is no change and is not announced.
    QCOMPARE(countSpy.count(), expectedCount ? 1 : 0);
    QCOMPARE(controller->channelCount(), expectedCount);
    QCOMPARE(valueSpy.count(), expectedValues);
    // The values come in channel order with indexes from 0: channel index 3 must carry 1503.
    for (int i = 0; i < valueSpy.count(); i++) {
        QCOMPARE(valueSpy.at(i).at(0).toInt(), i);
        QCOMPARE(valueSpy.at(i).at(1).toInt(), 1500 + i);
    }

    // The same count again announces only the values.
    sendRcChannels(testVehicle, uint8_t(count), channels(withValue, 1600));
    QVERIFY(reports.wait(2000));
    QCOMPARE(countSpy.count(), expectedCount ? 1 : 0);
    // The spies are not cleared, so the totals add up: with six values per report, 12 after the
    // second one.
    QCOMPARE(valueSpy.count(), 2 * expectedValues);
}

QTEST_MAIN(tst_RCChannelMonitorController)
#include "tst_RCChannelMonitorController.moc"
