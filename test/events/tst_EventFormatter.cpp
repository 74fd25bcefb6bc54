// Message templates expanded with an event's arguments through this system's HTML formatters:
// argument references with precision and units, enums and bitfields, profiles, link tags, escapes
// and trimming; the argument block read by type.

#include "EventFormatter.h"
#include "EventParser.h"
#include "EventsTestMetadata.h"
#include "ParsedEvent.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

#include <limits>

using events::parser::EventParser;

// Sends metadata and argument bytes through the parser and checks the texts and numbers that come
// out. A formatting test parses a record into an event, gives it to formatText with a template and
// compares the result. initTestCase loads the shared _parser once and installs the HTML formatters
// in it, and _event draws on that parser. Tests that need another profile, another document or
// other formatters build their own, so the shared one keeps its state. Each _data slot fills the
// rows for the slot of the same name.
class tst_EventFormatter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formatText_data();
    void formatText();
    void profiles_data();
    void profiles();
    void argumentBlock_data();
    void argumentBlock();
    void argumentPastTheBlockReadsZero();
    void defaultFormattersLeaveTextAlone();

private:
    std::unique_ptr<events::parser::ParsedEvent> _event(uint8_t sensorBits) const;

    EventParser _parser;
};

namespace {

// Arguments: uint8_t 5, float 3.14159, an enum (1 = "Armed"), a bitfield, and a signed enum.
const char* const formatterMetadata = R"({"version": 1, "components": {"1": {"namespace": "t",
    "enums": {
        "state_t": {"type": "uint8_t", "entries": {"1": {"name": "armed", "description": "Armed <now>"}}},
        "bits_t": {"type": "uint8_t", "is_bitfield": true, "separator": " + ",
            "entries": {"1": {"name": "b0", "description": "Bit0"}, "4": {"name": "b2", "description": "Bit2"}}},
        "signed_t": {"type": "int8_t", "entries": {"18446744073709551615": {"name": "m1", "description": "MinusOne"}}}},
    "event_groups": {"default": {"events": {
        "1": {"name": "e", "message": "", "arguments": [
            {"name": "count", "type": "uint8_t"}, {"name": "level", "type": "float"},
            {"name": "state", "type": "state_t"}, {"name": "bits", "type": "bits_t"},
            {"name": "signed", "type": "signed_t"}]}}}}}}})";

} // namespace

void tst_EventFormatter::initTestCase()
{
    QVERIFY(_parser.loadJson(nlohmann::json::parse(formatterMetadata)));
    events::parser::installHtmlFormatters(_parser.formatters());
}

// Values follow the five arguments of event 1 in the metadata above, 1 + 4 + 1 + 1 + 1 = 8 bytes.
// Only the bitfield, the fourth, is left to the caller.
std::unique_ptr<events::parser::ParsedEvent> tst_EventFormatter::_event(uint8_t sensorBits) const
{
    const EventsTest::Arguments arguments
        = EventsTest::Arguments().add(uint8_t(5)).add(3.14159f).add(uint8_t(1)).add(sensorBits).add(int8_t(-1));
    return _parser.parseEvent(arguments.record(EventsTest::eventId(1)));
}

