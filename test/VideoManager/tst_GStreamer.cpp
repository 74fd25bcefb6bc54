#include "GStreamer.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <gst/gst.h>

#include <memory>

namespace {

struct LoggedMessage {
    QtMsgType type;
    QString category;
    QString text;
};

QList<LoggedMessage> loggedMessages;
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    loggedMessages.append({type, QString::fromLatin1(context.category), text});
    if (previousHandler && type != QtWarningMsg && type != QtCriticalMsg) {
        previousHandler(type, context, text);
    }
}

GstElement* childByFactory(GstElement* bin, const char* factory)
{
    GstElement* found = nullptr;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(bin));
    GValue value = G_VALUE_INIT;
    while (!found && gst_iterator_next(it, &value) == GST_ITERATOR_OK) {
        GstElement* element = GST_ELEMENT(g_value_get_object(&value));
        if (g_strcmp0(GST_OBJECT_NAME(gst_element_get_factory(element)), factory) == 0) {
            found = GST_ELEMENT(gst_object_ref(element));
        }
        g_value_reset(&value);
    }
    g_value_unset(&value);
    gst_iterator_free(it);
    return found;
}

guint rankOf(const char* feature)
{
    GstPluginFeature* found = gst_registry_lookup_feature(gst_registry_get(), feature);
    if (!found) {
        return G_MAXUINT;
    }
    const guint rank = gst_plugin_feature_get_rank(found);
    gst_object_unref(found);
    return rank;
}

void setRank(const char* feature, guint rank)
{
    if (GstPluginFeature* found = gst_registry_lookup_feature(gst_registry_get(), feature)) {
        gst_plugin_feature_set_rank(found, rank);
        gst_object_unref(found);
    }
}

const char* const environmentVariables[] = {
    "GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH", "GST_PLUGIN_SYSTEM_PATH_1_0",
    "GST_PLUGIN_SCANNER", "GST_REGISTRY_REUSE_PLUGIN_SCANNER", "GST_PTP_HELPER_1_0", "GIO_EXTRA_MODULES",
};

} // namespace

GST_DEBUG_CATEGORY_STATIC(testCategory);

class tst_GStreamer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void gstreamerLogReachesQtLog_data();
    void gstreamerLogReachesQtLog();
    void codecPriorities_data();
    void codecPriorities();
    void kvxPluginIsRegistered();
    void sinkBinForwardsProperties_data();
    void sinkBinForwardsProperties();
    void sinkBinAnswersCapsWithGlUploadCaps();
    void environmentOnlyForABundledLayout_data();
    void environmentOnlyForABundledLayout();

private:
    QTemporaryDir _settingsDir;
    QHash<QByteArray, QByteArray> _savedEnvironment;
    guint _avdecH264Rank = 0;
    guint _avdecH265Rank = 0;
};

void tst_GStreamer::initTestCase()
{
    QVERIFY(_settingsDir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("KvxTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_GStreamer"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _settingsDir.path());
    QSettings().setValue(QStringLiteral("gstDebugLevel"), 2);
    qunsetenv("GST_DEBUG");

    GStreamer::initialize();

    GST_DEBUG_CATEGORY_INIT(testCategory, "kvxtest", 0, "tst_GStreamer");
    // A decoder of that name exists only on some boards; a stand-in shows the rank change.
    QVERIFY(gst_element_register(nullptr, "bcmdec", GST_RANK_PRIMARY, GST_TYPE_BIN));
    _avdecH264Rank = rankOf("avdec_h264");
    _avdecH265Rank = rankOf("avdec_h265");
    QVERIFY(_avdecH264Rank != G_MAXUINT);
}

void tst_GStreamer::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    setRank("bcmdec", GST_RANK_PRIMARY);
    setRank("avdec_h264", _avdecH264Rank);
    setRank("avdec_h265", _avdecH265Rank);
    for (const char* name : environmentVariables) {
        _savedEnvironment.insert(name, qgetenv(name));
        qunsetenv(name);
    }
}

void tst_GStreamer::cleanup()
{
    for (auto it = _savedEnvironment.cbegin(); it != _savedEnvironment.cend(); ++it) {
        if (it.value().isEmpty()) {
            qunsetenv(it.key().constData());
        } else {
            qputenv(it.key().constData(), it.value());
        }
    }
    _savedEnvironment.clear();
}

void tst_GStreamer::cleanupTestCase()
{
    setRank("avdec_h264", _avdecH264Rank);
    setRank("avdec_h265", _avdecH265Rank);
}

void tst_GStreamer::gstreamerLogReachesQtLog_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("qtType"); // -1: nothing reaches the Qt log

    QTest::newRow("warning") << int(GST_LEVEL_WARNING) << int(QtWarningMsg);
    QTest::newRow("error") << int(GST_LEVEL_ERROR) << int(QtCriticalMsg);
    QTest::newRow("info, above the level 2 threshold") << int(GST_LEVEL_INFO) << -1;
    QTest::newRow("debug, above the level 2 threshold") << int(GST_LEVEL_DEBUG) << -1;
}

