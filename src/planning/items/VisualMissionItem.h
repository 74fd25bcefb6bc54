/*
 * Gives QML and the mission controller one QObject interface to plan entries of different kinds.
 * Values worked out from outside, such as distance or azimuth, come in through setters and are
 * kept in fields here; values that depend on the kind of item are pure virtuals the subclass
 * answers, and it emits the inherited signals when they change. The terrain height takes a longer
 * path: a move starts a timer, the timer leads to a query, and the answer arrives later in a slot,
 * so the height can lag behind the coordinate.
 */
#pragma once

// The base of every entry of the plan's item list: the mission settings item, simple and takeoff
// items and the pattern items. It keeps what all of them share (current-item marks, the parent and
// child items, the per-leg values the mission controller computes, a bounding cube) and the terrain
// height under the item's coordinate, asked 500 ms after the last move. Subclasses answer the
// virtual operations through which the controller and QML reach them.
//
// Threading: GUI thread only.

#include "KVXGeoBoundingCube.h"
#include "QmlObjectListModel.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>

#include <limits>

// Forward declarations are enough for types used here only through pointers, references or
// QPointer. The bounding cube, the child list and the timer are held by value and so need their
// full headers above.
class FlightPathSegment;
class MissionItem;
class PlanItemContext;
class QJsonArray;
class TerrainAtCoordinateQuery;
class Vehicle;
struct MissionFlightStatus;

