/*
 * Judges whether the first battery is configured and names the pages for doing so. setupComplete
 * first checks that the parameters listed by setupCompleteTriggerParameters exist and then reads
 * those same parameters, so one added to the rule belongs in that list too.
 */
#include "PowerComponent.h"

#include "PX4SetupParameters.h"

namespace {

const QString sourceParameter = QStringLiteral("BAT1_SOURCE");
const QString chargedParameter = QStringLiteral("BAT1_V_CHARGED");
const QString emptyParameter = QStringLiteral("BAT1_V_EMPTY");
const QString cellsParameter = QStringLiteral("BAT1_N_CELLS");
constexpr int noBatteryMonitoring = -1;

} // namespace

PowerComponent::PowerComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownPowerVehicleComponent, parent)
{
}

QString PowerComponent::name() const
{
    return tr("Power");
}

QString PowerComponent::description() const
{
    return tr("Power Setup is used to setup battery parameters as well as advanced settings for propellers.");
}

QString PowerComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/PowerComponentIcon.png");
}

bool PowerComponent::requiresSetup() const
{
    return true;
}

bool PowerComponent::setupComplete() const
{
    for (const QString& name : setupCompleteTriggerParameters()) {
        // A vehicle that lacks even one of the four counts as complete; returning here also keeps
        // the reads below from reporting missing parameters.
        if (!PX4SetupParameters::exists(_autopilot, name)) {
            return true;
        }
    }
    if (PX4SetupParameters::intValue(_autopilot, sourceParameter) == noBatteryMonitoring) {
        return true;
    }
    // All three must be set: 4.05 V charged and 3.6 V empty with 0 cells is still incomplete.
    return !PX4SetupParameters::floatIsZero(_autopilot, chargedParameter)
        && !PX4SetupParameters::floatIsZero(_autopilot, emptyParameter)
        && PX4SetupParameters::intValue(_autopilot, cellsParameter) != 0;
}

QUrl PowerComponent::setupSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/PowerComponent.qml"));
}

QUrl PowerComponent::summaryQmlSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/PowerComponentSummary.qml"));
}

QStringList PowerComponent::setupCompleteTriggerParameters() const
{
    return { sourceParameter, chargedParameter, emptyParameter, cellsParameter };
}
