#pragma once

// One RTK base-station connection: starts the provider thread on a serial port with the RTK
// settings of the moment, forwards its RTCM3 frames to the vehicles (RTCMMavlink) and keeps the
// state in the fact group. `connected` is true only while a configured receiver answers, so the
// views never show a base as streaming that has not taken its set-up; the survey-in facts start
// afresh with every receiver, so an earlier base position can never be saved as this one's.
//
// Threading: GUI thread only. The provider's thread shares only the stop flag, a shared atomic,
// so a provider that outlives the 2000 ms wait never reads freed memory.

#include "GPSMetaTypes.h"
#include "GPSProvider.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringView>

#include <atomic>
#include <memory>

class FactGroup;
class GPSRTKFactGroup;
class RTCMMavlink;

class GPSRtk : public QObject
{
    Q_OBJECT

public:
    explicit GPSRtk(QObject* parent = nullptr);
    ~GPSRtk() override;

    // device: the port's system location; typeText: the USB board's name, which names the
    // receiver kind ("trimble", "septentrio", "femtomes", else u-blox; any case).
    void startReceiver(const QString& device, QStringView typeText);
    void stopReceiver();
    bool receiverRunning() const;

    FactGroup* gpsRtkFactGroup() const;
    RTCMMavlink* forwarder() const { return _forwarder; }

    static int receiverType(QStringView typeText);
    // Applied to every provider started from now on (tests).
    void setProviderTiming(const GPSProvider::Timing& timing) { _providerTiming = timing; }

    static constexpr int stopWaitMsecs = 2000;
    // How long a stop waits for the provider's thread (tests lengthen it).
    void setStopWaitMsecs(int msecs) { _stopWaitMsecs = msecs; }

private slots:
    void _satelliteInfoUpdate(const satellite_info_s& msg);
    void _sensorGnssRelativeUpdate(const sensor_gnss_relative_s& msg);
    void _sensorGpsUpdate(const sensor_gps_s& msg);
    void _onGPSConnect();
    void _onGPSDisconnect();
    void _onGPSSurveyInStatus(float duration, float accuracyMM, double latitude, double longitude, float altitude,
        bool valid, bool active);

private:
    // False, with a warning, when a setting is unusable (out of its range, not a number).
    static bool _readSettings(GPSProvider::RTKData& data);
    void _disposeOfProvider();

    GPSProvider* _provider = nullptr; // child until disposed of
    RTCMMavlink* _forwarder = nullptr; // child
    GPSRTKFactGroup* _factGroup = nullptr; // child
    std::shared_ptr<std::atomic_bool> _requestStop;
    GPSProvider::Timing _providerTiming;
    int _stopWaitMsecs = stopWaitMsecs;
};
