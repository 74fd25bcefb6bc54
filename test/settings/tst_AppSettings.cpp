// The application group: keys of earlier releases, credentials leaving the file, the data
// directory and its sub-directories, first-run prompt ids, language choices, the reactions to the
// colour scheme, language and signing key, and the forwarding host check.

#include "AppSettings.h"
#include "SettingsTestHelpers.h"

#include <QtTest/QtTest>

class tst_AppSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test function and so before any fixture exists.
    void initTestCase() { initSettingsTestProcess(); }
    // Qt Test calls a slot ending in _data to fill the table and then runs the slot of the same
    // name without the suffix once per row, so the two must be renamed together.
    void oldKeys_data();
    void oldKeys();
    void oldJoystickKeyOverwritesNewOne();
    void credentialMovesIntoStore();
    void credentialStaysWhileStoreUnreachable();
    void defaultSavePathAndDirectories();
    void savePathsEmptyWithoutDirectory();
    void savePathChangeCreatesDirectories();
    void firstRunPromptIds();
    void languageChoices();
    void unknownLanguageResets();
    void earlyLanguageAccess_data();
    void earlyLanguageAccess();
    void reactions();
    void appFontPointSizeRange();
    void hostAndPort_data();
    void hostAndPort();
};

void tst_AppSettings::oldKeys_data()
{
    QTest::addColumn<QString>("oldKey");
    QTest::addColumn<int>("oldValue");
    QTest::addColumn<QString>("newKey");
    QTest::addColumn<uint>("expected");

    // Firmware numbers 3, 12 and 0 carry over unchanged; the old value is written as an int and
    // read back as unsigned.
    QTest::newRow("ardupilot") << "offlineEditingFirmwareType" << 3 << "offlineEditingFirmwareClass" << 3u;
    QTest::newRow("px4") << "offlineEditingFirmwareType" << 12 << "offlineEditingFirmwareClass" << 12u;
    QTest::newRow("generic autopilot") << "offlineEditingFirmwareType" << 0 << "offlineEditingFirmwareClass" << 0u;
    // 8 is not carried over but falls back to 0, the same result as the generic autopilot.
    QTest::newRow("other autopilot") << "offlineEditingFirmwareType" << 8 << "offlineEditingFirmwareClass" << 0u;
    // Vehicle numbers are recoded rather than copied: 13 becomes 2. The next row's 1 stays 1, so
    // that row alone could not tell recoding from copying.
    QTest::newRow("hexarotor") << "offlineEditingVehicleType" << 13 << "offlineEditingVehicleClass" << 2u;
    QTest::newRow("fixed wing") << "offlineEditingVehicleType" << 1 << "offlineEditingVehicleClass" << 1u;
}

void tst_AppSettings::oldKeys()
{
    QFETCH(QString, oldKey);
    QFETCH(int, oldValue);
    QFETCH(QString, newKey);
    QFETCH(uint, expected);
    SettingsFixture fixture;
    // Has to be in the settings before AppSettings is constructed, since construction is what
    // removes the old key and writes the new one.
    QSettings().setValue(oldKey, oldValue);
    AppSettings app;
    QSettings settings;
    QVERIFY(!settings.contains(oldKey));
    QCOMPARE(settings.value(newKey).toUInt(), expected);
    // The new key is also the name of the property that yields the Fact, so one string checks both
    // the file and the object. A new row must name an existing Fact property, otherwise the cast
    // gives a null pointer.
    QCOMPARE(qvariant_cast<Fact*>(app.property(qPrintable(newKey)))->rawValue().toUInt(), expected);
}

void tst_AppSettings::oldJoystickKeyOverwritesNewOne()
{
    SettingsFixture fixture;
    // The two keys hold opposite values, so the result shows which one won: false can only come
    // from the old key, true would mean that the new key was kept.
    QSettings().setValue(QStringLiteral("virtualJoystickCentralized"), false);
    QSettings().setValue(QStringLiteral("virtualJoystickAutoCenterThrottle"), true);
    AppSettings app;
    QVERIFY(!QSettings().contains(QStringLiteral("virtualJoystickCentralized")));
    QCOMPARE(app.virtualJoystickAutoCenterThrottle()->rawValue(), QVariant(false));
}

