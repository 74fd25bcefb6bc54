/*
 * Keeps the list of links a vehicle is heard on and decides which one it sends over. Accepted
 * messages add links and restart their silence timers, while a periodic check marks silent links
 * as lost. Both paths, and a link's disconnection, end in _refreshPrimaryLink, which moves the
 * weak primary reference when a better choice exists. An entry holds a shared pointer and one
 * vehicle reference on its link, taken in _addLink and given back in _removeLink.
 */
#include "VehicleLinkManager.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "msgs/radio_status.h"

KVX_LOGGING_CATEGORY(VehicleLinkManagerLog, "kvx.vehicle.vehiclelinkmanager")

VehicleLinkManager::VehicleLinkManager(Vehicle* vehicle)
    : QObject(vehicle)
    , _vehicle(vehicle)
{
    _commLostCheckTimer.setInterval(commLostCheckMsecs);
    _commLostCheckTimer.setSingleShot(false);
    connect(&_commLostCheckTimer, &QTimer::timeout, this, &VehicleLinkManager::_commLostCheck);
    // The status list runs parallel to the name list, so a change in the links changes both.
    connect(this, &VehicleLinkManager::linkNamesChanged, this, &VehicleLinkManager::linkStatusesChanged);
}

// The entries' shared pointers go with the list; the links' vehicle references are left alone,
// since in normal operation every link was removed before the vehicle is deleted.
VehicleLinkManager::~VehicleLinkManager() = default;

int VehicleLinkManager::indexOfLink(LinkInterface* link) const
{
    for (int i = 0; i < _links.count(); i++) {
        if (_links[i].link.get() == link) {
            return i;
        }
    }
    return -1;
}

bool VehicleLinkManager::_isHighLatency(const LinkInterface* link)
{
    // A link without a configuration counts as normal latency here, so it is timed like the
    // others.
    const SharedLinkConfigurationPtr config = link ? link->linkConfiguration() : SharedLinkConfigurationPtr();
    return config && config->isHighLatency();
}

bool VehicleLinkManager::_isUsbDirect(const LinkInterface* link) const
{
    // Only a serial link flagged as a direct USB connection to the board counts (auto-connect flags
    // the autopilot boards it opens).
    const LinkManager* const linkManager = _vehicle->services().linkManager();
    return link && linkManager && linkManager->isUsbDirectLink(link);
}

void VehicleLinkManager::_addLink(LinkInterface* link)
{
    if (hasLink(link)) {
        qCWarning(VehicleLinkManagerLog) << "_addLink call with link which is already in the list";
        return;
    }
    LinkManager* const linkManager = _vehicle->services().linkManager();
    // The list must share ownership with the link manager, so a raw pointer it does not know is
    // not added. The link stays unlisted then, and its next message tries again.
    const SharedLinkInterfacePtr shared = linkManager ? linkManager->sharedPointerForLink(link) : nullptr;
    if (!shared) {
        return;
    }
    shared->addVehicleReference();

    LinkEntry entry;
    entry.link = shared;
    // Leaving the timer unstarted makes isValid() false, which is how messageReceivedOnLink knows
    // not to time the link.
    if (!_isHighLatency(link)) {
        entry.heartbeatElapsedTimer.start();
    }
    _links.append(entry);
    // The primary is settled before linkNamesChanged goes out, so listeners already find it in
    // place.
    _refreshPrimaryLink();
    connect(link, &LinkInterface::disconnected, this, &VehicleLinkManager::_linkDisconnected);
    emit linkNamesChanged();
    // The check runs just while there are links: it starts with the first and _removeLink stops it
    // with the last.
    if (_links.count() == 1) {
        _commLostCheckTimer.start();
    }
}

void VehicleLinkManager::_removeLink(LinkInterface* link)
{
    const int index = indexOfLink(link);
    if (index == -1) {
        qCWarning(VehicleLinkManagerLog) << "_removeLink called with link not in the list";
        return;
    }
    // The primary is only cleared here, not replaced. _linkDisconnected picks a successor
    // afterwards, whereas dropAllLinks wants none.
    if (primaryLink().get() == link) {
        _primaryLink.reset();
        emit primaryLinkChanged();
    }
    disconnect(link, &LinkInterface::disconnected, this, &VehicleLinkManager::_linkDisconnected);
    // The entry keeps the link alive until it leaves the list, even if the reference was its last.
    const SharedLinkInterfacePtr keep = _links[index].link;
    keep->removeVehicleReference();
    _links.removeAt(index);
    emit linkNamesChanged();
    if (_links.isEmpty()) {
        _commLostCheckTimer.stop();
    }
}

