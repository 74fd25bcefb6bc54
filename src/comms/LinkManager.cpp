/*
 * Owns the link configurations and the connected links, and carries a link from its configuration
 * through connecting to removal. Configurations come from the settings file, from an editor or
 * from a log replay, and createConnectedLink turns one into a link with a MAVLink channel, wired
 * to the protocol. Every link leaves through _dropLink, whether it refused to connect, reported
 * its disconnection or was cut off at shutdown. The list of links and the channel bit mask have to
 * change together, or channels run out or are shared. Loops that can call back into the manager
 * run over copies of its lists.
 */
#include "LinkManager.h"

#include "BluetoothLink.h"
#include "KVXAppServices.h"
#include "KVXDeviceInfo.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"
#include "LinkFactory.h"
#include "LinkInterface.h"
#include "LogReplayConfiguration.h"
#include "LogReplayLink.h"
#include "LogReplayLinkController.h"
#include "MAVLinkProtocol.h"
#include "QmlObjectListModel.h"
#include "SerialConfiguration.h"
#include "SerialLink.h"
#include "SerialPortScanner.h"
#include "SettingsHooks.h"
#include "TCPLink.h"
#include "UDPLink.h"
#include "UdpIODevice.h"
#include "VehicleCountSource.h"
#include "mavlink_wire.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QAbstractSocket>
#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(LinkManagerLog, "kvx.comms.linkmanager")
KVX_LOGGING_CATEGORY(LinkManagerVerboseLog, "kvx.comms.linkmanager:verbose")

namespace {

// A corrupt settings file must not make the load loop run for ever.
constexpr int maxStoredConfigurations = 1000;

} // namespace

LinkManager* LinkManager::instance()
{
    return KVXProcessWide<LinkManager>::instance();
}

LinkManager::LinkManager(QObject* parent)
    : QObject(parent)
    , _qmlConfigurations(new QmlObjectListModel(this))
    , _autoConnectTimer(new QTimer(this))
    , _nmeaSocket(new UdpIODevice(this))
{
    // Keeps the QML engine's garbage collector from deleting the manager once it has been handed
    // to QML.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // A changed key takes effect on every connected link at once.
    SettingsHooks::setSigningKeyChangedHandler([this](const QString&) { resetMavlinkSigning(); });
}

LinkManager::~LinkManager()
{
    // The scanner may be deleted only when its thread has stopped, so quit() is followed by a wait
    // with a time limit.
    if (_portScanThread) {
        _portScanThread->quit();
        if (_portScanThread->wait(portScanThreadWaitMsecs)) {
            _portScanner.reset();
        } else {
            // Still inside the system's port listing: the scanner is left to the process's end
            // rather than deleted under its thread.
            qCWarning(LinkManagerLog) << "Serial port scanner did not stop in time";
            static_cast<void>(_portScanner.release());
            // A QThread destroyed while running aborts the process. Without a parent it is not
            // deleted along with the manager.
            _portScanThread->setParent(nullptr);
        }
    }
    // The handler captured this, so it has to go before the object does.
    SettingsHooks::setSigningKeyChangedHandler(nullptr);
    // The model holds plain pointers to configurations the list owns: empty it first.
    _qmlConfigurations->clear();
    for (const SharedLinkInterfacePtr& link : std::as_const(_links)) {
        // Links can outlive the manager, as vehicles also hold them. Cutting the signals here
        // keeps a late one from running a handler on a half-destroyed manager.
        QObject::disconnect(link.get(), nullptr, this, nullptr);
    }
}

// The uncreatable types give QML their enums and properties but no way to make an object; the
// replay controller is the one type QML may instantiate. LinkInterface is registered under two
// modules, so either import finds it. The metatype registrations let those types travel through
// queued signals.
void LinkManager::registerQmlTypes()
{
    const QString reason = QStringLiteral("Reference only");
    qmlRegisterUncreatableType<LinkManager>("Korvane", 1, 0, "LinkManager", reason);
    qmlRegisterUncreatableType<LinkConfiguration>("Korvane", 1, 0, "LinkConfiguration", reason);
    qmlRegisterUncreatableType<LinkInterface>("Korvane", 1, 0, "LinkInterface", reason);
    qmlRegisterUncreatableType<LinkInterface>("Korvane.Vehicle", 1, 0, "LinkInterface", reason);
    qmlRegisterUncreatableType<LogReplayLink>("Korvane", 1, 0, "LogReplayLink", reason);
    qmlRegisterType<LogReplayLinkController>("Korvane", 1, 0, "LogReplayLinkController");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    qRegisterMetaType<LinkInterface*>("LinkInterface*");
    qRegisterMetaType<KVXSerialPortInfo>("KVXSerialPortInfo");
}

