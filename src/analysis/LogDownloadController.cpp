#include "LogDownloadController.h"

#include "AppSettings.h"
#include "KVXAppServices.h"
#include "KVXLogEntry.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"
#include "LogTransfer.h"
#include "MultiVehicleManager.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "mavlink_wire.h"
#include "msgs/log_erase.h"
#include "msgs/log_request_data.h"
#include "msgs/log_request_end.h"
#include "msgs/log_request_list.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtQml/QQmlEngine>

#include <algorithm>
#include <optional>

KVX_LOGGING_CATEGORY(LogDownloadControllerLog, "kvx.analyzeview.logdownloadcontroller")

namespace {
constexpr int ardupilotAutopilot = 3; // MAV_AUTOPILOT_ARDUPILOTMEGA
constexpr int px4Autopilot = 12; // MAV_AUTOPILOT_PX4
constexpr int dateCutOffYear = 2010;
constexpr qint64 rateUpdateMsecs = 17;
constexpr double rateWeightNew = 0.05;
constexpr double rateWeightOld = 0.95;
constexpr uint8_t maxDataCount = 90; // LOG_DATA's data field
// A round of gap requests: a lossy chunk leaves a few dozen runs; beyond this many the runs split by
// the fewest received bins are joined, which costs a few repeats and keeps the request count bounded.
constexpr int maxRoundRequests = 32;
// The last bins of a round that announce its end. One lost packet must not hide the end (it would
// cost a whole data wait), so several count; all of them lost is rare.
constexpr int roundTailBins = 3;
// Bins already received that the last request of a round carries behind its gap, so that the end
// of a round of single-bin gaps still shows when the gap's own packet is lost again.
constexpr uint32_t roundPadBins = 2;

bool allCarried(const LogTransfer::Run& run, const QList<uint32_t>& carried)
{
    for (uint32_t bin = run.first; bin < run.end; bin++) {
        if (!carried.contains(bin)) {
            return false;
        }
    }
    return true;
}
} // namespace

LogDownloadController::LogDownloadController(QObject* parent)
    : QObject(parent)
    , _timer(new QTimer(this))
    , _model(new QmlObjectListModel(this))
{
    connect(_timer, &QTimer::timeout, this, &LogDownloadController::_processDownload);
    if (MultiVehicleManager* const vehicles = MultiVehicleManager::instance()) {
        connect(vehicles, &MultiVehicleManager::activeVehicleChanged, this, &LogDownloadController::_setActiveVehicle);
        _setActiveVehicle(vehicles->activeVehicle());
    }
}

// A transfer still running is closed where it stands, its file kept.
LogDownloadController::~LogDownloadController()
{
    _timer->stop();
    if ((_requestingList || _downloadingLogs) && _vehicle) {
        _vehicle->setCommunicationLostEnabled(true);
    }
}

LogDownloadController* LogDownloadController::instance()
{
    LogDownloadController* const controller = KVXProcessWide<LogDownloadController>::instance();
    if (controller) {
        QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    }
    return controller;
}

int LogDownloadController::fileWrites() const
{
    return _finishedFileWrites + (_transfer ? _transfer->fileWrites() : 0);
}

// --- Invokables ---

void LogDownloadController::refresh()
{
    _model->clearAndDeleteContents();
    _listAnswered = false;
    _setListStatus(QString());
    sendListRequest(0, 0xffff);
    if (!_requestingList) {
        _setListStatus(tr("The request for the log list could not be sent to the vehicle."));
    }
}

void LogDownloadController::download(const QString& path)
{
    QString directory = path;
    if (directory.isEmpty()) {
        SettingsManager* const settings = SettingsManager::instance();
        directory = settings && settings->appSettings() ? settings->appSettings()->logSavePath() : QString();
    }
    _timer->stop();
    _endListRequest();
    if (_transfer) {
        _discardTransfer(tr("Canceled"));
    }
    _downloadPath = directory;
    _linkReorders = false;
    if (_downloadPath.isEmpty()) {
        return;
    }
    if (!_downloadPath.endsWith(QDir::separator()) && !_downloadPath.endsWith(QLatin1Char('/'))) {
        _downloadPath += QDir::separator();
    }
    if (KVXLogEntry* const entry = firstSelectedEntry()) {
        entry->setStatus(tr("Waiting"));
    }
    _setDownloadingLogs(true);
    beginNextLog();
}

