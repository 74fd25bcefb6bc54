// Parameter writes, single reads and lookups against scripted vehicles over UDP on 127.0.0.1, with
// the manager's timers shortened: PARAM_SET's type and value bytes per value type for PX4 (bytes of
// the value) and ArduPilot (the value as a float), pending writes and their progress, confirmation
// only by an echo of the written value, resends and the failure text, refused value types, and the
// "r." names through the firmware plugins' remap tables per firmware version.

#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "ParameterTestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace ParameterTest;

namespace {

// Autopilot numbers that _loaded casts to uint8_t and hands to the scripted vehicle, so each must
// stay within 0 to 255. writeTypesAndBytes also branches on ardupilot to choose how the vehicle
// stores its integers.
constexpr int px4 = 12;
constexpr int ardupilot = 3;
constexpr int remapAutopilot = 4; // an autopilot no real factory serves: the plugin below

// Major version 4, newest minor 2: "NEW_NAME" was "MID_NAME" before 4.2, which was "OLD_NAME"
// before 4.1.
class RemapFirmwarePlugin : public FirmwarePlugin
{
public:
    // The keys are the major version, then the minor version that brought the new name in; the
    // innermost map leads from the newer name to the older one. Undoing renames from minor 2
    // downwards, a 4.0 vehicle takes both steps, NEW_NAME to MID_NAME to OLD_NAME, while a 4.1
    // vehicle takes only the 4.2 step and ends at MID_NAME.
    RemapFirmwarePlugin()
    {
        _table[4][2][QStringLiteral("NEW_NAME")] = QStringLiteral("MID_NAME");
        _table[4][1][QStringLiteral("MID_NAME")] = QStringLiteral("OLD_NAME");
    }
    const remapParamNameMajorVersionMap_t& parameterNameRemapTable() const override { return _table; }
    // Gives 2 for major version 4, where the walk through the table starts, and -1 for all others,
    // which have no table. The "3.9, no table" row of remapTable relies on that -1 leaving the
    // name as it is.
    int lastRemapMinorVersion(int majorVersion) const override { return majorVersion == 4 ? 2 : -1; }

private:
    remapParamNameMajorVersionMap_t _table;
};

// Offers the one plugin it holds for remapAutopilot. The plugin is a member, so the pointer handed
// out is valid only while the factory lives, and whoever receives it must not delete it.
class RemapFirmwarePluginFactory : public FirmwarePluginFactory
{
public:
    // Both arguments are ignored, since one remap table serves whatever vehicle type a test
    // connects.
    FirmwarePlugin* firmwarePluginForAutopilot(int, int) override { return &plugin; }
    // Claims remapAutopilot alone, so the px4 and ardupilot tests do not get this plugin's made-up
    // table.
    QList<int> supportedFirmwareClasses() const override { return { remapAutopilot }; }

    RemapFirmwarePlugin plugin;
};

// The parameter is a reference to an array of exactly four bytes, so a pointer or another length
// does not compile. The length is passed explicitly because zero bytes are part of the value: read
// as a C string, fb 00 00 00 would shrink to one byte.
QByteArray bytesOf(const uint8_t (&bytes)[4])
{
    return QByteArray(reinterpret_cast<const char*>(bytes), 4);
}

// Copies the float's four bytes in the host's memory order. On a little-endian host 0.25f, which
// is 0x3e800000, gives 00 00 80 3e, the order MAVLink uses on the wire.
QByteArray floatBytes(float value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), 4);
}

// Also keeps the parameters the application is told are missing.
class MissingParameterBackend : public VehicleTestBackend
{
public:
    // Keeps each report as "component:name". The component is the one the manager resolved, so a
    // lookup made with -1 is listed as "1:NO_SUCH" in lookups.
    void noteMissingParameter(int componentId, const QString& name) override
    {
        if (!ignoredMissingParameters.contains(name)) {
            missing << QStringLiteral("%1:%2").arg(componentId).arg(name);
        }
    }

    // Only grows while a backend lives, so a test that wants just its own lookup's reports must
    // clear it first, as lookups does.
    QStringList missing;
};

} // namespace

// Each test scripts a TestVehicle, loads it through _loaded, changes a Fact or asks for a read,
// and then checks three sides against each other: the messages the vehicle received, the manager's
// pendingWrites and loadProgress, and the texts the backend was given. The links and the vehicle
// are locals of the test, and cleanup requires that no connected vehicle outlives them.
class tst_ParameterManagerWrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writeTypesAndBytes_data();
    void writeTypesAndBytes();
    void unsupportedTypeRefused_data();
    void unsupportedTypeRefused();
    void givenTypeRefused_data();
    void givenTypeRefused();
    void echoOfAnotherValue_data();
    void echoOfAnotherValue();
    void secondChangeBeforeEcho();
    void ignoredWriteResentThenFails();
    void singleReadRetriedThenFails();
    void remapTable_data();
    void remapTable();
    void arduCopterRemapTable_data();
    void arduCopterRemapTable();
    void lookups();
    void sixteenCharacterName();
    void resendsLimitedPerWait();
    void writeForComponentWithoutValues();

