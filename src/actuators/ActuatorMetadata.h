#pragma once

// The vehicle's actuator metadata document ("outputs_v1", "functions_v1", "mixer_v1",
// "show-ui-if") read into the output-group objects and the mixer records. Every parameter it names
// is resolved in the vehicle's default component while parsing.
//
// Malformed content never aborts: the element is skipped or defaulted with a warning in
// ActuatorsConfigLog; only a missing or null top-level section rejects the document.
//
// Threading: GUI thread only (it reads parameter Facts and creates QObjects).

#include "Condition.h"
#include "MixerRecords.h"

#include <functional>

class Fact;
class ParameterManager;
class QJsonArray;
class QJsonDocument;
class QJsonObject;
class QmlObjectListModel;
class QObject;

namespace ActuatorOutputs {
class ActuatorOutput;
class ActuatorOutputSubgroup;
class ConfigParameter;
} // namespace ActuatorOutputs

class ActuatorMetadata
{
public:
    // Called for every Fact whose change must refresh what depends on parameter values; the same
    // Fact may be handed over more than once.
    using SubscribeFact = std::function<void(Fact*)>;

    // owner: parent of the output groups, subgroups, channels and columns the parse creates.
    ActuatorMetadata(ParameterManager* parameters, QObject* owner, SubscribeFact subscribeFact);

    // Deletes the groups in actuatorOutputs and fills it anew; false (with the list left empty)
    // when a top-level section is missing.
    bool parse(const QJsonDocument& document, QmlObjectListModel& actuatorOutputs);

    const Condition& showUiCondition() const { return _showUiCondition; }
    const Mixer::Functions& functions() const { return _functions; }
    const Mixer::ActuatorTypes& actuatorTypes() const { return _actuatorTypes; }
    const Mixer::MixerOptions& mixerOptions() const { return _mixerOptions; }
    const Mixer::Rules& rules() const { return _rules; }

private:
    ActuatorOutputs::ActuatorOutput* _parseOutput(const QJsonObject& json);
    void _parseSubgroup(const QJsonObject& json, ActuatorOutputs::ActuatorOutput& output);
    void _parseSupportedActions(const QJsonObject& json, ActuatorOutputs::ActuatorOutputSubgroup& subgroup);
    void _parseChannelTable(const QJsonObject& json, ActuatorOutputs::ActuatorOutputSubgroup& subgroup);
    ActuatorOutputs::ConfigParameter* _parseConfigParameter(const QJsonObject& json, QObject* parent);
    void _parseFunctions(const QJsonObject& json);
    void _parseActuatorTypes(const QJsonObject& json);
    void _assignFunctionTypes();
    void _parseMixerOptions(const QJsonArray& json);
    void _parseRules(const QJsonArray& json);
    Condition _subscribedCondition(const QString& text);

    ParameterManager* _parameters = nullptr; // the vehicle's
    QObject* _owner = nullptr;
    SubscribeFact _subscribeFact;

    Condition _showUiCondition;
    Mixer::Functions _functions;
    Mixer::ActuatorTypes _actuatorTypes;
    Mixer::MixerOptions _mixerOptions;
    Mixer::Rules _rules;
};
