#pragma once

// The base of the landing patterns that end a mission: a final approach (a loiter down to an
// altitude around a circle, or a plain waypoint), a straight leg from the point where the track
// leaves the circle (the loiter tangent point) to the landing point, and the land item. It keeps the
// three points consistent whenever a point moves or a fact changes, generates the mission items,
// reads and writes the JSON keys both patterns share, and recognises a pattern again among the raw
// items of a loaded or downloaded mission. It holds the facts both patterns have, made from the
// subclass's metadata file and settings group; the subclasses own their further facts, the land
// item and the flight-path segments.
//
// Geometry: metres, degrees clockwise from north, on QGeoCoordinate's sphere. A clockwise loiter
// has its centre to the right of the final track.
//
// Threading: GUI thread only.

#include "ComplexMissionItem.h"
#include "Fact.h"
#include "FactMetaData.h"

#include <functional>

class QmlObjectListModel;

class LandingComplexItem : public ComplexMissionItem
{
    Q_OBJECT
    Q_PROPERTY(Fact* finalApproachAltitude READ finalApproachAltitude CONSTANT)
    Q_PROPERTY(Fact* useDoChangeSpeed READ useDoChangeSpeed CONSTANT)
    Q_PROPERTY(Fact* finalApproachSpeed READ finalApproachSpeed CONSTANT)
    Q_PROPERTY(Fact* loiterRadius READ loiterRadius CONSTANT)
    Q_PROPERTY(Fact* landingAltitude READ landingAltitude CONSTANT)
    Q_PROPERTY(Fact* landingHeading READ landingHeading CONSTANT)
    Q_PROPERTY(Fact* landingDistance READ landingDistance CONSTANT)
    Q_PROPERTY(Fact* loiterClockwise READ loiterClockwise CONSTANT)
    Q_PROPERTY(Fact* useLoiterToAlt READ useLoiterToAlt CONSTANT)
    Q_PROPERTY(Fact* stopTakingPhotos READ stopTakingPhotos CONSTANT)
    Q_PROPERTY(Fact* stopTakingVideo READ stopTakingVideo CONSTANT)
    Q_PROPERTY(QGeoCoordinate finalApproachCoordinate READ finalApproachCoordinate WRITE setFinalApproachCoordinate
            NOTIFY finalApproachCoordinateChanged)
    Q_PROPERTY(QGeoCoordinate loiterTangentCoordinate READ loiterTangentCoordinate NOTIFY
            loiterTangentCoordinateChanged)
    Q_PROPERTY(QGeoCoordinate landingCoordinate READ landingCoordinate WRITE setLandingCoordinate NOTIFY
            landingCoordinateChanged)
    Q_PROPERTY(bool altitudesAreRelative READ altitudesAreRelative WRITE setAltitudesAreRelative NOTIFY
            altitudesAreRelativeChanged)
    Q_PROPERTY(bool landingCoordSet MEMBER _landingCoordSet NOTIFY landingCoordSetChanged)

public:
    // The facts' metadata comes from metaDataFile (this item's own copy); their settings group
    // keeps the operator's last values per pattern.
    LandingComplexItem(
        PlanItemContext* masterController, bool flyView, const QString& metaDataFile, const char* settingsGroup);
    ~LandingComplexItem() override;

    Fact* finalApproachAltitude() { return &_finalApproachAltitudeFact; }
    Fact* useDoChangeSpeed() { return &_useDoChangeSpeedFact; }
    Fact* finalApproachSpeed() { return &_finalApproachSpeedFact; }
    Fact* loiterRadius() { return &_loiterRadiusFact; }
    Fact* loiterClockwise() { return &_loiterClockwiseFact; }
    Fact* landingAltitude() { return &_landingAltitudeFact; }
    Fact* landingDistance() { return &_landingDistanceFact; }
    Fact* landingHeading() { return &_landingHeadingFact; }
    Fact* useLoiterToAlt() { return &_useLoiterToAltFact; }
    Fact* stopTakingPhotos() { return &_stopTakingPhotosFact; }
    Fact* stopTakingVideo() { return &_stopTakingVideoFact; }

    QGeoCoordinate finalApproachCoordinate() const { return _finalApproachCoordinate; }
    QGeoCoordinate loiterTangentCoordinate() const { return _loiterTangentCoordinate; }
    QGeoCoordinate landingCoordinate() const { return _landingCoordinate; }
    bool altitudesAreRelative() const { return _altitudesAreRelative; }
    bool landingCoordSet() const { return _landingCoordSet; }

    void setFinalApproachCoordinate(const QGeoCoordinate& coordinate);
    void setLandingCoordinate(const QGeoCoordinate& coordinate);
    void setAltitudesAreRelative(bool altitudesAreRelative);

    // Points the final leg along the takeoff's direction (launch to takeoff); nothing without a
    // takeoff item that has a position.
    Q_INVOKABLE void setLandingHeadingToTakeoffHeading();

