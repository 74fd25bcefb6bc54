// The bring-up of a new vehicle against the scripted test vehicle over UDP, with the sequence
// switched on: the order of its requests on the wire, its weighted progress, the steps it skips
// (no AUTOPILOT_VERSION, no PROTOCOL_VERSION, ArduPilot, high-latency link), the plan requests by
// capability, and that it ends even when the autopilot sends no parameters. Test mode gives the
// 50 ms message wait; the parameter manager's timers are shortened.

#include "FTPManager.h"
#include "GeoFenceManager.h"
#include "InitialConnectStateMachine.h"
#include "MissionManager.h"
#include "MultiVehicleManager.h"
#include "PackedParameterFileWriter.h"
#include "ParameterManager.h"
#include "PlanManager.h"
#include "PlanVehicleServices.h"
#include "RallyPointManager.h"
#include "TestVehicleFtp.h"
#include "TestVehicleMission.h"
#include "TestVehicleVersion.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "msgs/command_int.h"
#include "msgs/command_long.h"
#include "msgs/mission_request_list.h"
#include "msgs/param_request_list.h"
#include "msgs/param_value.h"
#include "msgs/request_data_stream.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

namespace {

constexpr uint16_t cmdRequestMessage = 512; // MAV_CMD_REQUEST_MESSAGE
constexpr uint32_t msgAutopilotVersion = 148;
constexpr uint32_t msgProtocolVersion = 300;
constexpr uint32_t msgAvailableModes = 435;
constexpr uint32_t msgComponentInformation = 395;
constexpr uint32_t msgComponentMetadata = 397;
constexpr uint64_t capsAll = 0xE00C; // MISSION_INT, COMMAND_INT, MAVLINK2, MISSION_FENCE, MISSION_RALLY
constexpr uint64_t capsAssumed = 0xC00C; // MISSION_INT, COMMAND_INT, MISSION_FENCE, MISSION_RALLY
constexpr int initialRequestMsecs = 200;
constexpr int waitMsecs = 150;
constexpr int planAckMsecs = 100;
constexpr int planItemMsecs = 50;

float weighted(float before, float weight, float sub)
{
    return (before + weight * sub) / 18.0f;
}

bool near(float a, float b)
{
    return std::fabs(a - b) < 1e-5f;
}

QString describe(const QList<float>& values)
{
    QStringList texts;
    for (float value : values) {
        texts << QString::number(double(value) * 18.0, 'f', 3);
    }
    return texts.join(QStringLiteral(" ")) + QStringLiteral(" (x18)");
}

// The bring-up's requests among everything the ground station sent, in order: "request <id>" for
// MAV_CMD_REQUEST_MESSAGE, "params" for PARAM_REQUEST_LIST, "plan <type>" for MISSION_REQUEST_LIST,
// "ftp" for the first FTP frame of a run of them. Component information requests are "compinfo".
QStringList bringUpRequests(const TestVehicle& testVehicle)
{
    QStringList requests;
    for (const TestVehicle::Frame& frame : testVehicle.received()) {
        const mavlink_message_t& message = frame.message;
        QString text;
        uint32_t requested = 0;
        bool isRequest = false;
        if (message.msgid == MAVLINK_MSG_ID_COMMAND_LONG) {
            mavlink_command_long_t command {};
            mavlink_decode_command_long(&message, &command);
            isRequest = command.command == cmdRequestMessage;
            requested = uint32_t(command.param1);
        } else if (message.msgid == MAVLINK_MSG_ID_COMMAND_INT) {
            mavlink_command_int_t command {};
            mavlink_decode_command_int(&message, &command);
            isRequest = command.command == cmdRequestMessage;
            requested = uint32_t(command.param1);
        } else if (message.msgid == MAVLINK_MSG_ID_PARAM_REQUEST_LIST) {
            text = QStringLiteral("params");
        } else if (message.msgid == MAVLINK_MSG_ID_MISSION_REQUEST_LIST) {
            mavlink_mission_request_list_t list {};
            mavlink_decode_mission_request_list(&message, &list);
            text = QStringLiteral("plan %1").arg(list.mission_type);
        } else if (message.msgid == 110) { // FILE_TRANSFER_PROTOCOL
            text = QStringLiteral("ftp");
        }
        if (isRequest) {
            text = requested == msgComponentInformation || requested == msgComponentMetadata
                ? QStringLiteral("compinfo")
                : QStringLiteral("request %1").arg(requested);
        }
        if (text.isEmpty() || (!requests.isEmpty() && requests.last() == text && text != QLatin1String("params"))) {
            continue;
        }
        requests << text;
    }
    return requests;
}

QStringList withoutCompInfo(const TestVehicle& testVehicle)
{
    QStringList requests = bringUpRequests(testVehicle);
    requests.removeAll(QStringLiteral("compinfo"));
    return requests;
}

QStringList planRequests(const TestVehicle& testVehicle)
{
    QStringList plans;
    for (const QString& request : bringUpRequests(testVehicle)) {
        if (request.startsWith(QLatin1String("plan"))) {
            plans << request;
        }
    }
    return plans;
}

} // namespace

