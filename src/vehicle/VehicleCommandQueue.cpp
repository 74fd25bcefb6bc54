#include "VehicleCommandQueue.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "VehicleLinkManager.h"
#include "msgs/command_int.h"
#include "msgs/command_long.h"

#include <QtCore/QCoreApplication>

#include <cmath>
#include <limits>

KVX_DECLARE_LOGGING_CATEGORY(VehicleLog)

namespace {

VehicleCommandQueue::CommandNameResolver& commandNameResolver()
{
    static VehicleCommandQueue::CommandNameResolver resolver;
    return resolver;
}

mavlink_command_ack_t madeUpAck(int command)
{
    mavlink_command_ack_t ack {};
    ack.command = uint16_t(command);
    ack.result = MAV_RESULT_FAILED;
    return ack;
}

QString translate(const char* text)
{
    return QCoreApplication::translate("Vehicle", text);
}

} // namespace

VehicleCommandQueue::VehicleCommandQueue(Vehicle* vehicle)
    : QObject(vehicle)
    , _vehicle(vehicle)
{
    _timer.setInterval(_timing.checkIntervalMs);
    connect(&_timer, &QTimer::timeout, this, &VehicleCommandQueue::_sendMavCommandResponseTimeoutCheck);
    _timer.start();
}

// Queued commands go without a word: their requesters must not expect a call after the vehicle.
VehicleCommandQueue::~VehicleCommandQueue() = default;

void VehicleCommandQueue::setTiming(const Timing& timing)
{
    _timing = timing;
    _timer.start(_timing.checkIntervalMs);
}

int VehicleCommandQueue::maxTriesForCommand(int command)
{
    switch (command) {
    case MAV_CMD_PREFLIGHT_STORAGE:
    case MAV_CMD_RUN_PREARM_CHECKS:
    case MAV_CMD_REQUEST_MESSAGE:
    case MAV_CMD_REQUEST_PROTOCOL_VERSION:
    case MAV_CMD_REQUEST_AUTOPILOT_CAPABILITIES:
        return 3;
    default:
        return 1;
    }
}

void VehicleCommandQueue::setCommandNameResolver(CommandNameResolver resolver)
{
    commandNameResolver() = std::move(resolver);
}

QString VehicleCommandQueue::rawCommandName(int command)
{
    if (const CommandNameResolver& resolver = commandNameResolver()) {
        const QString name = resolver(command);
        if (!name.isEmpty()) {
            return name;
        }
    }
    return QStringLiteral("MAV_CMD(%1)").arg(command);
}

QString VehicleCommandQueue::ackErrorText(const mavlink_command_ack_t& ack)
{
    const QString name = rawCommandName(ack.command);
    switch (ack.result) {
    case MAV_RESULT_TEMPORARILY_REJECTED:
        return translate("%1 command temporarily rejected").arg(name);
    case MAV_RESULT_DENIED:
        return translate("%1 command denied").arg(name);
    case MAV_RESULT_UNSUPPORTED:
        return translate("%1 command not supported").arg(name);
    case MAV_RESULT_FAILED:
        return translate("%1 command failed").arg(name);
    default:
        return QString();
    }
}

QString VehicleCommandQueue::noResponseText(int command)
{
    return translate("Vehicle did not respond to command: %1").arg(rawCommandName(command));
}

int32_t VehicleCommandQueue::commandIntCoordinate(double value, int frame)
{
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    if (std::isnan(value)) {
        return std::numeric_limits<int32_t>::min();
    }
    const double scaled = std::trunc(frame == frameMission ? value : value * 1e7);
    if (scaled <= lowest) {
        return std::numeric_limits<int32_t>::min();
    }
    if (scaled >= highest) {
        return std::numeric_limits<int32_t>::max();
    }
    return int32_t(scaled);
}

int VehicleCommandQueue::_findQueuedCommand(int targetComponent, int command) const
{
    for (int i = 0; i < _entries.count(); ++i) {
        if (_entries[i].targetComponent == targetComponent && _entries[i].command == command) {
            return i;
        }
    }
    return -1;
}

bool VehicleCommandQueue::removeQueuedCommand(int targetComponent, int command)
{
    const int index = _findQueuedCommand(targetComponent, command);
    if (index == -1) {
        return false;
    }
    _entries.removeAt(index);
    return true;
}

