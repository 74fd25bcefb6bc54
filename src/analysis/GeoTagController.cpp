/*
 * Checks the paths the page sets, passes them to a worker on its own thread, and turns the
 * worker's signals into properties for the page. A run goes through startTagging, which checks the
 * folders and prepares the target, then through prepareRun and the thread start. The worker's end
 * of run stops the thread, and only the thread's finished signal clears the in-progress flag. The
 * setters warn early, but startTagging checks the folders again because they can change in
 * between.
 */
#include "GeoTagController.h"

#include "GeoTagWorker.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

KVX_LOGGING_CATEGORY(GeoTagControllerLog, "kvx.analyzeview.geotagcontroller")

namespace {

// After this long the destructor logs a warning; it then goes on waiting without a limit.
constexpr unsigned long kShutdownWaitMs = 10000;

} // namespace

GeoTagController::GeoTagController(QObject* parent)
    : QObject(parent)
    , _worker(new GeoTagWorker())
    , _workerThread(new QThread(this))
{
    _workerThread->setObjectName(QStringLiteral("GeoTag"));
    // moveToThread refuses an object that has a parent, which is why the worker is made without
    // one.
    _worker->moveToThread(_workerThread);
    connect(_workerThread, &QThread::started, _worker, &GeoTagWorker::process);
    connect(_workerThread, &QThread::finished, this, &GeoTagController::_workerThreadFinished);
    connect(
        _worker, &GeoTagWorker::progressChanged, this, &GeoTagController::_workerProgressChanged, Qt::QueuedConnection);
    connect(_worker, &GeoTagWorker::error, this, &GeoTagController::_workerError, Qt::QueuedConnection);
    connect(_worker, &GeoTagWorker::runEnded, this, &GeoTagController::_workerRunEnded, Qt::QueuedConnection);
    // The run is over: the thread's event loop ends once process() has returned.
    connect(_worker, &GeoTagWorker::runEnded, _workerThread, &QThread::quit, Qt::DirectConnection);
}

// The cancel flag is set first, so a run under way stops at its next check. The delete must stay
// after the wait: until then the thread may still be inside the worker's code.
GeoTagController::~GeoTagController()
{
    _worker->cancelTagging();
    _workerThread->quit();
    if (!_workerThread->wait(kShutdownWaitMs)) {
        // A photograph being written cannot be interrupted; the worker must not be deleted under it.
        qCWarning(GeoTagControllerLog) << "Geotag worker still busy after" << kShutdownWaitMs << "ms, waiting";
        _workerThread->wait();
    }
    delete _worker;
}

QString GeoTagController::logFile() const
{
    return _worker->logFile();
}

QString GeoTagController::imageDirectory() const
{
    return _worker->imageDirectory();
}

QString GeoTagController::saveDirectory() const
{
    return _worker->saveDirectory();
}

// A refused name leaves the earlier path in place; only an accepted one clears the message.
void GeoTagController::setLogFile(const QString& file)
{
    if (file.isEmpty()) {
        _setErrorMessage(tr("Empty Filename."));
        return;
    }
    if (!QFileInfo(file).isFile()) {
        _setErrorMessage(tr("Invalid Filename."));
        return;
    }
    _worker->setLogFile(file);
    emit logFileChanged(file);
    _setErrorMessage(QString());
}

// A missing path gives false, so startTagging may create it. The link test is needed beside
// exists(), which follows links: a link to a missing target does not exist by that test, yet is
// caught here.
bool GeoTagController::_isNotPlainFolder(const QFileInfo& info)
{
    return info.isSymLink() || info.isJunction() || (info.exists() && !info.isDir());
}

bool GeoTagController::_acceptsDirectory(const QString& directory)
{
    if (directory.isEmpty() || !QFileInfo(directory).isDir()) {
        _setErrorMessage(tr("Invalid Directory."));
        return false;
    }
    return true;
}

bool GeoTagController::_saveIsImageFolder() const
{
    if (saveDirectory().isEmpty() || imageDirectory().isEmpty()) {
        return false;
    }
    // canonicalFilePath resolves links and dots, so /a/b and /a/x/../b compare equal. It is empty
    // for a path that does not exist, and the isEmpty test keeps two missing folders from counting
    // as the same one.
    const QString save = QFileInfo(saveDirectory()).canonicalFilePath();
    return !save.isEmpty() && save == QFileInfo(imageDirectory()).canonicalFilePath();
}

void GeoTagController::setImageDirectory(const QString& directory)
{
    if (!_acceptsDirectory(directory)) {
        return;
    }
    // The path is stored whatever the checks below find; they only set a message, and refusing a
    // run is left to startTagging.
    _worker->setImageDirectory(directory);
    emit imageDirectoryChanged(directory);
    const QFileInfo tagged(directory + QStringLiteral("/TAGGED"));
    if (_saveIsImageFolder()) {
        _setErrorMessage(tr("The save folder is the image folder: the tagged copies would replace the photographs. "
                            "Choose another save folder."));
    } else if (saveDirectory().isEmpty() && _isNotPlainFolder(tagged)) {
        // isDir() follows a link: such a TAGGED is refused at the start, and said so now.
        _setErrorMessage(tr("%1 is not a plain folder and will not be used; remove it or choose a save folder")
                             .arg(tagged.filePath()));
    } else if (saveDirectory().isEmpty() && tagged.isDir()) {
        _setErrorMessage(tr("Images have already been tagged. Existing images will be removed."));
    } else {
        _setErrorMessage(QString());
    }
}

