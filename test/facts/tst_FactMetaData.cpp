// Conversion and validation per value type, limits and their refusal, cooked limits through
// translators, decimal places, enumerations and type names.

#include "FactMetaData.h"

#include <QtTest/QtTest>

#include <cmath>

class tst_FactMetaData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void convertAndValidateRaw_data();
    void convertAndValidateRaw();
    void convertOnlyKeepsOutOfRange();
    void nanIsWithinFloatingLimits();
    void limitsCompareAtFullWidth_data();
    void limitsCompareAtFullWidth();
    void refusedLimitKeepsOld();
    void defaultOutsideRange();
    void translatorSwapsCookedLimits();
    void convertAndValidateCooked();
    void clampValue_data();
    void clampValue();
    void decimalPlaces_data();
    void decimalPlaces();
    void enumAndBitmaskInfo();
    void stringToType_data();
    void stringToType();
    void typeToSize();
    void copyKeepsEveryAttribute();
};

void tst_FactMetaData::init()
{
    // Rows that expect no message also check for silence, because a stray warning fails them.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void tst_FactMetaData::convertAndValidateRaw_data()
{
    // The value type travels as an int and is cast back in the test, which spares registering the
    // enumeration with the meta-type system.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<bool>("ok");
    // An invalid QVariant here means the row does not check the typed result, as for text that
    // cannot be converted.
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QString>("error");

    const QString range = QStringLiteral("Value must be within %1 and %2");
    QTest::newRow("Uint8 255") << int(FactMetaData::valueTypeUint8) << QVariant("255") << true << QVariant(255u)
                               << QString();
    // Conversion and range are separate steps. 256 converts to an unsigned int, then fails against
    // 0 to 255, so the typed result is filled in although the call returns false.
    QTest::newRow("Uint8 256") << int(FactMetaData::valueTypeUint8) << QVariant("256") << false << QVariant(256u)
                               << range.arg(0).arg(255);
    // A negative number has no unsigned form, so it fails in conversion and reports "Invalid
    // number" instead of the range text.
    QTest::newRow("Uint8 -1") << int(FactMetaData::valueTypeUint8) << QVariant("-1") << false << QVariant()
                              << QString("Invalid number");
    QTest::newRow("Uint8 12a") << int(FactMetaData::valueTypeUint8) << QVariant("12a") << false << QVariant()
                               << QString("Invalid number");
    // The same value as a number and not text. A plain cast to unsigned would give 4294967295 and
    // the wrong error.
    QTest::newRow("Uint8 int -1 does not wrap")
        << int(FactMetaData::valueTypeUint8) << QVariant(-1) << false << QVariant() << QString("Invalid number");
    QTest::newRow("Int8 -128") << int(FactMetaData::valueTypeInt8) << QVariant("-128") << true << QVariant(-128)
                               << QString();
    // Int8 is held in an int, so -129 survives conversion and is caught by the range check.
    QTest::newRow("Int8 -129") << int(FactMetaData::valueTypeInt8) << QVariant("-129") << false << QVariant(-129)
                               << range.arg(-128).arg(127);
    QTest::newRow("Uint16 65536") << int(FactMetaData::valueTypeUint16) << QVariant(65536) << false << QVariant(65536u)
                                  << range.arg(0).arg(65535);
    // Decimal text is refused for an integer type, not rounded or cut to 1.
    QTest::newRow("Int16 decimal text") << int(FactMetaData::valueTypeInt16) << QVariant("1.5") << false << QVariant()
                                        << QString("Invalid number");
    QTest::newRow("Uint32 max") << int(FactMetaData::valueTypeUint32) << QVariant("4294967295") << true
                                << QVariant(4294967295u) << QString();
    // 1e20 is far above 2147483647 and cannot be held in an int at all, so this is a conversion
    // failure and not a range one.
    QTest::newRow("Int32 double 1e20 refused")
        << int(FactMetaData::valueTypeInt32) << QVariant(1e20) << false << QVariant() << QString("Invalid number");
    // 2^64 - 1 fits neither a signed 64-bit integer nor, exactly, a double, so a detour through
    // either would change it.
    QTest::newRow("Uint64 max") << int(FactMetaData::valueTypeUint64) << QVariant("18446744073709551615") << true
                                << QVariant(Q_UINT64_C(18446744073709551615)) << QString();
    // Taken from numeric_limits because 9223372036854775808 without its sign does not fit a signed
    // 64-bit literal.
    QTest::newRow("Int64 min") << int(FactMetaData::valueTypeInt64) << QVariant("-9223372036854775808") << true
                               << QVariant(qlonglong(std::numeric_limits<qint64>::min())) << QString();
    QTest::newRow("Float text") << int(FactMetaData::valueTypeFloat) << QVariant("2.5") << true << QVariant(2.5f)
                                << QString();
    QTest::newRow("Double letters") << int(FactMetaData::valueTypeDouble) << QVariant("abc") << false << QVariant()
                                    << QString("Invalid number");
    QTest::newRow("Double 1e308") << int(FactMetaData::valueTypeDouble) << QVariant("1e308") << true << QVariant(1e308)
                                  << QString();
    // A string accepts any input here, and the number 12 becomes the text "12".
    QTest::newRow("String anything") << int(FactMetaData::valueTypeString) << QVariant(12) << true
                                     << QVariant(QString("12")) << QString();
    QTest::newRow("Bool from text") << int(FactMetaData::valueTypeBool) << QVariant("true") << true << QVariant(true)
                                    << QString();
    // Elapsed time is a double with a lower limit of 0. Its upper limit is the largest double,
    // which is what the range text prints.
    QTest::newRow("ElapsedSeconds negative") << int(FactMetaData::valueTypeElapsedSeconds) << QVariant(-1.0) << false
                                             << QVariant(-1.0) << range.arg(0).arg(1.7976931348623157e308);
    // The length is given explicitly, so the array is built from a byte count and not from a
    // search for a terminator.
    QTest::newRow("Custom bytes") << int(FactMetaData::valueTypeCustom) << QVariant(QByteArray("\x01\x02", 2)) << true
                                  << QVariant(QByteArray("\x01\x02", 2)) << QString();
}

void tst_FactMetaData::convertAndValidateRaw()
{
    QFETCH(int, type);
    QFETCH(QVariant, raw);
    QFETCH(bool, ok);
    QFETCH(QVariant, typed);
    QFETCH(QString, error);

    // No limits are set, so the range that applies is the one that comes with the type.
    FactMetaData metaData(static_cast<FactMetaData::ValueType>(type));
    QVariant typedValue;
    // Starts out non-empty so that the successful rows prove the call clears an old error.
    QString errorString = "stale";
    QCOMPARE(metaData.convertAndValidateRaw(raw, false, typedValue, errorString), ok);
    QCOMPARE(errorString, error);
    if (typed.isValid()) {
        // QVariant compares numbers by value, so an int 255 would equal an unsigned 255. The meta
        // type is checked separately to pin down the storage type.
        QCOMPARE(typedValue.metaType(), typed.metaType());
        QCOMPARE(typedValue, typed);
    }

    // A conversion failure stays a failure with convertOnly.
    if (error == QLatin1String("Invalid number")) {
        QVERIFY(!metaData.convertAndValidateRaw(raw, true, typedValue, errorString));
        QCOMPARE(errorString, error);
    }
}

void tst_FactMetaData::convertOnlyKeepsOutOfRange()
{
    FactMetaData metaData(FactMetaData::valueTypeUint8);
    QVariant typedValue;
    QString errorString;
    // convertOnly skips the range check: 300 comes back as an unsigned int although the type is
    // Uint8, so a caller using it must cope with values outside the limits.
    QVERIFY(metaData.convertAndValidateRaw("300", true, typedValue, errorString));
    QCOMPARE(typedValue, QVariant(300u));
    QVERIFY(errorString.isEmpty());
}

void tst_FactMetaData::nanIsWithinFloatingLimits()
{
    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawMin(0.0);
    metaData.setRawMax(10.0);
    // Every ordered comparison with NaN is false, so a simple "value >= min" test would refuse it.
    // Both limit checks have to let NaN through on purpose.
    QVERIFY(metaData.isInRawMinLimit(qQNaN()));
    QVERIFY(metaData.isInRawMaxLimit(qQNaN()));
    // Shows that the limit itself is still active: 10.5 is above 10.
    QVERIFY(!metaData.isInRawMaxLimit(10.5));

    QVariant typedValue;
    QString errorString;
    QVERIFY(metaData.convertAndValidateRaw(qQNaN(), false, typedValue, errorString));
}

void tst_FactMetaData::limitsCompareAtFullWidth_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("Uint8 300") << int(FactMetaData::valueTypeUint8) << QVariant(300) << false;
    // The same 300 in an unsigned variant, so the outcome does not hinge on the type the caller
    // happened to store.
    QTest::newRow("Uint8 uint 300") << int(FactMetaData::valueTypeUint8) << QVariant(300u) << false;
    QTest::newRow("Uint8 200") << int(FactMetaData::valueTypeUint8) << QVariant(200) << true;
    // Narrowed to 8 signed bits, 128 would become -128 and look like a valid limit.
    QTest::newRow("Int8 128") << int(FactMetaData::valueTypeInt8) << QVariant(128) << false;
    QTest::newRow("Uint16 65536") << int(FactMetaData::valueTypeUint16) << QVariant(65536) << false;
    // 2^32 cut to 32 bits is 0, which would pass as a very low maximum.
    QTest::newRow("Uint32 4294967296") << int(FactMetaData::valueTypeUint32) << QVariant(Q_INT64_C(4294967296))
                                       << false;
    QTest::newRow("Int32 2147483648") << int(FactMetaData::valueTypeInt32) << QVariant(Q_INT64_C(2147483648)) << false;
    // Read as a signed 64-bit number this is -1, so a comparison after such a cast would accept
    // it.
    QTest::newRow("Int64 uint64 max") << int(FactMetaData::valueTypeInt64) << QVariant(Q_UINT64_C(18446744073709551615))
                                      << false;
    // Equal to the largest value of the type, which is allowed: the limit is inclusive.
    QTest::newRow("Uint64 max") << int(FactMetaData::valueTypeUint64) << QVariant(Q_UINT64_C(18446744073709551615))
                                << true;
    // The largest float is about 3.4e38, so 1e39 would turn into infinity if it were narrowed
    // first.
    QTest::newRow("Float 1e39") << int(FactMetaData::valueTypeFloat) << QVariant(1e39) << false;
}

