/*
 * Asks a vehicle for single messages, repeats stream requests and sets message rates. A single
 * request is a record in _requests, keyed by component and message id, while its command goes
 * through the vehicle's command queue. The command's failure, the message itself, a newer request
 * for the same pair or a timeout takes the record out first and then calls its handler, since
 * handlers may place new requests at once. An accepted rate command starts such a request too, for
 * the interval now in force. Repeated messages run apart from this, one send per tick of their own
 * timer.
 */
#include "VehicleMessageRequests.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "VehicleCommandQueue.h"
#include "mavlink_enums.h"
#include "msgs/message_interval.h"
#include "msgs/request_data_stream.h"

KVX_DECLARE_LOGGING_CATEGORY(VehicleLog)

namespace {

constexpr int messageIntervalMessageId = 244; // MESSAGE_INTERVAL
// How often the accepted requests are checked for their message's timeout.
constexpr int messageWaitCheckDivisor = 4;

} // namespace

VehicleMessageRequests::VehicleMessageRequests(Vehicle* vehicle)
    : QObject(vehicle)
    , _vehicle(vehicle)
    , _streamRateConfig([this](int messageId, int intervalUs) { _setIntervalForTuning(messageId, intervalUs); })
{
    // A wait of 1000 ms is checked every 250 ms, one of 50 ms every 12 ms. The lower bound of 1
    // matters for waits under 4 ms: an interval of 0 would fire on every pass of the event loop.
    // The timer is only configured here; an accepted command starts it.
    _messageWaitTimer.setInterval(qMax(1, _messageWaitTimeoutMs / messageWaitCheckDivisor));
    connect(&_messageWaitTimer, &QTimer::timeout, this, &VehicleMessageRequests::_checkMessageWaitTimeouts);

    _sendMultipleTimer.setInterval(repeatedSendIntervalMs);
    connect(&_sendMultipleTimer, &QTimer::timeout, this, &VehicleMessageRequests::_sendMessageMultipleNext);
    // Ticks from here on, even with nothing to repeat; the slot then merely sets its index to 0.
    _sendMultipleTimer.start();
}

// Records still waiting go without their handlers being called.
VehicleMessageRequests::~VehicleMessageRequests() = default;

int VehicleMessageRequests::messageWaitTimeoutMs()
{
    return KVXAppServices::testMode() ? 50 : 1000;
}

void VehicleMessageRequests::setMessageWaitTimeoutMs(int timeoutMs)
{
    // Read anew at each check, so records already waiting are held to the new limit as well.
    _messageWaitTimeoutMs = timeoutMs;
    _messageWaitTimer.setInterval(qMax(1, timeoutMs / messageWaitCheckDivisor));
}

// Looks up with find and count, because operator[] would leave empty entries behind for pairs that
// were merely asked about.
bool VehicleMessageRequests::isPending(int componentId, int messageId) const
{
    const auto component = _requests.find(componentId);
    return component != _requests.end() && component->second.count(messageId) != 0;
}

void VehicleMessageRequests::requestMessage(Vehicle::RequestMessageResultHandler resultHandler, void* resultHandlerData,
    int componentId, int messageId, float param1, float param2, float param3, float param4, float param5)
{
    auto request = std::make_unique<PendingMessageRequest>();
    request->owner = this;
    request->componentId = componentId;
    request->messageId = messageId;
    request->resultHandler = resultHandler;
    request->resultHandlerData = resultHandlerData;
    _queueRequest(std::move(request), param1, param2, param3, param4, param5);
}

