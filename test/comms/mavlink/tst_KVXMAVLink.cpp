// Vehicle and firmware classes, display names, motor counts and the QML singleton MAVLink.

#include "KVXMAVLink.h"
#include "MAVLinkTestHelpers.h"
#include "msgs/high_latency2.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

// Holds KVXMAVLink's static lookups to fixed numbers and texts, written as literals instead of
// enum names so that a renumbered enum shows up as a failure. A slot ending in _data fills a
// table, and Qt Test then runs the slot of the same name once per row, which fetches its inputs by
// column name. Two tests need more than a plain call: the failure-flag test encodes a real
// HIGH_LATENCY2 message on a freshly reset channel, and the singleton test reads values back
// through a QML engine.
class tst_KVXMAVLink : public QObject
{
    Q_OBJECT

private slots:
    void vehicleClass_data();
    void vehicleClass();
    void classPredicates();
    void allVehicleClassesLeavesOutAirship();
    void internalNames();
    void firmwareClasses_data();
    void firmwareClasses();
    void firmwareVersionTypes_data();
    void firmwareVersionTypes();
    void mavTypeDescriptions();
    void sensorNames();
    void motorCount_data();
    void motorCount();
    void highLatencyFailures_data();
    void highLatencyFailures();
    void metaTypesRegistered();
    void qmlSingleton();
};

void tst_KVXMAVLink::vehicleClass_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<int>("vehicleClass");
    // Several types fold into one class: 2, 3, 4, 13, 14 and 15 give class 2, while 10 and 11 give
    // class 10. A type without a class of its own falls back to 0, as the tracker (5) and the
    // out-of-range 400 do.
    QTest::newRow("generic 0") << 0 << 0;
    QTest::newRow("fixed wing") << 1 << 1;
    QTest::newRow("quadrotor") << 2 << 2;
    QTest::newRow("coaxial") << 3 << 2;
    QTest::newRow("helicopter") << 4 << 2;
    QTest::newRow("antenna tracker") << 5 << 0;
    QTest::newRow("gcs") << 6 << 0;
    QTest::newRow("airship") << 7 << 7;
    QTest::newRow("balloon") << 8 << 0;
    QTest::newRow("rover") << 10 << 10;
    QTest::newRow("boat") << 11 << 10;
    QTest::newRow("submarine") << 12 << 12;
    QTest::newRow("hexarotor") << 13 << 2;
    QTest::newRow("octorotor") << 14 << 2;
    QTest::newRow("tricopter") << 15 << 2;
    QTest::newRow("flapping wing") << 16 << 0;
    // The VTOL types share class 20, so a type number and its class number differ here: 19, 22 and
    // 25 all give 20.
    QTest::newRow("vtol 19") << 19 << 20;
    QTest::newRow("vtol 22") << 22 << 20;
    QTest::newRow("vtol 25") << 25 << 20;
    QTest::newRow("gimbal") << 26 << 0;
    // Rotor count alone does not make a multirotor: type 29 stays in the generic class 0.
    QTest::newRow("dodecarotor") << 29 << 0;
    QTest::newRow("out of range") << 400 << 0;
}

void tst_KVXMAVLink::vehicleClass()
{
    QFETCH(int, mavType);
    // QTEST compares the result with the named column of the current row, so the expected value
    // needs no QFETCH.
    QTEST(KVXMAVLink::vehicleClassForMavType(mavType), "vehicleClass");
}

void tst_KVXMAVLink::classPredicates()
{
    // The predicates take a vehicle type, not a class: 3 passes as a multirotor because type 3
    // belongs to class 2, although 3 is not itself a class.
    QVERIFY(KVXMAVLink::isFixedWing(1));
    QVERIFY(KVXMAVLink::isMultiRotor(3));
    QVERIFY(KVXMAVLink::isVTOL(21));
    QVERIFY(KVXMAVLink::isRoverBoat(11));
    QVERIFY(KVXMAVLink::isSub(12));
    QVERIFY(KVXMAVLink::isAirship(7));
    // The generic type must not pass for a multirotor, nor VTOL type 20 for a fixed wing.
    QVERIFY(!KVXMAVLink::isMultiRotor(0));
    QVERIFY(!KVXMAVLink::isFixedWing(20));
}