private:
    // Connects a vehicle of the autopilot whose test vehicle holds the parameters, and downloads them.
    Vehicle* _loaded(TestVehicle& testVehicle, VehicleTest::Links& links, int autopilot);

    // The process-wide instance, not owned here. The tests reach their parameters through the
    // Vehicle and use this only for setup and for the vehicle count in cleanup.
    MultiVehicleManager* _manager = nullptr;
    // Replaced before each test and each data row, so messages and missing start out empty every
    // time.
    std::unique_ptr<MissingParameterBackend> _backend;
    RemapFirmwarePluginFactory* _remapFactory = nullptr;
};

void tst_ParameterManagerWrite::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoParameterWriteTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
    // Needed before any vehicle connects: the tests' deadlines and silence checks are multiples of
    // waitMsecs and fit only the shortened timers.
    useTestTiming();
    // Must exist before remapTable connects its vehicle, or the lookup for remapAutopilot would
    // not find this plugin. It stays for the whole run.
    _remapFactory = new RemapFirmwarePluginFactory();
}

void tst_ParameterManagerWrite::init()
{
    // The pattern matches any non-empty warning, so an unexpected one fails the test. It has to be
    // set again for each test because Qt Test drops it when a test function ends. A test that
    // provokes a warning must announce it with ignoreMessage beforehand.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<MissingParameterBackend>();
    ParameterTest::ignoreVehicleSetup(*_backend);
}