class tst_InitialConnectStateMachine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void progressWeights();
    void requestsInOrderWithProgress();
    void initialConnectCompleteProperty();
    void skipRules_data();
    void skipRules();
    void planRequestsByCapability_data();
    void planRequestsByCapability();
    void plansHeldByTheManagers();
    void failedPlanReadsAdvance();
    void versionsFromAutopilotVersion();
    void silentDefaultComponentStillCompletes();
    void silentVehicleStillCompletes_data();
    void silentVehicleStillCompletes();
    void busyFtpClientRetried();
    void bootTestGenericVehicle_data();
    void bootTestGenericVehicle();

private:
    struct Run {
        Vehicle* vehicle = nullptr;
        QList<float> progress;
        int completions = 0;
    };

    // Starts the test vehicle, links it and waits for the ground station's vehicle; the bring-up
    // starts in its constructor.
    bool _connect(TestVehicle& testVehicle, VehicleTest::Links& links, Run& run, bool highLatency = false);

    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_InitialConnectStateMachine::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoInitialConnectTest"));
    KVXAppServices::setTestMode(true);
    InitialConnectStateMachine::setAutoStart(true);
    ParameterManager::setDefaultTiming({ initialRequestMsecs, waitMsecs });
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
    // The plan steps read through the vehicles' plan managers, as in the program.
    registerPlanVehicleServices(*_manager);
    PlanManager::setDefaultTiming(planAckMsecs, planItemMsecs);
}

void tst_InitialConnectStateMachine::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    QDir(ParameterManager::parameterCacheDir()).removeRecursively();
}

void tst_InitialConnectStateMachine::cleanup()
{
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

bool tst_InitialConnectStateMachine::_connect(
    TestVehicle& testVehicle, VehicleTest::Links& links, Run& run, bool highLatency)
{
    if (!testVehicle.start()) {
        return false;
    }
    links.connect(testVehicle, QStringLiteral("Link %1").arg(testVehicle.systemId()), highLatency);
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(3000)) {
        return false;
    }
    run.vehicle = added.first().first().value<Vehicle*>();
    InitialConnectStateMachine* const machine = run.vehicle->initialConnectStateMachine();
    // Created and started with the vehicle: its first step's request is out, the answer not yet in
    // (on a high-latency link the two version steps were skipped at once).
    const int firstWaitingState = highLatency ? 2 : 0;
    if (!machine->active() || machine->stateIndex() != firstWaitingState
        || (!highLatency && machine->progressFor(0) != 0.0f)) {
        qWarning() << "bring-up not at its first step" << machine->active() << machine->stateIndex();
        return false;
    }
    connect(machine, &InitialConnectStateMachine::progressUpdate, this,
        [&run](float value) { run.progress.append(value); });
    connect(run.vehicle, &Vehicle::initialConnectComplete, this, [&run] { run.completions++; });
    return true;
}

void tst_InitialConnectStateMachine::progressWeights()
{
    int sum = 0;
    for (int weight : InitialConnectStateMachine::stepWeights) {
        sum += weight;
    }
    QCOMPARE(sum, InitialConnectStateMachine::totalWeight);
    QCOMPARE(QList<int>(std::begin(InitialConnectStateMachine::stepWeights),
                 std::end(InitialConnectStateMachine::stepWeights)),
        QList<int>({ 1, 1, 1, 5, 5, 2, 1, 1, 1 }));
}

