// The data container's handling of each record, and typed reads of samples.

#include "../ULogTestWriter.h"
#include "DataContainer.h"
#include "SampleView.h"
#include "StreamReader.h"

#include <QtTest/QtTest>

using namespace ulog_cpp;

namespace {

// Feeds the whole log to the reader in one piece and then closes it with finish(). The container
// is shared with the reader and outlives it. Damage in the log ends up in the parse errors of the
// container, so tests check there and not for exceptions.
std::shared_ptr<DataContainer> read(const QByteArray& bytes, StorageMode mode = StorageMode::AllData)
{
    auto container = std::make_shared<DataContainer>(mode);
    StreamReader reader(container);
    reader.consume(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    reader.finish();
    return container;
}

// Converted to Qt strings so that a failed comparison prints the texts.
QStringList errors(const DataContainer& container)
{
    QStringList texts;
    for (const auto& error : container.parseErrors()) {
        texts << QString::fromStdString(error);
    }
    return texts;
}

// Calls the handler directly, returning the text of what it throws.
QString thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ExceptionBase& error) {
        // Only the library's own exceptions are turned into text; any other type passes through
        // and fails the test. An empty result therefore means that nothing was thrown, which the
        // header-only row of handlerRefusals() depends on.
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// The type decides how many bytes are written, so calls with plain integer literals name it:
// le<int16_t>(-3) gives two bytes where le(-3) would give four.
template <typename T> QByteArray le(T value)
{
    return ULogTestWriter::le(value);
}

// One sample of every kind the typed reads need, with a nested type and arrays.
ULogTestWriter typedLog(const QByteArray& sample)
{
    ULogTestWriter log;
    log.fileHeader(1).flagBits();
    log.format("vec_t:float x;float y;");
    // Fields lie back to back: f at 0, name at 4, none and code both at 12 because none is empty,
    // points at 16, ints at 32, flags at 38 and origin at 40, 48 bytes in all. typedSample() has
    // to follow this order, and shortSampleReadsFieldsBeforeItsEnd() cuts by these offsets.
    log.format("t:float f;char[8] name;uint8_t[0] none;char[4] code;vec_t[2] points;int16_t[3] ints;"
               "bool[2] flags;vec_t origin;");
    // The subscription has to precede the sample: data for an id that was not announced is
    // refused.
    log.addLogged(1, "t").data(1, sample);
    return log;
}

QByteArray typedSample()
{
    QByteArray sample = le(2.75f) + QByteArray("abc\0\0\0\0\0", 8) + QByteArray("ABCD");
    sample += le(1.0f) + le(2.0f) + le(3.0f) + le(4.0f);
    sample += le<int16_t>(-3) + le<int16_t>(300) + le<int16_t>(7);
    // The second flag is stored as 2 on purpose, so that a read has to turn a non-zero byte into 1
    // instead of passing it on.
    sample += QByteArray("\x00\x02", 2) + le(-5.5f) + le(6.5f);
    return sample;
}

} // namespace

class tst_DataContainer : public QObject
{
    Q_OBJECT

private slots:
    void undefinedNestedTypeLeavesHeaderIncomplete();
    void handlerRefusals_data();
    void handlerRefusals();
    void headerOnlyKeepsTheHeaderSection();
    void firstValuesStay();
    void multiInfoContinuations();
    void typedReads_data();
    void typedReads();
    void typedReadFailures_data();
    void typedReadFailures();
    void shortSampleReadsFieldsBeforeItsEnd();
    void subscriptionLookup();
};

void tst_DataContainer::undefinedNestedTypeLeavesHeaderIncomplete()
{
    ULogTestWriter log;
    log.fileHeader(1).flagBits().format("camera_capture:uint64_t timestamp;pose_t pose;");
    // The first subscription ends the header, and only then are nested types looked up. The
    // missing pose_t leaves the header unfinished, which is recorded as corruption but not as a
    // fatal error.
    log.addLogged(1, "camera_capture").data(1, QByteArray(8, '\0'));
    const auto container = read(log.bytes);
    QVERIFY(!container->headerParsed());
    QVERIFY(!container->hasFatalError());
    QCOMPARE(errors(*container), QStringList { "Message corruption detected" });

    DataContainer direct(StorageMode::AllData);
    // Accepting the format does not throw, since a nested type may still be defined by a later
    // one. The refusal comes from onHeaderComplete(), with a precise text that the reader replaces
    // by its general message.
    direct.onFormat(MessageFormat("camera_capture:uint64_t timestamp;pose_t pose;"));
    QCOMPARE(thrown([&] { direct.onHeaderComplete(); }), QStringLiteral("Message format not found: pose_t"));
    QVERIFY(!direct.headerParsed());
}

// The first column picks the record sent after a valid setup. An empty error text stands for a
// call that must be accepted.
void tst_DataContainer::handlerRefusals_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");
    QTest::newRow("repeated msg_id") << "add" << int(StorageMode::AllData) << "Duplicate AddLoggedMessage message ID";
    QTest::newRow("unknown format") << "unknown" << int(StorageMode::AllData)
                                    << "AddLoggedMessage message format not found";
    QTest::newRow("unannounced data") << "data" << int(StorageMode::AllData) << "Invalid subscription";
    // When only the header is kept, samples are dropped before their subscription is looked up, so
    // an unknown id is no error in this mode.
    QTest::newRow("unannounced data, header only") << "data" << int(StorageMode::HeaderOnly) << "";
    QTest::newRow("repeated format") << "format" << int(StorageMode::AllData) << "Duplicate message format";
}

