#pragma once

// The base of the patterns that cover an area with parallel flight lines ("transects") and take
// photos along them. A subclass computes only the transects (_rebuildTransectsPhase1) and the photo
// count (_recalcCameraShots); this class owns the shared settings, the camera calculation, the area
// polygon, the rebuild pipeline, the altitudes of the flight path in the four altitude modes with
// terrain following (TransectStyleComplexItemTerrain.cpp), the mission items it expands into
// (TransectStyleComplexItemMissionItems.cpp), its "TransectStyleComplexItem" JSON object and the
// dirty flag.
//
// After a load the item hands out the mission items read from the file until the first change
// that rebuilds its transects.
//
// Threading: GUI thread only; terrain answers arrive there.

#include "CameraCalc.h"
#include "ComplexMissionItem.h"
#include "KVXMapPolygon.h"
#include "TerrainPathQuery.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>

#include <functional>

class KMLDocumentBuilder;
class MissionItem;
class SettingsFact;
class TerrainAtCoordinateQuery;
class TerrainPolyPathQuery;

class TransectStyleComplexItem : public ComplexMissionItem
{
    Q_OBJECT
    Q_PROPERTY(KVXMapPolygon* surveyAreaPolygon READ surveyAreaPolygon CONSTANT)
    Q_PROPERTY(CameraCalc* cameraCalc READ cameraCalc CONSTANT)
    Q_PROPERTY(Fact* turnAroundDistance READ turnAroundDistance CONSTANT)
    Q_PROPERTY(Fact* cameraTriggerInTurnAround READ cameraTriggerInTurnAround CONSTANT)
    Q_PROPERTY(Fact* hoverAndCapture READ hoverAndCapture CONSTANT)
    Q_PROPERTY(Fact* refly90Degrees READ refly90Degrees CONSTANT)
    Q_PROPERTY(Fact* terrainAdjustTolerance READ terrainAdjustTolerance CONSTANT)
    Q_PROPERTY(Fact* terrainAdjustMaxClimbRate READ terrainAdjustMaxClimbRate CONSTANT)
    Q_PROPERTY(Fact* terrainAdjustMaxDescentRate READ terrainAdjustMaxDescentRate CONSTANT)
    Q_PROPERTY(int cameraShots READ cameraShots NOTIFY cameraShotsChanged)
    Q_PROPERTY(double timeBetweenShots READ timeBetweenShots NOTIFY timeBetweenShotsChanged)
    Q_PROPERTY(double coveredArea READ coveredArea NOTIFY coveredAreaChanged)
    Q_PROPERTY(bool hoverAndCaptureAllowed READ hoverAndCaptureAllowed CONSTANT)
    Q_PROPERTY(QVariantList visualTransectPoints READ visualTransectPoints NOTIFY visualTransectPointsChanged)

public:
    enum TransectPointKind {
        TransectPointInterior = 0, // a point of the path only
        TransectPointHoverTrigger = 1, // the vehicle stops and takes one photo here
        TransectPointTerrainInserted = 2, // inserted to follow the terrain
        TransectPointEntry = 3, // a transect enters the area: photos start
        TransectPointExit = 4, // a transect leaves the area
        TransectPointTurnaround = 5, // turnaround extension outside the area
    };
    Q_ENUM(TransectPointKind)

    struct CoordInfo_t {
        QGeoCoordinate coord; // with the altitude once the flight path is built
        int pointKind = TransectPointInterior;
    };

    static constexpr int jsonVersion = 2;
    static constexpr int pathHeightQueryDelayMs = 1000;

    TransectStyleComplexItem(PlanItemContext* masterController, bool flyView, const QString& settingsGroup);
    ~TransectStyleComplexItem() override;

    KVXMapPolygon* surveyAreaPolygon() { return &_surveyAreaPolygon; }
    CameraCalc* cameraCalc() { return &_cameraCalc; }
    Fact* turnAroundDistance() const;
    Fact* cameraTriggerInTurnAround() const;
    Fact* hoverAndCapture() const;
    Fact* refly90Degrees() const;
    Fact* terrainAdjustTolerance() const;
    Fact* terrainAdjustMaxClimbRate() const;
    Fact* terrainAdjustMaxDescentRate() const;
    int cameraShots() const { return _cameraShots; }
    double coveredArea() const { return _surveyAreaPolygon.area(); }
    bool hoverAndCaptureAllowed() const;
    QVariantList visualTransectPoints() const { return _visualTransectPoints; }

    // Metres between photos along a transect; 0: no photos.
    double triggerDistance() const;
    bool hoverAndCaptureEnabled() const;
    // The flight path with altitudes, the source of the mission items.
    const QList<CoordInfo_t>& flightPathCoordInfo() const { return _rgFlightPathCoordInfo; }
    bool missionItemsFromFile() const { return !_missionItemsFromFile.isEmpty(); }
    double vehicleSpeed() const { return _vehicleSpeed; }
    // The pause after the last edit before the path heights are asked (tests shorten it).
    void setPathHeightQueryDelay(int milliseconds) { _queryTransectsPathHeightInfoTimer.setInterval(milliseconds); }

