/*
 * Ties the vehicle's parameters to the actuator page: outputs, test sliders, actions, mixer and
 * geometry picture. load() only stores the JSON document; init() parses it, drops outputs that can
 * show nothing and runs the first refresh. From then on a change of a subscribed Fact or a mixer
 * parameter leads to parametersChanged(), which brings everything derived from the parameters up
 * to date in a fixed order. The geometry list built at the end of that pass also carries the
 * highlights that motor assignment works with. The picture provider is shared between vehicles, so
 * its owner is checked before most uses.
 */
#include "Actuators.h"

#include "ActuatorAction.h"
#include "ActuatorActionGroup.h"
#include "ActuatorGeometry.h"
#include "ActuatorMetadata.h"
#include "ActuatorOutput.h"
#include "ActuatorOutputChannelConfig.h"
#include "ActuatorOutputSubgroup.h"
#include "ActuatorTest.h"
#include "ActuatorTestActuator.h"
#include "ActuatorsConfigLog.h"
#include "Fact.h"
#include "MixerChannel.h"
#include "MixerConfigGroup.h"
#include "Mixers.h"
#include "MotorAssignment.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleGeometryImageProvider.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

#include <algorithm>

using ActuatorOutputs::ActuatorOutput;
using ActuatorOutputs::ActuatorOutputSubgroup;
using ActuatorOutputs::ChannelConfigInstance;
using GeometryImage::VehicleGeometryImageProvider;

namespace {

// These are keys into the metadata's actuator types. "DEFAULT" serves as the fallback for
// functions that no range covers.
constexpr const char* motorTypeName = "motor";
constexpr const char* defaultTypeName = "DEFAULT";

// Passes a missing vehicle on as a null parameter manager, so the constructor can build its
// members without one.
ParameterManager* parametersOf(Vehicle* vehicle)
{
    return vehicle ? vehicle->parameterManager() : nullptr;
}

} // namespace

Actuators::Actuators(QObject* parent, Vehicle* vehicle)
    : QObject(parent)
    , _actuatorOutputs(new QmlObjectListModel(this))
    , _actuatorActions(new QmlObjectListModel(this))
    , _vehicle(vehicle)
    , _metadata(
          std::make_unique<ActuatorMetadata>(parametersOf(vehicle), this, [this](Fact* fact) { _subscribeFact(fact); }))
    , _actuatorTest(std::make_unique<ActuatorTesting::ActuatorTest>(vehicle))
    , _mixer(std::make_unique<Mixer::Mixers>(parametersOf(vehicle)))
    , _motorAssignment(std::make_unique<MotorAssignment>(nullptr, vehicle, _actuatorOutputs))
{
    qRegisterMetaType<Actuators*>("Actuators*");
    // A mixer parameter runs the whole refresh, while a geometry parameter only has the picture
    // rebuilt.
    connect(_mixer.get(), &Mixer::Mixers::paramChanged, this, &Actuators::parametersChanged);
    connect(_mixer.get(), &Mixer::Mixers::geometryParamChanged, this, &Actuators::updateGeometryImage);
    // The picture and the identification button follow the geometry that is active.
    connect(_mixer.get(), &Mixer::Mixers::groupsChanged, this, &Actuators::isMultirotorChanged);
    connect(_motorAssignment.get(), &MotorAssignment::activeChanged, this, &Actuators::motorAssignmentActiveChanged);
    connect(_motorAssignment.get(), &MotorAssignment::messageChanged, this, &Actuators::motorAssignmentMessageChanged);
    connect(_motorAssignment.get(), &MotorAssignment::onAbort, this, [this] { _highlightActuators(false); });
}

Actuators::~Actuators()
{
    // The picture no longer draws a vehicle that is gone.
    VehicleGeometryImageProvider* const provider = VehicleGeometryImageProvider::instance();
    // Clears the picture only if this object owns it; otherwise closing one vehicle would blank
    // the picture of another.
    if (provider->owner() == this) {
        provider->show(nullptr, {});
    }
    // Groups, channels and columns are children of this object and hold the parameters' Facts; the
    // mixer's rows go first, cut off their Facts.
    _mixer.reset();
    // Has to go before the QObject base deletes the children, because it was given the output
    // list, which is one of them.
    _motorAssignment.reset();
}

