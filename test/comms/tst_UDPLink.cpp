// UDP link: its worker driven on the test's thread (peers, coalescing, sends, refused reads and
// binds) and the whole link on its own thread against real sockets on 127.0.0.1.

#include "CommsTestHelpers.h"
#include "LinkManager.h"
#include "UDPConfiguration.h"
#include "UDPLink.h"
#include "UDPWorker.h"

#include <QtCore/QSemaphore>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Drives the UDP worker first alone and then inside a link. Worker tests call its methods on the
// test's thread, so connecting, bind failures and sends are counted as soon as the call returns,
// while incoming datagrams need the event loop. The worker learns a peer from the sender of a
// datagram and answers it along with the configured targets. Link tests get results from work on
// another thread and therefore wait for them. The settings and the recorded messages are cleared
// before each test.
class tst_UDPLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The worker on this thread.
    void bindsAndReportsConnected();
    void peersLearnedFromSenders();
    void targetThatIsAPeerGetsOneCopy();
    void datagramsAreCoalesced();
    void emptyDatagramIsDroppedAndLogged();
    void writeWithoutReceiversStillReportsSent();
    void writeWhileUnboundIsRefused();
    void bindFailureIsReportedOncePerAttempt();
    void refusedMulticastJoinLeavesTheLinkWorking();

    // The link on its own thread.
    void linkRunsOnItsNamedThread();
    void linkIsNeverSecure();
    void linkExchangesWithAPeer();
    void multicastGroupReachesTheLink();
    void managerConnectsAndDropsTheLink();
    void destructionWaitsWithABound();
    void sendsAfterCloseAreDroppedQuietly();

private:
    // A worker bound to port 0 gets its number from the system, and this reads it from the socket.
    // It suits the worker tests, where the socket lives on the test's thread.
    static quint16 boundPort(UDPWorker& worker) { return worker.socket()->localPort(); }
    static std::unique_ptr<QUdpSocket> peerSocket();

    RecordingAppBackend _messages;
};

void tst_UDPLink::initTestCase()
{
    initCommsTestProcess();
}

void tst_UDPLink::init()
{
    QSettings().clear();
    _messages.messages.clear();
    _messages.titles.clear();
}

void tst_UDPLink::cleanup()
{
    CommsTest::cleanUpLinks();
}

std::unique_ptr<QUdpSocket> tst_UDPLink::peerSocket()
{
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::LocalHost, 0)) {
        // QVERIFY returns without a value on failure, which does not compile in a function with a
        // result; qFatal() ends the run instead.
        qFatal("cannot bind a peer socket");
    }
    return socket;
}

void tst_UDPLink::bindsAndReportsConnected()
{
    UDPWorker worker;
    worker.setupSocket();
    QSignalSpy connectedSpy(&worker, &LinkWorker::connected);
    QSignalSpy disconnectedSpy(&worker, &LinkWorker::disconnected);
    // Port 0 with no targets: the system picks a free port, so runs do not collide on a fixed one.
    worker.connectLink({ 0, {} });
    QCOMPARE(connectedSpy.count(), 1);
    QVERIFY(worker.isDeviceConnected());
    QVERIFY(boundPort(worker) != 0);

    worker.disconnectLink();
    QCOMPARE(disconnectedSpy.count(), 1);
    QVERIFY(!worker.isDeviceConnected());
}

void tst_UDPLink::peersLearnedFromSenders()
{
    UDPWorker worker;
    worker.setupSocket();
    worker.connectLink({ 0, {} });
    QSignalSpy dataSpy(&worker, &LinkWorker::dataReceived);

    auto loopbackPeer = peerSocket();
    loopbackPeer->writeDatagram("one", QHostAddress::LocalHost, boundPort(worker));
    loopbackPeer->writeDatagram("two", QHostAddress::LocalHost, boundPort(worker));
    QVERIFY(dataSpy.wait(2000));
    // Two datagrams from one socket make one peer: the address and port are the same both times.
    QCOMPARE(worker.peers().size(), 1);
    QCOMPARE(worker.peers().first(), (UDPClient { QHostAddress(QHostAddress::LocalHost), loopbackPeer->localPort() }));

    // A sender on one of this host's own interface addresses is answered on the loopback address.
    QHostAddress ownAddress;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            ownAddress = address;
            break;
        }
    }
    if (ownAddress.isNull()) {
        QSKIP("This host has no IPv4 address besides the loopback address");
    }
    QUdpSocket interfacePeer;
    QVERIFY(interfacePeer.bind(ownAddress, 0));
    interfacePeer.writeDatagram("three", ownAddress, boundPort(worker));
    QTRY_COMPARE(worker.peers().size(), 2);
    QCOMPARE(worker.peers().last(), (UDPClient { QHostAddress(QHostAddress::LocalHost), interfacePeer.localPort() }));
}

