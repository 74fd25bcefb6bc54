/*
 * Gives the u-blox driver compile-time constants for message identifiers and configuration keys,
 * and small functions that read and write little-endian numbers. A message is one 16-bit number
 * made of class and id, so a single comparison or switch can tell messages apart. A configuration
 * key carries the size of its value in bits 28 to 30, so a wrong digit there changes how many
 * bytes are written after the key. The byte functions check no lengths: the caller must make sure
 * that two or four bytes are there.
 */
#pragma once

// UBX message identifiers, configuration keys and byte helpers shared by the two halves of the
// u-blox driver. Inside the drivers library only.

#include <cstdint>

namespace ubx {

constexpr uint8_t sync1 = 0xB5;
constexpr uint8_t sync2 = 0x62;

// The class goes into the high byte: class 0x01 with id 0x07 gives 0x0107. On the wire the class
// byte comes first, so reading the pair with u16 would give the two swapped.
constexpr uint16_t message(uint8_t msgClass, uint8_t msgId)
{
    return uint16_t(msgClass << 8 | msgId);
}

constexpr uint8_t classNav = 0x01;
constexpr uint8_t classRxm = 0x02;
constexpr uint8_t classInf = 0x04;
constexpr uint8_t classAck = 0x05;
constexpr uint8_t classCfg = 0x06;
constexpr uint8_t classMon = 0x0A;
// Under this class the id is the RTCM message number less 1000: 1005 is 0x05, 1077 is 0x4D (77)
// and 1230 is 0xE6 (230).
constexpr uint8_t classRtcm3 = 0xF5;

constexpr uint16_t navPosllh = message(classNav, 0x02);
constexpr uint16_t navStatus = message(classNav, 0x03);
constexpr uint16_t navDop = message(classNav, 0x04);
constexpr uint16_t navSol = message(classNav, 0x06);
constexpr uint16_t navPvt = message(classNav, 0x07);
constexpr uint16_t navVelned = message(classNav, 0x12);
constexpr uint16_t navHpposllh = message(classNav, 0x14);
constexpr uint16_t navTimegps = message(classNav, 0x20);
constexpr uint16_t navTimeutc = message(classNav, 0x21);
constexpr uint16_t navSvinfo = message(classNav, 0x30);
constexpr uint16_t navSat = message(classNav, 0x35);
constexpr uint16_t navSvin = message(classNav, 0x3B);
constexpr uint16_t navRelposned = message(classNav, 0x3C);
constexpr uint16_t rxmSfrbx = message(classRxm, 0x13);
constexpr uint16_t rxmRawx = message(classRxm, 0x15);
constexpr uint16_t rxmRtcm = message(classRxm, 0x32);
constexpr uint16_t infError = message(classInf, 0x00);
constexpr uint16_t infWarning = message(classInf, 0x01);
constexpr uint16_t infNotice = message(classInf, 0x02);
constexpr uint16_t infDebug = message(classInf, 0x04);
constexpr uint16_t ackNak = message(classAck, 0x00);
constexpr uint16_t ackAck = message(classAck, 0x01);
constexpr uint16_t cfgPrt = message(classCfg, 0x00);
constexpr uint16_t cfgMsg = message(classCfg, 0x01);
constexpr uint16_t cfgRst = message(classCfg, 0x04);
constexpr uint16_t cfgRate = message(classCfg, 0x08);
constexpr uint16_t cfgCfg = message(classCfg, 0x09);
constexpr uint16_t cfgNav5 = message(classCfg, 0x24);
constexpr uint16_t cfgTmode3 = message(classCfg, 0x71);
constexpr uint16_t cfgValset = message(classCfg, 0x8A);
constexpr uint16_t monVer = message(classMon, 0x04);
constexpr uint16_t monHw = message(classMon, 0x09);
constexpr uint16_t monRf = message(classMon, 0x38);
constexpr uint16_t rtcm1005 = message(classRtcm3, 0x05);
constexpr uint16_t rtcm1077 = message(classRtcm3, 0x4D);
constexpr uint16_t rtcm1087 = message(classRtcm3, 0x57);
constexpr uint16_t rtcm1097 = message(classRtcm3, 0x61);
constexpr uint16_t rtcm1127 = message(classRtcm3, 0x7F);
constexpr uint16_t rtcm1230 = message(classRtcm3, 0xE6);

// CFG-VALSET keys
constexpr uint32_t uart1Baudrate = 0x40520001;
// The leading digit 2 means a one-byte value, while the baud rate key above starts with 4 and
// takes four bytes.
constexpr uint32_t uart1StopBits = 0x20520002;
constexpr uint32_t uart1DataBits = 0x20520003;
constexpr uint32_t uart1Parity = 0x20520004;
// The protocol switches follow one pattern: the upper half of the key selects port and direction
// (0x1073 is UART1 in, 0x1074 UART1 out), and the last digit the protocol, 1 for UBX, 2 for NMEA
// and 4 for RTCM3. All take one byte.
constexpr uint32_t uart1InUbx = 0x10730001;
constexpr uint32_t uart1InNmea = 0x10730002;
constexpr uint32_t uart1InRtcm3 = 0x10730004;
constexpr uint32_t uart1OutUbx = 0x10740001;
constexpr uint32_t uart1OutNmea = 0x10740002;
constexpr uint32_t uart1OutRtcm3 = 0x10740004;
constexpr uint32_t usbInUbx = 0x10770001;
constexpr uint32_t usbInNmea = 0x10770002;
constexpr uint32_t usbInRtcm3 = 0x10770004;
constexpr uint32_t usbOutUbx = 0x10780001;
constexpr uint32_t usbOutNmea = 0x10780002;
constexpr uint32_t usbOutRtcm3 = 0x10780004;
constexpr uint32_t i2cInUbx = 0x10710001;
constexpr uint32_t i2cInNmea = 0x10710002;
constexpr uint32_t i2cInRtcm3 = 0x10710004;
constexpr uint32_t i2cOutUbx = 0x10720001;
constexpr uint32_t i2cOutNmea = 0x10720002;
constexpr uint32_t i2cOutRtcm3 = 0x10720004;
constexpr uint32_t navFixMode = 0x20110011;
constexpr uint32_t navUtcStandard = 0x2011001C;
constexpr uint32_t navDynamicModel = 0x20110021;
constexpr uint32_t odoUseOdometer = 0x10220001;
constexpr uint32_t odoUseCog = 0x10220002;
constexpr uint32_t odoOutLowPassVelocity = 0x10220003;
constexpr uint32_t odoOutLowPassCog = 0x10220004;
// The two rates beginning with 0x3 take two-byte values; the time reference below begins with 0x2
// and takes one.
constexpr uint32_t rateMeasurement = 0x30210001;
constexpr uint32_t rateNavigation = 0x30210002;
constexpr uint32_t rateTimeReference = 0x20210003;
constexpr uint32_t navHpgDgnssMode = 0x20140011;
constexpr uint32_t itfmEnable = 0x1041000D;
constexpr uint32_t signalDefault = 0x10320001;
constexpr uint32_t tmodeMode = 0x20030001;
constexpr uint32_t tmodePositionType = 0x20030002;
// Latitude, longitude and height take four bytes each, while their Hp counterparts below take one,
// so a value given for an Hp key must fit in a single byte.
constexpr uint32_t tmodeLatitude = 0x40030009;
constexpr uint32_t tmodeLongitude = 0x4003000A;
constexpr uint32_t tmodeHeight = 0x4003000B;
constexpr uint32_t tmodeLatitudeHp = 0x2003000C;
constexpr uint32_t tmodeLongitudeHp = 0x2003000D;
constexpr uint32_t tmodeHeightHp = 0x2003000E;
constexpr uint32_t tmodeFixedPositionAccuracy = 0x4003000F;
constexpr uint32_t tmodeSurveyInMinimumDuration = 0x40030010;
constexpr uint32_t tmodeSurveyInAccuracyLimit = 0x40030011;

// Output rate keys: UART1 first, USB second.
struct RateKeys {
    // In every pair below, the USB key is the UART1 key plus 2, for example 0x20910007 and
    // 0x20910009. All of them take a one-byte value.
    uint32_t uart1;
    uint32_t usb;
};
constexpr RateKeys rateNavPvt { 0x20910007, 0x20910009 };
constexpr RateKeys rateNavHpposllh { 0x20910034, 0x20910036 };
constexpr RateKeys rateNavRelposned { 0x2091008E, 0x20910090 };
constexpr RateKeys rateNavDop { 0x20910039, 0x2091003B };
constexpr RateKeys rateNavSat { 0x20910016, 0x20910018 };
constexpr RateKeys rateNavStatus { 0x2091001B, 0x2091001D };
constexpr RateKeys rateMonRf { 0x2091035A, 0x2091035C };
constexpr RateKeys rateRxmRtcm { 0x20910269, 0x2091026B };
constexpr RateKeys rateNavSvin { 0x20910089, 0x2091008B };
constexpr RateKeys rateRxmSfrbx { 0x20910232, 0x20910234 };
constexpr RateKeys rateRxmRawx { 0x209102A5, 0x209102A7 };
constexpr RateKeys rateNavTimegps { 0x20910048, 0x2091004A };
constexpr RateKeys rateRtcm1005 { 0x209102BE, 0x209102C0 };
constexpr RateKeys rateRtcm1077 { 0x209102CD, 0x209102CF };
constexpr RateKeys rateRtcm1087 { 0x209102D2, 0x209102D4 };
constexpr RateKeys rateRtcm1230 { 0x20910304, 0x20910306 };
constexpr RateKeys rateRtcm1097 { 0x20910319, 0x2091031B };
constexpr RateKeys rateRtcm1127 { 0x209102D7, 0x209102D9 };

// Least significant byte first: the bytes 34 12 give 0x1234. Working byte by byte needs no
// alignment and does not depend on the host's byte order.
inline uint16_t u16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t u32(const uint8_t* p)
{
    // Each byte is widened before its shift; without the cast, a top byte of 0x80 or more would be
    // shifted into the sign bit of an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Reinterprets the same 32 bits as two's complement: FF FF FF FF gives -1.
inline int32_t i32(const uint8_t* p)
{
    return int32_t(u32(p));
}
inline int16_t i16(const uint8_t* p)
{
    // The step through int16_t brings the sign back: FE FF is read as 0xFFFE and becomes -2.
    return int16_t(u16(p));
}
// Writes exactly two bytes, the inverse of u16.
inline void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v)
{
    // Low byte first: 0x12345678 is written as 78 56 34 12.
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(v >> (8 * i));
    }
}

} // namespace ubx
