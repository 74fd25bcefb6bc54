#include "AutoPilotPlugin.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "VehicleComponent.h"

#include <QtCore/QCoreApplication>

KVX_LOGGING_CATEGORY(AutoPilotPluginLog, "kvx.autopilotplugins.autopilotplugin")

namespace {

const char* const incorrectlyTypedText = "AutoPilotPlugin::_recalcSetupComplete Incorrectly typed VehicleComponent";

VehicleComponent* componentOf(const QVariant& element)
{
    return qobject_cast<VehicleComponent*>(element.value<QObject*>());
}

} // namespace

AutoPilotPlugin::AutoPilotPlugin(Vehicle* vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

AutoPilotPlugin::~AutoPilotPlugin() = default;

Fact* AutoPilotPlugin::defaultComponentParameter(const QString& name) const
{
    return _parameterLookup ? _parameterLookup(name) : nullptr;
}

void AutoPilotPlugin::_recalcSetupComplete()
{
    // requiresSetup plays no part: components that need no setup report complete.
    bool complete = true;
    for (const QVariant& element : vehicleComponents()) {
        VehicleComponent* const component = componentOf(element);
        if (!component) {
            qCWarning(AutoPilotPluginLog) << incorrectlyTypedText;
            continue;
        }
        if (!component->setupComplete()) {
            complete = false;
            break;
        }
    }
    if (complete != _setupComplete) {
        _setupComplete = complete;
        emit setupCompleteChanged();
    }
}

void AutoPilotPlugin::onParametersReady()
{
    _recalcSetupComplete();
    for (const QVariant& element : vehicleComponents()) {
        VehicleComponent* const component = componentOf(element);
        if (!component) {
            qCWarning(AutoPilotPluginLog) << incorrectlyTypedText;
            continue;
        }
        connect(component, &VehicleComponent::setupCompleteChanged, this, &AutoPilotPlugin::_recalcSetupComplete,
            Qt::UniqueConnection);
    }
    if (!_setupComplete) {
        const QString text = tr("One or more vehicle components require setup prior to flight.");
        const bool askedBefore = _setupAskedLookup && _setupAskedLookup(_openComponentNames());
        if (askedBefore) {
            // The same vehicle back with the same open components: pulling the window away from the
            // operator's view at every reconnect would make it unusable until setup is done.
            KVXAppServices::showAppNotice(text);
            return;
        }
        // A vehicle that joins while one is flown (itself armed, or a second one connecting) is told
        // without a dialog: a modal would sit over the view the operator flies from, and the window
        // stays on it anyway.
        if (_inFlightUseLookup && _inFlightUseLookup()) {
            KVXAppServices::showAppNotice(text);
        } else {
            KVXAppServices::showAppMessage(text);
        }
        KVXAppServices::showVehicleConfig();
        // Lets the window switch views before the bring-up goes on.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

QStringList AutoPilotPlugin::_openComponentNames()
{
    QStringList names;
    for (const QVariant& element : vehicleComponents()) {
        VehicleComponent* const component = componentOf(element);
        if (component && !component->setupComplete()) {
            names.append(component->name());
        }
    }
    return names;
}

VehicleComponent* AutoPilotPlugin::findKnownVehicleComponent(KnownVehicleComponent knownVehicleComponent)
{
    if (knownVehicleComponent == UnknownVehicleComponent) {
        return nullptr;
    }
    for (const QVariant& element : vehicleComponents()) {
        VehicleComponent* const component = componentOf(element);
        if (component && component->KnownVehicleComponent() == knownVehicleComponent) {
            return component;
        }
    }
    return nullptr;
}

bool AutoPilotPlugin::knownVehicleComponentAvailable(KnownVehicleComponent knownVehicleComponent)
{
    return findKnownVehicleComponent(knownVehicleComponent) != nullptr;
}
