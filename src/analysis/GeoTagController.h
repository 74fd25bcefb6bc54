#pragma once

// The geotag page's controller: the three paths (held by its worker), starting and cancelling a
// run on the worker thread, its progress, its messages and a summary of what the run tagged.
//
// Threading: GUI thread. The worker lives on the controller's worker thread; progress, errors and
// the run's end come back by queued signals. cancelTagging never waits for the worker.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class GeoTagWorker;
class QFileInfo;
class QThread;

class GeoTagController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString logFile READ logFile WRITE setLogFile NOTIFY logFileChanged)
    Q_PROPERTY(QString imageDirectory READ imageDirectory WRITE setImageDirectory NOTIFY imageDirectoryChanged)
    Q_PROPERTY(QString saveDirectory READ saveDirectory WRITE setSaveDirectory NOTIFY saveDirectoryChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY inProgressChanged)
    // "N of M photographs tagged", with the photographs left unpaired or paired twice; empty
    // until a run has ended.
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)

public:
    explicit GeoTagController(QObject* parent = nullptr);
    ~GeoTagController() override;

    QString logFile() const;
    QString imageDirectory() const;
    QString saveDirectory() const;
    QString errorMessage() const { return _errorMessage; }
    double progress() const { return _progress; }
    bool inProgress() const { return _inProgress; }
    QString summary() const { return _summary; }

    void setLogFile(const QString& file);
    void setImageDirectory(const QString& directory);
    void setSaveDirectory(const QString& directory);

    Q_INVOKABLE void startTagging();
    Q_INVOKABLE void cancelTagging();

    // For tests: the worker the runs use.
    GeoTagWorker* worker() const { return _worker; }

signals:
    void logFileChanged(const QString& logFile);
    void imageDirectoryChanged(const QString& imageDirectory);
    void saveDirectoryChanged(const QString& saveDirectory);
    void progressChanged(double progress);
    void inProgressChanged();
    void errorMessageChanged(const QString& errorMessage);
    void summaryChanged();

private slots:
    void _workerProgressChanged(double progress);
    void _setErrorMessage(const QString& errorMsg);
    void _workerError(const QString& errorMsg);
    void _workerRunEnded(int taggedCount, int imageCount, const QStringList& unpaired, const QStringList& pairedTwice,
        const QStringList& noPosition);
    void _workerThreadFinished();

private:
    void _setInProgress(bool inProgress);
    // False, with "Invalid Directory.", unless the path names an existing folder.
    // A TAGGED that is a link, a junction or a file: never emptied or written into.
    static bool _isNotPlainFolder(const QFileInfo& info);
    bool _acceptsDirectory(const QString& directory);
    // The save folder, through links or not, is the image folder: the copies would replace the photographs.
    bool _saveIsImageFolder() const;

    QString _errorMessage;
    double _progress = 0;
    bool _inProgress = false;
    QString _summary;
    GeoTagWorker* _worker = nullptr; // no parent (it lives on the worker thread); deleted by the destructor
    QThread* _workerThread = nullptr;
};