void LogDownloadController::downloadToFolder(const QUrl& folder)
{
    if (!folder.isLocalFile()) {
        qCWarning(LogDownloadControllerLog) << "Save folder is not a local folder:" << folder.scheme();
        return;
    }
    QString path = folder.toLocalFile();
    // "file:///C:/Logs" names drive C:. Qt drops the slash before a drive letter only on Windows;
    // no folder of another system begins with one, so the rule holds everywhere.
    static const QRegularExpression drive(QStringLiteral("^/[A-Za-z]:(/|$)"));
    if (drive.match(path).hasMatch()) {
        path.remove(0, 1);
    }
    download(path);
}

QUrl LogDownloadController::folderUrl(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

void LogDownloadController::eraseAll()
{
    const bool sent = _send([](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel,
                                uint8_t targetSystem, uint8_t targetComponent) {
        mavlink_pack_log_erase(systemId, componentId, channel, &message, targetSystem, targetComponent);
    });
    if (sent) {
        refresh();
    }
}

void LogDownloadController::cancel()
{
    sendRequestEnd();
    _timer->stop();
    _endListRequest();
    if (_transfer) {
        _discardTransfer(tr("Canceled"));
    }
    clearLogSelection(true);
    _setDownloadingLogs(false);
}

// --- Sending ---

// pack(message, systemId, componentId, channel, targetSystem, targetComponent)
template <typename Pack> bool LogDownloadController::_send(Pack pack)
{
    if (!_vehicle) {
        qCWarning(LogDownloadControllerLog) << "Vehicle Unavailable";
        return false;
    }
    const uint8_t targetSystem = uint8_t(_vehicle->vehicleId());
    const uint8_t targetComponent = uint8_t(_vehicle->defaultComponentId());
    const LogDownloadVehicle::SendResult result
        = _vehicle->send([&](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
              pack(message, systemId, componentId, channel, targetSystem, targetComponent);
          });
    switch (result) {
    case LogDownloadVehicle::SendResult::Sent:
        return true;
    case LogDownloadVehicle::SendResult::NoLink:
        qCWarning(LogDownloadControllerLog) << "Link Unavailable";
        return false;
    case LogDownloadVehicle::SendResult::Failed:
        break;
    }
    qCWarning(LogDownloadControllerLog) << "Failed to send";
    return false;
}

void LogDownloadController::sendListRequest(uint16_t first, uint16_t last)
{
    const bool sent = _send([first, last](mavlink_message_t& message, uint8_t systemId, uint8_t componentId,
                                uint8_t channel, uint8_t targetSystem, uint8_t targetComponent) {
        mavlink_pack_log_request_list(
            systemId, componentId, channel, &message, targetSystem, targetComponent, first, last);
    });
    if (!sent) {
        return;
    }
    _setRequestingList(true);
    _timer->start(_timing.listWaitMsecs);
}

void LogDownloadController::sendDataRequest(uint16_t entryId, uint32_t offset, uint32_t count)
{
    const uint16_t logNumber = uint16_t(entryId + _logNumberOffset);
    _send([logNumber, offset, count](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel,
              uint8_t targetSystem, uint8_t targetComponent) {
        mavlink_pack_log_request_data(
            systemId, componentId, channel, &message, targetSystem, targetComponent, logNumber, offset, count);
    });
}

void LogDownloadController::sendRequestEnd()
{
    _send([](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel, uint8_t targetSystem,
              uint8_t targetComponent) {
        mavlink_pack_log_request_end(systemId, componentId, channel, &message, targetSystem, targetComponent);
    });
}

// --- States ---

void LogDownloadController::_setRequestingList(bool requesting)
{
    if (requesting == _requestingList) {
        return;
    }
    _requestingList = requesting;
    if (_vehicle) {
        _vehicle->setCommunicationLostEnabled(!requesting);
    }
    emit requestingListChanged();
}

void LogDownloadController::_setDownloadingLogs(bool downloading)
{
    if (downloading == _downloadingLogs) {
        return;
    }
    _downloadingLogs = downloading;
    if (_vehicle) {
        _vehicle->setCommunicationLostEnabled(!downloading);
    }
    emit downloadingLogsChanged();
}

void LogDownloadController::_endListRequest()
{
    _setRequestingList(false);
}

// The list request ran its course (rather than being cancelled): an empty list says why it is empty.
void LogDownloadController::_listRequestEnded()
{
    if (!_requestingList) {
        return;
    }
    _endListRequest();
    if (_model->count() == 0) {
        _setListStatus(_listAnswered ? tr("The vehicle has no logs.")
                                     : tr("The vehicle did not answer the request for its log list."));
    }
}

void LogDownloadController::_setListStatus(const QString& status)
{
    if (status != _listStatus) {
        _listStatus = status;
        emit listStatusChanged();
    }
}

// No selected log is left, or the next one cannot be prepared: the vehicle goes back to logging.
void LogDownloadController::_endDownload()
{
    _timer->stop();
    for (int i = 0; i < _model->count(); i++) {
        _model->objectAt<KVXLogEntry*>(i)->setSelected(false);
    }
    emit selectionChanged();
    if (_downloadingLogs) {
        sendRequestEnd();
    }
    _setDownloadingLogs(false);
}

void LogDownloadController::clearLogSelection(bool canceled)
{
    for (int i = 0; i < _model->count(); i++) {
        KVXLogEntry* const entry = _model->objectAt<KVXLogEntry*>(i);
        if (entry->selected()) {
            if (canceled) {
                entry->setStatus(tr("Canceled"));
            }
            entry->setSelected(false);
        }
    }
    emit selectionChanged();
}

KVXLogEntry* LogDownloadController::firstSelectedEntry() const
{
    for (int i = 0; i < _model->count(); i++) {
        KVXLogEntry* const entry = _model->objectAt<KVXLogEntry*>(i);
        if (entry->selected()) {
            return entry;
        }
    }
    return nullptr;
}

// --- Active vehicle ---

void LogDownloadController::_setActiveVehicle(Vehicle* vehicle)
{
    if (vehicle ? vehicle == _activeVehicle : !_vehicleSet) {
        return;
    }
    if (_vehicleSet) {
        _stopForVehicleChange();
        _model->clearAndDeleteContents();
        _setListStatus(QString());
        if (_vehicle) {
            disconnect(_vehicle, nullptr, this, nullptr);
        }
    }
    _activeVehicle = vehicle;
    _vehicleSet = vehicle != nullptr;
    _vehicle = vehicle ? vehicle->service<LogDownloadVehicle>() : nullptr;
    if (_vehicle) {
        connect(_vehicle, &LogDownloadVehicle::logEntry, this, &LogDownloadController::_logEntry);
        connect(_vehicle, &LogDownloadVehicle::logData, this, &LogDownloadController::_logData);
    }
}

// What runs ends as cancel ends it, without LOG_REQUEST_END: the old vehicle may be gone already.
void LogDownloadController::_stopForVehicleChange()
{
    _timer->stop();
    _endListRequest();
    if (_transfer) {
        _discardTransfer(tr("Canceled"));
    }
    if (_downloadingLogs) {
        clearLogSelection(true);
    }
    _setDownloadingLogs(false);
}

// --- List ---

void LogDownloadController::_logEntry(
    uint32_t time_utc, uint32_t size, uint16_t id, uint16_t num_logs, uint16_t /*last_log_num*/)
{
    if (!_requestingList) {
        return;
    }
    _listAnswered = true;
    const bool ardupilot = _vehicle && _vehicle->firmwareType() == ardupilotAutopilot;
    if (_model->count() == 0 && num_logs > 0) {
        _logNumberOffset = ardupilot ? 1 : 0;
        for (uint16_t i = 0; i < num_logs; i++) {
            _model->append(new KVXLogEntry(i, QDateTime(), 0, false, _model));
        }
    }
    if (num_logs == 0) {
        _timer->stop();
        _listRequestEnded();
    } else if (!(ardupilot && size == 0)) {
        const uint16_t index = uint16_t(id - _logNumberOffset);
        if (index >= _model->count()) {
            qCWarning(LogDownloadControllerLog) << "Received log entry for out-of-bound index:" << index;
        } else {
            KVXLogEntry* const entry = _model->objectAt<KVXLogEntry*>(index);
            entry->setSize(size);
            entry->setTime(QDateTime::fromSecsSinceEpoch(qint64(time_utc)));
            entry->setReceived(true);
            entry->setStatus(tr("Available"));
            // Only an entry that filled a row counts as progress: a vehicle that keeps answering
            // with an empty entry must not keep the list request alive for ever.
            _retries = 0;
        }
    }
    for (int i = 0; i < _model->count(); i++) {
        if (!_model->objectAt<KVXLogEntry*>(i)->received()) {
            _timer->start(_timing.dataWaitMsecs);
            return;
        }
    }
    _timer->stop();
    _listRequestEnded();
}

void LogDownloadController::_processDownload()
{
    if (_requestingList) {
        checkListGaps();
    } else if (_downloadingLogs) {
        checkDataGaps();
    }
}

void LogDownloadController::checkListGaps()
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < _model->count(); i++) {
        if (!_model->objectAt<KVXLogEntry*>(i)->received()) {
            if (first < 0) {
                first = i;
            }
            last = i;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0) {
        _timer->stop();
        _listRequestEnded();
        return;
    }
    if (_retries++ < maxListRetries) {
        sendListRequest(uint16_t(first + _logNumberOffset), uint16_t(last + _logNumberOffset));
        return;
    }
    for (int i = 0; i < _model->count(); i++) {
        KVXLogEntry* const entry = _model->objectAt<KVXLogEntry*>(i);
        if (!entry->received()) {
            entry->setStatus(tr("Error"));
        }
    }
    _timer->stop();
    _endListRequest();
    qCWarning(LogDownloadControllerLog) << "Too many errors retreiving log list. Giving up.";
}

