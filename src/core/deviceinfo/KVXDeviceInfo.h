#pragma once

// The ground station's own devices: its pressure sensor (filtered, latest pressure and temperature
// kept), whether it has a Bluetooth adapter, whether the internet is reachable and whether its
// network connection is Ethernet. Warnings go to "kvx.utilities.deviceinfo".
//
// Threading: GUI thread; sensor readings arrive through the event loop. The process-wide pressure
// wrapper is created and destroyed under a mutex of its own.

#include <QtCore/QObject>
#include <QtNetwork/QNetworkInformation>
#include <QtSensors/QPressureSensor>

#include <functional>
#include <memory>

namespace KVXDeviceInfo {

bool isBluetoothAvailable();
bool isInternetAvailable();
// True only when the system reports the network as disconnected. A host without a reachability
// backend, a state the backend cannot tell, or a network that reaches only the local site (a tile
// server on the LAN or on this machine) is not "disconnected": a request there may still be answered.
bool isNetworkDisconnected();
// Replaces what isInternetAvailable and isNetworkDisconnected ask (tests: a network that is up, down
// or of unknown state on demand); an empty function restores the system's network information.
// GUI thread. The boolean form reports Online for true and Disconnected for false.
void setReachabilityProvider(std::function<QNetworkInformation::Reachability()> provider);
void setInternetAvailableProvider(std::function<bool()> provider);
bool isNetworkEthernet();

// Rejects missing and implausible readings (sensor glitches, a sensor that reports before it has
// settled): temperature outside -40..85 °C, pressure outside 45000..110000 Pa.
class KVXPressureFilter : public QPressureFilter
{
public:
    bool filter(QPressureReading* reading) override;
    static bool isPlausible(double pressurePa, double temperatureC);
};

class KVXPressure : public QObject
{
    Q_OBJECT

public:
    // Created on first use; destroyed with the application object; null once the process exits.
    static KVXPressure* instance();

    explicit KVXPressure(QObject* parent = nullptr);
    ~KVXPressure() override;

    double pressure() const { return _pressure; } // Pa, 0 until a reading passed
    double temperature() const { return _temperature; } // °C, 0 until a reading passed

signals:
    void pressureUpdated(double pressure, double temperature);

private slots:
    void _readingChanged();

private:
    bool _init();

    QPressureSensor* _sensor = nullptr; // child
    std::shared_ptr<KVXPressureFilter> _filter;
    QMetaObject::Connection _readingConnection;
    double _temperature = 0;
    double _pressure = 0;
};

} // namespace KVXDeviceInfo
