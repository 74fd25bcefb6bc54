#pragma once

// A real H.264 RTP sender in a process of its own (gst-launch-1.0) on 127.0.0.1, for the video
// manager's tests and benchmark: stopping it ends the stream the way a camera that goes away does,
// and starting it again resumes on the same port.

#include <QtCore/QProcess>

class GstLaunchSender
{
public:
    // pattern: videotestsrc's; the moving ball on black by default.
    explicit GstLaunchSender(
        quint16 port, int width = 320, int height = 240, const QString& pattern = QStringLiteral("ball"));
    ~GstLaunchSender();
    GstLaunchSender(const GstLaunchSender&) = delete;
    GstLaunchSender& operator=(const GstLaunchSender&) = delete;

    // True once the process runs.
    bool start();
    void stop();
    bool running() const { return _process.state() == QProcess::Running; }
    quint16 port() const { return _port; }

    static QString program();

private:
    QProcess _process;
    quint16 _port = 0;
    int _width = 0;
    int _height = 0;
    QString _pattern;
};
