#pragma once

// PX4's flight log streamed over MAVLink (LOGGING_DATA, LOGGING_DATA_ACKED): started and stopped by
// hand or with arming, written as "<log directory>/<system id>-<local time>.ulg", listed with every
// earlier log of the directory, and uploaded one selected file at a time to a flight-log service as
// a multipart form. An upload that succeeded leaves an ".uploaded" marker beside its log (or
// deletes the log when so chosen). Settings live in the group "MAVLinkLogGroup".
//
// Threading: GUI thread only; the upload runs asynchronously through the manager's own network
// access manager.

#include "TelemetryServiceVehicle.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class AppSettings;
class MAVLinkLogFiles;
class QmlObjectListModel;
class QNetworkAccessManager;
class QNetworkReply;
class ULogStreamWriter;

Q_MOC_INCLUDE("QmlObjectListModel.h")

class MAVLinkLogManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString emailAddress READ emailAddress WRITE setEmailAddress NOTIFY emailAddressChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString uploadURL READ uploadURL WRITE setUploadURL NOTIFY uploadURLChanged)
    Q_PROPERTY(QString videoURL READ videoURL WRITE setVideoURL NOTIFY videoURLChanged)
    Q_PROPERTY(QString feedback READ feedback WRITE setFeedback NOTIFY feedbackChanged)
    Q_PROPERTY(bool enableAutoUpload READ enableAutoUpload WRITE setEnableAutoUpload NOTIFY enableAutoUploadChanged)
    Q_PROPERTY(bool enableAutoStart READ enableAutoStart WRITE setEnableAutoStart NOTIFY enableAutoStartChanged)
    Q_PROPERTY(bool deleteAfterUpload READ deleteAfterUpload WRITE setDeleteAfterUpload NOTIFY deleteAfterUploadChanged)
    Q_PROPERTY(int windSpeed READ windSpeed WRITE setWindSpeed NOTIFY windSpeedChanged)
    Q_PROPERTY(QString rating READ rating WRITE setRating NOTIFY ratingChanged)
    Q_PROPERTY(bool publicLog READ publicLog WRITE setPublicLog NOTIFY publicLogChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(bool logRunning READ logRunning NOTIFY logRunningChanged)
    Q_PROPERTY(bool canStartLog READ canStartLog NOTIFY canStartLogChanged)
    Q_PROPERTY(QmlObjectListModel* logFiles READ logFiles NOTIFY logFilesChanged)

public:
    // appSettings: the log directory ("logSavePath") and "disableAllPersistence"; without them
    // (a vehicle made without settings) the manager stays inert.
    MAVLinkLogManager(TelemetryServiceVehicle& vehicle, AppSettings* appSettings, QObject* parent = nullptr);
    ~MAVLinkLogManager() override;

    QString emailAddress() const { return _emailAddress; }
    QString description() const { return _description; }
    QString uploadURL() const { return _uploadURL; }
    QString videoURL() const { return _videoURL; }
    QString feedback() const { return _feedback; }
    bool enableAutoUpload() const { return _enableAutoUpload; }
    bool enableAutoStart() const { return _enableAutoStart; }
    bool deleteAfterUpload() const { return _deleteAfterUpload; }
    int windSpeed() const { return _windSpeed; }
    QString rating() const { return _rating; }
    bool publicLog() const { return _publicLog; }
    bool uploading() const { return !_currentUpload.isNull(); }
    bool logRunning() const { return _logRunning; }
    bool canStartLog() const { return !_loggingDenied; }
    QmlObjectListModel* logFiles() const { return _logFiles; }
    QString logDirectory() const { return _logDirectory; }

    void setEmailAddress(const QString& email);
    void setDescription(const QString& description);
    void setUploadURL(QString url);
    void setVideoURL(const QString& url);
    void setFeedback(const QString& feedback);
    void setEnableAutoUpload(bool enable);
    void setEnableAutoStart(bool enable);
    void setDeleteAfterUpload(bool enable);
    void setWindSpeed(int speed);
    void setRating(const QString& rating);
    void setPublicLog(bool publicLog);

    Q_INVOKABLE void startLogging();
    Q_INVOKABLE void stopLogging();
    Q_INVOKABLE void uploadLog();
    Q_INVOKABLE void deleteLog();
    Q_INVOKABLE void cancelUpload();

    static const QString defaultUploadURL;
    static constexpr const char* settingsGroup = "MAVLinkLogGroup";
    static constexpr int commandLoggingStart = 2510; // MAV_CMD_LOGGING_START
    static constexpr int commandLoggingStop = 2511; // MAV_CMD_LOGGING_STOP

signals:
    void emailAddressChanged();
    void descriptionChanged();
    void uploadURLChanged();
    void videoURLChanged();
    void feedbackChanged();
    void enableAutoUploadChanged();
    void enableAutoStartChanged();
    void deleteAfterUploadChanged();
    void windSpeedChanged();
    void ratingChanged();
    void publicLogChanged();
    void abortUpload();
    void canStartLogChanged();
    void failed();
    void logFilesChanged();
    void logRunningChanged();
    void readyRead(const QByteArray& data);
    void selectedCountChanged();
    void succeed();
    void uploadingChanged();

private slots:
    void _armedChanged(bool armed);
    void _mavlinkLogData(uint16_t sequence, uint8_t firstMessage, const QByteArray& data);
    void _uploadFinished();
    void _uploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void _dataAvailable();

private:
    void _loadSettings();
    void _storeSetting(const char* key, const QVariant& value);
    bool _px4() const;
    bool _persistenceDisabled() const;
    void _insertLogEntry(MAVLinkLogFiles* entry);
    bool _openNewLogFile();
    // Starts the stream on a new file; false when none could be opened.
    bool _startStream();
    // Closes the running stream's file and hands it to the auto-upload.
    void _finishStream();
    void _sendLoggingCommand(int command);
    void _mavCommandResult(int command, int result);
    bool _postLog(const QString& path);
    void _removeLogFile(MAVLinkLogFiles* entry);
    QString _logPath(const MAVLinkLogFiles* entry) const;

    TelemetryServiceVehicle& _vehicle;
    AppSettings* _appSettings = nullptr;
    QNetworkAccessManager* _networkManager = nullptr; // child, made on the first upload
    QmlObjectListModel* _logFiles = nullptr; // child, owns its entries
    QString _logDirectory;
    bool _loggingDenied = false;
    bool _logRunning = false;
    QPointer<MAVLinkLogFiles> _currentUpload;
    std::unique_ptr<ULogStreamWriter> _writer;
    QPointer<MAVLinkLogFiles> _writerEntry;

    QString _emailAddress;
    QString _description;
    QString _uploadURL;
    QString _videoURL;
    QString _feedback;
    bool _enableAutoUpload = true;
    bool _enableAutoStart = false;
    bool _deleteAfterUpload = false;
    int _windSpeed = -1;
    QString _rating;
    bool _publicLog = false;
};
