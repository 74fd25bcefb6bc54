#include "UDPWorker.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutexLocker>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QUdpSocket>

#include <atomic>

KVX_DECLARE_LOGGING_CATEGORY(UDPLinkLog)

namespace {

// A vehicle answers a parameter list request with its whole set (well over a thousand datagrams)
// in one burst; the operating system's default buffer (64 KiB to 208 KiB) overflows before this
// thread is woken, and every datagram lost there costs a 3 s re-request round. The system caps the
// request at its own maximum.
constexpr int receiveBufferBytes = 2 * 1024 * 1024;

} // namespace

UDPWorker::UDPWorker(QObject* parent)
    : LinkWorker(parent)
{
}

UDPWorker::~UDPWorker()
{
    _closeSocket();
}

QHostAddress UDPWorker::multicastGroup()
{
    static const QHostAddress group(QStringLiteral("224.0.0.1"));
    return group;
}

QList<UDPClient> UDPWorker::peers() const
{
    const QMutexLocker locker(&_peersMutex);
    return _peers;
}

void UDPWorker::setupSocket()
{
    _socket = new QUdpSocket(this);
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    _ownAddresses = QSet<QHostAddress>(addresses.cbegin(), addresses.cend());
    _socket->setProxy(QNetworkProxy::NoProxy);

    connect(_socket, &QUdpSocket::readyRead, this, &UDPWorker::_onSocketReadyRead);
    connect(_socket, &QUdpSocket::errorOccurred, this, &UDPWorker::_onSocketErrorOccurred);
    connect(_socket, &QUdpSocket::bytesWritten, this, &UDPWorker::_onSocketBytesWritten);
    // A bound UDP socket never reports connected() or disconnected(): the state tells.
    connect(_socket, &QUdpSocket::stateChanged, this, &UDPWorker::_onSocketStateChanged);
    if (UDPLinkLog().isDebugEnabled()) {
        connect(_socket, &QUdpSocket::hostFound, this, [] { qCDebug(UDPLinkLog) << "Host found"; });
    }
}

void UDPWorker::connectLink(const UDPWorker::Settings& settings)
{
    if (_socket && _socket->isValid() && _connectedState) {
        qCWarning(UDPLinkLog) << "Already connected to" << _settings.localPort;
        return;
    }
    _settings = settings;
    _errorReported = false;
    _emptyDatagramWarned = false;
    _writeFailureWarned = false;
    if (!_socket) {
        return;
    }
    // The socket's own error for a failed bind is only logged: the bind failure is reported below.
    _binding = true;
    const bool bound = _socket->bind(
        QHostAddress::AnyIPv4, _settings.localPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    _binding = false;
    if (bound) {
        _socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBufferBytes);
        // Vehicles answer on the bound port; the group only adds those that announce themselves to
        // it. A machine without a multicast route (containers, some sandboxes and VPNs) refuses
        // the join on every bind, so it is told once per run.
        _multicastJoined = _socket->joinMulticastGroup(_settings.multicastGroup);
        if (!_multicastJoined) {
            static std::atomic_bool told { false };
            if (!told.exchange(true)) {
                qCInfo(UDPLinkLog) << "Multicast group" << _settings.multicastGroup.toString()
                                   << "not joined:" << _socket->errorString()
                                   << "- UDP links receive on their port without it";
            }
        }
        return;
    }
    qCWarning(UDPLinkLog) << "Failed to bind UDP socket to port" << _settings.localPort << _socket->errorString();
    if (!_errorReported) {
        emit errorOccurred(tr("Failed to bind UDP socket to port"));
        _errorReported = true;
    }
    // A link that never bound would otherwise stay in the manager's list for good, and neither the
    // operator nor the auto-connect could try again.
    _errorReported = false;
    _emitDisconnected();
}

void UDPWorker::disconnectLink()
{
    _closeSocket();
    _lastSender = QHostAddress();
    _lastSenderPort = 0;
    const QMutexLocker locker(&_peersMutex);
    _peers.clear();
}

void UDPWorker::_closeSocket()
{
    if (_socket && _socket->isValid() && _connectedState) {
        if (_multicastJoined) {
            _socket->leaveMulticastGroup(_settings.multicastGroup);
            _multicastJoined = false;
        }
        _socket->close();
    }
}

void UDPWorker::_onSocketStateChanged(QAbstractSocket::SocketState state)
{
    switch (state) {
    case QAbstractSocket::BoundState:
        _onSocketConnected();
        break;
    case QAbstractSocket::UnconnectedState:
    case QAbstractSocket::ClosingState:
        _onSocketDisconnected();
        break;
    default:
        break;
    }
}

void UDPWorker::_onSocketConnected()
{
    _connectedState = true;
    _errorReported = false;
    _emitConnected();
}

