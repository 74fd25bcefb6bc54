#pragma once

// The controller of the PX4 airframe page ("qrc:/qml/AirframeComponent.qml"): the airframe catalogue
// as types with their airframes, the vehicle's current airframe (found by SYS_AUTOSTART when the
// controller is made; later changes are not followed), and changeAutostart(), which writes the chosen
// id with SYS_AUTOCONFIG = 1, waits until the vehicle has confirmed both, reboots it and drops the
// links so the operator reconnects to the restarted vehicle.
//
// The wait is timer-driven: the wait cursor shows from the request until the links go, and comes off
// with a message when the vehicle does not confirm both writes within confirmationTimeoutMsecs.
//
// Threading: GUI thread only.

#include "FactPanelController.h"

#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>

class AirframeComponentController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(bool showCustomConfigPanel READ showCustomConfigPanel WRITE setShowCustomConfigPanel NOTIFY
            showCustomConfigPanelChanged)
    Q_PROPERTY(QVariantList airframeTypes READ airframeTypes CONSTANT)
    Q_PROPERTY(QString currentAirframeType READ currentAirframeType CONSTANT)
    Q_PROPERTY(QString currentVehicleName READ currentVehicleName CONSTANT)
    Q_PROPERTY(int currentVehicleIndex READ currentVehicleIndex CONSTANT)
    Q_PROPERTY(int autostartId READ autostartId WRITE setAutostartId NOTIFY autostartIdChanged)

public:
    static constexpr int rebootDelayMsecs = 800;
    // After the reboot command, before the links go, so that the command leaves first.
    static constexpr int linkDropDelayMsecs = 1000;
    static constexpr int confirmationTimeoutMsecs = 10000;

    explicit AirframeComponentController(QObject* parent = nullptr);
    ~AirframeComponentController() override;

    // "Korvane.Controllers" 1.0 AirframeComponentController (the PX4 firmware plugin registers it).
    static void registerQmlType();

    bool showCustomConfigPanel() const { return _showCustomConfigPanel; }
    void setShowCustomConfigPanel(bool show);
    QVariantList airframeTypes() const { return _airframeTypes; }
    QString currentAirframeType() const { return _currentAirframeType; }
    QString currentVehicleName() const { return _currentVehicleName; }
    int currentVehicleIndex() const { return _currentVehicleIndex; }
    int autostartId() const { return _autostartId; }
    void setAutostartId(int autostartId);

    // Tests shorten the wait for the vehicle's confirmations.
    void setConfirmationTimeoutMsecs(int msecs) { _confirmationTimeout.setInterval(msecs); }

    Q_INVOKABLE void changeAutostart();

signals:
    void showCustomConfigPanelChanged(bool show);
    void autostartIdChanged(int newAutostartId);

private slots:
    void _waitParamWriteSignal(const QVariant& value);
    void _rebootAfterStackUnwind();
    void _confirmationTimedOut();
    void _dropLinks();

private:
    void _buildTypes();
    // An id set that no catalogue entry has.
    static bool _isCustomAutostart(int autostartId);
    void _setWaitCursor(bool wait);
    void _stopWaiting();

    bool _showCustomConfigPanel = false;
    QVariantList _airframeTypes;
    QString _currentAirframeType;
    QString _currentVehicleName;
    int _currentVehicleIndex = 0;
    int _autostartId = 0;
    int _waitParamWriteSignalCount = 0;
    bool _waitCursor = false;
    QTimer _confirmationTimeout;
    QTimer _rebootDelay;
    QTimer _linkDropDelay;
    QMetaObject::Connection _autostartConfirmed;
    QMetaObject::Connection _autoconfigConfirmed;
};
