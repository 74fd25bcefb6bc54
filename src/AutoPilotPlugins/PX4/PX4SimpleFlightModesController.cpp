/*
 * Turns each RC channel report from the vehicle into the raw channel list and the flight-mode slot
 * that the page shows. The constructor subscribes to the reports only when there is a vehicle with
 * all the mode parameters; from then on _rcChannelsChanged does the work. It reads the mapping and
 * calibration parameters again for every report, so an edit takes effect with the next one, and
 * slotForPwm does the arithmetic without touching any member state.
 */
#include "PX4SimpleFlightModesController.h"

#include "Fact.h"
#include "Vehicle.h"

#include <QtCore/QLoggingCategory>
#include <QtQml/QQmlEngine>

namespace {

const QString modeChannelParameter = QStringLiteral("RC_MAP_FLTMODE");

} // namespace

PX4SimpleFlightModesController::PX4SimpleFlightModesController(QObject* parent)
    : FactPanelController(parent)
{
    const QStringList required = { QStringLiteral("COM_FLTMODE1"), QStringLiteral("COM_FLTMODE2"),
        QStringLiteral("COM_FLTMODE3"), QStringLiteral("COM_FLTMODE4"), QStringLiteral("COM_FLTMODE5"),
        QStringLiteral("COM_FLTMODE6"), modeChannelParameter };
    if (_vehicle && _allParametersExists(-1, required)) {
        connect(_vehicle, &Vehicle::rcChannelsChanged, this, &PX4SimpleFlightModesController::_rcChannelsChanged);
    }
}

void PX4SimpleFlightModesController::registerQmlType()
{
    qmlRegisterType<PX4SimpleFlightModesController>("Korvane.Controllers", 1, 0, "PX4SimpleFlightModesController");
}

Fact* PX4SimpleFlightModesController::_requiredParameter(const QString& name)
{
    Fact* const fact = getParameterFact(-1, name, false);
    if (!fact) {
        qCritical() << name << "Fact is NULL in" << Q_FUNC_INFO << __LINE__;
    }
    return fact;
}

void PX4SimpleFlightModesController::_rcChannelsChanged(int channelCount, const QList<int>& pwmValues)
{
    // Bounded by both numbers, so a report of 18 channels with 8 values uses 8 and a negative
    // count uses none.
    const int count = std::max(0, std::min(channelCount, int(pwmValues.size())));
    _rcChannelValues.clear();
    for (int i = 0; i < count; ++i) {
        _rcChannelValues.append(pwmValues.at(i));
    }
    emit rcChannelValuesChanged();

    Fact* const modeChannelFact = getParameterFact(-1, modeChannelParameter, false);
    if (!modeChannelFact) {
        qCritical() << "RC_MAP_FLTMODE Fact is NULL in" << Q_FUNC_INFO << __LINE__;
        return;
    }
    const int channel = modeChannelFact->rawValue().toInt();
    if (channel == 0) {
        _activeFlightMode = 0;
        emit activeFlightModeChanged(0);
        return;
    }

    ChannelCalibration calibration;
    int* const fields[] = { &calibration.reverse, &calibration.min, &calibration.max, &calibration.trim,
        &calibration.deadZone };
    // In the same order as fields, since the loop pairs them by index: channel 5 reads RC5_REV
    // into reverse, then RC5_MIN into min.
    const char* const suffixes[] = { "REV", "MIN", "MAX", "TRIM", "DZ" };
    for (int i = 0; i < 5; ++i) {
        Fact* const fact = _requiredParameter(QStringLiteral("RC%1_%2").arg(channel).arg(QLatin1String(suffixes[i])));
        if (!fact) {
            return;
        }
        *fields[i] = fact->rawValue().toInt();
    }
    // A channel the vehicle does not report: keep what is shown.
    if (channel - 1 < 0 || channel - 1 >= count) {
        return;
    }
    _activeFlightMode = 0;
    const int pwm = pwmValues.at(channel - 1);
    // A value of -1 is no pulse width: it gives slot 0 instead of being scaled.
    if (pwm == -1) {
        emit activeFlightModeChanged(0);
        return;
    }
    _activeFlightMode = slotForPwm(pwm, calibration);
    emit activeFlightModeChanged(_activeFlightMode);
}

int PX4SimpleFlightModesController::slotForPwm(int pwm, const ChannelCalibration& c)
{
    // A calibration whose range above or below the dead zone is empty counts that side as fully
    // deflected: dividing by it would give no number at all.
    float x = 0.0f;
    // With trim 1500, dead zone 10 and limits 1000 and 2000, 1600 gives 90 / 490, about 0.18, and
    // 1400 gives about -0.18; 1490 to 1510 stay 0.
    if (pwm > c.trim + c.deadZone) {
        x = c.max - c.trim - c.deadZone != 0 ? float(pwm - c.trim - c.deadZone) / float(c.max - c.trim - c.deadZone)
                                             : 1.0f;
    } else if (pwm < c.trim - c.deadZone) {
        x = c.trim - c.deadZone - c.min != 0 ? float(pwm - c.trim + c.deadZone) / float(c.trim - c.deadZone - c.min)
                                             : -1.0f;
    }
    const float v = float(c.reverse) * x;
    // The firmware's own slot arithmetic, in single precision, so boundaries fall where it puts them.
    const int slot = int(((v + 1.05f) * 6.0f + 0.16666667f) / 2.1f + 0.16666667f);
    // With the default calibration 1000 gives 0.39 and slot 1, 1500 gives 3.25 and slot 4, and
    // 2000 gives 6.10, which is capped at 6 instead of becoming 7.
    return slot >= 6 ? 6 : slot + 1;
}