QStringList LinkManager::serialBaudRates() const
{
    return SerialConfiguration::standardBaudRateStrings();
}

QStringList LinkManager::serialPortStrings()
{
    // The list is read from the system on first use and then kept. It is refreshed when a serial
    // configuration is created or opened for editing; while it is empty, each call looks again.
    if (_serialPortDisplayList.isEmpty()) {
        _updateSerialPorts();
    }
    return _serialPortDisplayList;
}

QStringList LinkManager::serialPorts()
{
    if (_serialPortList.isEmpty()) {
        _updateSerialPorts();
    }
    return _serialPortList;
}

void LinkManager::_updateSerialPorts()
{
    _serialPortList.clear();
    _serialPortDisplayList.clear();
    // Both lists are filled in the same pass, so entry i of one and entry i of the other are the
    // same port: the system location in the first, the display name in the second.
    for (const KVXSerialPortInfo& info : KVXSerialPortInfo::availablePorts()) {
        const QString location = info.systemLocation().trimmed();
        _serialPortList.append(location);
        _serialPortDisplayList.append(SerialConfiguration::portNameFromSystemLocation(location));
    }
}

bool LinkManager::isBluetoothAvailable() const
{
    return KVXDeviceInfo::isBluetoothAvailable();
}

QStringList LinkManager::linkTypeStrings() const
{
    // The order follows the LinkType numbers, so an entry's index is its type: index 2 is TCP, as
    // TypeTcp is 2. A new type needs its string at the same place. Being static, the texts are
    // translated once, at the first call.
    static const QStringList strings = { tr("Serial"), tr("UDP"), tr("TCP"), tr("Bluetooth"), tr("Log Replay") };
    if (strings.size() != LinkConfiguration::TypeLast) {
        qCWarning(LinkManagerLog) << Q_FUNC_INFO << "Internal error";
    }
    return strings;
}

// The result is not yet in the manager's list. It gets there through endCreateConfiguration; until
// then the manager does not own it. An unknown type gives null.
LinkConfiguration* LinkManager::createConfiguration(int type, const QString& name)
{
    if (type == LinkConfiguration::TypeSerial) {
        _updateSerialPorts();
    }
    return LinkConfiguration::createSettings(type, name);
}

// Hands out a separate copy, so the edits do not touch the original until endConfigurationEditing
// copies them back. Each copy has to end in that call or in cancelConfigurationEditing, which
// delete it.
LinkConfiguration* LinkManager::startConfigurationEditing(LinkConfiguration* config)
{
    if (!config) {
        qCWarning(LinkManagerLog) << Q_FUNC_INFO << "Internal error";
        return nullptr;
    }
    if (config->type() == LinkConfiguration::TypeSerial) {
        _updateSerialPorts();
    }
    return LinkConfiguration::duplicateSettings(config);
}

void LinkManager::cancelConfigurationEditing(LinkConfiguration* editedConfig)
{
    if (editedConfig) {
        // QML may still hold the copy for the rest of this event.
        editedConfig->deleteLater();
    }
}

void LinkManager::endConfigurationEditing(LinkConfiguration* config, LinkConfiguration* editedConfig)
{
    if (!config || !editedConfig) {
        qCWarning(LinkManagerLog) << Q_FUNC_INFO << "Internal error";
        return;
    }
    // The original object is kept and overwritten, so a connected link and the QML model go on
    // pointing to the same configuration.
    config->copyFrom(editedConfig);
    saveLinkConfigurations();
    // Emitted even when the name is the same as before, so views refresh after any edit.
    emit config->nameChanged(config->name());
    editedConfig->deleteLater();
}

