/*
 * Raw MAV_TYPE and MAV_AUTOPILOT numbers first become class values, and the class name functions
 * take those; descriptions and motor counts take the raw type instead. Q_ENUM is what makes the
 * enumerations visible to QML, while the static functions are not marked invokable and so serve
 * C++ alone. The class has no data members, so C++ callers need no instance.
 */
#pragma once

// MAVLink values in the system's own terms: vehicle and firmware classes, display names, motor
// counts, high-latency failure bits, and the MAVLink enumerations QML uses through the singleton
// "MAVLink" (module MAVLink 1.0).

#include "MAVLinkMessageMetaType.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class KVXMAVLink : public QObject
{
    Q_OBJECT

public:
    // Vehicle classes reuse one representative MAV_TYPE each; firmware classes reuse MAV_AUTOPILOT.
    using VehicleClass_t = int;
    using FirmwareClass_t = int;
    // Class values are plain ints, so the compiler accepts a raw MAV_TYPE where a class is
    // expected. Convert with vehicleClassForMavType before comparing: an octorotor is type 14 but
    // class 2.
    static constexpr VehicleClass_t VehicleClassGeneric = 0;
    static constexpr VehicleClass_t VehicleClassFixedWing = 1;
    static constexpr VehicleClass_t VehicleClassMultiRotor = 2;
    static constexpr VehicleClass_t VehicleClassAirship = 7;
    static constexpr VehicleClass_t VehicleClassRoverBoat = 10;
    static constexpr VehicleClass_t VehicleClassSub = 12;
    static constexpr VehicleClass_t VehicleClassVTOL = 20;
    // Vehicle and firmware classes are the same C++ type and their numbers overlap: 12 is both
    // FirmwareClassPX4 and VehicleClassSub. Mixing them up compiles without a warning.
    static constexpr FirmwareClass_t FirmwareClassGeneric = 0;
    static constexpr FirmwareClass_t FirmwareClassArduPilot = 3;
    static constexpr FirmwareClass_t FirmwareClassPX4 = 12;

    // The numbers are those MAVLink sends, so a received battery function can be compared with
    // them directly; they must not be renumbered.
    enum MAV_BATTERY_FUNCTION {
        MAV_BATTERY_FUNCTION_UNKNOWN = 0,
        MAV_BATTERY_FUNCTION_ALL = 1,
        MAV_BATTERY_FUNCTION_PROPULSION = 2,
        MAV_BATTERY_FUNCTION_AVIONICS = 3,
        // Spelled with TYPE, unlike its neighbours, yet it is a value of this enumeration; QML has
        // to use this exact spelling.
        MAV_BATTERY_TYPE_PAYLOAD = 4,
    };
    Q_ENUM(MAV_BATTERY_FUNCTION)

    enum MAV_BATTERY_CHARGE_STATE {
        // These are MAVLink's wire values and not a pure scale of severity: 7 is a battery being
        // charged, so a test such as ">= MAV_BATTERY_CHARGE_STATE_LOW" would match it too.
        MAV_BATTERY_CHARGE_STATE_UNDEFINED = 0,
        MAV_BATTERY_CHARGE_STATE_OK = 1,
        MAV_BATTERY_CHARGE_STATE_LOW = 2,
        MAV_BATTERY_CHARGE_STATE_CRITICAL = 3,
        MAV_BATTERY_CHARGE_STATE_EMERGENCY = 4,
        MAV_BATTERY_CHARGE_STATE_FAILED = 5,
        MAV_BATTERY_CHARGE_STATE_UNHEALTHY = 6,
        MAV_BATTERY_CHARGE_STATE_CHARGING = 7,
    };
    Q_ENUM(MAV_BATTERY_CHARGE_STATE)

    enum GRIPPER_OPTIONS {
        // Release and grab have the same numbers as the MAVLink gripper actions; 2 stands for no
        // valid choice and is not an action to send.
        Gripper_release = 0,
        Gripper_grab = 1,
        Invalid_option = 2,
    };
    Q_ENUM(GRIPPER_OPTIONS)

    enum CalibrationType {
        // Values count up from here to CalibrationAPMAccelSimple = 13. A new entry in the middle
        // would renumber the ones after it.
        CalibrationNone = 0,
        CalibrationRadio,
        CalibrationGyro,
        CalibrationMag,
        CalibrationAccel,
        CalibrationLevel,
        CalibrationEsc,
        CalibrationCopyTrims,
        CalibrationAPMCompassMot,
        CalibrationAPMPressureAirspeed,
        CalibrationAPMPreFlight,
        CalibrationPX4Airspeed,
        CalibrationPX4Pressure,
        CalibrationAPMAccelSimple,
    };
    Q_ENUM(CalibrationType)

    enum MavlinkSysStatus {
        // Single-bit masks, to be combined with | and tested with &. The shift is also the index
        // of the sensor's name in mavSysStatusSensorToString: SysStatusSensorGPS is 1 << 5 = 32
        // and yields "GPS".
        SysStatusSensor3dGyro = 1 << 0,
        SysStatusSensor3dAccel = 1 << 1,
        SysStatusSensor3dMag = 1 << 2,
        SysStatusSensorAbsolutePressure = 1 << 3,
        SysStatusSensorDifferentialPressure = 1 << 4,
        SysStatusSensorGPS = 1 << 5,
        SysStatusSensorOpticalFlow = 1 << 6,
        SysStatusSensorVisionPosition = 1 << 7,
        SysStatusSensorLaserPosition = 1 << 8,
        SysStatusSensorExternalGroundTruth = 1 << 9,
        SysStatusSensorAngularRateControl = 1 << 10,
        SysStatusSensorAttitudeStabilization = 1 << 11,
        SysStatusSensorYawPosition = 1 << 12,
        SysStatusSensorZAltitudeControl = 1 << 13,
        SysStatusSensorXYPositionControl = 1 << 14,
        SysStatusSensorMotorOutputs = 1 << 15,
        SysStatusSensorRCReceiver = 1 << 16,
        SysStatusSensor3dGyro2 = 1 << 17,
        SysStatusSensor3dAccel2 = 1 << 18,
        SysStatusSensor3dMag2 = 1 << 19,
        SysStatusSensorGeoFence = 1 << 20,
        SysStatusSensorAHRS = 1 << 21,
        SysStatusSensorTerrain = 1 << 22,
        SysStatusSensorReverseMotor = 1 << 23,
        SysStatusSensorLogging = 1 << 24,
        SysStatusSensorBattery = 1 << 25,
    };
    Q_ENUM(MavlinkSysStatus)

    explicit KVXMAVLink(QObject* parent = nullptr);

    // Registers the QML singleton MAVLink in module MAVLink 1.0.
    static void registerQmlTypes();

    static VehicleClass_t vehicleClassForMavType(int mavType);
    static bool isFixedWing(int mavType);
    static bool isMultiRotor(int mavType);
    static bool isVTOL(int mavType);
    static bool isRoverBoat(int mavType);
    static bool isSub(int mavType);
    static bool isAirship(int mavType);
    static QList<VehicleClass_t> allVehicleClasses();
    static QString vehicleClassInternalName(VehicleClass_t vehicleClass);

    static FirmwareClass_t firmwareClassForAutopilot(int autopilot);
    static QString firmwareClassToString(FirmwareClass_t firmwareClass);
    static QString firmwareVersionTypeToString(int firmwareVersionType);

    // Takes the raw type. A class value would be described as its representative, so class 2 reads
    // "Quadrotor" even when the vehicle is a hexarotor.
    static QString mavTypeDescription(int mavType);
    // Name of exactly one MAV_SYS_STATUS_SENSOR bit.
    static QString mavSysStatusSensorToString(uint32_t sensorBit);
    // Motors of a vehicle type; frameType is the frame configuration of a submarine, else 0. -1 when unknown.
    static int motorCount(int mavType, uint8_t frameType = 0);
    // MAV_SYS_STATUS_SENSOR bits of the failure flags of a HIGH_LATENCY2 message.
    static uint32_t highLatencyFailuresToSensorBits(const mavlink_message_t& highLatency2);
};
