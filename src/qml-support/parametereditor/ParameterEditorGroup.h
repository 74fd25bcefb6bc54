#pragma once

// One group of parameters under a category of the parameter editor: the facts (not owned) in name
// order, all of the component whose parameter made the group or of another component whose
// parameters name the same category and group.
//
// Threading: GUI thread only.

#include "QmlObjectListModel.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class ParameterEditorGroup : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QmlObjectListModel* facts READ facts CONSTANT)

public:
    ParameterEditorGroup(int componentId, const QString& name, QObject* parent);

    int componentId() const { return _componentId; }
    QString name() const { return _name; }
    QmlObjectListModel* facts() { return &_facts; }

private:
    const int _componentId;
    const QString _name;
    QmlObjectListModel _facts;
};
