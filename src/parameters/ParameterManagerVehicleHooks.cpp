#include "ParameterManagerVehicleHooks.h"

namespace {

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
