#pragma once

// The mission part of a plan: the ordered list of visual items behind the plan editor and the fly
// view's display of the vehicle's mission. Item 0 is always the mission settings item, whose
// coordinate is the planned home; every other item takes the sequence numbers that follow the item
// before it. The controller inserts and removes items under the editor's rules, keeps the plan
// view's current item with the kinds of item that may be inserted after it, and reads and writes
// the mission object of a plan file, the ".mission" files and the "KVX WPL" waypoint files, and
// exchanges the mission with the vehicle through the manager vehicle's MissionManager.
// MissionControllerFiles.cpp holds the file formats, MissionControllerFlightPath.cpp the flight path
// and its statistics, MissionControllerVehicle.cpp the exchange with the vehicle.
//
// Threading: GUI thread only.

#include "KVXGeoBoundingCube.h"
#include "MissionFlightStatus.h"
#include "QmlObjectListModel.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

#include <limits>
#include <vector>

class ComplexMissionItem;
class FlightPathSegment;
class MissionItem;
class MissionManager;
class MissionSettingsItem;
class QJsonValue;
class PlanItemContext;
class QIODevice;
class QJsonObject;
class QTextStream;
class SimpleMissionItem;
class TakeoffMissionItem;
class Vehicle;
class VisualMissionItem;

