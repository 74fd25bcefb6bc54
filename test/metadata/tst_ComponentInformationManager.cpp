// Component information against the test vehicle over UDP: the request sequence and its types,
// general metadata listing further types, files over MAVLink FTP and over HTTP from a server on
// 127.0.0.1, ".xz" files, the cache by CRC across reconnections, CRC and scheme refusals, and a
// vehicle that answers nothing.

#include "CompInfoGeneral.h"
#include "CompInfoParam.h"
#include "ComponentInformationCache.h"
#include "ComponentInformationManager.h"
#include "FTPManager.h"
#include "KVXNumericHelpers.h"
#include "KVXTemporaryFile.h"
#include "MetadataTestFixture.h"
#include "RequestMetaDataTypeStateMachine.h"
#include "TestVehicleComponentInformation.h"
#include "VehicleCommandQueue.h"
#include "VehicleMetadataServices.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <lzma.h>

namespace {

// MAVLink's message ids. The test vehicle lists the ids it was asked for in order, and the tests
// compare that list with these.
constexpr uint32_t msgComponentInformation = 395;
constexpr uint32_t msgComponentMetadata = 397;

// crc32Update works on a running value, so the start value of all ones and the final inversion are
// applied here. The result is what the general metadata carries as "fileCrc".
uint32_t crcOf(const QByteArray& bytes)
{
    return ~crc32Update(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), 0xffffffffu);
}

// Compresses in a single call. The buffer starts at liblzma's worst-case size and is then cut to
// the bytes written; if encoding failed, outPos would stay 0 and the result would be empty.
QByteArray xz(const QByteArray& plain)
{
    QByteArray out(int(lzma_stream_buffer_bound(size_t(plain.size()))), '\0');
    size_t outPos = 0;
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(plain.constData()),
        size_t(plain.size()), reinterpret_cast<uint8_t*>(out.data()), &outPos, size_t(out.size()));
    out.resize(qsizetype(outPos));
    return out;
}

// A file that can't be opened reads as empty, so a comparison with expected contents fails without
// a separate check. It can't tell a missing file from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One element of "metadataTypes". The CRCs are optional because 0 is a valid CRC and can't stand
// for "none".
struct TypeEntry {
    int type = 0;
    QString uri;
    std::optional<uint32_t> crc;
    QString uriFallback;
    std::optional<uint32_t> crcFallback;
};

// Writes the general metadata file. "type" and "uri" are written even when the URI is empty, while
// the CRCs and the fallback URI are left out when unset, which lets the data rows build incomplete
// entries.
QByteArray generalJson(const QList<TypeEntry>& entries, int version = 1)
{
    QJsonArray types;
    for (const TypeEntry& entry : entries) {
        QJsonObject object { { QStringLiteral("type"), entry.type }, { QStringLiteral("uri"), entry.uri } };
        if (entry.crc) {
            // A JSON number in Qt is built from a double here, which holds every 32-bit value
            // exactly; an int would not fit CRCs above 2147483647.
            object.insert(QStringLiteral("fileCrc"), double(*entry.crc));
        }
        if (!entry.uriFallback.isEmpty()) {
            object.insert(QStringLiteral("uriFallback"), entry.uriFallback);
        }
        if (entry.crcFallback) {
            object.insert(QStringLiteral("fileCrcFallback"), double(*entry.crcFallback));
        }
        types.append(object);
    }
    return QJsonDocument(
        QJsonObject { { QStringLiteral("version"), version }, { QStringLiteral("metadataTypes"), types } })
        .toJson();
}

// The description is the marker of the tests: reading the short description of BAT_CAPACITY back
// from the vehicle tells which of several files was really used.
QByteArray parameterJson(const QString& description)
{
    return QStringLiteral(
        R"({"version": 1, "parameters": [{"name": "BAT_CAPACITY", "type": "Float", "shortDesc": "%1"}]})")
        .arg(description)
        .toUtf8();
}

// The callback of requestAllComponentInformation counts its calls in the int it is given.
void countCompletion(void* data)
{
    // The pointer must be to an int that stays in place until the sequence has completed; the
    // tests pass Run::completions.
    ++*static_cast<int*>(data);
}

} // namespace

// The first tests feed files and numbers straight to the parsing classes and static functions. The
// others connect a simulated vehicle, let the manager run its whole sequence, and then compare
// what the vehicle, its FTP side and the HTTP server were asked for with what the manager ended up
// knowing. The process-wide cache is shared by these tests, so an entry stored under a CRC can be
// found by a later one.
class tst_ComponentInformationManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void generalMetadataFile_data();
    void generalMetadataFile();
    void vehicleCrcValues_data();
    void vehicleCrcValues();
    void slowDownloadRule_data();
    void slowDownloadRule();
    void cacheTag();

    void silentVehicleCompletesOnce();
    void highLatencyLinkAsksNothing();
    void ftpTypesCachedAcrossReconnect();
    void deprecatedMessageAndHttpFallback();
    void slowFtpDownloadSwitchesToFallback();
    void crcMismatchRefused();
    void foreignSchemesRefused();
    void otherComponentsParameterMetadata();

