// The receive half of the u-blox driver: UBX framing, what to do with each message, and the
// message handlers.

#include "GPSDriverUBX.h"

#include "GPSDriverLog.h"
#include "RTCMParser.h"
#include "UBXProtocol.h"
#include "UBXValsetBuilder.h"

#include <cmath>
#include <cstring>

using namespace ubx;

namespace {

constexpr uint16_t monVerHeaderLength = 40; // software version (30) and hardware version (10)
constexpr uint16_t monVerExtensionLength = 30;
// Together with the header and block sizes above this bounds an accepted MON-VER at 40 + 20 * 30 =
// 640 bytes.
constexpr uint16_t monVerMaxExtensions = 20;
constexpr uint16_t satelliteHeaderLength = 8;
constexpr uint16_t satelliteBlockLength = 12;
// Stays below payloadBufferSize (100), so an accepted text is stored whole before _payloadRxDone
// copies it.
constexpr uint16_t infMaxLength = 91;
constexpr uint64_t disableIntervalMicros = 1000000;
constexpr uint64_t infWarningIntervalMicros = 1000000;
constexpr int64_t earliestPlausibleUtc = 1234567891; // 2009: a receiver clock before that is unset
// Turns the receiver's angle unit of 1e-5 degrees straight into radians.
constexpr double e5DegreesToRadians = 1e-5 * 0.017453292519943295;

// Satellite numbers of NAV-SAT in the numbering NAV-SVINFO uses.
uint8_t satelliteNumber(uint8_t gnssId, uint8_t svId)
{
    switch (gnssId) {
    case 0: // GPS
        return svId >= 1 && svId <= 32 ? svId : 255;
    case 1: // SBAS
        return svId >= 120 && svId <= 158 ? svId : 255;
    case 2: // Galileo
        // Galileo 1 to 36 become 211 to 246; a number outside the range gives 255, as an unknown
        // system does.
        return svId >= 1 && svId <= 36 ? uint8_t(svId + 210) : 255;
    case 3: // BeiDou
        if (svId >= 1 && svId <= 4) {
            return uint8_t(svId + 158);
        }
        return svId >= 5 && svId <= 37 ? uint8_t(svId + 28) : 255;
    case 4: // IMES
        return svId >= 1 && svId <= 10 ? uint8_t(svId + 172) : 255;
    case 5: // QZSS
        return svId >= 1 && svId <= 10 ? uint8_t(svId + 192) : 255;
    case 6: // GLONASS
        // GLONASS 1 to 32 become 65 to 96. A satellite that the receiver tracks but has not
        // identified falls outside the range and ends up as 255.
        return svId >= 1 && svId <= 32 ? uint8_t(svId + 64) : 255;
    default:
        return 255;
    }
}

} // namespace

// Feeds received bytes to _parseChar until there is something to report. Before configuration any
// handled message ends the call; afterwards it takes both a position and a velocity, which may
// come from different messages. The return value is a bit mask, 1 for ordinary messages and 2 for
// a satellite list, or -1 on a read error or timeout.
int GPSDriverUBX::receive(uint32_t timeoutMs)
{
    const bool nested = enterReceive();
    int handled = 0;
    const uint64_t start = steadyMicros();
    // Remembered at entry, so that only a call that began while an acknowledgement was awaited
    // ends when that wait is over.
    const bool waitingForAck = _ackState == AckState::Waiting;
    while (true) {
        const bool ready = _configured ? (_gotPosition && _gotVelocity) : handled > 0;
        if (ready || (waitingForAck && _ackState != AckState::Waiting)) {
            // Leaving because of an acknowledgement keeps the two flags, so half a solution
            // already received still counts in the next call.
            if (_configured && ready) {
                _gotPosition = false;
                _gotVelocity = false;
            }
            return leaveReceive(nested, handled);
        }
        // Once one half of a solution is in, the other should follow closely, so single reads are
        // kept to 8 ms. The overall limit is still timeoutMs.
        const int readTimeout = (_gotPosition || _gotVelocity) ? 8 : int(timeoutMs);
        if (refillReceived(readTimeout) < 0) {
            gpsDriverWarning("ubx poll_or_read err");
            return leaveReceive(nested, -1);
        }
        uint8_t byte;
        while (nextReceived(byte)) {
            const int result = _parseChar(byte);
            // A handler may itself call receive() while it waits for an answer. What that inner
            // call handled is merged here, otherwise the outer caller would never hear of it.
            handled |= (result > 0 ? result : 0) | takeCarriedResults();
        }
        if (elapsed(start, timeoutMs)) {
            return leaveReceive(nested, -1);
        }
    }
}