    // VisualMissionItem
    bool dirty() const override { return _dirty; }
    void setDirty(bool dirty) override;
    bool isSimpleItem() const override { return false; }
    bool isStandaloneCoordinate() const override { return false; }
    bool specifiesCoordinate() const override { return true; }
    bool specifiesAltitudeOnly() const override { return false; }
    bool exitCoordinateSameAsEntry() const override { return false; }
    QString commandDescription() const override { return tr("Landing Pattern"); }
    QString commandName() const override { return tr("Landing Pattern"); }
    QString abbreviation() const override { return QStringLiteral("L"); }
    QGeoCoordinate coordinate() const override { return _finalApproachCoordinate; }
    QGeoCoordinate exitCoordinate() const override { return _landingCoordinate; }
    double amslEntryAlt() const override;
    double amslExitAlt() const override;
    int sequenceNumber() const override { return _sequenceNumber; }
    void setSequenceNumber(int sequenceNumber) override;
    int lastSequenceNumber() const override;
    ReadyForSaveState readyForSaveState() const override;
    double specifiedFlightSpeed() const override { return qQNaN(); }
    double specifiedGimbalYaw() const override { return qQNaN(); }
    double specifiedGimbalPitch() const override { return qQNaN(); }
    double additionalTimeDelay() const override { return 0; }
    void setCoordinate(const QGeoCoordinate& coordinate) override { setFinalApproachCoordinate(coordinate); }
    void applyNewAltitude(double newAltitude) override;
    void appendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent) override;

    // ComplexMissionItem
    double minAMSLAltitude() const override { return amslExitAlt(); }
    double maxAMSLAltitude() const override { return amslEntryAlt(); }
    double complexDistance() const override;
    double greatestDistanceTo(const QGeoCoordinate& other) const override;

signals:
    void finalApproachCoordinateChanged(QGeoCoordinate coordinate);
    void loiterTangentCoordinateChanged(QGeoCoordinate coordinate);
    void landingCoordinateChanged(QGeoCoordinate coordinate);
    void altitudesAreRelativeChanged(bool altitudesAreRelative);
    void landingCoordSetChanged(bool landingCoordSet);
    // Queued and compressed: a burst of changes rebuilds the segments once.
    void _updateFlightPathSegmentsSignal();

protected slots:
    virtual void _updateFlightPathSegmentsDontCallDirectly() = 0;
    void _recalcFromHeadingAndDistanceChange();
    void _recalcFromCoordinateChange();
    void _setDirty();
    void _recalcFromRadiusChange();
    void _signalLastSequenceNumberChanged();
    void _updateFinalApproachCoodinateAltitudeFromFact();
    void _updateLandingCoodinateAltitudeFromFact();

protected:
    using IsLandItemFunc = std::function<bool(const MissionItem& missionItem)>;
    using CreateItemFunc = std::function<LandingComplexItem*(PlanItemContext* masterController, bool flyView)>;

    virtual void _calcGlideSlope() = 0;
    virtual MissionItem* _createLandItem(int seqNum, bool altRel, double lat, double lon, double alt, QObject* parent)
        = 0;

    // Called once by the subclass constructor, after its facts exist.
    void _init();
    bool _load(const QJsonObject& complexObject, int sequenceNumber, const QString& jsonComplexItemTypeValue,
        bool useDeprecatedRelAltKeys, QString& errorString);
    QJsonObject _save();
    // _save with "version", "type" and "complexItemType".
    QJsonObject _saveWithHeader(const QString& complexItemType, int version);
    static QString _versionNotSupportedText(const QString& complexItemType, double version);
    MissionItem* _createFinalApproachItem(int seqNum, QObject* parent);
    // Replaces the pattern's raw items at the end of the list by one pattern item; the list stays
    // untouched when they do not form one.
    static bool _scanForItems(QmlObjectListModel* visualItems, bool flyView, PlanItemContext* masterController,
        const IsLandItemFunc& isLandItem, const CreateItemFunc& createItem);
    // The frames a pattern's positions may use: altitudes relative to home or above mean sea level.
    static bool _isPatternFrame(int frame);
    // A land item of the command a pattern makes: a pattern frame, params 1 to 3 zero (the
    // subclass judges param 4).
    static bool _isPatternLandItem(const MissionItem& missionItem, int command);
    // Rebuilds the segments with the subclass's legs; the base keeps the collision count and the
    // terrain profile request.
    void _rebuildFlightPathSegments(const std::function<void()>& appendSegments);

    FactMetaDataMap _metaDataMap; // children: this item's own copy
    Fact _landingDistanceFact;
    Fact _finalApproachAltitudeFact;
    Fact _useDoChangeSpeedFact;
    Fact _finalApproachSpeedFact;
    Fact _loiterRadiusFact;
    Fact _loiterClockwiseFact;
    Fact _landingHeadingFact;
    Fact _landingAltitudeFact;
    Fact _useLoiterToAltFact;
    Fact _stopTakingPhotosFact;
    Fact _stopTakingVideoFact;

    int _sequenceNumber = 0;
    bool _dirty = false;
    QGeoCoordinate _finalApproachCoordinate;
    QGeoCoordinate _loiterTangentCoordinate;
    QGeoCoordinate _landingCoordinate;
    bool _landingCoordSet = false;
    bool _ignoreRecalcSignals = false;
    bool _altitudesAreRelative = true;

private:
    void _connectFacts();
    double _plannedHomeAltitudeIfRelative() const;
    bool _loadRelativeAltitudes(const QJsonObject& complexObject, bool useDeprecatedRelAltKeys, QString& errorString);
};