void VehicleMessageRequests::_queueRequest(std::unique_ptr<PendingMessageRequest> request, float param1, float param2,
    float param3, float param4, float param5)
{
    const int componentId = request->componentId;
    const int messageId = request->messageId;

    // A request for a pair already waiting replaces it: the older one is answered now (busy) and its
    // command, if still queued, goes too, so no handler is left uncalled or called with a dead record.
    if (isPending(componentId, messageId)) {
        std::unique_ptr<PendingMessageRequest> replaced = _takeRequest(componentId, messageId);
        // Once the final acknowledgement is in, the command has ended and there is nothing to
        // remove.
        if (!replaced->commandAckReceived) {
            _vehicle->_commandQueue->removeQueuedCommand(componentId, MAV_CMD_REQUEST_MESSAGE);
        }
        replaced->resultHandler(
            replaced->resultHandlerData, MAV_RESULT_FAILED, OutcomeCommandBusy, mavlink_message_t {});
    }

    // For the command's result lambda. The map becomes the owner, and moving the unique_ptr leaves
    // the record at the same address.
    PendingMessageRequest* const record = request.get();
    _requests[componentId][messageId] = std::move(request);

    VehicleCommandRequest command;
    command.command = MAV_CMD_REQUEST_MESSAGE;
    command.component = componentId;
    // param1 names the wanted message, so the caller's five values move up by one: its param1 goes
    // out as param2, its param5 as param6.
    command.param1 = float(messageId);
    command.param2 = param1;
    command.param3 = param2;
    command.param4 = param3;
    command.param5 = double(param4);
    command.param6 = double(param5);
    command.context = this;
    command.resultHandler
        = [this, record](const VehicleCommandResult& result) { _requestMessageCommandEnded(record, result); };
    _vehicle->sendCommandRequest(command);
}

// Hands ownership to the caller, so the record is out of _requests, yet still alive, while the
// caller runs its handler.
std::unique_ptr<VehicleMessageRequests::PendingMessageRequest> VehicleMessageRequests::_takeRequest(
    int componentId, int messageId)
{
    const auto component = _requests.find(componentId);
    if (component == _requests.end() || component->second.count(messageId) == 0) {
        qCWarning(VehicleLog) << "compId:msgId not found" << componentId << messageId;
        return nullptr;
    }
    std::unique_ptr<PendingMessageRequest> request = std::move(component->second[messageId]);
    component->second.erase(messageId);
    // A component stays in the outer map only as long as it has a record.
    if (component->second.empty()) {
        _requests.erase(component);
    }
    return request;
}

// Drops the record without calling its handler: the returned pointer is destroyed at once.
void VehicleMessageRequests::_removeRequestMessageInfo(int componentId, int messageId)
{
    _takeRequest(componentId, messageId);
}

// The record pointer was captured when the command was sent and may dangle once the request is
// settled, so it must not be touched before the cancelled case has returned.
void VehicleMessageRequests::_requestMessageCommandEnded(PendingMessageRequest* record, const VehicleCommandResult& result)
{
    if (result.failureCode == Vehicle::FailureCodeCancelled) {
        // Taken out because the request was replaced or its message came first (the record has
        // been answered already), or the vehicle is going, which drops its requests.
        return;
    }
    record->commandAckReceived = true;
    if (result.result == MAV_RESULT_ACCEPTED) {
        // Acceptance does not end the request: the record stays in the map, and its wait counts
        // from here, not from the sending of the command.
        record->messageWaitTimer.start();
        _messageWaitTimer.start();
        return;
    }

    // Covers a command the vehicle refused; a missing acknowledgement and a duplicate have
    // outcomes of their own.
    MessageRequestOutcome outcome = OutcomeCommandError;
    if (result.failureCode == Vehicle::FailureCodeNoResponse) {
        outcome = OutcomeCommandNoAck;
    } else if (result.failureCode == Vehicle::FailureCodeDuplicate) {
        outcome = OutcomeCommandBusy;
    }
    // Both ids are copied as arguments before the record changes hands, and the local pointer
    // keeps it alive until its handler has returned.
    const std::unique_ptr<PendingMessageRequest> request = _takeRequest(record->componentId, record->messageId);
    if (request) {
        request->resultHandler(request->resultHandlerData, result.result, outcome, mavlink_message_t {});
    }
}

// Most traffic answers no request and just prompts a timeout check. A matching message is
// delivered without that check, so one that comes 1100 ms after acceptance still counts if no
// check ran in between.
void VehicleMessageRequests::_waitForMavlinkMessageMessageReceivedHandler(const mavlink_message_t& message)
{
    if (!isPending(message.compid, int(message.msgid))) {
        _checkMessageWaitTimeouts();
        return;
    }
    std::unique_ptr<PendingMessageRequest> request = _takeRequest(message.compid, int(message.msgid));
    if (!request->commandAckReceived) {
        // The message came before the acknowledgement: the command has done its work.
        if (!_vehicle->_commandQueue->removeQueuedCommand(message.compid, MAV_CMD_REQUEST_MESSAGE)) {
            qCWarning(VehicleLog) << "Removing request message command from list failed - not found in list";
        }
    }
    request->resultHandler(request->resultHandlerData, MAV_RESULT_ACCEPTED, OutcomeReceived, message);
}

