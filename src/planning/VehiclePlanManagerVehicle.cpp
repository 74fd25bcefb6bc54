/*
 * Gives a plan manager its view of one vehicle, mostly by passing each question straight on to the
 * Vehicle object. Where the vehicle may have no answer, such as no firmware plugin, primary link,
 * command tree or reported protocol version, a fallback is returned instead. The vehicle is held
 * by reference and not owned, so it must outlive this object.
 */
#include "VehiclePlanManagerVehicle.h"

#include "FirmwarePlugin.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"

namespace {

constexpr uint64_t capabilityMavlink2 = 0x2000; // MAV_PROTOCOL_CAPABILITY_MAVLINK2

} // namespace

VehiclePlanManagerVehicle::VehiclePlanManagerVehicle(Vehicle& vehicle)
    : _vehicle(vehicle)
{
}

int VehiclePlanManagerVehicle::vehicleId() const
{
    return _vehicle.id();
}

int VehiclePlanManagerVehicle::defaultComponentId() const
{
    return _vehicle.defaultComponentId();
}

bool VehiclePlanManagerVehicle::isOfflineEditingVehicle() const
{
    return _vehicle.isOfflineEditingVehicle();
}

bool VehiclePlanManagerVehicle::apmFirmware() const
{
    return _vehicle.apmFirmware();
}

bool VehiclePlanManagerVehicle::missionHasHomeItem() const
{
    // Without a firmware plugin the answer is false.
    return _vehicle.firmwarePlugin() && _vehicle.firmwarePlugin()->missionHasHomeItem();
}

uint64_t VehiclePlanManagerVehicle::capabilityBits() const
{
    return _vehicle.capabilityBits();
}

// The result is in hundredths: 200 for MAVLink 2, 100 for MAVLink 1. A reported 0 with bit 0x2000
// set gives 200; a reported 0 without it gives 100.
unsigned VehiclePlanManagerVehicle::maxProtocolVersion() const
{
    // Not asked of every firmware (ArduPilot): then the capability bits tell MAVLink 2.
    const unsigned version = _vehicle.maxProtocolVersion();
    if (version != 0) {
        return version;
    }
    return (_vehicle.capabilityBits() & capabilityMavlink2) ? 200 : 100;
}

QString VehiclePlanManagerVehicle::flightMode() const
{
    return _vehicle.flightMode();
}

QString VehiclePlanManagerVehicle::missionFlightMode() const
{
    return _vehicle.missionFlightMode();
}

void VehiclePlanManagerVehicle::setHomePosition(const QGeoCoordinate& homePosition)
{
    _vehicle.setHomePosition(homePosition);
}

bool VehiclePlanManagerVehicle::sendMessage(const Packer& pack)
{
    // The shared pointer keeps the link alive until the message is sent. Without a primary link
    // the packer is not called.
    const SharedLinkInterfacePtr link
        = _vehicle.vehicleLinkManager() ? _vehicle.vehicleLinkManager()->primaryLink() : SharedLinkInterfacePtr();
    if (!link) {
        return false;
    }
    mavlink_message_t message {};
    // MAVLink keeps its sequence numbers per channel, so the channel must be that of the link the
    // message goes out on.
    pack(message, uint8_t(_vehicle.services().systemId()), uint8_t(MAVLinkProtocol::componentId()),
        link->mavlinkChannel());
    return _vehicle.transmitOnLink(link.get(), message);
}

QMetaObject::Connection VehiclePlanManagerVehicle::connectMessages(QObject* context, MessageHandler handler)
{
    // The connection ends with the context or the vehicle, whichever goes first.
    return QObject::connect(&_vehicle, &Vehicle::mavlinkMessageReceived, context, std::move(handler));
}

QString VehiclePlanManagerVehicle::commandFriendlyName(int command) const
{
    const MissionCommandTree* const tree = MissionCommandTree::instance();
    return tree ? tree->friendlyName(command) : QStringLiteral("MAV_CMD(%1)").arg(command);
}

PlanManagerVehicle::CommandInfo VehiclePlanManagerVehicle::commandInfo(int command) const
{
    CommandInfo result;
    MissionCommandTree* const tree = MissionCommandTree::instance();
    // With no tree or no entry for the command, the result keeps its defaults; known is set only
    // here.
    if (const MissionCommandUIInfo* const info = tree ? tree->getUIInfo(&_vehicle, 0, command) : nullptr) {
        result.known = true;
        result.specifiesCoordinate = info->specifiesCoordinate();
        result.standaloneCoordinate = info->isStandaloneCoordinate();
        result.takeoffCommand = info->isTakeoffCommand();
    }
    return result;
}
