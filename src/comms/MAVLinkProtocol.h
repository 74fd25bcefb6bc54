#pragma once

// The ground station's MAVLink endpoint. Every link's received bytes are parsed here on the link's
// channel; the first MAVLink 2 frame of a link switches every channel to MAVLink 2; per-channel
// reception and loss statistics are kept; frames are copied to the forwarding links; the traffic
// is recorded to a telemetry log while vehicles are connected (handed to the operating system in
// blocks, and at least twice a second); heartbeats are reported to the multi-vehicle manager and
// every good message is emitted to the vehicles. It also holds the ground station's own system id
// and the protocol version in use, both persisted in "KVX_MAVLINK_PROTOCOL".
//
// Telemetry log (".tlog"): records without a file header, each an 8-byte big-endian timestamp in
// microseconds since 1970 (millisecond resolution) followed by one received frame or one chunk of
// sent bytes. A SETUP_SIGNING frame is recorded with its key zeroed (and its checksum made good
// again), so the signing key never reaches a log.
//
// Threading: GUI thread only. The whole receive path runs inside the link's bytesReceived
// emission; instance() may be called from any thread.

#include "mavlink_types.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

#include <array>
#include <vector>

class KVXTemporaryFile;
class LinkInterface;
class LinkManager;
class QTimer;

template <typename T> class KVXProcessWide;

class MAVLinkProtocol : public QObject
{
    Q_OBJECT

public:
    // Created on the first call; destroyed with the application object; null once the process exits.
    static MAVLinkProtocol* instance();

    ~MAVLinkProtocol() override;

    // Once during start-up; a second call does nothing.
    void init();

    int systemId() const { return _systemId; }
    static constexpr int componentId() { return 190; }
    bool versionCheckEnabled() const { return _versionCheckEnabled; }
    // The MAVLink version in use times 100.
    int currentVersion() const { return _currentVersion; }
    // Sets or clears the send-MAVLink-1 flag of every link's channel.
    void setProtocolVersion(int version);
    // Clears the channel's statistics and the link's first-frame mark; for every new link.
    void resetMetadataForLink(LinkInterface* link);

    // Called by the log replay: replayed traffic is not recorded again.
    void suspendLogForReplay(bool suspend) { _logSuspendReplay = suspend; }
    // Saves (or removes, when empty) the recordings earlier runs left behind.
    void recoverTempLogFiles();

    // Reception statistics of a channel (0 to 15).
    uint64_t totalReceiveCounter(uint8_t channel) const { return _totalReceiveCounter[channel & 15]; }
    uint64_t totalLossCounter(uint8_t channel) const { return _totalLossCounter[channel & 15]; }
    float runningLossPercent(uint8_t channel) const { return _runningLossPercent[channel & 15]; }

    static constexpr const char* settingsGroup = "KVX_MAVLINK_PROTOCOL";
    static constexpr const char* versionCheckEnabledKey = "VERSION_CHECK_ENABLED";
    static constexpr const char* systemIdKey = "GCS_SYSTEM_ID";
    static constexpr const char* tempLogFileTemplate = "FlightDataXXXXXX";
    static constexpr const char* tempLogFileExtension = "mavlink";
    static constexpr const char* telemetryFileExtension = "tlog";
    static constexpr int statusMessageInterval = 31;
    // The recording is handed to the operating system at least this often, so a process that is
    // killed or crashes loses less than a second of traffic.
    static constexpr int logFlushIntervalMsecs = 500;
    // Sooner when this much is held: one write per block instead of one per record or chunk. The
    // kernel's work per byte written falls with the size of the write; half a mebibyte measured
    // best, larger blocks no longer staying in the processor's cache.
    static constexpr qsizetype logBlockBytes = 512 * 1024;

