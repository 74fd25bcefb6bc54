/*
 * Parses condition texts and evaluates them against parameters of known type and value. Each test
 * that needs parameters builds its own set, creates a Condition from a text and that set, then
 * compares evaluate() and in places the parsed parts. Three outcomes are kept apart: a well-formed
 * comparison follows the value, a text that cannot be understood holds, and a comparison without
 * its parameter is false. Any warning a test did not announce fails it, so expected warnings are
 * registered before the Condition is constructed.
 */
#include "ActuatorTestSupport.h"
#include "Condition.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

// The metadata's condition language against real parameter Facts.
class tst_Condition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void evaluate_data();
    void evaluate();
    void unknownOperationHolds_data();
    void unknownOperationHolds();
    void outOfRangeNumberIsMalformed_data();
    void outOfRangeNumberIsMalformed();
    void followsTheParameter();
    void missingParameterIsFalseForEveryOperator_data();
    void missingParameterIsFalseForEveryOperator();
    void noParameterManager();
};

void tst_Condition::initTestCase()
{
    ActuatorTest::quietParameterWrites();
}

void tst_Condition::init()
{
    // QtTest drops this setting when a test ends, so it is set again in init() and not once in
    // initTestCase(). A message claimed by ignoreMessage() is taken out first and does not count
    // as a failure.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_Condition::evaluate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    const int int32 = FactMetaData::valueTypeInt32;
    const int floatType = FactMetaData::valueTypeFloat;
    QTest::newRow("int32 >= below") << "CA_AIRFRAME>=1" << int32 << QVariant(0) << false;
    QTest::newRow("int32 >= equal") << "CA_AIRFRAME>=1" << int32 << QVariant(1) << true;
    QTest::newRow("int32 >= above") << "CA_AIRFRAME>=1" << int32 << QVariant(7) << true;
    // 5.0 is above 1, yet the result is false: a float parameter is not compared. The next row
    // shows the same for !=, which would hold if the number were looked at.
    QTest::newRow("float >= above") << "CA_AIRFRAME>=1" << floatType << QVariant(5.0) << false;
    QTest::newRow("float != anything") << "CA_AIRFRAME!=1" << floatType << QVariant(5.0) << false;
    QTest::newRow("bool == 1") << "CA_AIRFRAME==1" << int(FactMetaData::valueTypeBool) << QVariant(true) << true;
    QTest::newRow("> equal") << "CA_AIRFRAME>3" << int32 << QVariant(3) << false;
    QTest::newRow("> above") << "CA_AIRFRAME>3" << int32 << QVariant(4) << true;
    QTest::newRow("== equal") << "CA_AIRFRAME==3" << int32 << QVariant(3) << true;
    QTest::newRow("== other") << "CA_AIRFRAME==3" << int32 << QVariant(2) << false;
    QTest::newRow("!= equal") << "CA_AIRFRAME!=3" << int32 << QVariant(3) << false;
    QTest::newRow("!= other") << "CA_AIRFRAME!=3" << int32 << QVariant(2) << true;
    QTest::newRow("< equal") << "CA_AIRFRAME<3" << int32 << QVariant(3) << false;
    QTest::newRow("< below") << "CA_AIRFRAME<3" << int32 << QVariant(2) << true;
    // The minus belongs to the number, not to the operator: the text splits into <= and -5, so -5
    // holds and -4 does not.
    QTest::newRow("<= negative equal") << "CA_AIRFRAME<=-5" << int32 << QVariant(-5) << true;
    QTest::newRow("<= negative above") << "CA_AIRFRAME<=-5" << int32 << QVariant(-4) << false;
    // An empty text and the word true hold whatever the parameter is, and the word false does not,
    // even with the parameter at 1.
    QTest::newRow("empty") << "" << int32 << QVariant(0) << true;
    QTest::newRow("true") << "true" << int32 << QVariant(0) << true;
    QTest::newRow("false") << "false" << int32 << QVariant(1) << false;
    // The words are case-sensitive. FALSE is neither the literal nor a comparison, so it counts as
    // malformed and holds.
    QTest::newRow("upper-case FALSE") << "FALSE" << int32 << QVariant(0) << true;
    // If abc were read as 0, 0>0 would be false; the expected true shows that the whole text is
    // rejected.
    QTest::newRow("not a number") << "CA_AIRFRAME>abc" << int32 << QVariant(0) << true;
    // Blanks are not skipped. With them ignored, 0>=1 would be false; instead the text does not
    // parse and so holds.
    QTest::newRow("spaces") << "CA_AIRFRAME >= 1" << int32 << QVariant(0) << true;
}

void tst_Condition::evaluate()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);

    auto parameters = ActuatorTest::makeParameters();
    ActuatorTest::addParameter(*parameters, QStringLiteral("CA_AIRFRAME"), FactMetaData::ValueType(type), value);
    const Condition condition(text, parameters.get());
    QCOMPARE(condition.evaluate(), expected);
}