void GeoTagController::setSaveDirectory(const QString& directory)
{
    if (!_acceptsDirectory(directory)) {
        return;
    }
    _worker->setSaveDirectory(directory);
    emit saveDirectoryChanged(directory);
    QDir folder(directory);
    folder.setFilter(QDir::Files | QDir::NoSymLinks | QDir::Readable | QDir::Writable);
    folder.setNameFilters({ QStringLiteral("*.jpg"), QStringLiteral("*.JPG") });
    if (_saveIsImageFolder()) {
        _setErrorMessage(tr("The save folder is the image folder: the tagged copies would replace the photographs. "
                            "Choose another save folder."));
    } else if (!folder.entryList().isEmpty()) {
        // Only a warning: a run still starts, and a copy replaces a file of the same name.
        _setErrorMessage(tr("The save folder already contains images."));
    } else {
        _setErrorMessage(QString());
    }
}

void GeoTagController::startTagging()
{
    _setErrorMessage(QString());
    // The flag stays true until the thread has finished, so the folder work below never runs while
    // the worker is writing there.
    if (_inProgress) {
        return;
    }
    // An empty path fails here too, so the TAGGED path is never built from an empty image folder.
    if (!QFileInfo(imageDirectory()).isDir()) {
        _setErrorMessage(tr("Cannot find the image directory."));
        return;
    }
    if (saveDirectory().isEmpty()) {
        QDir tagged(imageDirectory() + QStringLiteral("/TAGGED"));
        // Only a plain folder of our own copies is emptied: through a link the removal would reach
        // whatever folder it points at.
        if (_isNotPlainFolder(QFileInfo(tagged.path()))) {
            _setErrorMessage(tr("%1 is not a plain folder; remove it or choose a save folder").arg(tagged.path()));
            return;
        }
        if (tagged.exists()) {
            tagged.removeRecursively();
        }
        // The worker writes into this folder but does not create it, so it must exist before the
        // thread starts.
        if (!QDir().mkpath(tagged.path())) {
            _setErrorMessage(tr("Couldn't replace the previously tagged images"));
            return;
        }
    } else if (!QFileInfo(saveDirectory()).isDir()) {
        _setErrorMessage(tr("Cannot find the save directory."));
        return;
    } else if (_saveIsImageFolder()) {
        // The photographs themselves are never changed.
        _setErrorMessage(tr("The save folder is the image folder: the tagged copies would replace the photographs. "
                            "Choose another save folder."));
        return;
    }
    if (!_summary.isEmpty()) {
        _summary.clear();
        emit summaryChanged();
    }
    // The worker thread is stopped, so the worker's copy of the paths cannot race with a run.
    _worker->prepareRun();
    _setInProgress(true);
    _workerThread->start();
}

// The in-progress flag stays set while the run winds down, so startTagging refuses a new run until
// then.
void GeoTagController::cancelTagging()
{
    // The worker looks at the flag inside the log parse and before each photograph; the thread's
    // end arrives through finished.
    _worker->cancelTagging();
    _workerThread->quit();
}

void GeoTagController::_workerProgressChanged(double progress)
{
    if (progress != _progress) {
        _progress = progress;
        emit progressChanged(progress);
    }
}

void GeoTagController::_setErrorMessage(const QString& errorMsg)
{
    if (errorMsg != _errorMessage) {
        _errorMessage = errorMsg;
        emit errorMessageChanged(errorMsg);
    }
}

void GeoTagController::_workerError(const QString& errorMsg)
{
    _setErrorMessage(errorMsg);
}

void GeoTagController::_workerRunEnded(int taggedCount, int imageCount, const QStringList& unpaired,
    const QStringList& pairedTwice, const QStringList& noPosition)
{
    QString summary = tr("%1 of %2 photographs tagged").arg(taggedCount).arg(imageCount);
    // Each chained arg fills the lowest marker left, so the names go in last: a %1 inside a file
    // name is then not taken for a marker.
    if (!unpaired.isEmpty()) {
        summary += QLatin1String(". ")
            + tr("Not paired with an event (%1): %2").arg(unpaired.size()).arg(unpaired.join(QLatin1String(", ")));
    }
    if (!pairedTwice.isEmpty()) {
        summary += QLatin1String(". ")
            + tr("Paired with more than one event, the first kept (%1): %2")
                  .arg(pairedTwice.size())
                  .arg(pairedTwice.join(QLatin1String(", ")));
    }
    if (!noPosition.isEmpty()) {
        summary += QLatin1String(". ")
            + tr("Left untagged, the log has no valid position for them (%1): %2")
                  .arg(noPosition.size())
                  .arg(noPosition.join(QLatin1String(", ")));
    }
    if (summary != _summary) {
        _summary = summary;
        emit summaryChanged();
    }
}

// Delivered after the signals the run queued from the same thread, so the error and the summary
// are in place before the page sees the run end.
void GeoTagController::_workerThreadFinished()
{
    _setInProgress(false);
}

void GeoTagController::_setInProgress(bool inProgress)
{
    if (inProgress != _inProgress) {
        _inProgress = inProgress;
        emit inProgressChanged();
    }
}
