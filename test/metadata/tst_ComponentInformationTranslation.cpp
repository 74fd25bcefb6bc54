// Metadata translation: the rules of a metadata file's "translation" object applied with a TS
// fixture (paths, lists by index and by key, references, globals, plural and missing entries),
// the summary lookup by locale, the TS download over HTTP from a server on 127.0.0.1 (plain and
// ".xz"), the private unique output files, and the whole request sequence of a vehicle over UDP.

#include "CompInfoParam.h"
#include "ComponentInformationManager.h"
#include "ComponentInformationTranslation.h"
#include "FTPManager.h"
#include "KVXCachedFileDownload.h"
#include "KVXNumericHelpers.h"
#include "KVXTemporaryFile.h"
#include "MetadataTestFixture.h"
#include "TestVehicleComponentInformation.h"
#include "VehicleCommandQueue.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <lzma.h>

namespace {

// Encodes in one call. The bound is the largest size a stream for this input can need, so the
// buffer is allocated at that size first and cut back to outPos, which the encoder moves from 0 to
// the end of what it wrote.
QByteArray xz(const QByteArray& plain)
{
    QByteArray out(int(lzma_stream_buffer_bound(size_t(plain.size()))), '\0');
    size_t outPos = 0;
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(plain.constData()),
        size_t(plain.size()), reinterpret_cast<uint8_t*>(out.data()), &outPos, size_t(out.size()));
    out.resize(qsizetype(outPos));
    return out;
}

// Starts from all ones and inverts the result, the usual CRC-32 convention. The vehicle test uses
// it for both checksums it announces, the one of the general file and the "fileCrc" of the
// parameter file, so both come from the bytes actually served.
uint32_t crcOf(const QByteArray& bytes)
{
    return ~crc32Update(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), 0xffffffffu);
}

// A file that cannot be opened reads as empty, so a comparison with expected contents fails in the
// test instead of needing its own error path.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A parameter metadata file as PX4 publishes it, with its translation rules: parameters by index
// (short and long descriptions, bitmask and enum texts through references), units as globals,
// and a group object whose members are all translated by key.
const QByteArray metadataJson = R"({
  "version": 1,
  "parameters": [
    { "name": "BAT_CAPACITY", "shortDesc": "Battery capacity", "longDesc": "Capacity of the battery",
      "units": "mAh", "values": [ { "value": 0, "description": "Disabled" }, { "value": 1, "description": "Enabled" } ],
      "tags": [ "battery", "power" ] },
    { "name": "BAT_N_CELLS", "shortDesc": "Number of cells", "units": "m", "count": 4 }
  ],
  "groups": {
    "battery": { "id": "bat", "title": "Battery" },
    "radio": { "id": "rc", "title": "Radio" }
  },
  "translation": {
    "$defs": {
      "param": { "translate": [ "shortDesc", "longDesc", "tags" ], "translate-global": [ "units" ],
                 "items": { "values": { "list": { "key": "value", "translate": [ "description" ] } } } },
      "paramRef": { "$ref": "#/$defs/param" },
      "loopA": { "$ref": "#/$defs/loopB" },
      "loopB": { "$ref": "#/$defs/loopA" },
      "topGroups": { "groups": { "items": { "*": { "translate": [ "title" ] } } } }
    },
    "items": { "parameters": { "list": { "key": "", "$ref": "#/$defs/paramRef" } }, "looped": { "$ref": "#/$defs/loopA" } },
    "$ref": "#/$defs/topGroups"
  },
  "looped": { "text": "stays" }
})";

// Contexts by path; the second BAT_CAPACITY short description replaces the first; plural forms,
// an unfinished entry without text, a vanished entry and keys the metadata does not have.
const QByteArray tsFile = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>/parameters/0/shortDesc</name>
    <message><source>Battery capacity</source><translation>Akkukapazität (alt)</translation></message>
</context>
<context>
    <name>/parameters/0/shortDesc</name>
    <message><source>Battery capacity</source><translation>Akkukapazität</translation></message>