void tst_InitialConnectStateMachine::initialConnectCompleteProperty()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    TestVehicleVersion version(testVehicle);
    version.refuseComponentMetadata();
    testVehicle.parameters().fill(4);
    Run run;
    QVERIFY(_connect(testVehicle, links, run));

    // A page bound to the vehicle while it is still being brought up, as QML sees it.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\n"
                      "QtObject {\n"
                      "    property QtObject vehicle\n"
                      "    readonly property bool complete: vehicle.initialConnectComplete\n"
                      "}\n",
        QUrl());
    const std::unique_ptr<QObject> page(component.createWithInitialProperties(
        { { QStringLiteral("vehicle"), QVariant::fromValue(static_cast<QObject*>(run.vehicle)) } }));
    QVERIFY2(page, qPrintable(component.errorString()));
    QVERIFY(!page->property("complete").toBool());
    QVERIFY(!run.vehicle->isInitialConnectComplete());

    QTRY_COMPARE_WITH_TIMEOUT(run.completions, 1, 5000);
    QVERIFY(page->property("complete").toBool());
    // A page made after the bring-up reads it at once.
    const std::unique_ptr<QObject> later(component.createWithInitialProperties(
        { { QStringLiteral("vehicle"), QVariant::fromValue(static_cast<QObject*>(run.vehicle)) } }));
    QVERIFY(later);
    QVERIFY(later->property("complete").toBool());
}

void tst_InitialConnectStateMachine::requestsInOrderWithProgress()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    TestVehicleVersion version(testVehicle);
    version.refuseComponentMetadata();
    testVehicle.parameters().fill(4);
    Run run;
    QVERIFY(_connect(testVehicle, links, run));
    QTRY_COMPARE_WITH_TIMEOUT(run.completions, 1, 5000);
    InitialConnectStateMachine* const machine = run.vehicle->initialConnectStateMachine();
    QVERIFY(!machine->active());
    QCOMPARE(machine->stateIndex(), InitialConnectStateMachine::stateCountValue);

    // On the wire: the three requests, the component information, the parameters, the three plans
    // (each read by its manager, mission first).
    QTRY_COMPARE_WITH_TIMEOUT(planRequests(testVehicle).count(), 3, 2000);
    QStringList requests = bringUpRequests(testVehicle);
    const int firstCompInfo = int(requests.indexOf(QStringLiteral("compinfo")));
    QVERIFY2(firstCompInfo == 3, qPrintable(requests.join(QStringLiteral(", "))));
    requests.removeAll(QStringLiteral("compinfo"));
    QCOMPARE(requests,
        QStringList({ QStringLiteral("request 148"), QStringLiteral("request 300"), QStringLiteral("request 435"),
            QStringLiteral("params"), QStringLiteral("plan 0"), QStringLiteral("plan 1"), QStringLiteral("plan 2") }));
    for (const TestVehicle::Frame& frame : testVehicle.receivedOf(MAVLINK_MSG_ID_MISSION_REQUEST_LIST)) {
        mavlink_mission_request_list_t list {};
        mavlink_decode_mission_request_list(&frame.message, &list);
        QCOMPARE(int(list.target_system), 1);
        QCOMPARE(int(list.target_component), 1);
    }

    // Progress: 1/18, 2/18, 3/18 entering states 1 to 3; the component information within state 3;
    // 8/18 entering the parameters, whose own progress moves within its weight of 5; then the plan
    // steps: 13/18 entering the mission, whose read of an empty list ends at once at its full weight
    // of 2 (15/18), as the geofence and the rally points do within theirs; state 8 advances from
    // inside its own step, so the final 1 comes twice (inner step first).
    const QList<float>& progress = run.progress;
    QVERIFY2(progress.count() >= 12, qPrintable(describe(progress)));
    QVERIFY2(near(progress[0], weighted(1, 1, 0)), qPrintable(describe(progress)));
    QVERIFY2(near(progress[1], weighted(2, 1, 0)), qPrintable(describe(progress)));
    QVERIFY2(near(progress[2], weighted(3, 5, 0)), qPrintable(describe(progress)));
    int i = 3;
    while (i < progress.count() && !near(progress[i], weighted(8, 5, 0))) {
        QVERIFY2(progress[i] >= weighted(3, 5, 0) && progress[i] <= weighted(3, 5, 1), qPrintable(describe(progress)));
        i++;
    }
    const QList<float> rest = progress.mid(i);
    const QList<float> expected = { weighted(8, 5, 0), weighted(8, 5, 0.25f), weighted(8, 5, 0.5f),
        weighted(8, 5, 0.75f), weighted(8, 5, 0), weighted(13, 2, 0), weighted(13, 2, 1), weighted(15, 1, 0),
        weighted(15, 1, 1), weighted(16, 1, 0), weighted(16, 1, 1), 1, 1 };
    QVERIFY2(rest.count() == expected.count(), qPrintable(describe(rest)));
    for (int k = 0; k < expected.count(); k++) {
        QVERIFY2(near(rest[k], expected[k]), qPrintable(describe(rest)));
    }
    // The vehicle showed the sequence's progress while it ran, and nothing once it ended.
    QCOMPARE(run.vehicle->loadProgress(), 0.0);

    QVERIFY(run.vehicle->parameterManager()->parametersReady());
    QVERIFY(!run.vehicle->parameterManager()->missingParameters());
    QVERIFY(run.vehicle->initialPlanRequestComplete());
    QCOMPARE(
        version.requested().mid(0, 3), QList<uint32_t>({ msgAutopilotVersion, msgProtocolVersion, msgAvailableModes }));
}

