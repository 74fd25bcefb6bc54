/*
 * Receives the vehicle's command acks, pings, log, serial and event messages and turns them into
 * replies, calls or signals. The constructor registers a handler for each message id with the
 * vehicle's dispatch, which then drives the rest. Log and serial contents leave through signals of
 * the Vehicle, not of this object, so receivers connect to the vehicle. Pings and acknowledged
 * logging data are also answered over a link.
 */
#include "VehicleServiceMessages.h"

#include "EventHandler.h"
#include "KVXLoggingCategory.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "Vehicle.h"
#include "VehicleMessageDispatch.h"
#include "mavlink_wire.h"
#include "msgs/command_ack.h"
#include "msgs/log_data.h"
#include "msgs/log_entry.h"
#include "msgs/logging_ack.h"
#include "msgs/logging_data.h"
#include "msgs/logging_data_acked.h"
#include "msgs/current_event_sequence.h"
#include "msgs/event.h"
#include "msgs/ping.h"
#include "msgs/response_event_error.h"
#include "msgs/serial_control.h"

#include <algorithm>
#include <iterator>

KVX_DECLARE_LOGGING_CATEGORY(VehicleLog)

VehicleServiceMessages::VehicleServiceMessages(Vehicle& vehicle)
    : QObject(&vehicle)
    , _vehicle(vehicle)
{
    // Dereferenced at once, so the vehicle must have made its dispatch before it makes this
    // object.
    VehicleMessageDispatch& dispatch = *vehicle.messageDispatch();
    using MessageHandler = VehicleMessageDispatch::MessageHandler;
    dispatch.addHandler(MAVLINK_MSG_ID_COMMAND_ACK, this,
        MessageHandler([this](const mavlink_message_t& message) { _vehicle._onCommandAck(message); }));
    // Uses the handler form that also passes the link, because the reply has to leave on it.
    dispatch.addHandler(MAVLINK_MSG_ID_PING, this,
        VehicleMessageDispatch::Handler(
            [this](const mavlink_message_t& message, LinkInterface* link) { _handlePing(message, link); }));
    dispatch.addHandler(MAVLINK_MSG_ID_LOG_ENTRY, this,
        MessageHandler([this](const mavlink_message_t& message) { _handleLogEntry(message); }));
    dispatch.addHandler(MAVLINK_MSG_ID_LOG_DATA, this,
        MessageHandler([this](const mavlink_message_t& message) { _handleLogData(message); }));
    dispatch.addHandler(MAVLINK_MSG_ID_SERIAL_CONTROL, this,
        MessageHandler([this](const mavlink_message_t& message) { _handleSerialControl(message); }));
    // Both logging messages end in one method; the flag selects the decoder and whether an ack is
    // sent.
    dispatch.addHandler(MAVLINK_MSG_ID_LOGGING_DATA, this,
        MessageHandler([this](const mavlink_message_t& message) { _handleLoggingData(message, false); }));
    dispatch.addHandler(MAVLINK_MSG_ID_LOGGING_DATA_ACKED, this,
        MessageHandler([this](const mavlink_message_t& message) { _handleLoggingData(message, true); }));
    const MessageHandler events = [this](const mavlink_message_t& message) {
        // The sender's component id picks the event handler, so events of different components are
        // looked up separately.
        _vehicle._eventHandler(message.compid).handleEventMessage(message);
    };
    for (const uint32_t msgid :
        { MAVLINK_MSG_ID_EVENT, MAVLINK_MSG_ID_CURRENT_EVENT_SEQUENCE, MAVLINK_MSG_ID_RESPONSE_EVENT_ERROR }) {
        dispatch.addHandler(msgid, this, events);
    }
}

void VehicleServiceMessages::_handlePing(const mavlink_message_t& message, LinkInterface* link)
{
    mavlink_ping_t ping {};
    mavlink_decode_ping(&message, &ping);
    // Only requests are answered; a reply is addressed to its requester.
    if (ping.target_system != 0 || ping.target_component != 0) {
        // A ping addressed to system 255, for example, is a reply and stops here. Answering
        // replies as well could keep two ends pinging each other without end.
        return;
    }
    // The reply goes back the way the request came, whichever link is primary.
    if (!link || !link->isConnected()) {
        qCDebug(VehicleLog) << "PING: link gone, no reply";
        return;
    }
    mavlink_message_t reply {};
    // The time and sequence go back unchanged so that the requester can match the reply and work
    // out the delay. The sender's ids become the target, which marks this message as a reply.
    mavlink_pack_ping(uint8_t(_vehicle.services().systemId()), MAVLinkProtocol::componentId(),
        link->mavlinkChannel(), &reply, ping.time_usec, ping.seq, message.sysid, message.compid);
    _vehicle.transmitOnLink(link, reply);
}

