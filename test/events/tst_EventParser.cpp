// Event definitions from events metadata JSON: ids, version handling, namespaces, arguments whose
// type cannot be resolved, first definitions winning, protocols and navigation-mode groups.

#include "EventParser.h"
#include "EventsTestMetadata.h"
#include "ParsedEvent.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using events::parser::EventParser;
using nlohmann::json;

// Each test builds its own EventParser, so nothing carries over between tests. Documents go in as
// a json value through loadJson() or as text through loadFile(). Results are read back with
// parseEvent(), which returns null for an id without a definition, and with the lookup methods for
// enums, protocols and mode groups.
class tst_EventParser : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs a _data slot first and then the slot of the same name once for each row.
    void eventIdFromComponentAndEvent_data();
    void eventIdFromComponentAndEvent();
    void documentValidity_data();
    void documentValidity();
    void loadFile();
    void enumNamespaces();
    void unresolvableArgumentDropsOnlyThatEvent();
    void firstDefinitionWins();
    void componentWithoutNamespaceContributesNothing();
    void protocolsAndModeGroups();
    void failedLoadKeepsWhatWasRead();
    void selectProfile_data();
    void selectProfile();
};

namespace {

// Builds a small document around one event, so that a test can vary the two keys that make up the
// event's id.
json componentWithEvent(const std::string& componentKey, const std::string& eventKey, const std::string& name)
{
    json document = { { "version", 1 } };
    // nlohmann reads a brace list as an object when its elements are pairs that begin with a
    // string, and as an array otherwise, so the number of braces matters here.
    document["components"][componentKey] = { { "namespace", "ns" },
        { "event_groups",
            { { "default", { { "events", { { eventKey, { { "name", name }, { "message", "m" } } } } } } } } } };
    return document;
}

} // namespace

void tst_EventParser::eventIdFromComponentAndEvent_data()
{
    QTest::addColumn<QString>("componentKey");
    QTest::addColumn<QString>("eventKey");
    QTest::addColumn<uint>("expectedId");

    // An id holds the component in the top 8 bits and the event's own number in the lower 24: (1
    // << 24) | 100 is 16777316.
    QTest::newRow("component 1, event 100") << "1"
                                            << "100" << uint((1u << 24) | 100u);
    // The key is 16777316 and its low 24 bits are 100, so a key that already contains the
    // component gives the same id as the row above.
    QTest::newRow("sub-id keeps its low 24 bits") << "1" << QString::number((1 << 24) + 100) << uint((1u << 24) | 100u);
    // 257 is 0x101; its low 8 bits are 1, so the event lands in component 1.
    QTest::newRow("component keeps its low 8 bits") << "257"
                                                    << "5" << uint((1u << 24) | 5u);
    // 16777215 is the largest number that fits 24 bits. 200 is written unsigned because 200 << 24
    // is 3355443200, which is too large for a 32-bit int.
    QTest::newRow("component 200") << "200"
                                   << "16777215" << uint((200u << 24) | 0xFFFFFFu);
    // Reading stops at the first character that is not a digit: 1abc gives 1 and 7x gives 7. A key
    // without a leading digit fails the load instead, as a row of documentValidity_data() shows.
    QTest::newRow("trailing text after the number") << "1abc"
                                                    << "7x" << uint((1u << 24) | 7u);
}

void tst_EventParser::eventIdFromComponentAndEvent()
{
    QFETCH(QString, componentKey);
    QFETCH(QString, eventKey);
    QFETCH(uint, expectedId);

    EventParser parser;
    QVERIFY(parser.loadJson(componentWithEvent(componentKey.toStdString(), eventKey.toStdString(), "e")));
    events::EventRecord record;
    record.id = expectedId;
    const auto event = parser.parseEvent(record);
    // A null result means that the keys led to some other id than the expected one.
    QVERIFY(event);
    QCOMPARE(event->name(), std::string("e"));
    QCOMPARE(event->eventNamespace(), std::string("ns"));
    QCOMPARE(event->group(), std::string("default"));
}