void tst_InitialConnectStateMachine::skipRules_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<bool>("highLatency");
    QTest::addColumn<bool>("autopilotVersionAnswered");
    QTest::addColumn<bool>("protocolVersionAnswered");
    QTest::addColumn<QStringList>("requests"); // component information left out
    QTest::addColumn<bool>("capabilitiesKnown");
    QTest::addColumn<quint64>("capabilities");
    QTest::addColumn<bool>("protocolVersionKnown");
    QTest::addColumn<uint>("maxProtocolVersion");
    QTest::addColumn<bool>("missingParameters");

    const QString apv = QStringLiteral("request 148");
    const QString prv = QStringLiteral("request 300");
    const QString modes = QStringLiteral("request 435");
    const QString params = QStringLiteral("params");
    const QString ftp = QStringLiteral("ftp");
    const QString m0 = QStringLiteral("plan 0");
    const QString m1 = QStringLiteral("plan 1");
    const QString m2 = QStringLiteral("plan 2");

    QTest::newRow("PX4, everything answered")
        << 12 << false << true << true << QStringList({ apv, prv, modes, params, m0, m1, m2 }) << true
        << quint64(capsAll) << true << 200u << false;
    // Before PROTOCOL_VERSION the vehicle knows no MAVLink 2, so the assumed bits lack it.
    QTest::newRow("PX4, no AUTOPILOT_VERSION")
        << 12 << false << false << true << QStringList({ apv, prv, modes, params, m0, m1, m2 }) << true
        << quint64(capsAssumed) << true << 200u << false;
    // MAVLink 1 only: geofence and rally points cannot be carried.
    QTest::newRow("PX4, no PROTOCOL_VERSION")
        << 12 << false << true << false << QStringList({ apv, prv, modes, params, m0 }) << true << quint64(capsAll)
        << true << 100u << false;
    QTest::newRow("generic, no AUTOPILOT_VERSION")
        << 0 << false << false << true << QStringList({ apv, prv, modes, params, m0 }) << true << quint64(0) << true
        << 200u << false;
    // ArduPilot: no PROTOCOL_VERSION; parameters by the packed file over FTP.
    QTest::newRow("ArduPilot") << 3 << false << true << true << QStringList({ apv, modes, ftp, m0, m1, m2 }) << true
                               << quint64(capsAll) << false << 0u << false;
    // A high-latency link: no version requests, no plans, no capability bits, the parameters
    // marked complete (and missing) at once while the list is still asked for.
    QTest::newRow("PX4, high latency") << 12 << true << true << true << QStringList({ modes, params }) << false
                                       << quint64(0) << false << 0u << true;
}

