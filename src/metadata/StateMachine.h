#pragma once

// Placeholder of the vehicle core's state machine base until the vehicle area has its own: a fixed
// table of state functions run one after another. Each state function either advances at once
// (nextState) or starts work whose completion advances. No timers or error states of its own.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class StateMachine : public QObject
{
    Q_OBJECT

public:
    using StateFn = void (*)(StateMachine* stateMachine);

    explicit StateMachine(QObject* parent = nullptr);

    // Does not reset the state index: owners that run a machine again set it to -1 first.
    void start();
    bool active() const { return _active; }
    int stateIndex() const { return _stateIndex; }
    void setStateIndex(int stateIndex) { _stateIndex = stateIndex; }

public slots:
    virtual void nextState();

protected:
    virtual int stateCount() const = 0;
    virtual const StateFn* stateTable() const = 0;
    virtual void statesComplete() { }

private:
    bool _active = false;
    int _stateIndex = -1;
};
