// The life of one setting value: defaults, stored values and their checks, hidden settings, test
// mode, immediate writes, credential settings and their masking in QML.

#include "SettingsFact.h"
#include "SettingsTestHelpers.h"

#include "FactSettingMetaDataFilter.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

namespace {

// Checks one SettingsFact at a time against the settings file and the fixture's credential store.
// A test puts the stored state in place first, then builds metadata owned by a local object,
// constructs the fact and compares its value with what QSettings holds. That order matters,
// because the stored value is judged when the fact is constructed. The filter hides one setting by
// name for as long as the filter object lives.
class HidingFilter : public FactSettingMetaDataFilter
{
public:
    explicit HidingFilter(QString hiddenName)
        : _hiddenName(std::move(hiddenName))
    {
        // The object registers itself, so it has to exist before the fact whose visibility it is
        // to decide.
        setFilter(this);
    }
    // Clears the registration so that no later fact asks a destroyed filter. It does not restore
    // an earlier filter, so the lifetimes of two such objects must not overlap.
    ~HidingFilter() override { setFilter(nullptr); }
    bool filterSettingMetaData(const QString&, FactMetaData* metaData) override
    {
        // False means hidden. The group name is ignored, so a setting of this name is hidden in
        // whichever section it stands.
        return metaData->name() != _hiddenName;
    }

private:
    QString _hiddenName;
};

// The map holds plain pointers, so the parent has to outlive the facts built from it.
FactMetaDataMap testMetaData(QObject* parent)
{
    return FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/TestSettings.SettingsGroup.json"), parent);
}

FactMetaData* stringMetaData(const QString& name, QObject* parent)
{
    auto* metaData = new FactMetaData(FactMetaData::valueTypeString, name, parent);
    // The default is set explicitly because a fact without one does not take its stored value, as
    // withoutDefaultIgnoresFile shows for the file.
    metaData->setRawDefaultValue(QString());
    return metaData;
}

} // namespace

class tst_SettingsFact : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void absentKeyGivesDefaultAndWritesNothing();
    void storedValue_data();
    void storedValue();
    void hiddenSettingWritesDefaultOverStoredValue();
    void testModeTouchesNoFile();
    void withoutDefaultIgnoresFile();
    void changeIsWrittenAtOnce_data();
    void changeIsWrittenAtOnce();
    void valueOutsideLimitsIsNotStored();
    void credentialLivesInStoreOnly();
    void credentialMaskedInQml();
};

void tst_SettingsFact::absentKeyGivesDefaultAndWritesNothing()
{
    SettingsFixture fixture;
    // Declared before the fact that names it as parent. Locals are destroyed in reverse order, so
    // the fact leaves first and the owner never tries to delete an object on the stack.
    QObject owner;
    const FactMetaDataMap map = testMetaData(&owner);
    SettingsFact fact(QStringLiteral("Test"), map.value(QStringLiteral("count")), &owner);
    QCOMPARE(fact.rawValue(), QVariant(5));
    QVERIFY(fact.visible());
    QVERIFY(!QSettings().contains(QStringLiteral("Test/count")));
}

void tst_SettingsFact::storedValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("warns");

    // Numbers are stored as text, so each row also checks the conversion to the setting's type:
    // "7" has to come back as the integer 7. A refused value such as "11" gives the default 5
    // instead of being cut to the nearest limit.
    QTest::newRow("int in range") << "count" << QVariant(QStringLiteral("7")) << QVariant(7) << false;
    QTest::newRow("int not a number") << "count" << QVariant(QStringLiteral("abc")) << QVariant(5) << true;
    QTest::newRow("int above max") << "count" << QVariant(QStringLiteral("11")) << QVariant(5) << true;
    QTest::newRow("int below min") << "count" << QVariant(QStringLiteral("-1")) << QVariant(5) << true;
    QTest::newRow("double in range") << "ratio" << QVariant(QStringLiteral("0.25")) << QVariant(0.25) << false;
    QTest::newRow("double out of range") << "ratio" << QVariant(QStringLiteral("1.5")) << QVariant(0.5) << true;
    QTest::newRow("string") << "label" << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("abc")) << false;
    QTest::newRow("bool text") << "enabled" << QVariant(QStringLiteral("false")) << QVariant(false) << false;
}

