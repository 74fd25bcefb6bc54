/*
 * Brings a u-blox receiver from an unknown serial rate to a fully configured state as rover or
 * base station, and sends it its UBX commands. configure() runs the steps in a fixed order: rate
 * detection, version poll, general settings, then base or RTCM set-up. Detection also decides
 * between the key-value VALSET dialect and the older one-message-per-setting dialect, and the
 * later steps branch on that choice through _usesValset. Commands leave through _sendMessage(),
 * and _waitForAck() runs receive() until the shared _ackState changes, so just one reply can be
 * awaited at a time.
 */
#include "GPSDriverUBX.h"

#include "GPSDriverLog.h"
#include "RTCMParser.h"
#include "UBXProtocol.h"
#include "UBXValsetBuilder.h"

#include <cmath>
#include <cstring>

using namespace ubx;

namespace {

// An optional setting that gets no answer at all costs this whole wait.
constexpr uint32_t configTimeoutMs = 250;
// The longer wait is for the first VALSET at a rate and for the wipe. Without a wipe, a silent
// rate costs 2000 + 250 ms, so trying all seven rates in vain takes about 16 s.
constexpr uint32_t detectTimeoutMs = 2000;
constexpr uint32_t legacyFinalBaudrate = 38400;
constexpr uint32_t defaultFinalBaudrate = 115200;
constexpr uint32_t detectionRates[] = { 38400, 57600, 9600, 115200, 230400, 460800, 921600 };

bool isBase(DriverConfig::OutputMode mode)
{
    return mode == DriverConfig::OutputMode::RTCM;
}

} // namespace

// gpsPosition is written to here and must not be null. satelliteInfo may be null, in which case
// the satellite messages are set to rate 0. The unnamed int32_t argument is ignored.
GPSDriverUBX::GPSDriverUBX(GPSCallbackPtr callback, void* callbackUser, sensor_gps_s* gpsPosition,
    satellite_info_s* satelliteInfo, Interface interface, uint8_t dynamicModel, float headingOffset, int32_t,
    UBXMode mode)
    : GPSBaseStationSupport(callback, callbackUser)
    , _gpsPosition(gpsPosition)
    , _satelliteInfo(satelliteInfo)
    , _interface(interface)
    , _dynamicModel(dynamicModel)
    , _mode(mode)
{
    _gpsPosition->headingOffset = headingOffset;
    _decodeInit();
}

GPSDriverUBX::~GPSDriverUBX() = default;

// Stays false while configure() runs and after it has failed, because _configured is set only as
// its last step.
bool GPSDriverUBX::takesExternalCorrections()
{
    return _configured && _mode != UBXMode::RoverWithMovingBase;
}

// Returns 0 once the command is written, without waiting for an answer, and -2 for an unknown kind
// or a failed write. The first two payload bytes are a mask of the stored data to drop: none for a
// hot start, everything for a cold one.
int GPSDriverUBX::reset(GPSRestartType kind)
{
    uint8_t payload[4] = {};
    switch (kind) {
    case GPSRestartType::Hot:
        break;
    case GPSRestartType::Warm:
        put16(payload, 0x0001);
        break;
    case GPSRestartType::Cold:
        put16(payload, 0xFFFF);
        break;
    default:
        return -2;
    }
    payload[2] = 1; // controlled software reset
    return _sendMessage(classCfg, uint8_t(cfgRst), payload, sizeof(payload)) ? 0 : -2;
}

