// The ArduPilot flight-mode page's controller against a scripted ArduCopter over UDP: the mode
// parameters' names by firmware generation, the live slot and auxiliary switches from RC_CHANNELS,
// and the Simple and Super-Simple options kept in SIMPLE and SUPER_SIMPLE.

#include "APMFlightModesComponentController.h"
#include "APMSetupTestFixture.h"

#include <QtTest/QtTest>

namespace {

constexpr int typeQuadrotor = 2;

// Starts from the fixture's calibrated set and overlays six flight-mode slots. Slot n holds the
// value n, so no two slots share a value. The prefix also names the channel parameter, so
// "FLTMODE" gives FLTMODE1 to FLTMODE6 and FLTMODE_CH. The two masks carry one bit per slot, bit 0
// for slot 1.
QHash<QString, float> modeParameters(const QString& prefix, int simple, int superSimple)
{
    QHash<QString, float> values = APMSetupTest::calibratedParameters();
    for (int slot = 1; slot <= 6; slot++) {
        values.insert(prefix + QString::number(slot), float(slot));
    }
    // Channel numbers in parameters count from 1, so this 6 is index 5 of the channel array that
    // activeSlot() fills. Changing it here moves the channel that test must drive.
    values.insert(prefix + QStringLiteral("_CH"), 6);
    values.insert(QStringLiteral("SIMPLE"), float(simple));
    values.insert(QStringLiteral("SUPER_SIMPLE"), float(superSimple));
    return values;
}

// Builds the list the controller is expected to return, in slot order. The mask 5, binary 101, is
// written as { 1, 0, 1, 0, 0, 0 }: lowest bit first, the reverse of how the binary number reads.
QVariantList bools(std::initializer_list<int> bits)
{
    QVariantList list;
    for (int bit : bits) {
        list << bool(bit);
    }
    return list;
}

} // namespace

// Each test picks a parameter set, connects the scripted vehicle with it through _setUp(), and
// then checks the controller from two sides: the state it exposes and the parameter writes that
// reach the vehicle. Qt Test calls init() and cleanup() around every data row, so rows share no
// vehicle and no parameter values.
class tst_APMFlightModesComponentController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void parameterNames_data();
    void parameterNames();
    void activeSlot_data();
    void activeSlot();
    void initialSimpleMode_data();
    void initialSimpleMode();
    void choosingSimpleModes_data();
    void choosingSimpleModes();
    void singleSlots();
    void noLiveSlotWithoutAllSlots();

private:
    // Returns false when the vehicle does not connect, so callers must wrap it in QVERIFY before
    // touching _controller, which is still null then. The parameters have to be chosen before the
    // call, since the controller is created after the connection and starts out from them.
    bool _setUp(const QHash<QString, float>& values)
    {
        _vehicle = APMSetupTest::connect(*_testVehicle, *_links, typeQuadrotor, QStringLiteral("4.5.0"), values);
        if (!_vehicle) {
            return false;
        }
        _controller = std::make_unique<APMFlightModesComponentController>();
        // Drops what was received while connecting, so the tests that count parameter writes start
        // from an empty list.
        _testVehicle->clearReceived();
        return true;
    }

    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<APMFlightModesComponentController> _controller;
    // Not owned here. It is null until _setUp() succeeds and is cleared again once the links are
    // gone.
    Vehicle* _vehicle = nullptr;
};

void tst_APMFlightModesComponentController::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoAPMFlightModesComponentControllerTest"));
}

void tst_APMFlightModesComponentController::init()
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
}

// The controller goes first, while the vehicle it works with still exists, and the backend goes
// last. Qt Test also calls this after a failed check, when _controller may be null; resetting an
// empty pointer does nothing.
void tst_APMFlightModesComponentController::cleanup()
{
    _controller.reset();
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
    _vehicle = nullptr;
}

// The two generations differ in the prefix, and the channel parameter's name follows from it.
void tst_APMFlightModesComponentController::parameterNames_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("channelParam");
    QTest::newRow("MODE1 present") << "MODE"
                                   << "MODE_CH";
    QTest::newRow("older firmware") << "FLTMODE"
                                    << "FLTMODE_CH";
}

void tst_APMFlightModesComponentController::parameterNames()
{
    QFETCH(QString, prefix);
    QFETCH(QString, channelParam);
    QVERIFY(_setUp(modeParameters(prefix, 0, 0)));
    QCOMPARE(_controller->modeParamPrefix(), prefix);
    QCOMPARE(_controller->modeChannelParam(), channelParam);
    // Read by name through the meta-object system, as QML does. A property that is missing or
    // renamed yields an invalid variant, which converts to 0 and fails the comparison.
    QCOMPARE(_controller->property("channelCount").toInt(), 18);
    QVERIFY(_controller->simpleModesSupported());
    QCOMPARE(_controller->property("simpleModeNames").toStringList(),
        (QStringList { "Off", "Simple", "Super-Simple", "Custom" }));
}

