/*
 * Finds a receiver's baud rate and port letter, moves the link to 115200, switches on the wanted
 * sentences and then turns those sentences into position, satellite and survey-in data. Bytes go
 * from receive through the stream to _handleSentence, which fills the caller's records and returns
 * what was updated. Command replies take the same path: _waitForReply notes the awaited reply and
 * calls receive until _handleReply changes _commandState or time runs out, so position sentences
 * are also handled during a wait. In base mode the first fix after configure leads to
 * _activateBase, and correction output starts once a position is set or surveyed.
 */
#include "GPSDriverAshtech.h"

#include "GPSDriverLog.h"
#include "NMEASentenceParser.h"
#include "NMEAStream.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t maxSentenceLength = 507;
constexpr uint32_t replyTimeoutMs = 200;
constexpr uint32_t fastBaudrate = 115200;
constexpr uint32_t detectionRates[] = { 9600, 38400, 19200, 57600, 115200 };
constexpr int64_t earliestPlausibleUtc = 1234567891;
constexpr float knotsPerMetreSecond = 1.9438446f;
constexpr float pi = 3.14159265358979f;
constexpr int maxPositionMode = 99; // the two-digit mode field of $PASHR,POS
constexpr int maxGsvMessages = 9; // the one-digit message count of GSV

using Parser = NMEASentenceParser;

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps the length, so a text shorter than the prefix compares unequal rather than
    // failing.
    return text.substr(0, prefix.size()) == prefix;
}

bool talkerSentence(std::string_view sentence, std::string_view kind)
{
    // Skips the dollar sign and the two talker letters, so $GPZDA and $GNZDA both match ZDA; the
    // size check makes characters 3 to 5 exist.
    return sentence.size() > 5 && sentence.substr(3, 3) == kind;
}

// ddmm.mmmmmmmm for the receiver's position command.
std::string nmeaAngle(double degrees)
{
    // 47.5 degrees gives 47 * 100 + 0.5 * 60 = 4730.00000000. The sign is dropped here, and the
    // caller expresses it as N or S, E or W.
    const double absolute = std::abs(degrees);
    const double whole = std::floor(absolute);
    return Parser::fixed(whole * 100.0 + (absolute - whole) * 60.0, 8);
}

} // namespace

GPSDriverAshtech::GPSDriverAshtech(GPSCallbackPtr callback, void* callbackUser, sensor_gps_s* gpsPosition,
    satellite_info_s* satelliteInfo, float headingOffset)
    : GPSBaseStationSupport(callback, callbackUser)
    , _gpsPosition(gpsPosition)
    , _satelliteInfo(satelliteInfo)
    , _headingOffset(headingOffset)
    , _stream(std::make_unique<NMEAStream>(maxSentenceLength))
{
    _gpsPosition->heading = NAN;
}

GPSDriverAshtech::~GPSDriverAshtech() = default;

