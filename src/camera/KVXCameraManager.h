#pragma once

// The vehicle's camera manager, made by its firmware plugin. So far it keeps the list of cameras
// and which one is current, and answers the video manager's questions about the current camera's
// streams; discovery from heartbeats, message routing and the joystick's camera actions come with
// the cameras themselves.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class KVXVideoStreamInfo;
class MavlinkCameraControl;
class QmlObjectListModel;
class Vehicle;

Q_MOC_INCLUDE("MavlinkCameraControl.h")
Q_MOC_INCLUDE("QmlObjectListModel.h")

class KVXCameraManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QmlObjectListModel* cameras READ cameras NOTIFY camerasChanged)
    Q_PROPERTY(QStringList cameraLabels READ cameraLabels NOTIFY cameraLabelsChanged)
    Q_PROPERTY(MavlinkCameraControl* currentCameraInstance READ currentCameraInstance NOTIFY currentCameraChanged)
    Q_PROPERTY(int currentCamera READ currentCamera WRITE setCurrentCamera NOTIFY currentCameraChanged)

public:
    explicit KVXCameraManager(Vehicle* vehicle, QObject* parent = nullptr);
    ~KVXCameraManager() override;

    Vehicle* vehicle() const { return _vehicle; }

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

    // Takes the camera as a child and lists it; its stream changes become streamChanged.
    void _addCamera(MavlinkCameraControl* camera);

signals:
    void camerasChanged();
    void cameraLabelsChanged();
    void currentCameraChanged();
    // The current camera's current or thermal stream may have changed.
    void streamChanged();

private:
    Vehicle* _vehicle = nullptr; // the owner
    QmlObjectListModel* _cameras = nullptr; // child; the cameras are children too
    QStringList _cameraLabels;
    int _currentCamera = 0;
};
