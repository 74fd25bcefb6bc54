// The Vehicle's computed properties: what the firmware plugin, the vehicle type and the owned
// objects answer about the vehicle. Cheap, side-effect free, GUI thread.

#include "Vehicle.h"

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "InitialConnectStateMachine.h"
#include "ParameterManager.h"
#include "StatusTextHandler.h"
#include "VehicleMessageDispatch.h"
#include "mavlink_enums.h"

namespace {

constexpr int mavTypeSubmarine = 12; // MAV_TYPE_SUBMARINE

} // namespace

// The const_cast is needed because the plugin's hasCapability takes a non-const Vehicle pointer
// while this accessor is const. The plugin pointer is used without a test, so it must be set
// before this or the capability accessors below are called.
bool Vehicle::flightModeSetAvailable() const
{
    return _firmwarePlugin->hasCapability(const_cast<Vehicle*>(this), FirmwarePlugin::SetFlightModeCapability);
}

bool Vehicle::pauseVehicleSupported() const
{
    return _firmwarePlugin->hasCapability(const_cast<Vehicle*>(this), FirmwarePlugin::PauseVehicleCapability);
}

bool Vehicle::guidedModeSupported() const
{
    return _firmwarePlugin->hasCapability(const_cast<Vehicle*>(this), FirmwarePlugin::GuidedModeCapability);
}

bool Vehicle::orbitModeSupported() const
{
    return _firmwarePlugin->hasCapability(const_cast<Vehicle*>(this), FirmwarePlugin::OrbitModeCapability);
}

bool Vehicle::takeoffVehicleSupported() const
{
    return _firmwarePlugin->hasCapability(const_cast<Vehicle*>(this), FirmwarePlugin::TakeoffVehicleCapability);
}

bool Vehicle::roiModeSupported() const
{
    return _firmwarePlugin->hasCapability(const_cast<Vehicle*>(this), FirmwarePlugin::ROIModeCapability);
}

bool Vehicle::changeHeadingSupported() const
{
    return _firmwarePlugin->hasCapability(const_cast<Vehicle*>(this), FirmwarePlugin::ChangeHeadingCapability);
}

// This and the flight mode accessors below pass on the plugin's own string without caching it, so
// the names follow whichever plugin the vehicle holds at the time of the call.
QString Vehicle::missionFlightMode() const
{
    return _firmwarePlugin->missionFlightMode();
}

QString Vehicle::pauseFlightMode() const
{
    return _firmwarePlugin->pauseFlightMode();
}

QString Vehicle::rtlFlightMode() const
{
    return _firmwarePlugin->rtlFlightMode();
}

QString Vehicle::smartRTLFlightMode() const
{
    return _firmwarePlugin->smartRTLFlightMode();
}

QString Vehicle::landFlightMode() const
{
    return _firmwarePlugin->landFlightMode();
}

QString Vehicle::takeControlFlightMode() const
{
    return _firmwarePlugin->takeControlFlightMode();
}

QString Vehicle::followFlightMode() const
{
    return _firmwarePlugin->followFlightMode();
}

QString Vehicle::motorDetectionFlightMode() const
{
    return _firmwarePlugin->motorDetectionFlightMode();
}

QString Vehicle::stabilizedFlightMode() const
{
    return _firmwarePlugin->stabilizedFlightMode();
}

QString Vehicle::gotoFlightMode() const
{
    return _firmwarePlugin->gotoFlightMode();
}

// The plugin is asked without being told which vehicle wants to know. supportsNegativeThrust, by
// contrast, hands the vehicle over, so its answer can depend on that vehicle's state.
bool Vehicle::supportsSmartRTL() const
{
    return _firmwarePlugin->supportsSmartRTL();
}

bool Vehicle::supportsThrottleModeCenterZero() const
{
    return _firmwarePlugin->supportsThrottleModeCenterZero();
}

bool Vehicle::supportsNegativeThrust() const
{
    return _firmwarePlugin->supportsNegativeThrust(const_cast<Vehicle*>(this));
}

