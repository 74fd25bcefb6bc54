/*
 * Keeps a copy of the given values; afterwards only the load flag can change.
 */
#include "ParameterEditorDiff.h"

ParameterEditorDiff::ParameterEditorDiff(const Values& values, QObject* parent)
    : QObject(parent)
    , _values(values)
{
}

void ParameterEditorDiff::setLoad(bool load)
{
    if (load != _load) {
        _load = load;
        emit loadChanged(load);
    }
}
