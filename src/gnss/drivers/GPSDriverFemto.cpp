/*
 * Drives the receiver with text commands and finds each answer by scanning the incoming bytes for
 * a known ending. configure stops the running logs, checks that the receiver answers and, in RTCM
 * mode, sets up the base; receive then passes bytes through _parseByte to _handleSentence, which
 * turns GGA sentences into a satellite count. With position averaging, a GGA of quality 7 also
 * starts RTCM output, so a command can be sent from inside parsing. _configured decides whether
 * _command parses what it reads, and _activatingRtcm keeps that nested parsing from starting the
 * same command again.
 */
#include "GPSDriverFemto.h"

#include "GPSDriverLog.h"
#include "NMEASentenceParser.h"
#include "NMEAStream.h"

#include <cmath>
#include <string>

namespace {

constexpr size_t maxSentenceLength = 595;
constexpr uint32_t onlyBaudrate = 115200;
constexpr uint32_t answerTimeoutMs = 400;
constexpr int readTimeoutMs = 200;
constexpr size_t answerWindow = 512;
constexpr int baseEstablishedQuality = 7;

using Parser = NMEASentenceParser;

} // namespace

GPSDriverFemto::GPSDriverFemto(GPSCallbackPtr callback, void* callbackUser, sensor_gps_s* gpsPosition,
    satellite_info_s* satelliteInfo, float headingOffset)
    : GPSBaseStationSupport(callback, callbackUser)
    , _gpsPosition(gpsPosition)
    , _satelliteInfo(satelliteInfo)
    , _stream(std::make_unique<NMEAStream>(maxSentenceLength))
{
    _gpsPosition->headingOffset = headingOffset;
}

GPSDriverFemto::~GPSDriverFemto() = default;

int GPSDriverFemto::configure(uint32_t& baudrate, const DriverConfig& config)
{
    if (config.outputMode != DriverConfig::OutputMode::GPS && config.outputMode != DriverConfig::OutputMode::RTCM) {
        return -1;
    }
    _outputMode = config.outputMode;
    _configured = false;
    _rtcmEnabled = false;
    // A rate of 0 or 115200 passes; any other is refused before the port is touched.
    if (baudrate != 0 && baudrate != onlyBaudrate) {
        return -1;
    }
    setBaudRate(onlyBaudrate);
    bool answered = false;
    // VERSION is sent only after UNLOGALL was answered, and a failed pair is tried once more
    // unless the device itself has failed.
    for (int attempt = 0; attempt < 2 && !answered && !deviceFailed(); ++attempt) {
        answered = _command("UNLOGALL THISPORT\r\n", "<UNLOGALL OK") && _command("VERSION\r\n", "<VERSION OK");
    }
    if (!answered) {
        return -1;
    }
    baudrate = onlyBaudrate;

    _stream->resetSentence();
    if (_outputMode == DriverConfig::OutputMode::RTCM) {
        _stream->collectRtcm();
        if (!_setUpBase()) {
            return -1;
        }
    }
    if (deviceFailed()) {
        return -1;
    }
    // Set last, so bytes read during set-up are only searched for answers and no sentence among
    // them can start RTCM output from within _command.
    _configured = true;
    return 0;
}

// Returns as soon as the answer's last character arrives and leaves later bytes to the next
// reader. False means a failed write or read, or no answer in time.
bool GPSDriverFemto::_command(const std::string& text, std::string_view answer)
{
    if (!writeDevice(text.data(), text.size())) {
        return false;
    }
    // The answer may come split over several reads, so the search runs over what was read since
    // the command. Once configured, what arrives meanwhile (sentences, RTCM frames) is parsed
    // too and its results reach the caller of receive.
    const bool nested = enterReceive();
    int results = 0;
    std::string seen;
    const uint64_t start = steadyMicros();
    while (!elapsed(start, answerTimeoutMs)) {
        if (refillReceived(readTimeoutMs) < 0) {
            leaveReceive(nested, results);
            return false;
        }
        uint8_t byte;
        while (nextReceived(byte)) {
            seen.push_back(char(byte));
            if (_configured) {
                const int result = _parseByte(byte);
                results |= result > 0 ? result : 0;
            }
            if (seen.size() >= answer.size() && seen.compare(seen.size() - answer.size(), answer.size(), answer) == 0) {
                leaveReceive(nested, results);
                return true;
            }
            // A match in progress needs fewer characters than the answer has. For the 7 characters
            // of "<LOG OK", the text is cut from 513 characters to its last 7.
            if (seen.size() > answerWindow) {
                seen.erase(0, seen.size() - answer.size());
            }
        }
    }
    leaveReceive(nested, results);
    return false;
}