void tst_EventParser::documentValidity_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("loads");
    // A document can load and still define no event, so the two results are separate columns.
    QTest::addColumn<bool>("hasDefinitions");

    QTest::newRow("version 1, no components") << QByteArray(R"({"version": 1})") << true << false;
    QTest::newRow("version 0") << QByteArray(R"({"version": 0, "components": {}})") << false << false;
    QTest::newRow("version missing") << QByteArray(R"({"components": {}})") << false << false;
    // The version has to be a JSON number; the same digit as text is refused.
    QTest::newRow("version not a number") << QByteArray(R"({"version": "1"})") << false << false;
    QTest::newRow("syntax error") << QByteArray(R"({"version": 1,)") << false << false;
    // The newline ends the comment and the braces balance, so the comment itself is the only
    // reason for the refusal.
    QTest::newRow("comments refused") << QByteArray("{\"version\": 1 // one\n}") << false << false;
    QTest::newRow("components not an object") << QByteArray(R"({"version": 1, "components": [1]})") << false << false;
    // An event needs its message. Without it the whole document fails, not just this event.
    QTest::newRow("event without message") << QByteArray(R"({"version": 1, "components": {"1": {"namespace": "a",
            "event_groups": {"g": {"events": {"1": {"name": "n"}}}}}}})")
                                           << false << false;
    // The key x has no digit to start from, unlike 7x in the id test.
    QTest::newRow("non-numeric event key") << QByteArray(R"({"version": 1, "components": {"1": {"namespace": "a",
            "event_groups": {"g": {"events": {"x": {"name": "n", "message": "m"}}}}}}})")
                                           << false << false;
    // This key lies above 18446744073709551615, the largest unsigned 64-bit value, so it cannot be
    // converted.
    QTest::newRow("out-of-range enum entry") << QByteArray(R"({"version": 1, "components": {"1": {"namespace": "a",
            "enums": {"e": {"type": "uint8_t", "entries": {"99999999999999999999": {"name": "n", "description": "d"}}}}}}})")
                                             << false << false;
    // A missing events object is allowed: the load succeeds and the group adds no definitions.
    QTest::newRow("group without events is empty")
        << QByteArray(R"({"version": 1, "components": {"1": {"namespace": "a", "event_groups": {"g": {}}}}})") << true
        << false;
    // Numbers and booleans are accepted as custom modes; text fails the load.
    QTest::newRow("custom mode of another kind") << QByteArray(R"({"version": 1, "components": {"1": {"namespace": "a",
            "navigation_mode_groups": {"groups": {"0": ["x"]}}}}})")
                                                 << false << false;
    QTest::newRow("the autopilot's document") << QByteArray(EventsTest::autopilotMetadata()) << true << true;
}

void tst_EventParser::documentValidity()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, loads);
    QFETCH(bool, hasDefinitions);

    // The document goes through a file because syntax errors and comments are met while text is
    // parsed, before a json value exists that loadJson() could take.
    QTemporaryDir dir;
    EventParser parser;
    QCOMPARE(parser.loadFile(EventsTest::writeFile(dir, "events.json", document).toStdString()), loads);
    QCOMPARE(parser.hasDefinitions(), hasDefinitions);
}

void tst_EventParser::loadFile()
{
    EventParser parser;
    // A path that cannot be opened gives false, and the same parser can still load a good file
    // afterwards.
    QVERIFY(!parser.loadFile("/nonexistent/events.json"));
    QVERIFY(!parser.loadFile(""));

    // A UTF-8 path with characters beyond ASCII.
    QTemporaryDir dir;
    // The two escaped bytes are the UTF-8 form of one letter. The dot after them is not a hex
    // digit, so it ends the escape.
    const QString path
        = EventsTest::writeFile(dir, QString::fromUtf8("ereignisse-\xc3\xa4.json"), EventsTest::autopilotMetadata());
    // The path is handed over as UTF-8 bytes, whatever the local encoding is.
    QVERIFY(parser.loadFile(path.toUtf8().toStdString()));
    events::EventRecord record;
    record.id = EventsTest::plainEvent;
    QVERIFY(parser.parseEvent(record));
    record.id = EventsTest::eventId(999);
    QVERIFY(!parser.parseEvent(record));
}

