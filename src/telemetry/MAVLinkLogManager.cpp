/*
 * Keeps a list of log files in step with a stream from the vehicle, a chain of uploads, and
 * deletion. A start opens the file first and then commands the vehicle; incoming data goes to the
 * writer until a stop, a refusal or a write error drops it. A finished log can be selected for
 * upload automatically. uploadLog starts at most one upload per call, and the end of an upload
 * calls it again until no selected entry is left. The writer and the current-upload pointer tell
 * the methods what is running.
 */
#include "MAVLinkLogManager.h"

#include "AppSettings.h"
#include "Fact.h"
#include "KVXLoggingCategory.h"
#include "MAVLinkLogFiles.h"
#include "QmlObjectListModel.h"
#include "ULogStreamWriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

KVX_LOGGING_CATEGORY(MAVLinkLogManagerLog, "kvx.vehicle.mavlinklogmanager")

namespace {

constexpr int px4Autopilot = 12; // MAV_AUTOPILOT_PX4
constexpr int resultAccepted = 0;
constexpr int resultDenied = 2;
const QString logExtension = QStringLiteral(".ulg");
const QString defaultDescription = QStringLiteral("Korvane Session");

QHttpPart textPart(const QString& name, const QString& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    return part;
}

} // namespace

const QString MAVLinkLogManager::defaultUploadURL = QStringLiteral("https://logs.px4.io/upload");

MAVLinkLogManager::MAVLinkLogManager(TelemetryServiceVehicle& vehicle, AppSettings* appSettings, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _appSettings(appSettings)
    , _logFiles(new QmlObjectListModel(this))
{
    _loadSettings();
    if (!_appSettings) {
        return;
    }
    _logDirectory = _appSettings->logSavePath();
    // No save directory chosen: nothing to list or stream into (the application says so itself).
    if (_logDirectory.isEmpty()) {
        qCDebug(MAVLinkLogManagerLog) << "No log directory; streamed logs are off";
        return;
    }
    if (!QDir().mkpath(_logDirectory)) {
        qCWarning(MAVLinkLogManagerLog) << "Could not create MAVLink log download path:" << _logDirectory;
        _logDirectory.clear();
        return;
    }
    const QFileInfoList files
        = QDir(_logDirectory).entryInfoList({ QStringLiteral("*") + logExtension }, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        _insertLogEntry(new MAVLinkLogFiles(this, file.filePath()));
    }
    // Logs already on disk are listed for any firmware, but only a PX4 vehicle is followed for
    // arming and log data.
    if (_px4()) {
        connect(&_vehicle, &TelemetryServiceVehicle::armedChanged, this, &MAVLinkLogManager::_armedChanged);
        connect(&_vehicle, &TelemetryServiceVehicle::logData, this, &MAVLinkLogManager::_mavlinkLogData);
        emit canStartLogChanged();
    }
}

// Defined here, where ULogStreamWriter is a complete type: the header only declares it, and
// std::unique_ptr needs the full type to delete it.
MAVLinkLogManager::~MAVLinkLogManager() = default;

// The defaults given here replace the initial values in the header, so a first run has public logs
// on although the field starts as false. Feedback is not among the settings: it lasts only as long
// as the manager.
void MAVLinkLogManager::_loadSettings()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    _emailAddress = settings.value(QStringLiteral("Email")).toString();
    _description = settings.value(QStringLiteral("Description"), defaultDescription).toString();
    _uploadURL = settings.value(QStringLiteral("LogURL"), defaultUploadURL).toString();
    // The default passed to value() covers only a missing key, not an empty string stored under
    // it.
    if (_uploadURL.isEmpty()) {
        _uploadURL = defaultUploadURL;
    }
    _videoURL = settings.value(QStringLiteral("VideoURL")).toString();
    _enableAutoUpload = settings.value(QStringLiteral("EnableAutoUpload"), true).toBool();
    _enableAutoStart = settings.value(QStringLiteral("EnableAutoStart"), false).toBool();
    _deleteAfterUpload = settings.value(QStringLiteral("EnableDelete"), false).toBool();
    _windSpeed = settings.value(QStringLiteral("WindSpeed"), -1).toInt();
    _rating = settings.value(QStringLiteral("RateKey"), QStringLiteral("notset")).toString();
    _publicLog = settings.value(QStringLiteral("PublicLog"), true).toBool();
}

void MAVLinkLogManager::_storeSetting(const char* key, const QVariant& value)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    settings.setValue(QLatin1String(key), value);
}

