/*
 * Checks a boolean view of a float parameter in which a positive value means on and a negative
 * value or zero means off. Switching the view flips the sign and keeps the magnitude, and zero,
 * which has none, is given one. Writes from either side are counted on the parameter to show that
 * the view does not answer them with writes of its own.
 */
#include "ActuatorTestSupport.h"
#include "FactFloatAsBool.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// A float parameter edited as a boolean through its sign.
class tst_FactFloatAsBool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void signCarriesTheState_data();
    void signCarriesTheState();
    void zeroSwitchedOnGetsAMagnitude_data();
    void zeroSwitchedOnGetsAMagnitude();
    void followsTheParameter();
};

void tst_FactFloatAsBool::initTestCase()
{
    ActuatorTest::quietParameterWrites();
}

void tst_FactFloatAsBool::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_FactFloatAsBool::signCarriesTheState_data()
{
    QTest::addColumn<float>("initial");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<float>("unchecked");
    QTest::addColumn<float>("checked");

    QTest::newRow("0.5") << 0.5f << true << -0.5f << 0.5f;
    // Starts switched off, so the first write of the test turns -2 into 2 and the second brings -2
    // back.
    QTest::newRow("-2") << -2.0f << false << -2.0f << 2.0f;
    QTest::newRow("large") << 1500.0f << true << -1500.0f << 1500.0f;
}

void tst_FactFloatAsBool::signCarriesTheState()
{
    QFETCH(float, initial);
    QFETCH(bool, shown);
    QFETCH(float, unchecked);
    QFETCH(float, checked);

    auto parameters = ActuatorTest::makeParameters();
    Fact* const value
        = ActuatorTest::addParameter(*parameters, QStringLiteral("CA_R_REV"), FactMetaData::valueTypeFloat, initial);
    QObject column;
    FactFloatAsBool asBool(&column, value);
    QVERIFY(asBool.typeIsBool());
    QCOMPARE(asBool.rawValue().toBool(), shown);

    QSignalSpy written(value, &Fact::_containerRawValueChanged);
    // The opposite state goes first so that both writes change the parameter. For 0.5, shown as
    // on, this gives -0.5, and the second write returns to 0.5.
    asBool.setRawValue(!shown);
    QCOMPARE(value->rawValue().toFloat(), shown ? unchecked : checked);
    asBool.setRawValue(shown);
    QCOMPARE(value->rawValue().toFloat(), shown ? checked : unchecked);
    QCOMPARE(asBool.rawValue().toBool(), shown);
    // Two switches, two changes: the parameter's signal must not make the view write again.
    QCOMPARE(written.count(), 2);
}

void tst_FactFloatAsBool::zeroSwitchedOnGetsAMagnitude_data()
{
    QTest::addColumn<bool>("hasDefault");
    QTest::addColumn<float>("defaultValue");
    QTest::addColumn<float>("expected");

    // Negating zero leaves zero, so switching on needs a number from elsewhere: the parameter's
    // default if it is positive.
    QTest::newRow("positive default") << true << 0.3f << 0.3f;
    // The default's magnitude is not borrowed: -0.3 leads to 1 and not to 0.3, the same as having
    // no default.
    QTest::newRow("negative default") << true << -0.3f << 1.0f;
    QTest::newRow("no default") << false << 0.0f << 1.0f;
}

void tst_FactFloatAsBool::zeroSwitchedOnGetsAMagnitude()
{
    QFETCH(bool, hasDefault);
    QFETCH(float, defaultValue);
    QFETCH(float, expected);

    auto parameters = ActuatorTest::makeParameters();
    Fact* const value
        = ActuatorTest::addParameter(*parameters, QStringLiteral("CA_R_REV"), FactMetaData::valueTypeFloat, 0.0f);
    if (hasDefault) {
        value->metaData()->setRawDefaultValue(defaultValue);
    }
    QObject column;
    FactFloatAsBool asBool(&column, value);
    QCOMPARE(asBool.rawValue().toBool(), false);
    asBool.setRawValue(true);
    QCOMPARE(value->rawValue().toFloat(), expected);
    QCOMPARE(asBool.rawValue().toBool(), true);
    asBool.setRawValue(false);
    // Switching off again does not return to the original zero. It negates the magnitude just
    // given, so 0.3 becomes -0.3 and is there for the next switch.
    QCOMPARE(value->rawValue().toFloat(), -expected);
}

void tst_FactFloatAsBool::followsTheParameter()
{
    auto parameters = ActuatorTest::makeParameters();
    Fact* const value
        = ActuatorTest::addParameter(*parameters, QStringLiteral("CA_R_REV"), FactMetaData::valueTypeFloat, -1.0f);
    QObject column;
    FactFloatAsBool asBool(&column, value);
    QSignalSpy written(value, &Fact::_containerRawValueChanged);
    value->setRawValue(2.5f);
    QCOMPARE(asBool.rawValue().toBool(), true);
    // Zero counts as off, just like the -1 the parameter started with.
    value->setRawValue(0.0f);
    QCOMPARE(asBool.rawValue().toBool(), false);
    // Both changes are the test's own; a view that wrote back would raise the count.
    QCOMPARE(written.count(), 2);
}

QTEST_GUILESS_MAIN(tst_FactFloatAsBool)
#include "tst_FactFloatAsBool.moc"
