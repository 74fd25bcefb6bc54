// The element graph of GstVideoReceiver: the skeleton, the source bins by scheme, the decoding and
// recording branches, and the callbacks that link them as pads appear.

#include "GstVideoReceiverCallbacks.h"

#include <QtCore/QUrl>

namespace {

struct SourceRow {
    const char* scheme;
    const char* factory;
    const char* caps; // udpsrc only; null for none
    bool demux;       // MPEG-TS: a tsdemux after the source
};

// Searched in this order; the first scheme the URI contains wins.
const SourceRow sourceRows[] = {
    {"tcp://", "tcpclientsrc", nullptr, true},
    {"rtsp://", "rtspsrc", nullptr, false},
    {"udp://", "udpsrc", "application/x-rtp, media=(string)video, clock-rate=(int)90000, encoding-name=(string)H264",
     false},
    {"udp265://", "udpsrc",
     "application/x-rtp, media=(string)video, clock-rate=(int)90000, encoding-name=(string)H265", false},
    {"mpegts://", "udpsrc", nullptr, true},
};

const SourceRow* sourceRowFor(const QString& uri)
{
    for (const SourceRow& row : sourceRows) {
        if (uri.contains(QLatin1String(row.scheme))) {
            return &row;
        }
    }
    return nullptr;
}

// Bits filled in through inspectSourcePad and tested in _makeSource: 0 means no source pad yet, 1
// a pad without RTP, 3 a pad with RTP.
enum SourcePadFlags { HasSourcePad = 1, HasRtpPad = 2 };

} // namespace

// Makes the tee and two closed branches behind it, each a queue and a valve, one for decoding and
// one for recording. The source's pad is handled at once if it already exists, otherwise when it
// appears. Each failure is logged and gives false.
bool GstVideoReceiver::_buildPipeline()
{
    _tee = gst_element_factory_make("tee", nullptr);
    if (!_tee) {
        qCCritical(VideoReceiverLog) << "gst_element_factory_make('tee') failed";
        return false;
    }
    GstPad* teeSink = gst_element_get_static_pad(_tee, "sink");
    if (!teeSink) {
        qCCritical(VideoReceiverLog) << "gst_element_get_static_pad() failed";
        return false;
    }
    _lastSourceFrameTime = 0;
    _teeProbeId = gst_pad_add_probe(teeSink, GST_PAD_PROBE_TYPE_BUFFER, GstVideoReceiverCallbacks::teeProbe, this,
                                    nullptr);
    gst_object_unref(teeSink);

    GstElement* decoderQueue = gst_element_factory_make("queue", nullptr);
    _decoderValve = gst_element_factory_make("valve", nullptr);
    GstElement* recorderQueue = gst_element_factory_make("queue", nullptr);
    _recorderValve = gst_element_factory_make("valve", nullptr);
    _pipeline = gst_pipeline_new("receiver");
    if (_pipeline) {
        gst_object_ref_sink(_pipeline);
    }
    // Until they are in the pipeline the elements are ours; the pipeline takes them in one go.
    auto releaseLoose = [&] {
        for (GstElement* element : {decoderQueue, recorderQueue}) {
            if (element) {
                gst_object_unref(gst_object_ref_sink(element));
            }
        }
    };
    if (!decoderQueue || !recorderQueue) {
        qCCritical(VideoReceiverLog) << "gst_element_factory_make('queue') failed";
        releaseLoose();
        return false;
    }
    if (!_decoderValve || !_recorderValve) {
        qCCritical(VideoReceiverLog) << "gst_element_factory_make('valve') failed";
        releaseLoose();
        return false;
    }
    // A closed valve discards buffers and still reports success upstream. Nothing is linked behind
    // either valve yet, so an open one would push into an unlinked pad and return an error to its
    // queue.
    g_object_set(_decoderValve, "drop", TRUE, nullptr);
    g_object_set(_recorderValve, "drop", TRUE, nullptr);
    if (!_pipeline) {
        qCCritical(VideoReceiverLog) << "gst_pipeline_new() failed";
        releaseLoose();
        return false;
    }
    // A bin normally reports end of stream only once all its sinks have reached it. Forwarding
    // also passes on the children's own messages, so the end of one branch can be noticed while
    // the other still runs.
    g_object_set(_pipeline, "message-forward", TRUE, nullptr);

    _source = _makeSource(_uri);
    if (!_source) {
        qCCritical(VideoReceiverLog) << "_makeSource() failed";
        releaseLoose();
        return false;
    }
    // The pipeline now owns all six elements. Nothing is loose any more, so the failure paths
    // below do without releaseLoose.
    gst_bin_add_many(GST_BIN(_pipeline), _source, _tee, decoderQueue, _decoderValve, recorderQueue, _recorderValve,
                     nullptr);

    GstPad* firstPad = nullptr;
    if (GstIterator* pads = gst_element_iterate_src_pads(_source)) {
        GValue value = G_VALUE_INIT;
        if (gst_iterator_next(pads, &value) == GST_ITERATOR_OK) {
            firstPad = GST_PAD(g_value_dup_object(&value));
        }
        g_value_unset(&value);
        gst_iterator_free(pads);
    }
    if (firstPad) {
        _onNewSourcePad(firstPad);
        gst_object_unref(firstPad);
    } else {
        // The usual way for a bin from _makeSource: it has no pad until its parser has seen data
        // and exposes one, so the receiver waits for the signal.
        g_signal_connect(_source, "pad-added", G_CALLBACK(GstVideoReceiverCallbacks::onNewPad), this);
    }

    if (!gst_element_link_many(_tee, decoderQueue, _decoderValve, nullptr)) {
        qCCritical(VideoReceiverLog) << "Unable to link decoder queue";
        return false;
    }
    if (!gst_element_link_many(_tee, recorderQueue, _recorderValve, nullptr)) {
        qCCritical(VideoReceiverLog) << "Unable to link recorder queue";
        return false;
    }
    return true;
}

