/*
 * Declares the object through which QML reaches application state. The manager getters hand out
 * pointers held as members, and those properties are CONSTANT, so a binding reads the pointer once
 * and follows later changes through the manager's own signals. Flight map centre and zoom, the
 * version check flag and the MAVLink system ID are the writable properties, and each has a change
 * signal to keep bindings current. Map changes are gathered by a timer owned by the instance
 * before they are saved. The remaining calls are invokable methods for settings, logging, geometry
 * and altitude texts.
 */
#pragma once

// The QML singleton "Korvane" of module "Korvane": the views' way to the process-wide managers, a few
// application-wide values, altitude-mode texts, a small persistent key/value store ("KVXQml"), the
// logging switches, and the flight map's last centre and zoom ("FlightMapPosition"), which outlive
// any one instance and are written 1000 ms after the first of a burst of changes.
//
// Creating it creates the managers it hands out, if they do not exist yet.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>

// Forward declarations are enough here because the class only stores and returns pointers, which
// keeps the managers' headers out of every source that includes this one.
class ADSBVehicleManager;
class FactGroup;
class KVXCorePlugin;
class KVXMapEngineManager;
class KVXPalette;
class KVXPositionManager;
class LinkManager;
class MissionCommandTree;
class MultiVehicleManager;
class QmlUnitsConversion;
class SettingsManager;
class VideoManager;

// Qt 6 needs the complete class behind a pointer property to build its metatype. Q_MOC_INCLUDE
// adds the header to the generated moc source alone, so a new pointer property needs both a
// forward declaration above and an entry here.
Q_MOC_INCLUDE("ADSBVehicleManager.h")
Q_MOC_INCLUDE("FactGroup.h")
Q_MOC_INCLUDE("KVXCorePlugin.h")
Q_MOC_INCLUDE("KVXMapEngineManager.h")
Q_MOC_INCLUDE("KVXPalette.h")
Q_MOC_INCLUDE("KVXPositionManager.h")
Q_MOC_INCLUDE("LinkManager.h")
Q_MOC_INCLUDE("MissionCommandTree.h")
Q_MOC_INCLUDE("MultiVehicleManager.h")
Q_MOC_INCLUDE("QmlUnitsConversion.h")
Q_MOC_INCLUDE("SettingsManager.h")
Q_MOC_INCLUDE("VideoManager.h")

class KorvaneQmlGlobal : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(LinkManager* linkManager READ linkManager CONSTANT)
    Q_PROPERTY(MultiVehicleManager* multiVehicleManager READ multiVehicleManager CONSTANT)
    Q_PROPERTY(KVXMapEngineManager* mapEngineManager READ mapEngineManager CONSTANT)
    // The ground position manager (the name is kvxPositionManger, as the views know it).
    Q_PROPERTY(KVXPositionManager* kvxPositionManger READ kvxPositionManger CONSTANT)
    Q_PROPERTY(VideoManager* videoManager READ videoManager CONSTANT)
    Q_PROPERTY(SettingsManager* settingsManager READ settingsManager CONSTANT)
    Q_PROPERTY(ADSBVehicleManager* adsbVehicleManager READ adsbVehicleManager CONSTANT)
    Q_PROPERTY(KVXCorePlugin* corePlugin READ corePlugin CONSTANT)
    Q_PROPERTY(MissionCommandTree* missionCommandTree READ missionCommandTree CONSTANT)
    // The RTK base station's fact group (the GNSS manager is made on the first read).
    Q_PROPERTY(FactGroup* gpsRtk READ gpsRtk CONSTANT)
    Q_PROPERTY(bool airlinkSupported READ airlinkSupported CONSTANT)
    Q_PROPERTY(KVXPalette* globalPalette READ globalPalette CONSTANT)
    Q_PROPERTY(QmlUnitsConversion* unitsConversion READ unitsConversion CONSTANT)
    Q_PROPERTY(bool singleFirmwareSupport READ singleFirmwareSupport CONSTANT)
    Q_PROPERTY(bool singleVehicleSupport READ singleVehicleSupport CONSTANT)
    Q_PROPERTY(bool px4ProFirmwareSupported READ px4ProFirmwareSupported CONSTANT)
    Q_PROPERTY(int apmFirmwareSupported READ apmFirmwareSupported CONSTANT)
    Q_PROPERTY(QGeoCoordinate flightMapPosition READ flightMapPosition WRITE setFlightMapPosition NOTIFY
            flightMapPositionChanged)
    Q_PROPERTY(double flightMapZoom READ flightMapZoom WRITE setFlightMapZoom NOTIFY flightMapZoomChanged)
    Q_PROPERTY(double flightMapInitialZoom MEMBER flightMapInitialZoom CONSTANT)
    Q_PROPERTY(QString parameterFileExtension READ parameterFileExtension CONSTANT)
    Q_PROPERTY(QString missionFileExtension READ missionFileExtension CONSTANT)
    Q_PROPERTY(QString telemetryFileExtension READ telemetryFileExtension CONSTANT)
    Q_PROPERTY(QString kvxVersion READ kvxVersion CONSTANT)
    Q_PROPERTY(double zOrderTopMost MEMBER zOrderTopMost CONSTANT)
    Q_PROPERTY(double zOrderWidgets MEMBER zOrderWidgets CONSTANT)
    Q_PROPERTY(double zOrderMapItems MEMBER zOrderMapItems CONSTANT)
    Q_PROPERTY(double zOrderVehicles MEMBER zOrderVehicles CONSTANT)
    Q_PROPERTY(double zOrderWaypointIndicators MEMBER zOrderWaypointIndicators CONSTANT)
    Q_PROPERTY(double zOrderTrajectoryLines MEMBER zOrderTrajectoryLines CONSTANT)
    Q_PROPERTY(double zOrderWaypointLines MEMBER zOrderWaypointLines CONSTANT)
    Q_PROPERTY(bool isVersionCheckEnabled READ isVersionCheckEnabled WRITE setIsVersionCheckEnabled NOTIFY
            isVersionCheckEnabledChanged)
    Q_PROPERTY(int mavlinkSystemID READ mavlinkSystemID WRITE setMavlinkSystemID NOTIFY mavlinkSystemIDChanged)
    Q_PROPERTY(bool hasAPMSupport READ hasAPMSupport CONSTANT)
    Q_PROPERTY(bool hasMAVLinkInspector READ hasMAVLinkInspector CONSTANT)
    Q_PROPERTY(QString elevationProviderName READ elevationProviderName CONSTANT)
    Q_PROPERTY(QString elevationProviderNotice READ elevationProviderNotice CONSTANT)
    Q_PROPERTY(bool utmspSupported READ utmspSupported CONSTANT)

