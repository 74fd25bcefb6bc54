#include "PX4CommandSender.h"

#include "KVXAppServices.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "msgs/command_ack.h"

namespace {

// The handler's context, a child of the vehicle: a vehicle that goes away drops its queued commands
// without calling their handlers, and takes the contexts with it.
class QueuedHandler : public QObject
{
public:
    QueuedHandler(Vehicle& vehicle, PX4CommandSender::ResultHandler handler)
        : QObject(&vehicle)
        , _handler(std::move(handler))
    {
    }

    static void resultHandler(
        void* data, int, const mavlink_command_ack_t& ack, Vehicle::MavCmdResultFailureCode_t failureCode)
    {
        auto* const self = static_cast<QueuedHandler*>(data);
        const PX4CommandSender::ResultHandler handler = std::move(self->_handler);
        delete self;
        // Last: the handler may queue the next command.
        handler(ack.result, int(failureCode));
    }

private:
    PX4CommandSender::ResultHandler _handler;
};

Vehicle::MavCmdAckHandlerInfo handlerInfo(Vehicle& vehicle, PX4CommandSender::ResultHandler handler)
{
    Vehicle::MavCmdAckHandlerInfo info {};
    info.resultHandler = &QueuedHandler::resultHandler;
    info.resultHandlerData = new QueuedHandler(vehicle, std::move(handler));
    return info;
}

} // namespace

namespace PX4CommandSender {

void sendLong(Vehicle& vehicle, int command, bool showError, const Params& p, ResultHandler handler)
{
    const int component = vehicle.defaultComponentId();
    if (handler) {
        vehicle.sendCommandLongWithHandler(handlerInfo(vehicle, std::move(handler)), component, command, p.param1,
            p.param2, p.param3, p.param4, float(p.param5), float(p.param6), p.param7);
    } else {
        vehicle.sendCommandLong(component, command, showError, p.param1, p.param2, p.param3, p.param4, float(p.param5),
            float(p.param6), p.param7);
    }
}

void sendInt(Vehicle& vehicle, int command, int frame, bool showError, const Params& p, ResultHandler handler)
{
    const int component = vehicle.defaultComponentId();
    if (handler) {
        vehicle.sendCommandIntWithHandler(handlerInfo(vehicle, std::move(handler)), component, command, frame, p.param1,
            p.param2, p.param3, p.param4, p.param5, p.param6, p.param7);
    } else {
        vehicle.sendCommandInt(
            component, command, frame, showError, p.param1, p.param2, p.param3, p.param4, p.param5, p.param6, p.param7);
    }
}

void reportFailure(int command, int result, int failureCode)
{
    // The queue's own texts, so a request with a handler reads as one without.
    QString text;
    if (failureCode == Vehicle::FailureCodeNoResponse) {
        text = VehicleCommandQueue::noResponseText(command);
    } else if (failureCode == Vehicle::FailureCodeAckResult) {
        mavlink_command_ack_t ack {};
        ack.command = uint16_t(command);
        ack.result = uint8_t(result);
        text = VehicleCommandQueue::ackErrorText(ack);
    }
    // A duplicate refusal is no outcome of this request's own: the waiting one reports.
    if (!text.isEmpty()) {
        KVXAppServices::showAppMessage(text);
    }
}

} // namespace PX4CommandSender
