/*
 * Bundles three manager pointers without owning them, and answers with a fixed system id when
 * there is no protocol layer.
 */
#include "GroundStationServices.h"

#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "SettingsManager.h"

GroundStationServices::GroundStationServices(
    MAVLinkProtocol* protocol, LinkManager* linkManager, SettingsManager* settings)
    : _protocol(protocol)
    , _linkManager(linkManager)
    , _settings(settings)
{
}

GroundStationServices GroundStationServices::processServices()
{
    return GroundStationServices(MAVLinkProtocol::instance(), LinkManager::instance(), SettingsManager::instance());
}

int GroundStationServices::systemId() const
{
    // Asked of the protocol at each call, not stored here.
    return _protocol ? _protocol->systemId() : 255;
}
