/*
 * Turns connect, disconnect and write requests into queued calls on a worker that owns the socket
 * on another thread. The constructor checks or requests the Bluetooth permission and then starts
 * the worker; a connect asked for before the answer is kept in a flag until _handlePermission
 * runs. Arguments travel to the worker by value, so it need not read the configuration object
 * while the GUI thread edits it. Results come back as signals, not as return values.
 */
#include "BluetoothLink.h"

#include "BluetoothConfiguration.h"
#include "BluetoothWorker.h"
#include "KVXLoggingCategory.h"

KVX_LOGGING_CATEGORY(BluetoothLinkLog, "kvx.comms.bluetoothlink")

BluetoothLink::BluetoothLink(const SharedLinkConfigurationPtr& config, QObject* parent)
    : ThreadedLink(config, QStringLiteral("Bluetooth_%1").arg(config->name()), BluetoothLinkLog,
        "Failed to wait for Bluetooth Thread to close", parent)
    , _bluetoothConfig(qobject_cast<BluetoothConfiguration*>(config.get()))
    , _bluetoothWorker(new BluetoothWorker())
{
    const KVXPermissions::Status status = KVXPermissions::checkPermission(KVXPermissions::Permission::Bluetooth);
    if (status == KVXPermissions::Status::Undetermined) {
        KVXPermissions::requestPermission(KVXPermissions::Permission::Bluetooth, this,
            [this](KVXPermissions::Status answer) { _handlePermission(answer); });
    } else if (status == KVXPermissions::Status::Granted) {
        // No connect can be waiting while the object is still being constructed, so storing the
        // status is enough here.
        _permission = status;
    } else {
        // Handled once the manager has wired the new link, so the operator hears of it.
        QMetaObject::invokeMethod(
            this, [this, status] { _handlePermission(status); }, Qt::QueuedConnection);
    }
    // The cast gives null for a configuration of another class; _connectWorker then passes an
    // empty device.
    if (_bluetoothConfig) {
        QObject::connect(
            _bluetoothConfig, &BluetoothConfiguration::errorOccurred, this, &BluetoothLink::_onErrorOccurred);
    }
    _startWorker(_bluetoothWorker, &BluetoothWorker::setupSocket, &BluetoothWorker::closeSocket);
}

BluetoothLink::~BluetoothLink() = default;

void BluetoothLink::_handlePermission(KVXPermissions::Status status)
{
    _permission = status;
    if (status == KVXPermissions::Status::Granted) {
        // The earlier connect() already returned true to its caller; this starts it. Clearing the
        // flag first keeps a second grant from connecting again.
        if (_connectPending) {
            _connectPending = false;
            _connectWorker();
        }
        return;
    }
    _connectPending = false;
    qCWarning(BluetoothLinkLog) << "Bluetooth Permission Denied";
    _onErrorOccurred(QStringLiteral("Bluetooth Permission Denied"));
    emit disconnected();
}

bool BluetoothLink::connect()
{
    // Lifts the block on writes that an earlier disconnect() put in place.
    _closeRequested = false;
    switch (_permission) {
    case KVXPermissions::Status::Granted:
        _connectWorker();
        return true;
    case KVXPermissions::Status::Undetermined:
        _connectPending = true;
        return true;
    case KVXPermissions::Status::Denied:
        // Reported already (or about to be); no socket is opened without the permission.
        return true;
    }
    return true;
}

void BluetoothLink::_connectWorker()
{
    BluetoothWorker::Settings settings;
    if (_bluetoothConfig) {
        settings.device = _bluetoothConfig->device();
    }
    BluetoothWorker* const worker = _bluetoothWorker;
    _invokeOnWorker([worker, settings] { worker->connectLink(settings); });
}

void BluetoothLink::disconnect()
{
    // Set before the close is queued: bytes handed over from now on are dropped in _writeBytes
    // instead of lining up behind the close.
    _closeRequested = true;
    BluetoothWorker* const worker = _bluetoothWorker;
    _invokeOnWorker([worker] { worker->disconnectLink(); });
}

void BluetoothLink::_writeBytes(const QByteArray& bytes)
{
    if (_closeRequested) {
        return;
    }
    BluetoothWorker* const worker = _bluetoothWorker;
    _invokeOnWorker([worker, bytes] { worker->writeData(bytes); });
}

void BluetoothLink::_onErrorOccurred(const QString& errorString)
{
    qCWarning(BluetoothLinkLog) << "Communication error:" << errorString;
    emit communicationError(tr("Bluetooth Link Error"),
        tr("Link %1: (Device: %2) %3")
            .arg(_bluetoothConfig ? _bluetoothConfig->name() : QString(),
                _bluetoothConfig ? _bluetoothConfig->deviceName() : QString(), errorString));
}
