/*
 * Implements a GStreamer bin that takes decoded video on a single sink pad and draws it in a QML
 * item, plus the static plug-in that registers it. Instance init builds and links four children
 * and exposes the first one's sink pad as a ghost pad. Caps and context queries on that pad go
 * straight to a chosen child, and the bin's properties are passed by name to the last child. The
 * plug-in has to be registered before the element can be created by name.
 */
#include "gstkvxvideosinkbin.h"

#include "GStreamer.h"

GST_DEBUG_CATEGORY_STATIC(gst_kvx_video_sink_bin_debug);
#define GST_CAT_DEFAULT gst_kvx_video_sink_bin_debug

struct GstKvxVideoSinkBin {
    // Must stay the first member: GObject and the cast macro below both treat a pointer to this
    // struct as a pointer to its GstBin.
    GstBin parent;
    // One extra reference each, so the pad query and property forwarding can reach them without
    // looking them up in the bin.
    GstElement* convert;
    GstElement* qmlglsink;
};

struct GstKvxVideoSinkBinClass {
    GstBinClass parent_class;
};

#define GST_KVX_VIDEO_SINK_BIN(obj) (reinterpret_cast<GstKvxVideoSinkBin*>(obj))

enum {
    // GObject reserves id 0. The property functions accept the range from PROP_ENABLE_LAST_SAMPLE
    // to PROP_SYNC, so a new id belongs between those two.
    PROP_0,
    PROP_ENABLE_LAST_SAMPLE,
    PROP_LAST_SAMPLE,
    PROP_WIDGET,
    PROP_FORCE_ASPECT_RATIO,
    PROP_PIXEL_ASPECT_RATIO,
    PROP_SYNC,
};

// Generates the type function and gst_kvx_video_sink_bin_parent_class, and declares the two init
// functions static at global scope, which is why they are defined outside the unnamed namespaces.
G_DEFINE_TYPE_WITH_CODE(GstKvxVideoSinkBin, gst_kvx_video_sink_bin, GST_TYPE_BIN,
    GST_DEBUG_CATEGORY_INIT(gst_kvx_video_sink_bin_debug, "kvxsinkbin", 0, "KVX Video Sink Bin"))

namespace {

constexpr GParamFlags readWrite = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
constexpr GParamFlags readOnly = static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);

// Caps are asked of videoconvert, so upstream is offered what the CPU can convert as well as what
// GL accepts. Context queries skip straight to qml6glsink, which knows the GL context of the QML
// scene. Other queries take the default route. FALSE means not answered.
gboolean sinkPadQuery(GstPad* pad, GstObject* parent, GstQuery* query)
{
    GstKvxVideoSinkBin* self = GST_KVX_VIDEO_SINK_BIN(parent);
    GstElement* element = nullptr;
    switch (GST_QUERY_TYPE(query)) {
    case GST_QUERY_CAPS:
        element = self->convert;
        break;
    case GST_QUERY_CONTEXT:
        element = self->qmlglsink;
        break;
    default:
        return gst_pad_query_default(pad, parent, query);
    }
    // Null once dispose has released the children.
    if (!element) {
        GST_ERROR_OBJECT(self, "No element found");
        return FALSE;
    }
    GstPad* sinkPad = gst_element_get_static_pad(element, "sink");
    if (!sinkPad) {
        GST_ERROR_OBJECT(self, "No sink pad found");
        return FALSE;
    }
    const gboolean answered = gst_pad_query(sinkPad, query);
    gst_object_unref(sinkPad);
    return answered;
}

// Clears each pointer as it unrefs and skips null, so a second call does nothing; GObject may run
// dispose more than once.
void releaseChildren(GstKvxVideoSinkBin* self)
{
    gst_clear_object(&self->convert);
    gst_clear_object(&self->qmlglsink);
}

