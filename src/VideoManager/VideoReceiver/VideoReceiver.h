#pragma once

// One live video stream: what the video manager drives, whatever decodes it.
//
// Threading: every slot may be called from any thread. An implementation runs the work on a thread
// of its own and reports each call, in call order, through its completion signal carrying a
// STATUS; state signals come from whichever thread changed the state, so receivers on the GUI
// thread get them queued.

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>

class VideoReceiver : public QObject
{
    Q_OBJECT

public:
    explicit VideoReceiver(QObject* parent = nullptr) : QObject(parent) {}

    enum STATUS {
        STATUS_OK = 0,
        STATUS_FAIL,
        STATUS_INVALID_STATE,
        STATUS_INVALID_URL,
        STATUS_NOT_IMPLEMENTED,
    };
    Q_ENUM(STATUS)

    enum FILE_FORMAT {
        FILE_FORMAT_MKV = 0,
        FILE_FORMAT_MOV,
        FILE_FORMAT_MP4,
    };
    Q_ENUM(FILE_FORMAT)

    Q_INVOKABLE void start(const QString& uri, unsigned timeout) { start(uri, timeout, 0); }

public slots:
    // timeout in seconds without frames before the stream counts as lost; buffer < 0 asks for low
    // latency (no jitter buffer, frames drawn as they come).
    virtual void start(const QString& uri, unsigned timeout, int buffer) = 0;
    virtual void stop() = 0;
    // sink: a GstElement the caller keeps its own reference to.
    virtual void startDecoding(void* sink) = 0;
    virtual void stopDecoding() = 0;
    virtual void startRecording(const QString& videoFile, VideoReceiver::FILE_FORMAT format) = 0;
    virtual void stopRecording() = 0;
    virtual void takeScreenshot(const QString& imageFile) = 0;

signals:
    void timeout();
    void streamingChanged(bool active);
    void decodingChanged(bool active);
    void recordingChanged(bool active);
    void recordingStarted();
    void videoSizeChanged(QSize size);

    void onStartComplete(VideoReceiver::STATUS status);
    void onStopComplete(VideoReceiver::STATUS status);
    void onStartDecodingComplete(VideoReceiver::STATUS status);
    void onStopDecodingComplete(VideoReceiver::STATUS status);
    void onStartRecordingComplete(VideoReceiver::STATUS status);
    void onStopRecordingComplete(VideoReceiver::STATUS status);
    void onTakeScreenshotComplete(VideoReceiver::STATUS status);
};
