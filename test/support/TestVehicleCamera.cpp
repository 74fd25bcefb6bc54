/*
 * Plays a camera component on the vehicle's link. A COMMAND_LONG arrives through the vehicle's
 * messageReceived signal, passes the address check, is recorded, gets its scripted result as an
 * acknowledgement and, if accepted, may lead to a requested message, which a drop rule can still
 * withhold. The send methods serve both these answers and direct calls from a test, and all go out
 * through the vehicle. Stored settings are read at the moment of sending, so a change shows in the
 * next message without any further call.
 */
#include "TestVehicleCamera.h"

#include "TestVehicle.h"
#include "TestVehicleCameraParams.h"
#include "msgs/camera_capture_status.h"
#include "msgs/camera_information.h"
#include "msgs/camera_settings.h"
#include "msgs/camera_tracking_image_status.h"
#include "msgs/command_ack.h"
#include "msgs/command_long.h"
#include "msgs/heartbeat.h"
#include "msgs/storage_information.h"
#include "msgs/video_stream_information.h"
#include "msgs/video_stream_status.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t requestMessage = 512;
constexpr uint16_t requestCameraInformation = 521;
constexpr uint16_t requestCameraSettings = 522;
constexpr uint16_t requestStorageInformation = 525;
constexpr uint16_t requestCaptureStatus = 527;
constexpr uint16_t requestStreamInformation = 2504;
constexpr uint16_t requestStreamStatus = 2505;
constexpr uint8_t mavTypeCamera = 30;
constexpr uint8_t mavAutopilotInvalid = 8;

// Fills a fixed-size field from text: the rest is zeroed, and text of N bytes or more is cut to N
// and leaves no terminating NUL. The two overloads differ only in the element type of the field.
template <size_t N> void copyField(uint8_t (&field)[N], const QByteArray& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), std::min<size_t>(N, size_t(text.size())));
}

template <size_t N> void copyField(char (&field)[N], const QByteArray& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), std::min<size_t>(N, size_t(text.size())));
}

} // namespace

// The vehicle is the QObject parent, so it deletes a camera made with new; one on the stack must
// go out of scope before its vehicle.
TestVehicleCamera::TestVehicleCamera(TestVehicle& vehicle, uint8_t componentId)
    : QObject(&vehicle)
    , _vehicle(vehicle)
    , _componentId(componentId)
    , _params(new TestVehicleCameraParams(vehicle, componentId, this))
{
    connect(&vehicle, &TestVehicle::messageReceived, this, &TestVehicleCamera::_messageReceived);
    connect(&_heartbeatTimer, &QTimer::timeout, this, &TestVehicleCamera::sendHeartbeat);
}

TestVehicleCamera::~TestVehicleCamera() = default;

void TestVehicleCamera::sendHeartbeat()
{
    mavlink_message_t message {};
    mavlink_pack_heartbeat(_vehicle.systemId(), _componentId, TestVehicle::packChannel, &message, mavTypeCamera,
        mavAutopilotInvalid, 0, 0, 4, 3);
    _vehicle.sendMessage(message);
}

void TestVehicleCamera::startHeartbeats(int intervalMsecs)
{
    // A QTimer first fires after a full interval, so the first heartbeat is sent by hand to make
    // the camera visible at once.
    sendHeartbeat();
    _heartbeatTimer.start(intervalMsecs);
}

void TestVehicleCamera::dropRequest(uint32_t messageId, int nth, int count)
{
    // The 1-based position becomes a number of requests to let through. With nth 2 and count 3 the
    // rule is skip 1, remaining 3: request 1 is answered, 2 to 4 are dropped, 5 is answered. A new
    // rule for the same message replaces the old one with its progress.
    _drops.insert(messageId, Drop { nth - 1, count });
}

QList<TestVehicleCamera::Command> TestVehicleCamera::commandsOf(uint16_t command) const
{
    QList<Command> matching;
    std::copy_if(_commands.cbegin(), _commands.cend(), std::back_inserter(matching),
        [command](const Command& entry) { return entry.command == command; });
    return matching;
}

QList<TestVehicleCamera::Command> TestVehicleCamera::requestsOf(uint32_t messageId) const
{
    QList<Command> matching;
    std::copy_if(_commands.cbegin(), _commands.cend(), std::back_inserter(matching), [messageId](const Command& entry) {
        // The id travels as a float parameter. MAVLink ids have 24 bits, which a float holds
        // exactly, so the comparison after the cast is reliable. Requests made with the older
        // dedicated commands are not matched here.
        return entry.command == requestMessage && uint32_t(entry.params[0]) == messageId;
    });
    return matching;
}