</context>
<context>
    <name>/parameters/0/longDesc</name>
    <message numerus="yes"><source>Capacity of the battery</source>
        <translation><numerusform>Kapazität des Akkus</numerusform><numerusform>Kapazität der Akkus</numerusform></translation>
    </message>
</context>
<context>
    <name>/parameters/0/tags/1</name>
    <message><source>power</source><translation>Leistung</translation></message>
</context>
<context>
    <name>/parameters/0/values/1/description</name>
    <message><source>Enabled</source><translation>Aktiviert</translation></message>
</context>
<context>
    <name>/parameters/0/values/0/description</name>
    <message><source>Disabled</source><translation type="unfinished"></translation></message>
</context>
<context>
    <name>/parameters/1/shortDesc</name>
    <message><source>Number of cells</source><translation type="vanished">Zellen (entfernt)</translation></message>
</context>
<context>
    <name>$globals/units/m</name>
    <message><source>m</source><translation>Meter</translation></message>
</context>
<context>
    <name>/groups/battery/title</name>
    <message><source>Battery</source><translation>Akku</translation></message>
</context>
<context>
    <name>/looped/text</name>
    <message><source>stays</source><translation>bleibt nicht</translation></message>
</context>
<context>
    <name>/parameters/7/shortDesc</name>
    <message><source>Nothing</source><translation>Nichts</translation></message>
</context>
<context>
    <name></name>
    <message><source>No key</source><translation>Kein Schlüssel</translation></message>
</context>
</TS>
)";

// Builds a summary with the given locale and a second entry, fr_FR, so that the lookup has to pick
// by key. Port 1 of the fr_FR address belongs to no server of these tests; a lookup that took the
// wrong entry would not get the expected file.
QByteArray summaryJson(const QString& locale, const QString& url)
{
    return QJsonDocument(
        QJsonObject { { locale, QJsonObject { { QStringLiteral("url"), url } } },
            { QStringLiteral("fr_FR"),
                QJsonObject { { QStringLiteral("url"), QStringLiteral("http://127.0.0.1:1/fr.ts") } } } })
        .toJson();
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with init() and cleanup() around
// each one and around each data row. A test therefore starts with an empty directory of its own
// and the de_DE locale. Translated files do not go into that directory but into the temporary
// directory of the process, so each test that gets one removes it itself.
class tst_ComponentInformationTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void translatesByRules();
    void uniqueOutputNames();
    void branchingRulesBounded();
    // Qt Test pairs a slot with its table by name: the "_data" slot runs first and supplies the
    // rows, and the slot without the suffix runs once for each row.
    void translateFailures_data();
    void translateFailures();
    void summaryLookup_data();
    void summaryLookup();
    void downloadAndTranslate_data();
    void downloadAndTranslate();
    void downloadError();
    void vehicleParameterMetadataTranslated();

private:
    QString _write(const QString& name, const QByteArray& contents);
    QJsonObject _translated(const QString& file);

    // Held by pointer so that init() can replace it and cleanup() can delete it. The paths from
    // _write() are valid only while it lives.
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_ComponentInformationTranslation::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoTranslationTest"));
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
}

void tst_ComponentInformationTranslation::init()
{
    // The pattern matches any warning that has text, so an unexpected one fails the test. An
    // expected warning has to be announced with ignoreMessage() before the call that causes it;
    // each announcement covers one message, and one that never arrives is a failure too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _dir = std::make_unique<QTemporaryDir>();
    // The lookup key in the summaries and the "Locale de_DE" texts expected in
    // summaryLookup_data() depend on this locale.
    KVXAppServices::setLocale(QLocale(QLocale::German, QLocale::Germany));
}

void tst_ComponentInformationTranslation::cleanup()
{
    KVXAppServices::setLocale(QLocale::system());
    // Deletes the directory with all that was written into it, including the download cache of the
    // tests that have one.
    _dir.reset();
}

// Writing the same name again replaces the contents, which downloadError() relies on for its three
// summaries. The file is closed when the function returns, so the code under test sees all the
// bytes. If the file cannot be opened the path is returned all the same.
QString tst_ComponentInformationTranslation::_write(const QString& name, const QByteArray& contents)
{
    const QString path = _dir->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(contents);
    }
    return path;
}