void tst_DataContainer::handlerRefusals()
{
    QFETCH(QString, second);
    QFETCH(int, mode);
    DataContainer container { StorageMode(mode) };
    container.onFormat(MessageFormat("a:uint8_t x;"));
    container.onHeaderComplete();
    if (StorageMode(mode) == StorageMode::AllData) {
        AddLoggedMessage add;
        add.msgId = 1;
        add.messageName = "a";
        container.onAddLoggedMessage(add);
    }
    const QString error = thrown([&] {
        if (second == "add" || second == "unknown") {
            AddLoggedMessage add;
            // Each case breaks one rule only: "add" repeats id 1 with a known format, while
            // "unknown" takes a free id with a format that was never defined.
            add.msgId = second == "add" ? 1 : 2;
            add.messageName = second == "add" ? "a" : "b";
            container.onAddLoggedMessage(add);
        } else if (second == "data") {
            DataSample sample;
            sample.msgId = 9;
            container.onData(sample);
        } else {
            // The fields differ from the first definition, so the refusal rests on the name alone.
            container.onFormat(MessageFormat("a:uint16_t y;"));
        }
    });
    QTEST(error, "error");
}

void tst_DataContainer::headerOnlyKeepsTheHeaderSection()
{
    ULogTestWriter log;
    log.fileHeader(1).flagBits().format("a:uint8_t x;").info("char[1] k", "v").parameter("int32_t P", le(1));
    // The subscription in this line starts the data section; what follows it is what the
    // header-only mode is expected to leave out.
    log.defaultParameter("int32_t P", le(2), 1).addLogged(1, "a").data(1, "\x05").logged('6', 1, "s").dropout(3);
    log.parameter("int32_t P", le(9)).defaultParameter("int32_t Q", le(4), 2).info("char[1] late", "w");
    const auto headerOnly = read(log.bytes, StorageMode::HeaderOnly);
    QVERIFY(headerOnly->headerParsed());
    QVERIFY(headerOnly->parseErrors().empty());
    QVERIFY(headerOnly->subscriptionsById().empty());
    QVERIFY(headerOnly->loggedStrings().empty());
    QVERIFY(headerOnly->dropouts().empty());
    QVERIFY(headerOnly->changedParameters().empty());
    QCOMPARE(headerOnly->messageInfo().size(), size_t(1));
    QCOMPARE(headerOnly->initialParameters().size(), size_t(1));
    // Q's default comes after the subscription and is still kept, unlike the late info and the
    // parameter change. Defaults are therefore not limited to the header section.
    QCOMPARE(headerOnly->defaultParameters().size(), size_t(2));

    // Reads the same bytes in full, to show that the lists found empty above were left out by the
    // mode and not missing from the log.
    const auto all = read(log.bytes);
    QCOMPARE(all->findSubscription("a")->samples().size(), size_t(1));
    QCOMPARE(all->loggedStrings().size(), size_t(1));
    QCOMPARE(all->dropouts().size(), size_t(1));
    QCOMPARE(all->changedParameters().size(), size_t(1));
    QCOMPARE(all->messageInfo().size(), size_t(2));
}

