#pragma once

// The object behind the log replay bar: binds one log replay link, turns its reports into
// properties QML binds (playing, percentage, playhead and total time as text, speed) and turns
// writes of those properties into the link's play, pause, seek and speed operations. isPlaying and
// percentComplete follow the link's reports, so a write shows only once the link has answered.
//
// Threading: GUI thread only.

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QString>

class LogReplayLink;

Q_MOC_INCLUDE("LogReplayLink.h")

class LogReplayLinkController : public QObject
{
    Q_OBJECT

    Q_PROPERTY(LogReplayLink* link READ link WRITE setLink NOTIFY linkChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double percentComplete READ percentComplete WRITE setPercentComplete NOTIFY percentCompleteChanged)
    Q_PROPERTY(QString totalTime READ totalTime WRITE setTotalTime NOTIFY totalTimeChanged)
    Q_PROPERTY(QString playheadTime READ playheadTime WRITE setPlayheadTime NOTIFY playheadTimeChanged)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed WRITE setPlaybackSpeed NOTIFY playbackSpeedChanged)

public:
    explicit LogReplayLinkController(QObject* parent = nullptr);
    ~LogReplayLinkController() override;

    LogReplayLink* link() const { return _link; }
    // Rebinding the same link clears and reconnects everything, like any other.
    void setLink(LogReplayLink* link);
    bool isPlaying() const { return _isPlaying; }
    // Asks the link to play or pause; ignored while no link is bound.
    void setIsPlaying(bool playing);
    double percentComplete() const { return _percentComplete; }
    // Asks the link to move there (0 to 100); ignored while no link is bound.
    void setPercentComplete(double percentComplete);
    QString totalTime() const { return _totalTime; }
    void setTotalTime(const QString& totalTime);
    QString playheadTime() const { return _playheadTime; }
    void setPlayheadTime(const QString& playheadTime);
    double playbackSpeed() const { return _playbackSpeed; }
    void setPlaybackSpeed(double playbackSpeed);

    // "01h:02m:05s", or "01m:05s" below an hour.
    static QString secondsToHMS(quint32 seconds);

signals:
    void linkChanged(LogReplayLink* link);
    void isPlayingChanged(bool isPlaying);
    void percentCompleteChanged(double percentComplete);
    void totalTimeChanged(const QString& totalTime);
    void playheadTimeChanged(const QString& playheadTime);
    void playbackSpeedChanged(double playbackSpeed);

private slots:
    void _logFileStats(quint32 logDurationSecs);
    void _currentLogTimeSecs(quint32 secs);
    void _playbackStarted();
    void _playbackPaused();
    void _playbackAtEnd();
    void _playbackPercentCompleteChanged(double percentComplete);
    void _linkDisconnected();

private:
    void _setIsPlaying(bool playing);
    void _unbind();

    LogReplayLink* _link = nullptr; // held by the link manager
    QMetaObject::Connection _speedConnection;
    bool _isPlaying = false;
    double _percentComplete = 0;
    QString _totalTime;
    QString _playheadTime;
    double _playbackSpeed = 1.0;
    quint32 _playheadSecs = 0;
};