// A missing or unreadable file gives an empty object. Looking up members in it yields undefined
// values, so the comparison in the caller fails and nothing crashes.
QJsonObject tst_ComponentInformationTranslation::_translated(const QString& file)
{
    return QJsonDocument::fromJson(readFile(file)).object();
}

void tst_ComponentInformationTranslation::translatesByRules()
{
    // Both arguments are null here because translateJsonUsingTS() works on two local files; only
    // the download tests pass a download object as the second one.
    ComponentInformationTranslation translation(nullptr, nullptr);
    // The rule for "looped" refers to loopA, that to loopB, and that back to loopA, so following
    // it never reaches a "translate" list. The warning must name the path at which the references
    // were given up.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nest too deep at \"/looped\"")));
    const QString out = translation.translateJsonUsingTS(
        _write(QStringLiteral("p.json"), metadataJson), _write(QStringLiteral("p.ts"), tsFile));
    QVERIFY(!out.isEmpty());
    const QJsonObject root = _translated(out);
    const QJsonObject original = QJsonDocument::fromJson(metadataJson).object();

    const QJsonArray parameters = root.value(QStringLiteral("parameters")).toArray();
    // The TS fixture also has a context for /parameters/7. An entry without a counterpart in the
    // metadata must not add an element, so the size stays 2.
    QCOMPARE(parameters.size(), 2);
    // The rules for this element are reached through two references, paramRef and then param. The
    // context path is built from the place in the metadata, here /parameters/0, not from the place
    // of the rule under "$defs".
    const QJsonObject first = parameters.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("shortDesc")).toString(), QStringLiteral("Akkukapazität")); // later wins
    QCOMPARE(first.value(QStringLiteral("longDesc")).toString(), QStringLiteral("Kapazität des Akkus")); // plural
    // "translate" names a member that is an array of strings, so each string is looked up by its
    // own index. Only /parameters/0/tags/1 has an entry: "power" becomes "Leistung" and "battery"
    // at index 0 stays.
    QCOMPARE(first.value(QStringLiteral("tags")).toArray(),
        (QJsonArray { QStringLiteral("battery"), QStringLiteral("Leistung") }));
    // Members under "translate-global" are looked up by their text instead of their position:
    // "mAh" would need a context $globals/units/mAh. The unit "m" of the second parameter has one
    // and becomes "Meter" below.
    QCOMPARE(first.value(QStringLiteral("units")).toString(), QStringLiteral("mAh")); // no global entry
    // The entry whose "value" is 1 is also the one at index 1, and the context
    // /parameters/0/values/1/description belongs to it.
    const QJsonArray values = first.value(QStringLiteral("values")).toArray();
    QCOMPARE(values.at(0).toObject().value(QStringLiteral("description")).toString(),
        QStringLiteral("Disabled")); // unfinished, empty
    QCOMPARE(values.at(1).toObject().value(QStringLiteral("description")).toString(), QStringLiteral("Aktiviert"));

    const QJsonObject second = parameters.at(1).toObject();
    QCOMPARE(second.value(QStringLiteral("shortDesc")).toString(), QStringLiteral("Number of cells")); // vanished
    QCOMPARE(second.value(QStringLiteral("units")).toString(), QStringLiteral("Meter"));
    // A number that no rule names has to come through with its type and value unchanged.
    QCOMPARE(second.value(QStringLiteral("count")).toInt(), 4);

    // The "*" rule applies to both members of the groups object. Only /groups/battery/title has an
    // entry, so radio is compared as a whole with the original: neither its title nor its "id" may
    // differ.
    const QJsonObject groups = root.value(QStringLiteral("groups")).toObject();
    QCOMPARE(groups.value(QStringLiteral("battery")).toObject().value(QStringLiteral("title")).toString(),
        QStringLiteral("Akku"));
    QCOMPARE(groups.value(QStringLiteral("radio")).toObject(),
        original.value(QStringLiteral("groups")).toObject().value(QStringLiteral("radio")).toObject());
    // A loop of references ends; the value stays as it was.
    QCOMPARE(root.value(QStringLiteral("looped")).toObject().value(QStringLiteral("text")).toString(),
        QStringLiteral("stays"));
    // Untouched members and the rules themselves come through.
    QCOMPARE(root.value(QStringLiteral("translation")), original.value(QStringLiteral("translation")));
    QCOMPARE(root.value(QStringLiteral("version")).toInt(), 1);

    // The output is in the private temporary directory.
    QCOMPARE(QFileInfo(out).absolutePath(), QFileInfo(KVXTemporaryFile::temporaryDirectory()).absoluteFilePath());
    // The output file belongs to the caller and lies outside _dir, so cleanup() would not remove
    // it.
    QFile::remove(out);
}

