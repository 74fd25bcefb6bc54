#pragma once

// The process-wide owner of live video: two receivers made through the core plugin (index 0 the
// main video drawn into the QML item "videoContent", index 1 the thermal video into
// "thermalVideo"), the URIs chosen from the video settings or the active vehicle's camera, their
// starts, stops and restarts, recording both with a subtitle track, and image grabs. Only the main
// receiver's state is mirrored in the properties.
//
// Restarts: a receiver that stops by itself (stream lost) or fails to start is started again after
// a delay that doubles from 1 s to 10 s and returns to 1 s once the receiver streams; nothing is
// started while "streamEnabled" is off, and a receiver stopped by stopVideo stays stopped until
// startVideo or a new source.
//
// Threading: GUI thread only, except _initVideo, which runs as a render job on the scene graph's
// thread and writes only the records' sinks (atomic). The receivers' signals arrive queued.
// instance() may be called from any thread.

#include "VideoReceiver.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <array>
#include <atomic>
#include <functional>

class SubtitleWriter;
class Vehicle;
class VideoSettings;

class VideoManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool gstreamerEnabled READ gstreamerEnabled CONSTANT)
    Q_PROPERTY(bool qtmultimediaEnabled READ qtmultimediaEnabled CONSTANT)
    Q_PROPERTY(bool uvcEnabled READ uvcEnabled NOTIFY isUvcChanged)
    Q_PROPERTY(bool autoStreamConfigured READ autoStreamConfigured NOTIFY autoStreamConfiguredChanged)
    Q_PROPERTY(bool decoding READ decoding NOTIFY decodingChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(bool hasThermal READ hasThermal NOTIFY autoStreamConfiguredChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
    Q_PROPERTY(bool isStreamSource READ isStreamSource NOTIFY isStreamSourceChanged)
    Q_PROPERTY(bool isUvc READ isUvc NOTIFY isUvcChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(bool streaming READ streaming NOTIFY streamingChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(double hfov READ hfov NOTIFY aspectRatioChanged)
    Q_PROPERTY(double thermalAspectRatio READ thermalAspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(double thermalHfov READ thermalHfov NOTIFY aspectRatioChanged)
    Q_PROPERTY(QSize videoSize READ videoSize NOTIFY videoSizeChanged)
    Q_PROPERTY(QString imageFile READ imageFile NOTIFY imageFileChanged)
    Q_PROPERTY(QString uvcVideoSourceID READ uvcVideoSourceID NOTIFY uvcVideoSourceIDChanged)
    // The local camera the video source names while no input of that name is connected, else empty.
    Q_PROPERTY(QString missingLocalCamera READ missingLocalCamera NOTIFY isUvcChanged)

public:
    // Through instance(); public for the process-wide accessor and for tests, which make their own.
    VideoManager();
    ~VideoManager() override;

    // Created on the first call; destroyed with the application object; null after process exit.
    static VideoManager* instance();

    // Once the QML root window exists; later calls do nothing.
    void startUp();
    // At application tear-down, before the QML engine goes: sinks released, receivers deleted.
    void shutDown();
    bool started() const { return _initialized; }

    bool gstreamerEnabled() const { return true; }
    bool qtmultimediaEnabled() const { return false; }
    bool uvcEnabled() const;
    bool autoStreamConfigured() const;
    bool decoding() const { return _decoding; }
    bool fullScreen() const { return _fullScreen; }
    void setFullScreen(bool fullScreen);
    bool hasThermal() const;
    bool hasVideo() const;
    bool isStreamSource() const;
    bool isUvc() const;
    bool recording() const { return _recording; }
    bool streaming() const { return _streaming; }
    double aspectRatio() const;
    double hfov() const;
    double thermalAspectRatio() const;
    // The thermal stream's horizontal field of view; 1.0 without one, as hfov.
    double thermalHfov() const;
    QSize videoSize() const { return _videoSize; }
    QString imageFile() const { return _imageFile; }
    QString uvcVideoSourceID() const { return _uvcVideoSourceID; }
    QString missingLocalCamera() const;

    // The URI a receiver plays next; empty when none. For the views and tests.
    QString uri(int index) const;

    Q_INVOKABLE void startVideo();
    Q_INVOKABLE void stopVideo();
    Q_INVOKABLE void startRecording(const QString& videoFile = QString());
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void grabImage(const QString& imageFile = QString());
    // The view that drew the still reports how its file went; the panel tells the operator.
    Q_INVOKABLE void imageGrabFinished(const QString& imageFile, bool saved) { emit imageGrabbed(imageFile, saved); }

    // Tests: the restart delays (first, upper bound), the clock that names recordings and grabs, and
    // the local video inputs (descriptions) in place of Qt Multimedia's list.
    void setRestartDelays(int firstMs, int maxMs);
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }
    void setVideoInputsProvider(std::function<QStringList()> provider);

    static constexpr int receiverCount = 2;

public slots:
    bool _updateUVC();
    void _communicationLostChanged(bool communicationLost);
    void _lowLatencyModeChanged();
    void _setActiveVehicle(Vehicle* vehicle);
    void _videoSourceChanged();
    // The system's camera devices changed: a chosen local camera is looked up again.
    void _videoInputsChanged();

signals:
    void aspectRatioChanged();
    void autoStreamConfiguredChanged();
    void decodingChanged();
    void fullScreenChanged();
    void hasVideoChanged();
    void imageFileChanged();
    void imageGrabbed(const QString& imageFile, bool saved);
    void isAutoStreamChanged();
    void isStreamSourceChanged();
    void isUvcChanged();
    void recordingChanged();
    void streamingChanged();
    void uvcVideoSourceIDChanged();
    void videoSizeChanged();

private:
    struct VideoReceiverData {
        VideoReceiver* receiver = nullptr; // child of the manager
        std::atomic<void*> sink { nullptr }; // a GstElement* of the core plugin's; written by the render job
        QString uri;
        bool started = false;
        // A start was asked for and no stop has completed since: only then is there a stop to ask.
        bool running = false;
        bool streaming = false;
        bool lowLatencyStreaming = false;
        // stopVideo asked for the stop: no automatic start after it.
        bool held = false;
        // _restartVideo asked for the stop: start again at once when it completes.
        bool restartWhenStopped = false;
        unsigned index = 0;
        QString name;
        QTimer restartTimer;
        int restartDelayMs = 0;
    };

    friend class FinishVideoInitialization;

    void _initVideo();
    void _connectReceiver(VideoReceiverData& record);
    void _onStartComplete(VideoReceiverData& record, VideoReceiver::STATUS status);
    void _onStopComplete(VideoReceiverData& record, VideoReceiver::STATUS status);
    void _onStreamingChanged(VideoReceiverData& record, bool active);
    void _scheduleRestart(VideoReceiverData& record);
    void _startReceiver(unsigned index);
    void _stopReceiver(unsigned index);
    void _restartVideo(unsigned index);
    void _restartAllVideos();
    void _cleanupOldVideos();
    void _setActiveVehicleQuietly(Vehicle* vehicle);
    void _connectVehicle(Vehicle* vehicle);
    void _disconnectVehicle(Vehicle* vehicle);
    void _cameraStreamChanged();
    void _followArming(Vehicle* vehicle);
    void _vehicleArmedChanged(bool armed);

    bool _updateSettings(unsigned index);
    bool _updateAutoStream(unsigned index);
    bool _updateVideoUri(unsigned index, const QString& uri);
    QString _settingsUri(bool& known) const;
    QStringList _videoInputDescriptions() const;
    bool _streamEnabled() const;
    QDateTime _now() const { return _clock ? _clock() : QDateTime::currentDateTime(); }

    std::array<VideoReceiverData, receiverCount> _records;
    SubtitleWriter* _subtitleWriter = nullptr; // child
    VideoSettings* _videoSettings = nullptr; // the settings manager's
    bool _initialized = false;
    bool _fullScreen = false;
    bool _decoding = false;
    bool _recording = false;
    bool _streaming = false;
    QSize _videoSize;
    QString _imageFile;
    QString _uvcVideoSourceID;
    QString _videoFile;
    Vehicle* _activeVehicle = nullptr; // the vehicle manager's
    QObject _armingWatch; // the context of every vehicle's arming connection
    int _firstRestartDelayMs = 1000;
    int _maxRestartDelayMs = 10000;
    std::function<QDateTime()> _clock;
    std::function<QStringList()> _videoInputs;
    // The inputs as last read: at each source update, so a camera plugged in since start is found.
    QStringList _videoInputList;
};

// "Korvane.VideoManager" 1.0 VideoManager and "Korvane" 1.0 VideoReceiver, both uncreatable.
void registerVideoQmlTypes();
// The camera and gimbal types of "Korvane.Vehicle", uncreatable: MavlinkCameraControl,
// KVXCameraManager, KVXVideoStreamInfo, GimbalController, Gimbal.
void registerCameraQmlTypes();