void tst_InitialConnectStateMachine::skipRules()
{
    QFETCH(int, autopilot);
    QFETCH(bool, highLatency);
    QFETCH(bool, autopilotVersionAnswered);
    QFETCH(bool, protocolVersionAnswered);
    QFETCH(QStringList, requests);
    QFETCH(bool, capabilitiesKnown);
    QFETCH(quint64, capabilities);
    QFETCH(bool, protocolVersionKnown);
    QFETCH(uint, maxProtocolVersion);
    QFETCH(bool, missingParameters);

    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.setAutopilot(uint8_t(autopilot));
    TestVehicleVersion version(testVehicle);
    version.refuseComponentMetadata();
    version.setAutopilotVersionAnswered(autopilotVersionAnswered);
    version.setProtocolVersionAnswered(protocolVersionAnswered);
    testVehicle.parameters().fill(3);
    if (autopilot == 3) {
        QList<PackedParameterFileWriter::Parameter> packed;
        for (const TestVehicleParameters::Parameter& parameter : testVehicle.parameters().all()) {
            packed.append({ parameter.name, 4, double(parameter.value) });
        }
        testVehicle.ftp().setFile(QStringLiteral("@PARAM/param.pck"), PackedParameterFileWriter::pack(packed));
    }
    Run run;
    QVERIFY(_connect(testVehicle, links, run, highLatency));
    QTRY_COMPARE_WITH_TIMEOUT(run.completions, 1, 8000);
    Vehicle* const vehicle = run.vehicle;

    // The last requests leave as the sequence ends; they reach the test vehicle a little later.
    QTRY_VERIFY2_WITH_TIMEOUT(withoutCompInfo(testVehicle) == requests,
        qPrintable(withoutCompInfo(testVehicle).join(QStringLiteral(", "))), 2000);
    QCOMPARE(vehicle->capabilitiesKnown(), capabilitiesKnown);
    QCOMPARE(quint64(vehicle->capabilityBits()), capabilities);
    QCOMPARE(vehicle->maxProtocolVersionKnown(), protocolVersionKnown);
    QCOMPARE(vehicle->maxProtocolVersion(), maxProtocolVersion);
    QVERIFY(vehicle->parameterManager()->parametersReady());
    QCOMPARE(vehicle->parameterManager()->missingParameters(), missingParameters);
    // On a high-latency link the values come after the load was marked complete.
    QTRY_COMPARE_WITH_TIMEOUT(vehicle->parameterManager()->parameterNames(1).count(), 3, 2000);
    // The plan slots run on a limited link too.
    QVERIFY(vehicle->initialPlanRequestComplete());
    if (!autopilotVersionAnswered) {
        QVERIFY(vehicle->gitHash().isEmpty());
    }
    QCOMPARE(run.progress.last(), 1.0f);
    QCOMPARE(vehicle->loadProgress(), 0.0);
}

void tst_InitialConnectStateMachine::planRequestsByCapability_data()
{
    QTest::addColumn<quint64>("capabilities");
    QTest::addColumn<QStringList>("plans");

    QTest::newRow("fence and rally") << quint64(
        capsAll) << QStringList({ QStringLiteral("plan 0"), QStringLiteral("plan 1"), QStringLiteral("plan 2") });
    QTest::newRow("fence only") << quint64(0x600C)
                                << QStringList({ QStringLiteral("plan 0"), QStringLiteral("plan 1") });
    QTest::newRow("rally only") << quint64(0xA00C)
                                << QStringList({ QStringLiteral("plan 0"), QStringLiteral("plan 2") });
    QTest::newRow("neither") << quint64(0x200C) << QStringList({ QStringLiteral("plan 0") });
}

void tst_InitialConnectStateMachine::planRequestsByCapability()
{
    QFETCH(quint64, capabilities);
    QFETCH(QStringList, plans);

    VehicleTest::Links links;
    TestVehicle testVehicle;
    TestVehicleVersion version(testVehicle);
    version.refuseComponentMetadata();
    version.setCapabilities(capabilities);
    testVehicle.parameters().fill(2);
    Run run;
    QVERIFY(_connect(testVehicle, links, run));
    QTRY_COMPARE_WITH_TIMEOUT(run.completions, 1, 5000);

    QTRY_VERIFY2_WITH_TIMEOUT(
        planRequests(testVehicle) == plans, qPrintable(planRequests(testVehicle).join(QStringLiteral(", "))), 2000);
    QVERIFY(run.vehicle->initialPlanRequestComplete());
    // The plans are asked for after the parameters are in.
    const QStringList all = bringUpRequests(testVehicle);
    QVERIFY(all.indexOf(QStringLiteral("params")) < all.indexOf(QStringLiteral("plan 0")));
}

