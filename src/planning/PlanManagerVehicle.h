#pragma once

// What the plan managers (mission, geofence, rally points) need of their vehicle: its ids and
// firmware facts, a way to send on its primary link and the stream of its messages. The vehicle
// side implements it for one Vehicle; protocol tests hand in their own.
//
// Threading: GUI thread only.

#include "mavlink_types.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

class QGeoCoordinate;

class PlanManagerVehicle
{
public:
    // Fills the message for the ground station's system and component id on the link's channel.
    using Packer
        = std::function<void(mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel)>;
    using MessageHandler = std::function<void(const mavlink_message_t& message)>;

    // What the mission command metadata says of one command, as far as the managers use it.
    struct CommandInfo {
        bool known = false;
        bool specifiesCoordinate = false;
        bool standaloneCoordinate = false;
        bool takeoffCommand = false;
    };

    virtual ~PlanManagerVehicle() = default;

    virtual int vehicleId() const = 0;
    virtual int defaultComponentId() const = 0;
    virtual bool isOfflineEditingVehicle() const = 0;
    virtual bool apmFirmware() const = 0;
    // The firmware keeps the home position as item 0 of its mission.
    virtual bool missionHasHomeItem() const = 0;
    virtual uint64_t capabilityBits() const = 0;
    virtual unsigned maxProtocolVersion() const = 0;
    virtual QString flightMode() const = 0;
    virtual QString missionFlightMode() const = 0;
    virtual void setHomePosition(const QGeoCoordinate& homePosition) = 0;

    // Packs and sends the message on the primary link; false (nothing sent) when there is none.
    virtual bool sendMessage(const Packer& pack) = 0;
    // Every message of the vehicle after the vehicle's own handlers, until the connection is broken
    // or the context object is destroyed.
    virtual QMetaObject::Connection connectMessages(QObject* context, MessageHandler handler) = 0;

    // The command's name for the operator ("MAV_CMD(%1)" when unknown) and its metadata.
    virtual QString commandFriendlyName(int command) const = 0;
    virtual CommandInfo commandInfo(int command) const = 0;
};
