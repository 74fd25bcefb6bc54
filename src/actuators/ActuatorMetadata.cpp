/*
 * Reads the actuator JSON document into QObjects for the output groups, placed in the caller's
 * list, and into plain records for functions, actuator types, mixer options and rules, kept as
 * members. parse() calls the readers in an order that matters, because giving functions their
 * actuator type needs both of those maps filled. The helpers in the unnamed namespace convert JSON
 * without touching members, while member functions also look up parameters and pass Facts to the
 * subscribe callback. JSON of the wrong type mostly reads as empty text, zero, false or an empty
 * container, which is why there are few explicit type checks.
 */
#include "ActuatorMetadata.h"

#include "ActuatorOutput.h"
#include "ActuatorOutputChannel.h"
#include "ActuatorOutputChannelConfig.h"
#include "ActuatorOutputConfigParameter.h"
#include "ActuatorOutputSubgroup.h"
#include "ActuatorsConfigLog.h"
#include "Fact.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <limits>
#include <utility>

using ActuatorOutputs::ActuatorOutput;
using ActuatorOutputs::ActuatorOutputSubgroup;
using ActuatorOutputs::ChannelConfig;
using ActuatorOutputs::ConfigParameter;

namespace {

// A missing key and a value that is not a string both give an empty string, so callers cannot tell
// these cases from an empty text.
QString str(const QJsonObject& json, const char* key)
{
    return json.value(QLatin1String(key)).toString();
}

// Narrows JSON's double to float; a missing key or a value that is not a number gives 0.
float real(const QJsonObject& json, const char* key)
{
    return float(json.value(QLatin1String(key)).toDouble(0.0));
}

// A decimal integer key within 32 bits; anything else is not a key the document may use. The
// number parser alone would also take "+101" or " 101" as 101.
bool intKey(const QString& key, qint32& value)
{
    // Skips one leading minus, so the size check below rejects both an empty key and a lone "-".
    const qsizetype start = key.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (key.size() == start) {
        return false;
    }
    for (qsizetype i = start; i < key.size(); ++i) {
        if (key.at(i) < QLatin1Char('0') || key.at(i) > QLatin1Char('9')) {
            return false;
        }
    }
    // The digits may still exceed 32 bits: "3000000000" passes the loop, but toInt() clears ok.
    // Leading zeros are accepted, so "007" and "7" give the same number.
    bool ok = false;
    value = key.toInt(&ok);
    return ok;
}

Parameter readParameter(const QJsonValue& json)
{
    Parameter param;
    param.parse(json);
    return param;
}

// Reports an unknown name through the return value and leaves type untouched, so that the caller
// can skip the whole action instead of recording it under a default type.
bool actionType(const QString& name, ActuatorActions::ActionConfig::Type& type)
{
    using Type = ActuatorActions::ActionConfig::Type;
    static const QMap<QString, Type> types {
        { QStringLiteral("beep"), Type::Beep },
        { QStringLiteral("3d-mode-on"), Type::ThreeDModeOn },
        { QStringLiteral("3d-mode-off"), Type::ThreeDModeOff },
        { QStringLiteral("set-spin-direction1"), Type::SetSpinDirection1 },
        { QStringLiteral("set-spin-direction2"), Type::SetSpinDirection2 },
    };
    const auto it = types.constFind(name);
    if (it == types.cend()) {
        return false;
    }
    type = *it;
    return true;
}

// An absent "function" arrives here as an empty string and has its own entry, so it gives
// Unspecified silently; an unknown text gives the same result but with a warning.
ChannelConfig::Function channelFunction(const QString& text)
{
    using Function = ChannelConfig::Function;
    static const QMap<QString, Function> functions {
        { QString(), Function::Unspecified },
        { QStringLiteral("function"), Function::OutputFunction },
        { QStringLiteral("disarmed"), Function::Disarmed },
        { QStringLiteral("min"), Function::Minimum },
        { QStringLiteral("max"), Function::Maximum },
        { QStringLiteral("failsafe"), Function::Failsafe },
    };
    const auto it = functions.constFind(text);
    if (it == functions.cend()) {
        qCWarning(ActuatorsConfigLog).noquote() << "Unknown 'function':" << text;
        return Function::Unspecified;
    }
    return *it;
}

// Follows the same scheme as channelFunction(): no text is a normal case, an unknown text is
// logged, and the parameter is kept as Unspecified in both.
Mixer::Function mixerFunction(const QString& text)
{
    using Function = Mixer::Function;
    static const QMap<QString, Function> functions {
        { QString(), Function::Unspecified },
        { QStringLiteral("posx"), Function::PositionX },
        { QStringLiteral("posy"), Function::PositionY },
        { QStringLiteral("posz"), Function::PositionZ },
        { QStringLiteral("spin-dir"), Function::SpinDirection },
        { QStringLiteral("axisx"), Function::AxisX },
        { QStringLiteral("axisy"), Function::AxisY },
        { QStringLiteral("axisz"), Function::AxisZ },
        { QStringLiteral("type"), Function::Type },
    };
    const auto it = functions.constFind(text);
    if (it == functions.cend()) {
        qCWarning(ActuatorsConfigLog).noquote() << "Unknown param function:" << text;
        return Function::Unspecified;
    }
    return *it;
}

// False when the per-item parameter is dropped.
bool readMixerParameter(const QJsonObject& json, int fixedCount, Mixer::MixerParameter& parameter)
{
    parameter.param = readParameter(json);
    parameter.function = mixerFunction(str(json, "function"));
    parameter.identifier = str(json, "identifier");
    // A parameter with a name is accepted here without reading "value"; the fixed values below
    // matter just for unnamed ones.
    if (!parameter.param.name.isEmpty()) {
        return true;
    }
    for (const QJsonValue value : json.value(QLatin1String("value")).toArray()) {
        parameter.values.append(float(value.toDouble(0.0)));
    }
    // There must be one value per item or a single value. With fixedCount 4, lists of 4 or 1 are
    // kept, while a list of 3 or an empty one drops the parameter.
    const qsizetype count = parameter.values.size();
    if (count != fixedCount && count != 1) {
        qCWarning(ActuatorsConfigLog).noquote() << "Invalid mixer param config:" << fixedCount << "," << count;
        return false;
    }
    return true;
}

Mixer::MixerOption::ActuatorGroup readActuatorGroup(const QJsonObject& json)
{
    Mixer::MixerOption::ActuatorGroup group;
    group.groupLabel = str(json, "group-label");
    const QJsonValue count = json.value(QLatin1String("count"));
    // A string count is stored as text and leaves fixedCount at its initial value. Any other type
    // goes to fixedCount, where a missing or fractional number becomes 0.
    if (count.isString()) {
        group.count = count.toString();
    } else {
        group.fixedCount = count.toInt(0);
    }
    group.actuatorType = str(json, "actuator-type");
    group.required = json.value(QLatin1String("required")).toBool(false);
    for (const QJsonValue parameter : json.value(QLatin1String("parameters")).toArray()) {
        group.parameters.append(readParameter(parameter));
    }
    // Has to come after the count is read, since readMixerParameter() checks the number of values
    // against fixedCount. A rejected parameter is left out and the rest of the group stays.
    for (const QJsonValue item : json.value(QLatin1String("per-item-parameters")).toArray()) {
        Mixer::MixerParameter parameter;
        if (readMixerParameter(item.toObject(), group.fixedCount, parameter)) {
            group.perItemParameters.append(parameter);
        }
    }
    // The prefix may be one string or an array of them; both end up in the same list, a single
    // string as its one entry.
    const QJsonValue prefix = json.value(QLatin1String("item-label-prefix"));
    if (prefix.isString()) {
        group.itemLabelPrefix.append(prefix.toString());
    } else {
        for (const QJsonValue entry : prefix.toArray()) {
            group.itemLabelPrefix.append(entry.toString());
        }
    }
    // A mismatch is only logged and the list is kept as read, so its size can differ from
    // fixedCount: 3 prefixes for 4 items stay 3. Code that indexes the list by item has to allow
    // for that.
    if (group.itemLabelPrefix.size() > 1 && group.itemLabelPrefix.size() != group.fixedCount) {
        qCWarning(ActuatorsConfigLog).noquote()
            << "Invalid mixer config (item-label-prefix):" << group.fixedCount << "," << group.itemLabelPrefix.size();
    }
    return group;
}

Mixer::Rule::RuleItem readRuleItem(const QJsonObject& json)
{
    Mixer::Rule::RuleItem item;
    // A limit is recorded only where the document gives one; a key of another type gives 0.
    item.hasMin = json.contains(QLatin1String("min"));
    // Also 0 when the key is absent, so min, max and defaultVal mean something only together with
    // their has flags.
    item.min = real(json, "min");
    item.hasMax = json.contains(QLatin1String("max"));
    item.max = real(json, "max");
    item.hasDefault = json.contains(QLatin1String("default"));
    item.defaultVal = real(json, "default");
    item.hidden = json.value(QLatin1String("hidden")).toBool(false);
    item.disabled = json.value(QLatin1String("disabled")).toBool(false);
    return item;
}

} // namespace

