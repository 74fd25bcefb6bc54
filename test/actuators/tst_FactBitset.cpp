/*
 * Puts a FactBitset over an integer parameter and checks the traffic in both directions. Writing
 * the boolean changes one bit of the integer and leaves the rest; writing the integer updates the
 * boolean. Signal spies on both Facts count the changes, so that neither direction echoes back
 * into the other.
 */
#include "ActuatorTestSupport.h"
#include "FactBitset.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// One bit of an integer parameter edited as a boolean, both ways.
class tst_FactBitset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void readsAndWritesOneBit_data();
    void readsAndWritesOneBit();
    void writeAlwaysReachesTheParameter();
    void followsTheParameter();
    void isABooleanFact();
};

void tst_FactBitset::initTestCase()
{
    ActuatorTest::quietParameterWrites();
}

void tst_FactBitset::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_FactBitset::readsAndWritesOneBit_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("initial");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<qint64>("unchecked");
    QTest::addColumn<qint64>("checked");

    const int int32 = FactMetaData::valueTypeInt32;
    QTest::newRow("bit 3 of 8") << int32 << qint64(8) << 3 << true << qint64(0) << qint64(8);
    // 0x5d is 0101 1101 in binary. Clearing bit 3, worth 8, leaves 0x55, and setting it again
    // restores 0x5d.
    QTest::newRow("other bits untouched") << int32 << qint64(0x5d) << 3 << true << qint64(0x55) << qint64(0x5d);
    // Bit numbers wrap at 32: 35 - 32 = 3, so this row expects the same results as the first.
    QTest::newRow("bit 35 is bit 3") << int32 << qint64(8) << 35 << true << qint64(0) << qint64(8);
    // Writing false where the bit is already clear leaves 7 alone; writing true adds 8 and gives
    // 15.
    QTest::newRow("clear bit shows false") << int32 << qint64(7) << 3 << false << qint64(7) << qint64(15);
    QTest::newRow("bit 0") << int32 << qint64(1) << 0 << true << qint64(0) << qint64(1);
    // Clearing the top bit of -1 leaves 0x7fffffff. Setting it again must give the signed -1 and
    // not 4294967295.
    QTest::newRow("sign bit of int32") << int32 << qint64(-1) << 31 << true << qint64(0x7fffffff) << qint64(-1);
    // The same bit in an unsigned parameter: the result must stay the positive 2147483649.
    QTest::newRow("uint32 high bit") << int(FactMetaData::valueTypeUint32) << qint64(0x80000001) << 31 << true
                                     << qint64(1) << qint64(0x80000001);
    // -1 wraps to bit 31, the only bit set in INT32_MIN, so clearing it gives 0.
    QTest::newRow("negative bit number") << int32 << qint64(INT32_MIN) << -1 << true << qint64(0) << qint64(INT32_MIN);
}

void tst_FactBitset::readsAndWritesOneBit()
{
    QFETCH(int, type);
    QFETCH(qint64, initial);
    QFETCH(int, bit);
    QFETCH(bool, shown);
    QFETCH(qint64, unchecked);
    QFETCH(qint64, checked);

    auto parameters = ActuatorTest::makeParameters();
    Fact* const integer = ActuatorTest::addParameter(
        *parameters, QStringLiteral("PWM_MAIN_REV"), FactMetaData::ValueType(type), initial);
    // Parent of the view. It is declared first so that the view on the stack is destroyed before
    // it; the other way round the parent would delete an object it did not allocate.
    QObject column;
    FactBitset bitset(&column, integer, bit);
    QCOMPARE(bitset.rawValue().toBool(), shown);

    bitset.setRawValue(false);
    // Read as 64 bits, so that a uint32 with its high bit set does not turn negative in the
    // comparison.
    QCOMPARE(integer->rawValue().toLongLong(), unchecked);
    QCOMPARE(bitset.rawValue().toBool(), false);
    bitset.setRawValue(true);
    QCOMPARE(integer->rawValue().toLongLong(), checked);
    QCOMPARE(bitset.rawValue().toBool(), true);
}

void tst_FactBitset::writeAlwaysReachesTheParameter()
{
    auto parameters = ActuatorTest::makeParameters();
    Fact* const integer
        = ActuatorTest::addParameter(*parameters, QStringLiteral("PWM_MAIN_REV"), FactMetaData::valueTypeInt32, 2);
    QObject column;
    FactBitset bitset(&column, integer, 3);
    QSignalSpy written(integer, &Fact::_containerRawValueChanged);
    // Checking bit 3 changes the value; the write must go out once and only once (no echo).
    bitset.setRawValue(true);
    QCOMPARE(written.count(), 1);
    // The old value 2 with bit 3 added: 2 + 8 = 10.
    QCOMPARE(written.first().first().toInt(), 10);
}

void tst_FactBitset::followsTheParameter()
{
    auto parameters = ActuatorTest::makeParameters();
    Fact* const integer
        = ActuatorTest::addParameter(*parameters, QStringLiteral("PWM_MAIN_REV"), FactMetaData::valueTypeInt32, 0);
    QObject column;
    FactBitset bitset(&column, integer, 2);
    QSignalSpy shown(&bitset, &Fact::rawValueChanged);
    QSignalSpy written(integer, &Fact::_containerRawValueChanged);

    // 0 to 4 sets bit 2 and 5 to 1 clears it, which makes the two changes counted below; 4 to 5
    // touches bit 0 alone and must stay silent.
    integer->setRawValue(4);
    QCOMPARE(bitset.rawValue().toBool(), true);
    integer->setRawValue(5); // bit 2 stays set: nothing to tell
    integer->setRawValue(1);
    QCOMPARE(bitset.rawValue().toBool(), false);
    QCOMPARE(shown.count(), 2);
    // The parameter's own changes are not written back by the view.
    QCOMPARE(written.count(), 3);
}

void tst_FactBitset::isABooleanFact()
{
    auto parameters = ActuatorTest::makeParameters();
    Fact* const integer
        = ActuatorTest::addParameter(*parameters, QStringLiteral("PWM_MAIN_REV"), FactMetaData::valueTypeInt32, 0);
    QObject column;
    // Allocated without a delete because the parent owns it and frees it when column goes out of
    // scope.
    auto* bitset = new FactBitset(&column, integer, 1);
    QVERIFY(bitset->typeIsBool());
    QVERIFY(bitset->name().isEmpty());
    QCOMPARE(bitset->parent(), &column);
}

QTEST_GUILESS_MAIN(tst_FactBitset)
#include "tst_FactBitset.moc"
