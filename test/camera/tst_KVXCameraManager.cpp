// The camera manager of a real vehicle against the scripted test vehicle's camera components over
// UDP: discovery from heartbeats, the information request and its fallback, the simulated camera
// in and out of the list, lost cameras and the components that are no cameras.

#include "../vehicle/VehicleTestFixture.h"
#include "KVXAppServices.h"
#include "KVXCameraManager.h"
#include "MavlinkCameraControl.h"
#include "SimulatedCameraControl.h"
#include "TestVehicleCamera.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

class tst_KVXCameraManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newVehicleListsSimulatedCamera();
    void firstCameraReplacesSimulatedCamera();
    void secondCameraIsAppended();
    void informationRequestFallsBack_data();
    void informationRequestFallsBack();
    void informationRequestWaitsForAnotherRequest();
    void unansweredCameraIsNamed_data();
    void unansweredCameraIsNamed();
    void silentCameraIsRemoved();
    void componentsOutsideTheCameraRange_data();
    void componentsOutsideTheCameraRange();
    void messagesFromUnknownComponentsAreIgnored();
    void autopilotIsAskedToo();

private:
    KVXCameraManager* _linkManager();
    // Sends heartbeats of the camera until the manager lists a camera of that component.
    bool _discover(TestVehicleCamera& camera);

    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    Vehicle* _vehicle = nullptr;
};

namespace {

CameraTiming shortTiming()
{
    CameraTiming timing;
    timing.lostCheckIntervalMs = 50;
    timing.lostTimeoutMs = 500;
    return timing;
}

// The messages the application would show, kept instead.
class RecordingBackend : public KVXAppServices::Backend
{
public:
    RecordingBackend() { KVXAppServices::setBackend(this); }
    ~RecordingBackend() override { KVXAppServices::setBackend(nullptr); }

    void showAppMessage(const QString& message, const QString&) override { messages << message; }
    void showRebootAppMessage(const QString&, const QString&) override { }
    void showCriticalVehicleMessage(const QString& message) override { messages << message; }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }

    QStringList messages;
};

int camerasOf(KVXCameraManager* manager, int componentId)
{
    int count = 0;
    for (QObject* object : manager->cameras()->objectList()) {
        auto* const camera = qobject_cast<MavlinkCameraControl*>(object);
        count += camera && camera->componentId() == componentId ? 1 : 0;
    }
    return count;
}

} // namespace

void tst_KVXCameraManager::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("tst_KVXCameraManager"));
    // As in the application: the autopilot may be a camera too.
    KVXCameraManager::setAutopilotDiscoveryEnabled(true);
}

void tst_KVXCameraManager::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("stopped transmitting")));
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
}

void tst_KVXCameraManager::cleanup()
{
    _links.reset();
    _testVehicle.reset();
    _vehicle = nullptr;
}

KVXCameraManager* tst_KVXCameraManager::_linkManager()
{
    _vehicle = VehicleTest::linkVehicle(*_testVehicle, *_links);
    if (!_vehicle || !_vehicle->cameraManager()) {
        return nullptr;
    }
    _vehicle->cameraManager()->setTiming(shortTiming());
    return _vehicle->cameraManager();
}

bool tst_KVXCameraManager::_discover(TestVehicleCamera& camera)
{
    KVXCameraManager* const manager = _vehicle->cameraManager();
    camera.startHeartbeats(100);
    return QTest::qWaitFor([&] { return camerasOf(manager, camera.componentId()) == 1; }, 3000);
}

void tst_KVXCameraManager::newVehicleListsSimulatedCamera()
{
    KVXCameraManager* const manager = _linkManager();
    QVERIFY(manager);
    QCOMPARE(manager->cameraLabels(), QStringList { QStringLiteral("Simulated Camera") });
    QCOMPARE(manager->cameras()->count(), 1);
    QCOMPARE(manager->currentCamera(), 0);
    QCOMPARE(manager->currentCameraInstance(), manager->simulatedCamera());
    QCOMPARE(_vehicle->staticCameraList().count(), 35);
}

void tst_KVXCameraManager::firstCameraReplacesSimulatedCamera()
{
    KVXCameraManager* const manager = _linkManager();
    QVERIFY(manager);
    TestVehicleCamera camera(*_testVehicle, 100);
    camera.setModelName("Cam One");
    QSignalSpy cameras(manager, &KVXCameraManager::camerasChanged);
    QSignalSpy labels(manager, &KVXCameraManager::cameraLabelsChanged);
    QSignalSpy current(manager, &KVXCameraManager::currentCameraChanged);
    QVERIFY(_discover(camera));

    const QList<TestVehicleCamera::Command> requests = camera.commandsOf(512);
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().params[0], 259.0f);
    QCOMPARE(manager->cameraLabels(), QStringList { QStringLiteral("Cam One") });
    QCOMPARE(manager->currentCameraInstance()->componentId(), 100);
    // The append, then the simulated camera's removal.
    QCOMPARE(cameras.count(), 2);
    QCOMPARE(labels.count(), 2);
    QCOMPARE(current.count(), 1);
    // Asked once: the heartbeats that follow do not ask again.
    TestVehicleCamera settle(*_testVehicle, 101);
    QVERIFY(_discover(settle));
    QCOMPARE(camera.requestsOf(259).count(), 1);
}