// The pairs 1230/1231 and 1749/1750 sit on either side of a slot boundary, one microsecond apart,
// so an off-by-one in either comparison fails a row.
void tst_APMFlightModesComponentController::activeSlot_data()
{
    QTest::addColumn<int>("pwm");
    QTest::addColumn<int>("slot");
    QTest::newRow("1230 is slot 1") << 1230 << 1;
    QTest::newRow("1231 is slot 2") << 1231 << 2;
    QTest::newRow("1490 is slot 3") << 1490 << 3;
    QTest::newRow("1749 is slot 5") << 1749 << 5;
    QTest::newRow("1750 is slot 6") << 1750 << 6;
}

void tst_APMFlightModesComponentController::activeSlot()
{
    QFETCH(int, pwm);
    QFETCH(int, slot);
    QVERIFY(_setUp(modeParameters(QStringLiteral("MODE"), 0, 0)));
    // The spy has to exist before the channels are sent, or the change could be missed and the
    // wait below would run out.
    QSignalSpy active(_controller.get(), &APMFlightModesComponentController::activeFlightModeChanged);
    // The mode channel is 6 (MODE_CH); channels 7 and 16 are switched high.
    SetupTest::Channels channels {};
    channels.fill(1500);
    // Channel n is at index n - 1: index 5 is channel 6, the mode channel.
    channels[5] = uint16_t(pwm);
    channels[6] = 1900;
    channels[15] = 1801;
    // Channel 9 at exactly 1800 against channel 16 at 1801 shows that the switch threshold is
    // exclusive: 1800 still counts as off.
    channels[8] = 1800;
    SetupTest::sendRcChannels(*_testVehicle, 16, channels);
    QVERIFY(active.wait(3000));
    QCOMPARE(_controller->activeFlightMode(), slot);
    const QVariantList options = _controller->channelOptionEnabled();
    // Eleven entries cover channels 6 to 16, so channel 7 is entry 1, channel 9 is entry 3 and
    // channel 16 is entry 10.
    QCOMPARE(options.count(), 11);
    // Entry k is channel k + 6: channel 6 itself (the mode channel at 1750) is above 1800 only in no row.
    QCOMPARE(options.at(1).toBool(), true);
    QCOMPARE(options.at(3).toBool(), false);
    QCOMPARE(options.at(10).toBool(), true);
}

// A single named mode needs one mask at 63, all six bits, and the other at 0. Every other mix
// except two zeros is Custom, including both masks full.
void tst_APMFlightModesComponentController::initialSimpleMode_data()
{
    QTest::addColumn<int>("simple");
    QTest::addColumn<int>("superSimple");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariantList>("simpleEnabled");
    QTest::addColumn<QVariantList>("superSimpleEnabled");

    using C = APMFlightModesComponentController;
    QTest::newRow("both 63 is custom") << 63 << 63 << int(C::SimpleModeCustom) << bools({ 1, 1, 1, 1, 1, 1 })
                                       << bools({ 1, 1, 1, 1, 1, 1 });
    QTest::newRow("simple on every slot")
        << 63 << 0 << int(C::SimpleModeSimple) << bools({ 1, 1, 1, 1, 1, 1 }) << bools({ 0, 0, 0, 0, 0, 0 });
    QTest::newRow("super-simple on slots 1 and 3")
        << 0 << 5 << int(C::SimpleModeCustom) << bools({ 0, 0, 0, 0, 0, 0 }) << bools({ 1, 0, 1, 0, 0, 0 });
    QTest::newRow("super-simple everywhere")
        << 0 << 63 << int(C::SimpleModeSuperSimple) << bools({ 0, 0, 0, 0, 0, 0 }) << bools({ 1, 1, 1, 1, 1, 1 });
    QTest::newRow("off") << 0 << 0 << int(C::SimpleModeStandard) << bools({ 0, 0, 0, 0, 0, 0 })
                         << bools({ 0, 0, 0, 0, 0, 0 });
}

void tst_APMFlightModesComponentController::initialSimpleMode()
{
    QFETCH(int, simple);
    QFETCH(int, superSimple);
    QFETCH(int, mode);
    QFETCH(QVariantList, simpleEnabled);
    QFETCH(QVariantList, superSimpleEnabled);
    QVERIFY(_setUp(modeParameters(QStringLiteral("MODE"), simple, superSimple)));
    QCOMPARE(_controller->simpleMode(), mode);
    QCOMPARE(_controller->simpleModeEnabled(), simpleEnabled);
    QCOMPARE(_controller->superSimpleModeEnabled(), superSimpleEnabled);
    // Reading the state writes nothing: the marker is the only write.
    QVERIFY(APMSetupTest::writeMarker(_vehicle, *_testVehicle));
    // The marker is a write of its own, sent after the controller has read its state, so a count
    // of 1 leaves no room for a write by the controller.
    QCOMPARE(SetupTest::paramSets(*_testVehicle).count(), 1);
}

