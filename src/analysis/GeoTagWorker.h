#pragma once

// One geotagging run: list the photographs, read their capture times, read the camera events of
// the flight log, pair events and photographs by whole seconds before the last of each, and write
// a tagged copy of every paired photograph. The photographs themselves are never changed.
//
// Threading: lives on the controller's worker thread and runs process() there. The paths are set
// on the GUI thread and copied by prepareRun() before the thread starts; cancelTagging() may be
// called from any thread (it only sets an atomic flag).

#include "CameraCaptureRecord.h"

#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>

class GeoTagWorker : public QObject
{
    Q_OBJECT

public:
    explicit GeoTagWorker(QObject* parent = nullptr);

    QString logFile() const { return _logFile; }
    QString imageDirectory() const { return _imageDirectory; }
    QString saveDirectory() const { return _saveDirectory; }
    void setLogFile(const QString& logFile) { _logFile = logFile; }
    void setImageDirectory(const QString& imageDirectory) { _imageDirectory = imageDirectory; }
    void setSaveDirectory(const QString& saveDirectory) { _saveDirectory = saveDirectory; }

    // Copies the paths for the next run and clears the cancel flag; call while the worker thread
    // is stopped.
    void prepareRun();

    // The pairs of the last calibration: positions in the photograph list and the event list.
    const QList<int>& imageIndices() const { return _imageIndices; }
    const QList<int>& triggerIndices() const { return _triggerIndices; }

public slots:
    bool process();
    void cancelTagging() { _cancel = true; }

signals:
    void error(const QString& errorMsg);
    void progressChanged(double progress);
    void taggingComplete();
    // At the end of every run: copies written, photographs found, the photographs no event
    // paired with, those more than one event paired with (the first kept), and those whose event
    // had no valid position (left untagged).
    void runEnded(int taggedCount, int imageCount, const QStringList& unpaired, const QStringList& pairedTwice,
        const QStringList& noPosition);

private:
    bool _runSteps();
    bool _listImages();
    bool _readImageTimes();
    bool _readTriggers();
    bool _calibrate();
    bool _writeImages();
    bool _cancelled();
    void _fail(const QString& message);

    std::atomic_bool _cancel { false };
    QString _logFile;
    QString _imageDirectory;
    QString _saveDirectory;

    struct RunPaths {
        QString logFile;
        QString imageDirectory;
        QString saveDirectory;
    } _run;

    QList<QFileInfo> _imageList;
    QList<double> _imageTimes;
    QList<CameraCaptureRecord> _triggerList;
    QList<int> _imageOffsets;
    QList<int> _imageIndices;
    QList<int> _triggerIndices;
    QStringList _unpaired;
    QStringList _pairedTwice;
    QStringList _noPosition;
    int _taggedCount = 0;
};
