// The branches of GstVideoReceiver as they come and go: the source pad reaching the tee, the decoder
// and video sink, the detach of a branch and its removal once its end of stream has drained it.

#include "GstVideoReceiverCallbacks.h"

// Runs when the source exposes its pad, and completes whatever was asked for earlier: if
// startDecoding has already left a sink, the decoder is added here.
void GstVideoReceiver::_onNewSourcePad(GstPad* pad)
{
    if (!gst_element_link(_source, _tee)) {
        qCCritical(VideoReceiverLog) << "Unable to link source";
        return;
    }
    {
        // The flag flips under the lock, so startDecoding sees either no stream and leaves the
        // decoder to this method, or a stream and adds it itself.
        std::lock_guard<std::mutex> lock(_decoderSetupLock);
        if (!_streaming.exchange(true)) {
            emit streamingChanged(true);
        }
    }
    // The branches' own end-of-stream events are sent in behind the valves and never pass this
    // pad, so the probe reacts only to the end of the source.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, GstVideoReceiverCallbacks::eosProbe, this, nullptr);

    // startDecoding may have run between the two locked sections; then _decoder is set and a
    // second one must not be added.
    std::lock_guard<std::mutex> lock(_decoderSetupLock);
    if (!_videoSink || _decoder) {
        return;
    }
    _dumpGraph("pipeline-with-new-source-pad");
    if (_addDecoder(_decoderValve)) {
        g_object_set(_decoderValve, "drop", FALSE, nullptr);
    } else {
        qCCritical(VideoReceiverLog) << "_addDecoder() failed";
    }
}

void GstVideoReceiver::_onDecoderPadAdded(GstPad* pad)
{
    _dumpGraph("pipeline-with-new-decoder-pad");
    if (!_addVideoSink(pad)) {
        qCCritical(VideoReceiverLog) << "_addVideoSink() failed";
    }
}

// Both callers hold _decoderSetupLock, which is not recursive, so nothing called from here may
// lock it. True means that the decoder is linked; the video sink may still be waiting for the
// decoder's pad.
bool GstVideoReceiver::_addDecoder(GstElement* src)
{
    GstPad* srcPad = gst_element_get_static_pad(src, "src");
    if (!srcPad) {
        qCCritical(VideoReceiverLog) << "gst_element_get_static_pad() failed";
        return false;
    }
    GstCaps* caps = gst_pad_query_caps(srcPad, nullptr);
    gst_object_unref(srcPad);
    if (!caps) {
        qCCritical(VideoReceiverLog) << "gst_pad_query_caps() failed";
        return false;
    }
    _decoder = _makeDecoder(nullptr, nullptr);
    gst_caps_unref(caps);
    if (!_decoder) {
        qCCritical(VideoReceiverLog) << "_makeDecoder() failed";
        return false;
    }
    // The receiver's own reference, beside the pipeline's; _shutdownDecodingBranch needs it after
    // taking the decoder out of the bin.
    gst_object_ref(_decoder);
    gst_bin_add(GST_BIN(_pipeline), _decoder);
    gst_element_sync_state_with_parent(_decoder);
    _dumpGraph("pipeline-with-decoder");
    if (!gst_element_link(src, _decoder)) {
        qCCritical(VideoReceiverLog) << "Unable to link decoder";
        return false;
    }

    GstPad* firstPad = nullptr;
    // A source pad that exists already will not be announced again, so it is used directly.
    // Otherwise pad-added brings it later, typically once data has flowed through the opened
    // valve.
    if (GstIterator* pads = gst_element_iterate_src_pads(_decoder)) {
        GValue value = G_VALUE_INIT;
        if (gst_iterator_next(pads, &value) == GST_ITERATOR_OK) {
            // Takes a reference of its own, since unsetting the value drops the one the iterator
            // gave.
            firstPad = GST_PAD(g_value_dup_object(&value));
        }
        g_value_unset(&value);
        gst_iterator_free(pads);
    }
    if (firstPad) {
        _onDecoderPadAdded(firstPad);
        gst_object_unref(firstPad);
    } else {
        g_signal_connect(_decoder, "pad-added", G_CALLBACK(GstVideoReceiverCallbacks::onNewPad), this);
    }
    return true;
}

