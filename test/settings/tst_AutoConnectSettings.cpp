// The move of the earlier release's section "LinkManager" into "AutoConnect".

#include "AutoConnectSettings.h"
#include "SettingsTestHelpers.h"

#include <QtTest/QtTest>

// Seeds the settings with sections as an earlier release left them, constructs
// AutoConnectSettings, which does the move, and then checks both the facts and the raw keys. One
// test covers the move with its clashes, the other a section name that differs only in letter
// case.
class tst_AutoConnectSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void linkManagerSectionMoves();
    void otherLetterCaseStays();
};

void tst_AutoConnectSettings::linkManagerSectionMoves()
{
    SettingsFixture fixture;
    {
        // The inner scope ends this QSettings object, and so writes out its changes, before the
        // move starts.
        QSettings settings;
        settings.setValue(QStringLiteral("LinkManager/autoConnectUDP"), false);
        settings.setValue(QStringLiteral("LinkManager/udpListenPort"), 14560);
        settings.setValue(QStringLiteral("LinkManager/Nested/key"), 1);
        settings.setValue(QStringLiteral("AutoConnect/udpListenPort"), 14570);
        settings.setValue(QStringLiteral("AutoConnect/autoConnectPixhawk"), false);
    }
    AutoConnectSettings autoConnect;
    QSettings settings;
    // The whole old section is gone. As Nested/key was not moved either, it is dropped rather than
    // kept.
    QVERIFY(!settings.childGroups().contains(QStringLiteral("LinkManager")));
    QCOMPARE(autoConnect.autoConnectUDP()->rawValue(), QVariant(false));
    // A key in both sections takes the old section's value; others stay; sub-sections are not moved.
    QCOMPARE(autoConnect.udpListenPort()->rawValue(), QVariant(14560u));
    QCOMPARE(autoConnect.autoConnectPixhawk()->rawValue(), QVariant(false));
    QVERIFY(!settings.contains(QStringLiteral("AutoConnect/Nested/key")));
}

void tst_AutoConnectSettings::otherLetterCaseStays()
{
    SettingsFixture fixture;
    QSettings().setValue(QStringLiteral("linkmanager/autoConnectUDP"), false);
    AutoConnectSettings autoConnect;
    QVERIFY(QSettings().contains(QStringLiteral("linkmanager/autoConnectUDP")));
    // true is the default, so the false in the lower-case section was not picked up.
    QCOMPARE(autoConnect.autoConnectUDP()->rawValue(), QVariant(true));
}

QTEST_GUILESS_MAIN(tst_AutoConnectSettings)
#include "tst_AutoConnectSettings.moc"