// Generates a setter that ignores an unchanged value, and otherwise updates the member, writes it
// to the settings and then emits, so a slot reading the property already finds the new value.
#define KVX_LOG_SETTER(Setter, member, Type, key, signal)                                                              \
    void MAVLinkLogManager::Setter(Type value)                                                                         \
    {                                                                                                                  \
        if (member == value) {                                                                                         \
            return;                                                                                                    \
        }                                                                                                              \
        member = value;                                                                                                \
        _storeSetting(key, member);                                                                                    \
        emit signal();                                                                                                 \
    }

KVX_LOG_SETTER(setEmailAddress, _emailAddress, const QString&, "Email", emailAddressChanged)
KVX_LOG_SETTER(setDescription, _description, const QString&, "Description", descriptionChanged)
KVX_LOG_SETTER(setVideoURL, _videoURL, const QString&, "VideoURL", videoURLChanged)
KVX_LOG_SETTER(setEnableAutoUpload, _enableAutoUpload, bool, "EnableAutoUpload", enableAutoUploadChanged)
KVX_LOG_SETTER(setEnableAutoStart, _enableAutoStart, bool, "EnableAutoStart", enableAutoStartChanged)
KVX_LOG_SETTER(setDeleteAfterUpload, _deleteAfterUpload, bool, "EnableDelete", deleteAfterUploadChanged)
KVX_LOG_SETTER(setWindSpeed, _windSpeed, int, "WindSpeed", windSpeedChanged)
KVX_LOG_SETTER(setRating, _rating, const QString&, "RateKey", ratingChanged)
KVX_LOG_SETTER(setPublicLog, _publicLog, bool, "PublicLog", publicLogChanged)

#undef KVX_LOG_SETTER

void MAVLinkLogManager::setUploadURL(QString url)
{
    // Replaced before the comparison, so clearing the field while the default is in use changes
    // nothing and this setter never stores an empty URL.
    if (url.isEmpty()) {
        url = defaultUploadURL;
    }
    if (url == _uploadURL) {
        return;
    }
    _uploadURL = url;
    _storeSetting("LogURL", _uploadURL);
    emit uploadURLChanged();
}

void MAVLinkLogManager::setFeedback(const QString& feedback)
{
    if (feedback != _feedback) {
        _feedback = feedback;
        emit feedbackChanged();
    }
}

bool MAVLinkLogManager::_px4() const
{
    return _vehicle.firmwareType() == px4Autopilot;
}

bool MAVLinkLogManager::_persistenceDisabled() const
{
    return !_appSettings || _appSettings->disableAllPersistence()->rawValue().toBool();
}

// Keeps the list sorted by name. The names made here start with the zero-padded vehicle id
// followed by date and time, so the order is by vehicle and then oldest first: "002-..." comes
// after "001-...". An entry whose name equals an existing one goes behind it.
void MAVLinkLogManager::_insertLogEntry(MAVLinkLogFiles* entry)
{
    connect(entry, &MAVLinkLogFiles::selectedChanged, this, &MAVLinkLogManager::selectedCountChanged);
    for (int i = 0; i < _logFiles->count(); i++) {
        const auto* const other = qobject_cast<MAVLinkLogFiles*>(_logFiles->get(i));
        if (other && other->name() > entry->name()) {
            _logFiles->insert(i, entry);
            return;
        }
    }
    _logFiles->append(entry);
}

QString MAVLinkLogManager::_logPath(const MAVLinkLogFiles* entry) const
{
    return _logDirectory + QLatin1Char('/') + entry->name() + logExtension;
}

bool MAVLinkLogManager::_openNewLogFile()
{
    // A stream given up for a new one is no longer written: its entry can be picked again.
    if (_writerEntry) {
        _writerEntry->setWriting(false);
    }
    _writer.reset();
    _writerEntry = nullptr;
    if (_logDirectory.isEmpty()) {
        return false;
    }
    // Vehicle 7 gives a name starting with "007-"; the milliseconds at the end keep two starts
    // within one second from sharing a name.
    const QString fileName = QStringLiteral("%1/%2-%3%4")
                                 .arg(_logDirectory)
                                 .arg(_vehicle.vehicleId(), 3, 10, QLatin1Char('0'))
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss-zzz")))
                                 .arg(logExtension);
    auto writer = std::make_unique<ULogStreamWriter>(fileName);
    if (!writer->open()) {
        qCWarning(MAVLinkLogManagerLog) << "Failed to open file for writing:" << writer->errorString();
        qCWarning(MAVLinkLogManagerLog) << "Could not create MAVLink log file:" << fileName;
        return false;
    }
    auto* const entry = new MAVLinkLogFiles(this, fileName, true);
    entry->setWriting(true);
    writer->setSizeChanged([entry](quint32 size) { entry->setSize(size); });
    _writer = std::move(writer);
    _writerEntry = entry;
    _insertLogEntry(entry);
    emit logFilesChanged();
    return true;
}

