/*
 * Plays a MAVLink vehicle on a loopback UDP socket. Incoming datagrams are parsed byte by byte,
 * and each complete frame is recorded with its time and drop verdict, signalled, and then offered
 * to the responders in turn until one takes it. Outgoing messages pass the drop rules in
 * sendMessage(), are framed again with this vehicle's own transmit state and go to the target.
 * start() has to bind the socket before anything arrives, and until a target is set or learnt from
 * the first datagram, nothing is put on the wire.
 */
#include "TestVehicle.h"

#include "TestVehicleCommands.h"
#include "TestVehicleEvents.h"
#include "TestVehicleFtp.h"
#include "TestVehicleLogs.h"
#include "TestVehicleMission.h"
#include "TestVehicleParameters.h"
#include "TestVehicleShell.h"
#include "TestVehicleStreams.h"
#include "mavlink_wire.h"
#include "msgs/heartbeat.h"
#include "msgs/request_data_stream.h"

#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>

#include <cstring>

TestVehicle::TestVehicle(QObject* parent)
    : QObject(parent)
    , _socket(new QUdpSocket(this))
    , _commands(std::make_unique<TestVehicleCommands>(*this))
    , _parameters(std::make_unique<TestVehicleParameters>(*this))
    , _mission(std::make_unique<TestVehicleMission>(*this))
    , _ftp(std::make_unique<TestVehicleFtp>(*this))
    , _events(std::make_unique<TestVehicleEvents>(*this))
    , _logs(std::make_unique<TestVehicleLogs>(*this))
    , _shell(std::make_unique<TestVehicleShell>(*this))
    , _streams(std::make_unique<TestVehicleStreams>(*this))
{
    // The heartbeat timer is only connected here; it runs from startHeartbeats() on.
    connect(_socket, &QUdpSocket::readyRead, this, &TestVehicle::_readDatagrams);
    connect(&_heartbeatTimer, &QTimer::timeout, this, &TestVehicle::sendHeartbeat);
}

// Defaulted here, where the responders' headers are included, because unique_ptr needs their
// complete types to delete them.
TestVehicle::~TestVehicle() = default;

// With port 0 the system picks a free port, which port() then tells. If the bind fails, the clock
// is not started.
bool TestVehicle::start(quint16 port)
{
    if (!_socket->bind(QHostAddress::LocalHost, port)) {
        return false;
    }
    _clock.start();
    return true;
}

quint16 TestVehicle::port() const
{
    return _socket->localPort();
}

// Port 0 stands for no target: sending stops, and the next datagram's sender becomes the target.
void TestVehicle::setTarget(const QHostAddress& address, quint16 port)
{
    _targetAddress = address;
    _targetPort = port;
}

void TestVehicle::setMode(uint8_t baseMode, uint32_t customMode)
{
    _baseMode = baseMode;
    _customMode = customMode;
}

// Changes the transmit state only. Every message is framed again in sendMessage(), so this also
// holds for messages packed earlier; receiving has a state of its own.
void TestVehicle::setMavlink1(bool mavlink1)
{
    if (mavlink1) {
        _txStatus.flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    } else {
        _txStatus.flags &= uint8_t(~MAVLINK_STATUS_FLAG_OUT_MAVLINK1);
    }
}

void TestVehicle::sendHeartbeat()
{
    send(mavlink_pack_heartbeat, _vehicleType, _autopilot, _baseMode, _customMode, _systemStatus, uint8_t(3));
}

void TestVehicle::startHeartbeats(int intervalMsecs)
{
    // The timer first fires after a whole interval, so one is sent at once: with 1000 ms they go
    // out at 0, 1000, 2000.
    sendHeartbeat();
    _heartbeatTimer.start(intervalMsecs);
}

void TestVehicle::stopHeartbeats()
{
    _heartbeatTimer.stop();
}

