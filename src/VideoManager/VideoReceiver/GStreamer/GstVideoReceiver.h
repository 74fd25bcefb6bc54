#pragma once

// The GStreamer video receiver: source bin → tee, one branch decoding into the video sink and one
// muxing the undecoded stream into a file, each attached and detached while the other runs.
//
// Threading: created and destroyed on one thread (its watchdog timer lives there); the slots may be
// called from any thread and run on the receiver's own worker, one at a time in call order, each
// ending with its completion signal (emitted on the worker). GStreamer's streaming threads run the
// pad handlers and probes: they store times and flags, link new pads, emit state signals and queue
// work on the worker. Never destroy a receiver from its own worker.

#include "VideoReceiver.h"
#include "Worker.h"

#include <QtCore/QTimer>

#include <atomic>
#include <functional>
#include <mutex>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

class GstVideoReceiver : public VideoReceiver
{
    Q_OBJECT

public:
    explicit GstVideoReceiver(QObject* parent = nullptr);
    ~GstVideoReceiver() override;

    // Tests run the watchdog on a faster clock: the check every intervalMs, "seconds" read from
    // nowSeconds. Call before start.
    void setWatchdogTiming(int intervalMs, std::function<qint64()> nowSeconds);
    // Upper bound of the wait in stop for a recording's end of stream; then the pipeline is forced
    // to NULL so a sink that never sees the end of stream cannot hang the worker.
    void setStopEosTimeout(int milliseconds) { _stopEosTimeoutMs = milliseconds; }

public slots:
    void start(const QString& uri, unsigned timeout, int buffer) override;
    void stop() override;
    void startDecoding(void* sink) override;
    void stopDecoding() override;
    void startRecording(const QString& videoFile, VideoReceiver::FILE_FORMAT format) override;
    void stopRecording() override;
    void takeScreenshot(const QString& imageFile) override;

protected slots:
    virtual void _watchdog();
    virtual void _handleEOS();

protected:
    virtual GstElement* _makeSource(const QString& uri);
    virtual GstElement* _makeDecoder(void* caps = nullptr, GstElement* videoSink = nullptr);
    virtual GstElement* _makeFileSink(const QString& videoFile, FILE_FORMAT format);
    virtual void _onNewSourcePad(GstPad* pad);
    virtual void _onDecoderPadAdded(GstPad* pad);
    virtual bool _addDecoder(GstElement* src);
    virtual bool _addVideoSink(GstPad* pad);
    virtual void _noteSourceFrame();
    virtual void _noteVideoSinkFrame();
    virtual void _markEndOfStream();
    virtual bool _detachBranch(GstElement* from);
    virtual void _shutdownDecodingBranch();
    virtual void _shutdownRecordingBranch();

    static int _onBusMessage(GstBus* bus, GstMessage* message, void* receiver);

    bool _onWorker() const;
    qint64 _now() const;
    bool _buildPipeline();
    void _releaseFailedStart();
    void _watchdogCheck();
    void _waitForRecordingEnd(GstBus* bus);
    // A redacted URI for logs: no user name or password.
    QString _logUri() const;
    void _dumpGraph(const char* name) const;

    std::atomic<bool> _streaming{false};
    std::atomic<bool> _decoding{false};
    std::atomic<bool> _recording{false};
    std::atomic<bool> _removingDecoder{false};
    std::atomic<bool> _removingRecorder{false};
    GstElement* _source = nullptr;
    GstElement* _tee = nullptr;
    GstElement* _decoderValve = nullptr;
    GstElement* _recorderValve = nullptr;
    GstElement* _decoder = nullptr;
    GstElement* _videoSink = nullptr;
    GstElement* _fileSink = nullptr;
    GstElement* _pipeline = nullptr;

    std::atomic<qint64> _lastSourceFrameTime{0};
    std::atomic<qint64> _lastVideoFrameTime{0};
    unsigned long _videoSinkProbeId = 0;
    unsigned long _teeProbeId = 0;

    QTimer _watchdogTimer;
    quint64 _rtspTimeoutUs = 5000000;

    QString _uri;
    unsigned _timeout = 0;
    int _buffer = 0;
    std::atomic<bool> _endOfStream{false};

    // Whether the decoder is added by startDecoding (worker) or by the new source pad (streaming
    // thread) is decided under this lock, so the two never both add it.
    std::mutex _decoderSetupLock;

    int _stopEosTimeoutMs = 3000;
    std::function<qint64()> _clock;

    GStreamer::Worker _worker;

    friend struct GstVideoReceiverCallbacks;
};