// Limits are compared at a width that holds both sides: a Uint8 limit of 300 must not wrap to 44.
void tst_FactMetaData::limitsCompareAtFullWidth()
{
    QFETCH(int, type);
    QFETCH(QVariant, max);
    QFETCH(bool, accepted);

    FactMetaData metaData(static_cast<FactMetaData::ValueType>(type), QStringLiteral("limit"));
    // Without a limit set, rawMax() is the maximum of the type, and that is what must remain after
    // a refusal.
    const QVariant typeMax = metaData.rawMax();
    if (!accepted) {
        // A pattern is used because the attempted value, the type number and the type maximum
        // differ from row to row.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression("^Attempt to set max above allowable value for fact: limit, value attempted: .+, "
                               "type: \\d+, max for type: .+$"));
    }
    metaData.setRawMax(max);
    QCOMPARE(metaData.rawMax(), accepted ? max : typeMax);
}

void tst_FactMetaData::refusedLimitKeepsOld()
{
    FactMetaData metaData(FactMetaData::valueTypeInt32, QStringLiteral("alt"));
    metaData.setRawMax(100);
    // Tightening from 100 to 50 is accepted without a message.
    metaData.setRawMax(50);
    QCOMPARE(metaData.rawMax(), QVariant(50));
    QTest::ignoreMessage(QtWarningMsg,
        "Attempt to set max above allowable value for fact: alt, value attempted: 200, type: 5, max for type: "
        "2147483647");
    // A new maximum is checked against the current one, so 200 is refused after 50 although it
    // fits an Int32. Limits can be narrowed but not widened again, even though the warning quotes
    // the maximum of the type.
    metaData.setRawMax(200);
    QCOMPARE(metaData.rawMax(), QVariant(50));

    metaData.setRawMin(-10);
    QTest::ignoreMessage(QtWarningMsg,
        "Attempt to set min below allowable value for fact: alt, value attempted: -20, type: 5, min for type: "
        "-2147483648");
    // The minimum follows the same rule in the other direction: once it is -10, -20 is refused.
    metaData.setRawMin(-20);
    QCOMPARE(metaData.rawMin(), QVariant(-10));

    FactMetaData small(FactMetaData::valueTypeUint8, QStringLiteral("u8"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Attempt to set min below allowable value"));
    // Here the current minimum is still the one of the type, 0, so -1 is refused on the first
    // attempt.
    small.setRawMin(-1);
    QCOMPARE(small.rawMin(), QVariant(0));
}

void tst_FactMetaData::defaultOutsideRange()
{
    FactMetaData metaData(FactMetaData::valueTypeInt32);
    metaData.setRawMax(10);
    QTest::ignoreMessage(QtWarningMsg, "Attempt to set default value which is outside min/max range");
    metaData.setRawDefaultValue(20);
    // A refused default is not clamped to 10; the metadata goes on having no default at all.
    QVERIFY(!metaData.defaultValueAvailable());
    QTest::ignoreMessage(QtWarningMsg, "Attempt to access unavailable default value");
    // Reading a default that is not there gives 0 and a warning, so callers should ask
    // defaultValueAvailable() first.
    QCOMPARE(metaData.rawDefaultValue(), QVariant(0));

    // Exactly at the maximum is still inside the range.
    metaData.setRawDefaultValue(10);
    QVERIFY(metaData.defaultValueAvailable());
    QCOMPARE(metaData.rawDefaultValue(), QVariant(10));

    // Strings have no minimum or maximum, so there is nothing to hold the default against.
    FactMetaData text(FactMetaData::valueTypeString);
    text.setRawDefaultValue(QStringLiteral("anything"));
    QVERIFY(text.defaultValueAvailable());
}

void tst_FactMetaData::translatorSwapsCookedLimits()
{
    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawUnits(QStringLiteral("gimbal-degrees"));
    metaData.setRawMin(-90.0);
    metaData.setRawMax(30.0);
    // The translator for these units flips the sign, which reverses the order: raw 30 becomes -30
    // and is now the lower end, raw -90 becomes 90 and is the upper end. Without the swap the
    // cooked minimum would be above the maximum.
    QCOMPARE(metaData.cookedMin(), QVariant(-30.0));
    QCOMPARE(metaData.cookedMax(), QVariant(90.0));

    QVariant typedValue;
    QString errorString;
    QVERIFY(metaData.convertAndValidateCooked(90, false, typedValue, errorString));
    // Checked against the cooked limits, and the error text quotes those too, not the raw -90 and
    // 30.
    QVERIFY(!metaData.convertAndValidateCooked(-31, false, typedValue, errorString));
    QCOMPARE(errorString, QString("Value must be within -30 and 90"));
}

void tst_FactMetaData::convertAndValidateCooked()
{
    FactMetaData metaData(FactMetaData::valueTypeInt32);
    metaData.setRawUnits(QStringLiteral("centi-degrees"));
    // Cooked values are the raw ones divided by 100, so 18000 is the limit a user sees as 180.
    metaData.setRawMin(-18000);
    metaData.setRawMax(18000);

    QVariant typedValue;
    QString errorString;
    QVERIFY(metaData.convertAndValidateCooked("180", false, typedValue, errorString));
    // The result stays in cooked units: 180 and not 18000. Turning it into a raw value is a
    // separate step.
    QCOMPARE(typedValue, QVariant(180));
    QVERIFY(!metaData.convertAndValidateCooked("181", false, typedValue, errorString));
    QCOMPARE(errorString, QString("Value must be within -180 and 180"));
    // Beyond the limit but accepted with convertOnly, and the error left by the call before is
    // cleared.
    QVERIFY(metaData.convertAndValidateCooked("181", true, typedValue, errorString));
    QVERIFY(errorString.isEmpty());
    // convertOnly waives the range check, not the conversion.
    QVERIFY(!metaData.convertAndValidateCooked("x", true, typedValue, errorString));
    QCOMPARE(errorString, QString("Invalid number"));
}

void tst_FactMetaData::clampValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("cooked");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("clamped");

    // Input is text as a user would type it, and the test sets a range of 0 to 100: -5 goes up to
    // 0, 500 comes down to 100.
    QTest::newRow("Int32 below") << int(FactMetaData::valueTypeInt32) << QVariant("-5") << true << QVariant(0);
    QTest::newRow("Int32 above") << int(FactMetaData::valueTypeInt32) << QVariant("500") << true << QVariant(100);
    QTest::newRow("Int32 inside") << int(FactMetaData::valueTypeInt32) << QVariant("42") << true << QVariant(42);
    QTest::newRow("Double above") << int(FactMetaData::valueTypeDouble) << QVariant("100.5") << true << QVariant(100.0);
    QTest::newRow("Float below") << int(FactMetaData::valueTypeFloat) << QVariant("-0.5") << true << QVariant(0.0f);
    // Text that is not a number cannot be clamped, so the call returns false, and the typed value
    // is expected to be an int 0.
    QTest::newRow("Int32 letters") << int(FactMetaData::valueTypeInt32) << QVariant("x") << false << QVariant(0);
}

void tst_FactMetaData::clampValue()
{
    QFETCH(int, type);
    QFETCH(QVariant, cooked);
    QFETCH(bool, ok);
    QFETCH(QVariant, clamped);

    FactMetaData metaData(static_cast<FactMetaData::ValueType>(type));
    // The limits are passed as ints even for the float and double rows; the meta type check below
    // then shows that a clamped value still has the type of the fact.
    metaData.setRawMin(0);
    metaData.setRawMax(100);
    QVariant typedValue;
    QCOMPARE(metaData.clampValue(cooked, typedValue), ok);
    QCOMPARE(typedValue, clamped);
    QCOMPARE(typedValue.metaType(), clamped.metaType());

    QVariant nanValue;
    FactMetaData floating(FactMetaData::valueTypeDouble);
    floating.setRawMax(1.0);
    // NaN is neither above nor below a limit, so it passes through unclamped and the call
    // succeeds.
    QVERIFY(floating.clampValue(qQNaN(), nanValue));
    // NaN is not equal to itself, so the result is tested with isnan() and not compared.
    QVERIFY(std::isnan(nanValue.toDouble()));
}

void tst_FactMetaData::decimalPlaces_data()
{
    QTest::addColumn<int>("explicitPlaces");
    QTest::addColumn<double>("increment");
    QTest::addColumn<QString>("units");
    QTest::addColumn<int>("places");

    // NaN stands for "no increment", and -1 in the first column for "no explicit places".
    const double none = qQNaN();
    QTest::newRow("explicit wins") << 2 << 0.001 << QString() << 2;
    QTest::newRow("0.1") << -1 << 0.1 << QString() << 1;
    QTest::newRow("0.01") << -1 << 0.01 << QString() << 2;
    // The expected places match the whole part of -log10(increment): 0.05 gives 1.30, so 1, and
    // 0.25 gives 0.60, so 0. Rounding would turn the latter into 1.
    QTest::newRow("0.05") << -1 << 0.05 << QString() << 1;
    QTest::newRow("0.005") << -1 << 0.005 << QString() << 2;
    QTest::newRow("0.5") << -1 << 0.5 << QString() << 0;
    QTest::newRow("0.25") << -1 << 0.25 << QString() << 0;
    QTest::newRow("3") << -1 << 3.0 << QString() << 0;
    // The fraction decides, not the whole number: 1.01 counts like 0.01.
    QTest::newRow("1.01 fraction") << -1 << 1.01 << QString() << 2;
    // With neither places nor an increment to go by, the answer is 3.
    QTest::newRow("no increment") << -1 << none << QString() << 3;
    // The increment is judged in cooked units: a raw step of 1 is 0.01 degrees, which needs two
    // places.
    QTest::newRow("cooked increment of centi-degrees") << -1 << 1.0 << QString("centi-degrees") << 2;
}

void tst_FactMetaData::decimalPlaces()
{
    QFETCH(int, explicitPlaces);
    QFETCH(double, increment);
    QFETCH(QString, units);
    QFETCH(int, places);

    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setDecimalPlaces(explicitPlaces);
    metaData.setRawIncrement(increment);
    metaData.setRawUnits(units);
    QCOMPARE(metaData.decimalPlaces(), places);
}

void tst_FactMetaData::enumAndBitmaskInfo()
{
    FactMetaData metaData(FactMetaData::valueTypeUint8);
    metaData.setEnumInfo({ "A", "B" }, { 1, 2 });
    QTest::ignoreMessage(QtWarningMsg, "Count mismatch strings:values 3 2");
    // Strings and values are paired by position, so lists of unequal length are refused as a whole
    // and A, B stay in place.
    metaData.setEnumInfo({ "X", "Y", "Z" }, { 1, 2 });
    QCOMPARE(metaData.enumStrings(), (QStringList { "A", "B" }));

    metaData.addEnumInfo("C", 3);
    // Removal goes by value, not by index: 2 takes "B" out of the strings as well, which keeps the
    // two lists in step.
    metaData.removeEnumInfo(2);
    QCOMPARE(metaData.enumStrings(), (QStringList { "A", "C" }));
    QCOMPARE(metaData.enumValues(), (QVariantList { 1, 3 }));
    QTest::ignoreMessage(QtWarningMsg, "Value does not exist in fact: QVariant(int, 9)");
    metaData.removeEnumInfo(9);

    QTest::ignoreMessage(QtWarningMsg, "Count mismatch strings:values 1 0");
    // Bitmask lists follow the same rule of equal length.
    metaData.setBitmaskInfo({ "bit" }, {});
    metaData.setBitmaskInfo({ "b0", "b1" }, { 1, 2 });
    QCOMPARE(metaData.bitmaskStrings(), (QStringList { "b0", "b1" }));

    // Enumerated values are shown as they are stored, whatever the units.
    FactMetaData speed(FactMetaData::valueTypeDouble);
    speed.setEnumInfo({ "slow" }, { 1.0 });
    speed.setRawUnits("norm");
    QCOMPARE(speed.cookedUnits(), QString("norm"));
    // Calling the translator directly shows that it hands 0.5 back unscaled, and the units keep
    // their raw name.
    QCOMPARE(speed.rawTranslator()(0.5), QVariant(0.5));

    FactMetaData volatileValue;
    volatileValue.setVolatileValue(true);
    QVERIFY(volatileValue.readOnly());
    // Making a fact volatile also makes it read-only, but the reverse does not hold: clearing
    // volatile leaves read-only set.
    volatileValue.setVolatileValue(false);
    QVERIFY(volatileValue.readOnly());
}

void tst_FactMetaData::stringToType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("unknown");

    QTest::newRow("float lower case") << "float" << int(FactMetaData::valueTypeFloat) << false;
    QTest::newRow("DOUBLE") << "DOUBLE" << int(FactMetaData::valueTypeDouble) << false;
    QTest::newRow("ElapsedSeconds") << "elapsedseconds" << int(FactMetaData::valueTypeElapsedSeconds) << false;
    QTest::newRow("Custom") << "Custom" << int(FactMetaData::valueTypeCustom) << false;
    // An unrecognised name falls back to double, so the flag is the only way to tell it from a
    // real "double".
    QTest::newRow("unknown") << "Quaternion" << int(FactMetaData::valueTypeDouble) << true;
}