// A rule that both descends into a list and refers to itself branches at every level: on arrays
// nested six deep that is some 10^9 rule applications, which would stall the bring-up. The work is
// bounded for the whole file, and the translation stops with a warning.
void tst_ComponentInformationTranslation::branchingRulesBounded()
{
    // The innermost array has 2 strings and the loop wraps it five times, which gives six levels
    // and 2^6 = 64 strings.
    QJsonArray nested { QStringLiteral("x"), QStringLiteral("y") };
    for (int level = 1; level < 6; ++level) {
        nested = QJsonArray { nested, nested };
    }
    // Rule A continues in three ways on an array of two: "$ref" applies A again to the same value,
    // and "list" applies A to each of the two elements. A limit on depth alone ends each branch
    // but not the growth in the number of branches, which is why a second limit on the total has
    // to take effect.
    const QJsonObject translationRules {
        { QStringLiteral("$defs"),
            QJsonObject { { QStringLiteral("A"),
                QJsonObject {
                    { QStringLiteral("list"), QJsonObject { { QStringLiteral("$ref"), QStringLiteral("#/$defs/A") } } },
                    { QStringLiteral("$ref"), QStringLiteral("#/$defs/A") } } } } },
        { QStringLiteral("items"),
            QJsonObject {
                { QStringLiteral("data"), QJsonObject { { QStringLiteral("$ref"), QStringLiteral("#/$defs/A") } } },
                { QStringLiteral("title"),
                    QJsonObject { { QStringLiteral("translate"), QJsonArray { QStringLiteral("t") } } } } } }
    };
    // No string below "data" has an entry in the TS file, so the array must come back equal to
    // what went in, however far the rules got.
    const QJsonObject metadata { { QStringLiteral("data"), nested },
        { QStringLiteral("title"), QJsonObject { { QStringLiteral("t"), QStringLiteral("Battery") } } },
        { QStringLiteral("translation"), translationRules } };
    // One usable entry is needed: a TS file without any ends the translation with "No translations
    // found in TS file" before the rules matter.
    const QByteArray ts = R"(<?xml version="1.0" encoding="utf-8"?>
<TS version="2.1" language="de_DE">
<context><name>/title/t</name><message><source>Battery</source><translation>Akku</translation></message></context>
</TS>
)";
    ComponentInformationTranslation translation(nullptr, nullptr);
    // Two different limits are expected to report, the one on depth and the one on the total. As
    // each announcement covers a single message, the depth warning may appear only once although
    // many branches reach that depth.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nest too deep")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("too many steps; translation stopped")));
    const QString out = translation.translateJsonUsingTS(
        _write(QStringLiteral("b.json"), QJsonDocument(metadata).toJson()), _write(QStringLiteral("b.ts"), ts));
    // Running out of steps is not a failure: a file is still written, unlike in
    // translateFailures(), where the result is an empty path.
    QVERIFY(!out.isEmpty());
    const QJsonObject root = _translated(out);
    QCOMPARE(root.value(QStringLiteral("data")).toArray(), nested);
    QFile::remove(out);
}

