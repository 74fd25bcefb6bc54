/*
 * Files each added group under its name; a repeated name replaces the earlier map entry.
 */
#include "ParameterEditorCategory.h"

#include "ParameterEditorGroup.h"

ParameterEditorCategory::ParameterEditorCategory(const QString& name, QObject* parent)
    : QObject(parent)
    , _name(name)
{
}

void ParameterEditorCategory::addGroup(ParameterEditorGroup* group)
{
    _groupMap.insert(group->name(), group);
}