// Leaves _rxMessage, _rxLength and _rxState alone on purpose: the ChecksumB step calls this first
// and then dispatches the finished frame by those three.
void GPSDriverUBX::_decodeInit()
{
    _decodeState = DecodeState::Sync1;
    _checksumA = 0;
    _checksumB = 0;
    _rxIndex = 0;
}

// Fletcher checksum over class, id, length and payload. B sums the running values of A, which
// makes it sensitive to order: bytes 1, 2 give A = 3, B = 4, while 2, 1 give A = 3, B = 5.
void GPSDriverUBX::_addToChecksum(uint8_t byte)
{
    _checksumA = uint8_t(_checksumA + byte);
    _checksumB = uint8_t(_checksumB + _checksumA);
}

// Advances the frame state machine by one byte. Returns 0 while a frame is incomplete or ignored,
// -1 when a frame is dropped, and otherwise the handler's result. Bytes that do not finish an
// RTCM3 frame go through the UBX states as well, so both parsers can see the same byte.
int GPSDriverUBX::_parseChar(uint8_t byte)
{
    // RTCM3 frames travel between UBX frames; a 0xD3 inside a UBX frame is payload, not a preamble.
    if (_rtcmParser && (_decodeState == DecodeState::Sync1 || _rtcmParser->collecting())) {
        if (_rtcmParser->addByte(byte)) {
            gotRTCMMessage(_rtcmParser->frame(), _rtcmParser->length());
            _rtcmParser->reset();
            // Bytes inside the RTCM3 frame may have looked like the start of a UBX frame; that
            // false start is dropped here.
            _decodeInit();
            return 0;
        }
    }

    switch (_decodeState) {
    case DecodeState::Sync1:
        if (byte == sync1) {
            _decodeState = DecodeState::Sync2;
        }
        return 0;
    case DecodeState::Sync2:
        _decodeState = byte == sync2 ? DecodeState::Class : DecodeState::Sync1;
        // A repeated first sync byte may be the real start, so sync1, sync1, sync2 still
        // synchronises.
        if (byte == sync1) {
            _decodeState = DecodeState::Sync2;
        }
        return 0;
    case DecodeState::Class:
        _addToChecksum(byte);
        _rxMessage = uint16_t(byte << 8);
        _decodeState = DecodeState::Id;
        return 0;
    case DecodeState::Id:
        _addToChecksum(byte);
        _rxMessage = uint16_t(_rxMessage | byte);
        _decodeState = DecodeState::Length1;
        return 0;
    case DecodeState::Length1:
        _addToChecksum(byte);
        _rxLength = byte;
        _decodeState = DecodeState::Length2;
        return 0;
    case DecodeState::Length2:
        _addToChecksum(byte);
        _rxLength = uint16_t(_rxLength | byte << 8);
        _rxState = _payloadRxInit();
        // Both cases give up the frame right after its header, and its payload bytes are then
        // searched for a new start. Discard differs: it reads the frame to its end without storing
        // it, which keeps the parser in step.
        if (_rxState == RxState::Disable || _rxState == RxState::Error) {
            if (_rxState == RxState::Disable) {
                _disableMessage(_rxMessage);
            }
            _decodeInit();
            return -1;
        }
        // An empty payload must skip the Payload state, which would otherwise swallow the first
        // checksum byte.
        _decodeState = _rxLength > 0 ? DecodeState::Payload : DecodeState::ChecksumA;
        return 0;
    case DecodeState::Payload:
        _addToChecksum(byte);
        _payloadRxAdd(byte);
        // The index moves only after _payloadRxAdd has used it as the position of the current
        // byte.
        if (++_rxIndex >= _rxLength) {
            _decodeState = DecodeState::ChecksumA;
        }
        return 0;
    case DecodeState::ChecksumA:
        if (byte != _checksumA) {
            _decodeInit();
            return -1;
        }
        _decodeState = DecodeState::ChecksumB;
        return 0;
    case DecodeState::ChecksumB: {
        // Ready for the next frame before the handler runs: a handler that waits for an answer
        // parses the bytes after this frame meanwhile.
        const bool good = byte == _checksumB;
        _decodeInit();
        int result = -1;
        if (good) {
            result = _rxState == RxState::Accept ? _payloadRxDone() : 0;
        }
        // A message that was handled shows that whatever the RTCM parser had begun to collect
        // around it was no RTCM3 frame.
        if (result > 0 && _rtcmParser) {
            _rtcmParser->reset();
        }
        return result;
    }
    }
    return 0;
}