private:
    // Collects what one sequence reports. The lambdas in _run() write into it by reference, so the
    // caller keeps one object in place for the whole sequence and uses a new one for a second
    // connection.
    struct Run {
        Vehicle* vehicle = nullptr;
        int completions = 0;
        QList<QPair<uint8_t, QString>> events;
        QList<QPair<uint8_t, QString>> actuators;
        QList<QByteArray> eventContents;
        QList<float> progress;
    };
    // Connects, runs the whole sequence and waits for the completion.
    bool _run(TestVehicle& testVehicle, Run& run, bool highLatency = false);

    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_ComponentInformationManager::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoComponentInformationTest"));
    // Set once and left so for all tests of the process.
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
}

void tst_ComponentInformationManager::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    KVXAppServices::setTestMode(true); // 50 ms message request timeouts
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _dir = std::make_unique<QTemporaryDir>();
}

void tst_ComponentInformationManager::cleanup()
{
    // The links go before the backend, the reverse of their creation in init(), so that they are
    // taken down while the backend still exists.
    _links.reset();
    _backend.reset();
    // The setting belongs to the process and not to this object, so it is put back after each
    // test.
    KVXAppServices::setTestMode(false);
}

// Returns false if the vehicle doesn't connect or no completion comes within 5 seconds. The
// signals are connected before the request starts, otherwise the first progress value of 0 and
// metadata served straight from the cache could be missed.
bool tst_ComponentInformationManager::_run(TestVehicle& testVehicle, Run& run, bool highLatency)
{
    run.vehicle = MetadataTest::connectVehicle(testVehicle, *_links, highLatency);
    if (!run.vehicle) {
        return false;
    }
    // Both timings are set before the sequence starts, so that all its requests run under them. A
    // silent vehicle has to go through its repeated requests within the wait at the end.
    run.vehicle->ftpManager()->setAckTimeoutMsecs(MetadataTest::fastAckTimeoutMsecs);
    run.vehicle->commandQueue()->setTiming({ 20, 100, 120000 });
    VehicleMetadataServices* const services = run.vehicle->metadataServices();
    connect(
        services, &VehicleMetadataServices::eventsMetadataAvailable, this, [&run](uint8_t compId, const QString& file) {
            run.events.append({ compId, file });
            // The contents are taken while the signal is being delivered: tests later expect the
            // temporary directory to be empty, so the path alone may lead nowhere by then.
            run.eventContents.append(readFile(file));
        });
    connect(services, &VehicleMetadataServices::actuatorsMetadataAvailable, this,
        [&run](uint8_t compId, const QString& file) {
            run.actuators.append({ compId, file });
        });
    ComponentInformationManager* const manager = run.vehicle->componentInformationManager();
    connect(manager, &ComponentInformationManager::progressUpdate, this,
        [&run](float progress) { run.progress.append(progress); });
    manager->requestAllComponentInformation(countCompletion, &run.completions);
    // Waits while running the event loop, which the links and timers need. It ends at the first
    // completion; that there is exactly one is for the tests to check.
    return QTest::qWaitFor([&run] { return run.completions > 0; }, 5000);
}