public:
    // The numbers are written out because they cross into QML and into the int parameters of the
    // altitude-mode text methods below. Inserting a mode in the middle would change the meaning of
    // numbers already held elsewhere.
    enum AltMode {
        AltitudeModeMixed = 0,
        AltitudeModeRelative = 1,
        AltitudeModeAbsolute = 2,
        AltitudeModeCalcAboveTerrain = 3,
        AltitudeModeTerrainFrame = 4,
        AltitudeModeNone = 5,
    };
    // Puts the names in the meta-object, so a view can write Korvane.AltitudeModeRelative instead
    // of 1.
    Q_ENUM(AltMode)

    static constexpr double flightMapInitialZoom = 17.0;
    // Stacking values for the z property of QML items, where a larger number is drawn on top among
    // siblings. From top to bottom the map layers run 50 for map items and waypoint indicators, 49
    // for vehicles, 48 for trajectory lines and 47 for waypoint lines, with widgets at 100 above
    // them all.
    static constexpr double zOrderTopMost = 1000;
    static constexpr double zOrderWidgets = 100;
    static constexpr double zOrderMapItems = 50;
    static constexpr double zOrderVehicles = 49;
    // Equal to zOrderMapItems, so between siblings of these two kinds the order in which they were
    // added decides which is on top.
    static constexpr double zOrderWaypointIndicators = 50;
    static constexpr double zOrderTrajectoryLines = 48;
    static constexpr double zOrderWaypointLines = 47;
    // Length in milliseconds of the window in which map changes share one write. A longer window
    // means fewer writes but more to lose if the process ends abruptly.
    static constexpr int flightMapPositionSaveMsecs = 1000;
    // Both group names are part of where values are stored, so renaming one leaves the values
    // saved under the old name unread.
    static constexpr const char* flightMapPositionGroup = "FlightMapPosition";
    static constexpr const char* globalSettingsGroup = "KVXQml";

    // The QML registration passes no parent, and the engine that asked for the singleton then owns
    // the object and deletes it.
    explicit KorvaneQmlGlobal(QObject* parent = nullptr);
    ~KorvaneQmlGlobal() override;

    QString appName() const;
    // These getters return the stored pointer without a null check. Because they are property
    // reads, QML does not take ownership, whereas a Q_INVOKABLE returning a parentless QObject
    // would hand it to the JavaScript engine for garbage collection.
    LinkManager* linkManager() const { return _linkManager; }
    MultiVehicleManager* multiVehicleManager() const { return _multiVehicleManager; }
    KVXMapEngineManager* mapEngineManager() const { return _mapEngineManager; }
    KVXPositionManager* kvxPositionManger() const { return _positionManager; }
    VideoManager* videoManager() const { return _videoManager; }
    SettingsManager* settingsManager() const { return _settingsManager; }
    ADSBVehicleManager* adsbVehicleManager() const { return _adsbVehicleManager; }
    KVXCorePlugin* corePlugin() const { return _corePlugin; }
    MissionCommandTree* missionCommandTree() const { return _missionCommandTree; }
    FactGroup* gpsRtk() const;
    bool airlinkSupported() const { return false; }
    KVXPalette* globalPalette() const { return _globalPalette; }
    QmlUnitsConversion* unitsConversion() const { return _unitsConversion; }

    // The firmware and vehicle support answers are CONSTANT properties, so bindings do not read
    // them again and a later change of the answer would go unnoticed by loaded views.
    bool singleFirmwareSupport() const;
    bool singleVehicleSupport() const;
    bool px4ProFirmwareSupported() const;
    int apmFirmwareSupported() const;

    // No member of this class holds the centre or the zoom, which is what lets the values survive
    // the deletion of an engine and its instance.
    QGeoCoordinate flightMapPosition() const;
    void setFlightMapPosition(const QGeoCoordinate& coordinate);
    double flightMapZoom() const;
    void setFlightMapZoom(double zoom);

    // The extensions carry no leading dot, so a caller building a file name adds it, as in "plane"
    // + "." + "params".
    QString parameterFileExtension() const { return QStringLiteral("params"); }
    QString missionFileExtension() const { return QStringLiteral("mission"); }
    QString telemetryFileExtension() const { return QStringLiteral("tlog"); }
    QString kvxVersion() const;

    bool isVersionCheckEnabled() const;
    void setIsVersionCheckEnabled(bool enabled);
    int mavlinkSystemID() const;
    void setMavlinkSystemID(int id);

    // A fixed answer, like airlinkSupported and utmspSupported, so views that test it always take
    // the same branch.
    bool hasAPMSupport() const { return true; }
    bool hasMAVLinkInspector() const { return true; }
    QString elevationProviderName() const;
    // The notice is the provider's name itself, so both properties show the same text.
    QString elevationProviderNotice() const { return elevationProviderName(); }
    bool utmspSupported() const { return false; }

    // Flags need the bool pair below. Read through the text pair, a flag would reach JavaScript as
    // a string, and any non-empty string there, even "false", counts as true.
    Q_INVOKABLE void saveGlobalSetting(const QString& key, const QString& value);
    Q_INVOKABLE QString loadGlobalSetting(const QString& key, const QString& defaultValue);
    Q_INVOKABLE void saveBoolGlobalSetting(const QString& key, bool value);
    Q_INVOKABLE bool loadBoolGlobalSetting(const QString& key, bool defaultValue);

    Q_INVOKABLE void deleteAllSettingsNextBoot();
    Q_INVOKABLE void clearDeleteAllSettingsNextBoot();

    Q_INVOKABLE QStringList loggingCategories() const;
    Q_INVOKABLE void setCategoryLoggingOn(const QString& category, bool enable);
    Q_INVOKABLE bool categoryLoggingOn(const QString& category) const;
    Q_INVOKABLE void updateLoggingFilterRules();

    // Line 1 runs from xLine1 to yLine1, line 2 from xLine2 to yLine2. True when the segments cross
    // within both and the crossing is not an end point of line 1.
    Q_INVOKABLE bool linesIntersect(QPointF xLine1, QPointF yLine1, QPointF xLine2, QPointF yLine2) const;

    // The mode arrives as a plain int, so the compiler does not confine it to AltMode's 0 to 5.
    Q_INVOKABLE QString altitudeModeExtraUnits(int altMode) const;
    Q_INVOKABLE QString altitudeModeShortDescription(int altMode) const;

