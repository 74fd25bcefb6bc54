/*
 * Switches between online and offline, emitting offlineChanged on a real change and ignoring
 * repeated reports. The recheck timer runs just while offline.
 */
#include "KVXTileNetworkStatus.h"

#include "KVXDeviceInfo.h"

KVXTileNetworkStatus::KVXTileNetworkStatus(QObject* parent)
    : QObject(parent)
{
    _recheckTimer.setInterval(defaultRecheckIntervalMs);
    connect(&_recheckTimer, &QTimer::timeout, this, &KVXTileNetworkStatus::_recheck);
}

KVXTileNetworkStatus* KVXTileNetworkStatus::instance()
{
    // Never deleted: QML holds it as a singleton with C++ ownership until the engine goes.
    static KVXTileNetworkStatus* const status = new KVXTileNetworkStatus;
    return status;
}

bool KVXTileNetworkStatus::reportUnavailable()
{
    if (_offline) {
        return false;
    }
    // The state changes before the signal, so slots reading offline() see the new value.
    _offline = true;
    _recheckTimer.start();
    emit offlineChanged(_offline);
    return true;
}

void KVXTileNetworkStatus::reportAvailable()
{
    if (!_offline) {
        return;
    }
    _offline = false;
    _recheckTimer.stop();
    emit offlineChanged(_offline);
}

void KVXTileNetworkStatus::_recheck()
{
    // While the device is still disconnected nothing changes, and the repeating timer asks again
    // after the next interval.
    if (!KVXDeviceInfo::isNetworkDisconnected()) {
        reportAvailable();
    }
}
