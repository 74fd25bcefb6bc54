/*
 * Exercises application start-up by laying out a settings file, cache files and arguments,
 * constructing a KVXApplication on the stack, and then looking at what is left on disk, in the
 * credential store and in Qt's global state. The tests call no set-up method, so what they check
 * about settings comes from the constructor, and stored input has to be on disk before that line.
 * The settings path, the credential backend and the logging rules belong to the process, so the
 * fixture or the test itself puts them back in place. Two tests drive the free function
 * scanCommandLineOptions directly, without an application object.
 */
#include "KVXAppServices.h"
#include "KVXApplication.h"
#include "KVXCommandLineOptions.h"
#include "KVXLoggingCategory.h"
#include "KVXTestApp.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

// The application object's command line, identity and settings-version rules, each case with a
// settings file of its own.
class tst_KVXApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scanCommandLineOptions_data();
    void scanCommandLineOptions();
    void scanRemovesMatched();
    void identity();
    void settingsVersion_data();
    void settingsVersion();
    void testModeNeverTouchesConfiguredSettings();
    void resetClearsCredentialStore_data();
    void resetClearsCredentialStore();
    void resetKeepsTheOldFile_data();
    void resetKeepsTheOldFile();
    void testModeUsesCredentialsOfItsOwn();
    void unwritableSettingsOnlyWarn();
    void deleteAllSettingsNextBoot();
    void flags_data();
    void flags();
    void loggingOptionReachesFilterRules();

private:
    // QSettings puts an INI file at path/organization/application.ini, so these helpers repeat the
    // organization and application names that identity() checks. If either name changes in the
    // application, the helpers must follow, or the tests prepare files that the constructor does
    // not read.
    QString settingsDir() const { return _dir->filePath(QStringLiteral("Meradon")); }
    QString iniPath() const { return QDir(settingsDir()).filePath(QStringLiteral("Talvenko version 4.3.0.ini")); }
    QString paramCacheDir() const { return QDir(settingsDir()).filePath(QStringLiteral("ParamCache")); }
    // Static and void: a failing QVERIFY inside returns from touch() alone, and the calling test
    // carries on until its own next check.
    static void touch(const QString& path);

    // Replaced for each test function and data row, so settings, cache files and backups from one
    // row cannot reach the next.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_KVXApplication::initTestCase()
{
    // Runs once, ahead of the first init(). The credential store installed here stays for the
    // whole run, which is why a test that removes it has to install one again.
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
}

void tst_KVXApplication::init()
{
    // The warning pattern holds just for the test function or row being run, so it is set here and
    // not in initTestCase(). Any warning then fails the test unless the test announced it with
    // ignoreMessage().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    // setPath() does not affect QSettings objects that already exist, so it has to come before a
    // test opens its first one.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path());
    QVERIFY(QDir().mkpath(settingsDir()));
}

void tst_KVXApplication::cleanup()
{
    // Runs after the test function has returned, so an application object on its stack is already
    // gone when the directory is deleted.
    _dir.reset();
}

