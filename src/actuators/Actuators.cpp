#include "Actuators.h"

Actuators::Actuators(QObject* parent)
    : QObject(parent)
{
}

void Actuators::init()
{
    _initialized = true;
}

bool Actuators::shouldShowUi() const
{
    // Without metadata there is nothing for the page to show.
    return false;
}

void Actuators::_setHasUnsetRequiredFunctions(bool unset)
{
    if (unset != _hasUnsetRequiredFunctions) {
        _hasUnsetRequiredFunctions = unset;
        emit hasUnsetRequiredFunctionsChanged();
    }
}
