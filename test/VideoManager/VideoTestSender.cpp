#include "VideoTestSender.h"

#include <QtNetwork/QUdpSocket>

#include <gst/gst.h>

VideoTestSender::VideoTestSender(Kind kind, quint16 port, int width, int height)
{
    QString description = encoderChain(kind, width, height);
    switch (kind) {
    case RtpH264:
        description += QStringLiteral(" ! rtph264pay config-interval=-1 pt=96");
        break;
    case RtpH265:
        description += QStringLiteral(" ! rtph265pay config-interval=-1 pt=96");
        break;
    case MpegTsUdp:
    case MpegTsTcpServer:
        description += QStringLiteral(" ! h264parse config-interval=-1 ! mpegtsmux");
        break;
    }
    if (kind == MpegTsTcpServer) {
        description += QStringLiteral(" ! tcpserversink name=out host=127.0.0.1 port=0 sync=false");
    } else {
        description += QStringLiteral(" ! udpsink host=127.0.0.1 port=%1 sync=false").arg(port);
    }
    GError* error = nullptr;
    _pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) {
        qWarning("sender pipeline: %s", error->message);
        g_clear_error(&error);
    }
    if (_pipeline) {
        gst_object_ref_sink(_pipeline);
    }
}

VideoTestSender::~VideoTestSender()
{
    if (_pipeline) {
        gst_element_set_state(_pipeline, GST_STATE_NULL);
        gst_object_unref(_pipeline);
    }
}

QString VideoTestSender::encoderChain(Kind kind, int width, int height)
{
    const QString encoder = kind == RtpH265
        ? QStringLiteral("x265enc tune=zerolatency speed-preset=ultrafast key-int-max=15 bitrate=300")
        : QStringLiteral("x264enc tune=zerolatency speed-preset=ultrafast key-int-max=15 bitrate=300 threads=1");
    return QStringLiteral("videotestsrc name=src is-live=true pattern=ball ! video/x-raw,width=%1,height=%2,"
                          "framerate=30/1 ! %3")
        .arg(width)
        .arg(height)
        .arg(encoder);
}

bool VideoTestSender::start()
{
    return _pipeline && gst_element_set_state(_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void VideoTestSender::pause()
{
    gst_element_set_state(_pipeline, GST_STATE_PAUSED);
}

void VideoTestSender::resume()
{
    gst_element_set_state(_pipeline, GST_STATE_PLAYING);
}

quint16 VideoTestSender::serverPort() const
{
    GstElement* out = gst_bin_get_by_name(GST_BIN(_pipeline), "out");
    if (!out) {
        return 0;
    }
    // The server binds while the pipeline goes to PAUSED, so the state change must be complete.
    gst_element_get_state(_pipeline, nullptr, nullptr, 5 * GST_SECOND);
    gint port = 0;
    g_object_get(out, "current-port", &port, nullptr);
    gst_object_unref(out);
    return static_cast<quint16>(port);
}

GstElement* VideoTestSender::source() const
{
    return gst_bin_get_by_name(GST_BIN(_pipeline), "src");
}

quint16 VideoTestSender::freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}