void tst_KVXApplication::touch(const QString& path)
{
    // Creates missing parent directories first, because opening a QFile for writing does not. This
    // is how the ParamCache directory comes to exist.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

void tst_KVXApplication::scanCommandLineOptions_data()
{
    // Each row gives the arguments, then whether either option is found, then the text expected
    // after the first colon. A null QString compares equal to an empty one, so "--logging" and
    // "--logging:" expect the same value.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("clearFound");
    QTest::addColumn<bool>("loggingFound");
    QTest::addColumn<QString>("loggingValue");

    QTest::newRow("none") << QStringList() << false << false << QString();
    QTest::newRow("exact") << QStringList { QStringLiteral("--clear-settings") } << true << false << QString();
    QTest::newRow("upper case") << QStringList { QStringLiteral("--CLEAR-SETTINGS") } << true << false << QString();
    QTest::newRow("with colon and value on an option without one")
        << QStringList { QStringLiteral("--clear-settings:now") } << true << false << QString();
    // An option name ends at the end of the argument or at a colon, so a longer name that merely
    // starts the same way must not match.
    QTest::newRow("longer name is another option")
        << QStringList { QStringLiteral("--clear-settings-now") } << false << false << QString();
    QTest::newRow("value") << QStringList { QStringLiteral("--logging:VehicleLog,ParameterManagerLog") } << false
                           << true << QStringLiteral("VehicleLog,ParameterManagerLog");
    QTest::newRow("value upper-case option keeps value case")
        << QStringList { QStringLiteral("--LOGGING:VehicleLog") } << false << true << QStringLiteral("VehicleLog");
    QTest::newRow("alone") << QStringList { QStringLiteral("--logging") } << false << true << QString();
    QTest::newRow("colon without value") << QStringList { QStringLiteral("--logging:") } << false << true << QString();
    // Only the first colon separates: "--logging:a:b" gives the value "a:b".
    QTest::newRow("value with colons") << QStringList { QStringLiteral("--logging:a:b") } << false << true
                                       << QStringLiteral("a:b");
    QTest::newRow("unknown ignored") << QStringList { QStringLiteral("--bogus"), QStringLiteral("--logging:X") }
                                     << false << true << QStringLiteral("X");
}

void tst_KVXApplication::scanCommandLineOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, clearFound);
    QFETCH(bool, loggingFound);
    QFETCH(QString, loggingValue);

    TestArguments args(arguments);
    // Found flags start out set to show that the scanner clears them.
    bool clear = true;
    // A row such as "none" passes only if the scanner writes false here, since a scanner that
    // touched nothing but matches would leave true.
    bool logging = true;
    QString value;
    // Each entry is the name, the flag to set and where to put the value. A null value pointer
    // marks an option that takes none; "--clear-settings:now" still matches it and the text after
    // the colon is dropped.
    KVXCommandLineOption options[] = { { "--clear-settings", &clear, nullptr }, { "--logging", &logging, &value } };
    // The last argument of the scan is false, so matched options must stay in the argument list
    // and the count must not change. The call needs its leading :: because the test slot of the
    // same name hides the free function.
    const int argcBefore = args.argc;
    ::scanCommandLineOptions(args.argc, args.argv(), options, 2, false);

    QCOMPARE(clear, clearFound);
    QCOMPARE(logging, loggingFound);
    QCOMPARE(value, loggingValue);
    QCOMPARE(args.argc, argcBefore);
}

void tst_KVXApplication::scanRemovesMatched()
{
    // With the program name in front there are four arguments. Removing the matched one leaves
    // three: "b" moves from index 3 to index 2 and a null pointer ends the array at index 3, as
    // argv requires. The mixed case also shows that removal ignores case just as matching does.
    TestArguments args({ QStringLiteral("a"), QStringLiteral("--Simple-Boot-Test"), QStringLiteral("b") });
    bool found = false;
    KVXCommandLineOption options[] = { { "--simple-boot-test", &found, nullptr } };
    ::scanCommandLineOptions(args.argc, args.argv(), options, 1, true);
    QVERIFY(found);
    QCOMPARE(args.argc, 3);
    QCOMPARE(QByteArray(args.argv()[1]), QByteArray("a"));
    QCOMPARE(QByteArray(args.argv()[2]), QByteArray("b"));
    QCOMPARE(args.argv()[3], nullptr);
}

void tst_KVXApplication::identity()
{
    TestArguments args;
    KVXApplication app(args.argc, args.argv(), false);
    // Application and organization name together decide the settings file name, so these checks
    // also guard the paths that iniPath() and settingsDir() build for the other tests.
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Talvenko version 4.3.0"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Meradon"));
    QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    QVERIFY(!QCoreApplication::applicationVersion().isEmpty());
    // A QSettings made without arguments uses the default format. If it were not INI, the path set
    // in init() would not apply and the tests would read the platform's native settings.
    QCOMPARE(QSettings::defaultFormat(), QSettings::IniFormat);
    QCOMPARE(QSettings().fileName(), iniPath());
    QCOMPARE(KVXApplication::cachedAirframeMetaDataPath(), QDir(settingsDir()).filePath("PX4AirframeFactMetaData.xml"));
    QCOMPARE(KVXApplication::cachedParameterMetaDataPath(), QDir(settingsDir()).filePath("ParameterFactMetaData.xml"));
    QVERIFY(!KVXApplication::testMode());
    QCOMPARE(KVXApplication::instance(), &app);
    QVERIFY(KVXAppServices::backend() != nullptr);
    QVERIFY(KVXApplication::msecsSinceBoot() >= 0);
    QVERIFY(KVXApplication::msecsSinceBoot() < 60000);
}

