/*
 * Turns a completed set of health results into the values the user interface binds to. Each
 * accepted update rebuilds the problem list for the current mode group, then derives the arm,
 * take-off and mission permissions and the GPS colour, and ends with one signal for all of them.
 * setModeGroups has to be called beforehand for the take-off and mission permissions to be
 * refreshed.
 */
#include "HealthAndArmingCheckReport.h"

#include "HealthAndArmingCheckProblem.h"
#include "HealthResults.h"
#include "QmlObjectListModel.h"

#include <QtCore/QLoggingCategory>

namespace {

constexpr uint8_t autopilotComponentId = 1;

// The high four bits are masked off first: 0x73 has level 3 and gives "error", 0x36 has level 6
// and gives an empty string.
QString severityForLogLevels(uint8_t logLevels)
{
    const int level = logLevels & 0xF;
    if (level <= 3) {
        return QStringLiteral("error");
    }
    if (level == 4) {
        return QStringLiteral("warning");
    }
    return QString();
}

} // namespace

HealthAndArmingCheckReport::HealthAndArmingCheckReport(QObject* parent)
    : QObject(parent)
    , _problemsForCurrentMode(new QmlObjectListModel(this))
{
}

HealthAndArmingCheckReport::~HealthAndArmingCheckReport()
{
    // The problems are created without a parent, so they are deleted here; the model itself goes
    // later as a child of this object.
    _problemsForCurrentMode->clearAndDeleteContents();
}

void HealthAndArmingCheckReport::setModeGroups(int takeoffModeGroup, int missionModeGroup)
{
    // Takes effect at the next update; nothing is recomputed or signalled here.
    _takeoffModeGroup = takeoffModeGroup;
    _missionModeGroup = missionModeGroup;
}

void HealthAndArmingCheckReport::update(uint8_t componentId, const events::HealthResults& results, int currentModeGroup)
{
    if (componentId != autopilotComponentId) {
        return;
    }
    if (currentModeGroup == -1) {
        qWarning() << "Flight mode group not set";
        return;
    }
    _supported = true;
    _problemsForCurrentMode->clearAndDeleteContents();
    _hasWarningsOrErrors = false;

    for (const events::HealthProblem& problem : results.problemsForModeGroup(currentModeGroup)) {
        const QString severity = severityForLogLevels(problem.logLevels);
        if (!severity.isEmpty()) {
            _hasWarningsOrErrors = true;
        }
        QString description = QString::fromStdString(problem.description);
        description.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
        _problemsForCurrentMode->append(
            new HealthAndArmingCheckProblem(QString::fromStdString(problem.message), description, severity));
    }

    _canArm = results.canArm(currentModeGroup);
    // With an unknown group the last value stays, which is true until a first result says
    // otherwise. Being able to take off means being allowed to arm in the take-off group.
    if (_takeoffModeGroup != -1) {
        _canTakeoff = results.canArm(_takeoffModeGroup);
    }
    if (_missionModeGroup != -1) {
        _canStartMission = results.canArm(_missionModeGroup);
    }

    const auto& components = results.results().healthComponents;
    const auto gps = components.find("gps");
    if (gps != components.end()) {
        const events::HealthComponentStatus& status = gps->second;
        // Errors are tested before warnings, so a component with both is red. Without a "gps"
        // entry the previous colour stays.
        if (status.healthError || status.armingCheckError) {
            _gpsState = QStringLiteral("red");
        } else if (status.healthWarning || status.armingCheckWarning) {
            _gpsState = QStringLiteral("yellow");
        } else {
            _gpsState = QStringLiteral("green");
        }
    }
    emit updated();
}
