// Translator choice from raw units and the operator's unit settings, and the conversions of single
// values into the operator's units.

#include "FactMetaData.h"
#include "FactTestHelpers.h"

#include <QtTest/QtTest>

#include <cmath>

// A FakeUnitsProvider local to a slot plays the operator's settings. The last slot expects no
// provider at all, so the suite relies on a fake being unregistered when it goes out of scope.
class tst_FactUnits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void translations_data();
    void translations();
    void integerTypesNotTranslated();
    void enumerationsNotTranslated();
    void centiDegreesRoundsHalvesAway_data();
    void centiDegreesRoundsHalvesAway();
    void choiceFixedWhenUnitsAreSet();
    void staticConversions_data();
    void staticConversions();
    void unknownSettingFallsBack();
    void defaultsWithoutProvider();
};

void tst_FactUnits::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

void tst_FactUnits::translations_data()
{
    QTest::addColumn<int>("unitClass");
    QTest::addColumn<uint>("setting");
    QTest::addColumn<QString>("rawUnits");
    QTest::addColumn<double>("raw");
    QTest::addColumn<QString>("cookedUnits");
    QTest::addColumn<double>("cooked");

    using U = FactUnitsProvider;
    // Also fills the class column of rows whose units do not depend on a setting, such as degrees,
    // norm and unknown units.
    const int h = FactMetaData::UnitHorizontalDistance;
    // An upper-case "M" is recognised as meters: 10 / 0.3048 = 32.808...
    QTest::newRow("capital M in feet") << h << uint(U::HorizontalDistanceUnitsFeet) << "M" << 10.0 << "ft"
                                       << 32.808398950131235;
    QTest::newRow("meters in meters") << h << uint(U::HorizontalDistanceUnitsMeters) << "meters" << 10.0 << "meters"
                                      << 10.0;
    // Image resolution follows the horizontal distance setting: with feet chosen, 2.54 cm/px
    // becomes 1 in/px.
    QTest::newRow("cm/px in inches") << h << uint(U::HorizontalDistanceUnitsFeet) << "cm/px" << 2.54 << "in/px" << 1.0;
    // The word "vertical" in the raw units selects the vertical setting in place of the horizontal
    // one. It is not shown to the operator: the cooked units are plain "ft" or, in the next row,
    // "m".
    QTest::newRow("vertical m in feet") << int(FactMetaData::UnitVerticalDistance) << uint(U::VerticalDistanceUnitsFeet)
                                        << "vertical m" << 0.3048 << "ft" << 1.0;
    QTest::newRow("vertical m in meters") << int(FactMetaData::UnitVerticalDistance)
                                          << uint(U::VerticalDistanceUnitsMeters) << "vertical m" << 5.0 << "m" << 5.0;
    // A knot is 1852 m per hour, so 1 m/s is 3600 / 1852 = 1.94384... knots.
    QTest::newRow("knots") << int(FactMetaData::UnitSpeed) << uint(U::SpeedUnitsKnots) << "m/s" << 1.0 << "kn"
                           << 1.9438444924406046;
    QTest::newRow("km/h") << int(FactMetaData::UnitSpeed) << uint(U::SpeedUnitsKilometersPerHour) << "m/s" << 10.0
                          << "km/h" << 36.0;
    QTest::newRow("mph") << int(FactMetaData::UnitSpeed) << uint(U::SpeedUnitsMilesPerHour) << "m/s" << 1609.344
                         << "mph" << 3600.0;
    // The one row whose conversion has an offset besides a factor: 100 * 1.8 + 32 = 212.
    QTest::newRow("Fahrenheit") << int(FactMetaData::UnitTemperature) << uint(U::TemperatureUnitsFarenheit) << "C"
                                << 100.0 << "F" << 212.0;
    QTest::newRow("hectares") << int(FactMetaData::UnitArea) << uint(U::AreaUnitsHectares) << "m^2" << 20000.0 << "ha"
                              << 2.0;
    // The raw value is one exact square mile, yet the expected result falls just short of 1
    // because the factor in use is rounded: 2589988.110336 * 3.86102e-7 = 0.99999959.
    QTest::newRow("square miles") << int(FactMetaData::UnitArea) << uint(U::AreaUnitsSquareMiles) << "m^2"
                                  << 2589988.110336 << "mi^2" << 0.9999995893769503;
    QTest::newRow("square feet") << int(FactMetaData::UnitArea) << uint(U::AreaUnitsSquareFeet) << "m^2" << 1.0
                                 << "ft^2" << 10.7639;
    QTest::newRow("pounds") << int(FactMetaData::UnitWeight) << uint(U::WeightUnitsLbs) << "g" << 453.592 << "lbs"
                            << 1.0;
    QTest::newRow("centi-degrees built in")
        << h << uint(U::HorizontalDistanceUnitsFeet) << "centi-degrees" << 4500.0 << "deg" << 45.0;
    QTest::newRow("radians built in") << h << uint(U::HorizontalDistanceUnitsMeters) << "rad" << M_PI << "deg" << 180.0;
    // This conversion changes nothing but the sign, 30 to -30.
    QTest::newRow("gimbal-degrees built in")
        << h << uint(U::HorizontalDistanceUnitsMeters) << "gimbal-degrees" << 30.0 << "deg" << -30.0;
    QTest::newRow("norm built in") << h << uint(U::HorizontalDistanceUnitsMeters) << "norm" << 0.25 << "%" << 25.0;
    // Units without a matching row pass through with their text and value unchanged, and without a
    // warning.
    QTest::newRow("unknown units") << h << uint(U::HorizontalDistanceUnitsFeet) << "furlong" << 3.0 << "furlong" << 3.0;
}