bool MAVLinkLogManager::_startStream()
{
    // The file has to be open before the vehicle is told to start, or the first data would be
    // dropped by _mavlinkLogData, which needs a writer. If it cannot be opened, the vehicle gets
    // no command.
    if (!_openNewLogFile()) {
        return false;
    }
    _sendLoggingCommand(commandLoggingStart);
    // Set without waiting for the acknowledgement; _mavCommandResult takes it back when the start
    // is refused.
    _logRunning = true;
    emit logRunningChanged();
    return true;
}

void MAVLinkLogManager::startLogging()
{
    if (_persistenceDisabled() || !_px4() || _loggingDenied) {
        return;
    }
    _startStream();
}

void MAVLinkLogManager::_finishStream()
{
    if (!_writer) {
        return;
    }
    _writer->close();
    if (_writerEntry) {
        _writerEntry->setWriting(false);
        if (_enableAutoUpload) {
            // While another upload runs the entry only stays selected; _uploadFinished calls
            // uploadLog, which can then pick it up.
            _writerEntry->setSelected(true);
            if (!uploading()) {
                uploadLog();
            }
        }
    }
    _writer.reset();
    _writerEntry = nullptr;
    _logRunning = false;
    emit logRunningChanged();
}

void MAVLinkLogManager::stopLogging()
{
    if (_px4()) {
        _sendLoggingCommand(commandLoggingStop);
    }
    _finishStream();
}

void MAVLinkLogManager::_armedChanged(bool armed)
{
    if (armed) {
        // A log started by hand before arming already holds this flight: a second start would give
        // the vehicle's running stream, without its header, to a new file.
        if (_logRunning) {
            return;
        }
        if (_enableAutoStart && !_persistenceDisabled() && !_loggingDenied) {
            _startStream();
        }
    } else if (_logRunning && _enableAutoStart) {
        // With the automatic start on, disarming also ends a log that was started by hand; with it
        // off, such a log runs on after disarming.
        stopLogging();
    }
}

void MAVLinkLogManager::_sendLoggingCommand(int command)
{
    _vehicle.sendCommand(
        _vehicle.defaultComponentId(), command, {}, this, [this](const TelemetryServiceVehicle::CommandResult& result) {
            _mavCommandResult(result.command, result.result);
        });
}

void MAVLinkLogManager::_mavCommandResult(int command, int result)
{
    if (result == resultAccepted) {
        return;
    }
    if (command == commandLoggingStop) {
        qCWarning(MAVLinkLogManagerLog) << "Stop MAVLink log command failed.";
        return;
    }
    if (command != commandLoggingStart) {
        return;
    }
    if (result == resultDenied) {
        // Stays set for the life of the manager, since nothing resets it: startLogging and arming
        // then no longer send the command, and canStartLog turns false. Other failures leave a
        // later attempt possible.
        _loggingDenied = true;
        emit canStartLogChanged();
        qCWarning(MAVLinkLogManagerLog) << "Start MAVLink log command denied.";
    } else {
        qCWarning(MAVLinkLogManagerLog) << "Start MAVLink log command failed:" << result;
    }
    if (_writer) {
        // A refused start drops its file and its row. The writer is closed before the file is
        // removed, since some platforms such as Windows can refuse to delete an open file.
        _writer->close();
        if (_writerEntry) {
            _removeLogFile(_writerEntry);
        }
        _writer.reset();
        _writerEntry = nullptr;
    }
    _logRunning = false;
    emit logRunningChanged();
}

void MAVLinkLogManager::_mavlinkLogData(uint16_t sequence, uint8_t firstMessage, const QByteArray& data)
{
    // Data can arrive with no stream open, for example after a stop; the entry is checked as well
    // because its QPointer turns null when the entry is deleted.
    if (!_writer || !_writer->exists() || !_writerEntry) {
        return;
    }
    if (_writer->processStreamData(sequence, firstMessage, data)) {
        return;
    }
    qCWarning(MAVLinkLogManagerLog) << "Error writing MAVLink log file:" << _writer->fileName();
    // A write error ends the stream on both sides: the writer goes first so that further data is
    // ignored, then the vehicle is told to stop. The file is not removed, nor selected for upload.
    _writer->close();
    _writer.reset();
    _writerEntry = nullptr;
    _logRunning = false;
    _sendLoggingCommand(commandLoggingStop);
    emit logRunningChanged();
}

