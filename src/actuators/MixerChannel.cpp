/*
 * Builds one mixer channel: a row of cells, one per channel config, tied together by an optional
 * rule. The constructor creates the cells, links them to the rule, lets them see each other and
 * then applies the rule without writing any parameter. Afterwards a change of any linked cell's
 * Fact runs applyRule() again, which may clamp or reset values and updates which cells are shown
 * and enabled. getGeometry() reads the same cells to describe the actuator, and detach() ends the
 * reactions to parameter changes.
 */
#include "MixerChannel.h"

#include "Fact.h"
#include "MixerChannelConfigInstance.h"
#include "QmlObjectListModel.h"

namespace Mixer {

MixerChannel::MixerChannel(QObject* parent, const QString& label, int actuatorFunction, int paramIndex,
    int actuatorTypeIndex, QmlObjectListModel& channelConfigs, ParameterManager* parameters, const Rule* rule,
    const ChannelConfig::FactAddedCallback& factAdded)
    : QObject(parent)
    , _label(label)
    , _actuatorFunction(actuatorFunction)
    , _paramIndex(paramIndex)
    , _actuatorTypeIndex(actuatorTypeIndex)
    , _configInstances(new QmlObjectListModel(this))
{
    // The rule is copied, so the channel does not depend on the caller's object afterwards.
    if (rule) {
        _rule = *rule;
    }
    for (int i = 0; i < channelConfigs.count(); ++i) {
        auto* const config = channelConfigs.objectAt<ChannelConfig*>(i);
        ChannelConfigInstance* const cell = config->instantiate(paramIndex, actuatorTypeIndex, parameters, factAdded);
        if (_rule) {
            // The position passed is the index the cell gets in the append below; applyRule()
            // later finds the selector by it.
            _attachToRule(*config, *cell, i);
        }
        _configInstances->append(cell);
    }
    // Needs its own pass, because each cell is handed the complete list, which exists only once
    // the first loop has ended.
    for (int i = 0; i < _configInstances->count(); ++i) {
        _configInstances->objectAt<ChannelConfigInstance*>(i)->allInstancesInitialized(*_configInstances);
    }
    // Only sets the cells' visible and enabled state; opening the configuration must not change
    // the vehicle's parameters.
    applyRule(true);
}

void MixerChannel::_attachToRule(const ChannelConfig& config, ChannelConfigInstance& cell, int position)
{
    const QString identifier = config.identifier();
    if (!identifier.isEmpty() && identifier == _rule->selectIdentifier) {
        _ruleSelectIdentifierIdx = position;
        if (cell.fact()) {
            // Remembering the starting value lets a later edit of another cell be told apart from
            // a change of the selector, so defaults are not imposed on it.
            _currentSelectIdentifierValue = cell.fact()->rawValue().toInt();
        }
    } else if (!identifier.isEmpty()) {
        // The index is -1 for an identifier the rule does not name, and _applyRuleItems() then
        // skips the cell.
        cell.setRuleApplyIdentifierIdx(int(_rule->applyIdentifiers.lastIndexOf(identifier)));
    }
    // Bounded cells are connected as well as the selector, so a value typed outside its limits is
    // clamped at once.
    if (cell.fact()) {
        connect(cell.fact(), &Fact::rawValueChanged, this, [this] { applyRule(false); });
    }
}

void MixerChannel::applyRule(bool noConstraints)
{
    if (!_rule || _ruleSelectIdentifierIdx == -1 || _applyRuleInProgress) {
        return;
    }
    // Writing a cell below emits rawValueChanged, which calls back into this method; the flag
    // stops that recursion and must be cleared on every way out.
    _applyRuleInProgress = true;
    Fact* const selector = _configInstances->objectAt<ChannelConfigInstance*>(_ruleSelectIdentifierIdx)->fact();
    if (!selector || selector->type() != FactMetaData::valueTypeInt32) {
        _applyRuleInProgress = false;
        return;
    }
    const int value = selector->rawValue().toInt();
    const auto items = _rule->items.constFind(value);
    if (items != _rule->items.cend()) {
        _applyRuleItems(*items, value, noConstraints);
    } else {
        // A selector value the rule has no entry for lifts the restrictions: all cells become
        // visible and enabled, and their values stay as they are.
        for (int i = 0; i < _configInstances->count(); ++i) {
            _configInstances->objectAt<ChannelConfigInstance*>(i)->setRuleState(true, true);
        }
    }
    // Updated only after the items were applied, since they compare against the previous selector
    // value.
    _currentSelectIdentifierValue = value;
    _applyRuleInProgress = false;
}

void MixerChannel::_applyRuleItems(const QList<Rule::RuleItem>& items, int selector, bool noConstraints)
{
    for (int i = 0; i < _configInstances->count(); ++i) {
        auto* const cell = _configInstances->objectAt<ChannelConfigInstance*>(i);
        const int k = cell->ruleApplyIdentifierIdx();
        // The item list runs parallel to the rule's apply identifiers, so k picks this cell's
        // item; a list shorter than the identifiers leaves the remaining cells alone.
        if (!cell->fact() || k < 0 || k >= items.size()) {
            continue;
        }
        const Rule::RuleItem& item = items.at(k);
        double x = cell->fact()->rawValue().toDouble();
        bool changed = false;
        if (item.hasMin && x < item.min) {
            x = item.min;
            changed = true;
        }
        if (item.hasMax && x > item.max) {
            x = item.max;
            changed = true;
        }
        // A new selector value makes the default win over the clamped value. With limits 0 to 1
        // and default 0.5, a cell at 3 is first cut to 1 and then set to 0.5; with the selector
        // unchanged it stays at 1.
        if (selector != _currentSelectIdentifierValue && item.hasDefault) {
            x = item.defaultVal;
            changed = true;
        }
        if (changed && !noConstraints) {
            cell->fact()->setRawValue(x);
        }
        cell->setRuleState(!item.hidden, !item.disabled);
    }
}

Fact* MixerChannel::typeFact() const
{
    for (int i = 0; i < _configInstances->count(); ++i) {
        auto* const cell = _configInstances->objectAt<ChannelConfigInstance*>(i);
        if (cell->config()->function() == Function::Type) {
            return cell->fact();
        }
    }
    return nullptr;
}

// Returns true only when the type is known and three position values were read. On false the
// geometry may already be partly filled, so the caller must not use it.
bool MixerChannel::getGeometry(
    const ActuatorTypes& actuatorTypes, const MixerOption::ActuatorGroup& group, ActuatorGeometry& geometry) const
{
    geometry.type = actuatorTypeName(group.actuatorType);
    const auto type = actuatorTypes.constFind(group.actuatorType);
    if (type == actuatorTypes.cend()) {
        return false;
    }
    geometry.index = _actuatorTypeIndex;
    geometry.labelIndexOffset = type->labelIndexOffset;
    int found = 0;
    for (int i = 0; i < _configInstances->count(); ++i) {
        auto* const cell = _configInstances->objectAt<ChannelConfigInstance*>(i);
        if (!cell->fact()) {
            continue;
        }
        const QVariant value = cell->fact()->rawValue();
        switch (cell->config()->function()) {
        case Function::PositionX:
            geometry.position.x = value.toFloat();
            ++found;
            break;
        case Function::PositionY:
            geometry.position.y = value.toFloat();
            ++found;
            break;
        case Function::PositionZ:
            geometry.position.z = value.toFloat();
            ++found;
            break;
        // Not counted in found, so an actuator without a spin direction still has a valid
        // geometry.
        case Function::SpinDirection:
            geometry.spinDirection = value.toBool() ? ActuatorGeometry::SpinDirection::CounterClockWise
                                                    : ActuatorGeometry::SpinDirection::ClockWise;
            break;
        default:
            break;
        }
    }
    return found == 3;
}

// Disconnects each cell's Fact from this channel and from all its cells, so later parameter
// changes no longer reach them.
void MixerChannel::detach()
{
    const QList<QObject*>& cells = _configInstances->objectList();
    for (QObject* const cell : cells) {
        Fact* const fact = static_cast<ChannelConfigInstance*>(cell)->fact();
        if (!fact) {
            continue;
        }
        disconnect(fact, nullptr, this, nullptr);
        // The preset cell listens to the axis cells' parameters.
        for (QObject* const listener : cells) {
            disconnect(fact, nullptr, listener, nullptr);
        }
    }
    // Without a rule applyRule() returns at once, even if called directly.
    _rule.reset();
}

} // namespace Mixer
