/*
 * Turns the raw integers of MAVLink messages into vehicle and firmware classes, display names,
 * motor counts and sensor bits. The vehicle tests go through vehicleClassForMavType, so a new
 * MAV_TYPE is sorted in that one switch. The conversions are static and share nothing but
 * read-only tables, two of them built at the first call. Unknown input is not an error: it ends as
 * a Generic class, a placeholder text, an empty string or -1. An instance exists for QML, and
 * constructing it registers the MAVLink types with Qt's meta-type system.
 */
#include "KVXMAVLink.h"

#include "KVXLoggingCategory.h"
#include "mavlink_enums.h"
#include "msgs/high_latency2.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtQml/QQmlEngine>

KVX_DECLARE_LOGGING_CATEGORY(KVXMAVLinkLog)

Q_DECLARE_METATYPE(MAV_TYPE)
Q_DECLARE_METATYPE(MAV_AUTOPILOT)
Q_DECLARE_METATYPE(GRIPPER_ACTIONS)

KVXMAVLink::KVXMAVLink(QObject* parent) : QObject(parent)
{
    // Registration under these names lets the types travel as arguments of queued signals and be
    // looked up by name. It happens when an instance is constructed; repeating it for the same
    // type changes nothing. mavlink_message_t has no Q_DECLARE_METATYPE above because
    // MAVLinkMessageMetaType.h already declares it, and a second one would not compile.
    qRegisterMetaType<mavlink_message_t>("mavlink_message_t");
    qRegisterMetaType<MAV_TYPE>("MAV_TYPE");
    qRegisterMetaType<MAV_AUTOPILOT>("MAV_AUTOPILOT");
    qRegisterMetaType<GRIPPER_ACTIONS>("GRIPPER_ACTIONS");
}

void KVXMAVLink::registerQmlTypes()
{
    // The lambda runs when an engine first needs the singleton, and that engine then owns the
    // object, hence the new without a parent. Call this before loading QML that imports the
    // module.
    qmlRegisterSingletonType<KVXMAVLink>("MAVLink", 1, 0, "MAVLink",
                                         [](QQmlEngine*, QJSEngine*) -> QObject* { return new KVXMAVLink(); });
}

// Types without a case come out as Generic. Each class value is itself a MAV_TYPE that maps back
// to itself, so converting twice does no harm: MAV_TYPE_HEXAROTOR (13) gives 2, and 2
// (MAV_TYPE_QUADROTOR) gives 2 again.
KVXMAVLink::VehicleClass_t KVXMAVLink::vehicleClassForMavType(int mavType)
{
    switch (mavType) {
    case MAV_TYPE_FIXED_WING:
        return VehicleClassFixedWing;
    // Helicopters share the multirotor class, so isMultiRotor is true for them too; do not infer
    // several motors from it.
    case MAV_TYPE_QUADROTOR:
    case MAV_TYPE_COAXIAL:
    case MAV_TYPE_HELICOPTER:
    case MAV_TYPE_HEXAROTOR:
    case MAV_TYPE_OCTOROTOR:
    case MAV_TYPE_TRICOPTER:
        return VehicleClassMultiRotor;
    case MAV_TYPE_AIRSHIP:
        return VehicleClassAirship;
    case MAV_TYPE_GROUND_ROVER:
    case MAV_TYPE_SURFACE_BOAT:
        return VehicleClassRoverBoat;
    case MAV_TYPE_SUBMARINE:
        return VehicleClassSub;
    case MAV_TYPE_VTOL_TAILSITTER_DUOROTOR:
    case MAV_TYPE_VTOL_TAILSITTER_QUADROTOR:
    case MAV_TYPE_VTOL_TILTROTOR:
    case MAV_TYPE_VTOL_FIXEDROTOR:
    case MAV_TYPE_VTOL_TAILSITTER:
    case MAV_TYPE_VTOL_TILTWING:
    case MAV_TYPE_VTOL_RESERVED5:
        return VehicleClassVTOL;
    default:
        return VehicleClassGeneric;
    }
}

bool KVXMAVLink::isFixedWing(int mavType)
{
    return vehicleClassForMavType(mavType) == VehicleClassFixedWing;
}

bool KVXMAVLink::isMultiRotor(int mavType)
{
    return vehicleClassForMavType(mavType) == VehicleClassMultiRotor;
}

bool KVXMAVLink::isVTOL(int mavType)
{
    return vehicleClassForMavType(mavType) == VehicleClassVTOL;
}

// Covers boats as well as rovers: MAV_TYPE_SURFACE_BOAT (11) becomes class 10, the same as
// MAV_TYPE_GROUND_ROVER (10).
bool KVXMAVLink::isRoverBoat(int mavType)
{
    return vehicleClassForMavType(mavType) == VehicleClassRoverBoat;
}

bool KVXMAVLink::isSub(int mavType)
{
    return vehicleClassForMavType(mavType) == VehicleClassSub;
}

bool KVXMAVLink::isAirship(int mavType)
{
    return vehicleClassForMavType(mavType) == VehicleClassAirship;
}

