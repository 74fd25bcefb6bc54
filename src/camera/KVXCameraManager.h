#pragma once

// The vehicle's camera manager, made by its firmware plugin. It discovers the vehicle's MAVLink
// cameras from their heartbeats (components 1 and 100 to 105), asks each for CAMERA_INFORMATION
// (falling back to the older command), has the firmware plugin build a camera for each answer,
// routes the cameras' messages to them by component, drops a camera whose heartbeats stop, and
// shows the simulated camera while no MAVLink camera is there, so the list is never empty. It also
// carries out the active joystick's camera actions on the current camera while its vehicle is the
// active one, and answers the video manager's questions about the current camera's streams.
//
// Threading: GUI thread only. Owned by its vehicle; QML never takes ownership.

#include "CameraVehicle.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>

#include <memory>

class CameraJoystick;
class KVXVideoStreamInfo;
class MavlinkCameraControl;
class QmlObjectListModel;
class SimulatedCameraControl;

Q_MOC_INCLUDE("MavlinkCameraControl.h")
Q_MOC_INCLUDE("QmlObjectListModel.h")

class KVXCameraManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QmlObjectListModel* cameras READ cameras NOTIFY camerasChanged)
    Q_PROPERTY(QStringList cameraLabels READ cameraLabels NOTIFY cameraLabelsChanged)
    Q_PROPERTY(MavlinkCameraControl* currentCameraInstance READ currentCameraInstance NOTIFY currentCameraChanged)
    Q_PROPERTY(int currentCamera READ currentCamera WRITE setCurrentCamera NOTIFY currentCameraChanged)
    // The panel leaves out what only a MAVLink camera can do (reset its settings) for this one.
    Q_PROPERTY(MavlinkCameraControl* simulatedCamera READ simulatedCameraInstance CONSTANT)

public:
    // One per camera component that has sent a heartbeat.
    class CameraStruct : public QObject
    {
    public:
        CameraStruct(uint8_t componentId, QObject* parent)
            : QObject(parent)
            , compID(componentId)
        {
        }
        QElapsedTimer lastHeartbeat;
        bool infoReceived = false;
        uint8_t compID = 0;
        int busyRetries = 0; // requests not sent because another one to the component was waiting
    };

    // Takes the vehicle's camera interface; its timing is read as the manager starts.
    explicit KVXCameraManager(std::unique_ptr<CameraVehicle> vehicle, QObject* parent = nullptr);
    ~KVXCameraManager() override;

    CameraVehicle& cameraVehicle() const { return *_vehicle; }
    // Replaces the delays (tests shorten them); cameras made later take them too.
    void setTiming(const CameraTiming& timing);
    SimulatedCameraControl* simulatedCamera() const { return _simulatedCamera; }
    MavlinkCameraControl* simulatedCameraInstance() const;

    // Whether the autopilot's own component (1) is asked for a camera too; on unless switched off.
    // Test processes that must see only the traffic they cause switch it off, as they do the
    // vehicles' bring-up.
    static bool autopilotDiscoveryEnabled();
    static void setAutopilotDiscoveryEnabled(bool enabled);

    // The camera models survey planning knows (CameraMetaData*), one list for every manager.
    static const QVariantList& cameraMetaDataList();

    virtual QmlObjectListModel* cameras() { return _cameras; }
    virtual QStringList cameraLabels() { return _cameraLabels; }
    virtual int currentCamera() { return _currentCamera; }
    // Null while the list is empty.
    virtual MavlinkCameraControl* currentCameraInstance();
    virtual void setCurrentCamera(int index);
    // The current camera's streams, null without one.
    virtual KVXVideoStreamInfo* currentStreamInstance();
    virtual KVXVideoStreamInfo* thermalStreamInstance();

    // Takes the camera as a child and lists it; the first MAVLink camera takes the simulated
    // camera's place.
    void _addCamera(MavlinkCameraControl* camera);

signals:
    void camerasChanged();
    void cameraLabelsChanged();
    void currentCameraChanged();
    // The current camera's current or thermal stream may have changed.
    void streamChanged();

private slots:
    void _vehicleReady(bool ready);
    void _activeVehicleChanged(bool isActive);
    void _mavlinkMessageReceived(const mavlink_message_t& message);
    void _activeJoystickChanged(CameraJoystick* joystick);
    void _stepZoom(int direction);
    void _startZoom(int direction);
    void _stopZoom();
    void _stepCamera(int direction);
    void _stepStream(int direction);
    void _checkForLostCameras();
    void _triggerCamera();
    void _startVideoRecording();
    void _stopVideoRecording();
    void _toggleVideoRecording();

private:
    MavlinkCameraControl* _cameraForComponent(int componentId);
    void _requestCameraInformation(CameraStruct* record);
    void _handleHeartbeat(const mavlink_message_t& message);
    void _onCameraInformation(const mavlink_message_t& message);
    // Decodes the payload and hands it to the sender's camera, if it has one.
    template <typename Payload>
    void _forward(const mavlink_message_t& message, void (*decode)(const mavlink_message_t*, Payload*),
        void (MavlinkCameraControl::*handler)(const Payload&));
    void _dropCamera(const QString& key, CameraStruct* record);

    std::unique_ptr<CameraVehicle> _vehicle;
    QPointer<CameraJoystick> _activeJoystick; // not owned
    bool _followsJoystick = false;
    QmlObjectListModel* _cameras = nullptr; // child; the cameras are children too
    QStringList _cameraLabels;
    int _currentCamera = 0;
    QElapsedTimer _lastZoomChange;
    QElapsedTimer _lastCameraChange;
    QTimer _camerasLostHeartbeatTimer;
    QMap<QString, CameraStruct*> _cameraInfoRequest; // children, by component id as decimal text
    SimulatedCameraControl* _simulatedCamera = nullptr; // child, in or out of the list
};
