#pragma once

// Thresholds and display of the battery indicator. The thresholds are kept in order: 17 <=
// threshold1 <= 99, threshold2 >= 16 and threshold2 < threshold1, whatever writes them.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class BatteryIndicatorSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* valueDisplay READ valueDisplay CONSTANT)
    Q_PROPERTY(Fact* threshold1 READ threshold1 CONSTANT)
    Q_PROPERTY(Fact* threshold2 READ threshold2 CONSTANT)

public:
    explicit BatteryIndicatorSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "BatteryIndicator";
    static constexpr const char* groupSection = "BatteryIndicator";

    Fact* valueDisplay();
    Fact* threshold1();
    Fact* threshold2();

    Q_INVOKABLE void setThreshold1(int value);
    Q_INVOKABLE void setThreshold2(int value);

    static constexpr int minimumThreshold1 = 17;
    static constexpr int maximumThreshold1 = 99;
    static constexpr int minimumThreshold2 = 16;

    struct Thresholds {
        int threshold1;
        int threshold2;
    };
    // The pair brought into the rules; a pair that obeys them comes back unchanged.
    static Thresholds constrained(int threshold1, int threshold2);

private:
    void _createThresholds();

    SettingsFact* _valueDisplay = nullptr;
    SettingsFact* _threshold1 = nullptr;
    SettingsFact* _threshold2 = nullptr;
};