int GPSDriverAshtech::configure(uint32_t& baudrate, const DriverConfig& config)
{
    _outputMode = config.outputMode;
    // Stays false during the command exchange below, so that a position sentence arriving in one
    // of its waits cannot start the base early.
    _configured = false;
    _baseActivated = false;

    // A rate given by the caller is tried alone; 0 means going through detectionRates in order
    // until a port answers.
    const uint32_t* rates = baudrate != 0 ? &baudrate : detectionRates;
    const size_t rateCount = baudrate != 0 ? 1 : sizeof(detectionRates) / sizeof(detectionRates[0]);
    uint32_t found = 0;
    for (size_t i = 0; i < rateCount && found == 0 && !deviceFailed(); ++i) {
        if (_findPort(rates[i])) {
            found = rates[i];
        }
    }
    if (found == 0) {
        return -1;
    }
    baudrate = found;
    if (found != fastBaudrate) {
        if (!_moveTo115200()) {
            return -1;
        }
        baudrate = fastBaudrate;
    }

    // No acknowledgement is awaited because the reply itself is the answer. It sets _notMB2, which
    // the choices below depend on.
    if (!_writeCommand("$PASHQ,RID\r\n", false) || !_waitForReply(Reply::ReceiverId)) {
        return -1;
    }
    const bool base = _outputMode == DriverConfig::OutputMode::RTCM;
    _writeCommand("$PASHS,POP,20\r\n");
    if (base) {
        _writeCommand("$PASHS,SNS,SOL\r\n");
    } else if (!_notMB2) {
        _writeCommand("$PASHS,SNS,DUO,2\r\n");
    }
    // The order matters: the ALL,OFF commands come first, as they would otherwise silence the
    // sentences switched on after them. %c takes the port letter learned by _findPort.
    for (const char* format : { "$PASHS,NME,ALL,%c,OFF\r\n", "$PASHS,ATM,ALL,%c,OFF\r\n", "$PASHS,OUT,%c,ON\r\n",
             "$PASHS,NME,ZDA,%c,ON,3\r\n", "$PASHS,NME,GST,%c,ON,3\r\n", "$PASHS,NME,POS,%c,ON,0.05\r\n",
             "$PASHS,NME,GSV,%c,ON,1\r\n" }) {
        char command[40];
        std::snprintf(command, sizeof(command), format, _port);
        _writeCommand(command);
    }
    if (_outputMode != DriverConfig::OutputMode::GPS) {
        _stream->collectRtcm();
    }
    if (base && !_notMB2) {
        reportSurveyIn(NAN, NAN, NAN, 0, SurveyInStatus::Active);
    }
    if (deviceFailed()) {
        return -1;
    }
    // Set last: from here on a fix seen by _handlePos may activate the base.
    _configured = true;
    return 0;
}

bool GPSDriverAshtech::_findPort(uint32_t rate)
{
    setBaudRate(rate);
    _stream->resetSentence();
    for (int attempt = 0; attempt < 2 && !deviceFailed(); ++attempt) {
        if (_writeCommand("$PASHQ,PRT\r\n", false) && _waitForReply(Reply::Port)) {
            return true;
        }
    }
    return false;
}

bool GPSDriverAshtech::_moveTo115200()
{
    char command[40];
    std::snprintf(command, sizeof(command), "$PASHS,SPD,%c,9\r\n", _port);
    _writeCommand(command, false);
    _stream->resetSentence();
    // Goes on listening at the old rate for 200 ms, which leaves time for the command to go out
    // and the receiver to switch before the port follows.
    _receiveFor(replyTimeoutMs);
    setBaudRate(fastBaudrate);
    // More tries than in _findPort, since a miss there only moves on to the next rate, while a
    // miss here fails configure.
    for (int attempt = 0; attempt < 10 && !deviceFailed(); ++attempt) {
        if (_writeCommand("$PASHQ,PRT\r\n", false) && _waitForReply(Reply::Port)) {
            return true;
        }
    }
    return false;
}

void GPSDriverAshtech::_receiveFor(uint32_t ms)
{
    const uint64_t start = steadyMicros();
    // receive can return early with a result, so it is called again until the full time has
    // passed.
    while (!deviceFailed() && !elapsed(start, ms)) {
        receive(ms);
    }
}

bool GPSDriverAshtech::_writeCommand(const char* text, bool awaitAck)
{
    // Refused or missing acknowledgements change nothing; only a short write counts.
    if (!writeDevice(text, std::strlen(text))) {
        return false;
    }
    // Although the outcome is ignored, the wait spaces the commands: the next one goes out after
    // an answer or a timeout.
    if (awaitAck) {
        _waitForReply(Reply::Acknowledgement);
    }
    return true;
}

bool GPSDriverAshtech::_waitForReply(Reply reply)
{
    _commandState = CommandState::Waiting;
    _awaited = reply;
    const uint64_t start = steadyMicros();
    while (_commandState == CommandState::Waiting && !deviceFailed() && !elapsed(start, replyTimeoutMs)) {
        receive(replyTimeoutMs);
    }
    // A refusal ends the loop early and counts as not received, just like a timeout. Going back to
    // Idle makes _handleReply ignore replies that come after the wait.
    const bool received = _commandState == CommandState::Received;
    _commandState = CommandState::Idle;
    return received;
}