// A wrong length is an error even before configuration. Until then well-formed navigation messages
// are read and dropped, so output left on from earlier neither fills the records nor ends a
// receive() call early.
GPSDriverUBX::RxState GPSDriverUBX::_acceptNavigation(bool expectedLength)
{
    if (!expectedLength) {
        return RxState::Error;
    }
    return _configured ? RxState::Accept : RxState::Discard;
}

// Decides the fate of a frame from its id and length alone, before any payload arrives. The
// handlers read fixed offsets without checking the length again, so a new message needs its length
// test here.
GPSDriverUBX::RxState GPSDriverUBX::_payloadRxInit()
{
    const uint16_t length = _rxLength;
    switch (_rxMessage) {
    case navPvt:
        // Both lengths carry the fields _handleNavPvt reads, the last of which ends at byte 76.
        return _acceptNavigation(length == 84 || length == 92);
    case navPosllh:
    case navSol:
    case navVelned:
    case navTimeutc: {
        const uint16_t expected = _rxMessage == navPosllh ? 28
            : _rxMessage == navSol                        ? 52
            : _rxMessage == navVelned                     ? 36
                                                          : 20;
        if (length != expected) {
            return RxState::Error;
        }
        if (!_configured) {
            return RxState::Discard;
        }
        // NAV-PVT already carries what these four deliver, so they are turned off where it is in
        // use.
        return _usesNavPvt ? RxState::Disable : RxState::Accept;
    }
    case navStatus:
        return _acceptNavigation(length == 16);
    case navDop:
        return _acceptNavigation(length == 18);
    case navHpposllh:
        return _acceptNavigation(length == 36);
    case navSvin:
        return _acceptNavigation(length == 40);
    case navRelposned:
        return _acceptNavigation(length == 64);
    case monHw:
        return _acceptNavigation(length == 56 || length == 60 || length == 68);
    case monRf:
        // A 4-byte header and 24 bytes per RF block: 28 for one block, 52 for two. Only the first
        // block is evaluated, so longer messages may run past the payload buffer.
        return _acceptNavigation(length >= 28 && (length - 4) % 24 == 0);
    case rxmRtcm:
        return _acceptNavigation(length == 8);
    case navSvinfo:
    case navSat:
        // A length that is no whole number of satellite blocks is a damaged header, not a list.
        if (length < satelliteHeaderLength || (length - satelliteHeaderLength) % satelliteBlockLength != 0
            || length > satelliteHeaderLength + 255 * satelliteBlockLength) {
            return RxState::Error;
        }
        // Without a record to fill, the receiver is asked to stop sending the list.
        if (!_satelliteInfo) {
            return RxState::Disable;
        }
        if (!_configured) {
            return RxState::Discard;
        }
        *_satelliteInfo = satellite_info_s {};
        // The record was just emptied and is now filled block by block while the bytes arrive. It
        // gets its timestamp only in _handleNavigation, after the checksum has matched.
        _satelliteListDamaged = false;
        return RxState::Accept;
    case ackAck:
    case ackNak:
        if (length != 2) {
            return RxState::Error;
        }
        // Once configured only an awaited acknowledgement matters.
        return _configured && _ackState != AckState::Waiting ? RxState::Discard : RxState::Accept;
    case monVer:
        // Likewise for the version: 40 bytes and whole 30-byte extension strings.
        return length >= monVerHeaderLength && (length - monVerHeaderLength) % monVerExtensionLength == 0
                && length <= monVerHeaderLength + monVerMaxExtensions * monVerExtensionLength
            ? RxState::Accept
            : RxState::Error;
    case infError:
    case infWarning:
    case infNotice:
    case infDebug:
        // A longer text is dropped; the parser looks for the next frame at once.
        return length <= infMaxLength ? RxState::Accept : RxState::Error;
    // Messages without a handler cost bandwidth, so they are switched off too.
    default:
        return RxState::Disable;
    }
}

