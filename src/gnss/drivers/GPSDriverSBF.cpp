/*
 * Sets up a Septentrio receiver with text commands, then decodes its binary SBF blocks and passes
 * on the RTCM3 frames that arrive between them. configure must first learn from the prompt which
 * port it is talking to, because the later commands name that port. After that, receive hands each
 * byte to _parseByte, which shares the stream between the RTCM parser and the SBF state machine
 * and gives blocks with a matching checksum to _decodeBlock. Several block types fill one position
 * record; _seen remembers which have arrived, and the PVT block completes an update.
 */
#include "GPSDriverSBF.h"

#include "GPSDriverLog.h"
#include "NMEASentenceParser.h"
#include "RTCMParser.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t configuredBaudrate = 115200;
constexpr uint32_t promptTimeoutMs = 1000;
constexpr uint16_t maxBlockLength = 4096;
constexpr int64_t gpsEpochUnixSeconds = 315964800; // 1980-01-06
constexpr int64_t earliestPlausibleUtc = 1234567890;
constexpr float maxPlausibleVelocity = 600.f;
constexpr float pi = 3.14159265358979f;

constexpr uint16_t blockPvtGeodetic = 4007;
constexpr uint16_t blockVelCovGeodetic = 5908;
constexpr uint16_t blockDop = 4001;
constexpr uint16_t blockAttEuler = 5938;
constexpr uint16_t blockAttCovEuler = 5939;

// Little-endian values are put together byte by byte, so neither the host's byte order nor the
// field's alignment in the block matters.
uint16_t u16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float f32(const uint8_t* p)
{
    const uint32_t raw = u32(p);
    float value;
    std::memcpy(&value, &raw, sizeof(value));
    return value;
}

double f64(const uint8_t* p)
{
    const uint64_t raw = uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32;
    double value;
    std::memcpy(&value, &raw, sizeof(value));
    return value;
}