void VehicleCommandQueue::_reportMadeUpOutcome(
    const MavCommandQueueEntry& entry, Vehicle::MavCmdResultFailureCode_t failureCode)
{
    if (entry.ackHandlerInfo.resultHandler) {
        entry.ackHandlerInfo.resultHandler(
            entry.ackHandlerInfo.resultHandlerData, entry.targetComponent, madeUpAck(entry.command), failureCode);
    } else {
        emit _vehicle->mavCommandResult(
            _vehicle->id(), entry.targetComponent, entry.command, MAV_RESULT_FAILED, failureCode);
    }
}

void VehicleCommandQueue::enqueueCommand(bool useCommandInt, bool showError,
    const Vehicle::MavCmdAckHandlerInfo* handlerInfo, int targetComponent, int command, int frame, float param1,
    float param2, float param3, float param4, double param5, double param6, float param7)
{
    MavCommandQueueEntry entry;
    entry.targetComponent = targetComponent;
    entry.useCommandInt = useCommandInt;
    entry.command = command;
    entry.frame = frame;
    entry.param1 = param1;
    entry.param2 = param2;
    entry.param3 = param3;
    entry.param4 = param4;
    entry.param5 = param5;
    entry.param6 = param6;
    entry.param7 = param7;
    entry.showError = showError;
    if (handlerInfo) {
        entry.ackHandlerInfo = *handlerInfo;
    }

    const bool allComponents = targetComponent == 0; // MAV_COMP_ID_ALL
    if (allComponents || (command != commandDoMotorTest && _findQueuedCommand(targetComponent, command) != -1)) {
        _reportMadeUpOutcome(entry, allComponents ? Vehicle::FailureCodeAckResult : Vehicle::FailureCodeDuplicate);
        if (showError) {
            const QString reason = allComponents ? translate("Internal error - MAV_COMP_ID_ALL not supported")
                                                 : translate("Waiting on previous response to same command.");
            KVXAppServices::showAppMessage(translate("Unable to send command: %1.").arg(reason));
        }
        return;
    }

    const SharedLinkInterfacePtr link = _vehicle->_primaryLink();
    if (!link) {
        // Nothing could be sent, and nothing ever will be: the requester hears so at once rather
        // than never.
        qCDebug(VehicleLog) << "enqueueCommand: no primary link, command dropped" << command;
        _reportMadeUpOutcome(entry, Vehicle::FailureCodeNoResponse);
        return;
    }

    entry.maxTries = maxTriesForCommand(command);
    const bool highLatency = link->linkConfiguration() && link->linkConfiguration()->isHighLatency();
    entry.ackTimeoutMs = highLatency ? _timing.highLatencyAckTimeoutMs : _timing.ackTimeoutMs;
    entry.elapsedTimer.start();
    _entries.append(entry);
    _transmitQueuedCommand(int(_entries.count()) - 1);
}

void VehicleCommandQueue::_transmitQueuedCommand(int index)
{
    MavCommandQueueEntry& entry = _entries[index];
    if (++entry.tryCount > entry.maxTries) {
        const MavCommandQueueEntry expired = _entries.takeAt(index);
        qCDebug(VehicleLog) << "command not acknowledged" << rawCommandName(expired.command);
        _reportMadeUpOutcome(expired, Vehicle::FailureCodeNoResponse);
        if (expired.showError) {
            KVXAppServices::showAppMessage(noResponseText(expired.command));
        }
        return;
    }
    _sendEntry(entry);
}

void VehicleCommandQueue::_sendEntry(const MavCommandQueueEntry& entry)
{
    // The primary link may have changed since the command was queued.
    const SharedLinkInterfacePtr link = _vehicle->_primaryLink();
    if (!link) {
        qCDebug(VehicleLog) << "no primary link for try" << entry.tryCount << rawCommandName(entry.command);
        return;
    }
    const auto systemId = uint8_t(MAVLinkProtocol::instance()->systemId());
    const auto componentId = uint8_t(MAVLinkProtocol::componentId());
    mavlink_message_t message {};
    if (entry.useCommandInt) {
        mavlink_pack_command_int(systemId, componentId, link->mavlinkChannel(), &message, uint8_t(_vehicle->id()),
            uint8_t(entry.targetComponent), uint8_t(entry.frame), uint16_t(entry.command), 0, 0, entry.param1,
            entry.param2, entry.param3, entry.param4, commandIntCoordinate(entry.param5, entry.frame),
            commandIntCoordinate(entry.param6, entry.frame), entry.param7);
    } else {
        mavlink_pack_command_long(systemId, componentId, link->mavlinkChannel(), &message, uint8_t(_vehicle->id()),
            uint8_t(entry.targetComponent), uint16_t(entry.command), 0, entry.param1, entry.param2, entry.param3,
            entry.param4, float(entry.param5), float(entry.param6), entry.param7);
    }
    _vehicle->transmitOnLink(link.get(), message);
}