ActuatorMetadata::ActuatorMetadata(ParameterManager* parameters, QObject* owner, SubscribeFact subscribeFact)
    : _parameters(parameters)
    , _owner(owner)
    , _subscribeFact(std::move(subscribeFact))
{
}

bool ActuatorMetadata::parse(const QJsonDocument& document, QmlObjectListModel& actuatorOutputs)
{
    // Happens before the sections are checked, so a rejected document leaves the list empty. The
    // records held as members are replaced further down and keep their earlier contents on that
    // path.
    actuatorOutputs.clearAndDeleteContents();
    const QJsonObject root = document.object();
    const QJsonValue outputs = root.value(QLatin1String("outputs_v1"));
    const QJsonValue functions = root.value(QLatin1String("functions_v1"));
    const QJsonValue mixer = root.value(QLatin1String("mixer_v1"));
    // Tests for presence, not type. A section of the wrong type passes and then reads as an empty
    // array or object, giving no entries. A document whose root is not an object has none of the
    // sections and is rejected here.
    if (outputs.isUndefined() || outputs.isNull() || functions.isUndefined() || functions.isNull()
        || mixer.isUndefined() || mixer.isNull()) {
        qCWarning(ActuatorsConfigLog).noquote()
            << "Missing json section:"
            << QJsonDocument(QJsonArray { outputs, functions, mixer }).toJson(QJsonDocument::Compact);
        return false;
    }
    // Each group joins the list after _parseOutput() has filled it, so whoever watches the list
    // never sees a half-built group.
    for (const QJsonValue output : outputs.toArray()) {
        actuatorOutputs.append(_parseOutput(output.toObject()));
    }
    _showUiCondition = Condition(root.value(QLatin1String("show-ui-if")).toString(), _parameters);
    _parseFunctions(functions.toObject());
    const QJsonObject mixerJson = mixer.toObject();
    _parseActuatorTypes(mixerJson.value(QLatin1String("actuator-types")).toObject());
    // Needs the functions and the actuator types just read; moved above either call, it would work
    // on an empty map or on the previous document's entries.
    _assignFunctionTypes();
    _parseMixerOptions(mixerJson.value(QLatin1String("config")).toArray());
    _parseRules(mixerJson.value(QLatin1String("rules")).toArray());
    return true;
}