// On a UART, baudrate is both input and output: 0 asks for detection, and afterwards it holds the
// rate agreed with the receiver. It may already have changed when a later step returns -1.
int GPSDriverUBX::configure(uint32_t& baudrate, const DriverConfig& config)
{
    _configured = false;
    _outputMode = config.outputMode;
    _gnssSystems = config.gnssSystems;
    _interfaceProtocols = config.interfaceProtocols;
    _wipeConfiguration = config.wipeConfiguration;

    const uint32_t requested = baudrate;
    if (_interface == Interface::UART) {
        uint32_t found = 0;
        uint32_t final = 0;
        if (!_detectBaudrate(baudrate, found, final)) {
            return -1;
        }
        // Detection has told the receiver to move to the final rate, but the host still listens at
        // the rate where the receiver was found.
        if (found != final) {
            _switchToRate(final);
        }
        baudrate = final;
    }

    // This is the first exchange at the final rate, so a rate change that did not work shows up
    // here. It has to come before the steps below that choose by _board.
    if (!_sendMessage(classMon, uint8_t(monVer), nullptr, 0) || !_waitForAck(monVer, configTimeoutMs)) {
        return -1;
    }

    if (_interface == Interface::UART && requested == 0 && _board == Board::UBlox8) {
        // The older generations stay at the rate every one of them is known to take; a u-blox 8
        // keeps up with the faster one.
        _sendPortConfig(defaultFinalBaudrate);
        // The result is ignored because the answer may already come at the new rate. The host
        // follows in either case, for example from the 38400 that detection settled on to 115200.
        _waitForAck(cfgPrt, configTimeoutMs);
        _switchToRate(defaultFinalBaudrate);
        baudrate = defaultFinalBaudrate;
    }

    if (_outputMode != DriverConfig::OutputMode::GPS) {
        if (!_rtcmParser) {
            _rtcmParser = std::make_unique<RTCMParser>();
        }
        _rtcmParser->reset();
    }
    // Must come before the general configuration, which sends _dynamicModel to the receiver.
    if (isBase(_outputMode)) {
        _dynamicModel = 2; // stationary
    }

    if (!(_usesValset ? _configureValset() : _configureLegacy())) {
        return -1;
    }
    // With a fixed position this also starts the RTCM output. With survey-in it only starts the
    // survey and leaves the RTCM messages off.
    if (isBase(_outputMode) && !(_usesValset ? _setUpBaseValset() : _setUpBaseLegacy())) {
        return -1;
    }
    // Passing false keeps the measurement period that the general configuration has just set.
    if (_outputMode == DriverConfig::OutputMode::GPSAndRTCM) {
        _activateRtcmOutput(false);
    }
    // Catches a port failure during the steps above whose own results are not checked.
    if (deviceFailed()) {
        return -1;
    }
    _configured = true;
    return 0;
}

// Tries each candidate rate first with VALSET, then with the legacy port message, so a receiver
// that accepts both is driven by VALSET. On success, found is the rate it answered at and final
// the rate it was told to use; on failure neither may be relied on.
bool GPSDriverUBX::_detectBaudrate(uint32_t requested, uint32_t& found, uint32_t& final)
{
    const uint32_t wanted = requested != 0 ? requested : defaultFinalBaudrate;
    // A requested rate becomes a list of one entry, so no other rate is tried. Otherwise the table
    // is walked in order.
    const uint32_t* rates = requested != 0 ? &requested : detectionRates;
    const size_t rateCount = requested != 0 ? 1 : sizeof(detectionRates) / sizeof(detectionRates[0]);
    for (size_t i = 0; i < rateCount && !deviceFailed(); ++i) {
        _switchToRate(rates[i]);
        // The wipe doubles as a probe: no acknowledgement means the receiver does not listen at
        // this rate, so both dialects are skipped.
        if (_wipeConfiguration && !_clearStoredConfiguration()) {
            continue;
        }
        if (_tryValsetAt(wanted)) {
            found = rates[i];
            final = wanted;
            return true;
        }
        // With no rate requested, a legacy receiver goes to 38400 where a VALSET receiver would go
        // to 115200.
        final = requested != 0 ? requested : legacyFinalBaudrate;
        if (_tryLegacyPortAt(rates[i], final)) {
            found = rates[i];
            return true;
        }
    }
    return false;
}

bool GPSDriverUBX::_clearStoredConfiguration()
{
    // Clear and reload every section (ports, messages, info, navigation, receiver manager,
    // sensors, remote inventory, antenna, logging, time sync) on every device of the receiver.
    uint8_t payload[13] = {};
    // The mask has ten bits set, one for each section named above. The four bytes between the
    // clear mask and the load mask stay zero, so nothing is saved.
    put32(payload, 0x00001F1F);
    put32(payload + 8, 0x00001F1F);
    payload[12] = 0x17;
    return _sendMessage(classCfg, uint8_t(cfgCfg), payload, sizeof(payload)) && _waitForAck(cfgCfg, detectTimeoutMs);
}

