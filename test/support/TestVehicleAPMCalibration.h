#pragma once

// The test vehicle's ArduPilot calibrations, played as the firmware plays them:
// - MAV_CMD_PREFLIGHT_CALIBRATION (241) with param5 1 (six-sided accelerometer) is accepted and
//   followed by MAV_CMD_ACCELCAL_VEHICLE_POS (42429) requests, level first; every COMMAND_ACK the
//   ground station sends (its "Next") moves to the next side, and after the sixth side the vehicle
//   reports success (16777215) or, when scripted, failure (16777216).
// - MAV_CMD_DO_START_MAG_CAL (42424) is answered with its scripted result; when accepted, every
//   compass of the mask reports MAG_CAL_PROGRESS at 50 and 100 percent, then MAG_CAL_REPORT with its
//   scripted status (MAG_CAL_SUCCESS 4 unless set) and fitness.
// It takes the command responder's handler: other commands are answered with setCommandResult's
// result (accepted unless set). The helpers send single messages, also as another system.
//
//   TestVehicleAPMCalibration calibration(vehicle);
//   calibration.setAccelFails(true);
//   calibration.setCompassReport(1, 5, 42.0f);          // compass 1: MAG_CAL_FAILED
//   calibration.sendVehiclePosition(2);

#include "mavlink_types.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaObject>

#include <cstdint>

class TestVehicle;

class TestVehicleAPMCalibration
{
public:
    struct CompassReport {
        uint8_t status = 4; // MAG_CAL_SUCCESS
        float fitness = 10.0f;
    };

    explicit TestVehicleAPMCalibration(TestVehicle& vehicle);
    ~TestVehicleAPMCalibration();

    void setAccelFails(bool fails) { _accelFails = fails; }
    void setStartMagCalResult(uint8_t result) { _startMagCalResult = result; }
    // Off: an accepted start plays nothing; the test sends the messages itself.
    void setMagCalPlayed(bool played) { _magCalPlayed = played; }
    void setCommandResult(uint16_t command, uint8_t result) { _results.insert(command, result); }
    void setCompassReport(int compassId, uint8_t status, float fitness)
    {
        _reports.insert(compassId, { status, fitness });
    }

    // A position request of the accelerometer calibration, from the given system (0: the vehicle's).
    void sendVehiclePosition(int position, uint8_t systemId = 0);
    void sendMagCalProgress(uint8_t compassId, uint8_t mask, uint8_t percent, uint8_t systemId = 0);
    void sendMagCalReport(uint8_t compassId, uint8_t mask, uint8_t status, float fitness, uint8_t systemId = 0);

    // The positions requested so far, in order.
    const QList<int>& positionsSent() const { return _positionsSent; }
    // The COMMAND_ACKs with command 0 the ground station sent.
    int nextAcks() const { return _nextAcks; }

private:
    void _messageReceived(const mavlink_message_t& message);
    void _playMagCal(uint8_t mask);

    TestVehicle& _vehicle;
    QMetaObject::Connection _connection;
    bool _accelFails = false;
    bool _accelRunning = false;
    int _accelPosition = 0;
    uint8_t _startMagCalResult = 0;
    bool _magCalPlayed = true;
    QHash<int, CompassReport> _reports;
    QHash<uint16_t, uint8_t> _results;
    QList<int> _positionsSent;
    int _nextAcks = 0;
};
