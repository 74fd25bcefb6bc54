// GIO's headers use "signals" as a name, which Qt defines as a keyword; they come first.
#include <gst/rtsp-server/rtsp-server.h>

#include "RtspTestServer.h"
#include "VideoTestSender.h"

namespace {

GstRTSPFilterResult dropClient(GstRTSPServer*, GstRTSPClient*, gpointer)
{
    return GST_RTSP_FILTER_REMOVE;
}

} // namespace

RtspTestServer::RtspTestServer()
{
    _server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(_server, "127.0.0.1");
    gst_rtsp_server_set_service(_server, "0");
    GstRTSPMountPoints* mounts = gst_rtsp_server_get_mount_points(_server);
    GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
    const QString launch = QStringLiteral("( %1 ! rtph264pay name=pay0 pt=96 config-interval=-1 )")
                               .arg(VideoTestSender::encoderChain(VideoTestSender::RtpH264, 320, 240));
    gst_rtsp_media_factory_set_launch(factory, launch.toUtf8().constData());
    gst_rtsp_media_factory_set_shared(factory, TRUE);
    gst_rtsp_mount_points_add_factory(mounts, "/test", factory);
    g_object_unref(mounts);
}

RtspTestServer::~RtspTestServer()
{
    vanish();
    g_object_unref(_server);
}

bool RtspTestServer::start()
{
    _sourceId = gst_rtsp_server_attach(_server, nullptr);
    return _sourceId != 0;
}

QString RtspTestServer::url() const
{
    return QStringLiteral("rtsp://127.0.0.1:%1/test").arg(gst_rtsp_server_get_bound_port(_server));
}

void RtspTestServer::vanish()
{
    if (_sourceId != 0) {
        g_source_remove(_sourceId);
        _sourceId = 0;
    }
    gst_rtsp_server_client_filter(_server, dropClient, nullptr);
}