void VehicleServiceMessages::_handleLogEntry(const mavlink_message_t& message)
{
    mavlink_log_entry_t entry {};
    mavlink_decode_log_entry(&message, &entry);
    emit _vehicle.logEntry(entry.time_utc, entry.size, entry.id, entry.num_logs, entry.last_log_num);
}

void VehicleServiceMessages::_handleLogData(const mavlink_message_t& message)
{
    mavlink_log_data_t data {};
    mavlink_decode_log_data(&message, &data);
    // The data array lives in this stack frame, so a receiver that needs the bytes later must copy
    // them during the signal.
    emit _vehicle.logData(data.ofs, data.id, data.count, data.data);
}

void VehicleServiceMessages::_handleSerialControl(const mavlink_message_t& message)
{
    mavlink_serial_control_t control {};
    mavlink_decode_serial_control(&message, &control);
    // The count comes from the message and decides how many bytes are read from the fixed array
    // below. A count equal to the limit passes; one more drops the whole message.
    if (control.count > maxSerialControlCount) {
        qCWarning(VehicleLog) << "Invalid count for SERIAL_CONTROL, discarding." << int(control.count);
        return;
    }
    // QByteArray copies the bytes, so receivers may keep them. A count of 0 still emits, with an
    // empty array.
    emit _vehicle.mavlinkSerialControl(control.device, control.flags, control.timeout, control.baudrate,
        QByteArray(reinterpret_cast<const char*>(control.data), control.count));
}

void VehicleServiceMessages::_handleLoggingData(const mavlink_message_t& message, bool acked)
{
    // Both messages have the same layout.
    mavlink_logging_data_t data {};
    if (acked) {
        mavlink_logging_data_acked_t ackedData {};
        mavlink_decode_logging_data_acked(&message, &ackedData);
        // The vehicle waits for this whatever becomes of the data.
        _sendLoggingAck(ackedData.sequence);
        // Moved into the plain struct so that the length check and the signal below serve both
        // messages.
        data.target_system = ackedData.target_system;
        data.target_component = ackedData.target_component;
        data.sequence = ackedData.sequence;
        data.length = ackedData.length;
        data.first_message_offset = ackedData.first_message_offset;
        // Copies the whole fixed array because the length has not been checked yet.
        std::copy(std::begin(ackedData.data), std::end(ackedData.data), std::begin(data.data));
    } else {
        mavlink_decode_logging_data(&message, &data);
    }
    // Discards the data only; for an acked message the acknowledgement has already gone out, so
    // the vehicle is not left waiting.
    if (data.length > maxLoggingDataLength) {
        qCWarning(VehicleLog).noquote() << (acked ? "Invalid length for LOGGING_DATA_ACKED, discarding."
                                                  : "Invalid length for LOGGING_DATA, discarding.")
                                        << data.length;
        return;
    }
    // Passes on just the first length bytes, not the unused rest of the array.
    emit _vehicle.mavlinkLogData(&_vehicle, data.target_system, data.target_component, data.sequence,
        data.first_message_offset, QByteArray(reinterpret_cast<const char*>(data.data), data.length), acked);
}

void VehicleServiceMessages::_sendLoggingAck(uint16_t sequence)
{
    // Unlike a ping reply, the ack takes the primary link, whichever link brought the data. The
    // local shared pointer keeps the link alive until the send returns.
    const SharedLinkInterfacePtr link = _vehicle._primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "_sendLoggingAck: no primary link";
        return;
    }
    mavlink_message_t message {};
    // Addressed to the vehicle's default component, not to the component that sent the data; the
    // sequence tells the vehicle which message is acknowledged.
    mavlink_pack_logging_ack(uint8_t(_vehicle.services().systemId()), MAVLinkProtocol::componentId(),
        link->mavlinkChannel(), &message, uint8_t(_vehicle.id()), uint8_t(_vehicle.defaultComponentId()), sequence);
    _vehicle.transmitOnLink(link.get(), message);
}
