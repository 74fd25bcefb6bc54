// The real PX4 flight logs, read into a container, printed the way their reference printouts are.

#include "DataContainer.h"
#include "SampleView.h"
#include "StreamReader.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

using namespace ulog_cpp;

namespace {

// Takes the name with its ending, as it serves both the logs and the reference printouts. The file
// is opened without text mode, so the bytes arrive unchanged.
QByteArray readTestFile(const QString& name)
{
    QFile file(QStringLiteral(KVX_TESTDATA_DIR "/ulog/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot open %s", qPrintable(name));
    }
    return file.readAll();
}

// Chooses how the container is set up before the read. The choice may change where samples live,
// not what the container reports, and chunkedReadEqualsWholeRead() holds it to that.
enum class Memory {
    Own, // the container copies every sample
    Reserved, // the same, its memory reserved from the log's length
    Shared, // samples stay in the caller's bytes, which the container then keeps
};

// The log in chunks of chunkSize bytes (0: all at once).
std::shared_ptr<DataContainer> readBytes(const QByteArray& bytes, int chunkSize = 0, Memory memory = Memory::Own)
{
    auto container = std::make_shared<DataContainer>(StorageMode::AllData);
    if (memory == Memory::Reserved) {
        // Reserving, like sharing below, is done before the reader delivers its first message.
        container->reserve(size_t(bytes.size()));
    } else if (memory == Memory::Shared) {
        // Copying a QByteArray shares its buffer, so held and bytes give the same address. The
        // pointers passed to consume() below therefore lie inside the range given to
        // shareSource(), and the buffer lives on for as long as held does.
        const auto held = std::make_shared<const QByteArray>(bytes);
        container->shareSource(held, reinterpret_cast<const uint8_t*>(held->constData()), size_t(held->size()));
    }
    StreamReader reader(container);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    // For empty input read whole the step is 0, but the loop below then has nothing to cover and
    // does not run, so it cannot hang.
    const int step = chunkSize > 0 ? chunkSize : int(bytes.size());
    for (int position = 0; position < bytes.size(); position += step) {
        reader.consume(data + position, std::min(step, int(bytes.size()) - position));
    }
    // The reader must be told of the end before the container is handed out, since until then it
    // cannot know that no more bytes will come.
    reader.finish();
    return container;
}

std::shared_ptr<DataContainer> readLog(const QString& name)
{
    return readBytes(readTestFile(name + ".ulg"));
}

// Everything a container kept, one line per item: subscriptions with every sample's bytes,
// information, parameters, strings, dropouts and errors.
QStringList contents(const DataContainer& container)
{
    QStringList lines;
    // Errors enter by their number and not by their text.
    lines << QStringLiteral("header %1 fatal %2 errors %3")
                 .arg(container.headerParsed())
                 .arg(container.hasFatalError())
                 .arg(container.parseErrors().size());
    for (const auto& [id, subscription] : container.subscriptionsById()) {
        const auto& announcement = subscription->announcement();
        lines << QStringLiteral("subscription %1 %2 %3 samples %4")
                     .arg(id)
                     .arg(QString::fromStdString(announcement.messageName))
                     .arg(announcement.multiId)
                     .arg(subscription->samples().size());
        for (const auto& sample : subscription->samples()) {
            // The sample's raw bytes are written as hex, without decoding by the format, so any
            // differing byte shows up as a differing line.
            lines << QString::number(sample.msgId) + ' '
                    + QByteArray(reinterpret_cast<const char*>(sample.data.data()), qsizetype(sample.data.size()))
                          .toHex();
        }
    }
    // Information and parameter values are also compared as raw bytes, so text, numbers and values
    // of unusual length need no cases of their own.
    const auto value = [](const std::vector<uint8_t>& bytes) {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex();
    };
    for (const auto& [name, info] : container.messageInfo()) {
        // Giving arg() both texts in one call replaces the two markers in a single pass, so a '%'
        // within a name is not taken for a marker.
        lines << QStringLiteral("info %1 %2").arg(QString::fromStdString(name), value(info.value));
    }
    for (const auto& [name, values] : container.messageInfoMulti()) {
        // A name holds several values, and each value is itself a list of parts, hence the three
        // loops.
        for (const auto& parts : values) {
            for (const auto& part : parts) {
                lines << QStringLiteral("multi %1 %2").arg(QString::fromStdString(name), value(part.value));
            }
        }
    }
    for (const auto& [name, parameter] : container.initialParameters()) {
        lines << QStringLiteral("parameter %1 %2").arg(QString::fromStdString(name), value(parameter.value));
    }
    for (const auto& [name, parameter] : container.defaultParameters()) {
        lines << QStringLiteral("default %1 %2 %3")
                     .arg(QString::fromStdString(name), value(parameter.value))
                     .arg(parameter.defaultTypes);
    }
    for (const auto& parameter : container.changedParameters()) {
        lines << QStringLiteral("changed %1 %2")
                     .arg(QString::fromStdString(parameter.key.name()), value(parameter.value));
    }
    for (const auto& logged : container.loggedStrings()) {
        // The message goes in last, so no later arg() can replace something inside it that looks
        // like a marker.
        lines << QStringLiteral("string %1 %2 %3").arg(logged.timestamp).arg(QString::fromStdString(logged.message));
    }
    for (const auto& dropout : container.dropouts()) {
        lines << QStringLiteral("dropout %1").arg(dropout.durationMs);
    }
    return lines;
}

// Cuts the time to whole seconds and writes it as h:mm:ss. For 3725000000 the seconds are 3725,
// giving 1 hour, 62 % 60 = 2 minutes and 5 seconds, so "1:02:05". Hours are not padded and do not
// wrap at 24.
QString clock(uint64_t microseconds)
{
    const uint64_t seconds = microseconds / 1000000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The level is a digit character used as an index: '3' - '0' is 3, "ERROR". It must lie between
// '0' and '7', as there is no check before the table is read.
QString levelName(char level)
{
    static const char* names[] = { "EMERGENCY", "ALERT", "CRITICAL", "ERROR", "WARNING", "NOTICE", "INFO", "DEBUG" };
    return QString::fromLatin1(names[level - '0']);
}

QStringList expectedLines(const QString& name)
{
    QStringList lines = QString::fromUtf8(readTestFile(name)).split('\n');
    // The newline at the end of a file leaves an empty last entry after the split. Only trailing
    // ones go; the blank line in the middle of the information printout has to stay.
    while (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// An information value as the printout shows it: text for char arrays, a number otherwise.
QString infoValue(const Field& key, const std::vector<uint8_t>& value)
{
    // The field is given the start and end of the value's bytes, so it is used only while value is
    // alive.
    const FieldValue field(key, -1, value.data(), value.data() + value.size());
    const NativeValue native = field.native();
    if (const auto* text = std::get_if<std::string>(&native)) {
        // The length is passed along, so a zero byte inside the text does not cut it short.
        return QString::fromUtf8(text->data(), int(text->size()));
    }
    if (key.type().kind == ValueKind::Float || key.type().kind == ValueKind::Double) {
        // QString::number() writes a floating value with up to 6 significant digits by default,
        // and the reference lines have to match that.
        return QString::number(field.get<double>());
    }
    return QString::number(field.get<int64_t>());
}

// A text as Python's repr() writes it, which the printout uses for multi-part information.
QString pythonRepr(const QString& text)
{
    // Double quotes are used only if the text has a single quote and no double one: it's becomes
    // "it's". A text with both keeps single quotes outside and gets a backslash before each one
    // inside.
    const QChar quote = text.contains('\'') && !text.contains('"') ? QChar('"') : QChar('\'');
    QString out = quote;
    for (const QChar c : text) {
        if (c == '\\' || c == quote) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += QStringLiteral("\\n");
        } else if (c == '\r') {
            out += QStringLiteral("\\r");
        } else if (c == '\t') {
            out += QStringLiteral("\\t");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            // Other control characters become two hex digits, padded with a zero: character 1
            // gives \x01 and character 27 gives \x1b.
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
        } else {
            out += c;
        }
    }
    return out + quote;
}

// Bytes one sample carries once padding fields are left out, as the printout counts them.
int printedSize(const MessageFormat& format)
{
    // A format with uint64_t timestamp, float x and uint8_t[4] _padding0 counts 8 + 4 = 12 bytes,
    // although size() would give 16.
    int size = 0;
    for (const auto& field : format.fields()) {
        if (QString::fromStdString(field->name()).startsWith("_padding")) {
            continue;
        }
        if (field->type().kind == ValueKind::Nested) {
            // The nested format is measured by the same rule, so padding inside it is left out
            // too; size() would include it. A single nested field has arrayLength -1, which max()
            // turns into one element.
            size += printedSize(*field->type().nestedFormat) * std::max(1, int(field->arrayLength()));
        } else {
            // For built-in types size() already covers the whole array, so there is no
            // multiplication here.
            size += field->size();
        }
    }
    return size;
}

// Builds the whole printout as lines, in the order of the reference text, because the test
// compares the two lists directly. Spacing, rounding and sorting are therefore all part of the
// result.
QStringList infoPrintout(const DataContainer& container)
{
    QStringList lines;
    uint64_t last = 0;
    for (const auto& [id, subscription] : container.subscriptionsById()) {
        for (const auto& sample : subscription->samples()) {
            // The end of the log is the greatest timestamp over all topics, as no single topic
            // need hold the last sample. Each sample is read through a field named "timestamp", so
            // the log's formats must have one.
            last = std::max(last, SampleView(sample, *subscription->format())["timestamp"].get<uint64_t>());
        }
    }
    const uint64_t start = container.fileHeader().timestamp();
    // Both times are unsigned, so the difference is a duration only while the last sample is not
    // earlier than the start.
    lines << QStringLiteral("Logging start time: %1, duration: %2").arg(clock(start), clock(last - start));
    // This branch also keeps the mean below from dividing by a count of zero.
    if (container.dropouts().empty()) {
        lines << QStringLiteral("No Dropouts");
    } else {
        int total = 0;
        int longest = 0;
        for (const auto& dropout : container.dropouts()) {
            total += dropout.durationMs;
            longest = std::max<int>(longest, dropout.durationMs);
        }
        const int count = int(container.dropouts().size());
        lines << QStringLiteral("Dropouts: count: %1, total duration: %2 s, max: %3 ms, mean: %4 ms")
                     .arg(count)
                     .arg(total / 1000.0, 0, 'f', 1)
                     .arg(longest)
                     .arg(total / count);
    }
    lines << QStringLiteral("Info Messages:");
    for (const auto& [name, info] : container.messageInfo()) {
        lines << QStringLiteral(" %1: %2").arg(QString::fromStdString(name), infoValue(info.key, info.value));
    }
    if (!container.messageInfoMulti().empty()) {
        lines << QStringLiteral("Info Multiple Messages:");
        for (const auto& [name, values] : container.messageInfoMulti()) {
            QStringList outer;
            for (const auto& value : values) {
                QStringList inner;
                for (const auto& part : value) {
                    inner << pythonRepr(infoValue(part.key, part.value));
                }
                // The inner list joins the parts of one value and the outer one joins the values,
                // so parts a and b followed by a single part c come out as [['a', 'b'], ['c']].
                outer << '[' + inner.join(", ") + ']';
            }
            lines << QStringLiteral(" %1: [%2]").arg(QString::fromStdString(name), outer.join(", "));
        }
    }
    lines << QString();
    // A negative width aligns to the left and pads on the right, and longer text is not cut. The
    // first heading is padded from 38 to 41 characters, matching the data rows with their leading
    // space and 40 characters.
    lines << QStringLiteral("%1 %2, %3")
                 .arg(QStringLiteral("Name (multi id, message size in bytes)"), -41)
                 .arg(QStringLiteral("number of data points"), -7)
                 .arg(QStringLiteral("total bytes"), -10);
    // The map orders topics by name and multi id as one text, so an id of 10 would come before 2.
    // emplace() keeps the first entry if a key turns up again.
    std::map<std::string, std::shared_ptr<Subscription>> sorted;
    for (const auto& [id, subscription] : container.subscriptionsById()) {
        const auto& announcement = subscription->announcement();
        sorted.emplace(announcement.messageName + std::to_string(announcement.multiId), subscription);
    }
    for (const auto& [key, subscription] : sorted) {
        const auto& announcement = subscription->announcement();
        const int size = printedSize(*subscription->format());
        const int count = int(subscription->samples().size());
        if (count == 0) {
            continue; // the printout lists topics with data only
        }
        const QString nameId = QStringLiteral("%1 (%2, %3)")
                                   .arg(QString::fromStdString(announcement.messageName))
                                   .arg(announcement.multiId)
                                   .arg(size);
        // The count and the total are aligned to the right in 7 and 10 characters. The product is
        // computed in 64 bits: 1000 bytes times 3000000 samples would not fit an int.
        lines << QStringLiteral(" %1 %2 %3").arg(nameId, -40).arg(count, 7).arg(qint64(size) * count, 10);
    }
    return lines;
}

} // namespace

// Makes the enum usable as a test data column, which addColumn() and QFETCH need. The macro has to
// stand outside the namespace and before the first such use.
Q_DECLARE_METATYPE(Memory)

class tst_ULogSamples : public QObject
{
    Q_OBJECT

private slots:
    void loggedStrings_data();
    void loggedStrings();
    void appendedLogInformation();
    void chunkedReadEqualsWholeRead_data();
    void chunkedReadEqualsWholeRead();
};

void tst_ULogSamples::loggedStrings_data()
{
    QTest::addColumn<QString>("name");
    // Where the printout and the log's own bytes disagree: the printout's line that no string of
    // the log holds (-1: none), and the log's string that the printout does not show.
    QTest::addColumn<int>("printoutOnly");
    QTest::addColumn<QString>("logOnly");
    // The tagged strings, which the printout leaves out.
    QTest::addColumn<QStringList>("tagged");
    QTest::newRow("small") << "sample_log_small" << -1 << QString() << QStringList();
    // The 1 is an index, so the second line of the printout is the one set aside. The log's own
    // line ends in a tab, which has to match as well, and the tagged line is expected three times.
    QTest::newRow("tagged and default parameters") << "sample_logging_tagged_and_default_params" << 1
                                                   << "0:00:00 INFO: [logger] [logger] ./log/2022-04-29/08_45_27.ulg\t"
                                                   << QStringList(3, "0:00:00 INFO: tag 1: tagged message test");
    QTest::newRow("appended") << "sample_appended_multiple" << -1 << QString() << QStringList();
}

void tst_ULogSamples::loggedStrings()
{
    QFETCH(QString, name);
    const auto container = readLog(name);
    // A failed read is ruled out first, so that it is not reported as a mere difference in text.
    QVERIFY(!container->hasFatalError());
    QVERIFY(container->headerParsed());
    QFETCH(int, printoutOnly);
    QFETCH(QString, logOnly);
    QStringList lines;
    QStringList tagged;
    for (const auto& logged : container->loggedStrings()) {
        const QString text = QString::fromStdString(logged.message);
        // Tagged strings go into a list of their own, because the printout has no lines to compare
        // them with.
        if (logged.hasTag) {
            tagged << QStringLiteral("%1 %2: tag %3: %4")
                          .arg(clock(logged.timestamp), levelName(logged.logLevel))
                          .arg(logged.tag)
                          .arg(text);
        } else {
            lines << QStringLiteral("%1 %2: %3").arg(clock(logged.timestamp), levelName(logged.logLevel), text);
        }
    }
    QStringList expected = expectedLines(name + "_messages.txt");
    if (printoutOnly >= 0) {
        // Before either line is removed, the row's claim is checked: the printout's line must
        // really be absent from the log, and the log's line must be there exactly once. If the two
        // sides ever agree, the test fails instead of hiding it.
        QVERIFY(!lines.contains(expected.at(printoutOnly)));
        expected.removeAt(printoutOnly);
        QCOMPARE(lines.count(logOnly), 1);
        lines.removeOne(logOnly);
    }
    // What is left has to match in order and number, not just in content.
    QCOMPARE(lines, expected);
    QTEST(tagged, "tagged");
}

void tst_ULogSamples::appendedLogInformation()
{
    const auto container = readLog("sample_appended_multiple");
    QVERIFY(!container->hasFatalError());
    QVERIFY(container->headerParsed());
    const QStringList actual = infoPrintout(*container);
    const QStringList expected = expectedLines("sample_appended_multiple_info.txt");
    // The whole printout is compared at once, so this covers times, dropouts, information and the
    // topic table together.
    QCOMPARE(actual, expected);
}

void tst_ULogSamples::chunkedReadEqualsWholeRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<Memory>("memory");
    // Five ways of reading each of three logs make 15 rows. The reserved and shared cases are each
    // read both whole and in chunks, since a message cut by a chunk border is not in one piece in
    // the chunk that completes it.
    for (const char* name :
        { "sample_log_small", "sample_logging_tagged_and_default_params", "sample_appended_multiple" }) {
        const QString log = QString::fromLatin1(name);
        QTest::addRow("%s in 1-byte chunks", name) << log << 1 << Memory::Own;
        QTest::addRow("%s in 1-byte chunks, reserved", name) << log << 1 << Memory::Reserved;
        QTest::addRow("%s whole, reserved", name) << log << 0 << Memory::Reserved;
        QTest::addRow("%s whole, shared", name) << log << 0 << Memory::Shared;
        QTest::addRow("%s in 1000-byte chunks, shared", name) << log << 1000 << Memory::Shared;
    }
}

void tst_ULogSamples::chunkedReadEqualsWholeRead()
{
    QFETCH(QString, name);
    QFETCH(int, chunkSize);
    QFETCH(Memory, memory);
    const QByteArray bytes = readTestFile(name + ".ulg");
    // The reference is the plainest read: all bytes at once, with the container holding its own
    // copies.
    const QStringList whole = contents(*readBytes(bytes));
    // Guards against a pass in which both reads kept almost nothing.
    QVERIFY(whole.size() > 1000);
    // Read from a copy of the file's bytes that goes before the container is looked at, so that
    // samples kept in place must be kept alive by the container.
    QByteArray copy(bytes.constData(), bytes.size());
    const auto container = readBytes(copy, chunkSize, memory);
    // This gives up the local hold on the buffer. In the shared case the container's own reference
    // must now keep it, and contents() below reads every sample after this point.
    copy = QByteArray();
    const QStringList chunked = contents(*container);
    // Equal sizes make each index in the loop valid for both lists.
    QCOMPARE(chunked.size(), whole.size());
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Comparing line by line stops at the first difference and reports its number with both
        // texts.
        if (chunked.at(i) != whole.at(i)) {
            QFAIL(qPrintable(QStringLiteral("line %1: %2 against %3").arg(i).arg(chunked.at(i), whole.at(i))));
        }
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(tst_ULogSamples)
#include "tst_ULogSamples.moc"
