/*
 * Connects the gimbal code to one Vehicle by forwarding its messages and passing commands and
 * queries on to it. Each call tests the weak vehicle pointer first, and commands take one of two
 * routes depending on whether the caller wants the result.
 */
#include "GimbalVehicleAdapter.h"

#include "Fact.h"
#include "GroundStationServices.h"
#include "ParameterManager.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleCommandRequest.h"

#include <cmath>

GimbalVehicleAdapter::GimbalVehicleAdapter(Vehicle& vehicle, QObject* parent)
    : GimbalVehicle(parent)
    , _vehicle(&vehicle)
{
    connect(&vehicle, &Vehicle::mavlinkMessageReceived, this, &GimbalVehicle::messageReceived);
}

int GimbalVehicleAdapter::gcsSystemId() const
{
    // 255 is the customary MAVLink id of a ground station, used when there is no vehicle to ask.
    return _vehicle ? _vehicle->services().systemId() : 255;
}

bool GimbalVehicleAdapter::parametersReady() const
{
    return _vehicle && _vehicle->parameterManager() && _vehicle->parameterManager()->parametersReady();
}

void GimbalVehicleAdapter::sendCommand(int componentId, int command, bool showError, const std::array<float, 7>& params,
    QObject* context, const CommandHandler& handler)
{
    if (!_vehicle) {
        return;
    }
    // Without a handler nobody waits for the result, so the plain command call is enough; only the
    // request object below can carry a callback.
    if (!handler) {
        _vehicle->sendCommandLong(componentId, command, showError, params[0], params[1], params[2], params[3],
            params[4], params[5], params[6]);
        return;
    }
    VehicleCommandRequest request;
    request.command = command;
    request.component = componentId;
    request.showError = showError;
    request.param1 = params[0];
    request.param2 = params[1];
    request.param3 = params[2];
    request.param4 = params[3];
    // The request is given these two as double; widening a float loses nothing.
    request.param5 = double(params[4]);
    request.param6 = double(params[5]);
    request.param7 = params[6];
    // The adapter stands in for a missing context, so the request has one in either case.
    request.context = context ? context : this;
    request.resultHandler
        = [handler](const VehicleCommandResult& result) { handler(result.result, result.failureCode); };
    _vehicle->sendCommandRequest(request);
}

double GimbalVehicleAdapter::heading() const
{
    // NaN rather than 0, because 0 is a real heading: north.
    return _vehicle ? _vehicle->heading()->rawValue().toDouble() : std::nan("");
}

void GimbalVehicleAdapter::publishFactGroup(FactGroup* group, const QString& name)
{
    if (_vehicle) {
        _vehicle->addServiceFactGroup(group, name);
    }
}

GimbalControllerSettings* GimbalVehicleAdapter::settings() const
{
    SettingsManager* const settings = _vehicle ? _vehicle->services().settings() : nullptr;
    return settings ? settings->gimbalControllerSettings() : nullptr;
}