void tst_UDPLink::targetThatIsAPeerGetsOneCopy()
{
    auto peer = peerSocket();
    auto target = peerSocket();
    UDPWorker worker;
    worker.setupSocket();
    // Both sockets are configured targets. Once the first has sent a datagram it is a learned peer
    // as well, so a worker that walked both lists without comparing them would send it two copies.
    worker.connectLink({ 0,
        { UDPClient { QHostAddress(QHostAddress::LocalHost), peer->localPort() },
            UDPClient { QHostAddress(QHostAddress::LocalHost), target->localPort() } } });
    QSignalSpy dataSpy(&worker, &LinkWorker::dataReceived);
    peer->writeDatagram("hello", QHostAddress::LocalHost, boundPort(worker));
    QVERIFY(dataSpy.wait(2000));

    QSignalSpy sentSpy(&worker, &LinkWorker::dataSent);
    worker.writeData(QByteArrayLiteral("reply"));
    QCOMPARE(sentSpy.count(), 1);
    QTRY_VERIFY(peer->hasPendingDatagrams());
    QTRY_VERIFY(target->hasPendingDatagrams());
    QCOMPARE(peer->receiveDatagram().data(), QByteArrayLiteral("reply"));
    QCOMPARE(target->receiveDatagram().data(), QByteArrayLiteral("reply"));
    QVERIFY(!peer->hasPendingDatagrams());
    QVERIFY(!target->hasPendingDatagrams());
}

void tst_UDPLink::datagramsAreCoalesced()
{
    UDPWorker worker;
    worker.setupSocket();
    worker.connectLink({ 0, {} });
    QSignalSpy dataSpy(&worker, &LinkWorker::dataReceived);

    // All thirty are queued in the kernel before this thread reads any of them.
    auto peer = peerSocket();
    // 30 datagrams of 400 bytes make 12000 bytes, with letters from a to z and then a to d, so
    // that the order can be told from the content.
    for (int i = 0; i < 30; i++) {
        QCOMPARE(peer->writeDatagram(QByteArray(400, char('a' + i % 26)), QHostAddress::LocalHost, boundPort(worker)),
            qint64(400));
    }
    QVERIFY(dataSpy.wait(2000));
    // Both batches are emitted in one pass over the queue: wait() leaves its loop at the first
    // signal, but the worker's read has finished by the time it returns. The first batch closes at
    // 26 datagrams, 10400 bytes, and the other 4 make 1600.
    QCOMPARE(dataSpy.count(), 2);
    QCOMPARE(dataSpy.at(0).at(0).toByteArray().size(), 26 * 400);
    QCOMPARE(dataSpy.at(1).at(0).toByteArray().size(), 4 * 400);
    // Boundaries are not kept, order is.
    QCOMPARE(dataSpy.at(0).at(0).toByteArray().mid(400, 400), QByteArray(400, 'b'));
}

void tst_UDPLink::emptyDatagramIsDroppedAndLogged()
{
    UDPWorker worker;
    worker.setupSocket();
    worker.connectLink({ 0, {} });
    QSignalSpy dataSpy(&worker, &LinkWorker::dataReceived);
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);

    auto peer = peerSocket();
    // This takes one matching warning and demands it. The error signal stays silent: an empty
    // datagram is logged, not reported as a fault of the link.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Empty datagram dropped from"));
    peer->writeDatagram(QByteArray(), QHostAddress::LocalHost, boundPort(worker));
    peer->writeDatagram(QByteArray(), QHostAddress::LocalHost, boundPort(worker));
    peer->writeDatagram("after", QHostAddress::LocalHost, boundPort(worker));
    QVERIFY(dataSpy.wait(2000));
    // Two empty datagrams came first, yet the first data signal carries the text: they are taken
    // off the queue without a signal, and reading goes on behind them.
    QCOMPARE(dataSpy.first().first().toByteArray(), QByteArrayLiteral("after"));
    QCOMPARE(errorSpy.count(), 0);

    peer->writeDatagram(QByteArray(), QHostAddress::LocalHost, boundPort(worker));
    peer->writeDatagram("again", QHostAddress::LocalHost, boundPort(worker));
    QVERIFY(dataSpy.wait(2000));
    QCOMPARE(errorSpy.count(), 0);
}

