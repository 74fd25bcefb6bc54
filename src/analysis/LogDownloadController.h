#pragma once

// Onboard log download: lists the logs stored on the active vehicle (LOG_REQUEST_LIST, LOG_ENTRY),
// copies the selected ones into files "log_<id>_<date>.<ext>" of a folder (LOG_REQUEST_DATA,
// LOG_DATA, one chunk of 46080 bytes at a time, the gaps a lossy link leaves re-requested), cancels
// a transfer (LOG_REQUEST_END) and erases every log (LOG_ERASE). On a link that keeps the order of
// packets, the end of each round of requests shows which packets were lost, and all of the chunk's
// gaps are asked for at once, so a loss costs a round trip instead of a data wait; once packets are
// seen out of order, a gap is asked for when packets run into received bins or the wait runs out. While a list or a
// download is running the vehicle's communication-lost check is off; every way out switches it on again.
//
// It always works on the multi-vehicle manager's active vehicle, reached through the narrow
// LogDownloadVehicle, the vehicle service the vehicle owns (LogDownloadVehicleAdapter); a change of active vehicle ends
// what is running (as cancel does, without a word to the old vehicle) and empties the list. One process-wide object
// serves the log download page; the class is also creatable from QML.
//
// Threading: GUI thread only (vehicle signals, the timer, QML calls); instance() from any thread.

#include "LogDownloadVehicle.h"
#include "QmlObjectListModel.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <memory>
#include <optional>

class KVXLogEntry;
class LogDownloadVehicle;
class LogTransfer;
class QTimer;
class Vehicle;

Q_MOC_INCLUDE("Vehicle.h")

class LogDownloadController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QmlObjectListModel* model READ model CONSTANT)
    Q_PROPERTY(bool requestingList READ requestingList NOTIFY requestingListChanged)
    Q_PROPERTY(bool downloadingLogs READ downloadingLogs NOTIFY downloadingLogsChanged)
    // What the last list request ended with when it left the list empty: the vehicle said it has no
    // logs, or it never answered. Empty while a request runs and after one that found logs.
    Q_PROPERTY(QString listStatus READ listStatus NOTIFY listStatusChanged)

public:
    // The protocol's waits; tests shorten them.
    struct Timing {
        int listWaitMsecs = 5000; // after a list request
        int dataWaitMsecs = 500; // for the next entry or packet
        // A log that receives no data for this long ends with "Error".
        int stallMsecs = 10000;
    };
    static constexpr int maxListRetries = 3;

    explicit LogDownloadController(QObject* parent = nullptr);
    ~LogDownloadController() override;

    static LogDownloadController* instance();

    QmlObjectListModel* model() const { return _model; }
    bool requestingList() const { return _requestingList; }
    bool downloadingLogs() const { return _downloadingLogs; }
    QString listStatus() const { return _listStatus; }

    Timing timing() const { return _timing; }
    void setTiming(const Timing& timing) { _timing = timing; }

    Q_INVOKABLE void refresh();
    // An empty path means the application's log save path.
    Q_INVOKABLE void download(const QString& path = QString());
    // The folder a folder dialog chose, as its URL: converted to a local path the platform's way
    // (a drive letter keeps no leading slash).
    Q_INVOKABLE void downloadToFolder(const QUrl& folder);
    // The URL a folder dialog opens at for a local folder path.
    Q_INVOKABLE static QUrl folderUrl(const QString& path);
    // Where the logs of the download under way are written, ending in a separator.
    QString downloadPath() const { return _downloadPath; }
    Q_INVOKABLE void eraseAll();
    Q_INVOKABLE void cancel();

    // For the benchmark: writes that reached log files since the controller was made.
    int fileWrites() const;

signals:
    void requestingListChanged();
    void downloadingLogsChanged();
    void listStatusChanged();
    void selectionChanged();

private slots:
    void _setActiveVehicle(Vehicle* vehicle);
    void _logEntry(uint32_t time_utc, uint32_t size, uint16_t id, uint16_t num_logs, uint16_t last_log_num);
    void _logData(uint32_t ofs, uint16_t id, uint8_t count, const uint8_t* data);
    void _processDownload();

private:
    void sendListRequest(uint16_t first, uint16_t last);
    void sendDataRequest(uint16_t entryId, uint32_t offset, uint32_t count);
    void sendRequestEnd();
    void checkListGaps();
    void checkDataGaps();
    void beginNextLog();
    bool openNextLogFile();
    void refreshRateText();
    void clearLogSelection(bool canceled);
    KVXLogEntry* firstSelectedEntry() const;

    template <typename Pack> bool _send(Pack pack);
    QString _fileNameFor(const KVXLogEntry& entry) const;
    QString _uniqueFileName(const QString& fileName) const;
    void _setRequestingList(bool requesting);
    void _setDownloadingLogs(bool downloading);
    void _endListRequest();
    void _setListStatus(const QString& status);
    void _listRequestEnded();
    void _endDownload();
    std::optional<uint32_t> _acceptedBin(uint32_t ofs, uint16_t id, uint8_t count);
    bool _writePacket(uint32_t ofs, const uint8_t* data, uint32_t bytes);
    void _advanceChunk();
    void _requestMissing(const QList<uint32_t>& carried);
    void _completeLog();
    void _failLog();
    void _discardTransfer(const QString& status);
    void _stopForVehicleChange();

    QTimer* _timer = nullptr; // child
    QmlObjectListModel* _model = nullptr; // child
    bool _downloadingLogs = false;
    bool _requestingList = false;
    uint16_t _logNumberOffset = 0;
    int _retries = 0;
    // A LOG_ENTRY arrived for the running list request.
    bool _listAnswered = false;
    QString _listStatus;
    std::unique_ptr<LogTransfer> _transfer;
    QString _downloadPath;
    QPointer<Vehicle> _activeVehicle;
    bool _vehicleSet = false;
    // The active vehicle's service (owned by the vehicle); null without one.
    QPointer<LogDownloadVehicle> _vehicle;
    Timing _timing;
    int _finishedFileWrites = 0;
    // The log whose transfer ended last: its packets still in flight are no fault.
    std::optional<uint32_t> _previousLogId;
    // Packets of the running download have arrived out of order, so a packet past a gap does not
    // prove the gap lost.
    bool _linkReorders = false;
};
