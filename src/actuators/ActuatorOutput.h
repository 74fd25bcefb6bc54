#pragma once

// One output group of the autopilot (a tab of the actuator page): its subgroups, its enable switch
// and other parameters, and the notes the functions assigned to it bring.

#include "Condition.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>

class Fact;
class QmlObjectListModel;

namespace ActuatorOutputs {

class ActuatorOutputSubgroup;
class ChannelConfigInstance;
class ConfigParameter;

class ActuatorOutput : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("ActuatorOutputConfigParameter.h")
    Q_MOC_INCLUDE("Fact.h")

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool groupsVisible READ groupsVisible NOTIFY groupsVisibleChanged)
    Q_PROPERTY(QmlObjectListModel* subgroups READ subgroups NOTIFY subgroupsChanged)
    Q_PROPERTY(ActuatorOutputs::ConfigParameter* enableParam READ enableParam CONSTANT)
    Q_PROPERTY(QmlObjectListModel* configParams READ configParams CONSTANT)
    Q_PROPERTY(QStringList notes READ notes NOTIFY notesChanged)

public:
    using OutputFunctionVisitor = std::function<void(ActuatorOutputSubgroup*, ChannelConfigInstance*, Fact*)>;

    ActuatorOutput(QObject* parent, const QString& label, const Condition& groupsVisibleCondition);

    QString label() const { return _label; }
    bool groupsVisible() const { return _groupsVisibleCondition.evaluate(); }
    QmlObjectListModel* subgroups() const { return _subgroups; }
    ConfigParameter* enableParam() const { return _enableParam; }
    QmlObjectListModel* configParams() const { return _configParams; }
    QStringList notes() const { return _notes; }
    void setNotes(const QStringList& notes);

    // Takes ownership; an Enable parameter replaces (and deletes) the previous one.
    void addConfigParam(ConfigParameter* param);
    void addSubgroup(ActuatorOutputSubgroup* subgroup);

    // Every output-function cell with an existing parameter: subgroups, then channels, then columns.
    void forEachOutputFunction(const OutputFunctionVisitor& visitor) const;
    void getAllChannelFunctions(QList<Fact*>& allFunctions) const;
    bool hasExistingOutputFunctionParams() const;

signals:
    void groupsVisibleChanged();
    void subgroupsChanged();
    void notesChanged();

private:
    QString _label;
    Condition _groupsVisibleCondition;
    QmlObjectListModel* _subgroups = nullptr; // child; the subgroups belong to their creator
    ConfigParameter* _enableParam = nullptr; // child
    QmlObjectListModel* _configParams = nullptr; // child, as are its parameters
    QStringList _notes;
};

} // namespace ActuatorOutputs