int GPSDriverAshtech::receive(uint32_t timeoutMs)
{
    // Taken on entry, so only a call made during a wait returns as soon as the reply state
    // changes; an ordinary call is not cut short by it.
    const bool waiting = _commandState == CommandState::Waiting;
    return receiveUntilResult(
        int(2 * timeoutMs), 2 * timeoutMs, [this](uint8_t byte) { return _parseByte(byte); },
        [this, waiting] { return waiting && _commandState != CommandState::Waiting; });
}

int GPSDriverAshtech::_parseByte(uint8_t byte)
{
    return parseNmeaStreamByte(*_stream, byte, [this](std::string_view sentence) { return _handleSentence(sentence); });
}

int GPSDriverAshtech::_handleSentence(std::string_view sentence)
{
    if (sentence.size() < 7) {
        return 0;
    }
    // The exact comma counts below guarantee the fields that are read by index: 8 commas in GST,
    // for example, make f[8] exist.
    const size_t commas = Parser::commaCount(sentence);
    if (talkerSentence(sentence, "ZDA") && commas == 6) {
        _handleZda(sentence);
        return 0;
    }
    // GGA fills the position only until the first accepted $PASHR,POS; after that the two would
    // overwrite each other's fix type and speed.
    if (talkerSentence(sentence, "GGA") && commas == 14 && !_posSeen) {
        return _handleGga(sentence);
    }
    if (startsWith(sentence, "$GPHDT") && commas == 2) {
        const std::vector<std::string_view> f = Parser::fields(sentence);
        // With no offset, 270 degrees becomes 4.71 rad and is wrapped to -1.57. An unreadable
        // heading stays NaN, as the comparison with pi is then false.
        float heading = float(Parser::toDouble(f[1], NAN) * degreesToRadians) - _headingOffset;
        if (heading > pi) {
            heading -= 2 * pi;
        }
        _gpsPosition->heading = heading;
        return 0;
    }
    if (startsWith(sentence, "$PASHR,POS") && commas == 18) {
        return _handlePos(sentence);
    }
    if (talkerSentence(sentence, "GST") && commas == 8) {
        const std::vector<std::string_view> f = Parser::fields(sentence);
        const double latitudeError = Parser::toDouble(f[6]);
        const double longitudeError = Parser::toDouble(f[7]);
        _gpsPosition->eph = float(std::sqrt(latitudeError * latitudeError + longitudeError * longitudeError));
        _gpsPosition->epv = float(Parser::toDouble(f[8]));
        _gpsPosition->speedVariance = 0;
        return 0;
    }
    if (startsWith(sentence, "$GPGSV")) {
        return _handleGsv(sentence);
    }
    // Comes after the POS test, so only the other $PASHR sentences, or a POS with a different
    // comma count, get here; _handleReply passes over the latter.
    if (startsWith(sentence, "$PASHR,")) {
        _handleReply(sentence);
    }
    return 0;
}

void GPSDriverAshtech::_handleZda(std::string_view sentence)
{
    const std::vector<std::string_view> f = Parser::fields(sentence);
    const double time = Parser::toDouble(f[1]);
    const int year = Parser::toInt(f[4]);
    const int month = Parser::toInt(f[3]);
    const int day = Parser::toInt(f[2]);
    // hhmmss.ss and a calendar date, or no time at all: the conversions below hold only for those.
    if (!(time >= 0.0 && time < 240000.0) || year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > 31) {
        _gpsPosition->timeUtcUsec = 0;
        return;
    }
    const int hhmmss = int(time);
    // 123519.25 splits into 12 h, 35 min and 19 s, and the remaining 0.25 becomes 250000
    // microseconds below.
    const int64_t seconds = utcSeconds(year, month, day, hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100);
    const double fraction = time - hhmmss;
    if (seconds >= earliestPlausibleUtc) {
        reportClock(seconds, int32_t(fraction * 1e9));
        _gpsPosition->timeUtcUsec = uint64_t(seconds) * 1000000u + uint64_t(fraction * 1e6);
    } else {
        _gpsPosition->timeUtcUsec = 0;
    }
}

