// Field and format definition syntax, and the decoding of single messages.

#include "../ULogTestWriter.h"
#include "Exception.h"
#include "Field.h"
#include "MessageFormat.h"
#include "Messages.h"

#include <QtTest/QtTest>

using namespace ulog_cpp;

namespace {

// Turns the outcome of a decode into text that a row can state: the message of a ParsingException,
// or an empty string when nothing was thrown. Exceptions of other types are not caught and leave
// this function.
QString parseError(const std::function<void()>& decode)
{
    try {
        decode();
    } catch (const ParsingException& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// The pointer leads into the array's own buffer, so the array must outlive whatever reads through
// it. The tests therefore keep each message in a named variable.
const uint8_t* u8(const QByteArray& bytes)
{
    return reinterpret_cast<const uint8_t*>(bytes.constData());
}

// The message part of a writer's bytes (the writer adds no file header unless asked).
QByteArray oneMessage(char type, const QByteArray& payload)
{
    // The result starts with the 2-byte size and the type, so the type is at index 2 and the
    // payload begins at index 3. For 'D' with the payload 01 00 2a the bytes are 03 00 44 01 00
    // 2a.
    return ULogTestWriter().message(type, payload).bytes;
}

} // namespace

class tst_ULogFormat : public QObject
{
    Q_OBJECT

private slots:
    void fieldDefinition_data();
    void fieldDefinition();
    void formatDefinition_data();
    void formatDefinition();
    void repeatedFieldNameKeepsLaterOffsets();
    void oversizedArrayIsRefused();
    void formatThatNestsItselfIsRefused_data();
    void formatThatNestsItselfIsRefused();
    void messageDecoding_data();
    void messageDecoding();
    void loggedStringLevel_data();
    void loggedStringLevel();
};

// An arrayLength of -1 stands for a field that is no array, which keeps it apart from an array of
// 0 elements. In rows with an error the columns after it are fillers, because the test returns
// before it looks at them.
void tst_ULogFormat::fieldDefinition_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("arrayLength");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("name");

    // The size covers the whole array: 4 elements of 4 bytes make 16.
    QTest::newRow("array of floats") << "float[4] lat"
                                     << ""
                                     << "float" << 4 << 16 << "lat";
    QTest::newRow("single float") << "float lat"
                                  << ""
                                  << "float" << -1 << 4 << "lat";
    QTest::newRow("empty array") << "uint8_t[0] seq"
                                 << ""
                                 << "uint8_t" << 0 << 0 << "seq";
    // The definition is split at the first space only, so the second one becomes the first
    // character of the name.
    QTest::newRow("two spaces keep the second") << "float  alt"
                                                << ""
                                                << "float" << -1 << 4 << " alt";
    QTest::newRow("name with a space") << "float alt extra"
                                       << ""
                                       << "float" << -1 << 4 << "alt extra";
    // A name may be empty as long as the space before it is there; the "no space" row shows the
    // refusal without it.
    QTest::newRow("empty name") << "float "
                                << ""
                                << "float" << -1 << 4 << "";
    // The count is read up to the first character that is no digit, so "3x" gives 3 elements and 3
    // bytes.
    QTest::newRow("count stops at a letter") << "int8_t[3x] result"
                                             << ""
                                             << "int8_t" << 3 << 3 << "result";
    // A type that is not built in is accepted by name. Its size stays 0 here because the format it
    // refers to is not known from the definition alone.
    QTest::newRow("nested type") << "pose_t pose"
                                 << ""
                                 << "pose_t" << -1 << 0 << "pose";
    QTest::newRow("missing bracket") << "int8_t[3 result"
                                     << "Invalid key format (missing ])"
                                     << "" << 0 << 0 << "";
    QTest::newRow("empty count") << "int8_t[] result"
                                 << "Invalid key format"
                                 << "" << 0 << 0 << "";
    QTest::newRow("negative count") << "int8_t[-2] result"
                                    << "Invalid key format"
                                    << "" << 0 << 0 << "";
    // This count is 2^31, one more than the largest int32.
    QTest::newRow("count beyond int32") << "int8_t[2147483648] result"
                                        << "Invalid key format"
                                        << "" << 0 << 0 << "";
    QTest::newRow("no space") << "float"
                              << "Invalid key format"
                              << "" << 0 << 0 << "";
    QTest::newRow("empty") << ""
                           << "Invalid key format"
                           << "" << 0 << 0 << "";
}

void tst_ULogFormat::fieldDefinition()
{
    QFETCH(QString, definition);
    QFETCH(QString, error);
    const std::string text = definition.toStdString();
    if (!error.isEmpty()) {
        // The field is built inside the lambda because the constructor itself is what throws.
        QCOMPARE(parseError([&] { Field field(text); }), error);
        return;
    }
    const Field field(text);
    QTEST(QString::fromStdString(field.type().name), "typeName");
    QTEST(int(field.arrayLength()), "arrayLength");
    QTEST(int(field.size()), "size");
    QTEST(QString::fromStdString(field.name()), "name");
    // Parsing alone leaves even a float field unresolved; for a format's fields that takes a
    // resolve() call. The key of an information message differs, as messageDecoding() checks.
    QVERIFY(!field.resolved());
}

void tst_ULogFormat::formatDefinition_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<int>("size");

