/*
 * Turns a vehicle and a 1-based battery index into PX4 battery parameter names and looks up their
 * facts. Nothing is cached: the getters build the name from the current vehicle and index on each
 * read, so a setter only stores its value, checks it and emits factsChanged to make QML read
 * again.
 */
#include "BatteryParams.h"

#include "Fact.h"
#include "KVXLoggingCategory.h"
#include "ParameterManager.h"
#include "Vehicle.h"

#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(BatteryParamsLog, "kvx.firmwareplugin.px4.batteryparams")

namespace {

constexpr int defaultComponent = -1;

} // namespace

BatteryParams::BatteryParams(QObject* parent)
    : QObject(parent)
{
}

void BatteryParams::registerQmlTypes()
{
    qmlRegisterType<BatteryParams>("Korvane.PX4", 1, 0, "BatteryParams");
}

void BatteryParams::setVehicle(Vehicle* vehicle)
{
    if (vehicle == _vehicle) {
        return;
    }
    _vehicle = vehicle;
    emit vehicleChanged();
    _checkIndex();
    emit factsChanged();
}

void BatteryParams::setBatteryIndex(int batteryIndex)
{
    if (batteryIndex == _batteryIndex) {
        return;
    }
    _batteryIndex = batteryIndex;
    emit batteryIndexChanged();
    _checkIndex();
    emit factsChanged();
}

int BatteryParams::indexedBatteryCount() const
{
    if (!_vehicle || !_vehicle->parameterManager()) {
        return 0;
    }
    // Stops at the first gap: with BAT1_N_CELLS and BAT3_N_CELLS but no BAT2_N_CELLS the count is
    // 1.
    int count = 0;
    while (_vehicle->parameterManager()->parameterExists(
        defaultComponent, QStringLiteral("BAT%1_N_CELLS").arg(count + 1))) {
        count++;
    }
    return count;
}

bool BatteryParams::_indexed() const
{
    return _vehicle && _vehicle->parameterManager()
        && _vehicle->parameterManager()->parameterExists(defaultComponent, QStringLiteral("BAT1_N_CELLS"));
}

QString BatteryParams::parameterPrefix() const
{
    // Index 2 gives "BAT2_" when BAT1_N_CELLS exists; otherwise, or without a vehicle, the index
    // plays no part.
    return _indexed() ? QStringLiteral("BAT%1_").arg(_batteryIndex) : QStringLiteral("BAT_");
}

void BatteryParams::_checkIndex() const
{
    // Index 1 fits both namings. A higher one without indexed names would quietly show the same
    // BAT_ facts, hence the log entry.
    if (_vehicle && _batteryIndex > 1 && !_indexed()) {
        qCWarning(BatteryParamsLog) << "Internal error: battery index without indexed battery parameters:"
                                    << _batteryIndex;
    }
}

Fact* BatteryParams::_fact(const QString& suffix) const
{
    const QString name = parameterPrefix() + suffix;
    // Asked for existence first: the optional ones must not be reported as missing.
    if (!_vehicle || !_vehicle->parameterManager()
        || !_vehicle->parameterManager()->parameterExists(defaultComponent, name)) {
        return nullptr;
    }
    return _vehicle->parameterManager()->getParameter(defaultComponent, name);
}