void tst_KVXMAVLink::allVehicleClassesLeavesOutAirship()
{
    // List comparison checks order as well as content, so reordering the classes fails too. Class
    // 7 is absent even though vehicleClassForMavType returns it for type 7.
    QCOMPARE(KVXMAVLink::allVehicleClasses(), QList<int>({1, 10, 12, 2, 20, 0}));
}

void tst_KVXMAVLink::internalNames()
{
    const QStringList names = {"Generic", "FixedWing", "MultiRotor", "Airship", "RoverBoat", "Sub", "VTOL", "Unknown"};
    // Paired with names by index, so both lists must be extended together. The last entry, 3, is a
    // type but no class, and has to give "Unknown".
    const QList<int> classes = {0, 1, 2, 7, 10, 12, 20, 3};
    for (int i = 0; i < classes.size(); ++i) {
        QCOMPARE(KVXMAVLink::vehicleClassInternalName(classes[i]), names[i]);
    }
}

void tst_KVXMAVLink::firmwareClasses_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("firmwareClass");
    // Qt Test turns a string literal streamed into a row into a QString, so the column has to be
    // declared with that type.
    QTest::addColumn<QString>("name");
    QTest::newRow("generic") << 0 << 0 << "Generic";
    QTest::newRow("ardupilot") << 3 << 3 << "ArduPilot";
    QTest::newRow("px4") << 12 << 12 << "PX4 Pro";
    // Autopilots other than 3 and 12 in this table collapse to class 0, so 8 and 4 are both shown
    // as "Generic".
    QTest::newRow("invalid 8") << 8 << 0 << "Generic";
    QTest::newRow("openpilot 4") << 4 << 0 << "Generic";
}

void tst_KVXMAVLink::firmwareClasses()
{
    QFETCH(int, autopilot);
    QFETCH(int, firmwareClass);
    QCOMPARE(KVXMAVLink::firmwareClassForAutopilot(autopilot), firmwareClass);
    // The name is looked up from the expected class. The comparison before it has already stopped
    // the row if the computed class differs.
    QTEST(KVXMAVLink::firmwareClassToString(firmwareClass), "name");
    QCOMPARE(KVXMAVLink::firmwareClassToString(5), QStringLiteral("Unknown"));
}

void tst_KVXMAVLink::firmwareVersionTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("dev") << 0 << "dev";
    QTest::newRow("alpha") << 64 << "alpha";
    QTest::newRow("beta") << 128 << "beta";
    QTest::newRow("rc") << 192 << "rc";
    QTest::newRow("official") << 255 << "";
    QTest::newRow("other") << 7 << "";
}

void tst_KVXMAVLink::firmwareVersionTypes()
{
    QFETCH(int, type);
    QTEST(KVXMAVLink::firmwareVersionTypeToString(type), "text");
}

void tst_KVXMAVLink::mavTypeDescriptions()
{
    QCOMPARE(KVXMAVLink::mavTypeDescription(0), QStringLiteral("Generic micro air vehicle"));
    QCOMPARE(KVXMAVLink::mavTypeDescription(4), QStringLiteral("Normal helicopter with tail rotor."));
    QCOMPARE(KVXMAVLink::mavTypeDescription(15), QStringLiteral("trirotor"));
    QCOMPARE(KVXMAVLink::mavTypeDescription(27), QStringLiteral("Onboard ADSB peripheral"));
    // 27 has a description and 28 has none. A negative number must end in the same fallback text
    // instead of being used as an index.
    QCOMPARE(KVXMAVLink::mavTypeDescription(28), QStringLiteral("MAV_TYPE_UNKNOWN"));
    QCOMPARE(KVXMAVLink::mavTypeDescription(-1), QStringLiteral("MAV_TYPE_UNKNOWN"));
}