// Asks the receiver to stop sending a message, without waiting for the acknowledgement. The limit
// of one request a second is shared by all messages, so several unwanted ones are turned off one
// after another as they come round again.
void GPSDriverUBX::_disableMessage(uint16_t message)
{
    const uint64_t now = steadyMicros();
    if (_disableSent && now - _lastDisableMicros < disableIntervalMicros) {
        return;
    }
    if (_usesValset) {
        const RateKeys* keys = message == rxmSfrbx ? &rateRxmSfrbx
            : message == rxmRawx                   ? &rateRxmRawx
            : message == navTimegps                ? &rateNavTimegps
                                                   : nullptr;
        // With key-value configuration only the three messages above have known keys. For others
        // the frame is just dropped, and returning here does not use up the one-second slot.
        if (!_configured || !keys) {
            return;
        }
        UBXValsetBuilder valset;
        valset.add(keys->uart1, 0);
        valset.add(keys->usb, 0);
        _sendValset(valset);
    } else {
        // Class, id and a rate of zero: message 0x0103 gives the bytes 0x01, 0x03, 0x00.
        const uint8_t payload[3] = { uint8_t(message >> 8), uint8_t(message), 0 };
        _sendMessage(classCfg, uint8_t(cfgMsg), payload, sizeof(payload));
    }
    _disableSent = true;
    _lastDisableMicros = now;
}

// MON-VER and satellite lists can be far longer than the 100-byte buffer (a list up to 8 + 255 *
// 12 = 3068 bytes), so they are decoded piece by piece. Of other messages the bytes beyond the
// buffer are left out, though _parseChar still counts them in the checksum.
void GPSDriverUBX::_payloadRxAdd(uint8_t byte)
{
    if (_rxState != RxState::Accept) {
        return;
    }
    if (_rxMessage == monVer) {
        _payloadRxAddMonVer(byte);
    } else if (_rxMessage == navSvinfo || _rxMessage == navSat) {
        _payloadRxAddSatellites(byte);
    } else if (_rxIndex < payloadBufferSize) {
        _payload[_rxIndex] = byte;
    }
}

// Collects the 40-byte header, takes the board generation from it, then reuses the start of the
// buffer for each 30-byte extension string. The header comes first, so the extensions can refine a
// generation that is already known.
void GPSDriverUBX::_payloadRxAddMonVer(uint8_t byte)
{
    if (_rxIndex < monVerHeaderLength) {
        _payload[_rxIndex] = byte;
        if (_rxIndex + 1 < monVerHeaderLength) {
            return;
        }
        // One byte more than the field, so the text is terminated even when all ten characters are
        // used.
        char hardware[11] = {};
        std::memcpy(hardware, _payload + 30, 10);
        static const struct {
            const char* text;
            Board board;
        } boards[] = { { "00040005", Board::UBlox5 }, { "00040007", Board::UBlox6 }, { "00070000", Board::UBlox7 },
            { "00080000", Board::UBlox8 }, { "00190000", Board::UBlox9 }, { "000A0000", Board::UBlox10 },
            { "000B0000", Board::Generation000B } };
        // Each version message starts afresh; a refinement from an earlier one must not survive.
        _board = Board::Unknown;
        for (const auto& entry : boards) {
            if (std::strcmp(hardware, entry.text) == 0) {
                _board = entry.board;
            }
        }
        if (_board == Board::Unknown) {
            gpsDriverWarning("unknown board hw: %s", hardware);
        }
        return;
    }
    // Position within the current extension: payload index 40 gives 0, 69 gives 29 and completes
    // the string, 70 gives 0 again.
    const uint16_t at = uint16_t((_rxIndex - monVerHeaderLength) % monVerExtensionLength);
    _payload[at] = byte;
    if (at + 1 < monVerExtensionLength) {
        return;
    }
    // The extra zero byte matters because an extension may fill all 30 characters and strstr needs
    // a terminator.
    char extension[monVerExtensionLength + 1] = {};
    std::memcpy(extension, _payload, monVerExtensionLength);
    if (const char* version = std::strstr(extension, "FWVER=")) {
        gpsDriverInfo("u-blox firmware version: %s", version + 6);
        // Refinements apply only while the board is still the plain generation, so the first one
        // that matches stays and later extensions cannot replace it.
        if (_board == Board::UBlox9 && std::strstr(extension, "HPGL1L5")) {
            _board = Board::UBlox9L1L5;
        }
    }
    if (const char* version = std::strstr(extension, "PROTVER=")) {
        gpsDriverInfo("u-blox protocol version: %s", version + 8);
    }
    if (const char* module = std::strstr(extension, "MOD=")) {
        if (_board == Board::UBlox9 && std::strstr(module, "F9P")) {
            _board = Board::UBlox9F9P;
        } else if (_board == Board::UBlox10 && std::strstr(module, "DAN-F10N")) {
            _board = Board::UBlox10DanF10N;
        }
        gpsDriverInfo("u-blox module: %s", module + 4);
    }
}