void tst_EventParser::enumNamespaces()
{
    // Component 1 owns mode_t in alpha. Component 2, in beta, refers to it once with the namespace
    // in front and once without.
    const json document = json::parse(R"({"version": 1, "components": {
        "1": {"namespace": "alpha", "enums": {"mode_t": {"type": "uint16_t", "description": "Modes",
                 "entries": {"3": {"name": "three", "description": "Three"}, "3 ": {"name": "dup", "description": "Dup"}}}},
              "event_groups": {"g": {"events": {
                 "1": {"name": "own", "message": "{1}", "arguments": [{"name": "a", "type": "mode_t"}]}}}}},
        "2": {"namespace": "beta", "event_groups": {"g": {"events": {
                 "1": {"name": "qualified", "message": "{1}", "arguments": [{"name": "a", "type": "alpha::mode_t"}]},
                 "2": {"name": "bare", "message": "{1}", "arguments": [{"name": "a", "type": "mode_t"}]}}}}}}})");
    EventParser parser;
    QVERIFY(parser.loadJson(document));

    const events::parser::EnumDescriptor* const mode = parser.lookupEnum("beta", "alpha::mode_t");
    QVERIFY(mode);
    // The pointers are compared: both lookups reach the one stored descriptor, which the events'
    // enumLink is checked against further down.
    QCOMPARE(mode, parser.lookupEnum("alpha", "mode_t"));
    QVERIFY(!parser.lookupEnum("beta", "mode_t"));
    QCOMPARE(mode->type, events::parser::UInt16);
    QCOMPARE(mode->description, std::string("Modes"));
    // The document sets neither a separator nor a bitfield flag, so these two are the defaults.
    QCOMPARE(mode->separator, std::string("|"));
    QVERIFY(!mode->isBitfield);
    // "3 " reads as 3 again: the first entry stays.
    QCOMPARE(int(mode->entries.size()), 1);
    QCOMPARE(mode->entries.at(3).name, std::string("three"));

    events::EventRecord record;
    record.id = EventsTest::eventId(1, 1);
    auto own = parser.parseEvent(record);
    QVERIFY(own);
    // The argument points at the stored enum and takes over its underlying type, here uint16_t.
    QCOMPARE(own->argument(0).enumLink, mode);
    QCOMPARE(own->argument(0).type, events::parser::UInt16);

    // eventId() takes the event first and the component second, so this is event 1 of component 2.
    record.id = EventsTest::eventId(1, 2);
    auto qualified = parser.parseEvent(record);
    QVERIFY(qualified);
    QCOMPARE(qualified->argument(0).enumLink, mode);
    QCOMPARE(qualified->eventNamespace(), std::string("beta"));

    record.id = EventsTest::eventId(2, 2);
    QVERIFY(!parser.parseEvent(record)); // a bare name resolves only in the event's own namespace
}

void tst_EventParser::unresolvableArgumentDropsOnlyThatEvent()
{
    // Event 1 uses an enum whose underlying type is not a known one, event 2 names a type that is
    // defined nowhere, and event 3 must survive its neighbours.
    const json document = json::parse(R"({"version": 1, "components": {"1": {"namespace": "a",
        "enums": {"bad_t": {"type": "uint128_t", "entries": {"1": {"name": "n", "description": "d"}}}},
        "event_groups": {"g": {"events": {
            "1": {"name": "uses_bad", "message": "m", "arguments": [{"name": "x", "type": "bad_t"}, {"name": "y", "type": "uint8_t"}]},
            "2": {"name": "unknown_type", "message": "m", "arguments": [{"name": "x", "type": "nothing"}]},
            "3": {"name": "fine", "message": "m", "type": "summary", "instance_arg_index": 0, "description": "d",
                  "arguments": [{"name": "x", "type": "int64_t", "description": "the x"}]}}}}}}})");
    EventParser parser;
    QVERIFY(parser.loadJson(document));
    // The enum with the unknown type is left out, which in turn leaves the first argument of event
    // 1 without a type.
    QVERIFY(!parser.lookupEnum("a", "bad_t"));

    events::EventRecord record;
    record.id = EventsTest::eventId(1);
    // The uint8_t argument could be resolved, but one bad argument is enough to drop the event.
    QVERIFY(!parser.parseEvent(record));
    record.id = EventsTest::eventId(2);
    QVERIFY(!parser.parseEvent(record));
    record.id = EventsTest::eventId(3);
    const auto fine = parser.parseEvent(record);
    QVERIFY(fine);
    QCOMPARE(fine->type(), std::string("summary"));
    QCOMPARE(fine->instanceArgIndex(), 0);
    QCOMPARE(fine->descriptor().description, std::string("d"));
    QCOMPARE(fine->numArguments(), 1);
    QCOMPARE(fine->argument(0).description, std::string("the x"));
    QCOMPARE(fine->argument(0).type, events::parser::Int64);

    // An argument without "type" is malformed, not unresolvable: the load fails.
    QVERIFY(!parser.loadJson(json::parse(R"({"version": 1, "components": {"1": {"namespace": "a",
        "event_groups": {"g": {"events": {"4": {"name": "n", "message": "m", "arguments": [{"name": "x"}]}}}}}}})")));
}