void tst_ComponentInformationTranslation::uniqueOutputNames()
{
    ComponentInformationTranslation translation(nullptr, nullptr);
    // The smallest pair that translates: the rule for "a" names its member "t", so the context is
    // /a/t and "x" becomes "y". The TS text needs neither an XML declaration nor a source element.
    const QString json = _write(
        QStringLiteral("p.json"), R"({"a": {"t": "x"}, "translation": {"items": {"a": {"translate": ["t"]}}}})");
    const QString ts = _write(QStringLiteral("p.ts"),
        "<TS><context><name>/a/t</name><message><translation>y</translation></message></context></TS>");
    // The same two inputs twice, so a name derived from the input alone would make the second
    // result replace the first.
    const QString first = translation.translateJsonUsingTS(json, ts);
    const QString second = translation.translateJsonUsingTS(json, ts);
    QVERIFY(!first.isEmpty());
    QVERIFY(!second.isEmpty());
    QVERIFY(first != second);
    // The first result is still intact while the second exists.
    QCOMPARE(_translated(first).value(QStringLiteral("a")).toObject().value(QStringLiteral("t")).toString(),
        QStringLiteral("y"));
    QCOMPARE(_translated(second), _translated(first));
    QFile::remove(first);
    QFile::remove(second);

    // A file that already has the drawn name (another program's, the user's) is never written over.
    constexpr quint32 seed = 87;
    // With a fixed seed the names come in a repeatable order. The first name after seeding is
    // drawn here to learn it; seeding again with the same value further down makes the translation
    // draw it as well. The template must be the one the translation uses, or the two names would
    // not collide and this part would check nothing.
    KVXTemporaryFile::setNameSeed(seed);
    // A failing QVERIFY returns from the function at once, so the seed is put back by a guard and
    // not by a last statement. Otherwise later tests would go on drawing the same names.
    const auto systemNames = qScopeGuard([] { KVXTemporaryFile::setNameSeed(0); });
    const QString taken
        = QDir(KVXTemporaryFile::temporaryDirectory())
              .absoluteFilePath(KVXTemporaryFile::uniqueName(QStringLiteral("kvx_translated_metadata_XXXXXX.json")));
    {
        // NewOnly makes the open fail if the file already exists, so the test cannot overwrite a
        // file that is not its own either.
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        file.write("someone else's");
    }
    const auto removeTaken = qScopeGuard([taken] { QFile::remove(taken); });
    KVXTemporaryFile::setNameSeed(seed); // the translation draws the same name first
    const QString third = translation.translateJsonUsingTS(json, ts);
    QVERIFY(!third.isEmpty());
    QVERIFY(QFileInfo(third).absoluteFilePath() != QFileInfo(taken).absoluteFilePath());
    QCOMPARE(readFile(taken), QByteArray("someone else's"));
    QCOMPARE(_translated(third).value(QStringLiteral("a")).toObject().value(QStringLiteral("t")).toString(),
        QStringLiteral("y"));
    QFile::remove(third);
}

// The warning column is a regular expression, hence the escaped parentheses in "\\(XML\\)". Every
// row but one that breaks the metadata uses the good TS text and the other way round, so only one
// input is at fault in a row.
void tst_ComponentInformationTranslation::translateFailures_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("ts");
    QTest::addColumn<QString>("warning");

    const QByteArray goodJson = R"({"a": {"t": "x"}, "translation": {"items": {"a": {"translate": ["t"]}}}})";
    const QByteArray goodTs
        = "<TS><context><name>/a/t</name><message><translation>y</translation></message></context></TS>";
    QTest::newRow("json broken") << QByteArray("{ nope") << goodTs << "Metadata json file to translate open failed:";
    QTest::newRow("no translation object")
        << QByteArray(R"({"a": {"t": "x"}})") << goodTs << "json file does not contain 'translation' object";
    // An empty rules object is reported like a missing one.
    QTest::newRow("empty translation object") << QByteArray(R"({"a": {"t": "x"}, "translation": {}})") << goodTs
                                              << "json file does not contain 'translation' object";
    QTest::newRow("ts not xml") << goodJson << QByteArray("<TS><context>") << "Badly formed TS \\(XML\\)";
    // The only entry is unfinished and has no text, so nothing usable remains and the whole
    // translation fails. In the large fixture such an entry merely leaves its one string
    // untranslated.
    QTest::newRow("ts without translations")
        << goodJson
        << QByteArray(
               "<TS><context><name>/a/t</name><message><translation type=\"unfinished\"/></message></context></TS>")
        << "No translations found in TS file";
    // Contexts count only below a TS root element. This text is well-formed XML with a complete
    // entry, so it ends as "no translations" and not as badly formed.
    QTest::newRow("contexts outside TS")
        << goodJson
        << QByteArray(
               "<other><context><name>/a/t</name><message><translation>y</translation></message></context></other>")
        << "No translations found in TS file";
}

