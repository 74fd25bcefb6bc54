#pragma once

// The actuator test: turns the page's sliders into a stream of MAV_CMD_ACTUATOR_TEST commands to
// the autopilot. One state per testable function; the commands go out in rounds: every function
// that needs a command gets one at once (also while a round is on its way, which it then joins), and
// a function answered waits for the round's end (so each moving actuator is refreshed once per round
// trip, whatever the number of actuators, and has at most one command in flight);
// every moving actuator refreshed with a 1 s timeout, so that the vehicle stops it by itself when the
// ground station falls silent; an actuator whose slider has not reported for 100 ms is stopped.
//
// COMMAND_ACK does not say which function it answers, so the answers of a round are placed only when
// they cannot land on the wrong function: when every command of the round got an answer and all
// answers are the same. A round with a lost answer counts as unanswered (each function as it was,
// sent again in the next round); a round whose answers differ is followed by rounds of one command
// each, one per function of that round, so that each answer is known to be its function's. An answer
// that comes only after the queue gave its command up may still be taken for a later command's.
//
// When the list of functions is replaced (a parameter changed), what ran keeps its function's state
// only long enough to be stopped: the page's sliders start again at rest, so every function that
// was running or about to be stopped gets its stop command, also when it left the list.
//
// Threading: GUI thread only; the command results arrive there through the vehicle's command queue.

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

class QmlObjectListModel;
class Vehicle;
struct VehicleCommandResult;

namespace ActuatorTesting {

class Actuator;

class ActuatorTest : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("ActuatorTestActuator.h")

    Q_PROPERTY(QmlObjectListModel* actuators READ actuators NOTIFY actuatorsChanged)
    Q_PROPERTY(ActuatorTesting::Actuator* allMotorsActuator READ allMotorsActuator NOTIFY actuatorsChanged)
    Q_PROPERTY(bool hadFailure READ hadFailure NOTIFY hadFailureChanged)

public:
    enum class State : qint32 {
        NotActive = 0,
        Active = 1,
        StopRequest = 2,
        Stopping = 3,
    };

    struct ActuatorState {
        State state = State::NotActive;
        float value = 0.0f; // the last value asked for
        QElapsedTimer lastUpdated; // restarted at every new value
    };

    static constexpr int defaultWatchdogMsecs = 100;
    static constexpr float runningTimeoutSecs = 1.0f; // how long the vehicle runs a command without refresh
    static constexpr int outputFunctionOffset = 1000; // parameter 5: output function + 1000

    // vehicle: the command sender, may be null (nothing is sent).
    explicit ActuatorTest(Vehicle* vehicle, QObject* parent = nullptr);
    ~ActuatorTest() override;

    QmlObjectListModel* actuators() const { return _actuators; }
    Actuator* allMotorsActuator() const { return _allMotorsActuator; }
    bool hadFailure() const { return _hadFailure; }
    bool active() const { return _active; }
    // A round of test commands waits for its results.
    bool commandInProgress() const { return !_round.isEmpty(); }
    State state(int index) const;

    // Takes ownership of the actuators; the previous ones are deleted later.
    void updateFunctions(const QList<Actuator*>& actuators);

    Q_INVOKABLE void setActive(bool active);
    Q_INVOKABLE void setChannelTo(int index, float value);
    // index -1: every running actuator.
    Q_INVOKABLE void stopControl(int index);

    // The watchdog's period, which is also the silence after which it stops an actuator.
    void setWatchdogMsecs(int msecs);

signals:
    void actuatorsChanged();
    void hadFailureChanged();

private slots:
    void _watchdogTimeout();
    void _sendNext();

private:
    struct Sent {
        int function = 0;
        bool forState = true; // false: a stop for a function that left the list
        bool done = false;
        int result = 0; // MAV_RESULT
        int failureCode = 0; // Vehicle::MavCmdResultFailureCode_t
    };

    void _sendMavlinkRequest(int function, float value, float timeoutSecs, bool forState);
    void _resultArrived(quint64 round, int position, const VehicleCommandResult& result);
    void _endRound();
    void _applyResult(const Sent& sent);
    int _indexOfFunction(int function) const;

    QmlObjectListModel* _actuators = nullptr; // child; owns its actuators (children of this object)
    QPointer<Vehicle> _vehicle; // the owner's vehicle
    Actuator* _allMotorsActuator = nullptr; // child
    bool _active = false;
    QList<ActuatorState> _states; // as _actuators
    int _lastIndex = -1; // the turn: index of the actuator of the last command sent
    QTimer _watchdogTimer;
    int _watchdogMsecs = defaultWatchdogMsecs;
    bool _hadFailure = false;

    QList<Sent> _round; // the commands of the round in flight, in the order sent
    quint64 _roundNumber = 0;
    int _oneAtATime = 0; // rounds of a single command still to go after a round whose answers differed
    bool _sending = false; // inside the send: a result reported at once must not send again from there
    QList<int> _pendingStops; // functions that left the list while running; stopped before anything else
};

} // namespace ActuatorTesting