// --- Download ---

void LogDownloadController::beginNextLog()
{
    _timer->stop();
    if (!openNextLogFile()) {
        _endDownload();
        return;
    }
    _retries = 0;
    _requestMissing({});
    _timer->start(_timing.dataWaitMsecs);
}

bool LogDownloadController::openNextLogFile()
{
    if (_transfer) {
        _previousLogId = _transfer->logId();
    }
    _transfer.reset();
    KVXLogEntry* entry = firstSelectedEntry();
    // A log whose entry never arrived has nothing to ask for: it is skipped.
    while (entry && entry->size() == 0) {
        entry->setSelected(false);
        entry->setStatus(tr("Error"));
        emit selectionChanged();
        entry = firstSelectedEntry();
    }
    if (!entry) {
        return false;
    }
    entry->setSelected(false);
    emit selectionChanged();

    const QString fileName = _uniqueFileName(_fileNameFor(*entry));
    _transfer = std::make_unique<LogTransfer>(*entry, _downloadPath + fileName, fileName);
    switch (_transfer->open()) {
    case LogTransfer::OpenResult::Opened:
        return true;
    case LogTransfer::OpenResult::CreateFailed:
        qCWarning(LogDownloadControllerLog) << "Failed to create log file:" << fileName;
        break;
    case LogTransfer::OpenResult::SizeFailed:
        qCWarning(LogDownloadControllerLog) << "Failed to allocate space for log file:" << fileName;
        break;
    }
    entry->setStatus(tr("Error"));
    _transfer.reset();
    return false;
}

