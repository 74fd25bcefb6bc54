/*
 * Moves the receiver's control calls onto one worker thread and takes the pipeline through its
 * life, from building and playing to draining and release. A slot called on another thread queues
 * itself and runs again on the worker, so control calls do not overlap. Bus messages and watchdog
 * ticks arrive on other threads and also become queued work, which ends in stop or in the removal
 * of one branch. Removing a branch takes two steps: the slot closes its valve and sends end of
 * stream down it, then _handleEOS takes it out once drained. A video sink may be handed over
 * before start; a recording needs a pipeline.
 */
#include "GstVideoReceiver.h"

#include "GstVideoReceiverCallbacks.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>

KVX_LOGGING_CATEGORY(VideoReceiverLog, "VideoReceiverLog")

GstVideoReceiver::GstVideoReceiver(QObject* parent)
    : VideoReceiver(parent)
{
    // The worker runs before anything can be dispatched to it. The timer ticks from construction
    // on, also with no stream; _watchdogCheck then returns at once.
    _worker.start();
    connect(&_watchdogTimer, &QTimer::timeout, this, &GstVideoReceiver::_watchdog);
    _watchdogTimer.start(1000);
}

GstVideoReceiver::~GstVideoReceiver()
{
    // The timer goes first so that it queues no further check. The worker is shut down before the
    // members are destroyed, because the queued lambdas use this.
    _watchdogTimer.stop();
    // Queued behind every call made so far; a receiver never started has nothing to stop.
    _worker.dispatch([this] {
        if (!_uri.isEmpty()) {
            stop();
        }
    });
    _worker.shutdown();
}

// An empty nowSeconds falls back to the system clock. The worker and the streaming threads read
// _clock without a lock, so it must be in place before start and be callable from several threads.
// Call this on the thread that owns the timer.
void GstVideoReceiver::setWatchdogTiming(int intervalMs, std::function<qint64()> nowSeconds)
{
    _clock = std::move(nowSeconds);
    _watchdogTimer.start(intervalMs);
}

// Tells a slot whether it has to queue itself. Calls the worker makes, such as stop from the
// watchdog check, pass straight through and run inside their caller.
bool GstVideoReceiver::_onWorker() const
{
    return QThread::currentThread() == &_worker;
}

qint64 GstVideoReceiver::_now() const
{
    return _clock ? _clock() : QDateTime::currentSecsSinceEpoch();
}

QString GstVideoReceiver::_logUri() const
{
    return QUrl(_uri).toDisplayString(QUrl::RemoveUserInfo);
}