void tst_FactUnits::translations()
{
    QFETCH(int, unitClass);
    QFETCH(uint, setting);
    QFETCH(QString, rawUnits);
    QFETCH(double, raw);
    QFETCH(QString, cookedUnits);
    QFETCH(double, cooked);

    // The setting has to be in place before setRawUnits below, since that call picks the
    // translator.
    FakeUnitsProvider units;
    units.set(static_cast<FactMetaData::UnitClass>(unitClass), setting);

    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawUnits(rawUnits);
    QCOMPARE(metaData.rawUnits(), rawUnits);
    QCOMPARE(metaData.cookedUnits(), cookedUnits);
    const double translated = metaData.rawTranslator()(raw).toDouble();
    // The comparison of doubles is a relative one, so the expected numbers need not match to the
    // last bit. The tolerance of the way back is 0.001 for raw values up to 1 and grows with them
    // after that: for the square mile it allows about 2590 square meters.
    QCOMPARE(translated, cooked);
    // Back to raw within the rounding of the published constants.
    QVERIFY(std::fabs(metaData.cookedTranslator()(translated).toDouble() - raw) < 1e-3 * std::max(1.0, raw));
}

void tst_FactUnits::integerTypesNotTranslated()
{
    FakeUnitsProvider units;
    units.set(FactMetaData::UnitHorizontalDistance, FactUnitsProvider::HorizontalDistanceUnitsFeet);

    FactMetaData metaData(FactMetaData::valueTypeInt32);
    metaData.setRawUnits("m");
    // The setting is feet, but an Int32 fact stays in meters: 10 m would be 32.8 ft, which an
    // integer cannot hold.
    QCOMPARE(metaData.cookedUnits(), QString("m"));
    QCOMPARE(metaData.rawTranslator()(10), QVariant(10));

    // The built-in rows apply to every type.
    FactMetaData angle(FactMetaData::valueTypeInt32);
    angle.setRawUnits("centi-degrees");
    QCOMPARE(angle.cookedUnits(), QString("deg"));
    QCOMPARE(angle.rawTranslator()(4500), QVariant(45.0));
}

void tst_FactUnits::enumerationsNotTranslated()
{
    FakeUnitsProvider units;
    units.set(FactMetaData::UnitSpeed, FactUnitsProvider::SpeedUnitsKnots);

    FactMetaData metaData(FactMetaData::valueTypeFloat);
    // The enumeration must be set before the units, because the translator is chosen at
    // setRawUnits and the choice depends on whether there are enumeration values. Translated, 5
    // m/s would become about 9.72 knots and no longer match the listed value 5.
    metaData.setEnumInfo({ "slow", "fast" }, { 1.0f, 5.0f });
    metaData.setRawUnits("m/s");
    QCOMPARE(metaData.cookedUnits(), QString("m/s"));
    QCOMPARE(metaData.rawTranslator()(5.0f), QVariant(5.0f));
}