int GPSDriverAshtech::_handleGga(std::string_view sentence)
{
    const std::vector<std::string_view> f = Parser::fields(sentence);
    const int quality = Parser::toInt(f[6]);
    // GGA qualities run from 0 (no fix) to 8 (simulation); a larger one is no GGA of a receiver
    // (and would overflow the conversion to a fix type).
    if (quality > 8) {
        return 0;
    }
    sensor_gps_s& gps = *_gpsPosition;
    gps.latitude = Parser::degreesFromNmea(f[2], f[3]);
    gps.longitude = Parser::degreesFromNmea(f[4], f[5]);
    // 0 and 5 keep their value and the others move up by two: 1 becomes 3, 2 becomes 4 and 4
    // becomes 6.
    gps.fixType = uint8_t(quality <= 0 ? 0 : quality == 5 ? 5 : quality + 2);
    gps.satellitesUsed = uint8_t(Parser::toInt(f[7]));
    gps.hdop = float(Parser::toDouble(f[8]));
    gps.altitudeMsl = Parser::toDouble(f[9]);
    gps.altitudeEllipsoid = gps.altitudeMsl + Parser::toDouble(f[11]);
    gps.groundSpeed = gps.velocityNorth = gps.velocityEast = gps.velocityDown = 0;
    gps.velocityValid = true;
    gps.courseOverGround = 0;
    gps.courseVariance = 0.1f;
    gps.timestamp = wallMicros();
    return PositionUpdated;
}

int GPSDriverAshtech::_handlePos(std::string_view sentence)
{
    const std::vector<std::string_view> f = Parser::fields(sentence);
    const int mode = Parser::toInt(f[2]);
    // Position modes are small numbers (0 to 3, and 9 to 23 for the differential kinds).
    if (mode < 0 || mode > maxPositionMode) {
        return 0;
    }
    // Set only after the mode check, so a rejected sentence does not switch off the GGA fallback.
    _posSeen = true;
    sensor_gps_s& gps = *_gpsPosition;
    // Empty latitude, longitude or altitude means no fix: fixType becomes 0 and the previous
    // coordinates stay in the record.
    const bool complete = !f[5].empty() && !f[7].empty() && !f[9].empty();
    if (!complete) {
        gps.fixType = 0;
    } else if (mode == 9 || mode == 10) {
        gps.fixType = 4;
    } else if (mode == 12 || mode == 22) {
        gps.fixType = 5;
    } else if (mode == 13 || mode == 23) {
        gps.fixType = 6;
    } else {
        // Modes 0 to 3 become 3 to 6. The bound on the mode keeps the sum at 102 or less, which
        // fits the byte.
        gps.fixType = uint8_t(mode + 3);
    }
    gps.satellitesUsed = uint8_t(Parser::toInt(f[3]));
    if (complete) {
        gps.latitude = Parser::degreesFromNmea(f[5], f[6]);
        gps.longitude = Parser::degreesFromNmea(f[7], f[8]);
        gps.altitudeMsl = Parser::toDouble(f[9]);
    }
    const float speed = float(Parser::toDouble(f[12])) / knotsPerMetreSecond;
    const float course = float(Parser::toDouble(f[11]) * degreesToRadians);
    gps.groundSpeed = speed;
    gps.courseOverGround = course;
    gps.velocityDown = -float(Parser::toDouble(f[13]));
    // A missing dilution value becomes 99.9, so that it reads as very poor; 0 would look like a
    // perfect one.
    gps.hdop = float(Parser::toDouble(f[15], 99.9));
    gps.vdop = float(Parser::toDouble(f[16], 99.9));
    gps.velocityNorth = std::cos(course) * speed;
    gps.velocityEast = std::sin(course) * speed;
    gps.velocityValid = true;
    gps.courseVariance = 0.1f;
    gps.timestamp = wallMicros();
    // The activation runs inside sentence handling, so the receive call that brought this fix
    // returns only after the base commands have been exchanged.
    if (gps.fixType != 0 && _configured && _outputMode == DriverConfig::OutputMode::RTCM && !_notMB2
        && !_baseActivated) {
        _activateBase();
    }
    return PositionUpdated;
}

