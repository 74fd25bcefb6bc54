#pragma once

// The plan's item for one ordinary mission command (a waypoint, loiter, land, region of interest,
// delay, camera or gimbal command, ...). It wraps one MissionItem and gives the editor an altitude
// with its altitude mode and the command's parameters as facts whose labels, units, ranges and
// choices come from the command metadata for the plan's vehicle. Its camera and speed sections
// append their items behind its own.
//
// Threading: GUI thread only.

#include "Fact.h"
#include "FactMetaData.h"
#include "MissionItem.h"
#include "PlanAltitudeMode.h"
#include "QmlObjectListModel.h"
#include "VisualMissionItem.h"

class CameraSection;
class MissionCmdParamInfo;
class MissionCommandUIInfo;
class QTextStream;
class SpeedSection;

class SimpleMissionItem : public VisualMissionItem
{
    Q_OBJECT
    Q_PROPERTY(QString category READ category NOTIFY commandChanged)
    Q_PROPERTY(bool friendlyEditAllowed READ friendlyEditAllowed NOTIFY friendlyEditAllowedChanged)
    Q_PROPERTY(bool rawEdit READ rawEdit WRITE setRawEdit NOTIFY rawEditChanged)
    Q_PROPERTY(bool specifiesAltitude READ specifiesAltitude NOTIFY commandChanged)
    Q_PROPERTY(Fact* altitude READ altitude CONSTANT)
    Q_PROPERTY(int altitudeMode READ altitudeMode WRITE setAltitudeMode NOTIFY altitudeModeChanged)
    Q_PROPERTY(Fact* amslAltAboveTerrain READ amslAltAboveTerrain CONSTANT)
    Q_PROPERTY(int command READ command WRITE setCommand NOTIFY commandChanged)
    Q_PROPERTY(bool isLoiterItem READ isLoiterItem NOTIFY isLoiterItemChanged)
    Q_PROPERTY(bool showLoiterRadius READ showLoiterRadius NOTIFY showLoiterRadiusChanged)
    Q_PROPERTY(double loiterRadius READ loiterRadius WRITE setLoiterRadius NOTIFY loiterRadiusChanged)
    Q_PROPERTY(QObject* speedSection READ speedSection NOTIFY speedSectionChanged)
    Q_PROPERTY(QObject* cameraSection READ cameraSection NOTIFY cameraSectionChanged)
    Q_PROPERTY(QmlObjectListModel* comboboxFacts READ comboboxFacts CONSTANT)
    Q_PROPERTY(QmlObjectListModel* textFieldFacts READ textFieldFacts CONSTANT)
    Q_PROPERTY(QmlObjectListModel* nanFacts READ nanFacts CONSTANT)

public:
    // A new item (forLoad false: the command's defaults, the default altitude) or one a load() is
    // to fill (forLoad true).
    SimpleMissionItem(PlanItemContext* masterController, bool flyView, bool forLoad);
    // An item as the vehicle sent it: the altitude mode from its frame, no defaults applied.
    SimpleMissionItem(PlanItemContext* masterController, bool flyView, const MissionItem& missionItem);
    ~SimpleMissionItem() override;

    QString category() const;
    bool friendlyEditAllowed() const;
    bool rawEdit() const;
    bool specifiesAltitude() const;
    Fact* altitude() { return &_altitudeFact; }
    int altitudeMode() const { return _altitudeMode; }
    Fact* amslAltAboveTerrain() { return &_amslAltAboveTerrainFact; }
    int command() const { return _missionItem.command(); }
    bool isLoiterItem() const;
    bool showLoiterRadius() const;
    double loiterRadius() const;
    QObject* speedSection() const;
    QObject* cameraSection() const;
    QmlObjectListModel* comboboxFacts() { return &_comboboxFacts; }
    QmlObjectListModel* textFieldFacts() { return &_textFieldFacts; }
    QmlObjectListModel* nanFacts() { return &_nanFacts; }
    MissionItem& missionItem() { return _missionItem; }
    const MissionItem& missionItem() const { return _missionItem; }
    CameraSection* cameraSectionObject() const { return _cameraSection; }
    SpeedSection* speedSectionObject() const { return _speedSection; }

    void setCommand(int command);
    void setAltitudeMode(int altitudeMode);
    void setRawEdit(bool rawEdit);
    void setLoiterRadius(double loiterRadius);
    Q_INVOKABLE void setMapCenterHintForCommandChange(const QGeoCoordinate& mapCenter) { _mapCenterHint = mapCenter; }

    // Folds the camera and speed items that follow this item (from scanIndex on) into its sections.
    bool scanForSections(QmlObjectListModel* visualItems, int scanIndex);

