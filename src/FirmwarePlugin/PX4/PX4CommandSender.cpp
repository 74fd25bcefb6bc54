#include "PX4CommandSender.h"

#include "KVXAppServices.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "VehicleCommandRequest.h"

namespace {

// The request of one command; its context is the vehicle, so a handler never outlives it.
VehicleCommandRequest request(Vehicle& vehicle, int command, bool showError, const PX4CommandSender::Params& p,
    PX4CommandSender::ResultHandler handler)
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

namespace PX4CommandSender {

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

} // namespace PX4CommandSender