void tst_ParameterManagerWrite::cleanup()
{
    // Checked before the backend goes, so that no connected vehicle is left that could still
    // report to it. If the count is wrong, QCOMPARE returns here and the backend stays until init
    // replaces it.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

// Returns null if the vehicle does not connect, if the parameters are not ready within 5 seconds,
// or if the download ended with gaps, so each caller checks the result first. The failures are
// returned rather than verified here because QVERIFY contains a bare return, which does not
// compile in a function with a result.
Vehicle* tst_ParameterManagerWrite::_loaded(TestVehicle& testVehicle, VehicleTest::Links& links, int autopilot)
{
    // Set before connecting, since the manager picks the firmware plugin, and with it the value
    // encoding and the remap table, from what the vehicle announces.
    testVehicle.setAutopilot(uint8_t(autopilot));
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    if (!vehicle) {
        return nullptr;
    }
    ParameterManager* const parameters = vehicle->parameterManager();
    // The spy must exist before the download starts. The vehicle's answers are handled only once
    // the event loop runs, which happens inside wait.
    QSignalSpy ready(parameters, &ParameterManager::parametersReadyChanged);
    parameters->refreshallParameters(0);
    if (!ready.wait(5000) || parameters->missingParameters()) {
        return nullptr;
    }
    // Drops the requests of the download itself, so that tests can count from zero:
    // singleReadRetriedThenFails, for one, expects exactly one read request after its first
    // refresh.
    testVehicle.clearReceived();
    return vehicle;
}

void tst_ParameterManagerWrite::writeTypesAndBytes_data()
{
    QTest::addColumn<int>("autopilot");
    // Numbers of MAV_PARAM_TYPE, 1 for uint8 up to 9 for float; 7 and 8 are left to
    // unsupportedTypeRefused.
    QTest::addColumn<int>("mavType");
    // The variants hold int, unsigned or double, not the parameter's own type, so the manager has
    // to convert by the fact's type before it can lay out the bytes.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");

    // PX4 carries the value's own bytes, the unused high bytes zero.
    QTest::newRow("PX4 uint8") << px4 << 1 << QVariant(200) << QByteArray::fromHex("c8000000");
    // -5 as one byte is 256 - 5 = 251, or fb. The sign is not carried into the other three bytes;
    // fb ff ff ff would be the int32 of the same number.
    QTest::newRow("PX4 int8") << px4 << 2 << QVariant(-5) << QByteArray::fromHex("fb000000");
    // 50000 is 0xc350, sent low byte first as 50 c3. It lies above the int16 range, so a signed
    // conversion would show up.
    QTest::newRow("PX4 uint16") << px4 << 3 << QVariant(50000) << QByteArray::fromHex("50c30000");
    QTest::newRow("PX4 int16") << px4 << 4 << QVariant(-2) << QByteArray::fromHex("feff0000");
    // 4000000000 is 0xee6b2800, low byte first 00 28 6b ee. It does not fit a signed 32-bit int,
    // hence the unsigned literal.
    QTest::newRow("PX4 uint32") << px4 << 5 << QVariant(4000000000u) << QByteArray::fromHex("00286bee");
    // -100000 is 0xfffe7960 in two's complement, low byte first 60 79 fe ff.
    QTest::newRow("PX4 int32") << px4 << 6 << QVariant(-100000) << QByteArray::fromHex("6079feff");
    QTest::newRow("PX4 float") << px4 << 9 << QVariant(0.25) << floatBytes(0.25f);
    // ArduPilot takes every value as a float of the same number.
    QTest::newRow("ArduPilot uint8") << ardupilot << 1 << QVariant(200) << floatBytes(200.0f);
    QTest::newRow("ArduPilot int8") << ardupilot << 2 << QVariant(-5) << floatBytes(-5.0f);
    QTest::newRow("ArduPilot uint16") << ardupilot << 3 << QVariant(50000) << floatBytes(50000.0f);
    QTest::newRow("ArduPilot int16") << ardupilot << 4 << QVariant(-2) << floatBytes(-2.0f);
    // A float holds this number exactly: 4000000000 is 2048 * 1953125, and 1953125 fits the 24
    // bits of precision. A value that needed more bits would be rounded on its way to ArduPilot.
    QTest::newRow("ArduPilot uint32") << ardupilot << 5 << QVariant(4000000000u) << floatBytes(4000000000.0f);
    QTest::newRow("ArduPilot int32") << ardupilot << 6 << QVariant(-100000) << floatBytes(-100000.0f);
    QTest::newRow("ArduPilot float") << ardupilot << 9 << QVariant(0.25) << floatBytes(0.25f);
}

void tst_ParameterManagerWrite::writeTypesAndBytes()
{
    QFETCH(int, autopilot);
    QFETCH(int, mavType);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);

    VehicleTest::Links links;
    TestVehicle testVehicle;
    // The stored 7 must be scripted the way the manager will decode it: as 7.0f under the
    // integer's type for ArduPilot, as the integer's own bytes for PX4. Mixed up, a PX4 int32
    // would read 7.0f, which is 0x40e00000, as 1088421888, and the check for 7 after the load
    // would fail.
    if (autopilot == ardupilot) {
        testVehicle.parameters().set(QStringLiteral("OTHER"), 1.0f);
        testVehicle.parameters().set(QStringLiteral("TARGET_PARAM"), 7.0f, uint8_t(mavType));
    } else if (mavType == 9) {
        testVehicle.parameters().set(QStringLiteral("OTHER"), 1.0f);
        testVehicle.parameters().set(QStringLiteral("TARGET_PARAM"), 7.0f);
    } else {
        testVehicle.parameters().set(QStringLiteral("OTHER"), 1.0f);
        testVehicle.parameters().setInt(QStringLiteral("TARGET_PARAM"), 7, uint8_t(mavType));
    }
    Vehicle* const vehicle = _loaded(testVehicle, links, autopilot);
    QVERIFY(vehicle);
    // An ArduPilot vehicle of two parameters is not set up: its setup plug-in says so once the
    // parameters are in. Only what the write reports counts here.
    _backend->messages.removeAll(QStringLiteral("One or more vehicle components require setup prior to flight."));
    ParameterManager* const parameters = vehicle->parameterManager();
    Fact* const fact = parameters->getParameter(-1, QStringLiteral("TARGET_PARAM"));
    // FactMetaData numbers its types from 0 in the same order as MAV_PARAM_TYPE does from 1, so a
    // float, 9 on the wire, is type 8 in the fact.
    QCOMPARE(int(fact->type()), mavType - 1);
    QCOMPARE(fact->rawValue().toInt(), 7);

    // Created before the change because setRawValue marks the write as pending at once, before the
    // event loop runs, and the spy would miss that signal otherwise.
    QSignalSpy pending(parameters, &ParameterManager::pendingWritesChanged);
    fact->setRawValue(value);
    // Awaited until the echo: one write of one in the batch shows max(1, 1 - 1) / 2.
    QVERIFY(parameters->pendingWrites());
    QCOMPARE(parameters->loadProgress(), 0.5);
    // Guards the next line: last() on an empty spy would abort the whole run instead of failing
    // this test.
    QVERIFY(!pending.isEmpty());
    QCOMPARE(pending.last().first().toBool(), true);

    // Here the event loop runs for the first time since the change, so only now can the echo
    // arrive.
    QTRY_VERIFY(!parameters->pendingWrites());
    QCOMPARE(pending.last().first().toBool(), false);
    QCOMPARE(parameters->loadProgress(), 0.0);
    const QList<ParamSet> sets = paramSets(testVehicle);
    QCOMPARE(sets.count(), 1);
    QCOMPARE(sets[0].name, QStringLiteral("TARGET_PARAM"));
    QCOMPARE(sets[0].type, mavType);
    // The fact was looked up with component -1, but the write is addressed to the component that
    // sent the parameter.
    QCOMPARE(sets[0].component, 1);
    // Compared as hex text so that a mismatch prints readable bytes.
    QCOMPARE(bytesOf(sets[0].bytes).toHex(), bytes.toHex());
    // The message is taken whole because the sender's component stands in its header and the
    // target system in its payload.
    const mavlink_message_t message = testVehicle.receivedOf(MAVLINK_MSG_ID_PARAM_SET).first().message;
    QCOMPARE(int(message.compid), 190);
    mavlink_param_set_t decoded {};
    mavlink_decode_param_set(&message, &decoded);
    QCOMPARE(int(decoded.target_system), vehicle->id());

    // Confirmed by the echo: the fact holds the value, nothing was resent or reported.
    if (mavType == 9) {
        QCOMPARE(fact->rawValue().toFloat(), value.toFloat());
    } else {
        QCOMPARE(fact->rawValue().toLongLong(), value.toLongLong());
    }
    // qWaitFor returns true as soon as a second PARAM_SET arrives, so the check passes only after
    // the full time without one. Two waits are enough for a resend, which would be due after one.
    QVERIFY(!QTest::qWaitFor(
        [&testVehicle] { return testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET) > 1; }, 2 * waitMsecs));
    QVERIFY(_backend->messages.isEmpty());
}

void tst_ParameterManagerWrite::unsupportedTypeRefused_data()
{
    // These three types are eight bytes wide, while the value field of PARAM_SET and PARAM_VALUE
    // has four.
    QTest::addColumn<int>("mavType");
    QTest::newRow("uint64") << 7;
    QTest::newRow("int64") << 8;
    QTest::newRow("real64") << 10;
}

