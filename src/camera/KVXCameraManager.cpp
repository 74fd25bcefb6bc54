#include "KVXCameraManager.h"

#include "CameraMetaData.h"
#include "KVXVideoStreamInfo.h"
#include "MavlinkCameraControl.h"
#include "QmlObjectListModel.h"

#include <QtQml/QQmlEngine>

KVXCameraManager::KVXCameraManager(Vehicle* vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _cameras(new QmlObjectListModel(this))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

KVXCameraManager::~KVXCameraManager() = default;

MavlinkCameraControl* KVXCameraManager::currentCameraInstance()
{
    if (_currentCamera < _cameras->count()) {
        return qobject_cast<MavlinkCameraControl*>(_cameras->get(_currentCamera));
    }
    return nullptr;
}

void KVXCameraManager::setCurrentCamera(int index)
{
    if (index == _currentCamera || index < 0 || index >= _cameras->count()) {
        return;
    }
    _currentCamera = index;
    emit currentCameraChanged();
    emit streamChanged();
}

KVXVideoStreamInfo* KVXCameraManager::currentStreamInstance()
{
    MavlinkCameraControl* camera = currentCameraInstance();
    return camera ? camera->currentStreamInstance() : nullptr;
}

KVXVideoStreamInfo* KVXCameraManager::thermalStreamInstance()
{
    MavlinkCameraControl* camera = currentCameraInstance();
    return camera ? camera->thermalStreamInstance() : nullptr;
}

void KVXCameraManager::_addCamera(MavlinkCameraControl* camera)
{
    camera->setParent(this);
    connect(camera, &MavlinkCameraControl::currentStreamChanged, this, &KVXCameraManager::streamChanged);
    connect(camera, &MavlinkCameraControl::thermalStreamChanged, this, &KVXCameraManager::streamChanged);
    _cameras->append(camera);
    _cameraLabels.append(camera->modelName());
    emit cameraLabelsChanged();
    emit camerasChanged();
    if (_cameras->count() == 1) {
        emit currentCameraChanged();
        emit streamChanged();
    }
}

const QVariantList& KVXCameraManager::cameraMetaDataList()
{
    return CameraMetaData::list();
}
