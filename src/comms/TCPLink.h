#pragma once

// MAVLink over a TCP connection to one server (port 5760 unless configured otherwise). The socket
// lives on the link's own thread "TCP_<configuration name>" (see TCPWorker). There is no automatic
// reconnect: a new attempt needs a new connect().
//
// Security: a TCP link is never a secure connection, whatever the network medium.
//
// Threading: GUI thread (see ThreadedLink).

#include "ThreadedLink.h"

class TCPConfiguration;
class TCPWorker;

class TCPLink : public ThreadedLink
{
    Q_OBJECT

public:
    explicit TCPLink(const SharedLinkConfigurationPtr& config, QObject* parent = nullptr);
    ~TCPLink() override;

    bool connect() override;
    void disconnect() override;
    bool isSecureConnection() const override { return false; }

protected slots:
    void _writeBytes(const QByteArray& bytes) override;

protected:
    void _onErrorOccurred(const QString& errorString) override;

private:
    TCPConfiguration* _tcpConfig = nullptr; // the shared configuration, held by LinkInterface
    TCPWorker* _tcpWorker = nullptr; // on the link's thread; reached only through queued calls
};
