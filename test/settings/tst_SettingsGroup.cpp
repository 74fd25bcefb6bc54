// The group base: metadata from the group's file, facts created once on first use, the group's
// visibility, and the consistency stop for a setting its file lacks (run in a child process).

#include "SettingsGroup.h"
#include "SettingsTestHelpers.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <cstring>

namespace {

// Tests the base class through a small derived group whose getters create their facts on the first
// call. Each getter hands its own pointer and a setting name to _settingsFact, which fills the
// pointer once and returns the same fact afterwards. One getter names a setting that the metadata
// lacks, which ends the process. That check therefore starts this same executable again with a
// special argument, and main() takes another path when it sees it.
class TestSettings : public SettingsGroup
{
public:
    explicit TestSettings(const QString& section = QStringLiteral("TestSection"))
        : SettingsGroup(QStringLiteral("TestSettings"), section)
    {
    }
    Fact* count() { return _settingsFact(_count, QStringLiteral("count")); }
    Fact* missing() { return _settingsFact(_missing, QStringLiteral("missing")); }

private:
    SettingsFact* _count = nullptr;
    SettingsFact* _missing = nullptr;
};

constexpr const char* missingNameArgument = "--read-missing-setting";

} // namespace

class tst_SettingsGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void metadataBelongsToGroup();
    void factCreatedOnceOnFirstRead();
    void settingsLiveInSection();
    void visibilityFromHook();
    void setVisibleAlwaysEmits();
    void missingNameEndsProcess();
    void unreadableFileGivesEmptyMap();
};

void tst_SettingsGroup::metadataBelongsToGroup()
{
    SettingsFixture fixture;
    TestSettings group;
    QCOMPARE(group.metaDataPath(), QStringLiteral(":/json/TestSettings.SettingsGroup.json"));
    QCOMPARE(group.metaDataMap().count(), 5);
    // With the group as parent, the metadata is deleted together with it.
    for (FactMetaData* metaData : group.metaDataMap()) {
        QCOMPARE(metaData->parent(), &group);
    }
}

void tst_SettingsGroup::factCreatedOnceOnFirstRead()
{
    SettingsFixture fixture;
    TestSettings group;
    QCOMPARE(group.findChildren<Fact*>().count(), 0);
    Fact* first = group.count();
    QCOMPARE(group.count(), first);
    QCOMPARE(first->parent(), &group);
    QCOMPARE(group.findChildren<Fact*>().count(), 1);
}

void tst_SettingsGroup::settingsLiveInSection()
{
    SettingsFixture fixture;
    TestSettings group;
    group.count()->setRawValue(3);
    QCOMPARE(QSettings().value(QStringLiteral("TestSection/count")).toInt(), 3);
    QVERIFY(!QSettings().contains(QStringLiteral("count")));
}

void tst_SettingsGroup::visibilityFromHook()
{
    SettingsFixture fixture;
    QStringList asked;
    SettingsHooks::setGroupVisibilityHandler([&asked](const QString& name) {
        asked << name;
        return false;
    });
    TestSettings group;
    QVERIFY(!group.visible());
    // A single entry shows that the hook is asked once, and by the group's name rather than its
    // section "TestSection".
    QCOMPARE(asked, QStringList { QStringLiteral("TestSettings") });
}

void tst_SettingsGroup::setVisibleAlwaysEmits()
{
    SettingsFixture fixture;
    TestSettings group;
    QSignalSpy spy(&group, &SettingsGroup::visibleChanged);
    group.setVisible(true);
    group.setVisible(true);
    group.setVisible(false);
    // The second call changes nothing and still emits, so three calls give three signals.
    QCOMPARE(spy.count(), 3);
    QVERIFY(!group.visible());
}

void tst_SettingsGroup::missingNameEndsProcess()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(missingNameArgument) });
    QVERIFY(child.waitForFinished(30000));
    // Tells an orderly exit from a crash, for which the exit code would mean nothing.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 255); // exit status -1
    const QString output = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(output.contains(
                 QStringLiteral("Fact name \"missing\" not found in \":/json/TestSettings.SettingsGroup.json\"")),
        qPrintable(output));
}

void tst_SettingsGroup::unreadableFileGivesEmptyMap()
{
    SettingsFixture fixture;
    // The missing file costs one warning and leaves a usable group; it does not end the process as
    // a missing name does.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Internal Error: ")));
    SettingsGroup group(QStringLiteral("NoSuchGroup"), QStringLiteral("NoSuchGroup"));
    QVERIFY(group.metaDataMap().isEmpty());
}

int main(int argc, char* argv[])
{
    // Handled before the test runner sees the arguments, since it would reject an option it does
    // not know.
    if (argc > 1 && std::strcmp(argv[1], missingNameArgument) == 0) {
        QCoreApplication app(argc, argv);
        initSettingsTestProcess();
        SettingsFixture fixture;
        TestSettings group;
        group.missing();
        // Reaching this line would give exit code 0, and the parent's check for 255 would fail.
        return 0; // not reached
    }
    QCoreApplication app(argc, argv);
    tst_SettingsGroup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SettingsGroup.moc"