void VehicleLinkManager::_linkDisconnected()
{
    // sender() names the link only while the slot runs from its signal; a direct call would return
    // here.
    auto* const link = qobject_cast<LinkInterface*>(sender());
    if (!link) {
        return;
    }
    _removeLink(link);
    _refreshPrimaryLink();
    if (_links.isEmpty()) {
        emit allLinksRemoved(_vehicle);
    }
}

void VehicleLinkManager::messageReceivedOnLink(LinkInterface* link, const mavlink_message_t& message)
{
    // The telemetry radio makes these itself: they show no sign of life of the vehicle.
    if (message.msgid == MAVLINK_MSG_ID_RADIO_STATUS) {
        return;
    }
    // The first message on an unknown link just adds it, since _addLink starts the timer and a new
    // entry is not marked lost.
    const int index = indexOfLink(link);
    if (index == -1) {
        _addLink(link);
        return;
    }
    LinkEntry& entry = _links[index];
    // High-latency links are never timed.
    if (entry.heartbeatElapsedTimer.isValid()) {
        entry.heartbeatElapsedTimer.restart();
    }
    if (entry.commLost) {
        _commRegained(entry);
    }
}

QString VehicleLinkManager::_primaryOrSecondary(const LinkInterface* link) const
{
    return primaryLink().get() == link ? tr("primary") : tr("secondary");
}

void VehicleLinkManager::_announce(const QString& text, bool showMessage) const
{
    Vehicle::say(text);
    if (showMessage) {
        KVXAppServices::showAppMessage(text);
    }
}

void VehicleLinkManager::_commLostCheck()
{
    // While the check is disabled, no link is newly marked lost and this timer switches no
    // primary. Links already marked can still recover through messageReceivedOnLink.
    if (!_communicationLostEnabled) {
        return;
    }
    bool linkLost = false;
    for (LinkEntry& entry : _links) {
        if (entry.commLost || _isHighLatency(entry.link.get())) {
            continue;
        }
        // Silence is noticed at the first tick past the limit. If the last message came 200 ms
        // before a tick, the ticks read 200, 1200, 2200, 3200 and 4200 ms, and the link is lost at
        // 4200.
        if (entry.heartbeatElapsedTimer.elapsed() > heartbeatMaxElapsedMsecs) {
            entry.commLost = true;
            linkLost = true;
            // With a single link, the overall announcement below says it all, so the per-link one
            // is left out.
            if (_links.count() > 1) {
                _announce(tr("%1Communication lost on %2 link.")
                              .arg(_vehicle->speechPrefix(), _primaryOrSecondary(entry.link.get())));
            }
        }
    }
    if (linkLost) {
        emit linkStatusesChanged();
    }

    // This follows the marking loop because the choice of a primary relies on up-to-date commLost
    // flags.
    if (_refreshPrimaryLink()) {
        _announce(tr("%1Switching communication to secondary link.").arg(_vehicle->speechPrefix()), true);
    }

    if (_communicationLost) {
        return;
    }
    // One link that is not lost is enough to keep communication up. A high-latency link is never
    // marked, so its presence alone prevents an overall loss.
    for (const LinkEntry& entry : std::as_const(_links)) {
        if (!entry.commLost) {
            return;
        }
    }
    // With auto-disconnect the links go instead of the loss being announced, and
    // _communicationLost stays false.
    if (_autoDisconnect) {
        dropAllLinks();
        return;
    }
    _announce(tr("%1Communication lost").arg(_vehicle->speechPrefix()));
    _communicationLost = true;
    emit communicationLostChanged(true);
}

void VehicleLinkManager::_commRegained(LinkEntry& entry)
{
    entry.commLost = false;
    const QString prefix = _vehicle->speechPrefix();
    // The text is built before the primary is refreshed, so it names the role the link had when it
    // came back, not the one it may be about to take.
    const QString regained = _links.count() < 2
        ? tr("%1Communication regained").arg(prefix)
        : tr("%1Communication regained on %2 link").arg(prefix, _primaryOrSecondary(entry.link.get()));
    const QString switched
        = _refreshPrimaryLink() ? tr("%1Switching communication to new primary link").arg(prefix) : QString();
    _announce(regained);
    if (!switched.isEmpty()) {
        _announce(switched, true);
    }
    emit linkStatusesChanged();

    if (_communicationLost) {
        // The overall flag clears once no link is marked lost. If two links were lost, the first
        // to return leaves it set and the second clears it.
        for (const LinkEntry& other : std::as_const(_links)) {
            if (other.commLost) {
                return;
            }
        }
        _communicationLost = false;
        emit communicationLostChanged(false);
    }
}