void Actuators::registerVehicleHook(MultiVehicleManager& manager)
{
    manager.setActuatorsHook([](Vehicle& vehicle, QObject* made, const QString& metadataFile) -> QObject* {
        // The cast gives null for a null pointer as well as for an object of another type. So the
        // first call creates the object as a child of the vehicle, and later calls load into the
        // existing one.
        auto* actuators = qobject_cast<Actuators*>(made);
        if (!actuators) {
            actuators = new Actuators(&vehicle, &vehicle);
        }
        actuators->load(metadataFile);
        return actuators;
    });
}

void Actuators::load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Drops a document loaded earlier, so that init() cannot parse the contents of a previous
        // file.
        _jsonMetadata = QJsonDocument();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Decoding and encoding again replaces invalid UTF-8 bytes with replacement characters.
    // Without it, one bad byte inside a string would make the JSON parser reject the whole
    // document.
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    _jsonMetadata = QJsonDocument::fromJson(text.toUtf8());
}

void Actuators::init()
{
    // After one successful parse further calls do nothing, even if load() has stored another
    // document since.
    if (_initialized) {
        return;
    }
    ParameterManager* const parameters = parametersOf(_vehicle);
    if (!parameters || !parameters->parametersReady()) {
        qCWarning(ActuatorsConfigLog) << "Incorrect calling order, parameters not yet ready";
    }
    // A failed parse leaves _initialized false, so init() can be called again after another
    // load().
    if (!_parseJson(_jsonMetadata)) {
        return;
    }
    _jsonMetadata = QJsonDocument();

    // Groups that can show nothing: no enable switch and no output-function parameter.
    for (int i = 0; i < _actuatorOutputs->count();) {
        auto* const output = _actuatorOutputs->objectAt<ActuatorOutput*>(i);
        if (!output->enableParam() && !output->hasExistingOutputFunctionParams()) {
            // The index stays where it is, because the next output moves into the gap: with A, B,
            // C and B removed at 1, C is now at 1 and is looked at next.
            _actuatorOutputs->removeAt(i);
            output->deleteLater();
        } else {
            ++i;
        }
    }
    emit actuatorOutputsChanged();
    // The first full pass; sliders, actions, function choices and picture are all derived here.
    parametersChanged();
}

bool Actuators::_parseJson(const QJsonDocument& document)
{
    // The parser fills the output list directly. The mixer is set up from the same metadata before
    // _initialized is set, so the page is not offered with an unprepared mixer.
    if (!_metadata->parse(document, *_actuatorOutputs)) {
        return false;
    }
    _mixer->reset(_metadata->actuatorTypes(), _metadata->mixerOptions(), _metadata->functions(), _metadata->rules());
    _initialized = true;
    return true;
}

bool Actuators::shouldShowUi() const
{
    // The condition is not evaluated before a successful init(); until then the page stays hidden.
    return _initialized && _metadata->showUiCondition().evaluate();
}

bool Actuators::isMultirotor() const
{
    return _mixer->configuredType() == QLatin1String("multirotor");
}

bool Actuators::motorAssignmentActive() const
{
    return _motorAssignment->active();
}

QString Actuators::motorAssignmentMessage() const
{
    return _motorAssignment->message();
}

ActuatorOutput* Actuators::selectedActuatorOutput() const
{
    // The stored index can be out of range, for instance 0 with an empty list, so callers have to
    // expect null.
    if (_selectedActuatorOutput < 0 || _selectedActuatorOutput >= _actuatorOutputs->count()) {
        return nullptr;
    }
    return _actuatorOutputs->objectAt<ActuatorOutput*>(_selectedActuatorOutput);
}

void Actuators::selectActuatorOutput(int index)
{
    // An index out of range selects the first output, not the nearest: with three outputs, 5
    // becomes 0. The signal is emitted even if the selection stays the same.
    _selectedActuatorOutput = index < 0 || index >= _actuatorOutputs->count() ? 0 : index;
    emit selectedActuatorOutputChanged();
}