// One byte of a CRC-16 with polynomial 0x1021, highest bit first. The start value is the 0 set by
// _sbfReset.
uint16_t crc16Step(uint16_t crc, uint8_t byte)
{
    crc ^= uint16_t(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
        crc = (crc & 0x8000) ? uint16_t(crc << 1 ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

} // namespace

GPSDriverSBF::GPSDriverSBF(GPSCallbackPtr callback, void* callbackUser, sensor_gps_s* gpsPosition,
    satellite_info_s* satelliteInfo, uint8_t, float headingOffset, float)
    : GPSBaseStationSupport(callback, callbackUser)
    , _gpsPosition(gpsPosition)
    , _satelliteInfo(satelliteInfo)
{
    // NAN stands until an attitude block without error flags brings a heading.
    _gpsPosition->heading = NAN;
    _gpsPosition->headingOffset = headingOffset;
}

GPSDriverSBF::~GPSDriverSBF() = default;

// Returns 0 once the receiver replies, and -2 for an unknown kind, a failed device or no reply.
int GPSDriverSBF::reset(GPSRestartType kind)
{
    const char* command = nullptr;
    switch (kind) {
    case GPSRestartType::Hot:
        command = "SSSSSSSSSS\nExeResetReceiver, soft, none\n";
        break;
    case GPSRestartType::Warm:
        command = "SSSSSSSSSS\nExeResetReceiver, soft, PVTData\n";
        break;
    case GPSRestartType::Cold:
        command = "SSSSSSSSSS\nExeResetReceiver, hard, SatData\n";
        break;
    default:
        return -2;
    }
    return _sendCommand(command) ? 0 : -2;
}

int GPSDriverSBF::configure(uint32_t& baudrate, const DriverConfig& config)
{
    _configured = false;
    setBaudRate(configuredBaudrate);
    baudrate = configuredBaudrate;
    _outputMode = config.outputMode;

    const char wake[] = "SSSSSSSSSS\n";
    writeDevice(wake, sizeof(wake) - 1);
    // The port in use is not known before _detectPort, so the command goes out for each candidate
    // name and the replies are not needed.
    for (const char* kind : { "COM1", "COM2", "USB1", "USB2", "USB3", "USB4" }) {
        _sendCommand(std::string("setDataInOut,") + kind + ",,-RTCMv3-RTCMv2-CMRv2\n");
    }
    const int detected = _detectPort();
    if (detected != 0) {
        return detected;
    }
    if (!_sendCommand("setSBFOutput, Stream1, " + _port + ", none, off\n")) {
        return -1;
    }
    if (_port != "USB1" && _port != "USB2"
        && !_sendCommand("setCOMSettings, " + _port + ", baud" + std::to_string(configuredBaudrate) + "\n")) {
        return -1;
    }
    const std::string sbfOnPort = "setDataInOut, " + _port + ", Auto, SBF\n";
    if (!_sendCommand(sbfOnPort)) {
        return -1;
    }
    // An answered SBF command leads out of the loop; an unanswered one uses up one of five
    // attempts.
    for (int attempt = 0; attempt < 5 && !deviceFailed(); ++attempt) {
        if (!_sendCommand(sbfOnPort)) {
            continue;
        }
        if (_outputMode != DriverConfig::OutputMode::GPS) {
            if (!_rtcmParser) {
                _rtcmParser = std::make_unique<RTCMParser>();
            }
            // Drops a partial frame left from an earlier run, since the parser object is kept
            // between calls.
            _rtcmParser->reset();
        }
        // Corrections and status go out on the port the receiver is reached through.
        _sendCommand("setDataInOut, " + _port + ", Auto, RTCMv3+SBF\n");
        if (_outputMode == DriverConfig::OutputMode::RTCM) {
            if (_baseSettings.type == BaseSettings::Type::FixedPosition) {
                const BaseSettings::FixedPosition& fixed = _baseSettings.fixedPosition;
                _sendCommand("setStaticPosGeodetic, Geodetic1, " + NMEASentenceParser::fixed(fixed.latitude, 6) + ", "
                    + NMEASentenceParser::fixed(fixed.longitude, 6) + ", "
                    + NMEASentenceParser::fixed(fixed.altitude, 6) + "\n");
                _sendCommand("setAntennaOffset, Main, 0.000000, 0.000000, 0.000000\n");
                _sendCommand("setReceiverDynamics, Low, Static\n");
                // Refers to the Geodetic1 position stored above, so it has to come after
                // setStaticPosGeodetic.
                _sendCommand("setPVTMode, Static, , Geodetic1\n");
            } else {
                _sendCommand("setPVTMode, Static, All, auto\n");
            }
            _sendCommand("setSBFOutput, Stream1, " + _port + ", +PVTGeodetic, msec500\n");
            _baseMode = true;
            // Start of the duration that _decodePvtGeodetic reports with each survey-in status.
            _baseModeStartMicros = steadyMicros();
        }
        if (deviceFailed()) {
            return -1;
        }
        _configured = true;
        return 0;
    }
    return -1;
}

int GPSDriverSBF::_detectPort()
{
    const char request[] = "\n\r";
    writeDevice(request, sizeof(request) - 1);
    std::string text;
    uint8_t buffer[150];
    const uint64_t start = steadyMicros();
    while (!elapsed(start, promptTimeoutMs)) {
        const int count = readDevice(buffer, sizeof(buffer), int(promptTimeoutMs));
        if (count < 0) {
            gpsDriverWarning("sbf read err");
            return count;
        }
        text.append(reinterpret_cast<const char*>(buffer), size_t(count));
        // The prompt is the port's name followed by ">", e.g. "COM1>".
        const size_t prompt = text.find('>');
        if (prompt != std::string::npos && prompt >= 4) {
            // In "COM1>" the ">" is at index 4, so the four characters from index 0 give "COM1". A
            // ">" with fewer than four characters before it is not accepted.
            _port = text.substr(prompt - 4, 4);
            gpsDriverInfo("Septentrio GNSS receiver COM port: %s", _port.c_str());
            return 0;
        }
        // The last four characters stay, because they may be a port name whose ">" comes with the
        // next read.
        if (text.size() > 300) {
            text.erase(0, text.size() - 4);
        }
    }
    gpsDriverWarning("No COM port detected");
    return -1;
}

// True when "$R: " was seen. There is no early return on success, so an answered command still
// takes the whole time-out.
bool GPSDriverSBF::_sendCommand(const std::string& text, uint32_t timeoutMs)
{
    if (!writeDevice(text.data(), text.size())) {
        return false;
    }
    // Reads for the whole time, so the answer's remaining lines do not spill into the next one.
    bool replied = false;
    std::string window;
    uint8_t buffer[150];
    const uint64_t start = steadyMicros();
    while (!elapsed(start, timeoutMs)) {
        const uint64_t passedMs = (steadyMicros() - start) / 1000;
        // Each read gets only the time that is left: 300 ms into a 1000 ms limit it may wait 700
        // ms.
        const int count = readDevice(buffer, sizeof(buffer), int(timeoutMs - passedMs));
        if (count < 0) {
            gpsDriverWarning("sbf read err");
            return false;
        }
        window.append(reinterpret_cast<const char*>(buffer), size_t(count));
        replied = replied || window.find("$R: ") != std::string::npos;
        if (window.size() > 150) {
            // The marker "$R: " has four characters, so a marker split between two reads has at
            // most three of them in the old text.
            window.erase(0, window.size() - 3);
        }
    }
    return replied;
}

int GPSDriverSBF::receive(uint32_t timeoutMs)
{
    if (!_configured) {
        // Nothing to decode yet: only pace the caller.
        uint8_t buffer[150];
        return readDevice(buffer, sizeof(buffer), int(timeoutMs)) < 0 ? -1 : 0;
    }
    return receiveUntilResult(int(timeoutMs), timeoutMs, [this](uint8_t byte) { return _parseByte(byte); });
}

void GPSDriverSBF::_sbfReset()
{
    _sbfState = SbfState::Sync1;
    _collected = 0;
    _blockLength = 0;
    _crc = 0;
}

// Returns the update flags of a finished frame or block, and 0 while one is incomplete or was
// rejected. While no block is being collected, the RTCM parser sees each byte first, and once it
// is inside a frame it keeps getting bytes even if "$@" occurs there.
int GPSDriverSBF::_parseByte(uint8_t byte)
{
    // RTCM3 frames travel between SBF blocks; a 0xD3 inside a block is data, not a preamble.
    if (_rtcmParser && (_sbfState != SbfState::Collecting || _rtcmParser->collecting()) && _rtcmParser->addByte(byte)) {
        gotRTCMMessage(_rtcmParser->frame(), _rtcmParser->length());
        _rtcmParser->reset();
        // A "$" or "$@" met inside the finished frame was no block start, so the block state is
        // dropped too.
        _sbfReset();
        return DataUpdated;
    }
    switch (_sbfState) {
    case SbfState::Sync1:
        if (byte == '$') {
            _sbfState = SbfState::Sync2;
        }
        return 0;
    case SbfState::Sync2:
        if (byte == '@') {
            _sbfState = SbfState::Collecting;
            _block[0] = '$';
            _block[1] = '@';
            // A repeated "$" keeps the state, so "$$@" still synchronises on the second "$".
            _collected = 2;
        } else if (byte != '$') {
            _sbfReset();
        }
        return 0;
    case SbfState::Collecting:
        break;
    }
    // Bytes beyond the buffer are counted but not stored, so an oversized block is skipped to its
    // end instead of being searched for a new start.
    if (_collected < blockBufferSize) {
        _block[_collected] = byte;
    }
    // The checksum covers the block from its ID at byte 4 on; bytes 0 to 3 are the sync characters
    // and the checksum itself.
    if (_collected >= 4) {
        _crc = crc16Step(_crc, byte);
    }
    ++_collected;
    if (_collected == 8) {
        _blockLength = u16(_block + 6);
        // The length includes the 8 header bytes and is a multiple of 4. Anything else means a
        // false start or a damaged header, and the search begins again.
        if (_blockLength < 8 || _blockLength % 4 != 0 || _blockLength > maxBlockLength) {
            _sbfReset();
            return 0;
        }
    }
    // _blockLength is 0 until the header is complete, so the first test keeps a block from ending
    // too early.
    if (_collected < 8 || _collected < _blockLength) {
        return 0;
    }
    const int result = _crc == u16(_block + 2) && _blockLength <= blockBufferSize ? _decodeBlock() : 0;
    _sbfReset();
    // The RTCM parser may have taken bytes of this block for a frame start; clearing it lets the
    // next real frame begin cleanly.
    if (_rtcmParser) {
        _rtcmParser->reset();
    }
    return result;
}

int GPSDriverSBF::_decodeBlock()
{
    const uint8_t* b = _block;
    sensor_gps_s& gps = *_gpsPosition;
    // The low 13 bits are the block number, the upper three its revision: 0x4FA7 is block 4007 in
    // revision 2.
    switch (u16(b + 4) & 0x1FFF) {
    case blockDop:
        if (_blockLength < 24) {
            return 0;
        }
        gps.hdop = float(u16(b + 20) * 0.01);
        gps.vdop = float(u16(b + 22) * 0.01);
        _seen |= SeenDop;
        return 0;
    case blockVelCovGeodetic:
        if (_blockLength < 28) {
            return 0;
        }
        // The record holds one variance for all axes, so the largest counts: 0.01, 0.04 and 0.02
        // give 0.04.
        gps.speedVariance = std::max(f32(b + 16), std::max(f32(b + 20), f32(b + 24)));
        _seen |= SeenVelocityCovariance;
        return 0;
    case blockAttEuler:
        // If bit 7 or one of the low four error bits is set, the previous heading stays in the
        // record.
        if (_blockLength >= 24 && !(b[15] & 0x80) && (b[15] & 0x0F) == 0) {
            float heading = float(f32(b + 20) * degreesToRadians);
            // Brings the heading into the range up to pi: 270 degrees is 4.712 rad and becomes
            // -1.571.
            if (heading > pi) {
                heading -= 2 * pi;
            }
            gps.heading = heading;
        }
        return 0;
    case blockAttCovEuler:
        if (_blockLength >= 20 && !(b[15] & 0x80) && (b[15] & 0x0F) == 0) {
            gps.headingAccuracy = float(f32(b + 16) * degreesToRadians);
        }
        return 0;
    case blockPvtGeodetic:
        // The last field read is the two bytes at offset 92, hence at least 94 bytes.
        return _blockLength >= 94 ? _decodePvtGeodetic() : 0;
    default:
        return 0;
    }
}

int GPSDriverSBF::_decodePvtGeodetic()
{
    const uint8_t* b = _block;
    sensor_gps_s& gps = *_gpsPosition;
    int result = 0;
    _seen |= SeenPvt;

    const uint8_t mode = b[14] & 0x0F;
    const uint8_t error = b[15];
    const double latitude = f64(b + 16);
    const double longitude = f64(b + 24);
    const double height = f64(b + 32);
    const float undulation = f32(b + 40);
    const float vn = f32(b + 44);
    const float ve = f32(b + 48);
    const float vu = f32(b + 52);
    const uint8_t satellites = b[74];

    // Modes not named here, such as 1 and 2, come out as 3.
    gps.fixType = mode == 0 ? 1 : (mode == 4 || mode == 7) ? 6 : (mode == 5 || mode == 8) ? 5 : mode == 6 ? 4 : 3;
    gps.velocityValid = gps.fixType >= 2 && error == 0 && std::abs(vn) <= maxPlausibleVelocity
        && std::abs(ve) <= maxPlausibleVelocity && std::abs(vu) <= maxPlausibleVelocity;
    // Written as a negated "all in range" so that NaN, which fails every comparison, is caught as
    // well. The values are still copied below; fixType 0 marks them as unusable.
    if (!(std::abs(latitude) <= 1.5707963705062866 && std::abs(longitude) <= 3.1415927410125732
            && std::abs(height) <= 100000.0 && std::abs(undulation) <= 100000.f)) {
        gps.fixType = 0;
    }
    // 255 means the count is unknown: the record shows 0 and the satellite list keeps its last
    // state.
    gps.satellitesUsed = satellites == 255 ? 0 : satellites;
    if (satellites != 255 && _satelliteInfo) {
        _satelliteInfo->timestamp = wallMicros();
        _satelliteInfo->count
            = satellites < satellite_info_s::maxSatellites ? satellites : satellite_info_s::maxSatellites;
        result |= SatellitesUpdated;
    }
    gps.latitude = latitude * radiansToDegrees;
    gps.longitude = longitude * radiansToDegrees;
    gps.altitudeEllipsoid = height;
    // Height above the ellipsoid minus the geoid's height: 120 m with an undulation of 45 m gives
    // 75 m.
    gps.altitudeMsl = height - undulation;
    // From 2DRMS in cm to the single spread in m, a division by 100 and by 2: 150 becomes 0.75 m.
    gps.eph = float(u16(b + 90)) / 200.f;
    gps.epv = float(u16(b + 92)) / 200.f;
    gps.velocityNorth = vn;
    gps.velocityEast = ve;
    gps.velocityDown = -vu;
    gps.groundSpeed = std::sqrt(vn * vn + ve * ve);
    gps.courseOverGround = float(f32(b + 56) * degreesToRadians);
    gps.courseVariance = float(degreesToRadians);

    const uint32_t tow = u32(b + 8);
    const uint16_t week = u16(b + 12);
    gps.timeUtcUsec = 0;
    // All bits set marks an unknown time and leaves timeUtcUsec at 0.
    if (tow != 0xFFFFFFFF && week != 0xFFFF) {
        // Week 2300 with tow 345600500 ms gives 315964800 + 1391040000 + 345600 = 1707350400 s,
        // less the leap seconds; the remaining 500 ms go into the fraction. The 64-bit week keeps
        // the product from overflowing an int from week 3551 on.
        const int64_t seconds = gpsEpochUnixSeconds + int64_t(week) * 604800 + tow / 1000 - gpsLeapSeconds;
        if (seconds > earliestPlausibleUtc) {
            reportClock(seconds, int32_t(tow % 1000) * 1000000);
            gps.timeUtcUsec = uint64_t(seconds) * 1000000u + uint64_t(tow % 1000) * 1000u;
        }
    }
    gps.timestamp = wallMicros();

    if ((_seen & (SeenPvt | SeenVelocityCovariance | SeenDop)) == (SeenPvt | SeenVelocityCovariance | SeenDop)) {
        result |= PositionUpdated;
        // Only the PVT bit is cleared. Once DOP and velocity covariance have been seen, each
        // further PVT block reports a position, with the latest values of the other two.
        _seen = uint8_t(_seen & ~SeenPvt);
    }

    if (_baseMode) {
        SurveyInStatus status;
        status.latitude = gps.latitude;
        status.longitude = gps.longitude;
        status.altitude = float(height);
        status.duration = uint32_t((steadyMicros() - _baseModeStartMicros) / 1000000u);
        // The receiver gives each axis as 2DRMS in cm; half of that is the spread the other
        // receivers report, and the two axes combine as a root sum of squares, in mm. Either value
        // unknown (65535) gives 0, which the display leaves out.
        const uint16_t h = u16(b + 90);
        const uint16_t v = u16(b + 92);
        const double combinedCm = std::sqrt(double(h) * h + double(v) * v);
        // With h = 60 and v = 80 the root is 100 cm, which gives 500 mm.
        status.meanAccuracy = (h == 0xFFFF || v == 0xFFFF) ? 0 : uint32_t(std::lround(combinedCm * 10.0 / 2.0));
        // Active is set in each report; Valid is added while the receiver has a solution, that is,
        // while its mode is not 0.
        status.flags = uint8_t((mode != 0 ? SurveyInStatus::Valid : 0) | SurveyInStatus::Active);
        reportSurveyInStatus(status);
        result |= DataUpdated;
    }
    return result;
}