// Keeps the 8-byte header and a single 12-byte block, which each satellite overwrites in turn.
// Payload index 31, for example, is byte 11 of block 1 and completes the second satellite.
void GPSDriverUBX::_payloadRxAddSatellites(uint8_t byte)
{
    if (_rxIndex < satelliteHeaderLength) {
        _payload[_rxIndex] = byte;
        return;
    }
    const uint16_t inBlock = uint16_t((_rxIndex - satelliteHeaderLength) % satelliteBlockLength);
    _payload[satelliteHeaderLength + inBlock] = byte;
    if (inBlock + 1 == satelliteBlockLength) {
        const int index = (_rxIndex - satelliteHeaderLength) / satelliteBlockLength;
        // Satellites beyond the record's capacity are read but not stored.
        if (index < satellite_info_s::maxSatellites) {
            _decodeSatellite(_payload + satelliteHeaderLength, index);
        }
    }
}

void GPSDriverUBX::_decodeSatellite(const uint8_t* block, int index)
{
    satellite_info_s& info = *_satelliteInfo;
    // Azimuths are 0 to 360 degrees; anything else marks the list as damaged (and would not
    // convert to the record's 0-255 scale).
    const int16_t azimuth = i16(block + (_rxMessage == navSvinfo ? 6 : 4));
    if (azimuth < 0 || azimuth > 360) {
        // Only marked here, as the rest of the frame must still be read; _handleNavigation then
        // refuses the whole list.
        _satelliteListDamaged = true;
        return;
    }
    if (_rxMessage == navSvinfo) {
        info.svid[index] = block[1];
        info.used[index] = block[2] & 0x01;
        info.snr[index] = block[4];
        info.elevation[index] = uint8_t(int8_t(block[5]));
        // Scales 0 to 360 degrees to one byte, rounding down: 90 becomes 63, 180 becomes 127, 360
        // becomes 255.
        info.azimuth[index] = uint8_t(float(azimuth) * 255.f / 360.f);
        info.prn[index] = block[1];
    } else {
        const uint8_t number = satelliteNumber(block[0], block[1]);
        info.svid[index] = number;
        info.prn[index] = number;
        info.snr[index] = block[2];
        info.elevation[index] = uint8_t(int8_t(block[3]));
        info.azimuth[index] = uint8_t(float(azimuth) * 255.f / 360.f);
        // NAV-SAT keeps the used flag in bit 3 of its 32-bit flags, NAV-SVINFO in bit 0 of a byte.
        info.used[index] = (u32(block + 8) >> 3) & 0x01;
    }
    // Blocks arrive in order, so the last one stored leaves the total.
    info.count = uint8_t(index + 1);
}

