#pragma once

// A live H.264/H.265 sender for the receiver tests, run in this process as a GStreamer pipeline:
// small frames, low bit rate, a key frame every half second and parameter sets with every key
// frame, so a receiver that joins late still decodes.

#include <QtCore/QString>

typedef struct _GstElement GstElement;

class VideoTestSender
{
public:
    enum Kind { RtpH264, RtpH265, MpegTsUdp, MpegTsTcpServer };

    // port: where to send (UDP) or 0 to let the TCP server pick its own.
    VideoTestSender(Kind kind, quint16 port, int width = 320, int height = 240);
    ~VideoTestSender();
    VideoTestSender(const VideoTestSender&) = delete;
    VideoTestSender& operator=(const VideoTestSender&) = delete;

    bool start();
    // A live source in PAUSED sends nothing; PLAYING sends again.
    void pause();
    void resume();
    // The TCP server's port once started.
    quint16 serverPort() const;
    // The videotestsrc, to change its pattern.
    GstElement* source() const;

    static QString encoderChain(Kind kind, int width, int height);
    // A UDP port free on 127.0.0.1 at the time of the call.
    static quint16 freeUdpPort();

private:
    GstElement* _pipeline = nullptr;
};
