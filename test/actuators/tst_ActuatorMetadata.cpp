/*
 * Checks what ActuatorMetadata::parse makes of a document: which fact each cell is bound to, which
 * facts go to the callback, and what becomes of absent, malformed or mistyped parts. Each test
 * goes through load, which fills a parameter manager, parses into a new Loaded and reports the
 * verdict in ok. The documents come from quad.json or are joined from inline sections by
 * document(). Because init turns warnings into failures, a test has to announce an expected
 * warning before the parse that causes it.
 */
#include "ActuatorMetadata.h"
#include "ActuatorOutput.h"
#include "ActuatorOutputChannel.h"
#include "ActuatorOutputChannelConfig.h"
#include "ActuatorOutputChannelConfigInstance.h"
#include "ActuatorOutputConfigParameter.h"
#include "ActuatorOutputSubgroup.h"
#include "ActuatorTestSupport.h"
#include "FactBitset.h"
#include "QmlObjectListModel.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

using namespace ActuatorOutputs;

// The actuator metadata document read into output groups and mixer records, against the
// parameters the fixture names.
class tst_ActuatorMetadata : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void quadOutputs();
    void quadFunctionsAndTypes();
    void missingSectionRejects_data();
    void missingSectionRejects();
    void malformedElementIsSkipped_data();
    void malformedElementIsSkipped();
    void wrongTypesReadAsDefaults();
    void mixerPerItemValues_data();
    void mixerPerItemValues();
    void ruleItemsOfTheWrongLength();

private:
    // What one parse needs and yields. The parameters are declared first and so destroyed last,
    // after the metadata that holds a raw pointer to their manager and the outputs bound to their
    // facts.
    struct Loaded {
        std::unique_ptr<ParameterManager> parameters;
        QObject owner;
        QmlObjectListModel outputs;
        // The facts that parse handed to the callback; being a set, it doesn't tell how often a
        // fact was handed over.
        QSet<Fact*> subscribed;
        std::unique_ptr<ActuatorMetadata> metadata;
    };
    static void addQuadParameters(ParameterManager& parameters);
    static std::unique_ptr<Loaded> load(const QJsonDocument& document, bool& ok);
    static QJsonDocument document(const QByteArray& outputs, const QByteArray& functions, const QByteArray& mixer);
};

void tst_ActuatorMetadata::initTestCase()
{
    // The filter applies to the whole process, so once is enough. Without it, the warning for a
    // write such as the one to PWM_MAIN_EN in quadOutputs would meet the rule in init and fail the
    // test.
    ActuatorTest::quietParameterWrites();
}