void tst_FactUnits::centiDegreesRoundsHalvesAway_data()
{
    QTest::addColumn<double>("cooked");
    QTest::addColumn<int>("raw");

    // 0.125 is exact in binary, so 0.125 * 100 is a true half, 12.5. Rounding halves to even would
    // give 12 here, and rounding them upwards would give -12 in the next row; the expected 13 and
    // -13 exclude both.
    QTest::newRow("0.125") << 0.125 << 13;
    QTest::newRow("-0.125") << -0.125 << -13;
    QTest::newRow("45") << 45.0 << 4500;
    // An ordinary case beside the halves: 11.4 rounds to 11.
    QTest::newRow("0.114") << 0.114 << 11;
}

void tst_FactUnits::centiDegreesRoundsHalvesAway()
{
    QFETCH(double, cooked);
    QFETCH(int, raw);

    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawUnits("centi-degrees");
    const QVariant result = metaData.cookedTranslator()(cooked);
    // The way back yields an int although the metadata is of type double.
    QCOMPARE(result.metaType().id(), int(QMetaType::Int));
    QCOMPARE(result.toInt(), raw);
}

void tst_FactUnits::choiceFixedWhenUnitsAreSet()
{
    FakeUnitsProvider units;
    FactMetaData before(FactMetaData::valueTypeDouble);
    before.setRawUnits("m");

    units.set(FactMetaData::UnitHorizontalDistance, FactUnitsProvider::HorizontalDistanceUnitsFeet);
    // Metadata keeps the translator it got at setRawUnits, while the static functions read the
    // current setting at the time of the call. After a change of units, existing metadata shows
    // the old ones until its units are set again.
    QCOMPARE(before.cookedUnits(), QString("m"));
    QCOMPARE(FactMetaData::appSettingsHorizontalDistanceUnitsString(), QString("ft"));

    FactMetaData after(FactMetaData::valueTypeDouble);
    after.setRawUnits("m");
    QCOMPARE(after.cookedUnits(), QString("ft"));
}

void tst_FactUnits::staticConversions_data()
{
    QTest::addColumn<int>("unitClass");
    QTest::addColumn<uint>("setting");
    // base is the value in meters, square meters, m/s or grams, and user is the same quantity in
    // the chosen unit. The two directions are each started from their own column, so an error in
    // one is not hidden by the other.
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("user");
    QTest::addColumn<QString>("unitsString");

    using U = FactUnitsProvider;
    QTest::newRow("feet") << int(FactMetaData::UnitHorizontalDistance) << uint(U::HorizontalDistanceUnitsFeet) << 0.3048
                          << 1.0 << "ft";
    QTest::newRow("vertical feet") << int(FactMetaData::UnitVerticalDistance) << uint(U::VerticalDistanceUnitsFeet)
                                   << 3.048 << 10.0 << "ft";
    QTest::newRow("vertical meters") << int(FactMetaData::UnitVerticalDistance) << uint(U::VerticalDistanceUnitsMeters)
                                     << 3.0 << 3.0 << "m";
    QTest::newRow("hectares") << int(FactMetaData::UnitArea) << uint(U::AreaUnitsHectares) << 10000.0 << 1.0 << "ha";
    // 1e7 * 3.86102e-7 = 3.86102, the same rounded factor as in the translator table.
    QTest::newRow("square miles") << int(FactMetaData::UnitArea) << uint(U::AreaUnitsSquareMiles) << 1e7 << 3.86102
                                  << "mi^2";
    QTest::newRow("knots") << int(FactMetaData::UnitSpeed) << uint(U::SpeedUnitsKnots) << 1.0 << 1.9438444924406046
                           << "kn";
    QTest::newRow("kilograms") << int(FactMetaData::UnitWeight) << uint(U::WeightUnitsKg) << 2500.0 << 2.5 << "kg";
    QTest::newRow("ounces") << int(FactMetaData::UnitWeight) << uint(U::WeightUnitsOz) << 28.3495 << 1.0 << "oz";
}