// Starts the upload of the first selected entry that can be posted, and returns. Each selected
// entry it reaches is deselected, so the next call moves on: with A (already uploaded), B and C
// selected, the first call drops A and posts B, the end of B brings a second call that posts C,
// and the end of C a third that finds nothing and leaves uploading() false.
void MAVLinkLogManager::uploadLog()
{
    if (_currentUpload) {
        _currentUpload->setUploading(false);
    }
    for (int i = 0; i < _logFiles->count(); i++) {
        auto* const entry = qobject_cast<MAVLinkLogFiles*>(_logFiles->get(i));
        if (!entry) {
            qCWarning(MAVLinkLogManagerLog) << "Internal error";
            continue;
        }
        if (!entry->selected()) {
            continue;
        }
        entry->setSelected(false);
        if (entry->uploaded() || _emailAddress.isEmpty() || _uploadURL.isEmpty()) {
            continue;
        }
        _currentUpload = entry;
        entry->setUploading(true);
        entry->setProgress(0);
        if (_postLog(_logPath(entry))) {
            emit uploadingChanged();
            return;
        }
        // The post never started, so no finished signal will come; the state is undone here and
        // the loop tries the next selected entry.
        entry->setUploading(false);
        _currentUpload = nullptr;
    }
    _currentUpload = nullptr;
    emit uploadingChanged();
}

// True means the request is under way, not that it succeeded; the outcome reaches _uploadFinished.
// Ownership runs from reply to form to file, so the deleteLater on the reply there frees all
// three, and the file stays open as long as the network still reads from it.
bool MAVLinkLogManager::_postLog(const QString& path)
{
    QString description = _description;
    if (description.isEmpty()) {
        qCWarning(MAVLinkLogManagerLog) << "Log description missing. Using defaults.";
        description = defaultDescription;
    }
    if (_emailAddress.isEmpty()) {
        qCWarning(MAVLinkLogManagerLog) << "User email missing.";
        return false;
    }
    if (_uploadURL.isEmpty()) {
        qCWarning(MAVLinkLogManagerLog) << "Upload URL missing.";
        return false;
    }
    if (!QFileInfo::exists(path)) {
        qCWarning(MAVLinkLogManagerLog) << "Log file missing:" << path;
        return false;
    }
    auto* const file = new QFile(path); // owned by the form below
    if (!file->open(QIODevice::ReadOnly)) {
        qCWarning(MAVLinkLogManagerLog) << "Could not open log file:" << path;
        delete file;
        return false;
    }
    auto* const form = new QHttpMultiPart(QHttpMultiPart::FormDataType); // owned by the reply
    file->setParent(form);
    form->append(textPart(QStringLiteral("email"), _emailAddress));
    form->append(textPart(QStringLiteral("description"), description));
    form->append(textPart(QStringLiteral("source"), QStringLiteral("Korvane")));
    form->append(textPart(QStringLiteral("version"), QCoreApplication::applicationVersion()));
    form->append(textPart(QStringLiteral("type"), QStringLiteral("flightreport")));
    form->append(textPart(QStringLiteral("windSpeed"), QString::number(_windSpeed)));
    form->append(textPart(QStringLiteral("rating"), _rating));
    form->append(textPart(QStringLiteral("public"), _publicLog ? QStringLiteral("true") : QStringLiteral("false")));
    form->append(textPart(QStringLiteral("feedback"), _feedback.isEmpty() ? QStringLiteral("None Given") : _feedback));
    form->append(textPart(QStringLiteral("videoUrl"), _videoURL.isEmpty() ? QStringLiteral("None") : _videoURL));
    QHttpPart logPart;
    logPart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    logPart.setHeader(QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"filearg\"; filename=\"%1\"").arg(QFileInfo(path).fileName()));
    logPart.setBodyDevice(file);
    form->append(logPart);

    // Made on the first upload: most vehicles never upload.
    if (!_networkManager) {
        _networkManager = new QNetworkAccessManager(this);
        _networkManager->setProxy(QNetworkProxy::applicationProxy());
    }
    QNetworkRequest request { QUrl(_uploadURL) };
    // Follows redirects, but not from https down to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* const reply = _networkManager->post(request, form);
    form->setParent(reply);
    // cancelUpload reaches the reply through this signal, as no pointer to the reply is kept.
    connect(this, &MAVLinkLogManager::abortUpload, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, this, &MAVLinkLogManager::_uploadFinished);
    connect(reply, &QNetworkReply::uploadProgress, this, &MAVLinkLogManager::_uploadProgress);
    connect(reply, &QNetworkReply::readyRead, this, &MAVLinkLogManager::_dataAvailable);
    return true;
}