void tst_ComponentInformationTranslation::translateFailures()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, ts);
    QFETCH(QString, warning);
    ComponentInformationTranslation translation(nullptr, nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // The caller learns of the failure from the empty path; the reason is only in the warning.
    QVERIFY(translation.translateJsonUsingTS(_write(QStringLiteral("p.json"), json), _write(QStringLiteral("p.ts"), ts))
                .isEmpty());
}

void tst_ComponentInformationTranslation::summaryLookup_data()
{
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<QString>("warning");

    QTest::newRow("not json") << QByteArray("[oops") << "Metadata translation summary json file open failed:";
    QTest::newRow("locale missing") << summaryJson(QStringLiteral("it_IT"), QStringLiteral("http://127.0.0.1:1/it.ts"))
                                    << "Locale de_DE not found in json";
    // The whole locale name has to match: with de_DE set, an entry "de" is not taken as a
    // fallback.
    QTest::newRow("language only does not match")
        << summaryJson(QStringLiteral("de"), QStringLiteral("http://127.0.0.1:1/de.ts"))
        << "Locale de_DE not found in json";
    QTest::newRow("no url") << QByteArray(R"({"de_DE": {"note": "none"}})") << "Locale de_DE: no url set";
    // The entry is found, but its scheme is refused, so a summary cannot make the program read a
    // local file.
    QTest::newRow("not http") << summaryJson(QStringLiteral("de_DE"), QStringLiteral("file:///etc/passwd"))
                              << "not an http\\(s\\) address";
}

void tst_ComponentInformationTranslation::summaryLookup()
{
    QFETCH(QByteArray, summary);
    QFETCH(QString, warning);
    KVXCachedFileDownload download(_dir->filePath(QStringLiteral("cache")));
    ComponentInformationTranslation translation(nullptr, &download);
    QSignalSpy complete(&translation, &ComponentInformationTranslation::downloadComplete);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // This is the one row with two warnings: the address is refused, and then the translation
    // reports that its download failed. Both must be announced before the call.
    if (warning.startsWith(QStringLiteral("not an http"))) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Metadata translation download failed")));
    }
    // These errors are known before any transfer starts. They are reported by the return value
    // false, and downloadComplete must not be emitted as well, or a caller would handle the same
    // failure twice.
    QVERIFY(!translation.downloadAndTranslate(
        _write(QStringLiteral("summary.json"), summary), _write(QStringLiteral("p.json"), metadataJson), 3600));
    QCOMPARE(complete.count(), 0);
}

// The suffix of the remote path decides whether the file is decompressed. The last row shows that
// case does not matter and that an xz stream is also accepted under the name ".LZMA".
void tst_ComponentInformationTranslation::downloadAndTranslate_data()
{
    QTest::addColumn<QString>("remotePath");
    QTest::addColumn<bool>("compressed");
    QTest::newRow("plain") << QStringLiteral("/de_DE.ts") << false;
    QTest::newRow("xz") << QStringLiteral("/de_DE.ts.xz") << true;
    QTest::newRow("lzma, upper case") << QStringLiteral("/de_DE.TS.LZMA") << true;
}

