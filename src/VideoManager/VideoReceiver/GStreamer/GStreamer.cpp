/*
 * Sets up GStreamer once for the process and creates the receivers and video sinks that use it.
 * initialize runs the steps in a fixed order: environment variables and logging first, because the
 * library reads them while starting, then the library itself, then the plug-ins, and last the
 * decoder ranks, which need a filled registry. The factories at the end depend on that setup. A
 * sink passes to the caller as a counted reference, which unrefVideoSink gives back.
 */
#include "GStreamer.h"

#include "Fact.h"
#include "GstVideoReceiver.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"
#include "SettingsManager.h"
#include "VideoSettings.h"
#include "gstkvxvideosinkbin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

#include <gst/gst.h>

#include <vector>

KVX_LOGGING_CATEGORY(GStreamerLog, "kvx.videomanager.videoreceiver.gstreamer")
KVX_LOGGING_CATEGORY(GStreamerAPILog, "kvx.videomanager.videoreceiver.gstreamer.api")

namespace {

void setUnsetVariable(const char* name, const QByteArray& value)
{
    // True for an unset variable and for one set to nothing, so a value given by the operator wins
    // and an empty one is replaced.
    if (qEnvironmentVariableIsEmpty(name)) {
        qputenv(name, value);
    }
}

// Carries GStreamer's own file, line and function into the Qt message, so the console log points at
// the GStreamer source that spoke.
void qtLogBridge(GstDebugCategory* category, GstDebugLevel level, const gchar* file, const gchar* function,
                 gint line, GObject* object, GstDebugMessage* message, gpointer)
{
    // GStreamer leaves the check of the category's threshold to the log function. Larger levels
    // are more verbose: a threshold of 2 lets errors (1) and warnings (2) through and drops info
    // (4).
    if (level > gst_debug_category_get_threshold(category)) {
        return;
    }
    // This string is allocated for the call and freed at the end, so every path through the switch
    // must reach g_free. The message text belongs to GStreamer and must not be freed.
    gchar* objectText = gst_info_strdup_printf("%" GST_PTR_FORMAT, static_cast<void*>(object));
    const QMessageLogger logger(file, line, function);
    const char* text = gst_debug_message_get(message);
    switch (level) {
    case GST_LEVEL_WARNING:
        logger.warning(GStreamerAPILog(), "%s %s", objectText, text);
        break;
    case GST_LEVEL_FIXME:
    case GST_LEVEL_INFO:
        logger.info(GStreamerAPILog(), "%s %s", objectText, text);
        break;
    case GST_LEVEL_DEBUG:
    case GST_LEVEL_LOG:
    case GST_LEVEL_TRACE:
    case GST_LEVEL_MEMDUMP:
        logger.debug(GStreamerAPILog(), "%s %s", objectText, text);
        break;
    default:
        logger.critical(GStreamerAPILog(), "%s %s", objectText, text);
        break;
    }
    g_free(objectText);
}

void setupLogging()
{
    // An operator who sets GST_DEBUG keeps GStreamer's own log output; neither the saved level nor
    // the bridge is applied.
    if (!qEnvironmentVariableIsEmpty("GST_DEBUG")) {
        return;
    }
    const QSettings settings;
    const int level = settings.value(QStringLiteral("gstDebugLevel"), 0).toInt();
    // The saved level is clamped before the cast, so -1 becomes 0, which logs nothing, and 12
    // becomes the highest level.
    gst_debug_set_default_threshold(static_cast<GstDebugLevel>(qBound(0, level, int(GST_LEVEL_MEMDUMP))));
    // With the default function left in place, each message would be printed twice.
    gst_debug_remove_log_function(gst_debug_log_default);
    gst_debug_add_log_function(qtLogBridge, nullptr, nullptr);
}

void initGStreamer()
{
    const QStringList arguments = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    std::vector<QByteArray> utf8;
    utf8.reserve(arguments.size());
    for (const QString& argument : arguments) {
        utf8.push_back(argument.toUtf8());
    }
    // These pointers refer into the byte arrays, so utf8 must be complete before they are taken
    // and must outlive the init call. Three arguments give four entries, the last one null, with
    // argc 3.
    std::vector<char*> argv;
    for (QByteArray& argument : utf8) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int argc = static_cast<int>(utf8.size());
    char** argvPointer = argv.data();
    GError* error = nullptr;
    if (!gst_init_check(&argc, &argvPointer, &error)) {
        qCCritical(GStreamerLog) << "void __cdecl GStreamer::initialize(void)" << (error ? error->message : "");
        g_clear_error(&error);
    }
}

// Debian ships the qml6 sink only as a loadable plug-in; making one sink loads it, and loading it
// registers GstGLQt6VideoItem with QML, which must happen before the QML engine reads any file.
void loadQml6Plugin()
{
    if (GstElement* sink = gst_element_factory_make("qml6glsink", nullptr)) {
        // A new element has a floating reference; sinking it first makes it an ordinary one, whose
        // release destroys the element. The plug-in it loaded stays loaded.
        gst_object_unref(gst_object_ref_sink(sink));
    } else {
        qCCritical(GStreamerLog) << "gst_element_factory_make('qml6glsink') failed";
    }
}

void setRank(GstRegistry* registry, const char* featureName, guint rank)
{
    GstPluginFeature* feature = gst_registry_lookup_feature(registry, featureName);
    // The decoder lists span several platforms, so a name that is not installed here is normal and
    // is passed over silently.
    if (!feature) {
        return;
    }
    qCDebug(GStreamerLog) << "Changing feature" << featureName << "to rank" << rank;
    gst_plugin_feature_set_rank(feature, rank);
    gst_registry_add_feature(registry, feature);
    gst_object_unref(feature);
}

int decoderOption()
{
    const SettingsManager* settingsManager = KVXProcessWide<SettingsManager>::existing();
    if (!settingsManager || !settingsManager->videoSettings()) {
        // Option 0 has an empty decoder list, so without settings no decoder is raised.
        return 0;
    }
    return settingsManager->videoSettings()->forceVideoDecoder()->rawValue().toInt();
}

} // namespace

