#pragma once

// CameraVehicle for one Vehicle: its id, messages, primary link, command queue and message
// requests, the simple trigger, its firmware plugin's camera factory, the fly-view and save-path
// settings, and whether it is the active vehicle of its manager. The live video is the vehicle's
// "CameraVideo" service, which the video area registers; without it the cameras see no video.
// Joysticks reach the cameras once the joystick area provides them; until then there is none. Holds
// the vehicle weakly: once it is gone nothing is sent and every query answers as for no vehicle.
//
// Threading: GUI thread only.

#include "CameraVehicle.h"

#include <QtCore/QPointer>

class Vehicle;

class CameraVehicleAdapter : public CameraVehicle
{
    Q_OBJECT

public:
    explicit CameraVehicleAdapter(Vehicle& vehicle, QObject* parent = nullptr);
    ~CameraVehicleAdapter() override;

    int vehicleId() const override;
    void sendCommand(int componentId, int command, bool showError, float param1, float param2, float param3,
        float param4, float param5, float param6, float param7) override;
    void sendCommandWithHandler(QObject* context, const CommandHandler& handler, int componentId, int command,
        float param1, float param2) override;
    void requestMessage(QObject* context, const RequestHandler& handler, int componentId, int messageId) override;
    bool sendMessage(const Packer& pack) override;
    void triggerSimpleCamera() override;
    MavlinkCameraControl* makeCameraControl(
        const mavlink_message_t& cameraInformation, int componentId, QObject* parent) override;
    CameraVideo* video() const override;
    Fact* showSimpleCameraControl() const override;
    QString photoSavePath() const override;
    QString parameterSavePath() const override;
    // Through the vehicle's one FTP manager: refused while it runs another transfer.
    bool downloadFile(QObject* context, const FileHandler& handler, int componentId, const QString& uri,
        const QString& directory, const QString& fileName) override;
    bool localCameraDefinitionFile(const QString& model, QFile& file) const override;
    bool isActiveVehicle() const override;
    // The camera actions of the joystick that flies this vehicle (none without the joystick service).
    CameraJoystick* activeJoystick() const override;

private:
    static void _requestDone(void* data, int commandResult, int outcome);

    QPointer<Vehicle> _vehicle;
};
