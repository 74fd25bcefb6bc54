#pragma once

// The video manager as the boot and the video settings page see it. Creating it initialises
// GStreamer (once per process, before any QML exists); beyond that it is a placeholder: startUp and
// shutDown only mark the moments, no receiver is made, and no stream is ever configured by a camera.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QObject>

class Fact;

class VideoManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool autoStreamConfigured READ autoStreamConfigured NOTIFY autoStreamConfiguredChanged)
    Q_PROPERTY(bool isStreamSource READ isStreamSource NOTIFY isStreamSourceChanged)
    Q_PROPERTY(bool gstreamerEnabled READ gstreamerEnabled CONSTANT)

public:
    // Through instance(); public for the process-wide accessor.
    VideoManager();

    // Created on the first call; destroyed with the application object; null after process exit.
    static VideoManager* instance();

    // Once the QML root window exists.
    void startUp();
    // At application tear-down, before the QML engine goes.
    void shutDown();
    bool started() const { return _started; }

    bool autoStreamConfigured() const { return false; }
    // The video source setting names a network stream kind.
    bool isStreamSource() const;
    bool gstreamerEnabled() const { return true; }

signals:
    void autoStreamConfiguredChanged();
    void isStreamSourceChanged();

private:
    bool _started = false;
};

// "Korvane.VideoManager" 1.0 VideoManager, uncreatable. Creates no object.
void registerVideoQmlTypes();
// The camera types of "Korvane.Vehicle"; none exists yet, so nothing is registered.
void registerCameraQmlTypes();
