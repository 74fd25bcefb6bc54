#pragma once

// The vehicle's own telemetry handlers, hooked into its message dispatch: arming and flight mode
// from HEARTBEAT, the sensor bits and readiness from SYS_STATUS, position from GPS_RAW_INT and GLOBAL_POSITION_INT, RC channels, the telemetry
// radio's RADIO_STATUS, battery and fence warnings, the high-latency messages, home position,
// message intervals, landed state, orbit status and where the camera fired; and the spoken announcements tied to them.
//
// Fence breaches are timed per vehicle: one vehicle's routine reports never hold back another's
// breach announcement.
//
// Threading: GUI thread only, like its Vehicle (its QObject parent).

#include "mavlink_types.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>

#include <map>

class Vehicle;

class VehicleTelemetryHandlers : public QObject
{
    Q_OBJECT

public:
    explicit VehicleTelemetryHandlers(Vehicle& vehicle);

    // RADIO_STATUS rssi of a SiK radio (system 51, component 68): dBm, limited to -120 … 0.
    static int sikRadioRssiToDbm(uint8_t rssi);
    // MESSAGE_INTERVAL: Hz (truncated) for a positive interval, else the interval itself.
    static int32_t messageIntervalToRateHz(int32_t intervalUs);

    // The rates of (component, message id) the vehicle reported.
    const QMap<QPair<uint8_t, uint16_t>, int32_t>& messageIntervals() const { return _messageIntervals; }

    // The least time between two breach announcements and after the last report without a breach.
    void setFenceAnnouncementSpacingMs(int spacingMs) { _fenceAnnouncementSpacingMs = spacingMs; }
    // How long orbit status keeps the orbit active.
    void setOrbitTelemetryTimeoutMs(int timeoutMs) { _orbitTelemetryTimer.setInterval(timeoutMs); }

    // Arming forgets which battery warnings were given, so each flight warns again.
    void clearBatteryAnnouncements() { _batteryAnnouncements.clear(); }

    static constexpr int fenceAnnouncementSpacingMs = 3000;
    static constexpr int orbitTelemetryTimeoutMs = 3000;
    static constexpr uint8_t sikRadioSystemId = 51;
    static constexpr uint8_t sikRadioComponentId = 68;

private slots:
    void _handleFlightModeChanged(const QString& flightMode);
    void _announceArmedChanged(bool armed);
    void _orbitTelemetryTimeout();

private:
    void _handleHeartbeat(const mavlink_message_t& message);
    void _handleSysStatus(const mavlink_message_t& message);
    void _handleGpsRawInt(const mavlink_message_t& message);
    void _handleGlobalPositionInt(const mavlink_message_t& message);
    void _handleRCChannels(const mavlink_message_t& message);
    void _handleRadioStatus(const mavlink_message_t& message);
    void _handleBatteryStatus(const mavlink_message_t& message);
    void _handleFenceStatus(const mavlink_message_t& message);
    void _handleHighLatency(const mavlink_message_t& message);
    void _handleHighLatency2(const mavlink_message_t& message);
    void _handleHomePosition(const mavlink_message_t& message);
    void _handleMessageInterval(const mavlink_message_t& message);
    void _handleExtendedSysState(const mavlink_message_t& message);
    void _handleOrbitExecutionStatus(const mavlink_message_t& message);
    void _handleCameraFeedback(const mavlink_message_t& message);
    void _handleCameraImageCaptured(const mavlink_message_t& message);
    void _addCameraTriggerPoint(const QGeoCoordinate& coordinate);

    void _setModes(uint8_t baseMode, uint32_t customMode);
    // ArduPilot with ARMING_REQUIRE 0: SYS_STATUS's motor-output bit, not HEARTBEAT, says armed.
    bool _armsBySensorBits() const;
    // Stores the sensor bits, each with its change signal (the present bits also requiresGpsFixChanged).
    void _setSensorBits(uint32_t present, uint32_t enabled, uint32_t health, uint32_t unhealthy);
    void _setPositionFromMessage(int32_t lat, int32_t lon, int32_t altMm);
    // The common part of both high-latency messages.
    void _applyHighLatency(uint32_t customMode, int32_t lat, int32_t lon, double altitude);
    void _setFlying(bool flying);
    void _setLanding(bool landing);

    Vehicle& _vehicle;
    bool _globalPositionIntSeen = false;
    std::map<uint8_t, uint8_t> _batteryAnnouncements; // battery id -> highest announced charge state
    qint64 _lastFenceAnnouncementMs = 0; // this vehicle's, since the epoch
    int _fenceAnnouncementSpacingMs = fenceAnnouncementSpacingMs;
    QMap<QPair<uint8_t, uint16_t>, int32_t> _messageIntervals;
    QTimer _orbitTelemetryTimer;
};