// The acknowledgement of the port settings proves both that the rate is right and that the
// receiver knows VALSET. NMEA is turned off on UART1 in both directions in the same message.
bool GPSDriverUBX::_tryValsetAt(uint32_t wanted)
{
    UBXValsetBuilder valset;
    valset.add(uart1StopBits, 1);
    valset.add(uart1DataBits, 0);
    valset.add(uart1Parity, 0);
    valset.add(uart1InUbx, 1);
    valset.add(uart1InNmea, 0);
    valset.add(uart1OutUbx, 1);
    valset.add(uart1OutNmea, 0);
    if (!_sendValsetAndWait(valset, detectTimeoutMs)) {
        return false;
    }
    _usesValset = true;
    // The rate goes in a message of its own, so the settings above are acknowledged before the
    // line speed changes.
    valset.clear();
    valset.add(uart1Baudrate, wanted);
    _sendValset(valset);
    // The receiver may answer at the new rate already; either way it has switched.
    _waitForAck(cfgValset, configTimeoutMs);
    return true;
}

// First sends the port settings with the rate already in use, which changes no speed and serves as
// a probe. Only after its acknowledgement is the final rate sent, for example 9600 first and then
// 38400.
bool GPSDriverUBX::_tryLegacyPortAt(uint32_t rate, uint32_t final)
{
    if (deviceFailed() || !_sendPortConfig(rate) || !_waitForAck(cfgPrt, configTimeoutMs)) {
        return false;
    }
    _usesValset = false;
    _sendPortConfig(final);
    _waitForAck(cfgPrt, configTimeoutMs);
    return true;
}

// Moves only the host side; the receiver must have been told separately. Reading stops at the
// first empty or failed read, or once 20 ms have passed, so a receiver that keeps sending cannot
// hold it up.
void GPSDriverUBX::_switchToRate(uint32_t baudrate)
{
    setBaudRate(baudrate);
    _decodeInit();
    // What the receiver sent at the previous rate is noise now.
    uint8_t discard[64];
    const uint64_t start = steadyMicros();
    while (!deviceFailed() && !elapsed(start, 20)) {
        if (readDevice(discard, sizeof(discard), 20) <= 0) {
            break;
        }
    }
    _decodeInit();
}

// A receiver refuses a whole VALSET if it holds a key it does not know, so the USB keys must be
// left out for these boards.
bool GPSDriverUBX::_noUsbPort() const
{
    return _board == Board::UBlox10 || _board == Board::UBlox10DanF10N;
}

bool GPSDriverUBX::_configureValset()
{
    const bool noUsb = _noUsbPort();
    const bool rtcmOut = _outputMode != DriverConfig::OutputMode::GPS;
    // A base station produces corrections and takes none in, so RTCM3 input is switched off
    // explicitly for it.
    const uint64_t rtcmIn = isBase(_outputMode) ? 0 : 1;
    UBXValsetBuilder valset;
    // The same test also leaves out RTCM3 input on UART1, not just the USB keys.
    if (!noUsb) {
        valset.add(uart1InRtcm3, rtcmIn);
    }
    if (rtcmOut) {
        valset.add(uart1OutRtcm3, 1);
    }
    if (!noUsb) {
        valset.add(usbInUbx, 1);
        valset.add(usbInRtcm3, rtcmIn);
        valset.add(usbInNmea, 0);
        valset.add(usbOutUbx, 1);
        if (rtcmOut) {
            valset.add(usbOutRtcm3, 1);
        }
        valset.add(usbOutNmea, 0);
    }
    if (!_sendValsetAndWait(valset, configTimeoutMs)) {
        return false;
    }

    // Milliseconds between measurements: the default 100 gives 10 Hz, 125 gives 8 Hz, 200 gives 5
    // Hz and 40 gives 25 Hz. With a navigation rate of 1, each measurement yields a solution.
    uint16_t measurementPeriod = 100;
    switch (_board) {
    case Board::UBlox9:
        measurementPeriod = 125;
        break;
    case Board::UBlox9F9P:
        measurementPeriod = 200;
        break;
    case Board::UBlox9L1L5:
        measurementPeriod = 143;
        break;
    case Board::Generation000B:
        measurementPeriod = 40;
        break;
    default:
        break;
    }
    valset.clear();
    valset.add(navFixMode, 3);
    valset.add(navUtcStandard, 3);
    valset.add(navDynamicModel, _dynamicModel);
    valset.add(odoUseOdometer, 0);
    valset.add(odoUseCog, 0);
    valset.add(odoOutLowPassVelocity, 0);
    valset.add(odoOutLowPassCog, 0);
    valset.add(rateMeasurement, measurementPeriod);
    valset.add(rateNavigation, 1);
    valset.add(rateTimeReference, 0);
    if (!_sendValsetAndWait(valset, configTimeoutMs)) {
        return false;
    }

    // Differential mode and the interference monitor are not known to every firmware.
    valset.clear();
    // Each optional key is sent alone and its result ignored, so a refusal neither takes other
    // settings down with it nor ends the configuration.
    valset.add(navHpgDgnssMode, 3);
    _sendValsetAndWait(valset, configTimeoutMs);
    valset.clear();
    valset.add(itfmEnable, 1);
    _sendValsetAndWait(valset, configTimeoutMs);
    if ((_board == Board::UBlox10DanF10N || _board == Board::Generation000B) && _gnssSystems == 0) {
        valset.clear();
        valset.add(signalDefault, 1);
        _sendValsetAndWait(valset, configTimeoutMs);
    }
    return _configureValsetRates();
}

