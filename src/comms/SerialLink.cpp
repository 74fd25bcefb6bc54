/*
 * Turns calls on the link into queued calls to a worker that owns the serial port on another
 * thread. Connecting hands over a copy of the settings, so the worker does not read the
 * configuration object. A flag kept on this side stops writes as soon as a disconnect is
 * requested, until the next connect.
 */
#include "SerialLink.h"

#include "KVXLoggingCategory.h"
#include "SerialConfiguration.h"
#include "SerialWorker.h"

KVX_LOGGING_CATEGORY(SerialLinkLog, "kvx.comms.seriallink")

SerialLink::SerialLink(const SharedLinkConfigurationPtr& config, QObject* parent)
    : ThreadedLink(config, QStringLiteral("Serial_%1").arg(config->name()), SerialLinkLog,
        "Failed to wait for Serial Thread to close", parent)
    , _serialConfig(qobject_cast<SerialConfiguration*>(config.get()))
    , _serialWorker(new SerialWorker())
{
    // Until setupPort has created the port, connectToPort returns without opening anything.
    _startWorker(_serialWorker, &SerialWorker::setupPort, &SerialWorker::disconnectFromPort);
}

SerialLink::~SerialLink() = default;

bool SerialLink::connect()
{
    _closeRequested = false;
    // A snapshot: later edits to the configuration reach the port only with the next connect.
    SerialWorker::Settings settings;
    if (_serialConfig) {
        settings.portName = _serialConfig->portName();
        settings.baud = _serialConfig->baud();
        settings.dataBits = _serialConfig->dataBits();
        settings.flowControl = _serialConfig->flowControl();
        settings.stopBits = _serialConfig->stopBits();
        settings.parity = _serialConfig->parity();
    }
    SerialWorker* const worker = _serialWorker;
    // The call is queued, so the result cannot tell whether the port opened; the worker signals
    // that later.
    return _invokeOnWorker([worker, settings] { worker->connectToPort(settings); });
}

void SerialLink::disconnect()
{
    // Set before the close is queued, so that later bytes are dropped here instead of reaching a
    // closed port and being reported as an error.
    _closeRequested = true;
    SerialWorker* const worker = _serialWorker;
    _invokeOnWorker([worker] { worker->disconnectFromPort(); });
}

bool SerialLink::isSecureConnection() const
{
    // Without a serial configuration the link counts as not secure.
    return _serialConfig && _serialConfig->usbDirect();
}

void SerialLink::_writeBytes(const QByteArray& bytes)
{
    if (_closeRequested) {
        return;
    }
    SerialWorker* const worker = _serialWorker;
    _invokeOnWorker([worker, bytes] { worker->writeData(bytes); });
}

void SerialLink::_onErrorOccurred(const QString& errorString)
{
    qCWarning(SerialLinkLog) << "Communication error:" << errorString;
    emit communicationError(tr("Serial Link Error"),
        tr("Link %1: (Port: %2) %3")
            .arg(_serialConfig ? _serialConfig->name() : QString(),
                _serialConfig ? _serialConfig->portName() : QString(), errorString));
}