void GstVideoReceiver::_dumpGraph(const char* name) const
{
    // Written here rather than by GStreamer, so that the credentials of an "rtsp://user:pass@…"
    // location never reach the file.
    const QString directory = qEnvironmentVariable("GST_DEBUG_DUMP_DOT_DIR");
    if (directory.isEmpty() || !_pipeline) {
        return;
    }
    gchar* data = gst_debug_bin_to_dot_data(GST_BIN(_pipeline), GST_DEBUG_GRAPH_SHOW_ALL);
    QString text = QString::fromUtf8(data);
    g_free(data);
    const QUrl url(_uri);
    if (!url.userInfo().isEmpty()) {
        // The whole URI goes first, while it still matches _uri letter by letter; replacing the
        // parts before it would leave nothing for this search to find.
        text.replace(_uri, _logUri());
        // userInfo() has no fully decoded form (a decoded ':' would be ambiguous): the parts one by one.
        const QString decoded = url.userName(QUrl::FullyDecoded)
            + (url.password().isEmpty() ? QString() : QLatin1Char(':') + url.password(QUrl::FullyDecoded));
        // An element may show the credentials encoded or decoded, so both spellings are searched:
        // a user info of "a%40b:c" is also looked for as "a@b:c".
        for (const QString& secret : { url.userInfo(QUrl::FullyEncoded), decoded }) {
            if (!secret.isEmpty()) {
                text.replace(secret, QStringLiteral("***"));
            }
        }
    }
    QFile file(QDir(directory).filePath(QString::fromLatin1(name) + QStringLiteral(".dot")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(text.toUtf8());
    }
}

// Refused while a pipeline exists, so a running stream must be stopped before the next start; a
// refusal leaves the stored URI and timing as they were.
void GstVideoReceiver::start(const QString& uri, unsigned timeout, int buffer)
{
    if (!_onWorker()) {
        _worker.dispatch([this, uri, timeout, buffer] { start(uri, timeout, buffer); });
        return;
    }
    if (_pipeline) {
        emit onStartComplete(STATUS_INVALID_STATE);
        return;
    }
    if (uri.isEmpty()) {
        emit onStartComplete(STATUS_INVALID_URL);
        return;
    }
    _uri = uri;
    _timeout = timeout;
    _buffer = buffer;
    // Left set from an earlier stream, this flag would make _handleEOS take the first drained
    // branch for the end of the source and stop everything. A zero frame time makes the watchdog
    // count from its first check.
    _endOfStream = false;
    _lastSourceFrameTime = 0;

    bool started = _buildPipeline();
    if (started) {
        GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline));
        if (bus) {
            // Handled as they are posted, then dropped, so nothing piles up on the bus while streaming.
            gst_bus_set_sync_handler(bus, GstVideoReceiverCallbacks::busSyncHandler, this, nullptr);
            gst_object_unref(bus);
        }
        _dumpGraph("pipeline-initial");
        // Anything but an outright failure counts as started, since a state change may finish
        // later. STATUS_OK therefore does not mean that frames arrive; streamingChanged tells that
        // the source pad has been linked.
        started = gst_element_set_state(_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    if (!started) {
        qCCritical(VideoReceiverLog) << "Failed" << _logUri();
        _releaseFailedStart();
        emit onStartComplete(STATUS_FAIL);
        return;
    }
    _dumpGraph("pipeline-started");
    emit onStartComplete(STATUS_OK);
}

// Takes back whatever _buildPipeline managed to create, so it must cope with each pointer being
// null and with elements that never got into the pipeline.
void GstVideoReceiver::_releaseFailedStart()
{
    if (_teeProbeId != 0 && _tee) {
        if (GstPad* teeSink = gst_element_get_static_pad(_tee, "sink")) {
            gst_pad_remove_probe(teeSink, _teeProbeId);
            gst_object_unref(teeSink);
        }
    }
    _teeProbeId = 0;
    // The tee stands for all four elements: if it is in the pipeline, releasing the pipeline
    // releases them too, and doing it here as well would free them twice.
    const bool inPipeline = _pipeline && _tee && GST_OBJECT_PARENT(_tee) == GST_OBJECT(_pipeline);
    if (_pipeline) {
        if (GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline))) {
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
        }
        gst_element_set_state(_pipeline, GST_STATE_NULL);
    }
    if (!inPipeline) {
        for (GstElement* element : { _source, _tee, _decoderValve, _recorderValve }) {
            if (element) {
                // An element without a parent still has its floating reference; ref_sink turns
                // that into a normal one, which the unref then drops.
                gst_object_unref(gst_object_ref_sink(element));
            }
        }
    }
    if (_pipeline) {
        gst_object_unref(_pipeline);
    }
    _pipeline = nullptr;
    _source = nullptr;
    _tee = nullptr;
    _decoderValve = nullptr;
    _recorderValve = nullptr;
}

// Needs a URI from an earlier start. The URI is kept afterwards, so a repeated stop finds no
// pipeline, skips the teardown and still reports STATUS_OK.
void GstVideoReceiver::stop()
{
    if (!_onWorker()) {
        _worker.dispatch([this] { stop(); });
        return;
    }
    if (_uri.isEmpty()) {
        qCWarning(VideoReceiverLog) << "Stop called on empty URI";
        return;
    }
    if (_teeProbeId != 0) {
        if (GstPad* teeSink = gst_element_get_static_pad(_tee, "sink")) {
            gst_pad_remove_probe(teeSink, _teeProbeId);
            gst_object_unref(teeSink);
        }
        _teeProbeId = 0;
    }
    if (_pipeline) {
        if (GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline))) {
            // With the sync handler in place messages would not reach the queue, and the wait
            // below could not pop the end of stream from it.
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            _waitForRecordingEnd(bus);
            gst_object_unref(bus);
        } else {
            qCCritical(VideoReceiverLog) << "gst_pipeline_get_bus() failed";
        }
        // NULL ends the streaming threads, so no pad callback is using the branches or the element
        // pointers when they are released below. The branches go before the pipeline because their
        // removal still needs it as their bin.
        gst_element_set_state(_pipeline, GST_STATE_NULL);
        if (_fileSink) {
            _shutdownRecordingBranch();
        }
        if (_videoSink) {
            _shutdownDecodingBranch();
        }
        _dumpGraph("pipeline-stopped");
        gst_clear_object(&_pipeline);
        _source = nullptr;
        _tee = nullptr;
        _decoderValve = nullptr;
        _recorderValve = nullptr;
        _lastSourceFrameTime = 0;
        if (_streaming.exchange(false)) {
            emit streamingChanged(false);
        }
    }
    emit onStopComplete(STATUS_OK);
}