// A rate of n sends the message with every n-th solution and 0 turns it off. Satellite data at 10
// thus comes once a second with a 100 ms period.
bool GPSDriverUBX::_configureValsetRates()
{
    const bool noUsb = _noUsbPort();
    const bool noHighPrecision = _board == Board::UBlox9 || _board == Board::UBlox10 || _board == Board::UBlox10DanF10N;
    const bool withRxmRtcm = _board == Board::UBlox9 || _board == Board::UBlox9F9P || _board == Board::UBlox9L1L5;
    UBXValsetBuilder valset;
    auto addRate = [&](const RateKeys& keys, uint64_t rate) {
        valset.add(keys.uart1, rate);
        if (!noUsb) {
            valset.add(keys.usb, rate);
        }
    };
    addRate(rateNavPvt, 1);
    if (!noHighPrecision) {
        addRate(rateNavHpposllh, 1);
        // The 0 is sent rather than left out, so that a setting kept from earlier use is turned
        // off.
        addRate(rateNavRelposned, _mode == UBXMode::RoverWithMovingBase ? 1 : 0);
    }
    addRate(rateNavDop, 1);
    addRate(rateNavSat, _satelliteInfo ? 10 : 0);
    addRate(rateNavStatus, 1);
    addRate(rateMonRf, 1);
    if (withRxmRtcm) {
        addRate(rateRxmRtcm, 1);
    }
    if (!_sendValsetAndWait(valset, configTimeoutMs)) {
        return false;
    }

    // The I2C port follows the six bits of _interfaceProtocols. A value of 9, bits 0 and 3, allows
    // UBX in both directions and nothing else. RTCM3 bits have no effect on boards whose keys are
    // left out here.
    const bool i2cRtcm3In = !noUsb;
    const bool i2cRtcm3Out = _board == Board::UBlox9F9P || _board == Board::UBlox9L1L5;
    valset.clear();
    valset.add(i2cInUbx, _interfaceProtocols & 0x01 ? 1 : 0);
    valset.add(i2cInNmea, _interfaceProtocols & 0x02 ? 1 : 0);
    if (i2cRtcm3In) {
        valset.add(i2cInRtcm3, _interfaceProtocols & 0x04 ? 1 : 0);
    }
    valset.add(i2cOutUbx, _interfaceProtocols & 0x08 ? 1 : 0);
    valset.add(i2cOutNmea, _interfaceProtocols & 0x10 ? 1 : 0);
    if (i2cRtcm3Out) {
        valset.add(i2cOutRtcm3, _interfaceProtocols & 0x20 ? 1 : 0);
    }
    return _sendValsetAndWait(valset, configTimeoutMs);
}

