/*
 * Checks how a channel turns each column's parameter description into a cell holding a fact, a
 * boolean view of one, or nothing. A test fills a parameter store, describes the columns, then
 * constructs a channel with an index; the constructor resolves the names and passes the facts it
 * finds to a callback. Cells are read back by column position, so a column whose parameter is
 * absent still needs its cell. Store and columns must be complete before the channel is
 * constructed.
 */
#include "ActuatorOutputChannel.h"
#include "ActuatorOutputChannelConfig.h"
#include "ActuatorOutputChannelConfigInstance.h"
#include "ActuatorTestSupport.h"
#include "FactBitset.h"
#include "FactFloatAsBool.h"
#include "QmlObjectListModel.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

// The cells of one channel row: "${i}" naming, index offsets and boolean views.
class tst_ActuatorOutputChannel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cellParameter_data();
    void cellParameter();
    void bitsetColumnSharesOneParameter();
    void missingParameterLeavesTheCellEmpty();
};

void tst_ActuatorOutputChannel::initTestCase()
{
    ActuatorTest::quietParameterWrites();
}

void tst_ActuatorOutputChannel::init()
{
    // Also covers the rows with unusable names or indices: they must give an empty cell without
    // logging a warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_ActuatorOutputChannel::cellParameter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("indexOffset");
    QTest::addColumn<int>("paramIndex");
    // An empty string means that the cell is expected to exist but hold no fact.
    QTest::addColumn<QString>("expected");

    QTest::newRow("index") << "PWM_MAIN_FUNC${i}" << 0 << 3 << "PWM_MAIN_FUNC3";
    // The offset is added to the channel's index before the name is filled in: 3 + 1 gives FUNC4,
    // and -1 in the next row gives FUNC2.
    QTest::newRow("index offset") << "PWM_MAIN_FUNC${i}" << 1 << 3 << "PWM_MAIN_FUNC4";
    QTest::newRow("negative offset") << "PWM_MAIN_FUNC${i}" << -1 << 3 << "PWM_MAIN_FUNC2";
    // Every occurrence of the placeholder is replaced, not just the first.
    QTest::newRow("twice") << "CA_${i}_X${i}" << 0 << 2 << "CA_2_X2";
    QTest::newRow("no template") << "PWM_MAIN_RATE" << 0 << 3 << "PWM_MAIN_RATE";
    // Only the lowercase placeholder is recognised, so this name matches no stored parameter.
    QTest::newRow("case matters") << "PWM_MAIN_FUNC${I}" << 0 << 3 << "";
    // INT32_MAX + 1 does not fit in an int. The sum must neither overflow nor wrap round to some
    // other name; the cell stays empty.
    QTest::newRow("index beyond 32 bits") << "PWM_MAIN_FUNC${i}" << 1 << INT32_MAX << "";
    QTest::newRow("negative index") << "PWM_MAIN_FUNC${i}" << 0 << -2 << "";
}

void tst_ActuatorOutputChannel::cellParameter()
{
    QFETCH(QString, name);
    QFETCH(int, indexOffset);
    QFETCH(int, paramIndex);
    QFETCH(QString, expected);

    auto parameters = ActuatorTest::makeParameters();
    // The neighbours FUNC2 to FUNC4 all exist, so an index that is off by one finds a real but
    // different fact and fails the comparison.
    for (const char* parameter : { "PWM_MAIN_FUNC2", "PWM_MAIN_FUNC3", "PWM_MAIN_FUNC4", "CA_2_X2", "PWM_MAIN_RATE" }) {
        ActuatorTest::addParameter(*parameters, QLatin1String(parameter), FactMetaData::valueTypeInt32, 0);
    }
    Parameter param;
    param.name = name;
    param.indexOffset = indexOffset;
    QObject owner;
    QmlObjectListModel columns;
    columns.append(new ActuatorOutputs::ChannelConfig(
        &owner, param, ActuatorOutputs::ChannelConfig::Function::OutputFunction, Condition()));
    QList<Fact*> added;
    // The callback runs during construction, which is why the list can be checked right
    // afterwards.
    ActuatorOutputs::ActuatorOutputChannel channel(&owner, QStringLiteral("MAIN 3"), paramIndex, columns,
        parameters.get(), [&added](Fact* fact) { added.append(fact); });

    QCOMPARE(channel.configInstances()->count(), 1);
    auto* const cell = channel.configInstances()->objectAt<ActuatorOutputs::ChannelConfigInstance*>(0);
    QCOMPARE(cell->config(), columns.objectAt<ActuatorOutputs::ChannelConfig*>(0));
    if (expected.isEmpty()) {
        QVERIFY(!cell->fact());
        QVERIFY(added.isEmpty());
    } else {
        // Compares pointers: a column without a display option gets the stored fact itself, not a
        // wrapper, and the callback receives that same fact once.
        QCOMPARE(cell->fact(), parameters->getParameter(-1, expected));
        QCOMPARE(added, QList<Fact*> { cell->fact() });
    }
}

