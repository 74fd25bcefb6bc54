// The Vehicle's side of its bring-up: the sequence it runs, the load progress it shows and what the
// sequence learns of the vehicle (identity, versions, git hash).

#include "InitialConnectStateMachine.h"
#include "ParameterManager.h"
#include "Vehicle.h"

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

void Vehicle::setVendorAndProductId(uint16_t vendorId, uint16_t productId)
{
    _vendorId = vendorId;
    _productId = productId;
}

void Vehicle::setGitHash(const QString& gitHash)
{
    _gitHash = gitHash;
    emit gitHashChanged(_gitHash);
}
