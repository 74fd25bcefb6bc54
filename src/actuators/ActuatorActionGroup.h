#pragma once

// The actions of one kind (all "Beep"s, ...) for the functions assigned to outputs that support it:
// one button of the page with a menu of its actions. Owns its actions.

#include "ActuatorActionConfig.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class QmlObjectListModel;

namespace ActuatorActions {

class Action;

class ActionGroup : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QmlObjectListModel* actions READ actions CONSTANT)

public:
    ActionGroup(QObject* parent, const QString& label, ActionConfig::Type type);

    QString label() const { return _label; }
    QmlObjectListModel* actions() const { return _actions; }
    ActionConfig::Type type() const { return _type; }

    // Takes ownership.
    void addAction(Action* action);

private:
    QString _label;
    QmlObjectListModel* _actions = nullptr; // child; the actions are children of this group
    ActionConfig::Type _type = ActionConfig::Type::Beep;
};

} // namespace ActuatorActions
