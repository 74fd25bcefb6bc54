#pragma once

// The ground-side events endpoint of one vehicle component. The vehicle hands it the component's
// EVENT, CURRENT_EVENT_SEQUENCE and RESPONSE_EVENT_ERROR messages and its events metadata; it
// sends REQUEST_EVENT through the vehicle's callback and gives every event it could join with a
// definition, in order and exactly once, to the vehicle's other callback. Events that arrive before
// any definition is loaded wait (at most 51) and are replayed once definitions arrive. Each event
// also feeds the component's health and arming check results.
//
// Threading: GUI thread only; the callbacks run synchronously from handleEventMessage, setMetadata
// and the re-request timer.

#include "HealthResults.h"
#include "mavlink_types.h"
#include "msgs/event.h"
#include "msgs/request_event.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

namespace events {
class SequenceReceiver;
namespace parser {
class EventParser;
class ParsedEvent;
} // namespace parser
} // namespace events

class EventHandler : public QObject
{
    Q_OBJECT

public:
    using HandleEventFunc = std::function<void(std::unique_ptr<events::parser::ParsedEvent> event)>;
    // Returns false when nothing could be sent (no primary link); the re-request timer tries again.
    using SendRequestEventMessageFunc = std::function<bool(const mavlink_request_event_t& request)>;

    static constexpr int maxPendingEvents = 50;

    EventHandler(QObject* parent, const QString& profile, HandleEventFunc handleEventCallback,
        SendRequestEventMessageFunc sendRequestCallback, uint8_t ownSystemId, uint8_t ownComponentId, uint8_t systemId,
        uint8_t componentId);
    ~EventHandler() override;

    void handleEventMessage(const mavlink_message_t& message);
    // Loads the component's events JSON (definitions accumulate) and replays the waiting events.
    void setMetadata(const QString& metadataFile);

    int modeGroupForCustomMode(uint32_t customMode) const;
    bool supportsHealthAndArmingChecks() const;
    const events::HealthResults& healthResults() const { return _healthResults; }
    bool hasHealthResults() const { return _hasHealthResults; }

    // Re-requests go out less often on a high-latency link.
    void setHighLatencyLink(bool highLatency);
    bool highLatencyLink() const;

    uint8_t componentId() const { return _componentId; }
    int pendingEventCount() const { return int(_pendingEvents.count()); }

signals:
    void healthAndArmingChecksUpdated();

private:
    void gotEvent(const mavlink_event_t& event);
    void _eventsLost(int count);

    std::unique_ptr<events::SequenceReceiver> _receiver;
    QTimer _timer;
    std::unique_ptr<events::parser::EventParser> _parser;
    events::HealthResults _healthResults;
    bool _hasHealthResults = false;
    QList<mavlink_event_t> _pendingEvents;
    HandleEventFunc _handleEventCallback;
    SendRequestEventMessageFunc _sendRequestCallback;
    uint8_t _componentId;
};
