#pragma once

// The process-wide list of ADS-B traffic: targets from every vehicle's ADSB_VEHICLE and from an
// SBS-1 server over TCP (switched by the "ADSBVehicleManager" settings), found by ICAO address, and
// removed 120 s after their last report, whatever their source.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include "ADSBTCPLink.h"
#include "ADSBVehicleInfo.h"
#include "mavlink_types.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <optional>

class ADSBVehicle;
class ADSBVehicleManagerSettings;
class QmlObjectListModel;

Q_MOC_INCLUDE("QmlObjectListModel.h")

class ADSBVehicleManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QmlObjectListModel* adsbVehicles READ adsbVehicles CONSTANT)

public:
    // Through instance(), with the settings manager's group; tests give their own group.
    ADSBVehicleManager();
    explicit ADSBVehicleManager(ADSBVehicleManagerSettings* settings, QObject* parent = nullptr);
    ~ADSBVehicleManager() override;

    static ADSBVehicleManager* instance();

    // A vehicle's ADSB_VEHICLE as a traffic record; none without valid coordinates or when the
    // report is more than 15 s old.
    static std::optional<ADSB::VehicleInfo_t> vehicleInfoFromMavlink(const mavlink_message_t& message);

    QmlObjectListModel* adsbVehicles() const { return _adsbVehicles; }
    ADSBVehicle* vehicle(uint32_t icaoAddress) const { return _adsbVehicleMap.value(icaoAddress); }
    ADSBTCPLink* tcpLink() const { return _tcpLink; }

    // Tests shorten the 1000 ms check and the 120000 ms life of a silent target.
    void setStaleTiming(int checkMsecs, int staleMsecs);

    static constexpr int staleCheckMsecs = 1000;
    static constexpr int staleTimeoutMsecs = 120000;

public slots:
    void adsbVehicleUpdate(const ADSB::VehicleInfo_t& vehicleInfo);

private slots:
    void _cleanupStaleVehicles();
    void _linkError(const QString& errorMsg, bool stopped = false);

private:
    void _connectEnabledChanged(bool enabled);
    void _startServerLink();
    void _stopServerLink();

    ADSBVehicleManagerSettings* _settings = nullptr;
    QmlObjectListModel* _adsbVehicles = nullptr; // child
    QMap<uint32_t, ADSBVehicle*> _adsbVehicleMap; // the same targets as the list
    QTimer _staleTimer;
    int _staleTimeoutMsecs = staleTimeoutMsecs;
    QPointer<ADSBTCPLink> _tcpLink; // child
};