void tst_AppSettings::credentialMovesIntoStore()
{
    SettingsFixture fixture;
    QSettings().setValue(QStringLiteral("mavlink2SigningKey"), QStringLiteral("old-release-key"));
    QSettings().setValue(QStringLiteral("esriToken"), QStringLiteral("esri-123"));
    AppSettings app;
    QVERIFY(!QSettings().contains(QStringLiteral("mavlink2SigningKey")));
    QVERIFY(!QSettings().contains(QStringLiteral("esriToken")));
    // The store is asked directly here, while the next check goes through the fact; together they
    // show that the value was moved and is still in use.
    QCOMPARE(fixture.credentials.value(QStringLiteral("mavlink2SigningKey")), QStringLiteral("old-release-key"));
    QCOMPARE(app.mavlink2SigningKey()->rawValue().toString(), QStringLiteral("old-release-key"));
    QCOMPARE(app.esriToken()->rawValue().toString(), QStringLiteral("esri-123"));

    // These facts had no old value in the file, so this covers the other path: a secret typed
    // while the program runs.
    for (Fact* fact : { app.mapboxToken(), app.vworldToken(), app.passAirLink() }) {
        fact->setRawValue(QStringLiteral("typed-secret"));
    }
    // Searches the text of the whole file, so a secret saved under an unexpected key would be
    // found too. "secret" matches as a part of "typed-secret".
    QVERIFY(!fixture.fileText().contains(QStringLiteral("secret")));
    QVERIFY(!fixture.fileText().contains(QStringLiteral("esri-123")));
    QCOMPARE(fixture.credentials.value(QStringLiteral("passAirLink")), QStringLiteral("typed-secret"));
}

void tst_AppSettings::credentialStaysWhileStoreUnreachable()
{
    SettingsFixture fixture;
    // Must come before AppSettings is constructed, so that the first attempt to move the token
    // already finds the store unreachable.
    fixture.credentials.setAvailable(false);
    QSettings().setValue(QStringLiteral("mapboxToken"), QStringLiteral("pk.old"));
    // The expected warning has to be announced before the code that logs it; Qt Test fails the
    // test if it does not arrive.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Credential store not reachable")));
    AppSettings app;
    // Kept in the file so that a later start can still move it; used for this session.
    QCOMPARE(QSettings().value(QStringLiteral("mapboxToken")).toString(), QStringLiteral("pk.old"));
    QCOMPARE(app.mapboxToken()->rawValue().toString(), QStringLiteral("pk.old"));
    // A newly typed value is treated differently from the old one: it works for the session but is
    // not written to the file, where it would stand in clear.
    app.vworldToken()->setRawValue(QStringLiteral("typed"));
    QCOMPARE(app.vworldToken()->rawValue().toString(), QStringLiteral("typed"));
    QVERIFY(!QSettings().contains(QStringLiteral("vworldToken")));
    // One message covers both the token that could not be moved and the one typed afterwards.
    QCOMPARE(fixture.app.appMessages.count(), 1);
}

void tst_AppSettings::defaultSavePathAndDirectories()
{
    SettingsFixture fixture;
    AppSettings app;
    const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                 .filePath(QCoreApplication::applicationName());
    // Ties the expected path to the HOME in effect, so the comparisons below cannot pass for a
    // documents folder elsewhere.
    QVERIFY(expected.startsWith(qEnvironmentVariable("HOME")));
    QCOMPARE(app.savePath()->rawValue().toString(), expected);
    // The default is written to the file as well, although nothing set it. The language setting
    // behaves otherwise and leaves its default unwritten.
    QCOMPARE(QSettings().value(QStringLiteral("savePath")).toString(), expected);
    for (const char* sub :
        { "Parameters", "Telemetry", "Missions", "Logs", "Video", "Photo", "CrashLogs", "MavlinkActions" }) {
        // Passing the name as the message makes a failure say which directory is absent.
        QVERIFY2(QDir(expected).exists(QLatin1String(sub)), sub);
    }
    QCOMPARE(app.telemetrySavePath(), QDir(expected).filePath(QStringLiteral("Telemetry")));
    QCOMPARE(app.mavlinkActionsSavePath(), QDir(expected).filePath(QStringLiteral("MavlinkActions")));
}

void tst_AppSettings::savePathsEmptyWithoutDirectory()
{
    SettingsFixture fixture;
    AppSettings app;
    // Inside a file, so the directory cannot be created.
    QFile blocker(QDir(fixture.path()).filePath(QStringLiteral("file")));
    // Opening for writing creates the empty file; a path below a plain file can never become a
    // directory.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    app.savePath()->setRawValue(QDir(blocker.fileName()).filePath(QStringLiteral("data")));
    // An unusable directory gives an empty sub-directory path, not a path that does not exist, so
    // callers have to test for empty before they build a file name from it.
    QCOMPARE(app.logSavePath(), QString());
    QCOMPARE(app.missionSavePath(), QString());
}