// Gives the file time to be completed before the pipeline goes to NULL. It applies only while the
// recorder valve is open, and blocks the worker for at most _stopEosTimeoutMs.
void GstVideoReceiver::_waitForRecordingEnd(GstBus* bus)
{
    gboolean dropping = TRUE;
    g_object_get(_recorderValve, "drop", &dropping, nullptr);
    if (dropping) {
        return;
    }
    // The muxer writes the file's index on end of stream; without it an mp4 or mov is unreadable.
    gst_bus_set_flushing(bus, TRUE);
    // Switching flushing on and off empties the bus, so an older message cannot end the wait
    // early.
    gst_bus_set_flushing(bus, FALSE);
    gst_element_send_event(_pipeline, gst_event_new_eos());
    // The timeout is in nanoseconds: 3000 ms become 3,000,000,000. An error ends the wait too, as
    // a broken branch may never deliver its end of stream.
    GstMessage* message = gst_bus_timed_pop_filtered(bus, static_cast<GstClockTime>(_stopEosTimeoutMs) * GST_MSECOND,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (!message) {
        qCCritical(VideoReceiverLog) << "No end of stream within" << _stopEosTimeoutMs << "ms; stopping the pipeline"
                                     << _logUri();
        return;
    }
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        qCCritical(VideoReceiverLog) << "Error stopping pipeline!";
    }
    gst_message_unref(message);
}

// The pointer is queued without a reference, so the caller must keep the sink alive until the
// completion signal; from then on the receiver holds its own.
void GstVideoReceiver::startDecoding(void* sink)
{
    if (!sink) {
        qCCritical(VideoReceiverLog) << "VideoSink is NULL";
        return;
    }
    if (!_onWorker()) {
        _worker.dispatch([this, sink] { startDecoding(sink); });
        return;
    }
    std::unique_lock<std::mutex> lock(_decoderSetupLock);
    // A sink handed over with no pipeline present is only remembered; a later call replaces it
    // instead of being refused.
    if (!_pipeline && _videoSink) {
        gst_clear_object(&_videoSink);
    }
    if (_videoSink || _decoding) {
        lock.unlock();
        emit onStartDecodingComplete(STATUS_INVALID_STATE);
        return;
    }
    GstElement* videoSink = GST_ELEMENT(sink);
    GstPad* sinkPad = gst_element_get_static_pad(videoSink, "sink");
    if (!sinkPad) {
        lock.unlock();
        qCCritical(VideoReceiverLog) << "Unable to find sink pad of video sink" << _logUri();
        emit onStartDecodingComplete(STATUS_FAIL);
        return;
    }
    _lastVideoFrameTime = 0;
    _videoSinkProbeId = gst_pad_add_probe(
        sinkPad, GST_PAD_PROBE_TYPE_BUFFER, GstVideoReceiverCallbacks::videoSinkProbe, this, nullptr);
    gst_object_unref(sinkPad);
    _videoSink = GST_ELEMENT(gst_object_ref(videoSink));
    _removingDecoder = false;
    // Without a source pad there is nothing to decode yet. The sink is stored, and _onNewSourcePad
    // builds the decoder when the pad appears.
    if (!_streaming || _decoder) {
        lock.unlock();
        emit onStartDecodingComplete(STATUS_OK);
        return;
    }
    const bool added = _addDecoder(_decoderValve);
    if (added) {
        // The valve opens only once the decoder is linked; a buffer pushed into an unlinked pad
        // would come back as not-linked.
        g_object_set(_decoderValve, "drop", FALSE, nullptr);
    }
    // Unlocked before the signals: a directly connected slot runs on this thread, and calling
    // startDecoding from it would lock the mutex a second time.
    lock.unlock();
    if (!added) {
        qCCritical(VideoReceiverLog) << "_addDecoder() failed" << _logUri();
    }
    emit onStartDecodingComplete(added ? STATUS_OK : STATUS_FAIL);
}