// Pairs building a condition with reporting its Fact, so that a change of the parameter can
// refresh what depends on it. A condition without a Fact is returned as it is and nothing is
// reported.
Condition ActuatorMetadata::_subscribedCondition(const QString& text)
{
    Condition condition(text, _parameters);
    if (condition.fact()) {
        _subscribeFact(condition.fact());
    }
    return condition;
}

ActuatorOutput* ActuatorMetadata::_parseOutput(const QJsonObject& json)
{
    // The group is a child of _owner, while its parameters below get the group itself as parent.
    // Since they already have a parent, addConfigParam() does not set one.
    auto* const output
        = new ActuatorOutput(_owner, str(json, "label"), _subscribedCondition(str(json, "show-subgroups-if")));
    for (const QJsonValue parameter : json.value(QLatin1String("parameters")).toArray()) {
        output->addConfigParam(_parseConfigParameter(parameter.toObject(), output));
    }
    for (const QJsonValue subgroup : json.value(QLatin1String("subgroups")).toArray()) {
        _parseSubgroup(subgroup.toObject(), *output);
    }
    return output;
}

// Adds the subgroup to its group first and fills it afterwards; the group itself is not yet in the
// caller's list at that time. The subgroup is a child of _owner, but its parameters are created
// with the output group as parent.
void ActuatorMetadata::_parseSubgroup(const QJsonObject& json, ActuatorOutput& output)
{
    auto* const subgroup = new ActuatorOutputSubgroup(_owner, str(json, "label"));
    output.addSubgroup(subgroup);
    _parseSupportedActions(json.value(QLatin1String("supported-actions")).toObject(), *subgroup);
    for (const QJsonValue parameter : json.value(QLatin1String("parameters")).toArray()) {
        subgroup->addConfigParam(_parseConfigParameter(parameter.toObject(), &output));
    }
    _parseChannelTable(json, *subgroup);
}