void tst_DataContainer::firstValuesStay()
{
    ULogTestWriter log;
    log.fileHeader(1).flagBits().info("int32_t k", le(1)).info("int32_t k", le(2));
    log.parameter("int32_t P", le(3)).parameter("int32_t P", le(4)).format("a:uint8_t x;").addLogged(1, "a");
    // After the subscription a parameter record counts as a change. Changes are kept one by one,
    // even for the same name, while repeated values in the header leave the first one in place.
    log.parameter("int32_t P", le(5)).parameter("int32_t P", le(6));
    const auto container = read(log.bytes);
    QCOMPARE(container->messageInfo().at("k").value, std::vector<uint8_t>({ 1, 0, 0, 0 }));
    QCOMPARE(container->initialParameters().at("P").value, std::vector<uint8_t>({ 3, 0, 0, 0 }));
    QCOMPARE(container->changedParameters().size(), size_t(2));
    QCOMPARE(container->changedParameters().at(1).value, std::vector<uint8_t>({ 6, 0, 0, 0 }));
}

void tst_DataContainer::multiInfoContinuations()
{
    ULogTestWriter log;
    // The last argument marks a continuation. "cd" joins the list started by "ab", and "ef" starts
    // a second one, so m ends up as two lists with two parts and one part.
    log.fileHeader(1).flagBits().multiInfo("char[2] m", "ab", false).multiInfo("char[2] m", "cd", true);
    log.multiInfo("char[2] m", "ef", false).multiInfo("char[2] n", "gh", true).format("a:uint8_t x;").addLogged(1, "a");
    const auto container = read(log.bytes);
    const auto& values = container->messageInfoMulti().at("m");
    QCOMPARE(values.size(), size_t(2));
    QCOMPARE(values.at(0).size(), size_t(2));
    QCOMPARE(values.at(1).size(), size_t(1));
    // A continuation without a first part is refused as corruption.
    QCOMPARE(errors(*container), QStringList { "Message corruption detected" });
    // The refused continuation still leaves an entry for n, with nothing in it, so finding a key
    // here does not mean that there is a value.
    QVERIFY(container->messageInfoMulti().at("n").empty());
}

void tst_DataContainer::typedReads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("asDouble");
    QTest::addColumn<qint64>("asInteger");

    // Conversion to an integer cuts toward zero: 2.75 becomes 2, and -5.5 in a later row becomes
    // -5, not -6.
    QTest::newRow("float as integer truncates") << "f" << 2.75 << qint64(2);
    // An array read as a single number gives its first element.
    QTest::newRow("int16 array, first element") << "ints" << -3.0 << qint64(-3);
    QTest::newRow("int16 array by index") << "ints[1]" << 300.0 << qint64(300);
    QTest::newRow("nested array element field") << "points[1].y" << 4.0 << qint64(4);
    QTest::newRow("nested field") << "origin.x" << -5.5 << qint64(-5);
    QTest::newRow("bool array element") << "flags[1]" << 1.0 << qint64(1);
    QTest::newRow("bool array as a whole") << "flags" << 0.0 << qint64(0);
}

void tst_DataContainer::typedReads()
{
    QFETCH(QString, path);
    const auto container = read(typedLog(typedSample()).bytes);
    QVERIFY(container->headerParsed());
    const auto subscription = container->findSubscription("t");
    const SampleView view(subscription->samples().at(0), *subscription->format());

    // "name[index].child" walks arrays and nested types.
    const QStringList parts = path.split('.');
    // Resolves one part of the path, in the sample if there is no parent and otherwise inside the
    // parent. For "points[1].y" the first call gives the second point, (3, 4), and the next call
    // takes y from it, which is 4.
    auto resolve = [&](const QString& part, const FieldValue* parent) {
        const QString name = part.section('[', 0, 0);
        FieldValue value = parent ? (*parent)[name.toStdString()] : view[name.toStdString()];
        if (part.contains('[')) {
            // The text after the bracket is "1]", and dropping its last character leaves the
            // index.
            return value[part.section('[', 1).chopped(1).toInt()];
        }
        return value;
    };
    FieldValue value = resolve(parts.at(0), nullptr);
    for (int i = 1; i < parts.size(); ++i) {
        value = resolve(parts.at(i), &value);
    }
    QTEST(value.get<double>(), "asDouble");
    QTEST(qint64(value.get<int64_t>()), "asInteger");
    QCOMPARE(view["f"].get<uint32_t>(), 2u);
    // Text ends at the first zero byte, so the padding of name is gone, while code fills its four
    // bytes without a terminator and is read whole.
    QCOMPARE(std::get<std::string>(view["name"].native()), std::string("abc"));
    QCOMPARE(std::get<std::string>(view["code"].native()), std::string("ABCD"));
    QCOMPARE(view["flags"].get<int8_t>(), int8_t(0));
}