class MissionController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("FlightPathSegment.h")
    Q_MOC_INCLUDE("TakeoffMissionItem.h")
    Q_MOC_INCLUDE("VisualMissionItem.h")
    Q_PROPERTY(QmlObjectListModel* visualItems READ visualItems NOTIFY visualItemsChanged)
    Q_PROPERTY(QStringList complexMissionItemNames READ complexMissionItemNames NOTIFY complexMissionItemNamesChanged)
    Q_PROPERTY(QGeoCoordinate plannedHomePosition READ plannedHomePosition NOTIFY plannedHomePositionChanged)
    Q_PROPERTY(QmlObjectListModel* simpleFlightPathSegments READ simpleFlightPathSegments CONSTANT)
    Q_PROPERTY(QmlObjectListModel* directionArrows READ directionArrows CONSTANT)
    Q_PROPERTY(QmlObjectListModel* incompleteComplexItemLines READ incompleteComplexItemLines CONSTANT)
    Q_PROPERTY(QVariantList waypointPath READ waypointPath NOTIFY waypointPathChanged)
    Q_PROPERTY(double missionDistance READ missionDistance NOTIFY missionDistanceChanged)
    Q_PROPERTY(double missionTime READ missionTime NOTIFY missionTimeChanged)
    Q_PROPERTY(double missionHoverDistance READ missionHoverDistance NOTIFY missionHoverDistanceChanged)
    Q_PROPERTY(double missionCruiseDistance READ missionCruiseDistance NOTIFY missionCruiseDistanceChanged)
    Q_PROPERTY(double missionHoverTime READ missionHoverTime NOTIFY missionHoverTimeChanged)
    Q_PROPERTY(double missionCruiseTime READ missionCruiseTime NOTIFY missionCruiseTimeChanged)
    Q_PROPERTY(double missionMaxTelemetry READ missionMaxTelemetry NOTIFY missionMaxTelemetryChanged)
    Q_PROPERTY(int batteryChangePoint READ batteryChangePoint NOTIFY batteryChangePointChanged)
    Q_PROPERTY(int batteriesRequired READ batteriesRequired NOTIFY batteriesRequiredChanged)
    Q_PROPERTY(KVXGeoBoundingCube* travelBoundingCube READ travelBoundingCube NOTIFY missionBoundingCubeChanged)
    Q_PROPERTY(double minAMSLAltitude READ minAMSLAltitude WRITE setMinAMSLAltitude NOTIFY minAMSLAltitudeChanged)
    Q_PROPERTY(double maxAMSLAltitude READ maxAMSLAltitude WRITE setMaxAMSLAltitude NOTIFY maxAMSLAltitudeChanged)
    Q_PROPERTY(QGeoCoordinate previousCoordinate READ previousCoordinate WRITE setPreviousCoordinate NOTIFY
            previousCoordinateChanged)
    Q_PROPERTY(FlightPathSegment* splitSegment READ splitSegment WRITE setSplitSegment NOTIFY splitSegmentChanged)
    Q_PROPERTY(int currentPlanViewSeqNum READ currentPlanViewSeqNum NOTIFY currentPlanViewSeqNumChanged)
    Q_PROPERTY(int currentPlanViewVIIndex READ currentPlanViewVIIndex NOTIFY currentPlanViewVIIndexChanged)
    Q_PROPERTY(VisualMissionItem* currentPlanViewItem READ currentPlanViewItem NOTIFY currentPlanViewItemChanged)
    Q_PROPERTY(TakeoffMissionItem* takeoffMissionItem READ takeoffMissionItem NOTIFY takeoffMissionItemChanged)
    Q_PROPERTY(QString surveyComplexItemName READ surveyComplexItemName CONSTANT)
    Q_PROPERTY(QString corridorScanComplexItemName READ corridorScanComplexItemName CONSTANT)
    Q_PROPERTY(QString structureScanComplexItemName READ structureScanComplexItemName CONSTANT)
    Q_PROPERTY(bool onlyInsertTakeoffValid MEMBER _onlyInsertTakeoffValid NOTIFY onlyInsertTakeoffValidChanged)
    Q_PROPERTY(bool isInsertTakeoffValid MEMBER _isInsertTakeoffValid NOTIFY isInsertTakeoffValidChanged)
    Q_PROPERTY(bool isInsertLandValid MEMBER _isInsertLandValid NOTIFY isInsertLandValidChanged)
    Q_PROPERTY(bool isROIActive MEMBER _isROIActive NOTIFY isROIActiveChanged)
    Q_PROPERTY(bool isROIBeginCurrentItem MEMBER _isROIBeginCurrentItem NOTIFY isROIBeginCurrentItemChanged)
    Q_PROPERTY(bool flyThroughCommandsAllowed MEMBER _flyThroughCommandsAllowed NOTIFY flyThroughCommandsAllowedChanged)
    Q_PROPERTY(
        int globalAltitudeMode READ globalAltitudeMode WRITE setGlobalAltitudeMode NOTIFY globalAltitudeModeChanged)
    Q_PROPERTY(int globalAltitudeModeDefault READ globalAltitudeModeDefault NOTIFY globalAltitudeModeChanged)
    Q_PROPERTY(double progressPct READ progressPct NOTIFY progressPctChanged)
    Q_PROPERTY(int missionItemCount READ missionItemCount NOTIFY missionItemCountChanged)
    Q_PROPERTY(int currentMissionIndex READ currentMissionIndex NOTIFY currentMissionIndexChanged)
    Q_PROPERTY(int resumeMissionIndex READ resumeMissionIndex NOTIFY resumeMissionIndexChanged)
    Q_PROPERTY(bool syncInProgress READ syncInProgress NOTIFY syncInProgressChanged)
    Q_PROPERTY(bool containsItems READ containsItems NOTIFY containsItemsChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)