void tst_InitialConnectStateMachine::plansHeldByTheManagers()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    TestVehicleVersion version(testVehicle);
    version.refuseComponentMetadata();
    testVehicle.parameters().fill(2);
    for (int i = 0; i < 4; i++) {
        TestVehicleMission::Item item;
        item.x = 470000000 + i;
        testVehicle.mission().items(0).append(item);
    }
    TestVehicleMission::Item circle;
    circle.command = 5003;
    circle.params[0] = 80;
    testVehicle.mission().items(1).append(circle);
    TestVehicleMission::Item rally;
    rally.command = 5100;
    testVehicle.mission().items(2) = { rally, rally };
    Run run;
    QVERIFY(_connect(testVehicle, links, run));
    QSignalSpy planComplete(run.vehicle, &Vehicle::initialPlanRequestCompleteChanged);
    QTRY_COMPARE_WITH_TIMEOUT(run.completions, 1, 5000);
    QCOMPARE(planComplete.count(), 1);

    QCOMPARE(run.vehicle->service<MissionManager>()->missionItems().count(), 4); // PX4: no home item
    QCOMPARE(run.vehicle->service<GeoFenceManager>()->circles().count(), 1);
    QCOMPARE(run.vehicle->service<RallyPointManager>()->points().count(), 2);
    // The mission read's own progress moves within the mission step's weight of 2 (item 0 of 4 is 0).
    const QList<float> expected = { weighted(13, 2, 0), weighted(13, 2, 0), weighted(13, 2, 0.25f),
        weighted(13, 2, 0.5f), weighted(13, 2, 0.75f), weighted(13, 2, 1), weighted(15, 1, 0) };
    const QList<float>& progress = run.progress;
    const int start = int(progress.indexOf(weighted(13, 2, 0)));
    QVERIFY2(start >= 0 && progress.count() >= start + expected.count(), qPrintable(describe(progress)));
    for (int k = 0; k < expected.count(); k++) {
        QVERIFY2(near(progress[start + k], expected[k]), qPrintable(describe(progress)));
    }
}

void tst_InitialConnectStateMachine::failedPlanReadsAdvance()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    TestVehicleVersion version(testVehicle);
    version.refuseComponentMetadata();
    testVehicle.parameters().fill(2);
    // Silent for every plan: each read gives up after its resends, and the bring-up goes on.
    testVehicle.mission().setEnabled(false);
    Run run;
    QVERIFY(_connect(testVehicle, links, run));
    QSignalSpy planComplete(run.vehicle, &Vehicle::initialPlanRequestCompleteChanged);
    QTRY_COMPARE_WITH_TIMEOUT(run.completions, 1, 10000);
    QCOMPARE(planComplete.count(), 1);
    QVERIFY(run.vehicle->initialPlanRequestComplete());
    // Seven requests of each list, in plan order.
    QCOMPARE(planRequests(testVehicle),
        QStringList({ QStringLiteral("plan 0"), QStringLiteral("plan 1"), QStringLiteral("plan 2") }));
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_MISSION_REQUEST_LIST), 21);
}

void tst_InitialConnectStateMachine::versionsFromAutopilotVersion()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    TestVehicleVersion version(testVehicle);
    version.refuseComponentMetadata();
    version.setFlightSwVersion(1, 14, 2, 255);
    version.setFlightCustomVersion({ 1, 2, 3, 4, 5, 6, 7, 8 });
    version.setUid(0x1122334455667788ull, 0x26ac, 0x0011);
    testVehicle.parameters().fill(1);
    Run run;
    QVERIFY(_connect(testVehicle, links, run));
    QTRY_COMPARE_WITH_TIMEOUT(run.completions, 1, 5000);

    Vehicle* const vehicle = run.vehicle;
    QCOMPARE(vehicle->firmwareMajorVersion(), 1);
    QCOMPARE(vehicle->gitHash(), QStringLiteral("0807060504030201"));
    QCOMPARE(vehicle->capabilityBits(), capsAll);
}

