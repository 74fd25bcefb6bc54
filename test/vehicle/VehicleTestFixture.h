#pragma once

// Fixtures of the vehicle tests: a process of its own (home, settings file, credential store,
// settings groups, core plugin, speech through a recording engine), recorded application messages,
// and links to scripted test vehicles over UDP on 127.0.0.1.
//
// A link to a test vehicle is the ground station's UDP link on a port of its own, with the vehicle's
// port as its target. (Built without the UDP transport, the vehicle's datagrams arrive on a socket
// of the fixture and enter the receive path through an in-process link instead; what the ground
// station writes goes as datagrams to the vehicle's port either way.) Every test ends with no link
// and no vehicle left.
//
// The vehicles' bring-up (InitialConnectStateMachine) is off in these processes, so a test sees only
// the traffic it causes; tests of the bring-up switch it on (InitialConnectStateMachine::setAutoStart).
// Nor do they ask terrain heights (there is no terrain service here): tests of the altitude above
// terrain give their vehicle a query factory of their own.

#include "AudioOutput.h"
#include "AudioOutputEngine.h"
#include "InitialConnectStateMachine.h"
#include "KVXCameraManager.h"
#include "KVXAppServices.h"
#include "KVXCorePlugin.h"
#include "KVXCredentialStore.h"
#include "KVXMemoryCredentialBackend.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "TestLink.h"
// The real UDP link where the transports exist; before that an in-process link behind a UDP socket.
#if __has_include("UDPConfiguration.h")
#include "../comms/UdpTestLink.h"
#define KVX_TEST_UDP_LINK 1
#endif
#include "TestVehicle.h"
#include "TestVehicleCommands.h"
#include "TestVehicleEvents.h"
#include "TestVehicleFtp.h"
#include "TestVehicleMission.h"
#include "TestVehicleParameters.h"
#include "Vehicle.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/system_time.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <vector>

// Speaks nothing; keeps every text and finishes it on the next turn of the event loop.
class RecordingSpeechEngine : public AudioOutputEngine
{
    Q_OBJECT

public:
    QStringList availableEngines() const override { return { QStringLiteral("recorder") }; }
    bool setEngine(const QString&) override { return true; }
    QList<QLocale> availableLocales() const override { return {}; }
    void setLocale(const QLocale&) override { }
    bool canSpeak() const override { return true; }
    void say(const QString& text) override
    {
        said << text;
        QTimer::singleShot(0, this, &AudioOutputEngine::sayingFinished);
    }
    void stop() override { }
    void setVolume(double) override { }

    QStringList said;
};

class VehicleTestBackend : public KVXAppServices::Backend
{
public:
    VehicleTestBackend() { KVXAppServices::setBackend(this); }
    ~VehicleTestBackend() override { KVXAppServices::setBackend(nullptr); }

    void showAppMessage(const QString& message, const QString&) override
    {
        if (!ignoredMessages.contains(message)) {
            messages << message;
        }
    }
    void showRebootAppMessage(const QString& message, const QString&) override { messages << message; }
    void showCriticalVehicleMessage(const QString& message) override { messages << message; }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }

    QStringList messages;
    // Messages and missing-parameter reports a test does not look at (another area's, such as the
    // vehicle setup's); backends that record missing parameters skip these names.
    QStringList ignoredMessages;
    QStringList ignoredMissingParameters;
};

namespace VehicleTest {

// Once per test process, in initTestCase.
inline RecordingSpeechEngine* initProcess(const QString& name)
{
    static QTemporaryDir home;
    static KVXMemoryCredentialBackend credentials;
    static TestLinkFactory linkFactory;
    LinkFactory::install(&linkFactory);
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Meradon"));
    QCoreApplication::setApplicationName(name);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + QStringLiteral("/settings"));
    KVXCredentialStore::setBackend(&credentials);
    KVXCorePlugin::instance();
    SettingsManager::instance()->init();
    // As the boot does it: the manager exists (and counts the vehicles for the links) before the
    // protocol starts, and is initialised after the link manager.
    MultiVehicleManager::registerQmlTypes();
    MultiVehicleManager::instance();
    MAVLinkProtocol::instance()->init();
    MultiVehicleManager::instance()->init();
    InitialConnectStateMachine::setAutoStart(false);
    KVXCameraManager::setAutopilotDiscoveryEnabled(false);
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    qRegisterMetaType<LinkInterface*>("LinkInterface*");
    qRegisterMetaType<mavlink_message_t>("mavlink_message_t");

    auto* const engine = new RecordingSpeechEngine();
    auto* const audio = new AudioOutput(engine);
    audio->init(false);
    AudioOutput::setInstance(audio);
    return engine;
}

// One link of the ground station to a test vehicle; see the file comment. A secure link (the one
// kind a direct USB connection gives) is always an in-process link marked secure.
class VehicleLink
{
public:
    VehicleLink(TestVehicle& vehicle, const QString& name, bool highLatency, bool secure = false)
    {
#ifdef KVX_TEST_UDP_LINK
        if (!secure) {
            _connectUdp(vehicle, name, highLatency);
            return;
        }
#endif
        _connectInProcess(vehicle, name, highLatency, secure);
    }

