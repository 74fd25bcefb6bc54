/*
 * Runs a GstVideoReceiver against a local RTP/H.264 sender over UDP and checks that recording,
 * decoding and stopping can each begin and end without spoiling the others. Every test first
 * brings up a decoded stream through the shared helper, then calls the receiver and waits for the
 * outcome to appear as strings in the event log. Log counts run over the whole test, so a second
 * recording is awaited as a count of 2. Most finished files are reopened with GStreamer to prove
 * that they can be played.
 */
#include "GStreamer.h"
#include "GstVideoReceiver.h"
#include "ReceiverEventLog.h"
#include "TestVideoSink.h"
#include "VideoTestSender.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <memory>

namespace {

// The defaults describe an unreadable file. GST_CLOCK_TIME_NONE is the largest 64-bit value, so a
// recording without frames also fails an upper bound on firstPts.
struct Playback {
    bool discovered = false;
    GstClockTime duration = 0;
    int width = 0;
    int frames = 0;
    bool firstIsKeyFrame = false;
    GstClockTime firstPts = GST_CLOCK_TIME_NONE;
};

// What a player finds in a recording: the discoverer's verdict, and the undecoded frames as the
// file's demuxer hands them out.
Playback readBack(const QString& path)
{
    Playback playback;
    GstDiscoverer* discoverer = gst_discoverer_new(5 * GST_SECOND, nullptr);
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    if (GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), nullptr)) {
        playback.discovered = gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK;
        playback.duration = gst_discoverer_info_get_duration(info);
        GList* videos = gst_discoverer_info_get_video_streams(info);
        // The list is empty when the container holds no video, and width then stays 0. Otherwise
        // the first stream decides.
        if (videos) {
            playback.width = static_cast<int>(gst_discoverer_video_info_get_width(GST_DISCOVERER_VIDEO_INFO(videos->data)));
        }
        gst_discoverer_stream_info_list_free(videos);
        gst_discoverer_info_unref(info);
    }
    g_object_unref(discoverer);

    // parsebin demuxes and parses but does not decode, so buffers keep the flags that tell key
    // frames from dependent ones. With sync=false the frames come as fast as they are read, not at
    // playback speed.
    const QString description =
        QStringLiteral("filesrc location=\"%1\" ! parsebin ! appsink name=out sync=false").arg(path);
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // The pull returns null at end of stream, or when 5 s pass without a frame, so a stalled file
    // ends the loop too.
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(out), 5 * GST_SECOND)) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (playback.frames == 0) {
            // A delta unit needs earlier frames to decode; a buffer without the flag can be
            // decoded on its own.
            playback.firstIsKeyFrame = !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
            playback.firstPts = GST_BUFFER_PTS(buffer);
        }
        ++playback.frames;
        // The buffer is only borrowed from the sample, so its flags and timestamp have to be read
        // before this.
        gst_sample_unref(sample);
    }
    // An element must be back in the NULL state before its last reference goes. The lookup by name
    // returned a reference of its own, hence two unrefs.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(out);
    gst_object_unref(pipeline);
    return playback;
}

} // namespace

class tst_GstVideoReceiverRecording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stopDuringRecordingFinishesTheFile_data();
    void stopDuringRecordingFinishesTheFile();
    void stopRecordingKeepsDecoding();
    void stopDecodingKeepsRecording();
    void stopIsBoundedWhenTheEndOfStreamNeverArrives();

private:
    // Sender, receiver and sink with frames flowing into the sink.
    void _startDecodedStream();

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<TestVideoSink> _sink;
    std::unique_ptr<VideoTestSender> _sender;
    std::unique_ptr<GstVideoReceiver> _receiver;
    std::unique_ptr<ReceiverEventLog> _log;
};

void tst_GstVideoReceiverRecording::initTestCase()
{
    GStreamer::initialize();
}