// Success means that the end of stream is on its way. The decoder and sink leave later, in
// _shutdownDecodingBranch, which emits decodingChanged(false).
void GstVideoReceiver::stopDecoding()
{
    if (!_onWorker()) {
        _worker.dispatch([this] { stopDecoding(); });
        return;
    }
    if (!_pipeline || !_decoding) {
        emit onStopDecodingComplete(STATUS_INVALID_STATE);
        return;
    }
    g_object_set(_decoderValve, "drop", TRUE, nullptr);
    // Set before the end of stream is sent, because _handleEOS uses it to pick the branch. It also
    // keeps the watchdog from timing a decoder that gets no more frames.
    _removingDecoder = true;
    emit onStopDecodingComplete(_detachBranch(_decoderValve) ? STATUS_OK : STATUS_FAIL);
}

void GstVideoReceiver::startRecording(const QString& videoFile, VideoReceiver::FILE_FORMAT format)
{
    if (!_onWorker()) {
        _worker.dispatch([this, videoFile, format] { startRecording(videoFile, format); });
        return;
    }
    if (!_pipeline || _recording) {
        emit onStartRecordingComplete(STATUS_INVALID_STATE);
        return;
    }
    _fileSink = _makeFileSink(videoFile, format);
    if (!_fileSink) {
        qCCritical(VideoReceiverLog) << "_makeFileSink() failed" << _logUri();
        emit onStartRecordingComplete(STATUS_FAIL);
        return;
    }
    _removingRecorder = false;
    // This reference is the receiver's own. It keeps the element alive after gst_bin_remove, so
    // that _shutdownRecordingBranch can still set it to NULL.
    gst_object_ref(_fileSink);
    gst_bin_add(GST_BIN(_pipeline), _fileSink);
    if (!gst_element_link(_recorderValve, _fileSink)) {
        qCCritical(VideoReceiverLog) << "Failed to link valve and file sink" << _logUri();
        _shutdownRecordingBranch();
        emit onStartRecordingComplete(STATUS_FAIL);
        return;
    }
    gst_element_sync_state_with_parent(_fileSink);
    _dumpGraph("pipeline-with-filesink");
    GstPad* valvePad = gst_element_get_static_pad(_recorderValve, "src");
    if (!valvePad) {
        qCCritical(VideoReceiverLog) << "gst_element_get_static_pad() failed" << _logUri();
        emit onStartRecordingComplete(STATUS_FAIL);
        return;
    }
    // The probe is in place before the valve opens, so the first buffer already meets it and the
    // file cannot begin with a frame that depends on earlier ones. recordingStarted follows from
    // the probe, at the first keyframe.
    gst_pad_add_probe(valvePad, GST_PAD_PROBE_TYPE_BUFFER, GstVideoReceiverCallbacks::keyframeWatch, this, nullptr);
    gst_object_unref(valvePad);
    g_object_set(_recorderValve, "drop", FALSE, nullptr);
    _recording = true;
    emit onStartRecordingComplete(STATUS_OK);
    emit recordingChanged(true);
}

void GstVideoReceiver::stopRecording()
{
    if (!_onWorker()) {
        _worker.dispatch([this] { stopRecording(); });
        return;
    }
    if (!_pipeline || !_recording) {
        emit onStopRecordingComplete(STATUS_INVALID_STATE);
        return;
    }
    g_object_set(_recorderValve, "drop", TRUE, nullptr);
    // As in stopDecoding, the flag precedes the end of stream, and the file sink is removed only
    // after the muxer has finished the file.
    _removingRecorder = true;
    emit onStopRecordingComplete(_detachBranch(_recorderValve) ? STATUS_OK : STATUS_FAIL);
}

