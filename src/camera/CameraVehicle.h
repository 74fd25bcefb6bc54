#pragma once

// What the cameras need of their vehicle and of the ground station around it: the vehicle's id and
// its camera messages, messages sent on its primary link, commands to a camera component (with
// their outcomes), message requests, the simple camera trigger, the firmware plugin's camera
// factory, the live video (through CameraVideo), the settings the cameras read, where definition
// files are kept, MAVLink FTP downloads, the customisation plug-in's definition files, whether the
// vehicle is the active one, and the active joystick's camera actions. CameraVehicleAdapter
// provides it for a Vehicle; tests give their own. Each camera manager owns its one; the cameras it
// makes use it for their lifetime.
//
// Threading: GUI thread only.

#include "mavlink_types.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class CameraJoystick;
class CameraVideo;
class Fact;
class MavlinkCameraControl;
class QFile;

// The delays of discovery and of a MAVLink camera's exchange, in milliseconds. The defaults are
// the protocol's own; tests shorten them (and keep their ratios).
struct CameraTiming {
    int lostCheckIntervalMs = 500; // the lost-camera tick
    int lostTimeoutMs = 5000; // heartbeat silence that drops a camera
    int zoomStepMs = 40; // joystick zoom steps closer than this are dropped
    int cameraStepMs = 1000; // joystick camera and stream steps closer than this are dropped
    int simulatedPhotoMs = 500; // how long the simulated camera's photo stays in progress
    int streamStartMs = 250; // stream discovery after a basic camera's set-up
    int settingsAfterParamsMs = 2000;
    int storageMs = 2500;
    int captureStatusMs = 2750;
    int streamInfoRetryMs = 2000;
    int streamInfoNextMs = 1000; // re-ask while announced streams are missing
    int streamStatusMs = 1000;
    int retryMs = 500; // storage and capture-status retries, and CAMERA_INFORMATION asked again
                       // after another request to the camera component held it back
    int captureRetryMs = 1000; // photo start/stop retries and the capture status after a start
    int recordingStatusMs = 5000; // capture status while recording video
    int recordTimeTickMs = 333;
    int resetParamsMs = 500;
    int resetSettingsMs = 2500;
    int definitionDownloadMs = 30000; // a definition download that stalls this long ends as failed
    int paramWriteMs = 3000; // a definition parameter's write is resent after this silence
    int paramRequestMs = 3500; // and its read is asked again
    int queuedParamsMs = 500; // the re-reads a definition's update rules ask for, gathered this long
};

class CameraVehicle : public QObject
{
    Q_OBJECT

public:
    // commandResult: MAV_RESULT. failureCode: 0 answered, 1 no answer after the tries, 2 refused as
    // a duplicate of a command still waiting.
    using CommandHandler = std::function<void(int commandResult, int failureCode)>;
    // The outcome of a message request: MAV_RESULT_ACCEPTED (0) when the message arrived; else the
    // request's MAV_RESULT and a failureCode as for commands (0 refused by the component, 1 no answer
    // or no message after the acceptance, 2 not sent: another request to the same component is
    // still waiting).
    using RequestHandler = std::function<void(int result, int failureCode)>;
    enum RequestFailure { RequestAnswered = 0, RequestNoAnswer = 1, RequestBusy = 2 };
    // Fills the message for the ground station's own system and component id on the channel it
    // goes out on.
    using Packer
        = std::function<void(mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel)>;

    using QObject::QObject;

    virtual int vehicleId() const = 0;
    // COMMAND_LONG through the vehicle's command queue; the outcome arrives as commandResult and,
    // with showError, as a message to the operator.
    virtual void sendCommand(int componentId, int command, bool showError, float param1 = 0, float param2 = 0,
        float param3 = 0, float param4 = 0, float param5 = 0, float param6 = 0, float param7 = 0)
        = 0;
    // As sendCommand, but the outcome goes to the handler alone (once, only while context lives).
    virtual void sendCommandWithHandler(QObject* context, const CommandHandler& handler, int componentId, int command,
        float param1 = 0, float param2 = 0)
        = 0;
    // MAV_CMD_REQUEST_MESSAGE; the handler is called once, only while context lives.
    virtual void requestMessage(QObject* context, const RequestHandler& handler, int componentId, int messageId) = 0;
    // Packs and sends a message on the vehicle's primary link; false, with nothing sent, when there
    // is none (as for a vehicle without links).
    virtual bool sendMessage(const Packer& pack)
    {
        Q_UNUSED(pack)
        return false;
    }
    // MAV_CMD_DO_DIGICAM_CONTROL with param5 1.
    virtual void triggerSimpleCamera() = 0;
    // The firmware plugin's camera for a component's CAMERA_INFORMATION; null when it makes none.
    virtual MavlinkCameraControl* makeCameraControl(
        const mavlink_message_t& cameraInformation, int componentId, QObject* parent)
        = 0;

    // The live video; may be null (no video in this program).
    virtual CameraVideo* video() const = 0;
    // The fly-view setting "showSimpleCameraControl"; may be null.
    virtual Fact* showSimpleCameraControl() const = 0;
    // Where local photos go: the application's save path followed by "/Photo".
    virtual QString photoSavePath() const = 0;

    // Where camera definition files are kept: the application's parameter directory; empty when
    // there is none (definitions are then not cached).
    virtual QString parameterSavePath() const { return QString(); }
    using FileHandler = std::function<void(const QString& localFile, const QString& errorMsg)>;
    // MAVLink FTP download of a camera component's file into directory/fileName, its size checked
    // against the one announced. True when it started: the handler is then called once (the error
    // text empty on success), only while context lives. False when refused (another transfer runs,
    // a bad address or name, no vehicle).
    virtual bool downloadFile(QObject* context, const FileHandler& handler, int componentId, const QString& uri,
        const QString& directory, const QString& fileName)
    {
        Q_UNUSED(context)
        Q_UNUSED(handler)
        Q_UNUSED(componentId)
        Q_UNUSED(uri)
        Q_UNUSED(directory)
        Q_UNUSED(fileName)
        return false;
    }
    // The customisation plug-in's own definition file for a camera model, set on file; false when it
    // offers none.
    virtual bool localCameraDefinitionFile(const QString& model, QFile& file) const
    {
        Q_UNUSED(model)
        Q_UNUSED(file)
        return false;
    }

    virtual bool isActiveVehicle() const = 0;
    // Null without a joystick.
    virtual CameraJoystick* activeJoystick() const = 0;

    const CameraTiming& timing() const { return _timing; }
    void setTiming(const CameraTiming& timing) { _timing = timing; }

signals:
    // Every message of this vehicle's system.
    void messageReceived(const mavlink_message_t& message);
    void commandResult(int vehicleId, int targetComponent, int command, int ackResult, int failureCode);
    // The active vehicle's parameters are ready (true) or there is no such vehicle any more.
    void parameterReadyVehicleAvailableChanged(bool available);
    void activeVehicleChanged(bool isActive);
    void activeJoystickChanged(CameraJoystick* joystick);

private:
    CameraTiming _timing;
};