void tst_ActuatorMetadata::init()
{
    // QtTest clears this after each test function, so it is set again for each one and for each
    // data row. A message announced with ignoreMessage is swallowed before this rule sees it, and
    // an announced message that never comes fails the test as well.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// The parameters behind each load, whatever the document. PWM_MAIN_RATE is left out, and
// quadOutputs relies on the config parameter without a fact that results.
void tst_ActuatorMetadata::addQuadParameters(ParameterManager& parameters)
{
    using namespace ActuatorTest;
    const auto int32 = FactMetaData::valueTypeInt32;
    addParameter(parameters, QStringLiteral("SYS_CTRL_ALLOC"), int32, 1);
    addParameter(parameters, QStringLiteral("CA_AIRFRAME"), int32, 0);
    addParameter(parameters, QStringLiteral("PWM_MAIN_EN"), int32, 1);
    addParameter(parameters, QStringLiteral("PWM_MAIN_TIM0"), int32, 400);
    // Binary 10: bit 1 is set and bit 0 is clear, which gives the bitset cells of the first two
    // channels different values.
    addParameter(parameters, QStringLiteral("PWM_MAIN_REV"), int32, 2);
    addParameter(parameters, QStringLiteral("DSHOT_CONFIG"), int32, 0);
    for (int i = 1; i <= 4; ++i) {
        addParameter(parameters, QStringLiteral("PWM_MAIN_FUNC%1").arg(i), int32, 100 + i);
        addParameter(parameters, QStringLiteral("PWM_MAIN_DIS%1").arg(i), int32, 900);
        // Without PWM_MAIN_MIN3 the third channel has a cell with no fact, which quadOutputs looks
        // for.
        if (i != 3) {
            addParameter(parameters, QStringLiteral("PWM_MAIN_MIN%1").arg(i), int32, 1000);
        }
    }
}

// Returns the Loaded even when parse fails; the verdict is in ok alone, so a caller has to check
// it before it reads any results.
std::unique_ptr<tst_ActuatorMetadata::Loaded> tst_ActuatorMetadata::load(const QJsonDocument& document, bool& ok)
{
    auto loaded = std::make_unique<Loaded>();
    loaded->parameters = ActuatorTest::makeParameters();
    addQuadParameters(*loaded->parameters);
    // The callback keeps this pointer for as long as the metadata lives. Returning the unique_ptr
    // moves the ownership but not the object, so the address stays valid; a Loaded held by value
    // would not promise that.
    Loaded* const raw = loaded.get();
    loaded->metadata = std::make_unique<ActuatorMetadata>(
        loaded->parameters.get(), &loaded->owner, [raw](Fact* fact) { raw->subscribed.insert(fact); });
    ok = loaded->metadata->parse(document, loaded->outputs);
    return loaded;
}

// Joins the sections as text without checking them. A section with broken JSON makes fromJson
// return a null document, which parse rejects, so each argument must be valid JSON, at least an
// empty array or object.
QJsonDocument tst_ActuatorMetadata::document(
    const QByteArray& outputs, const QByteArray& functions, const QByteArray& mixer)
{
    return QJsonDocument::fromJson(
        "{\"outputs_v1\":" + outputs + ",\"functions_v1\":" + functions + ",\"mixer_v1\":" + mixer + "}");
}

void tst_ActuatorMetadata::quadOutputs()
{
    // Announced ahead of load. The unknown action is dropped and the rest of the subgroup is kept,
    // which is why one action is expected further down.
    QTest::ignoreMessage(QtWarningMsg, "Unknown 'supported-actions': make-coffee");
    bool ok = false;
    auto loaded = load(ActuatorTest::fixture(QStringLiteral("quad.json")), ok);
    QVERIFY(ok);
    ParameterManager& parameters = *loaded->parameters;
    QCOMPARE(loaded->outputs.count(), 1);
    auto* const output = loaded->outputs.objectAt<ActuatorOutput*>(0);
    QCOMPARE(output->label(), QStringLiteral("PWM MAIN"));
    QVERIFY(output->groupsVisible());
    QCOMPARE(output->parent(), &loaded->owner);
    QCOMPARE(output->enableParam()->fact(), parameters.getParameter(-1, QStringLiteral("PWM_MAIN_EN")));
    QCOMPARE(output->configParams()->count(), 1);
    QVERIFY(!output->configParams()->objectAt<ConfigParameter*>(0)->fact()); // PWM_MAIN_RATE is missing

    QCOMPARE(output->subgroups()->count(), 1);
    auto* const subgroup = output->subgroups()->objectAt<ActuatorOutputSubgroup*>(0);
    QCOMPARE(subgroup->primaryParam()->fact(), parameters.getParameter(-1, QStringLiteral("PWM_MAIN_TIM0")));
    QCOMPARE(subgroup->actions().size(), 1);
    QCOMPARE(subgroup->actions().first().type, ActuatorActions::ActionConfig::Type::Beep);
    QCOMPARE(subgroup->actions().first().actuatorTypes, QSet<QString> { QStringLiteral("motor") });
    QVERIFY(!subgroup->actions().first().condition.evaluate());
    QCOMPARE(subgroup->channelConfigs()->count(), 4);
    QCOMPARE(subgroup->channels()->count(), 4);

    // The row is the channel and the column is the per-channel parameter in document order: 0 is
    // the function, 1 disarmed, 2 the minimum and 3 the bit of PWM_MAIN_REV. The result is null
    // when the named parameter doesn't exist.
    auto cell = [subgroup](int row, int column) {
        auto* const channel = subgroup->channels()->objectAt<ActuatorOutputChannel*>(row);
        return channel->configInstances()->objectAt<ChannelConfigInstance*>(column)->fact();
    };
    QCOMPARE(cell(2, 0), parameters.getParameter(-1, QStringLiteral("PWM_MAIN_FUNC3")));
    QVERIFY(!cell(2, 2)); // PWM_MAIN_MIN3 is missing
    // "index-offset" -1 on "param-index" 2 shows bit 1 of PWM_MAIN_REV (2).
    QVERIFY(qobject_cast<FactBitset*>(cell(1, 3)));
    QCOMPARE(cell(1, 3)->rawValue().toBool(), true);
    // The first channel reads one bit lower, bit 0, which is clear in the value 2.
    QCOMPARE(cell(0, 3)->rawValue().toBool(), false);

    QList<Fact*> functions;
    output->getAllChannelFunctions(functions);
    QCOMPARE(functions.size(), 4);
    QVERIFY(output->hasExistingOutputFunctionParams());

    // Facts named by conditions, config parameters and every existing cell are handed over.
    for (const char* name :
        { "PWM_MAIN_EN", "PWM_MAIN_TIM0", "DSHOT_CONFIG", "PWM_MAIN_FUNC1", "PWM_MAIN_DIS4", "CA_AIRFRAME" }) {
        QVERIFY2(loaded->subscribed.contains(parameters.getParameter(-1, QLatin1String(name))), name);
    }
    // The bitset cell is a fact of its own, apart from PWM_MAIN_REV, so the cell itself has to be
    // handed over.
    QVERIFY(loaded->subscribed.contains(cell(1, 3)));
    // A parameter that exists but isn't handed over: the callback doesn't simply get the whole
    // parameter set.
    QVERIFY(!loaded->subscribed.contains(parameters.getParameter(-1, QStringLiteral("SYS_CTRL_ALLOC"))));

    auto* const disarmed = subgroup->channelConfigs()->objectAt<ChannelConfig*>(1);
    QVERIFY(disarmed->visible());
    // The column follows the parameter's present value with no new parse. The condition for
    // showing the whole page must still hold once this output is disabled.
    parameters.getParameter(-1, QStringLiteral("PWM_MAIN_EN"))->setRawValue(0);
    QVERIFY(!disarmed->visible());
    QVERIFY(loaded->metadata->showUiCondition().evaluate());
}

void tst_ActuatorMetadata::quadFunctionsAndTypes()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unknown 'supported-actions'")));
    bool ok = false;
    auto loaded = load(ActuatorTest::fixture(QStringLiteral("quad.json")), ok);
    QVERIFY(ok);
    const Mixer::Functions& functions = loaded->metadata->functions();
    // Compared as an ordered list, so the keys must come out ascending by number.
    QCOMPARE(functions.keys(), (QList<qint32> { 0, 101, 102, 103, 104, 105, 201, 400 }));
    QCOMPARE(functions[101].actuatorType, QStringLiteral("motor"));
    // 105 has no output in the parameter set, where the functions end at 104, yet it is typed: the
    // type comes from the document and not from the assignment.
    QCOMPARE(functions[105].actuatorType, QStringLiteral("motor"));
    QCOMPARE(functions[201].actuatorType, QStringLiteral("servo"));
    QVERIFY(functions[0].actuatorType.isEmpty()); // "DEFAULT" types nothing
    QVERIFY(functions[400].actuatorType.isEmpty());
    QVERIFY(functions[400].excludeFromActuatorTesting);
    QCOMPARE(functions[104].note, QStringLiteral("Check rotation"));
    QVERIFY(functions[104].noteCondition.evaluate());

    const Mixer::ActuatorTypes& types = loaded->metadata->actuatorTypes();
    QCOMPARE(types.keys(), (QStringList { "DEFAULT", "gimbal", "motor", "servo" }));
    // NaN is unequal to itself, so the default is tested with isnan and not against a value.
    QVERIFY(std::isnan(types["motor"].values.defaultVal));
    QCOMPARE(types["motor"].labelIndexOffset, 1);
    QCOMPARE(types["motor"].perItemParameters.size(), 1);
    QCOMPARE(types["motor"].perItemParameters.first().displayOption, Parameter::DisplayOption::Bitset);
    QVERIFY(types["servo"].values.reversible);
    QCOMPARE(types["servo"].values.min, -1.0f);

    const Mixer::MixerOptions& options = loaded->metadata->mixerOptions();
    QCOMPARE(options.size(), 2);
    QCOMPARE(options[0].type, QStringLiteral("multirotor"));
    QCOMPARE(options[0].actuators.size(), 1);
    const Mixer::MixerOption::ActuatorGroup& motors = options[0].actuators.first();
    QCOMPARE(motors.count, QStringLiteral("CA_ROTOR_COUNT"));
    // The count names a parameter here, so there is no fixed number and fixedCount stays 0.
    QCOMPARE(motors.fixedCount, 0);
    QVERIFY(motors.required);
    QCOMPARE(motors.perItemParameters.size(), 4);
    // The fourth item carries its meaning in function and its way of display in param; the two are
    // read separately.
    QCOMPARE(motors.perItemParameters[3].function, Mixer::Function::SpinDirection);
    QCOMPARE(motors.perItemParameters[3].param.displayOption, Parameter::DisplayOption::BoolTrueIfPositive);
}