void tst_ParameterManagerWrite::unsupportedTypeRefused()
{
    QFETCH(int, mavType);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("OTHER"), 1.0f);
    testVehicle.parameters().set(QStringLiteral("WIDE_PARAM"), 0.0f, uint8_t(mavType));
    // Announced before _loaded because the message comes during the download. An announced message
    // that never appears fails the test too, so this also proves that it is logged.
    QTest::ignoreMessage(QtCriticalMsg,
        QRegularExpression(
            QStringLiteral("ParameterManager::_handleParamValue - unsupported MAV_PARAM_TYPE %1$").arg(mavType)));
    Vehicle* const vehicle = _loaded(testVehicle, links, px4);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    Fact* const fact = parameters->getParameter(-1, QStringLiteral("WIDE_PARAM"));
    // The download rejects the value but still creates the fact with its wide type, which is what
    // lets the write below reach the type check.
    QCOMPARE(int(fact->type()), mavType - 1);

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Unsupported fact falue type")));
    fact->setRawValue(5);
    // Read without waiting: the refusal is reported from within setRawValue, and the write never
    // becomes pending.
    QCOMPARE(_backend->messages,
        QStringList({ QStringLiteral("Parameter WIDE_PARAM was not written: its value type cannot be sent to the "
                                     "vehicle.") }));
    QVERIFY(!parameters->pendingWrites());

    // A write that can go follows it on the wire; the refused one never went.
    parameters->getParameter(-1, QStringLiteral("OTHER"))->setRawValue(2.0);
    QTRY_COMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET), 1);
    QCOMPARE(paramSets(testVehicle).first().name, QStringLiteral("OTHER"));
    QTRY_VERIFY(!parameters->pendingWrites());
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET), 1);
}

void tst_ParameterManagerWrite::givenTypeRefused_data()
{
    // MAV_PARAM_TYPE has no text or bool, so no vehicle can announce these types; the test builds
    // such a fact itself.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text") << int(FactMetaData::valueTypeString) << QVariant(QStringLiteral("on"));
    QTest::newRow("bool") << int(FactMetaData::valueTypeBool) << QVariant(true);
}

void tst_ParameterManagerWrite::givenTypeRefused()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("OTHER"), 1.0f);
    Vehicle* const vehicle = _loaded(testVehicle, links, px4);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    auto* const fact = new Fact(1, QStringLiteral("GIVEN_PARAM"), FactMetaData::ValueType(type));
    // Component 1 has already sent OTHER, so the manager knows it and the refusal rests on the
    // value type alone. writeForComponentWithoutValues covers the opposite case.
    parameters->addParameter(1, fact);

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Unsupported fact falue type")));
    fact->setRawValue(value);
    QCOMPARE(_backend->messages,
        QStringList({ QStringLiteral("Parameter GIVEN_PARAM was not written: its value type cannot be sent to the "
                                     "vehicle.") }));
    QVERIFY(!parameters->pendingWrites());
    parameters->getParameter(-1, QStringLiteral("OTHER"))->setRawValue(2.0);
    QTRY_VERIFY(!parameters->pendingWrites());
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET), 1);
    QCOMPARE(paramSets(testVehicle).first().name, QStringLiteral("OTHER"));
}

void tst_ParameterManagerWrite::echoOfAnotherValue_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QVariant>("written");
    // What the vehicle answers with instead of the written value. It is used by the float rows;
    // for int32 the test scripts a kept 3 itself.
    QTest::addColumn<float>("kept");
    QTest::addColumn<bool>("confirmed");

    QTest::newRow("float kept") << 9 << QVariant(0.25) << 1.5f << false;
    // The next float above 0.1f, about 0.0000000075 away. So small a difference counts as the
    // vehicle's rounding and confirms the write, where the 1.5 of the row above is a refusal.
    QTest::newRow("float rounded by the vehicle") << 9 << QVariant(0.1) << std::nextafter(0.1f, 1.0f) << true;
    QTest::newRow("int32 kept") << 6 << QVariant(12) << 0.0f << false;
}

void tst_ParameterManagerWrite::echoOfAnotherValue()
{
    QFETCH(int, mavType);
    QFETCH(QVariant, written);
    QFETCH(float, kept);
    QFETCH(bool, confirmed);

    VehicleTest::Links links;
    TestVehicle testVehicle;
    if (mavType == 9) {
        testVehicle.parameters().set(QStringLiteral("KEPT_PARAM"), 3.0f);
        testVehicle.parameters().setKeptValue(QStringLiteral("KEPT_PARAM"), kept);
    } else {
        testVehicle.parameters().setInt(QStringLiteral("KEPT_PARAM"), 3, uint8_t(mavType));
        float bytewise = 0; // the vehicle keeps 3, bytewise
        const int32_t three = 3;
        // Copies the bits, since PX4 carries an int32 as its own bytes inside the float field.
        // Assigning 3 to the float would store 0x40400000, which the manager would read back as
        // 1077936128.
        std::memcpy(&bytewise, &three, 4);
        testVehicle.parameters().setKeptValue(QStringLiteral("KEPT_PARAM"), bytewise);
    }
    Vehicle* const vehicle = _loaded(testVehicle, links, px4);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    Fact* const fact = parameters->getParameter(-1, QStringLiteral("KEPT_PARAM"));

    // Announced only for the rows that are refused: in the confirmed row the warning never comes,
    // and waiting for it would fail the test.
    if (!confirmed) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("write not taken")));
    }
    fact->setRawValue(written);
    QTRY_VERIFY(!parameters->pendingWrites());
    // Settled by the one answer either way: never resent.
    QVERIFY(!QTest::qWaitFor(
        [&testVehicle] { return testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET) > 1; }, 2 * waitMsecs));
    if (confirmed) {
        QVERIFY(_backend->messages.isEmpty());
        // Confirmed or not, the fact ends with the vehicle's value: here the neighbour of 0.1f,
        // not the 0.1 that was written.
        QCOMPARE(fact->rawValue().toFloat(), kept);
    } else {
        const QString keptText = mavType == 9 ? QStringLiteral("1.5") : QStringLiteral("3");
        QCOMPARE(_backend->messages,
            QStringList({ QStringLiteral("Parameter write refused: veh:%1 comp:1 param:KEPT_PARAM (vehicle kept %2)")
                              .arg(vehicle->id())
                              .arg(keptText) }));
        // The fact shows what the vehicle has.
        QCOMPARE(fact->rawValue().toString(), keptText);
    }
}