void tst_KVXApplication::settingsVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QStringList>("keysAfter");
    QTest::addColumn<bool>("settingsReset");
    // "kept" means the cached file survives, "empty" that the directory is there without content,
    // and "removed" that the directory itself is gone.
    QTest::addColumn<QString>("paramCacheAfter"); // "kept", "empty" or "removed"
    QTest::addColumn<bool>("metaDataKept");

    const QString version = QStringLiteral("SettingsVersion");
    const QString foo = QStringLiteral("foo");
    const QString nested = QStringLiteral("Units/areaUnits");
    const QString deleteAll = QStringLiteral("DeleteAllSettingsNextBoot");
    const QStringList all { version, foo, nested };
    const QStringList onlyVersion { version };

    // The expected version is 9, and a stored 8 or 10 both lead to a reset: the test is for
    // equality, not for age. Such a reset leaves the parameter cache alone.
    QTest::newRow("older version") << QStringList() << QVariantMap { { version, 8 }, { foo, 1 }, { nested, 2 } }
                                   << onlyVersion << true << "kept" << true;
    QTest::newRow("newer version") << QStringList() << QVariantMap { { version, 10 }, { foo, 1 } } << onlyVersion
                                   << true << "kept" << true;
    // A file without a version is not treated as a mismatch: its keys stay and version 9 is added.
    // Compare the empty version in resetKeepsTheOldFile_data(), which does reset.
    QTest::newRow("missing version") << QStringList() << QVariantMap { { foo, 1 }, { nested, 2 } } << all << false
                                     << "kept" << true;
    QTest::newRow("current version") << QStringList() << QVariantMap { { version, 9 }, { foo, 1 }, { nested, 2 } }
                                     << all << false << "kept" << true;
    QTest::newRow("no settings file") << QStringList() << QVariantMap() << onlyVersion << false << "kept" << true;
    QTest::newRow("delete all next boot")
        << QStringList() << QVariantMap { { version, 9 }, { foo, 1 }, { deleteAll, true } } << onlyVersion << false
        << "empty" << true;
    // An explicit request wins over the version mismatch. The settings are cleared and the cache
    // emptied, but settingsReset() stays false because that flag reports just the reset nobody
    // asked for.
    QTest::newRow("delete all with older version")
        << QStringList() << QVariantMap { { version, 8 }, { foo, 1 }, { deleteAll, true } } << onlyVersion << false
        << "empty" << true;
    QTest::newRow("clear settings with older version")
        << QStringList { QStringLiteral("--clear-settings") } << QVariantMap { { version, 8 }, { foo, 1 } }
        << onlyVersion << false << "empty" << true;
    QTest::newRow("clear settings upper case")
        << QStringList { QStringLiteral("--Clear-Settings") } << QVariantMap { { version, 9 }, { foo, 1 } }
        << onlyVersion << false << "empty" << true;
    // Clearing the cache removes the directory and both metadata files but leaves the settings.
    // Together with --clear-settings, as in the next row, the directory ends up removed and not
    // merely emptied.
    QTest::newRow("clear cache") << QStringList { QStringLiteral("--clear-cache") }
                                 << QVariantMap { { version, 9 }, { foo, 1 }, { nested, 2 } } << all << false
                                 << "removed" << false;
    QTest::newRow("clear cache and settings")
        << QStringList { QStringLiteral("--CLEAR-CACHE"), QStringLiteral("--clear-settings") }
        << QVariantMap { { version, 9 }, { foo, 1 } } << onlyVersion << false << "removed" << false;
    QTest::newRow("unknown argument") << QStringList { QStringLiteral("--clear-everything") }
                                      << QVariantMap { { version, 9 }, { foo, 1 }, { nested, 2 } } << all << false
                                      << "kept" << true;
}

