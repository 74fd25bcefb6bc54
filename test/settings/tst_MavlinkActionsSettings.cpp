// The removed Fly view custom-action keys with their one-time notice, and the notice about the old
// joystick file that returns at every start.

#include "MavlinkActionsSettings.h"
#include "SettingsTestHelpers.h"

#include <QtTest/QtTest>

// Each test prepares the stored settings or the working directory, constructs the group and counts
// the messages that the fixture's application object collects. Constructing the group twice on one
// fixture stands for two program starts. That tells the two notices apart: the count stays at 1
// when the first start removed its cause and reaches 2 when the cause is left in place.
class tst_MavlinkActionsSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void removedKeysNoticedOnce();
    void oldJoystickFileNoticedEveryStart();
};

void tst_MavlinkActionsSettings::removedKeysNoticedOnce()
{
    SettingsFixture fixture;
    QSettings().setValue(QStringLiteral("FlyView/customActionsDefinitions"), QStringLiteral("x.json"));
    QSettings().setValue(QStringLiteral("FlyView/keepMapCenteredOnVehicle"), true);
    {
        MavlinkActionsSettings actions;
    }
    QCOMPARE(fixture.app.appMessages.count(), 1);
    QVERIFY(
        fixture.app.appMessages.first().startsWith(QStringLiteral("Support for Fly View custom actions has changed.")));
    QCOMPARE(fixture.app.titles.first(), QString());
    QVERIFY(!QSettings().contains(QStringLiteral("FlyView/customActionsDefinitions")));
    QVERIFY(QSettings().contains(QStringLiteral("FlyView/keepMapCenteredOnVehicle")));

    // The first construction removed the key that set off the notice, so this one adds no message.
    MavlinkActionsSettings nextStart;
    QCOMPARE(fixture.app.appMessages.count(), 1);
}

void tst_MavlinkActionsSettings::oldJoystickFileNoticedEveryStart()
{
    SettingsFixture fixture;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(fixture.path()));
    QFile file(QStringLiteral("JoystickMavCommands.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    {
        MavlinkActionsSettings first;
    }
    MavlinkActionsSettings second;
    // The working directory belongs to the whole process, so it is put back before the checks
    // below, which leave the function when they fail.
    QDir::setCurrent(previous);
    QCOMPARE(fixture.app.appMessages.count(), 2);
    QVERIFY(fixture.app.appMessages.last().endsWith(
        QStringLiteral("Delete the JoystickMavCommands.json file to disable this warning")));
    QVERIFY(QFile::exists(QDir(fixture.path()).filePath(QStringLiteral("JoystickMavCommands.json"))));
}

QTEST_GUILESS_MAIN(tst_MavlinkActionsSettings)
#include "tst_MavlinkActionsSettings.moc"