void tst_FactMetaData::stringToType()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(bool, unknown);

    // Starts as the opposite of what is expected, so the check passes only if the call really
    // writes the flag, in both directions.
    bool unknownType = !unknown;
    QCOMPARE(int(FactMetaData::stringToType(text, unknownType)), type);
    QCOMPARE(unknownType, unknown);
}

void tst_FactMetaData::typeToSize()
{
    QCOMPARE(FactMetaData::typeToSize(FactMetaData::valueTypeInt16), 2);
    QCOMPARE(FactMetaData::typeToSize(FactMetaData::valueTypeDouble), 8);
    QCOMPARE(FactMetaData::typeToSize(FactMetaData::valueTypeCustom), 128);
    QTest::ignoreMessage(QtWarningMsg, "Unsupported fact value type 10");
    // A string has no fixed size, so the answer is 0 with a warning; code that sizes a buffer from
    // this must handle 0.
    QCOMPARE(FactMetaData::typeToSize(FactMetaData::valueTypeString), 0);
    QCOMPARE(FactMetaData::minForType(FactMetaData::valueTypeUint32).metaType().id(), int(QMetaType::UInt));
    // The limits of Uint8 are stored as int, while converted Uint8 values are unsigned int, so the
    // two should not be compared by meta type.
    QCOMPARE(FactMetaData::maxForType(FactMetaData::valueTypeUint8).metaType().id(), int(QMetaType::Int));
    // An invalid variant means that the type has no maximum.
    QVERIFY(!FactMetaData::maxForType(FactMetaData::valueTypeString).isValid());
}

void tst_FactMetaData::copyKeepsEveryAttribute()
{
    FactMetaData original(FactMetaData::valueTypeDouble, QStringLiteral("speed"));
    original.setRawUnits("m/s");
    original.setRawMax(40.0);
    // 5 lies inside the maximum set just before, so it is accepted and there is a default to copy.
    original.setRawDefaultValue(5.0);
    original.setEnumInfo({ "stop" }, { 0.0 });
    original.setKvxRebootRequired(true);
    original.setCategory("Flight");

    FactMetaData copy(original);
    QCOMPARE(copy.name(), QString("speed"));
    QCOMPARE(copy.rawMax(), QVariant(40.0));
    QCOMPARE(copy.rawDefaultValue(), QVariant(5.0));
    QCOMPARE(copy.enumStrings(), QStringList { "stop" });
    QVERIFY(copy.kvxRebootRequired());
    QCOMPARE(copy.category(), QString("Flight"));
    // The group was never set on the original, so the copy reports the default name.
    QCOMPARE(copy.group(), QString("Misc"));
}

QTEST_GUILESS_MAIN(tst_FactMetaData)
#include "tst_FactMetaData.moc"
