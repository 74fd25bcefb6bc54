/*
 * Runs a log playback worker on its own thread and represents it on the GUI thread. Requests such
 * as connect, play and seek are posted and return at once; their outcome arrives as queued worker
 * reports, passed on as the link's signals. The start, pause and disconnect reports also switch
 * automatic connections and telemetry recording, with _suspended and _suspendedReason remembering
 * what this link has to undo.
 */
#include "LogReplayLink.h"

#include "KVXLoggingCategory.h"
#include "LinkManager.h"
#include "LogReplayConfiguration.h"
#include "LogReplayWorker.h"
#include "MAVLinkProtocol.h"
#include "VehicleCountSource.h"
#include "mavlink_wire.h"

#include <QtCore/QThread>

KVX_LOGGING_CATEGORY(LogReplayLinkLog, "kvx.comms.logreplaylink")

LogReplayLink::LogReplayLink(const SharedLinkConfigurationPtr& config, QObject* parent)
    : LinkInterface(config, parent)
    , _logReplayConfig(qobject_cast<LogReplayConfiguration*>(config.get()))
{
    const QString filename = _logReplayConfig ? _logReplayConfig->filename() : QString();
    // No parent: it is moved to the thread, and the thread's end deletes it.
    _worker = new LogReplayWorker(filename);
    _workerThread = new QThread(this);
    _workerThread->setObjectName(QStringLiteral("LogReplay_%1").arg(config ? config->name() : QString()));
    _worker->moveToThread(_workerThread);

    // The started signal comes from the new thread before its event loop runs, so setup has made
    // the timer and started the clock before any posted request is handled.
    QObject::connect(_workerThread, &QThread::started, _worker, &LogReplayWorker::setup);
    QObject::connect(_workerThread, &QThread::finished, _worker, &QObject::deleteLater);

    const auto queued = Qt::QueuedConnection;
    QObject::connect(_worker, &LogReplayWorker::connected, this, &LogReplayLink::_onConnected, queued);
    QObject::connect(_worker, &LogReplayWorker::disconnected, this, &LogReplayLink::_onDisconnected, queued);
    QObject::connect(_worker, &LogReplayWorker::errorOccurred, this, &LogReplayLink::_onErrorOccurred, queued);
    QObject::connect(_worker, &LogReplayWorker::dataReceived, this, &LogReplayLink::_onDataReceived, queued);
    QObject::connect(_worker, &LogReplayWorker::logFileStats, this, &LogReplayLink::logFileStats, queued);
    QObject::connect(_worker, &LogReplayWorker::playbackStarted, this, &LogReplayLink::_onPlaybackStarted, queued);
    QObject::connect(_worker, &LogReplayWorker::playbackPaused, this, &LogReplayLink::_onPlaybackPaused, queued);
    QObject::connect(_worker, &LogReplayWorker::playbackAtEnd, this, &LogReplayLink::playbackAtEnd, queued);
    QObject::connect(_worker, &LogReplayWorker::playbackPercentCompleteChanged, this,
        &LogReplayLink::playbackPercentCompleteChanged, queued);
    QObject::connect(_worker, &LogReplayWorker::currentLogTimeSecs, this, &LogReplayLink::currentLogTimeSecs, queued);

    _workerThread->start(QThread::TimeCriticalPriority);
}

LogReplayLink::~LogReplayLink()
{
    // Posted because the read timer must be stopped on its own thread. If the loop quits before
    // handling it, the worker's destructor closes the log.
    QMetaObject::invokeMethod(_worker, &LogReplayWorker::disconnectFromLog, Qt::QueuedConnection);
    _workerThread->quit();
    if (!_workerThread->wait(threadWaitMsecs)) {
        qCWarning(LogReplayLinkLog) << "Failed to wait for LogReplay Thread to close";
        // Destroying a running thread would abort the process: it is let go and deletes itself,
        // and the worker with it, when it ends.
        _workerThread->setParent(nullptr);
        QObject::connect(_workerThread, &QThread::finished, _workerThread, &QObject::deleteLater);
    }
    // The suspension is not lifted here: a link is dropped only after its disconnected report,
    // which lifted it, or with the link manager itself, which must not be reached while it dies.
}

// True means only that the request was posted. The outcome comes as connected, or as disconnected
// when a vehicle is active or the log cannot be opened.
bool LogReplayLink::connect()
{
    // The vehicles live on this thread: the worker is told, not left to look.
    const bool activeVehicle = VehicleCountSource::activeVehicleExists();
    LogReplayWorker* const worker = _worker;
    QMetaObject::invokeMethod(
        worker, [worker, activeVehicle] { worker->connectToLog(activeVehicle); }, Qt::QueuedConnection);
    return true;
}

