#pragma once

// The GUI thread's side of the upgrade thread: owns the thread and its worker
// (PX4FirmwareUpgradeThreadWorker), forwards requests to it and repeats its signals.
//
// Threading: GUI thread only. All connections to the worker are queued; the image handed to flash()
// is read by the worker and must stay untouched until flashComplete or error.

#include "PX4FirmwareUpgradeThreadWorker.h"

#include <QtCore/QObject>

class FirmwareImage;
Q_MOC_INCLUDE("FirmwareImage.h")
class QThread;

class PX4FirmwareUpgradeThreadController : public QObject
{
    Q_OBJECT

public:
    explicit PX4FirmwareUpgradeThreadController(
        const PX4FirmwareUpgradeThreadWorker::Config& config = {}, QObject* parent = nullptr);
    // Ends the thread once the running bootloader operation returned.
    ~PX4FirmwareUpgradeThreadController() override;

    void startFindBoardLoop();
    void flash(const FirmwareImage* image);
    const FirmwareImage* image() const { return _image; }
    void cancel();

signals:
    void updateProgress(int curr, int total);
    void foundBoard(bool firstAttempt, const KVXSerialPortInfo& portInfo, int boardType, const QString& boardName);
    void noBoardFound();
    void boardGone();
    void foundBoardInfo(int bootloaderVersion, int boardID, int flashSize);
    void error(const QString& errorString);
    void status(const QString& statusText);
    void eraseStarted();
    void eraseComplete();
    void flashComplete();

    // Requests to the worker.
    void _initThreadWorker();
    void _startFindBoardLoopOnThread();
    void _flashOnThread(const FirmwareImage* image);
    void _cancel();

private:
    PX4FirmwareUpgradeThreadWorker* _worker = nullptr; // lives on _workerThread, deleted when it ends
    QThread* _workerThread = nullptr; // child
    const FirmwareImage* _image = nullptr;
};