void VehicleCommandQueue::_sendMavCommandResponseTimeoutCheck()
{
    // Downwards, so removing the visited entry keeps the indexes still to come valid; entries that
    // handlers append meanwhile wait for the next pass.
    for (int i = int(_entries.count()) - 1; i >= 0; --i) {
        if (i >= _entries.count()) {
            continue; // a handler took entries out during this pass
        }
        if (_entries[i].elapsedTimer.elapsed() > _entries[i].ackTimeoutMs) {
            _transmitQueuedCommand(i);
        }
    }
}

bool VehicleCommandQueue::_isAddressedToUs(const mavlink_command_ack_t& ack)
{
    // Zero where the sender left the (extension) target fields out.
    const bool system = ack.target_system == 0 || ack.target_system == MAVLinkProtocol::instance()->systemId();
    const bool component = ack.target_component == 0 || ack.target_component == MAVLinkProtocol::componentId();
    return system && component;
}

void VehicleCommandQueue::handleCommandAck(const mavlink_message_t& message)
{
    mavlink_command_ack_t ack {};
    mavlink_decode_command_ack(&message, &ack);
    if (!_isAddressedToUs(ack)) {
        qCDebug(VehicleLog) << "COMMAND_ACK for another ground station ignored" << rawCommandName(ack.command);
        return;
    }
    const int senderComponent = message.compid;
    const int index = _findQueuedCommand(senderComponent, ack.command);
    if (index == -1) {
        qCDebug(VehicleLog) << "COMMAND_ACK matches no queued command" << rawCommandName(ack.command) << "component"
                            << senderComponent;
        return;
    }
    if (ack.result == MAV_RESULT_IN_PROGRESS) {
        _handleInProgress(index, senderComponent, ack);
        return;
    }

    const MavCommandQueueEntry entry = _entries.takeAt(index);
    if (entry.ackHandlerInfo.resultHandler) {
        entry.ackHandlerInfo.resultHandler(
            entry.ackHandlerInfo.resultHandlerData, senderComponent, ack, Vehicle::FailureCodeAckResult);
        return;
    }
    if (entry.showError) {
        const QString text = ackErrorText(ack);
        if (!text.isEmpty()) {
            KVXAppServices::showAppMessage(text);
        }
    }
    emit _vehicle->mavCommandResult(
        _vehicle->id(), senderComponent, ack.command, ack.result, Vehicle::FailureCodeAckResult);
}

void VehicleCommandQueue::_handleInProgress(int index, int senderComponent, const mavlink_command_ack_t& ack)
{
    // PX4's autotune answers IN_PROGRESS for as long as it runs: the entry goes, and its requester
    // hears this answer as the final one instead of never.
    const bool finalAnswer = _vehicle->px4Firmware() && ack.command == MAV_CMD_DO_AUTOTUNE_ENABLE;
    MavCommandQueueEntry& entry = _entries[index];
    const Vehicle::MavCmdAckHandlerInfo handlers = entry.ackHandlerInfo;
    if (finalAnswer) {
        _entries.removeAt(index);
    } else {
        // The vehicle has answered, so no retransmission follows; it gets a fresh timeout.
        entry.maxTries = 1;
        entry.elapsedTimer.start();
    }
    if (handlers.progressHandler) {
        handlers.progressHandler(handlers.progressHandlerData, senderComponent, ack);
    }
    if (!finalAnswer) {
        return;
    }
    if (handlers.resultHandler) {
        handlers.resultHandler(handlers.resultHandlerData, senderComponent, ack, Vehicle::FailureCodeAckResult);
    } else {
        emit _vehicle->mavCommandResult(
            _vehicle->id(), senderComponent, ack.command, ack.result, Vehicle::FailureCodeAckResult);
    }
}