// Chains the source chosen by scheme, a tsdemux where the row asks for it, perhaps an
// rtpjitterbuffer, and a parsebin whose pads surface later. Reads _rtspTimeoutUs and _buffer, so
// both must be set beforehand. Returns null after logging and releasing what was made so far.
GstElement* GstVideoReceiver::_makeSource(const QString& uri)
{
    if (uri.isEmpty()) {
        qCCritical(VideoReceiverLog) << "Failed because URI is not specified";
        return nullptr;
    }
    const QUrl url(uri);
    const SourceRow* row = sourceRowFor(uri);
    // An unknown scheme and a missing plug-in both end in a null source, so row is certain to be
    // non-null past the check below.
    GstElement* source = row ? gst_element_factory_make(row->factory, "source") : nullptr;
    if (!source) {
        qCCritical(VideoReceiverLog) << "gst_element_factory_make() for data source failed";
        return nullptr;
    }
    gst_object_ref_sink(source);
    const QByteArray host = url.host(QUrl::FullyDecoded).toUtf8();
    if (qstrcmp(row->factory, "tcpclientsrc") == 0) {
        g_object_set(source, "host", host.constData(), "port", url.port(), nullptr);
    } else if (qstrcmp(row->factory, "rtspsrc") == 0) {
        // rtspsrc takes latency in milliseconds and timeout in microseconds. The cast matters
        // because g_object_set is variadic and reads a full 64 bits for timeout; a narrower
        // argument could be misread.
        g_object_set(source, "location", uri.toLocal8Bit().constData(), "latency", 17, "udp-reconnect", TRUE,
                     "timeout", static_cast<guint64>(_rtspTimeoutUs), nullptr);
    } else {
        const QByteArray udpUri = QStringLiteral("udp://%1:%2").arg(QString::fromUtf8(host)).arg(url.port()).toUtf8();
        g_object_set(source, "uri", udpUri.constData(), nullptr);
        if (row->caps) {
            // Raw datagrams do not say what they hold, so the caps have to announce that this is
            // RTP and which codec it carries. The property keeps its own reference, hence the
            // unref after setting it.
            GstCaps* caps = gst_caps_from_string(row->caps);
            if (!caps) {
                qCCritical(VideoReceiverLog) << "gst_caps_from_string() failed";
                gst_object_unref(source);
                return nullptr;
            }
            g_object_set(source, "caps", caps, nullptr);
            gst_caps_unref(caps);
        }
    }

    GstElement* bin = gst_bin_new("sourcebin");
    GstElement* parser = gst_element_factory_make("parsebin", "parser");
    if (!bin || !parser) {
        qCCritical(VideoReceiverLog) << (bin ? "gst_element_factory_make('parsebin') failed"
                                             : "gst_bin_new('sourcebin') failed");
        for (GstElement* element : {bin, parser}) {
            if (element) {
                gst_object_unref(gst_object_ref_sink(element));
            }
        }
        gst_object_unref(source);
        return nullptr;
    }
    gst_object_ref_sink(bin);
    g_signal_connect(parser, "autoplug-query", G_CALLBACK(GstVideoReceiverCallbacks::filterParserCaps), nullptr);
    gst_bin_add_many(GST_BIN(bin), source, parser, nullptr);
    gst_object_unref(source); // the bin holds it now

    // Serves the failures below because each element is added to the bin before it is linked: the
    // one unref frees them all.
    auto fail = [bin](const char* message) -> GstElement* {
        qCCritical(VideoReceiverLog) << message;
        gst_object_unref(bin);
        return nullptr;
    };

    GstElement* upstream = source;
    if (row->demux) {
        GstElement* demux = gst_element_factory_make("tsdemux", nullptr);
        if (!demux) {
            return fail("gst_element_factory_make('tsdemux') failed");
        }
        gst_bin_add(GST_BIN(bin), demux);
        if (!gst_element_link(source, demux)) {
            return fail("gst_element_link() failed");
        }
        upstream = demux;
    }

    // Three cases. No pad yet, as with rtspsrc or tsdemux, whose pads come once the stream is
    // known: linkPad is left to join them to the parser. A pad with RTP and _buffer at 0 or more:
    // a jitter buffer goes in between. Otherwise, for example RTP with _buffer at -1, a direct
    // link.
    int padFlags = 0;
    gst_element_foreach_src_pad(upstream, GstVideoReceiverCallbacks::inspectSourcePad, &padFlags);
    if (!(padFlags & HasSourcePad)) {
        g_signal_connect(upstream, "pad-added", G_CALLBACK(GstVideoReceiverCallbacks::linkPad), parser);
    } else if ((padFlags & HasRtpPad) && _buffer >= 0) {
        GstElement* jitterBuffer = gst_element_factory_make("rtpjitterbuffer", nullptr);
        if (!jitterBuffer) {
            return fail("gst_element_factory_make('rtpjitterbuffer') failed");
        }
        gst_bin_add(GST_BIN(bin), jitterBuffer);
        if (!gst_element_link_many(upstream, jitterBuffer, parser, nullptr)) {
            return fail("gst_element_link() failed");
        }
    } else if (!gst_element_link(upstream, parser)) {
        return fail("gst_element_link() failed");
    }

    // The parser makes its pads only while data flows. Once such a pad is put on the bin, the bin
    // raises its own pad-added, which _buildPipeline listens for.
    g_signal_connect(parser, "pad-added", G_CALLBACK(GstVideoReceiverCallbacks::wrapWithGhostPad), nullptr);
    // Handed over as a floating reference, like a freshly made element.
    g_object_force_floating(G_OBJECT(bin));
    return bin;
}

