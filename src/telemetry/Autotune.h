#pragma once

// The autopilot's in-flight autotune of the attitude controllers: asks the vehicle once a second
// with MAV_CMD_DO_AUTOTUNE_ENABLE and turns the progress carried by each acknowledgement into a
// status text and a progress bar. One per vehicle, made by the firmware plugin.
//
// Threading: GUI thread only.

#include "TelemetryServiceVehicle.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

class Autotune : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool autotuneInProgress READ autotuneInProgress NOTIFY autotuneChanged)
    Q_PROPERTY(float autotuneProgress READ autotuneProgress NOTIFY autotuneChanged)
    Q_PROPERTY(QString autotuneStatus READ autotuneStatus NOTIFY autotuneChanged)

public:
    explicit Autotune(TelemetryServiceVehicle& vehicle, QObject* parent = nullptr);

    bool autotuneInProgress() const { return _inProgress; }
    float autotuneProgress() const { return _progress; }
    QString autotuneStatus() const { return _status; }

    Q_INVOKABLE void autotuneRequest();

    // Tests shorten the 1000 ms poll.
    void setPollInterval(int msecs) { _pollTimer.setInterval(msecs); }

    static constexpr int pollIntervalMsecs = 1000;
    static constexpr int commandAutotuneEnable = 212; // MAV_CMD_DO_AUTOTUNE_ENABLE
    static constexpr int autopilotComponent = 1; // MAV_COMP_ID_AUTOPILOT1

signals:
    void autotuneChanged();

public slots:
    void sendMavlinkRequest();

private:
    void _ackHandler(const TelemetryServiceVehicle::CommandResult& result);
    void _progressHandler(const TelemetryServiceVehicle::CommandResult& result);
    void _handleAckStatus(int progress);
    void _handleAckFailure();
    void _endRun(const QString& status);

    TelemetryServiceVehicle& _vehicle;
    bool _inProgress = false;
    float _progress = 0;
    QString _status;
    bool _disarmMessageShown = false;
    QTimer _pollTimer;
};
