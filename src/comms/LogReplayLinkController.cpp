/*
 * Keeps the state a replay bar shows in step with one bound link. Writes of play state and
 * position become requests to the link, and the link's reports come back through the private
 * slots, which store the value and emit a change signal only when it differs. Binding and
 * unbinding both go through setLink, also when the link disconnects; the chosen speed outlives the
 * link and is handed to the next one.
 */
#include "LogReplayLinkController.h"

#include "KVXLoggingCategory.h"
#include "LogReplayLink.h"

#include <cmath>

// The controller logs under the replay link's name but declares and registers it itself, so the
// register lists "kvx.comms.logreplaylink" once for each of its two owners.
KVX_LOGGING_CATEGORY(LogReplayLinkControllerLog, "kvx.comms.logreplaylink")

namespace {

// Exact, without a tolerance: 1.0 and 1.01 differ. NaN differs from everything, itself included.
bool differ(double a, double b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

} // namespace

LogReplayLinkController::LogReplayLinkController(QObject* parent)
    : QObject(parent)
{
}

LogReplayLinkController::~LogReplayLinkController()
{
    if (_link) {
        QObject::disconnect(_link, nullptr, this, nullptr);
    }
}

// Replacing a bound link emits linkChanged twice, first with null and then with the new link. Null
// while unbound does nothing.
void LogReplayLinkController::setLink(LogReplayLink* link)
{
    if (_link) {
        _unbind();
    }
    if (!link) {
        return;
    }
    _link = link;
    qCDebug(LogReplayLinkControllerLog) << "Bound to" << _link;
    // The log's length is reported once per opening, so the link must be bound before that report
    // arrives for the total time to be filled in.
    connect(_link, &LogReplayLink::logFileStats, this, &LogReplayLinkController::_logFileStats);
    connect(_link, &LogReplayLink::playbackStarted, this, &LogReplayLinkController::_playbackStarted);
    connect(_link, &LogReplayLink::playbackPaused, this, &LogReplayLinkController::_playbackPaused);
    connect(_link, &LogReplayLink::playbackPercentCompleteChanged, this,
        &LogReplayLinkController::_playbackPercentCompleteChanged);
    connect(_link, &LogReplayLink::currentLogTimeSecs, this, &LogReplayLinkController::_currentLogTimeSecs);
    // The end of the log is seen through the playbackPaused that precedes playbackAtEnd.
    connect(_link, &LogReplayLink::disconnected, this, &LogReplayLinkController::_linkDisconnected);
    _speedConnection
        = connect(this, &LogReplayLinkController::playbackSpeedChanged, _link, &LogReplayLink::setPlaybackSpeed);
    // The speed shown may have been chosen before this link was bound: the link follows it.
    _link->setPlaybackSpeed(_playbackSpeed);
    emit linkChanged(_link);
}

// The fields are reset before the first signal, so a handler reading several properties never sees
// a mix of bound and unbound state.
void LogReplayLinkController::_unbind()
{
    QObject::disconnect(_link, nullptr, this, nullptr);
    // Here the controller is the sender, so the call above, which drops connections from the link,
    // does not cover it.
    QObject::disconnect(_speedConnection);
    _isPlaying = false;
    _percentComplete = 0;
    _playheadTime.clear();
    _totalTime.clear();
    _link = nullptr;
    emit isPlayingChanged(false);
    emit percentCompleteChanged(0);
    emit playheadTimeChanged(_playheadTime);
    emit totalTimeChanged(_totalTime);
    emit linkChanged(nullptr);
}

void LogReplayLinkController::setIsPlaying(bool playing)
{
    if (!_link) {
        return;
    }
    // If the log is not open, the worker ignores play without a report and isPlaying stays false.
    if (playing) {
        _link->play();
    } else {
        _link->pause();
    }
}

void LogReplayLinkController::setPercentComplete(double percentComplete)
{
    if (_link) {
        _link->movePlayhead(percentComplete);
    }
}

void LogReplayLinkController::setTotalTime(const QString& totalTime)
{
    if (totalTime != _totalTime) {
        _totalTime = totalTime;
        emit totalTimeChanged(_totalTime);
    }
}

// Changes the shown text only and does not seek; setPercentComplete moves the playhead.
void LogReplayLinkController::setPlayheadTime(const QString& playheadTime)
{
    if (playheadTime != _playheadTime) {
        _playheadTime = playheadTime;
        emit playheadTimeChanged(_playheadTime);
    }
}

// The link learns of the change through playbackSpeedChanged; with none bound, the value waits for
// setLink.
void LogReplayLinkController::setPlaybackSpeed(double playbackSpeed)
{
    if (differ(playbackSpeed, _playbackSpeed)) {
        _playbackSpeed = playbackSpeed;
        emit playbackSpeedChanged(_playbackSpeed);
    }
}

// 7384 seconds give 7384 / 60 = 123 minutes, 123 % 60 = 3, 4 seconds left over and 2 hours:
// "02h:03m:04s". Two digits are a minimum, so 100 hours show as "100h".
QString LogReplayLinkController::secondsToHMS(quint32 seconds)
{
    const auto twoDigits = [](quint32 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    QString text = QStringLiteral("%1m:%2s").arg(twoDigits((seconds / 60) % 60), twoDigits(seconds % 60));
    if (const quint32 hours = seconds / 3600; hours != 0) {
        text.prepend(QStringLiteral("%1h:").arg(twoDigits(hours)));
    }
    return text;
}

void LogReplayLinkController::_logFileStats(quint32 logDurationSecs)
{
    setTotalTime(secondsToHMS(logDurationSecs));
}

void LogReplayLinkController::_currentLogTimeSecs(quint32 secs)
{
    if (secs != _playheadSecs) {
        _playheadSecs = secs;
        _playheadTime = secondsToHMS(secs);
        emit playheadTimeChanged(_playheadTime);
    }
}

// Start and pause reports can repeat the current state, so only real changes are announced.
void LogReplayLinkController::_setIsPlaying(bool playing)
{
    if (playing != _isPlaying) {
        _isPlaying = playing;
        emit isPlayingChanged(_isPlaying);
    }
}

void LogReplayLinkController::_playbackStarted()
{
    _setIsPlaying(true);
}

void LogReplayLinkController::_playbackPaused()
{
    _setIsPlaying(false);
}

void LogReplayLinkController::_playbackAtEnd()
{
    _setIsPlaying(false);
}

void LogReplayLinkController::_playbackPercentCompleteChanged(double percentComplete)
{
    if (differ(percentComplete, _percentComplete)) {
        _percentComplete = percentComplete;
        emit percentCompleteChanged(_percentComplete);
    }
}

// Also reached when opening the log fails; replaying again needs a new setLink.
void LogReplayLinkController::_linkDisconnected()
{
    setLink(nullptr);
}