// Builds the children; on failure the bin keeps no child references and has no sink pad.
//
// videoconvert comes first: a decoder's format that GL cannot upload (the 4:4:4 10-bit a stock
// x264 sender gives, say) is converted on the CPU instead of failing the negotiation, which would
// leave the picture black while the receiver restarts. Frames the upload takes as they are, and
// frames already in GL or other special memory, pass through it untouched.
bool buildChildren(GstKvxVideoSinkBin* self)
{
    const char* const names[] = { "videoconvert", "glupload", "glcolorconvert", "qml6glsink" };
    GstElement* elements[4] = { nullptr, nullptr, nullptr, nullptr };
    for (int i = 0; i < 4; i++) {
        elements[i] = gst_element_factory_make(names[i], nullptr);
        if (!elements[i]) {
            GST_ERROR_OBJECT(self, "gst_element_factory_make('%s') failed", names[i]);
            // Only the elements before the failing one exist: a failure at i = 2 frees 0 and 1.
            // None is in the bin yet.
            for (int made = 0; made < i; made++) {
                gst_object_unref(gst_object_ref_sink(elements[made]));
            }
            return false;
        }
    }
    GstElement* const convert = elements[0];
    GstElement* const qmlglsink = elements[3];
    // Taken while the elements are still floating: the count goes from 1 to 2, and the bin then
    // claims the floating one, leaving one reference for each holder.
    self->convert = GST_ELEMENT(gst_object_ref(convert));
    self->qmlglsink = GST_ELEMENT(gst_object_ref(qmlglsink));
    gst_bin_add_many(GST_BIN(self), elements[0], elements[1], elements[2], elements[3], nullptr);
    // From here on the bin owns the children, so a failure just returns and the caller drops the
    // extra references.
    if (!gst_element_link_many(elements[0], elements[1], elements[2], elements[3], nullptr)) {
        GST_ERROR_OBJECT(self, "gst_element_link_many() failed");
        return false;
    }
    GstPad* convertPad = gst_element_get_static_pad(convert, "sink");
    if (!convertPad) {
        GST_ERROR_OBJECT(self, "gst_element_get_static_pad(videoconvert, 'sink') failed");
        return false;
    }
    GstPad* ghostPad = gst_ghost_pad_new("sink", convertPad);
    gst_object_unref(convertPad);
    if (!ghostPad) {
        GST_ERROR_OBJECT(self, "gst_ghost_pad_new('sink') failed");
        return false;
    }
    gst_pad_set_query_function(ghostPad, sinkPadQuery);
    if (!gst_element_add_pad(GST_ELEMENT(self), ghostPad)) {
        GST_ERROR_OBJECT(self, "gst_element_add_pad() failed");
        return false;
    }
    return true;
}

// Forwards by name, so each property installed below must have the same name on qml6glsink.
// Without that child the value is dropped silently.
void gst_kvx_video_sink_bin_set_property(GObject* object, guint propId, const GValue* value, GParamSpec* pspec)
{
    GstKvxVideoSinkBin* self = GST_KVX_VIDEO_SINK_BIN(object);
    if (propId < PROP_ENABLE_LAST_SAMPLE || propId > PROP_SYNC) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, propId, pspec);
        return;
    }
    if (self->qmlglsink) {
        g_object_set_property(G_OBJECT(self->qmlglsink), g_param_spec_get_name(pspec), value);
    }
}

void gst_kvx_video_sink_bin_get_property(GObject* object, guint propId, GValue* value, GParamSpec* pspec)
{
    GstKvxVideoSinkBin* self = GST_KVX_VIDEO_SINK_BIN(object);
    if (propId < PROP_ENABLE_LAST_SAMPLE || propId > PROP_SYNC) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, propId, pspec);
        return;
    }
    // Without the child, value stays as the caller initialised it.
    if (self->qmlglsink) {
        g_object_get_property(G_OBJECT(self->qmlglsink), g_param_spec_get_name(pspec), value);
    }
}

void gst_kvx_video_sink_bin_dispose(GObject* object)
{
    releaseChildren(GST_KVX_VIDEO_SINK_BIN(object));
    G_OBJECT_CLASS(gst_kvx_video_sink_bin_parent_class)->dispose(object);
}

} // namespace

