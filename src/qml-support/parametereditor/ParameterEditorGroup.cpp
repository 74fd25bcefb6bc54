/*
 * Fixes the group's component and name; its fact list starts empty.
 */
#include "ParameterEditorGroup.h"

ParameterEditorGroup::ParameterEditorGroup(int componentId, const QString& name, QObject* parent)
    : QObject(parent)
    , _componentId(componentId)
    , _name(name)
{
}
