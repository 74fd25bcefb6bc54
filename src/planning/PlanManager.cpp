/*
 * Runs the MAVLink mission protocol for one plan type, with a read, a write or a remove-all as the
 * single transaction in progress. Each step sends a message and arms the ack timer with the reply
 * it expects; a handler acts on a reply only if sender, plan type and _expectedAck fit, then takes
 * the next step. A timeout repeats the step or gives up, and _finishTransaction closes every
 * transaction and emits its outcome. _missionItems is the list held for the vehicle, while
 * _writeMissionItems holds an upload until the vehicle accepts it.
 */
#include "PlanManager.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "MissionItem.h"
#include "PlanWireFormat.h"
#include "msgs/mission_ack.h"
#include "msgs/mission_clear_all.h"
#include "msgs/mission_count.h"
#include "msgs/mission_item_int.h"
#include "msgs/mission_request.h"
#include "msgs/mission_request_int.h"
#include "msgs/mission_request_list.h"

#include <QtPositioning/QGeoCoordinate>

#include <algorithm>
#include <cmath>

KVX_LOGGING_CATEGORY(PlanManagerLog, "PlanManagerLog")

namespace {

constexpr int planTypeMission = 0; // MAV_MISSION_TYPE_MISSION
constexpr int planTypeFence = 1;
constexpr int planTypeRally = 2;
constexpr uint8_t missionAccepted = 0; // MAV_MISSION_ACCEPTED
constexpr uint8_t missionUnsupportedFrame = 2; // MAV_MISSION_UNSUPPORTED_FRAME
constexpr uint8_t missionInvalidParam1 = 6; // MAV_MISSION_INVALID_PARAM1
constexpr uint8_t missionInvalidParam7 = 12; // MAV_MISSION_INVALID_PARAM7
constexpr uint8_t missionInvalidSequence = 13; // MAV_MISSION_INVALID_SEQUENCE
constexpr int autopilotComponent = 1; // MAV_COMP_ID_AUTOPILOT1

// Read by the constructor, so a change by setDefaultTiming reaches only managers created
// afterwards.
int defaultAckTimeout = PlanManager::defaultAckTimeoutMsecs;
int defaultItemTimeout = PlanManager::defaultItemTimeoutMsecs;

} // namespace

