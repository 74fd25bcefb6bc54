// The PX4 parameter cache against the scripted test vehicle over UDP: the file written beside the
// settings file after a download, taken instead of the stream when the vehicle's "_HASH_CHECK"
// matches its CRC (then PARAM_SET "_HASH_CHECK" and the progress animation), ignored when it does
// not match or cannot be read whole, volatile parameters left out of the CRC; and the file format
// itself (the pinned QDataStream layout, atomic replacement, damaged files).

#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ParameterTestSupport.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "msgs/param_set.h"
#include "msgs/param_value.h"
#include "msgs/ping.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// Type codes of MAVLink's MAV_PARAM_TYPE, the numbers that travel in PARAM_VALUE and PARAM_SET.
// They are a different numbering from FactMetaData's value types: an Int32 is 6 here and 5 in the
// cache file.
constexpr uint8_t mavParamTypeUint8 = 1;
constexpr uint8_t mavParamTypeUint32 = 5;
constexpr uint8_t mavParamTypeInt32 = 6;
constexpr uint8_t mavParamTypeReal32 = 9;
// The expected length of the progress animation and of the pause before the progress drops to 0.
// cacheReusedWhenHashMatches checks the measured times against windows around these two.
constexpr int animationMsecs = 750;
constexpr int resetDelayMsecs = 500;

// CRC-32, reflected polynomial 0xEDB88320, start 0, no final inversion; bit by bit, so that it
// shares nothing with the table the code uses.
uint32_t referenceCrc(const QByteArray& bytes)
{
    // With start 0 and no inversion the CRC of no bytes is 0, which is why the damaged file tests
    // let the vehicle send hash 0.
    uint32_t crc = 0;
    for (const char c : bytes) {
        // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed,
        // which would also flip the upper 24 bits of the CRC.
        crc ^= uint8_t(c);
        for (int bit = 0; bit < 8; bit++) {
            // Reflected form: the lowest bit is shifted out first, and when it was 1 the
            // polynomial is folded into what remains.
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return crc;
}

// The low size bytes of the value, lowest first, whatever the host's byte order: 0x1234 in 2 bytes
// gives 34 12. A negative number cast to uint64_t comes out as two's complement. The size may be
// at most 8, as a shift by 64 or more is undefined.
QByteArray littleEndian(uint64_t value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; i++) {
        bytes.append(char(uint8_t(value >> (8 * i))));
    }
    return bytes;
}

// The bit pattern of the float, not its converted number: 0.5f is 0x3f000000 and gives 00 00 00
// 3f. The memcpy reads the bits without breaking the aliasing rules.
QByteArray floatBytes(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return littleEndian(bits, 4);
}

// A, Int32 1; B, Float 0.5; C, Uint8 7: the set most tests keep in the cache and on the vehicle.
ParameterManager::CacheMap threeEntries()
{
    // Each entry pairs a fact value type with a variant. C's variant holds an int although its
    // type is Uint8, so the CRC has to take the width from the type: one byte for C, not four.
    ParameterManager::CacheMap map;
    map.insert(QStringLiteral("A"), qMakePair(int(FactMetaData::valueTypeInt32), QVariant(1)));
    map.insert(QStringLiteral("B"), qMakePair(int(FactMetaData::valueTypeFloat), QVariant(0.5f)));
    map.insert(QStringLiteral("C"), qMakePair(int(FactMetaData::valueTypeUint8), QVariant(7)));
    return map;
}

// The CRC that threeEntries() must have, from bytes put together by hand: each name without length
// or terminator, then the value at its type's width, in name order. That makes 5 bytes for A, 5
// for B and 2 for C. It must be kept in step with threeEntries() and fillThree().
uint32_t threeEntriesCrc()
{
    return referenceCrc(QByteArray("A") + littleEndian(1, 4) + QByteArray("B") + floatBytes(0.5f) + QByteArray("C")
        + littleEndian(7, 1));
}

// A cache file of one entry "A" (type Int32) whose value the caller writes in QVariant's stream
// layout (meta type id, null flag, value).
QByteArray oneEntryFile(const std::function<void(QDataStream&)>& writeValue)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The stream version fixes how strings and variants are laid out, so the bytes stay the same
    // when the tests are built with a later Qt.
    stream.setVersion(QDataStream::Qt_6_0);
    // The fixed head takes 14 bytes: the count (4), the name's byte length (4), "A" in UTF-16 (2)
    // and the value type (4). The callback must continue exactly where a variant begins.
    stream << quint32(1) << QStringLiteral("A") << qint32(FactMetaData::valueTypeInt32);
    writeValue(stream);
    return bytes;
}

// The value 1 inside lists nested depth deep, written without recursion, as a damaged or hostile
// file could hold it.
QByteArray nestedValueFile(int depth)
{
    // Each level adds 9 bytes: the list's meta type id, the null flag and an element count of 1,
    // after which the next variant follows as that element. Depth 50000 therefore makes a file of
    // about 450 KB, small enough to build at once but very deep for a reader that recurses.
    return oneEntryFile([depth](QDataStream& stream) {
        for (int i = 0; i < depth; i++) {
            stream << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
        }
        stream << quint32(QMetaType::Int) << qint8(0) << qint32(1);
    });
}

// A one-entry file streamed by Qt itself, so its bytes are well formed for whatever the variant
// holds. It serves the cases where just the pairing of type and value matters; oneEntryFile() is
// for bytes Qt would not write.
QByteArray entryFile(int factType, const QVariant& value)
{
    ParameterManager::CacheMap map;
    map.insert(QStringLiteral("A"), qMakePair(factType, value));
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << map;
    return bytes;
}

// Gives the vehicle the values of threeEntries(). Another valueOfA makes a vehicle whose streamed
// A can be told from the cached one.
void fillThree(TestVehicle& testVehicle, int valueOfA = 1)
{
    testVehicle.parameters().setInt(QStringLiteral("A"), valueOfA, mavParamTypeInt32);
    testVehicle.parameters().set(QStringLiteral("B"), 0.5f, mavParamTypeReal32);
    testVehicle.parameters().setInt(QStringLiteral("C"), 7, mavParamTypeUint8);
}