    // The timestamp takes bytes 0 to 7, so seq starts at 8 and ends the format at 12 bytes.
    QTest::newRow("two fields") << "camera_capture:uint64_t timestamp;uint32_t seq;"
                                << "" << QList<int> { 0, 8 } << 12;
    QTest::newRow("no fields") << "camera_capture:"
                               << "" << QList<int> {} << 0;
    // Each offset is the sum of the sizes before it, with no alignment: x takes 1 byte, y 16 and z
    // 3, which gives 0, 1, 17 and 20, and the final bool brings the size to 21.
    QTest::newRow("arrays packed without gaps") << "a:uint8_t x;double[2] y;char[3] z;bool w;"
                                                << "" << QList<int> { 0, 1, 17, 20 } << 21;
    QTest::newRow("no colon") << "camera_capture"
                              << "Invalid message format (no :)" << QList<int> {} << 0;
    QTest::newRow("empty text") << ""
                                << "Invalid message format (no :)" << QList<int> {} << 0;
    QTest::newRow("last field unterminated") << "camera_capture:uint32_t seq;uint8_t result"
                                             << "Invalid message format (no ;)" << QList<int> {} << 0;
    // The colon and semicolon are in order here, so the error is the one that an empty Field
    // definition gives.
    QTest::newRow("empty field") << "camera_capture:;"
                                 << "Invalid key format" << QList<int> {} << 0;
}

void tst_ULogFormat::formatDefinition()
{
    QFETCH(QString, definition);
    QFETCH(QString, error);
    QFETCH(QList<int>, offsets);
    const std::string text = definition.toStdString();
    if (!error.isEmpty()) {
        QCOMPARE(parseError([&] { MessageFormat format(text); }), error);
        // The same text inside an 'F' message fails the same way.
        const QByteArray message = oneMessage('F', definition.toLatin1());
        QCOMPARE(parseError([&] { MessageFormat format(u8(message), message.size()); }), error);
        return;
    }
    // A good definition is decoded from an 'F' message, so this path covers the message header as
    // well as the text.
    const QByteArray message = oneMessage('F', definition.toLatin1());
    MessageFormat format(u8(message), message.size());
    QCOMPARE(QString::fromStdString(format.name()), definition.section(':', 0, 0));
    // None of the rows names a nested type, so an empty map is enough to resolve against. Offsets
    // and size are read only after this call.
    format.resolve({});
    QList<int> actual;
    for (const auto& field : format.fields()) {
        actual << field->offset();
    }
    QCOMPARE(actual, offsets);
    QTEST(int(format.size()), "size");
}

