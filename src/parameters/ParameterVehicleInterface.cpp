/*
 * Defaults that do nothing, so an implementation may leave out the header description and
 * commands.
 */
#include "ParameterVehicleInterface.h"

ParameterVehicleInterface::Description ParameterVehicleInterface::description() const
{
    return {};
}

void ParameterVehicleInterface::setOfflineEditingDefaultComponentId(int) { }

void ParameterVehicleInterface::sendCommandLong(int, int, bool, float, float, float, float, float, float, float) { }
