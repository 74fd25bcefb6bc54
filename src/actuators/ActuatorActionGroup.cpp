/*
 * Gathers actions under one label and type in a list model.
 */
#include "ActuatorActionGroup.h"

#include "ActuatorAction.h"
#include "QmlObjectListModel.h"

namespace ActuatorActions {

ActionGroup::ActionGroup(QObject* parent, const QString& label, ActionConfig::Type type)
    : QObject(parent)
    , _label(label)
    , _actions(new QmlObjectListModel(this))
    , _type(type)
{
}

void ActionGroup::addAction(Action* action)
{
    // The group becomes the action's owner and deletes it with itself.
    action->setParent(this);
    _actions->append(action);
}

} // namespace ActuatorActions