void tst_ActuatorOutputChannel::bitsetColumnSharesOneParameter()
{
    auto parameters = ActuatorTest::makeParameters();
    // 8 is binary 1000, so only bit 3 is set and, of the channels 2, 3 and 4, only channel 3 reads
    // true.
    Fact* const reverse
        = ActuatorTest::addParameter(*parameters, QStringLiteral("PWM_MAIN_REV"), FactMetaData::valueTypeInt32, 8);
    // The sign carries the boolean and the magnitude is a separate value: -0.5 reads false, and
    // switching it on must give 0.5, not 1.
    Fact* const slew
        = ActuatorTest::addParameter(*parameters, QStringLiteral("PWM_MAIN_SLEW"), FactMetaData::valueTypeFloat, -0.5f);
    Parameter bits;
    bits.name = QStringLiteral("PWM_MAIN_REV");
    bits.displayOption = Parameter::DisplayOption::Bitset;
    Parameter sign;
    sign.name = QStringLiteral("PWM_MAIN_SLEW");
    sign.displayOption = Parameter::DisplayOption::BoolTrueIfPositive;
    QObject owner;
    QmlObjectListModel columns;
    auto* const bitsColumn = new ActuatorOutputs::ChannelConfig(
        &owner, bits, ActuatorOutputs::ChannelConfig::Function::Unspecified, Condition());
    columns.append(bitsColumn);
    columns.append(new ActuatorOutputs::ChannelConfig(
        &owner, sign, ActuatorOutputs::ChannelConfig::Function::Unspecified, Condition()));

    QList<bool> shown;
    for (int paramIndex : { 2, 3, 4 }) {
        auto* const channel = new ActuatorOutputs::ActuatorOutputChannel(
            &owner, QString(), paramIndex, columns, parameters.get(), [](Fact*) {});
        auto* const bitCell = channel->configInstances()->objectAt<ActuatorOutputs::ChannelConfigInstance*>(0);
        QVERIFY(qobject_cast<FactBitset*>(bitCell->fact()));
        // The bit view is a child of the column, not of the channel or cell, so its lifetime
        // follows the column.
        QCOMPARE(bitCell->fact()->parent(), bitsColumn);
        shown.append(bitCell->fact()->rawValue().toBool());
        auto* const signCell = channel->configInstances()->objectAt<ActuatorOutputs::ChannelConfigInstance*>(1);
        QVERIFY(qobject_cast<FactFloatAsBool*>(signCell->fact()));
        QCOMPARE(signCell->fact()->rawValue().toBool(), false);
        // Writing waits for the last channel, so the reads before it all see the starting values.
        // Neither name has a placeholder, so all three channels work on the same two parameters.
        if (paramIndex == 4) {
            bitCell->fact()->setRawValue(true);
            signCell->fact()->setRawValue(true);
        }
    }
    QCOMPARE(shown, (QList<bool> { false, true, false }));
    // Indices from the file far outside a word still pick a bit of it.
    auto* const far = new ActuatorOutputs::ActuatorOutputChannel(
        &owner, QString(), INT32_MAX, columns, parameters.get(), [](Fact*) {});
    QVERIFY(far->configInstances()->objectAt<ActuatorOutputs::ChannelConfigInstance*>(0)->fact());
    // Setting bit 4 adds 16 and leaves bit 3 alone, giving 24. Checked after the far channel is
    // built, this also shows that building a cell writes nothing.
    QCOMPARE(reverse->rawValue().toInt(), 8 | 16);
    QCOMPARE(slew->rawValue().toFloat(), 0.5f);
}

void tst_ActuatorOutputChannel::missingParameterLeavesTheCellEmpty()
{
    auto parameters = ActuatorTest::makeParameters();
    ActuatorTest::addParameter(*parameters, QStringLiteral("PWM_MAIN_FUNC1"), FactMetaData::valueTypeInt32, 101);
    Parameter function;
    function.name = QStringLiteral("PWM_MAIN_FUNC${i}");
    Parameter bits;
    bits.name = QStringLiteral("PWM_MAIN_REV");
    // The bitset option matters here: no view may be wrapped around a parameter that does not
    // exist.
    bits.displayOption = Parameter::DisplayOption::Bitset;
    QObject owner;
    QmlObjectListModel columns;
    columns.append(new ActuatorOutputs::ChannelConfig(
        &owner, function, ActuatorOutputs::ChannelConfig::Function::OutputFunction, Condition()));
    columns.append(new ActuatorOutputs::ChannelConfig(
        &owner, bits, ActuatorOutputs::ChannelConfig::Function::Unspecified, Condition()));
    int added = 0;
    ActuatorOutputs::ActuatorOutputChannel channel(
        &owner, QString(), 1, columns, parameters.get(), [&added](Fact*) { ++added; });
    QVERIFY(channel.configInstances()->objectAt<ActuatorOutputs::ChannelConfigInstance*>(0)->fact());
    QVERIFY(!channel.configInstances()->objectAt<ActuatorOutputs::ChannelConfigInstance*>(1)->fact());
    // Two columns but one call: the callback is skipped for the empty cell, so it is not handed a
    // null fact.
    QCOMPARE(added, 1);
}

QTEST_GUILESS_MAIN(tst_ActuatorOutputChannel)
#include "tst_ActuatorOutputChannel.moc"