// Each section is left out or null in some row, and null counts as missing. The last three rows
// have no top-level object, so they lack all three sections at once.
void tst_ActuatorMetadata::missingSectionRejects_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("no mixer_v1") << QByteArray(R"({"outputs_v1": [], "functions_v1": {}})");
    QTest::newRow("mixer_v1 null") << QByteArray(R"({"outputs_v1": [], "functions_v1": {}, "mixer_v1": null})");
    QTest::newRow("no outputs_v1") << QByteArray(R"({"functions_v1": {}, "mixer_v1": {}})");
    QTest::newRow("functions_v1 null") << QByteArray(R"({"outputs_v1": [], "functions_v1": null, "mixer_v1": {}})");
    QTest::newRow("not JSON") << QByteArray("{\"outputs_v1\": [");
    QTest::newRow("top level array") << QByteArray("[1, 2, 3]");
    QTest::newRow("empty") << QByteArray();
}

// A good document is parsed first, so that the rejected one has earlier results to clear away.
void tst_ActuatorMetadata::missingSectionRejects()
{
    QFETCH(QByteArray, json);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unknown 'supported-actions'")));
    bool ok = false;
    auto loaded = load(ActuatorTest::fixture(QStringLiteral("quad.json")), ok);
    QVERIFY(ok);
    // Becomes null when the output is deleted, which shows that the object is destroyed and not
    // merely taken off the list.
    QPointer<QObject> earlierOutput = loaded->outputs.get(0);

    // One ignoreMessage covers one message. A document that lacks all three sections must
    // therefore stop at the first missing one, as a second warning would fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Missing json section:")));
    QVERIFY(!loaded->metadata->parse(QJsonDocument::fromJson(json), loaded->outputs));
    QCOMPARE(loaded->outputs.count(), 0);
    // Waits with the event loop running, so a deletion that is put off until then also passes.
    QTRY_VERIFY(!earlierOutput);
}