void ActuatorMetadata::_parseSupportedActions(const QJsonObject& json, ActuatorOutputSubgroup& subgroup)
{
    for (auto it = json.begin(); it != json.end(); ++it) {
        ActuatorActions::ActionConfig action;
        // An unknown action is skipped before its condition is built, so no Fact is reported on
        // its behalf.
        if (!actionType(it.key(), action.type)) {
            qCWarning(ActuatorsConfigLog).noquote() << "Unknown 'supported-actions':" << it.key();
            continue;
        }
        const QJsonObject config = it.value().toObject();
        for (const QJsonValue type : config.value(QLatin1String("actuator-types")).toArray()) {
            action.actuatorTypes.insert(type.toString());
        }
        action.condition = _subscribedCondition(str(config, "supported-if"));
        subgroup.addAction(action);
    }
}

void ActuatorMetadata::_parseChannelTable(const QJsonObject& json, ActuatorOutputSubgroup& subgroup)
{
    // Columns must all be added before the first channel is created: a channel walks the columns
    // once, in its constructor, and makes one cell for each. A column added later would have no
    // cell in the existing rows.
    for (const QJsonValue column : json.value(QLatin1String("per-channel-parameters")).toArray()) {
        const QJsonObject columnJson = column.toObject();
        subgroup.addChannelConfig(new ChannelConfig(_owner, readParameter(columnJson),
            channelFunction(str(columnJson, "function")), _subscribedCondition(str(columnJson, "show-if"))));
    }
    for (const QJsonValue channel : json.value(QLatin1String("channels")).toArray()) {
        const QJsonObject channelJson = channel.toObject();
        // Every channel gets the same column list and its own "param-index", which picks the
        // parameter names of its cells; a missing index counts as 0. The subscribe callback goes
        // along so that the channel reports the Facts of its cells.
        subgroup.addChannel(new ActuatorOutputs::ActuatorOutputChannel(_owner, str(channelJson, "label"),
            channelJson.value(QLatin1String("param-index")).toInt(0), *subgroup.channelConfigs(), _parameters,
            _subscribeFact));
    }
}

// Creates an object even if the vehicle lacks the parameter; its Fact is then null. An unknown
// "function" is logged with the parameter's name and treated as Unspecified, so the parameter is
// kept.
ConfigParameter* ActuatorMetadata::_parseConfigParameter(const QJsonObject& json, QObject* parent)
{
    const Parameter param = readParameter(json);
    const QString functionText = str(json, "function");
    ConfigParameter::Function function = ConfigParameter::Function::Unspecified;
    if (functionText == QLatin1String("enable")) {
        function = ConfigParameter::Function::Enable;
    } else if (functionText == QLatin1String("primary")) {
        function = ConfigParameter::Function::Primary;
    } else if (!functionText.isEmpty()) {
        qCWarning(ActuatorsConfigLog).noquote() << "Unknown function " << functionText << "for param" << param.name;
    }
    Fact* fact = nullptr;
    // Existence is checked first, so getParameter() is asked just for names the vehicle has.
    // Without a parameter manager, or with an empty name, the lookup is skipped and nothing is
    // subscribed.
    if (_parameters && !param.name.isEmpty() && _parameters->parameterExists(-1, param.name)) {
        fact = _parameters->getParameter(-1, param.name);
        _subscribeFact(fact);
    }
    return new ConfigParameter(parent, fact, param, function);
}

void ActuatorMetadata::_parseFunctions(const QJsonObject& json)
{
    _functions.clear();
    // JSON object keys are ordered as text, with "101" before "2"; inserting under the parsed
    // number gives the numeric order that _assignFunctionTypes() relies on.
    for (auto it = json.begin(); it != json.end(); ++it) {
        qint32 number = 0;
        const QJsonObject function = it.value().toObject();
        // An entry needs an integer key and a label. The others are passed over silently, before
        // their note condition could subscribe a Fact.
        if (!intKey(it.key(), number) || str(function, "label").isEmpty()) {
            continue;
        }
        Mixer::OutputFunction record;
        record.label = str(function, "label");
        const QJsonObject note = function.value(QLatin1String("note")).toObject();
        record.note = str(note, "text");
        record.noteCondition = _subscribedCondition(str(note, "condition"));
        record.excludeFromActuatorTesting
            = function.value(QLatin1String("exclude-from-actuator-testing")).toBool(false);
        // The record's actuatorType is still unset here; _assignFunctionTypes() fills it once the
        // types are known.
        _functions.insert(number, record);
    }
}

