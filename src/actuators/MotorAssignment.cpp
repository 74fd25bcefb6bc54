/*
 * Runs a state machine from Idle through Init to Running and back. initAssignment checks the
 * output groups and collects their function facts, start does the optional automatic assignment
 * and arms a timer, and spinTimeout sends the test command for the motor whose turn it is. The
 * number of clicks in _assignment is the turn, so a click leads to the next spin until the last
 * one rewrites the functions. _overwritten holds what an early end writes back. Command results
 * arrive independently of clicks, so two flags keep commands from overlapping.
 */
#include "MotorAssignment.h"

#include "ActuatorOutput.h"
#include "ActuatorsConfigLog.h"
#include "Fact.h"
#include "KVXAppServices.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleCommandRequest.h"
#include "VehicleLinkManager.h"

#include <QtCore/QSet>

#include <algorithm>
#include <utility>

namespace {

constexpr int commandActuatorTest = 310; // MAV_CMD_ACTUATOR_TEST
constexpr int autopilotComponent = 1;
constexpr int resultAccepted = 0; // MAV_RESULT_ACCEPTED
// The command's output function field counts from 1000 (ACTUATOR_OUTPUT_FUNCTION's autopilot range).
constexpr float outputFunctionBase = 1000.0f;
// The confirmation text in initAssignment states these two values as 15% and 0.5 seconds, so a
// change here needs the same change there.
constexpr float spinThrust = 0.15f;
constexpr float spinSeconds = 0.5f;

} // namespace

MotorAssignment::MotorAssignment(QObject* parent, Vehicle* vehicle, QmlObjectListModel* actuatorOutputs)
    : QObject(parent)
    , _vehicle(vehicle)
    , _actuatorOutputs(actuatorOutputs)
{
    _spinTimer.setInterval(_spinDelayMsecs);
    _spinTimer.setSingleShot(true);
    connect(&_spinTimer, &QTimer::timeout, this, &MotorAssignment::spinTimeout);
    if (vehicle && vehicle->vehicleLinkManager()) {
        connect(
            vehicle->vehicleLinkManager(), &VehicleLinkManager::allLinksRemoved, this, &MotorAssignment::_vehicleGone);
    }
}

MotorAssignment::~MotorAssignment() = default;

void MotorAssignment::setSpinDelays(int afterAssignmentMsecs, int otherwiseMsecs)
{
    _afterAssignmentDelayMsecs = afterAssignmentMsecs;
    _spinDelayMsecs = otherwiseMsecs;
}