void tst_KVXCameraManager::secondCameraIsAppended()
{
    KVXCameraManager* const manager = _linkManager();
    QVERIFY(manager);
    TestVehicleCamera first(*_testVehicle, 100);
    first.setModelName("Cam One");
    TestVehicleCamera second(*_testVehicle, 101);
    second.setModelName("Cam Two");
    QVERIFY(_discover(first));
    QVERIFY(_discover(second));
    QCOMPARE(manager->cameraLabels(), (QStringList { QStringLiteral("Cam One"), QStringLiteral("Cam Two") }));
    QCOMPARE(manager->currentCamera(), 0);
}

void tst_KVXCameraManager::informationRequestFallsBack_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("message never comes") << false;
    QTest::newRow("request refused") << true;
}

void tst_KVXCameraManager::informationRequestFallsBack()
{
    QFETCH(bool, refused);
    KVXCameraManager* const manager = _linkManager();
    QVERIFY(manager);
    CameraTiming timing = shortTiming();
    timing.lostTimeoutMs = 1500;
    manager->setTiming(timing);
    TestVehicleCamera camera(*_testVehicle, 100);
    if (refused) {
        camera.setResult(512, 3); // MAV_RESULT_UNSUPPORTED
    } else {
        camera.dropRequest(259, 1);
    }
    // One heartbeat only: the camera's silence counts from its answer, however late that came.
    camera.sendHeartbeat();
    QTRY_COMPARE_WITH_TIMEOUT(camerasOf(manager, 100), 1, 5000);
    QElapsedTimer listed;
    listed.start();
    const QList<TestVehicleCamera::Command> fallback = camera.commandsOf(521);
    QCOMPARE(fallback.count(), 1);
    QCOMPARE(fallback.first().params[0], 1.0f);
    QCOMPARE(camera.requestsOf(259).count(), 1);

    QTest::ignoreMessage(QtWarningMsg, "Camera Test Camera stopped transmitting. Removing from list.");
    QTRY_COMPARE_WITH_TIMEOUT(camerasOf(manager, 100), 0, 5000);
    QVERIFY2(listed.elapsed() >= timing.lostTimeoutMs * 0.95 - 60, qPrintable(QString::number(listed.elapsed())));
}

void tst_KVXCameraManager::informationRequestWaitsForAnotherRequest()
{
    KVXCameraManager* const manager = _linkManager();
    QVERIFY(manager);
    // A camera that is also a gimbal manager and knows only MAV_CMD_REQUEST_MESSAGE.
    TestVehicleCamera camera(*_testVehicle, 100);
    camera.setModelName("Gimbal Cam");
    camera.ignoreCommand(521);
    // The gimbal controller's request for GIMBAL_MANAGER_INFORMATION is waiting on its first
    // acknowledgement when the camera's first heartbeat comes.
    camera.ignoreCommand(512);
    struct Ended {
        bool called = false;
    } ended;
    _vehicle->requestMessage([](void* data, int, MessageRequestOutcome,
                                 const mavlink_message_t&) { static_cast<Ended*>(data)->called = true; },
        &ended, 100, 280);
    QTRY_COMPARE(camera.requestsOf(280).count(), 1);

    bool heartbeatHandled = false;
    const QMetaObject::Connection watch = connect(
        _vehicle, &Vehicle::mavlinkMessageReceived, this, [&heartbeatHandled](const mavlink_message_t& message) {
            heartbeatHandled = heartbeatHandled || (message.msgid == 0 && message.compid == 100);
        });
    camera.startHeartbeats(100);
    QTRY_VERIFY(heartbeatHandled); // the manager, connected before, has handled it
    disconnect(watch);
    QVERIFY(camera.requestsOf(259).isEmpty());

    // The component answers again: the other request ends with its next try, then the camera is asked.
    camera.setResult(512, 0);
    QTRY_VERIFY_WITH_TIMEOUT(ended.called, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(camerasOf(manager, 100), 1, 10000);
    QCOMPARE(manager->cameraLabels(), QStringList { QStringLiteral("Gimbal Cam") });
    QCOMPARE(camera.requestsOf(259).count(), 1);
    QVERIFY(camera.commandsOf(521).isEmpty());
}

void tst_KVXCameraManager::unansweredCameraIsNamed_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("both requests refused") << true;
    QTest::newRow("both requests unanswered") << false;
}

