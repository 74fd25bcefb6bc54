#include "StandardModes.h"

#include "KVXLoggingCategory.h"
#include "msgs/available_modes.h"
#include "msgs/available_modes_monitor.h"

#include <QtCore/QSet>

KVX_LOGGING_CATEGORY(StandardModesLog, "StandardModesLog")

namespace {

constexpr uint32_t propertyAdvanced = 1; // MAV_MODE_PROPERTY_ADVANCED
constexpr uint32_t propertyNotUserSelectable = 2; // MAV_MODE_PROPERTY_NOT_USER_SELECTABLE

QString standardModeName(uint8_t standardMode)
{
    switch (standardMode) {
    case 1:
        return QStringLiteral("Position");
    case 2:
        return QStringLiteral("Orbit");
    case 3:
        return QStringLiteral("Cruise");
    case 4:
        return QStringLiteral("Altitude");
    case 5:
        return QStringLiteral("Safe Recovery");
    case 6:
        return QStringLiteral("Mission");
    case 7:
        return QStringLiteral("Land");
    case 8:
        return QStringLiteral("Takeoff");
    default:
        return {};
    }
}

} // namespace

StandardModes::StandardModes(QObject* parent, TelemetryServiceVehicle& vehicle)
    : QObject(parent)
    , _vehicle(vehicle)
{
    _vehicle.addMessageHandler(MAVLINK_MSG_ID_AVAILABLE_MODES_MONITOR, this, [this](const mavlink_message_t& message) {
        mavlink_available_modes_monitor_t monitor {};
        mavlink_decode_available_modes_monitor(&message, &monitor);
        availableModesMonitorReceived(monitor.seq);
    });
}

void StandardModes::request()
{
    if (_requestActive) {
        _reRequestWanted = true;
        return;
    }
    _modes.clear();
    _modeCount = 0;
    _indexRetries = 0;
    _requestMode(1);
}

void StandardModes::availableModesMonitorReceived(uint8_t sequence)
{
    if (int(sequence) == _lastMonitorSequence) {
        return;
    }
    qCDebug(StandardModesLog) << "modes changed, sequence" << sequence;
    _lastMonitorSequence = sequence;
    request();
}

void StandardModes::_requestMode(int modeIndex)
{
    _requestActive = true;
    _requestedIndex = modeIndex;
    _vehicle.requestMessage(autopilotComponent, messageAvailableModes, { float(modeIndex), 0, 0, 0, 0 }, this,
        [this](bool received, const mavlink_message_t& message) { _answer(received, message); });
}

void StandardModes::_answer(bool received, const mavlink_message_t& message)
{
    _requestActive = false;
    if (_reRequestWanted) {
        _reRequestWanted = false;
        request();
        return;
    }
    if (!received) {
        qCDebug(StandardModesLog) << "AVAILABLE_MODES request failed";
        emit requestCompleted();
        return;
    }
    mavlink_available_modes_t modes {};
    mavlink_decode_available_modes(&message, &modes);
    if (!_acceptAnswer(modes.number_modes, modes.mode_index)) {
        return;
    }
    // The last byte always terminates, whatever the vehicle sent.
    modes.mode_name[sizeof(modes.mode_name) - 1] = '\0';
    TelemetryServiceVehicle::FlightMode mode;
    mode.name = standardModeName(modes.standard_mode);
    if (mode.name.isEmpty()) {
        mode.name = QString::fromUtf8(modes.mode_name);
    }
    static const QSet<QString> notSelectableNames { QStringLiteral("Takeoff"), QStringLiteral("VTOL Takeoff"),
        QStringLiteral("Orbit"), QStringLiteral("Land"), QStringLiteral("Return") };
    const bool notSelectable
        = notSelectableNames.contains(mode.name) || (modes.properties & propertyNotUserSelectable) != 0;
    mode.standardMode = modes.standard_mode;
    mode.customMode = modes.custom_mode;
    mode.canBeSet = !notSelectable;
    mode.advanced = (modes.properties & propertyAdvanced) != 0;
    _modes.append(mode);
    qCDebug(StandardModesLog) << "mode" << modes.mode_index << "of" << modes.number_modes << mode.name;

    if (_requestedIndex < _modeCount) {
        _indexRetries = 0;
        _requestMode(_requestedIndex + 1);
        return;
    }
    // The plugin first: the vehicle forwards modesUpdated as flightModesChanged, and whoever reads
    // the list on that signal must see the new one.
    _vehicle.setAvailableFlightModes(_modes);
    emit modesUpdated();
    emit requestCompleted();
}

// The walk moves on only with the index it asked for, and never past the count the first answer
// gave: a vehicle that ignores the index (answering mode 1 every time) or changes its count would
// otherwise be asked without end while the list grows. A wrong index is asked again a few times,
// then the walk ends as failed and the firmware plugin keeps the list it had.
bool StandardModes::_acceptAnswer(int numberModes, int modeIndex)
{
    if (_modeCount == 0) {
        _modeCount = numberModes;
    }
    if (modeIndex == _requestedIndex && _requestedIndex <= _modeCount) {
        return true;
    }
    if (_requestedIndex <= _modeCount && ++_indexRetries <= maxIndexRetries) {
        qCDebug(StandardModesLog) << "asked for mode" << _requestedIndex << "got" << modeIndex << "- asking again";
        _requestMode(_requestedIndex);
        return false;
    }
    qCWarning(StandardModesLog) << "vehicle does not answer mode" << _requestedIndex << "of" << _modeCount
                                << "- mode list left unchanged";
    emit requestCompleted();
    return false;
}