void Actuators::_subscribeFact(Fact* fact)
{
    // One Fact can be offered more than once. The set keeps it to a single connection; a second
    // one would run the whole refresh twice for each change.
    if (!fact || _subscribedFacts.contains(fact)) {
        return;
    }
    connect(fact, &Fact::rawValueChanged, this, &Actuators::parametersChanged);
    _subscribedFacts.insert(fact);
}

void Actuators::parametersChanged()
{
    // Comes first, because the labels, the required functions and the geometry read further down
    // are all taken from the mixer.
    _mixer->update();

    const Mixer::Functions& functions = _metadata->functions();
    QList<int> assignedFunctions;
    for (int i = 0; i < _actuatorOutputs->count(); ++i) {
        auto* const output = _actuatorOutputs->objectAt<ActuatorOutput*>(i);
        QStringList notes;
        QList<Fact*> channelFunctions;
        output->getAllChannelFunctions(channelFunctions);
        for (Fact* const fact : std::as_const(channelFunctions)) {
            const int function = fact->rawValue().toInt();
            // Function 0 means that the channel is unassigned. It is kept out of the list, and so
            // gets no test slider, but can still have a note.
            if (function != 0) {
                assignedFunctions.append(function);
            }
            const auto entry = functions.constFind(function);
            if (entry != functions.cend() && !entry->note.isEmpty() && entry->noteCondition.evaluate()) {
                // Notes are gathered per channel: two channels of one output with the same
                // function put its note into the list twice.
                notes.append(entry->note);
            }
        }
        output->setNotes(notes);
        for (int s = 0; s < output->subgroups()->count(); ++s) {
            auto* const subgroup = output->subgroups()->objectAt<ActuatorOutputSubgroup*>(s);
            for (int c = 0; c < subgroup->channelConfigs()->count(); ++c) {
                subgroup->channelConfigs()->objectAt<ActuatorOutputs::ChannelConfig*>(c)->reevaluate();
            }
        }
    }
    // Puts the test sliders in order of function number. It also decides which motor comes last,
    // and ActuatorTest takes the range of the "All Motors" slider from that one.
    std::sort(assignedFunctions.begin(), assignedFunctions.end());

    QSet<int> seenFunctions;
    // Fills seenFunctions, which the check for required functions below depends on.
    _updateTestActuators(assignedFunctions, seenFunctions);

    bool unset = false;
    for (const int function : _mixer->getFunctions(true)) {
        // One required function without a channel is enough, so the search ends at the first.
        if (!seenFunctions.contains(function)) {
            unset = true;
            break;
        }
    }
    _hasUnsetRequiredFunctions = unset;
    emit hasUnsetRequiredFunctionsChanged();

    _updateFunctionMetadata();
    _updateActuatorActions();
    updateGeometryImage();
}

void Actuators::_updateTestActuators(const QList<int>& assignedFunctions, QSet<int>& seenFunctions)
{
    const Mixer::Functions& functions = _metadata->functions();
    const Mixer::ActuatorTypes& types = _metadata->actuatorTypes();
    QList<ActuatorTesting::Actuator*> actuators;
    for (const int function : assignedFunctions) {
        // Several channels may carry the same function, but it gets one slider: 101, 101, 102
        // gives two actuators.
        if (seenFunctions.contains(function)) {
            continue;
        }
        // Seen before the exclusion: an excluded function on a required group counts as assigned.
        seenFunctions.insert(function);
        const QString label = _mixer->getSpecificLabelForFunction(function);
        const auto entry = functions.constFind(function);
        if (entry != functions.cend() && entry->excludeFromActuatorTesting) {
            continue;
        }
        bool found = false;
        for (auto type = types.cbegin(); type != types.cend(); ++type) {
            // Both ends belong to the range, and the first type that matches wins. A type with the
            // range 101 to 108 takes 101 as well as 108.
            if (function >= type->functionMin && function <= type->functionMax) {
                actuators.append(new ActuatorTesting::Actuator(_actuatorTest.get(), label, type->values.min,
                    type->values.max, type->values.defaultVal, function, type.key() == QLatin1String(motorTypeName)));
                found = true;
                break;
            }
        }
        const auto fallback = types.constFind(QLatin1String(defaultTypeName));
        // A function outside all ranges takes its limits from the "DEFAULT" type and does not
        // count as a motor. Without such a type it gets no slider, though it stays in
        // seenFunctions.
        if (!found && fallback != types.cend()) {
            actuators.append(new ActuatorTesting::Actuator(_actuatorTest.get(), label, fallback->values.min,
                fallback->values.max, fallback->values.defaultVal, function, false));
        }
    }
    // Called even with an empty list, so that functions which lost their channel are stopped. Each
    // call replaces all actuators and turns running ones into stop requests, so a parameter change
    // during a test ends the movement.
    _actuatorTest->updateFunctions(actuators);
}

