#pragma once

// The base of the serial, UDP, TCP and Bluetooth workers: the object that owns a link's device on
// the link's own thread. It carries the signals every worker emits, the connection state the link
// reads from the GUI thread, and the write path shared by the stream devices.
//
// A worker never sees its link or the link's configuration: the link hands it a copy of the
// settings it needs with every connect, so nothing on the worker's thread can reach an object the
// GUI thread may already have destroyed.
//
// Threading: created without parent on the GUI thread, moved to the link's thread before its
// set-up slot runs; from then on every slot runs on that thread. Only isDeviceConnected() (through
// the shared flag) is read elsewhere.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <memory>

class QIODevice;

class LinkWorker : public QObject
{
    Q_OBJECT

public:
    using ConnectedFlag = std::shared_ptr<const std::atomic_bool>;

    explicit LinkWorker(QObject* parent = nullptr);
    ~LinkWorker() override;

    // True between connected() and disconnected(); the link keeps a reference, so the flag
    // outlives the worker.
    ConnectedFlag connectedFlag() const { return _connectedFlag; }
    bool isDeviceConnected() const { return _connectedFlag->load(); }

signals:
    void connected();
    void disconnected();
    void errorOccurred(const QString& errorString);
    void dataReceived(const QByteArray& data);
    void dataSent(const QByteArray& data);

protected:
    void _emitConnected();
    void _emitDisconnected();

    // The write path of the stream devices: empty data, a device that is not ready and one that is
    // not writable are refused with their texts (an empty notWritableText skips that check); the
    // data is then written whole or an error emitted, and dataSent follows only a whole write.
    void _writeToStream(QIODevice* device, bool deviceReady, const QByteArray& data, const QString& notConnectedText,
        const QString& notWritableText);

private:
    std::shared_ptr<std::atomic_bool> _connectedFlag;
};