// Abstract, and as a QObject not copyable: items are passed by pointer, and a concrete subclass
// has to implement each pure virtual below.
class VisualMissionItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool homePosition READ homePosition CONSTANT)
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(double amslEntryAlt READ amslEntryAlt NOTIFY amslEntryAltChanged)
    Q_PROPERTY(double terrainAltitude READ terrainAltitude NOTIFY terrainAltitudeChanged)
    Q_PROPERTY(QGeoCoordinate exitCoordinate READ exitCoordinate NOTIFY exitCoordinateChanged)
    Q_PROPERTY(double amslExitAlt READ amslExitAlt NOTIFY amslExitAltChanged)
    Q_PROPERTY(bool exitCoordinateSameAsEntry READ exitCoordinateSameAsEntry NOTIFY exitCoordinateSameAsEntryChanged)
    Q_PROPERTY(QString commandDescription READ commandDescription NOTIFY commandDescriptionChanged)
    Q_PROPERTY(QString commandName READ commandName NOTIFY commandNameChanged)
    Q_PROPERTY(QString abbreviation READ abbreviation NOTIFY abbreviationChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(bool isCurrentItem READ isCurrentItem WRITE setIsCurrentItem NOTIFY isCurrentItemChanged)
    Q_PROPERTY(bool hasCurrentChildItem READ hasCurrentChildItem WRITE setHasCurrentChildItem NOTIFY
            hasCurrentChildItemChanged)
    Q_PROPERTY(int sequenceNumber READ sequenceNumber WRITE setSequenceNumber NOTIFY sequenceNumberChanged)
    Q_PROPERTY(int lastSequenceNumber READ lastSequenceNumber NOTIFY lastSequenceNumberChanged)
    Q_PROPERTY(bool specifiesCoordinate READ specifiesCoordinate NOTIFY specifiesCoordinateChanged)
    Q_PROPERTY(bool isStandaloneCoordinate READ isStandaloneCoordinate NOTIFY isStandaloneCoordinateChanged)
    Q_PROPERTY(bool specifiesAltitudeOnly READ specifiesAltitudeOnly NOTIFY specifiesAltitudeOnlyChanged)
    Q_PROPERTY(bool isSimpleItem READ isSimpleItem NOTIFY isSimpleItemChanged)
    Q_PROPERTY(bool isTakeoffItem READ isTakeoffItem NOTIFY isTakeoffItemChanged)
    Q_PROPERTY(bool isLandCommand READ isLandCommand NOTIFY isLandCommandChanged)
    Q_PROPERTY(bool isSurveyItem READ isSurveyItem CONSTANT)
    Q_PROPERTY(QString editorQml MEMBER _editorQml CONSTANT)
    Q_PROPERTY(QString mapVisualQML READ mapVisualQML CONSTANT)
    Q_PROPERTY(double specifiedFlightSpeed READ specifiedFlightSpeed NOTIFY specifiedFlightSpeedChanged)
    Q_PROPERTY(double specifiedGimbalYaw READ specifiedGimbalYaw NOTIFY specifiedGimbalYawChanged)
    Q_PROPERTY(double specifiedGimbalPitch READ specifiedGimbalPitch NOTIFY specifiedGimbalPitchChanged)
    Q_PROPERTY(double specifiedVehicleYaw READ specifiedVehicleYaw NOTIFY specifiedVehicleYawChanged)
    Q_PROPERTY(double missionGimbalYaw READ missionGimbalYaw NOTIFY missionGimbalYawChanged)
    Q_PROPERTY(double missionVehicleYaw READ missionVehicleYaw NOTIFY missionVehicleYawChanged)
    Q_PROPERTY(bool flyView READ flyView CONSTANT)
    Q_PROPERTY(bool wizardMode READ wizardMode WRITE setWizardMode NOTIFY wizardModeChanged)
    Q_PROPERTY(int previousVTOLMode READ previousVTOLMode WRITE setPreviousVTOLMode NOTIFY previousVTOLModeChanged)
    Q_PROPERTY(PlanItemContext* masterController READ masterController CONSTANT)
    Q_PROPERTY(ReadyForSaveState readyForSaveState READ readyForSaveState NOTIFY readyForSaveStateChanged)
    Q_PROPERTY(VisualMissionItem* parentItem READ parentItem WRITE setParentItem NOTIFY parentItemChanged)
    Q_PROPERTY(QmlObjectListModel* childItems READ childItems CONSTANT)
    Q_PROPERTY(KVXGeoBoundingCube* boundingCube READ boundingCube NOTIFY boundingCubeChanged)
    Q_PROPERTY(double altDifference READ altDifference WRITE setAltDifference NOTIFY altDifferenceChanged)
    Q_PROPERTY(double altPercent READ altPercent WRITE setAltPercent NOTIFY altPercentChanged)
    Q_PROPERTY(double terrainPercent READ terrainPercent WRITE setTerrainPercent NOTIFY terrainPercentChanged)
    Q_PROPERTY(bool terrainCollision READ terrainCollision WRITE setTerrainCollision NOTIFY terrainCollisionChanged)
    Q_PROPERTY(double azimuth READ azimuth WRITE setAzimuth NOTIFY azimuthChanged)
    Q_PROPERTY(double distance READ distance WRITE setDistance NOTIFY distanceChanged)
    Q_PROPERTY(
        double distanceFromStart READ distanceFromStart WRITE setDistanceFromStart NOTIFY distanceFromStartChanged)

public:
    // The base class answers ReadyForSave, so a subclass that waits for terrain or can be
    // incomplete must override readyForSaveState() and emit readyForSaveStateChanged() when its
    // answer changes, or QML bindings keep the old state.
    enum ReadyForSaveState {
        ReadyForSave = 0,
        NotReadyForSaveTerrain = 1, // still waiting for terrain heights
        NotReadyForSaveData = 2, // the item's own data is incomplete
    };
    // Must follow the enum's definition. It puts the names into the meta-object, so the property
    // of this type can be compared by name in QML.
    Q_ENUM(ReadyForSaveState)

    static constexpr int terrainQueryDelayMs = 500;

    // The context is the item's QObject parent.
    VisualMissionItem(PlanItemContext* masterController, bool flyView);
    // Virtual through QObject, so an item deleted by its QObject parent still runs the subclass
    // destructor and releases its members.
    ~VisualMissionItem() override;

    // The property is CONSTANT and has no notify signal, so the flag has to hold its final value
    // before QML first reads it.
    bool homePosition() const { return _homePositionSpecialCase; }
    // NaN until a height is known. Test it with std::isnan(): a comparison such as altitude < 100
    // is simply false for NaN and would pass for a real answer.
    double terrainAltitude() const { return _terrainAltitude; }
    bool isCurrentItem() const { return _isCurrentItem; }
    bool hasCurrentChildItem() const { return _hasCurrentChildItem; }
    double missionGimbalYaw() const { return _missionGimbalYaw; }
    double missionVehicleYaw() const { return _missionVehicleYaw; }
    bool flyView() const { return _flyView; }
    bool wizardMode() const { return _wizardMode; }
    int previousVTOLMode() const { return _previousVTOLMode; }
    PlanItemContext* masterController() const { return _masterController; }
    Vehicle* controllerVehicle() const;
    // The parent in the plan's item tree, not QObject::parent(), which is the context and decides
    // when the item is deleted.
    VisualMissionItem* parentItem() const { return _parentItem; }
    // Points at a member, so the pointer is valid exactly as long as the item is and must not be
    // deleted by the caller.
    QmlObjectListModel* childItems() { return &_childItems; }
    double altDifference() const { return _altDifference; }
    double altPercent() const { return _altPercent; }
    double terrainPercent() const { return _terrainPercent; }
    // Patterns answer for their own path.
    virtual bool terrainCollision() const { return _terrainCollision; }
    double azimuth() const { return _azimuth; }
    double distance() const { return _distance; }
    double distanceFromStart() const { return _distanceFromStart; }
    // Borrowed, and null until a segment is set. The raw pointer does not clear itself when the
    // segment is destroyed.
    FlightPathSegment* simpleFlightPathSegment() const { return _simpleFlightPathSegment; }

    void setIsCurrentItem(bool isCurrentItem);
    void setHasCurrentChildItem(bool hasCurrentChildItem);
    void setWizardMode(bool wizardMode);
    void setPreviousVTOLMode(int previousVTOLMode);
    void setParentItem(VisualMissionItem* parentItem);
    // Not virtual, unlike the reader: on a subclass that overrides terrainCollision(), the value
    // stored here is not necessarily the one read back.
    void setTerrainCollision(bool terrainCollision);
    void setAltDifference(double altDifference);
    void setAltPercent(double altPercent);
    void setTerrainPercent(double terrainPercent);
    void setAzimuth(double azimuth);
    void setDistance(double distance);
    void setDistanceFromStart(double distanceFromStart);
    // For C++ callers only, as the property has no WRITE. The mission gimbal yaw has no such
    // setter because it comes in through setMissionFlightStatus().
    void setMissionVehicleYaw(double missionVehicleYaw);
    // Only replaces the pointer: no signal is emitted and the former segment is not freed. Whoever
    // destroys a segment must first set another one or null here.
    void setSimpleFlightPathSegment(FlightPathSegment* segment) { _simpleFlightPathSegment = segment; }

    // The base keeps a _dirty flag but leaves the answer to the subclass, which may have to
    // combine the flag with the state of objects it holds.
    virtual bool dirty() const = 0;
    // Pure, while the three kind tests below default to false: each concrete item has to decide
    // this one, and only takeoff, land and survey items need to override the others.
    virtual bool isSimpleItem() const = 0;
    virtual bool isTakeoffItem() const { return false; }
    virtual bool isLandCommand() const { return false; }
    // Exposed as CONSTANT, so an override must give the same answer for the whole life of the
    // item; the takeoff and land tests have notify signals and may change.
    virtual bool isSurveyItem() const { return false; }
    // Not flown through (a region of interest, say): path and distance computations skip it.
    virtual bool isStandaloneCoordinate() const = 0;
    virtual bool specifiesCoordinate() const = 0;
    virtual bool specifiesAltitudeOnly() const = 0;
    virtual QString commandDescription() const = 0;
    virtual QString commandName() const = 0;
    virtual QString abbreviation() const = 0;
    virtual QGeoCoordinate coordinate() const = 0;
    virtual QGeoCoordinate exitCoordinate() const = 0;
    virtual double amslEntryAlt() const = 0;
    virtual double amslExitAlt() const = 0;
    virtual int sequenceNumber() const = 0;
    // NaN when the item sets none.
    virtual double specifiedFlightSpeed() const = 0;
    virtual double specifiedGimbalYaw() const = 0;
    virtual double specifiedGimbalPitch() const = 0;
    // NaN stands for "no yaw set" because 0 is a real heading, north. A subclass that can set a
    // yaw overrides this and emits specifiedVehicleYawChanged().
    virtual double specifiedVehicleYaw() const { return std::numeric_limits<double>::quiet_NaN(); }
    // Returns a writable pointer to the member; changing the cube through it bypasses
    // _setBoundingCube(). An override may return a cube of its own, so read the cube through this
    // method and not through the field.
    virtual KVXGeoBoundingCube* boundingCube() { return &_boundingCube; }
    // Takes the gimbal yaw and VTOL mode in force when the item is reached; subclasses call it first.
    virtual void setMissionFlightStatus(MissionFlightStatus& missionFlightStatus);
    virtual bool exitCoordinateSameAsEntry() const = 0;
    virtual void setDirty(bool dirty) = 0;
    virtual void setCoordinate(const QGeoCoordinate& coordinate) = 0;
    virtual void setSequenceNumber(int sequenceNumber) = 0;
    // One entry can stand for several mission items. An entry that starts at 5 and appends three
    // of them takes 5, 6 and 7, so this gives 7 and the next entry starts at 8. A change in the
    // number of appended items therefore shifts the entries that follow.
    virtual int lastSequenceNumber() const = 0;
    virtual ReadyForSaveState readyForSaveState() const { return ReadyForSave; }
    // Appends the item's JSON object(s) to the mission's "items" array.
    virtual void save(QJsonArray& missionItems) = 0;
    // Read through a CONSTANT property, so the answer should not vary with the item's state.
    virtual QString mapVisualQML() const = 0;
    // Appends the item's mission items in sequence order, each made with the given parent.
    virtual void appendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent) = 0;
    virtual void applyNewAltitude(double newAltitude) = 0;
    // Seconds the item adds to the flight (a hold time, say).
    virtual double additionalTimeDelay() const = 0;