void tst_KVXMAVLink::sensorNames()
{
    QCOMPARE(KVXMAVLink::mavSysStatusSensorToString(1), QStringLiteral("Gyro"));
    QCOMPARE(KVXMAVLink::mavSysStatusSensorToString(32), QStringLiteral("GPS"));
    // Sensors are given as single bits: 8388608 is 1 << 23 and 1073741824 is 1 << 30.
    QCOMPARE(KVXMAVLink::mavSysStatusSensorToString(8388608), QStringLiteral("Motors reversed"));
    QCOMPARE(KVXMAVLink::mavSysStatusSensorToString(1073741824), QStringLiteral("Propulsion"));
    // The expected warning has to be announced before the call that logs it, and the test fails if
    // it never arrives. The value 3 is bits 1 and 2 together, and such a combination is not split
    // into two names.
    QTest::ignoreMessage(QtWarningMsg, "KVXMAVLink::mavSysStatusSensorToString: Unknown sensor 3");
    QCOMPARE(KVXMAVLink::mavSysStatusSensorToString(3), QStringLiteral("Unknown sensor"));
    // The top bit must be printed as unsigned. Passed through a signed int it would read
    // -2147483648 and this text would not match.
    QTest::ignoreMessage(QtWarningMsg, "KVXMAVLink::mavSysStatusSensorToString: Unknown sensor 2147483648");
    QCOMPARE(KVXMAVLink::mavSysStatusSensorToString(0x80000000u), QStringLiteral("Unknown sensor"));
}

void tst_KVXMAVLink::motorCount_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("motors");
    QTest::newRow("quad") << 2 << 0 << 4;
    // -1 means that no motor count is known. Coaxial gets it although its vehicle class is
    // multirotor.
    QTest::newRow("coaxial") << 3 << 0 << -1;
    QTest::newRow("heli") << 4 << 0 << 1;
    QTest::newRow("hexa") << 13 << 0 << 6;
    QTest::newRow("octo") << 14 << 0 << 8;
    QTest::newRow("tri") << 15 << 0 << 3;
    QTest::newRow("vtol duo") << 19 << 0 << 2;
    QTest::newRow("vtol quad") << 20 << 0 << 4;
    QTest::newRow("tiltrotor") << 21 << 0 << -1;
    // For type 12 the frame number decides: frames 0 and 1 have 6 motors, frame 4 has 3, and frame
    // 8, past the known ones, gives -1.
    QTest::newRow("sub frame 0") << 12 << 0 << 6;
    QTest::newRow("sub frame 1") << 12 << 1 << 6;
    QTest::newRow("sub frame 2") << 12 << 2 << 8;
    QTest::newRow("sub frame 3") << 12 << 3 << 8;
    QTest::newRow("sub frame 4") << 12 << 4 << 3;
    QTest::newRow("sub frame 5") << 12 << 5 << 4;
    QTest::newRow("sub frame 6") << 12 << 6 << 5;
    QTest::newRow("sub frame 7") << 12 << 7 << 8;
    QTest::newRow("sub frame 8") << 12 << 8 << -1;
    QTest::newRow("fixed wing") << 1 << 0 << -1;
}

void tst_KVXMAVLink::motorCount()
{
    QFETCH(int, mavType);
    QFETCH(int, frame);
    // QFETCH needs the column's exact type, so the frame is fetched as int and narrowed only for
    // the call. The table's frames, 0 to 8, fit.
    QTEST(KVXMAVLink::motorCount(mavType, uint8_t(frame)), "motors");
}

