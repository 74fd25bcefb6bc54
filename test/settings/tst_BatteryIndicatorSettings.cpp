// The battery thresholds kept in order, whether typed through the operations or written to the facts.

#include "BatteryIndicatorSettings.h"
#include "SettingsTestHelpers.h"

#include <QtTest/QtTest>

// Checks that the two battery thresholds obey one set of rules however they arrive: threshold1
// stays within 17 to 99, threshold2 is at least 16, and threshold2 stays below threshold1. Values
// come in through the set operations, through direct writes to the facts, or from the settings
// file. In an edit the threshold being changed gives way to the other one; on loading, threshold1
// is limited first and threshold2 is then fitted below it.
class tst_BatteryIndicatorSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void rules_data();
    void rules();
    void factWritesFollowRules();
    void loadedThresholdsObeyRules_data();
    void loadedThresholdsObeyRules();
};

void tst_BatteryIndicatorSettings::rules_data()
{
    QTest::addColumn<int>("threshold1");
    QTest::addColumn<int>("threshold2");
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected1");
    QTest::addColumn<int>("expected2");

    // 10 is held at one above threshold2: 60 + 1 = 61. With threshold2 at 16, the same 10 gives
    // 17, the lowest threshold1 possible.
    QTest::newRow("t1 too low, pushed above t2") << 80 << 60 << 1 << 10 << 61 << 60;
    QTest::newRow("t1 too high") << 80 << 60 << 1 << 150 << 99 << 60;
    QTest::newRow("t1 below t2") << 80 << 60 << 1 << 50 << 61 << 60;
    QTest::newRow("t1 fine") << 80 << 60 << 1 << 70 << 70 << 60;
    QTest::newRow("t1 low with low t2") << 80 << 16 << 1 << 10 << 17 << 16;
    // 90 is held at one below threshold1: 80 - 1 = 79. threshold1 itself does not move.
    QTest::newRow("t2 above t1") << 80 << 60 << 2 << 90 << 80 << 79;
    QTest::newRow("t2 too low") << 80 << 60 << 2 << 3 << 80 << 16;
    QTest::newRow("t2 fine") << 80 << 60 << 2 << 30 << 80 << 30;
}

void tst_BatteryIndicatorSettings::rules()
{
    QFETCH(int, threshold1);
    QFETCH(int, threshold2);
    QFETCH(int, which);
    QFETCH(int, value);
    QFETCH(int, expected1);
    QFETCH(int, expected2);
    SettingsFixture fixture;
    BatteryIndicatorSettings battery;
    // These writes go through the same rules, so a row's starting pair must already obey them, or
    // the test would start from other numbers than the table says.
    battery.threshold2()->setRawValue(threshold2);
    battery.threshold1()->setRawValue(threshold1);
    if (which == 1) {
        battery.setThreshold1(value);
    } else {
        battery.setThreshold2(value);
    }
    QCOMPARE(battery.threshold1()->rawValue().toInt(), expected1);
    QCOMPARE(battery.threshold2()->rawValue().toInt(), expected2);
    // The file must hold the corrected value, not the one typed.
    QCOMPARE(QSettings().value(QStringLiteral("BatteryIndicator/threshold1"), 80).toInt(), expected1);
}

void tst_BatteryIndicatorSettings::factWritesFollowRules()
{
    SettingsFixture fixture;
    BatteryIndicatorSettings battery;
    QCOMPARE(battery.valueDisplay()->rawValue(), QVariant(0u));
    // From the defaults 80 and 60, writing 5 gives 60 + 1 = 61. Writing 70 to threshold2 is then
    // measured against that new 61 and gives 60.
    battery.threshold1()->setRawValue(5u);
    QCOMPARE(battery.threshold1()->rawValue(), QVariant(61u));
    battery.threshold2()->setRawValue(70u);
    QCOMPARE(battery.threshold2()->rawValue(), QVariant(60u));
}