int GPSDriverAshtech::_handleGsv(std::string_view sentence)
{
    const std::vector<std::string_view> f = Parser::fields(sentence);
    if (f.size() < 4) {
        return 0;
    }
    const int total = Parser::toInt(f[1]);
    const int number = Parser::toInt(f[2]);
    const int inView = Parser::toInt(f[3]);
    // The message count is one digit: a larger one is no GSV of a receiver, and bounding the
    // number by it keeps the index arithmetic below far from overflowing.
    if (number < 1 || number > total || total > maxGsvMessages || !_satelliteInfo) {
        return 0;
    }
    satellite_info_s& info = *_satelliteInfo;
    for (int i = 0; i < 4; ++i) {
        const size_t at = size_t(4 + 4 * i);
        // Each message carries up to four satellites: in message 2 the entry i = 1 goes to index 5
        // and is read from fields 8 to 11.
        const int index = 4 * (number - 1) + i;
        if (at + 3 >= f.size() || index >= satellite_info_s::maxSatellites || index >= inView) {
            break;
        }
        const int azimuth = Parser::toInt(f[at + 2]);
        if (azimuth < 0 || azimuth > 360) {
            // No bearing of a satellite: the whole message is suspect.
            return 0;
        }
        info.svid[index] = info.prn[index] = uint8_t(Parser::toInt(f[at]));
        info.elevation[index] = uint8_t(Parser::toInt(f[at + 1]));
        // Scales degrees to one byte: 180 becomes 127 and 360 becomes 255.
        info.azimuth[index] = uint8_t(azimuth * 255 / 360);
        info.snr[index] = uint8_t(Parser::toInt(f[at + 3]));
        info.used[index] = info.snr[index] > 0 ? 1 : 0;
    }
    // Count and timestamp wait for the last message of the set, so an update is announced only
    // when that one arrives.
    if (number < total) {
        return 0;
    }
    info.count = uint8_t(
        inView < satellite_info_s::maxSatellites ? (inView > 0 ? inView : 0) : satellite_info_s::maxSatellites);
    info.timestamp = wallMicros();
    _gpsPosition->satellitesUsed = uint8_t(inView);
    return SatellitesUpdated;
}

void GPSDriverAshtech::_handleReply(std::string_view sentence)
{
    const bool waiting = _commandState == CommandState::Waiting;
    if (startsWith(sentence, "$PASHR,ACK")) {
        if (waiting && _awaited == Reply::Acknowledgement) {
            _commandState = CommandState::Received;
        }
    } else if (startsWith(sentence, "$PASHR,NAK")) {
        // A refusal ends the current wait whatever reply is awaited, which saves the rest of the
        // timeout.
        if (waiting) {
            _commandState = CommandState::Refused;
        }
    } else if (startsWith(sentence, "$PASHR,PRT") && Parser::commaCount(sentence) == 3) {
        if (waiting && _awaited == Reply::Port && sentence.size() > 11) {
            _commandState = CommandState::Received;
            // Index 11 is the first character after "$PASHR,PRT,". This letter goes into the later
            // commands that name a port.
            _port = sentence[11];
        }
    } else if (startsWith(sentence, "$PASHR,RID")) {
        if (waiting && _awaited == Reply::ReceiverId) {
            _commandState = CommandState::Received;
            _notMB2 = sentence.substr(11, 3) != "MB2";
        }
    } else if (startsWith(sentence, "$PASHR,RECEIPT,")) {
        _handleReceipt(sentence);
    }
}

