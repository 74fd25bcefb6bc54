/*
 * Turns the link's connect, disconnect and write requests into calls queued on the TCP worker's
 * thread. Each call carries copies of its data, so the worker touches neither the configuration
 * nor the link. Results come back later as worker signals, which ThreadedLink passes on.
 */
#include "TCPLink.h"

#include "KVXLoggingCategory.h"
#include "TCPConfiguration.h"
#include "TCPWorker.h"

KVX_LOGGING_CATEGORY(TCPLinkLog, "kvx.comms.tcplink")

TCPLink::TCPLink(const SharedLinkConfigurationPtr& config, QObject* parent)
    : ThreadedLink(config, QStringLiteral("TCP_%1").arg(config->name()), TCPLinkLog,
        "Failed to wait for TCP Thread to close", parent)
    , _tcpConfig(qobject_cast<TCPConfiguration*>(config.get()))
    , _tcpWorker(new TCPWorker())
{
    _startWorker(_tcpWorker, &TCPWorker::setupSocket, &TCPWorker::disconnectFromHost);
}

TCPLink::~TCPLink() = default;

bool TCPLink::connect()
{
    _closeRequested = false;
    TCPWorker::Settings settings;
    if (_tcpConfig) {
        settings.address = _tcpConfig->address();
        settings.port = _tcpConfig->port();
    }
    TCPWorker* const worker = _tcpWorker;
    // True means the attempt was queued, not that the server answered; success or failure arrives
    // as a signal.
    return _invokeOnWorker([worker, settings] { worker->connectToHost(settings); });
}

void TCPLink::disconnect()
{
    _closeRequested = true;
    TCPWorker* const worker = _tcpWorker;
    _invokeOnWorker([worker] { worker->disconnectFromHost(); });
}

void TCPLink::_writeBytes(const QByteArray& bytes)
{
    if (_closeRequested) {
        return;
    }
    TCPWorker* const worker = _tcpWorker;
    _invokeOnWorker([worker, bytes] { worker->writeData(bytes); });
}

void TCPLink::_onErrorOccurred(const QString& errorString)
{
    qCWarning(TCPLinkLog) << "Communication error:" << errorString;
    // The four texts go into a single arg() call, so a link name that contains something like %2
    // is not itself substituted.
    emit communicationError(tr("TCP Link Error"),
        tr("Link %1: (Host: %2 Port: %3) %4")
            .arg(_tcpConfig ? _tcpConfig->name() : QString(), _tcpConfig ? _tcpConfig->host() : QString(),
                QString::number(_tcpConfig ? _tcpConfig->port() : 0), errorString));
}