signals:
    // The base has no field for the item's own coordinate, so the subclass that stores it has to
    // emit this when the item moves.
    void coordinateChanged(const QGeoCoordinate& coordinate);
    void amslEntryAltChanged(double alt);
    void terrainAltitudeChanged(double terrainAltitude);
    void exitCoordinateChanged(const QGeoCoordinate& exitCoordinate);
    void amslExitAltChanged(double alt);
    void exitCoordinateSameAsEntryChanged(bool exitCoordinateSameAsEntry);
    void commandDescriptionChanged();
    void commandNameChanged();
    void abbreviationChanged();
    void dirtyChanged(bool dirty);
    void isCurrentItemChanged(bool isCurrentItem);
    void hasCurrentChildItemChanged(bool hasCurrentChildItem);
    void sequenceNumberChanged(int sequenceNumber);
    void lastSequenceNumberChanged(int sequenceNumber);
    void specifiesCoordinateChanged();
    void isStandaloneCoordinateChanged();
    void specifiesAltitudeOnlyChanged();
    void isSimpleItemChanged();
    void isTakeoffItemChanged();
    void isLandCommandChanged();
    void specifiedFlightSpeedChanged();
    void specifiedGimbalYawChanged();
    void specifiedGimbalPitchChanged();
    void specifiedVehicleYawChanged();
    void missionGimbalYawChanged(double missionGimbalYaw);
    void missionVehicleYawChanged(double missionVehicleYaw);
    void wizardModeChanged(bool wizardMode);
    void previousVTOLModeChanged();
    void readyForSaveStateChanged();
    void parentItemChanged(VisualMissionItem* parentItem);
    void boundingCubeChanged();
    void altDifferenceChanged(double altDifference);
    void altPercentChanged(double altPercent);
    void terrainPercentChanged(double terrainPercent);
    void terrainCollisionChanged(bool terrainCollision);
    void azimuthChanged(double azimuth);
    void distanceChanged(double distance);
    void distanceFromStartChanged(double distanceFromStart);
    // This signal and the next are not the NOTIFY of a property, so no QML binding is evaluated
    // again because of them; they serve explicit connections.
    void additionalTimeDelayChanged();
    void currentVTOLModeChanged();