void TestVehicleCamera::_messageReceived(const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_COMMAND_LONG) {
        return;
    }
    mavlink_command_long_t commandLong;
    mavlink_decode_command_long(&message, &commandLong);
    // System 0 counts as a broadcast and is accepted, but the component must match exactly.
    if (commandLong.target_component != _componentId
        || (commandLong.target_system != 0 && commandLong.target_system != _vehicle.systemId())) {
        return;
    }
    Command command;
    command.msecs = _vehicle.elapsedMsecs();
    command.command = commandLong.command;
    const float params[7] = { commandLong.param1, commandLong.param2, commandLong.param3, commandLong.param4,
        commandLong.param5, commandLong.param6, commandLong.param7 };
    std::copy(std::begin(params), std::end(params), command.params);
    // Recorded before the result is looked up, so ignored and refused commands also appear in
    // commands().
    _commands.append(command);

    // The table holds int because the marker for no answer, 0x100, lies just above the uint8_t
    // range and so can't clash with a result set by a test.
    const int result = _results.value(command.command, 0);
    if (result == ignoredResult) {
        return;
    }
    // The acknowledgement goes out before any requested message and is addressed to the sender of
    // the command.
    mavlink_message_t ack {};
    mavlink_pack_command_ack(_vehicle.systemId(), _componentId, TestVehicle::packChannel, &ack, command.command,
        uint8_t(result), 0, 0, message.sysid, message.compid);
    _vehicle.sendMessage(ack);
    // A refused command ends here: it sends no message and uses up no drop rule.
    if (result != 0) {
        return;
    }
    switch (command.command) {
    case requestMessage:
        // Parameter 1 is the message id. Parameter 2 matters only for the two stream messages,
        // where it selects the stream.
        _answerRequest(uint32_t(command.params[0]), command.params[1]);
        break;
    case requestCameraInformation:
        _answerRequest(MAVLINK_MSG_ID_CAMERA_INFORMATION, 0);
        break;
    case requestCameraSettings:
        _answerRequest(MAVLINK_MSG_ID_CAMERA_SETTINGS, 0);
        break;
    case requestStorageInformation:
        _answerRequest(MAVLINK_MSG_ID_STORAGE_INFORMATION, 0);
        break;
    case requestCaptureStatus:
        _answerRequest(MAVLINK_MSG_ID_CAMERA_CAPTURE_STATUS, 0);
        break;
    case requestStreamInformation:
        // The older stream commands name the stream in parameter 1, as the message id is implied
        // by the command.
        _answerRequest(MAVLINK_MSG_ID_VIDEO_STREAM_INFORMATION, command.params[0]);
        break;
    case requestStreamStatus:
        _answerRequest(MAVLINK_MSG_ID_VIDEO_STREAM_STATUS, command.params[0]);
        break;
    default:
        break;
    }
}

void TestVehicleCamera::_answerRequest(uint32_t messageId, float param)
{
    // Rules are keyed by message id, so the generic request and the older command for one message
    // count towards the same rule. The skipped requests are used up first, then the dropped ones;
    // once both counters are zero the rule stays in the table but lets everything through.
    auto drop = _drops.find(messageId);
    if (drop != _drops.end()) {
        if (drop->skip > 0) {
            drop->skip--;
        } else if (drop->remaining > 0) {
            drop->remaining--;
            return;
        }
    }
    switch (messageId) {
    case MAVLINK_MSG_ID_CAMERA_INFORMATION:
        sendInformation();
        break;
    case MAVLINK_MSG_ID_CAMERA_SETTINGS:
        sendSettings(0, 0, 0);
        break;
    case MAVLINK_MSG_ID_STORAGE_INFORMATION:
        sendStorageInformation(2, 32000, 16000);
        break;
    case MAVLINK_MSG_ID_CAMERA_CAPTURE_STATUS:
        // Reports the state from setCaptureState(), with the same 16000 MiB available as the
        // storage answer above.
        sendCaptureStatus(_imageStatus, _videoStatus, _recordingTimeMs, 16000);
        break;
    case MAVLINK_MSG_ID_VIDEO_STREAM_INFORMATION:
        _sendStreams(int(param));
        break;
    case MAVLINK_MSG_ID_VIDEO_STREAM_STATUS:
        for (const Stream& stream : std::as_const(_streams)) {
            if (stream.streamId == int(param)) {
                sendStreamStatus(stream);
            }
        }
        break;
    default:
        break;
    }
}