bool MotorAssignment::initAssignment(int selectedActuatorIdx, int firstMotorsFunction, int numMotors)
{
    if (_state != State::Idle) {
        qCWarning(ActuatorsConfigLog) << "Already init/running";
    }
    if (!_actuatorOutputs || selectedActuatorIdx < 0 || selectedActuatorIdx >= _actuatorOutputs->count()) {
        _setMessage(tr("No output is selected."));
        return false;
    }

    // The outer index equals the output group's index, which lets selectedActuatorIdx pick the
    // selected group's channels here and in start().
    _functionFacts.clear();
    for (int i = 0; i < _actuatorOutputs->count(); ++i) {
        QList<Fact*> facts;
        _actuatorOutputs->objectAt<ActuatorOutputs::ActuatorOutput*>(i)->getAllChannelFunctions(facts);
        _functionFacts.append(facts);
    }

    // Sets, so a motor function carried by two channels counts once. With firstMotorsFunction 101
    // and numMotors 4, the values 101 to 104 count as motors 0 to 3, and channels holding 101, 101
    // and 102 give numAssigned 2.
    QSet<int> assigned;
    QSet<int> assignedToSelected;
    for (int group = 0; group < _functionFacts.count(); ++group) {
        for (Fact* const fact : std::as_const(_functionFacts[group])) {
            const int value = fact->rawValue().toInt();
            if (value >= firstMotorsFunction && value < firstMotorsFunction + numMotors) {
                assigned.insert(value - firstMotorsFunction);
                if (group == selectedActuatorIdx) {
                    assignedToSelected.insert(value - firstMotorsFunction);
                }
            }
        }
    }
    const int numAssigned = int(assigned.count());
    const int numAssignedToSelected = int(assignedToSelected.count());
    const bool selectedHasRoom = _functionFacts[selectedActuatorIdx].count() >= numMotors;
    const QString label = _actuatorOutputs->objectAt<ActuatorOutputs::ActuatorOutput*>(selectedActuatorIdx)->label();

    _assignMotors = false;
    QString extra;
    // Automatic assignment needs a selected group with no motor yet and a channel for each motor.
    // With 2 of 4 motors assigned in the selected group neither branch applies and the error below
    // follows; with all 4 there, the assignment is kept.
    if (numAssigned == 0 && selectedHasRoom) {
        _assignMotors = true;
        extra = tr("<br />No motors are assigned yet.\nBy saying yes, all motors will be assigned to the first %1 "
                   "channels of the selected output (%2)\n (you can also first assign all motors, then start the "
                   "identification).<br />")
                    .arg(numMotors)
                    .arg(label);
    } else if (numAssigned > 0 && numAssignedToSelected == 0 && selectedHasRoom) {
        _assignMotors = true;
        extra = tr("<br />Motors are currently assigned to a different output.\nBy saying yes, all motors will be "
                   "reassigned to the first %1 channels of the selected output (%2).<br />")
                    .arg(numMotors)
                    .arg(label);
    }
    if (!_assignMotors && numAssigned < numMotors) {
        _setMessage(tr("Not all motors are assigned yet. Either clear all existing assignments or assign all motors "
                       "to an output."));
        return false;
    }

    _setMessage(tr("This will automatically spin individual motors at 15% thrust.<br /><br />\n"
                   "<b>Warning: Only proceed if you removed all propellers</b>.<br />\n"
                   "%1\n"
                   "<br />\n"
                   "The procedure is as following:<br />\n"
                   "- After confirming, the first motor starts to spin for 0.5 seconds.<br />\n"
                   "- Then click on the motor that was spinning.<br />\n"
                   "- The above steps are repeated for all motors.<br />\n"
                   "- The motor output functions will automatically be reassigned by the selected order.<br />\n"
                   "<br />\n"
                   "Do you wish to proceed?")
                    .arg(extra));
    _selectedActuatorIdx = selectedActuatorIdx;
    _firstMotorsFunction = firstMotorsFunction;
    _numMotors = numMotors;
    _assignment.clear();
    _overwritten.clear();
    _setState(State::Init);
    return true;
}

void MotorAssignment::start()
{
    if (_state != State::Init) {
        qCWarning(ActuatorsConfigLog) << "Invalid state";
        return;
    }
    const int first = _firstMotorsFunction;
    const int last = _firstMotorsFunction + _numMotors - 1;
    // Motor functions are cleared in all groups before the first channels are filled, so none ends
    // up on two channels. With first 101 and 4 motors, channels 0 to 3 of the selected group get
    // 101 to 104.
    if (_assignMotors) {
        _overwritten.clear();
        for (const QList<Fact*>& facts : std::as_const(_functionFacts)) {
            for (Fact* const fact : facts) {
                const int value = fact->rawValue().toInt();
                if (value >= first && value <= last) {
                    _setFunction(fact, 0);
                }
            }
        }
        const QList<Fact*>& selected = _functionFacts[_selectedActuatorIdx];
        for (int i = 0; i < _numMotors && i < selected.count(); ++i) {
            _setFunction(selected[i], first + i);
        }
    }
    _setState(State::Running);
    _spinTimer.start(_assignMotors ? _afterAssignmentDelayMsecs : _spinDelayMsecs);
}

// Runs from the timer, from _ackHandler for a queued spin, or from a direct call to the slot.
// Without a new click it spins the same motor again, as the turn is the number of clicks.
void MotorAssignment::spinTimeout()
{
    if (!_vehicle) {
        return;
    }
    if (_commandInProgress) {
        // A click can come before the last spin's result; that spin would otherwise be lost.
        _spinWhenDone = true;
        return;
    }
    _spinWhenDone = false;
    // A direct call can come while the timer still runs; stopping it keeps the same turn from
    // spinning twice.
    _spinTimer.stop();
    VehicleCommandRequest request;
    request.command = commandActuatorTest;
    request.component = autopilotComponent;
    request.param1 = spinThrust;
    request.param2 = spinSeconds;
    // With firstMotorsFunction 101 and two clicks made, the third motor's function is 101 + 2 +
    // 1000 = 1103.
    request.param5 = double(float(_firstMotorsFunction + _assignment.count()) + outputFunctionBase);
    request.context = this;
    request.resultHandler = [this](const VehicleCommandResult& result) { _ackHandler(result); };
    // Set before sending: a result handler run from within the call would clear the flag first,
    // and setting it afterwards would block later spins for good.
    _commandInProgress = true;
    _vehicle->sendCommandRequest(request);
}

