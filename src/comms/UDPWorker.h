#pragma once

// The UDP link's worker: binds the local port (and joins the multicast group 224.0.0.1), learns
// every peer that sends it a datagram, coalesces received datagrams into chunks for the GUI
// thread, and sends every outgoing message to the configured targets and the learned peers.
//
// Threading: lives on the UDP link's thread (see LinkWorker). The peer list is guarded by a mutex
// so that peers() may be read from another thread.

#include "LinkWorker.h"
#include "UDPConfiguration.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QHostAddress>

class QUdpSocket;

class UDPWorker : public LinkWorker
{
    Q_OBJECT

public:
    // What the worker needs of its configuration, copied at every connect.
    struct Settings {
        quint16 localPort = 0;
        QList<UDPClient> targets;
        // Joined after the bind; tests give one the system refuses.
        QHostAddress multicastGroup = UDPWorker::multicastGroup();
    };

    explicit UDPWorker(QObject* parent = nullptr);
    ~UDPWorker() override;

    // The socket; null before setupSocket. For tests on the worker's own thread.
    QUdpSocket* socket() const { return _socket; }
    QList<UDPClient> peers() const;

    static QHostAddress multicastGroup();

    // A chunk for the GUI thread is handed over once it holds more than this many bytes or once
    // this much time has passed while reading.
    static constexpr qsizetype chunkBytes = 10240;
    static constexpr qint64 chunkMsecs = 50;

public slots:
    void setupSocket();
    void connectLink(const UDPWorker::Settings& settings);
    void disconnectLink();
    void writeData(const QByteArray& data);

private slots:
    void _onSocketConnected();
    void _onSocketDisconnected();
    void _onSocketReadyRead();
    void _onSocketBytesWritten(qint64 bytes);
    void _onSocketErrorOccurred(QAbstractSocket::SocketError socketError);
    void _onSocketStateChanged(QAbstractSocket::SocketState state);

private:
    void _learnPeer(const QHostAddress& sender, quint16 senderPort);
    void _closeSocket();

    Settings _settings;
    QUdpSocket* _socket = nullptr; // child
    mutable QMutex _peersMutex;
    QList<UDPClient> _peers; // guarded by _peersMutex
    QSet<QHostAddress> _ownAddresses;
    // The sender last learned: a vehicle's stream comes from one, and looking it up again for every
    // datagram would cost a lock and a search.
    QHostAddress _lastSender;
    quint16 _lastSenderPort = 0;
    bool _connectedState = false;
    bool _errorReported = false;
    bool _binding = false;
    // Repeated warnings of one connection are logged once, then at debug level.
    bool _emptyDatagramWarned = false;
    bool _writeFailureWarned = false;
    bool _multicastJoined = false;
};