QList<mavlink_param_set_t> hashCheckSets(const TestVehicle& testVehicle)
{
    QList<mavlink_param_set_t> sets;
    for (const TestVehicle::Frame& frame : testVehicle.receivedOf(MAVLINK_MSG_ID_PARAM_SET)) {
        mavlink_param_set_t set {};
        mavlink_decode_param_set(&frame.message, &set);
        // A param_id that fills all 16 characters has no terminator, so the length is bounded
        // before the name is compared.
        if (QByteArray(set.param_id, int(qstrnlen(set.param_id, 16))) == "_HASH_CHECK") {
            sets.append(set);
        }
    }
    return sets;
}

// A round trip through the vehicle's message handling: the ground station answers the PING after
// it has handled everything the test vehicle sent before it, and its answer leaves after anything
// that handling sent.
bool flush(TestVehicle& testVehicle)
{
    // Static, so that no two calls in the process share a number and a late answer to an earlier
    // PING is not taken for this one.
    static uint32_t sequence = 1000;
    const uint32_t seq = ++sequence;
    testVehicle.send(mavlink_pack_ping, uint64_t(0), seq, uint8_t(0), uint8_t(0));
    // Waiting runs the event loop, which the ground station needs to read and answer. Tests call
    // this before checking that something was not sent: without the round trip, such a check could
    // pass just because the message had not arrived yet. It returns false when no answer came in 3
    // seconds.
    return QTest::qWaitFor(
        [&testVehicle, seq] {
            for (const TestVehicle::Frame& frame : testVehicle.receivedOf(MAVLINK_MSG_ID_PING)) {
                mavlink_ping_t ping {};
                mavlink_decode_ping(&frame.message, &ping);
                if (ping.seq == seq) {
                    return true;
                }
            }
            return false;
        },
        3000);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and init() and cleanup() around each test
// function and each of its data rows. A slot ending in _data supplies the rows for the slot of the
// same name. The tests share one cache file on disk, the process-wide default timing and the
// vehicle manager, so each must start from an emptied cache directory and end with no vehicle
// left.
class tst_ParameterCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void crcOfExampleSet();
    void crcValueBytesPerType_data();
    void crcValueBytesPerType();
    void cacheWrittenBesideSettingsFile();
    void cacheRewrittenWhenReadsSettle();
    void cacheReusedWhenHashMatches();
    void secondHashCheckIgnored();
    void cacheNotReusedWhenHashDiffers_data();
    void cacheNotReusedWhenHashDiffers();
    void volatileParametersLeftOutOfCrc_data();
    void volatileParametersLeftOutOfCrc();
    void damagedCacheIsNoCache_data();
    void damagedCacheIsNoCache();
    void pinnedStreamLayout();
    void fileOfPinnedVersionReadBack();
    void damagedFilesGiveNoMap_data();
    void damagedFilesGiveNoMap();
    void nonFiniteValuesOfFloatTypesRead_data();
    void nonFiniteValuesOfFloatTypesRead();
    void writeReplacesFileAtomically();
    void writeIntoMissingDirectoryFails();

private:
    // The path for ids 1 and 1, the same ids the tests expect as the target of the vehicle's
    // "_HASH_CHECK" answer; the file is named 1_1.v2.
    QString _cacheFile() const { return ParameterManager::parameterCacheFile(1, 1); }

    // The process-wide instance, looked up once in initTestCase() and not owned here.
    MultiVehicleManager* _manager = nullptr;
    // Made anew for every test in init(), so the messages it collected in one test cannot be
    // counted in the next.
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_ParameterCache::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoParameterCacheTest"));
    KVXAppServices::setTestMode(true);
    _manager = MultiVehicleManager::instance();
    _manager->setGcsHeartBeatEnabled(false);
    // Shorter than the production waits, and set before the first vehicle is connected. The tests
    // wait 3 seconds for a load, which leaves room for several of these waits.
    ParameterManager::setDefaultTiming({ 1000, 200 });
}

void tst_ParameterCache::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    ParameterTest::ignoreVehicleSetup(*_backend);
    // Removing the whole directory also clears what a test put in place of the file, such as the
    // directory made by damagedCacheIsNoCache().
    QDir(ParameterManager::parameterCacheDir()).removeRecursively();
    // The directory has to exist before a test writes a file, because writeCacheFile() fails on a
    // missing one, as writeIntoMissingDirectoryFails() shows.
    QDir().mkpath(ParameterManager::parameterCacheDir().absolutePath());
}

void tst_ParameterCache::cleanup()
{
    // The links and test vehicles are locals of the test functions, so they are gone by now and
    // the ground station must have dropped its vehicle too. A failed compare returns at once; the
    // directory is then emptied by the next init().
    QCOMPARE(_manager->vehicleCount(), 0);
    QDir(ParameterManager::parameterCacheDir()).removeRecursively();
    _backend.reset();
}

// Ties the CRC to a fixed number. Comparing the manager with the reference alone would not notice
// if both changed together. The ten bytes are 41 01000000 for A = 1 and 42 0000003f for B = 0.5.
void tst_ParameterCache::crcOfExampleSet()
{
    ParameterManager::CacheMap map;
    map.insert(QStringLiteral("A"), qMakePair(int(FactMetaData::valueTypeInt32), QVariant(1)));
    map.insert(QStringLiteral("B"), qMakePair(int(FactMetaData::valueTypeFloat), QVariant(0.5f)));
    QCOMPARE(ParameterManager::cacheCrc(map), 0xF2565EC9u);
    // The reference the other tests rely on agrees with the same bytes.
    QCOMPARE(referenceCrc(QByteArray::fromHex("4101000000420000003f")), 0xF2565EC9u);
    // A value's type decides its bytes, not the variant that carries it.
    map[QStringLiteral("B")].second = QVariant(0.5);
    QCOMPARE(ParameterManager::cacheCrc(map), 0xF2565EC9u);
}

