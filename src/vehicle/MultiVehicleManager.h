#pragma once

// The process-wide owner of the vehicles. The first HEARTBEAT of a new system from its autopilot
// component (not a ground station, onboard controller, gimbal or ADS-B receiver) makes a Vehicle;
// the manager keeps the live vehicles, the operator's selection and the active vehicle the views
// follow, removes a vehicle in two phases 20 ms apart once its last link has gone, sends the ground
// station's HEARTBEAT every 1000 ms on every connected link that is not high latency (and once at
// once for each new vehicle), settles the MAVLink version between the vehicles and owns the
// offline-editing vehicle. It is the links' VehicleCountSource and installs itself as such.
//
// Boot: registerQmlTypes() during set-up, before any manager exists; instance() creates it (the
// offline-editing vehicle with it); init() once after the link manager's initialisation.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include "GroundStationServices.h"
#include "VehicleCountSource.h"
#include "VehicleServiceFactory.h"

#include <QtCore/QSet>
#include <QtCore/QTimer>

#include <utility>
#include <vector>

class LinkInterface;
class QmlObjectListModel;
class Vehicle;
template <typename T> class KVXProcessWide;

Q_MOC_INCLUDE("QmlObjectListModel.h")
Q_MOC_INCLUDE("Vehicle.h")

class MultiVehicleManager : public VehicleCountSource
{
    Q_OBJECT

    Q_PROPERTY(bool activeVehicleAvailable READ activeVehicleAvailable NOTIFY activeVehicleAvailableChanged)
    Q_PROPERTY(bool parameterReadyVehicleAvailable READ parameterReadyVehicleAvailable NOTIFY
            parameterReadyVehicleAvailableChanged)
    Q_PROPERTY(Vehicle* activeVehicle READ activeVehicle WRITE setActiveVehicle NOTIFY activeVehicleChanged)
    Q_PROPERTY(QmlObjectListModel* vehicles READ vehicles CONSTANT)
    Q_PROPERTY(QmlObjectListModel* selectedVehicles READ selectedVehicles CONSTANT)
    Q_PROPERTY(bool gcsHeartBeatEnabled READ gcsHeartBeatEnabled WRITE setGcsHeartBeatEnabled NOTIFY
            gcsHeartBeatEnabledChanged)
    Q_PROPERTY(Vehicle* offlineEditingVehicle READ offlineEditingVehicle CONSTANT)

public:
    // Created on the first call; destroyed with the application object, after which a call creates
    // a new one; null once the process exits.
    static MultiVehicleManager* instance();

    ~MultiVehicleManager() override;

    // Once during set-up: the vehicle-side QML types, all uncreatable ("Reference only").
    static void registerQmlTypes();

    // Once, after the link manager: heartbeats of the protocol layer and the ground station's own
    // heartbeat timer. A second call does nothing.
    void init();

    bool activeVehicleAvailable() const { return _activeVehicleAvailable; }
    bool parameterReadyVehicleAvailable() const { return _parameterReadyVehicleAvailable; }
    Vehicle* activeVehicle() const { return _activeVehicle; }
    void setActiveVehicle(Vehicle* vehicle);
    QmlObjectListModel* vehicles() const { return _vehicles; }
    QmlObjectListModel* selectedVehicles() const { return _selectedVehicles; }
    bool gcsHeartBeatEnabled() const { return _gcsHeartbeatEnabled; }
    void setGcsHeartBeatEnabled(bool gcsHeartBeatEnabled);
    Vehicle* offlineEditingVehicle() const { return _offlineEditingVehicle; }
    // What the manager hands its vehicles.
    const GroundStationServices& services() const { return _services; }

    // A per-vehicle service of an area above the vehicle, registered once at boot: every vehicle
    // (the offline-editing one, those present and those to come) gets one from factory under key,
    // in the order registered. A key registered twice keeps its first factory.
    void registerVehicleService(const QByteArray& key, const VehicleServiceFactory& factory);
    // The same, under the class name of T, which Vehicle::service<T>() looks up.
    template <typename T, typename F> void registerVehicleService(F factory)
    {
        registerVehicleService(T::staticMetaObject.className(), VehicleServiceFactory(std::move(factory)));
    }
    const std::vector<std::pair<QByteArray, VehicleServiceFactory>>& vehicleServiceFactories() const
    {
        return _vehicleServiceFactories;
    }
    // Every vehicle, present and to come, makes its actuator configuration through the hook.
    void setActuatorsHook(const VehicleActuatorsHook& hook);
    const VehicleActuatorsHook& actuatorsHook() const { return _actuatorsHook; }

    // Records that the vehicle under key (its system id, firmware and the components it has open)
    // asked for setup; true when the same key had asked before since the start. The record lasts as
    // long as the manager.
    bool noteSetupRequest(const QString& key);

    Q_INVOKABLE Vehicle* getVehicleById(int vehicleId) const;
    Q_INVOKABLE void selectVehicle(int vehicleId);
    Q_INVOKABLE void deselectVehicle(int vehicleId);
    Q_INVOKABLE void deselectAllVehicles();

    int vehicleCount() const override;
    bool hasActiveVehicle() const override { return _activeVehicle != nullptr; }

    static constexpr const char* gcsHeartbeatEnabledKey = "gcsHeartbeatEnabled";
    static constexpr int gcsHeartbeatRateMsecs = 1000;
    static constexpr int switchPhaseMsecs = 20;

signals:
    void activeVehicleAvailableChanged(bool activeVehicleAvailable);
    void parameterReadyVehicleAvailableChanged(bool parameterReadyVehicleAvailable);
    void activeVehicleChanged(Vehicle* activeVehicle);
    void gcsHeartBeatEnabledChanged(bool gcsHeartBeatEnabled);
    void vehicleAdded(Vehicle* vehicle);
    void vehicleRemoved(Vehicle* vehicle);

private slots:
    void _vehicleHeartbeatInfo(
        LinkInterface* link, int vehicleId, int componentId, int vehicleFirmwareType, int vehicleType);
    void _sendGCSHeartbeat();
    void _deleteVehiclePhase1(Vehicle* vehicle);
    void _deleteVehiclePhase2(Vehicle* vehicle);
    void _setActiveVehiclePhase2(Vehicle* vehicle);
    void _vehicleParametersReadyChanged(bool parametersReady);
    void _requestProtocolVersion(unsigned version);

private:
    friend class KVXProcessWide<MultiVehicleManager>;
    MultiVehicleManager();

    void _setActiveVehicleAvailable(bool available);
    void _setParameterReadyVehicleAvailable(bool available);
    // The flags as they follow from the active vehicle.
    void _updateAvailability();

    QTimer _gcsHeartbeatTimer;
    // Gathered once and handed to every vehicle: nothing below the manager asks for instances.
    const GroundStationServices _services;
    // Before the offline-editing vehicle, which reads it as it is made.
    std::vector<std::pair<QByteArray, VehicleServiceFactory>> _vehicleServiceFactories;
    VehicleActuatorsHook _actuatorsHook;
    Vehicle* _offlineEditingVehicle = nullptr; // child
    QmlObjectListModel* _vehicles = nullptr; // child; does not own the vehicles, which are children
    QmlObjectListModel* _selectedVehicles = nullptr; // child; never owns
    bool _activeVehicleAvailable = false;
    bool _gcsHeartbeatEnabled = true;
    bool _parameterReadyVehicleAvailable = false;
    Vehicle* _activeVehicle = nullptr;
    bool _initialized = false;
    QSet<QString> _setupRequests;
};
