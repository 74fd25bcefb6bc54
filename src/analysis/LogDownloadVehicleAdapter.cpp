/*
 * Bridges one Vehicle to the log download interface. Incoming log messages are passed on as
 * signals, while requests travel the other way: send() lets the caller's packer fill a message for
 * the current primary link and then transmits it there. Each call checks the weak vehicle pointer
 * first.
 */
#include "LogDownloadVehicleAdapter.h"

#include "Fact.h"
#include "GroundStationServices.h"
#include "LinkInterface.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"

LogDownloadVehicleAdapter::LogDownloadVehicleAdapter(Vehicle& vehicle, QObject* parent)
    : LogDownloadVehicle(parent)
    , _vehicle(&vehicle)
{
    // Signal to signal: the data pointer lives only during the emission, so this must stay a
    // direct connection, not a queued one.
    connect(&vehicle, &Vehicle::logEntry, this, &LogDownloadVehicle::logEntry);
    connect(&vehicle, &Vehicle::logData, this, &LogDownloadVehicle::logData);
}

void LogDownloadVehicleAdapter::registerVehicleService(MultiVehicleManager& manager)
{
    manager.registerVehicleService<LogDownloadVehicle>([](Vehicle& vehicle) -> QObject* {
        return vehicle.isOfflineEditingVehicle() ? nullptr : new LogDownloadVehicleAdapter(vehicle);
    });
}

int LogDownloadVehicleAdapter::vehicleId() const
{
    return _vehicle ? _vehicle->id() : 0;
}

int LogDownloadVehicleAdapter::defaultComponentId() const
{
    return _vehicle ? _vehicle->defaultComponentId() : 0;
}

int LogDownloadVehicleAdapter::firmwareType() const
{
    // 0 is also MAV_AUTOPILOT_GENERIC, so this value alone does not tell a vanished vehicle from a
    // generic autopilot.
    return _vehicle ? _vehicle->firmwareType() : 0;
}

std::optional<int> LogDownloadVehicleAdapter::intParameter(const QString& name) const
{
    ParameterManager* const parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    if (!parameters || !parameters->parameterExists(-1, name)) {
        return std::nullopt;
    }
    // A value that does not convert to an integer comes back as 0, not as nullopt.
    return parameters->getParameter(-1, name)->rawValue().toInt();
}

LogDownloadVehicle::SendResult LogDownloadVehicleAdapter::send(const Packer& pack)
{
    const SharedLinkInterfacePtr link = _vehicle ? _vehicle->vehicleLinkManager()->primaryLink() : nullptr;
    // A null vehicle also ends here, so the code below may dereference _vehicle.
    if (!link) {
        return SendResult::NoLink;
    }
    mavlink_message_t message {};
    pack(message, uint8_t(_vehicle->services().systemId()), uint8_t(GroundStationServices::componentId()),
        link->mavlinkChannel());
    return _vehicle->transmitOnLink(link.get(), message) ? SendResult::Sent : SendResult::Failed;
}

void LogDownloadVehicleAdapter::setCommunicationLostEnabled(bool enabled)
{
    if (_vehicle) {
        _vehicle->vehicleLinkManager()->setCommunicationLostEnabled(enabled);
    }
}