QList<KVXMAVLink::VehicleClass_t> KVXMAVLink::allVehicleClasses()
{
    return {VehicleClassFixedWing, VehicleClassRoverBoat, VehicleClassSub,
            VehicleClassMultiRotor, VehicleClassVTOL, VehicleClassGeneric};
}

// Fixed, untranslated identifiers. Pass a class, not a raw MAV_TYPE: 13 (hexarotor) has no case
// and gives "Unknown", while vehicleClassForMavType(13) gives 2 and so "MultiRotor".
QString KVXMAVLink::vehicleClassInternalName(VehicleClass_t vehicleClass)
{
    switch (vehicleClass) {
    case VehicleClassGeneric:
        return QStringLiteral("Generic");
    case VehicleClassFixedWing:
        return QStringLiteral("FixedWing");
    case VehicleClassMultiRotor:
        return QStringLiteral("MultiRotor");
    case VehicleClassAirship:
        return QStringLiteral("Airship");
    case VehicleClassRoverBoat:
        return QStringLiteral("RoverBoat");
    case VehicleClassSub:
        return QStringLiteral("Sub");
    case VehicleClassVTOL:
        return QStringLiteral("VTOL");
    default:
        return QStringLiteral("Unknown");
    }
}

// PX4 and ArduPilot have a class of their own; any other autopilot is handled as Generic. As with
// vehicles, a class value passed in again returns itself.
KVXMAVLink::FirmwareClass_t KVXMAVLink::firmwareClassForAutopilot(int autopilot)
{
    switch (autopilot) {
    case MAV_AUTOPILOT_PX4:
        return FirmwareClassPX4;
    case MAV_AUTOPILOT_ARDUPILOTMEGA:
        return FirmwareClassArduPilot;
    default:
        return FirmwareClassGeneric;
    }
}

QString KVXMAVLink::firmwareClassToString(FirmwareClass_t firmwareClass)
{
    switch (firmwareClass) {
    case FirmwareClassGeneric:
        return QStringLiteral("Generic");
    case FirmwareClassArduPilot:
        return QStringLiteral("ArduPilot");
    case FirmwareClassPX4:
        return QStringLiteral("PX4 Pro");
    default:
        return QStringLiteral("Unknown");
    }
}

QString KVXMAVLink::firmwareVersionTypeToString(int firmwareVersionType)
{
    switch (firmwareVersionType) {
    case FIRMWARE_VERSION_TYPE_DEV:
        return QStringLiteral("dev");
    case FIRMWARE_VERSION_TYPE_ALPHA:
        return QStringLiteral("alpha");
    case FIRMWARE_VERSION_TYPE_BETA:
        return QStringLiteral("beta");
    case FIRMWARE_VERSION_TYPE_RC:
        return QStringLiteral("rc");
    // FIRMWARE_VERSION_TYPE_OFFICIAL has no case, so an official release and an unknown type both
    // give an empty string and cannot be told apart by the result.
    default:
        return QString();
    }
}

QString KVXMAVLink::mavTypeDescription(int mavType)
{
    // Built once: the texts are in the language active at the first call.
    static const QHash<int, QString> descriptions = [] {
        // The position of a text is its MAV_TYPE value: index 2 is "Quadrotor", index 27 the ADSB
        // peripheral. Adding or removing a text in the middle would shift every later type to a
        // wrong description, so new types go at the end in MAV_TYPE order. QT_TRANSLATE_NOOP only
        // marks a text for extraction and leaves it untranslated here.
        static const char* const texts[] = {
            QT_TRANSLATE_NOOP("KVXMAVLink", "Generic micro air vehicle"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Fixed wing aircraft"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Quadrotor"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Coaxial helicopter"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Normal helicopter with tail rotor."),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Ground installation"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Operator control unit / ground control station"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Airship, controlled"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Free balloon, uncontrolled"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Rocket"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Ground rover"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Surface vessel, boat, ship"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Submarine"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Hexarotor"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Octorotor"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "trirotor"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Flapping wing"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Kite"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Onboard companion controller"),
            QT_TRANSLATE_NOOP("KVXMAVLink",
                              "Two-rotor VTOL using control surfaces in vertical operation in addition. Tailsitter"),
            QT_TRANSLATE_NOOP("KVXMAVLink",
                              "Quad-rotor VTOL using a V-shaped quad config in vertical operation. Tailsitter"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Tiltrotor VTOL"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "VTOL Fixedrotor"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "VTOL Tailsitter"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "VTOL Tiltwing"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "VTOL reserved 5"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Onboard gimbal"),
            QT_TRANSLATE_NOOP("KVXMAVLink", "Onboard ADSB peripheral"),
        };
        QHash<int, QString> table;
        for (int i = 0; i < int(sizeof(texts) / sizeof(texts[0])); ++i) {
            // The context must be the same string as in the marks above; otherwise no translation
            // is found and the English source text is returned.
            table.insert(i, QCoreApplication::translate("KVXMAVLink", texts[i]));
        }
        return table;
    }();
    // Negative values and values from 28 up are not in the table and get this untranslated text.
    return descriptions.value(mavType, QStringLiteral("MAV_TYPE_UNKNOWN"));
}