// Built from numbers and the date only, so a name never leaves the chosen folder.
QString LogDownloadController::_fileNameFor(const KVXLogEntry& entry) const
{
    const QDateTime time = entry.time();
    const QString date = !time.isValid() || time.date().year() < dateCutOffYear
        ? QStringLiteral("UnknownDate")
        : time.toString(QStringLiteral("yyyy-M-d-hh-mm-ss"));
    QString extension = QStringLiteral(".bin");
    if (_vehicle && _vehicle->firmwareType() == px4Autopilot) {
        const std::optional<int> logger = _vehicle->intParameter(QStringLiteral("SYS_LOGGER"));
        extension = logger && *logger == 0 ? QStringLiteral(".px4log") : QStringLiteral(".ulg");
    }
    return QStringLiteral("log_%1_%2%3").arg(entry.id()).arg(date, extension);
}

QString LogDownloadController::_uniqueFileName(const QString& fileName) const
{
    if (!QFileInfo::exists(_downloadPath + fileName)) {
        return fileName;
    }
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    const QString stem = fileName.left(dot);
    const QString extension = fileName.mid(dot + 1);
    for (int n = 1;; n++) {
        const QString numbered = QStringLiteral("%1_%2.%3").arg(stem).arg(n).arg(extension);
        if (!QFileInfo::exists(_downloadPath + numbered)) {
            return numbered;
        }
    }
}

