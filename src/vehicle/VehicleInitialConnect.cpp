// The Vehicle's side of its bring-up: the sequence it runs, the load progress it shows and what the
// sequence learns of the vehicle (identity, versions, git hash).

#include "InitialConnectStateMachine.h"
#include "ParameterManager.h"
#include "Vehicle.h"

namespace {

constexpr uint64_t capabilityMavlink2 = 0x2000; // MAV_PROTOCOL_CAPABILITY_MAVLINK2

} // namespace

void Vehicle::_setUpInitialConnect()
{
    _initialConnectStateMachine = new InitialConnectStateMachine(this, this);
    connect(
        _initialConnectStateMachine, &InitialConnectStateMachine::progressUpdate, this, &Vehicle::_gotProgressUpdate);
    connect(_parameterManager, &ParameterManager::loadProgressChanged, this, &Vehicle::_gotProgressUpdate);
}

void Vehicle::_gotProgressUpdate(float value)
{
    const bool fromSequence = sender() == _initialConnectStateMachine;
    if (_initialConnectStateMachine->active() && !fromSequence) {
        // While the bring-up runs only its own weighted progress counts.
        return;
    }
    if (fromSequence && !_initialConnectStateMachine->active()) {
        value = 0;
    }
    if (double(value) != _loadProgress) {
        _loadProgress = double(value);
        emit loadProgressChanged(value);
    }
}

void Vehicle::setInitialPlanRequestComplete()
{
    if (!_initialPlanRequestComplete) {
        _initialPlanRequestComplete = true;
        emit initialPlanRequestCompleteChanged(true);
    }
}

void Vehicle::setVehicleUID(uint64_t uid, uint16_t vendorId, uint16_t productId)
{
    _uid = uid;
    _vendorId = vendorId;
    _productId = productId;
    emit vehicleUIDChanged();
}

void Vehicle::setFirmwareCustomVersion(int majorVersion, int minorVersion, int patchVersion)
{
    _firmwareCustomMajorVersion = majorVersion;
    _firmwareCustomMinorVersion = minorVersion;
    _firmwareCustomPatchVersion = patchVersion;
    emit firmwareCustomVersionChanged();
}

void Vehicle::setGitHash(const QString& gitHash)
{
    _gitHash = gitHash;
    emit gitHashChanged(_gitHash);
}

void Vehicle::setMaxProtocolVersion(unsigned version, bool known)
{
    _maxProtocolVersion = version;
    _maxProtocolVersionKnown = known;
}

void Vehicle::_updateProtocolVersion()
{
    if (!_maxProtocolVersionKnown || !_capabilitiesKnown) {
        return;
    }
    unsigned version = _maxProtocolVersion;
    if (version == 0) {
        version = (_capabilityBits & capabilityMavlink2) ? 200 : 100;
    }
    // Only ever lowered: a link already talking MAVLink 1 is not raised by this.
    if (_requestedProtocolVersion == 0 || _requestedProtocolVersion > version) {
        setRequestedProtocolVersion(version);
    }
}
