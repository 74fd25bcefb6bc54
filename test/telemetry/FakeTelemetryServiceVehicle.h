/*
 * Lets service code run in a test with no link and no vehicle: the overrides either store what the
 * service passes in or hand back public members the test has set. Commands and message requests
 * wait in two lists, oldest first, and get no reply until the test calls answerCommand(),
 * progressCommand() or answerRequest(). Incoming traffic goes the other way through feed(), which
 * looks up filters and handlers by message id. Contexts are held as QPointer, so a callback whose
 * owner has been destroyed is skipped.
 */
#pragma once

// A TelemetryServiceVehicle played by the test: what the service sends is packed as the ground
// station would (system 255, component 190) and kept; commands and message requests are kept with
// their handlers for the test to answer; the test feeds messages through the hooked filters and
// handlers in the vehicle's order. Without a link (setLinked(false)) nothing is sent.

#include "TelemetryServiceVehicle.h"
#include "TerrainFactGroup.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <cmath>
#include <vector>

class FakeTelemetryServiceVehicle : public TelemetryServiceVehicle
{
    Q_OBJECT

public:
    struct Command {
        int compId = 0;
        int command = 0;
        std::array<float, 7> params {};
        QPointer<QObject> context;
        CommandHandler resultHandler;
        CommandHandler progressHandler;
    };
    struct Request {
        int compId = 0;
        int messageId = 0;
        std::array<float, 5> params {};
        QPointer<QObject> context;
        MessageRequestHandler handler;
    };

    static constexpr uint8_t gcsSystemId = 255;
    static constexpr uint8_t gcsComponentId = 190;

    int vehicleId() const override { return id; }
    int defaultComponentId() const override { return 1; }
    int firmwareType() const override { return autopilot; }
    bool armed() const override { return isArmed; }

    SendResult send(const Packer& pack) override
    {
        // Returns before the packer runs, so an unlinked send leaves no trace in the sent list and
        // none of the packer's own side effects.
        if (!linked) {
            return SendResult::NoLink;
        }
        mavlink_message_t message {};
        pack(message, gcsSystemId, gcsComponentId, 0);
        sent.append(message);
        return SendResult::Sent;
    }
    QList<mavlink_message_t> sentOf(uint32_t msgid) const
    {
        QList<mavlink_message_t> messages;
        for (const mavlink_message_t& message : sent) {
            if (message.msgid == msgid) {
                messages.append(message);
            }
        }
        return messages;
    }

    void sendCommand(int compId, int command, const std::array<float, 7>& params, QObject* context,
        CommandHandler resultHandler, CommandHandler progressHandler) override
    {
        commands.append({ compId, command, params, context, std::move(resultHandler), std::move(progressHandler) });
    }
    // Answers the oldest open command.
    void answerCommand(int result, int progress = 0, int failureCode = 0)
    {
        // Taken off the list before the handler runs, so a handler that sends the next command at
        // once can append it. The list must not be empty, since takeFirst() needs an element.
        const Command command = commands.takeFirst();
        if (command.context && command.resultHandler) {
            command.resultHandler({ command.compId, command.command, result, progress, failureCode });
        }
    }
    void progressCommand(int progress)
    {
        // The command stays in the list, so progress can be reported several times and
        // answerCommand() still closes it afterwards. The result is fixed at 5 here; any other
        // goes through answerCommand().
        const Command& command = commands.first();
        if (command.context && command.progressHandler) {
            command.progressHandler({ command.compId, command.command, 5, progress, 0 });
        }
    }

    void requestMessage(int compId, int messageId, const std::array<float, 5>& params, QObject* context,
        MessageRequestHandler handler) override
    {
        requests.append({ compId, messageId, params, context, std::move(handler) });
    }
    void answerRequest(bool received, const mavlink_message_t& message = {})
    {
        const Request request = requests.takeFirst();
        if (request.context) {
            request.handler(received, message);
        }
    }

    void addMessageFilter(uint32_t msgid, QObject* context, MessageFilter filter) override
    {
        filters[msgid].push_back({ context, std::move(filter) });
    }
    void addMessageHandler(uint32_t msgid, QObject* context, MessageHandler handler) override
    {
        handlers[msgid].push_back({ context, std::move(handler) });
    }
    // The vehicle's road: filters (false consumes), then handlers; false when consumed.
    bool feed(const mavlink_message_t& message)
    {
        // value() gives a copy of the list, empty for an id nobody registered, so a filter that
        // registers another filter while it runs does not disturb this loop; the new one takes
        // part from the next feed().
        for (const auto& [context, filter] : filters.value(message.msgid)) {
            if (context && !filter(message)) {
                return false;
            }
        }
        for (const auto& [context, handler] : handlers.value(message.msgid)) {
            if (context) {
                handler(message);
            }
        }
        return true;
    }

    std::optional<QVariant> parameter(const QString& name) const override
    {
        if (!parameters.contains(name)) {
            return std::nullopt;
        }
        return parameters.value(name);
    }
    void setParameter(const QString& name, const QVariant& value) override
    {
        // An unknown name is ignored, not created: a test has to put the parameter into the hash
        // first, or parameter() keeps returning nullopt.
        if (parameters.contains(name)) {
            parameters[name] = value;
        }
    }
    double yawSetpoint() const override { return yaw; }
    TerrainFactGroup* terrainFactGroup() override { return &terrain; }
    void setAvailableFlightModes(const QList<FlightMode>& modes) override
    {
        flightModes = modes;
        // Counts the calls, so a test can tell a list set twice from one set once even when the
        // modes are equal.
        flightModesSet++;
    }
    QGeoCoordinate gcsPosition() const override { return position.coordinate(); }
    QGeoPositionInfo gcsPositionInfo() const override { return position; }

    int id = 1;
    int autopilot = 12;
    bool isArmed = false;
    bool linked = true;
    // NaN until a test sets a yaw, and NaN compares unequal even to itself, so check it with
    // std::isnan().
    double yaw = std::nan("");
    QList<mavlink_message_t> sent;
    QList<Command> commands;
    QList<Request> requests;
    QHash<uint32_t, std::vector<std::pair<QPointer<QObject>, MessageFilter>>> filters;
    QHash<uint32_t, std::vector<std::pair<QPointer<QObject>, MessageHandler>>> handlers;
    QHash<QString, QVariant> parameters;
    TerrainFactGroup terrain;
    QList<FlightMode> flightModes;
    int flightModesSet = 0;
    // Invalid until a test sets it, and so is the coordinate that gcsPosition() takes from it.
    QGeoPositionInfo position;
};
