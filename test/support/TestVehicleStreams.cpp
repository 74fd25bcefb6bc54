/*
 * Runs one timer per message id, and each timeout counts and sends that stream's message. Incoming
 * interval commands end in _setRate(), the one place that starts or stops a timer, while a request
 * for the interval is answered from the rate stored there. handleMessage() only watches the
 * commands go by and leaves their acknowledgement to another responder.
 */
#include "TestVehicleStreams.h"

#include "TestVehicle.h"
#include "msgs/command_long.h"
#include "msgs/message_interval.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t setMessageInterval = 511; // MAV_CMD_SET_MESSAGE_INTERVAL
constexpr uint16_t requestMessage = 512; // MAV_CMD_REQUEST_MESSAGE
constexpr uint32_t messageIntervalId = 244; // MESSAGE_INTERVAL

} // namespace

TestVehicleStreams::TestVehicleStreams(TestVehicle& vehicle)
    : TestVehicleResponder(vehicle)
{
}

TestVehicleStreams::~TestVehicleStreams() = default;

bool TestVehicleStreams::handleMessage(const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_COMMAND_LONG) {
        return false;
    }
    mavlink_command_long_t command {};
    mavlink_decode_command_long(&message, &command);
    if (command.command == setMessageInterval) {
        _setInterval(uint32_t(command.param1), command.param2);
    } else if (command.command == requestMessage && uint32_t(command.param1) == messageIntervalId) {
        // After the commands responder's acknowledgement of the request.
        const uint32_t messageId = uint32_t(command.param2);
        _vehicle.schedule(0, [this, messageId] { _answerIntervalRequest(messageId); });
    }
    // The commands responder acknowledges.
    return false;
}

void TestVehicleStreams::addStream(uint32_t messageId, double defaultRateHz, Sender sender)
{
    auto stream = std::make_shared<Stream>();
    stream->defaultRateHz = defaultRateHz;
    stream->sender = std::move(sender);
    stream->timer = std::make_unique<QTimer>();
    // The timer's connection holds a plain pointer. A shared one would make the stream own itself
    // through its own timer and never be freed. The pointer stays valid because the timer goes
    // with the stream.
    Stream* const raw = stream.get();
    QObject::connect(stream->timer.get(), &QTimer::timeout, &_vehicle, [raw] {
        raw->sent++;
        raw->sender();
    });
    // Adding an id again replaces its stream, old timer and sent count included.
    _streams.insert(messageId, stream);
    _setRate(*raw, defaultRateHz);
}

void TestVehicleStreams::removeStreams()
{
    _streams.clear();
}

double TestVehicleStreams::rateHz(uint32_t messageId) const
{
    const auto stream = _streams.value(messageId);
    return stream ? stream->rateHz : 0;
}

int TestVehicleStreams::sentCount(uint32_t messageId) const
{
    const auto stream = _streams.value(messageId);
    return stream ? stream->sent : 0;
}

void TestVehicleStreams::_setRate(Stream& stream, double rateHz)
{
    stream.rateHz = rateHz > 0 ? rateHz : 0;
    if (stream.rateHz > 0) {
        // The period is in whole milliseconds, at least 1: 4 Hz gives 250, 3 Hz gives 333, and
        // 5000 Hz would round to 0, a timer firing without pause.
        stream.timer->start(std::max(1, int(std::lround(1000.0 / stream.rateHz))));
    } else {
        stream.timer->stop();
    }
}

void TestVehicleStreams::_setInterval(uint32_t messageId, float intervalUsecs)
{
    const auto stream = _streams.value(messageId);
    if (!stream) {
        return;
    }
    if (intervalUsecs < 0) {
        _setRate(*stream, 0);
    } else if (intervalUsecs == 0) {
        _setRate(*stream, stream->defaultRateHz);
    } else {
        // Microseconds to hertz: 200000 gives 5 Hz.
        _setRate(*stream, 1e6 / double(intervalUsecs));
    }
}

void TestVehicleStreams::_answerIntervalRequest(uint32_t messageId)
{
    const auto stream = _streams.value(messageId);
    if (!stream) {
        return;
    }
    // Worked out from the rate asked for, not the timer's rounded period: 4 Hz answers 250000, a
    // stopped stream -1.
    const int32_t interval = stream->rateHz > 0 ? int32_t(std::lround(1e6 / stream->rateHz)) : -1;
    _vehicle.send(mavlink_pack_message_interval, uint16_t(messageId), interval);
}