// Runs once a frame's checksum has matched and passes it on by message class. The result goes back
// through _parseChar to receive(): 0 for nothing to report, 1 for a handled message, 2 for a
// satellite list.
int GPSDriverUBX::_payloadRxDone()
{
    int result = 0;
    switch (_rxMessage >> 8) {
    case classNav:
        result = _handleNavigation();
        break;
    case classAck:
        // The payload names the class and id being answered. An acknowledgement for some other
        // message leaves the wait untouched.
        if (_ackState == AckState::Waiting && _ackWaitingFor == message(_payload[0], _payload[1])) {
            _ackState = _rxMessage == ackAck ? AckState::Acknowledged : AckState::Refused;
        }
        result = 1;
        break;
    case classInf:
        // The receiver's own warnings can come with every solution: one a second at most.
        if ((_rxMessage == infError || _rxMessage == infWarning)
            && (!_infWarned || steadyMicros() - _lastInfWarningMicros >= infWarningIntervalMicros)) {
            char text[infMaxLength + 1] = {};
            // _payloadRxInit has limited the length to 91, so the copy fits and the last byte
            // stays zero.
            std::memcpy(text, _payload, _rxLength);
            gpsDriverWarning("ubx msg: %s", text);
            _infWarned = true;
            _lastInfWarningMicros = steadyMicros();
        }
        break;
    default:
        result = _handleMonitoring();
        break;
    }
    // Microseconds from the position's timestamp to the last time message. With NAV-PVT both are
    // the same instant and this is 0; a NAV-TIMEUTC handled 1500 microseconds after NAV-POSLLH
    // gives 1500.
    if ((result == 1 || result == 2) && _gpsPosition->timestamp != 0) {
        _gpsPosition->timestampTimeRelative = int32_t(int64_t(_lastTimingMicros) - int64_t(_gpsPosition->timestamp));
    }
    return result;
}

int GPSDriverUBX::_handleMonitoring()
{
    sensor_gps_s& gps = *_gpsPosition;
    switch (_rxMessage) {
    case monVer:
        // A version request is answered by the version message itself, so its arrival ends the
        // wait.
        if (_ackState == AckState::Waiting && _ackWaitingFor == monVer) {
            _ackState = AckState::Acknowledged;
        }
        return 1;
    case monHw:
        // The 56-byte form is accepted by length but not evaluated.
        if (_rxLength == 56) {
            return 0;
        }
        gps.noisePerMs = u16(_payload + 16);
        gps.automaticGainControl = u16(_payload + 18);
        // The indicator sits at byte 45 of the 60-byte form and byte 53 of the 68-byte form.
        gps.jammingIndicator = _payload[_rxLength == 60 ? 45 : 53];
        return 1;
    case monRf:
        // The first RF block follows the 4-byte header: flags at +1, noisePerMS at +12, agcCnt at +14
        // and jamInd at +16 of the block (the I/Q offsets and magnitudes come after them).
        gps.jammingState = _payload[4 + 1] & 0x03;
        gps.noisePerMs = u16(_payload + 4 + 12);
        gps.automaticGainControl = u16(_payload + 4 + 14);
        gps.jammingIndicator = _payload[4 + 16];
        return 1;
    case rxmRtcm:
        gps.rtcmCrcFailed = _payload[1] & 0x01;
        gps.rtcmMessagesUsed = (_payload[1] >> 1) & 0x03;
        return 1;
    default:
        return 0;
    }
}

// Reports the clock and stores UTC only for a plausible date; otherwise the stored time becomes 0.
// The nanoseconds can be negative: -250000 places the time 250 microseconds before the given
// second.
void GPSDriverUBX::_handleTime(int year, int month, int day, int hour, int minute, int second, int32_t nanoseconds)
{
    const int64_t seconds = utcSeconds(year, month, day, hour, minute, second);
    if (seconds >= earliestPlausibleUtc) {
        reportClock(seconds, nanoseconds);
        _gpsPosition->timeUtcUsec = uint64_t(seconds * 1000000 + nanoseconds / 1000);
    } else {
        _gpsPosition->timeUtcUsec = 0;
    }
}

void GPSDriverUBX::_takePosition(const uint8_t* p)
{
    // NAV-PVT and NAV-POSLLH lay these six fields out alike, from the longitude on.
    sensor_gps_s& gps = *_gpsPosition;
    // Integers of 1e-7 degrees, then millimetres: 473977420 becomes 47.397742 degrees.
    gps.longitude = i32(p) * 1e-7;
    gps.latitude = i32(p + 4) * 1e-7;
    gps.altitudeEllipsoid = i32(p + 8) * 1e-3;
    gps.altitudeMsl = i32(p + 12) * 1e-3;
    gps.eph = float(u32(p + 16) * 1e-3);
    gps.epv = float(u32(p + 20) * 1e-3);
    _gotPosition = true;
}

