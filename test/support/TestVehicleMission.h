#pragma once

// The test vehicle's plan responder for the three plan types (0 mission, 1 fence, 2 rally points),
// a peer of the ground station's plan managers:
//   download  MISSION_REQUEST_LIST -> MISSION_COUNT; MISSION_REQUEST_INT / MISSION_REQUEST -> item
//   upload    MISSION_COUNT -> MISSION_REQUEST_INT per item -> MISSION_ACK; a missing item is asked
//             for again after the re-request interval (at most maxRerequests times, then the upload
//             is given up and the old list kept); a repeat of the last item after the ack is
//             answered with the ack again
//   clear     MISSION_CLEAR_ALL -> MISSION_ACK
//   guided    MISSION_ITEM with current 2 or 3 (ArduPilot's go-to) -> MISSION_ACK (setGuidedItemResult)
// Personalities: PX4 (default) asks again for the item it expects when one arrives out of turn;
// ArduPilot (setArduPilot) keeps a home item at mission index 0 and answers an item out of turn
// with MISSION_ACK 13 (MAV_MISSION_INVALID_SEQUENCE) before asking again.
// Faults: refuse(type, seq, result) answers that item with a MISSION_ACK of the result and ends
// the upload, until allow(type, seq); setLink(delay, lossIn, lossOut, seed) delays the plan
// messages each way and drops them at random with a fixed seed (only plan messages: heartbeats and
// the rest are untouched).
// Items are kept as MISSION_ITEM_INT records.

#include "TestVehicleResponder.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QRandomGenerator>

#include <array>

class TestVehicleMission : public TestVehicleResponder
{
public:
    // The fields of MISSION_ITEM_INT that matter to a plan.
    struct Item {
        uint16_t command = 16; // MAV_CMD_NAV_WAYPOINT
        uint8_t frame = 3; // MAV_FRAME_GLOBAL_RELATIVE_ALT
        uint8_t current = 0;
        uint8_t autocontinue = 1;
        float params[4] = { 0, 0, 0, 0 };
        int32_t x = 0; // degrees * 1e7
        int32_t y = 0;
        float z = 0;
    };

    using TestVehicleResponder::TestVehicleResponder;

    bool handleMessage(const mavlink_message_t& message) override;

    // The list the vehicle holds; for an ArduPilot mission the home item is entry 0 once a mission
    // was uploaded or cleared (before that the list given here is served as it stands).
    QList<Item>& items(uint8_t missionType = 0) { return _plans[missionType % 3].items; }
    // Upload finished (ACK sent) counts per type.
    int uploadsCompleted(uint8_t missionType = 0) const { return _plans[missionType % 3].uploadsCompleted; }

    void setArduPilot(bool arduPilot) { _arduPilot = arduPilot; }
    // The home item an ArduPilot vehicle keeps at index 0 after a clear.
    void setHomeItem(const Item& home) { _home = home; }
    void setRerequestInterval(int msecs) { _rerequestMsecs = msecs; }
    void setMaxRerequests(int count) { _maxRerequests = count; }
    void refuse(uint8_t missionType, uint16_t seq, uint8_t result) { _plans[missionType % 3].refusals[seq] = result; }
    void allow(uint8_t missionType, uint16_t seq) { _plans[missionType % 3].refusals.remove(seq); }
    void setGuidedItemResult(uint8_t result) { _guidedItemResult = result; }
    int guidedItems() const { return _guidedItems; }
    void setLink(int oneWayDelayMsecs, double lossIncoming, double lossOutgoing, quint32 seed);
    // Plan messages lost on purpose so far, each way.
    int droppedIncoming() const { return _droppedIncoming; }
    int droppedOutgoing() const { return _droppedOutgoing; }
    // Requests sent again because the item did not come in time.
    int rerequestsSent() const { return _rerequestsSent; }

private:
    struct Plan {
        QList<Item> items;
        QList<Item> incoming;
        int expected = -1; // items of the running upload, -1 while none runs
        int uploadId = 0; // tells a stale re-request check from the current one
        int requestId = 0; // only the latest request is asked again
        int rerequests = 0;
        int uploadsCompleted = 0;
        bool lastAckSent = false; // the last upload ended with an accepted ack
        QMap<int, uint8_t> refusals;
    };

    bool _isPlanMessage(uint32_t msgid) const;
    void _handle(const mavlink_message_t& message);
    void _handleCount(const mavlink_message_t& message);
    void _handleItem(const mavlink_message_t& message);
    void _handleClearAll(const mavlink_message_t& message);
    void _completeUpload(Plan& plan, uint8_t target, uint8_t targetComponent, uint8_t missionType);
    void _sendItem(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint16_t seq);
    void _sendAck(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint8_t result);
    void _request(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint16_t seq);
    void _send(const mavlink_message_t& message);
    bool _lose(double probability);

    std::array<Plan, 3> _plans;
    bool _arduPilot = false;
    Item _home;
    int _rerequestMsecs = 250;
    int _maxRerequests = 10;
    int _delayMsecs = 0;
    double _lossIncoming = 0;
    double _lossOutgoing = 0;
    QRandomGenerator _random;
    int _droppedIncoming = 0;
    int _droppedOutgoing = 0;
    int _rerequestsSent = 0;
    uint8_t _guidedItemResult = 0;
    int _guidedItems = 0;
};
