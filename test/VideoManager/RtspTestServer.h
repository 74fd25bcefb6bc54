#pragma once

// An RTSP server on 127.0.0.1 serving one live H.264 stream at "/test", on a port of its own
// choosing. It runs on the GLib main context, which Qt's event loop on Linux also runs, so it
// serves while the test waits on signals.

#include <QtCore/QString>

typedef struct _GstRTSPServer GstRTSPServer;

class RtspTestServer
{
public:
    RtspTestServer();
    ~RtspTestServer();
    RtspTestServer(const RtspTestServer&) = delete;
    RtspTestServer& operator=(const RtspTestServer&) = delete;

    bool start();
    QString url() const;
    // Stops listening and drops every client, as a server that goes away would.
    void vanish();

private:
    GstRTSPServer* _server = nullptr;
    unsigned _sourceId = 0;
};