bool Vehicle::supportsRadio() const
{
    return _firmwarePlugin->supportsRadio();
}

bool Vehicle::supportsJSButton() const
{
    return _firmwarePlugin->supportsJSButton();
}

bool Vehicle::supportsMotorInterference() const
{
    return _firmwarePlugin->supportsMotorInterference();
}

bool Vehicle::coaxialMotors() const
{
    return _firmwarePlugin->coaxialMotors(const_cast<Vehicle*>(this));
}

bool Vehicle::xConfigMotors() const
{
    return _firmwarePlugin->xConfigMotors(const_cast<Vehicle*>(this));
}

bool Vehicle::hasGripper() const
{
    return _firmwarePlugin->hasGripper(const_cast<Vehicle*>(this));
}

// The count comes from the vehicle type plus a frame number that matters for submarines. The frame
// stays 0 for other types, and also for a submarine whose parameter manager or FRAME_CONFIG
// parameter is not there yet, so the answer can change once parameters arrive.
int Vehicle::motorCount() const
{
    uint8_t frame = 0;
    if (_vehicleType == mavTypeSubmarine && _parameterManager) {
        const QString name = QStringLiteral("FRAME_CONFIG");
        if (_parameterManager->parameterExists(_defaultComponentId, name)) {
            // The existence test above has to come first, since the returned fact is dereferenced
            // at once. The cast keeps the low eight bits: a value of 2 stays 2, while 256 would
            // become 0.
            frame = uint8_t(_parameterManager->getParameter(_defaultComponentId, name)->rawValue().toInt());
        }
    }
    return KVXMAVLink::motorCount(_vehicleType, frame);
}

QString Vehicle::brandImageIndoor() const
{
    return _firmwarePlugin->brandImageIndoor(const_cast<Vehicle*>(this));
}

QString Vehicle::brandImageOutdoor() const
{
    return _firmwarePlugin->brandImageOutdoor(const_cast<Vehicle*>(this));
}

// Unlike most accessors here, this one, the outline image and the status indicator item tolerate a
// missing plugin and answer with an empty value.
QString Vehicle::vehicleImageOpaque() const
{
    return _firmwarePlugin ? _firmwarePlugin->vehicleImageOpaque(const_cast<Vehicle*>(this)) : QString();
}

QString Vehicle::vehicleImageOutline() const
{
    return _firmwarePlugin ? _firmwarePlugin->vehicleImageOutline(const_cast<Vehicle*>(this)) : QString();
}

QVariant Vehicle::mainStatusIndicatorContentItem() const
{
    return _firmwarePlugin ? _firmwarePlugin->mainStatusIndicatorContentItem(const_cast<Vehicle*>(this)) : QVariant();
}

QString Vehicle::hobbsMeter() const
{
    return _firmwarePlugin->totalFlightTimeText(const_cast<Vehicle*>(this));
}

// The plugin names the parameter that governs automatic disarming, and its value decides. An empty
// name, no parameter manager or an unknown parameter all give false, so false can also mean that
// the setting is not known yet.
bool Vehicle::autoDisarm() const
{
    const QString name = _firmwarePlugin->autoDisarmParameter(const_cast<Vehicle*>(this));
    if (name.isEmpty() || !_parameterManager || !_parameterManager->parameterExists(-1, name)) {
        return false;
    }
    // Only a value above zero counts as enabled: 10 gives true, while 0 and -1 give false.
    return _parameterManager->getParameter(-1, name)->rawValue().toDouble() > 0;
}

// Decided by exclusion: any firmware that px4Firmware() does not claim is reported as supporting
// the terrain frame.
bool Vehicle::supportsTerrainFrame() const
{
    return !px4Firmware();
}

QString Vehicle::firmwareVersionTypeString() const
{
    return KVXMAVLink::firmwareVersionTypeToString(_firmwareVersionType);
}

