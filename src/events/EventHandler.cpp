/*
 * Joins the event stream of one component with its definitions. Messages enter through
 * handleEventMessage into the sequence receiver, which calls back with events, losses, requests
 * and timer settings. Events pass to gotEvent, which holds them until the parser has definitions,
 * then parses them, feeds the health results and gives them away through the callback. setMetadata
 * loads definitions and sends the held events down the same path.
 */
#include "EventHandler.h"

#include "EventFormatter.h"
#include "EventParser.h"
#include "EventsLogging.h"
#include "ParsedEvent.h"
#include "SequenceReceiver.h"

#include <QtCore/QMetaType>

#include <cstring>
#include <utility>

KVX_LOGGING_CATEGORY(EventsLog, "EventsLog")

namespace {

// Compared exactly with the supported_protocols strings in the metadata, so the spelling must
// match.
const std::string healthAndArmingCheckProtocol = "health_and_arming_check";

} // namespace

EventHandler::EventHandler(QObject* parent, const QString& profile, HandleEventFunc handleEventCallback,
    SendRequestEventMessageFunc sendRequestCallback, uint8_t ownSystemId, uint8_t ownComponentId, uint8_t systemId,
    uint8_t componentId)
    : QObject(parent)
    , _parser(std::make_unique<events::parser::EventParser>())
    , _handleEventCallback(std::move(handleEventCallback))
    , _sendRequestCallback(std::move(sendRequestCallback))
    , _componentId(componentId)
{
    _timer.setSingleShot(true);
    _parser->selectProfile(profile.toStdString());
    events::parser::installHtmlFormatters(_parser->formatters());

    // Created in the body, after the members its callbacks use. These capture this, so the
    // receiver must not outlive the handler, which owns it.
    _receiver = std::make_unique<events::SequenceReceiver>(
        ownSystemId, ownComponentId, systemId, componentId, [this](int count) { _eventsLost(count); },
        [this](const mavlink_request_event_t& request) { _sendRequestCallback(request); },
        [this](const mavlink_event_t& event) { gotEvent(event); },
        [this](int msecs) {
            // A negative time cancels the pending timeout; any other value restarts the
            // single-shot timer.
            if (msecs < 0) {
                _timer.stop();
            } else {
                _timer.start(msecs);
            }
        });
    connect(&_timer, &QTimer::timeout, this, [this] { _receiver->timeout(); });

    qRegisterMetaType<events::parser::ParsedEvent*>("ParsedEvent");
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
EventHandler::~EventHandler() = default;

void EventHandler::handleEventMessage(const mavlink_message_t& message)
{
    _receiver->processMessage(message);
}

void EventHandler::setHighLatencyLink(bool highLatency)
{
    _receiver->setHighLatency(highLatency);
}

bool EventHandler::highLatencyLink() const
{
    return _receiver->highLatency();
}

void EventHandler::_eventsLost(int count)
{
    // A report with a hole in it must not complete.
    _healthResults.restart();
    qCWarning(EventsLog) << "Events got lost:" << count << "comp_id:" << int(_componentId);
}

void EventHandler::gotEvent(const mavlink_event_t& event)
{
    if (!_parser->hasDefinitions()) {
        // Tested before the append: with 51 events waiting, the next one empties the list and
        // becomes its only entry.
        if (_pendingEvents.count() > maxPendingEvents) {
            _pendingEvents.clear();
        }
        _pendingEvents.append(event);
        return;
    }

    events::EventRecord record;
    record.id = event.id;
    record.logLevels = event.log_levels;
    std::memcpy(record.arguments, event.arguments, sizeof(record.arguments));
    std::unique_ptr<events::parser::ParsedEvent> parsed = _parser->parseEvent(record);
    if (!parsed) {
        qCWarning(EventsLog) << "Got Event w/o known metadata: ID:" << event.id << "comp id:" << int(_componentId);
        return;
    }

    // Has to come before the callback, because the move below gives the event away.
    if (_healthResults.processEvent(*parsed)) {
        _hasHealthResults = true;
        emit healthAndArmingChecksUpdated();
    }
    _handleEventCallback(std::move(parsed));
}

void EventHandler::setMetadata(const QString& metadataFile)
{
    // After a failed load the held events stay in the list for a later attempt.
    if (!_parser->loadFile(metadataFile.toStdString())) {
        qCWarning(EventsLog) << "Failed to load events JSON metadata file";
        return;
    }
    if (!_parser->hasDefinitions()) {
        return;
    }
    // gotEvent may not add to the list now that definitions exist, but take it first all the same.
    const QList<mavlink_event_t> pending = std::exchange(_pendingEvents, {});
    for (const mavlink_event_t& event : pending) {
        gotEvent(event);
    }
}

int EventHandler::modeGroupForCustomMode(uint32_t customMode) const
{
    for (const auto& [group, modes] : _parser->modeGroupsOfComponent(_componentId)) {
        // The first group that contains the mode wins; -1 means that no group does.
        if (modes.count(customMode)) {
            return group;
        }
    }
    return -1;
}

bool EventHandler::supportsHealthAndArmingChecks() const
{
    return _parser->protocolsOfComponent(_componentId).count(healthAndArmingCheckProtocol) > 0;
}
