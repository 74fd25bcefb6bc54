#pragma once

// Motor order identification behind the actuator page's "Identify & Assign Motors". For now only
// its outline: it never starts, so the root object's identification calls do nothing yet.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class QmlObjectListModel;
class Vehicle;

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

    // actuatorOutputs: the root object's output groups.
    MotorAssignment(QObject* parent, Vehicle* vehicle, QmlObjectListModel* actuatorOutputs);

    bool initAssignment(int selectedActuatorIdx, int firstMotorsFunction, int numMotors);
    void start();
    void selectMotor(int motorIndex);
    void abort();

    State state() const { return _state; }
    bool active() const { return _state == State::Running; }
    QString message() const { return _message; }

signals:
    void activeChanged();
    void messageChanged();
    void onAbort();

public slots:
    void spinTimeout();

private:
    State _state = State::Idle;
    QString _message;
};
