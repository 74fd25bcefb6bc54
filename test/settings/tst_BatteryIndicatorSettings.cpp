// The battery thresholds kept in order, whether typed through the operations or written to the facts.

#include "BatteryIndicatorSettings.h"
#include "SettingsTestHelpers.h"

#include <QtTest/QtTest>

class tst_BatteryIndicatorSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void rules_data();
    void rules();
    void factWritesFollowRules();
};

void tst_BatteryIndicatorSettings::rules_data()
{
    QTest::addColumn<int>("threshold1");
    QTest::addColumn<int>("threshold2");
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected1");
    QTest::addColumn<int>("expected2");

    QTest::newRow("t1 too low, pushed above t2") << 80 << 60 << 1 << 10 << 61 << 60;
    QTest::newRow("t1 too high") << 80 << 60 << 1 << 150 << 99 << 60;
    QTest::newRow("t1 below t2") << 80 << 60 << 1 << 50 << 61 << 60;
    QTest::newRow("t1 fine") << 80 << 60 << 1 << 70 << 70 << 60;
    QTest::newRow("t1 low with low t2") << 80 << 16 << 1 << 10 << 17 << 16;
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
    battery.threshold2()->setRawValue(threshold2);
    battery.threshold1()->setRawValue(threshold1);
    if (which == 1) {
        battery.setThreshold1(value);
    } else {
        battery.setThreshold2(value);
    }
    QCOMPARE(battery.threshold1()->rawValue().toInt(), expected1);
    QCOMPARE(battery.threshold2()->rawValue().toInt(), expected2);
    QCOMPARE(QSettings().value(QStringLiteral("BatteryIndicator/threshold1"), 80).toInt(), expected1);
}

void tst_BatteryIndicatorSettings::factWritesFollowRules()
{
    SettingsFixture fixture;
    BatteryIndicatorSettings battery;
    QCOMPARE(battery.valueDisplay()->rawValue(), QVariant(0u));
    battery.threshold1()->setRawValue(5u);
    QCOMPARE(battery.threshold1()->rawValue(), QVariant(61u));
    battery.threshold2()->setRawValue(70u);
    QCOMPARE(battery.threshold2()->rawValue(), QVariant(60u));
}

QTEST_GUILESS_MAIN(tst_BatteryIndicatorSettings)
#include "tst_BatteryIndicatorSettings.moc"
