// The credential facade over a backend: reads, writes and removals, the session-only fallback with
// its single notice, clearing every credential, and no value in any log line.

#include "KVXCredentialStore.h"
#include "SettingsTestHelpers.h"

#include <QtTest/QtTest>

namespace {

// Exercises the static functions of KVXCredentialStore with the fixture's in-memory store as the
// backend, and compares what the facade returns with what the backend holds. Making that store
// unavailable switches the facade to values held in memory, a state that lasts until a backend is
// set again. The fixture's list of application messages shows how often the operator was told. Log
// lines are gathered in a global list, since a Qt message handler is a plain function and cannot
// capture a local one.
QStringList g_logLines;

// While installed it takes the place of Qt Test's own handler, so messages are only recorded and
// not printed.
void recordingHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_logLines << message;
}

} // namespace

class tst_KVXCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void credentialNames();
    void readWriteRemove();
    void unreachableStoreKeepsSessionValues();
    void sessionOnlyNoticeOnceThenOnEntry();
    void clearAllRemovesEveryCredential();
    void valuesNeverLogged();
};

void tst_KVXCredentialStore::credentialNames()
{
    // Pins the names and their order. A setting missing from this list is not treated as a
    // credential, and clearAll would not remove it.
    QCOMPARE(KVXCredentialStore::credentialSettingNames(),
        QStringList({ "mapboxToken", "esriToken", "vworldToken", "linzToken", "passAirLink", "mavlink2SigningKey" }));
    // A credential is recognised by group and name together: passAirLink counts with an empty
    // group but not in a group "App". loginAirLink is an ordinary setting.
    QVERIFY(KVXCredentialStore::isCredentialSetting(QString(), QStringLiteral("passAirLink")));
    QVERIFY(!KVXCredentialStore::isCredentialSetting(QStringLiteral("App"), QStringLiteral("passAirLink")));
    QVERIFY(!KVXCredentialStore::isCredentialSetting(QString(), QStringLiteral("loginAirLink")));
}

void tst_KVXCredentialStore::readWriteRemove()
{
    SettingsFixture fixture;
    // An absent entry gives an empty optional, which keeps it apart from an entry whose value is
    // empty.
    QVERIFY(!KVXCredentialStore::read(QStringLiteral("esriToken")).has_value());
    QVERIFY(KVXCredentialStore::write(QStringLiteral("esriToken"), QStringLiteral("abc")));
    QCOMPARE(KVXCredentialStore::read(QStringLiteral("esriToken")).value_or(QString()), QStringLiteral("abc"));
    // An empty value is a value, not an absent entry.
    QVERIFY(KVXCredentialStore::write(QStringLiteral("esriToken"), QString()));
    QVERIFY(KVXCredentialStore::read(QStringLiteral("esriToken")).has_value());
    KVXCredentialStore::remove(QStringLiteral("esriToken"));
    QVERIFY(!KVXCredentialStore::read(QStringLiteral("esriToken")).has_value());
    QVERIFY(!KVXCredentialStore::sessionOnly());
    QVERIFY(fixture.app.appMessages.isEmpty());
}

void tst_KVXCredentialStore::unreachableStoreKeepsSessionValues()
{
    SettingsFixture fixture;
    fixture.credentials.setAvailable(false);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Credential store not reachable")));
    // false means "not stored for good", not "lost": the read below still returns pk.1 from
    // memory.
    QVERIFY(!KVXCredentialStore::write(QStringLiteral("mapboxToken"), QStringLiteral("pk.1")));
    QVERIFY(KVXCredentialStore::sessionOnly());
    QCOMPARE(KVXCredentialStore::read(QStringLiteral("mapboxToken")).value_or(QString()), QStringLiteral("pk.1"));
    QVERIFY(!KVXCredentialStore::write(QStringLiteral("vworldToken"), QStringLiteral("v")));
    // The fallback does not invent entries; a name not written in this session still reads as
    // absent.
    QVERIFY(!KVXCredentialStore::read(QStringLiteral("esriToken")).has_value());
    QCOMPARE(fixture.app.appMessages.count(), 1);
    QVERIFY(fixture.app.appMessages.first().contains(QStringLiteral("kept for this session only")));

    // Once unreachable the session goes on in memory, even if the store comes back.
    fixture.credentials.setAvailable(true);
    // The esriToken written here stays in memory, so the restored store must not contain it.
    KVXCredentialStore::write(QStringLiteral("esriToken"), QStringLiteral("e"));
    QVERIFY(!fixture.credentials.contains(QStringLiteral("esriToken")));
}

