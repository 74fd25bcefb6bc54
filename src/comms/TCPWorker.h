#pragma once

// The TCP link's worker: a client connection to one server, with low delay, keep-alive and type
// of service 32 on its socket. A connection attempt waits at most one second.
//
// Threading: lives on the TCP link's thread (see LinkWorker); connectToHost blocks that thread,
// never the GUI thread, for at most connectTimeoutMsecs.

#include "LinkWorker.h"

#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QHostAddress>

class QTcpSocket;

class TCPWorker : public LinkWorker
{
    Q_OBJECT

public:
    // What the worker needs of its configuration, copied at every connect.
    struct Settings {
        QHostAddress address;
        quint16 port = 0;
    };

    explicit TCPWorker(QObject* parent = nullptr);
    ~TCPWorker() override;

    // The socket; null before setupSocket. For tests on the worker's own thread.
    QTcpSocket* socket() const { return _socket; }

    static constexpr int connectTimeoutMsecs = 1000;
    static constexpr int typeOfService = 32;

public slots:
    void setupSocket();
    void connectToHost(const TCPWorker::Settings& settings);
    void disconnectFromHost();
    void writeData(const QByteArray& data);

private slots:
    void _onSocketConnected();
    void _onSocketDisconnected();
    void _onSocketReadyRead();
    void _onSocketBytesWritten(qint64 bytes);
    void _onSocketErrorOccurred(QAbstractSocket::SocketError socketError);

private:
    bool _isSocketConnected() const;
    void _applySocketOptions();
    QString _hostText() const { return _settings.address.isNull() ? QString() : _settings.address.toString(); }

    Settings _settings;
    QTcpSocket* _socket = nullptr; // child
    bool _errorReported = false;
};