void tst_SettingsFact::storedValue()
{
    QFETCH(QString, name);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    QFETCH(bool, warns);

    SettingsFixture fixture;
    QSettings().setValue(QStringLiteral("Test/") + name, stored);
    // The message has to be announced before the fact is constructed, since the warning comes from
    // there. An announced message that never arrives fails the test, so the rows with true also
    // prove that the warning is given.
    if (warns) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Test/%1 refused").arg(name)));
    }
    QObject owner;
    const FactMetaDataMap map = testMetaData(&owner);
    SettingsFact fact(QStringLiteral("Test"), map.value(name), &owner);
    QCOMPARE(fact.rawValue(), expected);
    // The file is left as it was: nothing is written until the setting changes.
    QCOMPARE(QSettings().value(QStringLiteral("Test/") + name), stored);
}

void tst_SettingsFact::hiddenSettingWritesDefaultOverStoredValue()
{
    SettingsFixture fixture;
    QSettings().setValue(QStringLiteral("Test/count"), 9);
    HidingFilter filter(QStringLiteral("count"));
    QObject owner;
    const FactMetaDataMap map = testMetaData(&owner);
    SettingsFact fact(QStringLiteral("Test"), map.value(QStringLiteral("count")), &owner);
    QVERIFY(!fact.visible());
    QCOMPARE(fact.rawValue(), QVariant(5));
    // Unlike a refused value, which storedValue finds still in the file, the 9 is overwritten
    // here. It cannot come back if the setting is shown again later.
    QCOMPARE(QSettings().value(QStringLiteral("Test/count")).toInt(), 5);
}

void tst_SettingsFact::testModeTouchesNoFile()
{
    SettingsFixture fixture;
    QSettings().setValue(QStringLiteral("Test/count"), 9);
    KVXAppServices::setTestMode(true);
    QObject owner;
    const FactMetaDataMap map = testMetaData(&owner);
    SettingsFact fact(QStringLiteral("Test"), map.value(QStringLiteral("count")), &owner);
    // The file holds 9, so 5 shows that it was not read. The change to 3 below then holds in
    // memory only, and the 9 is still in the file at the end.
    QCOMPARE(fact.rawValue(), QVariant(5));
    fact.setRawValue(3);
    QCOMPARE(fact.rawValue(), QVariant(3));
    QCOMPARE(QSettings().value(QStringLiteral("Test/count")).toInt(), 9);
}

void tst_SettingsFact::withoutDefaultIgnoresFile()
{
    SettingsFixture fixture;
    QSettings().setValue(QStringLiteral("Test/noDefault"), 9);
    QObject owner;
    const FactMetaDataMap map = testMetaData(&owner);
    SettingsFact fact(QStringLiteral("Test"), map.value(QStringLiteral("noDefault")), &owner);
    // Without a default the fact starts at 0, although the file holds a 9 for it.
    QCOMPARE(fact.rawValue(), QVariant(0));
}

void tst_SettingsFact::changeIsWrittenAtOnce_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    // The two rows differ in where the key stands: under the header of a section, or at the root
    // of the file with no section in front.
    QTest::newRow("section") << "Test"
                             << "Test/count";
    QTest::newRow("root") << ""
                          << "count";
}

void tst_SettingsFact::changeIsWrittenAtOnce()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    SettingsFixture fixture;
    QObject owner;
    const FactMetaDataMap map = testMetaData(&owner);
    SettingsFact fact(section, map.value(QStringLiteral("count")), &owner);
    fact.setRawValue(8);
    QCOMPARE(QSettings().value(key).toInt(), 8);
    // The owner side's writes are stored too.
    fact.containerSetRawValue(2);
    QCOMPARE(QSettings().value(key).toInt(), 2);
    // QSettings objects in one process share cached values, so only the file's text proves that
    // the change was written out. The section stands in a header line of its own, hence the search
    // for the last part of the key: "Test/count" is looked up as "count=2".
    QVERIFY(fixture.fileText().contains(key.section(QLatin1Char('/'), -1) + QStringLiteral("=2")));
}

