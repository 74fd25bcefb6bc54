#pragma once

// What every vehicle and its per-vehicle services share with the whole ground station: its own
// MAVLink identity (the protocol layer's system id, the component id), the link manager and the
// settings. The multi-vehicle manager gathers it once and passes it to each Vehicle it makes; the
// vehicle hands it, or the part of it a service needs, to the services it owns. Code below the
// multi-vehicle manager reads these through the object it was given, never through the managers'
// instance(), so a test can run two vehicles side by side with what it hands them.
//
// Threading: a value; copy it freely. The managers it points to live on the GUI thread and outlive
// every vehicle.

class LinkManager;
class MAVLinkProtocol;
class SettingsManager;

class GroundStationServices
{
public:
    GroundStationServices() = default;
    GroundStationServices(MAVLinkProtocol* protocol, LinkManager* linkManager, SettingsManager* settings);

    // The process's managers (null where one was never created): what the multi-vehicle manager
    // hands its vehicles.
    static GroundStationServices processServices();

    MAVLinkProtocol* protocol() const { return _protocol; }
    LinkManager* linkManager() const { return _linkManager; }
    SettingsManager* settings() const { return _settings; }

    // The ground station's MAVLink system id (255 without a protocol layer) and component id.
    int systemId() const;
    static constexpr int componentId() { return 190; } // MAV_COMP_ID_MISSIONPLANNER

private:
    MAVLinkProtocol* _protocol = nullptr;
    LinkManager* _linkManager = nullptr;
    SettingsManager* _settings = nullptr;
};