// Runs from its own timer as well as for incoming messages, so an accepted request times out even
// when the vehicle says nothing else.
void VehicleMessageRequests::_checkMessageWaitTimeouts()
{
    const int timeoutMs = _messageWaitTimeoutMs;
    std::vector<std::unique_ptr<PendingMessageRequest>> expired;
    bool waiting = false;
    for (auto& component : _requests) {
        for (auto& entry : component.second) {
            const QElapsedTimer& timer = entry.second->messageWaitTimer;
            // An invalid timer means the command is not accepted yet, so no message timeout
            // applies. With the 1000 ms limit and 250 ms checks, a record accepted at 0 may just
            // survive the check at 1000 ms and end at about 1250 ms.
            if (timer.isValid() && timer.elapsed() > timeoutMs) {
                // Moves the pointer alone and leaves a null slot, so the maps keep their shape
                // while being walked.
                expired.push_back(std::move(entry.second));
            } else if (timer.isValid()) {
                waiting = true;
            }
        }
    }
    // Records still awaiting their acknowledgement do not keep the timer running; their acceptance
    // starts it again. After an expiry the stop is left to the next check.
    if (expired.empty() && !waiting) {
        _messageWaitTimer.stop();
    }
    // Empty slots out before any handler runs: handlers may place new requests.
    for (auto component = _requests.begin(); component != _requests.end();) {
        for (auto entry = component->second.begin(); entry != component->second.end();) {
            entry = entry->second ? std::next(entry) : component->second.erase(entry);
        }
        component = component->second.empty() ? _requests.erase(component) : std::next(component);
    }
    // The expired records live in a local list by now, so a handler may change _requests, or cause
    // another check, without disturbing this loop.
    for (const std::unique_ptr<PendingMessageRequest>& request : expired) {
        request->resultHandler(
            request->resultHandlerData, MAV_RESULT_FAILED, OutcomeMessageTimeout, mavlink_message_t {});
    }
}

void VehicleMessageRequests::requestDataStream(int streamId, uint16_t rateHz, bool sendMultiple)
{
    const SharedLinkInterfacePtr link = _vehicle->_primaryLink();
    // Packed once with the channel of the link at hand; a later primary link sends the same bytes.
    const uint8_t channel = link ? link->mavlinkChannel() : 0;
    mavlink_message_t message {};
    // The closing 1 is the start_stop field: start the stream.
    mavlink_pack_request_data_stream(uint8_t(_vehicle->services().systemId()), MAVLinkProtocol::componentId(),
        channel, &message, uint8_t(_vehicle->id()), uint8_t(_vehicle->defaultComponentId()), uint8_t(streamId), rateHz,
        1);
    if (sendMultiple) {
        // Needs no link at this point: the first of the five sends comes on a tick, which looks up
        // the primary link itself.
        _sendMultipleList.append({ message, repeatedSendCount });
        return;
    }
    if (!link) {
        qCDebug(VehicleLog) << "requestDataStream: no primary link";
        return;
    }
    _vehicle->transmitOnLink(link.get(), message);
}

// Takes the entries in turn, one per tick. With A and B queued together the order is A, B, A, B,
// so at 500 ms each goes out once a second and both are done after ten ticks.
void VehicleMessageRequests::_sendMessageMultipleNext()
{
    if (_sendMultipleIndex < _sendMultipleList.count()) {
        RepeatedMessage& entry = _sendMultipleList[_sendMultipleIndex];
        if (const SharedLinkInterfacePtr link = _vehicle->_primaryLink()) {
            _vehicle->transmitOnLink(link.get(), entry.message);
        }
        // Counted whether or not there was a link, so an entry cannot stay in the list for want of
        // one.
        if (--entry.remainingSends > 0) {
            ++_sendMultipleIndex;
        } else {
            // The index stays, because the next entry has moved into this place.
            _sendMultipleList.removeAt(_sendMultipleIndex);
        }
    }
    if (_sendMultipleIndex >= _sendMultipleList.count()) {
        _sendMultipleIndex = 0;
    }
}

