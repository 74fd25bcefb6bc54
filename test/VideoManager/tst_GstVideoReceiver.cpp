#include "GStreamer.h"
#include "GstVideoReceiver.h"
#include "KVXCorePluginHooks.h"
#include "ReceiverEventLog.h"
#include "RtspTestServer.h"
#include "TestVideoSink.h"
#include "TestWatchdogClock.h"
#include "VideoTestSender.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QtTest>

#include <gst/gst.h>

#include <memory>

namespace {

const QStringList stateEvents = { QStringLiteral("timeout"), QStringLiteral("streaming"), QStringLiteral("decoding"),
    QStringLiteral("recording"), QStringLiteral("videoSize") };

// Every message logged while it lives, passed on to the handler before it (QtTest's).
class LogCapture
{
public:
    LogCapture()
    {
        _lines().clear();
        _previous() = qInstallMessageHandler(&LogCapture::_handle);
    }
    ~LogCapture() { qInstallMessageHandler(_previous()); }

    QStringList lines() const
    {
        QMutexLocker lock(&_mutex());
        return _lines();
    }

private:
    static void _handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            QMutexLocker lock(&_mutex());
            _lines().append(message);
        }
        _previous()(type, context, message);
    }
    static QStringList& _lines()
    {
        static QStringList lines;
        return lines;
    }
    static QtMessageHandler& _previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    static QMutex& _mutex()
    {
        static QMutex mutex;
        return mutex;
    }
};

QStringList completions(const ReceiverEventLog& log)
{
    QStringList result;
    for (const QString& event : log.events()) {
        const QString name = event.section(QLatin1Char(':'), 0, 0);
        if (!stateEvents.contains(name) && name != QLatin1String("recordingStarted")) {
            result.append(event);
        }
    }
    return result;
}

// Source-bin inspection: the protected construction step on its own.
class InspectableReceiver : public GstVideoReceiver
{
public:
    GstElement* makeSource(const QString& uri, int buffer)
    {
        _buffer = buffer;
        return _makeSource(uri);
    }
};

QString factoryName(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory ? QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))) : QString();
}

QStringList childFactories(GstElement* bin)
{
    QStringList names;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(bin));
    GValue value = G_VALUE_INIT;
    while (gst_iterator_next(it, &value) == GST_ITERATOR_OK) {
        names.append(factoryName(GST_ELEMENT(g_value_get_object(&value))));
        g_value_reset(&value);
    }
    g_value_unset(&value);
    gst_iterator_free(it);
    names.sort();
    return names;
}

QString propertyText(GstElement* element, const char* name)
{
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), name);
    if (!spec) {
        return QStringLiteral("<none>");
    }
    GValue value = G_VALUE_INIT;
    g_value_init(&value, spec->value_type);
    g_object_get_property(G_OBJECT(element), name, &value);
    gchar* text = gst_value_serialize(&value);
    QString result = QString::fromUtf8(text);
    g_free(text);
    g_value_unset(&value);
    return result;
}

} // namespace

class tst_GstVideoReceiver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sourceBin_data();
    void sourceBin();
    void completionStatus_data();
    void completionStatus();
    void framesReachTheSink_data();
    void framesReachTheSink();
    void watchdog_data();
    void watchdog();
    void garbageOnTheUdpPortEndsInAStop();
    void vanishedRtspServerEndsInAStop();
    void credentialsStayOutOfLogsAndGraphs();

private:
    std::unique_ptr<GstVideoReceiver> _makeReceiver();
    void _runCall(GstVideoReceiver& receiver, const QString& call, TestVideoSink& sink, quint16 port);

    TestWatchdogClock* _clock = nullptr;
};

void tst_GstVideoReceiver::initTestCase()
{
    GStreamer::initialize();
    KVXCorePluginHooks::setVideoReceiverFactory(GStreamer::makeReceiver);
}

void tst_GstVideoReceiver::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void tst_GstVideoReceiver::cleanup()
{
    delete _clock;
    _clock = nullptr;
}

