#pragma once

// MAVLink over UDP: listens on the configuration's local port, answers every peer that sends to
// it and sends every message to the configured targets as well. The socket lives on the link's own
// thread "UDP_<configuration name>" (see UDPWorker).
//
// Security: a UDP link is never a secure connection, whatever the network medium: anyone on the
// network can send to it, so it always signs when a signing key is set.
//
// Threading: GUI thread (see ThreadedLink).

#include "ThreadedLink.h"

class UDPConfiguration;
class UDPWorker;

class UDPLink : public ThreadedLink
{
    Q_OBJECT

public:
    explicit UDPLink(const SharedLinkConfigurationPtr& config, QObject* parent = nullptr);
    ~UDPLink() override;

    bool connect() override;
    void disconnect() override;
    bool isSecureConnection() const override { return false; }

protected slots:
    void _writeBytes(const QByteArray& bytes) override;

protected:
    void _onErrorOccurred(const QString& errorString) override;

private:
    UDPConfiguration* _udpConfig = nullptr; // the shared configuration, held by LinkInterface
    UDPWorker* _udpWorker = nullptr; // on the link's thread; reached only through queued calls
};