// Links the sink behind the decoder and reports the picture size. If linking fails the sink leaves
// the bin again, but the receiver's reference keeps it for _shutdownDecodingBranch.
bool GstVideoReceiver::_addVideoSink(GstPad* pad)
{
    Q_UNUSED(pad)
    gst_bin_add(GST_BIN(_pipeline), _videoSink);
    if (!gst_element_link(_decoder, _videoSink)) {
        gst_bin_remove(GST_BIN(_pipeline), _videoSink);
        qCCritical(VideoReceiverLog) << "Unable to link video sink";
        return false;
    }
    gst_element_sync_state_with_parent(_videoSink);
    // Zero or more shows frames at their clock time; a negative buffer, such as -1, shows each as
    // soon as it is decoded.
    g_object_set(_videoSink, "sync", _buffer >= 0 ? TRUE : FALSE, nullptr);
    _dumpGraph("pipeline-with-videosink");

    if (!_decoderValve) {
        emit videoSizeChanged(QSize(0, 0));
        return true;
    }
    // The size comes from the stream in front of the decoder. Caps with width 1920 and height 1080
    // give QSize(1920, 1080), a missing field stays 0, and without caps no size is emitted.
    GstPad* valvePad = gst_element_get_static_pad(_decoderValve, "src");
    GstCaps* caps = valvePad ? gst_pad_get_current_caps(valvePad) : nullptr;
    if (valvePad) {
        gst_object_unref(valvePad);
    }
    if (caps) {
        if (const GstStructure* structure = gst_caps_get_structure(caps, 0)) {
            gint width = 0;
            gint height = 0;
            gst_structure_get_int(structure, "width", &width);
            gst_structure_get_int(structure, "height", &height);
            emit videoSizeChanged(QSize(width, height));
        }
        gst_caps_unref(caps);
    }
    return true;
}

void GstVideoReceiver::_noteSourceFrame()
{
    _lastSourceFrameTime = _now();
}

// Decoding counts as running from the first frame at the sink, not from startDecoding. The
// exchange lets only that frame emit the signal.
void GstVideoReceiver::_noteVideoSinkFrame()
{
    _lastVideoFrameTime = _now();
    if (!_decoding.exchange(true)) {
        emit decodingChanged(true);
    }
}

void GstVideoReceiver::_markEndOfStream()
{
    _endOfStream = true;
}

// Cuts one branch off behind its valve and ends it with its own end of stream, while the tee keeps
// feeding the other. The caller closes the valve first, so no buffer is pushed into the unlinked
// pad.
bool GstVideoReceiver::_detachBranch(GstElement* from)
{
    GstPad* srcPad = gst_element_get_static_pad(from, "src");
    if (!srcPad) {
        qCCritical(VideoReceiverLog) << "gst_element_get_static_pad() failed";
        return false;
    }
    GstPad* peer = gst_pad_get_peer(srcPad);
    if (!peer) {
        qCCritical(VideoReceiverLog) << "gst_pad_get_peer() failed";
        gst_object_unref(srcPad);
        return false;
    }
    // Unlinked before the event is sent, so that no buffer can follow the end of stream. The
    // peer's own reference keeps that pad valid afterwards.
    const bool unlinked = gst_pad_unlink(srcPad, peer);
    gst_object_unref(srcPad);
    if (!unlinked) {
        qCCritical(VideoReceiverLog) << "gst_pad_unlink() failed";
        gst_object_unref(peer);
        return false;
    }
    const bool sent = gst_pad_send_event(peer, gst_event_new_eos());
    gst_object_unref(peer);
    if (!sent) {
        qCCritical(VideoReceiverLog) << "Branch EOS was NOT sent";
        return false;
    }
    return true;
}