void tst_EventFormatter::formatText_data()
{
    QTest::addColumn<QString>("text");
    // Goes into argument 4; rows that do not refer to that argument pass 0.
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << "n={1}" << 0 << "n=5";
    // Without a precision the float appears with up to six significant digits.
    QTest::newRow("float default notation") << "{2}" << 0 << "3.14159";
    QTest::newRow("float with precision") << "{2:.2}" << 0 << "3.14";
    QTest::newRow("float with precision 0") << "{2:.0}" << 0 << "3";
    QTest::newRow("unit after the number") << "{1m}" << 0 << "5 m";
    QTest::newRow("unit after a colon") << "{1:m}" << 0 << "5 m";
    // Splits into argument 2, precision 1 and unit m/s: 3.14159 becomes 3.1, and a blank is put
    // before the unit.
    QTest::newRow("precision and unit") << "{2:.1m/s}" << 0 << "3.1 m/s";
    QTest::newRow("unit m_v shown as m") << "{1m_v}" << 0 << "5 m";
    QTest::newRow("hexadecimal reference") << "{0x1}" << 0 << "5";
    QTest::newRow("enum: its description, escaped") << "{3}" << 0 << "Armed &lt;now&gt;";
    // The unit is dropped, since an enum shows a description and not a number.
    QTest::newRow("enum with a unit") << "{3m}" << 0 << "Armed &lt;now&gt;";
    // Widened with its sign, the int8_t -1 becomes 18446744073709551615, the key of MinusOne.
    // Widened without it, the value would be 255 and match no entry.
    QTest::newRow("signed enum sign-extended") << "{5}" << 0 << "MinusOne";
    // 5 is 1 + 4, and both masks have an entry; the separator comes from the metadata.
    QTest::newRow("bitfield two known bits") << "{4}" << 5 << "Bit0 + Bit2";
    // 3 is 1 + 2, and 2 has no entry. The unknown part shows the whole value 3, not the remaining
    // bit 2.
    QTest::newRow("bitfield unknown bit") << "{4}" << 3 << "Bit0 + (unknown: 3)";
    QTest::newRow("bitfield zero") << "[{4}]" << 0 << "[]";
    // References count from 1 and this event has five arguments, so 0 here and 6 in the next row
    // are no references and stay as text.
    QTest::newRow("argument 0 stays") << "{0} & {1}" << 0 << "{0} &amp; 5";
    QTest::newRow("argument past the last stays") << "{6}" << 0 << "{6}";
    QTest::newRow("no number stays") << "{x}<" << 0 << "{x}&lt;";
    QTest::newRow("unclosed brace stays") << "{1" << 0 << "{1";
    QTest::newRow("param tag") << "Set <param>MPC_XY</param> now" << 0
                               << "Set <a href=\"param://MPC_XY\">MPC_XY</a> now";
    // The ampersand in the address is escaped too, because the address ends up inside an HTML
    // attribute.
    QTest::newRow("a tag with href") << "<a href=\"https://docs.example/x?a=1&b=2\">docs</a>" << 0
                                     << "<a href=\"https://docs.example/x?a=1&amp;b=2\">docs</a>";
    QTest::newRow("a tag without attribute")
        << "<a>https://example.org</a>" << 0 << "<a href=\"https://example.org\">https://example.org</a>";
    // Among these rows only https addresses become links. With http, javascript or file the
    // content stays and the link is dropped.
    QTest::newRow("a tag with a plain http link: text only")
        << "<a href=\"http://example.org\">site</a>" << 0 << "site";
    QTest::newRow("a tag with a javascript link: text only") << "<a href=\"javascript:alert(1)\">x</a>" << 0 << "x";
    QTest::newRow("a tag with a file link: text only") << "<a>file:///etc/passwd</a>" << 0 << "file:///etc/passwd";
    // A quote behind a backslash does not end the attribute. The whole text up to the last quote
    // is the address, and its quotes come out as entities with their backslashes kept, so onclick
    // never becomes an attribute.
    QTest::newRow("quote in an allowed link cannot leave the attribute")
        << "<a href=\"https://e.org/\\\" onclick=\\\"x\">y</a>" << 0
        << "<a href=\"https://e.org/\\&quot; onclick=\\&quot;x\">y</a>";
    QTest::newRow("link content escaped")
        << "<a href=\"https://e.org\">a<b</a>" << 0 << "<a href=\"https://e.org\">a&lt;b</a>";
    // An unknown tag takes its content with it, unlike a refused link, which keeps its text.
    QTest::newRow("unknown tag disappears with its content") << "a<b>bold</b>c" << 0 << "ac";
    QTest::newRow("script tag disappears") << "x<script>alert(1)</script>y" << 0 << "xy";
    // Without a closing tag there is no element to drop, so the characters are kept and escaped.
    QTest::newRow("unclosed tag is literal") << "a <b>c" << 0 << "a &lt;b&gt;c";
    QTest::newRow("text escaped") << "1 < 2 & \"3\" > 0" << 0 << "1 &lt; 2 &amp; &quot;3&quot; &gt; 0";
    // The backslash is consumed and turns the opening tag into text; the closing tag then has no
    // partner and is escaped as well.
    QTest::newRow("backslash before less-than") << "\\<param>X</param>" << 0 << "&lt;param&gt;X&lt;/param&gt;";
    QTest::newRow("backslash before a brace") << "\\{1}" << 0 << "{1}";
    QTest::newRow("backslash before a backslash") << "a\\\\b" << 0 << "a\\b";
    // The content of a kept section is expanded like any other text: the reference gives 5 and the
    // unknown tag vanishes. No profile was selected in this parser, so dev is kept by default.
    QTest::newRow("references inside a kept profile") << "<profile name=\"dev\">{1}<b>x</b></profile>" << 0 << "5";
    QTest::newRow("trimmed") << " \n\t {1} items \r\n" << 0 << "5 items";
    QTest::newRow("only blanks") << " \n " << 0 << "";
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // the C would otherwise become part of it.
    QTest::newRow("utf-8 passes") << QString::fromUtf8("Temperatur {1} \xc2\xb0"
                                                       "C")
                                  << 0
                                  << QString::fromUtf8("Temperatur 5 \xc2\xb0"
                                                       "C");
}