void Actuators::_updateFunctionMetadata()
{
    // A vehicle whose parameter metadata gives the output-function parameters no choices: the
    // document's functions stand in, so that each channel offers function names, not numbers.
    const Mixer::Functions& documentFunctions = _metadata->functions();
    if (!documentFunctions.isEmpty()) {
        QStringList documentStrings;
        QVariantList documentValues;
        for (auto function = documentFunctions.cbegin(); function != documentFunctions.cend(); ++function) {
            documentStrings.append(function->label);
            documentValues.append(function.key());
        }
        for (int i = 0; i < _actuatorOutputs->count(); ++i) {
            _actuatorOutputs->objectAt<ActuatorOutput*>(i)->forEachOutputFunction(
                [&](ActuatorOutputSubgroup*, ChannelConfigInstance*, Fact* fact) {
                    // Choices that the vehicle's own metadata supplies are left as they are here.
                    // Once filled, a Fact is no longer empty and is skipped on the next pass.
                    if (fact->enumStrings().isEmpty()) {
                        fact->setEnumInfo(documentStrings, documentValues);
                        // The mixer's labels go into the new choices below.
                        _usedMixerLabels.clear();
                    }
                });
        }
    }

    const QSet<int> mixerFunctions = _mixer->getFunctions(false);
    QMap<int, QString> labels;
    for (const int function : mixerFunctions) {
        labels.insert(function, _mixer->getSpecificLabelForFunction(function));
    }
    // Rewriting the choices of every channel is only needed when the mixer's functions or their
    // names change. Assigning another function to a channel normally ends here.
    if (labels == _usedMixerLabels) {
        return;
    }
    _usedMixerLabels = labels;

    // Typed functions the active geometry does not use. Walks the enumerations rather than the
    // ranges, which come from the file and may be huge.
    const Mixer::ActuatorTypes& types = _metadata->actuatorTypes();
    // A function the mixer uses is never unused. Otherwise it has to lie in the range of a type
    // other than "DEFAULT"; functions outside those ranges, such as ones without an actuator type,
    // remain on offer.
    const auto unused = [&](int function) {
        if (mixerFunctions.contains(function)) {
            return false;
        }
        for (auto type = types.cbegin(); type != types.cend(); ++type) {
            if (type.key() != QLatin1String(defaultTypeName) && function >= type->functionMin
                && function <= type->functionMax) {
                return true;
            }
        }
        return false;
    };

    for (int i = 0; i < _actuatorOutputs->count(); ++i) {
        _actuatorOutputs->objectAt<ActuatorOutput*>(i)->forEachOutputFunction(
            [&](ActuatorOutputSubgroup*, ChannelConfigInstance*, Fact* fact) {
                QStringList strings = fact->enumStrings();
                QVariantList values = fact->enumValues();
                if (strings.isEmpty()) {
                    return;
                }
                // Renames the functions that are already offered and inserts the missing ones.
                // This also brings back a function that was removed under an earlier geometry,
                // once the new one uses it.
                for (auto label = labels.cbegin(); label != labels.cend(); ++label) {
                    const int function = label.key();
                    qsizetype position = -1;
                    qsizetype insertAt = values.size();
                    for (qsizetype v = 0; v < values.size(); ++v) {
                        const int value = values.at(v).toInt();
                        if (value == function) {
                            position = v;
                            break;
                        }
                        // Remembers only the first larger value; insertAt still being the size
                        // means none was found yet. For 102 in 0, 101, 103 it becomes 2, giving 0,
                        // 101, 102, 103. With no larger value the function goes to the end.
                        if (value > function && insertAt == values.size()) {
                            insertAt = v;
                        }
                    }
                    if (position >= 0) {
                        strings[position] = label.value();
                    } else {
                        // Strings and values belong together by position, so each insertion or
                        // removal has to be made in both at the same index.
                        values.insert(insertAt, function);
                        strings.insert(insertAt, label.value());
                    }
                }
                // The channel's own function stays, so that it reads as what the channel does.
                const int assigned = fact->rawValue().toInt();
                // Runs backwards, because a removal shifts only the entries behind it, which have
                // already been checked.
                for (qsizetype v = values.size() - 1; v >= 0; --v) {
                    if (values.at(v).toInt() != assigned && unused(values.at(v).toInt())) {
                        values.removeAt(v);
                        strings.removeAt(v);
                    }
                }
                fact->setEnumInfo(strings, values);
            });
    }
}