void tst_UDPLink::writeWithoutReceiversStillReportsSent()
{
    UDPWorker worker;
    worker.setupSocket();
    worker.connectLink({ 0, {} });
    QSignalSpy sentSpy(&worker, &LinkWorker::dataSent);
    worker.writeData(QByteArrayLiteral("nobody"));
    // No target and no peer, yet the write counts as done: a link that is waiting for its first
    // sender does not answer a write with an error.
    QCOMPARE(sentSpy.count(), 1);
    QCOMPARE(sentSpy.first().first().toByteArray(), QByteArrayLiteral("nobody"));
}

void tst_UDPLink::writeWhileUnboundIsRefused()
{
    UDPWorker worker;
    worker.setupSocket();
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    QSignalSpy sentSpy(&worker, &LinkWorker::dataSent);
    worker.writeData(QByteArrayLiteral("early"));
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(errorSpy.first().first().toString(), QStringLiteral("Could Not Send Data - Link is Disconnected!"));
    QCOMPARE(sentSpy.count(), 0);
}

void tst_UDPLink::bindFailureIsReportedOncePerAttempt()
{
    // Bound without address sharing, the port cannot be shared by the link's socket.
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));

    UDPWorker worker;
    worker.setupSocket();
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    QSignalSpy disconnectedSpy(&worker, &LinkWorker::disconnected);
    // The spies count across attempts, so equality with the attempt number means one error and one
    // disconnected per call, already there when it returns. The second round shows that an earlier
    // failure does not keep a later one from being reported.
    for (int attempt = 1; attempt <= 2; attempt++) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to bind UDP socket to port"));
        worker.connectLink({ holder.localPort(), {} });
        QCOMPARE(errorSpy.count(), attempt);
        QCOMPARE(errorSpy.last().first().toString(), QStringLiteral("Failed to bind UDP socket to port"));
        // So the manager drops the link and it can be connected again.
        QCOMPARE(disconnectedSpy.count(), attempt);
    }
}

namespace {

// Every message of the UDP link's category, whatever the test framework makes of it.
struct UdpLogRecorder {
    // Message handlers are plain functions, so the active recorder is reached through a static
    // pointer. It is set before the handler goes in, and one recorder can be active at a time.
    UdpLogRecorder()
    {
        instance = this;
        previous = qInstallMessageHandler(&UdpLogRecorder::handle);
    }
    ~UdpLogRecorder()
    {
        // The former handler goes back first, so that handle() is no longer installed when the
        // pointer is cleared.
        qInstallMessageHandler(previous);
        instance = nullptr;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (instance && qstrcmp(context.category, "kvx.comms.udplink") == 0) {
            instance->messages.append({ type, message });
        }
        // Passed on in every case: the test framework's own handler does the printing and serves
        // ignoreMessage().
        instance->previous(type, context, message);
    }
    int count(QtMsgType type) const
    {
        return int(
            std::count_if(messages.cbegin(), messages.cend(), [type](const auto& m) { return m.first == type; }));
    }

    static inline UdpLogRecorder* instance = nullptr;
    QtMessageHandler previous = nullptr;
    QList<QPair<QtMsgType, QString>> messages;
};

} // namespace

// A machine without a multicast route refuses the join on every bind (a group the system cannot
// join stands in for it here): the link binds, receives and answers all the same, and the refusal
// is told once, not as a warning.
void tst_UDPLink::refusedMulticastJoinLeavesTheLinkWorking()
{
    // Info messages of the category are let through, as a disabled one never reaches the handler
    // and the count below would be 0 whatever happened. The rules hold for the whole process and
    // are reset at the end.
    QLoggingCategory::setFilterRules(QStringLiteral("kvx.comms.udplink.info=true"));
    UdpLogRecorder log;
    UDPWorker worker;
    worker.setupSocket();
    QSignalSpy connectedSpy(&worker, &LinkWorker::connected);
    QSignalSpy dataSpy(&worker, &LinkWorker::dataReceived);
    UDPWorker::Settings settings;
    settings.multicastGroup = QHostAddress(QHostAddress::LocalHost);

    for (int attempt = 0; attempt < 2; attempt++) {
        dataSpy.clear();
        worker.connectLink(settings);
        QCOMPARE(connectedSpy.count(), attempt + 1);
        QVERIFY(worker.isDeviceConnected());

        auto peer = peerSocket();
        peer->writeDatagram("ping", QHostAddress::LocalHost, boundPort(worker));
        QVERIFY(dataSpy.wait(2000));
        QCOMPARE(dataSpy.first().at(0).toByteArray(), QByteArrayLiteral("ping"));
        worker.writeData("pong");
        QTRY_VERIFY(peer->hasPendingDatagrams());
        QCOMPARE(peer->receiveDatagram().data(), QByteArrayLiteral("pong"));
        worker.disconnectLink();
    }
    QCOMPARE(log.count(QtWarningMsg), 0);
    QCOMPARE(log.count(QtCriticalMsg), 0);
    // At most one over both rounds, although the join is refused on each bind.
    QVERIFY(log.count(QtInfoMsg) <= 1);
    QLoggingCategory::setFilterRules(QString());
}