void tst_ComponentInformationManager::generalMetadataFile_data()
{
    // Each row gives the file, the types that count as supported, and the warning expected. An
    // empty warning means that none may appear.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QList<int>>("supported");
    QTest::addColumn<QString>("warning");

    QTest::newRow("parameter only") << generalJson({ { 1, "mftp://p.json", 5u } }) << QList<int> { 1 } << "";
    // The empty braces are an unset CRC, so type 4 has a URI but no "fileCrc" key.
    QTest::newRow("uri without crc ignored")
        << generalJson({ { 1, "mftp://p.json", 5u }, { 4, "mftp://e.json", {} } }) << QList<int> { 1 } << "";
    QTest::newRow("crc without uri ignored") << generalJson({ { 5, "", 1u } }) << QList<int> {} << "";
    // The entry itself is valid, as in the first row; the version alone makes the whole file count
    // for nothing.
    QTest::newRow("version 2") << generalJson({ { 1, "mftp://p.json", 5u } }, 2) << QList<int> {}
                               << "Metadata json unsupported version";
    // Written by hand because generalJson() puts a "type" in every entry. The first entry is
    // skipped without a warning and must not stop the second from being read.
    QTest::newRow("type missing") << QByteArray(
        R"({"version":1,"metadataTypes":[{"uri":"mftp://x","fileCrc":1},{"type":4,"uri":"mftp://e","fileCrc":2}]})")
                                  << QList<int> { 4 } << "";
    QTest::newRow("no types array") << QByteArray(R"({"version":1})") << QList<int> {}
                                    << "Metadata json validation failed";
}

void tst_ComponentInformationManager::generalMetadataFile()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<int>, supported);
    QFETCH(QString, warning);
    // Has to be set up before setJson() runs. Without it, the pattern from init() turns any
    // warning into a failure.
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    }
    const QString path = _dir->filePath(QStringLiteral("general.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    // Closing flushes the bytes, which setJson() reads through the path.
    file.close();
    CompInfoGeneral general(1, nullptr);
    general.setJson(path);
    // Type 0, the general file itself, is in no row's list: the file doesn't make its own type
    // supported.
    for (int type : { 0, 1, 4, 5 }) {
        QCOMPARE(general.isMetaDataTypeSupported(type), supported.contains(type));
    }
    CompInfoParam param(1, nullptr);
    // Starts with a stale URI, so that available() can turn false only if setUris() clears the
    // URIs of a type that isn't listed. Leaving them would keep metadata of an earlier answer in
    // use.
    param.uris.uriMetaData = QStringLiteral("left over");
    general.setUris(param);
    QCOMPARE(param.available(), supported.contains(1));
    if (supported.contains(1)) {
        // Both rows that support type 1 announce it with CRC 5.
        QCOMPARE(param.uris.crcMetaData, 5u);
        QVERIFY(param.uris.crcMetaDataValid);
    }
}

void tst_ComponentInformationManager::vehicleCrcValues_data()
{
    // The CRC is a piece of JSON text because TypeEntry holds a uint32_t and could not carry most
    // of these values.
    QTest::addColumn<QString>("crc"); // as the vehicle's JSON has it
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("value");
    QTest::newRow("0") << "0" << true << 0u;
    // The largest 32-bit value is still valid; 4294967296 below is one too many.
    QTest::newRow("4294967295") << "4294967295" << true << 4294967295u;
    // A whole number, but far out of range. Converting it unchecked would give a meaningless CRC,
    // so value and flag must both stay unset.
    QTest::newRow("1e30") << "1e30" << false << 0u;
    QTest::newRow("-1") << "-1" << false << 0u;
    QTest::newRow("4294967296") << "4294967296" << false << 0u;
    QTest::newRow("1.5") << "1.5" << false << 0u;
    // The quotes belong to the JSON, making this a string; digits in a string are not taken as a
    // number.
    QTest::newRow("text") << "\"12\"" << false << 0u;
}

// A CRC that is no whole 32-bit number counts as none: the metadata is not taken as cached by it,
// and without a CRC the type counts as unsupported.
void tst_ComponentInformationManager::vehicleCrcValues()
{
    QFETCH(QString, crc);
    QFETCH(bool, valid);
    QFETCH(uint, value);
    const QString path = _dir->filePath(QStringLiteral("general.json"));
    // Writes the JSON over the previous one and parses it with a new CompInfoGeneral, so nothing
    // carries over between the two calls of a row. False means only that the file couldn't be
    // written; how the parsing went shows in param.
    const auto parse = [&path](const QString& json, CompInfoParam& param) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return false;
        }
        file.write(json.toUtf8());
        file.close();
        CompInfoGeneral general(1, nullptr);
        general.setJson(path);
        general.setUris(param);
        return true;
    };

    CompInfoParam main(1, nullptr);
    // The placeholder takes the CRC keys, so the same entry serves for the main and the fallback
    // case.
    const QString entry
        = QStringLiteral("{\"version\":1,\"metadataTypes\":[{\"type\":1,\"uri\":\"mftp://p.json\",%1}]}");
    QVERIFY(parse(entry.arg(QStringLiteral("\"fileCrc\":") + crc), main));
    // With the main CRC unusable the type has no usable announcement left, so availability follows
    // the validity of the CRC.
    QCOMPARE(main.available(), valid);
    QCOMPARE(main.uris.crcMetaDataValid, valid);
    QCOMPARE(main.uris.crcMetaData, uint32_t(value));

    // Here the main CRC is 5 in each row and only the fallback's varies. A bad fallback CRC clears
    // its own flag and value but leaves the type available, since a fallback may be used without a
    // CRC.
    CompInfoParam fallback(1, nullptr);
    QVERIFY(
        parse(entry.arg(QStringLiteral("\"fileCrc\":5,\"uriFallback\":\"https://f.json\",\"fileCrcFallback\":") + crc),
            fallback));
    QVERIFY(fallback.available());
    QCOMPARE(fallback.uris.crcMetaDataFallbackValid, valid);
    QCOMPARE(fallback.uris.crcMetaDataFallback, uint32_t(value));
}