void ActuatorMetadata::_parseActuatorTypes(const QJsonObject& json)
{
    _actuatorTypes.clear();
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QJsonObject typeJson = it.value().toObject();
        Mixer::ActuatorType type;
        // Both ends belong to the range, as _assignFunctionTypes() compares with <=.
        type.functionMin = typeJson.value(QLatin1String("function-min")).toInt(0);
        type.functionMax = typeJson.value(QLatin1String("function-max")).toInt(0);
        type.labelIndexOffset = typeJson.value(QLatin1String("label-index-offset")).toInt(0);
        const QJsonObject values = typeJson.value(QLatin1String("values")).toObject();
        type.values.min = real(values, "min");
        type.values.max = real(values, "max");
        // JSON has no NaN literal, so a flag stands for it; when it is true, a "default" number
        // beside it is ignored. Comparing defaultVal with == fails for NaN, so readers need an
        // isnan test.
        type.values.defaultVal = values.value(QLatin1String("default-is-nan")).toBool(false)
            ? std::numeric_limits<float>::quiet_NaN()
            : real(values, "default");
        type.values.reversible = values.value(QLatin1String("reversible")).toBool(false);
        for (const QJsonValue parameter : typeJson.value(QLatin1String("per-item-parameters")).toArray()) {
            type.perItemParameters.append(readParameter(parameter));
        }
        _actuatorTypes.insert(it.key(), type);
    }
}

// Walks the described functions rather than the type's range: a range from the file may be huge.
void ActuatorMetadata::_assignFunctionTypes()
{
    for (auto type = _actuatorTypes.cbegin(); type != _actuatorTypes.cend(); ++type) {
        // The "DEFAULT" entry stays available in _actuatorTypes, but its range must not claim
        // functions.
        if (type.key() == QLatin1String("DEFAULT")) {
            continue;
        }
        // Starts at the first described number not below functionMin and stops past functionMax.
        // With functions 101, 102 and 201 and a range of 101 to 112, it sets 101 and 102 and ends
        // at 201. If ranges overlap, the type visited last wins.
        for (auto function = _functions.lowerBound(type->functionMin);
             function != _functions.end() && function.key() <= type->functionMax; ++function) {
            function->actuatorType = type.key();
        }
    }
}

void ActuatorMetadata::_parseMixerOptions(const QJsonArray& json)
{
    // Cleared so that a repeated parse replaces the options; they are then appended in document
    // order.
    _mixerOptions.clear();
    for (const QJsonValue optionValue : json) {
        const QJsonObject optionJson = optionValue.toObject();
        Mixer::MixerOption option;
        option.option = str(optionJson, "option");
        option.type = str(optionJson, "type");
        option.title = str(optionJson, "title");
        option.helpUrl = str(optionJson, "help-url");
        for (const QJsonValue group : optionJson.value(QLatin1String("actuators")).toArray()) {
            option.actuators.append(readActuatorGroup(group.toObject()));
        }
        _mixerOptions.append(option);
    }
}

void ActuatorMetadata::_parseRules(const QJsonArray& json)
{
    _rules.clear();
    for (const QJsonValue ruleValue : json) {
        const QJsonObject ruleJson = ruleValue.toObject();
        Mixer::Rule rule;
        rule.selectIdentifier = str(ruleJson, "select-identifier");
        // Read before the items, because their constraint lists are matched to these identifiers
        // by position and checked against their number.
        for (const QJsonValue identifier : ruleJson.value(QLatin1String("apply-identifiers")).toArray()) {
            rule.applyIdentifiers.append(identifier.toString());
        }
        const QJsonObject items = ruleJson.value(QLatin1String("items")).toObject();
        for (auto it = items.begin(); it != items.end(); ++it) {
            qint32 selector = 0;
            if (!intKey(it.key(), selector)) {
                continue;
            }
            const QJsonArray constraints = it.value().toArray();
            // Constraint n belongs to identifier n, so a list of another length cannot be matched.
            // With 2 identifiers, a selector with 3 constraints is dropped, while the rule's other
            // selectors stay.
            if (constraints.size() != rule.applyIdentifiers.size()) {
                qCWarning(ActuatorsConfigLog).noquote()
                    << "Rules: unexpected num items in " << QJsonDocument(constraints).toJson(QJsonDocument::Compact)
                    << "expected:" << rule.applyIdentifiers.size();
                continue;
            }
            QList<Mixer::Rule::RuleItem> list;
            for (const QJsonValue constraint : constraints) {
                list.append(readRuleItem(constraint.toObject()));
            }
            rule.items.insert(selector, list);
        }
        // The rule is kept even if all its selectors were skipped; its items are then empty.
        _rules.append(rule);
    }
}
