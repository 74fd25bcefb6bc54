/*
 * Declares a mission item built from an outline polygon, a flight polygon, a camera calculator and
 * six settings. Edits reach it through those objects, and the private slots exist to refresh what
 * is derived from them and to mark the item dirty. The shot count and the scan distance are stored
 * fields that their getters return as they stand, so a change of input shows there only after a
 * recalculation. The route is entered and left at one coordinate and one altitude.
 */
#pragma once

// The structure scan: closed orbits around an outlined structure, the outline offset outward by the
// camera's distance from the faces (for either winding), one orbit per layer from the top down or
// the bottom up, the camera turned to the structure and triggering by distance.
//
// Threading: GUI thread only.

#include "CameraCalc.h"
#include "ComplexMissionItem.h"
#include "KVXMapPolygon.h"

// A forward declaration is enough for the pointers held here. A source file that uses its members
// or converts it to Fact* must include SettingsFact.h.
class SettingsFact;

// A property marked CONSTANT hands QML a pointer that stays the same for the item's life; the
// object behind it announces its own changes. The derived numbers and the problem text are plain
// values, so each needs its NOTIFY signal or bindings would go stale.
class StructureScanComplexItem : public ComplexMissionItem
{
    Q_OBJECT
    Q_PROPERTY(CameraCalc* cameraCalc READ cameraCalc CONSTANT)
    Q_PROPERTY(Fact* entranceAlt READ entranceAlt CONSTANT)
    Q_PROPERTY(Fact* structureHeight READ structureHeight CONSTANT)
    Q_PROPERTY(Fact* scanBottomAlt READ scanBottomAlt CONSTANT)
    Q_PROPERTY(Fact* layers READ layers CONSTANT)
    Q_PROPERTY(Fact* gimbalPitch READ gimbalPitch CONSTANT)
    Q_PROPERTY(Fact* startFromTop READ startFromTop CONSTANT)
    Q_PROPERTY(KVXMapPolygon* structurePolygon READ structurePolygon CONSTANT)
    Q_PROPERTY(KVXMapPolygon* flightPolygon READ flightPolygon CONSTANT)
    Q_PROPERTY(double bottomFlightAlt READ bottomFlightAlt NOTIFY bottomFlightAltChanged)
    Q_PROPERTY(double topFlightAlt READ topFlightAlt NOTIFY topFlightAltChanged)
    Q_PROPERTY(int cameraShots READ cameraShots NOTIFY cameraShotsChanged)
    Q_PROPERTY(double timeBetweenShots READ timeBetweenShots NOTIFY timeBetweenShotsChanged)
    Q_PROPERTY(QString flightPolygonProblem READ flightPolygonProblem NOTIFY flightPolygonProblemChanged)

public:
    static const QString name;
    static const QString settingsGroup;
    static const QString jsonComplexItemTypeValue;
    static constexpr int jsonVersion = 3;

    StructureScanComplexItem(PlanItemContext* masterController, bool flyView, const QString& kmlOrShpFile);

    // Points into this item: the caller must not delete it or keep it longer than the item lives.
    // The same holds for both polygon getters below.
    CameraCalc* cameraCalc() { return &_cameraCalc; }
    Fact* entranceAlt() const;
    Fact* structureHeight() const;
    Fact* scanBottomAlt() const;
    Fact* layers() const;
    Fact* gimbalPitch() const;
    Fact* startFromTop() const;
    KVXMapPolygon* structurePolygon() { return &_structurePolygon; }
    KVXMapPolygon* flightPolygon() { return &_flightPolygon; }
    double bottomFlightAlt() const;
    double topFlightAlt() const;
    // Layer k's altitude above the planned home.
    double layerAltitude(int layer) const;
    int cameraShots() const { return _cameraShots; }
    double timeBetweenShots() const;
    int startVertex() const { return _startVertexIndex; }
    // Why there is no orbit for the outline (an offset outline that crosses itself); empty when none.
    QString flightPolygonProblem() const { return _flightPolygonProblem; }

    Q_INVOKABLE void rotateEntryPoint();