void tst_ParameterManagerWrite::secondChangeBeforeEcho()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("TWICE_PARAM"), 3.0f);
    Vehicle* const vehicle = _loaded(testVehicle, links, px4);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    Fact* const fact = parameters->getParameter(-1, QStringLiteral("TWICE_PARAM"));

    // Two changes of one name count once in the batch.
    testVehicle.parameters().setWritesIgnored(true);
    fact->setRawValue(4.0);
    fact->setRawValue(5.0);
    QCOMPARE(parameters->loadProgress(), 0.5);
    // Each change is sent at once as a message of its own, although the two share one pending
    // write.
    QTRY_COMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET), 2);

    // The vehicle answers again: the resend carries the latest value, and its echo confirms it.
    testVehicle.parameters().setWritesIgnored(false);
    QTRY_VERIFY_WITH_TIMEOUT(!parameters->pendingWrites(), 3000);
    const QList<ParamSet> sets = paramSets(testVehicle);
    // At least three rather than exactly three: the two ignored sends, the resend that was
    // answered, and possibly a resend that reached the vehicle before it stopped ignoring writes.
    QVERIFY(sets.count() >= 3);
    QCOMPARE(sets.last().value, 5.0f);
    QCOMPARE(fact->rawValue().toFloat(), 5.0f);
    QVERIFY(_backend->messages.isEmpty());

    // Both changes echoed in turn: the echo of the first is no refusal of the second.
    testVehicle.clearReceived();
    fact->setRawValue(6.0);
    fact->setRawValue(7.0);
    QTRY_VERIFY(!parameters->pendingWrites());
    // Just the two sends, 6 and 7. Had the echo of 6 been taken for an answer to 7, the test would
    // see a refusal text.
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET), 2);
    QTRY_COMPARE(fact->rawValue().toFloat(), 7.0f);
    QCOMPARE(testVehicle.parameters().value(QStringLiteral("TWICE_PARAM")), 7.0f);
    QVERIFY(!QTest::qWaitFor(
        [&testVehicle] { return testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET) > 2; }, 2 * waitMsecs));
    QVERIFY(_backend->messages.isEmpty());

    // The echo of the latest is lost: the fact keeps the latest meanwhile, and the resend carries it.
    testVehicle.clearReceived();
    // Loses only the first echo of 9: the limit of 1 lets the echo of the resend through, which
    // then ends the wait. The exact comparison works because a float holds 9 exactly. The decoded
    // value counts only together with the message id.
    testVehicle.dropOutgoingIf(
        [](const mavlink_message_t& message) {
            mavlink_param_value_t value {};
            mavlink_decode_param_value(&message, &value);
            return message.msgid == MAVLINK_MSG_ID_PARAM_VALUE && value.param_value == 9.0f;
        },
        1);
    QList<float> shown;
    // Records every value the fact takes. The echo of 8 arrives while 9 is already set, and if it
    // were shown, the list would read 8, 9, 8 and so on instead of 8, 9.
    connect(fact, &Fact::rawValueChanged, this, [&shown](const QVariant& raw) { shown << raw.toFloat(); });
    fact->setRawValue(8.0);
    fact->setRawValue(9.0);
    QTRY_VERIFY_WITH_TIMEOUT(!parameters->pendingWrites(), 3000);
    QCOMPARE(shown, QList<float>({ 8.0f, 9.0f }));
    QCOMPARE(fact->rawValue().toFloat(), 9.0f);
    // The sends are 8, 9 and the resent 9, after the lost echo has been waited out.
    QCOMPARE(paramSets(testVehicle).count(), 3);
    QCOMPARE(paramSets(testVehicle).last().value, 9.0f);
    QCOMPARE(testVehicle.parameters().value(QStringLiteral("TWICE_PARAM")), 9.0f);
    QVERIFY(_backend->messages.isEmpty());
}