PlanManager::PlanManager(PlanManagerVehicle& vehicle, int planType, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _planType(planType)
    , _ackTimeoutTimer(new QTimer(this))
    , _ackTimeoutMsecs(defaultAckTimeout)
    , _itemTimeoutMsecs(defaultItemTimeout)
{
    // Single shot: each wait is armed anew by _startAckTimeout, and a step that is not repeated
    // leaves no timer running.
    _ackTimeoutTimer->setSingleShot(true);
    connect(_ackTimeoutTimer, &QTimer::timeout, this, &PlanManager::_ackTimeout);
}

// Delegates with a reference to the interface and then takes ownership. Moving the pointer does
// not move the object, so _vehicle stays valid. The pointer must not be null.
PlanManager::PlanManager(std::unique_ptr<PlanManagerVehicle> vehicle, int planType, QObject* parent)
    : PlanManager(*vehicle, planType, parent)
{
    _ownedVehicle = std::move(vehicle);
}

PlanManager::~PlanManager() = default;

// Takes effect at the next _startAckTimeout; a wait already running keeps its interval.
void PlanManager::setTiming(int ackTimeoutMsecs, int itemTimeoutMsecs)
{
    _ackTimeoutMsecs = ackTimeoutMsecs;
    _itemTimeoutMsecs = itemTimeoutMsecs;
}

void PlanManager::setDefaultTiming(int ackTimeoutMsecs, int itemTimeoutMsecs)
{
    defaultAckTimeout = ackTimeoutMsecs;
    defaultItemTimeout = itemTimeoutMsecs;
}

QString PlanManager::_planTypeString() const
{
    switch (_planType) {
    case planTypeMission:
        return QStringLiteral("T:Mission");
    case planTypeFence:
        return QStringLiteral("T:GeoFence");
    case planTypeRally:
        return QStringLiteral("T:Rally");
    default:
        qCWarning(PlanManagerLog) << "Unknown plan type" << _planType;
        return QStringLiteral("T:Unknown");
    }
}

// Writes to the debug log only. A caller that owes the operator a message shows it itself.
void PlanManager::_refuseWhileInProgress(const QString& what)
{
    qCDebug(PlanManagerLog) << _planTypeString() << what << "refused: a transaction is in progress";
}

bool PlanManager::loadPlanFromVehicle()
{
    if (inProgress()) {
        return false;
    }
    loadFromVehicle();
    // Still false when loadFromVehicle declined, as it does for an offline editing vehicle, so
    // true means that a transfer is under way.
    return inProgress();
}

QMetaObject::Connection PlanManager::connectPlanProgress(QObject* context, std::function<void(double)> handler)
{
    return connect(this, &PlanManager::progressPctChanged, context, std::move(handler));
}

QMetaObject::Connection PlanManager::connectPlanLoaded(QObject* context, std::function<void()> handler)
{
    // The handler also runs after a failed read, when the item list is empty. The connection ends
    // with the context object.
    return connect(this, &PlanManager::newMissionItemsAvailable, context, [handler](bool) { handler(); });
}

// --- Transaction plumbing ---

void PlanManager::_connectToMavlink()
{
    // A retried step connects again; one connection is enough.
    if (!_mavlinkConnections.isEmpty()) {
        return;
    }
    // The handle is kept so that _finishTransaction can cut the connection; between transactions
    // no protocol message reaches this handler.
    _mavlinkConnections.append(
        _vehicle.connectMessages(this, [this](const mavlink_message_t& message) { _mavlinkMessageReceived(message); }));
}

// Arms the wait for one reply, replacing any wait still running. Only a requested item gets the
// item timeout; counts, requests, clear-all and guided item acks get the ack timeout.
void PlanManager::_startAckTimeout(AckType_t ack)
{
    _ackTimeoutTimer->setInterval(ack == AckMissionItem ? _itemTimeoutMsecs : _ackTimeoutMsecs);
    _expectedAck = ack;
    _ackTimeoutTimer->start();
}

// Reports the error and nothing else; the transaction's state is the business of
// _finishTransaction.
void PlanManager::_sendError(ErrorCode_t errorCode, const QString& errorMsg)
{
    qCDebug(PlanManagerLog) << _planTypeString() << "Sending error" << errorCode << errorMsg;
    emit error(errorCode, errorMsg);
}

// The manager owns these items, so pointers taken from the list earlier are dangling afterwards.
void PlanManager::_clearMissionItems()
{
    qDeleteAll(_missionItems);
    _missionItems.clear();
}

void PlanManager::_clearAndDeleteWriteMissionItems()
{
    qDeleteAll(_writeMissionItems);
    _writeMissionItems.clear();
}

// Silent when the index is unchanged, since the vehicle may report the same one over and over.
void PlanManager::_setCurrentIndex(int index)
{
    if (_currentMissionIndex != index) {
        _currentMissionIndex = index;
        emit currentIndexChanged(index);
    }
}

void PlanManager::_setLastCurrentIndex(int index)
{
    if (_lastCurrentIndex != index) {
        _lastCurrentIndex = index;
        emit lastCurrentIndexChanged(index);
    }
}

// Common end of every transaction, good or bad. Connections, timer and pending indices are cleared
// before the outcome is emitted, so that a late reply cannot advance a transaction that is over.
// Progress goes to 1.0 on failure too.
void PlanManager::_finishTransaction(bool success, bool apmGuidedItemWrite)
{
    emit progressPctChanged(1.0);
    for (const QMetaObject::Connection& connection : std::as_const(_mavlinkConnections)) {
        disconnect(connection);
    }
    _mavlinkConnections.clear();
    _ackTimeoutTimer->stop();
    _expectedAck = AckNone;
    _itemIndicesToRead.clear();
    _itemIndicesToWrite.clear();

    if (_transactionInProgress != TransactionNone) {
        // The type is copied first: the field already reads TransactionNone when the signals go
        // out, but the outcome still depends on what was running.
        const TransactionType_t transaction = _transactionInProgress;
        _transactionInProgress = TransactionNone;
        emit inProgressChanged(false);
        _finishTransactionOutcome(transaction, success, apmGuidedItemWrite);
    }
    // Comes after sendComplete, when the new list is already in place. The flag is dropped before
    // the signal so that it counts for one write only.
    if (_resumeMission) {
        _resumeMission = false;
        if (success) {
            emit resumeMissionReady();
        } else {
            emit resumeMissionUploadFail();
        }
    }
}

void PlanManager::_finishTransactionOutcome(TransactionType_t transaction, bool success, bool apmGuidedItemWrite)
{
    switch (transaction) {
    case TransactionRead:
        if (!success) {
            // Never keep part of a list as the vehicle's plan.
            _clearMissionItems();
        }
        emit newMissionItemsAvailable(false);
        break;
    case TransactionWrite:
        // The guided item was never in _writeMissionItems, so the stored mission and its indices
        // stay as they are and no sendComplete follows.
        if (apmGuidedItemWrite) {
            break;
        }
        if (success) {
            if (_planType == planTypeMission) {
                // The old indices refer to the replaced mission. They are set directly rather than
                // through the setters, so the signals go out even if the values were -1 already.
                _currentMissionIndex = -1;
                _lastCurrentIndex = -1;
                emit currentIndexChanged(-1);
                emit lastCurrentIndexChanged(-1);
            }
            // The old items are deleted before the new pointers take their place. Clearing
            // _writeMissionItems afterwards only empties the list; the items now belong to
            // _missionItems.
            _clearMissionItems();
            _missionItems = _writeMissionItems;
            _writeMissionItems.clear();
        } else {
            // A failed upload discards the new items and leaves _missionItems as it was before.
            _clearAndDeleteWriteMissionItems();
        }
        // The signal carries an error flag, hence the negation.
        emit sendComplete(!success);
        break;
    case TransactionRemoveAll:
        // The local list was already emptied when removeAll started, whatever the answer.
        emit removeAllComplete(!success);
        break;
    case TransactionNone:
        break;
    }
}

// --- Read ---

void PlanManager::loadFromVehicle()
{
    if (_vehicle.isOfflineEditingVehicle()) {
        return;
    }
    if (inProgress()) {
        _refuseWhileInProgress(QStringLiteral("loadFromVehicle"));
        return;
    }
    // Starts the retry budget afresh; _requestList must not do so, because it is also the step
    // repeated on a timeout.
    _retryCount = 0;
    _transactionInProgress = TransactionRead;
    emit inProgressChanged(true);
    _connectToMavlink();
    _requestList();
}

// Used for the first request and for its repeats. The stored list is emptied here, so it stays
// empty until the items arrive, and a failed read does not bring the old one back.
void PlanManager::_requestList()
{
    _itemIndicesToRead.clear();
    _clearMissionItems();
    const uint8_t target = uint8_t(_vehicle.vehicleId());
    const uint8_t planType = uint8_t(_planType);
    // The values are captured by copy, so the packing function does not depend on this call's
    // locals.
    _vehicle.sendMessage(
        [target, planType](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
            mavlink_pack_mission_request_list(
                systemId, componentId, channel, &message, target, autopilotComponent, planType);
        });
    _startAckTimeout(AckMissionCount);
}

void PlanManager::_handleMissionCount(const mavlink_message_t& message)
{
    mavlink_mission_count_t count;
    mavlink_decode_mission_count(&message, &count);
    if (count.mission_type != _planType) {
        qCDebug(PlanManagerLog) << _planTypeString() << "MISSION_COUNT of plan type" << count.mission_type << "ignored";
        return;
    }
    // A late or repeated count must not restart a read that has moved on to its items.
    if (_expectedAck != AckMissionCount) {
        if (_expectedAck != AckNone) {
            qCDebug(PlanManagerLog) << _planTypeString() << "MISSION_COUNT while expecting" << _expectedAck;
        }
        return;
    }
    _expectedAck = AckNone;
    _ackTimeoutTimer->stop();
    _retryCount = 0;
    // An empty plan is a successful read: it is acknowledged like any other and ends with an empty
    // list.
    if (count.count == 0) {
        _readTransactionComplete();
        return;
    }
    // A count of 3 gives the indices 0, 1 and 2, in the order in which they will be requested.
    for (int i = 0; i < count.count; i++) {
        _itemIndicesToRead.append(i);
    }
    // Divisor of the progress value; zero has been ruled out above.
    _missionItemCountToRead = count.count;
    _requestNextMissionItem();
}

// Asks for the lowest index still missing. The index stays in the list until its item arrives, so
// calling this again after a timeout repeats the same request.
void PlanManager::_requestNextMissionItem()
{
    if (_itemIndicesToRead.isEmpty()) {
        _sendError(
            ErrorInternal, tr("Internal Error: Call to Vehicle _requestNextMissionItem with no more indices to read"));
        return;
    }
    const uint8_t target = uint8_t(_vehicle.vehicleId());
    const uint8_t planType = uint8_t(_planType);
    const uint16_t seq = uint16_t(_itemIndicesToRead.first());
    _vehicle.sendMessage(
        [target, planType, seq](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
            mavlink_pack_mission_request_int(
                systemId, componentId, channel, &message, target, autopilotComponent, seq, planType);
        });
    _startAckTimeout(AckMissionItem);
}

void PlanManager::_handleMissionItem(const mavlink_message_t& message)
{
    mavlink_mission_item_int_t item;
    mavlink_decode_mission_item_int(&message, &item);
    if (item.mission_type != _planType) {
        qCDebug(PlanManagerLog) << _planTypeString() << "MISSION_ITEM_INT of plan type" << item.mission_type
                                << "ignored";
        return;
    }
    // An item nobody asked for is not added to the plan.
    if (_expectedAck != AckMissionItem) {
        if (_vehicle.apmFirmware() && item.seq == 0 && _planType == planTypeMission) {
            // ArduPilot sends its home position as item 0 of its own accord.
            _vehicle.setHomePosition(PlanWireFormat::coordinateOf(item));
        } else if (_expectedAck != AckNone) {
            qCDebug(PlanManagerLog) << _planTypeString() << "MISSION_ITEM_INT while expecting" << _expectedAck;
        }
        return;
    }
    _expectedAck = AckNone;
    _ackTimeoutTimer->stop();
    if (!_itemIndicesToRead.contains(item.seq)) {
        // A repeat of one already received: wait on for the one requested.
        qCDebug(PlanManagerLog) << _planTypeString() << "Item" << item.seq << "not requested, ignored";
        // The wait was stopped just above and has to be armed again, or a lost reply would go
        // unnoticed. The retry count is left alone, as this item brought no progress.
        _startAckTimeout(AckMissionItem);
        return;
    }
    // Any index still missing is accepted, not only the one requested last.
    _itemIndicesToRead.removeAll(item.seq);
    auto* const missionItem = PlanWireFormat::toMissionItem(item, this);
    if (missionItem->command() == PlanWireFormat::commandDoJump && !_vehicle.missionHasHomeItem()) {
        // Jump targets count the home item, which this firmware does not keep.
        missionItem->setParam1(PlanWireFormat::shiftJumpTarget(missionItem->param1(), +1));
    }
    // In sequence order: an item the vehicle sent before it was asked for goes to its place, not to the end.
    const auto place = std::upper_bound(_missionItems.begin(), _missionItems.end(), missionItem,
        [](const MissionItem* a, const MissionItem* b) { return a->sequenceNumber() < b->sequenceNumber(); });
    // The search relies on the list being sorted already, and this insertion keeps it so: item 2
    // arriving after 0, 1 and 3 is put before 3.
    _missionItems.insert(place, missionItem);
    // With 5 items the last one reports 0.8; the final 1.0 comes from _finishTransaction.
    emit progressPctChanged(double(item.seq) / double(_missionItemCountToRead));
    // Each item received restores the full number of retries for the next one.
    _retryCount = 0;
    if (_itemIndicesToRead.isEmpty()) {
        _readTransactionComplete();
    } else {
        _requestNextMissionItem();
    }
}

// Sends the closing ack and finishes at once, since the protocol has no reply to it. An empty plan
// comes here directly from _handleMissionCount.
void PlanManager::_readTransactionComplete()
{
    const uint8_t target = uint8_t(_vehicle.vehicleId());
    const uint8_t planType = uint8_t(_planType);
    _vehicle.sendMessage(
        [target, planType](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
            mavlink_pack_mission_ack(systemId, componentId, channel, &message, target, autopilotComponent,
                missionAccepted, planType, uint32_t(0));
        });
    _finishTransaction(true);
}

// --- Write ---

bool PlanManager::writeMissionItems(const QList<MissionItem*>& missionItems)
{
    if (_vehicle.isOfflineEditingVehicle()) {
        return false;
    }
    if (inProgress()) {
        _refuseWhileInProgress(QStringLiteral("writeMissionItems"));
        return false;
    }
    // From here on the call succeeds. After an earlier false return the items are untouched and
    // still the caller's.
    _clearAndDeleteWriteMissionItems();
    // The plan's item 0 is the home position. When the firmware keeps no home item it is not sent,
    // and it is not reparented either.
    const bool skipFirstItem = _planType == planTypeMission && !_vehicle.missionHasHomeItem();
    const int firstIndex = skipFirstItem ? 1 : 0;
    for (int i = firstIndex; i < missionItems.count(); i++) {
        MissionItem* const item = missionItems[i];
        // The manager takes over the items themselves, not copies, and changes their numbers and
        // flags below.
        item->setParent(this);
        item->setIsCurrentItem(i == firstIndex);
        if (skipFirstItem) {
            // With home skipped, items 1, 2 and 3 become 0, 1 and 2, and jump targets are moved by
            // the same step so that they still match.
            item->setSequenceNumber(item->sequenceNumber() - 1);
            if (item->command() == PlanWireFormat::commandDoJump) {
                item->setParam1(PlanWireFormat::shiftJumpTarget(item->param1(), -1));
            }
        }
        _writeMissionItems.append(item);
    }
    _writeMissionItemsWorker();
    return true;
}

// Expects _writeMissionItems to be filled and numbered. Both writeMissionItems and the resume
// mission start their upload here.
void PlanManager::_writeMissionItemsWorker()
{
    // -1 means that no item has been requested yet, which _ackTimeout uses to recognise an empty
    // list.
    _lastMissionRequest = -1;
    emit progressPctChanged(0);
    _itemIndicesToWrite.clear();
    // The positions not yet requested. An upload counts as complete only when this list is empty
    // and the vehicle has accepted.
    for (int i = 0; i < _writeMissionItems.count(); i++) {
        _itemIndicesToWrite.append(i);
    }
    _retryCount = 0;
    if (_transactionInProgress != TransactionWrite) {
        _transactionInProgress = TransactionWrite;
        emit inProgressChanged(true);
    }
    _connectToMavlink();
    _writeMissionCount();
}

// Opens the upload, and is also the step repeated while item 0 has not been requested. From here
// the vehicle sets the pace by asking for items one at a time.
void PlanManager::_writeMissionCount()
{
    const uint8_t target = uint8_t(_vehicle.vehicleId());
    const uint8_t planType = uint8_t(_planType);
    const uint16_t count = uint16_t(_writeMissionItems.count());
    _vehicle.sendMessage(
        [target, planType, count](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
            mavlink_pack_mission_count(
                systemId, componentId, channel, &message, target, autopilotComponent, count, planType, uint32_t(0));
        });
    _startAckTimeout(AckMissionRequest);
}

// Accepts both forms of the request and answers either with MISSION_ITEM_INT.
void PlanManager::_handleMissionRequest(const mavlink_message_t& message)
{
    uint16_t seq = 0;
    uint8_t missionType = 0;
    if (message.msgid == MAVLINK_MSG_ID_MISSION_REQUEST) {
        mavlink_mission_request_t request;
        mavlink_decode_mission_request(&message, &request);
        seq = request.seq;
        missionType = request.mission_type;
    } else {
        mavlink_mission_request_int_t request;
        mavlink_decode_mission_request_int(&message, &request);
        seq = request.seq;
        missionType = request.mission_type;
    }
    if (missionType != _planType) {
        qCDebug(PlanManagerLog) << _planTypeString() << "MISSION_REQUEST of plan type" << missionType << "ignored";
        return;
    }
    // A request outside an upload, or while another reply is awaited, gets no answer.
    if (_expectedAck != AckMissionRequest) {
        return;
    }
    _expectedAck = AckNone;
    _ackTimeoutTimer->stop();
    const int count = int(_writeMissionItems.count());
    // Keeps the index valid for _writeItem. With 5 items, requests 0 to 4 pass and 5 ends the
    // upload; with an empty list every request does, so the division below never sees a zero
    // count.
    if (int(seq) > count - 1) {
        _sendError(ErrorRequestOutOfRange,
            tr("Vehicle requested item outside range, count:request %1:%2. Send to Vehicle failed.")
                .arg(count)
                .arg(seq));
        _finishTransaction(false);
        return;
    }
    emit progressPctChanged(double(seq) / double(count));
    // The resends of the final ack's wait are counted from here.
    _retryCount = 0;
    _lastMissionRequest = seq;
    // Removing an index that is already gone does nothing, so a repeated request does no harm
    // here.
    _itemIndicesToWrite.removeAll(int(seq));
    // A repeated request is answered again.
    _writeItem(seq);
    // The same wait covers the next request and, after the last item, the final ack;
    // _itemIndicesToWrite tells _ackTimeout which one is missing.
    _startAckTimeout(AckMissionRequest);
}

// The position must be valid for _writeMissionItems. It also overrides the number and current flag
// stored in the item, so the wire order is that of the list and the first item is the current one.
void PlanManager::_writeItem(int seq)
{
    mavlink_mission_item_int_t wire = PlanWireFormat::toMissionItemInt(*_writeMissionItems[seq]);
    wire.seq = uint16_t(seq);
    wire.target_system = uint8_t(_vehicle.vehicleId());
    wire.target_component = autopilotComponent;
    wire.current = seq == 0 ? 1 : 0;
    wire.mission_type = uint8_t(_planType);
    _vehicle.sendMessage([wire](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
        mavlink_encode_mission_item_int(systemId, componentId, channel, &message, &wire);
    });
}

// --- Remove all ---

void PlanManager::removeAll()
{
    if (inProgress()) {
        return;
    }
    // The local copy goes before the vehicle has answered and is not restored if the vehicle
    // refuses.
    _clearMissionItems();
    if (_planType == planTypeMission) {
        // An index into a list that no longer exists would mislead the listeners.
        _currentMissionIndex = -1;
        _lastCurrentIndex = -1;
        emit currentIndexChanged(-1);
        emit lastCurrentIndexChanged(-1);
    }
    _retryCount = 0;
    if (_transactionInProgress != TransactionRemoveAll) {
        _transactionInProgress = TransactionRemoveAll;
        emit inProgressChanged(true);
    }
    _removeAllWorker();
}

// First attempt and repeat in one. The reset of the retry count stays in removeAll, otherwise the
// retries would never run out.
void PlanManager::_removeAllWorker()
{
    emit progressPctChanged(0);
    _connectToMavlink();
    const uint8_t target = uint8_t(_vehicle.vehicleId());
    const uint8_t planType = uint8_t(_planType);
    _vehicle.sendMessage([target, planType](
                             mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
        mavlink_pack_mission_clear_all(systemId, componentId, channel, &message, target, autopilotComponent, planType);
    });
    _startAckTimeout(AckMissionClearAll);
}

// --- Replies ---

void PlanManager::_mavlinkMessageReceived(const mavlink_message_t& message)
{
    // Only replies of this manager's own vehicle may advance the transaction.
    if (message.sysid != _vehicle.vehicleId()) {
        return;
    }
    switch (message.msgid) {
    case MAVLINK_MSG_ID_MISSION_REQUEST:
    case MAVLINK_MSG_ID_MISSION_REQUEST_INT:
        _handleMissionRequest(message);
        break;
    case MAVLINK_MSG_ID_MISSION_COUNT:
        _handleMissionCount(message);
        break;
    case MAVLINK_MSG_ID_MISSION_ACK:
        _handleMissionAck(message);
        break;
    case MAVLINK_MSG_ID_MISSION_ITEM_INT:
        _handleMissionItem(message);
        break;
    default:
        break;
    }
}

void PlanManager::_handleMissionAck(const mavlink_message_t& message)
{
    mavlink_mission_ack_t ack;
    mavlink_decode_mission_ack(&message, &ack);
    if (ack.mission_type != _planType) {
        qCDebug(PlanManagerLog) << _planTypeString() << "MISSION_ACK of plan type" << ack.mission_type << "ignored";
        return;
    }
    // Returns before the wait is touched, so the timer keeps running for the reply still due.
    if (_vehicle.apmFirmware() && ack.type == missionInvalidSequence) {
        // ArduPilot sends this for a repeated item it already has; the transfer goes on.
        return;
    }
    // Remembers what was awaited, because the wait is ended before the answer is judged.
    const AckType_t expected = _expectedAck;
    _expectedAck = AckNone;
    _ackTimeoutTimer->stop();
    switch (expected) {
    case AckNone:
        qCDebug(PlanManagerLog) << _planTypeString() << "MISSION_ACK while nothing expected";
        break;
    // A read is answered with counts and items, so an ack at this point ends it as failed,
    // whatever its result code. The items received so far are discarded.
    case AckMissionCount:
    case AckMissionItem:
        _sendError(ErrorVehicleAck, _missionResultToString(ack.type));
        _finishTransaction(false);
        break;
    case AckMissionRequest:
        // Accepted is a success only once every position has been requested at least once.
        if (ack.type == missionAccepted && _itemIndicesToWrite.isEmpty()) {
            _finishTransaction(true);
        } else if (ack.type == missionAccepted) {
            // "Mission accepted." would read as success: say what went wrong instead.
            _sendError(ErrorVehicleAck, tr("The vehicle accepted the upload before asking for all of its items."));
            _finishTransaction(false);
        } else {
            // The text has to be built before _finishTransaction, which deletes the items it
            // describes.
            _sendError(ErrorVehicleAck, _missionResultToString(ack.type));
            _finishTransaction(false);
        }
        break;
    case AckMissionClearAll:
        if (ack.type == missionAccepted) {
            _finishTransaction(true);
        } else {
            _sendError(
                ErrorVehicleAck, tr("Vehicle remove all failed. Error: %1").arg(_missionResultToString(ack.type)));
            _finishTransaction(false);
        }
        break;
    case AckGuidedItem:
        if (ack.type == missionAccepted) {
            // The second argument tells the outcome that no item list was involved.
            _finishTransaction(true, true);
        } else {
            _sendError(ErrorVehicleAck,
                tr("Vehicle did not accept the guided item: %1").arg(_missionResultToString(ack.type)));
            _finishTransaction(false, true);
        }
        break;
    }
}

// Repeats a step that takes no arguments, or ends the transaction with the given text. The step
// arms the timer again itself. The count is tested before it is raised, so the step is still
// repeated when the count equals maxRetryCount.
void PlanManager::_retryOrFail(void (PlanManager::*step)(), const QString& failText)
{
    if (_retryCount > maxRetryCount) {
        _sendError(ErrorRetryLimit, failText);
        _finishTransaction(false);
        return;
    }
    _retryCount++;
    qCDebug(PlanManagerLog) << _planTypeString() << "Retrying" << _ackTypeToString(_expectedAck) << _retryCount;
    (this->*step)();
}

// Decides by the reply that is missing. _expectedAck is not cleared first, as the retry log and
// the error texts still name it.
void PlanManager::_ackTimeout()
{
    switch (_expectedAck) {
    case AckNone:
        break;
    case AckMissionCount:
        _retryOrFail(&PlanManager::_requestList, tr("Mission request list failed, maximum retries exceeded."));
        break;
    case AckMissionItem:
        // Requests the same index again, so the items already received are kept.
        _retryOrFail(&PlanManager::_requestNextMissionItem, tr("Mission read failed, maximum retries exceeded."));
        break;
    case AckMissionRequest:
        if (_itemIndicesToWrite.isEmpty()) {
            // Every item went out but the final ack did not arrive: the vehicle may have taken the
            // list all the same. Send the last item again, which the vehicle answers with its ack.
            if (_lastMissionRequest < 0) {
                // An empty list: the vehicle asks for no item, so the count itself, or its ack, was
                // lost. The count is sent again; the vehicle acks each one.
                _retryOrFail(&PlanManager::_writeMissionCount,
                    tr("Mission write mission count failed, maximum retries exceeded."));
            } else if (_retryCount > maxRetryCount) {
                _sendError(ErrorMissingRequests, tr("Mission write failed, vehicle failed to send final ack."));
                _finishTransaction(false);
            } else {
                // Counted here rather than in _retryOrFail because _writeItem needs a position,
                // which a step without arguments cannot carry.
                _retryCount++;
                _writeItem(_lastMissionRequest);
                _startAckTimeout(AckMissionRequest);
            }
        } else if (_itemIndicesToWrite.first() == 0) {
            // Item 0 has not been requested, so the vehicle may never have seen the count.
            _retryOrFail(
                &PlanManager::_writeMissionCount, tr("Mission write mission count failed, maximum retries exceeded."));
        } else {
            // The vehicle stopped asking midway. If it requested items 0 to 2 of 5, the first
            // position left is 3; there is no request of our own to repeat, so the upload fails.
            _sendError(ErrorMissingRequests,
                tr("Vehicle did not request all items from ground station: %1").arg(_ackTypeToString(_expectedAck)));
            _finishTransaction(false);
        }
        break;
    case AckMissionClearAll:
        _retryOrFail(&PlanManager::_removeAllWorker, tr("Mission remove all, maximum retries exceeded."));
        break;
    case AckGuidedItem:
        // The guided item is sent once; a missing answer is reported without a retry.
        _sendError(ErrorAckTimeout,
            tr("Vehicle did not respond to mission item communication: %1").arg(_ackTypeToString(_expectedAck)));
        _finishTransaction(false);
        break;
    }
}

// --- Texts ---

QString PlanManager::_ackTypeToString(AckType_t ack) const
{
    // Names the awaited message for the log and for error texts, and is left untranslated.
    switch (ack) {
    case AckNone:
        return QStringLiteral("No Ack");
    case AckMissionCount:
        return QStringLiteral("MISSION_COUNT");
    case AckMissionItem:
        return QStringLiteral("MISSION_ITEM");
    case AckMissionRequest:
        return QStringLiteral("MISSION_REQUEST");
    case AckMissionClearAll:
        return QStringLiteral("MISSION_CLEAR_ALL");
    case AckGuidedItem:
        return QStringLiteral("Guided Mode Item");
    default:
        qCWarning(PlanManagerLog) << "Fell off end of switch statement" << _planTypeString();
        return QStringLiteral("KVX Internal Error");
    }
}

// Describes the item requested last, to go with the result of an upload. Empty when none was
// requested or the write list no longer holds that position, as after a successful write.
QString PlanManager::_lastMissionRequestString(int result) const
{
    if (_lastMissionRequest < 0 || _lastMissionRequest >= _writeMissionItems.count()) {
        return QString();
    }
    const MissionItem* const item = _writeMissionItems[_lastMissionRequest];
    QString text
        = tr("Item #%1 Command: %2").arg(_lastMissionRequest).arg(_vehicle.commandFriendlyName(item->command()));
    if (result == missionUnsupportedFrame) {
        text += QLatin1Char(' ') + tr("Frame: %1").arg(item->frame());
    } else if (result >= missionInvalidParam1 && result <= missionInvalidParam7) {
        // The results for parameters 1 to 7 run from 6 to 12: result 8 gives 8 - 6 + 1 = 3, so the
        // value of param 3 is shown.
        text += QLatin1Char(' ') + tr("Value: %1").arg(item->param(result - missionInvalidParam1 + 1));
    }
    return text;
}

// Turns a result code into text for the operator and adds the item concerned where one is known.
QString PlanManager::_missionResultToString(int result) const
{
    QString text;
    switch (result) {
    case 0:
        text = tr("Mission accepted.");
        break;
    case 1:
        text = tr("Unspecified error.");
        break;
    case 2:
        text = tr("Coordinate frame is not supported.");
        break;
    case 3:
        text = tr("Command is not supported.");
        break;
    case 4:
        text = tr("Mission item exceeds storage space.");
        break;
    case 5:
        text = tr("One of the parameters has an invalid value.");
        break;
    case 6:
        text = tr("Param 1 invalid value.");
        break;
    case 7:
        text = tr("Param 2 invalid value.");
        break;
    case 8:
        text = tr("Param 3 invalid value.");
        break;
    case 9:
        text = tr("Param 4 invalid value.");
        break;
    case 10:
        text = tr("Param 5 invalid value.");
        break;
    case 11:
        text = tr("Param 6 invalid value.");
        break;
    case 12:
        text = tr("Param 7 invalid value.");
        break;
    case 13:
        text = tr("Received mission item out of sequence.");
        break;
    case 14:
        text = tr("Not accepting any mission commands.");
        break;
    default:
        qCWarning(PlanManagerLog) << "Fell off end of switch statement" << _planTypeString() << result;
        // The number is kept in the text, so a result this list does not cover can still be
        // identified.
        text = tr("Unknown error: %1.").arg(result);
        break;
    }
    const QString lastRequest = _lastMissionRequestString(result);
    if (!lastRequest.isEmpty()) {
        text += QLatin1Char(' ') + lastRequest;
    }
    return text;
}
