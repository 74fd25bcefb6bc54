// VehicleCameraControl: the rules a camera definition's options carry. Exclusions hide settings
// while an option is chosen, ranges replace another parameter's choices while an option is chosen
// and a condition holds, updates re-read parameters the camera changes by itself. Values are
// compared as the fact's raw value text against the option values as the file writes them.

#include "CameraVehicle.h"
#include "Fact.h"
#include "KVXCameraOptionExclusion.h"
#include "KVXCameraOptionRange.h"
#include "KVXCameraParamIO.h"
#include "KVXLoggingCategory.h"
#include "VehicleCameraControl.h"

#include <QtCore/QRegularExpression>

KVX_DECLARE_LOGGING_CATEGORY(CameraControlLog)
KVX_DECLARE_LOGGING_CATEGORY(CameraControlVerboseLog)

void VehicleCameraControl::parameterFactChanged(Fact* fact)
{
    // _updateRanges reads the fact's name without a check of its own, so null has to end here.
    if (!fact) {
        return;
    }
    // The active list is rebuilt from all exclusions whichever fact changed, while the ranges are
    // narrowed down to those that involve this fact.
    _updateActiveList();
    _updateRanges(fact);
}

void VehicleCameraControl::_updateActiveList()
{
    QStringList exclusionList;
    for (const KVXCameraOptionExclusion* const exclusion : std::as_const(_valueExclusions)) {
        const Fact* const fact = _definitionFact(exclusion->param);
        if (fact && fact->rawValueString() == exclusion->value) {
            exclusionList.append(exclusion->exclusions);
        }
    }
    QStringList active;
    // Walking _settings keeps the definition's order, so the comparison below sees a difference
    // only when a setting was really hidden or shown again.
    for (const QString& name : std::as_const(_settings)) {
        if (!exclusionList.contains(name)) {
            active.append(name);
        }
    }
    if (active == _activeSettings) {
        return;
    }
    qCDebug(CameraControlVerboseLog) << "Excluding" << exclusionList;
    // Replaced before the signals go out, because _activeFact consults this list when the
    // listeners ask for their facts.
    _activeSettings = active;
    emit activeSettingsChanged();
    // The setting facts of the interface hang on the active list and are announced with this.
    if (_paramComplete) {
        emit parametersReady();
    }
}

// Works in two passes before anything is changed. The first finds the ranges that now hold, the
// second finds targets of this fact's ranges where none holds, and only then are the choices set
// or put back. If an option with a range on another parameter is chosen, the first pass sets the
// shorter choices; when it is left again, the second restores the file's.
void VehicleCameraControl::_updateRanges(Fact* fact)
{
    const QString name = fact->name();
    // A range matters if the changed fact is its own parameter or is named in its condition.
    // Targets already in the given list are passed over.
    const auto considered = [&name](const KVXCameraOptionRange* range, const QStringList& done) {
        return !done.contains(range->targetParam) && (range->param == name || range->condition.contains(name));
    };
    QList<QPair<Fact*, const KVXCameraOptionRange*>> rangesSet;
    QStringList changedList;
    for (const KVXCameraOptionRange* const range : std::as_const(_optionRanges)) {
        // The first range that holds claims its target in changedList, and further ranges for that
        // target are then skipped.
        if (!considered(range, changedList)) {
            continue;
        }
        Fact* const paramFact = _definitionFact(range->param);
        Fact* const targetFact = _definitionFact(range->targetParam);
        if (!paramFact || !targetFact || paramFact->rawValueString() != range->value
            || !_processConditionTest(range->condition)) {
            continue;
        }
        if (targetFact->enumStrings() != range->optNames) {
            // A later range for the same target replaces an earlier one.
            rangesSet.removeIf([targetFact](const auto& entry) { return entry.first == targetFact; });
            rangesSet.append({ targetFact, range });
        }
        // Recorded even if the choices already match. Otherwise the second pass would take the
        // target for unclaimed and put the file's choices back.
        changedList.append(range->targetParam);
    }
    QList<Fact*> rangesReset;
    QStringList resetList;
    for (const KVXCameraOptionRange* const range : std::as_const(_optionRanges)) {
        if (!considered(range, changedList) || resetList.contains(range->targetParam)) {
            continue;
        }
        Fact* const targetFact = _definitionFact(range->targetParam);
        if (!targetFact) {
            continue;
        }
        // Only the names are compared, and a target that already shows the file's choices is not
        // set again.
        if (targetFact->enumStrings() != _originalOptNames.value(range->targetParam)) {
            rangesReset.append(targetFact);
        }
        resetList.append(range->targetParam);
    }
    QStringList updated;
    // Called after the new choices are in place, and emits at most once for each target.
    const auto announce = [&updated](Fact* target) {
        if (!updated.contains(target->name())) {
            emit target->enumsChanged();
            updated.append(target->name());
        }
    };
    for (const auto& [target, range] : std::as_const(rangesSet)) {
        qCDebug(CameraControlVerboseLog) << "Range of" << range->param << "sets" << target->name() << range->optNames;
        target->setEnumInfo(range->optNames, range->optVariants);
        announce(target);
    }
    for (Fact* const target : std::as_const(rangesReset)) {
        qCDebug(CameraControlVerboseLog) << "Choices of" << target->name() << "back to the file's";
        target->setEnumInfo(_originalOptNames.value(target->name()), _originalOptValues.value(target->name()));
        announce(target);
    }
    const auto updates = _requestUpdates.constFind(name);
    if (updates != _requestUpdates.constEnd()) {
        for (const QString& update : *updates) {
            // A name waits in the queue once, however many changes ask for it before the timer
            // fires.
            if (!_updatesToRequest.contains(update)) {
                _updatesToRequest.append(update);
            }
        }
    }
    if (!_updatesToRequest.isEmpty()) {
        // Changes within the delay share one round of requests: the first timer to fire sends the
        // whole queue and empties it, and later ones find nothing to do.
        QTimer::singleShot(_vehicle.timing().queuedParamsMs, this, &VehicleCameraControl::_requestQueuedParameters);
    }
}