// A fixed position is final at once, so RTCM output starts here and the survey is reported valid
// with duration 0. Averaging leaves RTCM off until _handleSentence sees the base established.
bool GPSDriverFemto::_setUpBase()
{
    if (_baseSettings.type == BaseSettings::Type::FixedPosition) {
        const BaseSettings::FixedPosition& fixed = _baseSettings.fixedPosition;
        const std::string command = "FIX POSITION " + Parser::fixed(fixed.latitude, 8) + " "
            + Parser::fixed(fixed.longitude, 8) + " " + Parser::fixed(fixed.altitude, 5) + "\r\n";
        // A command of 100 characters or more is refused without being sent.
        if (command.size() >= 100 || !_command(command, "FIX OK")) {
            gpsDriverWarning("Femto: fix base station position failed.");
            return false;
        }
        if (!_activateRtcmOutput()) {
            return false;
        }
        reportSurveyIn(fixed.latitude, fixed.longitude, fixed.altitude, 0, SurveyInStatus::Valid);
        if (!_command("LOG GPGGA 1 \r\n", "<LOG OK")) {
            gpsDriverWarning("Femto: LOG GPGGA command failed");
            return false;
        }
        return true;
    }
    if (!_command("POSAVE ON \r\n", "<POSAVE OK")) {
        gpsDriverWarning("Femto: command POSAVE ON failed");
        return false;
    }
    if (!_command("LOG GPGGA 1 \r\n", "<LOG OK")) {
        gpsDriverWarning("Femto: LOG GPGGA command failed");
        return false;
    }
    startSurveyInClock();
    reportSurveyIn(NAN, NAN, NAN, 0, SurveyInStatus::Active);
    return true;
}

bool GPSDriverFemto::_activateRtcmOutput()
{
    // When averaging, a refusal leaves the flag false, so the next GGA of quality 7 tries again.
    _rtcmEnabled = _command("LOG RTCM 1\r\n", "<LOG OK");
    if (!_rtcmEnabled) {
        gpsDriverWarning("Femto: command LOG RTCM failed");
    }
    return _rtcmEnabled;
}

int GPSDriverFemto::receive(uint32_t timeoutMs)
{
    return receiveUntilResult(int(2 * timeoutMs), 4 * timeoutMs, [this](uint8_t byte) { return _parseByte(byte); });
}

int GPSDriverFemto::_parseByte(uint8_t byte)
{
    return parseNmeaStreamByte(*_stream, byte, [this](std::string_view sentence) { return _handleSentence(sentence); });
}

int GPSDriverFemto::_handleSentence(std::string_view sentence)
{
    // Skipping "$" and the two talker letters accepts $GPGGA and $GNGGA alike. Fourteen commas
    // make fifteen fields, so the indexes up to 9 used below exist.
    if (sentence.size() < 7 || sentence.substr(3, 3) != "GGA" || Parser::commaCount(sentence) != 14) {
        return 0;
    }
    const std::vector<std::string_view> f = Parser::fields(sentence);
    const double latitude = Parser::degreesFromNmea(f[2], f[3]);
    const double longitude = Parser::degreesFromNmea(f[4], f[5]);
    const int quality = Parser::toInt(f[6]);
    const int satellites = Parser::toInt(f[7]);
    const float altitude = float(Parser::toDouble(f[9], NAN));
    if (!_rtcmEnabled && !_activatingRtcm && quality == baseEstablishedQuality
        && _outputMode == DriverConfig::OutputMode::RTCM) {
        // Set before the command because _command parses sentences while it waits; another GGA of
        // quality 7 would otherwise send LOG RTCM again inside the first.
        _activatingRtcm = true;
        stopSurveyInClock();
        reportSurveyIn(latitude, longitude, altitude, surveyInLastSecond(), SurveyInStatus::Valid);
        _activateRtcmOutput();
        _activatingRtcm = false;
    }
    if (_satelliteInfo) {
        // The record lists at most 20 satellites; a larger count would send its readers past the lists.
        _satelliteInfo->count = uint8_t(satellites < 0         ? 0
                : satellites > satellite_info_s::maxSatellites ? satellite_info_s::maxSatellites
                                                               : satellites);
        _satelliteInfo->timestamp = wallMicros();
    }
    return SatellitesUpdated;
}