public:
    enum SendToVehiclePreCheckState {
        SendToVehiclePreCheckStateOk = 0,
        SendToVehiclePreCheckStateNoActiveVehicle = 1,
        SendToVehiclePreCheckStateFirwmareVehicleMismatch = 2,
        SendToVehiclePreCheckStateActiveMission = 3,
    };
    Q_ENUM(SendToVehiclePreCheckState)

    static constexpr int missionFileVersion = 2;
    static constexpr int updateTimerMs = 5000;

    // The context is the plan the items belong to (their QObject parent).
    MissionController(PlanItemContext* masterController, bool flyView, QObject* parent = nullptr);
    ~MissionController() override;

    // Binds the controller to the plan's manager vehicle (and follows its changes) and gives the
    // empty list its settings item.
    void start();
    // The same for a plan whose master learns its view only when it starts.
    void start(bool flyView);

    QmlObjectListModel* visualItems() const { return _visualItems; }
    MissionSettingsItem* settingsItem() const { return _settingsItem; }
    QStringList complexMissionItemNames() const;
    QGeoCoordinate plannedHomePosition() const;
    QGeoCoordinate previousCoordinate() const { return _previousCoordinate; }
    FlightPathSegment* splitSegment() const { return _splitSegment; }
    int currentPlanViewSeqNum() const { return _currentPlanViewSeqNum; }
    int currentPlanViewVIIndex() const { return _currentPlanViewVIIndex; }
    VisualMissionItem* currentPlanViewItem() const { return _currentPlanViewItem; }
    TakeoffMissionItem* takeoffMissionItem() const { return _takeoffMissionItem; }
    static QString surveyComplexItemName();
    static QString corridorScanComplexItemName();
    static QString structureScanComplexItemName();
    bool onlyInsertTakeoffValid() const { return _onlyInsertTakeoffValid; }
    bool isInsertTakeoffValid() const { return _isInsertTakeoffValid; }
    bool isInsertLandValid() const { return _isInsertLandValid; }
    bool isROIActive() const { return _isROIActive; }
    bool isROIBeginCurrentItem() const { return _isROIBeginCurrentItem; }
    bool flyThroughCommandsAllowed() const { return _flyThroughCommandsAllowed; }
    int globalAltitudeMode() const { return _globalAltMode; }
    int globalAltitudeModeDefault() const;
    bool containsItems() const { return _visualItems && _visualItems->count() > 1; }
    bool dirty() const { return _visualItems && _visualItems->dirty(); }
    bool flyView() const { return _flyView; }
    QmlObjectListModel* simpleFlightPathSegments() { return &_simpleFlightPathSegments; }
    QmlObjectListModel* directionArrows() { return &_directionArrows; }
    QmlObjectListModel* incompleteComplexItemLines() { return &_incompleteComplexItemLines; }
    QVariantList waypointPath() const { return _waypointPath; }
    double missionDistance() const { return _missionFlightStatus.totalDistance; }
    double missionTime() const { return _missionFlightStatus.totalTime; }
    double missionHoverDistance() const { return _missionFlightStatus.hoverDistance; }
    double missionCruiseDistance() const { return _missionFlightStatus.cruiseDistance; }
    double missionHoverTime() const { return _missionFlightStatus.hoverTime; }
    double missionCruiseTime() const { return _missionFlightStatus.cruiseTime; }
    double missionMaxTelemetry() const { return _missionFlightStatus.maxTelemetryDistance; }
    int batteryChangePoint() const { return _missionFlightStatus.batteryChangePoint; }
    int batteriesRequired() const { return _missionFlightStatus.batteriesRequired; }
    const MissionFlightStatus& missionFlightStatus() const { return _missionFlightStatus; }
    KVXGeoBoundingCube* travelBoundingCube() { return &_travelBoundingCube; }
    QGeoCoordinate takeoffCoordinate() const { return _takeoffCoordinate; }
    double minAMSLAltitude() const { return _minAMSLAltitude; }
    double maxAMSLAltitude() const { return _maxAMSLAltitude; }
    FlightPathSegment* segmentBetween(VisualMissionItem* from, VisualMissionItem* to) const;
    // Passes of the two recalculations so far; a burst of edits in one event-loop pass adds one each.
    int segmentRebuildCount() const { return _segmentRebuildCount; }
    int flightStatusPassCount() const { return _flightStatusPassCount; }
    // The index of the first item the last statistics pass went over: 0 for a pass over the whole
    // plan, later after a move of items that left the ones before them as they were.
    int flightStatusPassStart() const { return _flightStatusPassStart; }
    // The index of the item from which the last pass only carried the running sums on, the items'
    // own figures standing as the pass before had set them; the item count when it went to the end.
    int flightStatusPassEnd() const { return _flightStatusPassEnd; }
    double progressPct() const { return _progressPct; }
    int missionItemCount() const { return _missionItemCount; }
    // The vehicle's current item as a plan-view sequence number; -1 outside the fly view.
    int currentMissionIndex() const;
    // The plan-view sequence number to resume the mission at; 0 for none.
    int resumeMissionIndex() const;
    // The manager vehicle's mission transfer is running.
    bool syncInProgress() const;

    // The quiet time before the travel bounding cube is recomputed; tests shorten it.
    void setUpdateTimerInterval(int msecs) { _updateTimerMs = msecs; }

    void setPreviousCoordinate(const QGeoCoordinate& previousCoordinate);
    void setSplitSegment(FlightPathSegment* splitSegment);
    void setGlobalAltitudeMode(int altMode);
    void setDirty(bool dirty);
    void setMinAMSLAltitude(double altitude);
    void setMaxAMSLAltitude(double altitude);

    Q_INVOKABLE VisualMissionItem* insertSimpleMissionItem(
        const QGeoCoordinate& coordinate, int visualItemIndex, bool makeCurrentItem = false);
    Q_INVOKABLE VisualMissionItem* insertTakeoffItem(
        const QGeoCoordinate& coordinate, int visualItemIndex, bool makeCurrentItem = false);
    Q_INVOKABLE VisualMissionItem* insertLandItem(
        const QGeoCoordinate& coordinate, int visualItemIndex, bool makeCurrentItem = false);
    Q_INVOKABLE VisualMissionItem* insertROIMissionItem(
        const QGeoCoordinate& coordinate, int visualItemIndex, bool makeCurrentItem = false);
    Q_INVOKABLE VisualMissionItem* insertCancelROIMissionItem(int visualItemIndex, bool makeCurrentItem = false);
    // A new pattern item of the name (MissionControllerPatterns.cpp); null, with a warning, for a
    // name no pattern item answers to.
    Q_INVOKABLE VisualMissionItem* insertComplexMissionItem(const QString& itemName,
        const QGeoCoordinate& mapCenterCoordinate, int visualItemIndex, bool makeCurrentItem = false);
    // A survey, corridor scan or structure scan over the area of a KML or SHP file.
    Q_INVOKABLE VisualMissionItem* insertComplexMissionItemFromKMLOrSHP(
        const QString& itemName, const QString& file, int visualItemIndex, bool makeCurrentItem = false);
    // Inserts a pattern item made elsewhere under the editor's rules (the defaults of the photo
    // patterns, wizard mode, numbering, planned home from mapCenterCoordinate); the list owns it.
    void _insertComplexMissionItemWorker(const QGeoCoordinate& mapCenterCoordinate, ComplexMissionItem* complexItem,
        int visualItemIndex, bool makeCurrentItem);
    Q_INVOKABLE void removeVisualItem(int viIndex);
    Q_INVOKABLE void applyDefaultMissionAltitude();
    Q_INVOKABLE void setCurrentPlanViewSeqNum(int sequenceNumber, bool force);
    // Empties the mission (local only).
    Q_INVOKABLE void removeAll();

    // The exchange with the manager vehicle. Refused (with a warning) offline and while a transfer
    // runs.
    void sendToVehicle();
    void loadFromVehicle();
    void removeAllFromVehicle();
    // Shows the manager vehicle's mission now (false), or later when its manager reports (true:
    // offline, or the vehicle's mission is still in transfer).
    bool showPlanFromManagerVehicle();
    Q_INVOKABLE SendToVehiclePreCheckState sendToVehiclePreCheck() const;
    Q_INVOKABLE void resumeMission(int resumeIndex);

    // The first item state that is not ReadyForSave, in list order.
    int readyForSaveState() const;

    // The mission object of a plan file.
    void save(QJsonObject& mission);
    bool load(const QJsonObject& mission, QString& errorString);
    // The older mission files the plan's master reads by their extension.
    bool _loadMissionFile(QIODevice* file, QString& errorString);
    bool _loadTextFile(QIODevice* file, QString& errorString);

    // Every item's mission items in list order, each made with the given parent.
    static void _convertToMissionItems(
        QmlObjectListModel* visualMissionItems, QList<MissionItem*>& rgMissionItems, QObject* missionItemParent);

    static bool _isROIBeginItem(const SimpleMissionItem* simpleItem);
    static bool _isROICancelItem(const SimpleMissionItem* simpleItem);