void tst_FactUnits::staticConversions()
{
    QFETCH(int, unitClass);
    QFETCH(uint, setting);
    QFETCH(double, base);
    QFETCH(double, user);
    QFETCH(QString, unitsString);

    FakeUnitsProvider units;
    units.set(static_cast<FactMetaData::UnitClass>(unitClass), setting);

    QVariant toUser;
    QVariant toBase;
    QString text;
    // A unit class without a case here, such as temperature, leaves toUser invalid. It then reads
    // as 0 and fails the comparison, so a row for a further class needs its own case.
    switch (unitClass) {
    case FactMetaData::UnitHorizontalDistance:
        toUser = FactMetaData::metersToAppSettingsHorizontalDistanceUnits(base);
        toBase = FactMetaData::appSettingsHorizontalDistanceUnitsToMeters(user);
        text = FactMetaData::appSettingsHorizontalDistanceUnitsString();
        break;
    case FactMetaData::UnitVerticalDistance:
        toUser = FactMetaData::metersToAppSettingsVerticalDistanceUnits(base);
        toBase = FactMetaData::appSettingsVerticalDistanceUnitsToMeters(user);
        text = FactMetaData::appSettingsVerticalDistanceUnitsString();
        break;
    case FactMetaData::UnitArea:
        toUser = FactMetaData::squareMetersToAppSettingsAreaUnits(base);
        toBase = FactMetaData::appSettingsAreaUnitsToSquareMeters(user);
        text = FactMetaData::appSettingsAreaUnitsString();
        break;
    case FactMetaData::UnitSpeed:
        toUser = FactMetaData::metersSecondToAppSettingsSpeedUnits(base);
        toBase = FactMetaData::appSettingsSpeedUnitsToMetersSecond(user);
        text = FactMetaData::appSettingsSpeedUnitsString();
        break;
    case FactMetaData::UnitWeight:
        toUser = FactMetaData::gramsToAppSettingsWeightUnits(base);
        toBase = FactMetaData::appSettingsWeightUnitsToGrams(user);
        text = FactMetaData::appSettingsWeightUnitsString();
        break;
    }
    // qFuzzyCompare is relative and does not work against 0, so the rows use non-zero user values.
    QVERIFY(qFuzzyCompare(toUser.toDouble(), user));
    // The published constants are rounded and not exact inverses of each other.
    QVERIFY(std::fabs(toBase.toDouble() - base) < 1e-4 * std::max(1.0, base));
    QCOMPARE(text, unitsString);
}

void tst_FactUnits::unknownSettingFallsBack()
{
    FakeUnitsProvider units;
    // 7 matches no weight unit the functions know. They fall back to grams, leave the value alone
    // and give no warning, and the translator chosen for a fact does the same.
    units.set(FactMetaData::UnitWeight, 7);
    QCOMPARE(FactMetaData::appSettingsWeightUnitsString(), QString("g"));
    QCOMPARE(FactMetaData::gramsToAppSettingsWeightUnits(12), QVariant(12));

    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawUnits("g");
    QCOMPARE(metaData.cookedUnits(), QString("g"));
    QCOMPARE(metaData.rawTranslator()(5.0), QVariant(5.0));
}

void tst_FactUnits::defaultsWithoutProvider()
{
    // Checks first that no fake from an earlier slot is still registered; otherwise the defaults
    // below would be the fake's and not the built-in ones.
    QCOMPARE(FactUnitsProvider::provider(), nullptr);
    QCOMPARE(FactMetaData::appSettingsHorizontalDistanceUnitsString(), QString("m"));
    QCOMPARE(FactMetaData::appSettingsVerticalDistanceUnitsString(), QString("m"));
    QCOMPARE(FactMetaData::appSettingsAreaUnitsString(), QString("m^2"));
    QCOMPARE(FactMetaData::appSettingsSpeedUnitsString(), QString("m/s"));
    QCOMPARE(FactMetaData::appSettingsWeightUnitsString(), QString("g"));

    // Temperature has no static text function under test here, so its default is read through a
    // fact's cooked units.
    FactMetaData temperature(FactMetaData::valueTypeDouble);
    temperature.setRawUnits("C");
    QCOMPARE(temperature.cookedUnits(), QString("C"));
}

// The units are plain value conversions, so a core application without a display is enough.
QTEST_GUILESS_MAIN(tst_FactUnits)
#include "tst_FactUnits.moc"
