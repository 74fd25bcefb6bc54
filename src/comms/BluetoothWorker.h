#pragma once

// The Bluetooth link's worker: an RFCOMM connection to the Serial Port Profile service of the
// chosen device. Unlike the other workers it reports every socket error.
//
// Threading: lives on the Bluetooth link's thread (see LinkWorker).

#include "BluetoothConfiguration.h"
#include "LinkWorker.h"

#include <QtBluetooth/QBluetoothSocket>

class BluetoothWorker : public LinkWorker
{
    Q_OBJECT

public:
    // What the worker needs of its configuration, copied at every connect.
    struct Settings {
        BluetoothDeviceEntry device;
    };

    explicit BluetoothWorker(QObject* parent = nullptr);
    ~BluetoothWorker() override;

    // The Serial Port Profile, 00001101-0000-1000-8000-00805F9B34FB.
    static QBluetoothUuid serialPortService();

public slots:
    void setupSocket();
    void connectLink(const BluetoothWorker::Settings& settings);
    void disconnectLink();
    void writeData(const QByteArray& data);
    // The link's shutdown: disconnects a connected socket, quietly otherwise.
    void closeSocket();

private slots:
    void _onSocketConnected();
    void _onSocketDisconnected();
    void _onSocketReadyRead();
    void _onSocketBytesWritten(qint64 bytes);
    void _onSocketErrorOccurred(QBluetoothSocket::SocketError socketError);

private:
    bool _isSocketConnected() const;

    Settings _settings;
    QBluetoothSocket* _socket = nullptr; // child
    bool _connecting = false; // from connectLink until the socket connects or fails
};
