/*
 * Checks how logging categories are registered, switched and turned into Qt filter rules. Category
 * objects at file scope register themselves before main(), and the tests then reach them through
 * the single KVXLoggingCategoryRegister. Switches are stored in QSettings, makeFilterRules()
 * combines them with the command line text, and applyFilterRules() installs the result for the
 * whole process. A changed switch therefore has no effect on output until the rules are applied
 * again. Each test or data row gets its own settings directory, and the installed rules are
 * cleared afterwards.
 */
#include "KVXLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

// Categories of this test, registered at static initialisation like the system's own.
KVX_LOGGING_CATEGORY(TestFirmwarePluginLog, "APMFirmwarePluginLog")
KVX_LOGGING_CATEGORY(TestAdsbLog, "kvx.adsb.adsbtcplink")
KVX_LOGGING_CATEGORY(TestSwitchLog, "kvx.test.switchable")
KVX_LOGGING_CATEGORY(TestVideoAllLog, "VideoAllLog")
// A category that two files declare is registered twice.
static const KVXLoggingCategory replayRegistration1("kvx.comms.logreplaylink");
// Both objects stay in the register; registeredCategoriesSorted() expects the name to be listed
// twice.
static const KVXLoggingCategory replayRegistration2("kvx.comms.logreplaylink");

class tst_KVXLoggingCategory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void makeFilterRules_data();
    void makeFilterRules();
    void registeredCategoriesSorted();
    void accessorIsDebugCategoryOfThatName();
    void switchesPersistInLoggingFilters();
    void installedRulesSwitchDebugOutput();
    void emptyOptionsKeepCommandLineChoice();

