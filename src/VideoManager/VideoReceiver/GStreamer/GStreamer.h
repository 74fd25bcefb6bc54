#pragma once

// GStreamer for the whole process: the one-time set-up and the factories the core plugin hands out
// by default. No GStreamer header is needed to use them; sinks travel as void* (a GstElement*).
//
// Threading: initialize on the GUI thread, before any QML exists; the factories from any thread
// once initialize has run.

class QObject;
class QQuickItem;
class QString;
class VideoReceiver;

namespace GStreamer {

// Environment, log bridge, gst_init, the static "kvx" plug-in, the qml6 sink plug-in and the
// decoder ranks of the "forceVideoDecoder" setting. Runs its work once; later calls do nothing.
void initialize();

// The rank changes of one "forceVideoDecoder" option (0 to 5); "bcmdec" always goes to rank NONE.
void setCodecPriorities(int option);

// Whether the bundled GStreamer layout beside the executable exists; only then is the environment
// pointed at it, and only where the variable is unset.
void prepareEnvironment(const QString& applicationDirPath);

VideoReceiver* makeReceiver(QObject* parent);
// A new "kvxvideosinkbin" drawing into widget; the caller owns the one reference (unrefVideoSink).
void* makeVideoSinkBin(QObject* parent, QQuickItem* widget);
void unrefVideoSink(void* sink);

} // namespace GStreamer

struct _GstPluginDesc;

extern "C" {
// The static plug-in "kvx" (initialize registers it) and its descriptor, for static linking.
void gst_plugin_kvx_register(void);
const struct _GstPluginDesc* gst_plugin_kvx_get_desc(void);
}