    bool dirty() const override { return _dirty; }
    bool isSimpleItem() const override { return true; }
    bool isLandCommand() const override;
    bool isStandaloneCoordinate() const override;
    bool specifiesCoordinate() const override;
    bool specifiesAltitudeOnly() const override;
    QString commandDescription() const override;
    QString commandName() const override;
    QString abbreviation() const override;
    QGeoCoordinate coordinate() const override;
    QGeoCoordinate exitCoordinate() const override { return coordinate(); }
    double amslEntryAlt() const override;
    double amslExitAlt() const override { return amslEntryAlt(); }
    int sequenceNumber() const override { return _missionItem.sequenceNumber(); }
    double specifiedFlightSpeed() const override;
    double specifiedGimbalYaw() const override;
    double specifiedGimbalPitch() const override;
    double specifiedVehicleYaw() const override;
    void setMissionFlightStatus(MissionFlightStatus& missionFlightStatus) override;
    bool exitCoordinateSameAsEntry() const override { return true; }
    void setDirty(bool dirty) override;
    void setCoordinate(const QGeoCoordinate& coordinate) override;
    void setSequenceNumber(int sequenceNumber) override;
    int lastSequenceNumber() const override;
    ReadyForSaveState readyForSaveState() const override;
    void save(QJsonArray& missionItems) override;
    QString mapVisualQML() const override { return QStringLiteral("SimpleItemMapVisual.qml"); }
    void appendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent) override;
    void applyNewAltitude(double newAltitude) override;
    double additionalTimeDelay() const override;

    // A "SimpleItem" object of a plan file; false with the reason (the item is then unusable).
    virtual bool load(const QJsonObject& json, int sequenceNumber, QString& errorString);
    // One line of a waypoint file.
    virtual bool load(QTextStream& loadStream);

signals:
    void commandChanged(int command);
    void friendlyEditAllowedChanged(bool friendlyEditAllowed);
    void rawEditChanged(bool rawEdit);
    void cameraSectionChanged(QObject* cameraSection);
    void speedSectionChanged(QObject* speedSection);
    void altitudeModeChanged();
    void isLoiterItemChanged();
    void showLoiterRadiusChanged();
    void loiterRadiusChanged(double loiterRadius);

private slots:
    void _setDirty();
    void _sectionDirtyChanged(bool dirty);
    void _sendCommandChanged();
    void _sendCoordinateChanged();
    void _sendFriendlyEditAllowedChanged();
    void _altitudeChanged();
    void _altitudeModeChanged();
    void _terrainAltChanged();
    void _updateLastSequenceNumber();
    void _rebuildFacts();
    void _rebuildTextFieldFacts();
    void _possibleAdditionalTimeDelayChanged();
    void _setDefaultsForCommand();
    void _possibleVehicleYawChanged();
    void _signalIfVTOLTransitionCommand();
    void _possibleRadiusChanged();
    void _commandFactChanged();

private:
    void _rebuildNanFacts();
    void _rebuildComboboxFacts();
    // The command's entry in the command tree, looked up again only when what it depends on
    // changed: the flight path and statistics passes ask every item for it several times.
    const MissionCommandUIInfo* _uiInfo() const;
    // The entry the fact lists follow: the home position's for the home item.
    const MissionCommandUIInfo* _factListUIInfo() const;
    void _initStaticMetaData();
    void _makeConnections();
    void _connectParamSignals();
    void _rebuildSections();
    void _finishLoad();
    // Appends the shown parameters the filter accepts, dressed for the friendly editor.
    void _appendParamFacts(QmlObjectListModel& facts, bool (*accept)(const MissionCmdParamInfo&), bool withChoices);
    // Dresses the fact of a parameter in the metadata of its command entry for the friendly editor.
    Fact* _prepareParamFact(int index, const MissionCmdParamInfo& paramInfo, bool withChoices);
    // The altitude mode a frame stands for; the mode is left alone for a frame of no altitude mode.
    void _altitudeModeFromFrame();
    // Announces the raw-edit state (rawEditChanged) and notes it as announced.
    void _emitRawEditChanged();

    MissionItem _missionItem;
    bool _rawEdit = false;
    // The raw-edit state last announced: it also follows whether the command, frame and
    // auto-continue allow the friendly form, which change without the operator's switch.
    bool _rawEditShown = false;
    bool _rebuildingFacts = false;
    QGeoCoordinate _mapCenterHint;
    SpeedSection* _speedSection = nullptr; // child
    CameraSection* _cameraSection = nullptr; // child
    int _altitudeMode = PlanAltitudeMode::Relative;
    Fact _altitudeFact { 0, QStringLiteral("Altitude"), FactMetaData::valueTypeDouble };
    Fact _amslAltAboveTerrainFact { 0, QStringLiteral("Alt above terrain"), FactMetaData::valueTypeDouble };
    QmlObjectListModel _textFieldFacts { this };
    QmlObjectListModel _nanFacts { this };
    QmlObjectListModel _comboboxFacts { this };
    FactMetaData* _paramMetaData[7] = {}; // children, reused across rebuilds
    FactMetaData* _rawParamMetaData = nullptr; // shared by every item, never freed

    // What _uiInfo found, with what it was found for and the entry's answers the passes ask for.
    struct UIInfoLookup {
        const Vehicle* vehicle = nullptr;
        int firmwareType = -1;
        int vehicleType = -1;
        int vtolMode = -1;
        int command = -1;
        const MissionCommandUIInfo* info = nullptr;
        bool specifiesCoordinate = false;
        bool standaloneCoordinate = false;
    };
    const UIInfoLookup& _lookUpUIInfo() const;
    mutable UIInfoLookup _uiInfoLookup;
};