// Writes the 64-bit id as eight two-digit upper-case hex bytes, lowest byte first. An id of
// 0x0102030405060708 gives "08:07:06:05:04:03:02:01". Zero padding keeps the text at 23
// characters, even for small ids.
QString Vehicle::vehicleUIDStr() const
{
    QStringList bytes;
    for (int i = 0; i < 8; i++) {
        bytes.append(
            QStringLiteral("%1").arg(uint((_vehicleUID >> (8 * i)) & 0xff), 2, 16, QLatin1Char('0')).toUpper());
    }
    return bytes.join(QLatin1Char(':'));
}

QString Vehicle::vehicleClassInternalName() const
{
    return KVXMAVLink::vehicleClassInternalName(vehicleClass());
}

double Vehicle::minimumTakeoffAltitudeMeters() const
{
    return _firmwarePlugin->minimumTakeoffAltitudeMeters(const_cast<Vehicle*>(this));
}

double Vehicle::maximumHorizontalSpeedMultirotor() const
{
    return _firmwarePlugin->maximumHorizontalSpeedMultirotor(const_cast<Vehicle*>(this));
}

double Vehicle::maximumEquivalentAirspeed() const
{
    return _firmwarePlugin->maximumEquivalentAirspeed(const_cast<Vehicle*>(this));
}

double Vehicle::minimumEquivalentAirspeed() const
{
    return _firmwarePlugin->minimumEquivalentAirspeed(const_cast<Vehicle*>(this));
}

// The signal goes out only on a real change and after the member is stored, so a slot that reads
// the property back sees the new value.
void Vehicle::setSoloFirmware(bool soloFirmware)
{
    if (soloFirmware != _soloFirmware) {
        _soloFirmware = soloFirmware;
        emit soloFirmwareChanged(_soloFirmware);
    }
}

// Here the signal is emitted on every call, even when the state stays the same, so slots must cope
// with repeats.
void Vehicle::setCheckListState(CheckList checkListState)
{
    _checkListState = checkListState;
    emit checkListStateChanged();
}

// The four messageType predicates each compare the handler's current level at the time of the
// call. Nothing is stored in the vehicle, and the status text handler must exist.
bool Vehicle::messageTypeNone() const
{
    return _statusTextHandler->messageType() == StatusTextHandler::MessageNone;
}

bool Vehicle::messageTypeNormal() const
{
    return _statusTextHandler->messageType() == StatusTextHandler::MessageNormal;
}

bool Vehicle::messageTypeWarning() const
{
    return _statusTextHandler->messageType() == StatusTextHandler::MessageWarning;
}

bool Vehicle::messageTypeError() const
{
    return _statusTextHandler->messageType() == StatusTextHandler::MessageError;
}

int Vehicle::messageCount() const
{
    return int(_statusTextHandler->messageCount());
}

QString Vehicle::formattedMessages() const
{
    return _statusTextHandler->formattedMessages();
}

void Vehicle::resetAllMessages()
{
    _statusTextHandler->resetAllMessages();
}

void Vehicle::resetErrorLevelMessages()
{
    _statusTextHandler->resetErrorLevelMessages();
}

// The handler is emptied before the signal, so a listener that calls formattedMessages() in
// response reads the text as it is after clearing.
void Vehicle::clearMessages()
{
    _statusTextHandler->clearMessages();
    emit formattedMessagesChanged();
}

// Both ids must match: the message has to come from this vehicle's system and from the component
// whose heartbeat was recorded first. Without a message dispatch no source qualifies, and that
// test must stay ahead of the dereference.
bool Vehicle::_isVehicleAttitudeSource(uint8_t systemId, uint8_t componentId) const
{
    return systemId == _id && _messageDispatch && componentId == _messageDispatch->firstHeartbeatComponentId();
}

// Derived from the reported sensor bits, so it is false while the GPS bit is not set, including
// when no bits have been stored.
bool Vehicle::requiresGpsFix() const
{
    return (_sensorsPresentBits & MAV_SYS_STATUS_SENSOR_GPS) != 0;
}

// A vehicle without a state machine counts as complete, as does one whose machine is not active.
// False therefore means that the connect sequence is running now.
bool Vehicle::isInitialConnectComplete() const
{
    return !_initialConnectStateMachine || !_initialConnectStateMachine->active();
}