SharedLinkInterfacePtr VehicleLinkManager::_bestPrimaryLink() const
{
    // Each pass goes through the links in the order they were added, so the earliest wins among
    // equals.
    for (const LinkEntry& entry : _links) {
        if (!entry.commLost && _isUsbDirect(entry.link.get())) {
            return entry.link;
        }
    }
    for (const LinkEntry& entry : _links) {
        if (!entry.commLost && entry.link->linkConfiguration() && !_isHighLatency(entry.link.get())) {
            return entry.link;
        }
    }
    // A high-latency primary is kept over another high-latency link, which avoids a pointless
    // switch between the two.
    if (const SharedLinkInterfacePtr current = primaryLink(); current && _isHighLatency(current.get())) {
        return current;
    }
    for (const LinkEntry& entry : _links) {
        if (!entry.commLost && _isHighLatency(entry.link.get())) {
            return entry.link;
        }
    }
    return SharedLinkInterfacePtr();
}

bool VehicleLinkManager::_refreshPrimaryLink()
{
    const SharedLinkInterfacePtr current = primaryLink();
    const int currentIndex = current ? indexOfLink(current.get()) : -1;
    // A working normal-latency primary stays, even if a USB-direct link turns up later. A
    // high-latency primary goes on to the search, so that a normal link can relieve it.
    if (currentIndex != -1 && !_links[currentIndex].commLost && !_isHighLatency(current.get())) {
        return false;
    }
    const SharedLinkInterfacePtr best = _bestPrimaryLink();
    // A lost primary that is still listed is kept when nothing better exists, so the vehicle
    // retains a link to send on. A null primary with no candidate also ends here, as both pointers
    // are null.
    if ((currentIndex != -1 && !best) || best == current) {
        return false;
    }
    // The stop is sent before the switch so that it travels over the old high-latency link; the
    // start below follows the switch so that it uses the new one.
    if (current && _isHighLatency(current.get())) {
        _sendHighLatencyControl(false);
    }
    _primaryLink = best;
    emit primaryLinkChanged();
    if (best && _isHighLatency(best.get())) {
        _sendHighLatencyControl(true);
    }
    return true;
}

void VehicleLinkManager::_sendHighLatencyControl(bool transmit)
{
    // A switch can come while the vehicle has not yet answered the previous switch, above all over
    // a satellite link. The newer wish replaces the older one: refused as a duplicate, a stop would
    // leave the costly link transmitting.
    _vehicle->commandQueue()->removeQueuedCommand(1, commandControlHighLatency);
    _vehicle->sendCommandLong(1, commandControlHighLatency, true, transmit ? 1.0f : 0.0f);
}

QString VehicleLinkManager::primaryLinkName() const
{
    const SharedLinkInterfacePtr link = primaryLink();
    const SharedLinkConfigurationPtr config = link ? link->linkConfiguration() : SharedLinkConfigurationPtr();
    return config ? config->name() : QString();
}

QStringList VehicleLinkManager::linkNames() const
{
    QStringList names;
    for (const LinkEntry& entry : _links) {
        const SharedLinkConfigurationPtr config = entry.link->linkConfiguration();
        // A link without a configuration gets an empty name, which keeps the indexes in step with
        // linkStatuses.
        names.append(config ? config->name() : QString());
    }
    return names;
}

QStringList VehicleLinkManager::linkStatuses() const
{
    QStringList statuses;
    for (const LinkEntry& entry : _links) {
        statuses.append(entry.commLost ? tr("Comm Lost") : QString());
    }
    return statuses;
}

// An unknown name leaves the primary as it is. A chosen normal-latency link holds until it is lost
// or removed, while a chosen high-latency one gives way at the next refresh if a normal link is
// working.
void VehicleLinkManager::choosePrimaryLinkByName(const QString& name)
{
    for (const LinkEntry& entry : std::as_const(_links)) {
        const SharedLinkConfigurationPtr config = entry.link->linkConfiguration();
        if (config && config->name() == name) {
            _primaryLink = entry.link;
            emit primaryLinkChanged();
        }
    }
}

void VehicleLinkManager::setCommunicationLostEnabled(bool enabled)
{
    if (enabled != _communicationLostEnabled) {
        _communicationLostEnabled = enabled;
        emit communicationLostEnabledChanged(enabled);
    }
}

void VehicleLinkManager::setAutoDisconnect(bool autoDisconnect)
{
    if (autoDisconnect != _autoDisconnect) {
        _autoDisconnect = autoDisconnect;
        emit autoDisconnectChanged(autoDisconnect);
    }
}

void VehicleLinkManager::dropAllLinks()
{
    // _removeLink shrinks _links, so the loop walks a copy, whose shared pointers also keep the
    // links alive meanwhile.
    const QList<LinkEntry> links = _links;
    for (const LinkEntry& entry : links) {
        _removeLink(entry.link.get());
    }
    _links.clear();
    emit allLinksRemoved(_vehicle);
}