void tst_InitialConnectStateMachine::silentDefaultComponentStillCompletes()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    TestVehicleVersion version(testVehicle);
    version.refuseComponentMetadata();
    // Only a second component (a camera, 100) answers the list; the autopilot sends nothing.
    testVehicle.parameters().setEnabled(false);
    connect(&testVehicle, &TestVehicle::messageReceived, this, [&testVehicle](const mavlink_message_t& message) {
        if (message.msgid != MAVLINK_MSG_ID_PARAM_REQUEST_LIST) {
            return;
        }
        for (uint16_t index = 0; index < 3; index++) {
            char name[17] = {};
            qsnprintf(name, sizeof(name), "CAM_P%d", index);
            mavlink_message_t value {};
            mavlink_pack_param_value(
                testVehicle.systemId(), 100, TestVehicle::packChannel, &value, name, float(index), 9, 3, index);
            testVehicle.sendMessage(value);
        }
    });
    Run run;
    QVERIFY(_connect(testVehicle, links, run));
    ParameterManager* const parameters = run.vehicle->parameterManager();
    QSignalSpy ready(parameters, &ParameterManager::parametersReadyChanged);
    QSignalSpy missing(parameters, &ParameterManager::missingParametersChanged);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no parameters.*component 1")));
    // After the ordinary wait and the one extra wait for the default component.
    QTRY_COMPARE_WITH_TIMEOUT(run.completions, 1, 5000);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.first().first().toBool(), true);
    QCOMPARE(missing.count(), 1);
    QCOMPARE(missing.first().first().toBool(), true);
    QVERIFY(parameters->missingParameters());
    QCOMPARE(parameters->parameterNames(100).count(), 3);
    QVERIFY(!parameters->parameterExists(1, QStringLiteral("CAM_P0")));
    // The operator is told, once.
    QCOMPARE(_backend->messages.count(), 1);
    QVERIFY2(_backend->messages.first().contains(QStringLiteral("unable to retrieve the full set of parameters")),
        qPrintable(_backend->messages.first()));
    QVERIFY(_backend->messages.first().contains(QStringLiteral("vehicle 1")));
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1);
    QCOMPARE(run.progress.last(), 1.0f);
}

void tst_InitialConnectStateMachine::silentVehicleStillCompletes_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<bool>("told");

    QTest::newRow("PX4") << 12 << true;
    QTest::newRow("generic") << 0 << false;
}

void tst_InitialConnectStateMachine::silentVehicleStillCompletes()
{
    QFETCH(int, autopilot);
    QFETCH(bool, told);

    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.setAutopilot(uint8_t(autopilot));
    TestVehicleVersion version(testVehicle);
    version.refuseComponentMetadata();
    testVehicle.parameters().setEnabled(false);
    Run run;
    QVERIFY(_connect(testVehicle, links, run));
    ParameterManager* const parameters = run.vehicle->parameterManager();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no parameters.*component 1")));
    // Five list requests, initialRequestMsecs apart, then the load ends without parameters.
    QTRY_COMPARE_WITH_TIMEOUT(run.completions, 1, 6 * initialRequestMsecs + 3000);
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 5);
    QVERIFY(parameters->parametersReady());
    QVERIFY(parameters->missingParameters());
    QVERIFY(parameters->componentIds().isEmpty());
    if (told) {
        QCOMPARE(_backend->messages.count(), 1);
        QVERIFY2(_backend->messages.first().startsWith(QStringLiteral("Vehicle 1 did not respond to request for "
                                                                      "parameters.")),
            qPrintable(_backend->messages.first()));
    } else {
        QVERIFY(_backend->messages.isEmpty());
    }
}