void tst_EventFormatter::formatText()
{
    QFETCH(QString, text);
    QFETCH(int, bits);
    QFETCH(QString, expected);

    const auto event = _event(uint8_t(bits));
    QVERIFY(event);
    QCOMPARE(QString::fromStdString(events::parser::formatText(*event, text.toStdString())), expected);
}

void tst_EventFormatter::profiles_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("dev keeps dev") << "dev"
                                   << "a<profile name=\"dev\">b</profile>c"
                                   << "abc";
    // A leading exclamation mark inverts the comparison: the section is kept under every selected
    // profile except the one named.
    QTest::newRow("dev drops !dev") << "dev"
                                    << "a<profile name=\"!dev\">b</profile>c"
                                    << "ac";
    QTest::newRow("dev drops normal") << "dev"
                                      << "a<profile name=\"normal\">b</profile>c"
                                      << "ac";
    QTest::newRow("normal keeps !dev") << "normal"
                                       << "a<profile name=\"!dev\">b</profile>c"
                                       << "abc";
    // A section without a usable name is not filtered. This row and the next two cover a missing
    // attribute, an empty name and a different key.
    QTest::newRow("no attribute keeps") << "normal"
                                        << "a<profile>b</profile>c"
                                        << "abc";
    QTest::newRow("empty name keeps") << "normal"
                                      << "a<profile name=\"\">b</profile>c"
                                      << "abc";
    QTest::newRow("other key keeps") << "normal"
                                     << "a<profile kind=\"dev\">b</profile>c"
                                     << "abc";
}

void tst_EventFormatter::profiles()
{
    QFETCH(QString, profile);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // A parser of its own, because selectProfile changes the parser's state and _parser is shared
    // with the other tests.
    EventParser parser;
    QVERIFY(parser.loadJson(nlohmann::json::parse(formatterMetadata)));
    events::parser::installHtmlFormatters(parser.formatters());
    parser.selectProfile(profile.toStdString());
    // The block can be empty, since none of the texts refers to an argument.
    const auto event = parser.parseEvent(EventsTest::Arguments().record(EventsTest::eventId(1)));
    QCOMPARE(QString::fromStdString(events::parser::formatText(*event, text.toStdString())), expected);
}

void tst_EventFormatter::argumentBlock_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("asUnsigned");

    // The generic lambda keeps the type of its argument, so le(uint8_t(65)) is one byte and
    // le(2.75f) four.
    const auto le = [](auto value) { return EventsTest::Arguments().add(value).bytes(); };
    // An 8-bit value must print as the number 65 and not as the character with that code.
    QTest::newRow("uint8 as a number") << "uint8_t" << le(uint8_t(65)) << "65" << quint64(65);
    // The unsigned reading extends the sign to 64 bits: -3 becomes 18446744073709551613, not 253.
    QTest::newRow("int8 negative") << "int8_t" << le(int8_t(-3)) << "-3" << quint64(uint64_t(-3));
    QTest::newRow("uint16") << "uint16_t" << le(uint16_t(65535)) << "65535" << quint64(65535);
    QTest::newRow("int16 negative") << "int16_t" << le(int16_t(-300)) << "-300" << quint64(uint64_t(-300));
    QTest::newRow("uint32") << "uint32_t" << le(uint32_t(4000000000u)) << "4000000000" << quint64(4000000000u);
    QTest::newRow("int32 negative") << "int32_t" << le(int32_t(-7)) << "-7" << quint64(uint64_t(-7));
    QTest::newRow("uint64") << "uint64_t" << le(uint64_t(18446744073709551615ull)) << "18446744073709551615"
                            << quint64(18446744073709551615ull);
    QTest::newRow("int64 negative") << "int64_t" << le(int64_t(-9)) << "-9" << quint64(uint64_t(-9));
    QTest::newRow("float fraction dropped") << "float" << le(2.75f) << "2.75" << quint64(2);
    // 17179869184 is 2 to the power of 34: a float holds it exactly, and it no longer fits in 32
    // bits. The text switches to the exponent form with six digits.
    QTest::newRow("float exponent form") << "float" << le(17179869184.0f) << "1.71799e+10" << quint64(17179869184ull);
    // C++ leaves the conversion of -2.5 or NaN to an unsigned integer undefined, so this row and
    // the next pin the result to 0.
    QTest::newRow("negative float clamped") << "float" << le(-2.5f) << "-2.5" << quint64(0);
    QTest::newRow("NaN as zero") << "float" << le(std::numeric_limits<float>::quiet_NaN()) << "nan" << quint64(0);
}

