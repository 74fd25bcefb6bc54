/*
 * Filters the vehicle's text messages by flight mode and keyword and appends the matches, one per
 * line, to a string that QML shows; nothing here empties it.
 */
#include "APMSubMotorComponentController.h"

#include "Vehicle.h"

APMSubMotorComponentController::APMSubMotorComponentController(QObject* parent)
    : FactPanelController(parent)
{
    if (_vehicle) {
        connect(_vehicle, &Vehicle::textMessageReceived, this, &APMSubMotorComponentController::handleNewMessages);
    }
}

void APMSubMotorComponentController::handleNewMessages(int, int, int, const QString& text, const QString&)
{
    if (_vehicle->flightMode() != _vehicle->motorDetectionFlightMode()) {
        return;
    }
    // Lower-casing makes the match ignore case, so "Motor 1" passes; the text is appended in its
    // original spelling.
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("thruster")) || lower.contains(QLatin1String("motor"))) {
        _motorDetectionMessages += text + QLatin1Char('\n');
        emit motorDetectionMessagesChanged();
    }
}