void tst_ComponentInformationManager::slowDownloadRule_data()
{
    QTest::addColumn<int>("msecs");
    QTest::addColumn<float>("progress");
    QTest::addColumn<bool>("cancel");
    // Elapsed time divided by progress gives the projected total: 12 s / 0.4 = 30 s, of which 18 s
    // are left.
    QTest::newRow("12 s at 0.4: 30 s projected") << 12000 << 0.4f << false;
    // 12 s / 0.25 = 48 s, so 36 s are left and the download is given up.
    QTest::newRow("12 s at 0.25: 48 s projected") << 12000 << 0.25f << true;
    // This projects 109 s and is still kept, while 11 s at the same progress is cancelled: early
    // on, a low progress says too little to act on.
    QTest::newRow("10.9 s at 0.1") << 10900 << 0.1f << false;
    QTest::newRow("11 s at 0.1") << 11000 << 0.1f << true;
    // The total of 60 s is longer than the cancelled 48 s above, but only 30 s are left, so the
    // total alone doesn't decide.
    QTest::newRow("30 s at half") << 30000 << 0.5f << false;
}

void tst_ComponentInformationManager::slowDownloadRule()
{
    QFETCH(int, msecs);
    QFETCH(float, progress);
    QFETCH(bool, cancel);
    QCOMPARE(RequestMetaDataTypeStateMachine::slowDownload(msecs, progress), cancel);
}

// The tag is the CRC as eight lower-case hex digits with leading zeros, then the type in two
// digits: 255 is ff and becomes 000000ff, type 1 becomes 01. It is also the file name in the
// cache, so changing the format would orphan the files already stored.
void tst_ComponentInformationManager::cacheTag()
{
    QCOMPARE(RequestMetaDataTypeStateMachine::cacheFileTag(255, 1), QStringLiteral("000000ff_01_0"));
    QCOMPARE(RequestMetaDataTypeStateMachine::cacheFileTag(0xdeadbeef, 4), QStringLiteral("deadbeef_04_0"));
}

void tst_ComponentInformationManager::silentVehicleCompletesOnce()
{
    TestVehicle testVehicle;
    TestVehicleComponentInformation info(testVehicle);
    info.setSilent(true);
    Run run;
    QVERIFY(_run(testVehicle, run));
    QCOMPARE(run.completions, 1);
    // COMPONENT_METADATA with the queue's tries, then COMPONENT_INFORMATION the same way.
    const QList<uint32_t>& requested = info.requested();
    // The number of tries isn't fixed here, only their order. For 397, 397, 395, 395 the count is
    // 2 and the last 397 is at index 1, so none comes after the first 395. The sum of both counts
    // shows that no other message was asked for.
    const int metadataRequests = int(requested.count(msgComponentMetadata));
    QVERIFY(metadataRequests >= 1);
    QVERIFY(requested.count(msgComponentInformation) >= 1);
    QCOMPARE(metadataRequests + requested.count(msgComponentInformation), requested.count());
    QCOMPARE(requested.lastIndexOf(msgComponentMetadata), metadataRequests - 1);
    QVERIFY(run.events.isEmpty());
    QVERIFY(run.actuators.isEmpty());
    QCOMPARE(testVehicle.ftp().requests().count(), 0);
    ComponentInformationManager* const manager = run.vehicle->componentInformationManager();
    QVERIFY(!manager->isCompTypeSupported(1));
    // Progress starts at 0 and may stand still but not go back, even when the steps fail.
    QCOMPARE(run.progress.first(), 0.0f);
    for (int i = 1; i < run.progress.count(); i++) {
        QVERIFY(run.progress[i] >= run.progress[i - 1]);
    }
    // Gives a late answer or timer the chance to complete a second time, which the wait in _run()
    // would not notice.
    QTest::qWait(100);
    QCOMPARE(run.completions, 1);
}

void tst_ComponentInformationManager::highLatencyLinkAsksNothing()
{
    TestVehicle testVehicle;
    TestVehicleComponentInformation info(testVehicle);
    // The vehicle does have metadata to offer, so the empty request list below is due to the link.
    // The completion must still come, as the caller waits for it before going on.
    info.setComponentMetadata(QStringLiteral("mftp://general.json"), 1);
    Run run;
    QVERIFY(_run(testVehicle, run, true));
    QCOMPARE(run.completions, 1);
    QVERIFY(info.requested().isEmpty());
    QCOMPARE(testVehicle.ftp().requests().count(), 0);
}

