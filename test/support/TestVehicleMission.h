#pragma once

// The test vehicle's plan responder for the three plan types (0 mission, 1 fence, 2 rally points):
// download (MISSION_REQUEST_LIST -> MISSION_COUNT, MISSION_REQUEST_INT or MISSION_REQUEST ->
// MISSION_ITEM_INT), upload (MISSION_COUNT -> MISSION_REQUEST_INT per item -> MISSION_ACK accepted)
// and MISSION_CLEAR_ALL (-> MISSION_ACK accepted). Items are kept as MISSION_ITEM_INT records.

#include "TestVehicleResponder.h"

#include <QtCore/QList>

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

    QList<Item>& items(uint8_t missionType = 0) { return _plans[missionType % 3].items; }
    // Upload finished (ACK sent) counts per type.
    int uploadsCompleted(uint8_t missionType = 0) const { return _plans[missionType % 3].uploadsCompleted; }

private:
    struct Plan {
        QList<Item> items;
        QList<Item> incoming;
        int expected = -1; // items of an upload still to come, -1 while none runs
        int uploadsCompleted = 0;
    };

    void _sendItem(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint16_t seq);
    void _sendAck(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint8_t result);
    void _request(uint8_t target, uint8_t targetComponent, uint8_t missionType, uint16_t seq);

    std::array<Plan, 3> _plans;
};
