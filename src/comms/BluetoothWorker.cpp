/*
 * Drives one RFCOMM socket and turns its signals into the link's connected, disconnected, data and
 * error reports. setupSocket() has to run first, since connectLink() does nothing without a
 * socket; after that the same socket serves each connect. The flag _connecting tells a failed
 * attempt from the loss of an established connection, which end in different handlers.
 */
#include "BluetoothWorker.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QMetaEnum>

KVX_DECLARE_LOGGING_CATEGORY(BluetoothLinkLog)

BluetoothWorker::BluetoothWorker(QObject* parent)
    : LinkWorker(parent)
{
}

BluetoothWorker::~BluetoothWorker()
{
    // Runs while the child socket still exists, as QObject deletes children only after this body.
    // Without a socket or a connection it does nothing.
    closeSocket();
}

QBluetoothUuid BluetoothWorker::serialPortService()
{
    return QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort);
}

void BluetoothWorker::setupSocket()
{
    _socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    connect(_socket, &QBluetoothSocket::connected, this, &BluetoothWorker::_onSocketConnected);
    connect(_socket, &QBluetoothSocket::disconnected, this, &BluetoothWorker::_onSocketDisconnected);
    connect(_socket, &QBluetoothSocket::readyRead, this, &BluetoothWorker::_onSocketReadyRead);
    connect(_socket, &QBluetoothSocket::errorOccurred, this, &BluetoothWorker::_onSocketErrorOccurred);
    connect(_socket, &QBluetoothSocket::bytesWritten, this, &BluetoothWorker::_onSocketBytesWritten);
    if (BluetoothLinkLog().isDebugEnabled()) {
        connect(_socket, &QBluetoothSocket::stateChanged, this,
            [](QBluetoothSocket::SocketState state) { qCDebug(BluetoothLinkLog) << "State" << state; });
    }
}

bool BluetoothWorker::_isSocketConnected() const
{
    // The null test comes first because setupSocket() may not have run yet.
    return _socket && _socket->isOpen() && _socket->state() == QBluetoothSocket::SocketState::ConnectedState;
}

void BluetoothWorker::connectLink(const BluetoothWorker::Settings& settings)
{
    if (!_socket) {
        return;
    }
    if (_isSocketConnected()) {
        qCWarning(BluetoothLinkLog) << "Already connected to" << _settings.device.name;
        return;
    }
    // Stored only after the check above, so its message names the device in use, not the newly
    // requested one.
    _settings = settings;
    // Set before the call, so that an error raised inside it already counts as a failed connect.
    _connecting = true;
    _socket->connectToService(_settings.device.address, serialPortService(), QIODevice::ReadWrite);
}

void BluetoothWorker::disconnectLink()
{
    if (!_isSocketConnected()) {
        qCWarning(BluetoothLinkLog) << "Already disconnected from device:" << _settings.device.name;
        return;
    }
    _socket->disconnectFromService();
}

void BluetoothWorker::closeSocket()
{
    if (_isSocketConnected()) {
        _socket->disconnectFromService();
    }
}

void BluetoothWorker::_onSocketConnected()
{
    _connecting = false;
    _emitConnected();
}

void BluetoothWorker::_onSocketDisconnected()
{
    // After a failed connect the error below already reported the end.
    if (_connecting || isDeviceConnected()) {
        _connecting = false;
        _emitDisconnected();
    }
}

void BluetoothWorker::_onSocketReadyRead()
{
    const QByteArray data = _socket->readAll();
    if (!data.isEmpty()) {
        emit dataReceived(data);
    }
}

void BluetoothWorker::writeData(const QByteArray& data)
{
    _writeToStream(_socket, _isSocketConnected(), data, tr("Socket is not connected"), tr("Socket is not Writable"));
}

void BluetoothWorker::_onSocketErrorOccurred(QBluetoothSocket::SocketError socketError)
{
    const QString errorString = _socket->errorString();
    qCWarning(BluetoothLinkLog) << "Socket error:"
                                << QMetaEnum::fromType<QBluetoothSocket::SocketError>().valueToKey(int(socketError))
                                << errorString;
    // The reason goes out before the disconnected below, so listeners have it when the link ends.
    emit errorOccurred(errorString);
    // A connect that fails ends with the error alone, never the socket's disconnected; without
    // disconnected the link would stay listed, neither closable nor retryable (serial and UDP end a
    // failed open the same way).
    if (_connecting) {
        // Cleared first: if the socket still signals disconnected afterwards,
        // _onSocketDisconnected finds no attempt open and does not report this failure twice. An
        // error on an established connection skips this step and leaves the end to that handler.
        _connecting = false;
        _emitDisconnected();
    }
}

void BluetoothWorker::_onSocketBytesWritten(qint64 bytes)
{
    qCDebug(BluetoothLinkLog) << "Wrote" << bytes << "bytes";
}
