#pragma once

// The upgrade's serial side, on a thread of its own: polls the serial ports until a flashable board
// (a Pixhawk or a SiK radio) is attached, opens its bootloader and runs the erase, program and verify
// sequence on a loaded image. It reports only through its signals, which reach the GUI thread queued.
//
// Threading: created on the GUI thread without a parent, then moved to the upgrade thread; from then
// on its slots, its timer and its bootloader run on that thread only. Its configuration is a copy
// taken at construction.

#include "Bootloader.h"
#include "KVXSerialPortInfo.h"

#include <QtCore/QObject>

#include <functional>

class FirmwareImage;
Q_MOC_INCLUDE("FirmwareImage.h")
class QTimer;

class PX4FirmwareUpgradeThreadWorker : public QObject
{
    Q_OBJECT

public:
    // Called on the upgrade thread; a test hands in its own ports (a pseudo-terminal has no USB ids).
    using PortLister = std::function<QList<KVXSerialPortInfo>()>;

    struct Config {
        PortLister portLister; // empty: KVXSerialPortInfo::availablePorts
        Bootloader::Settings bootloader;
        int retryMs = 500; // between two search passes
    };

    explicit PX4FirmwareUpgradeThreadWorker(const Config& config);
    ~PX4FirmwareUpgradeThreadWorker() override;

signals:
    void updateProgress(int curr, int total);
    void foundBoard(bool firstAttempt, const KVXSerialPortInfo& portInfo, int type, const QString& boardName);
    void noBoardFound();
    void boardGone();
    void foundBoardInfo(int bootloaderVersion, int boardID, int flashSize);
    void error(const QString& errorString);
    void status(const QString& statusText);
    void eraseStarted();
    void eraseComplete();
    void flashComplete();

public slots:
    void _init();
    void _startFindBoardLoop();
    // The image is only read, and the GUI thread leaves it alone until the flash has ended.
    void _flash(const FirmwareImage* image);
    void _cancel();

private slots:
    void _findBoardOnce();
    void _updateProgress(int curr, int total);

private:
    void _openBootloader(const KVXSerialPortInfo& port, int boardType);
    void _releaseBootloader();
    bool _flashSequence(const FirmwareImage* image);

    Config _config;
    Bootloader* _bootloader = nullptr; // child, or none
    QTimer* _timerRetry = nullptr; // child, made on the upgrade thread
    bool _haveFoundBoard = false;
    bool _firstAttempt = true;
    KVXSerialPortInfo _foundPort;
};