bool GPSDriverUBX::_configureLegacy()
{
    uint8_t rate[6] = {};
    // 200 ms between measurements gives 5 Hz, so the legacy messages below with a rate of 5 come
    // once a second.
    put16(rate, 200);
    put16(rate + 2, 1);
    if (!_sendMessage(classCfg, uint8_t(cfgRate), rate, sizeof(rate)) || !_waitForAck(cfgRate, configTimeoutMs)) {
        return false;
    }
    uint8_t nav5[36] = {};
    // The mask makes the receiver apply only the dynamic model and the fix mode; the other fields,
    // left at zero, are ignored.
    put16(nav5, 0x0005);
    nav5[2] = _dynamicModel;
    nav5[3] = 2; // 3D only
    if (!_sendMessage(classCfg, uint8_t(cfgNav5), nav5, sizeof(nav5)) || !_waitForAck(cfgNav5, configTimeoutMs)) {
        return false;
    }
    // This doubles as a test of the generation: without an acknowledgement for NAV-PVT, the same
    // data is requested through four older messages, all of which must be accepted.
    if (_configureMessageRate(navPvt, 1)) {
        _usesNavPvt = true;
    } else {
        if (!_configureMessageRate(navTimeutc, 5) || !_configureMessageRate(navPosllh, 1)
            || !_configureMessageRate(navSol, 1) || !_configureMessageRate(navVelned, 1)) {
            return false;
        }
    }
    return _configureMessageRate(navStatus, 1) && _configureMessageRate(navDop, 1)
        && _configureMessageRate(navSvinfo, _satelliteInfo ? 5 : 0) && _configureMessageRate(monHw, 1);
}

bool GPSDriverUBX::_setUpBaseValset()
{
    const bool noUsb = _noUsbPort();
    UBXValsetBuilder valset;
    // Turns off the RTCM messages first, so that a receiver configured earlier does not go on
    // sending corrections while its position is being set up.
    for (const RateKeys& keys :
        { rateRtcm1005, rateRtcm1077, rateRtcm1087, rateRtcm1230, rateRtcm1097, rateRtcm1127 }) {
        valset.add(keys.uart1, 0);
        if (!noUsb) {
            valset.add(keys.usb, 0);
        }
    }
    _sendValsetAndWait(valset, configTimeoutMs);

    valset.clear();
    if (_baseSettings.type == BaseSettings::Type::FixedPosition) {
        const BaseSettings::FixedPosition& fixed = _baseSettings.fixedPosition;
        // In units of 1e-9 degree, split into 1e-7 degree and a remainder: 47123456789 becomes
        // 471234567 and 89. Division truncates toward zero, so both parts of a negative value are
        // negative and still add up. The remainder lies within -99 to 99 and fits int8_t, and 180
        // degrees gives 1800000000, which fits int32_t.
        const int64_t latitude = int64_t(fixed.latitude * 1e9);
        const int64_t longitude = int64_t(fixed.longitude * 1e9);
        // Here the unit is 0.1 mm, split into whole centimetres and a remainder: 4882537 becomes
        // 48825 cm and 37.
        const int64_t height = int64_t(double(fixed.altitude) * 1e4);
        valset.add(tmodeMode, 2);
        valset.add(tmodePositionType, 1);
        valset.add(tmodeLatitude, uint32_t(int32_t(latitude / 100)));
        valset.add(tmodeLatitudeHp, uint8_t(int8_t(latitude % 100)));
        valset.add(tmodeLongitude, uint32_t(int32_t(longitude / 100)));
        valset.add(tmodeLongitudeHp, uint8_t(int8_t(longitude % 100)));
        valset.add(tmodeHeight, uint32_t(int32_t(height / 100)));
        valset.add(tmodeHeightHp, uint8_t(int8_t(height % 100)));
        // Sent in tenths of the setting's unit, with the rest cut off: 2.5 becomes 25.
        valset.add(tmodeFixedPositionAccuracy, uint32_t(fixed.positionAccuracy * 10.f));
        // RTCM output starts only after the receiver has acknowledged the position.
        return _sendValsetAndWait(valset, configTimeoutMs) && _activateRtcmOutput(true);
    }
    // The survey limits are passed on unscaled, unlike the fixed-position accuracy. NAV-SVIN is
    // switched on so that progress is reported.
    valset.add(tmodeMode, 1);
    valset.add(tmodeSurveyInMinimumDuration, _baseSettings.surveyIn.minimumDuration);
    valset.add(tmodeSurveyInAccuracyLimit, _baseSettings.surveyIn.accuracyLimit);
    valset.add(rateNavSvin.uart1, 5);
    if (!noUsb) {
        valset.add(rateNavSvin.usb, 5);
    }
    return _sendValsetAndWait(valset, configTimeoutMs);
}