void tst_UDPLink::linkRunsOnItsNamedThread()
{
    auto config = std::make_shared<UDPConfiguration>(QStringLiteral("Threaded"));
    config->setLocalPort(0);
    UDPLink link(config);
    QVERIFY(link.workerThread());
    QCOMPARE(link.workerThread()->objectName(), QStringLiteral("UDP_Threaded"));
    QTRY_VERIFY(link.workerThread()->isRunning());
    QSignalSpy connectedSpy(&link, &LinkInterface::connected);
    QVERIFY(link.connect());
    QVERIFY(connectedSpy.wait(2000));
    QVERIFY(link.isConnected());
}

void tst_UDPLink::linkIsNeverSecure()
{
    auto config = std::make_shared<UDPConfiguration>(QStringLiteral("Insecure"));
    UDPLink link(config);
    // Not even on an Ethernet network: anyone there could send unsigned commands.
    QVERIFY(!link.isSecureConnection());
}

void tst_UDPLink::linkExchangesWithAPeer()
{
    // The link's port is found by binding a probe first: the link does not tell it.
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::AnyIPv4, 0));
    const quint16 port = probe.localPort();
    probe.close();

    auto config = std::make_shared<UDPConfiguration>(QStringLiteral("Exchange"));
    config->setLocalPort(port);
    UDPLink link(config);
    QSignalSpy connectedSpy(&link, &LinkInterface::connected);
    QSignalSpy receivedSpy(&link, &LinkInterface::bytesReceived);
    QSignalSpy sentSpy(&link, &LinkInterface::bytesSent);
    QVERIFY(link.connect());
    QVERIFY(connectedSpy.wait(2000));

    auto peer = peerSocket();
    peer->writeDatagram("ping", QHostAddress::LocalHost, port);
    QVERIFY(receivedSpy.wait(2000));
    QCOMPARE(receivedSpy.first().at(0).value<LinkInterface*>(), &link);
    QCOMPARE(receivedSpy.first().at(1).toByteArray(), QByteArrayLiteral("ping"));

    const QByteArray reply("pong");
    // The configuration was given no target, so the reply arrives because the sender of the ping
    // has become a peer.
    link.sendBytes(reinterpret_cast<const uint8_t*>(reply.constData()), uint16_t(reply.size()));
    QTRY_VERIFY(peer->hasPendingDatagrams());
    QCOMPARE(peer->receiveDatagram().data(), reply);
    QTRY_COMPARE(sentSpy.count(), 1);

    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    link.disconnect();
    QVERIFY(disconnectedSpy.wait(2000));
    QVERIFY(!link.isConnected());
}

void tst_UDPLink::multicastGroupReachesTheLink()
{
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
    // Joining with the probe finds out whether this machine can do multicast at all, so its lack
    // skips the test and does not fail it.
    if (!probe.joinMulticastGroup(UDPWorker::multicastGroup())) {
        QSKIP("This machine cannot join the multicast group 224.0.0.1");
    }
    const quint16 port = probe.localPort();
    probe.close();

    auto config = std::make_shared<UDPConfiguration>(QStringLiteral("Multicast"));
    config->setLocalPort(port);
    UDPLink link(config);
    QSignalSpy connectedSpy(&link, &LinkInterface::connected);
    QSignalSpy receivedSpy(&link, &LinkInterface::bytesReceived);
    link.connect();
    QVERIFY(connectedSpy.wait(2000));

    QUdpSocket sender;
    sender.bind(QHostAddress::AnyIPv4, 0);
    // Lets datagrams sent to the group come back to sockets on this same machine, which the test
    // depends on.
    sender.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    // The join takes effect right after the bind; a datagram sent in between is simply lost.
    QTRY_VERIFY_WITH_TIMEOUT(
        (sender.writeDatagram("group", UDPWorker::multicastGroup(), port), receivedSpy.wait(100)), 3000);
    QCOMPARE(receivedSpy.first().at(1).toByteArray(), QByteArrayLiteral("group"));
}

