/*
 * Turns the mixer metadata and the current parameter values into groups of rows and columns. reset
 * stores the records and builds one condition per mixer option; update then drops the old groups,
 * picks the first option whose condition holds and builds its groups. The build subscribes to the
 * parameters involved: geometry ones lead straight to geometryParamChanged, the others to
 * paramChanged through a timer. The function and label queries walk the groups last built.
 */
#include "Mixers.h"

#include "ActuatorsConfigLog.h"
#include "Fact.h"
#include "MixerChannel.h"
#include "MixerChannelConfigVirtualAxis.h"
#include "MixerConfigGroup.h"
#include "MixerConfigParameter.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"

#include <QtCore/QCoreApplication>

#include <utility>

namespace Mixer {

Mixers::Mixers(ParameterManager* parameters)
    : _groups(new QmlObjectListModel(this))
    , _parameterManager(parameters)
{
    // With a zero interval, paramChanged runs from the event loop after the code that changed the
    // parameters has returned, so several changes in a row cause a single call.
    _paramChangedTimer.setSingleShot(true);
    _paramChangedTimer.setInterval(0);
    connect(&_paramChangedTimer, &QTimer::timeout, this, &Mixers::paramChanged);
}

QString Mixers::title() const
{
    return _selectedMixer >= 0 ? _mixerOptions.at(_selectedMixer).title : QString();
}

QString Mixers::helpUrl() const
{
    return _selectedMixer >= 0 ? _mixerOptions.at(_selectedMixer).helpUrl : QString();
}

QString Mixers::configuredType() const
{
    return _selectedMixer >= 0 ? _mixerOptions.at(_selectedMixer).type : QString();
}

void Mixers::reset(const ActuatorTypes& actuatorTypes, const MixerOptions& mixerOptions, const Functions& functions,
    const Rules& rules)
{
    _clearGroups();
    _actuatorTypes = actuatorTypes;
    _mixerOptions = mixerOptions;
    _functions = functions;
    _rules = rules;
    _functionsSpecificLabel.clear();
    _mixerConditions.clear();
    // Conditions stay in the order of _mixerOptions, since update uses one index for both lists.
    for (const MixerOption& option : std::as_const(_mixerOptions)) {
        _mixerConditions.append(Condition(option.option, _parameterManager));
    }
    update();
}

void Mixers::_clearGroups()
{
    // Rows are detached first because they can outlive this call while waiting for deletion, and
    // would otherwise go on reacting to parameter changes.
    for (QObject* const group : _groups->objectList()) {
        static_cast<MixerConfigGroup*>(group)->detach();
    }
    _groups->clearAndDeleteContents();
}

void Mixers::update()
{
    _clearGroups();
    _functionsSpecificLabel.clear();
    unsubscribeFacts();
    _selectedMixer = -1;
    for (int i = 0; i < _mixerConditions.size(); ++i) {
        if (_mixerConditions.at(i).evaluate()) {
            _selectedMixer = i;
            break;
        }
    }
    if (_selectedMixer == -1) {
        emit groupsChanged();
        return;
    }
    subscribeFact(_mixerConditions.at(_selectedMixer).fact(), false);
    // The indices run on across groups, so groups of the same actuator type share one numbering:
    // after a group of 4 rows, the next starts at type index 4.
    QMap<QString, int> typeIndices;
    for (const MixerOption::ActuatorGroup& group : std::as_const(_mixerOptions.at(_selectedMixer).actuators)) {
        _groups->append(_buildGroup(group, typeIndices));
    }
    emit groupsChanged();
}

int Mixers::_itemCount(const MixerOption::ActuatorGroup& group)
{
    int count = group.fixedCount;
    // getFact also subscribes the count parameter, so a new count leads to paramChanged. When the
    // parameter does not exist, fixedCount stands.
    if (!group.count.isEmpty()) {
        if (Fact* const fact = getFact(group.count)) {
            count = fact->rawValue().toInt();
        }
    }
    // The count may come from a parameter, so it is clamped before rows are made: -3 becomes 0,
    // and anything above maxItemsPerGroup becomes maxItemsPerGroup.
    if (count < 0 || count > maxItemsPerGroup) {
        qCWarning(ActuatorsConfigLog).noquote() << "Invalid actuator count:" << count << "for" << group.groupLabel;
        count = qBound(0, count, maxItemsPerGroup);
    }
    return count;
}

MixerConfigGroup* Mixers::_buildGroup(const MixerOption::ActuatorGroup& groupRecord, QMap<QString, int>& typeIndices)
{
    const int count = _itemCount(groupRecord);
    int typeIndex = typeIndices.value(groupRecord.actuatorType, 0);
    auto* const group = new MixerConfigGroup(this, groupRecord);
    // Columns come before rows, since each row is constructed from the finished column list.
    const Rule* const rule = _addColumns(*group, groupRecord);
    if (!groupRecord.count.isEmpty()) {
        group->setCountParam(new ConfigParameter(group, getFact(groupRecord.count), QString(), false));
    }
    _addChannels(*group, groupRecord, count, rule, typeIndex);
    for (const Parameter& param : groupRecord.parameters) {
        Fact* fact = nullptr;
        if (_parameterManager && _parameterManager->parameterExists(-1, param.name)) {
            fact = _parameterManager->getParameter(-1, param.name);
            subscribeFact(fact, false);
        }
        group->addConfigParam(new ConfigParameter(group, fact, param.label, param.advanced));
    }
    typeIndices.insert(groupRecord.actuatorType, typeIndex);
    return group;
}

// Returns the rule of the group: the last rule selected by the last per-item identifier that has one.
const Rule* Mixers::_addColumns(MixerConfigGroup& group, const MixerOption::ActuatorGroup& groupRecord)
{
    const auto type = _actuatorTypes.constFind(groupRecord.actuatorType);
    if (type != _actuatorTypes.cend()) {
        for (const Parameter& param : type->perItemParameters) {
            MixerParameter typeParameter;
            typeParameter.param = param;
            group.addChannelConfig(new ChannelConfig(&group, typeParameter, true));
        }
    }
    const Rule* rule = nullptr;
    int axisColumn[3] = { -1, -1, -1 };
    for (const MixerParameter& parameter : groupRecord.perItemParameters) {
        auto* const column = new ChannelConfig(&group, parameter, false);
        // The position includes the type columns already added: after 2 of them, the first
        // per-item column is at 2.
        const int position = group.channelConfigs()->count();
        group.addChannelConfig(column);
        if (parameter.function == Function::AxisX || parameter.function == Function::AxisY
            || parameter.function == Function::AxisZ) {
            // The three axis functions are consecutive, so AxisY gives 6 - 5 = 1.
            axisColumn[int(parameter.function) - int(Function::AxisX)] = position;
        }
        if (parameter.identifier.isEmpty()) {
            continue;
        }
        for (const Rule& candidate : std::as_const(_rules)) {
            if (candidate.selectIdentifier == parameter.identifier) {
                rule = &candidate;
            }
        }
    }
    // The preset column needs all three axes. Inserting it at X's position moves X and everything
    // after it one place on, so X's settings are read through axisColumn[0] before that.
    if (axisColumn[0] >= 0 && axisColumn[1] >= 0 && axisColumn[2] >= 0) {
        MixerParameter axis;
        axis.param = group.channelConfigs()->objectAt<ChannelConfig*>(axisColumn[0])->param();
        axis.param.label = QCoreApplication::translate("ActuatorAxisPreset", "Axis");
        axis.param.name.clear();
        group.insertChannelConfig(axisColumn[0], new ChannelConfigVirtualAxis(&group, axis, false));
    }
    return rule;
}

void Mixers::_addChannels(
    MixerConfigGroup& group, const MixerOption::ActuatorGroup& groupRecord, int count, const Rule* rule, int& typeIndex)
{
    const auto type = _actuatorTypes.constFind(groupRecord.actuatorType);
    for (int item = 0; item < count; ++item) {
        int function = 0;
        QString label;
        // With functionMin 101 and typeIndex 4 the row gets function 105. Without a described type
        // the function stays 0, which getFunctions skips, and the label stays empty.
        if (type != _actuatorTypes.cend()) {
            function = type->functionMin + typeIndex;
            label = _itemLabel(groupRecord, item, function);
        }
        // A change in a Type column goes to paramChanged by way of the timer, while the other
        // columns count as geometry and notify at once.
        auto* const channel = new MixerChannel(&group, label, function, item, typeIndex, *group.channelConfigs(),
            _parameterManager, rule,
            [this](Function columnFunction, Fact* fact) { subscribeFact(fact, columnFunction != Function::Type); });
        group.addChannel(channel);
        ++typeIndex;
    }
}

QString Mixers::_itemLabel(const MixerOption::ActuatorGroup& group, int item, int function)
{
    QString label = _functions.value(function).label;
    if (label.isEmpty()) {
        qCWarning(ActuatorsConfigLog) << "No label for output function" << function;
    }
    QString prefix;
    // A single prefix serves all items, with ${i} counting from 1: for item 2, the prefix Rotor
    // ${i} and the label Motor 3 give Rotor 3 (Motor 3). Several prefixes are taken by position,
    // and an item past the list gets the plain label.
    if (group.itemLabelPrefix.size() == 1) {
        prefix = group.itemLabelPrefix.first();
        prefix.replace(QStringLiteral("${i}"), QString::number(item + 1));
    } else if (item < group.itemLabelPrefix.size()) {
        prefix = group.itemLabelPrefix.at(item);
    }
    if (prefix.isEmpty()) {
        return label;
    }
    // The prefix alone is kept for getSpecificLabelForFunction, which shows it when no row of the
    // function has a type Fact.
    _functionsSpecificLabel.insert(function, prefix);
    return prefix + QStringLiteral(" (") + label + QLatin1Char(')');
}

QSet<int> Mixers::getFunctions(bool requiredOnly) const
{
    QSet<int> functions;
    for (QObject* const groupObject : _groups->objectList()) {
        auto* const group = static_cast<MixerConfigGroup*>(groupObject);
        if (requiredOnly && !group->group().required) {
            continue;
        }
        for (QObject* const channel : group->channels()->objectList()) {
            const int function = static_cast<MixerChannel*>(channel)->actuatorFunction();
            if (function != 0) {
                functions.insert(function);
            }
        }
    }
    return functions;
}

QString Mixers::getSpecificLabelForFunction(int function) const
{
    QList<const MixerChannel*> channels;
    for (QObject* const group : _groups->objectList()) {
        for (QObject* const channel : static_cast<MixerConfigGroup*>(group)->channels()->objectList()) {
            channels.append(static_cast<const MixerChannel*>(channel));
        }
    }
    Fact* typeFact = nullptr;
    for (const MixerChannel* channel : std::as_const(channels)) {
        if (channel->actuatorFunction() == function && channel->typeFact()) {
            typeFact = channel->typeFact();
            break;
        }
    }
    if (!typeFact) {
        return _functionsSpecificLabel.contains(function) ? _functionsSpecificLabel.value(function)
                                                          : _functions.value(function).label;
    }
    // The type text is ambiguous when a row of another function has the same type, so the function
    // label is added: two rows of type Elevator become Elevator (Servo 1) and Elevator (Servo 2).
    for (const MixerChannel* channel : std::as_const(channels)) {
        if (channel->actuatorFunction() != function && channel->typeFact()
            && channel->typeFact()->rawValue() == typeFact->rawValue()) {
            return typeFact->enumOrValueString() + QStringLiteral(" (") + _functions.value(function).label
                + QLatin1Char(')');
        }
    }
    return typeFact->enumOrValueString();
}

Fact* Mixers::getFact(const QString& paramName)
{
    // Callers must handle null, which stands for no parameter manager or no such parameter. A
    // successful lookup also subscribes, so a later change of the parameter leads to paramChanged.
    if (!_parameterManager || !_parameterManager->parameterExists(-1, paramName)) {
        return nullptr;
    }
    Fact* const fact = _parameterManager->getParameter(-1, paramName);
    subscribeFact(fact, false);
    return fact;
}

void Mixers::subscribeFact(Fact* fact, bool geometry)
{
    if (!fact) {
        return;
    }
    // Qt calls a slot once per connection, so the sets keep a parameter shared by several cells
    // from being connected twice. A Fact may be in both sets and then notifies both ways.
    if (geometry) {
        if (!_subscribedFactsGeometry.contains(fact)) {
            connect(fact, &Fact::rawValueChanged, this, &Mixers::geometryParamChanged);
            _subscribedFactsGeometry.insert(fact);
        }
    } else if (!_subscribedFacts.contains(fact)) {
        connect(fact, &Fact::rawValueChanged, this, &Mixers::_subscribedFactChanged);
        _subscribedFacts.insert(fact);
    }
}

void Mixers::unsubscribeFacts()
{
    // The sets hold plain pointers, so the Facts must still exist here. Naming the slot leaves
    // other connections to this object in place.
    for (Fact* const fact : std::as_const(_subscribedFacts)) {
        disconnect(fact, &Fact::rawValueChanged, this, &Mixers::_subscribedFactChanged);
    }
    for (Fact* const fact : std::as_const(_subscribedFactsGeometry)) {
        disconnect(fact, &Fact::rawValueChanged, this, &Mixers::geometryParamChanged);
    }
    _subscribedFacts.clear();
    _subscribedFactsGeometry.clear();
}

void Mixers::_subscribedFactChanged()
{
    _paramChangedTimer.start();
}

} // namespace Mixer
