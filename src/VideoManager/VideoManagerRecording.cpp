// Recording both receivers into files named by date and time, the storage limit on those files,
// and image grabs.

#include "VideoManager.h"

#include "AppSettings.h"
#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "SettingsManager.h"
#include "VideoSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <algorithm>

KVX_DECLARE_LOGGING_CATEGORY(VideoManagerLog)

namespace {

// The recordingFormat setting serves both as an index here and as a VideoReceiver::FILE_FORMAT, so
// the order must follow that enum: 0 gives mkv, 2 gives mp4, and startRecording refuses 3.
const QStringList extensions = { QStringLiteral("mkv"), QStringLiteral("mov"), QStringLiteral("mp4") };

AppSettings* appSettings()
{
    SettingsManager* const settings = SettingsManager::instance();
    return settings ? settings->appSettings() : nullptr;
}

// Only the names the recorder gives its own files: the operator's other videos in the folder are
// never counted or deleted.
bool isRecorderFile(const QString& fileName)
{
    // Mirrors the default name built in startRecording; the optional ".2" covers the second
    // receiver's file. A recording given a caller's own name, say flight.mkv, does not match and
    // so falls outside the storage limit.
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_\\d{2}\\.\\d{2}\\.\\d{2}(\\.2)?\\.(mkv|mov|mp4)$"));
    return pattern.match(fileName).hasMatch();
}

} // namespace

void VideoManager::startRecording(const QString& videoFile)
{
    if (!_videoSettings) {
        return;
    }
    const uint format = _videoSettings->recordingFormat()->rawValue().toUInt();
    if (format >= uint(extensions.count())) {
        KVXAppServices::showAppMessage(tr("Invalid video format defined."));
        return;
    }
    // Runs before the new files exist, so the limit applies to earlier recordings and the new one
    // may push the folder past it.
    _cleanupOldVideos();
    AppSettings* const app = appSettings();
    const QString savePath = app ? app->videoSavePath() : QString();
    if (savePath.isEmpty()) {
        KVXAppServices::showAppMessage(tr("Unabled to record video. Video save path must be specified in Settings."));
        return;
    }
    const QString name = videoFile.isEmpty() ? _now().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss")) : videoFile;
    const QString extension = extensions.at(int(format));
    // Both names share one base, so the pair stays recognisable: flight with format 0 gives
    // flight.mkv for receiver 0 and flight.2.mkv for receiver 1.
    const std::array<QString, receiverCount> files = {
        savePath + QLatin1Char('/') + name + QLatin1Char('.') + extension,
        savePath + QLatin1Char('/') + name + QStringLiteral(".2.") + extension,
    };
    _videoFile = files[0];
    for (VideoReceiverData& record : _records) {
        if (record.receiver && record.started) {
            record.receiver->startRecording(files[record.index], VideoReceiver::FILE_FORMAT(format));
        }
    }
}

void VideoManager::stopRecording()
{
    for (VideoReceiverData& record : _records) {
        if (record.receiver) {
            record.receiver->stopRecording();
        }
    }
}

void VideoManager::_cleanupOldVideos()
{
    if (!_videoSettings || !_videoSettings->enableStorageLimit()->rawValue().toBool()) {
        return;
    }
    AppSettings* const app = appSettings();
    const QString savePath = app ? app->videoSavePath() : QString();
    if (savePath.isEmpty()) {
        return;
    }
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns.append(QStringLiteral("*.") + extension);
    }
    QFileInfoList files;
    const QFileInfoList listed
        = QDir(savePath).entryInfoList(patterns, QDir::Files | QDir::Readable | QDir::Writable, QDir::Time);
    for (const QFileInfo& info : listed) {
        // A link reports its target's size, but removing it would free only the link, so links
        // stay out of the sum.
        if (!info.isSymLink() && isRecorderFile(info.fileName())) {
            files.append(info);
        }
    }
    qint64 total = 0;
    for (const QFileInfo& info : std::as_const(files)) {
        total += info.size();
    }
    // The setting is in mebibytes and is widened to 64 bits before multiplying, so 4096 becomes
    // 4294967296 without overflow.
    const qint64 limit = _videoSettings->maxVideoSize()->rawValue().toLongLong() * 1024 * 1024;
    // Newest first: delete from the back.
    while (total >= limit && !files.isEmpty()) {
        // With 900, 800 and 700 MiB from newest to oldest and a limit of 1600, the total of 2400
        // drops to 1700 and then 900, leaving one file. Taking the entry off the list even when
        // removal fails guarantees that the loop ends.
        const QFileInfo oldest = files.takeLast();
        if (QFile::remove(oldest.filePath())) {
            qCDebug(VideoManagerLog) << "Storage limit: removed" << oldest.fileName();
            total -= oldest.size();
        } else {
            qCWarning(VideoManagerLog) << "Storage limit: could not remove" << oldest.filePath();
        }
    }
}

// The default name carries milliseconds, so several grabs within one second get different files.
// The path is announced before the receiver is asked for the picture, so a listener cannot count
// on the file existing yet.
void VideoManager::grabImage(const QString& imageFile)
{
    if (imageFile.isEmpty()) {
        AppSettings* const app = appSettings();
        const QString photoPath = app ? app->photoSavePath() : QString();
        _imageFile = photoPath + QLatin1Char('/') + _now().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss.zzz"))
            + QStringLiteral(".jpg");
    } else {
        _imageFile = imageFile;
    }
    emit imageFileChanged();
    if (VideoReceiver* receiver = _records[0].receiver) {
        receiver->takeScreenshot(_imageFile);
    }
}