void tst_ComponentInformationManager::ftpTypesCachedAcrossReconnect()
{
    MetadataTest::HttpServer http;
    const QByteArray parameters = parameterJson(QStringLiteral("Capacity from the vehicle"));
    const QByteArray events = QByteArrayLiteral(R"({"version": 2, "components": {}})");
    // The announced CRC is that of the compressed bytes, as they are transferred, while the
    // receivers of the metadata get the plain JSON.
    const QByteArray eventsXz = xz(events);
    http.setFile(QStringLiteral("/events.json.xz"), eventsXz);
    const QByteArray general = generalJson({
        { 1, QStringLiteral("mftp://[;comp=1]/etc/parameters.json"), crcOf(parameters) },
        { 4, http.url(QStringLiteral("/events.json.xz")), crcOf(eventsXz) },
    });

    TestVehicle testVehicle;
    testVehicle.ftp().setFile(QStringLiteral("/general.json"), general);
    testVehicle.ftp().setFile(QStringLiteral("/etc/parameters.json"), parameters);
    TestVehicleComponentInformation info(testVehicle);
    info.setComponentMetadata(QStringLiteral("mftp://general.json"), crcOf(general));
    // Files that already have the names the decompressed copy may draw (another program's, the
    // user's) are never written over: every draw of the bring-up is predicted and taken.
    constexpr quint32 seed = 87;
    // The same seed gives the same sequence of names. The loop below uses the sequence up once to
    // learn the names, and the seed is set again before the connection.
    KVXTemporaryFile::setNameSeed(seed);
    // A failing QVERIFY or QCOMPARE returns from the test at once; the guard gives up the fixed
    // seed in that case too, so later tests don't draw predictable names.
    const auto systemNames = qScopeGuard([] { KVXTemporaryFile::setNameSeed(0); });
    const QString eventsTag = RequestMetaDataTypeStateMachine::cacheFileTag(crcOf(eventsXz), 4);
    QStringList taken;
    // Takes sixteen names in a row, so that drawing again after a collision runs into the next
    // taken name as well.
    for (int draw = 0; draw < 16; ++draw) {
        taken << QDir(KVXTemporaryFile::temporaryDirectory())
                     .absoluteFilePath(KVXTemporaryFile::uniqueName(eventsTag + QStringLiteral("_XXXXXX.json")));
        QFile file(taken.last());
        // NewOnly fails if the file exists, so the test can't overwrite a file it didn't create.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        file.write("someone else's");
    }
    // Holds its own copy of the list and removes the files if the test ends early. After a normal
    // run they are already gone, and removing them again has no effect.
    const auto removeTaken = qScopeGuard([taken] {
        for (const QString& name : taken) {
            QFile::remove(name);
        }
    });
    KVXTemporaryFile::setNameSeed(seed); // the bring-up draws the same names
    Run run;
    QVERIFY(_run(testVehicle, run));
    QCOMPARE(run.completions, 1);
    // Unchanged contents show that the manager went past each taken name. The files are removed at
    // this point because the temporary directory is later expected to hold no JSON files.
    for (const QString& name : taken) {
        QCOMPARE(readFile(name), QByteArray("someone else's"));
        QFile::remove(name);
    }
    KVXTemporaryFile::setNameSeed(0);
    QCOMPARE(info.requested(), QList<uint32_t> { msgComponentMetadata }); // no COMPONENT_INFORMATION
    // Collects each path once, in the order of first opening, as a request repeated after a short
    // timeout must not count as another file.
    QStringList opened;
    for (const TestVehicleFtp::Request& request : testVehicle.ftp().requests()) {
        if (request.opcode == FTPManager::OpOpenFileRO && !opened.contains(QString::fromUtf8(request.data))) {
            opened << QString::fromUtf8(request.data);
        }
    }
    // A slash is put before the path of the URI. After the component marker the path has a slash
    // of its own, hence the double one.
    QCOMPARE(opened, (QStringList { QStringLiteral("/general.json"), QStringLiteral("//etc/parameters.json") }));
    QCOMPARE(http.requests(), QStringList { QStringLiteral("/events.json.xz") });

    ComponentInformationManager* const manager = run.vehicle->componentInformationManager();
    QVERIFY(manager->isCompTypeSupported(1));
    QVERIFY(manager->isCompTypeSupported(4));
    QVERIFY(!manager->isCompTypeSupported(5));
    QCOMPARE(manager->compInfoParam(1)
                 ->factMetaDataForName(QStringLiteral("BAT_CAPACITY"), FactMetaData::valueTypeFloat)
                 ->shortDescription(),
        QStringLiteral("Capacity from the vehicle"));
    // One signal, from component 1. Type 5 isn't listed in the general file, so no actuator
    // metadata may be announced.
    QCOMPARE(run.events.count(), 1);
    QCOMPARE(run.events.first().first, uint8_t(1));
    QCOMPARE(run.eventContents.first(), events); // decompressed
    QVERIFY(run.actuators.isEmpty());

    // The cache holds the three files under their tags.
    const QString cacheDir = ComponentInformationCache::instance()->directory();
    // The general file is cached like the others, as type 0, under the CRC from
    // COMPONENT_METADATA.
    for (const QString& tag : { RequestMetaDataTypeStateMachine::cacheFileTag(crcOf(general), 0),
             RequestMetaDataTypeStateMachine::cacheFileTag(crcOf(parameters), 1),
             RequestMetaDataTypeStateMachine::cacheFileTag(crcOf(eventsXz), 4) }) {
        QVERIFY2(QFile::exists(cacheDir + QLatin1Char('/') + tag + QStringLiteral(".cache")), qPrintable(tag));
        QCOMPARE(QFileInfo(cacheDir + QLatin1Char('/') + tag + QStringLiteral(".meta")).size(), 16);
    }
    // The cache keeps the decompressed text under the CRC of the compressed file. The announced
    // CRC is all that is known before a transfer, so the lookup must work with it, and a hit needs
    // no decompression.
    QCOMPARE(readFile(cacheDir + QLatin1Char('/') + RequestMetaDataTypeStateMachine::cacheFileTag(crcOf(eventsXz), 4)
                 + QStringLiteral(".cache")),
        events);
    // Nothing left behind in the private temporary directory.
    QCOMPARE(QDir(KVXTemporaryFile::temporaryDirectory()).entryList({ QStringLiteral("*.json*") }, QDir::Files),
        QStringList());

    // The same vehicle again: the same CRCs need no transfer at all.
    _links->clear();
    // Drops the first connection before the second vehicle starts. That one serves only the
    // general file, so a lookup that missed the cache could not be made good over FTP.
    testVehicle.ftp().clearRequests();
    TestVehicle again;
    again.ftp().setFile(QStringLiteral("/general.json"), general);
    TestVehicleComponentInformation againInfo(again);
    againInfo.setComponentMetadata(QStringLiteral("mftp://general.json"), crcOf(general));
    Run second;
    QVERIFY(_run(again, second));
    QCOMPARE(again.ftp().requests().count(), 0);
    // Still the one request of the first connection.
    QCOMPARE(http.requests().count(), 1);
    // The events signal also comes when the file is taken from the cache; receivers don't have to
    // know where it came from.
    QCOMPARE(second.eventContents.first(), events);
    QCOMPARE(second.vehicle->componentInformationManager()
                 ->compInfoParam(1)
                 ->factMetaDataForName(QStringLiteral("BAT_CAPACITY"), FactMetaData::valueTypeFloat)
                 ->shortDescription(),
        QStringLiteral("Capacity from the vehicle"));
    // Using a cached file hands out its path and leaves it in place, unlike a downloaded temporary
    // file.
    QVERIFY(QFile::exists(cacheDir + QLatin1Char('/') + RequestMetaDataTypeStateMachine::cacheFileTag(crcOf(general), 0)
        + QStringLiteral(".cache")));
}

