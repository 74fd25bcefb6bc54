#pragma once

// A camera for the video manager's tests: it announces a main and, optionally, a thermal stream
// (stream records as VIDEO_STREAM_INFORMATION would make them) and counts the stream stops and
// resumes the manager asks of it. Everything else is the MAVLink camera's, over a vehicle interface
// of its own that sends nothing.

#include "CameraVehicle.h"
#include "KVXVideoStreamInfo.h"
#include "VehicleCameraControl.h"
#include "msgs/video_stream_information.h"

#include <cstring>

struct TestCameraStream {
    int type = -1; // MAVLink VIDEO_STREAM_TYPE; -1 for no stream
    QString uri;
    quint16 width = 1920;
    quint16 height = 1080;
};

// Answers as a vehicle that is never there: nothing is sent, no video, no settings.
class SilentCameraVehicle : public CameraVehicle
{
public:
    int vehicleId() const override { return 0; }
    void sendCommand(int, int, bool, float, float, float, float, float, float, float) override { }
    void sendCommandWithHandler(QObject*, const CommandHandler&, int, int, float, float) override { }
    void requestMessage(QObject*, const RequestHandler&, int, int) override { }
    void triggerSimpleCamera() override { }
    MavlinkCameraControl* makeCameraControl(const mavlink_message_t&, int, QObject*) override { return nullptr; }
    CameraVideo* video() const override { return nullptr; }
    Fact* showSimpleCameraControl() const override { return nullptr; }
    QString photoSavePath() const override { return QString(); }
    bool isActiveVehicle() const override { return false; }
    CameraJoystick* activeJoystick() const override { return nullptr; }
};

// Made before the camera base, which uses it from its constructor on.
struct SilentCameraVehicleHolder {
    SilentCameraVehicle silentVehicle;
};

class TestStreamingCamera : private SilentCameraVehicleHolder, public VehicleCameraControl
{
public:
    using Stream = TestCameraStream;

    TestStreamingCamera(const Stream& main, const Stream& thermal = {})
        : VehicleCameraControl(_noInformation(), silentVehicle, 100)
    {
        _main = new KVXVideoStreamInfo(_info(1, main, 0), this);
        if (thermal.type >= 0) {
            _thermal = new KVXVideoStreamInfo(_info(2, thermal, KVXVideoStreamInfo::thermalFlag), this);
        }
    }

    KVXVideoStreamInfo* currentStreamInstance() override { return _main; }
    KVXVideoStreamInfo* thermalStreamInstance() override { return _thermal; }
    QString modelName() override { return QStringLiteral("Test camera"); }
    void stopStream() override { ++stops; }
    void resumeStream() override { ++resumes; }

    int stops = 0;
    int resumes = 0;

private:
    static mavlink_message_t _noInformation()
    {
        mavlink_message_t message;
        std::memset(&message, 0, sizeof(message));
        return message;
    }

    // The horizontal field of view is 60 degrees plus the stream id, to tell the two apart.
    static mavlink_video_stream_information_t _info(int id, const Stream& stream, quint16 flags)
    {
        mavlink_video_stream_information_t info;
        std::memset(&info, 0, sizeof(info));
        info.stream_id = uint8_t(id);
        info.type = uint8_t(stream.type);
        info.flags = flags;
        info.resolution_h = stream.width;
        info.resolution_v = stream.height;
        info.hfov = uint16_t(60 + id);
        qstrncpy(info.uri, stream.uri.toUtf8().constData(), sizeof(info.uri));
        return info;
    }

    KVXVideoStreamInfo* _main = nullptr;
    KVXVideoStreamInfo* _thermal = nullptr;
};