    // The survey area as a KML placemark, styled "SurveyPolygonStyle".
    void addSurveyAreaKML(KMLDocumentBuilder& document) const;
    void addKMLVisuals(KMLPlanDocument& domDocument) override;
    // The subclass's complex object (_writeJsonObject) as a plan item or as a preset; a preset
    // is read back through _loadPresetObject, and the transects are rebuilt whatever it held.
    void save(QJsonArray& planItems) override;
    void savePreset(const QString& name) override;
    void loadPreset(const QString& name) override;

    // VisualMissionItem
    bool dirty() const override { return _dirty; }
    bool isSimpleItem() const override { return false; }
    bool isStandaloneCoordinate() const override { return false; }
    bool specifiesAltitudeOnly() const override { return false; }
    bool exitCoordinateSameAsEntry() const override { return false; }
    QString commandDescription() const override;
    QString commandName() const override;
    QString abbreviation() const override;
    QGeoCoordinate coordinate() const override { return _coordinate; }
    QGeoCoordinate exitCoordinate() const override { return _exitCoordinate; }
    double amslEntryAlt() const override;
    double amslExitAlt() const override;
    int sequenceNumber() const override { return _sequenceNumber; }
    double specifiedFlightSpeed() const override;
    double specifiedGimbalYaw() const override;
    double specifiedGimbalPitch() const override;
    double specifiedVehicleYaw() const override;
    void setMissionFlightStatus(MissionFlightStatus& missionFlightStatus) override;
    void setDirty(bool dirty) override;
    void setCoordinate(const QGeoCoordinate& coordinate) override;
    void setSequenceNumber(int sequenceNumber) override;
    int lastSequenceNumber() const override;
    void appendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent) override;
    void applyNewAltitude(double newAltitude) override;
    ReadyForSaveState readyForSaveState() const override;

    // ComplexMissionItem
    double minAMSLAltitude() const override;
    double maxAMSLAltitude() const override;
    double complexDistance() const override { return _complexDistance; }
    double greatestDistanceTo(const QGeoCoordinate& other) const override;

    // Seconds between photos at the vehicle speed; 0 here.
    virtual double timeBetweenShots() const { return 0; }

signals:
    void cameraShotsChanged();
    void timeBetweenShotsChanged();
    void visualTransectPointsChanged();
    void coveredAreaChanged();
    void _updateFlightPathSegmentsSignal();

protected slots:
    void _setDirty();
    void _setIfDirty(bool dirty);
    void _updateCoordinateAltitudes();
    void _rebuildTransects();
    void _segmentTerrainCollisionChanged(bool terrainCollision) override;

private slots:
    void _polyPathTerrainData(bool success, const QList<TerrainPathQuery::PathHeightInfo_t>& rgPathHeightInfo);
    void _missionItemCoordTerrainData(bool success, const QList<double>& heights);
    void _reallyQueryTransectsPathHeightInfo();
    void _handleHoverAndCaptureEnabled(const QVariant& enabled);
    void _updateFlightPathSegmentsDontCallDirectly();
    void _distanceModeChanged(int distanceMode);

protected:
    // The subclass's part of a rebuild: unless _holdRebuild is set, drop the loaded mission items
    // (_clearMissionItemsFromFile), then fill _transects in flight order.
    virtual void _rebuildTransectsPhase1() = 0;
    // Sets _cameraShots and emits cameraShotsChanged.
    virtual void _recalcCameraShots() = 0;

    double _turnAroundDistance() const;
    bool _hasTurnaround() const { return _turnAroundDistance() > 0; }
    void _recalcComplexDistance();
    void _clearMissionItemsFromFile();
    // The subclass's whole complex object, plan item and preset alike.
    virtual void _writeJsonObject(QJsonObject& complexObject) = 0;
    // A preset's object: the subclass's settings without its area or its items.
    virtual bool _loadPresetObject(const QJsonObject& presetObject, QString& errorString) = 0;

    // The item's object under "TransectStyleComplexItem" of the subclass's complex object.
    void _save(QJsonObject& complexObject);
    // _save with the complex object's "version", "type" and "complexItemType".
    void _saveWithHeader(QJsonObject& complexObject, int version, const QString& complexItemType);
    // Checks the whole object (camera section and mission items included) before it sets anything.
    bool _load(const QJsonObject& complexObject, bool forPresets, QString& errorString);
    // _load with the rebuilds held while the subclass sets its own part (loadOwn, after the
    // sequence number of a plan item): one rebuild follows, not one per value set.
    bool _loadHoldingRebuild(const QJsonObject& complexObject, int sequenceNumber, bool forPresets,
        QString& errorString, const std::function<void()>& loadOwn);
    // After a plan item's load: its distance, and its camera shots where the file had none.
    void _recalcLoadedStatistics();
    void _buildAndAppendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent);

    // Exposed for the subclasses' tests and benchmarks through the flight path.
    void _adjustForAvailableTerrainData();

    int _sequenceNumber = 0;
    QGeoCoordinate _coordinate;
    QGeoCoordinate _exitCoordinate;
    KVXMapPolygon _surveyAreaPolygon;
    QVariantList _visualTransectPoints;
    QList<QList<CoordInfo_t>> _transects;
    QList<TerrainPathQuery::PathHeightInfo_t> _rgPathHeightInfo;
    QList<QGeoCoordinate> _rgFlyThroughMissionItemCoords;
    QList<double> _rgFlyThroughMissionItemCoordsTerrainHeights;
    QList<CoordInfo_t> _rgFlightPathCoordInfo;
    bool _holdRebuild = false;
    double _complexDistance = qQNaN(); // m
    int _cameraShots = 0;
    double _vehicleSpeed = 5.0; // m/s
    CameraCalc _cameraCalc;
    double _minAMSLAltitude = qQNaN();
    double _maxAMSLAltitude = qQNaN();
    QObject* _missionItemsFromFileOwner = nullptr; // child, parent of _missionItemsFromFile
    QList<MissionItem*> _missionItemsFromFile;