    // Zeroes the key of every well-formed SETUP_SIGNING frame in the bytes and makes its checksum
    // good again; other bytes are left as they are. Exposed for tests.
    static void scrubSigningKeys(QByteArray& bytes);
    // Exposed for tests: the timer whose every timeout hands the held recording to the file.
    const QTimer* logFlushTimer() const { return _logFlushTimer; }

signals:
    void vehicleHeartbeatInfo(
        LinkInterface* link, int vehicleId, int componentId, int vehicleFirmwareType, int vehicleType);
    void messageReceived(LinkInterface* link, const mavlink_message_t& message);
    void versionCheckChanged(bool enabled);
    void systemIdChanged(int systemId);
    void mavlinkMessageStatus(
        int sysid, uint64_t totalSent, uint64_t totalReceived, uint64_t totalLoss, float lossPercent);

public slots:
    void receiveBytes(LinkInterface* link, const QByteArray& data);
    void logSentBytes(const LinkInterface* link, const QByteArray& data);
    void setSystemId(int id);
    void enableVersionCheck(bool enabled);
    void deleteTempLogFiles();

private slots:
    void _vehicleCountChanged();
    void _flushLogFile();

private:
    friend class KVXProcessWide<MAVLinkProtocol>;
    explicit MAVLinkProtocol(QObject* parent = nullptr);

    // What receiveBytes reads once for all the messages of its bytes.
    struct ReceivedBytes {
        LinkManager* manager;
        LinkInterface* link;
        const char* begin;
        uint8_t channel;
        quint64 usecs; // when they arrived, microseconds since the epoch
        bool forwarding; // the application's forwarding setting
        bool supportForwarding; // the link manager's support forwarding
    };

    void _saveSettings() const;
    // Everything a good message brings; frameEnd is just past its last byte in the received bytes.
    // False when the link is gone afterwards.
    Q_NEVER_INLINE bool _handleMessage(
        const ReceivedBytes& received, const char* frameEnd, const mavlink_message_t& message);
    void _updateStatistics(uint8_t channel, const mavlink_message_t& message);
    void _forward(const ReceivedBytes& received, const mavlink_message_t& message);
    void _handleHeartbeats(LinkInterface* link, const mavlink_message_t& message);

    // Telemetry log.
    // receivedUsecs: when the bytes holding the message arrived (microseconds since the epoch).
    // frameEnd: just past the frame's last byte among the received bytes that start at bytesBegin.
    // A frame that came in one piece is recorded as those bytes; one cut across two chunks is
    // written out again from the message, to the same bytes.
    void _logMessage(
        const mavlink_message_t& message, quint64 receivedUsecs, const char* bytesBegin, const char* frameEnd);
    // Room for a record of up to `length` bytes at the end of the held recording.
    char* _logRoom(qsizetype length);
    // Hands the held recording to the file; false when the write failed (the recording then stops).
    bool _writeLogBuffer();
    void _startLogging();
    void _stopLogging();
    bool _closeLogFile();
    bool _checkTelemetrySavePath();
    // False when the log could not be saved; the recording is then kept for the next start.
    bool _saveTelemetryLog(const QString& tempLogfile);
    QString _tempLogDirectory() const;

    int _systemId = 255;
    int _currentVersion = 100;
    bool _versionCheckEnabled = true;
    bool _initialized = false;

    std::array<std::array<uint8_t, 256>, 256> _lastIndex {};
    std::array<std::array<bool, 256>, 256> _firstMessage {};
    std::array<uint64_t, MAVLINK_COMM_NUM_BUFFERS> _totalReceiveCounter {};
    std::array<uint64_t, MAVLINK_COMM_NUM_BUFFERS> _totalLossCounter {};
    std::array<float, MAVLINK_COMM_NUM_BUFFERS> _runningLossPercent {};

    KVXTemporaryFile* _tempLogFile = nullptr; // child
    QTimer* _logFlushTimer = nullptr; // child, runs while a recording is open
    // The records not yet written, received and sent in the order they came. The file is opened
    // unbuffered: this is its only buffer, written when a block is full, when the timer ticks and
    // before the file closes.
    std::vector<char> _logBuffer;
    qsizetype _logBuffered = 0;
    // _tempLogFile->isOpen(), which is no inline call, kept for the per-message check.
    bool _logFileOpen = false;
    bool _logSuspendError = false;
    bool _logSuspendReplay = false;
    bool _vehicleWasArmed = false;
};