void tst_UDPLink::managerConnectsAndDropsTheLink()
{
    LinkManager* manager = LinkManager::instance();
    auto* config = new UDPConfiguration(QStringLiteral("Managed"));
    config->setLocalPort(0);
    const SharedLinkConfigurationPtr shared = manager->addConfiguration(config);
    QVERIFY(manager->createConnectedLink(shared));
    auto* link = qobject_cast<UDPLink*>(config->link());
    QVERIFY(link);
    // This spy is made after createConnectedLink(), yet it misses nothing: the signal is delivered
    // by the event loop, which first turns in the wait below.
    QSignalSpy connectedSpy(link, &LinkInterface::connected);
    QVERIFY(connectedSpy.wait(2000));

    // A weak pointer does not keep the link alive, so its expiry proves that the last owner let
    // go. The raw pointer must not be used after that.
    std::weak_ptr<LinkInterface> weak = manager->links().first();
    link->disconnect();
    QTRY_VERIFY(weak.expired());
    QCOMPARE(manager->links().size(), 0);
    QCOMPARE(config->link(), nullptr);
}

void tst_UDPLink::destructionWaitsWithABound()
{
    auto config = std::make_shared<UDPConfiguration>(QStringLiteral("Stuck"));
    config->setLocalPort(0);
    auto link = std::make_unique<UDPLink>(config);
    // QPointer turns null when the thread object is deleted, which the end of the test checks; the
    // link is gone by then.
    QPointer<QThread> thread = link->workerThread();
    QTRY_VERIFY(thread->isRunning());

    // Something on the link's thread that does not return in time.
    QSemaphore release;
    auto* blocker = new QObject();
    blocker->moveToThread(thread);
    // Queued on an object of that thread, the function runs there and holds up its event loop
    // until the semaphore is released.
    QMetaObject::invokeMethod(
        blocker,
        [&release, blocker] {
            release.acquire();
            blocker->deleteLater();
        },
        Qt::QueuedConnection);

    QTest::ignoreMessage(QtWarningMsg, "Failed to wait for UDP Thread to close");
    QElapsedTimer destroying;
    destroying.start();
    link.reset();
    // The destructor waits about threadWaitMsecs and then gives up on the blocked thread. 100 ms
    // below allow for timer tolerance, 2000 ms above for a slow machine.
    QVERIFY(destroying.elapsed() >= ThreadedLink::threadWaitMsecs - 100);
    QVERIFY(destroying.elapsed() < ThreadedLink::threadWaitMsecs + 2000);

    // Once free, the thread finishes and goes by itself.
    QVERIFY(thread);
    release.release();
    // The queued function holds release by reference, so the test must not leave before the thread
    // is gone.
    QTRY_VERIFY(thread.isNull());
}

QTEST_GUILESS_MAIN(tst_UDPLink)
#include "tst_UDPLink.moc"

void tst_UDPLink::sendsAfterCloseAreDroppedQuietly()
{
    // A vehicle's periodic sends go on between the close and the vehicle's removal: they must not
    // come back as communication errors of a link that is closing as asked.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    auto peer = peerSocket();
    auto config = std::make_shared<UDPConfiguration>(QStringLiteral("Closing"));
    config->setLocalPort(0);
    // A configured target gets the bytes without having sent anything first, so a late send that
    // went through would reach this socket.
    config->addHost(QStringLiteral("127.0.0.1"), peer->localPort());
    UDPLink link(config);
    QSignalSpy connectedSpy(&link, &LinkInterface::connected);
    QSignalSpy errorSpy(&link, &LinkInterface::communicationError);
    QVERIFY(link.connect());
    QVERIFY(connectedSpy.wait(2000));

    const QByteArray bytes("late");
    const auto send = [&link, &bytes] {
        link.sendBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), uint16_t(bytes.size()));
    };
    QSignalSpy disconnectedSpy(&link, &LinkInterface::disconnected);
    link.disconnect();
    // The first late send falls right after disconnect() was asked for, the other after the link
    // has reported disconnected.
    send();
    QVERIFY(disconnectedSpy.wait(2000));
    send();
    // A reconnect sends again; its datagram arriving also shows the late ones were handled first.
    QVERIFY(link.connect());
    QVERIFY(connectedSpy.wait(2000));
    send();
    QTRY_VERIFY(peer->hasPendingDatagrams());
    QCOMPARE(peer->receiveDatagram().data(), bytes);
    // Three sends, one datagram: the two late ones did not go out, neither then nor after the
    // reconnect.
    QVERIFY(!peer->hasPendingDatagrams());
    QCOMPARE(errorSpy.count(), 0);
}
