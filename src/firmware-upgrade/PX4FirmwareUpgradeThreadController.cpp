#include "PX4FirmwareUpgradeThreadController.h"

#include "FirmwareImage.h"
#include "FirmwareUpgradeLog.h"

#include <QtCore/QThread>

PX4FirmwareUpgradeThreadController::PX4FirmwareUpgradeThreadController(
    const PX4FirmwareUpgradeThreadWorker::Config& config, QObject* parent)
    : QObject(parent)
    , _worker(new PX4FirmwareUpgradeThreadWorker(config))
    , _workerThread(new QThread(this))
{
    _workerThread->setObjectName(QStringLiteral("PX4FirmwareUpgrade"));
    _worker->moveToThread(_workerThread);
    // Deferred deletions still pending on the thread run as it finishes, so the worker and its
    // bootloader go on their own thread.
    connect(_workerThread, &QThread::finished, _worker, &QObject::deleteLater);

    using Worker = PX4FirmwareUpgradeThreadWorker;
    using Self = PX4FirmwareUpgradeThreadController;
    connect(_worker, &Worker::updateProgress, this, &Self::updateProgress);
    connect(_worker, &Worker::foundBoard, this, &Self::foundBoard);
    connect(_worker, &Worker::noBoardFound, this, &Self::noBoardFound);
    connect(_worker, &Worker::boardGone, this, &Self::boardGone);
    connect(_worker, &Worker::foundBoardInfo, this, &Self::foundBoardInfo);
    connect(_worker, &Worker::error, this, &Self::error);
    connect(_worker, &Worker::status, this, &Self::status);
    connect(_worker, &Worker::eraseStarted, this, &Self::eraseStarted);
    connect(_worker, &Worker::eraseComplete, this, &Self::eraseComplete);
    connect(_worker, &Worker::flashComplete, this, &Self::flashComplete);

    connect(this, &Self::_initThreadWorker, _worker, &Worker::_init);
    connect(this, &Self::_startFindBoardLoopOnThread, _worker, &Worker::_startFindBoardLoop);
    connect(this, &Self::_flashOnThread, _worker, &Worker::_flash);
    connect(this, &Self::_cancel, _worker, &Worker::_cancel);

    _workerThread->start(QThread::InheritPriority);
    emit _initThreadWorker();
}

PX4FirmwareUpgradeThreadController::~PX4FirmwareUpgradeThreadController()
{
    // Unbounded on purpose: a bootloader operation must not be cut off while it writes the board's
    // flash, and each one ends by its own time-out.
    _workerThread->quit();
    _workerThread->wait();
}

void PX4FirmwareUpgradeThreadController::startFindBoardLoop()
{
    emit _startFindBoardLoopOnThread();
}

void PX4FirmwareUpgradeThreadController::flash(const FirmwareImage* image)
{
    _image = image;
    emit _flashOnThread(image);
}

void PX4FirmwareUpgradeThreadController::cancel()
{
    emit _cancel();
}
