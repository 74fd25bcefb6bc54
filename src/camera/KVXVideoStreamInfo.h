#pragma once

// One video stream a MAVLink camera offers, from its VIDEO_STREAM_INFORMATION: where to receive it,
// its framing, its picture geometry and whether it is a thermal image. The identity (stream id,
// type, name, URI, count, encoding, device id) is fixed at construction; VIDEO_STREAM_STATUS only
// replaces the picture fields.
//
// Threading: GUI thread only. Owned by its camera control; QML never takes ownership.

#include <QtCore/QObject>
#include <QtCore/QString>

struct __mavlink_video_stream_information_t;
struct __mavlink_video_stream_status_t;

class KVXVideoStreamInfo : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString uri READ uri NOTIFY infoChanged)
    Q_PROPERTY(QString name READ name NOTIFY infoChanged)
    Q_PROPERTY(int streamID READ streamID NOTIFY infoChanged)
    Q_PROPERTY(int type READ type NOTIFY infoChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY infoChanged)
    Q_PROPERTY(double hfov READ hfov NOTIFY infoChanged)
    Q_PROPERTY(bool isThermal READ isThermal NOTIFY infoChanged)

public:
    KVXVideoStreamInfo(const __mavlink_video_stream_information_t& info, QObject* parent = nullptr);

    // VIDEO_STREAM_STATUS_FLAGS bit of a thermal stream.
    static constexpr quint16 thermalFlag = 2;

    QString uri() const { return _uri; }
    QString name() const { return _name; }
    int streamID() const { return _streamId; }
    int type() const { return _type; }
    // Horizontal over vertical resolution; 1.0 while either is unknown (0).
    double aspectRatio() const;
    double hfov() const { return _hfov; }
    bool isThermal() const { return (_flags & thermalFlag) != 0; }

    float framerate() const { return _framerate; }
    quint32 bitrate() const { return _bitrate; }
    quint16 rotation() const { return _rotation; }
    int count() const { return _count; }
    int encoding() const { return _encoding; }
    int cameraDeviceId() const { return _cameraDeviceId; }

    // Takes the picture fields of a status message of this stream; emits infoChanged once when any
    // of them differed (a bit rate alone counts) and returns whether it did.
    bool update(const __mavlink_video_stream_status_t& status);

signals:
    void infoChanged();

private:
    float _framerate = 0;
    quint32 _bitrate = 0;
    quint16 _flags = 0;
    quint16 _resolutionH = 0;
    quint16 _resolutionV = 0;
    quint16 _rotation = 0;
    quint16 _hfov = 0;
    quint8 _streamId = 0;
    quint8 _count = 0;
    quint8 _type = 0;
    quint8 _encoding = 0;
    quint8 _cameraDeviceId = 0;
    QString _name;
    QString _uri;
};