signals:
    // A NOTIFY signal may carry one parameter at most, and it must be the property's new value.
    // QML handlers can use it by the name given here.
    void flightMapPositionChanged(QGeoCoordinate flightMapPosition);
    void flightMapZoomChanged(double flightMapZoom);
    void isVersionCheckEnabledChanged(bool enabled);
    void mavlinkSystemIDChanged(int id);

private slots:
    // The wait is counted from the first change and must not restart on later ones, or a map in
    // steady motion would put off the write for as long as it moves. Changes at 0, 300 and 900 ms
    // thus lead to one write at 1000 ms.
    void _startFlightMapSaveTimer();
    void _saveFlightMapPosition();

private:
    QList<int> _knownFirmwareClasses() const;

    // The managers are process-wide and not owned here, so they must not be deleted with this
    // object: an instance made for another engine may hold the same pointers. Only the two marked
    // as children go with it.
    KVXMapEngineManager* _mapEngineManager = nullptr;
    ADSBVehicleManager* _adsbVehicleManager = nullptr;
    KVXPositionManager* _positionManager = nullptr;
    MissionCommandTree* _missionCommandTree = nullptr;
    VideoManager* _videoManager = nullptr;
    LinkManager* _linkManager = nullptr;
    MultiVehicleManager* _multiVehicleManager = nullptr;
    SettingsManager* _settingsManager = nullptr;
    KVXCorePlugin* _corePlugin = nullptr;
    KVXPalette* _globalPalette = nullptr; // child
    QmlUnitsConversion* _unitsConversion = nullptr; // child
    // Held by value, so it dies with the instance, and a timeout still pending is then dropped.
    QTimer _flightMapSaveTimer;
};
