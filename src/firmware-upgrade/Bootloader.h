#pragma once

// The resident serial bootloader of one board on one USB serial port: a Pixhawk-class autopilot (the
// PX4 bootloader protocol) or a SiK telemetry radio (its AT command mode, then its own bootloader).
// It identifies the board, erases, programs and verifies an image and reboots the board. Every
// operation blocks until the board answered or its time-out passed, returns false on failure and
// leaves the reason in errorString(): the innermost failure sets the text, each enclosing step puts
// its prefix in front.
//
// Threading: created, used and deleted on the upgrade worker's thread only; updateProgress reaches
// other threads through queued connections.

#include <QtCore/QObject>
#include <QtCore/QString>

class FirmwareImage;
class QSerialPort;

class Bootloader : public QObject
{
    Q_OBJECT

public:
    // Waits in milliseconds. Tests and benchmarks shorten them; the product keeps the defaults.
    struct Settings {
        int statusTimeoutMs = 2000;
        int eraseTimeoutMs = 20000;
        int crcTimeoutMs = 5000;
        int radioSettleMs = 1000; // after opening a radio's port
        int rebootSettleMs = 1000; // after a reboot request was written
        int commandModeTimeoutMs = 2000; // "+++" and the ATI2 lines
        int updateTimeoutMs = 1500; // "AT&UPDATE"
        int waitSliceMs = 100;
        // A program chunk goes as four writes (command, length, data, end) unless this is set.
        bool singleWritePerChunk = false;
    };

    static constexpr uint8_t PROTO_INSYNC = 0x12;
    static constexpr uint8_t PROTO_EOC = 0x20;
    static constexpr uint8_t PROTO_OK = 0x10;
    static constexpr uint8_t PROTO_FAILED = 0x11;
    static constexpr uint8_t PROTO_INVALID = 0x13;
    static constexpr uint8_t PROTO_BAD_SILICON = 0x14;
    static constexpr uint8_t PROTO_GET_SYNC = 0x21;
    static constexpr uint8_t PROTO_GET_DEVICE = 0x22;
    static constexpr uint8_t PROTO_CHIP_ERASE = 0x23;
    static constexpr uint8_t PROTO_CHIP_VERIFY = 0x24; // Pixhawk bootloaders of revision 2
    static constexpr uint8_t PROTO_LOAD_ADDRESS = 0x24; // radios: the same value, with an address
    static constexpr uint8_t PROTO_PROG_MULTI = 0x27;
    static constexpr uint8_t PROTO_READ_MULTI = 0x28;
    static constexpr uint8_t PROTO_GET_CRC = 0x29;
    static constexpr uint8_t PROTO_REBOOT = 0x30;

    static constexpr uint8_t INFO_BL_REV = 1;
    static constexpr uint8_t INFO_BOARD_ID = 2;
    static constexpr uint8_t INFO_FLASH_SIZE = 4;

    static constexpr int PROG_MULTI_MAX = 64;
    static constexpr int READ_MULTI_MAX = 40;

    explicit Bootloader(bool sikRadio, QObject* parent = nullptr);
    ~Bootloader() override;

    void setSettings(const Settings& settings) { _settings = settings; }

    bool open(const QString& portName);
    void close();
    bool getBoardInfo(uint32_t& bootloaderVersion, uint32_t& boardID, uint32_t& flashSize);
    bool initFlashSequence();
    bool erase();
    bool program(const FirmwareImage* image);
    // Reboots the board whatever the check gave.
    bool verify(const FirmwareImage* image);
    bool reboot();

    QString errorString() const { return _errorString; }
    bool sikRadio() const { return _sikRadio; }
    bool inBootloaderMode() const { return _inBootloaderMode; }

signals:
    void updateProgress(int curr, int total);

private:
    bool _writeBytes(const char* data, qint64 count);
    bool _writeBytes(const QByteArray& bytes) { return _writeBytes(bytes.constData(), bytes.size()); }
    bool _readBytes(char* buffer, qint64 count, int timeoutMs);
    bool _getCommandResponse(int timeoutMs);
    bool _sendCommand(uint8_t command, int timeoutMs);
    bool _sync();
    bool _getDeviceInfo(uint8_t selector, uint32_t& value);
    QString _readLine(int timeoutMs);
    bool _readUInt32(uint32_t& value, int timeoutMs);
    void _flush();
    void _discardInput();

    bool _getPX4BoardInfo(uint32_t& bootloaderVersion, uint32_t& boardID, uint32_t& flashSize);
    bool _getSiKBoardInfo(uint32_t& bootloaderVersion, uint32_t& boardID, uint32_t& flashSize);
    bool _getSiKBoardInfoFromBootloader(uint32_t& boardID);
    bool _getSiKBoardInfoFromCommandMode(uint32_t& boardID);
    // Program and verify walk an image the same way: in pieces of at most maxPiece bytes, each handed
    // to step (false stops the walk), progress told after each. A bin step gets (bytes, count, offset
    // in the file); an ihx step gets (bytes, count, block start address, offset in the block), the
    // block's address set on the board first (addressFailure, given the address, is the text when
    // that fails).
    template <typename Step> bool _forEachBinPiece(const FirmwareImage* image, int maxPiece, Step step);
    template <typename Step>
    bool _forEachIhxPiece(const FirmwareImage* image, int maxPiece, const QString& addressFailure, Step step);
    bool _binProgram(const FirmwareImage* image);
    bool _ihxProgram(const FirmwareImage* image);
    bool _programChunk(const char* data, int count);
    bool _loadAddress(uint16_t address);
    bool _readChunk(char* buffer, int count);
    // address is that of the first byte, for the failure text.
    bool _compareBytes(const char* expected, const char* actual, int count, uint32_t address);
    bool _verifyBytes(const FirmwareImage* image);
    bool _verifyBinRead(const FirmwareImage* image);
    bool _verifyIhxRead(const FirmwareImage* image);
    bool _verifyCRC();
    void _prefixError(const QString& prefix) { _errorString.prepend(prefix); }

    QSerialPort* _port = nullptr; // child
    Settings _settings;
    const bool _sikRadio;
    bool _inBootloaderMode = false;
    uint32_t _boardID = 0;
    uint32_t _boardFlashSize = 0;
    uint32_t _bootloaderVersion = 0;
    uint32_t _imageCRC = 0;
    QString _errorString;
};
