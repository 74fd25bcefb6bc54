#pragma once

// The base of the vehicle's multi-step exchanges (the bring-up of a new vehicle, the component
// information requests): a fixed table of state functions run one after another. Each state
// function either advances at once (a skipped step) or starts work whose completion advances.
// There is no transition but "next", and no timer or error state of its own: time-outs and
// failures belong to the work the states start.
//
// It lives with the firmware plugin interface, below the metadata and vehicle libraries that
// derive from it.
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
    // The state that ran last: -1 before the start, stateCount() after the end.
    int stateIndex() const { return _stateIndex; }
    void setStateIndex(int stateIndex) { _stateIndex = stateIndex; }

public slots:
    // Subclasses that add work after a step call the base first.
    virtual void nextState();

protected:
    virtual int stateCount() const = 0;
    virtual const StateFn* stateTable() const = 0;
    virtual void statesComplete() { }

private:
    bool _active = false;
    int _stateIndex = -1;
};