void tst_GstVideoReceiverRecording::init()
{
    // The pattern matches any non-empty text, so a single unexpected warning fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

void tst_GstVideoReceiverRecording::cleanup()
{
    // Teardown runs against the dependencies: the log was built on the receiver, and the receiver
    // was handed the sink's element. The directory goes last because its removal deletes the
    // recordings. Resetting an empty pointer does nothing, so a test that failed early is cleaned
    // up as well.
    _log.reset();
    _receiver.reset();
    _sender.reset();
    _sink.reset();
    _dir.reset();
}

void tst_GstVideoReceiverRecording::_startDecodedStream()
{
    _sink = std::make_unique<TestVideoSink>();
    const quint16 port = VideoTestSender::freeUdpPort();
    _sender = std::make_unique<VideoTestSender>(VideoTestSender::RtpH264, port);
    QVERIFY(_sender->start());
    _receiver = std::make_unique<GstVideoReceiver>();
    // The log is attached before start(), so that it also sees the events of starting up.
    _log = std::make_unique<ReceiverEventLog>(_receiver.get());
    _receiver->start(QStringLiteral("udp://127.0.0.1:%1").arg(port), 10, 0);
    _receiver->startDecoding(_sink->element());
    QTRY_VERIFY_WITH_TIMEOUT(_log->count("decoding:true") == 1, 10000);
}

void tst_GstVideoReceiverRecording::stopDuringRecordingFinishesTheFile_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("matroska") << int(VideoReceiver::FILE_FORMAT_MKV) << "mkv";
    QTest::newRow("quicktime") << int(VideoReceiver::FILE_FORMAT_MOV) << "mov";
    QTest::newRow("mp4") << int(VideoReceiver::FILE_FORMAT_MP4) << "mp4";
}

// Calls stop() while the file is still being written, with no stopRecording() first, and expects a
// complete file in each container format.
void tst_GstVideoReceiverRecording::stopDuringRecordingFinishesTheFile()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    _startDecodedStream();
    // Key frames come every 15 frames, so the recording almost always starts inside a group of
    // pictures; what reaches the file must still begin with a key frame.
    const QString file = _dir->filePath("recording." + suffix);
    _receiver->startRecording(file, static_cast<VideoReceiver::FILE_FORMAT>(format));
    QTRY_COMPARE(_log->count("recordingStarted"), 1);
    const QStringList events = _log->events();
    QVERIFY(events.indexOf("startRecording:OK") < events.indexOf("recording:true"));
    QVERIFY(events.indexOf("recording:true") < events.indexOf("recordingStarted"));
    const int framesAtKeyFrame = _sink->frames();
    // The margin of 20 frames feeds the checks below, which want more than 15 frames and over 300
    // ms in the file.
    QTRY_VERIFY(_sink->frames() > framesAtKeyFrame + 20);

    _receiver->stop();
    QTRY_COMPARE(_log->count("stop:OK"), 1);
    // No waiting here: the end of the recording must already be logged when stop reports OK.
    QCOMPARE(_log->count("recording:false"), 1);

    const Playback playback = readBack(file);
    QVERIFY(playback.discovered);
    QCOMPARE(playback.width, 320);
    QVERIFY2(playback.duration > 300 * GST_MSECOND, qPrintable(QString::number(playback.duration)));
    QVERIFY(playback.frames > 15);
    QVERIFY(playback.firstIsKeyFrame);
    // Timestamps in the file must begin near zero although the stream was running before the
    // recording. The unit is nanoseconds, so the limit is 40,000,000.
    QVERIFY2(playback.firstPts < 40 * GST_MSECOND, qPrintable(QString::number(playback.firstPts)));
}