void tst_KVXApplication::settingsVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QVariantMap, stored);
    QFETCH(QStringList, keysAfter);
    QFETCH(bool, settingsReset);
    QFETCH(QString, paramCacheAfter);
    QFETCH(bool, metaDataKept);

    // An empty map creates no file at all, which is what the "no settings file" row needs.
    // Otherwise the inner scope matters: destroying the QSettings object writes the values out
    // before the application reads them.
    if (!stored.isEmpty()) {
        QSettings file(iniPath(), QSettings::IniFormat);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            file.setValue(it.key(), it.value());
        }
    }
    touch(QDir(paramCacheDir()).filePath(QStringLiteral("1_1.v2")));
    touch(QDir(settingsDir()).filePath(QStringLiteral("PX4AirframeFactMetaData.xml")));
    touch(QDir(settingsDir()).filePath(QStringLiteral("ParameterFactMetaData.xml")));
    // A file that no option names; it must outlive each row, which shows that clearing picks its
    // targets and does not wipe the settings directory.
    touch(QDir(settingsDir()).filePath(QStringLiteral("Other.xml")));

    // The arguments are declared before the application so that they are destroyed after it; Qt
    // needs argc and argv to stay valid for as long as the application object lives.
    TestArguments args(arguments);
    KVXApplication app(args.argc, args.argv(), false);

    QCOMPARE(app.settingsReset(), settingsReset);
    QSettings settings;
    QCOMPARE(settings.fileName(), iniPath());
    QCOMPARE(settings.value(QStringLiteral("SettingsVersion")).toInt(), 9);
    QStringList keys = settings.allKeys();
    // The language set-up writes the language setting at every start.
    QVERIFY(keys.removeOne(QStringLiteral("qLocaleLanguage")));
    // Both lists are sorted because the comparison depends on order and the rows list their keys
    // in an order of their own.
    keys.sort();
    keysAfter.sort();
    QCOMPARE(keys, keysAfter);

    const QDir cache(paramCacheDir());
    if (paramCacheAfter == QLatin1String("kept")) {
        QVERIFY(QFile::exists(cache.filePath(QStringLiteral("1_1.v2"))));
    } else if (paramCacheAfter == QLatin1String("empty")) {
        QVERIFY(cache.exists());
        QVERIFY(cache.isEmpty());
    } else {
        QVERIFY(!cache.exists());
    }
    QCOMPARE(QFile::exists(KVXApplication::cachedAirframeMetaDataPath()), metaDataKept);
    QCOMPARE(QFile::exists(KVXApplication::cachedParameterMetaDataPath()), metaDataKept);
    QVERIFY(QFile::exists(QDir(settingsDir()).filePath(QStringLiteral("Other.xml"))));

    // What was written is on disk, not only in the object.
    QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).value(QStringLiteral("SettingsVersion")).toInt(), 9);
}

void tst_KVXApplication::resetKeepsTheOldFile_data()
{
    // "kept" says whether the old file must be found in the backup, which is also whether the
    // settings were cleared. "9x" is not read as 9: a version that does not parse fully counts as
    // a mismatch.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<bool>("kept");
    QTest::newRow("version not a number") << QStringList() << QVariant(QStringLiteral("9x")) << true;
    QTest::newRow("version empty") << QStringList() << QVariant(QString()) << true;
    QTest::newRow("older version") << QStringList() << QVariant(8) << true;
    QTest::newRow("clear settings") << QStringList { QStringLiteral("--clear-settings") } << QVariant(9) << true;
    QTest::newRow("current version") << QStringList() << QVariant(9) << false;
}

// A damaged version once cleared every setting with nothing left to go back to.
void tst_KVXApplication::resetKeepsTheOldFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QVariant, version);
    QFETCH(bool, kept);
    {
        // The scope writes the file out before its bytes are read below as the reference for the
        // backup.
        QSettings file(iniPath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("SettingsVersion"), version);
        file.setValue(QStringLiteral("Units/areaUnits"), 2);
    }
    const QString backup = iniPath() + QStringLiteral(".bak");
    {
        // An earlier backup is put in place so that both outcomes show. A reset must replace it
        // with the current file; a start with version 9 must leave it, so that its text still
        // differs from the settings file.
        QFile stale(backup);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("an older copy\n");
    }
    QFile original(iniPath());
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    TestArguments args(arguments);
    KVXApplication app(args.argc, args.argv(), false);
    // The two checks move in opposite directions: when the area unit is gone from the live
    // settings the backup must match the old file byte for byte, and when it is still there the
    // backup must be untouched.
    QCOMPARE(QSettings().contains(QStringLiteral("Units/areaUnits")), !kept);
    QFile copy(backup);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll() == before, kept);
}

