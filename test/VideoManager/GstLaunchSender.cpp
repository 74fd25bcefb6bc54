/*
 * Takes the encoder chain from VideoTestSender, adapts it by text replacement, appends an RTP
 * payloader and a UDP sink, and runs the result in a child process until stop() or the destructor
 * kills it.
 */
#include "GstLaunchSender.h"

#include "VideoTestSender.h"

#include <QtCore/QStandardPaths>

GstLaunchSender::GstLaunchSender(quint16 port, int width, int height, const QString& pattern)
    : _port(port)
    , _width(width)
    , _height(height)
    , _pattern(pattern)
{
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.setStandardOutputFile(QProcess::nullDevice());
}

GstLaunchSender::~GstLaunchSender()
{
    stop();
}

QString GstLaunchSender::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
}

bool GstLaunchSender::start()
{
    if (running()) {
        return true;
    }
    QString description = VideoTestSender::encoderChain(VideoTestSender::RtpH264, _width, _height);
    // This and the next replacement rely on the exact text encoderChain() returns; if it isn't
    // found, replace() silently changes nothing.
    description.replace(QStringLiteral("pattern=ball"), QStringLiteral("pattern=") + _pattern);
    // 8-bit 4:2:0, as cameras send: x264 would otherwise take the test source's 4:4:4 10-bit,
    // which the GL sink cannot upload.
    description.replace(QStringLiteral("video/x-raw,"), QStringLiteral("video/x-raw,format=I420,"));
    description += QStringLiteral(" ! rtph264pay config-interval=-1 pt=96 ! udpsink host=127.0.0.1 port=%1 sync=false")
                       .arg(_port);
    QStringList arguments = { QStringLiteral("-q") };
    arguments += QProcess::splitCommand(description);
    _process.start(program(), arguments);
    return _process.waitForStarted(5000);
}

void GstLaunchSender::stop()
{
    if (_process.state() == QProcess::NotRunning) {
        return;
    }
    // The process gets no chance to shut its pipeline down. Waiting for its end, up to five
    // seconds, lets a following start() launch it again.
    _process.kill();
    _process.waitForFinished(5000);
}