void LinkManager::endCreateConfiguration(LinkConfiguration* config)
{
    if (!config) {
        qCWarning(LinkManagerLog) << Q_FUNC_INFO << "Internal error";
        return;
    }
    // From here the list owns the object, and the caller must not delete it.
    addConfiguration(config);
    saveLinkConfigurations();
}

void LinkManager::removeConfiguration(LinkConfiguration* config)
{
    if (!config) {
        qCWarning(LinkManagerLog) << Q_FUNC_INFO << "Internal error";
        return;
    }
    // The link is told to close while the configuration is certainly alive. A link that takes time
    // to close holds its own shared pointer to the configuration, so removing it from the list
    // meanwhile does not pull it away.
    if (LinkInterface* const link = config->link()) {
        link->disconnect();
    }
    _removeConfiguration(config);
    saveLinkConfigurations();
}

void LinkManager::_removeConfiguration(const LinkConfiguration* config)
{
    // The model goes first because it holds a plain pointer, and the removal from the list below
    // may destroy the object.
    const qsizetype modelIndex = _qmlConfigurations->objectList().indexOf(const_cast<LinkConfiguration*>(config));
    if (modelIndex >= 0) {
        _qmlConfigurations->removeAt(int(modelIndex));
    }
    for (qsizetype i = 0; i < _configurations.size(); i++) {
        if (_configurations[i].get() == config) {
            _configurations.removeAt(i);
            return;
        }
    }
    qCWarning(LinkManagerLog) << Q_FUNC_INFO << "called with unknown config";
}

// Takes ownership. Call it once for each object: a second shared pointer made from the same plain
// pointer would count separately and delete the object twice.
SharedLinkConfigurationPtr LinkManager::addConfiguration(LinkConfiguration* config)
{
    _qmlConfigurations->append(config);
    _configurations.append(SharedLinkConfigurationPtr(config));
    return _configurations.last();
}

// Looks up the shared pointer that already owns the object instead of making a new one. A
// configuration not in the list is ignored.
void LinkManager::createConnectedLink(LinkConfiguration* config)
{
    for (const SharedLinkConfigurationPtr& shared : std::as_const(_configurations)) {
        if (shared.get() == config) {
            createConnectedLink(shared);
            return;
        }
    }
}

// Only constructs the link: no channel, no connection. Null means that neither the factory nor a
// built-in type could make it.
SharedLinkInterfacePtr LinkManager::_createLink(const SharedLinkConfigurationPtr& config)
{
    if (LinkFactory* const factory = LinkFactory::installed()) {
        if (SharedLinkInterfacePtr link = factory->createLink(config)) {
            return link;
        }
    }
    // The serial, UDP, TCP, Bluetooth and log replay links are made here by type.
    switch (config->type()) {
    case LinkConfiguration::TypeSerial:
        return std::make_shared<SerialLink>(config);
    case LinkConfiguration::TypeUdp:
        return std::make_shared<UDPLink>(config);
    case LinkConfiguration::TypeTcp:
        return std::make_shared<TCPLink>(config);
    case LinkConfiguration::TypeBluetooth:
        return std::make_shared<BluetoothLink>(config);
    case LinkConfiguration::TypeLogReplay:
        // The type number alone is not enough, since a configuration of another class can report
        // the same type; the replay link is made only for the real class.
        if (qobject_cast<LogReplayConfiguration*>(config.get())) {
            return std::make_shared<LogReplayLink>(config);
        }
        return SharedLinkInterfacePtr();
    default:
        return SharedLinkInterfacePtr();
    }
}

LogReplayLink* LinkManager::startLogReplay(const QString& logFile)
{
    auto* const config = new LogReplayConfiguration(tr("Log Replay"));
    config->setFilename(logFile);
    // Replaces the general title with the file name, so "logs/flight1.tlog" is listed as
    // "flight1.tlog".
    config->setName(QFileInfo(logFile).fileName());
    const SharedLinkConfigurationPtr shared = addConfiguration(config);
    if (!createConnectedLink(shared)) {
        return nullptr;
    }
    // createConnectedLink returns just a bool, so the link is fetched from the configuration it
    // was set on. The cast gives null if a factory supplied a link of another class.
    return qobject_cast<LogReplayLink*>(shared->link());
}

