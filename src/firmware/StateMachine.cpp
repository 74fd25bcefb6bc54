#include "StateMachine.h"

StateMachine::StateMachine(QObject* parent)
    : QObject(parent)
{
}

void StateMachine::start()
{
    _active = true;
    nextState();
}

void StateMachine::nextState()
{
    // A late completion after the end, or one before start, changes nothing.
    if (!_active) {
        return;
    }
    _stateIndex++;
    if (_stateIndex < stateCount()) {
        stateTable()[_stateIndex](this);
        return;
    }
    _active = false;
    statesComplete();
}
