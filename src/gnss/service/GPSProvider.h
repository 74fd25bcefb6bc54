#pragma once

// The thread of one base receiver: owns the serial port and one receiver driver, configures the
// receiver as an RTK base (survey-in or a fixed position), and hands every RTCM3 frame, survey-in
// status and satellite report to the GUI thread in queued signals. A receiver that stays silent
// for three receive time-outs is detected and configured again; a port error ends the thread.
//
// Every wait on the port (open retries, reads, writes) runs in slices of at most 100 ms and checks
// the stop flag between them, so a stop ends the thread within GPSRtk's 2000 ms wait and a
// stalled port never holds the thread.
//
// Threading: the object lives on the thread that made it (the GUI thread); run(), the port and the
// driver live on the provider's own thread. The only shared datum is the stop flag, which the
// provider holds a share of, so it stays valid whoever goes first.

#include "GPSMetaTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QThread>

#include <atomic>
#include <memory>

class GPSBaseStationSupport;
class GPSDriverClock;
class QSerialPort;

class GPSProvider : public QThread
{
    Q_OBJECT

public:
    enum GPSType { UBlox = 0, Trimble = 1, Septentrio = 2, Femtomes = 3 };

    // The RTK settings as read when the receiver starts.
    struct RTKData {
        double surveyInAccuracyLimit = 0; // m
        int32_t surveyInMinObservationDuration = 0; // s
        bool useFixedBasePosition = false;
        double fixedBasePositionLatitude = 0; // degrees
        double fixedBasePositionLongitude = 0;
        float fixedBasePositionAltitude = 0; // m, WGS-84
        float fixedBasePositionAccuracy = 0; // m
    };

    // The port's pace. Tests shorten it; the clock (not owned, must outlive the thread) replaces
    // the drivers' system clock.
    struct Timing {
        int receiveTimeoutMsecs = 1200;
        int permissionRetryMsecs = 500;
        int permissionRetries = 60;
        int writeTimeoutMsecs = 2000;
        const GPSDriverClock* driverClock = nullptr;
    };

    GPSProvider(const QString& device, int type, const RTKData& rtkData,
        std::shared_ptr<const std::atomic_bool> requestStop, QObject* parent = nullptr);
    ~GPSProvider() override;

    // Before start().
    void setTiming(const Timing& timing) { _timing = timing; }

    static int driverCallback(GPSCallbackKind kind, void* data, int data1, void* user);

    static constexpr int failuresBeforeReconfigure = 3;
    static constexpr int waitSliceMsecs = 100;

signals:
    void satelliteInfoUpdate(const satellite_info_s& message);
    void sensorGnssRelativeUpdate(const sensor_gnss_relative_s& message);
    void sensorGpsUpdate(const sensor_gps_s& message);
    void RTCMDataUpdate(const QByteArray& message);
    void surveyInStatus(float duration, float accuracyMM, double latitude, double longitude, float altitude,
        bool valid, bool active);
    // The receiver took its configuration; it is lost again when it goes silent or the port fails.
    void receiverConfigured();
    void receiverLost();

protected:
    void run() override;

private:
    bool _openSerialPort();
    // Null when the type is unknown or the receiver refused its configuration.
    std::unique_ptr<GPSBaseStationSupport> _createDriver();
    void _receiveUntilSilent(GPSBaseStationSupport& driver);
    bool _stopRequested() const { return _requestStop->load(); }
    // The port is gone or broken (not a time-out or a refused setting).
    bool _portFailed() const;
    int _readDevice(uint8_t* buffer, int size);
    int _writeDevice(const char* data, int count);
    int _setBaudRate(int baudrate);

    const QString _device;
    const int _type;
    const std::shared_ptr<const std::atomic_bool> _requestStop;
    const RTKData _rtkData;
    Timing _timing;
    satellite_info_s _satelliteInfo {};
    sensor_gps_s _sensorGps {};
    QSerialPort* _serial = nullptr; // owned; made and deleted on the provider's thread in run()
};