void VehicleMessageRequests::setMessageRateHz(uint8_t componentId, uint16_t messageId, int rateHz)
{
    // Kept for _messageRateCommandEnded, which reads back the message whose rate was set last.
    _lastRateChangedMessageId = messageId;
    // Hertz to microseconds, fraction dropped: 4 Hz gives 250000, 3 Hz gives 333333. Zero and
    // negative values pass unchanged, as MAVLink gives them meanings of their own: 0 for the
    // default rate, -1 for off.
    const int interval = rateHz > 0 ? 1000000 / rateHz : rateHz;
    VehicleCommandRequest command;
    command.command = MAV_CMD_SET_MESSAGE_INTERVAL;
    command.component = componentId;
    command.param1 = float(messageId);
    command.param2 = float(interval);
    command.context = this;
    command.resultHandler = [this](const VehicleCommandResult& result) { _messageRateCommandEnded(result); };
    _vehicle->sendCommandRequest(command);
}

void VehicleMessageRequests::_messageRateCommandEnded(const VehicleCommandResult& result)
{
    if (result.result == MAV_RESULT_ACCEPTED && result.failureCode == Vehicle::FailureCodeAckResult) {
        _readBackMessageInterval(result.compId, _lastRateChangedMessageId);
    }
}

void VehicleMessageRequests::_readBackMessageInterval(int componentId, int messageId)
{
    if (_intervalSkipSet.contains(componentId, messageId)) {
        return;
    }
    // The context lives until its handler has run: it is freed there on every outcome.
    auto* const readBack = new IntervalReadBack { this, componentId, messageId };
    auto request = std::make_unique<PendingMessageRequest>();
    request->owner = this;
    request->componentId = componentId;
    // The record waits for MESSAGE_INTERVAL, not for the message asked about, which travels as a
    // parameter. Read-backs on one component therefore share one slot, and a second replaces the
    // first, which is answered as busy.
    request->messageId = messageIntervalMessageId;
    request->resultHandler = &VehicleMessageRequests::_messageIntervalReplyHandler;
    request->resultHandlerData = readBack;
    _queueRequest(std::move(request), float(messageId), 0, 0, 0, 0);
}

void VehicleMessageRequests::_messageIntervalReplyHandler(
    void* resultHandlerData, int, MessageRequestOutcome outcome, const mavlink_message_t&)
{
    // The reply itself is taken in by the dispatch's MESSAGE_INTERVAL handler.
    const std::unique_ptr<IntervalReadBack> readBack(static_cast<IntervalReadBack*>(resultHandlerData));
    // Busy says nothing about the component, since a newer read-back causes it too, so the pair
    // stays open to later attempts.
    if (outcome != OutcomeReceived && outcome != OutcomeCommandBusy) {
        // This component cannot tell the interval of this message; do not ask again.
        readBack->owner->_intervalSkipSet.insert(readBack->componentId, readBack->messageId);
    }
}

// Called back by _streamRateConfig, which learns of the end through onIntervalAck. A cancelled
// command does not report back, so the sequence stops there.
void VehicleMessageRequests::_setIntervalForTuning(int messageId, int intervalUs)
{
    VehicleCommandRequest command;
    command.command = MAV_CMD_SET_MESSAGE_INTERVAL;
    command.component = _vehicle->defaultComponentId();
    command.param1 = float(messageId);
    command.param2 = float(intervalUs);
    command.context = this;
    command.resultHandler = [this](const VehicleCommandResult& result) {
        // The tuning rates are the operator's: failures are shown, then the sequence goes on.
        if (result.failureCode == Vehicle::FailureCodeCancelled) {
            return;
        }
        if (result.failureCode == Vehicle::FailureCodeNoResponse) {
            KVXAppServices::showAppMessage(VehicleCommandQueue::noResponseText(result.command));
        } else if (result.failureCode == Vehicle::FailureCodeAckResult) {
            const QString text = VehicleCommandQueue::ackErrorText(result.command, result.result);
            if (!text.isEmpty()) {
                KVXAppServices::showAppMessage(text);
            }
        }
        _streamRateConfig.onIntervalAck();
    };
    _vehicle->sendCommandRequest(command);
}
