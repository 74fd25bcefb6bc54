/*
 * Checks how an output group and its subgroups hold their parameters, decide what is visible and
 * gather output-function facts. The tests build the objects under a local owner, change facts in a
 * parameter store of their own and look at the result at once, without running an event loop, so
 * the effects they check must happen inside the call itself. Channels come after columns, because
 * a channel is built from the column list it is handed.
 */
#include "ActuatorOutput.h"
#include "ActuatorOutputChannel.h"
#include "ActuatorOutputChannelConfig.h"
#include "ActuatorOutputConfigParameter.h"
#include "ActuatorOutputSubgroup.h"
#include "ActuatorTestSupport.h"
#include "QmlObjectListModel.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace ActuatorOutputs;

// An output group: its single parameters, the visibility of its subgroups and columns, and the
// output-function cells it reports.
class tst_ActuatorOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void enableAndPrimaryReplace();
    void groupsVisibleFollowsItsParameter();
    void columnVisibilityWaitsForReevaluate();
    void outputFunctionsSkipMissingParameters();
};

void tst_ActuatorOutput::initTestCase()
{
    ActuatorTest::quietParameterWrites();
}

void tst_ActuatorOutput::init()
{
    // Set before each test rather than once, since Qt Test forgets the pattern when a test
    // function ends.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_ActuatorOutput::enableAndPrimaryReplace()
{
    QObject owner;
    auto* const output = new ActuatorOutput(&owner, QStringLiteral("PWM MAIN"), Condition());
    Parameter param;
    // The QPointer turns null when its object is destroyed, so the later check proves that the
    // replaced parameter was deleted, not merely forgotten. A deleteLater() would still be pending
    // there and fail the test.
    QPointer<ConfigParameter> first = new ConfigParameter(output, nullptr, param, ConfigParameter::Function::Enable);
    output->addConfigParam(first);
    auto* const second = new ConfigParameter(output, nullptr, param, ConfigParameter::Function::Enable);
    output->addConfigParam(second);
    QVERIFY(!first);
    QCOMPARE(output->enableParam(), second);
    // Parameters without a special function accumulate instead of replacing each other. The count
    // of 3 also shows that the enable parameter stays out of this list.
    for (int i = 0; i < 3; ++i) {
        output->addConfigParam(new ConfigParameter(output, nullptr, param, ConfigParameter::Function::Unspecified));
    }
    QCOMPARE(output->configParams()->count(), 3);

    auto* const subgroup = new ActuatorOutputSubgroup(&owner, QString());
    QPointer<ConfigParameter> primary = new ConfigParameter(output, nullptr, param, ConfigParameter::Function::Primary);
    subgroup->addConfigParam(primary);
    subgroup->addConfigParam(new ConfigParameter(output, nullptr, param, ConfigParameter::Function::Primary));
    QVERIFY(!primary);
    QVERIFY(subgroup->primaryParam());
    // As with the enable parameter above, the primary one has its own slot and never shows up in
    // the general list.
    QCOMPARE(subgroup->configParams()->count(), 0);
}

void tst_ActuatorOutput::groupsVisibleFollowsItsParameter()
{
    // Declared first and so destroyed last: the condition below is given a raw pointer to this
    // store.
    auto parameters = ActuatorTest::makeParameters();
    Fact* const mode
        = ActuatorTest::addParameter(*parameters, QStringLiteral("PWM_MAIN_MODE"), FactMetaData::valueTypeInt32, 0);
    QObject owner;
    ActuatorOutput output(&owner, QString(), Condition(QStringLiteral("PWM_MAIN_MODE!=0"), parameters.get()));
    QSignalSpy changed(&output, &ActuatorOutput::groupsVisibleChanged);
    QVERIFY(!output.groupsVisible());
    // Going from 0 to 2 makes "!=0" true, and the group announces it on its own, exactly once.
    mode->setRawValue(2);
    QCOMPARE(changed.count(), 1);
    QVERIFY(output.groupsVisible());
}

void tst_ActuatorOutput::columnVisibilityWaitsForReevaluate()
{
    auto parameters = ActuatorTest::makeParameters();
    Fact* const enable
        = ActuatorTest::addParameter(*parameters, QStringLiteral("PWM_MAIN_EN"), FactMetaData::valueTypeInt32, 1);
    QObject owner;
    ChannelConfig column(&owner, Parameter(), ChannelConfig::Function::Disarmed,
        Condition(QStringLiteral("PWM_MAIN_EN==1"), parameters.get()));
    QSignalSpy changed(&column, &ChannelConfig::visibleChanged);
    QVERIFY(column.visible());
    // The condition is now false and visible() says so immediately, but the signal stays back
    // until reevaluate(). Code that relies on visibleChanged alone would miss the change until
    // then.
    enable->setRawValue(0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!column.visible());
    column.reevaluate();
    QCOMPARE(changed.count(), 1);
}

void tst_ActuatorOutput::outputFunctionsSkipMissingParameters()
{
    auto parameters = ActuatorTest::makeParameters();
    Fact* const function2
        = ActuatorTest::addParameter(*parameters, QStringLiteral("PWM_MAIN_FUNC2"), FactMetaData::valueTypeInt32, 101);
    // The two channels mirror each other: channel 1 has only a disarmed parameter, channel 2 only
    // a function parameter.
    ActuatorTest::addParameter(*parameters, QStringLiteral("PWM_MAIN_DIS1"), FactMetaData::valueTypeInt32, 900);
    QObject owner;
    ActuatorOutput output(&owner, QString(), Condition());
    auto* const subgroup = new ActuatorOutputSubgroup(&owner, QString());
    output.addSubgroup(subgroup);
    Parameter function;
    function.name = QStringLiteral("PWM_MAIN_FUNC${i}");
    Parameter disarmed;
    disarmed.name = QStringLiteral("PWM_MAIN_DIS${i}");
    subgroup->addChannelConfig(new ChannelConfig(&owner, disarmed, ChannelConfig::Function::Disarmed, Condition()));
    subgroup->addChannelConfig(
        new ChannelConfig(&owner, function, ChannelConfig::Function::OutputFunction, Condition()));
    QList<Fact*> functions;
    // Columns alone yield no functions; the facts belong to the cells, which exist only once
    // channels are added.
    output.getAllChannelFunctions(functions);
    QVERIFY(functions.isEmpty());
    QVERIFY(!output.hasExistingOutputFunctionParams());

    for (int index : { 1, 2 }) {
        subgroup->addChannel(new ActuatorOutputChannel(
            &owner, QString(), index, *subgroup->channelConfigs(), parameters.get(), [](Fact*) {}));
    }
    // Channel 1 has no function parameter; its disarmed cell is no output function either.
    output.getAllChannelFunctions(functions);
    // One entry, not two: the empty function cell of channel 1 is left out rather than reported as
    // a null pointer.
    QCOMPARE(functions, QList<Fact*> { function2 });
    QVERIFY(output.hasExistingOutputFunctionParams());
}

QTEST_GUILESS_MAIN(tst_ActuatorOutput)
#include "tst_ActuatorOutput.moc"
