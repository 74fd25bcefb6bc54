/*
 * Carries a joystick's queries and commands to one vehicle and passes the vehicle's change signals
 * back. The GUI-thread calls go through a weak pointer, and most give a neutral answer or do
 * nothing once it is null; the manual-control send uses a plain pointer instead. When the active
 * joystick changes, one slot sets the vehicle's joystick switch again and another rebuilds the
 * camera signal connections. Those connections test at delivery whether the joystick is bound to
 * this adapter, so several adapters can listen to the same joystick.
 */
#include "VehicleJoystickAdapter.h"

#include "CameraJoystick.h"
#include "FirmwarePlugin.h"
#include "GimbalController.h"
#include "Joystick.h"
#include "JoystickManager.h"
#include "KVXLoggingCategory.h"
#include "MavlinkAction.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"

#include <QtCore/QSettings>


// The vehicle is kept twice: as a plain pointer for the polling thread and as a weak one for the
// GUI thread. The camera relay object is this adapter's child and is deleted with it.
VehicleJoystickAdapter::VehicleJoystickAdapter(Vehicle& vehicle, JoystickManager& joysticks, QObject* parent)
    : JoystickVehicle(parent)
    , _vehicleForSend(&vehicle)
    , _vehicle(&vehicle)
    , _joysticks(&joysticks)
    , _cameraActions(new CameraJoystick(this))
{
    connect(&vehicle, &Vehicle::joystickEnabledChanged, this, &JoystickVehicle::joystickEnabledChanged);
    connect(&vehicle, &Vehicle::armedChanged, this, &JoystickVehicle::armedChanged);
    connect(&vehicle, &Vehicle::flightModesChanged, this, &JoystickVehicle::flightModesChanged);
    // Both slots hang on the same signal and run in the order they are connected: first the
    // vehicle's switch, then the camera relay.
    connect(&joysticks, &JoystickManager::activeJoystickChanged, this, &VehicleJoystickAdapter::_activeJoystickChanged);
    connect(&joysticks, &JoystickManager::activeJoystickChanged, this, &VehicleJoystickAdapter::_relayCameraActions);
    // A joystick may already be active when the adapter is created, and no change signal would
    // announce it, so the relay is set up once by hand.
    _relayCameraActions();
}

VehicleJoystickAdapter::~VehicleJoystickAdapter()
{
    // Emitted from this destructor rather than a base one, while the overrides still work. A
    // receiver must let go during the emit itself, because the object is gone soon after it
    // returns.
    emit vehicleGoing();
}

void VehicleJoystickAdapter::registerVehicleService(MultiVehicleManager& vehicles, JoystickManager& joysticks)
{
    // The factory keeps a reference to the joystick manager, so the manager must outlive any later
    // creation of a vehicle. For the offline-editing vehicle it returns null, and forVehicle then
    // gives null too.
    vehicles.registerVehicleService(VehicleJoystickLink::serviceKey, [&joysticks](Vehicle& vehicle) -> QObject* {
        return vehicle.isOfflineEditingVehicle() ? nullptr : new VehicleJoystickAdapter(vehicle, joysticks);
    });
}

JoystickVehicle* VehicleJoystickAdapter::forVehicle(Vehicle* vehicle)
{
    // The service comes back as a plain QObject; the cast gives null for a missing service or one
    // of another type. Callers must test the result, as Joystick::restoreSettings does.
    return vehicle ? qobject_cast<JoystickVehicle*>(vehicle->service(VehicleJoystickLink::serviceKey)) : nullptr;
}

// Uses the plain pointer, which is set once and never changes. A QPointer could be cleared on the
// GUI thread between a test and the call on the polling thread.
void VehicleJoystickAdapter::sendManualControl(float roll, float pitch, float yaw, float thrust, uint16_t buttons)
{
    // The adapter is the vehicle's child: while the adapter exists, so does the vehicle.
    _vehicleForSend->sendManualControl(roll, pitch, yaw, thrust, buttons);
}

int VehicleJoystickAdapter::vehicleId() const
{
    // 0 stands for no vehicle.
    return _vehicle ? _vehicle->id() : 0;
}

bool VehicleJoystickAdapter::joystickEnabled() const
{
    return _vehicle && _vehicle->joystickEnabled();
}

