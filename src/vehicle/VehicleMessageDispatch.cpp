/*
 * Takes each incoming message through one vehicle in a fixed order, in which any filter can end
 * its journey. Link bookkeeping and counters come before the filters, so a consumed message still
 * counts as received and as a sign of life. Handlers and filters are stored by message id with a
 * guarded context object, and entries whose context has died are cleared out when that id next
 * arrives.
 */
#include "VehicleMessageDispatch.h"

#include "FirmwarePlugin.h"
#include "KVXCorePlugin.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleBatteryFactGroup.h"
#include "VehicleLinkManager.h"
#include "VehicleMessageRequests.h"
#include "mavlink_wire.h"
#include "msgs/heartbeat.h"
#include "msgs/radio_status.h"

#include <algorithm>

VehicleMessageDispatch::VehicleMessageDispatch(Vehicle& vehicle)
    : QObject(&vehicle)
    , _vehicle(vehicle)
{
}

VehicleMessageDispatch::~VehicleMessageDispatch() = default;

void VehicleMessageDispatch::addHandler(uint32_t msgid, QObject* context, Handler handler)
{
    // The context must not be null: such an entry looks like one whose context has died and is
    // dropped without a call.
    _handlers[msgid].push_back({ QPointer<QObject>(context), std::move(handler) });
}

void VehicleMessageDispatch::addHandler(uint32_t msgid, QObject* context, MessageHandler handler)
{
    // Naming Handler explicitly selects the other overload; the wrapper just leaves out the link.
    addHandler(msgid, context,
        Handler(
            [handler = std::move(handler)](const mavlink_message_t& message, LinkInterface*) { handler(message); }));
}

void VehicleMessageDispatch::addFilter(uint32_t msgid, QObject* context, Filter filter)
{
    _filters[msgid].push_back({ QPointer<QObject>(context), std::move(filter) });
}

bool VehicleMessageDispatch::_runFilters(const mavlink_message_t& message)
{
    const auto found = _filters.find(message.msgid);
    if (found == _filters.end()) {
        return true;
    }
    std::vector<FilterEntry>& entries = found->second;
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const FilterEntry& entry) { return !entry.context; }),
        entries.end());
    // A filter may add filters or destroy another's context while it runs. The copy keeps the loop
    // valid, and the context is checked again before each call. The first false stops the
    // remaining filters too.
    const std::vector<FilterEntry> current = entries;
    for (const FilterEntry& entry : current) {
        if (entry.context && !entry.filter(message)) {
            return false;
        }
    }
    return true;
}

bool VehicleMessageDispatch::_acceptsSystem(LinkInterface* link, const mavlink_message_t& message) const
{
    // System id 0 is MAVLink's broadcast id, so such messages are accepted as well.
    if (message.sysid == _vehicle.id() || message.sysid == 0) {
        return true;
    }
    // Telemetry radios report with ids of their own, on the links they serve.
    return message.msgid == MAVLINK_MSG_ID_RADIO_STATUS && _vehicle._vehicleLinkManager->hasLink(link);
}

void VehicleMessageDispatch::_trackSequence(const mavlink_message_t& message)
{
    // Counting starts at the first HEARTBEAT, which fixes the component to follow; earlier
    // messages set no baseline.
    if (!_heardFrom) {
        if (message.msgid == MAVLINK_MSG_ID_HEARTBEAT) {
            _heardFrom = true;
            _trackedComponentId = message.compid;
            _expectedSequence = uint8_t(message.seq + 1);
        }
        return;
    }
    // Each component numbers its messages itself, so mixing two of them would show gaps that are
    // not there.
    if (message.compid != _trackedComponentId) {
        return;
    }
    // The cast to eight bits handles the wrap after 255. With 250 expected and 2 received, 2 - 250
    // becomes 8: the missing numbers are 250 to 255, 0 and 1.
    const auto lost = uint8_t(message.seq - _expectedSequence);
    _expectedSequence = uint8_t(message.seq + 1);
    if (lost != 0) {
        _vehicle._messagesLost += lost;
        emit _vehicle.messagesLostChanged();
    }
}

// The message is taken by value because the firmware plugin's filter gets a pointer and may
// rewrite it; later stages see the rewritten copy.
void VehicleMessageDispatch::dispatch(LinkInterface* link, mavlink_message_t message)
{
    if (_vehicle.isOfflineEditingVehicle()) {
        return;
    }
    if (MAVLinkProtocol* const protocol = _vehicle.services().protocol()) {
        const unsigned current = unsigned(protocol->currentVersion());
        // Only a version of 200 or more is taken over, so a lower current version leaves the
        // stored one unchanged.
        if (current != _vehicle._requestedProtocolVersion && current >= 200) {
            _vehicle._requestedProtocolVersion = current;
        }
    }
    if (!_acceptsSystem(link, message)) {
        return;
    }
    // This must follow the system check, as it adds unknown links to the vehicle's list.
    _vehicle._vehicleLinkManager->messageReceivedOnLink(link, message);
    ++_vehicle._messagesReceived;
    emit _vehicle.messagesReceivedChanged();
    _trackSequence(message);

    if (!_vehicle._firmwarePlugin->filterIncomingMessage(&_vehicle, &message)) {
        return;
    }
    if (KVXCorePlugin* const corePlugin = KVXCorePlugin::instance()) {
        if (!corePlugin->filterMavlinkMessage(&_vehicle, link, message)) {
            return;
        }
    }
    // The terrain protocol handler and Remote ID; the FTP client and the image transfer listen to
    // mavlinkMessageReceived.
    if (!_runFilters(message)) {
        return;
    }
    _vehicle._parameterManager->_handleParamValue(message);
    _vehicle._messageRequests->_waitForMavlinkMessageMessageReceivedHandler(message);

    // A battery's group exists before the groups see its message; the name map is sorted, so the
    // groups see the message in the order of their names.
    VehicleBatteryFactGroup::ensureBatteryGroupForMessage(_vehicle, message);
    for (FactGroup* const group : std::as_const(_vehicle._nameToFactGroupMap)) {
        group->handleMessage(&_vehicle, message);
    }
    _vehicle.handleMessage(&_vehicle, message);

    _runHandlers(message, link);
    emit _vehicle.mavlinkMessageReceived(message);
}

void VehicleMessageDispatch::_runHandlers(const mavlink_message_t& message, LinkInterface* link)
{
    const auto found = _handlers.find(message.msgid);
    if (found == _handlers.end()) {
        return;
    }
    std::vector<Entry>& entries = found->second;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& entry) { return !entry.context; }),
        entries.end());
    // A copy: a handler may hook in further handlers while it runs.
    const std::vector<Entry> current = entries;
    for (const Entry& entry : current) {
        // A handler that ran earlier in this loop may have destroyed this context, so the clearing
        // above is not enough.
        if (entry.context) {
            entry.handler(message, link);
        }
    }
}
