#pragma once

// The controller of the PX4 power page ("qrc:/qml/PowerComponent.qml"): ESC calibration and the
// configuration of actuators on the UAVCAN bus. Each starts with a command and then follows the
// firmware's "[cal] " status texts of this vehicle, turning them into the signals the page answers
// with its dialogs; warnings the firmware reports on the way are handed over with the success.
//
// Threading: GUI thread only.

#include "FactPanelController.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class PowerComponentController : public FactPanelController
{
    Q_OBJECT

public:
    explicit PowerComponentController(QObject* parent = nullptr);

    // "Korvane.Controllers" 1.0 PowerComponentController (the PX4 firmware plugin registers it).
    static void registerQmlType();

    Q_INVOKABLE void calibrateEsc();
    Q_INVOKABLE void startBusConfigureActuators();
    Q_INVOKABLE void stopBusConfigureActuators();

signals:
    void connectBattery();
    void batteryConnected();
    void disconnectBattery();
    void calibrationFailed(const QString& errorMessage);
    void calibrationSuccess(const QStringList& warningMessages);
    void incorrectFirmwareRevReporting();

private slots:
    void _handleVehicleTextMessage(int vehicleId, int compId, int severity, QString text);

private:
    void _startListening();
    void _stopListening();

    QStringList _warningMessages;
    QMetaObject::Connection _textConnection;
};