void MotorAssignment::_ackHandler(const VehicleCommandResult& result)
{
    _commandInProgress = false;
    const bool spinNext = std::exchange(_spinWhenDone, false);
    // Taken out as the vehicle goes: nothing more to do.
    if (result.failureCode == Vehicle::FailureCodeCancelled) {
        return;
    }
    // Unanswered: nothing to report, the operator may spin again.
    if (result.failureCode != Vehicle::FailureCodeNoResponse && result.result != resultAccepted) {
        _spinTimer.stop();
        _endEarly();
        KVXAppServices::showAppMessage(tr("Actuator test command failed"));
        return;
    }
    // spinTimeout itself does not look at the state, so the check is made here.
    if (spinNext && _state == State::Running) {
        spinTimeout();
    }
}

void MotorAssignment::selectMotor(int motorIndex)
{
    if (_state != State::Running) {
        return;
    }
    _assignment.append(motorIndex);
    if (_assignment.count() < _numMotors) {
        _spinTimer.start(_spinDelayMsecs);
        return;
    }
    // With first 101 and clicks 2, 0, 1, the channel holding 101 gets 103, the one holding 102
    // gets 101 and the one holding 103 gets 102. Each channel is read just before its own write,
    // so a new value is not taken for an old one.
    const int first = _firstMotorsFunction;
    for (const QList<Fact*>& facts : std::as_const(_functionFacts)) {
        for (Fact* const fact : facts) {
            const int value = fact->rawValue().toInt();
            if (value >= first && value < first + _numMotors) {
                // The channel that carried the function spun in turn i is wired to the motor clicked then.
                fact->setRawValue(_assignment[value - first] + first);
            }
        }
    }
    _overwritten.clear();
    _spinWhenDone = false;
    _setState(State::Idle);
}

// _commandInProgress stays as it is, because a command already sent still owes its result; a spin
// due before that is queued by spinTimeout.
void MotorAssignment::abort()
{
    _spinTimer.stop();
    _spinWhenDone = false;
    _endEarly();
}

void MotorAssignment::_endEarly()
{
    // Before Running, start() has written nothing, so there is nothing to undo. The restore comes
    // ahead of the signal so that receivers find the old functions in place.
    if (_state == State::Running) {
        _restoreOverwrittenFunctions();
    }
    _overwritten.clear();
    _setState(State::Idle);
    emit onAbort();
}

void MotorAssignment::_restoreOverwrittenFunctions()
{
    for (const auto& [fact, value] : std::as_const(_overwritten)) {
        // A fact deleted meanwhile reads as null through its QPointer, and a value already right
        // is not written again.
        if (fact && fact->rawValue() != value) {
            fact->setRawValue(value);
        }
    }
    _overwritten.clear();
}

void MotorAssignment::_setFunction(Fact* fact, int function)
{
    // Only the value before the first write is the one to go back to.
    const bool known = std::any_of(_overwritten.cbegin(), _overwritten.cend(),
        [fact](const QPair<QPointer<Fact>, QVariant>& entry) { return entry.first == fact; });
    if (!known) {
        _overwritten.append({ QPointer<Fact>(fact), fact->rawValue() });
    }
    fact->setRawValue(function);
}

void MotorAssignment::_vehicleGone()
{
    _spinTimer.stop();
    _spinWhenDone = false;
    if (_state == State::Idle) {
        return;
    }
    // Nothing can be written any more: the operator has to know what was left changed.
    const bool changed = _state == State::Running && !_overwritten.isEmpty();
    _overwritten.clear();
    _setState(State::Idle);
    emit onAbort();
    // changed was taken before the list was cleared. In a run without automatic assignment the
    // list is empty, so no message appears.
    if (changed) {
        KVXAppServices::showAppMessage(tr("Motor identification ended: the vehicle was lost. The motors remain "
                                          "assigned to the first channels of the selected output; check the output "
                                          "functions when it is back."));
    }
}

void MotorAssignment::_setState(State state)
{
    _state = state;
    emit activeChanged();
}

void MotorAssignment::_setMessage(const QString& message)
{
    _message = message;
    emit messageChanged();
}
