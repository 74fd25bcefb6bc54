/*
 * Turns raw parameter bits and live channel values into lists and numbers a page can bind to, and
 * writes the Simple and Super-Simple choices back. The constructor picks the parameter names,
 * reads the stored bits and only then connects its slots. After that, channel updates refresh the
 * active slot and the auxiliary flags, while a changed overall choice rewrites both bit masks.
 * Single slots are changed through _setBit, which writes the parameter directly.
 */
#include "APMFlightModesComponentController.h"

#include "Fact.h"
#include "Vehicle.h"

#include <array>

namespace {

constexpr int defaultComponent = -1;
constexpr int defaultModeChannel = 5;
constexpr int auxChannelCount = 11; // channels 6 to 16
// Zero-based position of channel 6 in the PWM list.
constexpr int firstAuxChannelIndex = 5;
constexpr int auxHighPwm = 1800;
// The six lowest bits set, one for each mode slot.
constexpr int allSlots = 63;
// The highest PWM of slots 1 to 5; above the last, slot 6.
constexpr std::array<int, 5> slotThresholds = { 1230, 1360, 1490, 1620, 1749 };

QVariantList falseList(int count)
{
    QVariantList list;
    for (int i = 0; i < count; i++) {
        list << false;
    }
    return list;
}

} // namespace

APMFlightModesComponentController::APMFlightModesComponentController(QObject* parent)
    : FactPanelController(parent)
{
    // Not registered again here as an uncreatable type: that would replace the creatable one, and the
    // page could not make its controller a second time. The creatable type names the enumeration.

    // Missing ones are reported.
    _simpleModeFact = getParameterFact(defaultComponent, QStringLiteral("SIMPLE"));
    _superSimpleModeFact = getParameterFact(defaultComponent, QStringLiteral("SUPER_SIMPLE"));
    // Both parameters are required. Later code dereferences the two facts without a test wherever
    // this flag has been checked.
    _simpleModesSupported = _simpleModeFact && _superSimpleModeFact;

    // The presence of MODE1 decides both names, so the slot prefix and the channel parameter come
    // from the same naming scheme.
    const bool newNames = parameterExists(defaultComponent, QStringLiteral("MODE1"));
    _modeParamPrefix = newNames ? QStringLiteral("MODE") : QStringLiteral("FLTMODE");
    _modeChannelParam = newNames ? QStringLiteral("MODE_CH") : QStringLiteral("FLTMODE_CH");

    _simpleModeNames = QStringList { tr("Off"), tr("Simple"), tr("Super-Simple"), tr("Custom") };
    // The lists need their six elements before _setupSimpleModeEnabled assigns to them by index.
    _simpleModeEnabled = falseList(slotCount);
    _superSimpleModeEnabled = falseList(slotCount);

    if (_simpleModesSupported) {
        _setupSimpleModeEnabled();
        // Assigned directly instead of through setSimpleMode, so no change is signalled. Opening
        // the page must not rewrite the parameters, which would wipe a custom mask.
        _simpleMode = _initialSimpleMode(_simpleModeFact->rawValue().toInt(), _superSimpleModeFact->rawValue().toInt());
        connect(this, &APMFlightModesComponentController::simpleModeChanged, this,
            &APMFlightModesComponentController::_updateSimpleParamsFromSimpleMode);
    }

    QStringList slotParams;
    for (int slot = 1; slot <= slotCount; slot++) {
        slotParams << _modeParamPrefix + QString::number(slot);
    }
    // The list gets its eleven elements before the connection is made, because the slot writes to
    // it by index. Without all six slot parameters it stays empty and channel updates are ignored.
    if (_vehicle && _allParametersExists(defaultComponent, slotParams)) {
        _channelOptionEnabled = falseList(auxChannelCount);
        connect(_vehicle, &Vehicle::rcChannelsChanged, this, &APMFlightModesComponentController::_rcChannelsChanged);
    }
}

// Reduces the two masks to one overall choice, looking at the low eight bits. Masks 63 and 0 give
// Simple, 0 and 63 give Super-Simple, 0 and 0 give Standard. Anything else is Custom, such as 5
// and 0, or 63 in both.
int APMFlightModesComponentController::_initialSimpleMode(int simple, int superSimple)
{
    simple &= 0xFF;
    superSimple &= 0xFF;
    if (simple != 0) {
        return simple == allSlots && superSimple == 0 ? SimpleModeSimple : SimpleModeCustom;
    }
    if (superSimple != 0) {
        return superSimple == allSlots ? SimpleModeSuperSimple : SimpleModeCustom;
    }
    return SimpleModeStandard;
}

