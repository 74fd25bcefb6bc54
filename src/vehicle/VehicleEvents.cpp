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
#include "StatusTextHandler.h"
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

// The component's current problems for the mode, as lines to append to an event's text.
QString healthAndArmingMessages(const EventHandler& handler, uint32_t customMode, bool afterText)
{
    const std::vector<events::HealthProblem> problems
        = handler.healthResults().problemsForModeGroup(handler.modeGroupForCustomMode(customMode));
    // Warnings and worse when there are any (lower levels are more severe), else everything.
    std::vector<events::HealthProblem> kept;
    for (const events::HealthProblem& problem : problems) {
        if ((problem.logLevels & 0xF) <= MAV_SEVERITY_WARNING) {
            kept.push_back(problem);
        }
    }
    if (kept.empty()) {
        kept = problems;
    }
    if (kept.empty()) {
        return QString();
    }

    QString lines = afterText ? QStringLiteral("\n") : QString();
    if (kept.size() == 1) {
        return lines + QString::fromStdString(kept.front().message);
    }
    for (const events::HealthProblem& problem : kept) {
        lines += QStringLiteral("- ") + QString::fromStdString(problem.message) + QLatin1Char('\n');
    }
    return lines;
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
    // The external log level; 0 emergency ... 6 info map onto MAV_SEVERITY, debug and the protocol's
    // spare values carry no severity.
    const int logLevel = event->externalLogLevel();
    const int severity = logLevel <= MAV_SEVERITY_INFO ? logLevel : -1;
    const std::string& group = event->group();

    // The handler has already fed these to the health results.
    if (group == "health" || group == "arming_check") {
        return;
    }
    if (group == "calibration") {
        emit calibrationEventReceived(
            _id, componentId, severity, std::shared_ptr<events::parser::ParsedEvent>(std::move(event)));
        return;
    }
    if (group != "default" || severity == -1) {
        return;
    }

    QString text = QString::fromStdString(event->message());
    const QString description = QString::fromStdString(event->description());
    if (event->name() == "append_health_and_arming_messages" && event->numArguments() > 0) {
        text += healthAndArmingMessages(
            _eventHandler(componentId), uint32_t(event->argumentAsUnsigned(0)), !text.isEmpty());
    }
    if (text.isEmpty()) {
        return;
    }
    // PX4's calibration progress texts are read by the calibration pages, not listed.
    if (px4Firmware() && text.startsWith(QLatin1String("[cal]"))) {
        return;
    }
    _statusTextHandler->handleHTMLEscapedTextMessage(
        static_cast<MAV_COMPONENT>(componentId), static_cast<MAV_SEVERITY>(severity), text, description);
    emit formattedMessagesChanged();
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
