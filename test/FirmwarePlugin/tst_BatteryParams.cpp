// The battery parameters of the PX4 power page: indexed (BAT1_...) and plain (BAT_...) firmware,
// the optional facts, the count of indexed batteries, the warning for an index the vehicle lacks,
// and the QML type.

#include "BatteryParams.h"
#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Checks how BatteryParams maps a vehicle's parameters to battery facts. Each C++ test fills a
// vehicle through _add(), hands it over with setVehicle() and compares the names of the facts that
// come back, then changes the battery index to see them looked up again. The parameters have to be
// added before setVehicle(), as the tests expect the facts to be there directly after that call.
// The last test creates the type from QML without a vehicle.
class tst_BatteryParams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void indexedBatteries();
    void plainBattery();
    void qmlType();

private:
    static void _add(Vehicle& vehicle, const QString& name, double value = 0);
};

void tst_BatteryParams::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoBatteryParamsTest"));
    BatteryParams::registerQmlTypes();
}

void tst_BatteryParams::init()
{
    // The pattern matches any non-empty warning. Qt Test drops it at the end of each test, so it
    // is set again here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void tst_BatteryParams::_add(Vehicle& vehicle, const QString& name, double value)
{
    // The facts are floats whatever the parameter, so a value such as 10.1 is rounded to single
    // precision.
    auto* const fact = new Fact(-1, name, FactMetaData::valueTypeFloat);
    fact->setRawValue(value);
    vehicle.parameterManager()->addParameter(-1, fact);
}

void tst_BatteryParams::indexedBatteries()
{
    Vehicle vehicle(GroundStationServices::processServices(), 0, 2); // no offline-editing set: only the parameters the test adds
    for (int battery : { 1, 2 }) {
        for (const char* suffix : { "SOURCE", "N_CELLS", "V_CHARGED", "V_EMPTY" }) {
            _add(vehicle, QStringLiteral("BAT%1_%2").arg(battery).arg(QLatin1String(suffix)), battery);
        }
    }
    _add(vehicle, QStringLiteral("BAT2_V_DIV"), 10.1);
    // A gap ends the count: BAT4 does not make four batteries.
    _add(vehicle, QStringLiteral("BAT4_N_CELLS"), 4);

    // Declared after the vehicle and so destroyed before it, while the facts it refers to still
    // exist.
    BatteryParams params;
    QSignalSpy changed(&params, &BatteryParams::factsChanged);
    params.setVehicle(&vehicle);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(params.indexedBatteryCount(), 2);
    QCOMPARE(params.parameterPrefix(), QStringLiteral("BAT1_"));
    QCOMPARE(params.battNumCells()->name(), QStringLiteral("BAT1_N_CELLS"));
    // An optional parameter that the selected battery lacks gives null, not an empty fact: only
    // BAT2 has V_DIV.
    QVERIFY(!params.battVoltageDivider());

    params.setBatteryIndex(2);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(params.battSource()->name(), QStringLiteral("BAT2_SOURCE"));
    QCOMPARE(params.battHighVolt()->name(), QStringLiteral("BAT2_V_CHARGED"));
    QCOMPARE(params.battLowVolt()->name(), QStringLiteral("BAT2_V_EMPTY"));
    // The expected value is a float on purpose: 10.1 stored in single precision is about
    // 10.1000004 and would not match the double 10.1.
    QCOMPARE(params.battVoltageDivider()->rawValue().toDouble(), 10.1f);
    QVERIFY(!params.battVoltLoadDrop());
    QVERIFY(!params.battAmpsPerVolt());
}

void tst_BatteryParams::plainBattery()
{
    Vehicle vehicle(GroundStationServices::processServices(), 0, 2); // no offline-editing set: only the parameters the test adds
    for (const char* name : { "BAT_SOURCE", "BAT_N_CELLS", "BAT_V_CHARGED", "BAT_V_EMPTY", "BAT_A_PER_V" }) {
        _add(vehicle, QLatin1String(name));
    }
    BatteryParams params;
    params.setVehicle(&vehicle);
    QCOMPARE(params.indexedBatteryCount(), 0);
    QCOMPARE(params.battNumCells()->name(), QStringLiteral("BAT_N_CELLS"));
    QCOMPARE(params.battAmpsPerVolt()->name(), QStringLiteral("BAT_A_PER_V"));
    // The expected warning is announced before the call that causes it; otherwise init()'s rule
    // would fail the test.
    QTest::ignoreMessage(QtWarningMsg, "Internal error: battery index without indexed battery parameters: 2");
    params.setBatteryIndex(2);
    // The rejected index leaves the plain facts in place.
    QCOMPARE(params.battNumCells()->name(), QStringLiteral("BAT_N_CELLS"));
}

void tst_BatteryParams::qmlType()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import Korvane.PX4 1.0\nBatteryParams { batteryIndex: 1 }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    // The import relies on the registration in initTestCase(); the error string tells a failed
    // import from a failed creation.
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(qobject_cast<BatteryParams*>(object.get()));
}

QTEST_MAIN(tst_BatteryParams)
#include "tst_BatteryParams.moc"