void tst_ComponentInformationManager::deprecatedMessageAndHttpFallback()
{
    // COMPONENT_METADATA is refused, COMPONENT_INFORMATION names an HTTP general file; the
    // parameter file's primary URI is missing (404) and its fallback, without CRC, is used.
    MetadataTest::HttpServer http;
    const QByteArray parameters = parameterJson(QStringLiteral("Fallback capacity"));
    http.setFile(QStringLiteral("/fallback/parameters.json"), parameters);
    // The main URI needs some CRC for the type to count as supported; 77 is never compared, as the
    // server has no such file. The fallback's CRC is left unset.
    const QByteArray general = generalJson({ { 1, http.url(QStringLiteral("/missing.json")), 77u,
        http.url(QStringLiteral("/fallback/parameters.json")), {} } });
    http.setFile(QStringLiteral("/general.json"), general);

    TestVehicle testVehicle;
    TestVehicleComponentInformation info(testVehicle);
    info.setComponentInformation(http.url(QStringLiteral("/general.json")), crcOf(general));
    Run run;
    QVERIFY(_run(testVehicle, run));
    QCOMPARE(run.completions, 1);
    // A refusal is an answer, so each message is asked for once, unlike with the silent vehicle,
    // where requests may repeat.
    QCOMPARE(info.requested(), (QList<uint32_t> { msgComponentMetadata, msgComponentInformation }));
    const QStringList expected { QStringLiteral("/general.json"), QStringLiteral("/missing.json"),
        QStringLiteral("/fallback/parameters.json") };
    // The order matters: the main URI is tried first, and the fallback only after it failed.
    QCOMPARE(http.requests(), expected);
    QCOMPARE(run.vehicle->componentInformationManager()
                 ->compInfoParam(1)
                 ->factMetaDataForName(QStringLiteral("BAT_CAPACITY"), FactMetaData::valueTypeFloat)
                 ->shortDescription(),
        QStringLiteral("Fallback capacity"));
    // Without CRC nothing is cached; the download is gone after the hand-over.
    QVERIFY(!QFile::exists(ComponentInformationCache::instance()->directory() + QLatin1Char('/')
        + RequestMetaDataTypeStateMachine::cacheFileTag(0, 1) + QStringLiteral(".cache")));
    QCOMPARE(QDir(KVXTemporaryFile::temporaryDirectory()).entryList({ QStringLiteral("parameters*") }, QDir::Files),
        QStringList());

    // Fetched without CRC, the fallback may come from the HTTP cache for three days.
    _links->clear();
    TestVehicle again;
    TestVehicleComponentInformation againInfo(again);
    againInfo.setComponentInformation(http.url(QStringLiteral("/general.json")), crcOf(general));
    Run second;
    QVERIFY(_run(again, second));
    // The list covers both connections, so a count of 1 means that the second one didn't ask the
    // server again.
    QCOMPARE(http.requests().count(QStringLiteral("/fallback/parameters.json")), 1);
    QCOMPARE(http.requests().count(QStringLiteral("/general.json")), 1); // now in the CRC cache
}