void tst_ULogFormat::repeatedFieldNameKeepsLaterOffsets()
{
    // The second 'x' still takes its 4 bytes, inside the nested type too, so 'y' sits at 8 and
    // the outer format's 'after' after the whole 12-byte inner one.
    FormatMap formats;
    formats["inner"] = std::make_shared<MessageFormat>("inner:uint32_t x;uint32_t x;uint32_t y;");
    formats["outer"] = std::make_shared<MessageFormat>("outer:inner in;uint8_t after;");
    // Every format gets the full map, because "outer" has to find "inner" there by its type name.
    for (auto& [name, format] : formats) {
        format->resolve(formats);
    }
    // Looked up by name, a repeated field gives the first one, at offset 0 and not at 4.
    QCOMPARE(formats["inner"]->field("x")->offset(), 0);
    QCOMPARE(formats["inner"]->field("y")->offset(), 8);
    QCOMPARE(formats["inner"]->size(), 12);
    QCOMPARE(formats["outer"]->field("in")->size(), 12);
    QCOMPARE(formats["outer"]->field("after")->offset(), 12);
    QCOMPARE(formats["outer"]->size(), 13);
}

void tst_ULogFormat::oversizedArrayIsRefused()
{
    // 2^28 doubles fit an int32 count, not an int32 byte size.
    QCOMPARE(parseError([] { Field field("double[268435456] huge"); }), QStringLiteral("Field size out of range"));
    FormatMap formats;
    // Alone, 2000000000 bytes still fit an int32, but two of them make 4000000000. The field of
    // "twice" can be parsed, since the size of "big" only comes in when the type is resolved; so
    // here resolve() has to refuse.
    formats["big"] = std::make_shared<MessageFormat>("big:uint8_t[2000000000] a;");
    formats["twice"] = std::make_shared<MessageFormat>("twice:big[2] b;");
    QCOMPARE(parseError([&] { formats["twice"]->resolve(formats); }), QStringLiteral("Field size out of range"));
}

void tst_ULogFormat::formatThatNestsItselfIsRefused_data()
{
    QTest::addColumn<QStringList>("definitions");
    QTest::addColumn<QString>("error");
    QTest::newRow("itself") << QStringList { "loop:uint8_t a;loop self;" } << "Message format nests itself: loop";
    // Here the loop takes two steps, from a to b and back to a, and the error names the format
    // that resolving began with.
    QTest::newRow("through another") << QStringList { "a:uint8_t x;b inner;", "b:a back;" }
                                     << "Message format nests itself: a";
}

void tst_ULogFormat::formatThatNestsItselfIsRefused()
{
    QFETCH(QStringList, definitions);
    QFETCH(QString, error);
    FormatMap formats;
    for (const QString& definition : definitions) {
        auto format = std::make_shared<MessageFormat>(definition.toStdString());
        // Nested types are looked up by format name, so the key has to be the name parsed from the
        // definition. The local pointer ends with each pass, which leaves the map as the owner.
        formats[format->name()] = format;
    }
    // A weak pointer watches the first format without keeping it alive, so it expires only when
    // the last shared reference has gone.
    std::weak_ptr<MessageFormat> first = formats.begin()->second;
    QCOMPARE(parseError([&] { formats.begin()->second->resolve(formats); }), error);
    // Refused without a loop of references: the formats go with the map.
    formats.clear();
    QVERIFY(first.expired());
}

