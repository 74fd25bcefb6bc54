/*
 * Checks that raw video sent into the sink bin from GStreamer::makeVideoSinkBin turns into visible
 * pixels in a Qt Quick item. A test source feeds the bin, and the window is grabbed until enough
 * of it is lit; the data rows vary window size and pixel format. The order matters: the scene is
 * loaded first because the bin is made for its item, and the pipeline starts only once the window
 * is exposed.
 */
#include "GStreamer.h"

#include <QtCore/QRunnable>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QtTest>

#include <gst/gst.h>

namespace {

// The qml6 sink needs the window's GL context, which exists once the scene graph runs; the
// pipeline is started from the render thread just before the next synchronisation.
class SetPlaying : public QRunnable
{
public:
    // The job holds its own reference, so the pipeline stays valid until the render thread has run
    // and deleted it.
    explicit SetPlaying(GstElement* pipeline)
        : _pipeline(GST_ELEMENT(gst_object_ref(pipeline)))
    {
    }
    ~SetPlaying() override { gst_object_unref(_pipeline); }
    void run() override { gst_element_set_state(_pipeline, GST_STATE_PLAYING); }

private:
    GstElement* _pipeline;
};

// Share of pixels that are clearly not black.
double litShare(const QImage& image)
{
    qint64 lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 40) {
                ++lit;
            }
        }
    }
    // A null image counts as fully dark, which also avoids dividing by zero.
    return image.isNull() ? 0.0 : double(lit) / (double(image.width()) * image.height());
}

} // namespace

class tst_KvxVideoSinkBinView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void framesAppearInTheVideoItem_data();
    void framesAppearInTheVideoItem();
};

void tst_KvxVideoSinkBinView::initTestCase()
{
    // Has to come before the first window is created, otherwise Qt Quick may pick another graphics
    // API on some platforms.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    GStreamer::initialize();
}

void tst_KvxVideoSinkBinView::framesAppearInTheVideoItem_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QString>("format");

    QTest::newRow("1920x1080") << QSize(1920, 1080) << QStringLiteral("I420");
    QTest::newRow("1280x800") << QSize(1280, 800) << QStringLiteral("I420");
    // What a stock x264 sender's 4:4:4 10-bit stream decodes to: GL cannot upload it as it is.
    QTest::newRow("4:4:4 10-bit") << QSize(1280, 800) << QStringLiteral("Y444_10LE");
}

void tst_KvxVideoSinkBinView::framesAppearInTheVideoItem()
{
    QFETCH(QSize, windowSize);
    QFETCH(QString, format);

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::black);
    view.setSource(QUrl::fromLocalFile(QFINDTESTDATA("VideoItemView.qml")));
    QCOMPARE(view.status(), QQuickView::Ready);
    view.resize(windowSize);
    auto* item = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("video"));
    QVERIFY(item);

    auto* sink = static_cast<GstElement*>(GStreamer::makeVideoSinkBin(nullptr, item));
    QVERIFY(sink);
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstCaps* caps = gst_caps_from_string(
        QStringLiteral("video/x-raw,format=%1,width=320,height=240,framerate=30/1").arg(format).toLatin1().constData());
    g_object_set(source, "is-live", TRUE, "pattern", 0, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    // The filter keeps its own reference to the caps.
    gst_caps_unref(caps);
    // Elements must share a parent before they can be linked, so adding comes first.
    gst_bin_add_many(GST_BIN(pipeline), source, filter, sink, nullptr);
    QVERIFY(gst_element_link_many(source, filter, sink, nullptr));

    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.scheduleRenderJob(new SetPlaying(pipeline), QQuickWindow::BeforeSynchronizingStage);
    // The job only runs as part of a frame, so one is requested in case nothing else in the scene
    // changes.
    view.update();

    QImage grab;
    // The comma expression takes a fresh grab on each try and then judges it, so the last grab is
    // the one saved and inspected below.
    QTRY_VERIFY_WITH_TIMEOUT((grab = view.grabWindow(), litShare(grab) > 0.3), 10000);
    grab.save(QDir::current().filePath(
        QStringLiteral("kvxvideosinkbin-%1x%2-%3.png").arg(windowSize.width()).arg(windowSize.height()).arg(format)));
    // The item keeps the 4:3 picture's aspect ratio inside the wide window: black bars at the sides.
    QCOMPARE(qGray(grab.pixel(2, grab.height() / 2)), 0);

    // Streaming has to stop before the pipeline is released, and while the view and its item still
    // exist.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    GStreamer::unrefVideoSink(sink);
}

QTEST_MAIN(tst_KvxVideoSinkBinView)
#include "tst_KvxVideoSinkBinView.moc"
