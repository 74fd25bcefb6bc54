/*
 * Builds the ordered list of setup pages once the parameters have arrived, and names the page that
 * must be finished before another. vehicleComponents guards the building: it checks that the
 * parameters are ready, then _buildComponents makes the pages that fit the vehicle and passes them
 * through _append. The typed pointers stored on the way are what prerequisiteSetup compares
 * against, so before the list is built it finds no match and returns an empty string.
 */
#include "APMAutoPilotPlugin.h"

#include "APMAirframeComponent.h"
#include "APMCameraComponent.h"
#include "APMFlightModesComponent.h"
#include "APMHeliComponent.h"
#include "APMLightsComponent.h"
#include "APMMotorComponent.h"
#include "APMPowerComponent.h"
#include "APMRadioComponent.h"
#include "APMRemoteSupportComponent.h"
#include "APMSafetyComponent.h"
#include "APMSensorsComponent.h"
#include "APMSubFrameComponent.h"
#include "APMTuningComponent.h"
#include "ESP8266Component.h"
#include "KVXLoggingCategory.h"
#include "ParameterManager.h"
#include "Vehicle.h"

KVX_LOGGING_CATEGORY(APMAutoPilotPluginLog, "kvx.autopilotplugins.apmautopilotplugin")

namespace {

constexpr int mavTypeHelicopter = 4;
constexpr int wifiBridgeComponent = 240;
constexpr int defaultComponent = -1;

} // namespace

APMAutoPilotPlugin::APMAutoPilotPlugin(Vehicle* vehicle, QObject* parent)
    : AutoPilotPlugin(vehicle, parent)
{
}

const QVariantList& APMAutoPilotPlugin::vehicleComponents()
{
    // An empty list doubles as the mark for "not built yet". This works because the airframe page
    // is added unconditionally, so a finished build cannot leave the list empty and run twice.
    if (_components.isEmpty()) {
        ParameterManager* const parameters = vehicle() ? vehicle()->parameterManager() : nullptr;
        if (!parameters || !parameters->parametersReady()) {
            // Not remembered: a later call builds the list.
            qCWarning(APMAutoPilotPluginLog) << "Call to vehicleCompenents prior to parametersReady";
            return _components;
        }
        _buildComponents();
    }
    return _components;
}

void APMAutoPilotPlugin::_append(VehicleComponent* component)
{
    component->connectSetupTriggers();
    // The variant holds a QObject*, not the concrete class, so a reader of the list has to ask for
    // that type and cast from it.
    _components.append(QVariant::fromValue<QObject*>(component));
}

// Needs a vehicle whose parameters are ready: neither pointer is tested here, and the
// parameterExists checks decide once which pages exist. The order of the calls is the order of the
// list.
void APMAutoPilotPlugin::_buildComponents()
{
    Vehicle* const v = vehicle();
    ParameterManager* const parameters = v->parameterManager();
    const bool sub = v->sub();

    _append(_airframeComponent = new APMAirframeComponent(v, this, this));
    if (v->supportsRadio()) {
        _append(_radioComponent = new APMRadioComponent(v, this, this));
    }
    // A submarine has this page only before 3.5.0 and the motor page only from 3.5.3. On 3.5.1 it
    // therefore gets neither, but it does get the sub-frame page further down.
    if (!sub || v->versionCompare(3, 5, 0) < 0) {
        _append(_flightModesComponent = new APMFlightModesComponent(v, this, this));
    }
    _append(_sensorsComponent = new APMSensorsComponent(v, this, this));
    _append(_powerComponent = new APMPowerComponent(v, this, this));
    if (!sub || v->versionCompare(3, 5, 3) >= 0) {
        _append(_motorComponent = new APMMotorComponent(v, this, this));
    }
    _append(_safetyComponent = new APMSafetyComponent(v, this, this));
    if (v->vehicleType() == mavTypeHelicopter && v->versionCompare(4, 0, 0) >= 0) {
        _append(_heliComponent = new APMHeliComponent(v, this, this));
    }
    _append(_tuningComponent = new APMTuningComponent(v, this, this));
    if (parameters->parameterExists(defaultComponent, QStringLiteral("MNT1_TYPE"))) {
        _append(_cameraComponent = new APMCameraComponent(v, this, this));
    }
    if (sub) {
        _append(_lightsComponent = new APMLightsComponent(v, this, this));
        if (v->versionCompare(3, 5, 0) >= 0) {
            _append(_subFrameComponent = new APMSubFrameComponent(v, this, this));
        }
    }
    if (parameters->parameterExists(wifiBridgeComponent, QStringLiteral("SW_VER"))) {
        _append(_esp8266Component = new ESP8266Component(v, this, this));
    }
    _append(_remoteSupportComponent = new APMRemoteSupportComponent(v, this, this));
}

QString APMAutoPilotPlugin::prerequisiteSetup(VehicleComponent* component) const
{
    // A page that was not made is null and does not count as incomplete, so a vehicle without
    // radio support is not held up by the radio.
    const auto incomplete = [](const VehicleComponent* c) { return c && !c->setupComplete(); };
    if (!component) {
        return QString();
    }
    // The airframe is tested first: with both pages incomplete it is the one named, and the radio
    // is named only once the airframe is complete.
    if (component == _flightModesComponent) {
        if (incomplete(_airframeComponent)) {
            return _airframeComponent->name();
        }
        if (incomplete(_radioComponent)) {
            return _radioComponent->name();
        }
        return QString();
    }
    const bool needsAirframe = component == _radioComponent || component == _cameraComponent
        || component == _powerComponent || component == _safetyComponent || component == _tuningComponent
        || component == _sensorsComponent;
    if (needsAirframe && incomplete(_airframeComponent)) {
        return _airframeComponent->name();
    }
    return QString();
}