    SharedLinkInterfacePtr link;

private:
#ifdef KVX_TEST_UDP_LINK
    void _connectUdp(TestVehicle& vehicle, const QString& name, bool highLatency)
    {
        const UdpTestLink::Connected connected = UdpTestLink::connect(name, vehicle.port(), highLatency);
        if (!connected.configuration) {
            return;
        }
        link = LinkManager::instance()->sharedPointerForLink(connected.configuration->link());
        vehicle.setTarget(QHostAddress::LocalHost, connected.localPort);
    }
#endif

    void _connectInProcess(TestVehicle& vehicle, const QString& name, bool highLatency, bool secure)
    {
        LinkManager* const manager = LinkManager::instance();
        _socket.bind(QHostAddress::LocalHost, 0);
        vehicle.setTarget(QHostAddress::LocalHost, _socket.localPort());
        auto* const config = new TestLinkConfiguration(name);
        config->setHighLatency(highLatency);
        config->secure = secure;
        config->udpTargetAddress = QHostAddress::LocalHost;
        config->udpTargetPort = vehicle.port();
        const SharedLinkConfigurationPtr shared = manager->addConfiguration(config);
        manager->createConnectedLink(shared);
        link = manager->links().last();
        auto* const testLink = static_cast<TestLink*>(link.get());
        QObject::connect(&_socket, &QUdpSocket::readyRead, testLink, [this, testLink] {
            while (_socket.hasPendingDatagrams()) {
                testLink->receive(_socket.receiveDatagram().data());
            }
        });
    }

    QUdpSocket _socket;
};

// The links of one test; destroying it disconnects them and waits until every vehicle is gone.
class Links
{
public:
    ~Links() { clear(); }

    LinkInterface* connect(TestVehicle& vehicle, const QString& name, bool highLatency = false, bool secure = false)
    {
        _links.push_back(std::make_unique<VehicleLink>(vehicle, name, highLatency, secure));
        return _links.back()->link.get();
    }

    void clear()
    {
        LinkManager* const manager = LinkManager::instance();
        for (const SharedLinkInterfacePtr& link : manager->links()) {
            link->disconnect();
        }
        const QList<SharedLinkConfigurationPtr> configurations = manager->configurations();
        for (const SharedLinkConfigurationPtr& config : configurations) {
            manager->removeConfiguration(config.get());
        }
        manager->setConnectionsAllowed();
        // Until the removals' second phases have run and the vehicles are deleted: only the
        // offline-editing vehicle stays. Waited for even after a failure, so the next test starts
        // clean (the QTRY macros do not wait once a test has failed).
        MultiVehicleManager* const vehicles = MultiVehicleManager::instance();
        const bool gone = QTest::qWaitFor(
            [vehicles] {
                return vehicles->vehicleCount() == 0
                    && vehicles->findChildren<Vehicle*>(Qt::FindDirectChildrenOnly).count() == 1
                    && !vehicles->activeVehicle() && !vehicles->activeVehicleAvailable();
            },
            3000);
        QVERIFY2(gone, "vehicles left behind");
        _links.clear();
    }

private:
    std::vector<std::unique_ptr<VehicleLink>> _links;
};

// Starts the test vehicle as the autopilot given, links it and waits for the ground station's
// vehicle that its first HEARTBEAT makes; null when none came.
inline Vehicle* linkVehicle(TestVehicle& testVehicle, Links& links, uint8_t autopilot = 12)
{
    testVehicle.setAutopilot(autopilot);
    if (!testVehicle.start()) {
        return nullptr;
    }
    links.connect(testVehicle, QStringLiteral("Link %1").arg(testVehicle.systemId()));
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    return added.first().first().value<Vehicle*>();
}

// Sends the message, then one SYSTEM_TIME of the vehicle's own, and waits until that arrives:
// whatever the message did has been done by then.
inline bool sendAndSettle(TestVehicle& testVehicle, Vehicle* vehicle, const mavlink_message_t& message)
{
    constexpr uint32_t systemTimeId = 2;
    QSignalSpy received(vehicle, &Vehicle::mavlinkMessageReceived);
    testVehicle.sendMessage(message);
    testVehicle.send(mavlink_pack_system_time, uint64_t(1), uint32_t(2));
    return QTest::qWaitFor(
        [&] {
            for (const QList<QVariant>& arguments : received) {
                if (arguments.first().value<mavlink_message_t>().msgid == systemTimeId) {
                    return true;
                }
            }
            return false;
        },
        2000);
}

// The ground station's HEARTBEATs a test vehicle received.
inline QList<TestVehicle::Frame> gcsHeartbeats(const TestVehicle& vehicle)
{
    QList<TestVehicle::Frame> frames;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(0)) {
        if (frame.message.compid == MAVLinkProtocol::componentId()) {
            frames.append(frame);
        }
    }
    return frames;
}

} // namespace VehicleTest