void tst_Condition::unknownOperationHolds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("operation");
    QTest::newRow("single =") << "FOO=1"
                              << "=";
    QTest::newRow("=>") << "FOO=>1"
                        << "=>";
    QTest::newRow("!") << "FOO!1"
                       << "!";
}

// An operator made of operator characters but not in the language keeps the parsed name and number
// and only turns the operation into AlwaysTrue.
void tst_Condition::unknownOperationHolds()
{
    QFETCH(QString, text);
    QFETCH(QString, operation);

    auto parameters = ActuatorTest::makeParameters();
    // With FOO at 0 and the number 1, reading = as == or => as >= would give false, so the final
    // check tells a guess from AlwaysTrue.
    ActuatorTest::addParameter(*parameters, QStringLiteral("FOO"), FactMetaData::valueTypeInt32, 0);
    // The match depends on both blanks and on the quotes QDebug puts around a QString. The
    // operator is escaped so that its characters are taken literally in the pattern.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(
            QStringLiteral("^Unknown condition operation:  \"%1\"$").arg(QRegularExpression::escape(operation))));
    const Condition condition(text, parameters.get());
    QCOMPARE(condition.operation(), Condition::Operation::AlwaysTrue);
    QCOMPARE(condition.parameter(), QStringLiteral("FOO"));
    QCOMPARE(condition.value(), 1);
    QVERIFY(condition.evaluate());
}

void tst_Condition::outOfRangeNumberIsMalformed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // Compared with 0 the first would be false and the second true: neither is what the text says.
    QTest::newRow("far above") << "SOME_PARAM>99999999999" << 0;
    // 2147483648 is one more than an int32 holds. Wrapped around it would be -2147483648, and 5 is
    // not below that, so a wrapped value would show up as false.
    QTest::newRow("just above int32") << "SOME_PARAM<2147483648" << 5;
    // One less than the smallest int32. Wrapped around it would be 2147483647, which 0 does not
    // equal.
    QTest::newRow("just below int32") << "SOME_PARAM==-2147483649" << 0;
}

void tst_Condition::outOfRangeNumberIsMalformed()
{
    QFETCH(QString, text);
    QFETCH(int, value);

    auto parameters = ActuatorTest::makeParameters();
    ActuatorTest::addParameter(*parameters, QStringLiteral("SOME_PARAM"), FactMetaData::valueTypeInt32, value);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Condition value out of range:")));
    const Condition condition(text, parameters.get());
    // Unlike an unknown operator, a number that does not fit discards the whole text: the name is
    // empty too, so there is no Fact to look up.
    QCOMPARE(condition.operation(), Condition::Operation::AlwaysTrue);
    QVERIFY(condition.parameter().isEmpty());
    QVERIFY(!condition.fact());
    QVERIFY(condition.evaluate());
}

void tst_Condition::followsTheParameter()
{
    auto parameters = ActuatorTest::makeParameters();
    Fact* const fact
        = ActuatorTest::addParameter(*parameters, QStringLiteral("CA_AIRFRAME"), FactMetaData::valueTypeInt32, 0);
    const Condition condition(QStringLiteral("CA_AIRFRAME==2"), parameters.get());
    // The condition refers to the parameter's own Fact and not to a copy of its value, which is
    // why the const object below gives false at 0, true at 2 and false again at 3.
    QCOMPARE(condition.fact(), fact);
    QVERIFY(!condition.evaluate());
    fact->setRawValue(2);
    QVERIFY(condition.evaluate());
    fact->setRawValue(3);
    QVERIFY(!condition.evaluate());
}

void tst_Condition::missingParameterIsFalseForEveryOperator_data()
{
    QTest::addColumn<QString>("text");
    for (const char* op : { ">", ">=", "==", "!=", "<", "<=" }) {
        QTest::newRow(op) << QStringLiteral("MISSING") + QLatin1String(op) + QStringLiteral("0");
    }
}

// A missing parameter is not treated as 0, which would make >=, == and <= hold, nor as different
// from the number, which would make != hold.
void tst_Condition::missingParameterIsFalseForEveryOperator()
{
    QFETCH(QString, text);
    auto parameters = ActuatorTest::makeParameters();
    // The set is not empty, so the lookup fails for the name and not for want of parameters.
    ActuatorTest::addParameter(*parameters, QStringLiteral("OTHER"), FactMetaData::valueTypeInt32, 0);
    const Condition condition(text, parameters.get());
    QVERIFY(!condition.fact());
    QVERIFY(!condition.evaluate());
}

void tst_Condition::noParameterManager()
{
    // Without a manager a comparison ends like one with a missing parameter. The two cases after
    // it need no parameter, so they hold without a manager.
    QVERIFY(!Condition(QStringLiteral("CA_AIRFRAME>=0"), nullptr).evaluate());
    QVERIFY(Condition(QString(), nullptr).evaluate());
    QVERIFY(Condition().evaluate());
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The include
// after it brings in the moc code that a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(tst_Condition)
#include "tst_Condition.moc"