void tst_GStreamer::gstreamerLogReachesQtLog()
{
    QFETCH(int, level);
    QFETCH(int, qtType);

    loggedMessages.clear();
    previousHandler = qInstallMessageHandler(recordMessage);
    GST_CAT_LEVEL_LOG(testCategory, static_cast<GstDebugLevel>(level), nullptr, "bridged message %d", level);
    qInstallMessageHandler(previousHandler);

    QList<LoggedMessage> bridged;
    for (const LoggedMessage& message : std::as_const(loggedMessages)) {
        if (message.text.contains(QStringLiteral("bridged message"))) {
            bridged.append(message);
        }
    }
    if (qtType < 0) {
        QCOMPARE(bridged.size(), 0);
        return;
    }
    QCOMPARE(bridged.size(), 1);
    QCOMPARE(int(bridged.first().type), qtType);
    QCOMPARE(bridged.first().category, QStringLiteral("kvx.videomanager.videoreceiver.gstreamer.api"));
    QVERIFY(bridged.first().text.endsWith(QStringLiteral("bridged message %1").arg(level)));
}

void tst_GStreamer::codecPriorities_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<int>("rank"); // -1: the rank it had
    QTest::addColumn<bool>("warns");

    QTest::newRow("default turns bcmdec off") << 0 << "bcmdec" << int(GST_RANK_NONE) << false;
    QTest::newRow("default keeps avdec_h264") << 0 << "avdec_h264" << -1 << false;
    QTest::newRow("software raises avdec_h264") << 1 << "avdec_h264" << int(GST_RANK_PRIMARY + 1) << false;
    QTest::newRow("software raises avdec_h265") << 1 << "avdec_h265" << int(GST_RANK_PRIMARY + 1) << false;
    QTest::newRow("missing NVIDIA decoders are left alone") << 2 << "avdec_h264" << -1 << false;
    QTest::newRow("unknown option still turns bcmdec off") << 7 << "bcmdec" << int(GST_RANK_NONE) << true;
    QTest::newRow("unknown option raises nothing") << 7 << "avdec_h264" << -1 << true;
}

void tst_GStreamer::codecPriorities()
{
    QFETCH(int, option);
    QFETCH(QString, feature);
    QFETCH(int, rank);
    QFETCH(bool, warns);

    const QByteArray name = feature.toUtf8();
    const guint before = rankOf(name.constData());
    if (warns) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Can't handle decode option: %1$").arg(option)));
    }
    GStreamer::setCodecPriorities(option);
    QCOMPARE(rankOf(name.constData()), rank < 0 ? before : guint(rank));
}

void tst_GStreamer::kvxPluginIsRegistered()
{
    GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), "kvx");
    QVERIFY(plugin);
    QCOMPARE(QString::fromUtf8(gst_plugin_get_description(plugin)), QStringLiteral("KVX Video Receiver Plugin"));
    QCOMPARE(QString::fromUtf8(gst_plugin_get_version(plugin)), QStringLiteral("current"));
    QCOMPARE(QString::fromUtf8(gst_plugin_get_license(plugin)), QStringLiteral("LGPL"));
    QCOMPARE(QString::fromUtf8(gst_plugin_get_source(plugin)), QStringLiteral("KVX Video Receiver"));
    QCOMPARE(QString::fromUtf8(gst_plugin_get_package(plugin)), QStringLiteral("GStreamer plugin for KVX's Video Receiver"));
    gst_object_unref(plugin);

    const GstPluginDesc* desc = gst_plugin_kvx_get_desc();
    QCOMPARE(desc->major_version, 1);
    QCOMPARE(desc->minor_version, 22);

    GstElementFactory* factory = gst_element_factory_find("kvxvideosinkbin");
    QVERIFY(factory);
    QCOMPARE(gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)), guint(GST_RANK_NONE));
    QCOMPARE(QString::fromUtf8(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME)),
             QStringLiteral("KVX Video Sink Bin"));
    QCOMPARE(QString::fromUtf8(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS)),
             QStringLiteral("Sink/Video/Bin"));
    QCOMPARE(QString::fromUtf8(g_type_name(gst_element_factory_get_element_type(factory))),
             QStringLiteral("GstKvxVideoSinkBin"));
    gst_object_unref(factory);
}

void tst_GStreamer::sinkBinForwardsProperties_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value"); // serialised

    // The aspect-ratio properties live in the sink's QML item, so they need a window (the view test).
    QTest::newRow("sync off") << "sync" << "false";
    QTest::newRow("no last sample") << "enable-last-sample" << "false";
}

