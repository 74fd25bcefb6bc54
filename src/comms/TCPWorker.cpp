/*
 * Runs one client socket on the worker's thread: setupSocket creates and wires it, connectToHost
 * makes a blocking attempt, and the socket's signals then drive connection state, incoming data
 * and errors. The _errorReported flag ties the error handler and connectToHost together, so one
 * failed attempt yields one error message.
 */
#include "TCPWorker.h"

#include "KVXLoggingCategory.h"

#include <QtNetwork/QTcpSocket>

KVX_DECLARE_LOGGING_CATEGORY(TCPLinkLog)

TCPWorker::TCPWorker(QObject* parent)
    : LinkWorker(parent)
{
}

TCPWorker::~TCPWorker()
{
    if (_isSocketConnected()) {
        _socket->disconnectFromHost();
    }
}

void TCPWorker::setupSocket()
{
    // Created here rather than in the constructor because this slot is run by the thread's started
    // signal, so the socket is made on the thread that uses it.
    _socket = new QTcpSocket(this);
    _applySocketOptions();
    connect(_socket, &QTcpSocket::connected, this, &TCPWorker::_onSocketConnected);
    connect(_socket, &QTcpSocket::disconnected, this, &TCPWorker::_onSocketDisconnected);
    connect(_socket, &QTcpSocket::readyRead, this, &TCPWorker::_onSocketReadyRead);
    connect(_socket, &QTcpSocket::errorOccurred, this, &TCPWorker::_onSocketErrorOccurred);
    connect(_socket, &QTcpSocket::bytesWritten, this, &TCPWorker::_onSocketBytesWritten);
    // Checked once, at set-up: turning on debug output later does not add these two traces.
    if (TCPLinkLog().isDebugEnabled()) {
        connect(_socket, &QTcpSocket::stateChanged, this,
            [](QAbstractSocket::SocketState state) { qCDebug(TCPLinkLog) << "State" << state; });
        connect(_socket, &QTcpSocket::hostFound, this, [] { qCDebug(TCPLinkLog) << "Host found"; });
    }
}

void TCPWorker::_applySocketOptions()
{
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    _socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    _socket->setSocketOption(QAbstractSocket::TypeOfServiceOption, typeOfService);
}

bool TCPWorker::_isSocketConnected() const
{
    return _socket && _socket->isOpen() && _socket->state() == QAbstractSocket::ConnectedState;
}

void TCPWorker::connectToHost(const TCPWorker::Settings& settings)
{
    if (!_socket) {
        return;
    }
    if (_isSocketConnected()) {
        qCWarning(TCPLinkLog) << "Already connected to" << _hostText() << ":" << _settings.port;
        return;
    }
    _settings = settings;
    _errorReported = false;
    _socket->connectToHost(_hostText(), _settings.port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // On success _onSocketConnected has already run from inside the wait, so nothing is left to
    // announce.
    if (_socket->waitForConnected(connectTimeoutMsecs)) {
        return;
    }
    qCWarning(TCPLinkLog) << "Connection to" << _hostText() << ":" << _settings.port
                          << "failed:" << _socket->errorString();
    // The socket's error signal may have reached _onSocketErrorOccurred during the wait; the flag
    // then keeps the same failure from being reported twice.
    if (!_errorReported) {
        emit errorOccurred(tr("Connection Failed: %1").arg(_socket->errorString()));
        _errorReported = true;
    }
    // An attempt still under way after the wait is given up, so the next one starts afresh.
    _socket->abort();
    _errorReported = false;
    _emitDisconnected();
}

void TCPWorker::disconnectFromHost()
{
    // A disconnect queued during an attempt runs after connectToHost has returned, so it finds the
    // socket either connected or already aborted.
    if (_isSocketConnected()) {
        _socket->disconnectFromHost();
    }
}

void TCPWorker::_onSocketConnected()
{
    // Options set before the socket existed in the system are not kept by every Qt version.
    _applySocketOptions();
    _errorReported = false;
    _emitConnected();
}

void TCPWorker::_onSocketDisconnected()
{
    _errorReported = false;
    _emitDisconnected();
}

void TCPWorker::_onSocketReadyRead()
{
    // Takes all that has arrived. TCP keeps no message borders, so one chunk may hold part of a
    // message or several.
    const QByteArray data = _socket->readAll();
    if (!data.isEmpty()) {
        emit dataReceived(data);
    }
}

void TCPWorker::writeData(const QByteArray& data)
{
    // Before setupSocket the pointer is still null; _isSocketConnected tests for that first and
    // reports false.
    _writeToStream(_socket, _isSocketConnected(), data, tr("Socket is not connected"), QString());
}

void TCPWorker::_onSocketErrorOccurred(QAbstractSocket::SocketError socketError)
{
    qCWarning(TCPLinkLog) << "Socket error:" << socketError << _socket->errorString();
    // A server that closes the connection also raises an error, ahead of the disconnected signal.
    // The first error is reported, later ones are just logged until a connect or disconnect clears
    // the flag.
    if (!_errorReported) {
        emit errorOccurred(_socket->errorString());
        _errorReported = true;
    }
}

void TCPWorker::_onSocketBytesWritten(qint64 bytes)
{
    qCDebug(TCPLinkLog) << "Wrote" << bytes << "bytes";
}