void tst_GstVideoReceiverRecording::stopRecordingKeepsDecoding()
{
    _startDecodedStream();
    const QString file = _dir->filePath("recording.mp4");
    _receiver->startRecording(file, VideoReceiver::FILE_FORMAT_MP4);
    QTRY_COMPARE(_log->count("recordingStarted"), 1);
    const int framesAtKeyFrame = _sink->frames();
    QTRY_VERIFY(_sink->frames() > framesAtKeyFrame + 15);

    _receiver->stopRecording();
    QTRY_COMPARE(_log->count("recording:false"), 1);
    QCOMPARE(_log->count("stopRecording:OK"), 1);
    // The muxer finished its file while the stream went on.
    const Playback playback = readBack(file);
    QVERIFY(playback.discovered);
    QVERIFY(playback.frames > 10);
    // Counted after the file was read back, so the 10 further frames must have arrived after the
    // recording ended.
    const int framesAfterRecording = _sink->frames();
    QTRY_VERIFY(_sink->frames() > framesAfterRecording + 10);
    QCOMPARE(_log->count("decoding:false"), 0);
    QCOMPARE(_log->count("streaming:false"), 0);

    // The recording branch can be attached again.
    const QString second = _dir->filePath("second.mkv");
    _receiver->startRecording(second, VideoReceiver::FILE_FORMAT_MKV);
    QTRY_COMPARE(_log->count("recordingStarted"), 2);
    _receiver->stopRecording();
    QTRY_COMPARE(_log->count("recording:false"), 2);
    QVERIFY(readBack(second).firstIsKeyFrame);
}

void tst_GstVideoReceiverRecording::stopDecodingKeepsRecording()
{
    _startDecodedStream();
    const QString file = _dir->filePath("recording.mkv");
    _receiver->startRecording(file, VideoReceiver::FILE_FORMAT_MKV);
    QTRY_COMPARE(_log->count("recordingStarted"), 1);

    _receiver->stopDecoding();
    QTRY_COMPARE(_log->count("decoding:false"), 1);
    QCOMPARE(_log->count("stopDecoding:OK"), 1);
    // Taken once decoding has ended. The equality check after the file has grown then shows that
    // no frame reached the sink in the meantime.
    const int framesAtStop = _sink->frames();
    // Matroska writes as it goes: the file keeps growing with the sink gone.
    const qint64 sizeAtStop = QFileInfo(file).size();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > sizeAtStop + 20000, 5000);
    QCOMPARE(_sink->frames(), framesAtStop);

    _receiver->stopRecording();
    QTRY_COMPARE(_log->count("recording:false"), 1);
    // Losing the sink must not look like losing the stream: no timeout may be reported while only
    // the recording runs.
    QCOMPARE(_log->count("timeout"), 0);
    QVERIFY(readBack(file).discovered);

    // And decoding starts again on the same sink.
    _receiver->startDecoding(_sink->element());
    QTRY_VERIFY_WITH_TIMEOUT(_log->count("decoding:true") == 2, 5000);
}

void tst_GstVideoReceiverRecording::stopIsBoundedWhenTheEndOfStreamNeverArrives()
{
    // This message is expected here. QtTest also fails the test if it never appears, so it doubles
    // as a check that the bound was hit. The 200 in the pattern has to match setStopEosTimeout()
    // below.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^No end of stream within 200 ms")));
    _startDecodedStream();
    _receiver->setStopEosTimeout(200);
    _sink->setSwallowEos(true);
    _receiver->startRecording(_dir->filePath("recording.mkv"), VideoReceiver::FILE_FORMAT_MKV);
    QTRY_COMPARE(_log->count("recordingStarted"), 1);

    QElapsedTimer stopping;
    stopping.start();
    _receiver->stop();
    // Well inside the 3 s default: the bound set above held.
    QTRY_VERIFY_WITH_TIMEOUT(_log->count("stop:OK") == 1, 2500);
    // The lower limit shows that stop() waited out its bound and did not return early; with the
    // wait above, the accepted window is roughly 200 to 2500 ms.
    QVERIFY(stopping.elapsed() >= 200);
    // Both branches must be reported as ended even though the end of stream never came through.
    QCOMPARE(_log->count("recording:false"), 1);
    QCOMPARE(_log->count("decoding:false"), 1);
}

QTEST_GUILESS_MAIN(tst_GstVideoReceiverRecording)
#include "tst_GstVideoReceiverRecording.moc"