private:
    struct ItemBuildState_t {
        bool imagesInTurnaround = false;
        bool hasTurnarounds = false;
        bool addTriggerAtBeginningEnd = false;
        bool useConditionGate = false;
    };

    // Altitude side (TransectStyleComplexItemTerrain.cpp).
    void _queryMissionItemCoordHeights();
    void _buildFlightPathCoordInfoFromTransects();
    // The transect points at their terrain heights plus the distance to the surface; with
    // insertTerrainPoints also the inner points of each leg's profile, turns included.
    void _buildFlightPathCoordInfoFromPathHeightInfo(bool insertTerrainPoints);
    void _buildFlightPathCoordInfoFromMissionItems();
    void _adjustForMaxRates();
    void _adjustForTolerance();
    void _setRangeFromFlightPath();
    void _forgetTerrainQueries();
    QList<QGeoCoordinate> _transectsPolyline() const;
    int _transectsLegCount() const;
    bool _pathHeightInfoFitsTransects(const QList<TerrainPathQuery::PathHeightInfo_t>& rgPathHeightInfo) const;
    const MissionItem* _firstLoadedFlyThroughItem(bool fromEnd) const;
    // Relative, absolute: the fixed altitude; the terrain modes: the computed range.
    double _amslRange(bool maximum) const;
    // The altitude above sea level where the path starts or ends, in the two terrain modes.
    double _terrainModeEndAltitude(bool atEnd) const;
    bool _flyThroughCommand(int command) const;
    void _appendSegmentsRelativeAbsolute();
    void _appendSegmentsFromLoadedItems();
    void _appendSegmentsFromFlightPath(bool terrainFrame);

    // Mission item side (TransectStyleComplexItemMissionItems.cpp). With items null they only count.
    ItemBuildState_t _buildState() const;
    int _coordinateFrame() const;
    int _buildMissionItems(QList<MissionItem*>* items, QObject* missionItemParent) const;
    void _appendPointItems(QList<MissionItem*>* items, QObject* parent, int& seqNum, int frame,
        const ItemBuildState_t& state, int index, const CoordInfo_t& point, bool lastPoint) const;
    void _appendWaypoint(QList<MissionItem*>* items, QObject* parent, int& seqNum, int frame, float holdTime,
        const QGeoCoordinate& coordinate) const;
    void _appendSinglePhotoCapture(QList<MissionItem*>* items, QObject* parent, int& seqNum) const;
    void _appendConditionGate(
        QList<MissionItem*>* items, QObject* parent, int& seqNum, int frame, const QGeoCoordinate& coordinate) const;
    void _appendCameraTrigger(QList<MissionItem*>* items, QObject* parent, int& seqNum, float triggerDistance) const;
    void _appendCameraTriggerDistanceUpdatePoint(QList<MissionItem*>* items, QObject* parent, int& seqNum, int frame,
        const QGeoCoordinate& coordinate, bool useConditionGate, float triggerDistance) const;
    double _pointAltitude(const CoordInfo_t& point) const;

    // JSON (TransectStyleComplexItem.cpp).
    bool _checkInnerObject(const QJsonObject& complexObject, bool forPresets, QJsonObject& inner, bool& followTerrain,
        QString& errorString) const;

    bool _dirty = false;
    QList<SettingsFact*> _facts; // children, in the order of the properties
    SettingsFact* _turnAroundDistanceFact = nullptr;
    SettingsFact* _cameraTriggerInTurnAroundFact = nullptr;
    SettingsFact* _hoverAndCaptureFact = nullptr;
    SettingsFact* _refly90DegreesFact = nullptr;
    SettingsFact* _terrainAdjustToleranceFact = nullptr;
    SettingsFact* _terrainAdjustMaxClimbRateFact = nullptr;
    SettingsFact* _terrainAdjustMaxDescentRateFact = nullptr;
    QPointer<TerrainPolyPathQuery> _currentTerrainPolyPathQuery; // deletes itself
    QPointer<TerrainAtCoordinateQuery> _currentMissionItemCoordQuery; // deletes itself
    QTimer _queryTransectsPathHeightInfoTimer;
};
