#include "ActuatorTest.h"

#include "ActuatorTestActuator.h"
#include "ActuatorsConfigLog.h"
#include "KVXAppServices.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleCommandRequest.h"

#include <algorithm>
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
    const bool single = _oneAtATime > 0;
    const auto answered
        = [this] { return std::all_of(_round.cbegin(), _round.cend(), [](const Sent& sent) { return sent.done; }); };
    if (!_round.isEmpty() && (single || answered())) {
        return; // the next round starts when this one's answers are in
    }
    // Every function that needs a command gets it now, also one that joins a round on its way (the
    // round's answers are used only when they are all the same, whatever their order): served one
    // after another, eight motors on a 150 ms round trip would each wait 1.2 s, past the vehicle's
    // 1 s timeout. A function already in the round waits for its end.
    if (_round.isEmpty()) {
        ++_roundNumber;
    }
    const auto inRound = [this](int function) {
        return std::any_of(
            _round.cbegin(), _round.cend(), [function](const Sent& sent) { return sent.function == function; });
    };
    _sending = true;
    const QList<int> stops = std::exchange(_pendingStops, {});
    for (const int function : stops) {
        if ((single && !_round.isEmpty()) || inRound(function)) {
            _pendingStops.append(function);
            continue;
        }
        _sendMavlinkRequest(function, std::numeric_limits<float>::quiet_NaN(), 0.0f, false);
    }
    const int count = int(_states.size());
    for (int i = 0; i < count && !(single && !_round.isEmpty()); ++i) {
        _lastIndex = (_lastIndex + 1) % count;
        const int index = _lastIndex;
        const int function = _actuators->objectAt<Actuator*>(index)->function();
        if (inRound(function) || _pendingStops.contains(function)) {
            continue;
        }
        ActuatorState& state = _states[index];
        if (state.state == State::Active) {
            _sendMavlinkRequest(function, state.value, runningTimeoutSecs, true);
        } else if (state.state == State::StopRequest) {
            state.state = State::Stopping;
            _sendMavlinkRequest(function, std::numeric_limits<float>::quiet_NaN(), 0.0f, true);
        }
    }
    _sending = false;
    if (!_round.isEmpty() && answered()) {
        // Ended within the send (refused or dropped at once): not again on the same stack, or an
        // actuator refused at once would be sent again and again.
        QTimer::singleShot(0, this, &ActuatorTest::_endRound);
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
    const quint64 round = _roundNumber;
    const int position = int(_round.size());
    request.resultHandler
        = [this, round, position](const VehicleCommandResult& result) { _resultArrived(round, position, result); };
    // In the round before sending: the queue may report a refusal before the send returns.
    Sent sent;
    sent.function = function;
    sent.forState = forState;
    _round.append(sent);
    _vehicle->sendCommandRequest(request);
}

void ActuatorTest::_resultArrived(quint64 round, int position, const VehicleCommandResult& result)
{
    if (round != _roundNumber || position >= _round.size() || _round.at(position).done) {
        return;
    }
    Sent& sent = _round[position];
    sent.done = true;
    sent.result = result.result;
    sent.failureCode = result.failureCode;
    if (_sending) {
        return; // the send looks at the round when it is through
    }
    if (!std::all_of(_round.cbegin(), _round.cend(), [](const Sent& entry) { return entry.done; })) {
        return;
    }
    const bool lost = std::any_of(_round.cbegin(), _round.cend(), [](const Sent& entry) {
        return entry.failureCode == Vehicle::FailureCodeNoResponse
            || entry.failureCode == Vehicle::FailureCodeCancelled;
    });
    if (lost) {
        // Not while the queue may be going away.
        QTimer::singleShot(0, this, &ActuatorTest::_endRound);
        return;
    }
    _endRound();
}

void ActuatorTest::_endRound()
{
    const QList<Sent> round = std::exchange(_round, {});
    const bool lost = std::any_of(round.cbegin(), round.cend(), [](const Sent& sent) {
        return sent.failureCode == Vehicle::FailureCodeNoResponse || sent.failureCode == Vehicle::FailureCodeCancelled;
    });
    const bool same = std::all_of(
        round.cbegin(), round.cend(), [&round](const Sent& sent) { return sent.result == round.first().result; });
    if (round.size() == 1 && _oneAtATime > 0) {
        --_oneAtATime;
    }
    if (lost) {
        // The queue gives the answers to the commands in the order sent: after a lost one, those
        // that came belong to the commands after theirs. Unanswered, each function stays as it was.
        if (round.size() > 1) {
            qCDebug(ActuatorsConfigLog) << "Actuator test round with a lost answer: no answer of it is used";
        }
    } else if (!same) {
        // Which function each answer belongs to is unknown; asked one by one, it is not.
        qCDebug(ActuatorsConfigLog) << "Actuator test answers differ within a round: asking one function at a time";
        _oneAtATime = int(round.size());
    } else {
        for (const Sent& sent : round) {
            _applyResult(sent);
        }
    }
    _sendNext();
}

void ActuatorTest::_applyResult(const Sent& sent)
{
    // By function: the list may have been replaced while the command was on its way.
    const int index = sent.forState ? _indexOfFunction(sent.function) : -1;
    if (sent.result != mavResultAccepted) {
        if (index != -1) {
            _states[index].state = State::NotActive;
        }
        if (!_hadFailure) {
            QString message;
            switch (sent.result) {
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
}

} // namespace ActuatorTesting
