/*
 * Sends MAVLink commands to one vehicle and sees each through to an outcome: an acknowledgement, a
 * timeout, a refusal or a cancellation. enqueueCommand appends an entry to the shared list and
 * transmits it at once; a repeating timer then resends or expires entries whose time is up, and
 * handleCommandAck matches answers to entries by component and command. Outcomes go through _end,
 * which calls the requester's handler or, if there is none, emits the vehicle's signal. Handlers
 * may call back into the queue, so an entry is taken out of the list before its outcome is
 * reported.
 */
#include "VehicleCommandQueue.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "VehicleLinkManager.h"
#include "mavlink_enums.h"
#include "msgs/command_ack.h"
#include "msgs/command_int.h"
#include "msgs/command_long.h"

#include <QtCore/QCoreApplication>

#include <cmath>
#include <limits>

KVX_DECLARE_LOGGING_CATEGORY(VehicleLog)

namespace {

constexpr int commandActuatorTest = 310; // MAV_CMD_ACTUATOR_TEST

// A function-local static is built on first use, so the resolver can be installed at any point
// during start-up. There is one for the whole process, shared by all queues.
VehicleCommandQueue::CommandNameResolver& commandNameResolver()
{
    static VehicleCommandQueue::CommandNameResolver resolver;
    return resolver;
}

// The context string is part of the lookup key for translations, so changing it would leave these
// texts untranslated.
QString translate(const char* text)
{
    return QCoreApplication::translate("Vehicle", text);
}

} // namespace

// The queue belongs to the vehicle unless another parent is given. The timer runs from
// construction on, even while the list is empty.
VehicleCommandQueue::VehicleCommandQueue(Vehicle* vehicle, QObject* parent)
    : QObject(parent ? parent : vehicle)
    , _vehicle(vehicle)
    , _vehicleAlive(vehicle)
{
    _timer.setInterval(_timing.checkIntervalMs);
    connect(&_timer, &QTimer::timeout, this, &VehicleCommandQueue::_sendMavCommandResponseTimeoutCheck);
    _timer.start();
}

// Requesters still waiting are told that their command was cancelled. The vehicle may be going
// away at this point, which is why _end tests _vehicleAlive before emitting its signal.
VehicleCommandQueue::~VehicleCommandQueue()
{
    cancelAll();
}

// The loop runs until the list is empty, so a command that a handler queues on hearing of the
// cancellation is cancelled as well.
void VehicleCommandQueue::cancelAll()
{
    // Taken out first: a handler may queue a new command, which then finds the queue consistent.
    while (!_entries.isEmpty()) {
        const MavCommandQueueEntry entry = _entries.takeFirst();
        _endMadeUp(entry.request, Vehicle::FailureCodeCancelled);
    }
}

// The check interval changes at once, but commands already queued keep the acknowledgement timeout
// copied into them when they were added.
void VehicleCommandQueue::setTiming(const Timing& timing)
{
    _timing = timing;
    _timer.start(_timing.checkIntervalMs);
}

// The number is the total of transmissions, the first included. A retry may reach a vehicle that
// already acted on the first copy when only its acknowledgement was lost, so a command listed here
// must be harmless to repeat.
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

// Falls back to the number when no resolver is set or the resolver returns an empty name: command
// 400 then reads "MAV_CMD(400)".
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