// The thresholds are inclusive upper limits in rising order, so the first one not exceeded
// decides: 1230 gives slot 1, 1231 gives slot 2 and 1750 gives slot 6. There is no lower limit;
// the caller must sort out the value for an absent channel first.
int APMFlightModesComponentController::slotForPwm(int pwm)
{
    for (size_t i = 0; i < slotThresholds.size(); i++) {
        if (pwm <= slotThresholds[i]) {
            return int(i) + 1;
        }
    }
    return slotCount;
}

void APMFlightModesComponentController::_rcChannelsChanged(int channelCount, const QList<int>& pwmValues)
{
    int modeChannel = defaultModeChannel;
    if (parameterExists(defaultComponent, _modeChannelParam)) {
        modeChannel = getParameterFact(defaultComponent, _modeChannelParam)->rawValue().toInt();
    }
    // Channel numbers start at 1 and list positions at 0. A mode channel of 0 or one beyond the
    // received channels leaves all the earlier results standing.
    const int index = modeChannel - 1;
    if (index < 0 || index >= channelCount || index >= pwmValues.count()) {
        return;
    }
    const int pwm = pwmValues.at(index);
    // A PWM of -1 is reported as 0, meaning no slot, since slotForPwm would turn it into slot 1.
    _activeFlightMode = pwm == -1 ? 0 : slotForPwm(pwm);
    emit activeFlightModeChanged(_activeFlightMode);

    for (int k = 0; k < auxChannelCount; k++) {
        const int channelIndex = k + firstAuxChannelIndex;
        // A channel missing from the update counts as low, and exactly 1800 is still low.
        _channelOptionEnabled[k] = channelIndex < pwmValues.count() && pwmValues.at(channelIndex) > auxHighPwm;
    }
    emit channelOptionEnabledChanged();
}

void APMFlightModesComponentController::setSimpleMode(int simpleMode)
{
    // The signal triggers the rewriting of both parameters, so setting the present value again
    // must not emit it.
    if (simpleMode != _simpleMode) {
        _simpleMode = simpleMode;
        emit simpleModeChanged(_simpleMode);
    }
}

// Replaces the displayed list only; no parameter is written here.
void APMFlightModesComponentController::setSimpleModeEnabled(const QVariantList& enabled)
{
    if (enabled != _simpleModeEnabled) {
        _simpleModeEnabled = enabled;
        emit simpleModeEnabledChanged();
    }
}

void APMFlightModesComponentController::setSuperSimpleModeEnabled(const QVariantList& enabled)
{
    if (enabled != _superSimpleModeEnabled) {
        _superSimpleModeEnabled = enabled;
        emit superSimpleModeEnabledChanged();
    }
}

void APMFlightModesComponentController::_setupSimpleModeEnabled()
{
    const int simple = _simpleModeFact->rawValue().toInt();
    const int superSimple = _superSimpleModeFact->rawValue().toInt();
    for (int i = 0; i < slotCount; i++) {
        // Bit 0 belongs to the first slot: a SIMPLE value of 5 marks slots 1 and 3.
        _simpleModeEnabled[i] = bool(simple & (1 << i));
        _superSimpleModeEnabled[i] = bool(superSimple & (1 << i));
    }
    emit simpleModeEnabledChanged();
    emit superSimpleModeEnabledChanged();
}

// Runs when the overall choice changes. Simple or Super-Simple sets all six bits in its own
// parameter and clears the other; Standard and Custom clear both, so a custom choice starts from
// empty masks.
void APMFlightModesComponentController::_updateSimpleParamsFromSimpleMode()
{
    _simpleModeEnabled = falseList(slotCount);
    _superSimpleModeEnabled = falseList(slotCount);
    emit simpleModeEnabledChanged();
    emit superSimpleModeEnabledChanged();
    _simpleModeFact->setRawValue(_simpleMode == SimpleModeSimple ? allSlots : 0);
    _superSimpleModeFact->setRawValue(_simpleMode == SimpleModeSuperSimple ? allSlots : 0);
}

// Changes one slot's bit and leaves the other low bits alone; index counts from 0. With a value of
// 5, enabling index 1 gives 7, and then disabling index 0 gives 6. A null fact or an index outside
// 0 to 5 is ignored, and bits above the eighth are dropped on writing.
void APMFlightModesComponentController::_setBit(Fact* fact, int index, bool enabled)
{
    if (!fact || index < 0 || index >= slotCount) {
        return;
    }
    int value = fact->rawValue().toInt();
    value = enabled ? (value | (1 << index)) : (value & ~(1 << index));
    fact->setRawValue(value & 0xFF);
}

void APMFlightModesComponentController::setSimpleMode(int fltModeIndex, bool enabled)
{
    _setBit(_simpleModeFact, fltModeIndex, enabled);
}

void APMFlightModesComponentController::setSuperSimpleMode(int fltModeIndex, bool enabled)
{
    _setBit(_superSimpleModeFact, fltModeIndex, enabled);
}