bool GPSDriverUBX::_setUpBaseLegacy()
{
    for (const uint16_t message : { rtcm1005, rtcm1077, rtcm1087, rtcm1230, rtcm1097, rtcm1127 }) {
        // The message constants carry the class in the high byte and the id in the low byte, the
        // order CFG-MSG expects. Rate 0 turns the message off.
        const uint8_t payload[3] = { uint8_t(message >> 8), uint8_t(message), 0 };
        _sendMessage(classCfg, uint8_t(cfgMsg), payload, sizeof(payload));
    }
    // All zeros switches time mode off, which ends a survey or fixed position still in force. The
    // same buffer is then filled in and sent again.
    uint8_t tmode[40] = {};
    if (!_sendMessage(classCfg, uint8_t(cfgTmode3), tmode, sizeof(tmode))) {
        gpsDriverWarning("TMODE3 failed. Device w/o base station support?");
        return false;
    }
    if (!_waitForAck(cfgTmode3, configTimeoutMs)) {
        return false;
    }
    if (_baseSettings.type == BaseSettings::Type::FixedPosition) {
        const BaseSettings::FixedPosition& fixed = _baseSettings.fixedPosition;
        const int64_t latitude = int64_t(fixed.latitude * 1e9);
        const int64_t longitude = int64_t(fixed.longitude * 1e9);
        const int64_t height = int64_t(double(fixed.altitude) * 1e4);
        // The low byte selects fixed mode and bit 8 says that the position is latitude, longitude
        // and height, like mode 2 and position type 1 on the VALSET path.
        put16(tmode + 2, 0x0102);
        put32(tmode + 4, uint32_t(int32_t(latitude / 100)));
        put32(tmode + 8, uint32_t(int32_t(longitude / 100)));
        put32(tmode + 12, uint32_t(int32_t(height / 100)));
        // The remainders are single bytes that follow the three 32-bit values, in the same order.
        tmode[16] = uint8_t(int8_t(latitude % 100));
        tmode[17] = uint8_t(int8_t(longitude % 100));
        tmode[18] = uint8_t(int8_t(height % 100));
        put32(tmode + 20, uint32_t(fixed.positionAccuracy * 10.f));
        return _sendMessage(classCfg, uint8_t(cfgTmode3), tmode, sizeof(tmode))
            && _waitForAck(cfgTmode3, configTimeoutMs) && _activateRtcmOutput(true);
    }
    put16(tmode + 2, 0x0001);
    put32(tmode + 24, _baseSettings.surveyIn.minimumDuration);
    put32(tmode + 28, _baseSettings.surveyIn.accuracyLimit);
    return _sendMessage(classCfg, uint8_t(cfgTmode3), tmode, sizeof(tmode)) && _waitForAck(cfgTmode3, configTimeoutMs)
        && _configureMessageRate(navSvin, 5);
}

// Starts the base-station messages and stops NAV-SVIN. With reduceUpdateRate the period becomes
// 1000 ms, so observations go out once a second and 1005 every five seconds; at 100 ms, 1005 would
// come twice a second. The VALSET path waits for the acknowledgement, whereas the legacy path
// reports only whether the rate messages were written.
bool GPSDriverUBX::_activateRtcmOutput(bool reduceUpdateRate)
{
    if (_usesValset) {
        const bool noUsb = _noUsbPort();
        UBXValsetBuilder valset;
        if (reduceUpdateRate) {
            valset.add(rateMeasurement, 1000);
        }
        auto addRate = [&](const RateKeys& keys, uint64_t rate) {
            valset.add(keys.uart1, rate);
            if (!noUsb) {
                valset.add(keys.usb, rate);
            }
        };
        addRate(rateRtcm1005, 5);
        addRate(rateRtcm1077, 1);
        addRate(rateRtcm1087, 1);
        addRate(rateRtcm1230, 1);
        addRate(rateRtcm1097, 1);
        addRate(rateRtcm1127, 1);
        addRate(rateNavSvin, 0);
        return _sendValsetAndWait(valset, configTimeoutMs);
    }
    if (reduceUpdateRate) {
        uint8_t rate[6] = {};
        put16(rate, 1000);
        put16(rate + 2, 1);
        _sendMessage(classCfg, uint8_t(cfgRate), rate, sizeof(rate));
    }
    bool written = true;
    const struct {
        uint16_t message;
        uint8_t rate;
    } rates[] = { { navSvin, 0 }, { rtcm1005, 5 }, { rtcm1077, 1 }, { rtcm1087, 1 }, { rtcm1230, 1 }, { rtcm1097, 1 },
        { rtcm1127, 1 } };
    for (const auto& entry : rates) {
        const uint8_t payload[3] = { uint8_t(entry.message >> 8), uint8_t(entry.message), entry.rate };
        // The send stands before the && so that the remaining messages still go out after one has
        // failed.
        written = _sendMessage(classCfg, uint8_t(cfgMsg), payload, sizeof(payload)) && written;
    }
    return written;
}