QString LinkManager::logFileFromUrl(const QUrl& url) const
{
    // A local file becomes a path with the platform's separators, such as C:\logs\a.tlog on
    // Windows; any other URL is passed on as its text.
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
}

QUrl LinkManager::folderUrl(const QString& folder) const
{
    return folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder);
}

// Makes the link, gives it a channel, lists it, wires its signals and only then opens it. True
// means that opening has started; success arrives later as connected(). On false the link is gone
// again, its channel is free and the configuration stays as it was in the list.
bool LinkManager::createConnectedLink(const SharedLinkConfigurationPtr& config)
{
    if (!config) {
        return false;
    }
    const SharedLinkInterfacePtr link = _createLink(config);
    if (!link) {
        return false;
    }
    // A link without a channel cannot be parsed. It is in no list yet, so the local pointer's end
    // destroys it.
    if (!link->_allocateMavlinkChannel()) {
        qCWarning(LinkManagerLog) << "Link failed to setup mavlink channels";
        return false;
    }

    // Listed before connect(), since _linkDisconnected ignores links it does not find here. The
    // configuration holds a weak reference, so this entry is what keeps the link alive after the
    // return.
    _links.append(link);
    config->setLink(link);

    MAVLinkProtocol* const protocol = MAVLinkProtocol::instance();
    // The lambda captures a plain pointer: a shared one stored in the link's own connection would
    // keep the link alive for ever.
    connect(link.get(), &LinkInterface::communicationError, this,
        [this, rawLink = link.get()](
            const QString& title, const QString& error) { _reportLinkError(rawLink, title, error); });
    if (config->isDynamic()) {
        // A link that made it is a change: its next failure is worth telling again.
        connect(link.get(), &LinkInterface::connected, this,
            [this, name = config->name()] { _reportedDynamicLinkErrors.remove(name); });
    }
    connect(link.get(), &LinkInterface::bytesReceived, protocol, &MAVLinkProtocol::receiveBytes);
    connect(link.get(), &LinkInterface::bytesSent, protocol, &MAVLinkProtocol::logSentBytes);
    connect(link.get(), &LinkInterface::disconnected, this, &LinkManager::_linkDisconnected);

    protocol->resetMetadataForLink(link.get());
    // The newly allocated channel starts with the MAVLink 1 flag set, so the version in use is
    // applied again.
    protocol->setProtocolVersion(protocol->currentVersion());

    // Comes last because a link may emit signals from inside connect(), and the handlers have to
    // be in place by then.
    if (!link->connect()) {
        qCDebug(LinkManagerLog) << "Link refused to connect:" << config->name();
        _dropLink(link.get());
        // _dropLink keeps the link alive until the event loop runs, so the weak reference would
        // still reach it; it is cleared by hand.
        config->setLink(SharedLinkInterfacePtr());
        return false;
    }
    qCDebug(LinkManagerLog) << "Link connecting:" << config->name() << "channel" << link->mavlinkChannel();
    return true;
}

void LinkManager::_reportLinkError(const LinkInterface* link, const QString& title, const QString& error)
{
    // The auto-connect retries what fails; the operator hears of each failure once.
    const SharedLinkConfigurationPtr config = link->linkConfiguration();
    // One error is remembered for each configuration name. A, A, B, A is shown as A, B, A: the
    // second A equals the remembered one, B replaces it, and the last A differs from B. Links that
    // are not dynamic report every time.
    if (config && config->isDynamic()) {
        const ReportedError reported = _reportedDynamicLinkErrors.value(config->name());
        if (reported.error == error) {
            qCDebug(LinkManagerLog) << "Not shown again:" << error;
            return;
        }
        const auto* serialConfig = qobject_cast<const SerialConfiguration*>(config.get());
        _reportedDynamicLinkErrors.insert(
            config->name(), { serialConfig ? serialConfig->portName() : QString(), error });
    }
    // The arguments are swapped compared with the signal: the message comes first here, then the
    // title.
    KVXAppServices::showAppMessage(error, title);
}