// A machine without a credential store: the start that first finds it so tells the operator; later
// starts say nothing until a secret is typed that will not be kept.
void tst_KVXCredentialStore::sessionOnlyNoticeOnceThenOnEntry()
{
    SettingsFixture fixture;
    fixture.credentials.setAvailable(false);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Credential store not reachable")));
    // A read alone is enough to discover the unreachable store and to trigger the notice.
    QVERIFY(!KVXCredentialStore::read(QStringLiteral("mapboxToken")).has_value());
    QCOMPARE(fixture.app.appMessages.count(), 1);
    QVERIFY(fixture.app.appMessages.first().contains(QStringLiteral("kept for this session only")));

    // The next start reads the credentials again: no notice.
    KVXCredentialStore::setBackend(&fixture.credentials);
    // Setting the backend made the facade try the store afresh, so the warning is logged again.
    // The operator's notice stays at one, which shows that its having been given is remembered
    // beyond that reset.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Credential store not reachable")));
    QVERIFY(!KVXCredentialStore::read(QStringLiteral("mapboxToken")).has_value());
    QVERIFY(!KVXCredentialStore::read(QStringLiteral("esriToken")).has_value());
    QCOMPARE(fixture.app.appMessages.count(), 1);

    // Clearing a secret is no reason to speak; typing one is, once.
    KVXCredentialStore::write(QStringLiteral("esriToken"), QString());
    QCOMPARE(fixture.app.appMessages.count(), 1);
    // The value would be lost at the end of the session, so this entry raises the count from 1 to
    // 2. The next typed secret adds none.
    KVXCredentialStore::write(QStringLiteral("esriToken"), QStringLiteral("e1"));
    QCOMPARE(fixture.app.appMessages.count(), 2);
    KVXCredentialStore::write(QStringLiteral("vworldToken"), QStringLiteral("v1"));
    QCOMPARE(fixture.app.appMessages.count(), 2);
}

void tst_KVXCredentialStore::clearAllRemovesEveryCredential()
{
    SettingsFixture fixture;
    for (const QString& name : KVXCredentialStore::credentialSettingNames()) {
        KVXCredentialStore::write(name, QStringLiteral("value of ") + name);
    }
    // Written to the backend directly, past the facade. The count of 1 after clearAll shows that
    // only the known credential names are removed, not everything in the store.
    fixture.credentials.write(QStringLiteral("unrelated"), QStringLiteral("x"));
    KVXCredentialStore::clearAll();
    QCOMPARE(fixture.credentials.count(), 1);
    for (const QString& name : KVXCredentialStore::credentialSettingNames()) {
        QVERIFY(!KVXCredentialStore::read(name).has_value());
    }
}

void tst_KVXCredentialStore::valuesNeverLogged()
{
    SettingsFixture fixture;
    const QString secret = QStringLiteral("very-secret-signing-key");
    // Turns on all levels of the kvx categories; otherwise a debug line containing the secret
    // could be filtered out before the handler sees it.
    QLoggingCategory::setFilterRules(QStringLiteral("kvx.*=true"));
    g_logLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordingHandler);
    KVXCredentialStore::write(QStringLiteral("mavlink2SigningKey"), secret);
    KVXCredentialStore::read(QStringLiteral("mavlink2SigningKey"));
    // The second write takes the failure path, whose warning is another place where a value could
    // slip into the text.
    fixture.credentials.setAvailable(false);
    KVXCredentialStore::write(QStringLiteral("mavlink2SigningKey"), secret);
    // The previous handler is put back before any check, so that a failure is reported through Qt
    // Test as usual.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // Without at least one recorded line the loop below would pass without having checked
    // anything.
    QVERIFY(!g_logLines.isEmpty());
    for (const QString& line : std::as_const(g_logLines)) {
        QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(tst_KVXCredentialStore)
#include "tst_KVXCredentialStore.moc"
