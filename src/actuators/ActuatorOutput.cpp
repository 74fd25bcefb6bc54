/*
 * Holds one output group's subgroups, parameters and notes, and offers a single walk over its
 * output-function cells. The function list and the existence test are both built on that walk, so
 * they agree on which cells count.
 */
#include "ActuatorOutput.h"

#include "ActuatorOutputChannel.h"
#include "ActuatorOutputChannelConfig.h"
#include "ActuatorOutputChannelConfigInstance.h"
#include "ActuatorOutputConfigParameter.h"
#include "ActuatorOutputSubgroup.h"
#include "Fact.h"
#include "QmlObjectListModel.h"

namespace ActuatorOutputs {

ActuatorOutput::ActuatorOutput(QObject* parent, const QString& label, const Condition& groupsVisibleCondition)
    : QObject(parent)
    , _label(label)
    , _groupsVisibleCondition(groupsVisibleCondition)
    , _subgroups(new QmlObjectListModel(this))
    , _configParams(new QmlObjectListModel(this))
{
    // groupsVisible() evaluates the condition at each read; this connection just tells views to
    // read it again.
    if (Fact* const fact = _groupsVisibleCondition.fact()) {
        connect(fact, &Fact::rawValueChanged, this, &ActuatorOutput::groupsVisibleChanged);
    }
}

void ActuatorOutput::setNotes(const QStringList& notes)
{
    if (notes != _notes) {
        _notes = notes;
        emit notesChanged();
    }
}

void ActuatorOutput::addConfigParam(ConfigParameter* param)
{
    if (!param->parent()) {
        param->setParent(this);
    }
    // The enable parameter is kept apart and does not appear in configParams. A second one deletes
    // the first, so pointers to the earlier object become invalid.
    if (param->function() == ConfigParameter::Function::Enable) {
        delete _enableParam;
        _enableParam = param;
    } else {
        _configParams->append(param);
    }
}

void ActuatorOutput::addSubgroup(ActuatorOutputSubgroup* subgroup)
{
    _subgroups->append(subgroup);
    emit subgroupsChanged();
}

void ActuatorOutput::forEachOutputFunction(const OutputFunctionVisitor& visitor) const
{
    for (int s = 0; s < _subgroups->count(); ++s) {
        auto* const subgroup = _subgroups->objectAt<ActuatorOutputSubgroup*>(s);
        for (int c = 0; c < subgroup->channels()->count(); ++c) {
            auto* const channel = subgroup->channels()->objectAt<ActuatorOutputChannel*>(c);
            for (int i = 0; i < channel->configInstances()->count(); ++i) {
                auto* const cell = channel->configInstances()->objectAt<ChannelConfigInstance*>(i);
                // A cell exists even when its parameter does not, so the Fact is tested first;
                // visitors can therefore use it without a null check.
                if (cell->fact() && cell->config()->function() == ChannelConfig::Function::OutputFunction) {
                    visitor(subgroup, cell, cell->fact());
                }
            }
        }
    }
}

void ActuatorOutput::getAllChannelFunctions(QList<Fact*>& allFunctions) const
{
    forEachOutputFunction(
        [&allFunctions](ActuatorOutputSubgroup*, ChannelConfigInstance*, Fact* fact) { allFunctions.append(fact); });
}

bool ActuatorOutput::hasExistingOutputFunctionParams() const
{
    bool found = false;
    // The visitor cannot stop the walk, so it runs to the end even after the first hit.
    forEachOutputFunction([&found](ActuatorOutputSubgroup*, ChannelConfigInstance*, Fact*) { found = true; });
    return found;
}

} // namespace ActuatorOutputs
