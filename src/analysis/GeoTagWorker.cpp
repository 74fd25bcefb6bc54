/*
 * Runs five steps in a fixed order, each filling lists that later ones read: the photographs,
 * their times, the log's events, the pairs, and last the tagged copies. A step that fails or finds
 * the cancel flag set reports an error and returns false, which ends the run. process() emits
 * runEnded even then, because the controller stops its thread on that signal. The lists refer to
 * each other by index, so their order must not change during a run.
 */
#include "GeoTagWorker.h"

#include "ExifParser.h"
#include "KVXLoggingCategory.h"
#include "PX4LogParser.h"
#include "ULogParser.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>

#include <cmath>

KVX_LOGGING_CATEGORY(GeoTagWorkerLog, "kvx.analyzeview.geotagworker")

GeoTagWorker::GeoTagWorker(QObject* parent)
    : QObject(parent)
{
}

void GeoTagWorker::prepareRun()
{
    // The steps read only this copy, so a path set on the page during a run takes effect with the
    // next one.
    _run = { _logFile, _imageDirectory, _saveDirectory };
    // Cleared here rather than when the run starts, so a cancel that arrives before the worker
    // thread is running still stops the run.
    _cancel = false;
}

bool GeoTagWorker::process()
{
    // Cleared before the first step, so a run that fails early does not report the counts and
    // names of the run before.
    _taggedCount = 0;
    _imageList.clear();
    _unpaired.clear();
    _pairedTwice.clear();
    _noPosition.clear();
    emit progressChanged(1);
    const bool success = _runSteps();
    if (success) {
        emit progressChanged(100);
        emit taggingComplete();
    }
    emit runEnded(_taggedCount, int(_imageList.size()), _unpaired, _pairedTwice, _noPosition);
    return success;
}

bool GeoTagWorker::_runSteps()
{
    // Each step reports its own failure; progress follows each step but the last.
    const auto step = [this](bool (GeoTagWorker::*run)(), double progressAfter) {
        if (_cancelled() || !(this->*run)()) {
            return false;
        }
        if (progressAfter > 0) {
            emit progressChanged(progressAfter);
        }
        return true;
    };
    // The chain stops at the first step that fails. The last step passes 0 because it emits its
    // own progress for the copies, and process() adds the final 100.
    return step(&GeoTagWorker::_listImages, 20) && step(&GeoTagWorker::_readImageTimes, 40)
        && step(&GeoTagWorker::_readTriggers, 60) && step(&GeoTagWorker::_calibrate, 80)
        && step(&GeoTagWorker::_writeImages, 0);
}

// Emits the error itself, so a caller that gets true must return at once, or the message would be
// sent again.
bool GeoTagWorker::_cancelled()
{
    if (_cancel) {
        _fail(tr("Tagging cancelled"));
        return true;
    }
    return false;
}

void GeoTagWorker::_fail(const QString& message)
{
    qCDebug(GeoTagWorkerLog) << message;
    emit error(message);
}

bool GeoTagWorker::_listImages()
{
    QDir directory(_run.imageDirectory);
    directory.setFilter(QDir::Files | QDir::Readable | QDir::NoSymLinks);
    directory.setSorting(QDir::Name);
    directory.setNameFilters({ QStringLiteral("*.jpg"), QStringLiteral("*.JPG") });
    _imageList = directory.entryInfoList();
    if (_imageList.isEmpty()) {
        _fail(tr("The image directory doesn't contain images, make sure your images are of the JPG format"));
        return false;
    }
    return true;
}

// One unreadable photograph or capture time ends the run instead of being skipped, so _imageTimes
// keeps the same indices as _imageList.
bool GeoTagWorker::_readImageTimes()
{
    _imageTimes.clear();
    for (const QFileInfo& image : qAsConst(_imageList)) {
        if (_cancelled()) {
            return false;
        }
        QFile file(image.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            _fail(tr("Geotagging failed. Couldn't open image: %1").arg(image.fileName()));
            return false;
        }
        const QDateTime time = ExifParser::readTime(file.readAll());
        if (!time.isValid()) {
            _fail(tr("Geotagging failed. Couldn't extract time from image: %1").arg(image.fileName()));
            return false;
        }
        _imageTimes.append(double(time.toSecsSinceEpoch()));
    }
    return true;
}

