/*
 * Answers a flashing host from a memory image of the board. Bytes from the line enter at
 * _hostWrote(), which collects them in _input and passes them to the AT command mode or to the
 * bootloader. There _serveOneCommand() cuts one complete request off the front, _serveRequest()
 * applies it to the flash and the write address, and _reply() sends the data followed by the
 * status. All of this runs under _mutex, and the accessors take the same mutex and return copies.
 */
#include "ScriptedBootloader.h"

namespace {

constexpr uint8_t INSYNC = 0x12;
constexpr uint8_t OK = 0x10;
constexpr uint8_t INVALID = 0x13;
constexpr uint8_t EOC = 0x20;
constexpr uint8_t GET_SYNC = 0x21;
constexpr uint8_t GET_DEVICE = 0x22;
constexpr uint8_t CHIP_ERASE = 0x23;
// One command byte with two meanings: a radio's request carries a 16-bit load address, any other
// board's carries nothing and rewinds to address 0.
constexpr uint8_t CHIP_VERIFY_OR_LOAD_ADDRESS = 0x24;
constexpr uint8_t PROG_MULTI = 0x27;
constexpr uint8_t READ_MULTI = 0x28;
constexpr uint8_t GET_CRC = 0x29;
constexpr uint8_t REBOOT = 0x30;

// Least significant byte first: 0x200000 becomes 00 00 20 00.
QByteArray le32(uint32_t value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; i++) {
        bytes.append(char((value >> (8 * i)) & 0xFF));
    }
    return bytes;
}

// Not QByteArray { a, b }: that is QByteArray(count, byte).
QByteArray twoBytes(uint8_t first, uint8_t second)
{
    QByteArray bytes;
    bytes.append(char(first));
    bytes.append(char(second));
    return bytes;
}

} // namespace

// Command mode needs both flags; startInCommandMode has no effect without sikRadio. A radio's
// flash is 0x10000 bytes whatever flashSize says, which is the range its 16-bit load address can
// reach. The flash starts out erased, all 0xFF.
ScriptedBootloader::ScriptedBootloader(const Script& script)
    : _script(script)
    , _commandMode(script.sikRadio && script.startInCommandMode)
    , _flash(qsizetype(script.sikRadio ? 0x10000 : script.flashSize), char(0xFF))
    // The host restores the line's settings when it closes the port, which may be before the model
    // has read the last request: the line starts at the board's own speed so that request still counts.
    , _line(
          [this](const QByteArray& bytes, uint32_t baud) { _hostWrote(bytes, baud); }, _commandMode ? B57600 : B115200)
{
}

ScriptedBootloader::~ScriptedBootloader()
{
    // Closes the line while the members its callback uses still exist.
    _line.close();
}

void ScriptedBootloader::stop()
{
    _line.stop();
}

void ScriptedBootloader::unplug()
{
    _line.close();
}

// A pseudo-terminal has no USB identity of its own, so the identifiers are filled in here. The
// description argument is ignored for a radio.
KVXSerialPortInfo ScriptedBootloader::portInfo(const QString& description) const
{
    KVXSerialPortInfo::Description port;
    port.portName = _line.slavePath();
    port.systemLocation = _line.slavePath();
    port.description = _script.sikRadio ? QStringLiteral("FT231X USB UART") : description;
    port.hasVendorIdentifier = true;
    port.hasProductIdentifier = true;
    port.vendorIdentifier = _script.sikRadio ? 1027 : 9900;
    port.productIdentifier = _script.sikRadio ? 24597 : 50;
    return KVXSerialPortInfo(port);
}

// Pass an earlier result as crc to continue over further bytes: without a final inversion, the CRC
// of two parts in turn equals that of the whole.
uint32_t ScriptedBootloader::crc32(const QByteArray& bytes, uint32_t crc)
{
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return crc;
}