std::unique_ptr<GstVideoReceiver> tst_GstVideoReceiver::_makeReceiver()
{
    auto* receiver = qobject_cast<GstVideoReceiver*>(KVXCorePluginHooks::makeVideoReceiver(nullptr));
    if (receiver) {
        delete _clock;
        _clock = new TestWatchdogClock;
        TestWatchdogClock* clock = _clock;
        receiver->setWatchdogTiming(50, [clock] { return clock->now(); });
    }
    return std::unique_ptr<GstVideoReceiver>(receiver);
}

void tst_GstVideoReceiver::sourceBin_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("buffer");
    QTest::addColumn<QString>("sourceFactory");
    QTest::addColumn<QStringList>("properties"); // name=serialised value
    QTest::addColumn<QStringList>("children");

    const QString h264Caps
        = QStringLiteral("\"application/x-rtp\\,\\ media\\=\\(string\\)video\\,\\ clock-rate\\=\\(int\\)90000\\,\\ "
                         "encoding-name\\=\\(string\\)H264\"");
    QTest::newRow("udp with jitter buffer")
        << "udp://0.0.0.0:5600" << 0 << "udpsrc" << QStringList { "uri=udp://0.0.0.0:5600", "caps=" + h264Caps }
        << QStringList { "parsebin", "rtpjitterbuffer", "udpsrc" };
    QTest::newRow("udp low latency") << "udp://0.0.0.0:5600" << -1 << "udpsrc"
                                     << QStringList { "uri=udp://0.0.0.0:5600" }
                                     << QStringList { "parsebin", "udpsrc" };
    QTest::newRow("udp265 on the same port")
        << "udp265://0.0.0.0:5600" << 0 << "udpsrc"
        << QStringList { "uri=udp://0.0.0.0:5600", "caps=" + QString(h264Caps).replace("H264", "H265") }
        << QStringList { "parsebin", "rtpjitterbuffer", "udpsrc" };
    QTest::newRow("mpegts over udp") << "mpegts://0.0.0.0:5600" << 0 << "udpsrc"
                                     << QStringList { "uri=udp://0.0.0.0:5600", "caps=\"NULL\"" }
                                     << QStringList { "parsebin", "tsdemux", "udpsrc" };
    QTest::newRow("rtsp") << "rtsp://user:secret@127.0.0.1:8554/live" << 0 << "rtspsrc"
                          << QStringList { "latency=17", "udp-reconnect=true", "timeout=5000000" }
                          << QStringList { "parsebin", "rtspsrc" };
    QTest::newRow("tcp") << "tcp://127.0.0.1:3001" << 0 << "tcpclientsrc"
                         << QStringList { "host=127.0.0.1", "port=3001" }
                         << QStringList { "parsebin", "tcpclientsrc", "tsdemux" };
    QTest::newRow("tcp before rtsp and udp")
        << "tcp://10.0.0.2:3001/rtsp://udp://" << 0 << "tcpclientsrc" << QStringList { "host=10.0.0.2" }
        << QStringList { "parsebin", "tcpclientsrc", "tsdemux" };
    QTest::newRow("rtsp before udp") << "rtsp://127.0.0.1/udp://x" << 0 << "rtspsrc" << QStringList { "latency=17" }
                                     << QStringList { "parsebin", "rtspsrc" };
}

void tst_GstVideoReceiver::sourceBin()
{
    QFETCH(QString, uri);
    QFETCH(int, buffer);
    QFETCH(QString, sourceFactory);
    QFETCH(QStringList, properties);
    QFETCH(QStringList, children);

    InspectableReceiver receiver;
    GstElement* bin = receiver.makeSource(uri, buffer);
    QVERIFY(bin);
    gst_object_ref_sink(bin);
    QCOMPARE(QString::fromUtf8(GST_OBJECT_NAME(bin)), QStringLiteral("sourcebin"));
    QCOMPARE(childFactories(bin), children);
    GstElement* parser = gst_bin_get_by_name(GST_BIN(bin), "parser");
    QVERIFY(parser);
    QCOMPARE(factoryName(parser), QStringLiteral("parsebin"));
    gst_object_unref(parser);
    GstElement* source = gst_bin_get_by_name(GST_BIN(bin), "source");
    QVERIFY(source);
    QCOMPARE(factoryName(source), sourceFactory);
    for (const QString& property : properties) {
        const QString name = property.section(QLatin1Char('='), 0, 0);
        QCOMPARE(name + "=" + propertyText(source, name.toUtf8().constData()), property);
    }
    gst_object_unref(source);
    gst_object_unref(bin);
}

