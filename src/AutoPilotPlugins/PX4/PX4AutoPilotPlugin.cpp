/*
 * Builds the list of setup components on demand and tells which component has to be completed
 * before another. Each component goes through _append into the shared list and is also kept in a
 * typed member, which prerequisiteSetup compares by pointer. Most components need the vehicle's
 * parameters, so the list should be requested only once these are ready. The constructor also
 * loads the process-wide airframe catalogue, which outlives the plug-in.
 */
#include "PX4AutoPilotPlugin.h"

#include "ActuatorComponent.h"
#include "Actuators.h"
#include "AirframeComponent.h"
#include "ESP8266Component.h"
#include "Fact.h"
#include "FlightModesComponent.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "MotorComponent.h"
#include "PX4AirframeLoader.h"
#include "PX4FlightBehavior.h"
#include "PX4RadioComponent.h"
#include "PX4SetupParameters.h"
#include "PX4TuningComponent.h"
#include "ParameterManager.h"
#include "PowerComponent.h"
#include "SafetyComponent.h"
#include "SensorsComponent.h"
#include "SyslinkComponent.h"
#include "Vehicle.h"

KVX_LOGGING_CATEGORY(PX4AutoPilotPluginLog, "kvx.autopilotplugins.px4autopilotplugin")

namespace {

constexpr uint8_t hilEnabledFlag = 32; // MAV_MODE_FLAG_HIL_ENABLED
constexpr int defaultComponent = -1;

} // namespace

PX4AutoPilotPlugin::PX4AutoPilotPlugin(Vehicle* vehicle, QObject* parent)
    : AutoPilotPlugin(vehicle, parent)
{
    if (!vehicle) {
        qCWarning(PX4AutoPilotPluginLog) << "Internal error";
        return;
    }
    // Created without a parent, so the destructor deletes it. Without a vehicle the pointer stays
    // null, which delete accepts.
    _airframeLoader = new PX4AirframeLoader();
    PX4AirframeLoader::loadAirframes();
}

PX4AutoPilotPlugin::~PX4AutoPilotPlugin()
{
    delete _airframeLoader;
}

// Connects the component's setup triggers, lists it as a QObject pointer and hands back the typed
// pointer for the member. The template is private and used only here, so its definition need not
// be in the header.
template <typename T> T* PX4AutoPilotPlugin::_append(T* component)
{
    component->connectSetupTriggers();
    _components.append(QVariant::fromValue<QObject*>(component));
    return component;
}

bool PX4AutoPilotPlugin::_parameterExists(int componentId, const QString& name) const
{
    ParameterManager* const parameters = vehicle() ? vehicle()->parameterManager() : nullptr;
    return parameters && parameters->parameterExists(componentId, name);
}

const QVariantList& PX4AutoPilotPlugin::vehicleComponents()
{
    // A filled list marks the build as done; building again would create every component a second
    // time.
    if (!_components.isEmpty()) {
        return _components;
    }
    Vehicle* const v = vehicle();
    if (!v) {
        qCWarning(PX4AutoPilotPluginLog) << "Internal error";
        return _components;
    }
    if (v->parameterManager() && v->parameterManager()->parametersReady()) {
        _buildParameterComponents();
    } else {
        qCWarning(PX4AutoPilotPluginLog) << "Call to vehicleCompenents prior to parametersReady";
    }
    if (_parameterExists(defaultComponent, QStringLiteral("SLNK_RADIO_CHAN"))) {
        _syslinkComponent = _append(new SyslinkComponent(v, this, this));
    }
    return _components;
}

void PX4AutoPilotPlugin::_buildParameterComponents()
{
    Vehicle* const v = vehicle();
    _airframeComponent = _append(new AirframeComponent(v, this, this));
    // Tests a single bit of the base mode: 81 & 32 is 0, so sensors are offered, while 113 & 32 is
    // 32 and they are left out. _sensorsComponent then stays null.
    if (!(v->baseMode() & hilEnabledFlag)) {
        _sensorsComponent = _append(new SensorsComponent(v, this, this));
    }
    _radioComponent = _append(new PX4RadioComponent(v, this, this));
    _flightModesComponent = _append(new FlightModesComponent(v, this, this));
    _powerComponent = _append(new PowerComponent(v, this, this));
    // The cast gives null when there is no Actuators object, and the motor page is then used.
    // Either the actuator or the motor component is added, never both.
    Actuators* const actuators = qobject_cast<Actuators*>(v->actuators());
    if (actuators) {
        actuators->init();
    }
    if (actuators && actuators->shouldShowUi()) {
        _actuatorComponent = _append(new ActuatorComponent(v, this, this));
    } else {
        _motorComponent = _append(new MotorComponent(v, this, this));
    }
    _safetyComponent = _append(new SafetyComponent(v, this, this));
    _tuningComponent = _append(new PX4TuningComponent(v, this, this));
    if (_parameterExists(defaultComponent, QStringLiteral("SYS_VEHICLE_RESP"))) {
        _flightBehavior = _append(new PX4FlightBehavior(v, this, this));
    }
    // The bridge reports its parameters under its own component id, so a lookup under the default
    // component would not ask the right one.
    if (_parameterExists(wifiBridgeComponentId, QStringLiteral("SW_VER"))) {
        _esp8266Component = _append(new ESP8266Component(v, this, this));
    }
}

// The airframe component's name while its setup is incomplete. An empty string means there is
// nothing to wait for, either because it is complete or because it was not built.
QString PX4AutoPilotPlugin::_airframeAnswer() const
{
    return _airframeComponent && !_airframeComponent->setupComplete() ? _airframeComponent->name() : QString();
}

bool PX4AutoPilotPlugin::_rcInputFromTransmitter() const
{
    // A missing parameter reads as 0 and so counts as transmitter input.
    return PX4SetupParameters::intValue(this, QStringLiteral("COM_RC_IN_MODE")) != 1;
}

QString PX4AutoPilotPlugin::prerequisiteSetup(VehicleComponent* component) const
{
    // Must come before the comparisons: members of components that were not built are null, and a
    // null argument would match them.
    if (!component) {
        return QString();
    }
    if (component == _flightModesComponent) {
        if (!_rcInputFromTransmitter()) {
            return QString();
        }
        // Airframe is asked before radio, so with both incomplete the answer is the airframe; once
        // that is complete, it becomes the radio.
        if (_airframeComponent && !_airframeComponent->setupComplete()) {
            return _airframeComponent->name();
        }
        if (_radioComponent && !_radioComponent->setupComplete()) {
            return _radioComponent->name();
        }
        return QString();
    }
    if (component == _radioComponent) {
        return _rcInputFromTransmitter() ? _airframeAnswer() : QString();
    }
    if (component == _tuningComponent || component == _powerComponent || component == _safetyComponent
        || component == _sensorsComponent) {
        return _airframeAnswer();
    }
    // Components not named above, such as the airframe itself and the motors or actuators, wait
    // for nothing.
    return QString();
}

void PX4AutoPilotPlugin::onParametersReady()
{
    AutoPilotPlugin::onParametersReady();
    // Uses find() rather than intValue(), so a vehicle without SYS_HITL gets neither a warning nor
    // a missing-parameter report.
    Fact* const hitl = PX4SetupParameters::find(this, QStringLiteral("SYS_HITL"));
    if (hitl && hitl->rawValue().toBool()) {
        KVXAppServices::showAppMessage(tr("Warning: Hardware In The Loop (HITL) simulation is enabled for this vehicle."));
    }
}