void tst_BatteryIndicatorSettings::loadedThresholdsObeyRules_data()
{
    QTest::addColumn<QVariant>("stored1");
    QTest::addColumn<QVariant>("stored2");
    QTest::addColumn<int>("expected1");
    QTest::addColumn<int>("expected2");

    const QVariant none;
    // threshold1 is raised from 10 to 17, and the default threshold2 of 60 is then lowered to 16
    // to stay below it. Typing 10 would instead have kept 60 and given 61.
    QTest::newRow("threshold1 10, default threshold2") << QVariant(10) << none << 17 << 16;
    QTest::newRow("threshold1 16") << QVariant(16) << none << 17 << 16;
    QTest::newRow("threshold1 0, threshold2 0") << QVariant(0) << QVariant(0) << 17 << 16;
    QTest::newRow("threshold1 above 99") << QVariant(150) << none << 99 << 60;
    QTest::newRow("threshold2 above threshold1") << QVariant(50) << QVariant(70) << 50 << 49;
    // The limits apply in order: 100 becomes 99 first, and 99 for threshold2 then no longer fits
    // and becomes 98.
    QTest::newRow("threshold2 99, threshold1 100") << QVariant(100) << QVariant(99) << 99 << 98;
    QTest::newRow("threshold2 too low") << none << QVariant(3) << 80 << 16;
    QTest::newRow("equal") << QVariant(40) << QVariant(40) << 40 << 39;
    QTest::newRow("pair within the rules") << QVariant(70) << QVariant(30) << 70 << 30;
}

// Whatever the settings file holds, the facts read a pair that obeys the rules, and a later edit of
// either threshold ends (before the mend, threshold1 10 made every threshold2 edit recurse until
// the stack overflowed).
void tst_BatteryIndicatorSettings::loadedThresholdsObeyRules()
{
    QFETCH(QVariant, stored1);
    QFETCH(QVariant, stored2);
    QFETCH(int, expected1);
    QFETCH(int, expected2);
    SettingsFixture fixture;
    {
        QSettings settings;
        if (stored1.isValid()) {
            settings.setValue(QStringLiteral("BatteryIndicator/threshold1"), stored1);
        }
        if (stored2.isValid()) {
            settings.setValue(QStringLiteral("BatteryIndicator/threshold2"), stored2);
        }
    }
    BatteryIndicatorSettings battery;
    // Either fact first: both come in together.
    QCOMPARE(battery.threshold2()->rawValue().toInt(), expected2);
    QCOMPARE(battery.threshold1()->rawValue().toInt(), expected1);
    // What the file keeps from now on (an absent key reads as the default, 80).
    QCOMPARE(QSettings().value(QStringLiteral("BatteryIndicator/threshold1"), 80).toInt(), expected1);

    // threshold2 needs no upper limit of its own: being below a threshold1 of at most 99 keeps it
    // at 98 or less.
    const auto obeysRules = [&battery] {
        const int t1 = battery.threshold1()->rawValue().toInt();
        const int t2 = battery.threshold2()->rawValue().toInt();
        return t1 >= 17 && t1 <= 99 && t2 >= 16 && t2 < t1;
    };
    // Each step starts from the pair the step before left. From 17 and 16, typing 50 leaves
    // threshold2 at 16 and sets threshold1 to 50; typing 98 then gives 49 and 98. The values sit
    // on and around the limits.
    for (const int value : { 0, 16, 17, 50, 98, 99, 100, 1000 }) {
        battery.setThreshold2(value);
        QVERIFY2(obeysRules(), qPrintable(QStringLiteral("threshold2 typed %1").arg(value)));
        battery.setThreshold1(value);
        QVERIFY2(obeysRules(), qPrintable(QStringLiteral("threshold1 typed %1").arg(value)));
    }
}

QTEST_GUILESS_MAIN(tst_BatteryIndicatorSettings)
#include "tst_BatteryIndicatorSettings.moc"