// An empty result means there is nothing to show; handleCommandAck relies on this to stay quiet
// for accepted commands.
QString VehicleCommandQueue::ackErrorText(int command, int result)
{
    const QString name = rawCommandName(command);
    switch (result) {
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

// Degrees become integers in units of 1e-7: 47.5 gives 475000000. In the mission frame the value
// is not scaled, so 1.5 is cut to 1. NaN maps to the lowest int32.
int32_t VehicleCommandQueue::commandIntCoordinate(double value, int frame)
{
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    if (std::isnan(value)) {
        return std::numeric_limits<int32_t>::min();
    }
    const double scaled = std::trunc(frame == frameMission ? value : value * 1e7);
    // The limits are checked before the cast because converting an out-of-range double to int32_t
    // is undefined. A value of 300 scales to 3000000000 and is held at 2147483647.
    if (scaled <= lowest) {
        return std::numeric_limits<int32_t>::min();
    }
    if (scaled >= highest) {
        return std::numeric_limits<int32_t>::max();
    }
    return int32_t(scaled);
}

// Returns the oldest match, since entries are appended at the end. With several motor tests in
// flight, each acknowledgement therefore settles the one sent first.
int VehicleCommandQueue::_findQueuedCommand(int targetComponent, int command) const
{
    for (int i = 0; i < _entries.count(); ++i) {
        if (_entries[i].request.component == targetComponent && _entries[i].request.command == command) {
            return i;
        }
    }
    return -1;
}

// Removes only the oldest match, and its requester hears of the cancellation before this returns.
bool VehicleCommandQueue::removeQueuedCommand(int targetComponent, int command)
{
    const int index = _findQueuedCommand(targetComponent, command);
    if (index == -1) {
        return false;
    }
    const MavCommandQueueEntry entry = _entries.takeAt(index);
    _endMadeUp(entry.request, Vehicle::FailureCodeCancelled);
    return true;
}

// A request with a handler never falls back to the signal, not even when its context is gone.
void VehicleCommandQueue::_end(const VehicleCommandRequest& request, const VehicleCommandResult& result)
{
    if (request.resultHandler) {
        // The context guards the call: a receiver deleted meanwhile hears nothing.
        if (request.context) {
            request.resultHandler(result);
        }
        return;
    }
    if (_vehicleAlive) {
        emit _vehicle->mavCommandResult(
            _vehicle->id(), result.compId, result.command, result.result, result.failureCode);
    }
}

// Builds an outcome the vehicle did not send. The result is always MAV_RESULT_FAILED, so the
// failure code is what tells a timeout from a duplicate or a cancellation.
void VehicleCommandQueue::_endMadeUp(
    const VehicleCommandRequest& request, Vehicle::MavCmdResultFailureCode_t failureCode)
{
    VehicleCommandResult result;
    result.compId = request.component;
    result.command = request.command;
    result.result = MAV_RESULT_FAILED;
    result.failureCode = failureCode;
    _end(request, result);
}

void VehicleCommandQueue::enqueueCommand(VehicleCommandRequest request)
{
    // _end skips a handler whose context is null, so a handler given without one is tied to the
    // vehicle's lifetime instead.
    if (request.resultHandler && !request.context) {
        request.context = _vehicle;
    }
    const int command = request.command;
    const int targetComponent = request.component;
    const bool allComponents = targetComponent == 0; // MAV_COMP_ID_ALL
    // Motor and actuator tests stream one command per motor; the acknowledgements come back in order.
    const bool streamed = command == commandDoMotorTest || command == commandActuatorTest;
    // Acknowledgements are looked up by the id of the component that answered, so an entry queued
    // for component 0 would not be matched by them. Both refusals are reported before this
    // function returns.
    if (allComponents || (!streamed && _findQueuedCommand(targetComponent, command) != -1)) {
        _endMadeUp(request, allComponents ? Vehicle::FailureCodeAckResult : Vehicle::FailureCodeDuplicate);
        if (request.showError) {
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
        _endMadeUp(request, Vehicle::FailureCodeNoResponse);
        return;
    }

    MavCommandQueueEntry entry;
    entry.request = std::move(request);
    entry.maxTries = maxTriesForCommand(command);
    // A link without a configuration gets the normal timeout. The choice is fixed here and stays
    // with the entry even if the primary link changes later.
    const bool highLatency = link->linkConfiguration() && link->linkConfiguration()->isHighLatency();
    entry.ackTimeoutMs = highLatency ? _timing.highLatencyAckTimeoutMs : _timing.ackTimeoutMs;
    entry.elapsedTimer.start();
    _entries.append(std::move(entry));
    _transmitQueuedCommand(int(_entries.count()) - 1);
}

// Counts a try, then sends or gives up. With maxTries at 3 and tryCount at 0, the first three
// calls send and the fourth removes the entry and reports no response.
void VehicleCommandQueue::_transmitQueuedCommand(int index)
{
    MavCommandQueueEntry& entry = _entries[index];
    if (++entry.tryCount > entry.maxTries) {
        // This ends the life of the element that the reference above points to, so the code below
        // works on the copy.
        const MavCommandQueueEntry expired = _entries.takeAt(index);
        qCDebug(VehicleLog) << "command not acknowledged" << rawCommandName(expired.request.command);
        _endMadeUp(expired.request, Vehicle::FailureCodeNoResponse);
        if (expired.request.showError && !expired.request.resultHandler) {
            KVXAppServices::showAppMessage(noResponseText(expired.request.command));
        }
        return;
    }
    _sendEntry(entry);
}

void VehicleCommandQueue::_sendEntry(const MavCommandQueueEntry& queued)
{
    const VehicleCommandRequest& entry = queued.request;
    // The primary link may have changed since the command was queued.
    const SharedLinkInterfacePtr link = _vehicle->_primaryLink();
    // The try has been counted although nothing went out. The entry stays queued, so a link that
    // returns in time can serve the next try, and otherwise the command expires as usual.
    if (!link) {
        qCDebug(VehicleLog) << "no primary link for try" << queued.tryCount << rawCommandName(entry.command);
        return;
    }
    const auto systemId = uint8_t(_vehicle->services().systemId());
    const auto componentId = uint8_t(MAVLinkProtocol::componentId());
    mavlink_message_t message {};
    // The integer form carries parameters 5 and 6 as scaled int32 values. The long form narrows
    // them to float, which holds about seven significant digits and so loses precision on
    // coordinates.
    if (entry.useCommandInt) {
        mavlink_pack_command_int(systemId, componentId, link->mavlinkChannel(), &message, uint8_t(_vehicle->id()),
            uint8_t(entry.component), uint8_t(entry.frame), uint16_t(entry.command), 0, 0, entry.param1, entry.param2,
            entry.param3, entry.param4, commandIntCoordinate(entry.param5, entry.frame),
            commandIntCoordinate(entry.param6, entry.frame), entry.param7);
    } else {
        mavlink_pack_command_long(systemId, componentId, link->mavlinkChannel(), &message, uint8_t(_vehicle->id()),
            uint8_t(entry.component), uint16_t(entry.command), 0, entry.param1, entry.param2, entry.param3,
            entry.param4, float(entry.param5), float(entry.param6), entry.param7);
    }
    _vehicle->transmitOnLink(link.get(), message);
}

// Timeouts are noticed only on a timer tick, so action can come up to about one check interval
// after an entry's time has run out.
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

// Both parts must fit: our system id with another program's component id is rejected, while 0 for
// both is accepted.
bool VehicleCommandQueue::_isAddressedToUs(int targetSystem, int targetComponent) const
{
    // Zero where the sender left the (extension) target fields out.
    const bool system = targetSystem == 0 || targetSystem == _vehicle->services().systemId();
    const bool component = targetComponent == 0 || targetComponent == MAVLinkProtocol::componentId();
    return system && component;
}

// Only the sender's component is compared with the queue, so the caller must pass in messages from
// this vehicle alone.
void VehicleCommandQueue::handleCommandAck(const mavlink_message_t& message)
{
    mavlink_command_ack_t ack {};
    mavlink_decode_command_ack(&message, &ack);
    if (!_isAddressedToUs(ack.target_system, ack.target_component)) {
        qCDebug(VehicleLog) << "COMMAND_ACK for another ground station ignored" << rawCommandName(ack.command);
        return;
    }
    VehicleCommandResult result;
    result.compId = message.compid;
    result.command = ack.command;
    result.result = ack.result;
    result.progress = ack.progress;
    result.resultParam2 = ack.result_param2;
    result.failureCode = Vehicle::FailureCodeAckResult;
    const int index = _findQueuedCommand(result.compId, ack.command);
    if (index == -1) {
        qCDebug(VehicleLog) << "COMMAND_ACK matches no queued command" << rawCommandName(ack.command) << "component"
                            << result.compId;
        return;
    }
    if (ack.result == MAV_RESULT_IN_PROGRESS) {
        _handleInProgress(index, result);
        return;
    }

    const MavCommandQueueEntry entry = _entries.takeAt(index);
    // A requester with a handler is expected to report errors itself, so the message appears only
    // for requests without one.
    if (entry.request.showError && !entry.request.resultHandler) {
        const QString text = ackErrorText(ack.command, ack.result);
        if (!text.isEmpty()) {
            KVXAppServices::showAppMessage(text);
        }
    }
    _end(entry.request, result);
}

void VehicleCommandQueue::_handleInProgress(int index, const VehicleCommandResult& result)
{
    // PX4's autotune answers IN_PROGRESS for as long as it runs: the entry goes, and its requester
    // hears this answer as the final one instead of never.
    const bool finalAnswer = _vehicle->px4Firmware() && result.command == MAV_CMD_DO_AUTOTUNE_ENABLE;
    MavCommandQueueEntry& entry = _entries[index];
    // Copied because the entry may be removed just below, and because the handlers called later
    // may change the list.
    const VehicleCommandRequest request = entry.request;
    if (finalAnswer) {
        _entries.removeAt(index);
    } else {
        // The vehicle has answered, so no retransmission follows; it gets a fresh timeout.
        entry.maxTries = 1;
        // With maxTries at 1 and one try already made, the next timeout expires the entry instead
        // of resending it. Each further progress report restarts the clock, so a long-running
        // command stays queued as long as reports keep coming.
        entry.elapsedTimer.start();
    }
    // enqueueCommand fills in a missing context only when there is a result handler, so a request
    // with just a progress handler must bring its own context to be called.
    if (request.progressHandler && request.context) {
        request.progressHandler(result);
    }
    // The outcome passed on still carries MAV_RESULT_IN_PROGRESS, so a result handler for autotune
    // on PX4 must accept that value as an ending.
    if (finalAnswer) {
        _end(request, result);
    }
}
