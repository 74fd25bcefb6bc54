#pragma once

// A link that plays a telemetry log back as if a vehicle were connected: its worker reads the file
// on the link's own thread ("LogReplay_<name>") and every frame comes out of bytesReceived, one
// emission per frame, paced by the recorded timestamps. It sends nothing. The log replay
// controller drives play, pause, speed and position.
//
// While the log plays, the link manager makes no automatic connections and the MAVLink protocol
// records no telemetry log. Both are switched here, on the GUI thread, as the worker's reports
// arrive: the reports are queued in order with the frames, so every replayed frame is handled
// while recording is off, and no frame is handled once it is on again.
//
// Threading: GUI thread; every call to the worker is queued, every report from it is a queued
// signal.

#include "LinkInterface.h"

class LogReplayConfiguration;
class LogReplayWorker;
class QThread;

class LogReplayLink : public LinkInterface
{
    Q_OBJECT

public:
    explicit LogReplayLink(const SharedLinkConfigurationPtr& config, QObject* parent = nullptr);
    ~LogReplayLink() override;

    void disconnect() override;
    bool isConnected() const override;
    bool isLogReplay() const override { return true; }
    bool isSecureConnection() const override { return false; }
    bool connect() override;

    // Each queued to the worker; they return at once.
    void play();
    void pause();
    // 1.0 plays at the recorded pace; the worker keeps the speed within 0.1 to 10.
    void setPlaybackSpeed(double playbackSpeed);
    // The target position, 0 to 100; playback is paused afterwards.
    void movePlayhead(double percentComplete);

    static constexpr int threadWaitMsecs = 5000;

signals:
    void logFileStats(quint32 logDurationSecs);
    void playbackStarted();
    void playbackPaused();
    void playbackAtEnd();
    void playbackPercentCompleteChanged(double percentComplete);
    void currentLogTimeSecs(quint32 secs);

protected slots:
    // A replay link sends nothing to anybody.
    void _writeBytes(const QByteArray& bytes) override;

private slots:
    void _onConnected();
    void _onDisconnected();
    void _onErrorOccurred(const QString& errorString);
    void _onDataReceived(const QByteArray& data);
    void _onPlaybackStarted();
    void _onPlaybackPaused();

private:
    void _suspendConnectionsAndLogging();
    void _allowConnectionsAndLogging();

    LogReplayConfiguration* _logReplayConfig = nullptr; // the configuration the base holds
    LogReplayWorker* _worker = nullptr; // lives on the thread; deleted when the thread finishes
    QThread* _workerThread = nullptr; // child
    // Between the worker's playbackStarted and its playbackPaused or disconnected reports.
    bool _suspended = false;
    // The text this link suspended the connections with, while it holds them suspended.
    QString _suspendedReason;
};