private:
    // Holds the settings files of the running test or data row; replaced in init() and deleted in
    // cleanup().
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_KVXLoggingCategory::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // A default-constructed QSettings finds its file through the organization and application
    // names, so both must be set before the tests use one.
    QCoreApplication::setOrganizationName(QStringLiteral("Meradon"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_KVXLoggingCategory"));
    // init() redirects only the INI format, so default-constructed QSettings objects must use that
    // format to end up in the temporary directory.
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

void tst_KVXLoggingCategory::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    // setPath() affects only QSettings objects created after it, so it has to run before the test
    // body opens the settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path());
}

void tst_KVXLoggingCategory::cleanup()
{
    // Filter rules are global to the process. Left in place, they would decide what the next test
    // sees from isDebugEnabled().
    QLoggingCategory::setFilterRules(QString());
    _dir.reset();
}

void tst_KVXLoggingCategory::makeFilterRules_data()
{
    QTest::addColumn<QStringList>("switchedOn");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("expected");

    // Qt lets the last matching rule win, so the general "off" rules must come first and the lines
    // that switch single categories on must follow.
    const QString defaults = QStringLiteral("*Log.debug=false\nkvx.*.debug=false\n");
    // Comes after everything else, so neither switches nor options can override it. The last rule
    // names no message type and therefore covers all of them.
    const QString tail = QStringLiteral("GStreamerAPILog.debug=true\nqt.qml.connections=false");
    const QString video
        = QStringLiteral("VideoManagerLog.debug=true\nVideoReceiverLog.debug=true\nGStreamerLog.debug=true\n");

    QTest::newRow("nothing on") << QStringList() << QString() << defaults + tail;
    QTest::newRow("switches in order") << QStringList {
        QStringLiteral("VehicleLog"), QStringLiteral("kvx.comms.linkmanager")
    } << QString() << defaults + "VehicleLog.debug=true\nkvx.comms.linkmanager.debug=true\n" + tail;
    QTest::newRow("command line list after switches")
        << QStringList { QStringLiteral("EventsLog") } << QStringLiteral("VehicleLog,ParameterManagerLog")
        << defaults + "EventsLog.debug=true\nVehicleLog.debug=true\nParameterManagerLog.debug=true\n" + tail;
    // "full" becomes "*Log.debug=true", which matches names ending in Log. A name such as
    // kvx.comms.linkmanager does not, so it has to be listed as well.
    QTest::newRow("full with a kvx category")
        << QStringList() << QStringLiteral("full,kvx.comms.linkmanager")
        << defaults + "*Log.debug=true\nkvx.comms.linkmanager.debug=true\n" + tail;
    QTest::newRow("full alone") << QStringList() << QStringLiteral("full") << defaults + "*Log.debug=true\n" + tail;
    // VideoAllLog stands for a group: its own line is followed by one for each of three video
    // categories, whether it comes from the options or from a switch.
    QTest::newRow("video from command line")
        << QStringList() << QStringLiteral("VideoAllLog") << defaults + "VideoAllLog.debug=true\n" + video + tail;
    QTest::newRow("video from switch") << QStringList { QStringLiteral("VideoAllLog") } << QString()
                                       << defaults + "VideoAllLog.debug=true\n" + video + tail;
    // Without the three extra lines the video categories are still on, because their names end in
    // Log and "*Log.debug=true" matches them.
    QTest::newRow("video after full is not checked") << QStringList() << QStringLiteral("full,VideoAllLog")
                                                     << defaults + "*Log.debug=true\nVideoAllLog.debug=true\n" + tail;
    QTest::newRow("video is case-sensitive")
        << QStringList() << QStringLiteral("videoalllog") << defaults + "videoalllog.debug=true\n" + tail;
    QTest::newRow("Full is not full") << QStringList() << QStringLiteral("Full")
                                      << defaults + "Full.debug=true\n" + tail;
    // Splitting at commas keeps the empty middle part, which yields a rule line with no category
    // name.
    QTest::newRow("empty parts kept") << QStringList() << QStringLiteral("A,,B")
                                      << defaults + "A.debug=true\n.debug=true\nB.debug=true\n" + tail;
}

void tst_KVXLoggingCategory::makeFilterRules()
{
    QFETCH(QStringList, switchedOn);
    QFETCH(QString, options);
    QFETCH(QString, expected);
    QCOMPARE(KVXLoggingCategoryRegister::makeFilterRules(switchedOn, options), expected);
}

void tst_KVXLoggingCategory::registeredCategoriesSorted()
{
    const QStringList categories = KVXLoggingCategoryRegister::instance()->registeredCategories();
    QStringList sorted = categories;
    sorted.sort(Qt::CaseSensitive);
    // The register must already return the list in case-sensitive order; sorting a copy must
    // change nothing.
    QCOMPARE(categories, sorted);

    QCOMPARE(categories.count(QStringLiteral("kvx.comms.logreplaylink")), 2);
    QCOMPARE(categories.count(QStringLiteral("APMFirmwarePluginLog")), 1);
    QCOMPARE(categories.count(QStringLiteral("kvx.adsb.adsbtcplink")), 1);
    // Upper case sorts before lower case.
    QVERIFY(categories.indexOf(QStringLiteral("APMFirmwarePluginLog"))
        < categories.indexOf(QStringLiteral("kvx.adsb.adsbtcplink")));
    QVERIFY(
        categories.indexOf(QStringLiteral("VideoAllLog")) < categories.indexOf(QStringLiteral("kvx.adsb.adsbtcplink")));
}

void tst_KVXLoggingCategory::accessorIsDebugCategoryOfThatName()
{
    QCOMPARE(QLatin1String(TestAdsbLog().categoryName()), QLatin1String("kvx.adsb.adsbtcplink"));
    // The same address on both calls shows that the accessor refers to one lasting object.
    QCOMPARE(&TestAdsbLog(), &TestAdsbLog());
    // No rules are installed at this point, so this is the category's own default: debug output is
    // on until a rule turns it off.
    QVERIFY(TestAdsbLog().isDebugEnabled());
}

void tst_KVXLoggingCategory::switchesPersistInLoggingFilters()
{
    KVXLoggingCategoryRegister* reg = KVXLoggingCategoryRegister::instance();
    // The settings directory is new and empty, and a category without an entry counts as off.
    QVERIFY(!reg->categoryLoggingOn(QStringLiteral("kvx.test.switchable")));
    reg->setCategoryLoggingOn(QStringLiteral("kvx.test.switchable"), true);
    QVERIFY(reg->categoryLoggingOn(QStringLiteral("kvx.test.switchable")));
    // Reads through a separate QSettings object, so the key layout "LoggingFilters/" plus category
    // name is checked as well as the register's own answer.
    QCOMPARE(QSettings().value(QStringLiteral("LoggingFilters/kvx.test.switchable")).toBool(), true);

    // Switched on in settings, so it is in the rules: rebuild with it.
    QVERIFY(reg->filterRules(QString()).contains(QStringLiteral("\nkvx.test.switchable.debug=true\n")));

    reg->setCategoryLoggingOn(QStringLiteral("kvx.test.switchable"), false);
    QVERIFY(!reg->filterRules(QString()).contains(QStringLiteral("kvx.test.switchable.debug=true")));
}

void tst_KVXLoggingCategory::installedRulesSwitchDebugOutput()
{
    KVXLoggingCategoryRegister* reg = KVXLoggingCategoryRegister::instance();
    reg->applyFilterRules(QString());
    QVERIFY(!TestSwitchLog().isDebugEnabled());
    QVERIFY(!TestFirmwarePluginLog().isDebugEnabled());
    // The default rules end in ".debug", so they silence debug output only; info, warning and
    // critical messages still pass.
    QVERIFY(TestSwitchLog().isWarningEnabled());
    QVERIFY(TestSwitchLog().isInfoEnabled());
    QVERIFY(TestFirmwarePluginLog().isCriticalEnabled());

    reg->setCategoryLoggingOn(QStringLiteral("kvx.test.switchable"), true);
    QVERIFY(!TestSwitchLog().isDebugEnabled()); // the caller rebuilds the rules
    reg->applyFilterRules(QString());
    QVERIFY(TestSwitchLog().isDebugEnabled());
    // Switching one kvx category on leaves its neighbour under the general "kvx.*.debug=false"
    // rule.
    QVERIFY(!TestAdsbLog().isDebugEnabled());
}

void tst_KVXLoggingCategory::emptyOptionsKeepCommandLineChoice()
{
    KVXLoggingCategoryRegister* reg = KVXLoggingCategoryRegister::instance();
    // The register remembers this text. Later calls with an empty string reuse it.
    reg->applyFilterRules(QStringLiteral("kvx.adsb.adsbtcplink"));
    QVERIFY(TestAdsbLog().isDebugEnabled());

    // The console page switches a category on and rebuilds with an empty text.
    reg->setCategoryLoggingOn(QStringLiteral("APMFirmwarePluginLog"), true);
    reg->applyFilterRules(QString());
    QVERIFY(TestAdsbLog().isDebugEnabled());
    QVERIFY(TestFirmwarePluginLog().isDebugEnabled());
    // Switches from the settings are written ahead of the remembered command line names, the same
    // order that the makeFilterRules() rows expect.
    const QString rules = reg->filterRules(QString());
    QVERIFY(rules.indexOf(QStringLiteral("APMFirmwarePluginLog.debug=true"))
        < rules.indexOf(QStringLiteral("kvx.adsb.adsbtcplink.debug=true")));

    // A later non-empty value replaces the stored one.
    reg->applyFilterRules(QStringLiteral("VehicleLog"));
    // The name dropped out with the old text, so only the general kvx rule still applies to it.
    // "VehicleLog" is now the remembered choice.
    QVERIFY(!TestAdsbLog().isDebugEnabled());
    QVERIFY(reg->filterRules(QString()).contains(QStringLiteral("VehicleLog.debug=true")));
}

QTEST_GUILESS_MAIN(tst_KVXLoggingCategory)
#include "tst_KVXLoggingCategory.moc"
