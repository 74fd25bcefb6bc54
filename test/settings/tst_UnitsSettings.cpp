// The unit settings: metadata built in code, defaults by the system locale's measurement system
// (each locale in a child process of its own, since the system locale is read once per process),
// a stored value winning, and the numbers the unit translators read.

#include "SettingsTestHelpers.h"
#include "UnitsSettings.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <cstdio>
#include <cstring>

namespace {

// The parent run in defaultsByLocale() passes this to a second process of the same program, and
// main() there compares it with argv[1]; both sides use this one constant.
constexpr const char* printDefaultsArgument = "--print-unit-defaults";

// The order here is the order of the fields in the expected column. For "0,0,5,2,1,2" the speed is
// 2 (Miles/hour) and the weight is 2 (Ounces); a fact moved in this list shifts the fields of
// every row.
QString unitValues(UnitsSettings& units)
{
    QStringList values;
    for (Fact* fact : { units.horizontalDistanceUnits(), units.verticalDistanceUnits(), units.areaUnits(),
             units.speedUnits(), units.temperatureUnits(), units.weightUnits() }) {
        values << fact->rawValue().toString();
    }
    return values.join(QLatin1Char(','));
}

} // namespace

class tst_UnitsSettings : public QObject
{
    Q_OBJECT

private slots:
    // Runs in the parent only. The child leaves main() before QTest starts, so it calls
    // initSettingsTestProcess() itself.
    void initTestCase() { initSettingsTestProcess(); }
    void defaultsByLocale_data();
    void defaultsByLocale();
    void storedValueWins();
    void metadataBuiltInCode();
};

void tst_UnitsSettings::defaultsByLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // Feet, feet, square miles, miles per hour, Fahrenheit, ounces / grams; or the metric units.
    QTest::newRow("us imperial") << "en_US.UTF-8"
                                 << "0,0,5,2,1,2";
    QTest::newRow("uk imperial") << "en_GB.UTF-8"
                                 << "0,0,5,2,1,0";
    QTest::newRow("metric") << "de_DE.UTF-8"
                            << "1,1,1,1,0,0";
}

void tst_UnitsSettings::defaultsByLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LC_MEASUREMENT and LANG; with those two removed as well, the row's locale is
    // the only one of the three the child sees.
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.remove(QStringLiteral("LC_MEASUREMENT"));
    environment.remove(QStringLiteral("LANG"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(printDefaultsArgument) });
    // False for a child that could not be started as well as for one still running after 30
    // seconds.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), expected);
}

void tst_UnitsSettings::storedValueWins()
{
    SettingsFixture fixture;
    QSettings settings;
    // Stored before UnitsSettings exists. Weight 3 is the default in none of the rows of
    // defaultsByLocale_data(), so a match there cannot be a locale default.
    settings.setValue(QStringLiteral("Units/horizontalDistanceUnits"), 0);
    settings.setValue(QStringLiteral("Units/weightUnits"), 3);
    UnitsSettings units;
    QCOMPARE(units.horizontalDistanceUnits()->rawValue(), QVariant(0u));
    QCOMPARE(units.weightUnits()->rawValue(), QVariant(3u));
    // The other direction: a change made on the fact has to reach the store, read back through a
    // new QSettings.
    units.speedUnits()->setRawValue(4u);
    QCOMPARE(QSettings().value(QStringLiteral("Units/speedUnits")).toUInt(), 4u);
}

void tst_UnitsSettings::metadataBuiltInCode()
{
    SettingsFixture fixture;
    UnitsSettings units;
    // The map is empty although the facts below have descriptions and enums, so those do not come
    // from it.
    QVERIFY(units.metaDataMap().isEmpty());
    Fact* speed = units.speedUnits();
    // A second call returns the same object, so its address can be kept and compared.
    QCOMPARE(units.speedUnits(), speed);
    QCOMPARE(speed->shortDescription(), QStringLiteral("Speed"));
    QCOMPARE(speed->enumStrings(),
        QStringList({ "Feet/second", "Meters/second", "Miles/hour", "Kilometers/hour", "Knots" }));
    QCOMPARE(speed->enumValues(), QVariantList({ 0u, 1u, 2u, 3u, 4u }));
    QVERIFY(speed->kvxRebootRequired());
    QCOMPARE(units.areaUnits()->enumStrings().last(), QStringLiteral("SquareMiles"));
    QCOMPARE(units.temperatureUnits()->enumStrings(), QStringList({ "Celsius", "Fahrenheit" }));
    QCOMPARE(units.weightUnits()->enumStrings(), QStringList({ "Grams", "Kilograms", "Ounces", "Pounds" }));
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Has to come before qExec(), which would reject the argument as an unknown option. Returning
    // here also keeps the child from running the tests and starting children of its own.
    if (argc > 1 && std::strcmp(argv[1], printDefaultsArgument) == 0) {
        initSettingsTestProcess();
        SettingsFixture fixture;
        UnitsSettings units;
        std::printf("%s\n", qPrintable(unitValues(units)));
        return 0;
    }
    tst_UnitsSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_UnitsSettings.moc"
