#include "ReceiverEventLog.h"

#include <QtCore/QMetaEnum>

ReceiverEventLog::ReceiverEventLog(VideoReceiver* receiver, QObject* parent) : QObject(parent)
{
    // The receiver emits on its worker and on GStreamer's threads; queued, the texts arrive here in
    // emission order per thread.
    const auto queued = Qt::QueuedConnection;
    connect(receiver, &VideoReceiver::timeout, this, [this] { _add(QStringLiteral("timeout")); }, queued);
    connect(receiver, &VideoReceiver::streamingChanged, this,
            [this](bool active) { _add(QStringLiteral("streaming:%1").arg(active ? "true" : "false")); }, queued);
    connect(receiver, &VideoReceiver::decodingChanged, this,
            [this](bool active) { _add(QStringLiteral("decoding:%1").arg(active ? "true" : "false")); }, queued);
    connect(receiver, &VideoReceiver::recordingChanged, this,
            [this](bool active) { _add(QStringLiteral("recording:%1").arg(active ? "true" : "false")); }, queued);
    connect(receiver, &VideoReceiver::recordingStarted, this, [this] { _add(QStringLiteral("recordingStarted")); },
            queued);
    connect(receiver, &VideoReceiver::videoSizeChanged, this, [this](QSize size) {
        _lastVideoSize = size;
        _add(QStringLiteral("videoSize"));
    }, queued);
    const std::pair<void (VideoReceiver::*)(VideoReceiver::STATUS), const char*> completions[] = {
        {&VideoReceiver::onStartComplete, "start"},
        {&VideoReceiver::onStopComplete, "stop"},
        {&VideoReceiver::onStartDecodingComplete, "startDecoding"},
        {&VideoReceiver::onStopDecodingComplete, "stopDecoding"},
        {&VideoReceiver::onStartRecordingComplete, "startRecording"},
        {&VideoReceiver::onStopRecordingComplete, "stopRecording"},
        {&VideoReceiver::onTakeScreenshotComplete, "takeScreenshot"},
    };
    for (const auto& [signal, operation] : completions) {
        const char* name = operation;
        connect(receiver, signal, this, [this, name](VideoReceiver::STATUS status) { _addStatus(name, status); },
                queued);
    }
}

QStringList ReceiverEventLog::eventsStartingWith(const QString& prefix) const
{
    QStringList matching;
    for (const QString& event : _events) {
        if (event.startsWith(prefix)) {
            matching.append(event);
        }
    }
    return matching;
}

void ReceiverEventLog::_addStatus(const char* operation, VideoReceiver::STATUS status)
{
    const QString name = QString::fromLatin1(QMetaEnum::fromType<VideoReceiver::STATUS>().valueToKey(status));
    _add(QStringLiteral("%1:%2").arg(QLatin1String(operation), name.mid(int(qstrlen("STATUS_")))));
}
