#pragma once

// MAVLink over a Bluetooth serial-port (RFCOMM) connection to one remote device. The socket lives
// on the link's own thread "Bluetooth_<configuration name>" (see BluetoothWorker). The link asks
// for the platform's Bluetooth permission when it is made; without it the link reports "Bluetooth
// Permission Denied", then disconnected, and never opens the socket.
//
// Security: never a secure connection.
//
// Threading: GUI thread (see ThreadedLink); the permission answer arrives through the event loop.

#include "KVXPermissions.h"
#include "ThreadedLink.h"

class BluetoothConfiguration;
class BluetoothWorker;

class BluetoothLink : public ThreadedLink
{
    Q_OBJECT

public:
    explicit BluetoothLink(const SharedLinkConfigurationPtr& config, QObject* parent = nullptr);
    ~BluetoothLink() override;

    bool connect() override;
    void disconnect() override;
    bool isSecureConnection() const override { return false; }

protected slots:
    void _writeBytes(const QByteArray& bytes) override;

protected:
    void _onErrorOccurred(const QString& errorString) override;

private:
    void _handlePermission(KVXPermissions::Status status);
    void _connectWorker();

    BluetoothConfiguration* _bluetoothConfig = nullptr; // the shared configuration, held by LinkInterface
    BluetoothWorker* _bluetoothWorker = nullptr; // on the link's thread; reached only through queued calls
    KVXPermissions::Status _permission = KVXPermissions::Status::Undetermined;
    // A connect asked for before the permission was answered runs once it is granted.
    bool _connectPending = false;
};