void tst_ComponentInformationTranslation::downloadAndTranslate()
{
    QFETCH(QString, remotePath);
    QFETCH(bool, compressed);
    MetadataTest::HttpServer http;
    http.setFile(remotePath, compressed ? xz(tsFile) : tsFile);
    KVXCachedFileDownload download(_dir->filePath(QStringLiteral("cache")));
    ComponentInformationTranslation translation(nullptr, &download);
    QSignalSpy complete(&translation, &ComponentInformationTranslation::downloadComplete);
    const QDir temporary(KVXTemporaryFile::temporaryDirectory());
    // The directory is shared by the whole process, so its contents are noted first and only the
    // difference is checked afterwards.
    const QStringList before = temporary.entryList(QDir::Files);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nest too deep")));
    QVERIFY(translation.downloadAndTranslate(
        _write(QStringLiteral("summary.json"), summaryJson(QStringLiteral("de_DE"), http.url(remotePath))),
        _write(QStringLiteral("p.json"), metadataJson), 3600));
    // wait() counts only emissions that come after it is called, so this also requires the result
    // to arrive through the event loop and not from inside downloadAndTranslate().
    QVERIFY(complete.wait(5000));
    QCOMPARE(complete.count(), 1);
    // The signal carries the path of the translated file and an error text; exactly one of them is
    // filled. Here the text is empty, in downloadError() the path is.
    const QString out = complete.first().at(0).toString();
    QCOMPARE(complete.first().at(1).toString(), QString());
    QCOMPARE(_translated(out)
                 .value(QStringLiteral("parameters"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("shortDesc"))
                 .toString(),
        QStringLiteral("Akkukapazität"));
    QCOMPARE(http.requests(), QStringList { remotePath });
    // The download and the decompressed copy are gone; only the translated file is new.
    QStringList after = temporary.entryList(QDir::Files);
    // Takes out one occurrence of each earlier name, which leaves just the files this run has
    // added.
    for (const QString& name : before) {
        after.removeOne(name);
    }
    QCOMPARE(after, QStringList { QFileInfo(out).fileName() });
    QFile::remove(out);

    // The download object is free again: nothing more arrives from it.
    QVERIFY(!QObject::disconnect(&download, &KVXCachedFileDownload::downloadComplete, &translation,
        &ComponentInformationTranslation::onDownloadCompleted));
}

// All three failures go through the same translation object, so each one must also leave it ready
// to accept the next request. The call itself returns true in each case, since these errors show
// only after the download has started, and they arrive as the second argument of the signal.
void tst_ComponentInformationTranslation::downloadError()
{
    MetadataTest::HttpServer http;
    http.setFile(QStringLiteral("/broken.ts.xz"), "not xz at all");
    KVXCachedFileDownload download(_dir->filePath(QStringLiteral("cache")));
    ComponentInformationTranslation translation(nullptr, &download);
    QSignalSpy complete(&translation, &ComponentInformationTranslation::downloadComplete);

    // A missing file: the download's own error text.
    QVERIFY(translation.downloadAndTranslate(
        _write(QStringLiteral("summary.json"),
            summaryJson(QStringLiteral("de_DE"), http.url(QStringLiteral("/missing.ts")))),
        _write(QStringLiteral("p.json"), metadataJson), 3600));
    QVERIFY(complete.wait(5000));
    QCOMPARE(complete.first().at(0).toString(), QString());
    QVERIFY(!complete.first().at(1).toString().isEmpty());

    // A compressed file that does not decompress (the decoder says why).
    complete.clear();
    // The wording comes from the decoder and is not fixed here; exactly one warning of any text is
    // expected.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    QVERIFY(translation.downloadAndTranslate(
        _write(QStringLiteral("summary.json"),
            summaryJson(QStringLiteral("de_DE"), http.url(QStringLiteral("/broken.ts.xz")))),
        _write(QStringLiteral("p.json"), metadataJson), 3600));
    QVERIFY(complete.wait(5000));
    QCOMPARE(complete.first().at(0).toString(), QString());
    // The error text names the remote address, not the temporary file that was being decompressed.
    QCOMPARE(complete.first().at(1).toString(),
        QStringLiteral("Inflate of compressed json failed, ") + http.url(QStringLiteral("/broken.ts.xz")));

    // A metadata file without rules.
    complete.clear();
    // Files can be added while the server runs. This download succeeds, so the failure comes from
    // the last step, the translation: the signal has a general text, and the warning gives the
    // reason.
    http.setFile(QStringLiteral("/de.ts"), tsFile);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not contain 'translation' object")));
    QVERIFY(
        translation.downloadAndTranslate(_write(QStringLiteral("summary.json"),
                                             summaryJson(QStringLiteral("de_DE"), http.url(QStringLiteral("/de.ts")))),
            _write(QStringLiteral("plain.json"), R"({"parameters": []})"), 3600));
    QVERIFY(complete.wait(5000));
    QCOMPARE(complete.first().at(0).toString(), QString());
    QCOMPARE(complete.first().at(1).toString(), QStringLiteral("Failed to translate json file"));
}