void VehicleJoystickAdapter::setJoystickEnabled(bool enabled)
{
    if (_vehicle) {
        _vehicle->setJoystickEnabled(enabled);
    }
}

void VehicleJoystickAdapter::saveJoystickSettings()
{
    if (_vehicle) {
        _vehicle->saveJoystickSettings();
    }
}

bool VehicleJoystickAdapter::armed() const
{
    return _vehicle && _vehicle->armed();
}

QStringList VehicleJoystickAdapter::flightModes() const
{
    return _vehicle ? _vehicle->flightModes() : QStringList();
}

bool VehicleJoystickAdapter::supportsThrottleModeCenterZero() const
{
    return _vehicle && _vehicle->supportsThrottleModeCenterZero();
}

bool VehicleJoystickAdapter::supportsNegativeThrust() const
{
    return _vehicle && _vehicle->supportsNegativeThrust();
}

// The first matching class wins, so a vehicle that reports both fixed wing and VTOL gets the
// fixed-wing key. The strings are stored setting names, and renaming one loses the mode saved
// under it. An empty key makes the joystick neither read nor store a mode.
QString VehicleJoystickAdapter::transmitterModeKey() const
{
    if (!_vehicle) {
        return {};
    }
    if (_vehicle->fixedWing()) {
        return QStringLiteral("TXMode_FixedWing");
    }
    if (_vehicle->multiRotor()) {
        return QStringLiteral("TXMode_MultiRotor");
    }
    if (_vehicle->rover()) {
        return QStringLiteral("TXMode_Rover");
    }
    if (_vehicle->vtol()) {
        return QStringLiteral("TXMode_VTOL");
    }
    if (_vehicle->sub()) {
        return QStringLiteral("TXMode_Submarine");
    }
    return {};
}

int VehicleJoystickAdapter::defaultJoystickTxMode() const
{
    // Falls back to 2 without a vehicle or firmware plugin, the same mode in which the function
    // axes are stored.
    return _vehicle && _vehicle->firmwarePlugin() ? _vehicle->firmwarePlugin()->defaultJoystickTxMode() : 2;
}

void VehicleJoystickAdapter::setArmed(bool arm)
{
    if (_vehicle) {
        _vehicle->setArmed(arm, true);
    }
}

void VehicleJoystickAdapter::setVtolInFwdFlight(bool set)
{
    if (_vehicle) {
        _vehicle->setVtolInFwdFlight(set);
    }
}

void VehicleJoystickAdapter::setFlightMode(const QString& flightMode)
{
    if (_vehicle) {
        _vehicle->setFlightMode(flightMode);
    }
}

void VehicleJoystickAdapter::emergencyStop()
{
    if (_vehicle) {
        _vehicle->emergencyStop();
    }
}

void VehicleJoystickAdapter::sendGripperAction(int gripperAction)
{
    if (_vehicle) {
        _vehicle->sendGripperAction(gripperAction);
    }
}

void VehicleJoystickAdapter::landingGearDeploy()
{
    if (_vehicle) {
        _vehicle->landingGearDeploy();
    }
}

void VehicleJoystickAdapter::landingGearRetract()
{
    if (_vehicle) {
        _vehicle->landingGearRetract();
    }
}

void VehicleJoystickAdapter::sendMavlinkAction(const MavlinkAction& action)
{
    action.sendTo(_vehicle);
}

// Null also when the vehicle itself has no controller, which is why each gimbal method tests the
// result before its call.
GimbalController* VehicleJoystickAdapter::_gimbalController() const
{
    return _vehicle ? _vehicle->gimbalController() : nullptr;
}

void VehicleJoystickAdapter::gimbalPitchStart(int direction)
{
    if (GimbalController* const gimbals = _gimbalController()) {
        gimbals->gimbalPitchStart(direction);
    }
}

void VehicleJoystickAdapter::gimbalYawStart(int direction)
{
    if (GimbalController* const gimbals = _gimbalController()) {
        gimbals->gimbalYawStart(direction);
    }
}

void VehicleJoystickAdapter::gimbalPitchStop()
{
    if (GimbalController* const gimbals = _gimbalController()) {
        gimbals->gimbalPitchStop();
    }
}

