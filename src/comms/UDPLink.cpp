/*
 * Turns the GUI-side calls of a UDP link into calls on its worker, which does the socket work on
 * the link's thread. Connecting hands over a copy of the port and targets, and writing hands over
 * the bytes. A flag set at disconnect holds back writes until the next connect.
 */
#include "UDPLink.h"

#include "KVXLoggingCategory.h"
#include "UDPConfiguration.h"
#include "UDPWorker.h"

KVX_LOGGING_CATEGORY(UDPLinkLog, "kvx.comms.udplink")

UDPLink::UDPLink(const SharedLinkConfigurationPtr& config, QObject* parent)
    : ThreadedLink(config, QStringLiteral("UDP_%1").arg(config->name()), UDPLinkLog,
        "Failed to wait for UDP Thread to close", parent)
    , _udpConfig(qobject_cast<UDPConfiguration*>(config.get()))
    , _udpWorker(new UDPWorker())
{
    _startWorker(_udpWorker, &UDPWorker::setupSocket, &UDPWorker::disconnectLink);
}

UDPLink::~UDPLink() = default;

bool UDPLink::connect()
{
    _closeRequested = false;
    UDPWorker::Settings settings;
    if (_udpConfig) {
        settings.localPort = _udpConfig->localPort();
        settings.targets = _udpConfig->targets();
    }
    // The lambda captures the pointer and the settings by value, so the worker reads neither this
    // object nor the configuration from its own thread.
    UDPWorker* const worker = _udpWorker;
    return _invokeOnWorker([worker, settings] { worker->connectLink(settings); });
}

void UDPLink::disconnect()
{
    _closeRequested = true;
    UDPWorker* const worker = _udpWorker;
    _invokeOnWorker([worker] { worker->disconnectLink(); });
}

void UDPLink::_writeBytes(const QByteArray& bytes)
{
    // Bytes queued behind the disconnect would reach a closed socket, and the worker would report
    // an error for them.
    if (_closeRequested) {
        return;
    }
    UDPWorker* const worker = _udpWorker;
    _invokeOnWorker([worker, bytes] { worker->writeData(bytes); });
}

void UDPLink::_onErrorOccurred(const QString& errorString)
{
    qCWarning(UDPLinkLog) << "Communication error:" << errorString;
    emit communicationError(tr("UDP Link Error"),
        tr("Link %1: %2").arg(linkConfiguration() ? linkConfiguration()->name() : QString(), errorString));
}
