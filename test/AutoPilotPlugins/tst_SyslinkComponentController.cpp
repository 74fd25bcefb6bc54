// The Syslink radio page's controller against a scripted PX4 vehicle over UDP: the 40-bit address
// split over two parameters both ways, the rate's range, and the reset to the metadata's defaults.

#include "FactMetaData.h"
#include "SetupTestFixture.h"
#include "SyslinkComponentController.h"

#include <QtTest/QtTest>

// Checks that the controller's values and the vehicle's parameters stay in step in both
// directions. init() connects a vehicle with known radio parameters; each test then creates its
// own controller, changes a value on one side and looks at the other: the facts, the change
// signals, or the parameter writes the vehicle received. Facts change at once and are compared
// directly, while anything that crosses the link is polled. Every test runs once for each integer
// type of the address halves.
class tst_SyslinkComponentController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();
    void readAddress();
    void writeAddress_data();
    void writeAddress();
    void radioRate_data();
    void radioRate();
    void channelAndDefaults();

private:
    // Valid only after init() has connected the vehicle; the result is used without a null check,
    // so the name must be one of the parameters set there.
    Fact* _fact(const char* name) const { return _vehicle->parameterManager()->getParameter(-1, QLatin1String(name)); }

    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    Vehicle* _vehicle = nullptr;
};

void tst_SyslinkComponentController::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoSyslinkComponentControllerTest"));
}

// Every case both with the address halves as unsigned and as PX4 declares them: INT32, although the
// lower half's default, 0xE7E7E7E7, takes all 32 bits.
void tst_SyslinkComponentController::initTestCase_data()
{
    // These are global rows, fetched with QFETCH_GLOBAL, and they multiply with a test's own rows:
    // the four of writeAddress() run eight times.
    QTest::addColumn<int>("addressType");

    QTest::newRow("UINT32 halves") << 5; // MAV_PARAM_TYPE_UINT32
    QTest::newRow("INT32 halves") << 6; // MAV_PARAM_TYPE_INT32
}

void tst_SyslinkComponentController::init()
{
    QFETCH_GLOBAL(int, addressType);

    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    TestVehicleParameters& parameters = _testVehicle->parameters();
    parameters.setInt(QStringLiteral("SLNK_RADIO_CHAN"), 80);
    parameters.setInt(QStringLiteral("SLNK_RADIO_RATE"), 2);
    parameters.setInt(QStringLiteral("SLNK_RADIO_ADDR1"), 231, uint8_t(addressType));
    // The cast keeps the 32 bits and changes only how they read: 3890735079, or 0xE7E7E7E7,
    // becomes -404232217 as a signed number.
    parameters.setInt(QStringLiteral("SLNK_RADIO_ADDR2"), int32_t(3890735079u), uint8_t(addressType));
    _vehicle = SetupTest::connectWithParameters(*_testVehicle, *_links);
    QVERIFY(_vehicle);
}

// The links close before the vehicle at their other end is destroyed.
void tst_SyslinkComponentController::cleanup()
{
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
}

void tst_SyslinkComponentController::readAddress()
{
    SyslinkComponentController controller;
    // 231 is 0xE7 and supplies the two upper digits, the lower half the other eight. In the INT32
    // run the lower half is negative, so widening it with its sign would spoil the upper digits.
    QCOMPARE(controller.radioAddress(), QStringLiteral("e7e7e7e7e7"));
    QCOMPARE(controller.radioChannel(), 80);
    QCOMPARE(controller.radioRate(), 2);
    QCOMPARE(controller.radioRates(), QStringList({ "750Kb/s", "1Mb/s", "2Mb/s" }));

    // Either half reported anew announces the address.
    QSignalSpy changed(&controller, &SyslinkComponentController::radioAddressChanged);
    TestVehicleParameters& parameters = _testVehicle->parameters();
    QFETCH_GLOBAL(int, addressType);
    parameters.setInt(QStringLiteral("SLNK_RADIO_ADDR1"), 0, uint8_t(addressType));
    // setInt() changes the value on the vehicle's side; sending it is what lets the controller
    // notice.
    parameters.sendValue(parameters.indexOf(QStringLiteral("SLNK_RADIO_ADDR1")));
    QTRY_COMPARE(changed.count(), 1);
    // With the upper half at 0 the address has eight digits: it is not padded to ten.
    QCOMPARE(controller.radioAddress(), QStringLiteral("e7e7e7e7"));
}

// The last 32 bits go to the lower half and what is above them to the upper. "1f" fits in the
// lower half as 31. Text that is not wholly hexadecimal counts as 0, so "E7E7-radio" does not keep
// its valid start.
void tst_SyslinkComponentController::writeAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("upper");
    QTest::addColumn<quint32>("lower");

    QTest::newRow("default address") << QStringLiteral("E7E7E7E7E7") << 231u << 3890735079u;
    QTest::newRow("lowercase, short") << QStringLiteral("1f") << 0u << 31u;
    QTest::newRow("not hexadecimal") << QStringLiteral("E7E7-radio") << 0u << 0u;
    QTest::newRow("empty") << QString() << 0u << 0u;
}