// Stream id 0 asks for all streams, sent one message each in the order they were added. An id that
// matches none sends nothing.
void TestVehicleCamera::_sendStreams(int streamId)
{
    for (const Stream& stream : std::as_const(_streams)) {
        if (streamId == 0 || stream.streamId == streamId) {
            sendStreamInformation(stream);
        }
    }
}

void TestVehicleCamera::sendInformation()
{
    // Zeroed first, so the fields not set below go out as zero.
    mavlink_camera_information_t info {};
    copyField(info.vendor_name, _vendor);
    copyField(info.model_name, _model);
    copyField(info.cam_definition_uri, _definitionUri);
    info.cam_definition_version = _definitionVersion;
    info.flags = _flags;
    info.firmware_version = _firmwareVersion;
    info.focal_length = 4.5f;
    info.sensor_size_h = 6.17f;
    info.sensor_size_v = 4.55f;
    info.resolution_h = 4000;
    info.resolution_v = 3000;
    mavlink_message_t message {};
    mavlink_encode_camera_information(_vehicle.systemId(), _componentId, TestVehicle::packChannel, &message, &info);
    _vehicle.sendMessage(message);
}

// Sends the arguments without storing them: a later settings request is still answered with zeros.
void TestVehicleCamera::sendSettings(uint8_t modeId, float zoomLevel, float focusLevel)
{
    mavlink_message_t message {};
    mavlink_pack_camera_settings(
        _vehicle.systemId(), _componentId, TestVehicle::packChannel, &message, 0, modeId, zoomLevel, focusLevel, 0);
    _vehicle.sendMessage(message);
}

void TestVehicleCamera::sendStorageInformation(uint8_t status, float totalMiB, float availableMiB)
{
    // The used space is derived from the other two: 32000 in total with 16000 available is sent as
    // 16000 used.
    mavlink_message_t message {};
    mavlink_pack_storage_information(_vehicle.systemId(), _componentId, TestVehicle::packChannel, &message, 0, 1, 1,
        status, totalMiB, totalMiB - availableMiB, availableMiB, 0, 0, 0, "", 0);
    _vehicle.sendMessage(message);
}

// Does not touch the state kept by setCaptureState(), so a status sent on cue has no effect on
// later answers.
void TestVehicleCamera::sendCaptureStatus(
    uint8_t imageStatus, uint8_t videoStatus, uint32_t recordingTimeMs, float availableMiB)
{
    mavlink_message_t message {};
    mavlink_pack_camera_capture_status(_vehicle.systemId(), _componentId, TestVehicle::packChannel, &message, 0,
        imageStatus, videoStatus, 0, recordingTimeMs, availableMiB, 0, 0);
    _vehicle.sendMessage(message);
}

void TestVehicleCamera::sendStreamInformation(const Stream& stream)
{
    mavlink_video_stream_information_t info {};
    info.stream_id = stream.streamId;
    // A negative value means not set, and the real number of streams is used. An announced 0 is
    // therefore sent as 0, and a test can announce more streams than it has added.
    info.count = uint8_t(_announcedStreamCount >= 0 ? _announcedStreamCount : _streams.count());
    info.type = stream.type;
    info.flags = stream.flags;
    info.framerate = 30;
    info.resolution_h = stream.resolutionH;
    info.resolution_v = stream.resolutionV;
    info.hfov = stream.hfov;
    copyField(info.name, stream.name);
    copyField(info.uri, stream.uri);
    mavlink_message_t message {};
    mavlink_encode_video_stream_information(
        _vehicle.systemId(), _componentId, TestVehicle::packChannel, &message, &info);
    _vehicle.sendMessage(message);
}

void TestVehicleCamera::sendStreamStatus(const Stream& stream)
{
    mavlink_message_t message {};
    // The frame rate of 30 and the stream's own size, flags and field of view repeat what
    // sendStreamInformation() sends, so the two messages agree.
    mavlink_pack_video_stream_status(_vehicle.systemId(), _componentId, TestVehicle::packChannel, &message,
        stream.streamId, stream.flags, 30, stream.resolutionH, stream.resolutionV, 0, 0, stream.hfov, 0);
    _vehicle.sendMessage(message);
}

// Sent only when a test calls it; no request handled above leads here.
void TestVehicleCamera::sendTrackingImageStatus(uint8_t status, uint8_t mode, float pointX, float pointY, float radius,
    float topX, float topY, float bottomX, float bottomY)
{
    mavlink_message_t message {};
    mavlink_pack_camera_tracking_image_status(_vehicle.systemId(), _componentId, TestVehicle::packChannel, &message,
        status, mode, 0, pointX, pointY, radius, topX, topY, bottomX, bottomY, 0);
    _vehicle.sendMessage(message);
}