// Taken by value, since the payload's tail and the frame fields are rewritten in place.
void TestVehicle::sendMessage(mavlink_message_t message)
{
    const mavlink_message_table_entry_t* const entry = mavlink_get_message_entry(message.msgid);
    if (!entry) {
        qWarning("TestVehicle: no such message %u", unsigned(message.msgid));
        return;
    }
    // A dropped message counts in sentCount() but emits no messageSent(), and it returns before
    // the frame is completed with _txStatus.
    if (_applyDropRules(_outgoingDrops, message)) {
        _sentIds.append(message.msgid);
        return;
    }
    // A packed message carries its checksum behind the trimmed payload: clear it before the frame
    // is finished again with this vehicle's sequence and version.
    auto* const payload = reinterpret_cast<uint8_t*>(_MAV_PAYLOAD_NON_CONST(&message));
    // The frame is completed from max_len, which can be longer than the trimmed len: with len 28
    // and max_len 30, bytes 28 and 29 would otherwise carry the old checksum as field values.
    std::memset(payload + message.len, 0, sizeof(message.payload64) - message.len);
    mavlink_complete_frame(
        &message, message.sysid, message.compid, &_txStatus, entry->min_len, entry->max_len, entry->crc_extra);
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_frame_to_bytes(buffer, &message);
    _sentIds.append(message.msgid);
    // Does nothing without a target, yet the id is recorded and messageSent() follows: the signal
    // means "not dropped", not "delivered".
    sendBytes(QByteArray(reinterpret_cast<const char*>(buffer), length));
    emit messageSent(message);
}

// The drop rules are applied when the time is up, not now. With this object as context, the call
// is cancelled if the vehicle is destroyed first.
void TestVehicle::sendMessageLater(int msecs, const mavlink_message_t& message)
{
    QTimer::singleShot(msecs, this, [this, message] { sendMessage(message); });
}

void TestVehicle::schedule(int msecs, std::function<void()> step)
{
    QTimer::singleShot(msecs, this, std::move(step));
}

// Sends the bytes as they are, past the drop rules and the record of sent ids, so a test can also
// send broken or partial frames.
void TestVehicle::sendBytes(const QByteArray& bytes)
{
    if (_targetPort != 0) {
        _socket->writeDatagram(bytes, _targetAddress, _targetPort);
    }
}

void TestVehicle::_readDatagrams()
{
    // Reads until nothing is pending, since readyRead is not emitted again for datagrams left
    // waiting.
    while (_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _socket->receiveDatagram();
        if (_targetPort == 0) {
            // Without a target, answers go where the ground station speaks from.
            _targetAddress = datagram.senderAddress();
            _targetPort = quint16(datagram.senderPort());
        }
        const QByteArray data = datagram.data();
        // The parser state lives in members, so a datagram may hold several frames and a frame may
        // span two datagrams. Frames that fail the check are not recorded.
        for (const char byte : data) {
            mavlink_message_t message;
            mavlink_status_t status;
            if (mavlink_parse_frame_char(&_rxBuffer, &_rxStatus, uint8_t(byte), &message, &status)
                == MAVLINK_FRAMING_OK) {
                _handleMessage(message);
            }
        }
    }
}

void TestVehicle::_handleMessage(const mavlink_message_t& message)
{
    Frame frame;
    frame.msecs = elapsedMsecs();
    frame.message = message;
    frame.dropped = _applyDropRules(_incomingDrops, message);
    // Recorded and signalled before the checks below, so tests also see dropped frames and those
    // addressed to other vehicles.
    _received.append(frame);
    emit messageReceived(message);
    if (frame.dropped || !isForMe(message)) {
        return;
    }
    // The streams only watch the rate commands; the commands responder answers them.
    TestVehicleResponder* const responders[] = { _streams.get(), _commands.get(), _parameters.get(), _mission.get(),
        _ftp.get(), _events.get(), _logs.get(), _shell.get() };
    // The first enabled responder that returns true ends the round. The streams stand before the
    // commands because behind them they would miss each command that responder takes.
    for (TestVehicleResponder* const responder : responders) {
        if (responder->enabled() && responder->handleMessage(message)) {
            return;
        }
    }
}