void tst_DataContainer::typedReadFailures_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("error");
    // An empty array has no first element to fall back on, so the read that works for other arrays
    // throws here.
    QTest::newRow("empty array as float") << "none"
                                          << "Cannot convert empty vector to non-vector type";
    QTest::newRow("text as double") << "code"
                                    << "Assign strings and non-string types";
    QTest::newRow("nested as basic") << "origin"
                                     << "Can't get nested field as basic type. Field origin";
    QTest::newRow("unknown field") << "missing"
                                   << "Field not found: missing";
    QTest::newRow("element of a single value") << "f[0]"
                                               << "Can not access array element of non-array field";
    // The array has three elements, so 3 is the first index past its end.
    QTest::newRow("element past the end") << "ints[3]"
                                          << "Array index out of range: 3";
}

void tst_DataContainer::typedReadFailures()
{
    QFETCH(QString, field);
    const auto container = read(typedLog(typedSample()).bytes);
    const auto subscription = container->findSubscription("t");
    const SampleView view(subscription->samples().at(0), *subscription->format());
    // Lookup, indexing and conversion all run inside the call, so a row passes whichever of these
    // steps throws.
    const QString error = thrown([&] {
        const std::string name = field.section('[', 0, 0).toStdString();
        if (field.contains('[')) {
            view[name][field.section('[', 1).chopped(1).toInt()].get<float>();
        } else {
            view[name].get<float>();
        }
    });
    QTEST(error, "error");
}

void tst_DataContainer::shortSampleReadsFieldsBeforeItsEnd()
{
    // The sample stops inside 'code': 'f' and 'name' still read, 'code' and later fields do not.
    const auto container = read(typedLog(typedSample().left(14)).bytes);
    const auto subscription = container->findSubscription("t");
    const SampleView view(subscription->samples().at(0), *subscription->format());
    QCOMPARE(view["f"].get<float>(), 2.75f);
    QCOMPARE(std::get<std::string>(view["name"].native()), std::string("abc"));
    QCOMPARE(thrown([&] { view["code"].native(); }), QStringLiteral("Decoding fault, memory too short"));
    // Numeric reads past the end fail with a different text than character arrays do, and the same
    // goes for a member of a nested array below.
    QCOMPARE(thrown([&] { view["ints"].get<int>(); }), QStringLiteral("Unexpected data type size"));
    QCOMPARE(thrown([&] { view["points"][0]["x"].get<float>(); }), QStringLiteral("Unexpected data type size"));
}

void tst_DataContainer::subscriptionLookup()
{
    ULogTestWriter log;
    log.fileHeader(1).flagBits().format("a:uint8_t x;").format("b:uint8_t y;");
    // Ids 1 and 2 announce the same topic and multi id, id 3 is a second instance of it, and b
    // exists only with multi id 2.
    log.addLogged(1, "a").addLogged(2, "a").addLogged(3, "a", 1).addLogged(4, "b", 2);
    log.data(1, "\x01").data(2, "\x02").data(3, "\x03");
    const auto container = read(log.bytes);
    QCOMPARE(container->topicNames(), (std::set<std::string> { "a", "b" }));
    // All four stay reachable by message id, including id 2, which the lookup by name does not
    // return.
    QCOMPARE(container->subscriptionsById().size(), size_t(4));
    // Same name and multi id twice: the first stays under the name.
    QCOMPARE(container->findSubscription("a", 0)->announcement().msgId, uint16_t(1));
    QCOMPARE(container->findSubscription("a", 1)->samples().size(), size_t(1));
    // The multi id has to match exactly: b is there, but not as instance 0, and the lookup throws
    // instead of returning null.
    QCOMPARE(thrown([&] { container->findSubscription("b", 0); }), QStringLiteral("Subscription not found: b"));
}

// The container and the typed reads need no GUI, so this starts without one. The include below is
// needed because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_DataContainer)
#include "tst_DataContainer.moc"
