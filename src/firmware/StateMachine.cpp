/*
 * Steps through a table of state functions by index: start() enables the machine and enters the
 * first state, and nextState() moves on until the table is used up.
 */
#include "StateMachine.h"

#include "KVXLoggingCategory.h"

KVX_LOGGING_CATEGORY(StateMachineLog, "kvx.utilities.statemachine")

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
    // Moves on before the call below, because a skipped step calls nextState() again from inside
    // its own function.
    _stateIndex++;
    qCDebug(StateMachineLog) << metaObject()->className() << "state" << _stateIndex << "of" << stateCount();
    if (_stateIndex < stateCount()) {
        stateTable()[_stateIndex](this);
        return;
    }
    _active = false;
    statesComplete();
}