void tst_GstVideoReceiver::completionStatus_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("fromOtherThread");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("logged"); // "W:" warning or "C:" critical, then a pattern

    QTest::newRow("empty uri") << QStringList { "start:" } << false << QStringList { "start:INVALID_URL" }
                               << QStringList {};
    QTest::newRow("second start") << QStringList { "start:udp", "start:udp" } << false
                                  << QStringList { "start:OK", "start:INVALID_STATE" } << QStringList {};
    QTest::newRow("stop before start") << QStringList { "stop", "takeScreenshot" } << false
                                       << QStringList { "takeScreenshot:NOT_IMPLEMENTED" }
                                       << QStringList { "W:^Stop called on empty URI$" };
    QTest::newRow("screenshot while streaming")
        << QStringList { "start:udp", "takeScreenshot" } << false
        << QStringList { "start:OK", "takeScreenshot:NOT_IMPLEMENTED" } << QStringList {};
    QTest::newRow("second startDecoding")
        << QStringList { "start:udp", "startDecoding", "startDecoding" } << false
        << QStringList { "start:OK", "startDecoding:OK", "startDecoding:INVALID_STATE" } << QStringList {};
    QTest::newRow("stopDecoding before any frame")
        << QStringList { "start:udp", "startDecoding", "stopDecoding" } << false
        << QStringList { "start:OK", "startDecoding:OK", "stopDecoding:INVALID_STATE" } << QStringList {};
    QTest::newRow("null sink") << QStringList { "start:udp", "startDecoding:null", "takeScreenshot" } << false
                               << QStringList { "start:OK", "takeScreenshot:NOT_IMPLEMENTED" }
                               << QStringList { "C:^VideoSink is NULL$" };
    QTest::newRow("unknown scheme, then stop")
        << QStringList { "start:bogus://127.0.0.1:5600", "stop" } << false << QStringList { "start:FAIL", "stop:OK" }
        << QStringList { "C:^gst_element_factory_make\\(\\) for data source failed$", "C:^_makeSource\\(\\) failed$",
               "C:^Failed " };
    QTest::newRow("recording without a pipeline")
        << QStringList { "startRecording:0", "stopRecording" } << false
        << QStringList { "startRecording:INVALID_STATE", "stopRecording:INVALID_STATE" } << QStringList {};
    QTest::newRow("format 3") << QStringList { "start:udp", "startRecording:3" } << false
                              << QStringList { "start:OK", "startRecording:FAIL" }
                              << QStringList { "C:^Unsupported file format$", "C:^_makeFileSink\\(\\) failed" };
    QTest::newRow("stop twice") << QStringList { "start:udp", "stop", "stop" } << false
                                << QStringList { "start:OK", "stop:OK", "stop:OK" } << QStringList {};
    QTest::newRow("calls from another thread, in order")
        << QStringList { "start:udp", "startDecoding", "takeScreenshot", "startRecording:0", "stopRecording",
               "stopDecoding", "stop", "start:udp" }
        << true
        << QStringList { "start:OK", "startDecoding:OK", "takeScreenshot:NOT_IMPLEMENTED", "startRecording:OK",
               "stopRecording:OK", "stopDecoding:INVALID_STATE", "stop:OK", "start:OK" }
        << QStringList {};
}

