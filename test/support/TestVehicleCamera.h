#pragma once

// A MAVLink camera component of the test vehicle (component 100 unless told otherwise): it sends
// HEARTBEATs of its own, answers MAV_CMD_REQUEST_MESSAGE (and the older dedicated commands) for
// CAMERA_INFORMATION, CAMERA_SETTINGS, STORAGE_INFORMATION, CAMERA_CAPTURE_STATUS and the video
// streams' VIDEO_STREAM_INFORMATION / VIDEO_STREAM_STATUS, acknowledges every COMMAND_LONG
// addressed to it (MAV_RESULT_ACCEPTED unless scripted) and records each one with its time. Its
// messages can also be sent on cue. Its extended parameters (PARAM_EXT_*) are params().
//
//   TestVehicleCamera camera(vehicle);           // component 100
//   camera.setModelName("Cam One"); camera.setFlags(2 | 256);
//   camera.addStream({ 1, 0, "Main", "rtsp://127.0.0.1:8554/main" });
//   camera.startHeartbeats(100);
//   camera.dropRequest(259, 1);                  // the first CAMERA_INFORMATION request is not answered
//   camera.commandsOf(2000)                      // the MAV_CMD_IMAGE_START_CAPTUREs received
//
// Threading: GUI thread only, like its vehicle.

#include "mavlink_types.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <cstdint>

class TestVehicle;
class TestVehicleCameraParams;

class TestVehicleCamera : public QObject
{
    Q_OBJECT

public:
    struct Command {
        qint64 msecs = 0; // since the vehicle's start()
        uint16_t command = 0;
        float params[7] = { 0, 0, 0, 0, 0, 0, 0 };
    };
    struct Stream {
        uint8_t streamId = 1;
        uint16_t flags = 0; // VIDEO_STREAM_STATUS_FLAGS: 2 thermal
        QByteArray name;
        QByteArray uri;
        uint8_t type = 0; // VIDEO_STREAM_TYPE
        uint16_t resolutionH = 1920;
        uint16_t resolutionV = 1080;
        uint16_t hfov = 90;
    };

    explicit TestVehicleCamera(TestVehicle& vehicle, uint8_t componentId = 100);
    ~TestVehicleCamera() override;

    uint8_t componentId() const { return _componentId; }
    TestVehicleCameraParams& params() { return *_params; }

    // CAMERA_INFORMATION. Names are sent as given, up to their field's size (a 32-byte name has no NUL).
    void setVendorName(const QByteArray& name) { _vendor = name; }
    void setModelName(const QByteArray& name) { _model = name; }
    void setFlags(uint32_t flags) { _flags = flags; }
    void setFirmwareVersion(uint32_t version) { _firmwareVersion = version; }
    void setDefinitionUri(const QByteArray& uri) { _definitionUri = uri; }
    void setDefinitionVersion(uint16_t version) { _definitionVersion = version; }
    void addStream(const Stream& stream) { _streams.append(stream); }
    // The stream count sent in VIDEO_STREAM_INFORMATION; the number of streams added unless set.
    void setAnnouncedStreamCount(int count) { _announcedStreamCount = count; }

    void sendHeartbeat();
    void startHeartbeats(int intervalMsecs);
    void stopHeartbeats() { _heartbeatTimer.stop(); }

    // The nth (1-based) request of that message, and the count-1 after it, go unanswered (the
    // command is still acknowledged: the message just never comes).
    void dropRequest(uint32_t messageId, int nth, int count = 1);
    // The command gets this result instead of MAV_RESULT_ACCEPTED; ignoreCommand: no answer at all.
    void setResult(uint16_t command, uint8_t result) { _results.insert(command, result); }
    void ignoreCommand(uint16_t command) { _results.insert(command, ignoredResult); }

    // What the answers to CAMERA_CAPTURE_STATUS requests say from now on (idle and stopped at first).
    void setCaptureState(uint8_t imageStatus, uint8_t videoStatus, uint32_t recordingTimeMs = 0)
    {
        _imageStatus = imageStatus;
        _videoStatus = videoStatus;
        _recordingTimeMs = recordingTimeMs;
    }

    void sendInformation();
    void sendSettings(uint8_t modeId, float zoomLevel, float focusLevel);
    void sendStorageInformation(uint8_t status, float totalMiB, float availableMiB);
    void sendCaptureStatus(uint8_t imageStatus, uint8_t videoStatus, uint32_t recordingTimeMs, float availableMiB);
    void sendStreamInformation(const Stream& stream);
    void sendStreamStatus(const Stream& stream);
    void sendTrackingImageStatus(uint8_t status, uint8_t mode, float pointX, float pointY, float radius, float topX = 0,
        float topY = 0, float bottomX = 0, float bottomY = 0);

    // Every COMMAND_LONG addressed to this component, in order.
    const QList<Command>& commands() const { return _commands; }
    QList<Command> commandsOf(uint16_t command) const;
    // MAV_CMD_REQUEST_MESSAGEs for one message id.
    QList<Command> requestsOf(uint32_t messageId) const;
    void clearCommands() { _commands.clear(); }

private:
    static constexpr int ignoredResult = 0x100;

    void _messageReceived(const mavlink_message_t& message);
    // Sends the requested message unless a drop rule takes the request.
    void _answerRequest(uint32_t messageId, float param);
    void _sendStreams(int streamId);

    TestVehicle& _vehicle;
    uint8_t _componentId = 100;
    QByteArray _vendor = "Korvane Test";
    QByteArray _model = "Test Camera";
    uint32_t _flags = 0;
    uint32_t _firmwareVersion = 0;
    QByteArray _definitionUri;
    uint16_t _definitionVersion = 0;
    QList<Stream> _streams;
    int _announcedStreamCount = -1;
    QTimer _heartbeatTimer;
    QHash<uint16_t, int> _results;
    struct Drop {
        int skip = 0;
        int remaining = 0;
    };
    QHash<uint32_t, Drop> _drops;
    QList<Command> _commands;
    uint8_t _imageStatus = 0;
    uint8_t _videoStatus = 0;
    uint32_t _recordingTimeMs = 0;
    TestVehicleCameraParams* _params = nullptr; // child
};
