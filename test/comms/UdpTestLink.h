#pragma once

// The ground station's UDP link to a peer on 127.0.0.1, on a free local port of its own, connected.
//
// The free port is read from a socket that then lets go of it, so on a machine running many tests
// at once another process can take the port before the link binds it on its own thread; the link
// then never connects and is made again on another port.

#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "UDPConfiguration.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QTest>

namespace UdpTestLink {

struct Connected {
    SharedLinkConfigurationPtr configuration; // null when no port could be bound
    quint16 localPort = 0;
};

inline Connected connect(const QString& name, quint16 peerPort, bool highLatency = false, int attempts = 5)
{
    LinkManager* const manager = LinkManager::instance();
    for (int attempt = 0; attempt < attempts; attempt++) {
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::LocalHost, 0)) {
            continue;
        }
        const quint16 port = probe.localPort();
        probe.close();
        auto* const config = new UDPConfiguration(name);
        config->setLocalPort(port);
        config->addHost(QStringLiteral("127.0.0.1"), peerPort);
        config->setHighLatency(highLatency);
        const SharedLinkConfigurationPtr shared = manager->addConfiguration(config);
        manager->createConnectedLink(shared);
        // The socket is bound on the link's own thread.
        if (QTest::qWaitFor([&shared] { return shared->link() && shared->link()->isConnected(); }, 3000)) {
            return { shared, port };
        }
        manager->removeConfiguration(shared.get());
    }
    return {};
}

} // namespace UdpTestLink