void LinkManager::_linkDisconnected()
{
    // sender() is valid only while a signal is calling this slot, so it must not be called
    // directly.
    auto* const link = qobject_cast<LinkInterface*>(sender());
    // A link already dropped may still report; it must not be handled twice.
    if (!link || !containsLink(link)) {
        return;
    }
    _dropLink(link);
}

// Takes a link out of the manager without asking it to close. A link that is not in the list is
// left alone, so a repeated call does nothing.
void LinkManager::_dropLink(LinkInterface* link)
{
    for (qsizetype i = 0; i < _links.size(); i++) {
        if (_links[i].get() != link) {
            continue;
        }
        // Removing the list entry may give up the last other reference, so this one carries the
        // link through the rest of the function and into the queued call.
        const SharedLinkInterfacePtr keep = _links[i];
        // The signals are cut before the channel is freed, so bytes that arrive later do not reach
        // the protocol from a link without a channel. Two receivers were connected, so both have
        // to be disconnected.
        QObject::disconnect(link, nullptr, this, nullptr);
        if (MAVLinkProtocol* const protocol = MAVLinkProtocol::instance()) {
            QObject::disconnect(link, nullptr, protocol, nullptr);
        }
        link->freeMavlinkChannel();
        _links.removeAt(i);
        // The link may be inside its own signal emission: it must outlive it.
        QMetaObject::invokeMethod(
            this, [keep] {}, Qt::QueuedConnection);
        return;
    }
}

// Entries lie under Link0, Link1 and so on, with their number in count. A bad entry is skipped and
// the others still load: with count 3 and no name in Link1, Link0 and Link2 are added, and the
// next save numbers them 0 and 1. Loading appends to the list and does not clear it first.
void LinkManager::loadLinkConfigurations()
{
    QSettings settings;
    const QString group = QLatin1String(settingsGroup);
    if (!settings.contains(group + QStringLiteral("/count"))) {
        return;
    }
    // Text that is not a number reads as 0, and a zero or negative count loads nothing.
    int count = settings.value(group + QStringLiteral("/count")).toInt();
    if (count > maxStoredConfigurations) {
        qCWarning(LinkManagerLog) << "Link Configuration count" << count << "is implausible; reading"
                                  << maxStoredConfigurations;
        count = maxStoredConfigurations;
    }
    for (int i = 0; i < count; i++) {
        const QString root = group + QStringLiteral("/Link%1").arg(i);
        if (!settings.contains(root + QStringLiteral("/type"))) {
            qCWarning(LinkManagerLog) << "Link Configuration" << root << "has no type.";
            continue;
        }
        bool ok = false;
        const int type = settings.value(root + QStringLiteral("/type")).toInt(&ok);
        // Without the check of ok, unreadable text would convert to 0 and pass as a serial link.
        // Valid types are 0 to 4.
        if (!ok || type < 0 || type >= LinkConfiguration::TypeLast) {
            qCWarning(LinkManagerLog) << "Link Configuration" << root
                                      << "an invalid type:" << static_cast<LinkConfiguration::LinkType>(type);
            continue;
        }
        if (!settings.contains(root + QStringLiteral("/name"))) {
            qCWarning(LinkManagerLog) << "Link Configuration" << root << "has no name.";
            continue;
        }
        const QString name = settings.value(root + QStringLiteral("/name")).toString();
        if (name.isEmpty()) {
            qCWarning(LinkManagerLog) << "Link Configuration" << root << "has an empty name.";
            continue;
        }
        LinkConfiguration* const config = LinkConfiguration::createSettings(type, name);
        if (!config) {
            qCWarning(LinkManagerLog) << "Link Configuration" << root << "of type"
                                      << static_cast<LinkConfiguration::LinkType>(type) << "cannot be made.";
            continue;
        }
        // Missing flags read as false, so an entry without these keys still loads.
        config->setAutoConnect(settings.value(root + QStringLiteral("/auto"), false).toBool());
        config->setHighLatency(settings.value(root + QStringLiteral("/high_latency"), false).toBool());
        config->loadSettings(settings, root);
        addConfiguration(config);
    }
}

