#pragma once

// What the vehicle's small MAVLink services (terrain protocol, Remote ID, log streaming, standard
// modes, obstacle distances, autotune) need of their vehicle: its ids, firmware and arming, sending
// a packed message on the primary link, commands and message requests through its queue, a hook
// into its message dispatch, the few parameters and facts they read or write, and the ground
// station's own position. VehicleTelemetryServiceInterface (kvx_vehicle) provides it for a Vehicle;
// tests hand in their own.
//
// Threading: GUI thread only.

#include "mavlink_types.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfo>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TerrainFactGroup;

class TelemetryServiceVehicle : public QObject
{
    Q_OBJECT

public:
    enum class SendResult { Sent, NoLink, Failed };
    // Fills the message for the ground station's system and component id on the link's channel.
    using Packer
        = std::function<void(mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel)>;

    struct CommandResult {
        int compId = 0;
        int command = 0;
        int result = 4; // MAV_RESULT; MAV_RESULT_FAILED where the queue ended the command
        int progress = 0; // with MAV_RESULT_IN_PROGRESS: percent done
        int failureCode = 0; // 0 answered, 1 no answer, 2 refused as a duplicate, 3 cancelled
    };
    using CommandHandler = std::function<void(const CommandResult& result)>;
    // received false: the request failed (refused, unanswered, or the message did not follow).
    using MessageRequestHandler = std::function<void(bool received, const mavlink_message_t& message)>;
    // false consumes the message: nothing after the filter sees it.
    using MessageFilter = std::function<bool(const mavlink_message_t& message)>;
    using MessageHandler = std::function<void(const mavlink_message_t& message)>;

    // One mode of the autopilot's standard-modes list, handed to the firmware plugin.
    struct FlightMode {
        QString name;
        uint8_t standardMode = 0;
        uint32_t customMode = 0;
        bool canBeSet = false;
        bool advanced = false;
    };

    using QObject::QObject;

    virtual int vehicleId() const = 0;
    virtual int defaultComponentId() const = 0;
    // MAV_AUTOPILOT value.
    virtual int firmwareType() const = 0;
    virtual bool armed() const = 0;

    virtual SendResult send(const Packer& pack) = 0;
    // Through the vehicle's command queue; both handlers are guarded by the context. The result
    // handler is called exactly once.
    virtual void sendCommand(int compId, int command, const std::array<float, 7>& params, QObject* context,
        CommandHandler resultHandler, CommandHandler progressHandler = {})
        = 0;
    // MAV_CMD_REQUEST_MESSAGE with param1 … param5 after the message id; exactly one answer.
    virtual void requestMessage(
        int compId, int messageId, const std::array<float, 5>& params, QObject* context, MessageRequestHandler handler)
        = 0;

    // Hooks into the vehicle's message dispatch, each until its context goes. Filters run after
    // the firmware and core plugin filters and before every other consumer; handlers after the
    // fact groups.
    virtual void addMessageFilter(uint32_t msgid, QObject* context, MessageFilter filter) = 0;
    virtual void addMessageHandler(uint32_t msgid, QObject* context, MessageHandler handler) = 0;

    // The default component's parameter; none when the vehicle has no such parameter.
    virtual std::optional<QVariant> parameter(const QString& name) const = 0;
    // Writes it to the vehicle; nothing when the parameter does not exist.
    virtual void setParameter(const QString& name, const QVariant& value) = 0;
    // The "setpoint" group's yaw, degrees (NaN when not reported).
    virtual double yawSetpoint() const = 0;
    virtual TerrainFactGroup* terrainFactGroup() = 0;
    virtual void setAvailableFlightModes(const QList<FlightMode>& modes) = 0;

    // The ground station's own position and the last update of its position source.
    virtual QGeoCoordinate gcsPosition() const = 0;
    virtual QGeoPositionInfo gcsPositionInfo() const = 0;

signals:
    void armedChanged(bool armed);
    void gcsPositionInfoUpdated(const QGeoPositionInfo& update);
    // LOGGING_DATA and LOGGING_DATA_ACKED (the latter already acknowledged), length checked.
    void logData(uint16_t sequence, uint8_t firstMessage, const QByteArray& data);
};
