// The battery groups against a scripted vehicle over UDP: groups made on demand and listed by id,
// the cell sum, the "not provided" values, the time-remaining text, high-latency charge and the
// battery warning that names the battery once there are two.

#include "QmlObjectListModel.h"
#include "TelemetryTestFixture.h"
#include "VehicleBatteryFactGroup.h"
#include "msgs/battery_status.h"
#include "msgs/high_latency2.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>

#include <array>
#include <cmath>

using namespace TelemetryTest;

namespace {

constexpr uint8_t chargeStateOk = 1;
constexpr uint8_t chargeStateLow = 2;

// The defaults describe a complete, valid status. A test changes the one field it is about, so a
// differing result can be traced to that field.
struct BatteryFields {
    uint8_t id = 0;
    // Cell voltages in mV, where 65535 marks a cell that is not there. The two real cells sum to
    // 8100 mV, the 8.1 V expected throughout this file.
    std::array<uint16_t, 10> voltages { 4000, 4100, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535 };
    // In the extension cells 0 marks a cell as absent, unlike the 65535 of the first ten.
    std::array<uint16_t, 4> voltagesExt { 0, 0, 0, 0 };
    int16_t current = 1250; // cA
    int16_t temperature = 2550; // cdegC
    int32_t consumed = 420;
    int8_t remaining = 80;
    int32_t timeRemaining = 3725;
    uint8_t chargeState = chargeStateOk;
};

mavlink_message_t batteryStatus(const TestVehicle& v, const BatteryFields& f)
{
    // The fixed 2 after the id is the battery function, which qmlReadsBatteries() reads back as
    // "Propulsion". The -1 after the consumed charge is the energy, left as not provided.
    return pack(v, mavlink_pack_battery_status, f.id, uint8_t(2), uint8_t(1), f.temperature, f.voltages.data(),
        f.current, f.consumed, int32_t(-1), f.remaining, f.timeRemaining, f.chargeState, f.voltagesExt.data(),
        uint8_t(0), uint32_t(0));
}

// Only the charge varies between calls, and -1 stands for a charge that is not known.
mavlink_message_t highLatency2(const TestVehicle& v, int8_t battery)
{
    return pack(v, mavlink_pack_high_latency2, uint32_t(0), uint8_t(2), uint8_t(12), uint16_t(0), int32_t(0),
        int32_t(0), int16_t(0), int16_t(0), uint8_t(0), uint8_t(0), uint16_t(0), uint8_t(0), uint8_t(0), uint8_t(0),
        uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0), int8_t(0), int8_t(0), battery, uint16_t(0),
        uint16_t(0), int8_t(0), int8_t(0), int8_t(0));
}

// The index is the position in the list, not the battery id. The two agree only while the ids run
// from 0 without gaps.
VehicleBatteryFactGroup* battery(Vehicle* vehicle, int index)
{
    return vehicle->batteries()->objectAt<VehicleBatteryFactGroup*>(index);
}

} // namespace

class tst_VehicleBatteryFactGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void groupsListedById();
    void values_data();
    void values();
    void timeRemainingText_data();
    void timeRemainingText();
    void highLatencyOnlySetsCharge();
    void warningNamesBatteryOnceThereAreTwo();
    void qmlReadsBatteries();

