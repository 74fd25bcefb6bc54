/*
 * Forwards the base station calls to a single GPSRtk, which is a QObject child and so is deleted
 * after this destructor's body has stopped the receiver.
 */
#include "GPSManager.h"

#include "GPSRtk.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"

KVX_LOGGING_CATEGORY(GPSManagerLog, "kvx.gps.gpsmanager")

GPSManager::GPSManager()
    : _gpsRtk(new GPSRtk(this))
{
    // Comes after the GPSRtk is created, because the forwarded calls use it unchecked.
    RtkBaseStation::install(this);
}

GPSManager::~GPSManager()
{
    // The base class uninstalls us; the receiver stops before the port's owner goes.
    _gpsRtk->stopReceiver();
}

GPSManager* GPSManager::instance()
{
    return KVXProcessWide<GPSManager>::instance();
}

bool GPSManager::receiverRunning() const
{
    return _gpsRtk->receiverRunning();
}

void GPSManager::startReceiver(const QString& device, const QString& description)
{
    _gpsRtk->startReceiver(device, description);
}

void GPSManager::stopReceiver()
{
    _gpsRtk->stopReceiver();
}