// The ArduPilot parameters step meets the vehicle's FTP client busy with another transfer (a camera
// definition, a component information file): the packed file is asked for again once the client is
// free, and the bring-up goes on with the vehicle's parameters.
void tst_InitialConnectStateMachine::busyFtpClientRetried()
{
    // Retries far enough apart that the five attempts outlast the other transfer on a loaded machine.
    constexpr int slowInitialRequestMsecs = 1000;
    ParameterManager::setDefaultTiming({ slowInitialRequestMsecs, waitMsecs });
    const auto restoreTiming = qScopeGuard([] {
        ParameterManager::setDefaultTiming({ initialRequestMsecs, waitMsecs });
    });
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.setAutopilot(3);
    TestVehicleVersion version(testVehicle);
    version.refuseComponentMetadata();
    testVehicle.parameters().fill(3);
    QList<PackedParameterFileWriter::Parameter> packed;
    for (const TestVehicleParameters::Parameter& parameter : testVehicle.parameters().all()) {
        packed.append({ parameter.name, 4, double(parameter.value) });
    }
    testVehicle.ftp().setFile(QStringLiteral("@PARAM/param.pck"), PackedParameterFileWriter::pack(packed));
    testVehicle.ftp().setFile(QStringLiteral("/other"), QByteArray(300, 'x'));
    // The other transfer's open goes unanswered until the parameters step has met the busy client.
    bool holdOpen = true;
    testVehicle.ftp().setReplyFilter([&holdOpen](TestVehicleFtp::Reply& reply) {
        return !(holdOpen && reply.requestOpcode == TestVehicleFtp::OpOpenFileRO);
    });
    Run run;
    QVERIFY(_connect(testVehicle, links, run));
    FTPManager* const ftp = run.vehicle->ftpManager();
    ftp->setAckTimeoutMsecs(1000);
    QTemporaryDir otherDir;
    QSignalSpy ftpDone(ftp, &FTPManager::downloadComplete);
    QVERIFY(ftp->download(1, QStringLiteral("/other"), otherDir.path(), QString(), false));

    constexpr int parametersStep = 4;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("FTPManager::download returned failure")));
    QTRY_COMPARE_WITH_TIMEOUT(run.vehicle->initialConnectStateMachine()->stateIndex(), parametersStep, 3000);
    QVERIFY(!ftp->isIdle());
    holdOpen = false;
    QVERIFY(ftpDone.wait(3000));
    QCOMPARE(ftpDone.first().at(1).toString(), QString());

    QTRY_COMPARE_WITH_TIMEOUT(run.completions, 1, 5 * slowInitialRequestMsecs);
    ParameterManager* const parameters = run.vehicle->parameterManager();
    QVERIFY(parameters->parametersReady());
    QVERIFY(!parameters->missingParameters());
    QCOMPARE(parameters->parameterNames(1).count(), 3);
    // They came in the file: no list request was needed.
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 0);
    QVERIFY(run.vehicle->initialPlanRequestComplete());
    QVERIFY(_backend->messages.isEmpty());

    // A later refresh that finds the client busy asks with the list instead of doing nothing.
    holdOpen = true;
    ftpDone.clear();
    QVERIFY(ftp->download(1, QStringLiteral("/other"), otherDir.path(), QString(), false));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("FTPManager::download returned failure")));
    parameters->refreshallParameters(0);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1, 3000);
    holdOpen = false;
    QVERIFY(ftpDone.wait(5000));
}

void tst_InitialConnectStateMachine::bootTestGenericVehicle_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<bool>("bootTest");
    QTest::addColumn<bool>("broughtUp");

    QTest::newRow("generic, boot test") << 0 << true << false;
    QTest::newRow("quadrotor, boot test") << 2 << true << true;
    QTest::newRow("generic, no boot test") << 0 << false << true;
}

// Under the boot test a generic vehicle is seen but never brought up: no request goes to it and it
// shows no load progress; every other vehicle, and a generic one outside the boot test, is.
void tst_InitialConnectStateMachine::bootTestGenericVehicle()
{
    QFETCH(int, vehicleType);
    QFETCH(bool, bootTest);
    QFETCH(bool, broughtUp);

    KVXAppServices::setTestMode(bootTest);
    const auto restore = qScopeGuard([] { KVXAppServices::setTestMode(true); });
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.setVehicleType(uint8_t(vehicleType));
    TestVehicleVersion version(testVehicle);
    version.refuseComponentMetadata();
    testVehicle.parameters().fill(2);
    QVERIFY(testVehicle.start());
    links.connect(testVehicle, QStringLiteral("Boot test link"));
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    QVERIFY(added.wait(3000));
    auto* const vehicle = added.first().first().value<Vehicle*>();
    InitialConnectStateMachine* const machine = vehicle->initialConnectStateMachine();
    QSignalSpy progress(vehicle, &Vehicle::loadProgressChanged);
    QSignalSpy complete(vehicle, &Vehicle::initialConnectComplete);

    QCOMPARE(machine->active(), broughtUp);
    if (broughtUp) {
        QTRY_VERIFY_WITH_TIMEOUT(bringUpRequests(testVehicle).contains(QStringLiteral("request 148")), 3000);
        return;
    }
    QCOMPARE(machine->stateIndex(), -1);
    // A stream request sent now arrives after anything the vehicle's construction sent on the link.
    vehicle->requestDataStream(0, 1);
    QTRY_COMPARE_WITH_TIMEOUT(testVehicle.receivedCount(MAVLINK_MSG_ID_REQUEST_DATA_STREAM), 1, 3000);
    QVERIFY2(
        bringUpRequests(testVehicle).isEmpty(), qPrintable(bringUpRequests(testVehicle).join(QStringLiteral(", "))));
    QCOMPARE(vehicle->loadProgress(), 0.0);
    QCOMPARE(progress.count(), 0);
    QCOMPARE(complete.count(), 0);
    QVERIFY(!machine->active());
}

QTEST_GUILESS_MAIN(tst_InitialConnectStateMachine)
#include "tst_InitialConnectStateMachine.moc"
