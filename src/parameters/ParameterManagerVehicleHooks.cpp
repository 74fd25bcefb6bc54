/*
 * Keeps one hooks pointer for the whole process and gives the hooks that are not pure virtual a
 * default that does nothing.
 */
#include "ParameterManagerVehicleHooks.h"

namespace {

// Not owned, and null until install() is called or after install(nullptr).
ParameterManagerVehicleHooks* installedHooks = nullptr;

} // namespace

void ParameterManagerVehicleHooks::install(ParameterManagerVehicleHooks* hooks)
{
    installedHooks = hooks;
}

ParameterManagerVehicleHooks* ParameterManagerVehicleHooks::installed()
{
    return installedHooks;
}

ParameterManagerVehicleHooks::Description ParameterManagerVehicleHooks::description(Vehicle*)
{
    return {};
}

void ParameterManagerVehicleHooks::setOfflineEditingDefaultComponentId(Vehicle*, int) { }

void ParameterManagerVehicleHooks::sendCommandLong(
    Vehicle*, int, int, bool, float, float, float, float, float, float, float)
{
}
