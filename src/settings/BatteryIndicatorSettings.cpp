#include "BatteryIndicatorSettings.h"

BatteryIndicatorSettings::BatteryIndicatorSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<BatteryIndicatorSettings>("BatteryIndicatorSettings");
}

Fact* BatteryIndicatorSettings::valueDisplay()
{
    return _settingsFact(_valueDisplay, QStringLiteral("valueDisplay"));
}

Fact* BatteryIndicatorSettings::threshold1()
{
    if (!_threshold1) {
        _settingsFact(_threshold1, QStringLiteral("threshold1"));
        // A correction writes the fact again and so runs the rule once more; an unchanged value emits
        // nothing, which ends the chain.
        connect(
            _threshold1, &Fact::rawValueChanged, this, [this](const QVariant& value) { setThreshold1(value.toInt()); });
    }
    return _threshold1;
}

Fact* BatteryIndicatorSettings::threshold2()
{
    if (!_threshold2) {
        _settingsFact(_threshold2, QStringLiteral("threshold2"));
        connect(
            _threshold2, &Fact::rawValueChanged, this, [this](const QVariant& value) { setThreshold2(value.toInt()); });
    }
    return _threshold2;
}

void BatteryIndicatorSettings::setThreshold1(int value)
{
    const int threshold2Value = threshold2()->rawValue().toInt();
    int stored = value;
    if (value <= 15) {
        stored = 17;
    } else if (value >= 100) {
        stored = 99;
    } else if (threshold2Value >= value) {
        stored = threshold2Value + 1;
    }
    threshold1()->setRawValue(stored);
}

void BatteryIndicatorSettings::setThreshold2(int value)
{
    const int threshold1Value = threshold1()->rawValue().toInt();
    int stored = value;
    if (value <= 15) {
        stored = 16;
    } else if (value >= threshold1Value) {
        stored = threshold1Value - 1;
    }
    threshold2()->setRawValue(stored);
}
