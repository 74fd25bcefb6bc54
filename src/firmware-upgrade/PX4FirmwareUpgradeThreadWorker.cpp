/*
 * Runs the board search as a chain of single-shot timer passes and, once a board turns up after
 * the first pass, opens its bootloader for a flash. _init has to come first, because the passes
 * use the timer it makes. _startFindBoardLoop then runs the first pass itself, and _findBoardOnce
 * re-arms the timer until it opens a bootloader; _flash or _cancel later releases it. _bootloader
 * is the state they share: null means that no board is ready, and _releaseBootloader is where it
 * goes back to null.
 */
#include "PX4FirmwareUpgradeThreadWorker.h"

#include "FirmwareImage.h"
#include "FirmwareUpgradeLog.h"

#include <QtCore/QTimer>

PX4FirmwareUpgradeThreadWorker::PX4FirmwareUpgradeThreadWorker(const Config& config)
    : _config(config)
{
    // Filled in here so that a search pass can call the lister untested; calling an empty
    // std::function throws.
    if (!_config.portLister) {
        _config.portLister = &KVXSerialPortInfo::availablePorts;
    }
}

PX4FirmwareUpgradeThreadWorker::~PX4FirmwareUpgradeThreadWorker() = default;

void PX4FirmwareUpgradeThreadWorker::_init()
{
    _timerRetry = new QTimer(this);
    _timerRetry->setSingleShot(true);
    _timerRetry->setInterval(_config.retryMs);
    connect(_timerRetry, &QTimer::timeout, this, &PX4FirmwareUpgradeThreadWorker::_findBoardOnce);
}

void PX4FirmwareUpgradeThreadWorker::_startFindBoardLoop()
{
    _haveFoundBoard = false;
    _firstAttempt = true;
    _findBoardOnce();
}

// A board attached from the start takes three reports to reach its bootloader: the first pass
// emits foundBoard with true, a pass after unplugging emits boardGone, and a pass after replugging
// emits foundBoard with false and opens it.
void PX4FirmwareUpgradeThreadWorker::_findBoardOnce()
{
    qCDebug(FirmwareUpgradeVerboseLog) << "_findBoardOnce";
    KVXSerialPortInfo found;
    KVXSerialPortInfo::BoardType boardType = KVXSerialPortInfo::Unknown;
    QString boardName;
    for (const KVXSerialPortInfo& port : _config.portLister()) {
        KVXSerialPortInfo::BoardType type = KVXSerialPortInfo::Unknown;
        QString name;
        if (port.classifyBoard(type, name) && port.canFlash()) {
            found = port;
            boardType = type;
            boardName = name;
            break;
        }
    }

    if (found.isNull()) {
        if (_haveFoundBoard) {
            _haveFoundBoard = false;
            emit boardGone();
        } else if (_firstAttempt) {
            emit noBoardFound();
        }
        _firstAttempt = false;
        _timerRetry->start();
        return;
    }
    if (_haveFoundBoard) {
        _firstAttempt = false;
        _timerRetry->start();
        return;
    }

    _haveFoundBoard = true;
    _foundPort = found;
    emit foundBoard(_firstAttempt, found, int(boardType), boardName);
    if (_firstAttempt) {
        // Attached before the search began: it may be running its firmware, so it is not opened;
        // the user unplugs it and plugs it in again, which starts its bootloader.
        _firstAttempt = false;
        _timerRetry->start();
        return;
    }
    _openBootloader(found, int(boardType));
}

void PX4FirmwareUpgradeThreadWorker::_openBootloader(const KVXSerialPortInfo& port, int boardType)
{
    _releaseBootloader();
    _bootloader = new Bootloader(boardType == KVXSerialPortInfo::SiKRadio, this);
    _bootloader->setSettings(_config.bootloader);
    connect(_bootloader, &Bootloader::updateProgress, this, &PX4FirmwareUpgradeThreadWorker::_updateProgress);
    uint32_t bootloaderVersion = 0;
    uint32_t boardID = 0;
    uint32_t flashSize = 0;
    // The search stops here either way: the board is now in the user's hands.
    if (_bootloader->open(port.portName()) && _bootloader->getBoardInfo(bootloaderVersion, boardID, flashSize)) {
        emit foundBoardInfo(int(bootloaderVersion), int(boardID), int(flashSize));
    } else {
        qCDebug(FirmwareUpgradeLog) << "Bootloader identification failed:" << _bootloader->errorString();
        emit error(_bootloader->errorString());
    }
}

// Ends in exactly one flashComplete or error, also when it refuses to start.
void PX4FirmwareUpgradeThreadWorker::_flash(const FirmwareImage* image)
{
    if (!_bootloader || !image) {
        emit error(tr("No board is connected"));
        return;
    }
    if (_flashSequence(image)) {
        emit status(tr("Rebooting board"));
        _releaseBootloader();
        emit flashComplete();
        return;
    }
    // The text is read before the release, which sets _bootloader to null.
    emit error(_bootloader->errorString());
    _releaseBootloader();
}

bool PX4FirmwareUpgradeThreadWorker::_flashSequence(const FirmwareImage* image)
{
    if (!_bootloader->initFlashSequence()) {
        return false;
    }
    emit eraseStarted();
    emit status(tr("Erasing previous program..."));
    if (!_bootloader->erase()) {
        return false;
    }
    emit status(tr("Erase complete"));
    emit eraseComplete();
    emit status(tr("Programming new version..."));
    if (!_bootloader->program(image)) {
        return false;
    }
    emit status(tr("Program complete"));
    emit status(tr("Verifying program..."));
    if (!_bootloader->verify(image)) {
        return false;
    }
    emit status(tr("Verify complete"));
    return true;
}

// Queued like the other requests, so during a flash it waits until _flash has returned and then
// finds nothing left to release.
void PX4FirmwareUpgradeThreadWorker::_cancel()
{
    _releaseBootloader();
}

void PX4FirmwareUpgradeThreadWorker::_releaseBootloader()
{
    if (!_bootloader) {
        return;
    }
    // The reboot request needs the port still open, so close comes second. Nulling the pointer
    // makes a second release a no-op and a later _flash report that no board is connected.
    _bootloader->reboot();
    _bootloader->close();
    _bootloader->deleteLater();
    _bootloader = nullptr;
}

void PX4FirmwareUpgradeThreadWorker::_updateProgress(int curr, int total)
{
    emit updateProgress(curr, total);
}