void tst_GstVideoReceiver::_runCall(GstVideoReceiver& receiver, const QString& call, TestVideoSink& sink, quint16 port)
{
    const QString name = call.section(QLatin1Char(':'), 0, 0);
    const QString argument = call.section(QLatin1Char(':'), 1);
    if (name == QLatin1String("start")) {
        const QString uri
            = argument == QLatin1String("udp") ? QStringLiteral("udp://127.0.0.1:%1").arg(port) : argument;
        receiver.start(uri, 30, 0);
    } else if (name == QLatin1String("stop")) {
        receiver.stop();
    } else if (name == QLatin1String("startDecoding")) {
        receiver.startDecoding(argument == QLatin1String("null") ? nullptr : sink.element());
    } else if (name == QLatin1String("stopDecoding")) {
        receiver.stopDecoding();
    } else if (name == QLatin1String("startRecording")) {
        receiver.startRecording(QDir::temp().filePath(QStringLiteral("kvx-never-written.mkv")),
            static_cast<VideoReceiver::FILE_FORMAT>(argument.toInt()));
    } else if (name == QLatin1String("stopRecording")) {
        receiver.stopRecording();
    } else if (name == QLatin1String("takeScreenshot")) {
        receiver.takeScreenshot(QStringLiteral("unused.png"));
    }
}

void tst_GstVideoReceiver::completionStatus()
{
    QFETCH(QStringList, calls);
    QFETCH(bool, fromOtherThread);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, logged);

    for (const QString& line : logged) {
        const QtMsgType type = line.startsWith(QLatin1String("W:")) ? QtWarningMsg : QtCriticalMsg;
        QTest::ignoreMessage(type, QRegularExpression(line.mid(2)));
    }
    TestVideoSink sink;
    const quint16 port = VideoTestSender::freeUdpPort();
    std::unique_ptr<GstVideoReceiver> receiver = _makeReceiver();
    QVERIFY(receiver);
    ReceiverEventLog log(receiver.get());

    if (fromOtherThread) {
        std::unique_ptr<QThread> caller(QThread::create([&] {
            for (const QString& call : calls) {
                _runCall(*receiver, call, sink, port);
            }
        }));
        caller->start();
        QVERIFY(caller->wait(5000));
    } else {
        for (const QString& call : calls) {
            _runCall(*receiver, call, sink, port);
        }
    }
    QTRY_COMPARE(completions(log).size(), expected.size());
    QCOMPARE(completions(log), expected);
    // Nothing more arrives once the queue is drained: a last call completes right after the others.
    receiver->takeScreenshot(QString());
    QTRY_COMPARE(completions(log).size(), expected.size() + 1);
    QCOMPARE(completions(log).last(), QStringLiteral("takeScreenshot:NOT_IMPLEMENTED"));
}

void tst_GstVideoReceiver::framesReachTheSink_data()
{
    QTest::addColumn<int>("kind"); // VideoTestSender::Kind, or -1 for the RTSP server
    QTest::addColumn<QString>("uriPattern");
    QTest::addColumn<int>("buffer");

    QTest::newRow("rtp h264 over udp") << int(VideoTestSender::RtpH264) << "udp://127.0.0.1:%1" << 0;
    QTest::newRow("rtp h264 over udp, low latency") << int(VideoTestSender::RtpH264) << "udp://127.0.0.1:%1" << -1;
    QTest::newRow("rtp h265 over udp") << int(VideoTestSender::RtpH265) << "udp265://127.0.0.1:%1" << 0;
    QTest::newRow("mpeg-ts over udp") << int(VideoTestSender::MpegTsUdp) << "mpegts://127.0.0.1:%1" << 0;
    QTest::newRow("mpeg-ts over tcp") << int(VideoTestSender::MpegTsTcpServer) << "tcp://127.0.0.1:%1" << 0;
    QTest::newRow("rtsp") << -1 << QString() << 0;
}