void ScriptedBootloader::_hostWrote(const QByteArray& bytes, uint32_t baud)
{
    std::unique_lock<std::mutex> lock(_mutex);
    // Recorded before the checks below, so lastLineBaud() also reports the speed of bytes that are
    // then dropped.
    _baud = baud;
    if (_script.silent) {
        return;
    }
    // A UART at another speed sees only noise: the model drops what was sent at the wrong rate.
    if (baud != (_commandMode ? 57600u : 115200u)) {
        return;
    }
    // A write may hold part of a request or several at once, so the bytes are collected and an
    // unfinished rest waits for the next write.
    _input += bytes;
    if (_commandMode) {
        _serveCommandMode();
    } else {
        _serveBootloader();
    }
    // Checked after the whole input is served, so the last chunk has already been answered when
    // the line goes down. The default of -1 turns this off; 0 hangs up after the first accepted
    // write.
    if (_script.unplugAfterProgramChunks >= 0 && _programChunks.size() >= _script.unplugAfterProgramChunks) {
        _line.hangUp();
    }
}

void ScriptedBootloader::_serveCommandMode()
{
    // The escape sequence has no line ending, so it is looked for at the front of the input and
    // not among the lines below.
    if (_input.startsWith("+++")) {
        _input.remove(0, 3);
        _line.write("OK\r\n");
    }
    qsizetype end = -1;
    while ((end = _input.indexOf("\r\n")) >= 0) {
        const QByteArray line = _input.left(end);
        _input.remove(0, end + 2);
        _atLines.append(line);
        _line.write(line + "\r\n"); // the radio echoes each command
        if (line == "ATI2") {
            _line.write(_script.radioBoardIdLine + "\r\n");
        } else if (line == "AT&UPDATE") {
            // From here on only bytes sent at 115200 count. Whatever followed the command in the
            // input is dropped, which also ends the loop.
            _commandMode = false;
            _input.clear();
        } else if (line == "ATZ") {
            _reboots++;
        }
    }
}

void ScriptedBootloader::_serveBootloader()
{
    while (!_input.isEmpty() && _serveOneCommand()) { }
}

void ScriptedBootloader::_reply(const QByteArray& data, uint8_t command)
{
    // The fault replaces only the status: any data is still sent in front of it. With an empty
    // faultStatus the command is answered normally.
    if (_script.faultCommand == command && !_script.faultStatus.isEmpty()) {
        _line.write(data + _script.faultStatus);
        return;
    }
    _line.write(data + twoBytes(INSYNC, OK));
}

// Serves the request at the front of the input; false when it is not complete yet.
bool ScriptedBootloader::_serveOneCommand()
{
    const uint8_t command = uint8_t(_input.at(0));
    // The shortest request is the command byte and EOC; the branches below lengthen it for
    // commands with arguments.
    qsizetype length = 2;
    if (command == GET_DEVICE) {
        length = _script.sikRadio ? 2 : 3;
    } else if (command == CHIP_VERIFY_OR_LOAD_ADDRESS) {
        length = _script.sikRadio ? 4 : 2;
    } else if (command == READ_MULTI) {
        length = 3;
    } else if (command == PROG_MULTI) {
        // The count in the second byte is needed before the length is known. Command, count and
        // EOC add three bytes, so a chunk of 252 makes a request of 255.
        if (_input.size() < 2) {
            return false;
        }
        length = 3 + uint8_t(_input.at(1));
    } else if (command < GET_SYNC || command > REBOOT) {
        // A byte outside the command range is dropped without an answer, so a stray EOC (0x20)
        // cannot block the requests behind it.
        _input.remove(0, 1);
        return true;
    }
    if (_input.size() < length) {
        return false;
    }
    const QByteArray request = _input.left(length);
    _input.remove(0, length);
    // Recorded before the EOC check, so commands() also lists requests that are then refused as
    // INVALID.
    _commands.append(command);
    if (uint8_t(request.back()) != EOC) {
        _line.write(twoBytes(INSYNC, INVALID));
        return true;
    }
    _serveRequest(command, request);
    return true;
}