signals:
    void visualItemsChanged();
    void complexMissionItemNamesChanged();
    void plannedHomePositionChanged(QGeoCoordinate plannedHomePosition);
    void previousCoordinateChanged();
    void splitSegmentChanged();
    void currentPlanViewSeqNumChanged();
    void currentPlanViewVIIndexChanged();
    void currentPlanViewItemChanged();
    void takeoffMissionItemChanged();
    void onlyInsertTakeoffValidChanged();
    void isInsertTakeoffValidChanged();
    void isInsertLandValidChanged();
    void isROIActiveChanged();
    void isROIBeginCurrentItemChanged();
    void flyThroughCommandsAllowedChanged();
    void globalAltitudeModeChanged();
    void containsItemsChanged(bool containsItems);
    void dirtyChanged(bool dirty);
    void waypointPathChanged();
    void missionDistanceChanged(double missionDistance);
    void missionTimeChanged();
    void missionHoverDistanceChanged(double missionHoverDistance);
    void missionHoverTimeChanged();
    void missionCruiseDistanceChanged(double missionCruiseDistance);
    void missionCruiseTimeChanged();
    void missionMaxTelemetryChanged(double missionMaxTelemetry);
    void batteryChangePointChanged(int batteryChangePoint);
    void batteriesRequiredChanged(int batteriesRequired);
    void missionBoundingCubeChanged();
    void minAMSLAltitudeChanged(double minAMSLAltitude);
    void maxAMSLAltitudeChanged(double maxAMSLAltitude);
    void recalcTerrainProfile();
    void newItemsFromVehicle();
    void missionItemCountChanged(int missionItemCount);
    void progressPctChanged(double progressPct);
    void currentMissionIndexChanged(int currentMissionIndex);
    void resumeMissionIndexChanged();
    void resumeMissionReady();
    void resumeMissionUploadFail();
    void syncInProgressChanged(bool syncInProgress);
    void _recalcFlightPathSegmentsSignal();
    void _recalcMissionFlightStatusSignal();

