#pragma once

// Motor order identification: spins one motor after the other at low thrust, the operator clicks the
// spinning motor in the geometry picture, and at the end the channels' output functions are
// rewritten so that each channel carries the function of the motor it is physically wired to.
//
// Optionally the motors are first assigned to the first channels of the selected output group.
// Should the procedure then end early (aborted, a refused spin), the output functions that the
// automatic assignment overwrote are written back, so the vehicle is left as the operator found it.
// When the vehicle goes away mid-way nothing more is sent, and the operator is told the automatic
// assignment stays on the vehicle.
//
// Motor index k (the geometry picture's index among the motors) stands for output function
// firstMotorsFunction + k.
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

class Fact;
class QmlObjectListModel;
class Vehicle;
struct VehicleCommandResult;

class MotorAssignment : public QObject
{
    Q_OBJECT

public:
    enum class State : qint32 {
        Idle = 0,
        Init = 1,
        Running = 2,
    };
    Q_ENUM(State)

    // actuatorOutputs: the root object's output groups (ActuatorOutputs::ActuatorOutput).
    MotorAssignment(QObject* parent, Vehicle* vehicle, QmlObjectListModel* actuatorOutputs);
    ~MotorAssignment() override;

    // Checks the current assignment and prepares the confirmation (true) or error (false) message.
    bool initAssignment(int selectedActuatorIdx, int firstMotorsFunction, int numMotors);
    // After the operator confirmed.
    void start();
    // The operator clicked motor motorIndex (the root object passes each motor once).
    void selectMotor(int motorIndex);
    void abort();

    State state() const { return _state; }
    bool active() const { return _state == State::Running; }
    QString message() const { return _message; }

    // The delays before a spin: after the automatic assignment (its parameter writes need time to
    // reach the vehicle) and otherwise. Tests shorten them.
    void setSpinDelays(int afterAssignmentMsecs, int otherwiseMsecs);
    bool spinPending() const { return _spinTimer.isActive(); }
    int spinDelayMsecs() const { return _spinTimer.interval(); }

signals:
    void activeChanged();
    void messageChanged();
    void onAbort();

public slots:
    void spinTimeout();

private:
    void _ackHandler(const VehicleCommandResult& result);
    void _setState(State state);
    void _setMessage(const QString& message);
    // The procedure ends early: undo the automatic assignment, then tell the root object.
    void _endEarly();
    void _restoreOverwrittenFunctions();
    void _vehicleGone();
    void _setFunction(Fact* fact, int function);

    QPointer<Vehicle> _vehicle;
    QPointer<QmlObjectListModel> _actuatorOutputs; // the root object's
    int _selectedActuatorIdx = -1;
    int _firstMotorsFunction = 0;
    int _numMotors = 0;
    QTimer _spinTimer;
    State _state = State::Idle;
    bool _assignMotors = false;
    QList<int> _assignment; // motor indices clicked, in spin order
    bool _commandInProgress = false;
    bool _spinWhenDone = false; // a spin was due while the last one waited for its result
    QList<QList<Fact*>> _functionFacts; // per output group
    QString _message;

    int _afterAssignmentDelayMsecs = 3000;
    int _spinDelayMsecs = 1000;
    // What the automatic assignment overwrote, until the procedure completes or is undone.
    QList<QPair<QPointer<Fact>, QVariant>> _overwritten;
};
