// The vehicle's side of the events protocol: one event handler per component that sends events or
// has events metadata, REQUEST_EVENT on the primary link, and the health and arming check report
// fed from the autopilot's results.

#include "Vehicle.h"

#include "EventHandler.h"
#include "FirmwarePlugin.h"
#include "HealthAndArmingCheckReport.h"
#include "KVXLoggingCategory.h"
#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "ParsedEvent.h"
#include "VehicleLinkManager.h"
#include "msgs/current_event_sequence.h"
#include "msgs/event.h"
#include "msgs/request_event.h"
#include "msgs/response_event_error.h"

KVX_DECLARE_LOGGING_CATEGORY(VehicleLog)

namespace {

constexpr int commandRunPrearmChecks = 401; // MAV_CMD_RUN_PREARM_CHECKS

bool isHighLatency(const SharedLinkInterfacePtr& link)
{
    return link && link->linkConfiguration() && link->linkConfiguration()->isHighLatency();
}

} // namespace

EventHandler& Vehicle::_eventHandler(uint8_t componentId)
{
    const auto found = _eventHandlers.find(componentId);
    if (found != _eventHandlers.end()) {
        return *found->second;
    }

    const auto handleEvent = [this, componentId](std::unique_ptr<events::parser::ParsedEvent> event) {
        _onParsedEvent(componentId, std::move(event));
    };
    const auto sendRequest = [this](const mavlink_request_event_t& request) {
        const SharedLinkInterfacePtr link = _primaryLink();
        MAVLinkProtocol* const protocol = _services.protocol();
        if (!link || !protocol) {
            return false;
        }
        mavlink_message_t message {};
        mavlink_pack_request_event(uint8_t(protocol->systemId()), MAVLinkProtocol::componentId(),
            link->mavlinkChannel(), &message, request.target_system, request.target_component, request.first_sequence,
            request.last_sequence);
        return transmitOnLink(link.get(), message);
    };
    // The protocol lives as long as the vehicles; 255 is its default id should it be gone already.
    MAVLinkProtocol* const protocol = _services.protocol();
    const uint8_t ownSystemId = protocol ? uint8_t(protocol->systemId()) : 255;
    auto* const handler = new EventHandler(this, QStringLiteral("dev"), handleEvent, sendRequest, ownSystemId,
        uint8_t(MAVLinkProtocol::componentId()), uint8_t(_id), componentId);
    _eventHandlers.emplace(componentId, handler);

    // Re-requests follow the primary link's latency.
    handler->setHighLatencyLink(isHighLatency(_primaryLink()));
    connect(_vehicleLinkManager, &VehicleLinkManager::primaryLinkChanged, handler,
        [this, handler] { handler->setHighLatencyLink(isHighLatency(_primaryLink())); });

    connect(handler, &EventHandler::healthAndArmingChecksUpdated, this,
        [this, componentId] { _updateHealthAndArmingChecks(componentId); });
    connect(this, &Vehicle::flightModeChanged, handler, [this, handler, componentId] {
        if (handler->hasHealthResults()) {
            _updateHealthAndArmingChecks(componentId);
        }
    });
    return *handler;
}

void Vehicle::_onParsedEvent(uint8_t componentId, std::unique_ptr<events::parser::ParsedEvent> event)
{
    // Status texts and calibration events are made from parsed events by the message dispatch; the
    // health and arming events have already fed their handler's results.
    Q_UNUSED(componentId)
    Q_UNUSED(event)
}

void Vehicle::_updateHealthAndArmingChecks(uint8_t componentId)
{
    EventHandler& handler = _eventHandler(componentId);
    _healthAndArmingCheckReport->update(componentId, handler.healthResults(),
        handler.modeGroupForCustomMode(_targetCustomModeKnown ? _targetCustomMode : _customMode));
}

void Vehicle::loadEventsMetadata(uint8_t componentId, const QString& metadataFile)
{
    EventHandler& handler = _eventHandler(componentId);
    handler.setMetadata(metadataFile);

    const auto modeGroup = [this, &handler](const QString& flightMode) {
        uint8_t baseMode = 0;
        uint32_t customMode = 0;
        if (flightMode.isEmpty() || !_firmwarePlugin->setFlightMode(this, flightMode, &baseMode, &customMode)) {
            return -1;
        }
        const int group = handler.modeGroupForCustomMode(customMode);
        if (group == -1) {
            qCDebug(VehicleLog) << "No mode group for flight mode" << flightMode << customMode;
        }
        return group;
    };
    _healthAndArmingCheckReport->setModeGroups(
        modeGroup(_firmwarePlugin->takeoffFlightModeName()), modeGroup(_firmwarePlugin->missionFlightMode()));

    sendCommandLong(_defaultComponentId, commandRunPrearmChecks, false);
}