// Describes both ports in one message, as two blocks of 20 bytes. The output mask 0x0021 adds
// RTCM3 to UBX when the output mode needs it; NMEA stays off in both directions.
bool GPSDriverUBX::_sendPortConfig(uint32_t baudrate)
{
    uint8_t payload[40] = {};
    const uint16_t inProtocols = 0x0001;
    const uint16_t outProtocols = _outputMode == DriverConfig::OutputMode::GPS ? 0x0001 : 0x0021;
    const uint8_t portIds[2] = { 1, 3 }; // UART1, USB
    for (int block = 0; block < 2; ++block) {
        uint8_t* p = payload + block * 20;
        p[0] = portIds[block];
        put32(p + 4, 0x08D0); // 8 data bits, no parity, 1 stop bit
        put32(p + 8, baudrate);
        put16(p + 12, inProtocols);
        put16(p + 14, outProtocols);
    }
    return _sendMessage(classCfg, uint8_t(cfgPrt), payload, sizeof(payload));
}

// Builds the frame on the stack and returns false, with nothing sent, if the payload exceeds the
// buffer. A length of 0 with a null payload is a poll. True means written, not accepted.
bool GPSDriverUBX::_sendMessage(uint8_t msgClass, uint8_t msgId, const void* payload, uint16_t length)
{
    if (length > payloadBufferSize) {
        return false;
    }
    uint8_t frame[6 + payloadBufferSize + 2];
    frame[0] = sync1;
    frame[1] = sync2;
    frame[2] = msgClass;
    frame[3] = msgId;
    put16(frame + 4, length);
    if (length > 0) {
        std::memcpy(frame + 6, payload, length);
    }
    uint8_t a = 0;
    uint8_t b = 0;
    // The checksum covers class, id, length and payload but not the two sync bytes. The bytes 0A
    // 04 00 00 give a = 0E and b = 34 (hex).
    for (size_t i = 2; i < size_t(6 + length); ++i) {
        a = uint8_t(a + frame[i]);
        b = uint8_t(b + a);
    }
    frame[6 + length] = a;
    frame[7 + length] = b;
    return writeDevice(frame, size_t(8 + length));
}

bool GPSDriverUBX::_sendValset(const UBXValsetBuilder& valset)
{
    return _sendMessage(classCfg, uint8_t(cfgValset), valset.payload(), uint16_t(valset.length()));
}

bool GPSDriverUBX::_sendValsetAndWait(const UBXValsetBuilder& valset, uint32_t timeoutMs)
{
    return _sendValset(valset) && _waitForAck(cfgValset, timeoutMs);
}

bool GPSDriverUBX::_configureMessageRate(uint16_t message, uint8_t rate)
{
    const uint8_t payload[3] = { uint8_t(message >> 8), uint8_t(message), rate };
    return _sendMessage(classCfg, uint8_t(cfgMsg), payload, sizeof(payload)) && _waitForAck(cfgMsg, configTimeoutMs);
}

// Called right after sending: replies are read only inside receive(), so an answer that arrives in
// between is still picked up by this loop. A refusal, a time-out and a port failure all return
// false. Other messages that arrive meanwhile are handled by receive() as usual.
bool GPSDriverUBX::_waitForAck(uint16_t message, uint32_t timeoutMs)
{
    _ackState = AckState::Waiting;
    _ackWaitingFor = message;
    const uint64_t start = steadyMicros();
    while (_ackState == AckState::Waiting && !deviceFailed() && !elapsed(start, timeoutMs)) {
        const uint64_t passedMs = (steadyMicros() - start) / 1000;
        // Passes on only the time left, for example 70 ms after 180 of 250, and at least 1 ms so
        // that the subtraction cannot wrap around.
        receive(uint32_t(timeoutMs > passedMs ? timeoutMs - passedMs : 1));
    }
    const bool acknowledged = _ackState == AckState::Acknowledged;
    _ackState = AckState::Idle;
    return acknowledged;
}