namespace GStreamer {

// Points GStreamer at plug-ins shipped beside the application: from a bin folder it looks in
// ../lib/gstreamer-1.0. If that folder is absent, the plug-in variables stay untouched and the
// system's installation is used. It must run before gst_init_check, whose plug-in scan reads these
// variables.
void prepareEnvironment(const QString& applicationDirPath)
{
    const QDir root(applicationDirPath + QStringLiteral("/.."));
    const QString pluginDir = root.filePath(QStringLiteral("lib/gstreamer-1.0"));
    if (QFileInfo(pluginDir).isDir()) {
        const QByteArray plugins = QDir::toNativeSeparators(QDir::cleanPath(pluginDir)).toLocal8Bit();
        setUnsetVariable("GST_PLUGIN_SYSTEM_PATH_1_0", plugins);
        setUnsetVariable("GST_PLUGIN_SYSTEM_PATH", plugins);
        setUnsetVariable("GST_PLUGIN_PATH_1_0", plugins);
        setUnsetVariable("GST_PLUGIN_PATH", plugins);
        const QString scanner = root.filePath(QStringLiteral("libexec/gstreamer-1.0/gst-plugin-scanner"));
        if (QFileInfo::exists(scanner)) {
            setUnsetVariable("GST_REGISTRY_REUSE_PLUGIN_SCANNER", "no");
            setUnsetVariable("GST_PLUGIN_SCANNER", QDir::toNativeSeparators(QDir::cleanPath(scanner)).toLocal8Bit());
        }
        const QString ptpHelper = root.filePath(QStringLiteral("libexec/gstreamer-1.0/gst-ptp-helper"));
        if (QFileInfo::exists(ptpHelper)) {
            setUnsetVariable("GST_PTP_HELPER_1_0", QDir::toNativeSeparators(QDir::cleanPath(ptpHelper)).toLocal8Bit());
        }
    }
    const QString gioModules = root.filePath(QStringLiteral("lib/gio/modules"));
    if (QFileInfo(gioModules).isDir()) {
        setUnsetVariable("GIO_EXTRA_MODULES", QDir::toNativeSeparators(QDir::cleanPath(gioModules)).toLocal8Bit());
    }
}

void setCodecPriorities(int option)
{
    GstRegistry* registry = gst_registry_get();
    if (!registry) {
        qCCritical(GStreamerLog) << "Failed to get gstreamer registry.";
        return;
    }
    // Applies whatever the option is, even one refused below, since it comes before the range
    // check.
    setRank(registry, "bcmdec", GST_RANK_NONE);

    // The option is the row number, so rows must not be reordered. Option 1 raises the two avdec
    // decoders to one above primary, 257, so they are picked ahead of decoders ranked primary; 6
    // is past the last row and raises nothing.
    static const std::vector<std::vector<const char*>> decodersByOption = {
        {},
        {"avdec_h264", "avdec_h265"},
        {"nvh265dec", "nvh265sldec", "nvh264dec", "nvh264sldec"},
        {"vaapimpeg2dec", "vaapimpeg4dec", "vaapih263dec", "vaapih264dec", "vaapih265dec", "vaapivc1dec"},
        {"d3d11vp9dec", "d3d11h265dec", "d3d11h264dec"},
        {"vtdec"},
    };
    if (option < 0 || option >= static_cast<int>(decodersByOption.size())) {
        qCWarning(GStreamerLog) << "Can't handle decode option:" << option;
        return;
    }
    for (const char* decoder : decodersByOption[static_cast<size_t>(option)]) {
        setRank(registry, decoder, GST_RANK_PRIMARY + 1);
    }
}

void initialize()
{
    static bool initialized = false;
    if (initialized) {
        return;
    }
    // Set before the work starts, so a step that fails is not tried again by a later call.
    initialized = true;

    qRegisterMetaType<VideoReceiver::STATUS>("STATUS");
    if (QCoreApplication::instance()) {
        prepareEnvironment(QCoreApplication::applicationDirPath());
    }
    // Comes before the library starts, so messages from its start-up already pass through the
    // bridge.
    setupLogging();
    initGStreamer();
    loadQml6Plugin();
    gst_plugin_kvx_register();
    setCodecPriorities(decoderOption());
}

VideoReceiver* makeReceiver(QObject* parent)
{
    return new GstVideoReceiver(parent);
}

void* makeVideoSinkBin(QObject*, QQuickItem* widget)
{
    GstElement* sink = gst_element_factory_make("kvxvideosinkbin", nullptr);
    if (!sink) {
        qCCritical(GStreamerLog) << "gst_element_factory_make('kvxvideosinkbin') failed";
        return nullptr;
    }
    // Turns the floating reference into one the caller owns and must hand to unrefVideoSink, or
    // the sink is never freed.
    gst_object_ref_sink(sink);
    g_object_set(sink, "widget", static_cast<gpointer>(widget), nullptr);
    return sink;
}

void unrefVideoSink(void* sink)
{
    if (sink) {
        gst_object_unref(GST_ELEMENT(sink));
    }
}

} // namespace GStreamer
