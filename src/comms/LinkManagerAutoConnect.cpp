// The link manager's auto-connect pass and its forwarding links.

#include "AppSettings.h"
#include "CommsSettings.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXPositionManager.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "RtkBaseStation.h"
#include "SerialConfiguration.h"
#include "SerialPortScanner.h"
#include "UDPConfiguration.h"
#include "UdpIODevice.h"

#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtSerialPort/QSerialPort>

KVX_DECLARE_LOGGING_CATEGORY(LinkManagerLog)
KVX_DECLARE_LOGGING_CATEGORY(LinkManagerVerboseLog)

void LinkManager::init()
{
    if (KVXAppServices::testMode()) {
        return;
    }
    connect(_autoConnectTimer, &QTimer::timeout, this, &LinkManager::_startAutoConnectPass, Qt::UniqueConnection);
    _autoConnectTimer->start(autoConnectIntervalMsecs);
}

void LinkManager::_updateAutoConnectLinks()
{
    _runAutoConnectPass(KVXSerialPortInfo::availablePorts());
}

void LinkManager::_startAutoConnectPass()
{
    // A list still being made (a slow device tree) is not asked for again: the pass after it
    // comes with the next tick.
    if (_connectionsSuspended || _portScanPending) {
        return;
    }
    if (!_portScanThread) {
        _portScanThread = new QThread(this);
        _portScanThread->setObjectName(QStringLiteral("SerialPortScanner"));
        _portScanner = std::make_unique<SerialPortScanner>();
        _portScanner->moveToThread(_portScanThread);
        connect(_portScanner.get(), &SerialPortScanner::scanned, this, &LinkManager::_portsScanned);
        _portScanThread->start();
    }
    _portScanPending = true;
    QMetaObject::invokeMethod(_portScanner.get(), &SerialPortScanner::scan, Qt::QueuedConnection);
}

void LinkManager::_portsScanned(const QList<KVXSerialPortInfo>& ports)
{
    _portScanPending = false;
    _runAutoConnectPass(ports);
}

void LinkManager::_runAutoConnectPass(const QList<KVXSerialPortInfo>& ports)
{
    if (_connectionsSuspended) {
        qCDebug(LinkManagerVerboseLog) << "Auto-connect suspended:" << _connectionsSuspendedReason;
        return;
    }
    _addUDPAutoConnectLink();
    _addMavlinkForwardingLink();
    _updateNmeaUdpSource();
    _addSerialAutoConnectLink(ports);
}

SharedLinkConfigurationPtr LinkManager::_dynamicConfiguration(
    LinkConfiguration::LinkType type, const QString& name) const
{
    for (const SharedLinkConfigurationPtr& config : _configurations) {
        if (config->isDynamic() && config->type() == type && config->name() == name) {
            return config;
        }
    }
    return SharedLinkConfigurationPtr();
}

void LinkManager::_addUDPAutoConnectLink()
{
    if (!CommsSettings::autoConnectUDP()) {
        return;
    }
    const QString name = QLatin1String(autoConnectUdpLinkName);
    LinkInterface* down = nullptr;
    for (const SharedLinkInterfacePtr& link : std::as_const(_links)) {
        const SharedLinkConfigurationPtr config = link->linkConfiguration();
        if (config && config->type() == LinkConfiguration::TypeUdp && config->name() == name) {
            if (link->isConnected() || _udpAutoConnectDown != link.get()) {
                // Up, or just made (its socket binds on its thread): a pass later it must be up.
                _udpAutoConnectDown = link->isConnected() ? nullptr : link.get();
                return;
            }
            down = link.get();
            break;
        }
    }
    if (down) {
        // Listed but closed for a whole pass: it would hold the port's place for good, and nothing
        // would listen until a restart. It goes, and the automatic link opens again.
        qCWarning(LinkManagerLog) << "Automatic UDP link is closed; opening it again";
        _udpAutoConnectDown = nullptr;
        const SharedLinkConfigurationPtr config = down->linkConfiguration();
        _dropLink(down);
        if (config) {
            config->setLink(SharedLinkInterfacePtr());
        }
    }
    // A link that went down leaves its configuration behind; it is used again rather than a new one
    // added on every pass.
    SharedLinkConfigurationPtr config = _dynamicConfiguration(LinkConfiguration::TypeUdp, name);
    if (!config) {
        auto* const udpConfig = new UDPConfiguration(name);
        udpConfig->setDynamic(true);
        config = addConfiguration(udpConfig);
    }
    qCDebug(LinkManagerLog) << "New auto-connect UDP link";
    createConnectedLink(config);
}