// The last three columns are the counts that must remain. A row with an empty warning expects the
// element to be dropped silently, since any warning would fail in init.
void tst_ActuatorMetadata::malformedElementIsSkipped_data()
{
    QTest::addColumn<QByteArray>("outputs");
    QTest::addColumn<QByteArray>("functions");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("subgroupColumns");
    QTest::addColumn<int>("outputConfigParams");
    QTest::addColumn<int>("functionCount");

    const QByteArray channels = R"("channels": [{"label": "1", "param-index": 1}])";
    // The column with the unknown function is kept, so both columns remain; it merely loses its
    // meaning.
    QTest::newRow("unknown column function")
        << QByteArray(R"([{"subgroups": [{"per-channel-parameters": [{"name": "PWM_MAIN_FUNC${i}", "function": "speed"},
                        {"name": "PWM_MAIN_DIS${i}", "function": "disarmed"}], )"
               + channels + "}]}]")
        << QByteArray("{}") << "Unknown 'function': speed" << 2 << 0 << 0;
    // Both parameters remain, the one with the unknown function and the one with none. The double
    // space belongs to the expected text, because a plain string has to match the message exactly.
    QTest::newRow("unknown config function")
        << QByteArray(
               R"([{"parameters": [{"name": "PWM_MAIN_EN", "function": "primary-ish"}, {"name": "PWM_MAIN_TIM0"}]}])")
        << QByteArray("{}") << "Unknown function  primary-ish for param PWM_MAIN_EN" << 0 << 2 << 0;
    // 99999999999 doesn't fit a 32-bit key, whose maximum is 2147483647, and is dropped like
    // "abc". That leaves 101.
    QTest::newRow("function key not a number")
        << QByteArray("[]")
        << QByteArray(R"({"abc": {"label": "A"}, "101": {"label": "Motor 1"}, "99999999999": {"label": "B"}})")
        << QString() << 0 << 0 << 1;
    // A key must consist of digits alone: a sign, a space before or after, or a lone minus drops
    // the entry, so 104 is the one that stays.
    QTest::newRow("function key with a sign or spaces")
        << QByteArray("[]")
        << QByteArray(R"({"+101": {"label": "A"}, " 102": {"label": "B"}, "103 ": {"label": "C"}, "-": {"label": "D"},
                         "104": {"label": "Motor 4"}})")
        << QString() << 0 << 0 << 1;
    // An empty label and an absent one are treated alike; a note doesn't make up for the label.
    QTest::newRow("function without label")
        << QByteArray("[]")
        << QByteArray(R"({"101": {"label": ""}, "102": {"note": {"text": "x"}}, "103": {"label": "Motor 3"}})")
        << QString() << 0 << 0 << 1;
    QTest::newRow("function not an object")
        << QByteArray("[]") << QByteArray(R"({"101": 5, "102": "Motor 2", "103": {"label": "Motor 3"}})") << QString()
        << 0 << 0 << 1;
}