// Called from _handleEOS with the pipeline still running, or from stop once it is at NULL. It also
// serves a sink that was stored but never attached, hence the parent checks.
void GstVideoReceiver::_shutdownDecodingBranch()
{
    if (_decoder) {
        if (GST_OBJECT_PARENT(_decoder)) {
            // Out of the bin first, so the pipeline no longer manages its state, then to NULL,
            // which an element must reach before its last reference goes.
            gst_bin_remove(GST_BIN(_pipeline), _decoder);
            gst_element_set_state(_decoder, GST_STATE_NULL);
        }
        gst_clear_object(&_decoder);
    }
    // The sink belongs to the caller and can outlive this receiver; a probe left on it would call
    // back into a destroyed object.
    if (_videoSinkProbeId != 0 && _videoSink) {
        if (GstPad* sinkPad = gst_element_get_static_pad(_videoSink, "sink")) {
            gst_pad_remove_probe(sinkPad, _videoSinkProbeId);
            gst_object_unref(sinkPad);
        }
    }
    _videoSinkProbeId = 0;
    _lastVideoFrameTime = 0;
    if (_videoSink) {
        if (GST_OBJECT_PARENT(_videoSink)) {
            gst_bin_remove(GST_BIN(_pipeline), _videoSink);
            gst_element_set_state(_videoSink, GST_STATE_NULL);
        }
        // _onNewSourcePad tests this pointer under the same lock on a streaming thread.
        std::lock_guard<std::mutex> lock(_decoderSetupLock);
        gst_clear_object(&_videoSink);
    }
    _removingDecoder = false;
    if (_decoding.exchange(false)) {
        emit decodingChanged(false);
    }
    _dumpGraph("pipeline-decoding-stopped");
}

// Also cleans up after a failed link in startRecording. _recording is still false then, so no
// recordingChanged is emitted.
void GstVideoReceiver::_shutdownRecordingBranch()
{
    if (_fileSink) {
        gst_bin_remove(GST_BIN(_pipeline), _fileSink);
        gst_element_set_state(_fileSink, GST_STATE_NULL);
        gst_clear_object(&_fileSink);
    }
    _removingRecorder = false;
    if (_recording.exchange(false)) {
        emit recordingChanged(false);
    }
    _dumpGraph("pipeline-recording-stopped");
}

// ---- callbacks, on GStreamer's threads ----

void GstVideoReceiverCallbacks::onNewPad(GstElement* element, GstPad* pad, gpointer data)
{
    auto* receiver = static_cast<GstVideoReceiver*>(data);
    // One handler serves the source and the decoder; the emitting element decides which step
    // follows, and a pad of another element is ignored.
    if (element == receiver->_source) {
        receiver->_onNewSourcePad(pad);
    } else if (element == receiver->_decoder) {
        receiver->_onDecoderPadAdded(pad);
    }
}

void GstVideoReceiverCallbacks::linkPad(GstElement* element, GstPad* pad, gpointer target)
{
    gchar* name = gst_pad_get_name(pad);
    if (!name) {
        qCCritical(VideoReceiverLog) << "gst_pad_get_name() failed";
        return;
    }
    if (!gst_element_link_pads(element, name, GST_ELEMENT(target), "sink")) {
        qCCritical(VideoReceiverLog) << "gst_element_link_pads() failed";
    }
    g_free(name);
}

// Makes a pad that appears inside a bin reachable from outside, under the same name. The element
// must already have a parent, which receives the ghost pad.
void GstVideoReceiverCallbacks::wrapWithGhostPad(GstElement* element, GstPad* pad, gpointer)
{
    gchar* name = gst_pad_get_name(pad);
    if (!name) {
        qCCritical(VideoReceiverLog) << "gst_pad_get_name() failed";
        return;
    }
    GstPad* ghostPad = gst_ghost_pad_new(name, pad);
    g_free(name);
    if (!ghostPad) {
        qCCritical(VideoReceiverLog) << "gst_ghost_pad_new() failed";
        return;
    }
    // Activated before it is added, because the bin may be running already and an inactive pad
    // refuses data.
    gst_pad_set_active(ghostPad, TRUE);
    if (!gst_element_add_pad(GST_ELEMENT(GST_ELEMENT_PARENT(element)), ghostPad)) {
        qCCritical(VideoReceiverLog) << "gst_element_add_pad() failed";
    }
}

