/*
 * Gives QML pages access to the parameters of one vehicle, chosen when the controller is built.
 * Lookups go to that vehicle's ParameterManager, and a parameter that is not there is reported
 * through _reportMissingParameter. For parameters expected later, getMissingParameters requests
 * them and a single-shot timer polls until all have arrived, then missingParametersAvailable is
 * emitted.
 */
#include "FactPanelController.h"

#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "Vehicle.h"

#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(FactPanelControllerLog, "kvx.factsystem.factcontrols.factpanelcontroller")

namespace {

// Dynamic property of the vehicle: the "component:name" entries already reported for it.
constexpr const char* reportedMissingProperty = "_kvxReportedMissingParameters";

} // namespace

FactPanelController::FactPanelController(QObject* parent)
    : QObject(parent)
{
    MultiVehicleManager* vehicleManager = MultiVehicleManager::instance();
    // Without an active vehicle the offline editing vehicle stands in, and _autopilot is not
    // assigned here.
    _vehicle = vehicleManager->activeVehicle();
    if (_vehicle) {
        _autopilot = _vehicle->autopilotPlugin();
    } else {
        _vehicle = vehicleManager->offlineEditingVehicle();
    }

    _missingParametersTimer.setInterval(missingParametersPollMsecs);
    // Each check starts the next wait itself, so polling ends by simply not restarting the timer.
    _missingParametersTimer.setSingleShot(true);
    connect(&_missingParametersTimer, &QTimer::timeout, this, &FactPanelController::_checkForMissingParameters);
}

// Has to run before QML that imports these modules is loaded.
void FactPanelController::registerQmlTypes()
{
    qmlRegisterType<FactPanelController>("Korvane.FactSystem", 1, 0, "FactPanelController");
    qmlRegisterUncreatableType<ParameterManager>(
        "Korvane.Vehicle", 1, 0, "ParameterManager", QStringLiteral("Reference only"));
}

// Returns null for a missing parameter, so callers must test the result; reportMissing decides
// whether the operator side hears of it.
Fact* FactPanelController::getParameterFact(int componentId, const QString& name, bool reportMissing)
{
    ParameterManager* parameters = _vehicle->parameterManager();
    if (parameters->parameterExists(componentId, name)) {
        Fact* fact = parameters->getParameter(componentId, name);
        QQmlEngine::setObjectOwnership(fact, QQmlEngine::CppOwnership);
        return fact;
    }
    if (reportMissing) {
        _reportMissingParameter(componentId, name);
    }
    return nullptr;
}

bool FactPanelController::parameterExists(int componentId, const QString& name) const
{
    return _vehicle->parameterManager()->parameterExists(componentId, name);
}

// Only requests and remembers the names. Even names already present, or an empty list, are
// answered by the signal after the first timer interval, not during this call.
void FactPanelController::getMissingParameters(const QStringList& rgNames)
{
    for (const QString& name : rgNames) {
        _delayedMissingParams.append(name);
        _vehicle->parameterManager()->refreshParameter(missingParametersComponentId, name);
    }
    _missingParametersTimer.start();
}

void FactPanelController::_checkForMissingParameters()
{
    // The loop walks a copy because it removes from the member. A name requested twice is in the
    // copy twice, so both entries are removed.
    const QStringList names = _delayedMissingParams;
    for (const QString& name : names) {
        if (parameterExists(missingParametersComponentId, name)) {
            _delayedMissingParams.removeOne(name);
        }
    }
    if (_delayedMissingParams.isEmpty()) {
        emit missingParametersAvailable();
    } else {
        _missingParametersTimer.start();
    }
}

// Goes on after the first missing name, so one call reports all of them.
bool FactPanelController::_allParametersExists(int componentId, const QStringList& names)
{
    bool allExist = true;
    for (const QString& name : names) {
        if (!parameterExists(componentId, name)) {
            _reportMissingParameter(componentId, name);
            allExist = false;
        }
    }
    return allExist;
}

void FactPanelController::_reportMissingParameter(int componentId, const QString& name)
{
    // Resolved before the entry is built, so with default component 1 a request for -1 and one for
    // 1 share the same entry and are reported once.
    if (componentId == -1) {
        componentId = _vehicle->defaultComponentId();
    }
    // Once per vehicle: every page the operator opens makes a controller of its own, and the same
    // missing parameter would otherwise come back as a new message on each visit. The list lives on
    // the vehicle, so it goes with it and a second vehicle is told afresh.
    const QString entry = QStringLiteral("%1:%2").arg(componentId).arg(name);
    QStringList reported = _vehicle->property(reportedMissingProperty).toStringList();
    if (reported.contains(entry)) {
        return;
    }
    reported.append(entry);
    // The property gave a copy of the list, so the extended one has to be written back.
    _vehicle->setProperty(reportedMissingProperty, reported);
    KVXAppServices::noteMissingParameter(componentId, name);
    qCWarning(FactPanelControllerLog).noquote()
        << "Missing parameter:" << QStringLiteral("%1:%2").arg(componentId).arg(name);
}