// A message without target fields is for everyone, and 0 in a field is broadcast: with system id
// 1, target system 1 and component 0 is accepted, target system 2 is not. An unknown message id is
// refused.
bool TestVehicle::isForMe(const mavlink_message_t& message) const
{
    const mavlink_message_table_entry_t* const entry = mavlink_get_message_entry(message.msgid);
    if (!entry) {
        return false;
    }
    const auto* const payload = reinterpret_cast<const uint8_t*>(_MAV_PAYLOAD(&message));
    // Fields beyond a trimmed payload read as zero, which is broadcast.
    auto field = [&](uint8_t offset) { return offset < message.len ? payload[offset] : uint8_t(0); };
    if ((entry->flags & MAVLINK_MSG_ENTRY_FLAG_HAVE_TARGET_SYSTEM)) {
        const uint8_t target = field(entry->target_system_ofs);
        if (target != 0 && target != _systemId) {
            return false;
        }
    }
    if ((entry->flags & MAVLINK_MSG_ENTRY_FLAG_HAVE_TARGET_COMPONENT)) {
        const uint8_t target = field(entry->target_component_ofs);
        if (target != 0 && target != _componentId) {
            return false;
        }
    }
    return true;
}

// Copies in order of arrival, dropped frames included; look at Frame::dropped to tell them apart.
QList<TestVehicle::Frame> TestVehicle::receivedOf(uint32_t msgid) const
{
    QList<Frame> frames;
    for (const Frame& frame : _received) {
        if (frame.message.msgid == msgid) {
            frames.append(frame);
        }
    }
    return frames;
}

int TestVehicle::receivedCount(uint32_t msgid) const
{
    int count = 0;
    for (const Frame& frame : _received) {
        count += frame.message.msgid == msgid ? 1 : 0;
    }
    return count;
}

// Includes messages lost to a drop rule, but not those sent through sendBytes().
int TestVehicle::sentCount(uint32_t msgid) const
{
    return int(_sentIds.count(msgid));
}

// nth counts from 1, starting with the first match after this call. With nth 3 and count 2 the
// rule skips two matches, loses the third and fourth and lets the fifth pass.
void TestVehicle::dropOutgoing(uint32_t msgid, int nth, int count)
{
    _outgoingDrops.append(
        { [msgid](const mavlink_message_t& message) { return message.msgid == msgid; }, nth - 1, count });
}

void TestVehicle::dropOutgoingIf(MessagePredicate predicate, int count)
{
    _outgoingDrops.append({ std::move(predicate), 0, count });
}

// Counts like dropOutgoing(). The lost frame is still recorded and signalled; only the responders
// do not get it.
void TestVehicle::dropIncoming(uint32_t msgid, int nth, int count)
{
    _incomingDrops.append(
        { [msgid](const mavlink_message_t& message) { return message.msgid == msgid; }, nth - 1, count });
}

void TestVehicle::dropIncomingIf(MessagePredicate predicate, int count)
{
    _incomingDrops.append({ std::move(predicate), 0, count });
}

bool TestVehicle::_applyDropRules(QList<DropRule>& rules, const mavlink_message_t& message)
{
    bool drop = false;
    // No early return: each rule has to count every message it matches. With two rules for one id,
    // nth 1 and nth 2, the first message uses up one and advances the other, so messages one and
    // two are lost. Stopping at the first hit would lose one and three.
    for (DropRule& rule : rules) {
        if (rule.remaining <= 0 || !rule.predicate(message)) {
            continue;
        }
        if (rule.skip > 0) {
            rule.skip--;
            continue;
        }
        rule.remaining--;
        drop = true;
    }
    return drop;
}

// Switches the answers only: receiving, recording and running heartbeats go on.
void TestVehicle::setRespondersEnabled(bool enabled)
{
    _commands->setEnabled(enabled);
    _parameters->setEnabled(enabled);
    _mission->setEnabled(enabled);
    _ftp->setEnabled(enabled);
    _events->setEnabled(enabled);
    _logs->setEnabled(enabled);
    _shell->setEnabled(enabled);
    _streams->setEnabled(enabled);
}

QList<TestVehicle::DataStreamRequest> TestVehicle::dataStreamRequests() const
{
    QList<DataStreamRequest> requests;
    // Built on receivedOf(), so requests that were dropped or meant for another system are listed
    // too.
    for (const Frame& frame : receivedOf(MAVLINK_MSG_ID_REQUEST_DATA_STREAM)) {
        mavlink_request_data_stream_t request {};
        mavlink_decode_request_data_stream(&frame.message, &request);
        requests.append({ request.req_stream_id, request.req_message_rate, request.start_stop != 0 });
    }
    return requests;
}
