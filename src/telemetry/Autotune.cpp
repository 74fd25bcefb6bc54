/*
 * Runs an autotune as a polling loop: the same enable command goes out at the start and on each
 * timer tick, and the answers return through two callbacks, one for the acknowledgement and one
 * for progress reports. Both feed one mapping from percentage to status text. The in-progress flag
 * gates them, so an answer that arrives after the run has ended changes nothing.
 */
#include "Autotune.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"

KVX_LOGGING_CATEGORY(AutotuneLog, "kvx.vehicle.autotune")

namespace {

constexpr int resultAccepted = 0; // MAV_RESULT_ACCEPTED
constexpr int resultFailed = 4; // MAV_RESULT_FAILED
constexpr int resultInProgress = 5; // MAV_RESULT_IN_PROGRESS
constexpr int progressWaitForDisarm = 95;
constexpr int progressSuccess = 100;

} // namespace

Autotune::Autotune(TelemetryServiceVehicle& vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _status(tr("Autotune: Not performed"))
{
    _pollTimer.setInterval(pollIntervalMsecs);
    connect(&_pollTimer, &QTimer::timeout, this, &Autotune::sendMavlinkRequest);
}

void Autotune::autotuneRequest()
{
    // The first request goes out by hand because the timer first fires a full interval after
    // start().
    sendMavlinkRequest();
    _pollTimer.start();
    _inProgress = true;
    _status = tr("Autotune: In progress");
    emit autotuneChanged();
}

void Autotune::sendMavlinkRequest()
{
    _vehicle.sendCommand(
        autopilotComponent, commandAutotuneEnable, { 1, 0, 0, 0, 0, 0, 0 }, this,
        [this](const TelemetryServiceVehicle::CommandResult& result) { _ackHandler(result); },
        [this](const TelemetryServiceVehicle::CommandResult& result) { _progressHandler(result); });
}

void Autotune::_ackHandler(const TelemetryServiceVehicle::CommandResult& result)
{
    if (!_inProgress) {
        qCWarning(AutotuneLog)
            << "Ack received for a command different from MAV_CMD_DO_AUTOTUNE_ENABLE ot wrong UI state.";
        return;
    }
    if (result.failureCode != 0) {
        _handleAckFailure();
    } else if (result.result == resultAccepted || result.result == resultInProgress) {
        _handleAckStatus(result.progress);
    } else if (result.result == resultFailed) {
        _handleAckFailure();
    } else {
        _disarmMessageShown = false;
        _endRun(tr("Autotune: Ack error %1").arg(result.result));
    }
    emit autotuneChanged();
}

void Autotune::_progressHandler(const TelemetryServiceVehicle::CommandResult& result)
{
    if (!_inProgress) {
        qCWarning(AutotuneLog)
            << "Ack received for a command different from MAV_CMD_DO_AUTOTUNE_ENABLE ot wrong UI state.";
        return;
    }
    _handleAckStatus(result.progress);
    emit autotuneChanged();
}

void Autotune::_handleAckFailure()
{
    _disarmMessageShown = false;
    _endRun(tr("Autotune: Failed"));
}

// Does not notify: the two callbacks emit autotuneChanged once the state is settled.
void Autotune::_endRun(const QString& status)
{
    _pollTimer.stop();
    _inProgress = false;
    _status = status;
}

// The order of the tests matters: 95 has to be caught before the general below-100 case, or the
// request to disarm would not show. A value of 45 gives a progress of 0.45 and the pitch text, 85
// the general text, and anything above 100 ends the run.
void Autotune::_handleAckStatus(int progress)
{
    _progress = float(progress) / 100.0f;
    if (progress < 20) {
        _status = tr("Autotune: initializing");
    } else if (progress < 40) {
        _status = tr("Autotune: roll");
    } else if (progress < 60) {
        _status = tr("Autotune: pitch");
    } else if (progress < 80) {
        _status = tr("Autotune: yaw");
    } else if (progress == progressWaitForDisarm) {
        _status = tr("Wait for disarm");
        // Polling can bring 95 again and again while the vehicle is still armed; the flag keeps
        // the message from popping up each time.
        if (!_disarmMessageShown) {
            KVXAppServices::showAppMessage(tr("Land and disarm the vehicle in order to apply the parameters."));
            _disarmMessageShown = true;
        }
    } else if (progress < progressSuccess) {
        _status = tr("Autotune: in progress");
    } else if (progress == progressSuccess) {
        _endRun(tr("Autotune: Success"));
        KVXAppServices::showAppMessage(tr("Autotune successful."));
    } else {
        _endRun(tr("Autotune: Unknown error"));
    }
}