// decodebin3 picks the actual decoder from the stream, so neither argument is needed. The element
// comes back floating, or null after logging.
GstElement* GstVideoReceiver::_makeDecoder(void*, GstElement*)
{
    GstElement* decoder = gst_element_factory_make("decodebin3", nullptr);
    if (!decoder) {
        qCCritical(VideoReceiverLog) << "gst_element_factory_make('decodebin3') failed";
    }
    return decoder;
}

// Returns a floating bin with one "sink" pad that leads into the muxer and on to the file, or null
// with everything released.
GstElement* GstVideoReceiver::_makeFileSink(const QString& videoFile, FILE_FORMAT format)
{
    // Indexed by FILE_FORMAT, so the order must follow the enum: 0 MKV, 1 MOV, 2 MP4.
    static const char* const muxers[] = {"matroskamux", "qtmux", "mp4mux"};
    // The unsigned cast lets one comparison catch both ends: -1 turns into 4294967295, which is
    // above 2.
    if (static_cast<unsigned>(format) > FILE_FORMAT_MP4) {
        qCCritical(VideoReceiverLog) << "Unsupported file format";
        return nullptr;
    }
    const char* muxerName = muxers[format];
    GstElement* mux = gst_element_factory_make(muxerName, nullptr);
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    GstElement* bin = gst_bin_new("sinkbin");
    auto release = [&] {
        for (GstElement* element : {mux, sink, bin}) {
            if (element) {
                gst_object_unref(gst_object_ref_sink(element));
            }
        }
    };
    if (!mux || !sink || !bin) {
        qCCritical(VideoReceiverLog).noquote()
            << (!mux ? QStringLiteral("gst_element_factory_make('%1') failed").arg(QLatin1String(muxerName))
                     : !sink ? QStringLiteral("gst_element_factory_make('filesink') failed")
                             : QStringLiteral("gst_bin_new('sinkbin') failed"));
        release();
        return nullptr;
    }
    g_object_set(sink, "location", videoFile.toLocal8Bit().constData(), nullptr);
    GstPadTemplate* padTemplate = gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(mux), "video_%u");
    if (!padTemplate) {
        qCCritical(VideoReceiverLog) << "gst_element_class_get_pad_template(mux) failed";
        release();
        return nullptr;
    }
    // These muxers have no fixed video pad; one is made on request from the "video_%u" template.
    GstPad* muxPad = gst_element_request_pad(mux, padTemplate, nullptr, nullptr);
    if (!muxPad) {
        qCCritical(VideoReceiverLog) << "gst_element_request_pad(mux) failed";
        release();
        return nullptr;
    }
    gst_bin_add_many(GST_BIN(bin), mux, sink, nullptr);
    GstPad* ghostPad = gst_ghost_pad_new("sink", muxPad);
    gst_object_unref(muxPad);
    const bool linked = ghostPad && gst_element_add_pad(bin, ghostPad) && gst_element_link(mux, sink);
    if (!linked) {
        qCCritical(VideoReceiverLog) << "gst_element_link() failed";
        gst_object_unref(gst_object_ref_sink(bin)); // takes the muxer and the file sink with it
        return nullptr;
    }
    return bin;
}
