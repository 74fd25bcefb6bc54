#pragma once

// What the ArduPilot plugins keep for one vehicle. One plugin object serves every ArduPilot vehicle
// of its kind, so everything that differs between two of them lives here, owned by the vehicle: when
// battery status and home position last arrived (to ask for the streams again when they stop), what
// the vehicle answered to MAV_CMD_DO_REPOSITION, the frame its last "Frame:" text named, whether it
// has been told that follow-me cannot work, the Solo controller socket made for it and, for a
// submarine, its own telemetry values.
//
// Threading: GUI thread only.

#include "FirmwarePluginInstanceData.h"

#include <QtCore/QElapsedTimer>

class APMSubmarineFactGroup;
class QTcpSocket;

class APMFirmwarePluginInstanceData : public FirmwarePluginInstanceData
{
    Q_OBJECT

public:
    explicit APMFirmwarePluginInstanceData(QObject* parent = nullptr);
    ~APMFirmwarePluginInstanceData() override;

    CommandSupportedResult commandSupport(int command) const override;

    // Restarts both telemetry clocks and forgets what was heard.
    void restartTelemetryClocks();

    // Set once the streams have been asked for by the ArduPilot base: only then are the telemetry
    // clocks watched and DO_REPOSITION tried for go-to (offline vehicles and submarines never).
    bool telemetryWatched = false;
    // Monotonic: a change of the wall clock neither silences nor floods the re-requests.
    QElapsedTimer batteryStatusSeen;
    QElapsedTimer homePositionSeen;
    // Whether each arrived since the streams were last asked for: a stream that flowed and then
    // stopped resets the re-request count, whatever the other one does.
    bool batteryStatusHeard = false;
    bool homePositionHeard = false;
    // Re-requests since a stream last flowed and stopped; a vehicle that never sends one of the two
    // (no battery monitor, no home yet) is asked a few times for it and then left alone.
    int streamReRequests = 0;
    static constexpr int maxStreamReRequests = 3;

    // Move once, from (false, false) to one of them, never back.
    bool repositionSupported = false;
    bool repositionUnsupported = false;

    // The last "Frame:" status text of this vehicle named a frame with coaxial motors.
    bool coaxialFrame = false;

    // Follow-me failures are told once for each vehicle.
    bool followHomeUnknownReported = false;
    bool followCapabilitiesReported = false;

    QTcpSocket* soloSocket = nullptr; // child, closed with the vehicle
    APMSubmarineFactGroup* submarineFactGroup = nullptr; // child
};
