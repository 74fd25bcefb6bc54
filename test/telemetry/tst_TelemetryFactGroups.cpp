// The vehicle's telemetry sub-groups against a scripted vehicle over UDP: one table of decodes
// (sentinels, units, orientation and bit tables, which group a message reaches), truncated
// payloads and NaN fields, the generator's flag list, the RPM sensor index and the metadata the
// groups take.

#include "TelemetryTestFixture.h"
#include "VehicleGeneratorFactGroup.h"
#include "msgs/attitude_target.h"
#include "msgs/distance_sensor.h"
#include "msgs/efi_status.h"
#include "msgs/esc_status.h"
#include "msgs/estimator_status.h"
#include "msgs/generator_status.h"
#include "msgs/gps2_raw.h"
#include "msgs/gps_raw_int.h"
#include "msgs/high_latency2.h"
#include "msgs/hygrometer_sensor.h"
#include "msgs/local_position_ned.h"
#include "msgs/position_target_local_ned.h"
#include "msgs/raw_rpm.h"
#include "msgs/scaled_pressure2.h"
#include "msgs/vibration.h"
#include "msgs/wind.h"
#include "msgs/wind_cov.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using namespace TelemetryTest;

namespace {

// Serves both as a value to send and as the mark for "NaN expected" in the table. NaN compares
// unequal even to itself, so decode() tests for it with std::isnan.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Position is in 1e-7 degrees (473977420 is 47.397742) and altitude in millimetres. The two fixed
// 65535 values are the vertical dilution and the course, both sent as unknown.
mavlink_message_t gpsRaw(const TestVehicle& v, uint8_t fix, uint16_t eph, uint8_t satellites)
{
    return pack(v, mavlink_pack_gps_raw_int, uint64_t(0), fix, int32_t(473977420), int32_t(85455940), int32_t(500000),
        eph, uint16_t(65535), uint16_t(0), uint16_t(65535), satellites, int32_t(0), uint32_t(0), uint32_t(0),
        uint32_t(0), uint32_t(0), uint16_t(0));
}

// The message has coarse units: wind speed 25 is in steps of 0.2 m/s, thus 5 m/s, and wind heading
// 100 is in steps of 2 degrees, thus 200. It has no satellite field.
mavlink_message_t highLatency2(const TestVehicle& v, int8_t temperatureAir, uint8_t eph)
{
    return pack(v, mavlink_pack_high_latency2, uint32_t(0), uint8_t(2), uint8_t(12), uint16_t(0), int32_t(473977420),
        int32_t(85455940), int16_t(500), int16_t(0), uint8_t(45), uint8_t(0), uint16_t(0), uint8_t(0), uint8_t(50),
        uint8_t(0), uint8_t(50), uint8_t(25), uint8_t(100), eph, uint8_t(255), temperatureAir, int8_t(0), int8_t(80),
        uint16_t(0), uint16_t(0), int8_t(0), int8_t(0), int8_t(0));
}

// Distances are in centimetres, so the fixed range of 20 to 4000 reads as 0.2 to 40 m.
mavlink_message_t distanceSensor(const TestVehicle& v, uint8_t orientation, uint16_t distance)
{
    const float quaternion[4] = { 0, 0, 0, 0 };
    return pack(v, mavlink_pack_distance_sensor, uint32_t(0), uint16_t(20), uint16_t(4000), distance, uint8_t(0),
        uint8_t(1), orientation, uint8_t(0), 0.0f, 0.0f, quaternion, uint8_t(0));
}

// The rectifier temperature of 32767 and the runtime of 4294967295 are the message's "not
// provided" values and must read as NaN. The generator temperature of 60 is an ordinary value
// beside them.
mavlink_message_t generatorStatus(const TestVehicle& v, uint64_t status, uint16_t speed)
{
    return pack(v, mavlink_pack_generator_status, status, speed, 1.5f, 2.5f, 300.0f, 48.0f, int16_t(32767), 0.5f,
        int16_t(60), uint32_t(4294967295u), int32_t(3600));
}

// The NaN sits in the pressure and temperature compensation field and must come through as it is,
// while the ignition voltage of 13.8 right after it shows that the neighbouring field is still
// read correctly.
mavlink_message_t efiStatus(const TestVehicle& v, uint8_t health)
{
    return pack(v, mavlink_pack_efi_status, health, 1.0f, 5200.0f, 12.0f, 3.0f, 55.0f, 40.0f, 1.2f, 101.3f, 95.0f,
        30.0f, 180.0f, 12.5f, 2.5f, 620.0f, 41.0f, float(notANumber), 13.8f, 3.0f);
}

// The message of a table row.
mavlink_message_t rowMessage(const QString& kind, const TestVehicle& v)
{
    // The table holds a key instead of a packed message because packing needs the TestVehicle,
    // which exists only once decode() runs for the row.
    if (kind == QLatin1String("gpsUnknowns")) {
        return gpsRaw(v, 6, 65535, 255);
    }
    if (kind == QLatin1String("gps2")) {
        // eph 150 becomes an hdop of 1.5 and course 9000, in hundredths of a degree, becomes 90.
        // The position equals the one in gpsRaw(), so only the untouched column can show a message
        // landing in the wrong group.
        return pack(v, mavlink_pack_gps2_raw, uint64_t(0), uint8_t(3), int32_t(473977420), int32_t(85455940),
            int32_t(0), uint16_t(150), uint16_t(65535), uint16_t(0), uint16_t(9000), uint8_t(8), uint8_t(0),
            uint32_t(0), uint16_t(0), int32_t(0), uint32_t(0), uint32_t(0), uint32_t(0), uint32_t(0));
    }
    if (kind == QLatin1String("highLatency2")) {
        return highLatency2(v, -5, 255);
    }
    if (kind == QLatin1String("estimator")) {
        // 1025 is 1024 + 1, so just bits 0 and 10 are set: attitude good and GPS glitch. The first
        // three ratios differ, so a mix-up between them would show.
        return pack(v, mavlink_pack_estimator_status, uint64_t(0), uint16_t(1025), 0.5f, 0.25f, 0.125f, 0.0f, 0.0f,
            0.0f, 1.5f, float(notANumber));
    }
    if (kind == QLatin1String("wind")) {
        return pack(v, mavlink_pack_wind, -10.0f, 4.0f, -0.5f);
    }
    if (kind == QLatin1String("windCov")) {
        // North 0 and east 5 give direction 90 and speed 5. The vertical part of 2 must not enter
        // the speed, which would then be about 5.39, and the table expects the vertical speed fact
        // to read 0.
        return pack(v, mavlink_pack_wind_cov, uint64_t(0), 0.0f, 5.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (kind == QLatin1String("distanceDown")) {
        // Orientation 25 is the downward one, shown by the fact rotationPitch270.
        return distanceSensor(v, 25, 250);
    }
    if (kind == QLatin1String("distanceUnlisted")) {
        // No fact belongs to orientation 8, so the distance has nowhere to go, but the minimum and
        // maximum are still taken.
        return distanceSensor(v, 8, 250);
    }
    if (kind == QLatin1String("pressure2")) {
        return pack(v, mavlink_pack_scaled_pressure2, uint32_t(0), 1013.0f, 0.0f, int16_t(-1234), int16_t(0));
    }
    if (kind == QLatin1String("hygrometer")) {
        return pack(v, mavlink_pack_hygrometer_sensor, uint8_t(3), int16_t(2150), uint16_t(4550));
    }
    if (kind == QLatin1String("generator")) {
        return generatorStatus(v, 5, 65535);
    }
    if (kind == QLatin1String("efi")) {
        return efiStatus(v, 127);
    }
    if (kind == QLatin1String("attitudeTarget")) {
        // A pure yaw has the quaternion (cos(yaw/2), 0, 0, sin(yaw/2)). For -90 degrees the half
        // angle is -45, giving about (0.707, 0, 0, -0.707), and the fact must show 270 instead of
        // -90.
        const float q[4] = { float(std::cos(-M_PI / 4)), 0, 0, float(std::sin(-M_PI / 4)) }; // yaw -90°
        return pack(v, mavlink_pack_attitude_target, uint32_t(0), uint8_t(0), q, 0.1f, 0.0f, 0.0f, 0.5f);
    }
    if (kind == QLatin1String("localPosition")) {
        return pack(v, mavlink_pack_local_position_ned, uint32_t(0), 1.5f, -2.0f, -10.0f, 0.5f, 0.0f, 0.0f);
    }
    if (kind == QLatin1String("positionTarget")) {
        // Here z and the vertical speed are positive downward. The -1.25 is expected in the fact
        // with its sign unchanged.
        return pack(v, mavlink_pack_position_target_local_ned, uint32_t(0), uint8_t(1), uint16_t(0), 3.0f, 4.0f,
            -5.0f, 0.0f, 0.0f, -1.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (kind == QLatin1String("vibration")) {
        // The clipping counters are 7, 0 and 1. The facts count from 1, so the message's first
        // counter is clipCount1.
        return pack(v, mavlink_pack_vibration, uint64_t(0), 0.5f, 0.25f, 8.0f, uint32_t(7), uint32_t(0), uint32_t(1));
    }
    if (kind == QLatin1String("esc")) {
        // The negative fourth value checks both the signed type and the array order. The index of
        // 4 sent with it does not shift the facts: the fourth element still lands in rpm4.
        const int32_t rpm[4] = { 1200, 1300, 1400, -1500 };
        const float voltage[4] = { 16.1f, 16.2f, 16.3f, 16.4f };
        const float current[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
        return pack(v, mavlink_pack_esc_status, uint8_t(4), uint64_t(0), rpm, voltage, current);
    }
    // A mistyped key in the table stops the whole run here instead of testing an empty message.
    // The return after it is not reached.
    qFatal("no message for %s", qPrintable(kind));
    return {};
}

} // namespace

// The manager is shared by all tests, while the backend is made anew for each test and each table
// row. A test connects its own TestVehicle, sends through sendAndSettle() and then reads the
// facts. Vehicle and links are locals, so they are gone before cleanup() checks that the manager
// has no vehicle left.
class tst_TelemetryFactGroups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void decode_data();
    void decode();
    void truncatedPayloadReadsZeros();
    void generatorFlagsOnlyOnChange();
    void rpmIndexOutOfRange();
    void escValuesTakeTheirPropertiesMetadata();

private:
    // The process-wide instance, fetched once in initTestCase() and not owned here.
    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_TelemetryFactGroups::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoTelemetryFactGroupsTest"));
    _manager = MultiVehicleManager::instance();
    // Set once for the run, as no test turns it on again.
    _manager->setGcsHeartBeatEnabled(false);
}

void tst_TelemetryFactGroups::init()
{
    // Any warning with text fails the running test, so these decodes must also be silent ones.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_TelemetryFactGroups::cleanup()
{
    // The test's locals are destroyed by now, so a count above 0 means a vehicle outlived its
    // test. This is checked while the backend still exists.
    QCOMPARE(_manager->vehicleCount(), 0);
    _backend.reset();
}

void tst_TelemetryFactGroups::decode_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fact"); // "group.fact"
    QTest::addColumn<QVariant>("expected"); // a text compares the enumeration's text, NaN matches NaN
    QTest::addColumn<QString>("untouched"); // a fact that keeps its start value (NaN), or empty

    // The type of the expected value selects the comparison in decode(): text, bool, NaN or
    // number. Writing 0 where false is meant would therefore test something else.
    auto row = [](const char* name, const char* message, const char* fact, const QVariant& expected,
                   const char* untouched = "") {
        QTest::newRow(name) << QString::fromLatin1(message) << QString::fromLatin1(fact) << expected
                            << QString::fromLatin1(untouched);
    };
    // The untouched gps2.lat shows that the message of the first receiver does not leak into the
    // second receiver's group.
    row("GPS_RAW_INT eph 65535: hdop NaN", "gpsUnknowns", "gps.hdop", notANumber, "gps2.lat");
    row("GPS_RAW_INT cog 65535: course NaN", "gpsUnknowns", "gps.courseOverGround", notANumber);
    // An unknown satellite count reads 0, unlike the other unknown values of this message, which
    // read NaN.
    row("GPS_RAW_INT 255 satellites: count 0", "gpsUnknowns", "gps.count", 0);
    row("GPS_RAW_INT fix 6: RTK fixed", "gpsUnknowns", "gps.lock", QStringLiteral("3D RTK GPS Lock (fixed)"));
    row("GPS_RAW_INT position", "gpsUnknowns", "gps.lat", 47.397742);
    // The grid reference is not part of the message, so it has to be worked out from the latitude
    // and longitude.
    row("GPS_RAW_INT MGRS", "gpsUnknowns", "gps.mgrs", QStringLiteral("32TMT 65710 49465"));
    row("GPS2_RAW reaches only gps2", "gps2", "gps2.hdop", 1.5, "gps.lat");
    row("GPS2_RAW course", "gps2", "gps2.courseOverGround", 90.0);
    row("HIGH_LATENCY2 eph 255: hdop NaN", "highLatency2", "gps.hdop", notANumber);
    // Since the message carries no satellite count, the fact must read 0 instead of staying
    // without a value.
    row("HIGH_LATENCY2 satellites: count 0", "highLatency2", "gps.count", 0);
    row("HIGH_LATENCY2 air temperature -5", "highLatency2", "temperature.temperature1", -5.0);
    row("HIGH_LATENCY2 wind heading x2", "highLatency2", "wind.direction", 200.0);
    row("HIGH_LATENCY2 wind speed /5", "highLatency2", "wind.speed", 5.0);
    row("ESTIMATOR_STATUS 1025: attitude", "estimator", "estimatorStatus.goodAttitudeEsimate", true);
    row("ESTIMATOR_STATUS 1025: GPS glitch", "estimator", "estimatorStatus.gpsGlitch", true);
    // Bit 1, with the value 2, is not in 1025. The false rows guard against treating any nonzero
    // status as all flags set.
    row("ESTIMATOR_STATUS 1025: not horizontal velocity", "estimator", "estimatorStatus.goodHorizVelEstimate", false);
    row("ESTIMATOR_STATUS 1025: no accel error", "estimator", "estimatorStatus.accelError", false);
    row("ESTIMATOR_STATUS ratio", "estimator", "estimatorStatus.horizPosRatio", 0.25);
    row("ESTIMATOR_STATUS NaN accuracy", "estimator", "estimatorStatus.vertPosAccuracy", notANumber);
    // A negative direction is brought into the range from 0 to 360: -10 + 360 = 350.
    row("WIND -10 degrees: 350", "wind", "wind.direction", 350.0);
    row("WIND vertical speed", "wind", "wind.verticalSpeed", -0.5);
    row("WIND_COV (0, 5): direction 90", "windCov", "wind.direction", 90.0);
    row("WIND_COV (0, 5): speed 5", "windCov", "wind.speed", 5.0);
    row("WIND_COV: vertical speed 0", "windCov", "wind.verticalSpeed", 0.0);
    row("DISTANCE_SENSOR down 250 cm: 2.5 m", "distanceDown", "distanceSensor.rotationPitch270", 2.5,
        "distanceSensor.rotationNone");
    row("DISTANCE_SENSOR minimum", "distanceDown", "distanceSensor.minDistance", 0.2);
    // The maximum of 4000 cm proves that the message was handled at all; without it, an untouched
    // rotationPitch270 could also mean that nothing arrived.
    row("DISTANCE_SENSOR unlisted orientation: only the range", "distanceUnlisted", "distanceSensor.maxDistance", 40.0,
        "distanceSensor.rotationPitch270");
    // Each pressure message has its own temperature fact, so the second one must leave
    // temperature1 at NaN.
    row("SCALED_PRESSURE2 -1234: -12.34", "pressure2", "temperature.temperature2", -12.34, "temperature.temperature1");
    row("HYGROMETER_SENSOR humidity 4550: 45.5", "hygrometer", "hygrometer.humidity", 45.5);
    row("HYGROMETER_SENSOR temperature", "hygrometer", "hygrometer.temperature", 21.5);
    row("HYGROMETER_SENSOR id", "hygrometer", "hygrometer.hygrometerid", 3);
    row("GENERATOR_STATUS speed 65535: NaN", "generator", "generator.genSpeed", notANumber);
    row("GENERATOR_STATUS rectifier 32767: NaN", "generator", "generator.rectifierTemp", notANumber);
    row("GENERATOR_STATUS runtime not provided: NaN", "generator", "generator.runtime", notANumber);
    row("GENERATOR_STATUS generator temperature", "generator", "generator.genTemp", 60);
    row("EFI_STATUS health 127: NaN", "efi", "efi.health", notANumber);
    row("EFI_STATUS NaN compensation stays NaN", "efi", "efi.ptComp", notANumber);
    row("EFI_STATUS ignition voltage", "efi", "efi.ignVoltage", 13.8);
    row("ATTITUDE_TARGET yaw -90: 270", "attitudeTarget", "setpoint.yaw", 270.0);
    // Position and position setpoint are separate groups with facts of the same names. This row
    // and the next check that each message reaches only its own.
    row("LOCAL_POSITION_NED x", "localPosition", "localPosition.x", 1.5, "localPositionSetpoint.x");
    row("POSITION_TARGET_LOCAL_NED vertical speed", "positionTarget", "localPositionSetpoint.vz", -1.25,
        "localPosition.vz");
    row("VIBRATION clipping", "vibration", "vibration.clipCount1", 7);
    row("ESC_STATUS index 4", "esc", "escStatus.index", 4);
    row("ESC_STATUS fourth rpm", "esc", "escStatus.rpm4", -1500);
}

void tst_TelemetryFactGroups::decode()
{
    QFETCH(QString, message);
    QFETCH(QString, fact);
    QFETCH(QVariant, expected);
    QFETCH(QString, untouched);

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // The facts may be read only after the vehicle has handled the message, which sendAndSettle()
    // waits for.
    QVERIFY(sendAndSettle(testVehicle, vehicle, rowMessage(message, testVehicle)));

    Fact* const target = vehicle->getFact(fact);
    QVERIFY(target);
    const QVariant raw = target->rawValue();
    if (expected.typeId() == QMetaType::QString) {
        // A fact with an enumeration is compared by the text it displays, such as the GPS lock;
        // one without, such as the MGRS reference, by its raw value.
        const QString text = target->enumStrings().isEmpty() ? raw.toString() : target->enumStringValue();
        QCOMPARE(text, expected.toString());
    } else if (expected.typeId() == QMetaType::Bool) {
        QCOMPARE(raw.toBool(), expected.toBool());
    } else if (std::isnan(expected.toDouble())) {
        QVERIFY2(std::isnan(raw.toDouble()), qPrintable(raw.toString()));
    } else {
        // Floats on the wire are not exact: 13.8f differs from 13.8 by about 2e-7. The tolerance
        // of 1e-4 absorbs that and still separates any two values that matter in the table.
        QVERIFY2(std::fabs(raw.toDouble() - expected.toDouble()) < 1e-4, qPrintable(raw.toString()));
    }
    if (!untouched.isEmpty()) {
        // The fact started as NaN, so a number here means that the message wrote to a group or
        // fact it should not reach.
        QVERIFY2(std::isnan(vehicle->getFact(untouched)->rawValue().toDouble()), qPrintable(untouched));
    }
}

void tst_TelemetryFactGroups::truncatedPayloadReadsZeros()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // Cut after the distances: type, id and orientation read 0 (forward).
    mavlink_message_t message = distanceSensor(testVehicle, 25, 250);
    // On the wire the larger fields come first: 4 bytes of time and three 2-byte distances make
    // 10. MAVLink 2 drops trailing zero bytes, so a receiver has to read missing ones as zero.
    message.len = 10;
    QVERIFY(sendAndSettle(testVehicle, vehicle, message));
    FactGroup* const sensors = vehicle->distanceSensorFactGroup();
    // The orientation sent was 25, but it was cut off and reads as 0. The distance therefore lands
    // in rotationNone and the downward fact keeps its NaN.
    QCOMPARE(rawDouble(sensors, QStringLiteral("rotationNone")), 2.5);
    QVERIFY(std::isnan(rawDouble(sensors, QStringLiteral("rotationPitch270"))));
}

void tst_TelemetryFactGroups::generatorFlagsOnlyOnChange()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    auto* const generator = qobject_cast<VehicleGeneratorFactGroup*>(vehicle->generatorFactGroup());
    QVERIFY(generator);
    // The list is empty until the first status arrives, so even a status of 0 could be told from
    // none at all.
    QVERIFY(generator->flagsListGenerator().isEmpty());
    QSignalSpy changed(generator, &VehicleGeneratorFactGroup::flagsListGeneratorChanged);

    QVERIFY(sendAndSettle(testVehicle, vehicle, generatorStatus(testVehicle, 5, 3000)));
    QCOMPARE(changed.count(), 1);
    // Status 5 is binary 101, so flags 0 and 2 are set. With the 20 zeros appended below, the list
    // has 23 entries, one for each flag.
    QVariantList expected { 1, 0, 1 };
    for (int i = 0; i < 20; ++i) {
        expected.append(0);
    }
    QCOMPARE(generator->flagsListGenerator(), expected);
    QCOMPARE(generator->genSpeed()->rawValue().toInt(), 3000);

    // The status is the same and only the speed differs. The list must not be announced again, yet
    // the speed fact must still follow.
    QVERIFY(sendAndSettle(testVehicle, vehicle, generatorStatus(testVehicle, 5, 3100)));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(generator->genSpeed()->rawValue().toInt(), 3100);

    // 4194304 is bit 22 and 2 is bit 1. Bit 22 is the last entry of the 23, so this also checks
    // the upper end of the list.
    QVERIFY(sendAndSettle(testVehicle, vehicle, generatorStatus(testVehicle, 4194304 | 2, 3100)));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(generator->flagsListGenerator().at(1).toInt(), 1);
    QCOMPARE(generator->flagsListGenerator().at(22).toInt(), 1);
    QCOMPARE(generator->flagsListGenerator().count(), 23);
}

void tst_TelemetryFactGroups::rpmIndexOutOfRange()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    FactGroup* const rpm = vehicle->rpmFactGroup();
    QVERIFY(!rpm->telemetryAvailable());
    // Index 7 has no fact. The message still marks the group as available, but the value must not
    // be written to any of its facts, which the loop below checks one by one.
    QVERIFY(sendAndSettle(testVehicle, vehicle, pack(testVehicle, mavlink_pack_raw_rpm, uint8_t(7), 5000.0f)));
    QVERIFY(rpm->telemetryAvailable());
    for (const QString& name : rpm->factNames()) {
        QVERIFY2(std::isnan(rawDouble(rpm, name)), qPrintable(name));
    }
    // The sensor index counts from 0 and the facts from 1, so index 2 goes to rpm3.
    QVERIFY(sendAndSettle(testVehicle, vehicle, pack(testVehicle, mavlink_pack_raw_rpm, uint8_t(2), 5000.0f)));
    QCOMPARE(rawDouble(rpm, QStringLiteral("rpm3")), 5000.0);
}

void tst_TelemetryFactGroups::escValuesTakeTheirPropertiesMetadata()
{
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    FactGroup* const esc = vehicle->escStatusFactGroup();
    // The numbered facts share one metadata entry per property: current2 takes units, decimals and
    // description from the one for the current, and its description carries no number.
    Fact* const current = esc->getFact(QStringLiteral("current2"));
    QCOMPARE(current->cookedUnits(), QStringLiteral("A"));
    QCOMPARE(current->decimalPlaces(), 2);
    QCOMPARE(current->shortDescription(), QStringLiteral("Current"));
    // The start value stays 0, not the entry's null default.
    QCOMPARE(current->rawValue().toDouble(), 0.0);
    QCOMPARE(esc->getFact(QStringLiteral("voltage1"))->cookedUnits(), QStringLiteral("v"));
    // The index is not one of the numbered values and has a description of its own.
    QCOMPARE(esc->getFact(QStringLiteral("index"))->shortDescription(),
        QStringLiteral("Index Of The First ESC In This Message"));
}

QTEST_MAIN(tst_TelemetryFactGroups)
#include "tst_TelemetryFactGroups.moc"