// Each row starts with at least one mask away from its target, so a controller that writes nothing
// fails. Choosing Custom starts the operator from empty masks, here turning 63 and 0 into 0 and 0.
void tst_APMFlightModesComponentController::choosingSimpleModes_data()
{
    QTest::addColumn<int>("startSimple");
    QTest::addColumn<int>("startSuperSimple");
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("simple");
    QTest::addColumn<float>("superSimple");
    using C = APMFlightModesComponentController;
    QTest::newRow("simple") << 0 << 63 << int(C::SimpleModeSimple) << 63.0f << 0.0f;
    QTest::newRow("super-simple") << 3 << 12 << int(C::SimpleModeSuperSimple) << 0.0f << 63.0f;
    QTest::newRow("custom clears both") << 63 << 0 << int(C::SimpleModeCustom) << 0.0f << 0.0f;
}

void tst_APMFlightModesComponentController::choosingSimpleModes()
{
    QFETCH(int, startSimple);
    QFETCH(int, startSuperSimple);
    QFETCH(int, mode);
    QFETCH(float, simple);
    QFETCH(float, superSimple);
    QVERIFY(_setUp(modeParameters(QStringLiteral("MODE"), startSimple, startSuperSimple)));
    _controller->setProperty("simpleMode", mode);
    // Compared with the scripted vehicle's own table, so the value has made the trip over UDP;
    // that takes time, hence the retrying check.
    QTRY_COMPARE(_testVehicle->parameters().value(QStringLiteral("SIMPLE")), simple);
    QTRY_COMPARE(_testVehicle->parameters().value(QStringLiteral("SUPER_SIMPLE")), superSimple);
    // This holds in the "simple" row too, where SIMPLE has just become 63: after a mode is chosen,
    // the per-slot list is cleared and does not mirror the mask.
    QCOMPARE(_controller->simpleModeEnabled(), bools({ 0, 0, 0, 0, 0, 0 }));

    // Off writes 0 to both.
    _controller->setProperty("simpleMode", int(APMFlightModesComponentController::SimpleModeStandard));
    QTRY_COMPARE(_testVehicle->parameters().value(QStringLiteral("SIMPLE")), 0.0f);
    QTRY_COMPARE(_testVehicle->parameters().value(QStringLiteral("SUPER_SIMPLE")), 0.0f);
}

// Slot indexes count from 0 and each call changes one bit of the current mask. SIMPLE goes from 1
// to 5 when bit 2 is set, then to 4 when bit 0 is cleared; bit 5 alone makes SUPER_SIMPLE 32.
// Waiting for each write keeps the next change building on a settled value.
void tst_APMFlightModesComponentController::singleSlots()
{
    QVERIFY(_setUp(modeParameters(QStringLiteral("MODE"), 1, 0)));
    _controller->setSimpleMode(2, true);
    QTRY_COMPARE(SetupTest::lastWritten(*_testVehicle, QStringLiteral("SIMPLE")), 5.0f);
    _controller->setSimpleMode(0, false);
    QTRY_COMPARE(SetupTest::lastWritten(*_testVehicle, QStringLiteral("SIMPLE")), 4.0f);
    _controller->setSuperSimpleMode(5, true);
    QTRY_COMPARE(SetupTest::lastWritten(*_testVehicle, QStringLiteral("SUPER_SIMPLE")), 32.0f);
    // Taken after the last expected write has arrived, so it is a stable base for the count below.
    const int writes = SetupTest::paramSets(*_testVehicle).count();
    // Slot indexes above 5 are ignored: the marker is the only write after them.
    _controller->setSimpleMode(6, true);
    QVERIFY(APMSetupTest::writeMarker(_vehicle, *_testVehicle));
    QCOMPARE(SetupTest::paramSets(*_testVehicle).count(), writes + 1);
}

void tst_APMFlightModesComponentController::noLiveSlotWithoutAllSlots()
{
    QHash<QString, float> values = modeParameters(QStringLiteral("FLTMODE"), 0, 0);
    // One missing slot out of six is enough to leave the controller without a live slot or switch
    // options.
    values.remove(QStringLiteral("FLTMODE6"));
    QVERIFY(_setUp(values));
    QVERIFY(_controller->channelOptionEnabled().isEmpty());
    QSignalSpy active(_controller.get(), &APMFlightModesComponentController::activeFlightModeChanged);
    // Watching the vehicle itself gives the test a definite moment to check that nothing happened,
    // in place of a blind delay.
    QSignalSpy channelsReceived(_vehicle, &Vehicle::rcChannelsChanged);
    SetupTest::Channels channels {};
    channels.fill(1500);
    SetupTest::sendRcChannels(*_testVehicle, 16, channels);
    // The vehicle has the channels: a connected controller would have answered by now.
    QVERIFY(channelsReceived.wait(3000));
    QCOMPARE(active.count(), 0);
}

QTEST_MAIN(tst_APMFlightModesComponentController)
#include "tst_APMFlightModesComponentController.moc"
