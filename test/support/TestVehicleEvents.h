#pragma once

// The test vehicle's events endpoint: sendEvent publishes an EVENT with the next sequence number
// and keeps it; REQUEST_EVENT resends the kept events of the range, and answers a sequence it no
// longer has (forget) with RESPONSE_EVENT_ERROR (MAV_EVENT_ERROR_REASON_UNAVAILABLE); the current
// sequence goes out as CURRENT_EVENT_SEQUENCE on demand.

#include "TestVehicleResponder.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>

class TestVehicleEvents : public TestVehicleResponder
{
public:
    struct Event {
        uint32_t id = 0;
        uint8_t logLevels = 0;
        QByteArray arguments; // at most 40 bytes
        uint32_t timeBootMs = 0;
    };

    using TestVehicleResponder::TestVehicleResponder;

    bool handleMessage(const mavlink_message_t& message) override;

    // Returns the event's sequence number.
    uint16_t sendEvent(uint32_t id, uint8_t logLevels, const QByteArray& arguments = QByteArray());
    // Sends the event that would come next without keeping it (for gaps).
    void skipSequence() { _nextSequence++; }
    void forget(uint16_t sequence) { _events.remove(sequence); }
    void sendCurrentSequence(uint8_t flags = 0);
    uint16_t nextSequence() const { return _nextSequence; }
    // Numbering from a chosen sequence, for the wrap at 65535.
    void setNextSequence(uint16_t sequence) { _nextSequence = sequence; }
    // The next times transmissions of the event with that sequence (first or resent) are lost.
    void dropEvent(uint16_t sequence, int times = 1);
    // Events addressed to one ground station instead of all (0, 0).
    void setDestination(uint8_t system, uint8_t component)
    {
        _destinationSystem = system;
        _destinationComponent = component;
    }
    int requestsReceived() const { return _requestsReceived; }

private:
    void _send(uint16_t sequence, const Event& event);

    QMap<uint16_t, Event> _events;
    uint16_t _nextSequence = 0;
    int _requestsReceived = 0;
    uint8_t _destinationSystem = 0;
    uint8_t _destinationComponent = 0;
};
