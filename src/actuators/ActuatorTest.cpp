#include "ActuatorTest.h"

#include "ActuatorTestActuator.h"
#include "ActuatorsConfigLog.h"
#include "KVXAppServices.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleCommandRequest.h"

#include <cmath>
#include <limits>
#include <utility>

namespace ActuatorTesting {

namespace {

constexpr int mavCmdActuatorTest = 310; // MAV_CMD_ACTUATOR_TEST
constexpr int mavResultAccepted = 0;
constexpr int mavResultTemporarilyRejected = 1;
constexpr int mavResultDenied = 2;
constexpr int mavResultUnsupported = 3;
constexpr int autopilotComponent = 1;

} // namespace

ActuatorTest::ActuatorTest(Vehicle* vehicle, QObject* parent)
    : QObject(parent)
    , _actuators(new QmlObjectListModel(this))
    , _vehicle(vehicle)
{
    _watchdogTimer.setInterval(_watchdogMsecs);
    _watchdogTimer.setSingleShot(false);
    connect(&_watchdogTimer, &QTimer::timeout, this, &ActuatorTest::_watchdogTimeout);
    _watchdogTimer.start();
}

// The actuators, the model and the all-motors actuator are children: they go with this object.
ActuatorTest::~ActuatorTest() = default;

ActuatorTest::State ActuatorTest::state(int index) const
{
    return index >= 0 && index < _states.size() ? _states.at(index).state : State::NotActive;
}

void ActuatorTest::setWatchdogMsecs(int msecs)
{
    _watchdogMsecs = msecs;
    _watchdogTimer.start(msecs);
}

int ActuatorTest::_indexOfFunction(int function) const
{
    for (int i = 0; i < _actuators->count(); ++i) {
        if (_actuators->objectAt<Actuator*>(i)->function() == function) {
            return i;
        }
    }
    return -1;
}

void ActuatorTest::updateFunctions(const QList<Actuator*>& actuators)
{
    // What ran must be stopped: the page's sliders start again at rest. A function that stays keeps
    // its state as a stop request (or its stop on the way); one that leaves gets its stop anyway.
    QList<QPair<int, ActuatorState>> previous;
    for (int i = 0; i < _states.size(); ++i) {
        previous.append({ _actuators->objectAt<Actuator*>(i)->function(), _states.at(i) });
    }

    for (QObject* const actuator : _actuators->objectList()) {
        actuator->deleteLater();
    }
    _actuators->clear();
    if (_allMotorsActuator) {
        _allMotorsActuator->deleteLater();
        _allMotorsActuator = nullptr;
    }

    Actuator* lastMotor = nullptr;
    for (Actuator* const actuator : actuators) {
        actuator->setParent(this);
        _actuators->append(actuator);
        if (actuator->isMotor()) {
            lastMotor = actuator;
        }
    }
    if (lastMotor) {
        _allMotorsActuator = new Actuator(this, tr("All Motors"), lastMotor->min(), lastMotor->max(),
            lastMotor->defaultValue(), lastMotor->function(), true);
    }

    _states.clear();
    _lastIndex = -1;
    for (int i = 0; i < _actuators->count(); ++i) {
        _states.append(ActuatorState());
    }
    for (const auto& [function, state] : previous) {
        const bool running = state.state == State::Active || state.state == State::StopRequest;
        const int index = _indexOfFunction(function);
        if (index >= 0) {
            if (running) {
                _states[index].state = State::StopRequest;
                _states[index].value = state.value;
            } else if (state.state == State::Stopping) {
                _states[index].state = State::Stopping;
            }
        } else if (running && !_pendingStops.contains(function)) {
            _pendingStops.append(function);
        }
    }
    emit actuatorsChanged();
    _sendNext();
}

void ActuatorTest::setActive(bool active)
{
    if (!active) {
        for (ActuatorState& state : _states) {
            if (state.state == State::Active) {
                state.state = State::StopRequest;
            }
        }
        _sendNext();
    }
    _active = active;
}

void ActuatorTest::setChannelTo(int index, float value)
{
    if (!_active || index < 0 || index >= _states.size()) {
        return;
    }
    ActuatorState& state = _states[index];
    state.state = State::Active;
    state.value = value;
    state.lastUpdated.start();
    _sendNext();
}

void ActuatorTest::stopControl(int index)
{
    if (index == -1) {
        for (ActuatorState& state : _states) {
            if (state.state == State::Active) {
                state.state = State::StopRequest;
            }
        }
    } else if (index >= 0 && index < _states.size()) {
        if (_states.at(index).state == State::Active) {
            _states[index].state = State::StopRequest;
        }
    } else {
        return;
    }
    _sendNext();
}

void ActuatorTest::_watchdogTimeout()
{
    for (int i = 0; i < _states.size(); ++i) {
        ActuatorState& state = _states[i];
        if (state.state == State::Active && state.lastUpdated.elapsed() > _watchdogMsecs) {
            qCWarning(ActuatorsConfigLog) << "Stopping actuator due to timeout:" << i;
            state.state = State::StopRequest;
        }
    }
    _sendNext();
}

void ActuatorTest::_sendNext()
{
    // Every function that waits for nothing gets its command now: served one after another, eight
    // motors on a 150 ms round trip would each wait 1.2 s, past the vehicle's 1 s timeout.
    const QList<int> stops = std::exchange(_pendingStops, {});
    for (const int function : stops) {
        if (_inFlight.contains(function)) {
            _pendingStops.append(function);
            continue;
        }
        _sendMavlinkRequest(function, std::numeric_limits<float>::quiet_NaN(), 0.0f, false);
    }
    const int count = int(_states.size());
    for (int i = 0; i < count; ++i) {
        _lastIndex = (_lastIndex + 1) % count;
        const int index = _lastIndex;
        const int function = _actuators->objectAt<Actuator*>(index)->function();
        if (_inFlight.contains(function) || _pendingStops.contains(function)) {
            continue;
        }
        // Read afresh: a result reported within the send before may have changed it.
        if (index >= _states.size()) {
            return;
        }
        ActuatorState& state = _states[index];
        if (state.state == State::Active) {
            _sendMavlinkRequest(function, state.value, runningTimeoutSecs, true);
        } else if (state.state == State::StopRequest) {
            state.state = State::Stopping;
            _sendMavlinkRequest(function, std::numeric_limits<float>::quiet_NaN(), 0.0f, true);
        }
        if (count != int(_states.size())) {
            return; // replaced from a result handler: that call serves the new list
        }
    }
}

void ActuatorTest::_sendMavlinkRequest(int function, float value, float timeoutSecs, bool forState)
{
    if (!_vehicle) {
        return;
    }
    VehicleCommandRequest request;
    request.component = autopilotComponent;
    request.command = mavCmdActuatorTest;
    request.param1 = value;
    request.param2 = timeoutSecs;
    request.param5 = double(float(function + outputFunctionOffset));
    request.context = this;
    request.resultHandler
        = [this, function, forState](const VehicleCommandResult& result) { _ackHandler(result, function, forState); };
    // Busy before sending: the queue may report a refusal before the send returns.
    _inFlight.insert(function);
    _sending = true;
    _vehicle->sendCommandRequest(request);
    _sending = false;
}

void ActuatorTest::_ackHandler(const VehicleCommandResult& commandResult, int function, bool forState)
{
    const int result = commandResult.result;
    const int failureCode = commandResult.failureCode;
    _inFlight.remove(function);
    // By function: the list may have been replaced while the command was on its way.
    const int index = forState ? _indexOfFunction(function) : -1;
    const bool answered = failureCode != Vehicle::FailureCodeNoResponse && failureCode != Vehicle::FailureCodeCancelled;
    if (!answered) {
        // Unanswered (or taken out): finished without effect.
    } else if (result != mavResultAccepted) {
        if (index != -1) {
            _states[index].state = State::NotActive;
        }
        if (!_hadFailure) {
            QString message;
            switch (result) {
            case mavResultTemporarilyRejected:
                message = tr("Actuator test command temporarily rejected");
                break;
            case mavResultDenied:
                message = tr("Actuator test command denied");
                break;
            case mavResultUnsupported:
                message = tr("Actuator test command not supported");
                break;
            default:
                message = tr("Actuator test command failed");
                break;
            }
            KVXAppServices::showAppMessage(message, QString());
            _hadFailure = true;
            emit hadFailureChanged();
        }
    } else if (index != -1 && _states.at(index).state == State::Stopping) {
        _states[index].state = State::NotActive;
    }
    if (_sending || !answered) {
        // Not from inside the send (an actuator refused at once would be sent again and again on
        // the same stack), and not while the queue may be going away.
        QTimer::singleShot(0, this, &ActuatorTest::_sendNext);
        return;
    }
    _sendNext();
}

} // namespace ActuatorTesting