void tst_GStreamer::sinkBinForwardsProperties()
{
    QFETCH(QString, property);
    QFETCH(QString, value);

    auto* bin = static_cast<GstElement*>(GStreamer::makeVideoSinkBin(nullptr, nullptr));
    QVERIFY(bin);
    GstElement* inner = childByFactory(bin, "qml6glsink");
    QVERIFY(inner);
    const QByteArray name = property.toUtf8();
    gst_util_set_object_arg(G_OBJECT(bin), name.constData(), value.toUtf8().constData());

    for (GstElement* element : {inner, bin}) {
        GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), name.constData());
        QVERIFY(spec);
        GValue read = G_VALUE_INIT;
        g_value_init(&read, spec->value_type);
        g_object_get_property(G_OBJECT(element), name.constData(), &read);
        gchar* text = gst_value_serialize(&read);
        QCOMPARE(QString::fromUtf8(text), value);
        g_free(text);
        g_value_unset(&read);
    }
    gst_object_unref(inner);
    GStreamer::unrefVideoSink(bin);
}

void tst_GStreamer::sinkBinAnswersCapsWithGlUploadCaps()
{
    auto* bin = static_cast<GstElement*>(GStreamer::makeVideoSinkBin(nullptr, nullptr));
    QVERIFY(bin);
    GstPad* binPad = gst_element_get_static_pad(bin, "sink");
    QVERIFY(binPad);
    QVERIFY(!gst_element_get_static_pad(bin, "src"));
    GstElement* upload = childByFactory(bin, "glupload");
    QVERIFY(upload);
    GstPad* uploadPad = gst_element_get_static_pad(upload, "sink");

    GstCaps* binCaps = gst_pad_query_caps(binPad, nullptr);
    GstCaps* uploadCaps = gst_pad_query_caps(uploadPad, nullptr);
    QVERIFY(!gst_caps_is_empty(binCaps));
    QVERIFY(!gst_caps_is_any(binCaps));
    // The bin converts what the upload cannot take (4:4:4 10-bit) in front of it, so its caps are
    // the converter's, and they still reach the upload's.
    QVERIFY2(gst_caps_can_intersect(binCaps, uploadCaps), gst_caps_to_string(binCaps));

    gst_caps_unref(binCaps);
    gst_caps_unref(uploadCaps);
    gst_object_unref(uploadPad);
    gst_object_unref(upload);
    gst_object_unref(binPad);
    GStreamer::unrefVideoSink(bin);
}

void tst_GStreamer::environmentOnlyForABundledLayout_data()
{
    QTest::addColumn<bool>("bundled");
    QTest::addColumn<QByteArray>("preset"); // GST_PLUGIN_PATH before the call; empty: unset

    QTest::newRow("bundled, unset") << true << QByteArray();
    QTest::newRow("bundled, set by the user") << true << QByteArray("/opt/plugins");
    QTest::newRow("system GStreamer") << false << QByteArray();
}

void tst_GStreamer::environmentOnlyForABundledLayout()
{
    QFETCH(bool, bundled);
    QFETCH(QByteArray, preset);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath("bin"));
    if (bundled) {
        QVERIFY(dir.mkpath("lib/gstreamer-1.0"));
        QVERIFY(dir.mkpath("lib/gio/modules"));
        QVERIFY(dir.mkpath("libexec/gstreamer-1.0"));
        QFile scanner(dir.filePath("libexec/gstreamer-1.0/gst-plugin-scanner"));
        QVERIFY(scanner.open(QIODevice::WriteOnly));
    }
    if (!preset.isEmpty()) {
        qputenv("GST_PLUGIN_PATH", preset);
    }

    GStreamer::prepareEnvironment(dir.filePath("bin"));

    if (!bundled) {
        for (const char* name : environmentVariables) {
            QVERIFY2(qEnvironmentVariableIsEmpty(name), name);
        }
        return;
    }
    const QByteArray plugins = QDir::toNativeSeparators(dir.filePath("lib/gstreamer-1.0")).toLocal8Bit();
    QCOMPARE(qgetenv("GST_PLUGIN_PATH"), preset.isEmpty() ? plugins : preset);
    QCOMPARE(qgetenv("GST_PLUGIN_SYSTEM_PATH_1_0"), plugins);
    QCOMPARE(qgetenv("GIO_EXTRA_MODULES"), QDir::toNativeSeparators(dir.filePath("lib/gio/modules")).toLocal8Bit());
    QCOMPARE(qgetenv("GST_PLUGIN_SCANNER"),
             QDir::toNativeSeparators(dir.filePath("libexec/gstreamer-1.0/gst-plugin-scanner")).toLocal8Bit());
    QCOMPARE(qgetenv("GST_REGISTRY_REUSE_PLUGIN_SCANNER"), QByteArray("no"));
    QVERIFY(qEnvironmentVariableIsEmpty("GST_PTP_HELPER_1_0"));
}

QTEST_GUILESS_MAIN(tst_GStreamer)
#include "tst_GStreamer.moc"