// Answers a caps query for H.264 or H.265 with one fixed stream format, so the parser delivers
// whole access units with the codec data in the caps. FALSE leaves the query to the default
// handling.
gboolean GstVideoReceiverCallbacks::filterParserCaps(GstElement*, GstPad*, GstElement*, GstQuery* query, gpointer)
{
    if (GST_QUERY_TYPE(query) != GST_QUERY_CAPS) {
        return FALSE;
    }
    GstCaps* filter = nullptr;
    gst_query_parse_caps(query, &filter);
    if (!filter || gst_caps_is_any(filter) || gst_caps_is_empty(filter)) {
        return FALSE;
    }
    // Only the first structure decides: a filter listing H.265 before H.264 gets the H.265 answer.
    const gchar* name = gst_structure_get_name(gst_caps_get_structure(filter, 0));
    const char* answer = nullptr;
    if (g_strcmp0(name, "video/x-h265") == 0) {
        answer = "video/x-h265,stream-format=hvc1,alignment=au";
    } else if (g_strcmp0(name, "video/x-h264") == 0) {
        answer = "video/x-h264,stream-format=avc,alignment=au";
    } else {
        return FALSE;
    }
    GstCaps* kind = gst_caps_from_string(name);
    const bool matches = gst_caps_can_intersect(filter, kind);
    gst_caps_unref(kind);
    if (!matches) {
        return FALSE;
    }
    GstCaps* result = gst_caps_from_string(answer);
    gst_query_set_caps_result(query, result);
    gst_caps_unref(result);
    return TRUE;
}

// Adds what one pad shows to the flags, which the caller must set to 0: no pad leaves 0, a pad
// without RTP gives 1, one with RTP gives 3. TRUE continues with the next pad.
gboolean GstVideoReceiverCallbacks::inspectSourcePad(GstElement*, GstPad* pad, gpointer result)
{
    int* flags = static_cast<int*>(result);
    *flags |= 1;
    GstCaps* rtp = gst_caps_from_string("application/x-rtp");
    GstCaps* caps = gst_pad_query_caps(pad, nullptr);
    // ANY intersects with everything and would pass for RTP, so it is left out.
    if (caps && !gst_caps_is_any(caps) && gst_caps_can_intersect(caps, rtp)) {
        *flags |= 2;
    }
    if (caps) {
        gst_caps_unref(caps);
    }
    gst_caps_unref(rtp);
    return TRUE;
}

GstPadProbeReturn GstVideoReceiverCallbacks::teeProbe(GstPad*, GstPadProbeInfo*, gpointer receiver)
{
    static_cast<GstVideoReceiver*>(receiver)->_noteSourceFrame();
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn GstVideoReceiverCallbacks::videoSinkProbe(GstPad*, GstPadProbeInfo*, gpointer receiver)
{
    static_cast<GstVideoReceiver*>(receiver)->_noteVideoSinkFrame();
    return GST_PAD_PROBE_OK;
}

// The event passes here before a sink can post its end-of-stream message, so the flag is set by
// the time _handleEOS runs.
GstPadProbeReturn GstVideoReceiverCallbacks::eosProbe(GstPad*, GstPadProbeInfo* info, gpointer receiver)
{
    GstEvent* event = info ? gst_pad_probe_info_get_event(info) : nullptr;
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_EOS) {
        static_cast<GstVideoReceiver*>(receiver)->_markEndOfStream();
    }
    return GST_PAD_PROBE_OK;
}

// Holds the recording back until a frame that decodes on its own. Delta frames are dropped; the
// first keyframe passes, because REMOVE takes away the probe and not the buffer. With a timestamp
// of 12 s the pad offset becomes -12 s, and the file starts at 0.
GstPadProbeReturn GstVideoReceiverCallbacks::keyframeWatch(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto* receiver = static_cast<GstVideoReceiver*>(data);
    if (!info || !receiver) {
        qCCritical(VideoReceiverLog) << "Invalid arguments";
        return GST_PAD_PROBE_DROP;
    }
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    if (!buffer || GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT)) {
        return GST_PAD_PROBE_DROP;
    }
    // The file's timeline starts at this frame.
    gst_pad_set_offset(pad, -static_cast<gint64>(GST_BUFFER_PTS(buffer)));
    emit receiver->recordingStarted();
    return GST_PAD_PROBE_REMOVE;
}