void tst_KVXApplication::testModeUsesCredentialsOfItsOwn()
{
    // No store of the test's own: test mode must not fall back on the operating system's.
    KVXCredentialStore::setBackend(nullptr);
    // Guards the precondition: with a backend still installed, the check inside the block would
    // pass without the application having done anything.
    QVERIFY(!KVXCredentialStore::hasInstalledBackend());
    {
        // The block ends the application's life, so that the check after it can show that the
        // backend installed for test mode goes away with it.
        TestArguments args;
        KVXApplication app(args.argc, args.argv(), true);
        QVERIFY(KVXCredentialStore::hasInstalledBackend());
        QVERIFY(KVXCredentialStore::write(QStringLiteral("mapboxToken"), QStringLiteral("token")));
        QCOMPARE(
            KVXCredentialStore::read(QStringLiteral("mapboxToken")), std::optional<QString>(QStringLiteral("token")));
    }
    QVERIFY(!KVXCredentialStore::hasInstalledBackend());
    // initTestCase() does not run again, so the tests that follow would otherwise be left without
    // a store.
    useTestCredentialStore();
}

void tst_KVXApplication::resetClearsCredentialStore_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<bool>("cleared");

    const QString version = QStringLiteral("SettingsVersion");
    QTest::newRow("older version") << QStringList() << QVariantMap { { version, 8 } } << false << true;
    QTest::newRow("delete all next boot")
        << QStringList() << QVariantMap { { version, 9 }, { QStringLiteral("DeleteAllSettingsNextBoot"), true } }
        << false << true;
    QTest::newRow("clear settings") << QStringList { QStringLiteral("--clear-settings") }
                                    << QVariantMap { { version, 9 } } << false << true;
    // The store is emptied exactly where the settings are cleared, whether by a version mismatch
    // or by request; a start with the current version leaves the key in place.
    QTest::newRow("current version") << QStringList() << QVariantMap { { version, 9 } } << false << false;
    QTest::newRow("test mode keeps the operator's store")
        << QStringList() << QVariantMap { { version, 8 } } << true << false;
}

void tst_KVXApplication::resetClearsCredentialStore()
{
    QFETCH(QStringList, arguments);
    QFETCH(QVariantMap, stored);
    QFETCH(bool, testMode);
    QFETCH(bool, cleared);

    QSettings file(iniPath(), QSettings::IniFormat);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        file.setValue(it.key(), it.value());
    }
    // Unlike in the other tests, this QSettings object is still alive when the application starts,
    // so the values have to be written out explicitly.
    file.sync();
    // The reference is kept so that the key can be looked up in this very store, whichever backend
    // is installed while the application runs.
    KVXMemoryCredentialBackend& store = useTestCredentialStore();
    QVERIFY(KVXCredentialStore::write(QStringLiteral("mavlink2SigningKey"), QStringLiteral("secret")));
    {
        TestArguments args(arguments);
        KVXApplication app(args.argc, args.argv(), testMode);
        QCOMPARE(store.contains(QStringLiteral("mavlink2SigningKey")), !cleared);
    }
}

void tst_KVXApplication::testModeNeverTouchesConfiguredSettings()
{
    {
        QSettings file(iniPath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("SettingsVersion"), 9);
        file.setValue(QStringLiteral("foo"), 1);
    }
    touch(QDir(paramCacheDir()).filePath(QStringLiteral("1_1.v2")));
    QFile original(iniPath());
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    QString ownFile;
    {
        // Passing --clear-cache makes the check harder: even an explicit request to clear must not
        // reach the configured ParamCache directory when the application runs in test mode.
        TestArguments args({ QStringLiteral("--clear-cache") });
        KVXApplication app(args.argc, args.argv(), true);
        QVERIFY(KVXApplication::testMode());
        QSettings settings;
        ownFile = settings.fileName();
        // The location has to lie outside the directory given to setPath() in init(). The key list
        // below lacks "foo", so the configured file was not copied into it either.
        QVERIFY2(!ownFile.startsWith(_dir->path()), qPrintable(ownFile));
        // The language set-up writes the language setting at every start.
        QCOMPARE(
            settings.allKeys(), QStringList({ QStringLiteral("SettingsVersion"), QStringLiteral("qLocaleLanguage") }));
        QCOMPARE(settings.value(QStringLiteral("SettingsVersion")).toInt(), 9);
        QVERIFY(QFileInfo::exists(ownFile));
    }

    // Checked after the block because leaving test mode and deleting the run's own settings file
    // happen when the application object is destroyed.
    QVERIFY(!KVXAppServices::testMode());
    // The run's own location is gone, the configured one is as it was.
    QVERIFY(!QFileInfo::exists(ownFile));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
    QVERIFY(QFile::exists(QDir(paramCacheDir()).filePath(QStringLiteral("1_1.v2"))));
}

