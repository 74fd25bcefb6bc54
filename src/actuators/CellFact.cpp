/*
 * Looks up a parameter of the default component and picks the Fact a table cell edits, either the
 * parameter's own or a new boolean wrapper around it.
 */
#include "CellFact.h"

#include "FactBitset.h"
#include "FactFloatAsBool.h"
#include "Parameter.h"
#include "ParameterManager.h"

Fact* cellFact(ParameterManager* parameters, const QString& name, const Parameter& descriptor, int bitIndex,
    QObject* wrapperParent)
{
    if (!parameters || name.isEmpty() || !parameters->parameterExists(-1, name)) {
        return nullptr;
    }
    Fact* const fact = parameters->getParameter(-1, name);
    switch (descriptor.displayOption) {
    case Parameter::DisplayOption::Bitset:
        // Each call creates a new wrapper, whereas the default case returns the parameter's own
        // Fact.
        return new FactBitset(wrapperParent, fact, bitIndex);
    case Parameter::DisplayOption::BoolTrueIfPositive:
        return new FactFloatAsBool(wrapperParent, fact);
    case Parameter::DisplayOption::Default:
        break;
    }
    return fact;
}
