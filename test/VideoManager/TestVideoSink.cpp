#include "TestVideoSink.h"

#include <gst/gst.h>

struct TestVideoSinkProbe {
    // Added before the sink is handed over, so it runs before the receiver's own probe.
    static GstPadProbeReturn probe(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        auto* sink = static_cast<TestVideoSink*>(data);
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
            if (sink->_starving) {
                return GST_PAD_PROBE_DROP;
            }
            ++sink->_frames;
            return GST_PAD_PROBE_OK;
        }
        GstEvent* event = gst_pad_probe_info_get_event(info);
        if (event && GST_EVENT_TYPE(event) == GST_EVENT_EOS && sink->_swallowEos) {
            return GST_PAD_PROBE_DROP;
        }
        return GST_PAD_PROBE_OK;
    }
};

TestVideoSink::TestVideoSink()
{
    _sink = gst_element_factory_make("appsink", nullptr);
    gst_object_ref_sink(_sink);
    g_object_set(_sink, "max-buffers", 1, "drop", TRUE, "wait-on-eos", FALSE, nullptr);
    GstPad* pad = gst_element_get_static_pad(_sink, "sink");
    _probeId = gst_pad_add_probe(pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      TestVideoSinkProbe::probe, this, nullptr);
    gst_object_unref(pad);
}

TestVideoSink::~TestVideoSink()
{
    GstPad* pad = gst_element_get_static_pad(_sink, "sink");
    gst_pad_remove_probe(pad, _probeId);
    gst_object_unref(pad);
    gst_element_set_state(_sink, GST_STATE_NULL);
    gst_object_unref(_sink);
}

bool TestVideoSink::sync() const
{
    gboolean sync = FALSE;
    g_object_get(_sink, "sync", &sync, nullptr);
    return sync;
}