void LogDownloadController::_logData(uint32_t ofs, uint16_t id, uint8_t count, const uint8_t* data)
{
    if (!_downloadingLogs || !_transfer) {
        return;
    }
    const std::optional<uint32_t> bin = _acceptedBin(ofs, id, count);
    if (!bin) {
        return;
    }
    const bool repeat = _transfer->binReceived(*bin);
    if (!repeat && !_linkReorders && _transfer->breaksOrder(*bin)) {
        // Order tells nothing on this link: from here only the timer and packets running into
        // received bins reveal gaps.
        qCDebug(LogDownloadControllerLog) << "The link reorders log data";
        _linkReorders = true;
    }
    // The file never grows past the log.
    const uint32_t bytes = std::min<uint32_t>(count, _transfer->logSize() - ofs);
    if (!_writePacket(ofs, data, bytes)) {
        return;
    }
    _transfer->setBinReceived(*bin);
    _transfer->noteBinArrived(*bin);
    _transfer->bytesWritten += bytes;
    _transfer->rateBytes += bytes;
    refreshRateText();
    _retries = 0;
    _timer->start(_timing.dataWaitMsecs);
    if (_transfer->chunkComplete()) {
        if (_transfer->lastChunk()) {
            _completeLog();
        } else {
            _advanceChunk();
        }
    } else if (!_linkReorders) {
        if (_transfer->endsRound(*bin)) {
            // The vehicle has answered the round up to here: what is missing before was lost. What
            // follows may still be on its way; it is asked for again only with a loss before it, so
            // a chunk without loss costs no request beyond its own.
            const QList<uint32_t> after = _transfer->binsAfter(*bin);
            if (_transfer->missingBesides(after)) {
                _requestMissing(after);
            }
        }
    } else if (!repeat && !_transfer->awaitingGap() && _transfer->binReceived(*bin + 1)) {
        // Packets run into bins already here: what lies behind is lost, ask for it now. A repeat
        // tells nothing new, and while the gap asked for last has not begun to arrive its packets
        // are still on the way: asking again then would answer reordered packets with ever more
        // requests.
        checkDataGaps();
    }
}

// The bin of the current chunk the packet fills, or none when it is dropped (a packet that
// could not be written faithfully also ends the log).
std::optional<uint32_t> LogDownloadController::_acceptedBin(uint32_t ofs, uint16_t id, uint8_t count)
{
    const uint16_t logId = uint16_t(id - _logNumberOffset);
    if (logId != _transfer->logId()) {
        // The rest of a burst of the log that ended before is expected; anything else is not.
        if (!_previousLogId || logId != *_previousLogId) {
            qCWarning(LogDownloadControllerLog) << "Received log data for wrong log";
        }
        return std::nullopt;
    }
    if (ofs % LogTransfer::binBytes != 0) {
        qCWarning(LogDownloadControllerLog) << "Ignored misaligned incoming packet @" << ofs;
        return std::nullopt;
    }
    if (count == 0) {
        // Carries nothing to write, whatever its offset.
        qCDebug(LogDownloadControllerLog) << "Ignored empty packet @" << ofs;
        return std::nullopt;
    }
    // Either would write bytes the log does not have, or read past the message's data field.
    if (ofs >= _transfer->logSize()) {
        qCWarning(LogDownloadControllerLog) << "Received log offset greater than expected";
        _failLog();
        return std::nullopt;
    }
    if (count > maxDataCount) {
        qCWarning(LogDownloadControllerLog) << "Received log data count greater than the packet holds:" << count;
        _failLog();
        return std::nullopt;
    }
    const uint32_t chunk = ofs / LogTransfer::chunkBytes;
    if (chunk != _transfer->chunk()) {
        // Repeats of the chunk just completed still arrive after it; a chunk ahead is a fault.
        if (chunk + 1 != _transfer->chunk()) {
            qCWarning(LogDownloadControllerLog)
                << "Ignored packet for out of order chunk actual:expected" << chunk << _transfer->chunk();
        }
        return std::nullopt;
    }
    const uint32_t bin = (ofs - chunk * LogTransfer::chunkBytes) / LogTransfer::binBytes;
    if (bin >= _transfer->binCount()) {
        qCWarning(LogDownloadControllerLog) << "Out of range bin received";
        return std::nullopt;
    }
    return bin;
}

bool LogDownloadController::_writePacket(uint32_t ofs, const uint8_t* data, uint32_t bytes)
{
    switch (_transfer->write(ofs, data, bytes)) {
    case LogTransfer::WriteResult::Written:
        return true;
    case LogTransfer::WriteResult::SeekFailed:
        qCWarning(LogDownloadControllerLog) << "Error while seeking log file offset";
        break;
    case LogTransfer::WriteResult::WriteFailed:
        qCWarning(LogDownloadControllerLog) << "Error while writing log file chunk";
        break;
    }
    _failLog();
    return false;
}

