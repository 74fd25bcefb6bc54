#include "FirmwareCommandSender.h"

#include "KVXAppServices.h"
#include "PlanViewSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "VehicleCommandRequest.h"

#include <QtCore/QCoreApplication>
#include <QtPositioning/QGeoCoordinate>

#include "mavlink_enums.h"

namespace {

// The request of one command; its context is the vehicle, so a handler never outlives it.
VehicleCommandRequest request(Vehicle& vehicle, int command, bool showError, const FirmwareCommandSender::Params& p,
    FirmwareCommandSender::ResultHandler handler)
{
    VehicleCommandRequest request;
    request.command = command;
    request.component = vehicle.defaultComponentId();
    request.showError = showError;
    request.param1 = p.param1;
    request.param2 = p.param2;
    request.param3 = p.param3;
    request.param4 = p.param4;
    request.param5 = p.param5;
    request.param6 = p.param6;
    request.param7 = p.param7;
    if (handler) {
        request.context = &vehicle;
        request.resultHandler = [handler = std::move(handler)](const VehicleCommandResult& result) {
            // A cancelled command (taken out, or its vehicle going away) has nothing to act on or
            // report.
            if (result.failureCode != Vehicle::FailureCodeCancelled) {
                handler(result.result, result.failureCode);
            }
        };
    }
    return request;
}

} // namespace

namespace FirmwareCommandSender {

void sendLong(Vehicle& vehicle, int command, bool showError, const Params& p, ResultHandler handler)
{
    VehicleCommandRequest long_ = request(vehicle, command, showError, p, std::move(handler));
    // COMMAND_LONG carries floats only.
    long_.param5 = double(float(p.param5));
    long_.param6 = double(float(p.param6));
    vehicle.sendCommandRequest(long_);
}

void sendInt(Vehicle& vehicle, int command, int frame, bool showError, const Params& p, ResultHandler handler)
{
    VehicleCommandRequest int_ = request(vehicle, command, showError, p, std::move(handler));
    int_.useCommandInt = true;
    int_.frame = frame;
    vehicle.sendCommandRequest(int_);
}

void reportFailure(int command, int result, int failureCode)
{
    // The queue's own texts, so a request with a handler reads as one without.
    QString text;
    if (failureCode == Vehicle::FailureCodeNoResponse) {
        text = VehicleCommandQueue::noResponseText(command);
    } else if (failureCode == Vehicle::FailureCodeAckResult) {
        text = VehicleCommandQueue::ackErrorText(command, result);
    }
    // A duplicate refusal is no outcome of this request's own: the waiting one reports.
    if (!text.isEmpty()) {
        KVXAppServices::showAppMessage(text);
    }
}

Params repositionParams(float yaw, double latitude, double longitude, float altitudeAMSL)
{
    return { -1.0f, float(MAV_DO_REPOSITION_FLAGS_CHANGE_MODE), 0.0f, yaw, latitude, longitude, altitudeAMSL };
}

bool headingChangePossible(Vehicle& vehicle, bool capable, const QGeoCoordinate& headingCoord)
{
    if (!capable) {
        KVXAppServices::showAppMessage(
            QCoreApplication::translate("FirmwarePlugin", "Vehicle does not support guided rotate"));
        return false;
    }
    // Without both positions there is no direction: an azimuth of 0 would turn the vehicle north.
    if (!vehicle.coordinate().isValid() || !headingCoord.isValid()) {
        KVXAppServices::showAppMessage(
            QCoreApplication::translate("FirmwarePlugin", "Unable to change heading, vehicle position not known."));
        return false;
    }
    return true;
}

void appendClassMissionCommands(QList<int>& commands, KVXMAVLink::VehicleClass_t vehicleClass,
    const QList<int>& vtolCommands, SettingsManager* settings)
{
    const bool vtol = vehicleClass == KVXMAVLink::VehicleClassGeneric || vehicleClass == KVXMAVLink::VehicleClassVTOL;
    if (vtol) {
        commands << vtolCommands;
    }
    if (vtol || vehicleClass == KVXMAVLink::VehicleClassFixedWing
        || vehicleClass == KVXMAVLink::VehicleClassMultiRotor) {
        commands << MAV_CMD_NAV_LAND << MAV_CMD_NAV_TAKEOFF;
    }
    PlanViewSettings* const planView = settings ? settings->planViewSettings() : nullptr;
    if (planView && planView->useConditionGate()->rawValue().toBool()) {
        commands << MAV_CMD_CONDITION_GATE;
    }
}

} // namespace FirmwareCommandSender