void LinkManager::_updateNmeaUdpSource()
{
    if (CommsSettings::autoConnectNmeaPort() != QLatin1String(nmeaUdpPortSetting)) {
        _nmeaSocket->close();
        _nmeaBindFailedPort = 0;
        return;
    }
    const quint16 port = CommsSettings::nmeaUdpPort();
    if (_nmeaSocket->localPort() != port || _nmeaSocket->state() != QAbstractSocket::BoundState) {
        _nmeaSocket->close();
        // Every IPv4 address: the receiver that sends the sentences is often another machine on the
        // network. Its position is data the operator chose to take in from that port, so no sender
        // is checked.
        if (_nmeaSocket->bind(QHostAddress::AnyIPv4, port)) {
            _nmeaBindFailedPort = 0;
            _nmeaSocket->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            if (KVXPositionManager* const positionManager = KVXPositionManager::instance()) {
                positionManager->useNmeaDevice(_nmeaSocket);
            }
        } else if (_nmeaBindFailedPort != port) {
            qCWarning(LinkManagerLog) << "NMEA UDP port" << port << "could not be bound:" << _nmeaSocket->errorString();
            _nmeaBindFailedPort = port;
        }
    }
    if (_nmeaPort) {
        _nmeaPort->close();
        delete _nmeaPort;
        _nmeaPort = nullptr;
        _nmeaDeviceName.clear();
    }
}

void LinkManager::_useNmeaSerialPort(const KVXSerialPortInfo& port)
{
    const QString location = port.systemLocation().trimmed();
    if (location != _nmeaDeviceName) {
        qCDebug(LinkManagerLog) << "NMEA port" << location;
        _nmeaDeviceName = location;
        auto* const newPort = new QSerialPort(this);
        newPort->setPortName(location);
        _nmeaBaud = CommsSettings::autoConnectNmeaBaud();
        newPort->setBaudRate(qint32(_nmeaBaud), QSerialPort::AllDirections);
        if (KVXPositionManager* const positionManager = KVXPositionManager::instance()) {
            positionManager->useNmeaDevice(newPort);
        }
        // Only now: the position manager let go of the old port when it took the new one.
        delete _nmeaPort;
        _nmeaPort = newPort;
    } else if (CommsSettings::autoConnectNmeaBaud() != _nmeaBaud) {
        _nmeaBaud = CommsSettings::autoConnectNmeaBaud();
        _nmeaPort->setBaudRate(qint32(_nmeaBaud), QSerialPort::AllDirections);
    }
}

void LinkManager::_addSerialAutoConnectLink(const QList<KVXSerialPortInfo>& ports)
{
    QSet<QString> currentPorts;
    const QString nmeaSetting = CommsSettings::autoConnectNmeaPort();

    for (const KVXSerialPortInfo& portInfo : ports) {
        const QString location = portInfo.systemLocation().trimmed();
        currentPorts.insert(location);
        qCDebug(LinkManagerVerboseLog) << "Port" << location << portInfo.description();

        if (nmeaSetting == location) {
            _useNmeaSerialPort(portInfo);
            continue;
        }

        KVXSerialPortInfo::BoardType boardType = KVXSerialPortInfo::Unknown;
        QString boardName;
        if (!portInfo.classifyBoard(boardType, boardName) || !_allowAutoConnectToBoard(boardType)) {
            continue;
        }
        if (portInfo.isBootloader()) {
            qCDebug(LinkManagerVerboseLog) << "Waiting for" << location << "to leave its bootloader";
            continue;
        }
        if (_portAlreadyConnected(location) || location == _autoConnectRTKPort) {
            continue;
        }
        const auto waiting = _autoconnectWaitList.find(location);
        if (waiting == _autoconnectWaitList.end()) {
            _autoconnectWaitList.insert(location, 1);
            continue;
        }
        if (++waiting.value() * autoConnectIntervalMsecs <= autoConnectWaitMsecs) {
            continue;
        }
        _autoconnectWaitList.erase(waiting);
        _openAutoConnectPort(portInfo, boardType, boardName);
    }

    if (!_autoConnectRTKPort.isEmpty() && !currentPorts.contains(_autoConnectRTKPort)) {
        qCDebug(LinkManagerLog) << "RTK receiver unplugged:" << _autoConnectRTKPort;
        if (RtkBaseStation* const baseStation = RtkBaseStation::installed()) {
            baseStation->stopReceiver();
        }
        _autoConnectRTKPort.clear();
    }
    // A port that went away and comes back is a change: its failure is told again.
    for (auto reported = _reportedDynamicLinkErrors.begin(); reported != _reportedDynamicLinkErrors.end();) {
        if (!reported->systemLocation.isEmpty() && !currentPorts.contains(reported->systemLocation)) {
            reported = _reportedDynamicLinkErrors.erase(reported);
        } else {
            ++reported;
        }
    }
}