void MAVLinkLogManager::_dataAvailable()
{
    // The body is read whole when the reply finishes; nothing to keep until then.
}

void MAVLinkLogManager::_uploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // The total is not positive when Qt does not know it or there is nothing to send; the check
    // also avoids dividing by zero. 5 MB sent of 20 MB gives 0.25.
    if (bytesTotal > 0 && _currentUpload) {
        _currentUpload->setProgress(double(bytesSent) / double(bytesTotal));
    }
}

void MAVLinkLogManager::_uploadFinished()
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply) {
        return;
    }
    // Without an HTTP answer, as after an early abort or a failed connection, the attribute is
    // empty and the status becomes 0, which takes the failure branch.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    emit readyRead(body);
    if (status == 200) {
        emit succeed();
        if (_currentUpload) {
            if (_deleteAfterUpload) {
                _removeLogFile(_currentUpload);
                // _removeLogFile only schedules the deletion, so the QPointer would still be set
                // here.
                _currentUpload = nullptr;
            } else {
                // Marked in memory first: if the marker file cannot be made, this entry is still
                // skipped by uploadLog, but the log counts as not uploaded when it is next listed
                // from disk.
                _currentUpload->setUploaded(true);
                QFile marker(MAVLinkLogFiles::uploadMarkerPath(_logPath(_currentUpload)));
                if (!marker.open(QIODevice::WriteOnly)) {
                    qCWarning(MAVLinkLogManagerLog) << "Could not create upload marker:" << marker.fileName();
                }
            }
        }
    } else {
        qCWarning(MAVLinkLogManagerLog)
            << QStringLiteral("Log Upload Error: %1 status: %2").arg(status).arg(reply->errorString());
        emit failed();
    }
    reply->deleteLater();
    // Runs after a failure too, so one bad file does not hold up the others. The failed entry was
    // deselected when its upload began and is not retried unless it is selected again.
    uploadLog();
}

void MAVLinkLogManager::cancelUpload()
{
    for (int i = 0; i < _logFiles->count(); i++) {
        auto* const entry = qobject_cast<MAVLinkLogFiles*>(_logFiles->get(i));
        if (!entry) {
            qCWarning(MAVLinkLogManagerLog) << "Internal error";
            continue;
        }
        // The others are deselected before the abort, because its finished signal leads to
        // uploadLog, which would otherwise start the next selected file.
        if (entry != _currentUpload) {
            entry->setSelected(false);
        }
    }
    if (_currentUpload) {
        emit abortUpload();
    }
}

void MAVLinkLogManager::deleteLog()
{
    // The index advances only when nothing was removed, since a removal moves the next row into
    // place: with rows 0 and 1 both selected, both are removed at index 0.
    for (int i = 0; i < _logFiles->count();) {
        auto* const entry = qobject_cast<MAVLinkLogFiles*>(_logFiles->get(i));
        // The file being uploaded stays until its upload ends.
        if (entry && entry->selected() && entry != _currentUpload) {
            _removeLogFile(entry);
            continue;
        }
        i++;
    }
}

void MAVLinkLogManager::_removeLogFile(MAVLinkLogFiles* entry)
{
    const QString path = _logPath(entry);
    if (!QFile::remove(path)) {
        qCWarning(MAVLinkLogManagerLog) << "Could not delete MAVLink log file:" << path;
    }
    const QString marker = MAVLinkLogFiles::uploadMarkerPath(path);
    if (QFileInfo::exists(marker)) {
        QFile::remove(marker);
    }
    const qsizetype index = _logFiles->objectList().indexOf(entry);
    if (index >= 0) {
        _logFiles->removeAt(int(index));
    }
    // Deferred because callers still hold the pointer, and in _mavCommandResult the writer with
    // its size callback is not yet released.
    entry->deleteLater();
    emit logFilesChanged();
}
