/*
 * Sends one actuator configuration command per press and waits for its outcome. trigger marks the
 * action busy and hands the vehicle a request whose result comes back to _ackHandler, which frees
 * the action and reports a refusal to the operator.
 */
#include "ActuatorAction.h"

#include "KVXAppServices.h"
#include "Vehicle.h"
#include "VehicleCommandRequest.h"

namespace ActuatorActions {

namespace {

constexpr int mavCmdConfigureActuator = 311; // MAV_CMD_CONFIGURE_ACTUATOR
constexpr int mavResultAccepted = 0;
constexpr int autopilotComponent = 1;

} // namespace

Action::Action(QObject* parent, const ActionConfig& action, const QString& label, int outputFunction, Vehicle* vehicle)
    : QObject(parent)
    , _label(label)
    , _outputFunction(outputFunction)
    , _type(action.type)
    , _vehicle(vehicle)
{
}

void Action::trigger()
{
    // A vehicle that has been destroyed reads as null here, as _vehicle is a QPointer.
    if (_commandInProgress || !_vehicle) {
        return;
    }
    VehicleCommandRequest request;
    request.component = autopilotComponent;
    request.command = mavCmdConfigureActuator;
    request.param1 = float(qint32(_type)); // ACTUATOR_CONFIGURATION
    // Output function 101, for example, goes out as 1101.
    request.param5 = double(float(_outputFunction + outputFunctionOffset));
    request.context = this;
    request.resultHandler = [this](const VehicleCommandResult& result) { _ackHandler(result); };
    // Busy before sending: a refusal (another action's command still waiting) is reported before
    // the send returns, and must leave the action free again.
    _commandInProgress = true;
    _vehicle->sendCommandRequest(request);
}

void Action::_ackHandler(const VehicleCommandResult& result)
{
    _commandInProgress = false;
    // No response and cancellation count as unanswered and raise no message here; an answer other
    // than 0 does.
    const bool answered
        = result.failureCode != Vehicle::FailureCodeNoResponse && result.failureCode != Vehicle::FailureCodeCancelled;
    if (answered && result.result != mavResultAccepted) {
        KVXAppServices::showAppMessage(tr("Actuator action command failed"), QString());
    }
}

} // namespace ActuatorActions