void tst_ParameterManagerWrite::ignoredWriteResentThenFails()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("DEAF_PARAM"), 3.0f);
    Vehicle* const vehicle = _loaded(testVehicle, links, px4);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    Fact* const fact = parameters->getParameter(-1, QStringLiteral("DEAF_PARAM"));
    // Switched on only after the download. The vehicle still receives and records each PARAM_SET
    // but sends no echo.
    testVehicle.parameters().setWritesIgnored(true);
    QSignalSpy pending(parameters, &ParameterManager::pendingWritesChanged);

    fact->setRawValue(8.5);
    const QString failure = QStringLiteral("Parameter write failed: veh:%1 comp:1 param:DEAF_PARAM").arg(vehicle->id());
    // Six waits of silence pass before the text, one after each send. The deadline is 30 waits,
    // which leaves room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(_backend->messages, QStringList({ failure }), 10 * waitMsecs * 3);

    // The first send and 5 resends, each after a wait of silence, then no more.
    const QList<ParamSet> sets = paramSets(testVehicle);
    QCOMPARE(sets.count(), 6);
    for (int i = 0; i < sets.count(); i++) {
        QCOMPARE(sets[i].name, QStringLiteral("DEAF_PARAM"));
        QCOMPARE(sets[i].type, 9);
        QCOMPARE(sets[i].value, 8.5f);
        if (i > 0) {
            // Only a lower bound is checked: load can delay a resend, but none may leave before
            // its wait has passed.
            QVERIFY(sets[i].msecs - sets[i - 1].msecs >= earliest(waitMsecs));
        }
    }
    // A write that was given up no longer counts as pending, and the progress falls back to 0 as
    // after a success.
    QVERIFY(!parameters->pendingWrites());
    QCOMPARE(pending.last().first().toBool(), false);
    QCOMPARE(parameters->loadProgress(), 0.0);
    // The fact keeps what the user set.
    QCOMPARE(fact->rawValue().toFloat(), 8.5f);
    QVERIFY(!QTest::qWaitFor(
        [&testVehicle] { return testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET) > 6; }, 2 * waitMsecs));
}

void tst_ParameterManagerWrite::singleReadRetriedThenFails()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("READ_PARAM"), 3.0f);
    Vehicle* const vehicle = _loaded(testVehicle, links, px4);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();

    // Answered: the new value arrives.
    testVehicle.parameters().set(QStringLiteral("READ_PARAM"), 4.0f);
    parameters->refreshParameter(-1, QStringLiteral("READ_PARAM"));
    QTRY_COMPARE(parameters->getParameter(-1, QStringLiteral("READ_PARAM"))->rawValue().toFloat(), 4.0f);
    QCOMPARE(readRequests(testVehicle).count(), 1);
    QCOMPARE(readRequests(testVehicle).first().name, QStringLiteral("READ_PARAM"));
    // In PARAM_REQUEST_READ an index of -1 tells the vehicle to go by the name.
    QCOMPARE(readRequests(testVehicle).first().index, -1);

    // Never answered: six requests, then the failure text.
    testVehicle.clearReceived();
    // The vehicle stays connected but stops answering parameter requests, so the read runs through
    // its first request and five retries.
    testVehicle.parameters().setEnabled(false);
    parameters->refreshParameter(-1, QStringLiteral("READ_PARAM"));
    const QString failure = QStringLiteral("Parameter read failed: veh:%1 comp:1 param:READ_PARAM").arg(vehicle->id());
    QTRY_COMPARE_WITH_TIMEOUT(_backend->messages, QStringList({ failure }), 10 * waitMsecs * 3);
    QCOMPARE(readRequests(testVehicle).count(), 6);
    QCOMPARE(parameters->loadProgress(), 0.0);
}

void tst_ParameterManagerWrite::remapTable_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("name");

    QTest::newRow("4.0") << 4 << 0 << QStringLiteral("OLD_NAME");
    QTest::newRow("4.1") << 4 << 1 << QStringLiteral("MID_NAME");
    QTest::newRow("4.2") << 4 << 2 << QStringLiteral("NEW_NAME");
    // Newer than the last rename, so there is nothing to undo.
    QTest::newRow("4.3") << 4 << 3 << QStringLiteral("NEW_NAME");
    QTest::newRow("3.9, no table") << 3 << 9 << QStringLiteral("NEW_NAME");
    QTest::newRow("unknown") << -1 << -1 << QStringLiteral("NEW_NAME");
    // -2 is a mark of this test, not a version: setFirmwareVersion is then not called and the
    // minor number is unused.
    QTest::newRow("never reported") << -2 << 0 << QStringLiteral("NEW_NAME");
}

void tst_ParameterManagerWrite::remapTable()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, name);

    VehicleTest::Links links;
    TestVehicle testVehicle;
    // All three names exist on the vehicle, so a wrong step in the table would still find a
    // parameter. The checks therefore compare names.
    testVehicle.parameters().set(QStringLiteral("NEW_NAME"), 1.0f);
    testVehicle.parameters().set(QStringLiteral("MID_NAME"), 2.0f);
    testVehicle.parameters().set(QStringLiteral("OLD_NAME"), 3.0f);
    Vehicle* const vehicle = _loaded(testVehicle, links, remapAutopilot);
    QVERIFY(vehicle);
    // Set after the download, so the lookups below must take the version as it stands when they
    // are made.
    if (major != -2) {
        vehicle->setFirmwareVersion(major, minor, 0, 255);
    }
    ParameterManager* const parameters = vehicle->parameterManager();

    QCOMPARE(parameters->remapParamNameToVersion(QStringLiteral("r.NEW_NAME")), name);
    // Names without the prefix are never remapped.
    QCOMPARE(parameters->remapParamNameToVersion(QStringLiteral("NEW_NAME")), QStringLiteral("NEW_NAME"));
    QCOMPARE(parameters->getParameter(-1, QStringLiteral("r.NEW_NAME"))->name(), name);
    QVERIFY(parameters->parameterExists(-1, QStringLiteral("r.NEW_NAME")));

    // A single read asks for the vehicle's name.
    parameters->refreshParameter(-1, QStringLiteral("r.NEW_NAME"));
    QTRY_COMPARE(readRequests(testVehicle).count(), 1);
    QCOMPARE(readRequests(testVehicle).first().name, name);
    QTRY_COMPARE(parameters->loadProgress(), 0.0);
}