void tst_GstVideoReceiver::framesReachTheSink()
{
    QFETCH(int, kind);
    QFETCH(QString, uriPattern);
    QFETCH(int, buffer);

    TestVideoSink sink;
    std::unique_ptr<VideoTestSender> sender;
    std::unique_ptr<RtspTestServer> server;
    QString uri;
    if (kind < 0) {
        server = std::make_unique<RtspTestServer>();
        QVERIFY(server->start());
        uri = server->url();
    } else {
        const quint16 port = VideoTestSender::freeUdpPort();
        sender = std::make_unique<VideoTestSender>(static_cast<VideoTestSender::Kind>(kind), port);
        QVERIFY(sender->start());
        uri = uriPattern.arg(kind == VideoTestSender::MpegTsTcpServer ? sender->serverPort() : port);
    }
    std::unique_ptr<GstVideoReceiver> receiver = _makeReceiver();
    ReceiverEventLog log(receiver.get());
    receiver->start(uri, 10, buffer);
    receiver->startDecoding(sink.element());

    QTRY_VERIFY_WITH_TIMEOUT(log.count("decoding:true") == 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(sink.frames() > 10, 5000);
    QCOMPARE(log.count("streaming:true"), 1);
    QCOMPARE(log.lastVideoSize(), QSize(320, 240));
    QCOMPARE(sink.sync(), buffer >= 0);
    QCOMPARE(completions(log), QStringList({ "start:OK", "startDecoding:OK" }));

    receiver->stop();
    QTRY_COMPARE(log.count("stop:OK"), 1);
    QCOMPARE(log.count("streaming:false"), 1);
    QCOMPARE(log.count("decoding:false"), 1);
    QCOMPARE(log.count("timeout"), 0);
}

void tst_GstVideoReceiver::watchdog_data()
{
    QTest::addColumn<bool>("starveSink"); // else the sender pauses
    QTest::addColumn<int>("minimumSeconds");

    QTest::newRow("sender stopped") << false << 3;
    QTest::newRow("frames at the tee, none at the sink") << true << 6;
}

void tst_GstVideoReceiver::watchdog()
{
    QFETCH(bool, starveSink);
    QFETCH(int, minimumSeconds);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("timeout, no frames for")));

    TestVideoSink sink;
    const quint16 port = VideoTestSender::freeUdpPort();
    VideoTestSender sender(VideoTestSender::RtpH264, port);
    QVERIFY(sender.start());
    std::unique_ptr<GstVideoReceiver> receiver = _makeReceiver();
    ReceiverEventLog log(receiver.get());
    const QString uri = QStringLiteral("udp://127.0.0.1:%1").arg(port);
    receiver->start(uri, 3, 0);
    receiver->startDecoding(sink.element());
    QTRY_VERIFY_WITH_TIMEOUT(log.count("decoding:true") == 1, 10000);

    constexpr int secondMs = 100;
    _clock->setSecondMs(secondMs);
    QElapsedTimer lost;
    lost.start();
    if (starveSink) {
        sink.setStarving(true);
    } else {
        sender.pause();
    }
    QTRY_VERIFY_WITH_TIMEOUT(log.count("timeout") == 1, 5000);
    QVERIFY2(lost.elapsed() > minimumSeconds * secondMs, qPrintable(QString::number(lost.elapsed())));
    QTRY_COMPARE(log.count("stop:OK"), 1);
    const QStringList tail = log.events().mid(log.events().indexOf("timeout"));
    QVERIFY(tail.indexOf("stop:OK") > 0);

    // Back to normal, the next start plays again.
    _clock->setSecondMs(1000);
    sink.setStarving(false);
    sender.resume();
    const int framesBefore = sink.frames();
    receiver->start(uri, 3, 0);
    receiver->startDecoding(sink.element());
    QTRY_VERIFY_WITH_TIMEOUT(log.count("decoding:true") == 2, 10000);
    QTRY_VERIFY(sink.frames() > framesBefore + 5);
    QCOMPARE(log.count("timeout"), 1);
}