private slots:
    void _recalcSequence();
    void _recalcChildItems();
    void _recalcAll();
    void _itemCommandChanged();
    void _visualItemsDirtyChanged(bool dirty);
    void _updateContainsItems();
    void _takeoffItemNotRequiredChanged();
    void _recalcFlightPathSegments();
    void _recalcMissionFlightStatus();
    void _updateTimeout();
    void _complexBoundingBoxChanged();
    void _managerVehicleChanged(Vehicle* managerVehicle);
    void _newMissionItemsAvailableFromVehicle(bool removeAllRequested);
    void _managerSendComplete(bool error);
    void _managerRemoveAllComplete(bool error);
    void _managerError(int errorCode, const QString& errorMsg);
    void _inProgressChanged(bool inProgress);
    void _progressPctChanged(double progressPct);
    void _currentMissionIndexChanged(int sequenceNumber);

private:
    // What a version-2 mission asks of the plan's vehicle and settings; applied only once the whole
    // read succeeded, so that a file refused half-way leaves the plan as it was.
    struct LoadedVehicleSettings {
        bool present = false;
        int firmwareType = 0;
        bool hasVehicleType = false;
        int vehicleType = 0;
        QVariant cruiseSpeed;
        QVariant hoverSpeed;
    };

    using SegmentTable = QHash<QPair<VisualMissionItem*, VisualMissionItem*>, FlightPathSegment*>;

    Vehicle* _controllerVehicle() const;
    void _startUpdateTimer();
    // The segment from one item to the next, kept from the old table where it still fits, added to
    // the rebuild's list.
    FlightPathSegment* _addFlightPathSegment(SegmentTable& oldTable, QList<QObject*>& segments, VisualMissionItem* from,
        VisualMissionItem* to, bool terrainFrame);
    FlightPathSegment* _createFlightPathSegmentWorker(
        VisualMissionItem* from, VisualMissionItem* to, bool terrainFrame);
    void _addLastSegmentArrow(
        SegmentTable& oldTable, QList<QObject*>& arrows, VisualMissionItem* from, VisualMissionItem* to);
    // Brings a segment model to the list, announcing only the rows that differ.
    static void _applySegmentList(QmlObjectListModel& model, const QList<QObject*>& segments);
    void _resetMissionFlightStatus();
    void _emitFlightStatusSignals();
    // One addition to the running times and distances, as the vehicle flies it (hovering or not).
    struct TimeDistance {
        bool hover = false;
        double time = 0; // s, of the leg
        double extraTime = 0; // s, a hold
        double distance = 0; // m
    };
    TimeDistance _addTimeDistance(
        bool vtolInHover, double hoverTime, double cruiseTime, double extraTime, double distance, int sequenceNumber);
    void _applyTimeDistance(const TimeDistance& add, int sequenceNumber);
    void _addHoverTime(double hoverTime, double distance, int sequenceNumber);
    void _addCruiseTime(double cruiseTime, double distance, int sequenceNumber);
    void _updateBatteryInfo(int sequenceNumber);
    // The climb's time, NaN when the vehicle climbs as it flies.
    double _addTakeoffClimb(SimpleMissionItem* takeoffItem);
    // The leg into an item as the statistics pass finds it.
    struct ItemLeg {
        double azimuth = 0;
        double distance = 0;
        double distanceFromStart = 0;
    };
    // What an item added to the running sums in a pass, in the order it added them. An item whose
    // own figures and whose course (speeds, flight mode, the item flown from) stay as they were adds
    // the same again, from wherever the sums stand: the pass carries the sums over such items.
    struct ItemAdditions {
        double climbTime = std::numeric_limits<double>::quiet_NaN(); // NaN: no takeoff climb
        bool delayed = false; // whether the item's hold (maybe 0) was added
        TimeDistance delay;
        double minAMSL = std::numeric_limits<double>::quiet_NaN(); // NaN: none
        double maxAMSL = std::numeric_limits<double>::quiet_NaN();
        // The leg into the item. Its sequence number is read again when carried: new transects of
        // a pattern renumber the items after it.
        bool flownTo = false;
        double legDistance = 0; // m
        double legTelemetryDistance = 0; // m from home
        TimeDistance leg;
        bool pattern = false; // a pattern's own flight, after the leg into it
        double patternDistance = 0;
        double patternTelemetryDistance = 0;
        TimeDistance patternFlight;
    };
    // The item's pattern, if it is one; null for a simple item.
    void _addFlyThroughLeg(VisualMissionItem* item, ComplexMissionItem* complexItem,
        VisualMissionItem* lastFlyThroughItem, bool takeoffFromHome, double& horizontalDistance, ItemLeg& leg,
        ItemAdditions& added);
    // The item's simple item and command, if it is one (null and -1 otherwise).
    void _takeSpeedAndVtolMode(VisualMissionItem* item, const SimpleMissionItem* simpleItem, int command);
    // Between two indexes, when the altitude range is the one the other items were set with.
    void _updateAltitudePercents(int fromIndex, int toIndex);
    // An item's own place or altitude changed: the next statistics pass may restart before it.
    void _noteItemMoved(const VisualMissionItem* item);
    // What the statistics of every item depend on beside the items themselves; a pass restarts
    // part-way only where this is as the previous pass found it.
    struct FlightStatusContext {
        MissionFlightStatus initialStatus;
        const VisualMissionItem* settingsItem = nullptr;
        const Vehicle* vehicle = nullptr;
        bool multiRotor = false;
        bool vtol = false;
        bool fixedWing = false;
        bool showGimbalOnlyWhenSet = false;
        bool homeValid = false;
        QGeoCoordinate home;
        QGeoCoordinate homeExit;
        double homeEntryAltitude = 0;
        double homeExitAltitude = 0;
        double plannedHomeAltitude = 0;
        double ascentSpeed = 0;
        double descentSpeed = 0;
        bool operator==(const FlightStatusContext& other) const;
    };
    // The pass's running state as it stood before an item, and what the item added to it.
    struct FlightStatusStep {
        const VisualMissionItem* item = nullptr;
        MissionFlightStatus status;
        int lastFlyThroughIndex = 0;
        bool firstCoordinateItem = true;
        bool takeoffFromHome = false;
        bool linkEndToHome = false;
        double horizontalDistance = 0;
        double minAMSL = 0;
        double maxAMSL = 0;
        ItemAdditions added;
        // Whether the course (everything but the running sums) is the other's.
        bool sameCourse(const FlightStatusStep& other) const;
    };
    // Where a pass may start, and the last item whose own figures may have changed since the last.
    struct FlightStatusRestart {
        int start = 0; // before the fly-through item ahead of the first moved item, or 0
        int lastMoved = -1; // -1: the last pass's steps do not hold, every item is gone over
    };
    FlightStatusContext _flightStatusContext() const;
    MissionFlightStatus _initialMissionFlightStatus() const;
    FlightStatusRestart _flightStatusRestart(const FlightStatusContext& context) const;
    // What a pass does at one item: its figures, and what it adds to the running state (whose status
    // is _missionFlightStatus).
    void _addItemFlightStatus(
        const FlightStatusContext& context, int index, FlightStatusStep& running, ItemAdditions& added);
    // The return to launch after the last item, and the mission's altitude range.
    void _endFlightStatusPass(const FlightStatusContext& context, const FlightStatusStep& running);
    // Carries the running sums over the items from an index to the end, as the last pass's steps
    // have them; the running state ends as the last pass left it, with the new sums.
    void _carryRunningSums(int fromIndex, FlightStatusStep& running);
    // The waypoint path from its items' coordinates now; announced when it changed or when asked.
    void _updateWaypointPath(bool announce);
    // The points of the moved items only, when every other point is known to be where it was;
    // false when that cannot be told and the whole path has to be compared.
    bool _moveWaypointPathPoints(const QSet<const VisualMissionItem*>& moved);
    Vehicle* _managerVehicle() const;
    // No real vehicle is the plan's manager vehicle.
    bool _offline() const;
    // Whether a vehicle operation may run now; logs the refusal in the operation's name otherwise.
    bool _vehicleOperationAllowed(const char* operation) const;
    // Plan-view sequence number of a vehicle mission index (and back): one apart when the
    // firmware's missions carry no home item.
    int _homeItemOffset() const;
    void _disconnectManagerVehicle();
    // Deletes every segment at once: they point at the items of a list being replaced.
    void _dropFlightPathSegments();
    void _addMissionSettings(QmlObjectListModel* visualItems);
    // Drops the shown list (its items go with it) and shows the given one, not yet initialised.
    void _replaceVisualItems(QmlObjectListModel* newVisualItems);
    void _initAllVisualItems();
    void _deinitAllVisualItems();
    void _initVisualItem(VisualMissionItem* visualItem);
    void _deinitVisualItem(VisualMissionItem* visualItem);
    void _setPlannedHomePositionFromFirstCoordinate(const QGeoCoordinate& clickCoordinate);
    int _nextSequenceNumber();
    bool _findPreviousAltitude(int newIndex, double& prevAltitude, int& prevAltitudeMode);
    VisualMissionItem* _insertSimpleMissionItemWorker(
        const QGeoCoordinate& coordinate, int command, int visualItemIndex, bool makeCurrentItem);
    void _placeNewItem(VisualMissionItem* item, int visualItemIndex);
    void _finishInsertion(VisualMissionItem* item, const QGeoCoordinate& clickCoordinate, bool makeCurrentItem);
    bool _supportsCommand(int command) const;
    // The pattern item of a name, made for this plan; null for a name no pattern answers to. The
    // photo patterns take the KML or SHP file of their area (empty for a new one).
    ComplexMissionItem* _newComplexMissionItem(const QString& itemName, const QString& kmlOrShpFile);
    void _applyPhotoPatternCameraDefaults();
    // Undoes those defaults when the last survey or corridor scan went.
    void _removedPatternItem(const QString& patternName);
    void _walkForCurrentItem(int sequenceNumber);

    bool _loadJsonMissionFileV1(const QJsonObject& json, QmlObjectListModel* visualItems, QString& errorString);
    bool _loadJsonMissionFileV2(const QJsonObject& json, QmlObjectListModel* visualItems, QString& errorString);
    bool _loadTextMissionFile(QTextStream& stream, QmlObjectListModel* visualItems, QString& errorString);
    bool _loadJsonItemsV2(const QJsonObject& json, QmlObjectListModel* visualItems, QString& errorString);
    bool _resolveJumpTargets(QmlObjectListModel* visualItems, QString& errorString);
    SimpleMissionItem* _takeoffIfTakeoffCommand(SimpleMissionItem* item, const QJsonObject& object,
        MissionSettingsItem* settingsItem, int sequenceNumber, QString& errorString);
    void _applyLoadedVehicleSettings();
    void _initLoadedVisualItems(QmlObjectListModel* loadedVisualItems);
    void _scanForAdditionalSettings(QmlObjectListModel* visualItems);
    // The landing pattern a file's "complexItemType" names, not yet loaded; null for other types.
    ComplexMissionItem* _newLandingPattern(const QString& complexItemType);
    // The same for the area patterns.
    ComplexMissionItem* _newAreaPattern(const QString& complexItemType);
    VisualMissionItem* _loadV1SimpleItem(
        const QJsonValue& itemValue, MissionSettingsItem* settingsItem, QString& errorString);
    QmlObjectListModel* _newLoadList();
    void _discardLoadList(QmlObjectListModel* visualItems);

    PlanItemContext* const _masterController;
    bool _flyView;
    QmlObjectListModel* _visualItems = nullptr; // child
    MissionSettingsItem* _settingsItem = nullptr;
    TakeoffMissionItem* _takeoffMissionItem = nullptr;
    QmlObjectListModel _simpleFlightPathSegments;
    QmlObjectListModel _directionArrows;
    QmlObjectListModel _incompleteComplexItemLines;
    QVariantList _waypointPath;
    QList<QPointer<VisualMissionItem>> _waypointPathItems; // the path's items, in its order
    // Each path item's point, made at the first move after a rebuild; the keys are never followed.
    QHash<const VisualMissionItem*, qsizetype> _waypointPathIndex;
    SegmentTable _flightPathSegmentHashTable;
    MissionFlightStatus _missionFlightStatus;
    QTimer _updateTimer;
    int _updateTimerMs = updateTimerMs;
    KVXGeoBoundingCube _travelBoundingCube;
    QGeoCoordinate _takeoffCoordinate;
    double _minAMSLAltitude = 0;
    double _maxAMSLAltitude = 0;
    bool _missionContainsVTOLTakeoff = false;
    int _segmentRebuildCount = 0;
    bool _segmentRebuildPending = false; // asked for, not yet run
    QObject _segmentRebuildWatcher; // context of the connection that sets it
    int _flightStatusPassCount = 0;
    int _flightStatusPassStart = 0;
    int _flightStatusPassEnd = 0;
    // Set by every request for a statistics pass but those of _noteItemMoved.
    bool _flightStatusFullPassDue = true;
    bool _notingItemMove = false;
    QObject _flightStatusWatcher; // context of the connection that sets it
    QSet<const VisualMissionItem*> _movedItems; // since the last pass
    std::vector<FlightStatusStep> _flightStatusSteps; // one per item, from the last pass
    FlightStatusStep _flightStatusEnd; // the running state after the last item, from the last pass
    FlightStatusContext _lastFlightStatusContext;
    // The altitude range the items' percentages were last set with, over every item.
    double _altitudePercentsMin = std::numeric_limits<double>::quiet_NaN();
    double _altitudePercentsMax = std::numeric_limits<double>::quiet_NaN();
    bool _inRecalcSequence = false;
    int _currentPlanViewSeqNum = -1;
    int _currentPlanViewVIIndex = -1;
    VisualMissionItem* _currentPlanViewItem = nullptr;
    QGeoCoordinate _previousCoordinate;
    FlightPathSegment* _splitSegment = nullptr;
    bool _delayedSplitSegmentUpdate = false;
    bool _onlyInsertTakeoffValid = true;
    bool _isInsertTakeoffValid = true;
    bool _isInsertLandValid = false;
    bool _isROIActive = false;
    bool _flyThroughCommandsAllowed = false;
    bool _isROIBeginCurrentItem = false;
    int _globalAltMode = 1; // PlanAltitudeMode::Relative
    LoadedVehicleSettings _loadedVehicleSettings;
    Vehicle* _boundManagerVehicle = nullptr;
    MissionManager* _missionManager = nullptr; // the bound vehicle's
    QList<QMetaObject::Connection> _managerConnections;
    bool _itemsRequested = false;
    int _missionItemCount = 0;
    double _progressPct = 0;
    QString _lastManagerError; // of the running transfer
    // This controller started the running upload: only then is its failure this plan's to report
    // (another controller of the same vehicle, a resume mission or a go-to may have written).
    bool _sendRequested = false;
};
