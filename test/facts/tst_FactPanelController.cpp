/*
 * Drives the controller against the offline editing vehicle, without a connection to a real one. A
 * test fills that vehicle's parameter manager, asks a controller for parameters, and compares the
 * answer with the reports gathered by the recording backend and with the announced Qt warnings.
 * init installs the backend with an empty list; cleanup removes it and destroys the vehicle
 * manager, so neither parameters nor the record of what was already reported passes into the next
 * test. The last two tests also need a running event loop, because their answer comes later as a
 * signal.
 */
#include "Fact.h"
#include "FactPanelController.h"
#include "KVXAppServices.h"
#include "KVXProcessWide.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "Vehicle.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// The page controllers' base: the vehicle it binds to, parameter lookups with missing-parameter
// reports, and waiting for parameters that are still to come.
class tst_FactPanelController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void offlineVehicleWithoutActiveOne();
    void existingParameter();
    void missingParameterNotReported();
    void missingParameterReported_data();
    void missingParameterReported();
    void allParametersExistsReportsEveryMissingOne();
    void missingParameterReportedOncePerVehicle();
    void existingParametersAvailableAfterPoll();
    void parametersArrivingLaterEndTheWait();

private:
    // Stands in for the application object, which gathers the reports into one message.
    class RecordingBackend : public KVXAppServices::Backend
    {
    public:
        void showAppMessage(const QString&, const QString&) override { }
        void showRebootAppMessage(const QString&, const QString&) override { }
        void showCriticalVehicleMessage(const QString&) override { }
        // Keeps the reports in call order and with repeats, as "component:name". Tests compare the
        // complete list, so an extra, doubled or reordered report fails them.
        void noteMissingParameter(int componentId, const QString& name) override
        {
            missing.append(QStringLiteral("%1:%2").arg(componentId).arg(name));
        }
        void registerCompressedSignal(const QMetaMethod&) override { }
        QQuickWindow* rootQuickWindow() override { return nullptr; }

        QStringList missing;
    };

    // Exposes the protected check to the test.
    class PageController : public FactPanelController
    {
    public:
        using FactPanelController::_allParametersExists;
    };

    static Fact* parameter(int componentId, const QString& name, int value);
    ParameterManager* parameters() const;

    // Installed by address in init, so it is a member that outlives the slots and not a local.
    // Since the same object serves all tests, init must also clear its list.
    RecordingBackend _backend;
};

void tst_FactPanelController::initTestCase()
{
    // The vehicle's settings are written; they go to a folder of this run's own.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_FactPanelController::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _backend.missing.clear();
    KVXAppServices::setBackend(&_backend);
}

void tst_FactPanelController::cleanup()
{
    KVXAppServices::setBackend(nullptr);
    // The manager (and with it the offline vehicle and its parameters) starts afresh for every test.
    KVXProcessWide<MultiVehicleManager>::destroy();
}

Fact* tst_FactPanelController::parameter(int componentId, const QString& name, int value)
{
    // Made without a parent; the tests pass it on to addParameter. The component and name are
    // given to both calls and are kept the same in both.
    auto* fact = new Fact(componentId, name, FactMetaData::valueTypeInt32);
    fact->setRawValue(value);
    return fact;
}

ParameterManager* tst_FactPanelController::parameters() const
{
    // Looked up on every call and not stored: cleanup destroys the manager, which would leave a
    // kept pointer dangling in the next test.
    return MultiVehicleManager::instance()->offlineEditingVehicle()->parameterManager();
}

void tst_FactPanelController::offlineVehicleWithoutActiveOne()
{
    FactPanelController controller;
    QCOMPARE(controller.vehicle(), MultiVehicleManager::instance()->offlineEditingVehicle());
    // Reads the vehicle by property name as well, the way QML does.
    QCOMPARE(controller.property("vehicle").value<Vehicle*>(), controller.vehicle());
}

void tst_FactPanelController::existingParameter()
{
    // The offline vehicle's default component is 0 until an offline parameter set names another.
    parameters()->addParameter(0, parameter(0, QStringLiteral("RTL_ALT"), 30));
    FactPanelController controller;
    QVERIFY(controller.parameterExists(0, QStringLiteral("RTL_ALT")));
    // Component -1 is resolved to the vehicle's default component, here 0, so both lookups find
    // the same parameter.
    QVERIFY(controller.parameterExists(-1, QStringLiteral("RTL_ALT")));
    Fact* fact = controller.getParameterFact(-1, QStringLiteral("RTL_ALT"));
    QVERIFY(fact);
    QCOMPARE(fact->rawValue().toInt(), 30);
    // Without explicit C++ ownership, the QML engine could garbage-collect a parentless object
    // returned from an invokable method, although the vehicle still uses it.
    QCOMPARE(QQmlEngine::objectOwnership(fact), QQmlEngine::CppOwnership);
    QVERIFY(_backend.missing.isEmpty());
}

