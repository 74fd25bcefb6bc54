/*
 * Turns the two MAVLink stream messages into properties that QML can bind to. The constructor
 * copies its fields from the information message; update() later overwrites the picture fields
 * from a status message, and infoChanged tells the readers.
 */
#include "KVXVideoStreamInfo.h"

#include "msgs/video_stream_information.h"
#include "msgs/video_stream_status.h"

#include <QtQml/QQmlEngine>

namespace {

// The camera's fixed-size text fields need not end in a NUL.
template <size_t N> QString fieldText(const char (&field)[N])
{
    // qstrnlen stops at the first NUL or at N, so a completely filled field is read to its last
    // byte and no further.
    return QString::fromUtf8(field, qsizetype(qstrnlen(field, N)));
}

} // namespace

KVXVideoStreamInfo::KVXVideoStreamInfo(const mavlink_video_stream_information_t& info, QObject* parent)
    : QObject(parent)
    , _framerate(info.framerate)
    , _bitrate(info.bitrate)
    , _flags(info.flags)
    , _resolutionH(info.resolution_h)
    , _resolutionV(info.resolution_v)
    , _rotation(info.rotation)
    , _hfov(info.hfov)
    , _streamId(info.stream_id)
    , _count(info.count)
    , _type(info.type)
    , _encoding(info.encoding)
    , _cameraDeviceId(info.camera_device_id)
    , _name(fieldText(info.name))
    , _uri(fieldText(info.uri))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

double KVXVideoStreamInfo::aspectRatio() const
{
    // A resolution of 1920 by 1080 gives about 1.78; testing both values also keeps the divisor
    // from being zero.
    if (_resolutionH != 0 && _resolutionV != 0) {
        return double(_resolutionH) / double(_resolutionV);
    }
    return 1.0;
}

bool KVXVideoStreamInfo::update(const mavlink_video_stream_status_t& status)
{
    const bool changed = _framerate != status.framerate || _bitrate != status.bitrate || _flags != status.flags
        || _resolutionH != status.resolution_h || _resolutionV != status.resolution_v || _rotation != status.rotation
        || _hfov != status.hfov;
    if (!changed) {
        return false;
    }
    _framerate = status.framerate;
    _bitrate = status.bitrate;
    _flags = status.flags;
    _resolutionH = status.resolution_h;
    _resolutionV = status.resolution_v;
    _rotation = status.rotation;
    _hfov = status.hfov;
    // Emitted after the last assignment, so a slot that reads back sees the new values together.
    emit infoChanged();
    return true;
}
