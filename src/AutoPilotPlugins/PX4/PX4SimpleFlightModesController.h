#pragma once

// The controller of the PX4 flight-mode page ("qrc:/qml/PX4SimpleFlightModes.qml"): the live RC
// channel values, and which of the six slots of the mode switch (RC_MAP_FLTMODE, slots selecting
// COM_FLTMODE1 to COM_FLTMODE6) the switch's channel is in now, worked out from its PWM value and the
// channel's calibration (RC<n>_MIN, _MAX, _TRIM, _DZ, _REV) as the firmware does. It writes no
// parameters: the page edits them through their facts. Without all seven mode parameters it stays
// idle.
//
// Threading: GUI thread only.

#include "FactPanelController.h"

#include <QtCore/QList>
#include <QtCore/QVariantList>

class PX4SimpleFlightModesController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(int activeFlightMode READ activeFlightMode NOTIFY activeFlightModeChanged)
    Q_PROPERTY(int channelCount READ channelCount CONSTANT)
    Q_PROPERTY(QVariantList rcChannelValues READ rcChannelValues NOTIFY rcChannelValuesChanged)

public:
    static constexpr int maxChannels = 18;

    explicit PX4SimpleFlightModesController(QObject* parent = nullptr);

    // "Korvane.Controllers" 1.0 PX4SimpleFlightModesController (the PX4 firmware plugin registers it).
    static void registerQmlType();

    // 1 to 6, or 0 (or less, far below the channel's minimum) for no slot.
    int activeFlightMode() const { return _activeFlightMode; }
    int channelCount() const { return maxChannels; }
    QVariantList rcChannelValues() const { return _rcChannelValues; }

    struct ChannelCalibration {
        int reverse = 1;
        int min = 1000;
        int max = 2000;
        int trim = 1500;
        int deadZone = 0;
    };
    // The slot (1 to 6; 0 or less below the range) of a PWM value on a channel so calibrated.
    static int slotForPwm(int pwm, const ChannelCalibration& calibration);

signals:
    void activeFlightModeChanged(int activeFlightMode);
    void rcChannelValuesChanged();

private slots:
    void _rcChannelsChanged(int channelCount, const QList<int>& pwmValues);

private:
    Fact* _requiredParameter(const QString& name);

    int _activeFlightMode = 0;
    QVariantList _rcChannelValues;
};