void LogDownloadController::checkDataGaps()
{
    if (!_transfer) {
        return;
    }
    if (_transfer->chunkComplete()) {
        if (_transfer->lastChunk()) {
            _completeLog();
        } else {
            _advanceChunk();
        }
        return;
    }
    _retries++;
    if (qint64(_retries) * _timing.dataWaitMsecs >= _timing.stallMsecs) {
        // The vehicle has stopped answering: end the download rather than ask forever.
        qCWarning(LogDownloadControllerLog) << "No log data received, giving up on" << _transfer->fileName();
        _transfer->setFailed();
        _discardTransfer(tr("Error"));
        _endDownload();
        return;
    }
    refreshRateText();
    if (!_linkReorders) {
        _requestMissing({});
        return;
    }
    const LogTransfer::Gap gap = _transfer->firstGap();
    _transfer->setAwaitedGap(gap);
    sendDataRequest(uint16_t(_transfer->logId()),
        (_transfer->chunk() * LogTransfer::binsPerChunk + gap.first) * LogTransfer::binBytes,
        (gap.end - gap.first) * LogTransfer::binBytes);
}

void LogDownloadController::_advanceChunk()
{
    _transfer->nextChunk();
    _requestMissing({});
}

// Every missing run of the chunk at once, each its own request (never more than the chunk). A
// vehicle that serves one request at a time and drops it for the next still answers the last of
// them, and the next round asks again for the rest.
void LogDownloadController::_requestMissing(const QList<uint32_t>& carried)
{
    QList<LogTransfer::Run> runs = _transfer->missingRuns(maxRoundRequests);
    if (runs.isEmpty()) {
        return;
    }
    // A run that ends the chunk has no bins behind it to show its end: it goes first, so that the
    // round closes behind a run that has them.
    if (runs.size() > 1 && runs.last().end == _transfer->binCount()) {
        runs.prepend(runs.takeLast());
    }
    // The padding goes behind the last run that is asked for anew: bins carried from the round
    // before may still arrive from it, so they cannot show this round's end.
    qsizetype last = runs.size() - 1;
    while (last > 0 && allCarried(runs[last], carried)) {
        last--;
    }
    uint32_t limit = _transfer->binCount();
    for (const LogTransfer::Run& run : std::as_const(runs)) {
        if (run.first >= runs[last].end) {
            limit = std::min(limit, run.first);
        }
    }
    runs[last].end = std::min(runs[last].end + roundPadBins, limit);
    const uint32_t chunkBin = _transfer->chunk() * LogTransfer::binsPerChunk;
    for (const LogTransfer::Run& run : std::as_const(runs)) {
        sendDataRequest(uint16_t(_transfer->logId()), (chunkBin + run.first) * LogTransfer::binBytes,
            (run.end - run.first) * LogTransfer::binBytes);
    }
    _transfer->beginRound(runs, carried, roundTailBins);
}

// Every bin is here: "Downloaded" once the file holds all of it, then the next log.
void LogDownloadController::_completeLog()
{
    KVXLogEntry* const entry = _transfer->entry();
    if (!_transfer->finish()) {
        qCWarning(LogDownloadControllerLog) << "Error while writing log file chunk";
        _failLog();
        return;
    }
    if (entry && !_transfer->failed()) {
        entry->setStatus(tr("Downloaded"));
    }
    _finishedFileWrites += _transfer->fileWrites();
    beginNextLog();
}

// The log in progress ends with "Error" and no file; the download goes on with the next log.
void LogDownloadController::_failLog()
{
    _transfer->setFailed();
    _discardTransfer(tr("Error"));
    beginNextLog();
}

void LogDownloadController::_discardTransfer(const QString& status)
{
    if (KVXLogEntry* const entry = _transfer->entry()) {
        entry->setStatus(status);
    }
    _transfer->removeFile();
    _finishedFileWrites += _transfer->fileWrites();
    _previousLogId = _transfer->logId();
    _transfer.reset();
}

void LogDownloadController::refreshRateText()
{
    if (_transfer->failed() || _transfer->rateTimer.elapsed() < rateUpdateMsecs) {
        return;
    }
    const double seconds = double(_transfer->rateTimer.elapsed()) / 1000.0;
    _transfer->rateAverage
        = (double(_transfer->rateBytes) / seconds) * rateWeightNew + _transfer->rateAverage * rateWeightOld;
    _transfer->rateBytes = 0;
    if (KVXLogEntry* const entry = _transfer->entry()) {
        entry->setStatus(QStringLiteral("%1 (%2/s)")
                             .arg(KVXAppServices::localizedByteSize(_transfer->bytesWritten),
                                 KVXAppServices::localizedByteSize(quint64(_transfer->rateAverage))));
    }
    _transfer->rateTimer.restart();
}
