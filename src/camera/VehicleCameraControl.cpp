#include "VehicleCameraControl.h"

VehicleCameraControl::VehicleCameraControl(
    const mavlink_message_t& cameraInformation, Vehicle* vehicle, int componentId, QObject* parent)
    : MavlinkCameraControl(parent)
    , _cameraInformation(cameraInformation)
    , _vehicle(vehicle)
    , _componentId(componentId)
{
}