void tst_EventFormatter::argumentBlock()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(quint64, asUnsigned);

    // A uint8 first, so the value sits at offset 1.
    const std::string document
        = R"({"version": 1, "components": {"1": {"namespace": "t", "event_groups": {"g": {"events": {
        "1": {"name": "e", "message": "{2}", "arguments": [{"name": "a", "type": "uint8_t"}, {"name": "b", "type": ")"
        + type.toStdString() + R"("}]}}}}}}})";
    EventParser parser;
    QVERIFY(parser.loadJson(nlohmann::json::parse(document)));
    // The first pass only provides a record with the id and the leading byte; the value under test
    // is written into a copy of it, which is then parsed again.
    const auto event = parser.parseEvent(EventsTest::Arguments().add(uint8_t(0xAA)).record(EventsTest::eventId(1)));
    events::EventRecord record = event->record();
    // At offset 1 the wider types are not aligned, so they have to be read bytewise rather than
    // through a typed pointer.
    std::memcpy(record.arguments + 1, bytes.constData(), size_t(bytes.size()));
    const auto withValue = parser.parseEvent(record);
    QCOMPARE(QString::fromStdString(withValue->message()), text);
    // argumentAsUnsigned counts from 0 while the references in a text count from 1: index 1 and
    // the 2 in the message are the same argument.
    QCOMPARE(quint64(withValue->argumentAsUnsigned(1)), asUnsigned);
    // The neighbouring byte must still read as it was written.
    QCOMPARE(quint64(withValue->argumentAsUnsigned(0)), quint64(0xAA));
    QCOMPARE(quint64(withValue->argumentAsUnsigned(2)), quint64(0)); // no such argument
}

void tst_EventFormatter::argumentPastTheBlockReadsZero()
{
    // Five uint64 take 40 bytes; the sixth argument would pass the end of the block.
    std::string arguments;
    // The comma goes before each entry except the first, which keeps the joined list valid JSON.
    for (int i = 0; i < 6; ++i) {
        arguments += std::string(i ? "," : "") + R"({"name": "a", "type": "uint64_t"})";
    }
    EventParser parser;
    QVERIFY(parser.loadJson(nlohmann::json::parse(
        R"({"version": 1, "components": {"1": {"namespace": "t", "event_groups": {"g": {"events": {
        "1": {"name": "e", "message": "{5} {6}", "arguments": [)"
        + arguments + "]}}}}}}}")));
    events::EventRecord record;
    record.id = EventsTest::eventId(1);
    // With each byte set, any real read gives a value other than 0. The fifth argument covers the
    // bytes 32 to 39 and reads 18446744073709551615; the sixth would begin at 40, so its 0 shows
    // that nothing was read there.
    std::memset(record.arguments, 0xFF, sizeof(record.arguments));
    const auto event = parser.parseEvent(record);
    QCOMPARE(event->message(), std::string("18446744073709551615 0"));
    // Index 5 is the sixth argument, the one behind the end of the block.
    QCOMPARE(event->argumentAsUnsigned(5), uint64_t(0));
}

void tst_EventFormatter::defaultFormattersLeaveTextAlone()
{
    EventParser parser;
    QVERIFY(parser.loadJson(nlohmann::json::parse(formatterMetadata)));
    const auto event = parser.parseEvent(EventsTest::Arguments().add(uint8_t(5)).record(EventsTest::eventId(1)));
    // Without the HTML formatters nothing is escaped, and both kinds of link shrink to their
    // content.
    QCOMPARE(events::parser::formatText(*event, "a < <param>P</param> <a href=\"x\">y</a>"), std::string("a < P y"));

    // The event was parsed before these two were set and still uses them, so formatters are looked
    // up when the text is built, not when the event is parsed.
    parser.formatters().finalTransform = [](const std::string& text) { return "[" + text + "]"; };
    parser.formatters().intWithUnit
        = [](uint64_t value, const std::string& unit) { return std::to_string(value) + unit; };
    // The blanks are gone from inside the brackets, so trimming comes before finalTransform, which
    // then receives the finished text. The missing blank before the unit comes from the replaced
    // intWithUnit.
    QCOMPARE(events::parser::formatText(*event, " {1m} "), std::string("[5m]"));
}

QTEST_GUILESS_MAIN(tst_EventFormatter)
#include "tst_EventFormatter.moc"
