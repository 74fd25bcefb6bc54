/*
 * Holds the Bluetooth device a link connects to and finds candidates for it by scanning. A scan
 * fills a device list and a matching name list, and setDevice picks from these by name. The
 * discovery agent is created by the first scan and reports back through signals, so results, the
 * end of a scan and errors arrive later. The chosen device is kept apart from the scan results and
 * is the part that is copied, loaded and saved.
 */
#include "BluetoothConfiguration.h"

#include "KVXDeviceInfo.h"
#include "KVXLoggingCategory.h"

#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtCore/QMetaEnum>
#include <QtCore/QSettings>

KVX_DECLARE_LOGGING_CATEGORY(BluetoothLinkLog)

BluetoothConfiguration::BluetoothConfiguration(const QString& name, QObject* parent)
    : LinkConfiguration(name, parent)
{
}

// Only the chosen device is taken over. Scan results and the agent stay with the source, so the
// copy has to scan for itself.
BluetoothConfiguration::BluetoothConfiguration(const BluetoothConfiguration& source, QObject* parent)
    : LinkConfiguration(source, parent)
    , _device(source._device)
{
    emit deviceChanged();
}

BluetoothConfiguration::~BluetoothConfiguration()
{
    stopScan();
}

QBluetoothDeviceDiscoveryAgent* BluetoothConfiguration::_discoveryAgent()
{
    if (_agent) {
        return _agent;
    }
    // Owned by this object as its QObject parent and reused for later scans, so the connections
    // below are made just once.
    _agent = new QBluetoothDeviceDiscoveryAgent(this);
    connect(
        _agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &BluetoothConfiguration::_deviceDiscovered);
    connect(_agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, &BluetoothConfiguration::scanningChanged);
    connect(_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &BluetoothConfiguration::scanningChanged);
    connect(
        _agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, &BluetoothConfiguration::_onSocketErrorOccurred);
    // Checked only when the agent is created; switching debug output on later does not add this
    // connection.
    if (BluetoothLinkLog().isDebugEnabled()) {
        connect(_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [](const QBluetoothDeviceInfo& info) { qCDebug(BluetoothLinkLog) << "Device updated" << info.name(); });
    }
    return _agent;
}

void BluetoothConfiguration::startScan()
{
    // Old results go first, so setDevice finds only devices of the new scan. The chosen device is
    // not touched.
    _devices.clear();
    _nameList.clear();
    emit nameListChanged();
    _discoveryAgent()->start();
    emit scanningChanged();
}

void BluetoothConfiguration::stopScan()
{
    // Without a scan there is no agent to stop. The change of state is announced through the
    // agent's canceled signal.
    if (_agent && _agent->isActive()) {
        _agent->stop();
    }
}

void BluetoothConfiguration::setDevice(const QString& name)
{
    for (const BluetoothDeviceEntry& entry : std::as_const(_devices)) {
        // The first entry with the name wins. An unknown name keeps the current device and emits
        // nothing.
        if (entry.name == name) {
            _device = entry;
            emit deviceChanged();
            return;
        }
    }
}

void BluetoothConfiguration::_deviceDiscovered(const QBluetoothDeviceInfo& info)
{
    // Devices are picked by name, so one without a name could not be chosen and is left out.
    if (info.name().isEmpty() || !info.isValid()) {
        return;
    }
    const BluetoothDeviceEntry entry { info.name(), info.address() };
    if (_devices.contains(entry)) {
        return;
    }
    // Both lists grow together, which keeps each name at the same index as its device.
    _devices.append(entry);
    _nameList.append(entry.name);
    emit nameListChanged();
}

void BluetoothConfiguration::_onSocketErrorOccurred(QBluetoothDeviceDiscoveryAgent::Error error)
{
    const QString errorString = _agent ? _agent->errorString() : QString();
    qCWarning(BluetoothLinkLog) << "Bluetooth Configuration error:"
                                << QMetaEnum::fromType<QBluetoothDeviceDiscoveryAgent::Error>().valueToKey(error)
                                << errorString;
    emit errorOccurred(errorString);
}

void BluetoothConfiguration::copyFrom(const LinkConfiguration* source)
{
    LinkConfiguration::copyFrom(source);
    // A source of another link type hands over only the base settings, and the device stays as it
    // was.
    if (const auto* bluetoothSource = qobject_cast<const BluetoothConfiguration*>(source)) {
        _device = bluetoothSource->_device;
        emit deviceChanged();
    }
}

void BluetoothConfiguration::loadSettings(QSettings& settings, const QString& root)
{
    // The current values serve as defaults, so a missing key leaves that part of the device
    // unchanged. The keys must match those in saveSettings.
    _device.name = settings.value(root + QStringLiteral("/deviceName"), _device.name).toString();
    _device.address = QBluetoothAddress(settings.value(root + QStringLiteral("/address"), address()).toString());
}

void BluetoothConfiguration::saveSettings(QSettings& settings, const QString& root) const
{
    settings.setValue(root + QStringLiteral("/deviceName"), _device.name);
    settings.setValue(root + QStringLiteral("/address"), address());
}

QString BluetoothConfiguration::settingsTitle() const
{
    return KVXDeviceInfo::isBluetoothAvailable() ? tr("Bluetooth Link Settings") : tr("Bluetooth Not Available");
}