void tst_KVXMAVLink::highLatencyFailures_data()
{
    QTest::addColumn<int>("failureFlags");
    QTest::addColumn<uint>("sensorBits");
    QTest::newRow("none") << 0 << 0u;
    // The flag and sensor bits are in different orders, so no single shift converts them: flag 1
    // becomes 32, flag 2 becomes 16, but flag 32 becomes 4.
    QTest::newRow("gps") << 1 << 32u;
    QTest::newRow("differential pressure") << 2 << 16u;
    QTest::newRow("absolute pressure") << 4 << 8u;
    QTest::newRow("accel") << 8 << 2u;
    QTest::newRow("gyro") << 16 << 1u;
    QTest::newRow("mag") << 32 << 4u;
    // The input is 255. The six mapped flags give 32 + 16 + 8 + 2 + 1 + 4 = 63, and flags 64 and
    // 128 add nothing.
    QTest::newRow("all six and terrain, battery") << (63 | 64 | 128) << 63u;
    QTest::newRow("only unmapped flags") << (64 | 8192) << 0u;
}

void tst_KVXMAVLink::highLatencyFailures()
{
    QFETCH(int, failureFlags);
    const uint8_t chan = 11;
    // Encoding reads and changes the channel's state, which is shared by the whole process, so the
    // channel is cleared for every row.
    MAVLinkTestHelpers::resetChannel(chan);
    // Value initialisation zeroes the fields that are not set below, so only the flags vary
    // between rows.
    mavlink_high_latency2_t hl {};
    hl.failure_flags = uint16_t(failureFlags);
    hl.type = 2;
    mavlink_message_t msg;
    mavlink_encode_high_latency2(1, 1, chan, &msg, &hl);
    QTEST(uint(KVXMAVLink::highLatencyFailuresToSensorBits(msg)), "sensorBits");
}

void tst_KVXMAVLink::metaTypesRegistered()
{
    // Lookup by name finds only types that are already registered, so the object is created ahead
    // of the loop.
    KVXMAVLink mavlink;
    for (const char* name : {"mavlink_message_t", "MAV_TYPE", "MAV_AUTOPILOT", "GRIPPER_ACTIONS"}) {
        // The name doubles as the failure message, which tells the loop's passes apart.
        QVERIFY2(QMetaType::fromName(name).isValid(), name);
    }
}

void tst_KVXMAVLink::qmlSingleton()
{
    // The module must be registered before the component compiles a document that imports it.
    KVXMAVLink::registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport MAVLink 1.0\nQtObject {\n"
                      "  property int mag: MAVLink.CalibrationMag\n"
                      "  property int simple: MAVLink.CalibrationAPMAccelSimple\n"
                      "  property int ok: MAVLink.MAV_BATTERY_CHARGE_STATE_OK\n"
                      "  property int payload: MAVLink.MAV_BATTERY_TYPE_PAYLOAD\n"
                      "  property int grab: MAVLink.Gripper_grab\n"
                      "  property int battery: MAVLink.SysStatusSensorBattery\n"
                      "  property bool same: MAVLink === MAVLink\n}\n",
                      QUrl());
    // Declared after the engine and the component, so it is destroyed first. create() returns null
    // when the document fails to compile, and the next check then prints the QML errors.
    QScopedPointer<QObject> obj(component.create());
    QVERIFY2(obj, qPrintable(component.errorString()));
    QCOMPARE(obj->property("mag").toInt(), 3);
    QCOMPARE(obj->property("simple").toInt(), 13);
    QCOMPARE(obj->property("ok").toInt(), 1);
    QCOMPARE(obj->property("payload").toInt(), 4);
    QCOMPARE(obj->property("grab").toInt(), 1);
    // Read through an int property, so the bit must fit a signed int, as 1 << 25 does.
    QCOMPARE(obj->property("battery").toInt(), 1 << 25);
    QVERIFY(obj->property("same").toBool());
}

// The QML engine needs an application object, which this macro creates before the slots run.
QTEST_MAIN(tst_KVXMAVLink)
#include "tst_KVXMAVLink.moc"
