#pragma once

// The live video as the cameras use it: the simulated camera records it, a MAVLink camera's photo
// also saves a still of it. The video area provides it for the video manager.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class CameraVideo : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool hasVideo() const = 0;
    virtual bool recording() const = 0;
    // An empty name lets the video side choose one.
    virtual void startRecording(const QString& file) = 0;
    virtual void stopRecording() = 0;
    virtual void grabImage(const QString& file) = 0;

signals:
    void hasVideoChanged();
    void recordingChanged();
};