int GPSDriverUBX::_handleNavPvt()
{
    sensor_gps_s& gps = *_gpsPosition;
    const uint8_t* p = _payload;
    const uint8_t flags = p[21];
    if (flags & 0x01) {
        // Starts from the receiver's fix type and raises it: 4 for differential corrections, 5 for
        // a floating and 6 for a fixed carrier solution. Later tests win, so flags 0x83 (valid,
        // differential, carrier 2) end at 6.
        gps.fixType = p[20];
        if (flags & 0x02) {
            gps.fixType = 4;
        }
        const uint8_t carrier = (flags >> 6) & 0x03;
        if (carrier == 1) {
            gps.fixType = 5;
        } else if (carrier == 2) {
            gps.fixType = 6;
        }
        gps.velocityValid = true;
    } else {
        gps.fixType = 0;
        gps.velocityValid = false;
    }
    gps.satellitesUsed = p[23];
    // With a fixed solution only the velocity half is marked as received, so receive() goes on
    // until _handleNavHpposllh delivers the position.
    if (gps.fixType < 6) {
        // A fixed carrier solution comes with a high-precision position of its own.
        _takePosition(p + 24);
    }
    gps.speedVariance = float(u32(p + 68) * 1e-3);
    gps.groundSpeed = float(i32(p + 60) * 1e-3);
    gps.velocityNorth = float(i32(p + 48) * 1e-3);
    gps.velocityEast = float(i32(p + 52) * 1e-3);
    gps.velocityDown = float(i32(p + 56) * 1e-3);
    gps.courseOverGround = float(i32(p + 64) * e5DegreesToRadians);
    gps.courseVariance = float(u32(p + 72) * e5DegreesToRadians);
    // Date valid, time valid and seconds fully resolved; all three bits are needed before the
    // clock is reported.
    if ((p[11] & 0x07) == 0x07) {
        _handleTime(u16(p + 4), p[6], p[7], p[8], p[9], p[10], i32(p + 16));
    }
    gps.timestamp = wallMicros();
    _lastTimingMicros = gps.timestamp;
    _gotVelocity = true;
    return 1;
}

int GPSDriverUBX::_handleNavHpposllh()
{
    const uint8_t* p = _payload;
    sensor_gps_s& gps = *_gpsPosition;
    // Ignored when flagged invalid or when the last NAV-PVT was not a fixed solution, since the
    // position then comes from NAV-PVT itself.
    if ((p[3] & 0x01) || gps.fixType != 6) {
        return 0;
    }
    // The signed extra byte adds two digits: 85455939 with 27 gives 8.545593927 degrees.
    gps.longitude = i32(p + 8) * 1e-7 + int8_t(p[24]) * 1e-9;
    gps.latitude = i32(p + 12) * 1e-7 + int8_t(p[25]) * 1e-9;
    gps.altitudeEllipsoid = i32(p + 16) * 1e-3 + int8_t(p[26]) * 1e-4;
    gps.altitudeMsl = i32(p + 20) * 1e-3 + int8_t(p[27]) * 1e-4;
    gps.eph = float(u32(p + 28) * 1e-4);
    gps.epv = float(u32(p + 32) * 1e-4);
    _gotPosition = true;
    return 1;
}

int GPSDriverUBX::_handleNavSvin()
{
    const uint8_t* p = _payload;
    // Centimetres plus tenths of a millimetre: 123456 and 78 give 1234.5678 m.
    const double x = i32(p + 12) * 0.01 + int8_t(p[24]) * 0.0001;
    const double y = i32(p + 16) * 0.01 + int8_t(p[25]) * 0.0001;
    const double z = i32(p + 20) * 0.01 + int8_t(p[26]) * 0.0001;
    SurveyInStatus status;
    ecefToGeodetic(x, y, z, status.latitude, status.longitude, status.altitude);
    status.duration = u32(p + 8);
    // From tenths of a millimetre to whole millimetres, rounded down.
    status.meanAccuracy = u32(p + 28) / 10;
    const bool valid = p[36] == 1;
    const bool active = p[37] == 1;
    status.flags = uint8_t((valid ? SurveyInStatus::Valid : 0) | (active ? SurveyInStatus::Active : 0));
    reportSurveyInStatus(status);
    // The survey has ended with a valid position, so corrections can start. The status went out
    // before this, so it is reported even if the activation fails.
    if (valid && !active && !_activateRtcmOutput(true)) {
        return 0;
    }
    return 1;
}

