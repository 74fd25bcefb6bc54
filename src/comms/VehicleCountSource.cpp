/*
 * Keeps one process-wide pointer to the installed source and answers the static queries through
 * it, with 0 or false when there is none.
 */
#include "VehicleCountSource.h"

namespace {

VehicleCountSource* installedSource = nullptr;

} // namespace

VehicleCountSource::VehicleCountSource(QObject* parent)
    : QObject(parent)
{
}

VehicleCountSource::~VehicleCountSource()
{
    // Another source may have been installed in the meantime, and destroying this one must not
    // remove it.
    if (installedSource == this) {
        installedSource = nullptr;
    }
}

void VehicleCountSource::install(VehicleCountSource* source)
{
    installedSource = source;
}

VehicleCountSource* VehicleCountSource::installed()
{
    return installedSource;
}

int VehicleCountSource::liveVehicleCount()
{
    return installedSource ? installedSource->vehicleCount() : 0;
}

bool VehicleCountSource::activeVehicleExists()
{
    return installedSource && installedSource->hasActiveVehicle();
}