QString KVXMAVLink::mavSysStatusSensorToString(uint32_t sensorBit)
{
    static const QHash<uint32_t, QString> names = [] {
        // Here the position is the bit number: texts[5], "GPS", is stored under 1u << 5 = 32. The
        // 31 texts cover bits 0 to 30, and moving one would rename the sensors behind it.
        static const char* const texts[] = {
            "Gyro", "Accelerometer", "Magnetometer", "Absolute pressure", "Differential pressure", "GPS",
            "Optical flow", "Computer vision position", "Laser based position", "External ground truth",
            "Angular rate control", "Attitude stabilization", "Yaw position", "Z/altitude control",
            "X/Y position control", "Motor outputs / control", "RC receiver", "Gyro 2", "Accelerometer 2",
            "Magnetometer 2", "GeoFence", "AHRS", "Terrain", "Motors reversed", "Logging", "Battery",
            "Proximity", "Satellite Communication", "Pre-Arm Check", "Avoidance/collision prevention",
            "Propulsion",
        };
        QHash<uint32_t, QString> table;
        for (uint32_t i = 0; i < sizeof(texts) / sizeof(texts[0]); ++i) {
            table.insert(1u << i, QString::fromLatin1(texts[i]));
        }
        return table;
    }();
    // The lookup is an exact match, so 0 and combined masks such as 0x3 (gyro and accelerometer)
    // count as unknown and log a warning. Split a mask into its bits and ask for each one.
    const auto it = names.constFind(sensorBit);
    if (it == names.constEnd()) {
        qCWarning(KVXMAVLinkLog) << "KVXMAVLink::mavSysStatusSensorToString: Unknown sensor" << sensorBit;
        return QStringLiteral("Unknown sensor");
    }
    return it.value();
}

// Only the submarine case reads frameType. -1 is also the answer for real vehicles without a case,
// such as fixed wings, coaxial helicopters and tiltrotors, so test for it before using the result
// as a size or loop limit.
int KVXMAVLink::motorCount(int mavType, uint8_t frameType)
{
    switch (mavType) {
    case MAV_TYPE_QUADROTOR:
    case MAV_TYPE_VTOL_TAILSITTER_QUADROTOR:
        return 4;
    case MAV_TYPE_HELICOPTER:
        return 1;
    case MAV_TYPE_HEXAROTOR:
        return 6;
    case MAV_TYPE_OCTOROTOR:
        return 8;
    case MAV_TYPE_TRICOPTER:
        return 3;
    case MAV_TYPE_VTOL_TAILSITTER_DUOROTOR:
        return 2;
    case MAV_TYPE_SUBMARINE:
        // ArduSub frame configurations.
        switch (frameType) {
        // Several configurations share a count: 2, 3 and 7 all give 8 motors. A configuration from
        // 8 up gives -1 rather than a default count.
        case 0:
        case 1:
            return 6;
        case 2:
        case 3:
        case 7:
            return 8;
        case 4:
            return 3;
        case 5:
            return 4;
        case 6:
            return 5;
        default:
            return -1;
        }
    default:
        return -1;
    }
}

uint32_t KVXMAVLink::highLatencyFailuresToSensorBits(const mavlink_message_t& highLatency2)
{
    // The message id is not checked here, so the caller must have made sure that this is a
    // HIGH_LATENCY2 message; the payload of another message would be read as if it had these
    // fields.
    mavlink_high_latency2_t hl;
    mavlink_decode_high_latency2(&highLatency2, &hl);
    // The failure flags and the sensor bits are numbered differently, so the flags cannot be used
    // as a sensor mask directly. With GPS (0x01) and magnetometer (0x20) failed, failure_flags is
    // 0x21 and the result is 0x20 | 0x04 = 0x24. Flags without a pair in this table are dropped.
    static const struct {
        uint16_t failure;
        uint32_t sensor;
    } map[] = {
        {HL_FAILURE_FLAG_GPS, MAV_SYS_STATUS_SENSOR_GPS},
        {HL_FAILURE_FLAG_DIFFERENTIAL_PRESSURE, MAV_SYS_STATUS_SENSOR_DIFFERENTIAL_PRESSURE},
        {HL_FAILURE_FLAG_ABSOLUTE_PRESSURE, MAV_SYS_STATUS_SENSOR_ABSOLUTE_PRESSURE},
        {HL_FAILURE_FLAG_3D_ACCEL, MAV_SYS_STATUS_SENSOR_3D_ACCEL},
        {HL_FAILURE_FLAG_3D_GYRO, MAV_SYS_STATUS_SENSOR_3D_GYRO},
        {HL_FAILURE_FLAG_3D_MAG, MAV_SYS_STATUS_SENSOR_3D_MAG},
    };
    uint32_t bits = 0;
    for (const auto& m : map) {
        if (hl.failure_flags & m.failure) {
            bits |= m.sensor;
        }
    }
    // A set bit means a failed sensor, whereas in the health field of SYS_STATUS a set bit means a
    // healthy one. Invert the result before combining it with such a mask.
    return bits;
}