void GPSDriverAshtech::_handleReceipt(std::string_view sentence)
{
    // Any receipt ends the wait, but only one containing FINISHED closes the survey; that one may
    // also arrive later, during ordinary receiving.
    if (_commandState == CommandState::Waiting && _awaited == Reply::Receipt) {
        _commandState = CommandState::Received;
    }
    const size_t finished = sentence.find("FINISHED,");
    if (finished == std::string_view::npos) {
        return;
    }
    // Stopped before either outcome is reported, so no active report follows the result. The last
    // counted second survives and serves as the duration below.
    stopSurveyInClock();
    if (sentence.find("ERR") != std::string_view::npos) {
        reportSurveyIn(NAN, NAN, NAN, 0, 0);
        return;
    }
    std::string_view rest = sentence.substr(finished + 9);
    for (int skip = 0; skip < 2; ++skip) {
        // Drops the two fields after "FINISHED,", so that the latitude comes first. With too few
        // commas the rest becomes empty, the coordinates turn NaN and no base is reported.
        const size_t comma = rest.find(',');
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    const std::vector<std::string_view> f = Parser::fields(rest);
    const double latitude = f.size() >= 5 ? Parser::degreesFromNmea(f[0], f[1]) : NAN;
    const double longitude = f.size() >= 5 ? Parser::degreesFromNmea(f[2], f[3]) : NAN;
    if (std::isnan(latitude) || std::isnan(longitude)) {
        // A receipt without a readable position establishes no base.
        reportSurveyIn(NAN, NAN, NAN, 0, 0);
        return;
    }
    reportSurveyIn(
        latitude, longitude, float(Parser::toDouble(f[4], NAN)), surveyInLastSecond(), SurveyInStatus::Valid);
    _activateRtcmOutput();
}

void GPSDriverAshtech::_activateBase()
{
    // Set before the commands are sent: their waits handle further position sentences, which would
    // otherwise enter this method again.
    _baseActivated = true;
    if (_baseSettings.type == BaseSettings::Type::FixedPosition) {
        const BaseSettings::FixedPosition& fixed = _baseSettings.fixedPosition;
        const std::string command = "$PASHS,POS," + nmeaAngle(fixed.latitude) + (fixed.latitude < 0 ? ",S," : ",N,")
            + nmeaAngle(fixed.longitude) + (fixed.longitude < 0 ? ",W," : ",E,") + Parser::fixed(fixed.altitude, 5)
            + ",PC1\r\n";
        // The receiver's answer is not needed: a refused position shows as missing corrections.
        if (command.size() < 100 && _writeCommand(command.c_str())) {
            _activateRtcmOutput();
            // Reported only after the position command was written and the output commands were
            // sent. If the write fails nothing is reported, and the flag set above prevents
            // another try until configure runs again.
            reportSurveyIn(fixed.latitude, fixed.longitude, fixed.altitude, 0, SurveyInStatus::Valid);
        }
        return;
    }
    char command[40];
    std::snprintf(command, sizeof(command), "$PASHS,POS,AVG,%u\r\n", unsigned(_baseSettings.surveyIn.minimumDuration));
    if (_writeCommand(command, false)) {
        _waitForReply(Reply::Receipt);
    }
    _writeCommand("$PASHS,ANP,OWN,TRM55971.00\r\n");
    _writeCommand("$PASHS,STI,0001\r\n");
    startSurveyInClock();
    reportSurveyIn(NAN, NAN, NAN, 0, SurveyInStatus::Active);
}

void GPSDriverAshtech::_activateRtcmOutput()
{
    // The first command slows the position sentence from the 0.05 set in configure to 0.2. Each
    // command waits for its acknowledgement, so a silent receiver makes this list take seconds.
    for (const char* format : { "$PASHS,NME,POS,%c,ON,0.2\r\n", "$PASHS,RT3,1074,%c,ON,1\r\n",
             "$PASHS,RT3,1084,%c,ON,1\r\n", "$PASHS,RT3,1094,%c,ON,1\r\n", "$PASHS,RT3,1114,%c,ON,1\r\n",
             "$PASHS,RT3,1124,%c,ON,1\r\n", "$PASHS,RT3,1006,%c,ON,1\r\n", "$PASHS,RT3,1033,%c,ON,31\r\n",
             "$PASHS,RT3,1013,%c,ON,1\r\n", "$PASHS,RT3,1029,%c,ON,1\r\n", "$PASHS,RT3,1230,%c,ON\r\n",
             "$PASHS,RT3,1005,%c,ON,1\r\n", "$PASHS,RT3,1077,%c,ON,1\r\n", "$PASHS,RT3,1087,%c,ON,1\r\n" }) {
        char command[40];
        std::snprintf(command, sizeof(command), format, _port);
        _writeCommand(command);
    }
}
