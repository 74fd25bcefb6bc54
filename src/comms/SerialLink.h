#pragma once

// MAVLink over a serial port: a USB connection to an autopilot or a telemetry radio, or any other
// serial device. The port lives on the link's own thread "Serial_<configuration name>" (see
// SerialWorker).
//
// Security: the only link type that may be a secure connection (no signing), and only when the
// auto-connect flagged its configuration as a direct USB connection to a board.
//
// Threading: GUI thread (see ThreadedLink).

#include "ThreadedLink.h"

class SerialConfiguration;
class SerialWorker;

class SerialLink : public ThreadedLink
{
    Q_OBJECT

public:
    explicit SerialLink(const SharedLinkConfigurationPtr& config, QObject* parent = nullptr);
    ~SerialLink() override;

    bool connect() override;
    bool isSecureConnection() const override;

public slots:
    void disconnect() override;

protected slots:
    void _writeBytes(const QByteArray& bytes) override;

protected:
    void _onErrorOccurred(const QString& errorString) override;

private:
    SerialConfiguration* _serialConfig = nullptr; // the shared configuration, held by LinkInterface
    SerialWorker* _serialWorker = nullptr; // on the link's thread; reached only through queued calls
};
