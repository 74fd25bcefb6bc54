#include "BatteryIndicatorSettings.h"

#include <algorithm>

BatteryIndicatorSettings::BatteryIndicatorSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<BatteryIndicatorSettings>("BatteryIndicatorSettings");
}

BatteryIndicatorSettings::Thresholds BatteryIndicatorSettings::constrained(int threshold1, int threshold2)
{
    // threshold1 first: its range leaves room for threshold2 below it, so the result obeys every rule
    // and constraining it again changes nothing.
    const int first = std::clamp(threshold1, minimumThreshold1, maximumThreshold1);
    return { first, std::clamp(threshold2, minimumThreshold2, first - 1) };
}

Fact* BatteryIndicatorSettings::valueDisplay()
{
    return _settingsFact(_valueDisplay, QStringLiteral("valueDisplay"));
}

Fact* BatteryIndicatorSettings::threshold1()
{
    _createThresholds();
    return _threshold1;
}

Fact* BatteryIndicatorSettings::threshold2()
{
    _createThresholds();
    return _threshold2;
}

void BatteryIndicatorSettings::_createThresholds()
{
    if (_threshold1) {
        return;
    }
    _settingsFact(_threshold1, QStringLiteral("threshold1"));
    _settingsFact(_threshold2, QStringLiteral("threshold2"));

    // The settings file may hold any pair (an older version, a hand edit); bring it into the rules
    // before anything reads it, so every later correction starts from a pair that obeys them.
    const Thresholds loaded = constrained(_threshold1->rawValue().toInt(), _threshold2->rawValue().toInt());
    _threshold1->setRawValue(loaded.threshold1);
    _threshold2->setRawValue(loaded.threshold2);

    // A correction writes the fact again and so runs the rule once more; the corrected value obeys
    // the rule, so the second run writes the same value, emits nothing, and the chain ends.
    connect(_threshold1, &Fact::rawValueChanged, this, [this](const QVariant& value) { setThreshold1(value.toInt()); });
    connect(_threshold2, &Fact::rawValueChanged, this, [this](const QVariant& value) { setThreshold2(value.toInt()); });
}

void BatteryIndicatorSettings::setThreshold1(int value)
{
    const int threshold2Value = threshold2()->rawValue().toInt();
    // Too low a value, or one not above threshold2, moves just above threshold2 (at least 17).
    int stored = std::clamp(value, minimumThreshold1, maximumThreshold1);
    if (threshold2Value >= stored) {
        stored = std::min(threshold2Value + 1, maximumThreshold1);
    }
    threshold1()->setRawValue(stored);
}

void BatteryIndicatorSettings::setThreshold2(int value)
{
    const int threshold1Value = threshold1()->rawValue().toInt();
    threshold2()->setRawValue(std::clamp(value, minimumThreshold2, std::max(minimumThreshold2, threshold1Value - 1)));
}