void tst_EventParser::firstDefinitionWins()
{
    EventParser parser;
    QVERIFY(parser.loadJson(componentWithEvent("1", "100", "first")));
    // Loads add up in one parser. This one succeeds as well, yet its event has an id that is
    // already taken and is ignored.
    QVERIFY(parser.loadJson(componentWithEvent("1", "100", "second")));
    events::EventRecord record;
    record.id = EventsTest::eventId(100);
    QCOMPARE(parser.parseEvent(record)->name(), std::string("first"));

    // Enums and mode groups keep their first definition as well.
    QVERIFY(parser.loadJson(json::parse(R"({"version": 1, "components": {"1": {"namespace": "ns",
        "enums": {"e": {"type": "uint8_t", "description": "one"}},
        "navigation_mode_groups": {"groups": {"0": [1]}}}}})")));
    // Group 0 keeps its 1 and is not merged with the 2, while group 1 is new and is added: the
    // first definition wins per group, not per component.
    QVERIFY(parser.loadJson(json::parse(R"({"version": 1, "components": {"1": {"namespace": "ns",
        "enums": {"e": {"type": "uint8_t", "description": "two"}},
        "navigation_mode_groups": {"groups": {"0": [2], "1": [3]}}}}})")));
    QCOMPARE(parser.lookupEnum("ns", "e")->description, std::string("one"));
    const EventParser::ModeGroups groups = parser.modeGroupsOfComponent(1);
    QCOMPARE(groups.at(0), std::set<uint32_t>({ 1 }));
    QCOMPARE(groups.at(1), std::set<uint32_t>({ 3 }));
}

void tst_EventParser::componentWithoutNamespaceContributesNothing()
{
    EventParser parser;
    // With a namespace these entries would count. Without one they are all skipped, and the load
    // still succeeds.
    QVERIFY(parser.loadJson(json::parse(R"({"version": 1, "components": {"1": {
        "supported_protocols": ["health_and_arming_check"],
        "navigation_mode_groups": {"groups": {"0": [1]}},
        "enums": {"e": {"type": "uint8_t"}},
        "event_groups": {"g": {"events": {"1": {"name": "n", "message": "m"}}}}}}})")));
    QVERIFY(!parser.hasDefinitions());
    QVERIFY(parser.protocolsOfComponent(1).empty());
    QVERIFY(parser.modeGroupsOfComponent(1).empty());
    // The enum is not filed under an empty namespace either.
    QVERIFY(!parser.lookupEnum("", "e"));
}

void tst_EventParser::protocolsAndModeGroups()
{
    EventParser parser;
    QVERIFY(parser.loadJson(json::parse(EventsTest::autopilotMetadata())));
    QCOMPARE(parser.protocolsOfComponent(1), std::set<std::string>({ "health_and_arming_check" }));
    // A component that the document does not describe gives an empty set, not an error.
    QVERIFY(parser.protocolsOfComponent(2).empty());
    const EventParser::ModeGroups groups = parser.modeGroupsOfComponent(1);
    QCOMPARE(int(groups.size()), 4);
    QCOMPARE(groups.at(0), std::set<uint32_t>({ 65536, 131072 }));
    QCOMPARE(groups.at(2), std::set<uint32_t>({ 262144, 1 })); // a boolean counts as 0 or 1
    QVERIFY(parser.modeGroupsOfComponent(2).empty());
}

void tst_EventParser::failedLoadKeepsWhatWasRead()
{
    // The enums of the first pass are read before the event's missing name fails the load.
    EventParser parser;
    QVERIFY(!parser.loadJson(json::parse(R"({"version": 1, "components": {"1": {"namespace": "a",
        "enums": {"e": {"type": "uint8_t"}},
        "event_groups": {"g": {"events": {"1": {"message": "m"}}}}}}})")));
    // A false result therefore does not mean an unchanged parser: the enum can be looked up,
    // although no event was added.
    QVERIFY(parser.lookupEnum("a", "e"));
    QVERIFY(!parser.hasDefinitions());
}

void tst_EventParser::selectProfile_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("expected");

    // normal and dev are accepted; release and the empty text leave the profile as it was.
    QTest::newRow("normal") << "normal"
                            << "normal";
    QTest::newRow("dev") << "dev"
                         << "dev";
    QTest::newRow("other keeps the default") << "release"
                                             << "dev";
    QTest::newRow("empty keeps the default") << ""
                                             << "dev";
}

void tst_EventParser::selectProfile()
{
    QFETCH(QString, profile);
    QFETCH(QString, expected);

    EventParser parser;
    // dev is the starting value, which the last two rows expect to find unchanged.
    QCOMPARE(parser.profile(), std::string("dev"));
    parser.selectProfile(profile.toStdString());
    QCOMPARE(QString::fromStdString(parser.profile()), expected);
}

// No test here needs a window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_EventParser)
#include "tst_EventParser.moc"