void tst_ComponentInformationManager::slowFtpDownloadSwitchesToFallback()
{
    // The parameter file crawls over FTP (12 s at under a tenth): cancelled, its fallback comes
    // over HTTP.
    MetadataTest::HttpServer http;
    QByteArray big = parameterJson(QStringLiteral("Over FTP"));
    // Trailing spaces keep the JSON valid. A MAVLink FTP packet carries at most 239 data bytes, so
    // the file needs more than twenty packets and the first one brings less than a tenth.
    big.append(QByteArray(5000, ' '));
    const QByteArray fallback = parameterJson(QStringLiteral("Fallback after a slow transfer"));
    http.setFile(QStringLiteral("/p.json"), fallback);
    const QByteArray general = generalJson(
        { { 1, QStringLiteral("mftp://big.json"), crcOf(big), http.url(QStringLiteral("/p.json")), crcOf(fallback) } });
    TestVehicle testVehicle;
    // One packet for each burst keeps the progress in small steps, so the download rule gets to
    // see it while it is still low.
    testVehicle.ftp().setBurstPacketCount(1);
    testVehicle.ftp().setFile(QStringLiteral("/general.json"), general);
    testVehicle.ftp().setFile(QStringLiteral("/big.json"), big);
    TestVehicleComponentInformation info(testVehicle);
    info.setComponentMetadata(QStringLiteral("mftp://general.json"), crcOf(general));
    Run run;
    // Does the work of _run() by hand, because the clock has to be installed between connecting
    // and requesting.
    run.vehicle = MetadataTest::connectVehicle(testVehicle, *_links);
    QVERIFY(run.vehicle);
    run.vehicle->ftpManager()->setAckTimeoutMsecs(MetadataTest::fastAckTimeoutMsecs);
    ComponentInformationManager* const manager = run.vehicle->componentInformationManager();
    // Twelve seconds once the parameter file is being read, none before.
    manager->requestTypeStateMachine()->setDownloadClock([&testVehicle] {
        // Uses the recorded requests as the trigger: the clock jumps once the path of the big file
        // has been asked for. 12 s at a progress below 0.1 projects more than 120 s, well inside
        // what slowDownload() cancels. The general file, read before, sees a clock of 0 and isn't
        // affected.
        const QList<TestVehicleFtp::Request>& requests = testVehicle.ftp().requests();
        const bool big = std::any_of(requests.begin(), requests.end(),
            [](const TestVehicleFtp::Request& request) { return request.data == QByteArrayLiteral("/big.json"); });
        return qint64(big ? 12000 : 0);
    });
    manager->requestAllComponentInformation(countCompletion, &run.completions);
    QTRY_COMPARE_WITH_TIMEOUT(run.completions, 1, 5000);
    // A short timeout may send TerminateSession more than once.
    QVERIFY(testVehicle.ftp().requestCount(FTPManager::OpTerminateSession) >= 1);
    // The only HTTP request is the fallback. Its CRC is announced and matches, so it is accepted.
    QCOMPARE(http.requests(), QStringList { QStringLiteral("/p.json") });
    QCOMPARE(manager->compInfoParam(1)
                 ->factMetaDataForName(QStringLiteral("BAT_CAPACITY"), FactMetaData::valueTypeFloat)
                 ->shortDescription(),
        QStringLiteral("Fallback after a slow transfer"));
}