void tst_ComponentInformationTranslation::vehicleParameterMetadataTranslated()
{
    // The vehicle's general metadata names parameter metadata and its translation summary over
    // FTP; the summary points at a compressed TS file on the HTTP server.
    const QByteArray parameters = R"({"version": 1,
        "parameters": [{"name": "BAT_CAPACITY", "type": "Float", "shortDesc": "Battery capacity"}],
        "translation": {"items": {"parameters": {"list": {"translate": ["shortDesc"]}}}}})";
    // The TS fixture is used again: BAT_CAPACITY is at index 0, so /parameters/0/shortDesc fits.
    // These rules contain no loop of references, so no warning is announced in this test.
    MetadataTest::HttpServer http;
    http.setFile(QStringLiteral("/ts/de_DE.ts.xz"), xz(tsFile));
    const QByteArray summary = summaryJson(QStringLiteral("de_DE"), http.url(QStringLiteral("/ts/de_DE.ts.xz")));
    // The checksum is stored as a double because JSON numbers are doubles in Qt; every 32-bit
    // value fits exactly, while a signed int could not hold the upper half of the range.
    QJsonObject type { { QStringLiteral("type"), 1 },
        { QStringLiteral("uri"), QStringLiteral("mftp://parameters.json") },
        { QStringLiteral("fileCrc"), double(crcOf(parameters)) },
        { QStringLiteral("translationUri"), QStringLiteral("mftp://summary.json") } };
    const QByteArray general = QJsonDocument(
        QJsonObject { { QStringLiteral("version"), 1 }, { QStringLiteral("metadataTypes"), QJsonArray { type } } })
                                   .toJson();

    KVXAppServices::setTestMode(true);
    VehicleTestBackend backend;
    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.ftp().setFile(QStringLiteral("/general.json"), general);
    testVehicle.ftp().setFile(QStringLiteral("/parameters.json"), parameters);
    testVehicle.ftp().setFile(QStringLiteral("/summary.json"), summary);
    TestVehicleComponentInformation info(testVehicle);
    info.setComponentMetadata(QStringLiteral("mftp://general.json"), crcOf(general));
    Vehicle* const vehicle = MetadataTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    vehicle->ftpManager()->setAckTimeoutMsecs(MetadataTest::fastAckTimeoutMsecs);
    vehicle->commandQueue()->setTiming({ 20, 100, 120000 });
    int completions = 0;
    // The callback is a plain function with a data pointer, so the lambda captures nothing and
    // gets the counter through that pointer. The counter must live until the sequence has
    // finished.
    vehicle->componentInformationManager()->requestAllComponentInformation(
        [](void* data) { ++*static_cast<int*>(data); }, &completions);
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 5000);
    KVXAppServices::setTestMode(false);

    // Only the TS file may come over HTTP, and only once; the general, parameter and summary files
    // all come from the vehicle.
    QCOMPARE(http.requests(), QStringList { QStringLiteral("/ts/de_DE.ts.xz") });
    // Checks the far end of the chain, the description that the rest of the program gets for the
    // parameter. The test never sees the translated file itself, so here the code that requested
    // it has to delete it.
    QCOMPARE(vehicle->componentInformationManager()
                 ->compInfoParam(1)
                 ->factMetaDataForName(QStringLiteral("BAT_CAPACITY"), FactMetaData::valueTypeFloat)
                 ->shortDescription(),
        QStringLiteral("Akkukapazität"));
    // Every temporary file of the translation is gone again.
    QCOMPARE(QDir(KVXTemporaryFile::temporaryDirectory())
                 .entryList({ QStringLiteral("*.ts*"), QStringLiteral("kvx_translated_metadata_*") }, QDir::Files),
        QStringList());
}

// Starts a core application without a GUI, which provides the event loop that the network and the
// signal spies need. The moc file is included because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_ComponentInformationTranslation)
#include "tst_ComponentInformationTranslation.moc"
