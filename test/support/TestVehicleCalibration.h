#pragma once

// The test vehicle's calibrations, as PX4 runs them: MAV_CMD_PREFLIGHT_CALIBRATION (241),
// MAV_CMD_PREFLIGHT_UAVCAN (243) and MAV_CMD_PREFLIGHT_STORAGE (245) are answered with the result
// set for their kind (accepted by default), and an accepted one plays the status texts scripted for
// it, one every intervalMsecs, as the firmware reports a calibration. It takes over the command
// responder's handler while it lives: every other command is accepted.
//
//   TestVehicleCalibration calibration(vehicle);
//   calibration.setScript(TestVehicleCalibration::Mag,
//       { "[cal] calibration started: 2 mag", "[cal] front orientation detected" });
//   calibration.sendStatusText("[cal] calibration done: ok");   // at any time

#include "TestVehicleCommands.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

class TestVehicle;

class TestVehicleCalibration
{
public:
    // What the command asks for, from its parameters.
    enum Kind { Unknown, Cancel, Gyro, Mag, Accel, Level, Airspeed, Esc, UavcanStart, UavcanStop, StorageReset };

    explicit TestVehicleCalibration(TestVehicle& vehicle);
    ~TestVehicleCalibration();

    void setScript(Kind kind, const QStringList& texts) { _scripts.insert(kind, texts); }
    void setResult(Kind kind, uint8_t result) { _results.insert(kind, result); }
    void setIntervalMsecs(int msecs) { _intervalMsecs = msecs; }
    // A STATUSTEXT from the vehicle's own component (MAV_SEVERITY_INFO by default), or as another
    // system when systemId is given.
    void sendStatusText(const QString& text, uint8_t severity = 6, int systemId = -1);

    // The kinds of the calibration commands received, in order.
    const QList<Kind>& requests() const { return _requests; }
    // The last calibration command of that kind, its parameters as sent.
    TestVehicleCommands::Command lastCommand(Kind kind) const { return _lastCommands.value(kind); }

    static Kind kindOf(const TestVehicleCommands::Command& command);

private:
    TestVehicle& _vehicle;
    QHash<int, QStringList> _scripts;
    QHash<int, uint8_t> _results;
    QHash<int, TestVehicleCommands::Command> _lastCommands;
    QList<Kind> _requests;
    int _intervalMsecs = 5;
};