void tst_ActuatorMetadata::malformedElementIsSkipped()
{
    QFETCH(QByteArray, outputs);
    QFETCH(QByteArray, functions);
    QFETCH(QString, warning);
    QFETCH(int, subgroupColumns);
    QFETCH(int, outputConfigParams);
    QFETCH(int, functionCount);

    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    bool ok = false;
    auto loaded = load(document(outputs, functions, "{}"), ok);
    QVERIFY(ok);
    QCOMPARE(loaded->metadata->functions().size(), functionCount);
    // The rows about functions have an empty outputs array, so the count above was their whole
    // check.
    if (loaded->outputs.count() == 0) {
        return;
    }
    auto* const output = loaded->outputs.objectAt<ActuatorOutput*>(0);
    QCOMPARE(output->configParams()->count(), outputConfigParams);
    // Zero columns stands for an output with no subgroup at all, where there is nothing at index 0
    // to look up.
    if (subgroupColumns > 0) {
        auto* const subgroup = output->subgroups()->objectAt<ActuatorOutputSubgroup*>(0);
        QCOMPARE(subgroup->channelConfigs()->count(), subgroupColumns);
        QCOMPARE(
            subgroup->channelConfigs()->objectAt<ChannelConfig*>(0)->function(), ChannelConfig::Function::Unspecified);
        // PWM_MAIN_FUNC1 does exist, but its column has the unknown function, so it doesn't count
        // as an output function parameter.
        QVERIFY(output->hasExistingOutputFunctionParams() == false);
    }
}

// Values of the wrong JSON type are read as the default of the expected type, with no warning.
// Array elements that aren't objects are not skipped: each still yields an entry with defaults.
void tst_ActuatorMetadata::wrongTypesReadAsDefaults()
{
    const QByteArray outputs = R"([{"label": 5, "parameters": {"name": "x"}, "show-subgroups-if": 3,
        "subgroups": [{"label": ["a"], "per-channel-parameters": [{"name": 7, "index-offset": "one", "show-as": true}],
                       "channels": [{"label": null, "param-index": "3"}, 17]}]}, 3, "text"])";
    const QByteArray mixer = R"({"actuator-types": {"motor": {"function-min": "101", "values": [1]}},
        "config": [{"option": 1, "actuators": [{"count": true, "per-item-parameters": 5, "item-label-prefix": 4}]}, 7],
        "rules": [{"apply-identifiers": "x", "items": []}, "rule"]})";
    bool ok = false;
    auto loaded = load(document(outputs, R"({"101": {"label": "Motor 1", "note": 4}})", mixer), ok);
    QVERIFY(ok);
    // The object, the 3 and the "text" each make an output.
    QCOMPARE(loaded->outputs.count(), 3);
    auto* const output = loaded->outputs.objectAt<ActuatorOutput*>(0);
    QVERIFY(output->label().isEmpty());
    // The number given as a condition is no condition, so the groups stay visible.
    QVERIFY(output->groupsVisible());
    auto* const subgroup = output->subgroups()->objectAt<ActuatorOutputSubgroup*>(0);
    QCOMPARE(subgroup->channels()->count(), 2);
    // The string "3" is not converted to a number: the index falls back to 0. The same goes for
    // function-min, where "101" reads as 0.
    QCOMPARE(subgroup->channels()->objectAt<ActuatorOutputChannel*>(0)->paramIndex(), 0);
    // The name 7 reads as an empty string, so no parameter is found for the cell.
    QVERIFY(!subgroup->channels()
                 ->objectAt<ActuatorOutputChannel*>(0)
                 ->configInstances()
                 ->objectAt<ChannelConfigInstance*>(0)
                 ->fact());
    QCOMPARE(loaded->metadata->actuatorTypes()["motor"].functionMin, 0);
    QCOMPARE(loaded->metadata->mixerOptions().size(), 2);
    // A count of true is neither a number nor a parameter name and leaves 0.
    QCOMPARE(loaded->metadata->mixerOptions()[0].actuators.first().fixedCount, 0);
    QCOMPARE(loaded->metadata->rules().size(), 2);
    // The items are an array where an object is expected, which reads as no items; the rule itself
    // stays.
    QVERIFY(loaded->metadata->rules()[0].items.isEmpty());
}