    // VisualMissionItem
    bool dirty() const override { return _dirty; }
    bool isSimpleItem() const override { return false; }
    bool isStandaloneCoordinate() const override { return false; }
    bool specifiesCoordinate() const override { return true; }
    bool specifiesAltitudeOnly() const override { return false; }
    QString commandDescription() const override;
    QString commandName() const override;
    QString abbreviation() const override { return QStringLiteral("S"); }
    QGeoCoordinate coordinate() const override;
    // An orbit closes on the vertex where it began, so the exit is the entry. This, amslExitAlt()
    // and exitCoordinateSameAsEntry() state one fact and must change together.
    QGeoCoordinate exitCoordinate() const override { return coordinate(); }
    double amslEntryAlt() const override;
    double amslExitAlt() const override { return amslEntryAlt(); }
    int sequenceNumber() const override { return _sequenceNumber; }
    // NaN says that this item sets no speed, whereas 0 would read as a real one. Test for it with
    // qIsNaN(), since NaN compares unequal even to itself.
    double specifiedFlightSpeed() const override { return qQNaN(); }
    double specifiedGimbalYaw() const override { return qQNaN(); }
    double specifiedGimbalPitch() const override;
    bool exitCoordinateSameAsEntry() const override { return true; }
    void setMissionFlightStatus(MissionFlightStatus& missionFlightStatus) override;
    void setDirty(bool dirty) override;
    // The argument is dropped, with no signal and no dirty mark, although specifiesCoordinate() is
    // true.
    void setCoordinate(const QGeoCoordinate& coordinate) override { Q_UNUSED(coordinate) }
    void setSequenceNumber(int sequenceNumber) override;
    int lastSequenceNumber() const override;
    void save(QJsonArray& planItems) override;
    QString mapVisualQML() const override { return QStringLiteral("StructureScanMapVisual.qml"); }
    void appendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent) override;
    void applyNewAltitude(double newAltitude) override;
    // Adds no waiting time, as the photos are triggered by distance along the orbit.
    double additionalTimeDelay() const override { return 0; }
    ReadyForSaveState readyForSaveState() const override;

    // ComplexMissionItem
    QString patternName() const override { return name; }
    double minAMSLAltitude() const override;
    double maxAMSLAltitude() const override;
    double complexDistance() const override { return _scanDistance; }
    bool load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString) override;
    double greatestDistanceTo(const QGeoCoordinate& other) const override;

signals:
    void cameraShotsChanged(int cameraShots);
    void timeBetweenShotsChanged();
    void bottomFlightAltChanged();
    void topFlightAltChanged();
    void flightPolygonProblemChanged();
    // Queued and compressed: one segment rebuild follows a burst of edits.
    void _updateFlightPathSegmentsSignal();

protected slots:
    void _segmentTerrainCollisionChanged(bool terrainCollision) override;

private slots:
    void _setDirty();
    void _polygonDirtyChanged(bool dirty);
    void _flightPathChanged();
    void _updateCoordinateAltitudes();
    void _rebuildFlightPolygon();
    void _recalcCameraShots();
    void _recalcLayerInfo();
    void _updateLastSequenceNumber();
    void _updateGimbalPitch();
    void _signalTopBottomAltChanged();
    void _recalcScanDistance();
    void _updateWizardMode();
    // Ask for a rebuild by emitting _updateFlightPathSegmentsSignal(); a direct call would run
    // once per edit and lose the compression.
    void _updateFlightPathSegmentsDontCallDirectly();

private:
    void _connectSegmentTriggers();
    double _homeAltitude() const;
    double _flownGimbalPitch() const;
    double _closedPerimeter() const;
    void _setFlightPolygonProblem(const QString& problem);
    // The most layers whose mission items still fit in 16-bit sequence numbers.
    int _maxLayers() const;

    int _sequenceNumber = 0;
    // Held by value, like the flight polygon and the camera calculator: they are destroyed with
    // the item, in reverse order of declaration, so the calculator goes first.
    KVXMapPolygon _structurePolygon;
    KVXMapPolygon _flightPolygon;
    int _startVertexIndex = 0;
    double _scanDistance = 0;
    int _cameraShots = 0;
    double _flightStatusSpeed = 0; // m/s; 0 until a flight status arrives, so no photo interval yet
    bool _dirty = false;
    QString _flightPolygonProblem;
    CameraCalc _cameraCalc;
    // These six pointers start as null, so they must be set before a getter or slot uses the
    // facts.
    SettingsFact* _scanBottomAltFact = nullptr;
    SettingsFact* _structureHeightFact = nullptr;
    SettingsFact* _layersFact = nullptr;
    SettingsFact* _gimbalPitchFact = nullptr;
    SettingsFact* _startFromTopFact = nullptr;
    SettingsFact* _entranceAltFact = nullptr;
};