void Actuators::_updateActuatorActions()
{
    // The groups are rebuilt from nothing on each pass, so pointers to earlier groups must not be
    // kept.
    _actuatorActions->clearAndDeleteContents();
    const Mixer::Functions& functions = _metadata->functions();
    QSet<int> handled;
    for (int i = 0; i < _actuatorOutputs->count(); ++i) {
        _actuatorOutputs->objectAt<ActuatorOutput*>(i)->forEachOutputFunction(
            [&](ActuatorOutputSubgroup* subgroup, ChannelConfigInstance*, Fact* fact) {
                const int function = fact->rawValue().toInt();
                const auto entry = functions.constFind(function);
                // Skips unassigned channels, functions that already have actions and functions the
                // document does not describe.
                if (function == 0 || handled.contains(function) || entry == functions.cend()) {
                    return;
                }
                for (const ActuatorActions::ActionConfig& config : subgroup->actions()) {
                    if (!config.condition.evaluate()) {
                        continue;
                    }
                    // An empty type list means that the action applies to functions of any type.
                    if (!config.actuatorTypes.isEmpty() && !config.actuatorTypes.contains(entry->actuatorType)) {
                        continue;
                    }
                    auto* const action = new ActuatorActions::Action(nullptr, config, entry->label, function, _vehicle);
                    ActuatorActions::ActionGroup* group = nullptr;
                    for (int g = 0; g < _actuatorActions->count(); ++g) {
                        auto* const candidate = _actuatorActions->objectAt<ActuatorActions::ActionGroup*>(g);
                        // There is one group per action type, created when its first action turns
                        // up, so the groups follow the order in which channels and configurations
                        // are met.
                        if (candidate->type() == config.type) {
                            group = candidate;
                            break;
                        }
                    }
                    if (!group) {
                        group = new ActuatorActions::ActionGroup(
                            this, ActuatorActions::ActionConfig::typeToLabel(config.type), config.type);
                        _actuatorActions->append(group);
                    }
                    group->addAction(action);
                    // Marked inside the loop, so the remaining configurations of this subgroup
                    // still add their actions while a second channel with the function is skipped.
                    // A function for which nothing matched stays unmarked and can get its actions
                    // from another subgroup.
                    handled.insert(function);
                }
            });
    }
    emit actuatorActionsChanged();
}

void Actuators::updateGeometryImage()
{
    // Keeps the old list, since the rebuilt entries come without the highlights that were set on
    // it.
    const QList<ActuatorGeometry> previous = _geometry;
    _geometry.clear();
    const Mixer::ActuatorTypes& types = _mixer->actuatorTypes();
    for (int g = 0; g < _mixer->groups()->count(); ++g) {
        auto* const group = _mixer->groups()->objectAt<Mixer::MixerConfigGroup*>(g);
        for (int c = 0; c < group->channels()->count(); ++c) {
            ActuatorGeometry geometry;
            if (group->channels()->objectAt<Mixer::MixerChannel*>(c)->getGeometry(types, group->group(), geometry)) {
                _geometry.append(geometry);
            }
        }
    }
    // Highlights survive a redraw of the same motors.
    if (_geometry.size() == previous.size()) {
        for (qsizetype i = 0; i < _geometry.size(); ++i) {
            // Compares position by position, so a highlight moves over only to an entry of the
            // same type and index. If the number of entries changed, all highlights are dropped.
            if (_geometry.at(i).type == previous.at(i).type && _geometry.at(i).index == previous.at(i).index) {
                _geometry[i].highlight = previous.at(i).highlight;
            }
        }
    }
    _publishGeometry();
    // Has to follow the rebuild, because numMotors() counts the entries of _geometry.
    _motorAssignmentEnabled = numMotors() > 0;
    emit motorAssignmentEnabledChanged();
}

