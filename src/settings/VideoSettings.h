#pragma once

// Where the live video comes from and how it is shown and recorded. The construction builds the
// list of video sources (the stream kinds, a few vendor sources and the camera devices the
// operating system lists at that moment), removes the decoder choices that do not apply and makes
// "Video Stream Disabled" the default source; streamConfigured tells whether the chosen source has
// what it needs to play.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

#include <functional>

class QMediaDevices;

class VideoSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* videoSource READ videoSource CONSTANT)
    Q_PROPERTY(Fact* udpPort READ udpPort CONSTANT)
    Q_PROPERTY(Fact* rtspUrl READ rtspUrl CONSTANT)
    Q_PROPERTY(Fact* tcpUrl READ tcpUrl CONSTANT)
    Q_PROPERTY(Fact* aspectRatio READ aspectRatio CONSTANT)
    Q_PROPERTY(Fact* videoFit READ videoFit CONSTANT)
    Q_PROPERTY(Fact* gridLines READ gridLines CONSTANT)
    Q_PROPERTY(Fact* showRecControl READ showRecControl CONSTANT)
    Q_PROPERTY(Fact* recordingFormat READ recordingFormat CONSTANT)
    Q_PROPERTY(Fact* maxVideoSize READ maxVideoSize CONSTANT)
    Q_PROPERTY(Fact* enableStorageLimit READ enableStorageLimit CONSTANT)
    Q_PROPERTY(Fact* rtspTimeout READ rtspTimeout CONSTANT)
    Q_PROPERTY(Fact* streamEnabled READ streamEnabled CONSTANT)
    Q_PROPERTY(Fact* disableWhenDisarmed READ disableWhenDisarmed CONSTANT)
    Q_PROPERTY(Fact* lowLatencyMode READ lowLatencyMode CONSTANT)
    Q_PROPERTY(Fact* forceVideoDecoder READ forceVideoDecoder CONSTANT)

    Q_PROPERTY(bool streamConfigured READ streamConfigured NOTIFY streamConfiguredChanged)
    Q_PROPERTY(QString rtspVideoSource MEMBER rtspVideoSource CONSTANT)
    Q_PROPERTY(QString udp264VideoSource MEMBER udp264VideoSource CONSTANT)
    Q_PROPERTY(QString udp265VideoSource MEMBER udp265VideoSource CONSTANT)
    Q_PROPERTY(QString tcpVideoSource MEMBER tcpVideoSource CONSTANT)
    Q_PROPERTY(QString mpegtsVideoSource MEMBER mpegtsVideoSource CONSTANT)
    Q_PROPERTY(QString disabledVideoSource MEMBER disabledVideoSource CONSTANT)

public:
    explicit VideoSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "Video";
    static constexpr const char* groupSection = "Video";

    Fact* videoSource();
    Fact* udpPort();
    Fact* rtspUrl();
    Fact* tcpUrl();
    Fact* aspectRatio();
    Fact* videoFit();
    Fact* gridLines();
    Fact* showRecControl();
    Fact* recordingFormat();
    Fact* maxVideoSize();
    Fact* enableStorageLimit();
    Fact* rtspTimeout();
    Fact* streamEnabled();
    Fact* disableWhenDisarmed();
    Fact* lowLatencyMode();
    Fact* forceVideoDecoder();

    bool streamConfigured();

    // The descriptions of the camera devices the operating system lists now.
    static QStringList cameraDeviceDescriptions();
    // Tests stand in for the operating system's camera list; an empty function restores it.
    static void setCameraDevicesProvider(std::function<QStringList()> provider);

    // Builds the source list again from the camera devices listed now; the choice made stays.
    void refreshCameraSources();

    inline static const QString rtspVideoSource = QStringLiteral("RTSP Video Stream");
    inline static const QString udp264VideoSource = QStringLiteral("UDP h.264 Video Stream");
    inline static const QString udp265VideoSource = QStringLiteral("UDP h.265 Video Stream");
    inline static const QString tcpVideoSource = QStringLiteral("TCP-MPEG2 Video Stream");
    inline static const QString mpegtsVideoSource = QStringLiteral("MPEG-TS (h.264) Video Stream");
    inline static const QString disabledVideoSource = QStringLiteral("Video Stream Disabled");
    inline static const QString noVideoSource = QStringLiteral("No Video Available");
    inline static const QString solo3drVideoSource = QStringLiteral("3DR Solo (requires restart)");
    inline static const QString parrotDiscoveryVideoSource = QStringLiteral("Parrot Discovery");
    inline static const QString yuneecMantisGVideoSource = QStringLiteral("Yuneec Mantis G");
    inline static const QString herelinkAirUnitVideoSource = QStringLiteral("Herelink AirUnit");
    inline static const QString herelinkHotspotVideoSource = QStringLiteral("Herelink Hotspot");

signals:
    void streamConfiguredChanged(bool configured);
    // The camera devices listed changed; the source list has been built again.
    void cameraSourcesChanged();

private slots:
    void _configChanged(const QVariant& value);

private:
    void _buildSourceList();
    Fact* _configFact(SettingsFact*& cache, const QString& name, bool alwaysVisible);

    QMediaDevices* _mediaDevices = nullptr;

    SettingsFact* _videoSource = nullptr;
    SettingsFact* _udpPort = nullptr;
    SettingsFact* _rtspUrl = nullptr;
    SettingsFact* _tcpUrl = nullptr;
    SettingsFact* _aspectRatio = nullptr;
    SettingsFact* _videoFit = nullptr;
    SettingsFact* _gridLines = nullptr;
    SettingsFact* _showRecControl = nullptr;
    SettingsFact* _recordingFormat = nullptr;
    SettingsFact* _maxVideoSize = nullptr;
    SettingsFact* _enableStorageLimit = nullptr;
    SettingsFact* _rtspTimeout = nullptr;
    SettingsFact* _streamEnabled = nullptr;
    SettingsFact* _disableWhenDisarmed = nullptr;
    SettingsFact* _lowLatencyMode = nullptr;
    SettingsFact* _forceVideoDecoder = nullptr;
};
