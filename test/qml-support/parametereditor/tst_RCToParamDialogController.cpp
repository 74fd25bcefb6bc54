// The RC-to-parameter controller against a vehicle of the scripted test vehicle over UDP: its
// suggestions from the tuning fact, the fresh read it asks the vehicle for, and readiness on every
// answer.

#include "ParameterEditorTestSupport.h"
#include "RCToParamDialogController.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace ParameterEditorTest;

// Uses the controller without QML. The tests read its four number Facts and follow the read
// request to the scripted vehicle and the answer back. Like the vehicle and its links, the
// controller is new for each test.
class tst_RCToParamDialogController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshController();
    void suggestionsAndReadiness();
    void limitsOfTheValueType_data();
    void limitsOfTheValueType();

private:
    // The shared instance, fetched after the process is set up and not owned here.
    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<TestVehicle> _testVehicle;
    std::unique_ptr<VehicleTest::Links> _links;
    Vehicle* _vehicle = nullptr;
};

void tst_RCToParamDialogController::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoRCToParamDialogControllerTest"));
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
    useTestTiming();
}

void tst_RCToParamDialogController::init()
{
    // The pattern matches a warning with at least one character. Qt drops such patterns when a
    // test function ends, so it is set here and not once for the run.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    _testVehicle = std::make_unique<TestVehicle>();
    // Set before connecting, so that the vehicle's Fact already holds 0.35 when a controller takes
    // its suggestion from it.
    _testVehicle->parameters().set(QStringLiteral("MC_ROLL_P"), 0.35f);
    _links = std::make_unique<VehicleTest::Links>();
    _vehicle = connectWithParameters(*_testVehicle, *_links);
    QVERIFY(_vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(_manager->activeVehicle(), _vehicle, 3000);
}

void tst_RCToParamDialogController::cleanup()
{
    _links.reset();
    _testVehicle.reset();
    // The vehicle goes away through the event loop after its link is gone. Waiting for a count of
    // zero keeps it from outliving the backend or becoming the active vehicle of the next test.
    QTRY_COMPARE_WITH_TIMEOUT(_manager->vehicleCount(), 0, 5000);
    _backend.reset();
}

// Without a tuning Fact the scale is already 1, a usable value, while the other three are 0 until
// setTuningFact() fills them.
void tst_RCToParamDialogController::freshController()
{
    RCToParamDialogController controller;
    QVERIFY(!controller.ready());
    QVERIFY(!controller.tuningFact());
    QCOMPARE(controller.scale()->rawValue().toDouble(), 1.0);
    QCOMPARE(controller.center()->rawValue().toDouble(), 0.0);
    QCOMPARE(controller.min()->rawValue().toDouble(), 0.0);
    QCOMPARE(controller.max()->rawValue().toDouble(), 0.0);
    QCOMPARE(controller.scale()->name(), QStringLiteral("Scale"));
    QCOMPARE(controller.center()->name(), QStringLiteral("CenterValue"));
    QCOMPARE(controller.min()->name(), QStringLiteral("MinValue"));
    QCOMPARE(controller.max()->name(), QStringLiteral("MaxValue"));
    QCOMPARE(controller.scale()->shortDescription(), QStringLiteral("Scale the RC range"));
    QCOMPARE(controller.center()->decimalPlaces(), 7);
}

void tst_RCToParamDialogController::suggestionsAndReadiness()
{
    Fact* const fact = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("MC_ROLL_P"));
    // Gives the Fact a range of its own, so the suggested minimum and maximum have known values, 0
    // and 1.
    fact->metaData()->setRawMin(0.0f);
    fact->metaData()->setRawMax(1.0f);
    RCToParamDialogController controller;
    QSignalSpy tuningFactChanged(&controller, &RCToParamDialogController::tuningFactChanged);
    QSignalSpy readyChanged(&controller, &RCToParamDialogController::readyChanged);

    controller.setTuningFact(fact);

    QCOMPARE(tuningFactChanged.count(), 1);
    // The parameter is a float, and 0.35f widened to double is about 0.34999999404. Comparing with
    // the plain literal 0.35 would fail.
    QCOMPARE(controller.center()->rawValue().toDouble(), double(0.35f));
    QCOMPARE(controller.min()->rawValue().toDouble(), 0.0);
    QCOMPARE(controller.max()->rawValue().toDouble(), 1.0);
    // Holds right after the call because the vehicle's answer can arrive only when events are
    // processed, which begins with the next line.
    QVERIFY(!controller.ready());
    QTRY_COMPARE_WITH_TIMEOUT(_testVehicle->receivedCount(msgIdParamRequestRead), 1, 3000);
    const QList<TestVehicle::Frame> reads = _testVehicle->receivedOf(msgIdParamRequestRead);
    mavlink_param_request_read_t read {};
    mavlink_decode_param_request_read(&reads.first().message, &read);
    QCOMPARE(nameOf(read.param_id), QStringLiteral("MC_ROLL_P"));
    // In MAVLink an index of -1 means that the parameter is looked up by its name.
    QCOMPARE(int(read.param_index), -1);
    QCOMPARE(int(read.target_component), 1);

    QTRY_VERIFY_WITH_TIMEOUT(controller.ready(), 3000);
    QCOMPARE(readyChanged.count(), 1);
    // The signal carries the new state as its argument, and the spy keeps it as the first entry of
    // each emission.
    QCOMPARE(readyChanged.last().first().toBool(), true);

    // Every answer tells the dialog again; the suggestions stay as they were.
    _testVehicle->parameters().set(QStringLiteral("MC_ROLL_P"), 0.5f);
    // A second answer, now with 0.5, must emit readyChanged although ready was already true. The
    // centre must stay at 0.35, so a late answer does not overwrite what stands in the dialog.
    _vehicle->parameterManager()->refreshParameter(-1, QStringLiteral("MC_ROLL_P"));
    QTRY_COMPARE_WITH_TIMEOUT(readyChanged.count(), 2, 3000);
    QCOMPARE(readyChanged.last().first().toBool(), true);
    QCOMPARE(controller.center()->rawValue().toDouble(), double(0.35f));

    // The same fact again is announced again.
    controller.setTuningFact(fact);
    // The setter does not compare with the Fact it already holds, so the count goes from 1 to 2.
    QCOMPARE(tuningFactChanged.count(), 2);
}

// The expected limits are those of the integer types themselves, for example 0 to 255 for eight
// unsigned bits.
void tst_RCToParamDialogController::limitsOfTheValueType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");

    QTest::newRow("uint8") << int(FactMetaData::valueTypeUint8) << 0.0 << 255.0;
    QTest::newRow("int16") << int(FactMetaData::valueTypeInt16) << -32768.0 << 32767.0;
}

void tst_RCToParamDialogController::limitsOfTheValueType()
{
    QFETCH(int, type);
    QFETCH(double, min);
    QFETCH(double, max);
    const auto valueType = FactMetaData::ValueType(type);
    // A Fact made here and not taken from the vehicle, with metadata that sets no range. The
    // suggestions then have to come from the value type.
    Fact fact(1, QStringLiteral("MC_ROLL_P"), valueType);
    FactMetaData metaData(valueType);
    fact.setMetaData(&metaData);
    // Declared last and so destroyed first, while the Fact it was given still exists.
    RCToParamDialogController controller;

    controller.setTuningFact(&fact);

    QCOMPARE(controller.min()->rawValue().toDouble(), min);
    QCOMPARE(controller.max()->rawValue().toDouble(), max);
}

QTEST_MAIN(tst_RCToParamDialogController)
#include "tst_RCToParamDialogController.moc"
