#pragma once

// A board's serial bootloader behind a real pseudo-terminal, for the firmware upgrade tests and the
// benchmark: the product's side opens the slave device with QSerialPort, this model serves the master
// side on a thread of its own. It speaks the PX4 bootloader protocol (or a SiK radio's bootloader
// and, before it, the radio's AT command mode at 57600 baud), keeps a flash memory image, records
// what it was asked, and misbehaves on cue: silence, a chosen status for one command, a wrong CRC,
// or an unplug (master closed) after some program chunks. Tests only: the product reaches ports
// through QSerialPort alone.
//
// Threading: configure before start(); the peer thread owns the state while it runs; the recorded
// values are read under the model's mutex and may be read at any time.

#include "../support/PtyPeer.h"
#include "KVXSerialPortInfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <mutex>

class ScriptedBootloader
{
public:
    struct Script {
        bool sikRadio = false;
        bool startInCommandMode = false; // a radio running its firmware
        QByteArray radioBoardIdLine = "78"; // the radio's answer to ATI2
        uint32_t bootloaderRevision = 5;
        uint32_t boardId = 50;
        uint32_t flashSize = 2 * 1024 * 1024;
        bool silent = false;
        int ignoredSyncs = 0; // the first syncs go unanswered
        uint8_t faultCommand = 0; // this command is answered with faultStatus instead of its status
        QByteArray faultStatus;
        uint32_t crcOffset = 0; // added to every CRC the board reports
        int unplugAfterProgramChunks = -1;
        int readMultiCorruptOffset = -1; // this flash offset reads back inverted
    };

    explicit ScriptedBootloader(const Script& script);
    ~ScriptedBootloader();

    ScriptedBootloader(const ScriptedBootloader&) = delete;
    ScriptedBootloader& operator=(const ScriptedBootloader&) = delete;

    bool isOpen() const { return _line.isOpen(); }
    QString slavePath() const { return _line.slavePath(); }
    // The port as a lister shows it: a Pixhawk (PX4 FMU V5) or a SiK radio, with the given description.
    KVXSerialPortInfo portInfo(const QString& description = QStringLiteral("PX4 BL FMU v5.x")) const;
    void stop();
    // Closes the line as an unplugged board would.
    void unplug();

    // Recorded under the mutex.
    QList<uint8_t> commands() const; // every command byte in order (AT lines not included)
    QList<int> programChunkSizes() const;
    QList<int> readChunkSizes() const;
    QByteArray flash() const;
    QList<QByteArray> atLines() const;
    int rebootCount() const;
    uint32_t lastLineBaud() const;
    QList<uint16_t> loadAddresses() const;

    // The bitwise CRC-32 of the bootloader (reflected, 0xEDB88320, start 0, no final inversion).
    static uint32_t crc32(const QByteArray& bytes, uint32_t crc = 0);

private:
    void _hostWrote(const QByteArray& bytes, uint32_t baud);
    void _serveBootloader();
    bool _serveOneCommand();
    void _serveRequest(uint8_t command, const QByteArray& request);
    void _serveCommandMode();
    void _reply(const QByteArray& data, uint8_t command);

    Script _script;

    mutable std::mutex _mutex;
    QByteArray _input;
    bool _commandMode = false;
    int _syncsSeen = 0;
    uint32_t _address = 0;
    QByteArray _flash;
    QList<uint8_t> _commands;
    QList<int> _programChunks;
    QList<int> _readChunks;
    QList<QByteArray> _atLines;
    QList<uint16_t> _loadAddresses;
    int _reboots = 0;
    uint32_t _baud = 0;
    PtyPeer _line; // last: its thread starts once the model is set up
};