void tst_AppSettings::savePathChangeCreatesDirectories()
{
    SettingsFixture fixture;
    AppSettings app;
    // Created after construction, so the directories set up at the start do not count towards the
    // one signal expected.
    QSignalSpy spy(&app, &AppSettings::savePathsChanged);
    // Two levels deep, so the parent "new" has to be created along with "data".
    const QString path = QDir(fixture.path()).filePath(QStringLiteral("new/data"));
    app.savePath()->setRawValue(path);
    QCOMPARE(spy.count(), 1);
    QVERIFY(QDir(path).exists(QStringLiteral("Photo")));
    QCOMPARE(app.photoSavePath(), QDir(path).filePath(QStringLiteral("Photo")));
}

void tst_AppSettings::firstRunPromptIds()
{
    SettingsFixture fixture;
    AppSettings app;
    // Seeds the list with 1. Marking 2 appends it and gives "1,2"; marking 2 again must leave the
    // text as it is, because ids are kept without duplicates.
    app.firstRunPromptIdsShown()->setRawValue(QStringLiteral("1"));
    app.firstRunPromptIdsMarkIdAsShown(2);
    QCOMPARE(app.firstRunPromptIdsShown()->rawValue().toString(), QStringLiteral("1,2"));
    app.firstRunPromptIdsMarkIdAsShown(2);
    QCOMPARE(app.firstRunPromptIdsShown()->rawValue().toString(), QStringLiteral("1,2"));
    // Four parts come back as three numbers: of the empty part and "x", one is dropped and the
    // other reads as 0. Damaged text therefore does not fail, but the list may hold an id that was
    // never shown.
    QCOMPARE(AppSettings::firstRunPromptsIdsVariantToList(QStringLiteral("3,,x,4")), QList<int>({ 3, 0, 4 }));
    QCOMPARE(AppSettings::firstRunPromptsIdsListToVariant({ 5, 6 }).toString(), QStringLiteral("5,6"));
}

void tst_AppSettings::languageChoices()
{
    SettingsFixture fixture;
    AppSettings app;
    // The settings file holds these numbers, not names. If Qt numbered its languages differently,
    // a stored 239 would select another language, so the test pins the values first.
    QCOMPARE(int(QLocale::English), 75);
    QCOMPARE(int(QLocale::Russian), 239);
    Fact* language = app.qLocaleLanguage();
    // The released languages, then those whose translation covers the main texts so far.
    const QStringList strings = language->enumStrings();
    QCOMPARE(strings.mid(0, 2),
        QStringList(
            { QStringLiteral("English"), QString::fromUtf8("P\u0443\u0441\u0441\u043a\u0438\u0439 (Russian)") }));
    QCOMPARE(strings.size(), 19);
    QCOMPARE(strings.at(4), QStringLiteral("Deutsch (German) (Partial)"));
    QCOMPARE(strings.at(12), QString::fromUtf8("\uD55C\uAD6D\uC5B4 (Korean) (Partial)"));
    // Strings and values belong together by position: index 0 is English and 75, index 1 is
    // Russian and 239, index 4 is German and 94. An entry added to one list needs its partner at
    // the same place in the other.
    QCOMPARE(language->enumValues().mid(0, 5), QVariantList({ 75u, 239u, 25u, 45u, 94u }));
    // 0 is QLocale::AnyLanguage, the state in which no particular language has been chosen.
    // Reading it must not write the key, as the next check shows.
    QCOMPARE(language->rawValue(), QVariant(0u));
    QVERIFY(!QSettings().contains(QStringLiteral("qLocaleLanguage")));
}

void tst_AppSettings::unknownLanguageResets()
{
    SettingsFixture fixture;
    // 31 is not among the languages offered, so it has to end as 0 both in the fact and in the
    // file.
    QSettings().setValue(QStringLiteral("qLocaleLanguage"), 31);
    int applied = 0;
    // Installed before construction, because the reset happens without any call from the test and
    // would otherwise go uncounted.
    SettingsHooks::setApplyLanguageHandler([&applied] { applied++; });
    AppSettings app;
    QCOMPARE(app.qLocaleLanguage()->rawValue(), QVariant(0u));
    QCOMPARE(QSettings().value(QStringLiteral("qLocaleLanguage")).toInt(), 0);
    QCOMPARE(applied, 1);
}

void tst_AppSettings::earlyLanguageAccess_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    // An invalid QVariant marks a row in which the key is not written at all.
    QTest::newRow("absent") << QVariant() << 0;
    QTest::newRow("russian") << QVariant(239) << 239;
    QTest::newRow("unknown") << QVariant(31) << 0;
}