void ScriptedBootloader::_serveRequest(uint8_t command, const QByteArray& request)
{
    const qsizetype length = request.size();
    switch (command) {
    case GET_SYNC:
        // With ignoredSyncs at 2 the third sync is the first to be answered.
        if (++_syncsSeen > _script.ignoredSyncs) {
            _reply(QByteArray(), command);
        }
        break;
    case GET_DEVICE:
        if (_script.sikRadio) {
            _reply(twoBytes(uint8_t(_script.boardId), 0x01), command);
        } else {
            const uint8_t selector = uint8_t(request.at(1));
            // Selector 1 asks for the revision and 2 for the board id; any other value gets the
            // flash size.
            const uint32_t value = selector == 1 ? _script.bootloaderRevision
                : selector == 2                  ? _script.boardId
                                                 : _script.flashSize;
            _reply(le32(value), command);
        }
        break;
    case CHIP_ERASE:
        _flash.fill(char(0xFF));
        _address = 0;
        _reply(QByteArray(), command);
        break;
    case CHIP_VERIFY_OR_LOAD_ADDRESS:
        // The radio's address comes low byte first: 00 04 means 0x0400.
        _address = _script.sikRadio ? uint32_t(uint8_t(request.at(1))) | uint32_t(uint8_t(request.at(2))) << 8 : 0;
        if (_script.sikRadio) {
            _loadAddresses.append(uint16_t(_address));
        }
        _reply(QByteArray(), command);
        break;
    case PROG_MULTI: {
        // Strips the command and count in front and the EOC behind.
        const QByteArray data = request.mid(2, length - 3);
        _programChunks.append(int(data.size()));
        // New data replaces the old even without an erase before it.
        _flash.replace(qsizetype(_address), data.size(), data);
        _address += uint32_t(data.size());
        _reply(QByteArray(), command);
        break;
    }
    case READ_MULTI: {
        const int count = uint8_t(request.at(1));
        _readChunks.append(count);
        // At the end of the flash mid() returns fewer bytes than asked for, while the address
        // still advances by the full count.
        QByteArray data = _flash.mid(qsizetype(_address), count);
        // Turns the flash offset into an index within this chunk: offset 300 read from address 256
        // is index 44. Only the reply is altered, not _flash. The default of -1 gives a negative
        // index and changes nothing.
        const int corrupt = _script.readMultiCorruptOffset - int(_address);
        if (corrupt >= 0 && corrupt < data.size()) {
            data[corrupt] = char(~data.at(corrupt));
        }
        _address += uint32_t(count);
        _reply(data, command);
        break;
    }
    case GET_CRC:
        // The CRC covers the whole flash, including the 0xFF bytes behind the image, so the host
        // has to count that padding too.
        _reply(le32(crc32(_flash) + _script.crcOffset), command);
        break;
    case REBOOT:
        // A reboot is counted but not answered, so a faultStatus for this command is not sent.
        _reboots++;
        break;
    default:
        // Reached by bytes within the command range that have no case, such as 0x25.
        _line.write(twoBytes(INSYNC, INVALID));
        break;
    }
}

QList<uint8_t> ScriptedBootloader::commands() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _commands;
}

QList<int> ScriptedBootloader::programChunkSizes() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _programChunks;
}

QList<int> ScriptedBootloader::readChunkSizes() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _readChunks;
}

QByteArray ScriptedBootloader::flash() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _flash;
}

QList<QByteArray> ScriptedBootloader::atLines() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _atLines;
}

int ScriptedBootloader::rebootCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _reboots;
}

uint32_t ScriptedBootloader::lastLineBaud() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _baud;
}

// Stays empty unless the script is for a radio, since other boards send no address.
QList<uint16_t> ScriptedBootloader::loadAddresses() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _loadAddresses;
}