protected slots:
    // These slots take no argument, so signals with other parameters can be connected to them. The
    // public signals of nearly the same name carry the altitude and differ by the missing
    // underscore.
    void _amslEntryAltChanged();
    void _amslExitAltChanged();

private slots:
    // Split from the slot below so that a drag does not ask for each position it passes. With
    // moves at 0, 200 and 400 ms, the delay counts from the last one and a single question goes
    // out at about 900 ms.
    void _updateTerrainAltitude();
    void _reallyUpdateTerrainAltitude();
    void _terrainDataReceived(bool success, const QList<double>& heights);

protected:
    void _setBoundingCube(const KVXGeoBoundingCube& boundingCube);
    // Drops the question in flight: its answer would belong to a coordinate the item has left.
    void _forgetTerrainQuery();

    // Const, which is what lets the property be CONSTANT. It must be set in the constructor's
    // initializer list, as must _masterController.
    const bool _flyView;
    bool _isCurrentItem = false;
    bool _hasCurrentChildItem = false;
    bool _dirty = false;
    bool _homePositionSpecialCase = false; // only the mission settings item sets it
    bool _wizardMode = false;
    double _terrainAltitude = std::numeric_limits<double>::quiet_NaN(); // AMSL under coordinate()
    double _altDifference = 0;
    double _altPercent = 0;
    // Starts as NaN, unlike _altPercent, so that "not known" can be told from a real 0 percent.
    double _terrainPercent = std::numeric_limits<double>::quiet_NaN();
    bool _terrainCollision = false;
    double _azimuth = 0;
    double _distance = 0;
    double _distanceFromStart = 0;
    // Exposed directly as a CONSTANT member, so a subclass should fill it in while it is being
    // constructed; QML is not told of a later change.
    QString _editorQml;
    double _missionGimbalYaw = std::numeric_limits<double>::quiet_NaN();
    double _missionVehicleYaw = std::numeric_limits<double>::quiet_NaN();
    int _previousVTOLMode = 0; // VehicleClass_t in force before this item: 1 fixed wing, 2 multirotor
    // The pointer is fixed but the context it points to is not const. Items still alive when the
    // context goes are deleted from its QObject destructor, after the derived part has ended, so
    // an item's destructor must not call into the context.
    PlanItemContext* const _masterController;
    FlightPathSegment* _simpleFlightPathSegment = nullptr; // the controller's
    // Not owned and not cleared by itself, so it has to be reset before the parent item is
    // destroyed.
    VisualMissionItem* _parentItem = nullptr;
    KVXGeoBoundingCube _boundingCube;
    QmlObjectListModel _childItems;
    // Held by value, so it ends with the item and cannot fire for one that is gone.
    QTimer _updateTerrainTimer;

private:
    // Takes the field by reference, so one helper can serve several double setters. Some of these
    // fields hold NaN, which is unequal even to itself: a plain != would count NaN replaced by NaN
    // as a change.
    bool _setDouble(double& member, double value);

    // QPointer turns null once the query has deleted itself, so test it before use; a raw pointer
    // would be left dangling.
    QPointer<TerrainAtCoordinateQuery> _currentTerrainAtCoordinateQuery; // deletes itself
    QGeoCoordinate _terrainCoordinate; // the position terrainAltitude is for (or is being asked for)
    double _lastLatTerrainQuery = 0;
    double _lastLonTerrainQuery = 0;
};
