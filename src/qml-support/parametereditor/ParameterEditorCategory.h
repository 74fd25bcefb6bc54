#pragma once

// One category of the parameter editor: its groups in the order the editor lists them, and the
// groups by name.
//
// Threading: GUI thread only.

#include "QmlObjectListModel.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class ParameterEditorGroup;

class ParameterEditorCategory : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QmlObjectListModel* groups READ groups CONSTANT)

public:
    ParameterEditorCategory(const QString& name, QObject* parent);

    QString name() const { return _name; }
    QmlObjectListModel* groups() { return &_groups; }

    ParameterEditorGroup* group(const QString& name) const { return _groupMap.value(name, nullptr); }
    // The group joins the map; the caller places it in groups().
    void addGroup(ParameterEditorGroup* group);

private:
    const QString _name;
    QmlObjectListModel _groups;
    QMap<QString, ParameterEditorGroup*> _groupMap;
};