void LinkManager::_openAutoConnectPort(
    const KVXSerialPortInfo& portInfo, KVXSerialPortInfo::BoardType boardType, const QString& boardName)
{
    const QString location = portInfo.systemLocation().trimmed();
    const QString linkName = tr("%1 on %2 (AutoConnect)").arg(boardName, portInfo.portName().trimmed());
    SerialConfiguration* serialConfig = nullptr;
    switch (boardType) {
    case KVXSerialPortInfo::Pixhawk:
        serialConfig = new SerialConfiguration(linkName);
        // A board on the USB cable needs no signing.
        serialConfig->setUsbDirect(true);
        break;
    case KVXSerialPortInfo::SiKRadio:
    case KVXSerialPortInfo::OpenPilot:
        serialConfig = new SerialConfiguration(linkName);
        break;
    case KVXSerialPortInfo::RTKGPS:
        _autoConnectRTKPort = location;
        RtkBaseStation::installed()->startReceiver(location, boardName);
        return;
    default:
        qCWarning(LinkManagerLog) << "Internal error: Unknown board type" << boardType;
        return;
    }
    serialConfig->setBaud(boardType == KVXSerialPortInfo::SiKRadio ? 57600 : 115200);
    serialConfig->setDynamic(true);
    serialConfig->setPortName(location);
    serialConfig->setAutoConnect(true);
    qCDebug(LinkManagerLog) << "New auto-connect serial link" << serialConfig->name();
    // Not in the configuration list: it is never shown as a saved link and goes with its link.
    createConnectedLink(SharedLinkConfigurationPtr(serialConfig));
}

bool LinkManager::_allowAutoConnectToBoard(KVXSerialPortInfo::BoardType boardType) const
{
    switch (boardType) {
    case KVXSerialPortInfo::Pixhawk:
        return CommsSettings::autoConnectPixhawk();
    case KVXSerialPortInfo::SiKRadio:
        return CommsSettings::autoConnectSiKRadio();
    case KVXSerialPortInfo::OpenPilot:
        return CommsSettings::autoConnectLibrePilot();
    case KVXSerialPortInfo::RTKGPS: {
        // Without a base station nothing could take the receiver.
        const RtkBaseStation* const baseStation = RtkBaseStation::installed();
        return CommsSettings::autoConnectRTKGPS() && baseStation && !baseStation->receiverRunning();
    }
    default:
        qCWarning(LinkManagerLog) << "Internal error: Unknown board type" << boardType;
        return false;
    }
}

bool LinkManager::_portAlreadyConnected(const QString& systemLocation) const
{
    const QString location = systemLocation.trimmed();
    for (const SharedLinkInterfacePtr& link : _links) {
        const auto* serialConfig = qobject_cast<const SerialConfiguration*>(link->linkConfiguration().get());
        if (serialConfig && serialConfig->portName() == location) {
            return true;
        }
    }
    return false;
}

void LinkManager::_addMavlinkForwardingLink()
{
    if (!CommsSettings::forwardMavlink() || mavlinkForwardingLink()) {
        return;
    }
    const QString hostName = CommsSettings::forwardMavlinkHostName();
    // A host that cannot be used is tried again only once the setting changes: every pass would
    // warn again and block on the name lookup.
    if (hostName == _unusableForwardHostName) {
        return;
    }
    bool hostUsable = true;
    _createDynamicForwardLink(forwardingLinkName, hostName, &hostUsable);
    _unusableForwardHostName = hostUsable ? QString() : hostName;
}

void LinkManager::createMavlinkForwardingSupportLink()
{
    const QString hostName = CommsSettings::forwardMavlinkAPMSupportHostName();
    if (!_createDynamicForwardLink(supportForwardingLinkName, hostName)) {
        KVXAppServices::showAppMessage(
            tr("Support server \"%1\" is not a host name followed by a colon and a port; nothing is forwarded.")
                .arg(hostName));
        return;
    }
    _mavlinkSupportForwardingEnabled = true;
    emit mavlinkSupportForwardingEnabledChanged();
}

bool LinkManager::_createDynamicForwardLink(const char* name, const QString& hostName, bool* hostUsable)
{
    if (hostUsable) {
        *hostUsable = false;
    }
    QString host;
    quint16 port = 0;
    // A target without a usable port would make a link that forwards nowhere.
    if (!AppSettings::parseHostAndPort(hostName, host, port)) {
        qCWarning(LinkManagerLog) << "Forwarding host" << hostName << "is not host:port; no link to it";
        return false;
    }
    const QString linkName = QLatin1String(name);
    // A forwarding link that went down leaves its configuration behind: it is replaced, since the
    // host may have changed since.
    if (const SharedLinkConfigurationPtr old = _dynamicConfiguration(LinkConfiguration::TypeUdp, linkName)) {
        if (!old->link()) {
            _removeConfiguration(old.get());
        }
    }
    auto* const udpConfig = new UDPConfiguration(linkName);
    udpConfig->setDynamic(true);
    // Its own port, chosen by the system: on the auto-connect link's port it would take the
    // vehicles' datagrams away from that link.
    udpConfig->setLocalPort(0);
    udpConfig->addHost(host, port);
    if (udpConfig->targets().isEmpty()) {
        delete udpConfig;
        return false;
    }
    if (hostUsable) {
        *hostUsable = true;
    }
    qCDebug(LinkManagerLog) << "New forwarding link" << linkName << host << port;
    return createConnectedLink(addConfiguration(udpConfig));
}
