#pragma once

// The ground station's UDP link to a peer on 127.0.0.1, on a free local port of its own, connected.
//
// The free port is read from a socket that then lets go of it, so on a machine running many tests
// at once another process can take the port before the link binds it on its own thread; the link
// then never connects and is made again on another port. The warnings of such a lost race are
// kept from the test's warning check: they are the machine's, not a fault of the test's subject.

#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "UDPConfiguration.h"

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QTest>

namespace UdpTestLink {

// While it lives, the warnings of a link that lost its port to another process are dropped; every
// other message goes on to the handler installed before (the test's own).
class LostPortRace
{
public:
    explicit LostPortRace(quint16 port)
    {
        const QMutexLocker locker(&_mutex());
        _port() = port;
        _previous() = qInstallMessageHandler(&LostPortRace::_handle);
    }
    ~LostPortRace()
    {
        qInstallMessageHandler(_previous());
        const QMutexLocker locker(&_mutex());
        _port() = 0;
    }
    LostPortRace(const LostPortRace&) = delete;
    LostPortRace& operator=(const LostPortRace&) = delete;

private:
    static void _handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QtMessageHandler previous = nullptr;
        {
            const QMutexLocker locker(&_mutex());
            previous = _previous();
            if (type == QtWarningMsg && _port() != 0
                && (message.startsWith(QStringLiteral("Failed to bind UDP socket to port %1 ").arg(_port()))
                    || message == QLatin1String("Communication error: \"Failed to bind UDP socket to port\""))) {
                return;
            }
        }
        if (previous) {
            previous(type, context, message);
        }
    }
    static QMutex& _mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static quint16& _port()
    {
        static quint16 port = 0;
        return port;
    }
    static QtMessageHandler& _previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
};

struct Connected {
    SharedLinkConfigurationPtr configuration; // null when no port could be bound
    quint16 localPort = 0;
    int lostRaces = 0; // links given up on; each may have told the operator of its bind failure
};

inline Connected connect(const QString& name, quint16 peerPort, bool highLatency = false, int attempts = 5)
{
    LinkManager* const manager = LinkManager::instance();
    int lostRaces = 0;
    for (int attempt = 0; attempt < attempts; attempt++) {
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::LocalHost, 0)) {
            continue;
        }
        const quint16 port = probe.localPort();
        probe.close();
        const LostPortRace race(port);
        auto* const config = new UDPConfiguration(name);
        config->setLocalPort(port);
        config->addHost(QStringLiteral("127.0.0.1"), peerPort);
        config->setHighLatency(highLatency);
        const SharedLinkConfigurationPtr shared = manager->addConfiguration(config);
        manager->createConnectedLink(shared);
        // The socket is bound on the link's own thread.
        if (QTest::qWaitFor([&shared] { return shared->link() && shared->link()->isConnected(); }, 3000)) {
            return { shared, port, lostRaces };
        }
        manager->removeConfiguration(shared.get());
        lostRaces++;
    }
    return { {}, 0, lostRaces };
}

} // namespace UdpTestLink