void LinkManager::saveLinkConfigurations()
{
    QSettings settings;
    const QString group = QLatin1String(settingsGroup);
    // The whole group is cleared first, or entries from a longer earlier list would stay behind
    // the new ones.
    settings.remove(group);
    int saved = 0;
    for (const SharedLinkConfigurationPtr& config : std::as_const(_configurations)) {
        if (!config) {
            qCWarning(LinkManagerLog) << "Internal error for link configuration in LinkManager";
            continue;
        }
        if (config->isDynamic()) {
            continue;
        }
        // Numbered by what has been written, not by list position, so skipped entries leave no
        // gap. With three configurations and a dynamic one in the middle, Link0 and Link1 are
        // written and count is 2.
        const QString root = group + QStringLiteral("/Link%1").arg(saved);
        settings.setValue(root + QStringLiteral("/name"), config->name());
        settings.setValue(root + QStringLiteral("/type"), int(config->type()));
        settings.setValue(root + QStringLiteral("/auto"), config->isAutoConnect());
        settings.setValue(root + QStringLiteral("/high_latency"), config->isHighLatency());
        config->saveSettings(settings, root);
        saved++;
    }
    settings.setValue(group + QStringLiteral("/count"), saved);
}

void LinkManager::startAutoConnectedLinks()
{
    // A copy, because signals emitted while a link connects may change the list. A link that fails
    // does not stop the ones after it.
    const QList<SharedLinkConfigurationPtr> configurations = _configurations;
    for (const SharedLinkConfigurationPtr& config : configurations) {
        if (config->isAutoConnect()) {
            createConnectedLink(config);
        }
    }
}

uint8_t LinkManager::allocateMavlinkChannel()
{
    // Takes the lowest free channel. With channels 0 and 2 in use the mask is 5; bit 1 is clear,
    // so channel 1 is returned and the mask becomes 7. The mask is handled as 16 bits, so there
    // can be no more than 16 channels.
    for (uint8_t channel = 0; channel < MAVLINK_COMM_NUM_BUFFERS; channel++) {
        if (_mavlinkChannelsUsedBitMask & (1u << channel)) {
            continue;
        }
        mavlink_status_t* const status = mavlink_get_channel_status(channel);
        // The channel's last user may have stopped in the middle of a message; the parser must not
        // continue it with the new link's bytes.
        status->parse_state = MAVLINK_PARSE_STATE_IDLE;
        // MAVLink 1 until MAVLink 2 is heard; the caller sets the version in use right after.
        status->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
        _mavlinkChannelsUsedBitMask |= uint16_t(1u << channel);
        qCDebug(LinkManagerLog) << "allocateMavlinkChannel" << channel;
        return channel;
    }
    qCWarning(LinkManagerLog) << "allocateMavlinkChannel: all channels reserved!";
    return LinkInterface::invalidChannel;
}

void LinkManager::freeMavlinkChannel(uint8_t channel)
{
    // This also catches invalidChannel, 255, for which the shift below would be undefined.
    if (channel >= MAVLINK_COMM_NUM_BUFFERS) {
        return;
    }
    qCDebug(LinkManagerLog) << "freeMavlinkChannel" << channel;
    // Clears one bit and leaves the rest: a mask of 7 without channel 1 becomes 5. A bit that is
    // already clear stays clear.
    _mavlinkChannelsUsedBitMask &= uint16_t(~(1u << channel));
}

SharedLinkInterfacePtr LinkManager::sharedPointerForLink(LinkInterface* link) const
{
    // The pointer is only compared, not followed. A link that has been dropped is not found, even
    // if others still hold it.
    for (const SharedLinkInterfacePtr& shared : _links) {
        if (shared.get() == link) {
            return shared;
        }
    }
    qCWarning(LinkManagerLog) << Q_FUNC_INFO << "returning nullptr";
    return SharedLinkInterfacePtr();
}

bool LinkManager::isUsbDirectLink(const LinkInterface* link) const
{
    // A null link fails this cast too and gives false. Both the link's class and its
    // configuration's USB flag have to agree.
    if (!qobject_cast<const SerialLink*>(link)) {
        return false;
    }
    const auto* config = qobject_cast<const SerialConfiguration*>(link->linkConfiguration().get());
    return config && config->usbDirect();
}

