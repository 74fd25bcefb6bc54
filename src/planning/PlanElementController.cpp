/*
 * Gives the plan parts their common reactions to a finished transfer and a common check before a
 * new one. The concrete part supplies the content through virtual methods, which these helpers
 * call.
 */
#include "PlanElementController.h"

#include "PlanMasterController.h"

#include <QtCore/QLoggingCategory>

PlanElementController::PlanElementController(PlanMasterController* masterController, QObject* parent)
    : QObject(parent)
    , _masterController(masterController)
{
}

PlanElementController::~PlanElementController() = default;

void PlanElementController::start(bool flyView)
{
    _flyView = flyView;
}

void PlanElementController::_updateContainsItems()
{
    emit containsItemsChanged(containsItems());
}

void PlanElementController::_managerSendComplete(bool error)
{
    if (!error && _flyView) {
        showPlanFromManagerVehicle();
    }
}

void PlanElementController::_managerRemoveAllComplete(bool error)
{
    // After a failed removal the plan on screen is left as it is.
    if (!error) {
        showPlanFromManagerVehicle();
    }
}

bool PlanElementController::_vehicleRequestAllowed(const QLoggingCategory& log, const char* operation) const
{
    // Offline is tested first, so it is the reason logged when both apply.
    const char* const refusal = _masterController->offline() ? "offline" : (syncInProgress() ? "syncInProgress" : nullptr);
    if (refusal) {
        qCWarning(log).noquote() << QStringLiteral("%1::%2 called while %3")
                                        .arg(QLatin1String(metaObject()->className()), QLatin1String(operation),
                                            QLatin1String(refusal));
        return false;
    }
    return true;
}