void Actuators::_publishGeometry()
{
    VehicleGeometryImageProvider* const provider = VehicleGeometryImageProvider::instance();
    // A picture without an owner is taken over; one that belongs to another object is left alone.
    if (provider->owner() && provider->owner() != this) {
        return; // another vehicle's page shows the picture
    }
    provider->show(this, _geometry);
    // The value itself carries no meaning. Flipping it makes the property differ each time, so
    // that bindings on it react.
    _imageRefreshFlag = !_imageRefreshFlag;
    emit imageRefreshFlagChanged();
}

void Actuators::showGeometryImage()
{
    // Takes the picture over whoever owns it, unlike _publishGeometry(). After this the refreshes
    // of this object reach the picture, and those of the former owner do not.
    VehicleGeometryImageProvider::instance()->show(this, _geometry);
    _imageRefreshFlag = !_imageRefreshFlag;
    emit imageRefreshFlagChanged();
}

int Actuators::numMotors() const
{
    return int(std::count_if(_geometry.cbegin(), _geometry.cend(),
        [](const ActuatorGeometry& actuator) { return actuator.type == ActuatorGeometry::Type::Motor; }));
}

void Actuators::_highlightActuators(bool on)
{
    for (ActuatorGeometry& entry : _geometry) {
        if (entry.type == ActuatorGeometry::Type::Motor) {
            entry.highlight = on;
        }
    }
    // Rebuilds _geometry from the mixer; the flags just set survive because they are carried over
    // from the previous list.
    updateGeometryImage();
}

void Actuators::imageClicked(float x, float y)
{
    VehicleGeometryImageProvider* const provider = VehicleGeometryImageProvider::instance();
    if (provider->owner() != this) {
        return; // the click targets drawn are another vehicle's
    }
    const int motorIndex = provider->getHighlightedMotorIndexAtPos(QPointF(x, y));
    // Outside a motor assignment a click changes nothing.
    if (!_motorAssignment->active()) {
        return;
    }
    bool cleared = false;
    for (ActuatorGeometry& entry : _geometry) {
        // Only a motor still highlighted counts. A click on one already chosen, or on none, leaves
        // cleared false, so no motor is selected twice in a run.
        if (entry.type == ActuatorGeometry::Type::Motor && entry.index == motorIndex && entry.highlight) {
            entry.highlight = false;
            cleared = true;
        }
    }
    updateGeometryImage();
    if (cleared) {
        _motorAssignment->selectMotor(motorIndex);
    }
}

bool Actuators::initMotorAssignment()
{
    const int motors = numMotors();
    const Mixer::ActuatorTypes& types = _metadata->actuatorTypes();
    const auto motor = types.constFind(QLatin1String(motorTypeName));
    // Without a motor type there is no first function number to assign from, so the assignment
    // cannot be set up.
    if (motor == types.cend()) {
        qCWarning(ActuatorsConfigLog) << "Actuator type 'motor' not found";
        return false;
    }
    // Hands over the selected output, the first motor function and the number of motors in the
    // current geometry.
    return _motorAssignment->initAssignment(_selectedActuatorOutput, motor->functionMin, motors);
}

void Actuators::startMotorAssignment()
{
    // All motors are lit before the start, because imageClicked() accepts only highlighted ones;
    // each choice then puts one out.
    _highlightActuators(true);
    _motorAssignment->start();
}

void Actuators::spinCurrentMotor()
{
    _motorAssignment->spinTimeout();
}

void Actuators::abortMotorAssignment()
{
    // The highlights are not cleared here but by the constructor's connection to onAbort.
    _motorAssignment->abort();
}
