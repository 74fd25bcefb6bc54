import QtQuick

import Korvane.Controls
import Korvane.FactSystem

// The readable form of an ArduPilot sensor device-id parameter: device name and, in parentheses,
// bus type and bus number ("BMM150 (I2C1)"). Which device table applies follows the parameter's
// name: COMPASS…, INS…, BARO… / GND_BARO…, ARSP…. An id of 0 (no sensor) shows nothing.
KVXLabel {
    property Fact fact

    text: fact ? decode(fact.name, fact.valueString) : ""

    readonly property var _busTypes: ({ 0: "-", 1: "I2C", 2: "SPI", 3: "UAVCAN", 4: "SITL", 5: "MSP", 6: "EAHRS" })

    readonly property var _compassTypes: ({
        1: "HMC5883_OLD", 2: "LSM303D", 4: "AK8963", 5: "BMM150", 6: "LSM9DS1", 7: "HMC5883", 8: "LIS3MDL",
        9: "AK09916", 10: "IST8310", 11: "ICM20948", 12: "MMC3416", 13: "QMC5883L", 14: "MAG3110", 15: "SITL",
        16: "IST8308", 17: "RM3100", 18: "RM3100_2", 19: "MMC5983", 20: "AK09918", 21: "AK09915", 22: "QMC5883P",
        23: "BMM350"
    })

    readonly property var _insTypes: ({
        9: "BMI160", 16: "L3G4200D", 17: "ACC_LSM303D", 18: "ACC_BMA180", 19: "ACC_MPU6000", 22: "ACC_MPU9250",
        23: "ACC_IIS328DQ", 24: "ACC_LSM9DS1", 33: "GYR_MPU6000", 34: "GYR_L3GD20", 36: "GYR_MPU9250",
        37: "GYR_I3G4250D", 38: "GYR_LSM9DS1", 39: "INS_ICM20789", 40: "INS_ICM20689", 41: "INS_BMI055",
        42: "SITL", 43: "INS_BMI088", 44: "INS_ICM20948", 45: "INS_ICM20648", 46: "INS_ICM20649",
        47: "INS_ICM20602", 48: "INS_ICM20601", 49: "INS_ADIS1647X", 50: "SERIAL", 51: "INS_ICM40609",
        52: "INS_ICM42688", 53: "INS_ICM42605", 54: "INS_ICM40605", 55: "INS_IIM42652", 56: "BMI270",
        57: "INS_BMI085", 58: "INS_ICM42670", 59: "INS_ICM45686", 60: "INS_SCHA63T", 61: "INS_IIM42653"
    })

    readonly property var _baroTypes: ({
        1: "SITL", 2: "BMP085", 3: "BMP280", 4: "BMP388", 5: "DPS280", 6: "DPS310", 7: "FBM320", 8: "ICM20789",
        9: "KELLERLD", 10: "LPS2XH", 11: "MS5611", 12: "SPL06", 13: "UAVCAN", 14: "MSP", 15: "ICP101XX",
        16: "ICP201XX", 17: "MS5607", 18: "MS5837", 19: "MS5637", 20: "BMP390", 21: "BMP581"
    })

    readonly property var _airspeedTypes: ({
        1: "SITL", 2: "MS4525", 3: "MS5525", 4: "DLVR", 5: "MSP", 6: "SDP3X", 7: "UAVCAN", 8: "ANALOG", 9: "NMEA",
        10: "ASP5033"
    })

    function _deviceName(paramName, busType, devType) {
        var table = null
        if (paramName.startsWith("COMPASS")) {
            // CAN and external-AHRS compasses report device type 1 with their bus.
            if (busType === 3 && devType === 1) {
                return "UAVCAN"
            }
            if (busType === 6 && devType === 1) {
                return "EAHRS"
            }
            table = _compassTypes
        } else if (paramName.startsWith("INS")) {
            table = _insTypes
        } else if (paramName.startsWith("GND_BARO") || paramName.startsWith("BARO")) {
            table = _baroTypes
        } else if (paramName.startsWith("ARSP")) {
            table = _airspeedTypes
        }
        var name = table ? table[devType] : undefined
        return name === undefined ? "?" : name
    }

    // paramName: the parameter's name; valueText: its value as text.
    function decode(paramName, valueText) {
        var value = parseInt(valueText, 10)
        if (isNaN(value) || value === 0) {
            return ""
        }
        // The parameter is a signed 32-bit integer holding an unsigned id.
        var id = value >>> 0
        var busType = id & 0x07
        var bus = (id >>> 3) & 0x1F
        var devType = id >>> 16
        var busName = _busTypes[busType]
        if (busName === undefined) {
            busName = "?"
        }
        return _deviceName(paramName, busType, devType) + " (" + busName + bus + ")"
    }
}