void tst_SyslinkComponentController::writeAddress()
{
    QFETCH(QString, text);
    QFETCH(quint32, upper);
    QFETCH(quint32, lower);

    // From a different address, so every case writes.
    _fact("SLNK_RADIO_ADDR1")->setRawValue(7u);
    _fact("SLNK_RADIO_ADDR2")->setRawValue(7u);
    SyslinkComponentController controller;
    // The two preparing writes must have arrived first, so that the controller's own are at
    // positions 2 and 3 of the list.
    QTRY_COMPARE(SetupTest::paramSets(*_testVehicle).size(), 2);
    controller.setRadioAddress(text);
    QCOMPARE(_fact("SLNK_RADIO_ADDR1")->rawValue().toUInt(), upper);
    // toUInt() turns a signed half back into its bits, -404232217 into 3890735079, so one expected
    // value serves both types.
    QCOMPARE(_fact("SLNK_RADIO_ADDR2")->rawValue().toUInt(), lower);
    QTRY_COMPARE(SetupTest::paramSets(*_testVehicle).size(), 4);
    // The order matters to this check: the upper half is written first, the lower second.
    QCOMPARE(SetupTest::paramSets(*_testVehicle).at(2).name, QStringLiteral("SLNK_RADIO_ADDR1"));
    QCOMPARE(SetupTest::paramSets(*_testVehicle).at(2).bits, upper);
    QCOMPARE(SetupTest::paramSets(*_testVehicle).at(3).bits, lower);
}

// The vehicle starts at rate 2. Rates are positions in the three-entry radioRates() list, so 3 and
// -1 lie just outside it and must leave the rate at 2.
void tst_SyslinkComponentController::radioRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("sent");

    QTest::newRow("1 Mb/s") << 1 << 1 << true;
    QTest::newRow("the current rate") << 2 << 2 << false;
    QTest::newRow("3 ignored") << 3 << 2 << false;
    QTest::newRow("-1 ignored") << -1 << 2 << false;
}

void tst_SyslinkComponentController::radioRate()
{
    QFETCH(int, rate);
    QFETCH(int, after);
    QFETCH(bool, sent);

    SyslinkComponentController controller;
    QSignalSpy changed(&controller, &SyslinkComponentController::radioRateChanged);
    // Drops what the vehicle received while connecting, so the writes counted below are this
    // test's own.
    _testVehicle->clearReceived();
    controller.setRadioRate(rate);
    QCOMPARE(controller.radioRate(), after);
    QCOMPARE(changed.count(), sent ? 1 : 0);
    if (sent) {
        QTRY_COMPARE(SetupTest::paramSets(*_testVehicle).size(), 1);
    } else {
        // A write would go out at once; a channel write after it shows the link is quiet otherwise.
        controller.setRadioChannel(81);
        // 81 differs from the 80 set in init(), so this write does go out. A rate write sent
        // before it would make two, or stand first in the list.
        QTRY_COMPARE(SetupTest::paramSets(*_testVehicle).size(), 1);
        QCOMPARE(SetupTest::paramSets(*_testVehicle).first().name, QStringLiteral("SLNK_RADIO_CHAN"));
    }
}

void tst_SyslinkComponentController::channelAndDefaults()
{
    // The metadata's default in the parameter's own type.
    QFETCH_GLOBAL(int, addressType);
    // The signed run needs the default as -404232217, the same bits as 0xE7E7E7E7.
    const QVariant lowerDefault = addressType == 5 ? QVariant(3890735079u) : QVariant(int32_t(3890735079u));
    const struct {
        const char* name;
        QVariant defaultValue;
    } defaults[] = {
        { "SLNK_RADIO_CHAN", 80 },
        { "SLNK_RADIO_RATE", 0 },
        { "SLNK_RADIO_ADDR1", 231u },
        { "SLNK_RADIO_ADDR2", lowerDefault },
    };
    for (const auto& entry : defaults) {
        // The defaults are put into the metadata by hand, so the test does not depend on what the
        // loaded metadata says.
        _fact(entry.name)->metaData()->setRawDefaultValue(entry.defaultValue);
    }
    SyslinkComponentController controller;
    controller.setRadioChannel(100);
    QCOMPARE(controller.radioChannel(), 100);
    // "1234" makes the halves 0 and 0x1234, so both differ from their defaults and the reset has
    // to restore each. The rate needs no change first: it starts at 2 and its default is 0.
    controller.setRadioAddress(QStringLiteral("1234"));
    controller.resetDefaults();
    QCOMPARE(controller.radioChannel(), 80);
    QCOMPARE(controller.radioRate(), 0);
    QCOMPARE(controller.radioAddress(), QStringLiteral("e7e7e7e7e7"));
}

// No window or QML is involved, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(tst_SyslinkComponentController)
#include "tst_SyslinkComponentController.moc"
