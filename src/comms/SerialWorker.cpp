#include "SerialWorker.h"

#include "KVXLoggingCategory.h"
#include "KVXSerialPortInfo.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMetaEnum>
#include <QtCore/QTimer>

KVX_DECLARE_LOGGING_CATEGORY(SerialLinkLog)

SerialWorker::SerialWorker(QObject* parent)
    : LinkWorker(parent)
{
}

SerialWorker::~SerialWorker()
{
    if (_port && _port->isOpen()) {
        _port->close();
    }
}

void SerialWorker::setupPort()
{
    _port = new QSerialPort(this);
    _availabilityTimer = new QTimer(this);
    connect(_port, &QSerialPort::aboutToClose, this, &SerialWorker::_onPortDisconnected);
    connect(_port, &QSerialPort::readyRead, this, &SerialWorker::_onPortReadyRead);
    connect(_port, &QSerialPort::errorOccurred, this, &SerialWorker::_onPortErrorOccurred);
    connect(_port, &QSerialPort::bytesWritten, this, &SerialWorker::_onPortBytesWritten);
    connect(_availabilityTimer, &QTimer::timeout, this, &SerialWorker::_checkPortAvailability);
    _availabilityTimer->start(availabilityCheckMsecs);
}

void SerialWorker::connectToPort(const SerialWorker::Settings& settings)
{
    if (!_port) {
        return;
    }
    if (_port->isOpen()) {
        qCWarning(SerialLinkLog) << "Already connected to" << _port->portName();
        return;
    }
    _settings = settings;
    _port->setPortName(_settings.portName);

    const KVXSerialPortInfo portInfo = KVXSerialPortInfo::forSystemLocation(_settings.portName);
    if (portInfo.isBootloader()) {
        qCWarning(SerialLinkLog) << "Not connecting to bootloader" << _port->portName();
        emit errorOccurred(tr("Not connecting to a bootloader"));
        _errorReported = false;
        _emitDisconnected();
        return;
    }
    _listedAtOpen = !portInfo.isNull();

    _errorReported = false;
    _opening = true;
    const bool opened = _port->open(QIODevice::ReadWrite);
    _opening = false;
    if (opened) {
        _setUpLine();
        _onPortConnected();
        return;
    }

    qCWarning(SerialLinkLog) << "Opening port" << _port->portName() << "failed:" << _port->errorString();
    if (!_errorReported) {
        emit errorOccurred(tr("Could not open port: %1").arg(_port->errorString()));
        _errorReported = true;
    }
    // Also for a configuration the auto-connect made: the link is dropped and the port waits its
    // turn again, instead of a link that never opens staying in the manager's list for good. The
    // manager reports a port that keeps failing only once.
    _errorReported = false;
    _emitDisconnected();
}

void SerialWorker::_setUpLine()
{
    _settingDtr = true;
    if (!_port->setDataTerminalReady(true)) {
        qCDebug(SerialLinkLog) << "DTR not supported on" << _port->portName();
        _port->clearError();
    }
    _settingDtr = false;
    _port->setBaudRate(_settings.baud);
    _port->setDataBits(_settings.dataBits);
    _port->setFlowControl(_settings.flowControl);
    _port->setStopBits(_settings.stopBits);
    _port->setParity(_settings.parity);
}

void SerialWorker::disconnectFromPort()
{
    if (_port && _port->isOpen()) {
        // aboutToClose reports the disconnection.
        _port->close();
    }
}

void SerialWorker::_onPortConnected()
{
    _errorReported = false;
    _portGone = false;
    _emitConnected();
}

void SerialWorker::_onPortDisconnected()
{
    _errorReported = false;
    _emitDisconnected();
}

void SerialWorker::writeData(const QByteArray& data)
{
    if (_portGone && !_port->isOpen()) {
        // The link already told of the loss; what was sent while it went is not another failure.
        qCDebug(SerialLinkLog) << "Dropped" << data.size() << "bytes for a port that has gone";
        return;
    }
    _writeToStream(_port, true, data, tr("Port is not Connected"), tr("Port is not Writable"));
}

void SerialWorker::_onPortReadyRead()
{
    const QByteArray data = _port->readAll();
    if (!data.isEmpty()) {
        emit dataReceived(data);
    }
}

void SerialWorker::_onPortBytesWritten(qint64 bytes)
{
    qCDebug(SerialLinkLog) << "Wrote" << bytes << "bytes";
}

void SerialWorker::_onPortErrorOccurred(QSerialPort::SerialPortError portError)
{
    if (portError == QSerialPort::NoError) {
        return;
    }
    const QString errorString = _port->errorString();
    const char* const errorName = QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(portError);
    if (_settingDtr && portError == QSerialPort::UnsupportedOperationError) {
        return;
    }
    if (_opening || _errorReported) {
        // A device that went away can raise the same error many times a second.
        qCDebug(SerialLinkLog) << "Port error:" << errorName << errorString;
    } else {
        qCWarning(SerialLinkLog) << "Port error:" << errorName << errorString;
        emit errorOccurred(errorString);
        _errorReported = true;
    }
    // A device that was removed keeps the port readable with nothing but errors; closing it now
    // spares a second of them.
    const bool readFailed = portError == QSerialPort::ResourceError || portError == QSerialPort::ReadError;
    if (readFailed && _port->isOpen() && (portError == QSerialPort::ResourceError || !_portStillPresent())) {
        qCDebug(SerialLinkLog) << "Port" << _settings.portName << "has gone";
        _portGone = true;
        _port->close();
    }
}

void SerialWorker::_checkPortAvailability()
{
    if (!_port || !_port->isOpen() || _portStillPresent()) {
        return;
    }
    qCDebug(SerialLinkLog) << "Port" << _settings.portName << "has gone";
    _portGone = true;
    _port->close();
}

bool SerialWorker::_portStillPresent() const
{
    // By system location: a port the enumeration lists without a short name is still present.
    if (_listedAtOpen) {
        return !KVXSerialPortInfo::forSystemLocation(_settings.portName).isNull();
    }
    return QFileInfo::exists(_settings.portName);
}