void tst_GstVideoReceiver::garbageOnTheUdpPortEndsInAStop()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("timeout, no frames for")));
    const quint16 port = VideoTestSender::freeUdpPort();
    TestVideoSink sink;
    std::unique_ptr<GstVideoReceiver> receiver = _makeReceiver();
    ReceiverEventLog log(receiver.get());
    _clock->setSecondMs(50);
    receiver->start(QStringLiteral("udp://127.0.0.1:%1").arg(port), 3, 0);
    receiver->startDecoding(sink.element());
    QTRY_COMPARE(log.count("start:OK"), 1);

    QUdpSocket garbage;
    QByteArray bytes(1200, '\0');
    quint32 seed = 12345;
    for (char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 24);
    }
    QTimer flood;
    connect(&flood, &QTimer::timeout, this, [&] { garbage.writeDatagram(bytes, QHostAddress::LocalHost, port); });
    flood.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(log.count("stop:OK") == 1, 5000);
    QCOMPARE(log.count("decoding:true"), 0);
    QCOMPARE(sink.frames(), 0);
}

void tst_GstVideoReceiver::vanishedRtspServerEndsInAStop()
{
    // rtspsrc sees its connection close well before the watchdog's 3 s.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^GStreamer error:")));
    TestVideoSink sink;
    RtspTestServer server;
    QVERIFY(server.start());
    std::unique_ptr<GstVideoReceiver> receiver = _makeReceiver();
    ReceiverEventLog log(receiver.get());
    receiver->start(server.url(), 3, 0);
    receiver->startDecoding(sink.element());
    QTRY_VERIFY_WITH_TIMEOUT(log.count("decoding:true") == 1, 10000);

    server.vanish();
    // Each error on the bus queues a stop, and rtspsrc may post more than one; the first stops the
    // pipeline, any later one completes at once.
    QTRY_VERIFY_WITH_TIMEOUT(log.count("stop:OK") >= 1, 8000);
    QCOMPARE(log.count("streaming:false"), 1);
}

void tst_GstVideoReceiver::credentialsStayOutOfLogsAndGraphs()
{
    QTemporaryDir dumps;
    QVERIFY(dumps.isValid());
    qputenv("GST_DEBUG_DUMP_DOT_DIR", QFile::encodeName(dumps.path()));
    const auto unset = qScopeGuard([] { qunsetenv("GST_DEBUG_DUMP_DOT_DIR"); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("timeout, no frames for")));

    RtspTestServer server;
    QVERIFY(server.start());
    QString uri = server.url();
    QVERIFY(uri.startsWith(QLatin1String("rtsp://")));
    const QString plainUri = uri;
    uri.insert(int(qstrlen("rtsp://")), QStringLiteral("user:pass@"));
    TestVideoSink sink;
    LogCapture capture;
    std::unique_ptr<GstVideoReceiver> receiver = _makeReceiver();
    ReceiverEventLog log(receiver.get());
    receiver->start(uri, 3, 0);
    receiver->startDecoding(sink.element());
    QTRY_VERIFY_WITH_TIMEOUT(log.count("decoding:true") == 1, 10000);
    // A starved decoder is reported with the address it played.
    _clock->setSecondMs(100);
    sink.setStarving(true);
    QTRY_VERIFY_WITH_TIMEOUT(log.count("timeout") == 1, 5000);
    QTRY_COMPARE(log.count("stop:OK"), 1);

    const QStringList lines = capture.lines();
    const QStringList reports = lines.filter(QStringLiteral("timeout, no frames for"));
    QCOMPARE(reports.count(), 1);
    QVERIFY2(reports.first().contains(plainUri), qPrintable(reports.first()));
    for (const QString& line : lines) {
        QVERIFY2(
            !line.contains(QLatin1String("user:pass")) && !line.contains(QLatin1String("pass@")), qPrintable(line));
    }
    const QFileInfoList files = QDir(dumps.path()).entryInfoList({ QStringLiteral("*.dot") }, QDir::Files);
    QVERIFY(files.count() >= 3);
    bool locationShown = false;
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray graph = file.readAll();
        QVERIFY2(!graph.contains("user:pass") && !graph.contains("pass@"), qPrintable(info.fileName()));
        locationShown
            |= graph.contains(QUrl(plainUri).host().toLatin1() + ":" + QByteArray::number(QUrl(plainUri).port()));
    }
    // The graphs still name the address, only without what logs in to it.
    QVERIFY(locationShown);
}

QTEST_GUILESS_MAIN(tst_GstVideoReceiver)
#include "tst_GstVideoReceiver.moc"