void tst_ULogFormat::messageDecoding_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("value");

    // The first payload byte is the key's length, here 6 for "bool a", and nothing remains for the
    // value. The literal is split because \x06 directly before a 'b' would be read as one longer
    // hex escape.
    QTest::newRow("info with empty value") << oneMessage('I',
        QByteArray("\x06"
                   "bool a",
            7)) << "" << QByteArray();
    // The length claims 7 bytes where only 6 follow.
    QTest::newRow("info key too long") << oneMessage('I',
        QByteArray("\x07"
                   "bool a",
            7)) << "Key too long" << QByteArray();
    QTest::newRow("info too short") << oneMessage('I', QByteArray("\x00", 1)) << "message too short" << QByteArray();
    // The key length 0x0b is 11, the characters of "int32_t abc". With the length byte and a
    // 4-byte value that makes 16 bytes.
    QTest::newRow("info with value") << oneMessage('I',
        QByteArray("\x0b"
                   "int32_t abc\x01\x00\x00\x00",
            16)) << "" << QByteArray("\x01\x00\x00\x00", 4);
    // An 'M' payload has one more byte in front of the key length, so the claimed 7 is the second
    // byte.
    QTest::newRow("multi key too long") << oneMessage('M',
        QByteArray("\x00\x07"
                   "bool a",
            8)) << "Key too long" << QByteArray();
    // Two bytes hold the message id and no data. The next row adds a single byte and is accepted.
    QTest::newRow("data too short") << oneMessage('D', QByteArray("\x01\x00", 2)) << "message too short"
                                    << QByteArray();
    QTest::newRow("data with one byte") << oneMessage('D', QByteArray("\x01\x00\x2a", 3)) << ""
                                        << QByteArray("\x2a", 1);
    // The payload has the 8 bytes a sync message needs, so the error is about their content and
    // not their number.
    QTest::newRow("sync with wrong magic")
        << oneMessage('S', QByteArray(8, '\x2F')) << "Invalid sync magic bytes" << QByteArray();
    QTest::newRow("add too short") << oneMessage('A', QByteArray("\x00\x01\x00", 3)) << "message too short"
                                   << QByteArray();
    // Level, tag and timestamp take 1 + 2 + 8 = 11 bytes, which leaves none for the text.
    QTest::newRow("tagged string too short")
        << oneMessage('C', QByteArray(11, '0')) << "message too short" << QByteArray();
}

void tst_ULogFormat::messageDecoding()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, error);
    QFETCH(QByteArray, value);
    QByteArray decoded;
    // When a constructor throws, decoded is not assigned and stays empty, which is why every row
    // with an error expects an empty value.
    const QString actual = parseError([&] {
        switch (message.at(2)) {
        case 'I':
        case 'M': {
            const KeyedValue keyed(u8(message), message.size(), message.at(2) == 'M');
            // Inside the lambda a failed QVERIFY records the failure and leaves the lambda only;
            // the comparisons below still run.
            QVERIFY(keyed.key.resolved());
            // The bytes are copied out because the decoded object ends with this block.
            decoded = QByteArray(reinterpret_cast<const char*>(keyed.value.data()), int(keyed.value.size()));
            break;
        }
        case 'D': {
            const DataSample sample(u8(message), message.size());
            decoded = QByteArray(reinterpret_cast<const char*>(sample.data.data()), int(sample.data.size()));
            break;
        }
        case 'S':
            // The object is built and dropped at once, as only the exception matters; the same
            // holds for 'A' and 'C'.
            SyncMarker(u8(message), message.size());
            break;
        case 'A':
            AddLoggedMessage(u8(message), message.size());
            break;
        case 'C':
            LoggedString(u8(message), message.size(), true);
            break;
        }
    });
    QCOMPARE(actual, error);
    QCOMPARE(decoded, value);
}

void tst_ULogFormat::loggedStringLevel_data()
{
    QTest::addColumn<char>("level");
    QTest::addColumn<char>("stored");
    QTest::newRow("digit 3") << '3' << '3';
    // Both a digit above 7 and the plain byte 3, which lies below '0', are stored as '7'.
    QTest::newRow("digit 9") << '9' << '7';
    QTest::newRow("byte 3") << '\x03' << '7';
}

void tst_ULogFormat::loggedStringLevel()
{
    QFETCH(char, level);
    // The message must stay in a variable, because u8() hands out a pointer into it.
    const QByteArray message = ULogTestWriter().logged(level, 42, "hello").bytes;
    const LoggedString logged(u8(message), message.size(), false);
    QTEST(logged.logLevel, "stored");
    QCOMPARE(logged.timestamp, uint64_t(42));
    QCOMPARE(logged.message, std::string("hello"));
    QVERIFY(!logged.hasTag);
}

QTEST_GUILESS_MAIN(tst_ULogFormat)
#include "tst_ULogFormat.moc"