// One row per width and signedness. The expected bytes are little-endian and negative numbers are
// two's complement, so -2 is fe as an Int8 and feff as an Int16.
void tst_ParameterCache::crcValueBytesPerType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes"); // the value's bytes in the CRC

    QTest::newRow("Uint8") << int(FactMetaData::valueTypeUint8) << QVariant(200) << QByteArray::fromHex("c8");
    QTest::newRow("Int8 negative") << int(FactMetaData::valueTypeInt8) << QVariant(-2) << QByteArray::fromHex("fe");
    QTest::newRow("Uint16") << int(FactMetaData::valueTypeUint16) << QVariant(0x1234) << QByteArray::fromHex("3412");
    QTest::newRow("Int16 negative") << int(FactMetaData::valueTypeInt16) << QVariant(-2) << QByteArray::fromHex("feff");
    // 0x89abcdef lies above the largest signed 32-bit number, so a detour through a clamped int
    // would change the bytes.
    QTest::newRow("Uint32 high bit") << int(FactMetaData::valueTypeUint32) << QVariant(uint(0x89abcdef))
                                     << QByteArray::fromHex("efcdab89");
    QTest::newRow("Int32 negative") << int(FactMetaData::valueTypeInt32) << QVariant(-1)
                                    << QByteArray::fromHex("ffffffff");
    QTest::newRow("Float") << int(FactMetaData::valueTypeFloat) << QVariant(1.5f) << floatBytes(1.5f);
    QTest::newRow("Int64") << int(FactMetaData::valueTypeInt64) << QVariant(qint64(-3))
                           << QByteArray::fromHex("fdffffffffffffff");
    // 0.1 has no exact binary form, so a detour through float would round it differently and show
    // in the eight bytes.
    double d = 0.1;
    uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    QTest::newRow("Double") << int(FactMetaData::valueTypeDouble) << QVariant(d) << littleEndian(bits, 8);
}

void tst_ParameterCache::crcValueBytesPerType()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);

    ParameterManager::CacheMap map;
    map.insert(QStringLiteral("P_1"), qMakePair(type, value));
    // The name goes in front of the value bytes in the reference, so the row checks the name's
    // part in the CRC as well as the value's width and byte order.
    QCOMPARE(ParameterManager::cacheCrc(map), referenceCrc(QByteArray("P_1") + bytes));
}