void tst_ParameterManagerWrite::arduCopterRemapTable_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("newest");
    QTest::addColumn<QString>("name");

    // Read together, the rows place each rename: BATT_LOW_VOLT has its new name from 3.6 on,
    // BATT_ARM_VOLT still has the old one at 3.6 and the new one at 3.7.
    QTest::newRow("3.5 BATT_ARM_VOLT") << 3 << 5 << QStringLiteral("BATT_ARM_VOLT")
                                       << QStringLiteral("ARMING_VOLT_MIN");
    QTest::newRow("3.5 BATT_LOW_VOLT") << 3 << 5 << QStringLiteral("BATT_LOW_VOLT")
                                       << QStringLiteral("FS_BATT_VOLTAGE");
    QTest::newRow("3.6 BATT_ARM_VOLT") << 3 << 6 << QStringLiteral("BATT_ARM_VOLT")
                                       << QStringLiteral("ARMING_VOLT_MIN");
    QTest::newRow("3.6 BATT_LOW_VOLT") << 3 << 6 << QStringLiteral("BATT_LOW_VOLT") << QStringLiteral("BATT_LOW_VOLT");
    QTest::newRow("3.6 RC9_OPTION") << 3 << 6 << QStringLiteral("RC9_OPTION") << QStringLiteral("CH9_OPT");
    QTest::newRow("3.7 BATT_ARM_VOLT") << 3 << 7 << QStringLiteral("BATT_ARM_VOLT") << QStringLiteral("BATT_ARM_VOLT");
    // The renames belong to major version 3, so a 4.0 vehicle keeps the newest name.
    QTest::newRow("4.0 BATT_ARM_VOLT") << 4 << 0 << QStringLiteral("BATT_ARM_VOLT") << QStringLiteral("BATT_ARM_VOLT");
}

void tst_ParameterManagerWrite::arduCopterRemapTable()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, newest);
    QFETCH(QString, name);

    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.setArduPilot(2); // a quadrotor: ArduCopter
    // The vehicle holds only the name of its own version. A lookup that skipped the remap would
    // get the nameless placeholder and fail the name check below.
    testVehicle.parameters().set(name, 11.0f);
    Vehicle* const vehicle = _loaded(testVehicle, links, ardupilot);
    QVERIFY(vehicle);
    vehicle->setFirmwareVersion(major, minor, 0, 255);
    ParameterManager* const parameters = vehicle->parameterManager();
    QCOMPARE(parameters->remapParamNameToVersion(QStringLiteral("r.") + newest), name);
    Fact* const fact = parameters->getParameter(-1, QStringLiteral("r.") + newest);
    QCOMPARE(fact->name(), name);

    // Written under the vehicle's own name.
    fact->setRawValue(12.0);
    QTRY_COMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET), 1);
    QCOMPARE(paramSets(testVehicle).first().name, name);
    QTRY_VERIFY(!parameters->pendingWrites());
    QCOMPARE(testVehicle.parameters().value(name), 12.0f);
}

void tst_ParameterManagerWrite::lookups()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    // Added out of alphabetical order, so the sorted list expected from parameterNames cannot
    // simply be the order of arrival.
    testVehicle.parameters().set(QStringLiteral("B_PARAM"), 1.0f);
    testVehicle.parameters().set(QStringLiteral("A_PARAM"), 2.0f);
    testVehicle.parameters().set(QStringLiteral("A_OTHER"), 3.0f);
    Vehicle* const vehicle = _loaded(testVehicle, links, px4);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();

    QCOMPARE(parameters->parameterNames(-1),
        QStringList({ QStringLiteral("A_OTHER"), QStringLiteral("A_PARAM"), QStringLiteral("B_PARAM") }));
    // A component that never sent values is unknown and stays so.
    QVERIFY(parameters->parameterNames(77).isEmpty());
    QVERIFY(!parameters->parameterExists(77, QStringLiteral("A_PARAM")));
    // Asked after the two lookups for component 77, which shows that they did not add it to the
    // known components.
    QCOMPARE(parameters->componentIds(), QList<int>({ 1 }));
    // A missing parameter gives the placeholder, never null. The setup pages' own checks at load may
    // have reported parameters this small vehicle lacks; only this lookup's report is looked at.
    _backend->missing.clear();
    Fact* const missing = parameters->getParameter(-1, QStringLiteral("NO_SUCH"));
    QVERIFY(missing);
    QVERIFY(missing->name().isEmpty());
    QVERIFY(!parameters->parameterExists(-1, QStringLiteral("NO_SUCH")));
    // One entry, although the name was asked for twice: getParameter reports a missing parameter,
    // parameterExists does not.
    QCOMPARE(_backend->missing, QStringList({ QStringLiteral("1:NO_SUCH") }));

    // A prefix reads again every name that starts with it, in name order.
    parameters->refreshParametersPrefix(-1, QStringLiteral("A_"));
    QTRY_COMPARE(readRequests(testVehicle).count(), 2);
    QCOMPARE(readRequests(testVehicle)[0].name, QStringLiteral("A_OTHER"));
    QCOMPARE(readRequests(testVehicle)[1].name, QStringLiteral("A_PARAM"));
    QTRY_COMPARE(parameters->loadProgress(), 0.0);
}