void UDPWorker::_onSocketDisconnected()
{
    // Closing passes through two states; the link hears of it once.
    if (!_connectedState) {
        return;
    }
    _connectedState = false;
    _errorReported = false;
    _emitDisconnected();
}

void UDPWorker::_onSocketReadyRead()
{
    if (!_socket || !_socket->isValid() || !_connectedState) {
        emit errorOccurred(tr("Could Not Read Data - Link is Disconnected!"));
        return;
    }

    // Datagrams are read straight into the tail of the batch: no datagram object, no size query
    // and no copy per datagram. The largest UDP payload fits.
    constexpr qsizetype largestDatagram = 65536;
    QByteArray buffer;
    buffer.reserve(chunkBytes + largestDatagram);
    QElapsedTimer timer;
    timer.start();
    bool batchEmitted = false;
    bool datagramSeen = false;

    while (_socket->hasPendingDatagrams()) {
        const qsizetype filled = buffer.size();
        buffer.resize(filled + largestDatagram);
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 length = _socket->readDatagram(buffer.data() + filled, largestDatagram, &sender, &senderPort);
        buffer.resize(filled + qMax<qint64>(length, 0));
        datagramSeen = true;
        if (length <= 0) {
            // Read (so the ones behind it are not held up) and dropped. Anyone may send an empty
            // datagram, so it is no reason to interrupt the operator.
            if (!_emptyDatagramWarned) {
                qCWarning(UDPLinkLog) << "Empty datagram dropped from" << sender.toString() << senderPort;
                _emptyDatagramWarned = true;
            } else {
                qCDebug(UDPLinkLog) << "Empty datagram dropped";
            }
            continue;
        }
        if (buffer.size() > chunkBytes || timer.elapsed() > chunkMsecs) {
            emit dataReceived(buffer);
            buffer = QByteArray();
            buffer.reserve(chunkBytes + largestDatagram);
            timer.restart();
            batchEmitted = true;
        }
        if (senderPort != _lastSenderPort || sender != _lastSender) {
            _learnPeer(sender, senderPort);
            _lastSender = sender;
            _lastSenderPort = senderPort;
        }
    }

    if (!buffer.isEmpty()) {
        emit dataReceived(buffer);
    } else if (!batchEmitted && !datagramSeen) {
        qCWarning(UDPLinkLog) << "No Data Available to Read!";
    }
}

void UDPWorker::_learnPeer(const QHostAddress& sender, quint16 senderPort)
{
    const bool local = sender.isLoopback() || _ownAddresses.contains(sender);
    const UDPClient peer { local ? QHostAddress(QHostAddress::LocalHost) : sender, senderPort };
    const QMutexLocker locker(&_peersMutex);
    if (!_peers.contains(peer)) {
        qCDebug(UDPLinkLog) << "New peer" << peer.address.toString() << peer.port;
        _peers.append(peer);
    }
}

void UDPWorker::writeData(const QByteArray& data)
{
    if (!_socket || !_socket->isValid() || !_connectedState) {
        emit errorOccurred(tr("Could Not Send Data - Link is Disconnected!"));
        return;
    }
    {
        const QMutexLocker locker(&_peersMutex);
        const auto send = [this, &data](const UDPClient& client) {
            if (_socket->writeDatagram(data, client.address, client.port) >= 0) {
                return;
            }
            if (!_writeFailureWarned) {
                qCWarning(UDPLinkLog) << "Could Not Send Data - Write Failed!" << client.address.toString()
                                      << client.port << _socket->errorString();
                _writeFailureWarned = true;
            } else {
                qCDebug(UDPLinkLog) << "Could Not Send Data - Write Failed!";
            }
        };
        for (const UDPClient& target : std::as_const(_settings.targets)) {
            if (!_peers.contains(target)) {
                send(target);
            }
        }
        for (const UDPClient& peer : std::as_const(_peers)) {
            send(peer);
        }
    }
    emit dataSent(data);
}

void UDPWorker::_onSocketErrorOccurred(QAbstractSocket::SocketError socketError)
{
    const QString errorString = _socket->errorString();
    if (_binding) {
        qCDebug(UDPLinkLog) << "Bind failed:" << socketError << errorString;
        return;
    }
    if (_errorReported) {
        qCDebug(UDPLinkLog) << "UDP Link error:" << socketError << errorString;
        return;
    }
    qCWarning(UDPLinkLog) << "UDP Link error:" << socketError << errorString;
    emit errorOccurred(errorString);
    _errorReported = true;
}

void UDPWorker::_onSocketBytesWritten(qint64 bytes)
{
    qCDebug(UDPLinkLog) << "Wrote" << bytes << "bytes";
}