bool GeoTagWorker::_readTriggers()
{
    _triggerList.clear();
    QFile file(_run.logFile);
    if (!file.open(QIODevice::ReadOnly)) {
        _fail(tr("Geotagging failed. Couldn't open log file."));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QString errorText;
    bool parsed;
    // Every name without the .ulg ending goes to the PX4 parser, which is given no error text, so
    // its failures end in the general message below.
    if (_run.logFile.endsWith(QLatin1String(".ulg"))) {
        parsed = ULogParser::readCameraCaptures(bytes, _triggerList, errorText, &_cancel);
    } else {
        parsed = PX4LogParser::readCameraTriggers(bytes, _triggerList, &_cancel);
    }
    // Asked before looking at parsed, so a parse broken off by the cancel flag is reported as
    // cancelled and not as failed.
    if (_cancelled()) {
        return false;
    }
    if (!parsed) {
        _fail(errorText.isEmpty() ? tr("Log parsing failed") : errorText);
        return false;
    }
    return true;
}

// Pairs by distance from the last entry of each list, so the two clocks need not agree. Photograph
// times 100, 103, 110 give offsets 10, 7, 0. Events at 50.9, 53.2, 60.1 are cut to 50, 53, 60 and
// give 10, 7, 0 as well, so all three pair up.
bool GeoTagWorker::_calibrate()
{
    _imageOffsets.clear();
    _imageIndices.clear();
    _triggerIndices.clear();
    if (_triggerList.isEmpty() || _imageTimes.isEmpty()) {
        _fail(tr("Calibration failed: No triggers or images available."));
        return false;
    }
    const qint64 lastImage = qint64(_imageTimes.last());
    const qint64 lastTrigger = qint64(_triggerList.last().timestamp);
    for (const double time : qAsConst(_imageTimes)) {
        _imageOffsets.append(int(double(lastImage) - time));
    }
    QSet<int> paired;
    QSet<int> twice;
    for (int k = 0; k < _triggerList.size(); ++k) {
        // Whole seconds on both sides: the photographs' times are whole seconds, so an event's
        // own fraction of a second must not count either, or every event but the last would
        // look one second further from the last event than the photograph taken with it.
        const int offset = int(lastTrigger - qint64(_triggerList.at(k).timestamp));
        // indexOf gives the first match, so of two photographs taken in the same second the first
        // by name is paired and the other is listed as unpaired.
        const int j = int(_imageOffsets.indexOf(offset));
        if (j < 0) {
            continue;
        }
        // A photograph keeps its first event: a second one in the same second would overwrite
        // the copy with another position.
        if (paired.contains(j)) {
            twice.insert(j);
            continue;
        }
        paired.insert(j);
        _imageIndices.append(j);
        _triggerIndices.append(k);
    }
    for (int i = 0; i < _imageList.size(); ++i) {
        if (!paired.contains(i)) {
            _unpaired.append(_imageList.at(i).fileName());
        } else if (twice.contains(i)) {
            _pairedTwice.append(_imageList.at(i).fileName());
        }
    }
    if (_imageIndices.isEmpty()) {
        _fail(tr("Calibration failed: No matching triggers found for images."));
        return false;
    }
    if (!_unpaired.isEmpty() || !_pairedTwice.isEmpty()) {
        qCDebug(GeoTagWorkerLog) << "unpaired:" << _unpaired << "paired twice:" << _pairedTwice;
    }
    return true;
}

bool GeoTagWorker::_writeImages()
{
    // With no save folder set, this must name the same folder that startTagging has emptied and
    // made.
    const QDir target(
        _run.saveDirectory.isEmpty() ? _run.imageDirectory + QStringLiteral("/TAGGED") : _run.saveDirectory);
    const int count = int(_imageIndices.size());
    for (int n = 0; n < count; ++n) {
        if (_cancelled()) {
            return false;
        }
        const QFileInfo& image = _imageList.at(_imageIndices.at(n));
        const CameraCaptureRecord& record = _triggerList.at(_triggerIndices.at(n));
        // An event logged without a fix: the photograph is left untagged and reported, the run goes on.
        if (!record.hasValidPosition()) {
            _noPosition.append(image.fileName());
            continue;
        }
        QFile source(image.absoluteFilePath());
        if (!source.open(QIODevice::ReadOnly)) {
            _fail(tr("Geotagging failed. Couldn't open an image."));
            return false;
        }
        QByteArray bytes = source.readAll();
        source.close();
        const QString writeError = tr("Geotagging failed. Couldn't write to image: %1").arg(image.fileName());
        if (!ExifParser::write(bytes, record)) {
            _fail(writeError);
            return false;
        }
        // Written aside and renamed when complete, so a failure leaves no partial copy under the
        // photograph's name.
        QSaveFile copy(target.filePath(image.fileName()));
        // commit comes last, after a full write; without it QSaveFile drops its temporary file and
        // an earlier copy of that name stays as it was.
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit()) {
            _fail(writeError);
            return false;
        }
        ++_taggedCount;
        // n counts from 0, so 4 pairs give 80, 85, 90 and 95; process() sends 100 once this step
        // has returned true.
        emit progressChanged(80.0 + 20.0 * n / count);
    }
    return true;
}
