#pragma once

// TelemetryServiceVehicle for one Vehicle: its primary link, command queue, message requests and
// dispatch, its parameters and setpoint and terrain groups, its firmware plugin's flight modes and
// the ground station's position manager. The vehicle makes one (its child) before the services that
// take it.
//
// Threading: GUI thread only.

#include "TelemetryServiceVehicle.h"

class Vehicle;

class VehicleTelemetryServiceInterface : public TelemetryServiceVehicle
{
    Q_OBJECT

public:
    explicit VehicleTelemetryServiceInterface(Vehicle& vehicle);

    int vehicleId() const override;
    int defaultComponentId() const override;
    int firmwareType() const override;
    bool armed() const override;
    SendResult send(const Packer& pack) override;
    void sendCommand(int compId, int command, const std::array<float, 7>& params, QObject* context,
        CommandHandler resultHandler, CommandHandler progressHandler) override;
    void requestMessage(int compId, int messageId, const std::array<float, 5>& params, QObject* context,
        MessageRequestHandler handler) override;
    void addMessageFilter(uint32_t msgid, QObject* context, MessageFilter filter) override;
    void addMessageHandler(uint32_t msgid, QObject* context, MessageHandler handler) override;
    std::optional<QVariant> parameter(const QString& name) const override;
    void setParameter(const QString& name, const QVariant& value) override;
    double yawSetpoint() const override;
    TerrainFactGroup* terrainFactGroup() override;
    void setAvailableFlightModes(const QList<FlightMode>& modes) override;
    QGeoCoordinate gcsPosition() const override;
    QGeoPositionInfo gcsPositionInfo() const override;

private:
    Vehicle& _vehicle;
};
