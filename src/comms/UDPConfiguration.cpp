/*
 * Holds a UDP link's local port and its list of target addresses, and reads and writes both in the
 * settings. Targets enter through addHost, which resolves names to addresses and drops duplicates,
 * or are taken over whole by copyFrom. _targets is the real list; _hostList is its text form and
 * must be rebuilt after every change to it. Name lookups block the calling thread, also while
 * settings are loaded.
 */
#include "UDPConfiguration.h"

#include "CommsSettings.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QSettings>
#include <QtNetwork/QHostInfo>

#include <algorithm>

KVX_DECLARE_LOGGING_CATEGORY(UDPLinkLog)

UDPConfiguration::UDPConfiguration(const QString& name, QObject* parent)
    : LinkConfiguration(name, parent)
    , _localPort(CommsSettings::udpListenPort())
{
    const QString targetHost = CommsSettings::udpTargetHostIP();
    // An empty setting means no preset target, so a new configuration then starts with an empty
    // list.
    if (!targetHost.isEmpty()) {
        addHost(targetHost, CommsSettings::udpTargetHostPort());
    }
}

UDPConfiguration::UDPConfiguration(const UDPConfiguration& source, QObject* parent)
    : LinkConfiguration(source, parent)
{
    // Uses the same path as a later copy, so port, targets and text list are filled together.
    // Nothing is connected to the new object yet, so its signals go unheard.
    copyFrom(&source);
}

void UDPConfiguration::setLocalPort(quint16 port)
{
    if (port != _localPort) {
        _localPort = port;
        emit localPortChanged();
    }
}

bool UDPConfiguration::_splitHost(const QString& host, QString& hostPart, quint16& port) const
{
    if (!host.contains(QLatin1Char(':'))) {
        hostPart = host;
        // The local port is copied at this moment: a target added this way keeps it when
        // setLocalPort is called later.
        port = _localPort;
        return true;
    }
    const QStringList parts = host.split(QLatin1Char(':'));
    bool ok = false;
    // Exactly two parts are accepted, so an IPv6 address such as ::1, which splits into three, is
    // refused here; the overload with a separate port takes it.
    const uint portNumber = parts.size() == 2 ? parts.last().toUInt(&ok, 10) : 0;
    // A port that is not a number, 0 or beyond 65535 would make a target no datagram can reach.
    if (parts.size() != 2 || !ok || portNumber == 0 || portNumber > 65535) {
        qCWarning(UDPLinkLog) << "Invalid host format:" << host;
        return false;
    }
    hostPart = parts.first();
    port = quint16(portNumber);
    return true;
}

void UDPConfiguration::addHost(const QString& host)
{
    QString hostPart;
    quint16 port = 0;
    if (_splitHost(host, hostPart, port)) {
        addHost(hostPart, port);
    }
}

void UDPConfiguration::addHost(const QString& host, quint16 port)
{
    const QString address = resolveHostAddress(host);
    if (address.isEmpty()) {
        qCWarning(UDPLinkLog) << "Could not resolve host:" << host << "port:" << port;
        return;
    }
    const UDPClient target { QHostAddress(address), port };
    // Compared after the lookup, so a host name and the address it resolves to count as the same
    // target when the ports match.
    if (_targets.contains(target)) {
        return;
    }
    _targets.append(target);
    _rebuildHostList();
}

void UDPConfiguration::removeHost(const QString& host)
{
    if (!host.contains(QLatin1Char(':'))) {
        // The same default as in _splitHost: text without a port stands for the current local
        // port.
        removeHost(host, _localPort);
        return;
    }
    const QStringList parts = host.split(QLatin1Char(':'));
    if (parts.size() != 2) {
        qCWarning(UDPLinkLog) << "Invalid host format:" << host;
        return;
    }
    // An unresolvable name gives a null address, which matches no target.
    const UDPClient target { QHostAddress(resolveHostAddress(parts.first())), quint16(parts.last().toUInt()) };
    const qsizetype index = _targets.indexOf(target);
    if (index < 0) {
        qCWarning(UDPLinkLog) << "Could not remove unknown host:" << host << "port:" << target.port;
        return;
    }
    _targets.removeAt(index);
    _rebuildHostList();
}

void UDPConfiguration::removeHost(const QString& host, quint16 port)
{
    const QString address = resolveHostAddress(host);
    if (address.isEmpty()) {
        qCWarning(UDPLinkLog) << "Could not resolve host:" << host << "port:" << port;
        return;
    }
    // The name is looked up again, so the entry is found by the address the name has now, not by
    // the text it was added with.
    const qsizetype index = _targets.indexOf(UDPClient { QHostAddress(address), port });
    if (index < 0) {
        qCWarning(UDPLinkLog) << "Could not remove unknown host:" << host << "port:" << port;
        return;
    }
    _targets.removeAt(index);
    _rebuildHostList();
}

