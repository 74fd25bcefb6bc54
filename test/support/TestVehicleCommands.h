#pragma once

// The test vehicle's command responder: every COMMAND_LONG and COMMAND_INT addressed to it is
// answered with one COMMAND_ACK, MAV_RESULT_ACCEPTED unless a result was scripted for the command.
// A command set to be ignored gets no answer at all (for timeouts and retries); a handler may decide
// per command instead. MAV_CMD_REQUEST_MESSAGE for a message with a request answer installed is
// answered by that answer first (before the handler), so message responders combine.

#include "TestVehicleResponder.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <algorithm>
#include <functional>
#include <optional>

class TestVehicleCommands : public TestVehicleResponder
{
public:
    struct Command {
        bool commandInt = false;
        uint16_t command = 0;
        uint8_t targetComponent = 0;
        uint8_t confirmation = 0; // COMMAND_LONG only
        uint8_t frame = 0; // COMMAND_INT only
        float params[7] = { 0, 0, 0, 0, 0, 0, 0 }; // COMMAND_INT: x and y as sent, as floats
        int32_t x = 0;
        int32_t y = 0;
    };
    // The result to answer with, or nothing for no answer.
    using Handler = std::function<std::optional<uint8_t>(const Command& command)>;
    // The result for MAV_CMD_REQUEST_MESSAGE of one message (it may schedule the message itself).
    using RequestAnswer = std::function<std::optional<uint8_t>(const Command& command)>;

    using TestVehicleResponder::TestVehicleResponder;

    bool handleMessage(const mavlink_message_t& message) override;

    void setResult(uint16_t command, uint8_t result) { _results.insert(command, result); }
    void ignore(uint16_t command) { _ignored.insert(command); }
    void setHandler(Handler handler) { _handler = std::move(handler); }
    void setRequestAnswer(uint32_t messageId, RequestAnswer answer)
    {
        _requestAnswers.insert(messageId, std::move(answer));
    }
    void removeRequestAnswer(uint32_t messageId) { _requestAnswers.remove(messageId); }
    // Accepted DO_SET_MODE and ARM_DISARM (ArduPilot's way) and SET_MODE messages (PX4's) change the
    // vehicle's heartbeat.
    void setFollowsModeAndArming(bool follows) { _followsModeAndArming = follows; }
    void reset();

    // Every command received, in order.
    const QList<Command>& received() const { return _received; }
    int receivedCount(uint16_t command) const;

    void sendAck(uint16_t command, uint8_t result, uint8_t progress = 0, int32_t resultParam2 = 0);
    // An acknowledgement from another component of the vehicle, or addressed to another ground
    // station (target system and component as given).
    void sendAckAs(uint8_t senderComponent, uint16_t command, uint8_t result, uint8_t targetSystem,
        uint8_t targetComponent, uint8_t progress = 0);

private:
    QHash<uint16_t, uint8_t> _results;
    QSet<uint16_t> _ignored;
    Handler _handler;
    QHash<uint32_t, RequestAnswer> _requestAnswers;
    bool _followsModeAndArming = false;
    QList<Command> _received;
    // Acknowledgements go to whoever sent the last command.
    uint8_t _requesterSystem = 0;
    uint8_t _requesterComponent = 0;
};