private:
    MultiVehicleManager* _manager = nullptr;
    // Set from initProcess() and shared by the tests, so init() empties its record before each
    // one.
    RecordingSpeechEngine* _speech = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_VehicleBatteryFactGroup::initTestCase()
{
    _speech = VehicleTest::initProcess(QStringLiteral("TalvenkoBatteryFactGroupTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_VehicleBatteryFactGroup::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    // Speech left from an earlier test could otherwise satisfy the wait for a warning.
    _speech->said.clear();
}

void tst_VehicleBatteryFactGroup::cleanup()
{
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

void tst_VehicleBatteryFactGroup::groupsListedById()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // Attached while the list is still empty, so the tester watches the insertion of every battery
    // and reports a wrong row signal as a test failure.
    QAbstractItemModelTester tester(vehicle->batteries(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The ids arrive out of order and 2 comes twice: the list must sort them, and the repeat must
    // update its group instead of adding a fourth.
    for (const uint8_t id : { 2, 0, 1, 2 }) {
        BatteryFields fields;
        fields.id = id;
        // The id is written into the first cell so that the groups can be told apart: battery 2
        // sends 4002 + 4100 mV and must show 8.102 V.
        fields.voltages[0] = uint16_t(4000 + id);
        QVERIFY(sendAndSettle(testVehicle, vehicle, batteryStatus(testVehicle, fields)));
    }
    QCOMPARE(vehicle->batteries()->count(), 3);
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(battery(vehicle, index)->id()->rawValue().toInt(), index);
        const QString name = QStringLiteral("battery%1").arg(index);
        // The lookup by name and the list must hand out the same object, not two groups for one
        // battery.
        QCOMPARE(vehicle->getFactGroup(name), battery(vehicle, index));
        // Each battery's message reached its own group only.
        QVERIFY(
            std::fabs(rawDouble(battery(vehicle, index), QStringLiteral("voltage")) - (8.1 + index / 1000.0)) < 1e-9);
    }
    QVERIFY(vehicle->factGroupNames().contains(QStringLiteral("battery2")));
}

void tst_VehicleBatteryFactGroup::values_data()
{
    // Selects the branch in values() that alters the message. "none" matches no branch and sends
    // the defaults again, so a misspelt name would silently do the same.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("fact");
    QTest::addColumn<double>("expected"); // NaN: expects NaN

    const double nan = std::nan("");
    QTest::newRow("4000, 4100, 65535 mV: 8.1 V") << "none"
                                                 << "voltage" << 8.1;
    QTest::newRow("power is current times voltage") << "none"
                                                    << "instantPower" << 12.5 * 8.1;
    QTest::newRow("current in A") << "none"
                                  << "current" << 12.5;
    QTest::newRow("temperature in C") << "none"
                                      << "temperature" << 25.5;
    QTest::newRow("consumed") << "none"
                              << "mahConsumed" << 420.0;
    QTest::newRow("remaining") << "none"
                               << "percentRemaining" << 80.0;
    QTest::newRow("no cell: NaN") << "noCells"
                                  << "voltage" << nan;
    // The extension cells are 3900, 0, 3800. The sum stops at the 0, so it is 11 * 3.9 = 42.9 V;
    // counting the 3800 behind the gap would give 46.7 V.
    QTest::newRow("ten cells and one extension cell") << "elevenCells"
                                                      << "voltage" << 10 * 3.9 + 3.9;
    QTest::newRow("current -1: NaN") << "noCurrent"
                                     << "current" << nan;
    QTest::newRow("current -1: NaN power") << "noCurrent"
                                           << "instantPower" << nan;
    QTest::newRow("temperature 32767: NaN") << "noTemperature"
                                            << "temperature" << nan;
    QTest::newRow("consumed -1: NaN") << "noConsumed"
                                      << "mahConsumed" << nan;
    QTest::newRow("remaining -1: NaN") << "noRemaining"
                                       << "percentRemaining" << nan;
    QTest::newRow("time remaining 0: NaN") << "noTime"
                                           << "timeRemaining" << nan;
    // Time remaining is an extension field. MAVLink decodes missing trailing bytes as zeros, so
    // the cut payload reads as time 0, which means unknown.
    QTest::newRow("payload without extensions: no time remaining") << "truncated"
                                                                   << "timeRemaining" << nan;
    // The first ten cells lie in the part of the payload that remains, and the extension cells
    // read as 0, so the sum is unchanged.
    QTest::newRow("payload without extensions: still a voltage") << "truncated"
                                                                 << "voltage" << 8.1;
}

void tst_VehicleBatteryFactGroup::values()
{
    QFETCH(QString, change);
    QFETCH(QString, fact);
    QFETCH(double, expected);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // A full message first, so a NaN cannot be the start value left over.
    QVERIFY(sendAndSettle(testVehicle, vehicle, batteryStatus(testVehicle, BatteryFields())));
    // The second message starts from the defaults again, so the fields a branch leaves alone
    // repeat what the first one sent.
    BatteryFields fields;
    if (change == QLatin1String("noCells")) {
        fields.voltages.fill(65535);
    } else if (change == QLatin1String("elevenCells")) {
        fields.voltages.fill(3900);
        fields.voltagesExt = { 3900, 0, 3800, 0 };
    } else if (change == QLatin1String("noCurrent")) {
        fields.current = -1;
    } else if (change == QLatin1String("noTemperature")) {
        fields.temperature = 32767;
    } else if (change == QLatin1String("noConsumed")) {
        fields.consumed = -1;
    } else if (change == QLatin1String("noRemaining")) {
        fields.remaining = -1;
    } else if (change == QLatin1String("noTime")) {
        fields.timeRemaining = 0;
    }
    // Not const, because the truncated case shortens the message after packing; the pack function
    // sets the full length.
    mavlink_message_t message = batteryStatus(testVehicle, fields);
    if (change == QLatin1String("truncated")) {
        message.len = 36; // the length of MAVLink 1's BATTERY_STATUS
    }
    QVERIFY(sendAndSettle(testVehicle, vehicle, message));
    const double value = rawDouble(battery(vehicle, 0), fact);
    // NaN compares unequal to everything, itself included, so it needs a branch of its own. The
    // 1e-9 tolerance absorbs rounding in double arithmetic but would reject a voltage kept as
    // float: 8.1f is off by about 4e-7.
    if (std::isnan(expected)) {
        QVERIFY2(std::isnan(value), qPrintable(QString::number(value)));
    } else {
        QVERIFY2(std::fabs(value - expected) < 1e-9, qPrintable(QString::number(value)));
    }
}

void tst_VehicleBatteryFactGroup::timeRemainingText_data()
{
    // The times are sent one after another to the same battery, and the text is compared only
    // after the last.
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QString>("expected");
    QTest::newRow("3725 s") << QList<int> { 3725 } << "01H:02M:05S";
    // 400000 s is 111 * 3600 + 6 * 60 + 40. The hours are neither cut to two digits nor turned
    // into days.
    QTest::newRow("400000 s: hours beyond two digits") << QList<int> { 400000 } << "111H:06M:40S";
    // The earlier 3725 s puts a real text in place first, so the test shows that 0 replaces it.
    QTest::newRow("0 after a time: unknown") << QList<int> { 3725, 0 } << "--:--:--";
}

void tst_VehicleBatteryFactGroup::timeRemainingText()
{
    QFETCH(QList<int>, times);
    QFETCH(QString, expected);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    for (const int time : times) {
        BatteryFields fields;
        fields.timeRemaining = time;
        QVERIFY(sendAndSettle(testVehicle, vehicle, batteryStatus(testVehicle, fields)));
    }
    QCOMPARE(battery(vehicle, 0)->timeRemainingStr()->rawValue().toString(), expected);
}

void tst_VehicleBatteryFactGroup::highLatencyOnlySetsCharge()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // Confirms that no battery exists yet, so the one found below was created by the high-latency
    // message.
    QCOMPARE(vehicle->batteries()->count(), 0);
    QVERIFY(sendAndSettle(testVehicle, vehicle, highLatency2(testVehicle, 64)));
    QCOMPARE(vehicle->batteries()->count(), 1);
    VehicleBatteryFactGroup* const group = battery(vehicle, 0);
    QCOMPARE(vehicle->getFactGroup(QStringLiteral("battery0")), group);
    QCOMPARE(rawDouble(group, QStringLiteral("percentRemaining")), 64.0);
    QVERIFY(group->telemetryAvailable());
    // That message carries nothing for these facts, so they must keep their NaN start values and
    // not show 0 as if it were measured.
    for (const char* name : { "voltage", "current", "mahConsumed", "temperature", "timeRemaining", "instantPower" }) {
        QVERIFY2(std::isnan(rawDouble(group, QString::fromLatin1(name))), name);
    }
    // The text fact still holds its start value, the number 0. The "--:--:--" text appears after a
    // BATTERY_STATUS with time 0, and none was sent here.
    QCOMPARE(group->timeRemainingStr()->rawValue(), QVariant(0));
    // An unknown charge clears the value in the existing group; it neither removes the battery nor
    // adds another.
    QVERIFY(sendAndSettle(testVehicle, vehicle, highLatency2(testVehicle, -1)));
    QVERIFY(std::isnan(rawDouble(group, QStringLiteral("percentRemaining"))));
    QCOMPARE(vehicle->batteries()->count(), 1);
}

void tst_VehicleBatteryFactGroup::warningNamesBatteryOnceThereAreTwo()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    BatteryFields fields;
    QVERIFY(sendAndSettle(testVehicle, vehicle, batteryStatus(testVehicle, fields)));
    // The group already exists with an OK state, so this message is a change from OK to low.
    fields.chargeState = chargeStateLow;
    QVERIFY(sendAndSettle(testVehicle, vehicle, batteryStatus(testVehicle, fields)));
    // With one battery the place of the number stays empty, which leaves two spaces in the text.
    // The speech may come after the message has settled, hence the retry. The separator keeps two
    // utterances from forming the phrase together.
    QTRY_VERIFY(_speech->said.join(QLatin1Char('|')).contains(QStringLiteral("battery  level low")));

    _speech->said.clear();
    // Back to the defaults, so battery 3 also begins with an OK state. Its id differs from both
    // its list index 1 and the battery count 2, so the spoken 3 can only be the id.
    fields = BatteryFields();
    fields.id = 3;
    QVERIFY(sendAndSettle(testVehicle, vehicle, batteryStatus(testVehicle, fields)));
    fields.chargeState = chargeStateLow;
    QVERIFY(sendAndSettle(testVehicle, vehicle, batteryStatus(testVehicle, fields)));
    QTRY_VERIFY(_speech->said.join(QLatin1Char('|')).contains(QStringLiteral("battery 3 level low")));
}

void tst_VehicleBatteryFactGroup::qmlReadsBatteries()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // The battery must exist before the component is created: its bindings call get(0) and look up
    // "battery0" at once, and a failing binding prints a warning, which fails the test.
    QVERIFY(sendAndSettle(testVehicle, vehicle, batteryStatus(testVehicle, BatteryFields())));

    // Declared after the links, so the engine and the objects made from it are destroyed before
    // the links are.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("activeVehicle"), vehicle);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property int count: activeVehicle.batteries.count
            property var voltage: activeVehicle.batteries.get(0).voltage.rawValue
            property var byName: activeVehicle.getFact("battery0.percentRemaining").rawValue
            property string functionText: activeVehicle.getFactGroup("battery0").function.enumStringValue
            property string timeText: activeVehicle.batteries.get(0).timeRemainingStr.rawValue
        })",
        QUrl());
    // create() returns null if the QML has errors, and the caller owns the object it returns.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("count").toInt(), 1);
    QVERIFY(std::fabs(object->property("voltage").toDouble() - 8.1) < 1e-9);
    QCOMPARE(object->property("byName").toDouble(), 80.0);
    QCOMPARE(object->property("functionText").toString(), QStringLiteral("Propulsion"));
    QCOMPARE(object->property("timeText").toString(), QStringLiteral("01H:02M:05S"));
}

QTEST_MAIN(tst_VehicleBatteryFactGroup)
#include "tst_VehicleBatteryFactGroup.moc"