void tst_KVXApplication::unwritableSettingsOnlyWarn()
{
    // An ordinary file stands where a directory would be needed, so nothing can be created below
    // it. This holds for a privileged user too, whom file permissions would not stop.
    const QString blocker = _dir->filePath(QStringLiteral("blocker"));
    touch(blocker);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, blocker + QStringLiteral("/config"));

    // Has to come before the constructor, which emits the warning, and must match its text
    // exactly. Without it the rule from init() would fail the test; if the warning never comes,
    // the test fails as well.
    QTest::ignoreMessage(QtWarningMsg, "Setings location is not writable");
    TestArguments args;
    KVXApplication app(args.argc, args.argv(), false);
    QVERIFY(!app.settingsReset());
}

void tst_KVXApplication::deleteAllSettingsNextBoot()
{
    {
        // The request is made, withdrawn and made again, so both directions are checked before the
        // restart. The block ends the first application, since Qt allows one application object at
        // a time.
        TestArguments args;
        KVXApplication app(args.argc, args.argv(), false);
        QSettings().setValue(QStringLiteral("foo"), 1);
        app.deleteAllSettingsNextBoot();
        QCOMPARE(QSettings().value(QStringLiteral("DeleteAllSettingsNextBoot")).toBool(), true);
        app.clearDeleteAllSettingsNextBoot();
        QVERIFY(!QSettings().contains(QStringLiteral("DeleteAllSettingsNextBoot")));
        app.deleteAllSettingsNextBoot();
    }
    TestArguments args;
    KVXApplication app(args.argc, args.argv(), false);
    QSettings settings;
    // The second start must carry out the request and also remove the request key; if the key
    // stayed, each later start would clear the settings again.
    QVERIFY(!settings.contains(QStringLiteral("foo")));
    QVERIFY(!settings.contains(QStringLiteral("DeleteAllSettingsNextBoot")));
    // A clearing that was asked for is not reported as a reset, as in the "delete all" rows of
    // settingsVersion_data().
    QVERIFY(!app.settingsReset());
}

void tst_KVXApplication::flags_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("fakeMobile");
    QTest::addColumn<bool>("logOutput");

    QTest::newRow("none") << QStringList() << false << false;
    QTest::newRow("fake mobile") << QStringList { QStringLiteral("--fake-mobile") } << true << false;
    QTest::newRow("log output upper case") << QStringList { QStringLiteral("--LOG-OUTPUT") } << false << true;
    // Both options are given in the opposite order to the columns and in different case, which
    // shows that neither order nor case matters.
    QTest::newRow("both") << QStringList { QStringLiteral("--log-output"), QStringLiteral("--Fake-Mobile") } << true
                          << true;
}

void tst_KVXApplication::flags()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, fakeMobile);
    QFETCH(bool, logOutput);
    TestArguments args(arguments);
    KVXApplication app(args.argc, args.argv(), false);
    QCOMPARE(app.fakeMobile(), fakeMobile);
    QCOMPARE(app.logOutput(), logOutput);
}

void tst_KVXApplication::loggingOptionReachesFilterRules()
{
    TestArguments args({ QStringLiteral("--LOGGING:VehicleLog,ParameterManagerLog") });
    KVXApplication app(args.argc, args.argv(), false);
    QCOMPARE(app.loggingOptions(), QStringLiteral("VehicleLog,ParameterManagerLog"));
    // The comma-separated value becomes one rule per category, each on a line of its own. The
    // newline at either end of the expected text makes sure that whole lines match and not parts
    // of longer names.
    QVERIFY(KVXLoggingCategoryRegister::instance()->filterRules(QString()).contains(
        QStringLiteral("\nVehicleLog.debug=true\nParameterManagerLog.debug=true\n")));
    // A category made here takes its state from the rules now installed. A name missing from the
    // option must have debug output off, so the option enables the named categories and not debug
    // output in general.
    QVERIFY(!QLoggingCategory("kvx.test.anything").isDebugEnabled());
    QVERIFY(QLoggingCategory("VehicleLog").isDebugEnabled());
    // Filter rules belong to the process and would outlive the application object, so they are
    // cleared by hand.
    QLoggingCategory::setFilterRules(QString());
}

// The main function must not create an application object, since the tests construct their own,
// one after another.
QTEST_APPLESS_MAIN(tst_KVXApplication)
#include "tst_KVXApplication.moc"
