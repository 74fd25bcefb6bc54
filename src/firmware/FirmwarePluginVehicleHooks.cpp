/*
 * Keeps the one hooks pointer shared by the whole process; installed() returns null until
 * install() has set it.
 */
#include "FirmwarePluginVehicleHooks.h"

namespace {

FirmwarePluginVehicleHooks* installedHooks = nullptr;

} // namespace

void FirmwarePluginVehicleHooks::install(FirmwarePluginVehicleHooks* hooks)
{
    installedHooks = hooks;
}

FirmwarePluginVehicleHooks* FirmwarePluginVehicleHooks::installed()
{
    return installedHooks;
}
