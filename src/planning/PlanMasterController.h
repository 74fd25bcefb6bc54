#pragma once

// A plan: its mission, geofence and rally point controllers edited together for one vehicle. The
// master decides which vehicle the plan belongs to (the active vehicle, or its own offline-editing
// vehicle when none is connected), chains the transfers of the three parts to and from it (mission,
// then geofence, then rally points), combines the parts' state, offers the plan templates, and
// reads and writes plan files and their KML export (PlanMasterControllerFiles.cpp).
//
// The plan view, the fly view, the fly view's map and the 3D view each make their own; a plan file
// sent with Vehicle::sendPlan goes through a temporary master that deletes itself when its upload
// ends (or is refused).
//
// Threading: GUI thread only.

#include "PlanItemContext.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

class GeoFenceController;
class MissionController;
class MultiVehicleManager;
class PlanElementController;
class QJsonDocument;
class QJsonObject;
class QmlObjectListModel;
class RallyPointController;
class StructureScanPlanCreator;
class Vehicle;

class PlanMasterController : public PlanItemContext
{
    Q_OBJECT
    Q_MOC_INCLUDE("GeoFenceController.h")
    Q_MOC_INCLUDE("MissionController.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("RallyPointController.h")
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(bool flyView MEMBER _flyView)
    Q_PROPERTY(Vehicle* controllerVehicle READ controllerVehicle CONSTANT)
    Q_PROPERTY(MissionController* missionController READ missionController CONSTANT)
    Q_PROPERTY(GeoFenceController* geoFenceController READ geoFenceController CONSTANT)
    Q_PROPERTY(RallyPointController* rallyPointController READ rallyPointController CONSTANT)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(bool containsItems READ containsItems NOTIFY containsItemsChanged)
    Q_PROPERTY(bool syncInProgress READ syncInProgress NOTIFY syncInProgressChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(QString fileExtension READ fileExtension CONSTANT)
    Q_PROPERTY(QString kmlFileExtension READ kmlFileExtension CONSTANT)
    Q_PROPERTY(QString currentPlanFile READ currentPlanFile NOTIFY currentPlanFileChanged)
    Q_PROPERTY(QStringList loadNameFilters READ loadNameFilters CONSTANT)
    Q_PROPERTY(QStringList saveNameFilters READ saveNameFilters CONSTANT)
    Q_PROPERTY(QmlObjectListModel* planCreators READ planCreators WRITE setPlanCreators NOTIFY planCreatorsChanged)

public:
    explicit PlanMasterController(QObject* parent = nullptr);
    ~PlanMasterController() override;

    Q_INVOKABLE void start();
    Q_INVOKABLE void startStaticActiveVehicle(Vehicle* vehicle, bool deleteWhenSendCompleted = false);
    Q_INVOKABLE int readyForSaveState() const;
    // What the operator is told when the plan is not ready to be saved or uploaded; operation is the
    // action's own word ("Save", "Upload"). Empty while the plan is ready.
    Q_INVOKABLE QString notReadyForSaveTitle(const QString& operation) const;
    Q_INVOKABLE QString notReadyForSaveMessage(const QString& operation) const;
    // The same for a readiness state (VisualMissionItem::ReadyForSaveState).
    static QString notReadyForSaveTitle(int readyForSaveState, const QString& operation);
    static QString notReadyForSaveMessage(int readyForSaveState, const QString& operation);
    // What the operator is told for a MissionController::sendToVehiclePreCheck result other than Ok
    // before an upload; empty where the upload goes on (or there is nothing to say).
    Q_INVOKABLE static QString uploadPreCheckTitle(int preCheckState);
    Q_INVOKABLE static QString uploadPreCheckText(int preCheckState);
    Q_INVOKABLE void showPlanFromManagerVehicle();
    Q_INVOKABLE void loadFromVehicle();
    // False when the upload did not start (no link, high latency, offline, a transfer running).
    Q_INVOKABLE bool sendToVehicle();
    // False (with the message shown) when the file was not read whole; the plan then stays as it was.
    Q_INVOKABLE bool loadFromFile(const QString& filename);
    // Saves to the current plan file after the same readiness check as any other save: a plan with
    // incomplete items or altitudes still waiting on terrain is not written (the operator is told why).
    // False when nothing was written.
    Q_INVOKABLE bool saveToCurrent();
    Q_INVOKABLE void saveToFile(const QString& filename);
    Q_INVOKABLE void saveToKml(const QString& filename);
    Q_INVOKABLE void removeAll();
    Q_INVOKABLE void removeAllFromVehicle();

    // Loads the plan file into a temporary master bound to the vehicle and uploads it; the master
    // deletes itself when the upload ends, or at once when the load or the upload is refused (the
    // result, for watching it go).
    static PlanMasterController* sendPlanToVehicle(Vehicle* vehicle, const QString& filename);

    // PlanItemContext
    Vehicle* controllerVehicle() const override { return _controllerVehicle; }
    Vehicle* managerVehicle() const override { return _managerVehicle; }
    QGeoCoordinate plannedHomePosition() const override;
    int globalAltitudeModeDefault() const override;

    MissionController* missionController() const { return _missionController; }
    GeoFenceController* geoFenceController() const { return _geoFenceController; }
    RallyPointController* rallyPointController() const { return _rallyPointController; }
    bool flyView() const { return _flyView; }
    void setFlyView(bool flyView) { _flyView = flyView; }
    bool offline() const { return _offline; }
    bool containsItems() const;
    bool syncInProgress() const;
    bool dirty() const;
    void setDirty(bool dirty);
    static QString fileExtension();
    static QString kmlFileExtension();
    QString currentPlanFile() const { return _currentPlanFile; }
    QStringList loadNameFilters() const;
    QStringList saveNameFilters() const;
    QmlObjectListModel* planCreators() const { return _planCreators; }
    void setPlanCreators(QmlObjectListModel* planCreators);

    // The plan document as saved.
    QJsonDocument saveToJson();

signals:
    void containsItemsChanged(bool containsItems);
    void syncInProgressChanged();
    void dirtyChanged(bool dirty);
    void offlineChanged(bool offlineEditing);
    void currentPlanFileChanged();
    void planCreatorsChanged(QmlObjectListModel* planCreators);
    void promptForPlanUsageOnVehicleChange();

private slots:
    void _activeVehicleChanged(Vehicle* activeVehicle);
    void _loadMissionComplete();
    void _loadGeoFenceComplete();
    void _loadRallyPointsComplete();
    void _sendMissionComplete(bool error);
    void _sendGeoFenceComplete(bool error);
    void _sendRallyPointsComplete(bool error);
    void _updatePlanCreatorsList();

private:
    // What a running chain has seen fail, by part; reported and marked dirty at its end.
    enum Part { PartMission = 0, PartGeoFence = 1, PartRallyPoints = 2 };
    enum Chain { ChainNone, ChainLoad, ChainSend };

    void _connectControllerSignals();
    void _connectManagers(Vehicle* vehicle);
    void _showPlanFromManagerVehicle();
    // The refusal texts of loadFromVehicle and sendToVehicle: false when the chain may not start.
    bool _linkAllowsTransfer(const QString& highLatencyMessage) const;
    void _setDirtyAll(bool dirty);
    void _chainPartFailed(int part);
    // While a chain runs, the geofence and rally managers leave their failures to its one message.
    void _tellPartErrorsInChain(bool inChain);
    void _finishChain(const QString& failureTemplate);
    void _finishSendChain();
    void _setCurrentPlanFile(const QString& file);
    // Mission part of the chains.
    void _missionLoadFromVehicle();
    bool _missionSendToVehicle();
    bool _missionSyncInProgress() const;
    void _missionRemoveAllFromVehicle();
    bool _missionShowPlanFromManagerVehicle();

    // The three readers of loadFromFile; each leaves the plan as it was when it fails.
    bool _loadPlanJson(QIODevice& file, QString& errorString);
    bool _loadPlanParts(QJsonObject& root, QString& errorString);

    MultiVehicleManager* _multiVehicleManager = nullptr;
    Vehicle* _controllerVehicle = nullptr; // child
    Vehicle* _managerVehicle = nullptr;
    bool _flyView = true;
    bool _offline = true;
    MissionController* _missionController = nullptr; // child
    GeoFenceController* _geoFenceController = nullptr; // child
    RallyPointController* _rallyPointController = nullptr; // child
    bool _loadGeoFencePending = false;
    bool _loadRallyPointsPending = false;
    bool _sendGeoFencePending = false;
    bool _sendRallyPointsPending = false;
    Chain _chain = ChainNone;
    QList<int> _failedChainParts;
    QHash<int, QString> _failedChainReasons; // the managers' error texts of the running chain
    QString _currentPlanFile;
    bool _deleteWhenSendCompleted = false;
    QmlObjectListModel* _planCreators = nullptr; // child
    StructureScanPlanCreator* _structureScanPlanCreator = nullptr; // child, in _planCreators unless fixed wing
    QList<QMetaObject::Connection> _managerConnections;
};