// Derives the text list from _targets and signals it, also when the list is empty. Every change to
// _targets has to end here, or listeners keep showing the old entries.
void UDPConfiguration::_rebuildHostList()
{
    _hostList.clear();
    for (const UDPClient& target : std::as_const(_targets)) {
        _hostList.append(target.address.toString() + QLatin1Char(':') + QString::number(target.port));
    }
    emit hostListChanged();
}

void UDPConfiguration::copyFrom(const LinkConfiguration* source)
{
    LinkConfiguration::copyFrom(source);
    const auto* udpSource = qobject_cast<const UDPConfiguration*>(source);
    // A source of another class still hands over the base class's part; port and targets then stay
    // as they are.
    if (!udpSource) {
        return;
    }
    setLocalPort(udpSource->localPort());
    _targets.clear();
    for (const UDPClient& target : std::as_const(udpSource->_targets)) {
        // Copied directly instead of through addHost: the source's addresses are already resolved,
        // so no lookup is needed.
        _targets.append(target);
        _rebuildHostList();
    }
    // The loop does not run for an empty source, so without this call the previous targets would
    // remain in the text list.
    if (_targets.isEmpty()) {
        _rebuildHostList();
    }
}

void UDPConfiguration::loadSettings(QSettings& settings, const QString& root)
{
    // A settings file is read with the rules the editor applies: a port outside 1 to 65535, or not a
    // number, would wrap into another port through the 16-bit value.
    const auto storedPort = [&settings](const QString& key, quint16& port) {
        bool ok = false;
        const uint value = settings.value(key).toUInt(&ok);
        // On failure the caller's port is left untouched, which lets localPort below keep its
        // default.
        if (!ok || value == 0 || value > 65535) {
            return false;
        }
        port = quint16(value);
        return true;
    };
    const QString portKey = root + QStringLiteral("/port");
    quint16 localPort = quint16(CommsSettings::udpListenPort());
    // A missing key quietly takes the default listen port; a key that is present but invalid also
    // logs a warning.
    if (settings.contains(portKey) && !storedPort(portKey, localPort)) {
        qCWarning(UDPLinkLog) << "Link Configuration" << root << "has an invalid port:" << settings.value(portKey)
                              << "- using" << localPort;
    }
    setLocalPort(localPort);
    _targets.clear();
    // The stored count is only an upper bound: a corrupt count must not keep the start-up busy for
    // hours with lookups of keys that cannot be there. Each target needs keys of its own.
    settings.beginGroup(root);
    const qsizetype storedKeys = settings.childKeys().size();
    // The group must be closed before the lookups below, since their keys already begin with root
    // and would get it twice.
    settings.endGroup();
    // With the six keys port, hostCount, host0, port0, host1 and port1, a stored count of 1000000
    // becomes 6; rounds 2 to 5 find no keys and are skipped. A negative or unreadable count gives
    // 0.
    const qsizetype hostCount
        = std::clamp<qsizetype>(settings.value(root + QStringLiteral("/hostCount"), 0).toLongLong(), 0, storedKeys);
    for (qsizetype i = 0; i < hostCount; i++) {
        const QString hostKey = root + QStringLiteral("/host%1").arg(i);
        const QString targetPortKey = root + QStringLiteral("/port%1").arg(i);
        if (!settings.contains(hostKey) || !settings.contains(targetPortKey)) {
            continue;
        }
        quint16 targetPort = 0;
        if (!storedPort(targetPortKey, targetPort)) {
            qCWarning(UDPLinkLog) << "Link Configuration" << root << "has an invalid port for"
                                  << settings.value(hostKey).toString() << ":" << settings.value(targetPortKey);
            // One bad entry costs just that target; the ones after it are still read.
            continue;
        }
        addHost(settings.value(hostKey).toString(), targetPort);
    }
    // addHost rebuilds the list for each target it accepts, but if none was accepted the text of
    // the targets cleared above would still be there.
    _rebuildHostList();
}

void UDPConfiguration::saveSettings(QSettings& settings, const QString& root) const
{
    // Keys left from a longer list are not removed here; loadSettings stops at this count and so
    // passes them by.
    settings.setValue(root + QStringLiteral("/hostCount"), int(_targets.size()));
    settings.setValue(root + QStringLiteral("/port"), _localPort);
    for (qsizetype i = 0; i < _targets.size(); i++) {
        // Stores the resolved address, not the name typed by the user, so the next load needs no
        // lookup.
        settings.setValue(root + QStringLiteral("/host%1").arg(i), _targets[i].address.toString());
        settings.setValue(root + QStringLiteral("/port%1").arg(i), _targets[i].port);
    }
}

// Returns a literal IPv4 or IPv6 address as written, and for a name the first IPv4 address found.
// Empty means the lookup failed or gave no IPv4 address; callers treat that as unresolvable.
QString UDPConfiguration::resolveHostAddress(const QString& host)
{
    const QHostAddress address(host);
    if (!address.isNull()) {
        return host;
    }
    // This form of the lookup waits for the answer, so the calling thread stands still until the
    // resolver replies or gives up.
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError) {
        return QString();
    }
    for (const QHostAddress& candidate : info.addresses()) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            return candidate.toString();
        }
    }
    return QString();
}