static void gst_kvx_video_sink_bin_init(GstKvxVideoSinkBin* self)
{
    self->convert = nullptr;
    self->qmlglsink = nullptr;
    // Instance init cannot report failure; an element whose set-up failed shows it by having no
    // sink pad.
    if (!buildChildren(self)) {
        releaseChildren(self);
    }
}

static void gst_kvx_video_sink_bin_class_init(GstKvxVideoSinkBinClass* klass)
{
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    objectClass->dispose = gst_kvx_video_sink_bin_dispose;
    objectClass->set_property = gst_kvx_video_sink_bin_set_property;
    objectClass->get_property = gst_kvx_video_sink_bin_get_property;

    // The defaults given here only describe the properties; reads and writes go to qml6glsink,
    // which holds the real values.
    g_object_class_install_property(objectClass, PROP_ENABLE_LAST_SAMPLE,
        g_param_spec_boolean(
            "enable-last-sample", "Enable Last Buffer", "Enable the last-sample property", TRUE, readWrite));
    g_object_class_install_property(objectClass, PROP_LAST_SAMPLE,
        g_param_spec_boxed(
            "last-sample", "Last Sample", "The last sample received in the sink", GST_TYPE_SAMPLE, readOnly));
    g_object_class_install_property(objectClass, PROP_WIDGET,
        g_param_spec_pointer("widget", "QQuickItem", "The QQuickItem to place in the object hierarchy", readWrite));
    g_object_class_install_property(objectClass, PROP_FORCE_ASPECT_RATIO,
        g_param_spec_boolean("force-aspect-ratio", "Force aspect ratio",
            "When enabled, scaling will respect original aspect ratio", TRUE, readWrite));
    // The numbers are pairs: lowest 0/1, highest G_MAXINT/1, default 1/1.
    g_object_class_install_property(objectClass, PROP_PIXEL_ASPECT_RATIO,
        gst_param_spec_fraction("pixel-aspect-ratio", "Pixel Aspect Ratio", "The pixel aspect ratio of the device", 0,
            1, G_MAXINT, 1, 1, 1, readWrite));
    g_object_class_install_property(
        objectClass, PROP_SYNC, g_param_spec_boolean("sync", "Sync", "Sync on the clock", TRUE, readWrite));

    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "KVX Video Sink Bin", "Sink/Video/Bin",
        "Video rendering for KVX", "Talvenko developers");
}

gboolean gst_kvx_video_sink_bin_register(GstPlugin* plugin)
{
    // Rank NONE keeps autoplugging from choosing the element; it has to be created by name.
    return gst_element_register(plugin, "kvxvideosinkbin", GST_RANK_NONE, GST_TYPE_KVX_VIDEO_SINK_BIN);
}

namespace {

gboolean kvxPluginInit(GstPlugin* plugin)
{
    return gst_kvx_video_sink_bin_register(plugin);
}

// One constant serves both registration and gst_plugin_kvx_get_desc, so the two cannot disagree. 1
// and 22 are the GStreamer major and minor version it declares.
const GstPluginDesc kvxPluginDesc = {
    1,
    22,
    "kvx",
    "KVX Video Receiver Plugin",
    kvxPluginInit,
    "current",
    "LGPL",
    "KVX Video Receiver",
    "GStreamer plugin for KVX's Video Receiver",
    "https://talvenko.org",
    nullptr,
    {},
};

} // namespace

extern "C" void gst_plugin_kvx_register(void)
{
    gst_plugin_register_static(kvxPluginDesc.major_version, kvxPluginDesc.minor_version, kvxPluginDesc.name,
        kvxPluginDesc.description, kvxPluginDesc.plugin_init, kvxPluginDesc.version, kvxPluginDesc.license,
        kvxPluginDesc.source, kvxPluginDesc.package, kvxPluginDesc.origin);
}

extern "C" const GstPluginDesc* gst_plugin_kvx_get_desc(void)
{
    return &kvxPluginDesc;
}