void tst_FactPanelController::missingParameterNotReported()
{
    FactPanelController controller;
    // Passing false silences both channels: the backend list stays empty, and a warning would fail
    // the test through init.
    QCOMPARE(controller.getParameterFact(1, QStringLiteral("NOPE"), false), nullptr);
    QVERIFY(_backend.missing.isEmpty());
}

void tst_FactPanelController::missingParameterReported_data()
{
    QTest::addColumn<int>("componentId");
    QTest::addColumn<QString>("reported");
    // -1 stands for the vehicle's default component, which is what is reported.
    QTest::newRow("default component") << -1 << "0:NOPE";
    QTest::newRow("camera component") << 100 << "100:NOPE";
}

void tst_FactPanelController::missingParameterReported()
{
    QFETCH(int, componentId);
    QFETCH(QString, reported);
    FactPanelController controller;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Missing parameter: ") + reported));
    QCOMPARE(controller.getParameterFact(componentId, QStringLiteral("NOPE")), nullptr);
    QCOMPARE(_backend.missing, QStringList { reported });
}

void tst_FactPanelController::allParametersExistsReportsEveryMissingOne()
{
    // B exists and lies between the two missing names. Getting both 1:A and 1:C proves that the
    // check does not stop at its first miss.
    parameters()->addParameter(1, parameter(1, QStringLiteral("B"), 1));
    PageController controller;
    QTest::ignoreMessage(QtWarningMsg, "Missing parameter: 1:A");
    QTest::ignoreMessage(QtWarningMsg, "Missing parameter: 1:C");
    QVERIFY(!controller._allParametersExists(1, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
    QCOMPARE(_backend.missing, QStringList({ QStringLiteral("1:A"), QStringLiteral("1:C") }));
    QVERIFY(controller._allParametersExists(1, { QStringLiteral("B") }));
}

void tst_FactPanelController::missingParameterReportedOncePerVehicle()
{
    // Each visit of a page makes a controller of its own; the vehicle's missing parameter is told once.
    QTest::ignoreMessage(QtWarningMsg, "Missing parameter: 0:NOPE");
    {
        // The inner block destroys this controller before the next one is made. One warning is
        // announced for the three lookups that follow, so a repeat from a later controller would
        // fail the test; the memory of reports must therefore live outside the controller.
        FactPanelController first;
        QCOMPARE(first.getParameterFact(-1, QStringLiteral("NOPE")), nullptr);
    }
    FactPanelController second;
    QCOMPARE(second.getParameterFact(-1, QStringLiteral("NOPE")), nullptr);
    PageController third;
    // Component 0 here and -1 above mean the same parameter, and the two kinds of lookup share one
    // record of what was reported.
    QVERIFY(!third._allParametersExists(0, { QStringLiteral("NOPE") }));
    QCOMPARE(_backend.missing, QStringList { QStringLiteral("0:NOPE") });
    // Another parameter of the same vehicle is still told.
    QTest::ignoreMessage(QtWarningMsg, "Missing parameter: 0:OTHER");
    QCOMPARE(second.getParameterFact(-1, QStringLiteral("OTHER")), nullptr);
    QCOMPARE(_backend.missing.count(), 2);
}

void tst_FactPanelController::existingParametersAvailableAfterPoll()
{
    parameters()->addParameter(1, parameter(1, QStringLiteral("A"), 1));
    parameters()->addParameter(1, parameter(1, QStringLiteral("B"), 2));
    FactPanelController controller;
    QSignalSpy available(&controller, &FactPanelController::missingParametersAvailable);
    QElapsedTimer elapsed;
    elapsed.start();
    controller.getMissingParameters({ QStringLiteral("A"), QStringLiteral("B") });
    // Even with both parameters present, the signal must not be emitted from inside the call; a
    // page gets it later, from the event loop.
    QVERIFY(available.isEmpty());
    QVERIFY(available.wait(2000));
    // The lower bound shows that the answer comes from a delayed check. It is a minimum, so a slow
    // machine does not break it.
    QVERIFY2(elapsed.elapsed() >= 450, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(available.count(), 1);
}

void tst_FactPanelController::parametersArrivingLaterEndTheWait()
{
    FactPanelController controller;
    QSignalSpy available(&controller, &FactPanelController::missingParametersAvailable);
    controller.getMissingParameters({ QStringLiteral("A"), QStringLiteral("B") });
    // A arrives after 700 ms and B after 1300 ms. A wait that ended on the first arrival would
    // fire too early and miss the 1300 ms bound below. The timers run inside available.wait, which
    // spins the event loop.
    QTimer::singleShot(700, this, [this] { parameters()->addParameter(1, parameter(1, QStringLiteral("A"), 1)); });
    QTimer::singleShot(1300, this, [this] { parameters()->addParameter(1, parameter(1, QStringLiteral("B"), 1)); });
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(available.wait(5000));
    QVERIFY2(elapsed.elapsed() >= 1300, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(available.count(), 1);
}

QTEST_GUILESS_MAIN(tst_FactPanelController)
#include "tst_FactPanelController.moc"
