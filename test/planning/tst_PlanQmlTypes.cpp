// The planning types in a real QML engine: the plan master is made by QML, the other controllers
// and the mission manager are "Reference only".
#include "PlanMasterController.h"
#include "PlanMasterTestFixture.h"
#include "PlanQmlTypes.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

class tst_PlanQmlTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void planMasterIsCreatable();
    void referenceOnly_data();
    void referenceOnly();
};

void tst_PlanQmlTypes::initTestCase()
{
    PlanMasterTest::initProcess(QStringLiteral("TalvenkoPlanQmlTypesTest"));
    PlanItemTest::installTerrainRecorder();
    // Has to run before an engine compiles a document, since the Korvane imports are resolved at
    // that point.
    registerPlanQmlTypes();
}

void tst_PlanQmlTypes::planMasterIsCreatable()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport Korvane.Controllers 1.0\n"
                      "PlanMasterController { flyView: false; Component.onCompleted: start() }",
        QUrl());
    // Component.onCompleted runs inside create(), so start() has been called before the checks
    // below. The object is declared after the engine and is therefore destroyed before it.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* const master = qobject_cast<PlanMasterController*>(object.get());
    QVERIFY(master);
    QVERIFY(!master->flyView());
    QVERIFY(master->offline());
    QVERIFY(master->missionController());
    QVERIFY(master->planCreators());
}

void tst_PlanQmlTypes::referenceOnly_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("type");

    QTest::newRow("CameraCalc") << "Korvane" << "CameraCalc";
    QTest::newRow("FlightPathSegment") << "Korvane" << "FlightPathSegment";
    QTest::newRow("MissionController") << "Korvane.Controllers" << "MissionController";
    QTest::newRow("GeoFenceController") << "Korvane.Controllers" << "GeoFenceController";
    QTest::newRow("RallyPointController") << "Korvane.Controllers" << "RallyPointController";
    QTest::newRow("MissionManager") << "Korvane.Vehicle" << "MissionManager";
    QTest::newRow("MissionItem") << "Korvane" << "MissionItem";
    QTest::newRow("VisualMissionItem") << "Korvane" << "VisualMissionItem";
}

void tst_PlanQmlTypes::referenceOnly()
{
    QFETCH(QString, module);
    QFETCH(QString, type);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The row fills both places in one arg() call: the MissionItem row gives "import Korvane 1.0"
    // and "MissionItem { }".
    component.setData(QStringLiteral("import QtQml 2.15\nimport %1 1.0\n%2 { }").arg(module, type).toUtf8(), QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(!object);
    // A misspelt module or type would also leave no object, so the message has to show that the
    // refusal is the registered one.
    QVERIFY2(component.errorString().contains("Reference only"), qPrintable(component.errorString()));
}

QTEST_MAIN(tst_PlanQmlTypes)
#include "tst_PlanQmlTypes.moc"