bool VehicleCameraControl::_processConditionTest(const QString& conditionTest)
{
    if (conditionTest.isEmpty()) {
        return true;
    }
    static const QRegularExpression spaces(QStringLiteral(" +"));
    // Comparisons stand at even positions and the joining words at odd ones, so a comparison must
    // not contain spaces.
    const QStringList parts = conditionTest.split(spaces, Qt::SkipEmptyParts);
    // No precedence: "A OR B AND C" is "(A OR B) AND C".
    bool result = true;
    bool andMode = true;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        // A comparison is evaluated only if it can change the result. In "A=1 OR B=2 AND C=3" with
        // A at 1 and C at 0, A gives true, B is skipped, and C then makes the whole false.
        if (andMode && result) {
            result = _processCondition(parts.at(i));
        } else if (!andMode && !result) {
            result = _processCondition(parts.at(i));
        }
        if (i + 1 < parts.size()) {
            // Upper or lower case does not matter, and a word other than AND works as OR.
            andMode = parts.at(i + 1).toUpper() == QLatin1String("AND");
        }
    }
    return result;
}

bool VehicleCameraControl::_processCondition(const QString& condition)
{
    enum Operator { Differs, Equals, Greater, Smaller };
    // The order matters: "A!=1" also contains "=", so testing that first would split it into "A!"
    // and "1".
    static const struct {
        const char* text;
        Operator op;
    } operators[] = { { "!=", Differs }, { "=", Equals }, { ">", Greater }, { "<", Smaller } };
    for (const auto& candidate : operators) {
        const QLatin1String text(candidate.text);
        if (!condition.contains(text)) {
            continue;
        }
        const QStringList parts = condition.split(text, Qt::SkipEmptyParts);
        // Empty parts are dropped, so "A=" leaves a single part. That ends the search and the
        // condition is logged and counts as false.
        if (parts.size() != 2) {
            break;
        }
        const Fact* const fact = _definitionFact(parts.at(0));
        if (!fact) {
            qCWarning(CameraControlLog) << "Invalid condition parameter:" << parts.at(0) << "in" << condition;
            // An unknown parameter makes the comparison false, so a range that depends on it alone
            // does not apply.
            return false;
        }
        const QString value = fact->rawValueString();
        switch (candidate.op) {
        case Differs:
            return value != parts.at(1);
        case Equals:
            return value == parts.at(1);
        case Greater:
            return value > parts.at(1);
        case Smaller:
            return value < parts.at(1);
        }
    }
    qCWarning(CameraControlLog) << "Invalid condition" << condition;
    return false;
}

// Turns the option texts of each range into values of the target's type, which _updateRanges later
// hands to setEnumInfo. It must run before the first range is applied, and once per loaded
// definition, since the values are appended to what is there.
void VehicleCameraControl::_loadRangeValues()
{
    for (KVXCameraOptionRange* const range : std::as_const(_optionRanges)) {
        const Fact* const target = _definitionFact(range->targetParam);
        if (!target || !target->metaData()) {
            continue;
        }
        for (const QString& text : range->optValues) {
            QVariant value;
            QString error;
            if (target->metaData()->convertAndValidateRaw(text, false, value, error)) {
                range->optVariants.append(value);
            } else {
                qCWarning(CameraControlLog)
                    << "Invalid roption value, name:" << range->targetParam << " type:" << int(target->type())
                    << " value:" << text << " error:" << error;
            }
        }
    }
}

void VehicleCameraControl::_requestQueuedParameters()
{
    for (const QString& name : std::as_const(_updatesToRequest)) {
        // A name without a parameter handler is passed over and leaves the queue with the rest.
        if (KVXCameraParamIO* const io = _paramIO.value(name, nullptr)) {
            io->paramRequest(true);
        }
    }
    _updatesToRequest.clear();
}