// A value set in code beyond the fact's limits is kept for this run only: stored, it would be refused
// with a warning at the next start; left out, the next start gives the default quietly.
void tst_SettingsFact::valueOutsideLimitsIsNotStored()
{
    SettingsFixture fixture;
    QObject owner;
    const FactMetaDataMap map = testMetaData(&owner);
    SettingsFact fact(QStringLiteral("Test"), map.value(QStringLiteral("count")), &owner);
    fact.setRawValue(8);
    QCOMPARE(QSettings().value(QStringLiteral("Test/count")).toInt(), 8);
    fact.setRawValue(11);
    QCOMPARE(fact.rawValue().toInt(), 11);
    // The 8 stored before has to go as well. If it stayed, the next start would show 8, which is
    // neither the last value set nor the default.
    QVERIFY(!QSettings().contains(QStringLiteral("Test/count")));

    // From here to the end of the test, a refusal warning counts as a failure.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("refused")));
    SettingsFact next(QStringLiteral("Test"), map.value(QStringLiteral("count")), &owner);
    QCOMPARE(next.rawValue().toInt(), 5);
}

void tst_SettingsFact::credentialLivesInStoreOnly()
{
    SettingsFixture fixture;
    const QString secret = QStringLiteral("pk.secret-token-123");
    {
        // The scope ends the first fact before the stores are examined, so the second fact below
        // can get the value only from storage.
        QObject owner;
        SettingsFact fact(QString(), stringMetaData(QStringLiteral("mapboxToken"), &owner), &owner);
        QVERIFY(fact.credential());
        QCOMPARE(fact.rawValue().toString(), QString());
        fact.setRawValue(secret);
    }
    QCOMPARE(fixture.credentials.value(QStringLiteral("mapboxToken")), secret);
    QVERIFY(!QSettings().contains(QStringLiteral("mapboxToken")));
    // Searching the whole text also finds the value under another key, which the check for the key
    // alone would miss.
    QVERIFY(!fixture.fileText().contains(secret));

    QObject owner;
    SettingsFact again(QString(), stringMetaData(QStringLiteral("mapboxToken"), &owner), &owner);
    QCOMPARE(again.rawValue().toString(), secret);

    // The same name in another section is no credential.
    SettingsFact plain(QStringLiteral("Other"), stringMetaData(QStringLiteral("mapboxToken"), &owner), &owner);
    QVERIFY(!plain.credential());
}

void tst_SettingsFact::credentialMaskedInQml()
{
    SettingsFixture fixture;
    QObject owner;
    SettingsFact token(QString(), stringMetaData(QStringLiteral("esriToken"), &owner), &owner);
    SettingsFact account(QString(), stringMetaData(QStringLiteral("mapboxAccount"), &owner), &owner);
    // Both settings get the same text, so a difference in what the fields show can come only from
    // the credential flag.
    token.setRawValue(QStringLiteral("abc"));
    account.setRawValue(QStringLiteral("abc"));

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\n"
                      "Item {\n"
                      "  property QtObject fact\n"
                      "  property alias shown: field.displayText\n"
                      "  TextInput { id: field; text: fact.valueString;"
                      "    echoMode: fact.credential ? TextInput.Password : TextInput.Normal }\n"
                      "}",
        QUrl());
    for (SettingsFact* fact : { &token, &account }) {
        // The fact is handed over at creation because the bindings read its properties while the
        // item is being built.
        std::unique_ptr<QObject> item(component.createWithInitialProperties(
            { { QStringLiteral("fact"), QVariant::fromValue(static_cast<QObject*>(fact)) } }));
        QVERIFY2(item, qPrintable(component.errorString()));
        const QString shown = item->property("shown").toString();
        // Compares two truths: the field shows the plain text exactly when the fact is no
        // credential.
        QCOMPARE(shown == QStringLiteral("abc"), !fact->credential());
        // Masking replaces each character, so the length stays 3. A field left blank would pass
        // the check above for the token but fails here.
        QCOMPARE(shown.size(), 3);
    }
}

// TextInput needs a GUI application, which the guiless main would not create.
QTEST_MAIN(tst_SettingsFact)
#include "tst_SettingsFact.moc"