// A component that sends heartbeats but answers neither information request: it stays off the list,
// and the operator learns which component it is and that only the simple trigger is offered.
void tst_KVXCameraManager::unansweredCameraIsNamed()
{
    QFETCH(bool, refused);
    RecordingBackend backend;
    KVXCameraManager* const manager = _linkManager();
    QVERIFY(manager);
    TestVehicleCamera camera(*_testVehicle, 101);
    if (refused) {
        camera.setResult(512, 3); // MAV_RESULT_UNSUPPORTED
        camera.setResult(521, 3);
    } else {
        camera.ignoreCommand(512);
        camera.ignoreCommand(521);
    }
    camera.startHeartbeats(100);
    const QString said = QStringLiteral(
        "Camera component 101 does not answer its information requests: only the simple camera trigger is offered.");
    QTRY_VERIFY_WITH_TIMEOUT(backend.messages.contains(said), 15000);
    QCOMPARE(backend.messages.count(said), 1);
    QCOMPARE(camerasOf(manager, 101), 0);
    QVERIFY(qobject_cast<SimulatedCameraControl*>(manager->currentCameraInstance()));
    camera.stopHeartbeats();
}

void tst_KVXCameraManager::silentCameraIsRemoved()
{
    KVXCameraManager* const manager = _linkManager();
    QVERIFY(manager);
    TestVehicleCamera camera(*_testVehicle, 100);
    camera.setModelName("Cam One");
    QVERIFY(_discover(camera));
    QSignalSpy cameras(manager, &KVXCameraManager::camerasChanged);
    QSignalSpy streams(manager, &KVXCameraManager::streamChanged);

    QTest::ignoreMessage(QtWarningMsg, "Camera Cam One stopped transmitting. Removing from list.");
    camera.stopHeartbeats();
    QElapsedTimer silence;
    silence.start();
    QTRY_COMPARE_WITH_TIMEOUT(manager->currentCameraInstance(), manager->simulatedCamera(), 3000);
    // Not before the timeout, and within one check tick after it (with room for a loaded machine).
    QVERIFY(silence.elapsed() >= shortTiming().lostTimeoutMs * 0.95 - 100);
    QCOMPARE(manager->cameraLabels(), QStringList { QStringLiteral("Simulated Camera") });
    QCOMPARE(manager->currentCameraInstance(), manager->simulatedCamera());
    QCOMPARE(manager->currentCamera(), 0);
    QVERIFY(streams.count() >= 1);
    // The simulated camera came first (append), then the lost camera went.
    QCOMPARE(cameras.count(), 2);

    // Heartbeats again: discovery starts over with a new request.
    QVERIFY(_discover(camera));
    QCOMPARE(camera.requestsOf(259).count(), 2);
}

void tst_KVXCameraManager::componentsOutsideTheCameraRange_data()
{
    QTest::addColumn<int>("componentId");
    QTest::addColumn<bool>("camera");
    QTest::newRow("99") << 99 << false;
    QTest::newRow("100") << 100 << true;
    QTest::newRow("105") << 105 << true;
    QTest::newRow("106") << 106 << false;
}

void tst_KVXCameraManager::componentsOutsideTheCameraRange()
{
    QFETCH(int, componentId);
    QFETCH(bool, camera);
    KVXCameraManager* const manager = _linkManager();
    QVERIFY(manager);
    TestVehicleCamera component(*_testVehicle, uint8_t(componentId));
    if (camera) {
        QVERIFY(_discover(component));
        return;
    }
    component.sendHeartbeat();
    // Frames arrive in order: once a later camera is listed, the heartbeat above has been handled.
    TestVehicleCamera settle(*_testVehicle, 100);
    QVERIFY(_discover(settle));
    QVERIFY(component.commands().isEmpty());
    QCOMPARE(camerasOf(manager, componentId), 0);
    QCOMPARE(manager->cameras()->count(), 1);
}

void tst_KVXCameraManager::messagesFromUnknownComponentsAreIgnored()
{
    KVXCameraManager* const manager = _linkManager();
    QVERIFY(manager);
    // CAMERA_INFORMATION without a heartbeat first: no record, no camera.
    TestVehicleCamera camera(*_testVehicle, 102);
    camera.sendInformation();
    camera.sendStorageInformation(2, 1000, 500);
    TestVehicleCamera settle(*_testVehicle, 100);
    QVERIFY(_discover(settle));
    QCOMPARE(camerasOf(manager, 102), 0);
    QVERIFY(_discover(camera));
    QCOMPARE(manager->cameras()->count(), 2);
}

void tst_KVXCameraManager::autopilotIsAskedToo()
{
    QVERIFY(_linkManager());
    // The autopilot of the test vehicle accepts the request but sends no CAMERA_INFORMATION.
    const auto asked = [this](int command) {
        for (const TestVehicleCommands::Command& received : _testVehicle->commands().received()) {
            if (received.command == command && received.targetComponent == 1
                && (command != 512 || received.params[0] == 259.0f)) {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(asked(512), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(asked(521), 5000);
    QCOMPARE(_vehicle->cameraManager()->cameraLabels(), QStringList { QStringLiteral("Simulated Camera") });
}

QTEST_MAIN(tst_KVXCameraManager)
#include "tst_KVXCameraManager.moc"
