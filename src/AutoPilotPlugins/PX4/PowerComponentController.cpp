/*
 * Starts ESC calibration or UAVCAN actuator configuration and translates the vehicle's status
 * texts into signals for the page. Both start methods clear the old warnings, connect
 * _handleVehicleTextMessage and then send the command. The handler collects warnings until a
 * success or failure text ends the listening; stopBusConfigureActuators ends it by hand.
 */
#include "PowerComponentController.h"

#include "KVXMAVLink.h"
#include "Vehicle.h"

#include <QtQml/QQmlEngine>

namespace {

const QString calPrefix = QStringLiteral("[cal] ");

// The text after prefix when text begins with it.
bool takePrefix(const QString& text, QLatin1String prefix, QString& remainder)
{
    if (!text.startsWith(prefix)) {
        return false;
    }
    remainder = text.mid(prefix.size());
    return true;
}

} // namespace

PowerComponentController::PowerComponentController(QObject* parent)
    : FactPanelController(parent)
{
}

void PowerComponentController::registerQmlType()
{
    qmlRegisterType<PowerComponentController>("Korvane.Controllers", 1, 0, "PowerComponentController");
}

void PowerComponentController::calibrateEsc()
{
    // Listening begins before the command goes out, so that even a prompt reply finds the handler
    // connected.
    _startListening();
    if (_vehicle) {
        _vehicle->startCalibration(KVXMAVLink::CalibrationEsc);
    }
}

void PowerComponentController::startBusConfigureActuators()
{
    _startListening();
    if (_vehicle) {
        _vehicle->startUavcanConfiguration();
    }
}

void PowerComponentController::stopBusConfigureActuators()
{
    // Disconnected first, so texts that follow the stop command raise no more signals.
    _stopListening();
    if (_vehicle) {
        _vehicle->stopUavcanConfiguration();
    }
}

void PowerComponentController::_startListening()
{
    _warningMessages.clear();
    if (!_vehicle) {
        return;
    }
    // One connection however often a procedure is started.
    disconnect(_textConnection);
    _textConnection =
        connect(_vehicle, &Vehicle::textMessageReceived, this, &PowerComponentController::_handleVehicleTextMessage);
}

void PowerComponentController::_stopListening()
{
    disconnect(_textConnection);
}

void PowerComponentController::_handleVehicleTextMessage(int vehicleId, int, int, QString text)
{
    if (!_vehicle || vehicleId != _vehicle->id() || !text.startsWith(calPrefix)) {
        return;
    }
    const QString rest = text.mid(calPrefix.size());
    QString remainder;
    if (takePrefix(rest, QLatin1String("calibration started: "), remainder)) {
        // Two words are expected after the prefix; one or three words raise the firmware signal,
        // and listening goes on either way.
        if (remainder.split(QLatin1Char(' ')).size() != 2) {
            emit incorrectFirmwareRevReporting();
        }
    } else if (rest == QLatin1String("Connect battery now")) {
        emit connectBattery();
    } else if (rest == QLatin1String("Battery connected")) {
        emit batteryConnected();
    } else if (takePrefix(rest, QLatin1String("calibration failed: "), remainder)) {
        // Disconnected before the signal goes out: a receiver that starts a new procedure at once
        // keeps its new connection.
        _stopListening();
        if (remainder.startsWith(QLatin1String("Disconnect battery"))) {
            emit disconnectBattery();
        } else {
            emit calibrationFailed(remainder);
        }
    } else if (rest.startsWith(QLatin1String("calibration done:"))) {
        _stopListening();
        emit calibrationSuccess(_warningMessages);
    } else if (takePrefix(rest, QLatin1String("config warning: "), remainder)) {
        _warningMessages.append(remainder);
    } else if (takePrefix(rest, QLatin1String("bus conf fail:"), remainder)) {
        // This prefix has no trailing space, so "bus conf fail: timeout" passes on " timeout" with
        // the space kept.
        _stopListening();
        emit calibrationFailed(remainder);
    } else if (takePrefix(rest, QLatin1String("bus conf warn: "), remainder)) {
        _warningMessages.append(remainder);
    }
}