// A list of fixed values is kept when it has one entry or exactly as many as the count. Two values
// fit a count of 2 but not 4, and a count taken from a parameter gives no fixed number that two
// values could match.
void tst_ActuatorMetadata::mixerPerItemValues_data()
{
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<bool>("kept");

    QTest::newRow("one value for any count") << QByteArray("4") << QByteArray("[0.5]") << true;
    QTest::newRow("one value per item") << QByteArray("2") << QByteArray("[0.5, -0.5]") << true;
    QTest::newRow("two values for four items") << QByteArray("4") << QByteArray("[0.5, -0.5]") << false;
    QTest::newRow("no values") << QByteArray("4") << QByteArray("[]") << false;
    QTest::newRow("count from a parameter") << QByteArray("\"CA_ROTOR_COUNT\"") << QByteArray("[1, 2]") << false;
}

void tst_ActuatorMetadata::mixerPerItemValues()
{
    QFETCH(QByteArray, count);
    QFETCH(QByteArray, values);
    QFETCH(bool, kept);

    // The count goes in as raw JSON, so a row can give a number or, with its own quotes, a
    // parameter name.
    const QByteArray mixer = R"({"actuator-types": {}, "config": [{"actuators": [{"count": )" + count
        + R"(, "per-item-parameters": [{"label": "Fixed", "value": )" + values
        + R"(}, {"label": "Tilt", "name": "CA_SV${i}_TL"}]}]}]})";
    if (!kept) {
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Invalid mixer param config: \\d+ , \\d+$")));
    }
    bool ok = false;
    auto loaded = load(document("[]", "{}", mixer), ok);
    QVERIFY(ok);
    const auto& items = loaded->metadata->mixerOptions().first().actuators.first().perItemParameters;
    // Dropping the fixed item must not take its neighbour along: "Tilt" is the last of two items
    // or the single one left.
    QCOMPARE(items.size(), kept ? 2 : 1);
    QCOMPARE(items.last().param.label, QStringLiteral("Tilt"));
}

// Two apply identifiers mean that each item list needs two entries. List "1" has three and is
// dropped with a warning, "x" is no number and is dropped silently, and 0 and 2 remain.
void tst_ActuatorMetadata::ruleItemsOfTheWrongLength()
{
    const QByteArray mixer
        = R"({"rules": [{"select-identifier": "servo-type", "apply-identifiers": ["servo-min", "servo-max"],
        "items": {"0": [{"min": -1}, {"max": 1, "hidden": true}],
                  "1": [{"min": 0}, {"max": 1}, {"default": 0}],
                  "x": [{}, {}],
                  "2": [{"default": 0.5, "disabled": true}, {}]}}]})";
    // The message quotes the refused list as compact JSON, and the whole text has to match.
    QTest::ignoreMessage(
        QtWarningMsg, R"(Rules: unexpected num items in  [{"min":0},{"max":1},{"default":0}] expected: 2)");
    bool ok = false;
    auto loaded = load(document("[]", "{}", mixer), ok);
    QVERIFY(ok);
    const Mixer::Rule& rule = loaded->metadata->rules().first();
    QCOMPARE(rule.items.keys(), (QList<qint32> { 0, 2 }));
    // The flags record whether a key was present, so an absent limit can be told from a limit of
    // 0.
    QVERIFY(rule.items[0][0].hasMin);
    QVERIFY(!rule.items[0][0].hasMax);
    QVERIFY(!rule.items[0][0].hasDefault);
    QCOMPARE(rule.items[0][0].min, -1.0f);
    QVERIFY(rule.items[0][1].hidden);
    QVERIFY(rule.items[2][0].hasDefault);
    QCOMPARE(rule.items[2][0].defaultVal, 0.5f);
    QVERIFY(rule.items[2][0].disabled);
}

// Runs on a QCoreApplication with no GUI; its event loop is enough for the QTRY check above.
QTEST_GUILESS_MAIN(tst_ActuatorMetadata)
#include "tst_ActuatorMetadata.moc"