bool LinkManager::containsLink(const LinkInterface* link) const
{
    for (const SharedLinkInterfacePtr& shared : _links) {
        if (shared.get() == link) {
            return true;
        }
    }
    return false;
}

void LinkManager::disconnectAll()
{
    // A link that closes at once emits disconnected() inside the call, and _linkDisconnected then
    // removes it from _links, which would upset a loop over the list itself.
    const QList<SharedLinkInterfacePtr> links = _links;
    for (const SharedLinkInterfacePtr& link : links) {
        link->disconnect();
    }
}

void LinkManager::resetMavlinkSigning()
{
    // A failure on one link is logged by initMavlinkSigning and does not keep the others from
    // taking the new key.
    for (const SharedLinkInterfacePtr& link : std::as_const(_links)) {
        link->initMavlinkSigning();
    }
}

SharedLinkInterfacePtr LinkManager::_forwardingLink(const char* name) const
{
    const QString linkName = QLatin1String(name);
    for (const SharedLinkInterfacePtr& link : _links) {
        const SharedLinkConfigurationPtr config = link->linkConfiguration();
        // The name alone is not enough: a TCP or serial link that a user gave the same name is
        // passed over. The first match wins, and null means no such link is connected.
        if (config && config->type() == LinkConfiguration::TypeUdp && config->name() == linkName) {
            return link;
        }
    }
    return SharedLinkInterfacePtr();
}

SharedLinkInterfacePtr LinkManager::mavlinkForwardingLink() const
{
    return _forwardingLink(forwardingLinkName);
}

SharedLinkInterfacePtr LinkManager::mavlinkForwardingSupportLink() const
{
    return _forwardingLink(supportForwardingLinkName);
}

// Only records the state and its reason; links that are open stay open.
void LinkManager::setConnectionsSuspended(const QString& reason)
{
    _connectionsSuspended = true;
    _connectionsSuspendedReason = reason;
}

int LinkManager::shutdownTimeoutMsecs() const
{
    return KVXAppServices::testMode() ? testModeShutdownVehicleWaitMsecs : shutdownVehicleWaitMsecs;
}

void LinkManager::shutdown()
{
    // disconnectAll only starts the closing. The event loop inside _waitForVehicles is what lets
    // closings that take time finish, so the wait has to come after it.
    setConnectionsSuspended(tr("Shutdown"));
    disconnectAll();
    _waitForVehicles();
}

void LinkManager::_waitForVehicles()
{
    // Removing the last vehicle stops and saves the telemetry log, so the vehicles are given time
    // to go; a vehicle that hangs on does not keep the application from closing.
    if (VehicleCountSource::liveVehicleCount() > 0) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        // Whichever comes first ends the loop, the deadline or the last vehicle's removal. Without
        // an installed source only the deadline can.
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (VehicleCountSource* const source = VehicleCountSource::installed()) {
            connect(source, &VehicleCountSource::liveVehicleRemoved, &loop, [&loop] {
                if (VehicleCountSource::liveVehicleCount() == 0) {
                    loop.quit();
                }
            });
        }
        deadline.start(shutdownTimeoutMsecs());
        // Other events go on being handled, so links and vehicles can finish, while user input is
        // held back and cannot start something new during shutdown.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Both ways out of the loop lead here, so the vehicles are counted again to tell them apart.
    if (const int remaining = VehicleCountSource::liveVehicleCount(); remaining > 0) {
        qCWarning(LinkManagerLog) << "Shutdown: vehicles still present after" << shutdownTimeoutMsecs()
                                  << "ms:" << remaining << "- closing the remaining links";
        // _dropLink takes entries out of _links, so the loop needs its own copy.
        const QList<SharedLinkInterfacePtr> links = _links;
        for (const SharedLinkInterfacePtr& link : links) {
            // The plain pointer outlives the temporary it is taken from because the link itself
            // still holds the configuration.
            if (LinkConfiguration* const config = link->linkConfiguration().get()) {
                config->setLink(SharedLinkInterfacePtr());
            }
            // No second disconnect() and no more waiting: the signals are cut, the channel is
            // freed and the manager gives up its hold.
            _dropLink(link.get());
        }
    }
}