int GPSDriverUBX::_handleNavigation()
{
    const uint8_t* p = _payload;
    sensor_gps_s& gps = *_gpsPosition;
    switch (_rxMessage) {
    case navPvt:
        return _handleNavPvt();
    case navHpposllh:
        return _handleNavHpposllh();
    case navPosllh:
        // The four bytes before the longitude are the time of week.
        _takePosition(p + 4);
        gps.timestamp = wallMicros();
        return 1;
    case navSol:
        gps.fixType = p[10];
        gps.speedVariance = float(u32(p + 40) * 1e-2);
        gps.satellitesUsed = p[47];
        return 1;
    case navVelned:
        gps.velocityNorth = float(i32(p + 4) * 1e-2);
        gps.velocityEast = float(i32(p + 8) * 1e-2);
        gps.velocityDown = float(i32(p + 12) * 1e-2);
        gps.groundSpeed = float(u32(p + 20) * 1e-2);
        gps.courseOverGround = float(i32(p + 24) * e5DegreesToRadians);
        gps.courseVariance = float(u32(p + 32) * e5DegreesToRadians);
        gps.velocityValid = true;
        _gotVelocity = true;
        return 1;
    case navTimeutc:
        // UTC is used only if the receiver marks it valid, while the arrival time below is noted
        // either way.
        if (p[19] & 0x04) {
            _handleTime(u16(p + 12), p[14], p[15], p[16], p[17], p[18], i32(p + 8));
        }
        _lastTimingMicros = wallMicros();
        return 1;
    case navDop:
        gps.hdop = float(u16(p + 12) * 0.01);
        gps.vdop = float(u16(p + 10) * 0.01);
        return 1;
    case navStatus:
        gps.spoofingState = (p[7] >> 3) & 0x03;
        return 1;
    case navSvinfo:
    case navSat:
        if (_satelliteListDamaged) {
            // Refused whole: a list with a hole where a satellite was would read as fewer satellites.
            if (_satelliteInfo) {
                *_satelliteInfo = satellite_info_s {};
            }
            return 0;
        }
        if (_satelliteInfo) {
            _satelliteInfo->timestamp = wallMicros();
        }
        // A value of its own, so the caller can tell a new satellite list from a new position. By
        // itself it does not end a configured receive().
        return 2;
    case navSvin:
        return _handleNavSvin();
    case navRelposned: {
        sensor_gnss_relative_s relative;
        relative.timestamp = wallMicros();
        relative.referenceStationId = u16(p + 2);
        relative.position[0] = float(i32(p + 8) * 1e-2 + int8_t(p[32]) * 1e-4);
        relative.position[1] = float(i32(p + 12) * 1e-2 + int8_t(p[33]) * 1e-4);
        relative.position[2] = float(i32(p + 16) * 1e-2 + int8_t(p[34]) * 1e-4);
        relative.positionLength = float(i32(p + 20) * 1e-2 + int8_t(p[35]) * 1e-4);
        relative.heading = float(i32(p + 24) * e5DegreesToRadians);
        const uint32_t flags = u32(p + 60);
        relative.gnssFixOk = flags & 0x01;
        relative.differentialSolutionUsed = flags & 0x02;
        relative.relativePositionValid = flags & 0x04;
        // Bits 3 and 4 hold the carrier state: 1 is floating, 2 is fixed.
        relative.carrierSolutionFloating = ((flags >> 3) & 0x03) == 1;
        relative.carrierSolutionFixed = ((flags >> 3) & 0x03) == 2;
        relative.movingBaseMode = flags & 0x20;
        relative.referencePositionMiss = flags & 0x40;
        relative.referenceObservationsMiss = flags & 0x80;
        relative.headingValid = flags & 0x100;
        relative.relativePositionNormalized = flags & 0x200;
        reportRelativePosition(relative);
        // The callback has already delivered the data; only in the moving-base mode does the
        // message also count as handled.
        return _mode == UBXMode::Normal ? 0 : 1;
    }
    default:
        return 0;
    }
}