void tst_AppSettings::earlyLanguageAccess()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    SettingsFixture fixture;
    if (stored.isValid()) {
        QSettings().setValue(QStringLiteral("qLocaleLanguage"), stored);
    }
    // Reads the language with no AppSettings object in existence, and has to apply the same rule
    // for unknown values as the full object does.
    QCOMPARE(int(AppSettings::_qLocaleLanguageEarlyAccess()), expected);
    // For the stored 31 this shows that the early read itself writes the correction back. In the
    // absent row a missing key also reads as 0, so that row does not show whether the key was
    // written.
    QCOMPARE(QSettings().value(QStringLiteral("qLocaleLanguage")).toInt(), expected);
}

void tst_AppSettings::reactions()
{
    SettingsFixture fixture;
    QList<SettingsHooks::Theme> themes;
    // Handlers come before the object, since the theme is first requested during construction.
    SettingsHooks::setGlobalThemeHandler([&themes](SettingsHooks::Theme theme) { themes << theme; });
    QStringList keys;
    SettingsHooks::setSigningKeyChangedHandler([&keys](const QString& key) { keys << key; });
    int applied = 0;
    SettingsHooks::setApplyLanguageHandler([&applied] { applied++; });

    AppSettings app;
    // Without the core plugin the metadata's "Outdoor" applies.
    QCOMPARE(themes, QList<SettingsHooks::Theme>({ SettingsHooks::LightTheme }));
    // Raw value 1 selects the dark theme. The request reaches the handler at once and is also
    // remembered, which is what the late handler below relies on.
    app.indoorPalette()->setRawValue(1u);
    QCOMPARE(themes.last(), SettingsHooks::DarkTheme);
    QCOMPARE(SettingsHooks::globalTheme(), SettingsHooks::DarkTheme);

    app.mavlink2SigningKey()->setRawValue(QStringLiteral("new key"));
    // Exactly one entry, so construction without a stored key did not report one; only the change
    // does. The language count below works the same way.
    QCOMPARE(keys, QStringList({ QStringLiteral("new key") }));
    app.qLocaleLanguage()->setRawValue(239u);
    QCOMPARE(applied, 1);

    // A palette that starts later gets the theme asked for before it existed.
    QList<SettingsHooks::Theme> late;
    SettingsHooks::setGlobalThemeHandler([&late](SettingsHooks::Theme theme) { late << theme; });
    QCOMPARE(late, QList<SettingsHooks::Theme>({ SettingsHooks::DarkTheme }));
}

void tst_AppSettings::appFontPointSizeRange()
{
    SettingsFixture fixture;
    AppSettings app;
    Fact* fontSize = app.appFontPointSize();
    // The default 0 lies below the 5 that validation rejects, so it is a marker for "not set"
    // rather than a size that can be typed.
    QCOMPARE(fontSize->rawValue(), QVariant(0u));
    // validate returns an error text, and an empty one means accepted. With 5 and 49 refused and
    // 12 accepted, the limits lie somewhere from 6 to 48.
    QVERIFY(!fontSize->validate(QStringLiteral("5"), false).isEmpty());
    QVERIFY(fontSize->validate(QStringLiteral("12"), false).isEmpty());
    QVERIFY(!fontSize->validate(QStringLiteral("49"), false).isEmpty());
}

void tst_AppSettings::hostAndPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("forwarding default") << "localhost:14445" << true << "localhost" << 14445;
    // The only rows that succeed have a host and a numeric port from 1 to 65535.
    QTest::newRow("support default") << "support.ardupilot.org:xxxx" << false << "" << 0;
    QTest::newRow("port zero") << "example.org:0" << false << "" << 0;
    // One more than a quint16 can hold; narrowed without a range check it would turn into 0.
    QTest::newRow("port too large") << "example.org:65536" << false << "" << 0;
    QTest::newRow("no port") << "example.org" << false << "" << 0;
    QTest::newRow("no host") << ":14445" << false << "" << 0;
    QTest::newRow("address") << "192.0.2.1:5760" << true << "192.0.2.1" << 5760;
}

void tst_AppSettings::hostAndPort()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(int, port);
    QString parsedHost;
    // The outputs start empty and 0, the values that failing rows expect. "example.org:0" thus
    // also shows that a refused text does not leave its host behind in the output.
    quint16 parsedPort = 0;
    QCOMPARE(AppSettings::parseHostAndPort(text, parsedHost, parsedPort), valid);
    QCOMPARE(parsedHost, host);
    QCOMPARE(int(parsedPort), port);
}

QTEST_GUILESS_MAIN(tst_AppSettings)
#include "tst_AppSettings.moc"