void GstVideoReceiver::takeScreenshot(const QString& imageFile)
{
    if (!_onWorker()) {
        _worker.dispatch([this, imageFile] { takeScreenshot(imageFile); });
        return;
    }
    emit onTakeScreenshotComplete(STATUS_NOT_IMPLEMENTED);
}

// The timer fires on the receiver's own thread; the check moves to the worker because it reads the
// pipeline pointer and may call stop.
void GstVideoReceiver::_watchdog()
{
    _worker.dispatch([this] { _watchdogCheck(); });
}

void GstVideoReceiver::_watchdogCheck()
{
    if (!_pipeline) {
        return;
    }
    const qint64 now = _now();
    // Zero means no frame so far. Counting then starts at this check, so a source that never
    // delivers still times out.
    if (_lastSourceFrameTime == 0) {
        _lastSourceFrameTime = now;
    }
    // Strictly greater, in whole seconds: with a timeout of 5, a gap of 5 passes and a gap of 6
    // stops the stream.
    if (now - _lastSourceFrameTime > static_cast<qint64>(_timeout)) {
        qCWarning(VideoReceiverLog) << "Stream timeout, no frames for" << (now - _lastSourceFrameTime) << _logUri();
        emit timeout();
        stop();
        return;
    }
    if (!_decoding || _removingDecoder) {
        return;
    }
    if (_lastVideoFrameTime == 0) {
        _lastVideoFrameTime = now;
    }
    // The decoder gets twice the time, so with a timeout of 5 it is given up at a gap of 11
    // seconds.
    if (now - _lastVideoFrameTime > 2 * static_cast<qint64>(_timeout)) {
        qCWarning(VideoReceiverLog) << "Video decoder timeout, no frames for" << (now - _lastVideoFrameTime)
                                    << _logUri();
        emit timeout();
        stop();
    }
}

void GstVideoReceiver::_handleEOS()
{
    if (!_onWorker()) {
        _worker.dispatch([this] { _handleEOS(); });
        return;
    }
    if (!_pipeline) {
        return;
    }
    // The source's own end outranks a branch being removed: nothing more will come, so the whole
    // pipeline stops. Otherwise one branch is removed per call, the decoding one first.
    if (_endOfStream) {
        stop();
    } else if (_decoding && _removingDecoder) {
        _shutdownDecodingBranch();
    } else if (_recording && _removingRecorder) {
        _shutdownRecordingBranch();
    }
}

// Runs on whichever thread posted the message, often a streaming thread. It only queues work, as a
// streaming thread that set the pipeline to NULL would wait for itself.
int GstVideoReceiver::_onBusMessage(GstBus*, GstMessage* message, void* data)
{
    auto* receiver = static_cast<GstVideoReceiver*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        receiver->_worker.dispatch([receiver] { receiver->_handleEOS(); });
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        qCCritical(VideoReceiverLog) << "GStreamer error:" << (error ? error->message : "");
        g_clear_error(&error);
        g_free(debug);
        // Dispatched even though stop can queue itself: an error may be posted by the worker while
        // start changes the state, and a plain call would tear the pipeline down in the middle of
        // start.
        receiver->_worker.dispatch([receiver] { receiver->stop(); });
        break;
    }
    case GST_MESSAGE_ELEMENT: {
        const GstStructure* structure = gst_message_get_structure(message);
        // The pipeline posts its own end of stream only when all its sinks are done. A single
        // drained branch shows up in this wrapper, which a bin posts when message forwarding is
        // on.
        if (structure && gst_structure_has_name(structure, "GstBinForwarded")) {
            GstMessage* forwarded = nullptr;
            gst_structure_get(structure, "message", GST_TYPE_MESSAGE, &forwarded, nullptr);
            if (forwarded) {
                if (GST_MESSAGE_TYPE(forwarded) == GST_MESSAGE_EOS) {
                    receiver->_worker.dispatch([receiver] { receiver->_handleEOS(); });
                }
                // gst_structure_get handed out a reference of its own to the inner message.
                gst_message_unref(forwarded);
            }
        }
        break;
    }
    default:
        break;
    }
    return TRUE;
}

GstBusSyncReply GstVideoReceiverCallbacks::busSyncHandler(GstBus* bus, GstMessage* message, gpointer receiver)
{
    GstVideoReceiver::_onBusMessage(bus, message, receiver);
    return GST_BUS_DROP;
}
