#pragma once

// The serial ports the upgrade worker sees in a test: boards are plugged in and out by the test's
// thread while the worker lists them on its own, and the passes it made are counted.

#include "KVXSerialPortInfo.h"
#include "PX4FirmwareUpgradeThreadWorker.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <atomic>
#include <memory>

class TestPortList
{
public:
    void setPorts(const QList<KVXSerialPortInfo>& ports)
    {
        const QMutexLocker locker(&_state->mutex);
        _state->ports = ports;
    }
    int passes() const { return _state->passes; }

    PX4FirmwareUpgradeThreadWorker::PortLister lister() const
    {
        // The worker may outlive this object by a pass; the state it reads is shared.
        std::shared_ptr<State> state = _state;
        return [state] {
            const QMutexLocker locker(&state->mutex);
            state->passes++;
            return state->ports;
        };
    }

private:
    struct State {
        QMutex mutex;
        QList<KVXSerialPortInfo> ports;
        std::atomic<int> passes { 0 };
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};