void tst_ParameterCache::cacheWrittenBesideSettingsFile()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    fillThree(testVehicle);
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    // The spy has to exist before the refresh starts, as it records just the signals sent after it
    // was made.
    QSignalSpy ready(parameters, &ParameterManager::parametersReadyChanged);

    parameters->refreshallParameters(0);
    QVERIFY(ready.wait(3000));

    // Built from the settings path rather than taken from parameterCacheFile(), so that a change
    // of the directory or file name is noticed here instead of moving both sides of the
    // comparison.
    const QString expected = QFileInfo(QSettings().fileName()).absolutePath() + QStringLiteral("/ParamCache/1_1.v2");
    QCOMPARE(QFileInfo(_cacheFile()).absoluteFilePath(), QFileInfo(expected).absoluteFilePath());
    QVERIFY(QFile::exists(expected));
    ParameterManager::CacheMap map;
    QVERIFY(ParameterManager::readCacheFile(expected, map));
    QCOMPARE(map.keys(), QStringList({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
    QCOMPARE(map.value(QStringLiteral("A")).first, int(FactMetaData::valueTypeInt32));
    QCOMPARE(map.value(QStringLiteral("A")).second.toInt(), 1);
    QCOMPARE(map.value(QStringLiteral("B")).first, int(FactMetaData::valueTypeFloat));
    QCOMPARE(map.value(QStringLiteral("B")).second.toFloat(), 0.5f);
    QCOMPARE(map.value(QStringLiteral("C")).first, int(FactMetaData::valueTypeUint8));
    QCOMPARE(map.value(QStringLiteral("C")).second.toInt(), 7);
    // What was written is what a later match is computed from.
    QCOMPARE(ParameterManager::cacheCrc(map), threeEntriesCrc());
}

void tst_ParameterCache::cacheRewrittenWhenReadsSettle()
{
    VehicleTest::Links links;
    TestVehicle testVehicle;
    fillThree(testVehicle);
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    parameters->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(parameters->parametersReady(), 3000);
    // Reads the file afresh on every call. The result of the read is not checked: with no readable
    // file the map is empty and the value 0.0, which makes the comparisons below fail. The numbers
    // used are exact as doubles, so they can be compared for equality.
    const auto cached = [this](const QString& name) {
        ParameterManager::CacheMap map;
        ParameterManager::readCacheFile(_cacheFile(), map);
        return map.value(name).second.toDouble();
    };
    QCOMPARE(cached(QStringLiteral("A")), 1.0);
    Fact* const a = parameters->getParameter(1, QStringLiteral("A"));
    Fact* const b = parameters->getParameter(1, QStringLiteral("B"));

    // One value read alone: the fact follows the vehicle, the file stays as it was.
    testVehicle.parameters().setInt(QStringLiteral("A"), 5, mavParamTypeInt32);
    parameters->refreshParameter(1, QStringLiteral("A"));
    QTRY_COMPARE_WITH_TIMEOUT(a->rawValue().toInt(), 5, 3000);
    // The fact already holds 5 here while the file still holds 1, so the next step can show that
    // both catch up.
    QCOMPARE(cached(QStringLiteral("A")), 1.0);

    // Two read together: written when the second answer is in.
    testVehicle.parameters().setInt(QStringLiteral("A"), 6, mavParamTypeInt32);
    testVehicle.parameters().set(QStringLiteral("B"), 1.5f, mavParamTypeReal32);
    parameters->refreshParameter(1, QStringLiteral("A"));
    parameters->refreshParameter(1, QStringLiteral("B"));
    // Polls until both facts have changed. The file is then compared once, without polling, so it
    // must have been written while the second answer was being handled and not some time later.
    QTRY_VERIFY_WITH_TIMEOUT(a->rawValue().toInt() == 6 && b->rawValue().toFloat() == 1.5f, 3000);
    QCOMPARE(cached(QStringLiteral("A")), 6.0);
    QCOMPARE(cached(QStringLiteral("B")), 1.5);

    // A full refresh of a loaded vehicle: written when the last awaited value arrives.
    testVehicle.parameters().setInt(QStringLiteral("C"), 9, mavParamTypeUint8);
    parameters->refreshallParameters(0);
    // The vehicle was ready before this refresh, so readiness would not tell when it is done. The
    // file itself is polled instead.
    QTRY_COMPARE_WITH_TIMEOUT(cached(QStringLiteral("C")), 9.0, 3000);
    QCOMPARE(parameters->getParameter(1, QStringLiteral("C"))->rawValue().toInt(), 9);
}

void tst_ParameterCache::cacheReusedWhenHashMatches()
{
    // The file must be there before the refresh, since it is compared when the vehicle's hash
    // arrives.
    QVERIFY(ParameterManager::writeCacheFile(_cacheFile(), threeEntries()));

    VehicleTest::Links links;
    TestVehicle testVehicle;
    fillThree(testVehicle);
    testVehicle.parameters().setHashCheck(threeEntriesCrc());
    // Were the values streamed, they would come well before the animation ends.
    testVehicle.parameters().setHashStreamDelayMsecs(300);
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();

    QStringList added;
    QStringList events;
    // Connected before the refresh, so that the order of additions and readiness is recorded from
    // the first signal.
    connect(parameters, &ParameterManager::factAdded, this, [&](int componentId, Fact* fact) {
        QCOMPARE(componentId, 1);
        added << fact->name();
        events << QStringLiteral("added");
    });
    connect(parameters, &ParameterManager::parametersReadyChanged, this,
        [&](bool ready) { events << QStringLiteral("ready %1").arg(ready); });
    QList<QPair<qint64, float>> progress;
    QElapsedTimer clock;
    clock.start();
    connect(parameters, &ParameterManager::loadProgressChanged, this, [&](float value) {
        progress.append({ clock.elapsed(), value });
    });

    // The text must match to the letter, spelling included. Qt Test also fails the test when an
    // ignored message never comes, so these two lines check that the cache was tried and then
    // used.
    QTest::ignoreMessage(QtInfoMsg, "Attemping load from cache");
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Parameters loaded from cache .*1_1\\.v2")));
    parameters->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(parameters->parametersReady(), 3000);

    QCOMPARE(added, QStringList({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
    // Ready comes last, after three additions: whoever reacts to readiness finds every cached
    // parameter in place.
    QCOMPARE(events.last(), QStringLiteral("ready 1"));
    QCOMPARE(events.count(), 4);
    QVERIFY(!parameters->missingParameters());
    QCOMPARE(parameters->getParameter(1, QStringLiteral("A"))->rawValue().toInt(), 1);
    QCOMPARE(parameters->getParameter(1, QStringLiteral("B"))->rawValue().toFloat(), 0.5f);
    QCOMPARE(parameters->getParameter(1, QStringLiteral("C"))->rawValue().toInt(), 7);
    // The type comes from the cache entry, not from its variant, which holds a plain int.
    QCOMPARE(int(parameters->getParameter(1, QStringLiteral("C"))->type()), int(FactMetaData::valueTypeUint8));

    // The vehicle is told its values came from the cache: the CRC bytewise, as an unsigned 32-bit value.
    QTRY_COMPARE_WITH_TIMEOUT(hashCheckSets(testVehicle).count(), 1, 3000);
    const mavlink_param_set_t set = hashCheckSets(testVehicle).first();
    QCOMPARE(int(set.param_type), int(mavParamTypeUint32));
    QCOMPARE(int(set.target_system), 1);
    QCOMPARE(int(set.target_component), 1);
    uint32_t sentCrc = 0;
    // The four bytes are copied out, not converted. A float has 24 significant bits, so a CRC sent
    // as a number would lose its low bits.
    std::memcpy(&sentCrc, &set.param_value, 4);
    QCOMPARE(sentCrc, threeEntriesCrc());

    // The animation runs the progress up to 1, and 500 ms after it ends it goes back to 0.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().second == 0.0f && progress.count() > 4, 5000);
    // The last steps of the easing curve may round to 1 as a float: the top is where 1 is first
    // reached, and the progress stays there until the reset.
    int top = -1;
    for (int i = 0; i < progress.count() && top < 0; i++) {
        if (progress[i].second == 1.0f) {
            top = i;
        }
    }
    QVERIFY2(top > 0, "the progress never reached 1");
    // From the first 1 up to the step before the last, nothing may fall below 1 again; the last
    // step is the reset to 0.
    for (int i = top; i < progress.count() - 1; i++) {
        QCOMPARE(progress[i].second, 1.0f);
    }
    // Goes back from the top while the values strictly rise, which leaves out steps reported
    // before the animation. For 0, 0, 0.2, 0.7, 1 the top is index 4 and the walk stops at index
    // 1, as the two zeroes are equal.
    int animationStart = top;
    while (animationStart > 0 && progress[animationStart - 1].second < progress[animationStart].second) {
        animationStart--;
    }
    // The recorded steps as value@milliseconds, shown when the check for the run up fails.
    QString trace;
    for (const auto& step : progress) {
        trace += QStringLiteral("%1@%2 ").arg(double(step.second), 0, 'f', 3).arg(step.first);
    }
    QVERIFY2(top - animationStart >= 2, qPrintable(QStringLiteral("no run up: ") + trace));
    // Accepted from 375 to 1250 ms. The lower bound is loose because the first step may be seen
    // late and the top is reached early by rounding; the upper one leaves room for a busy machine.
    const qint64 rise = progress[top].first - progress[animationStart].first;
    QVERIFY2(rise >= animationMsecs / 2 && rise <= animationMsecs + 500, QByteArray::number(rise).constData());
    // Measured from the last step at 1 to the reset, and accepted from 450 to 1000 ms. The 50 ms
    // below the nominal pause allow for a coarse timer that fires early.
    const qint64 hold = progress.last().first - progress[progress.count() - 2].first;
    QVERIFY2(hold >= resetDelayMsecs - 50 && hold <= resetDelayMsecs + 500, QByteArray::number(hold).constData());
    QCOMPARE(parameters->loadProgress(), 0.0);

    // Only the hash came over the link; the stream was never sent.
    QVERIFY(flush(testVehicle));
    // The animation and the pause have taken longer than the 300 ms before a stream would begin,
    // so values sent after all would be counted by now.
    QCOMPARE(testVehicle.sentCount(MAVLINK_MSG_ID_PARAM_VALUE), 1);
    QCOMPARE(testVehicle.parameters().requestListCount(), 1);
}

void tst_ParameterCache::secondHashCheckIgnored()
{
    QVERIFY(ParameterManager::writeCacheFile(_cacheFile(), threeEntries()));

    VehicleTest::Links links;
    TestVehicle testVehicle;
    fillThree(testVehicle);
    testVehicle.parameters().setHashCheck(threeEntriesCrc());
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();
    QSignalSpy added(parameters, &ParameterManager::factAdded);
    parameters->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(parameters->parametersReady(), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(hashCheckSets(testVehicle).count(), 1, 3000);
    QCOMPARE(added.count(), 3);

    // The same hash again, after the load: no second match, no second answer, no parameter of that name.
    float bytewise = 0;
    const uint32_t hash = threeEntriesCrc();
    // The hash goes out as the bit pattern of a float, the way a bytewise MAVLink parameter value
    // carries an unsigned 32-bit number.
    std::memcpy(&bytewise, &hash, 4);
    // The message field holds 16 characters. The array is filled up with zeroes after the name's
    // 11, so a copy of the whole field stays inside it.
    char name[17] = "_HASH_CHECK";
    // Sent without being asked for, with index 65535 because the hash is not one of the three
    // listed parameters.
    testVehicle.send(mavlink_pack_param_value, name, bytewise, mavParamTypeUint32, uint16_t(3), uint16_t(65535));
    // The three checks below are about things that must not happen, so they count just once the
    // ground station is known to have handled the repeated hash.
    QVERIFY(flush(testVehicle));
    QCOMPARE(hashCheckSets(testVehicle).count(), 1);
    QCOMPARE(added.count(), 3);
    QVERIFY(!parameters->parameterExists(1, QStringLiteral("_HASH_CHECK")));
}

void tst_ParameterCache::cacheNotReusedWhenHashDiffers_data()
{
    QTest::addColumn<bool>("diagnosis"); // the cache-failure category's debug level

    QTest::newRow("diagnosis off") << false;
    QTest::newRow("diagnosis on") << true;
}

void tst_ParameterCache::cacheNotReusedWhenHashDiffers()
{
    QFETCH(bool, diagnosis);
    // Filter rules hold for the whole process, so they are reset both when the test is skipped and
    // at its end.
    QLoggingCategory::setFilterRules(
        QStringLiteral("ParameterManagerDebugCacheFailureLog.debug=%1").arg(diagnosis ? "true" : "false"));
    // Rules from the QT_LOGGING_RULES environment variable win over those set in code. A category
    // made here under the same name shows which rule took effect; if it is not the wanted one, the
    // row is skipped.
    if (QLoggingCategory("ParameterManagerDebugCacheFailureLog").isDebugEnabled() != diagnosis) {
        QLoggingCategory::setFilterRules(QString());
        QSKIP("QT_LOGGING_RULES decides the category's debug level here");
    }
    QVERIFY(ParameterManager::writeCacheFile(_cacheFile(), threeEntries()));

    VehicleTest::Links links;
    TestVehicle testVehicle;
    // The vehicle's A differs from the cache's, and so does its hash.
    fillThree(testVehicle, 2);
    // Flipping one bit is enough to differ from the cache's CRC. The hash need not be the true CRC
    // of the vehicle's values, as it is compared with the cache alone.
    testVehicle.parameters().setHashCheck(threeEntriesCrc() ^ 0x1u);
    testVehicle.parameters().setHashStreamDelayMsecs(20);
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();

    QTest::ignoreMessage(QtInfoMsg, "Attemping load from cache");
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Parameters cache match failed .*1_1\\.v2")));
    parameters->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(parameters->parametersReady(), 3000);
    QVERIFY(!parameters->missingParameters());
    // 2 is the vehicle's value and 1 the cached one, so this shows that the stream was used.
    QCOMPARE(parameters->getParameter(1, QStringLiteral("A"))->rawValue().toInt(), 2);
    QCOMPARE(testVehicle.sentCount(MAVLINK_MSG_ID_PARAM_VALUE), 4); // the hash and the stream
    QVERIFY(flush(testVehicle));
    // The answer tells the vehicle that its values came from the cache, so it must not be sent
    // after a mismatch.
    QVERIFY(hashCheckSets(testVehicle).isEmpty());
    // The operator hears of it only when the diagnosis is on.
    QCOMPARE(_backend->messages,
        diagnosis ? QStringList({ QStringLiteral("Parameter cache CRC match failed") }) : QStringList());
    QLoggingCategory::setFilterRules(QString());

    // The download replaced the stale copy.
    ParameterManager::CacheMap map;
    QVERIFY(ParameterManager::readCacheFile(_cacheFile(), map));
    QCOMPARE(map.value(QStringLiteral("A")).second.toInt(), 2);
}

void tst_ParameterCache::volatileParametersLeftOutOfCrc_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("matches");

    // LND_FLIGHT_T_HI is volatile in PX4's parameter metadata; MPC_XY_VEL_MAX is not.
    QTest::newRow("volatile, zero") << QStringLiteral("LND_FLIGHT_T_HI") << 0 << true;
    QTest::newRow("volatile, any value") << QStringLiteral("LND_FLIGHT_T_HI") << 123456 << true;
    QTest::newRow("volatile, negative") << QStringLiteral("LND_FLIGHT_T_HI") << -1 << true;
    // The counterpart to the first row: a parameter that is not volatile changes the CRC even when
    // its value is 0.
    QTest::newRow("not volatile") << QStringLiteral("MPC_XY_VEL_MAX") << 0 << false;
}

void tst_ParameterCache::volatileParametersLeftOutOfCrc()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(bool, matches);

    // The example set plus one parameter; the vehicle's hash is the example set's CRC.
    ParameterManager::CacheMap map;
    map.insert(QStringLiteral("A"), qMakePair(int(FactMetaData::valueTypeInt32), QVariant(1)));
    map.insert(QStringLiteral("B"), qMakePair(int(FactMetaData::valueTypeFloat), QVariant(0.5f)));
    map.insert(name, qMakePair(int(FactMetaData::valueTypeInt32), QVariant(value)));
    QVERIFY(ParameterManager::writeCacheFile(_cacheFile(), map));

    VehicleTest::Links links;
    TestVehicle testVehicle;
    testVehicle.parameters().setInt(QStringLiteral("A"), 1, mavParamTypeInt32);
    testVehicle.parameters().set(QStringLiteral("B"), 0.5f, mavParamTypeReal32);
    testVehicle.parameters().setInt(name, value, mavParamTypeInt32);
    // The CRC pinned in crcOfExampleSet(), which covers A and B alone.
    testVehicle.parameters().setHashCheck(0xF2565EC9u);
    // Where the cache should match, the stream is held back for 2 seconds so that the load ends
    // before it could begin. Where it should not, the values are needed and follow soon.
    testVehicle.parameters().setHashStreamDelayMsecs(matches ? 2000 : 20);
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();

    parameters->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(parameters->parametersReady(), 3000);
    // The volatile value is taken from the cache like any other.
    QCOMPARE(parameters->getParameter(1, name)->rawValue().toInt(), value);
    QVERIFY(flush(testVehicle));
    QCOMPARE(hashCheckSets(testVehicle).count(), matches ? 1 : 0);
    // One message is the hash alone; four are the hash and the three values. A load that wrongly
    // waited for the stream would end in time too, but with four.
    QCOMPARE(testVehicle.sentCount(MAVLINK_MSG_ID_PARAM_VALUE), matches ? 1 : 4);
}

void tst_ParameterCache::damagedCacheIsNoCache_data()
{
    QTest::addColumn<QByteArray>("content"); // empty with isDirectory: a directory in its place
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<uint32_t>("hash");

    QByteArray whole;
    {
        // Streamed in a scope of its own, so the stream is gone before the bytes are copied and
        // cut below.
        QDataStream stream(&whole, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_0);
        stream << threeEntries();
    }
    QByteArray garbage;
    // A fixed sequence instead of random bytes, so a failure can be repeated. It begins 0d 6e cf
    // 30, which read as an entry count promises over 225 million entries in 300 bytes.
    for (int i = 0; i < 300; i++) {
        garbage.append(char((i * 97 + 13) & 0xff));
    }
    QByteArray badType = whole;
    // The first entry's type (after count, name length and "A" in UTF-16).
    badType[4 + 4 + 2 + 3] = char(42);

    // Hash 0 is the CRC of nothing: a damaged file read as an empty map must still not match it.
    QTest::newRow("empty file, hash 0") << QByteArray() << false << 0u;
    QTest::newRow("garbage, hash 0") << garbage << false << 0u;
    QTest::newRow("garbage, hash of the set") << garbage << false << threeEntriesCrc();
    // The cut falls in the last entry's value, so A and B are whole. They must still not be used
    // on their own.
    QTest::newRow("truncated, hash 0") << whole.left(whole.size() - 3) << false << 0u;
    QTest::newRow("truncated, hash of the set") << whole.left(whole.size() - 3) << false << threeEntriesCrc();
    QTest::newRow("cut after the count") << whole.left(4) << false << 0u;
    // The three entries are sound and their CRC matches the hash; the leftover bytes alone tell
    // that the file is damaged.
    QTest::newRow("trailing bytes") << whole + QByteArray("xyz") << false << threeEntriesCrc();
    QTest::newRow("unknown value type") << badType << false << threeEntriesCrc();
    // A count of 2147483647 with nothing behind it: the reader must find the file too short and
    // not reserve room for the promised entries.
    QTest::newRow("huge count") << QByteArray::fromHex("7fffffff") << false << 0u;
    QTest::newRow("a value nested 50000 deep") << nestedValueFile(50000) << false << 0u;
    QTest::newRow("unreadable (a directory)") << QByteArray() << true << 0u;
}

void tst_ParameterCache::damagedCacheIsNoCache()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, isDirectory);
    QFETCH(uint32_t, hash);

    if (isDirectory) {
        // Makes a directory named like the cache file itself, so opening it as a file fails.
        QVERIFY(QDir().mkpath(_cacheFile()));
    } else {
        // The file is closed at the end of this block, which puts the bytes on disk before the
        // vehicle connects.
        QFile file(_cacheFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    VehicleTest::Links links;
    TestVehicle testVehicle;
    fillThree(testVehicle);
    testVehicle.parameters().setHashCheck(hash);
    testVehicle.parameters().setHashStreamDelayMsecs(20);
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    ParameterManager* const parameters = vehicle->parameterManager();

    parameters->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(parameters->parametersReady(), 3000);
    QVERIFY(!parameters->missingParameters());
    // Exactly these three names: nothing read from the damaged file before the damage was found
    // may have become a parameter.
    QCOMPARE(
        parameters->parameterNames(1), QStringList({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
    // The hash and all three values: the whole set was streamed, even where the hash would have
    // matched.
    QCOMPARE(testVehicle.sentCount(MAVLINK_MSG_ID_PARAM_VALUE), 4);
    QVERIFY(flush(testVehicle));
    QVERIFY(hashCheckSets(testVehicle).isEmpty());

    ParameterManager::CacheMap map;
    if (isDirectory) {
        // Nothing can be written in its place; nothing else is harmed.
        QVERIFY(QFileInfo(_cacheFile()).isDir());
        QVERIFY(!ParameterManager::readCacheFile(_cacheFile(), map));
    } else {
        // The download put a sound copy in its place.
        QVERIFY(ParameterManager::readCacheFile(_cacheFile(), map));
        QCOMPARE(map.count(), 3);
    }
}

void tst_ParameterCache::pinnedStreamLayout()
{
    ParameterManager::CacheMap map;
    map.insert(QStringLiteral("A"), qMakePair(int(FactMetaData::valueTypeInt32), QVariant(1)));
    map.insert(QStringLiteral("B"), qMakePair(int(FactMetaData::valueTypeFloat), QVariant(0.5f)));
    QVERIFY(ParameterManager::writeCacheFile(_cacheFile(), map));
    QFile file(_cacheFile());
    QVERIFY(file.open(QIODevice::ReadOnly));

    // Big-endian: entry count; per entry the name (byte length, UTF-16), the value type, then the
    // variant (meta type id, null flag, value; a float as an 8-byte double).
    const QByteArray expected = QByteArray::fromHex("00000002") // entries
        + QByteArray::fromHex("00000002") + QByteArray::fromHex("0041") // "A"
        + QByteArray::fromHex("00000005") // Int32
        + QByteArray::fromHex("00000002") + QByteArray::fromHex("00") + QByteArray::fromHex("00000001") // int 1
        + QByteArray::fromHex("00000002") + QByteArray::fromHex("0042") // "B"
        + QByteArray::fromHex("00000008") // Float
        + QByteArray::fromHex("00000026") + QByteArray::fromHex("00")
        + QByteArray::fromHex("3fe0000000000000"); // float 0.5
    // Compared as hex so that a difference can be read in the test output. The file is 46 bytes:
    // the count (4), A's entry (19) and B's entry (23), whose value is 4 bytes longer.
    QCOMPARE(file.readAll().toHex(), expected.toHex());
}

void tst_ParameterCache::fileOfPinnedVersionReadBack()
{
    // Written here, not by the manager: a file of the pinned layout is read whatever wrote it.
    ParameterManager::CacheMap written = threeEntries();
    written.insert(QStringLiteral("D_DOUBLE"), qMakePair(int(FactMetaData::valueTypeDouble), QVariant(0.25)));
    // 4000000000 does not fit a signed 32-bit number, so a reader that went through int would show
    // up here.
    written.insert(QStringLiteral("E_UINT32"), qMakePair(int(FactMetaData::valueTypeUint32), QVariant(4000000000u)));
    {
        // Leaving the block destroys the stream and closes the file, so everything is written
        // before it is read back.
        QFile file(_cacheFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QDataStream stream(&file);
        stream.setVersion(QDataStream::Qt_6_0);
        stream << written;
    }
    ParameterManager::CacheMap read;
    QVERIFY(ParameterManager::readCacheFile(_cacheFile(), read));
    QCOMPARE(read.keys(), written.keys());
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        // The value types are compared as well as the values, because the type decides how many
        // bytes go into the CRC.
        QCOMPARE(read.value(it.key()).first, it.value().first);
        QCOMPARE(read.value(it.key()).second, it.value().second);
    }
    QCOMPARE(ParameterManager::cacheCrc(read), ParameterManager::cacheCrc(written));

    // And the manager's own file reads back the same.
    QVERIFY(ParameterManager::writeCacheFile(_cacheFile(), written));
    // The map still holds the first read's entries, so this call also has to replace what it finds
    // there.
    QVERIFY(ParameterManager::readCacheFile(_cacheFile(), read));
    QCOMPARE(read.keys(), written.keys());
    QCOMPARE(read.value(QStringLiteral("E_UINT32")).second.toUInt(), 4000000000u);
}

void tst_ParameterCache::damagedFilesGiveNoMap_data()
{
    QTest::addColumn<QByteArray>("content");

    QByteArray whole;
    {
        QDataStream stream(&whole, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_0);
        stream << threeEntries();
    }
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray(1, '\0');
    // Where the cuts fall: 4 after the count, 8 after the first name's length, 13 one byte short
    // of the end of the first value type, 20 after the first of the four bytes of A's value, and
    // the last one byte short of the whole file.
    for (const int cut : { 4, 8, 13, 20, int(whole.size()) - 1 }) {
        QTest::newRow(qPrintable(QStringLiteral("truncated to %1").arg(cut))) << whole.left(cut);
    }
    QByteArray textValue;
    {
        ParameterManager::CacheMap map = threeEntries();
        // Qt could convert this text to 0.5, but the entry is refused for the kind of value
        // stored, not for failing to convert.
        map[QStringLiteral("B")].second = QVariant(QStringLiteral("0.5"));
        QDataStream stream(&textValue, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_0);
        stream << map;
    }
    QTest::newRow("a value that is no number") << textValue;
    QTest::newRow("text") << QByteArray("[ParamCache]\nA=1\n");
    QTest::newRow("all ones") << QByteArray(64, char(0xff));
    QTest::newRow("trailing byte") << whole + QByteArray(1, '\0');
    QTest::newRow("a value nested 50000 deep") << nestedValueFile(50000);
    // The smallest nesting shows that lists are refused as such, not just when they are too deep.
    QTest::newRow("a list of one number") << nestedValueFile(1);
    QTest::newRow("a map value") << entryFile(FactMetaData::valueTypeInt32, QVariantMap { { "x", 1 } });
    // Streamed by hand to set the null flag while a value still follows; without checking the flag
    // it would read as a plain 0.
    QTest::newRow("a null number") << oneEntryFile([](QDataStream& stream) {
        stream << quint32(QMetaType::Int) << qint8(1) << qint32(0);
    });
    // 65536 is where Qt's user types begin, and in the stream such an id is followed by the type's
    // name. No type called Foo is registered.
    QTest::newRow("an unknown meta type") << oneEntryFile([](QDataStream& stream) {
        stream << quint32(65536) << qint8(0) << QByteArray("Foo") << qint32(0);
    });
    // A bool converts to an integer without trouble but is not accepted as a stored number.
    QTest::newRow("a bool value") << entryFile(FactMetaData::valueTypeInt32, QVariant(true));
    // NaN and infinity are numbers to QVariant but have no integer counterpart, so they are
    // refused for integer types. nonFiniteValuesOfFloatTypesRead() shows that float types keep
    // them.
    QTest::newRow("NaN for an integer type")
        << entryFile(FactMetaData::valueTypeInt32, QVariant(std::numeric_limits<double>::quiet_NaN()));
    QTest::newRow("infinity for an integer type")
        << entryFile(FactMetaData::valueTypeUint8, QVariant(std::numeric_limits<float>::infinity()));
    QTest::newRow("a text type") << entryFile(FactMetaData::valueTypeString, QVariant(1));
}

void tst_ParameterCache::nonFiniteValuesOfFloatTypesRead_data()
{
    QTest::addColumn<int>("factType");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("NaN float") << int(FactMetaData::valueTypeFloat)
                               << QVariant(std::numeric_limits<float>::quiet_NaN());
    QTest::newRow("infinite double") << int(FactMetaData::valueTypeDouble)
                                     << QVariant(-std::numeric_limits<double>::infinity());
    // Not a non-finite value, but the other side of the same rule: a finite double is accepted for
    // an integer type.
    QTest::newRow("finite double for an integer type") << int(FactMetaData::valueTypeInt16) << QVariant(-3.0);
}

void tst_ParameterCache::nonFiniteValuesOfFloatTypesRead()
{
    QFETCH(int, factType);
    QFETCH(QVariant, value);
    {
        QFile file(_cacheFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entryFile(factType, value));
    }
    ParameterManager::CacheMap map;
    QVERIFY(ParameterManager::readCacheFile(_cacheFile(), map));
    QCOMPARE(map.count(), 1);
    QCOMPARE(map.value(QStringLiteral("A")).first, factType);
    // The variant comes back with the meta type it was stored with: reading does not convert it to
    // the fact type, so -3.0 stays a double although the entry is an Int16.
    QCOMPARE(map.value(QStringLiteral("A")).second.metaType(), value.metaType());
    const double read = map.value(QStringLiteral("A")).second.toDouble();
    // NaN is unequal even to itself, so two NaNs are accepted separately; infinities and finite
    // values compare as usual.
    QVERIFY(read == value.toDouble() || (std::isnan(read) && std::isnan(value.toDouble())));
}

void tst_ParameterCache::damagedFilesGiveNoMap()
{
    QFETCH(QByteArray, content);
    {
        QFile file(_cacheFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ParameterManager::CacheMap map;
    // An entry the caller already had. A failed read must empty the map, or the caller could go on
    // with old values as if they came from the file.
    map.insert(QStringLiteral("stale"), qMakePair(0, QVariant(1)));
    QVERIFY(!ParameterManager::readCacheFile(_cacheFile(), map));
    QVERIFY(map.isEmpty());
    // A missing file is reported in the same way as a damaged one.
    QVERIFY(!ParameterManager::readCacheFile(_cacheFile() + QStringLiteral(".missing"), map));
}

void tst_ParameterCache::writeReplacesFileAtomically()
{
    ParameterManager::CacheMap large;
    // Names padded to three digits, P_000 to P_199. The old file is about 6 KB, far longer than
    // the one that replaces it, so the two cannot be mistaken for each other.
    for (int i = 0; i < 200; i++) {
        large.insert(QStringLiteral("P_%1").arg(i, 3, 10, QLatin1Char('0')),
            qMakePair(int(FactMetaData::valueTypeFloat), QVariant(float(i))));
    }
    QVERIFY(ParameterManager::writeCacheFile(_cacheFile(), large));
    QFile before(_cacheFile());
    QVERIFY(before.open(QIODevice::ReadOnly));
    // The first 16 bytes are read before the replacement and the rest after it; joined, they must
    // give the old file.
    const QByteArray head = before.read(16);

    // A reader that has the old file open keeps reading the old file whole: it is replaced, not
    // rewritten in place.
    QVERIFY(ParameterManager::writeCacheFile(_cacheFile(), threeEntries()));
    const QByteArray rest = before.readAll();
    ParameterManager::CacheMap oldMap;
    {
        QByteArray oldBytes = head + rest;
        QDataStream stream(&oldBytes, QIODevice::ReadOnly);
        stream.setVersion(QDataStream::Qt_6_0);
        stream >> oldMap;
        QCOMPARE(stream.status(), QDataStream::Ok);
        // The status shows that nothing was missing, and the end of the data that nothing was left
        // over.
        QVERIFY(stream.atEnd());
    }
    QCOMPARE(oldMap.count(), 200);

    ParameterManager::CacheMap now;
    QVERIFY(ParameterManager::readCacheFile(_cacheFile(), now));
    QCOMPARE(now.keys(), threeEntries().keys());
    // No temporary file is left beside it.
    QCOMPARE(ParameterManager::parameterCacheDir().entryList(QDir::Files | QDir::Hidden | QDir::System),
        QStringList({ QFileInfo(_cacheFile()).fileName() }));
}

// The directory "gone" does not exist. Writing must report failure and neither create the
// directory nor leave a file, so whoever calls writeCacheFile() has to provide the directory.
void tst_ParameterCache::writeIntoMissingDirectoryFails()
{
    const QString fileName = ParameterManager::parameterCacheDir().filePath(QStringLiteral("gone/1_1.v2"));
    QVERIFY(!ParameterManager::writeCacheFile(fileName, threeEntries()));
    QVERIFY(!QFile::exists(fileName));
}

// Runs the tests with a QCoreApplication, which gives the event loop that timers and sockets need
// without a display. The .moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_ParameterCache)
#include "tst_ParameterCache.moc"
