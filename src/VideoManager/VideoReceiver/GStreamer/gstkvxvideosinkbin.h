#pragma once

// The "kvxvideosinkbin" element: videoconvert → glupload → glcolorconvert → qml6glsink in one bin, drawing
// into the QML item given as "widget". Only the GStreamer set-up includes this header.

#include <gst/gst.h>

G_BEGIN_DECLS

#define GST_TYPE_KVX_VIDEO_SINK_BIN (gst_kvx_video_sink_bin_get_type())
GType gst_kvx_video_sink_bin_get_type(void);

// Registers the element with rank NONE in plugin; the "kvx" plug-in's initialisation.
gboolean gst_kvx_video_sink_bin_register(GstPlugin* plugin);

G_END_DECLS