void VehicleJoystickAdapter::gimbalYawStop()
{
    if (GimbalController* const gimbals = _gimbalController()) {
        gimbals->gimbalYawStop();
    }
}

void VehicleJoystickAdapter::centerGimbal()
{
    if (GimbalController* const gimbals = _gimbalController()) {
        gimbals->centerGimbal();
    }
}

void VehicleJoystickAdapter::gimbalYawLock(bool lock)
{
    if (GimbalController* const gimbals = _gimbalController()) {
        gimbals->gimbalYawLock(lock);
    }
}

bool VehicleJoystickAdapter::joysticksAvailable() const
{
    // Asks for known joysticks, not for an active one, so it can be true while bindActiveJoystick
    // finds nothing to bind.
    return _joysticks && !_joysticks->joystickNames().isEmpty();
}

void VehicleJoystickAdapter::bindActiveJoystick()
{
    if (Joystick* const joystick = _joysticks ? _joysticks->activeJoystick() : nullptr) {
        joystick->bindToVehicle(this);
    }
}

// The active joystick's camera buttons reach this vehicle's cameras while the joystick flies this
// vehicle. The buttons fire on the polling thread: the connections queue them to this thread.
void VehicleJoystickAdapter::_relayCameraActions()
{
    // The old connections go first; otherwise a repeated change to the same joystick would deliver
    // each button press twice.
    for (const QMetaObject::Connection& connection : std::as_const(_cameraConnections)) {
        disconnect(connection);
    }
    _cameraConnections.clear();
    Joystick* const joystick = _joysticks ? _joysticks->activeJoystick() : nullptr;
    if (!joystick) {
        return;
    }
    // A queued signal can arrive after the joystick is destroyed, so the check holds it weakly.
    QPointer<Joystick> source(joystick);
    // Evaluated at each delivery, not when connecting, because the binding can change while the
    // active joystick stays the same.
    auto bound = [this, source] { return source && source->boundVehicle() == this; };
    auto relayInt = [&](void (Joystick::*from)(int), void (CameraJoystick::*to)(int)) {
        // The inner function outlives this method, so it captures its values by copy. Passing this
        // adapter as the context selects the receiving thread and drops the connection when the
        // adapter is destroyed.
        _cameraConnections << connect(joystick, from, this, [this, bound, to](int direction) {
            if (bound()) {
                emit(_cameraActions->*to)(direction);
            }
        });
    };
    auto relay = [&](void (Joystick::*from)(), void (CameraJoystick::*to)()) {
        _cameraConnections << connect(joystick, from, this, [this, bound, to] {
            if (bound()) {
                emit(_cameraActions->*to)();
            }
        });
    };
    // Each camera signal needs its own line here; one that is not listed does not reach the
    // vehicle's cameras. relayInt serves signals with a direction, relay those without an
    // argument.
    relayInt(&Joystick::stepZoom, &CameraJoystick::stepZoom);
    relayInt(&Joystick::startContinuousZoom, &CameraJoystick::startContinuousZoom);
    relay(&Joystick::stopContinuousZoom, &CameraJoystick::stopContinuousZoom);
    relayInt(&Joystick::stepCamera, &CameraJoystick::stepCamera);
    relayInt(&Joystick::stepStream, &CameraJoystick::stepStream);
    relay(&Joystick::triggerCamera, &CameraJoystick::triggerCamera);
    relay(&Joystick::startVideoRecord, &CameraJoystick::startVideoRecord);
    relay(&Joystick::stopVideoRecord, &CameraJoystick::stopVideoRecord);
    relay(&Joystick::toggleVideoRecord, &CameraJoystick::toggleVideoRecord);
}

void VehicleJoystickAdapter::_activeJoystickChanged()
{
    if (!_vehicle || !_joysticks) {
        return;
    }
    // The switch is read for this vehicle's id, for example group "Vehicle1" for id 1, and counts
    // as off when nothing is stored. With no active joystick the vehicle's switch is turned off.
    if (_joysticks->activeJoystick()) {
        QSettings settings;
        settings.beginGroup(QStringLiteral("Vehicle%1").arg(_vehicle->id()));
        _vehicle->setJoystickEnabled(settings.value(QStringLiteral("JoystickEnabled"), false).toBool());
    } else {
        _vehicle->setJoystickEnabled(false);
    }
}