void tst_ParameterManagerWrite::sixteenCharacterName()
{
    // Sixteen letters fill MAVLink's param_id field completely, which leaves no room for a closing
    // zero.
    const QString name = QStringLiteral("ABCDEFGHIJKLMNOP");
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().set(name, 1.0f);
    Vehicle* const vehicle = _loaded(testVehicle, links, px4);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    // Shows that the receiving side, too, took all sixteen characters.
    QVERIFY(parameters->parameterExists(-1, name));

    // All 16 bytes go, with no terminator.
    parameters->getParameter(-1, name)->setRawValue(2.0);
    QTRY_VERIFY(!parameters->pendingWrites());
    const mavlink_message_t message = testVehicle.receivedOf(MAVLINK_MSG_ID_PARAM_SET).first().message;
    mavlink_param_set_t decoded {};
    mavlink_decode_param_set(&message, &decoded);
    // The length is given because the field has no terminator here; reading it as a C string would
    // run past its end.
    QCOMPARE(QByteArray(decoded.param_id, 16), name.toLatin1());
    QCOMPARE(testVehicle.parameters().value(name), 2.0f);
    QVERIFY(_backend->messages.isEmpty());
}

void tst_ParameterManagerWrite::resendsLimitedPerWait()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    // More parameters than the 11 resends allowed per wait, so that the limit has an effect.
    testVehicle.parameters().fill(15);
    Vehicle* const vehicle = _loaded(testVehicle, links, px4);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    testVehicle.parameters().setWritesIgnored(true);

    for (const QString& name : parameters->parameterNames(-1)) {
        parameters->getParameter(-1, name)->setRawValue(100.0);
    }
    // 15 writes with 5 resends each are 75 resends, which at 11 per group take at least 7 groups.
    // The deadline of 60 waits leaves ample room.
    QTRY_COMPARE_WITH_TIMEOUT(_backend->messages.count(), 15, 20 * waitMsecs * 3);
    QVERIFY(!parameters->pendingWrites());

    // After the first 15, the resends leave in groups of at most 11, one group per wait of silence.
    const QList<ParamSet> sets = paramSets(testVehicle);
    QMap<QString, int> sends;
    QList<int> groups;
    for (int i = 0; i < sets.count(); i++) {
        sends[sets[i].name]++;
        // The first 15 messages are the immediate sends. A group opens at message 15 and again
        // wherever a wait of silence precedes a message; resends that follow each other closely
        // share a group.
        if (i == 15 || (i > 15 && sets[i].msecs - sets[i - 1].msecs >= earliest(waitMsecs))) {
            groups << 0;
        }
        if (i >= 15) {
            groups.last()++;
        }
    }
    for (int group : groups) {
        QVERIFY2(group <= 11, qPrintable(QString::number(group)));
    }
    // All 15 writes are still unanswered at the first timeout, so the first group must reach the
    // limit; a smaller limit would pass the check above but not this one.
    QCOMPARE(groups.first(), 11);
    // Each write went at most 6 times: the first send and 5 resends.
    QCOMPARE(sends.count(), 15);
    for (int count : sends) {
        // Equality, not just an upper bound: sharing the limited groups must not cost any write
        // one of its resends, 90 messages in all.
        QCOMPARE(count, 6);
    }
}

void tst_ParameterManagerWrite::writeForComponentWithoutValues()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("OTHER"), 1.0f);
    Vehicle* const vehicle = _loaded(testVehicle, links, px4);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    auto* const fact = new Fact(50, QStringLiteral("GIVEN_PARAM"), FactMetaData::valueTypeFloat);
    // The fact is known to the manager, but component 50 never sent a value, so there is nothing
    // in which the manager could keep a pending write for it.
    parameters->addParameter(50, fact);

    // Sent once, never awaited.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(
            QStringLiteral("Internal error ParameterManager::_factValueUpdateWorker: component id not found 50")));
    fact->setRawValue(3.0);
    // Without a pending entry there is neither a resend nor a failure text. The silence check at
    // the end confirms that one message is all that goes out.
    QVERIFY(!parameters->pendingWrites());
    QTRY_COMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET), 1);
    // The target comes from the fact's own component, even though the vehicle's parameters belong
    // to component 1.
    QCOMPARE(paramSets(testVehicle).first().component, 50);
    QVERIFY(!QTest::qWaitFor(
        [&testVehicle] { return testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_SET) > 1; }, 2 * waitMsecs));
}

// Supplies main with the application object whose event loop the waits run. The class is declared
// in a .cpp file, so its moc output has to be included after it; without that the Q_OBJECT members
// would not link.
QTEST_MAIN(tst_ParameterManagerWrite)
#include "tst_ParameterManagerWrite.moc"