void LogReplayLink::disconnect()
{
    QMetaObject::invokeMethod(_worker, &LogReplayWorker::disconnectFromLog, Qt::QueuedConnection);
}

// Reads the worker's flag directly, so it can change before the matching queued report arrives
// here.
bool LogReplayLink::isConnected() const
{
    return _worker->isConnected();
}

void LogReplayLink::play()
{
    QMetaObject::invokeMethod(_worker, &LogReplayWorker::play, Qt::QueuedConnection);
}

void LogReplayLink::pause()
{
    QMetaObject::invokeMethod(_worker, &LogReplayWorker::pause, Qt::QueuedConnection);
}

// At speed 2, a frame recorded 500 ms after the pacing base is due after 250 ms. Zero, negative
// and non-finite speeds are ignored by the worker.
void LogReplayLink::setPlaybackSpeed(double playbackSpeed)
{
    LogReplayWorker* const worker = _worker;
    QMetaObject::invokeMethod(
        worker, [worker, playbackSpeed] { worker->setPlaybackSpeed(playbackSpeed); }, Qt::QueuedConnection);
}

// The percentage is of the log's time, not its bytes: 25 in a 200 second log asks for the first
// frame stamped at least 50 seconds after the start.
void LogReplayLink::movePlayhead(double percentComplete)
{
    LogReplayWorker* const worker = _worker;
    QMetaObject::invokeMethod(
        worker, [worker, percentComplete] { worker->movePlayhead(percentComplete); }, Qt::QueuedConnection);
}

void LogReplayLink::_writeBytes(const QByteArray& bytes)
{
    Q_UNUSED(bytes)
}

void LogReplayLink::_onConnected()
{
    emit connected();
}

// The worker disconnects without a playbackPaused report, so the suspension is lifted here too,
// before listeners react to the signal.
void LogReplayLink::_onDisconnected()
{
    _allowConnectionsAndLogging();
    emit disconnected();
}

// Not every error ends playback: the notice of a skipped record comes this way as well.
void LogReplayLink::_onErrorOccurred(const QString& errorString)
{
    qCWarning(LogReplayLinkLog) << "Error:" << errorString;
    const QString name = linkConfiguration() ? linkConfiguration()->name() : QString();
    emit communicationError(tr("Log Replay Link Error"), tr("Link: %1, %2.").arg(name, errorString));
}

void LogReplayLink::_onDataReceived(const QByteArray& data)
{
    emit bytesReceived(this, data);
}

// The worker reports the start from play() and sends frames from its timer later, so the
// suspension and parser reset precede the pass's first frame.
void LogReplayLink::_onPlaybackStarted()
{
    _suspendConnectionsAndLogging();
    if (mavlinkChannelIsSet()) {
        // The incomplete last frame of an earlier pass must not swallow the first frame of this one.
        mavlink_get_channel_status(mavlinkChannel())->parse_state = MAVLINK_PARSE_STATE_IDLE;
    }
    emit playbackStarted();
}

void LogReplayLink::_onPlaybackPaused()
{
    _allowConnectionsAndLogging();
    emit playbackPaused();
}

// Can run while already suspended, since play() during playback reports another start; the reason
// comparison then recognises the link's own suspension.
void LogReplayLink::_suspendConnectionsAndLogging()
{
    _suspended = true;
    if (LinkManager* const manager = LinkManager::instance()) {
        // Another suspension (shutdown, firmware upgrade) is left as it is, and not lifted later.
        if (!manager->connectionsSuspended() || manager->connectionsSuspendedReason() == _suspendedReason) {
            _suspendedReason = tr("Connect not allowed during Flight Data replay.");
            manager->setConnectionsSuspended(_suspendedReason);
        }
    }
    if (MAVLinkProtocol* const protocol = MAVLinkProtocol::instance()) {
        protocol->suspendLogForReplay(true);
    }
}

void LogReplayLink::_allowConnectionsAndLogging()
{
    // Pause reports also come when nothing was playing; without this check they would turn
    // recording back on though this link had not stopped it.
    if (!_suspended) {
        return;
    }
    _suspended = false;
    // The reason is empty if the connections were already suspended for another cause. If the text
    // has changed since, someone else's suspension is in force and stays.
    if (!_suspendedReason.isEmpty()) {
        LinkManager* const manager = LinkManager::instance();
        if (manager && manager->connectionsSuspended() && manager->connectionsSuspendedReason() == _suspendedReason) {
            manager->setConnectionsAllowed();
        }
        _suspendedReason.clear();
    }
    if (MAVLinkProtocol* const protocol = MAVLinkProtocol::instance()) {
        protocol->suspendLogForReplay(false);
    }
}
