#pragma once

// The actuator test: turns the page's sliders into a stream of MAV_CMD_ACTUATOR_TEST commands to
// the autopilot. One state per testable function; at most one command in flight per function, every
// function that waits for no result sent at once (so each moving actuator is refreshed once per round
// trip, whatever the number of actuators); every moving actuator refreshed with a 1 s timeout, so
// that the vehicle stops it by itself when the ground station falls silent; an actuator whose
// slider has not reported for 100 ms is stopped.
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
#include <QtCore/QSet>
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
    // A test command waits for its result.
    bool commandInProgress() const { return !_inFlight.isEmpty(); }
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
    // forState false: a stop for a function that left the list.
    void _sendMavlinkRequest(int function, float value, float timeoutSecs, bool forState);
    void _ackHandler(const VehicleCommandResult& result, int function, bool forState);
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

    QSet<int> _inFlight; // functions whose command waits for its result
    bool _sending = false; // inside the send: a result reported at once must not send again from there
    QList<int> _pendingStops; // functions that left the list while running; stopped before anything else
};

} // namespace ActuatorTesting
