/*
 * Talks to a board's bootloader over a serial port to identify, erase, program, verify and restart
 * it. Binary requests end in PROTO_EOC and, except for the reboot, are answered by a sync byte and
 * a status byte, after the data if there is any. The expected order is open, getBoardInfo,
 * initFlashSequence, erase, program, verify: getBoardInfo stores the version and flash size that
 * programming and verifying rely on, and programming a bin image stores the CRC that verifying
 * compares. A failing step returns false and leaves its reason in _errorString, which callers
 * often extend with their own context.
 */
#include "Bootloader.h"

#include "FirmwareImage.h"
#include "FirmwareUpgradeLog.h"
#include "KVXNumericHelpers.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtSerialPort/QSerialPort>

namespace {

constexpr qint32 bootloaderBaud = 115200;
constexpr qint32 commandModeBaud = 57600;
// An FMUv2 board id with more flash than FMUv2 had is an FMUv3 (reported from revision 5 on).
constexpr uint32_t fmuV2BoardId = 9;
constexpr uint32_t fmuV3BoardId = 255;
// The test against this limit is strict, so a board reporting exactly 0xFC000 (1032192 bytes)
// keeps its FMUv2 id.
constexpr uint32_t fmuV2MaxFlashSize = 0xFC000;

QString hex2(uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

// Pads with zeros to eight digits, so 0x400 reads 00000400.
QString hex8(uint32_t value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

// Takes the running CRC and returns the updated one, so data can be fed in pieces as long as they
// come in order.
uint32_t crc32Of(const char* bytes, int count, uint32_t crc)
{
    return crc32Update(reinterpret_cast<const uint8_t*>(bytes), std::size_t(count), crc);
}

} // namespace

// The port is a child of this object, so QObject deletes it and the destructor needs no code of
// its own.
Bootloader::Bootloader(bool sikRadio, QObject* parent)
    : QObject(parent)
    , _port(new QSerialPort(this))
    , _sikRadio(sikRadio)
{
}

Bootloader::~Bootloader() = default;

bool Bootloader::open(const QString& portName)
{
    _port->setPortName(portName);
    _port->setBaudRate(bootloaderBaud);
    _port->setDataBits(QSerialPort::Data8);
    _port->setParity(QSerialPort::NoParity);
    _port->setStopBits(QSerialPort::OneStop);
    _port->setFlowControl(QSerialPort::NoFlowControl);
    if (!_port->open(QIODevice::ReadWrite)) {
        _errorString = tr("Open failed on port %1: %2").arg(portName, _port->errorString());
        return false;
    }
    if (_sikRadio) {
        // The radio's USB serial bridge drops what arrives while it settles.
        QThread::msleep(ulong(_settings.radioSettleMs));
    }
    return true;
}

void Bootloader::close()
{
    _port->close();
}

// Success means that the port accepted all the bytes, not that they have left the machine; that is
// why callers flush before they wait for an answer.
bool Bootloader::_writeBytes(const char* data, qint64 count)
{
    const qint64 written = _port->write(data, count);
    if (written < 0) {
        _errorString = tr("Write failed: %1").arg(_port->errorString());
        qCWarning(FirmwareUpgradeLog) << _errorString;
        return false;
    }
    if (written != count) {
        _errorString
            = tr("Incorrect number of bytes returned for write: actual(%1) expected(%2)").arg(written).arg(count);
        qCWarning(FirmwareUpgradeLog) << _errorString;
        return false;
    }
    return true;
}

// Waits until all the bytes are there and only then reads, so a time-out consumes nothing and
// leaves a partial answer in the port's buffer.
bool Bootloader::_readBytes(char* buffer, qint64 count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (_port->bytesAvailable() < count) {
        // An unplugged board ends the wait at once instead of after the time-out.
        if (_port->error() == QSerialPort::ResourceError || !_port->isOpen()) {
            _errorString = tr("Read failed: error: %1").arg(_port->errorString());
            return false;
        }
        if (timer.elapsed() > timeoutMs) {
            _errorString = tr("Timeout waiting for bytes to be available");
            return false;
        }
        // Waiting in short slices lets the loop look at the port error and the clock in between.
        // The time limit can therefore be overrun by about one slice.
        _port->waitForReadyRead(_settings.waitSliceMs);
    }
    const qint64 read = _port->read(buffer, count);
    if (read != count) {
        _errorString = tr("Read failed: error: %1").arg(_port->errorString());
        return false;
    }
    return true;
}

// Consumes the two bytes that close an answer. Any data belonging to the answer must have been
// read before, or its first bytes would be taken for the sync and status bytes.
bool Bootloader::_getCommandResponse(int timeoutMs)
{
    char response[2];
    if (!_readBytes(response, 2, timeoutMs)) {
        _prefixError(tr("Get Command Response: "));
        return false;
    }
    const uint8_t insync = uint8_t(response[0]);
    const uint8_t status = uint8_t(response[1]);
    // Without a valid first byte the second cannot be trusted as a status, so it is only reported.
    if (insync != PROTO_INSYNC) {
        _errorString = tr("Invalid sync response: 0x%1 0x%2").arg(hex2(insync), hex2(status));
        return false;
    }
    if (status == PROTO_BAD_SILICON) {
        _errorString = tr("This board is using a microcontroller with faulty silicon and an incorrect configuration "
                          "and should be put out of service.");
        return false;
    }
    if (status != PROTO_OK) {
        const QString name = status == PROTO_FAILED ? QStringLiteral("PROTO_FAILED")
            : status == PROTO_INVALID               ? QStringLiteral("PROTO_INVALID")
                                                    : tr("Unknown response code");
        _errorString = tr("Command failed: 0x%1 (%2)").arg(hex2(status), name);
        return false;
    }
    return true;
}

// For commands that carry no argument and return no data. The time-out is the caller's, because an
// erase takes far longer to be answered than a sync.
bool Bootloader::_sendCommand(uint8_t command, int timeoutMs)
{
    const char request[2] = { char(command), char(PROTO_EOC) };
    bool ok = _writeBytes(request, 2);
    if (ok) {
        _flush();
        ok = _getCommandResponse(timeoutMs);
    }
    if (!ok) {
        _prefixError(tr("Send Command: "));
    }
    return ok;
}

// Drops stale input first, since leftover bytes would be read as the answer. Up to three attempts
// follow, each waiting at most about statusTimeoutMs, and after the last failure _errorString
// holds that attempt's reason.
bool Bootloader::_sync()
{
    _discardInput();
    for (int attempt = 0; attempt < 3; attempt++) {
        if (_sendCommand(PROTO_GET_SYNC, _settings.statusTimeoutMs)) {
            // initFlashSequence and reboot test this flag to choose between the binary protocol
            // and the radio's text commands.
            _inBootloaderMode = true;
            return true;
        }
        _prefixError(tr("Sync: "));
    }
    return false;
}

bool Bootloader::_readUInt32(uint32_t& value, int timeoutMs)
{
    uint8_t bytes[4];
    if (!_readBytes(reinterpret_cast<char*>(bytes), 4, timeoutMs)) {
        return false;
    }
    // The least significant byte comes first: 00 C0 0F 00 gives 0xFC000. Each byte is widened
    // before its shift, as shifting a promoted signed int by 24 could run into the sign bit.
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

// The four value bytes arrive ahead of the sync and status bytes. The value may already be
// overwritten when the status then reports a failure, so callers must go by the return value.
bool Bootloader::_getDeviceInfo(uint8_t selector, uint32_t& value)
{
    const char request[3] = { char(PROTO_GET_DEVICE), char(selector), char(PROTO_EOC) };
    const bool ok = _writeBytes(request, 3) && _readUInt32(value, _settings.statusTimeoutMs)
        && _getCommandResponse(_settings.statusTimeoutMs);
    if (!ok) {
        _prefixError(tr("Get Device: "));
    }
    return ok;
}

// Returns the text up to a line feed that follows a carriage return, without either of them. A
// time-out discards what was collected and returns an empty string, which a caller cannot tell
// from an empty line.
QString Bootloader::_readLine(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QString line;
    bool sawCarriageReturn = false;
    while (timer.elapsed() <= timeoutMs) {
        if (_port->bytesAvailable() == 0 && !_port->waitForReadyRead(_settings.waitSliceMs)) {
            // Back to the time check; a slice without data is not yet a failure.
            continue;
        }
        char c = 0;
        if (_port->read(&c, 1) != 1) {
            continue;
        }
        if (c == '\r') {
            sawCarriageReturn = true;
        } else if (c == '\n' && sawCarriageReturn) {
            return line;
        } else {
            line.append(QLatin1Char(c));
        }
    }
    return QString();
}

void Bootloader::_flush()
{
    _port->flush();
}

void Bootloader::_discardInput()
{
    // What the platform has buffered, then what is still in Qt's own buffer.
    _port->clear(QSerialPort::Input);
    _port->readAll();
}

// The output arguments are set only on success, once the whole identification has worked.
bool Bootloader::getBoardInfo(uint32_t& bootloaderVersion, uint32_t& boardID, uint32_t& flashSize)
{
    const bool ok = _sikRadio ? _getSiKBoardInfo(bootloaderVersion, boardID, flashSize)
                              : _getPX4BoardInfo(bootloaderVersion, boardID, flashSize);
    if (!ok) {
        _prefixError(tr("Get Board Info: "));
    }
    return ok;
}

bool Bootloader::_getPX4BoardInfo(uint32_t& bootloaderVersion, uint32_t& boardID, uint32_t& flashSize)
{
    // The sync has to come first: it clears old input and proves that a bootloader is answering.
    // The revision is read next because it decides whether the remaining queries are made at all.
    if (!_sync() || !_getDeviceInfo(INFO_BL_REV, _bootloaderVersion)) {
        return false;
    }
    if (_bootloaderVersion < 2 || _bootloaderVersion > 5) {
        _errorString = tr("Found unsupported bootloader version: %1").arg(_bootloaderVersion);
        return false;
    }
    if (!_getDeviceInfo(INFO_BOARD_ID, _boardID) || !_getDeviceInfo(INFO_FLASH_SIZE, _boardFlashSize)) {
        qCWarning(FirmwareUpgradeLog) << _errorString;
        return false;
    }
    // Id 9 with revision 5 and 0x100000 bytes of flash becomes 255, while the same board with
    // revision 4 stays 9.
    if (_boardID == fmuV2BoardId && _bootloaderVersion >= 5 && _boardFlashSize > fmuV2MaxFlashSize) {
        _boardID = fmuV3BoardId;
    }
    bootloaderVersion = _bootloaderVersion;
    boardID = _boardID;
    flashSize = _boardFlashSize;
    return true;
}

// The sync doubles as a probe: a radio that answers is already in its bootloader, and one that
// does not is asked through its text commands. Version and flash size are not queried for radios
// and are reported as 0.
bool Bootloader::_getSiKBoardInfo(uint32_t& bootloaderVersion, uint32_t& boardID, uint32_t& flashSize)
{
    const bool ok = _sync() ? _getSiKBoardInfoFromBootloader(_boardID) : _getSiKBoardInfoFromCommandMode(_boardID);
    if (!ok) {
        return false;
    }
    _bootloaderVersion = 0;
    _boardFlashSize = 0;
    bootloaderVersion = 0;
    boardID = _boardID;
    flashSize = 0;
    return true;
}

// Unlike _getDeviceInfo, this request has no selector byte, and the answer is two bytes instead of
// four ahead of the status.
bool Bootloader::_getSiKBoardInfoFromBootloader(uint32_t& boardID)
{
    const char request[2] = { char(PROTO_GET_DEVICE), char(PROTO_EOC) };
    char answer[2];
    bool ok = _writeBytes(request, 2);
    if (ok) {
        _flush();
        ok = _readBytes(answer, 2, _settings.statusTimeoutMs) && _getCommandResponse(_settings.statusTimeoutMs);
    }
    if (!ok) {
        _prefixError(tr("Get Board Id: "));
        return false;
    }
    // The second byte's meaning is not documented; it is read and ignored.
    boardID = uint8_t(answer[0]);
    return true;
}

// Switches the radio from passing data through to accepting text commands, then asks for its board
// id. The port is left at the command mode speed, and initFlashSequence relies on the radio still
// being in this mode.
bool Bootloader::_getSiKBoardInfoFromCommandMode(uint32_t& boardID)
{
    _discardInput();
    _port->setBaudRate(commandModeBaud);
    // Sent without a line ending, unlike the commands that follow.
    if (!_writeBytes(QByteArrayLiteral("+++"))) {
        return false;
    }
    _flush();
    if (!_port->waitForReadyRead(_settings.commandModeTimeoutMs)) {
        _errorString = tr("Unable to put radio into command mode +++");
        return false;
    }
    QByteArray answer = _port->readAll();
    // The answer may arrive in pieces; what follows within a slice belongs to it.
    while (!answer.contains("OK") && _port->waitForReadyRead(_settings.waitSliceMs)) {
        answer += _port->readAll();
    }
    if (!answer.contains("OK")) {
        _errorString = tr("Radio did not respond to command mode");
        return false;
    }
    if (!_writeBytes(QByteArrayLiteral("ATI2\r\n"))) {
        return false;
    }
    _flush();
    // The radio echoes the command as a line of its own, which has to be consumed before the line
    // with the id.
    if (_readLine(_settings.commandModeTimeoutMs) != QStringLiteral("ATI2")) {
        _errorString = tr("Radio did not respond to ATI2 command");
        return false;
    }
    bool ok = false;
    // Parsed as a decimal number. The empty string from a time-out fails here as well, so it needs
    // no separate check.
    const uint id = _readLine(_settings.commandModeTimeoutMs).toUInt(&ok);
    if (!ok) {
        _errorString = tr("Radio did not return board id");
        return false;
    }
    boardID = id;
    return true;
}

// Brings a radio from command mode into its bootloader and does nothing for other boards or for a
// radio already there. It needs a preceding getBoardInfo, which puts the radio into command mode
// and sets the matching speed.
bool Bootloader::initFlashSequence()
{
    if (!_sikRadio || _inBootloaderMode) {
        return true;
    }
    if (!_writeBytes(QByteArrayLiteral("AT&UPDATE\r\n"))) {
        return false;
    }
    _flush();
    // The arrival of any byte counts as the reaction to the command. Its content is not looked at,
    // and _sync discards it.
    if (!_port->waitForReadyRead(_settings.updateTimeoutMs)) {
        _errorString = tr("Unable to reboot radio (ready read)");
        return false;
    }
    // Changed only after that reaction, which still arrives at the command mode speed; the
    // bootloader itself is addressed at its own.
    _port->setBaudRate(bootloaderBaud);
    return _sync();
}

bool Bootloader::erase()
{
    if (!_sendCommand(PROTO_CHIP_ERASE, _settings.eraseTimeoutMs)) {
        _errorString = tr("Erase failed: %1").arg(_errorString);
        return false;
    }
    return true;
}

// _verifyBytes branches on the same format test, so an image is checked by the method that fits
// the way it was written.
bool Bootloader::program(const FirmwareImage* image)
{
    return image->imageIsBinFormat() ? _binProgram(image) : _ihxProgram(image);
}

// Sends the command, the length, the data and the end mark, then waits for the status. The length
// travels as a single byte, so count must not exceed 255. No address is sent, so the order of the
// calls determines where the data ends up.
bool Bootloader::_programChunk(const char* data, int count)
{
    const char command[2] = { char(PROTO_PROG_MULTI), char(count) };
    const char end = char(PROTO_EOC);
    bool ok = false;
    // Both branches send the same bytes in the same order; they differ only in how many writes the
    // port sees.
    if (_settings.singleWritePerChunk) {
        QByteArray request(command, 2);
        request.append(data, count);
        request.append(end);
        ok = _writeBytes(request);
    } else {
        ok = _writeBytes(&command[0], 1) && _writeBytes(&command[1], 1) && _writeBytes(data, count)
            && _writeBytes(&end, 1);
    }
    if (ok) {
        _flush();
        ok = _getCommandResponse(_settings.statusTimeoutMs);
    }
    return ok;
}

// Walks the file from start to end and hands each piece to step with its length and file offset.
// With maxPiece 100, a file of 250 bytes gives pieces of 100, 100 and 50 at offsets 0, 100 and
// 200. The buffer is reused, so step must not keep the pointer. A step that returns false ends the
// walk and has to set _errorString itself.
template <typename Step> bool Bootloader::_forEachBinPiece(const FirmwareImage* image, int maxPiece, Step step)
{
    QFile firmwareFile(image->binFilename());
    if (!firmwareFile.open(QIODevice::ReadOnly)) {
        _errorString = tr("Unable to open firmware file %1: %2").arg(image->binFilename(), firmwareFile.errorString());
        return false;
    }
    const qint64 fileSize = firmwareFile.size();
    QByteArray buffer(maxPiece, Qt::Uninitialized);
    char* const piece = buffer.data();
    for (qint64 offset = 0; offset < fileSize;) {
        const int count = int(qMin<qint64>(maxPiece, fileSize - offset));
        // Covers a read error, reported as -1, as well as a file that ends earlier than its size
        // promised.
        if (firmwareFile.read(piece, count) != count) {
            _errorString = tr("Firmware file read failed: %1").arg(firmwareFile.errorString());
            return false;
        }
        if (!step(piece, count, offset)) {
            return false;
        }
        offset += count;
        emit updateProgress(int(offset), int(fileSize));
    }
    return true;
}

// Loads each block's address once and then passes the block on in pieces, with the block address
// and the offset inside the block. Blocks need not be adjacent, and a piece never spans two of
// them. The addressFailure text must contain a %1 for the address.
template <typename Step>
bool Bootloader::_forEachIhxPiece(const FirmwareImage* image, int maxPiece, const QString& addressFailure, Step step)
{
    // Counts across all blocks, so the progress refers to the whole image and the total can be
    // checked at the end.
    qint64 done = 0;
    for (qsizetype index = 0; index < image->ihxBlockCount(); index++) {
        uint16_t address = 0;
        QByteArray bytes;
        if (!image->ihxGetBlock(index, address, bytes)) {
            _errorString = tr("Unable to retrieve block from ihx: index %1").arg(index);
            return false;
        }
        if (!_loadAddress(address)) {
            _errorString = addressFailure.arg(hex8(address));
            return false;
        }
        for (int offset = 0; offset < bytes.size();) {
            const int count = int(qMin<qsizetype>(maxPiece, bytes.size() - offset));
            if (!step(bytes.constData() + offset, count, address, offset)) {
                return false;
            }
            offset += count;
            done += count;
            emit updateProgress(int(done), int(image->imageSize()));
        }
    }
    // Every byte of the image or none: a short walk through the blocks is no programmed image.
    if (done != qint64(image->imageSize())) {
        _errorString = tr("Only %1 of %2 bytes of the image were handled").arg(done).arg(image->imageSize());
        return false;
    }
    return true;
}

bool Bootloader::_binProgram(const FirmwareImage* image)
{
    // Starts afresh, so that a repeated call does not continue the CRC of an earlier image.
    _imageCRC = 0;
    qint64 programmed = 0;
    const bool ok
        = _forEachBinPiece(image, PROG_MULTI_MAX, [this, &programmed](const char* piece, int count, qint64 offset) {
              if (!_programChunk(piece, count)) {
                  _errorString = tr("Flash failed: %1 at address 0x%2").arg(_errorString, hex8(uint32_t(offset)));
                  return false;
              }
              // Updated only after the board has accepted the piece, and in file order, as the CRC
              // depends on the order of the bytes.
              _imageCRC = crc32Of(piece, count, _imageCRC);
              programmed += count;
              return true;
          });
    if (!ok) {
        return false;
    }

    // The board's CRC covers its whole flash, and erased flash reads 0xFF.
    char fill[256];
    memset(fill, 0xFF, sizeof(fill));
    // For a 1000 byte image and 1600 bytes of flash, this adds 256, 256 and 88 bytes of 0xFF. The
    // flash size comes from getBoardInfo; if it is not larger than the image, nothing is added.
    for (qint64 offset = programmed; offset < qint64(_boardFlashSize);) {
        const int count = int(qMin<qint64>(sizeof(fill), qint64(_boardFlashSize) - offset));
        _imageCRC = crc32Of(fill, count, _imageCRC);
        offset += count;
    }
    return true;
}

// Sends the low byte first, so 0x1234 goes out as 34 12. Sixteen bits limit the addresses to
// 0xFFFF.
bool Bootloader::_loadAddress(uint16_t address)
{
    const char request[4] = { char(PROTO_LOAD_ADDRESS), char(address & 0xFF), char(address >> 8), char(PROTO_EOC) };
    if (!_writeBytes(request, 4)) {
        return false;
    }
    _flush();
    return _getCommandResponse(_settings.statusTimeoutMs);
}

// Computes no CRC, because ihx images are verified by reading them back. A failure names the start
// address of the block, not that of the piece.
bool Bootloader::_ihxProgram(const FirmwareImage* image)
{
    return _forEachIhxPiece(image, PROG_MULTI_MAX, tr("Unable to set flash start address: 0x%1"),
        [this](const char* piece, int count, uint16_t address, int) {
            if (!_programChunk(piece, count)) {
                _errorString = tr("Flash failed: %1 at address 0x%2").arg(_errorString, hex8(address));
                return false;
            }
            return true;
        });
}

// The buffer must have room for count bytes, and count has to fit into the single length byte. As
// with programming, no address is sent, so successive calls have to follow the order of the image.
bool Bootloader::_readChunk(char* buffer, int count)
{
    const char request[3] = { char(PROTO_READ_MULTI), char(count), char(PROTO_EOC) };
    if (!_writeBytes(request, 3)) {
        return false;
    }
    _flush();
    return _readBytes(buffer, count, _settings.statusTimeoutMs) && _getCommandResponse(_settings.statusTimeoutMs);
}

// Stops at the first difference and reports its exact place: with address 0x400, a mismatch at
// index 3 is shown as 00000403.
bool Bootloader::_compareBytes(const char* expected, const char* actual, int count, uint32_t address)
{
    for (int i = 0; i < count; i++) {
        if (expected[i] != actual[i]) {
            _errorString = tr("Compare failed: expected(0x%1) actual(0x%2) at address: 0x%3")
                               .arg(hex2(uint8_t(expected[i])), hex2(uint8_t(actual[i])), hex8(address + uint32_t(i)));
            return false;
        }
    }
    return true;
}

// Restarts the board whether or not the check passed, so this must be the last step of a session.
// The result is that of the check alone; a failed reboot does not change it, though its write
// error replaces the text in _errorString.
bool Bootloader::verify(const FirmwareImage* image)
{
    const bool ok = _verifyBytes(image);
    reboot();
    return ok;
}

// Ihx images are read back block by block. Bin images are read back for bootloader revision 2 and
// compared by CRC otherwise, which saves transferring the contents again.
bool Bootloader::_verifyBytes(const FirmwareImage* image)
{
    if (!image->imageIsBinFormat()) {
        return _verifyIhxRead(image);
    }
    if (_bootloaderVersion == 2) {
        return _verifyBinRead(image);
    }
    return _verifyCRC();
}

bool Bootloader::_verifyIhxRead(const FirmwareImage* image)
{
    char board[READ_MULTI_MAX];
    // The lambda holds the buffer by reference; that works because the walk finishes before this
    // method returns.
    return _forEachIhxPiece(image, READ_MULTI_MAX, tr("Unable to set read start address: 0x%1"),
        [this, &board](const char* piece, int count, uint16_t address, int offset) {
            if (!_readChunk(board, count)) {
                _errorString = tr("Read failed: %1 at address: 0x%2").arg(_errorString, hex8(address));
                return false;
            }
            return _compareBytes(piece, board, count, uint32_t(address) + uint32_t(offset));
        });
}

bool Bootloader::_verifyBinRead(const FirmwareImage* image)
{
    // Has to precede the first read, since the reads that follow carry no address of their own.
    if (!_sendCommand(PROTO_CHIP_VERIFY, _settings.statusTimeoutMs)) {
        return false;
    }
    char board[READ_MULTI_MAX];
    return _forEachBinPiece(image, READ_MULTI_MAX, [this, &board](const char* piece, int count, qint64 offset) {
        if (!_readChunk(board, count)) {
            _errorString = tr("Read failed: %1 at address: 0x%2").arg(_errorString, hex8(uint32_t(offset)));
            return false;
        }
        return _compareBytes(piece, board, count, uint32_t(offset));
    });
}

// Compares against the CRC that _binProgram left behind, so the image must have been programmed
// through this same object beforehand.
bool Bootloader::_verifyCRC()
{
    const char request[2] = { char(PROTO_GET_CRC), char(PROTO_EOC) };
    if (!_writeBytes(request, 2)) {
        return false;
    }
    _flush();
    uint32_t boardCRC = 0;
    // The value has its own time-out because the board first has to work through its whole flash;
    // the status that follows uses the ordinary one.
    if (!_readUInt32(boardCRC, _settings.crcTimeoutMs) || !_getCommandResponse(_settings.statusTimeoutMs)) {
        return false;
    }
    if (boardCRC != _imageCRC) {
        _errorString = tr("CRC mismatch: board(0x%1) file(0x%2)")
                           .arg(boardCRC, 4, 16, QLatin1Char('0'))
                           .arg(_imageCRC, 4, 16, QLatin1Char('0'));
        return false;
    }
    return true;
}

// Uses the binary command when the bootloader is listening and the text command for a radio
// outside it. No answer is awaited, so true means only that the request was written.
bool Bootloader::reboot()
{
    bool ok = false;
    if (!_sikRadio || _inBootloaderMode) {
        const char reboot = char(PROTO_REBOOT);
        const char end = char(PROTO_EOC);
        ok = _writeBytes(&reboot, 1) && _writeBytes(&end, 1);
    } else {
        _discardInput();
        ok = _writeBytes(QByteArrayLiteral("ATZ\r\n"));
    }
    _flush();
    if (ok) {
        // The board drops off the bus while it restarts.
        QThread::msleep(ulong(_settings.rebootSettleMs));
    }
    return ok;
}
