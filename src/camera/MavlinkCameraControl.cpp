#include "MavlinkCameraControl.h"

MavlinkCameraControl::MavlinkCameraControl(QObject* parent)
    : QObject(parent)
{
}

MavlinkCameraControl::~MavlinkCameraControl() = default;