void tst_ComponentInformationManager::crcMismatchRefused()
{
    const QByteArray parameters = parameterJson(QStringLiteral("Tampered"));
    // Flips the lowest bit, so the announced CRC differs from the real one however the text
    // changes. There is no fallback, which leaves the type without a file.
    const QByteArray general = generalJson({ { 1, QStringLiteral("mftp://p.json"), crcOf(parameters) ^ 1u } });
    TestVehicle testVehicle;
    testVehicle.ftp().setFile(QStringLiteral("/general.json"), general);
    testVehicle.ftp().setFile(QStringLiteral("/p.json"), parameters);
    TestVehicleComponentInformation info(testVehicle);
    info.setComponentMetadata(QStringLiteral("mftp://general.json"), crcOf(general));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("CRC differs from the announced")));
    Run run;
    QVERIFY(_run(testVehicle, run));
    QCOMPARE(run.completions, 1);
    // The refused file must not reach the parameter metadata, though it is valid JSON. The
    // sequence itself still completes normally.
    QCOMPARE(run.vehicle->componentInformationManager()
                 ->compInfoParam(1)
                 ->factMetaDataForName(QStringLiteral("BAT_CAPACITY"), FactMetaData::valueTypeFloat)
                 ->shortDescription(),
        QString());
    // Looks under the announced CRC, the one a later connection would ask for. A file stored there
    // would be used from then on without another check against a transfer.
    QVERIFY(!QFile::exists(ComponentInformationCache::instance()->directory() + QLatin1Char('/')
        + RequestMetaDataTypeStateMachine::cacheFileTag(crcOf(parameters) ^ 1u, 1) + QStringLiteral(".cache")));
    // The refused download is deleted as well.
    QCOMPARE(
        QDir(KVXTemporaryFile::temporaryDirectory()).entryList({ QStringLiteral("p_*") }, QDir::Files), QStringList());
}

void tst_ComponentInformationManager::foreignSchemesRefused()
{
    const QString local = _dir->filePath(QStringLiteral("local.json"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file would parse, so its description would show up below if either URI were followed.
    file.write(parameterJson(QStringLiteral("Local file")));
    file.close();
    // The main URI has the file scheme and the fallback is a bare path with no scheme at all. Both
    // have valid CRC numbers, so the type counts as supported and the refusal is due to the URIs.
    const QByteArray general = generalJson({ { 1, QStringLiteral("file://") + local, 1u, local, 2u } });
    TestVehicle testVehicle;
    testVehicle.ftp().setFile(QStringLiteral("/general.json"), general);
    TestVehicleComponentInformation info(testVehicle);
    info.setComponentMetadata(QStringLiteral("mftp://general.json"), crcOf(general));
    // Each call covers a single message. Two are needed, one for the main URI and one for the
    // fallback; a third refusal would fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("metadata uri refused")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("metadata uri refused")));
    Run run;
    QVERIFY(_run(testVehicle, run));
    QCOMPARE(run.vehicle->componentInformationManager()
                 ->compInfoParam(1)
                 ->factMetaDataForName(QStringLiteral("BAT_CAPACITY"), FactMetaData::valueTypeFloat)
                 ->shortDescription(),
        QString());
    // Inserting into the cache moves its source, so a local file taken for a download would have
    // disappeared.
    QVERIFY(QFile::exists(local));
}

void tst_ComponentInformationManager::otherComponentsParameterMetadata()
{
    TestVehicle testVehicle;
    TestVehicleComponentInformation info(testVehicle);
    // Nothing is learned from the vehicle, so the lookups below depend on the manager alone.
    info.setSilent(true);
    Run run;
    QVERIFY(_run(testVehicle, run));
    ComponentInformationManager* const manager = run.vehicle->componentInformationManager();
    CompInfoParam* const camera = manager->compInfoParam(50);
    QVERIFY(camera);
    // The same component gives the same object on each call, so pointers and metadata handed out
    // earlier stay in step. Component 1 has an object of its own, and one component's parameters
    // can't mix with another's.
    QCOMPARE(manager->compInfoParam(50), camera);
    QCOMPARE(camera->compId, uint8_t(50));
    QVERIFY(manager->compInfoParam(1) != camera);
}

QTEST_GUILESS_MAIN(tst_ComponentInformationManager)
#include "tst_ComponentInformationManager.moc"
