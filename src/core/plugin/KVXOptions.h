/*
 * Answers each option through a virtual getter with a fixed default, so a plain KVXOptions needs
 * no configuration at all. QML reaches the getters through the properties, and C++ code can call
 * them directly. A binding does not track changes of a CONSTANT property, so an override of such a
 * getter must give the same value for the life of the object; for a NOTIFY property the overriding
 * class must emit the signal itself when its value changes. The Fly view's switches sit in a
 * separate object that the constructor makes and flyView() hands out.
 */
#pragma once

// The core plugin's read-only option set: mostly switches that the QML views read. A derived
// plugin changes them by overriding the getters; the base never emits the change signals.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QColor>

class KVXFlyViewOptions;
// The class is only forward declared here, but moc's generated code needs the full type behind the
// pointer property flyView. This pulls the header into that generated code alone, so files that
// include this one do not depend on it.
Q_MOC_INCLUDE("KVXFlyViewOptions.h")

class KVXOptions : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool combineSettingsAndSetup READ combineSettingsAndSetup CONSTANT)
    Q_PROPERTY(double toolbarHeightMultiplier READ toolbarHeightMultiplier CONSTANT)
    Q_PROPERTY(bool enablePlanViewSelector READ enablePlanViewSelector CONSTANT)
    Q_PROPERTY(bool showMissionStatus READ showMissionStatus CONSTANT)
    Q_PROPERTY(QUrl preFlightChecklistUrl READ preFlightChecklistUrl CONSTANT)
    Q_PROPERTY(bool showSensorCalibrationAccel READ showSensorCalibrationAccel NOTIFY showSensorCalibrationAccelChanged)
    Q_PROPERTY(bool showSensorCalibrationAirspeed READ showSensorCalibrationAirspeed NOTIFY
            showSensorCalibrationAirspeedChanged)
    Q_PROPERTY(
        bool showSensorCalibrationCompass READ showSensorCalibrationCompass NOTIFY showSensorCalibrationCompassChanged)
    Q_PROPERTY(bool showSensorCalibrationGyro READ showSensorCalibrationGyro NOTIFY showSensorCalibrationGyroChanged)
    Q_PROPERTY(bool showSensorCalibrationLevel READ showSensorCalibrationLevel NOTIFY showSensorCalibrationLevelChanged)
    Q_PROPERTY(bool allowJoystickSelection READ allowJoystickSelection NOTIFY allowJoystickSelectionChanged)
    Q_PROPERTY(bool checkFirmwareVersion READ checkFirmwareVersion CONSTANT)
    Q_PROPERTY(bool disableVehicleConnection READ disableVehicleConnection CONSTANT)
    Q_PROPERTY(bool guidedActionsRequireRCRSSI READ guidedActionsRequireRCRSSI CONSTANT)
    Q_PROPERTY(bool missionWaypointsOnly READ missionWaypointsOnly NOTIFY missionWaypointsOnlyChanged)
    Q_PROPERTY(bool multiVehicleEnabled READ multiVehicleEnabled NOTIFY multiVehicleEnabledChanged)
    Q_PROPERTY(bool sensorsHaveFixedOrientation READ sensorsHaveFixedOrientation CONSTANT)
    Q_PROPERTY(bool showFirmwareUpgrade READ showFirmwareUpgrade NOTIFY showFirmwareUpgradeChanged)
    Q_PROPERTY(
        bool showMissionAbsoluteAltitude READ showMissionAbsoluteAltitude NOTIFY showMissionAbsoluteAltitudeChanged)
    Q_PROPERTY(bool showOfflineMapExport READ showOfflineMapExport NOTIFY showOfflineMapExportChanged)
    Q_PROPERTY(bool showOfflineMapImport READ showOfflineMapImport NOTIFY showOfflineMapImportChanged)
    Q_PROPERTY(bool showPX4LogTransferOptions READ showPX4LogTransferOptions CONSTANT)
    Q_PROPERTY(bool showSimpleMissionStart READ showSimpleMissionStart NOTIFY showSimpleMissionStartChanged)
    Q_PROPERTY(bool wifiReliableForCalibration READ wifiReliableForCalibration CONSTANT)
    Q_PROPERTY(bool enableSaveMainWindowPosition READ enableSaveMainWindowPosition CONSTANT)
    Q_PROPERTY(QStringList surveyBuiltInPresetNames READ surveyBuiltInPresetNames CONSTANT)
    Q_PROPERTY(bool useMobileFileDialog READ useMobileFileDialog CONSTANT)
    Q_PROPERTY(QString firmwareUpgradeSingleURL READ firmwareUpgradeSingleURL CONSTANT)
    Q_PROPERTY(float devicePixelRatio READ devicePixelRatio NOTIFY devicePixelRatioChanged)
    Q_PROPERTY(float devicePixelDensity READ devicePixelDensity NOTIFY devicePixelDensityChanged)
    Q_PROPERTY(KVXFlyViewOptions* flyView READ flyView CONSTANT)

public:
    // Makes the Fly view object even for a derived class that overrides flyView(). Overrides are
    // not active yet while this runs, so no option may be read here in the hope of a derived
    // value.
    explicit KVXOptions(QObject* parent = nullptr);

    virtual bool combineSettingsAndSetup() const { return false; }
    // 1.0 is the neutral factor: a height of 40 multiplied by it stays 40, where an override of
    // 1.5 would give 60.
    virtual double toolbarHeightMultiplier() const { return 1.0; }
    virtual bool enablePlanViewSelector() const { return true; }
    virtual bool showMissionStatus() const { return true; }
    virtual QUrl preFlightChecklistUrl() const
    {
        // The text already carries a scheme, so fromUserInput() keeps it as a qrc URL and does not
        // have to guess between a file path and a web address. An override that passes a bare path
        // here would depend on that guess.
        return QUrl::fromUserInput(QStringLiteral("qrc:/qml/PreFlightCheckList.qml"));
    }
    // No reader in the system.
    virtual QColor defaultLightColor() const { return QColor(Qt::white); }
    // Neither colour is declared as a property, so QML cannot read them by name.
    virtual QColor defaultDarkColor() const { return QColor(Qt::black); }
    virtual bool showSensorCalibrationAccel() const { return true; }
    virtual bool showSensorCalibrationAirspeed() const { return true; }
    virtual bool showSensorCalibrationCompass() const { return true; }
    virtual bool showSensorCalibrationGyro() const { return true; }
    virtual bool showSensorCalibrationLevel() const { return true; }
    virtual bool allowJoystickSelection() const { return true; }
    virtual bool checkFirmwareVersion() const { return true; }
    virtual bool disableVehicleConnection() const { return false; }
    virtual bool guidedActionsRequireRCRSSI() const { return false; }
    virtual bool missionWaypointsOnly() const { return false; }
    virtual bool multiVehicleEnabled() const { return true; }
    virtual bool sensorsHaveFixedOrientation() const { return false; }
    virtual bool showFirmwareUpgrade() const { return true; }
    virtual bool showMissionAbsoluteAltitude() const { return true; }
    virtual bool showOfflineMapExport() const { return true; }
    virtual bool showOfflineMapImport() const { return true; }
    virtual bool showPX4LogTransferOptions() const { return true; }
    virtual bool showSimpleMissionStart() const { return false; }
    virtual bool wifiReliableForCalibration() const { return false; }
    virtual bool enableSaveMainWindowPosition() const { return true; }
    // A QStringList has no separate null state: without presets a reader gets a list of length 0
    // and can loop over it unchecked.
    virtual QStringList surveyBuiltInPresetNames() const { return QStringList(); }
    virtual bool useMobileFileDialog() const { return false; }
    // Arrives in QML as an empty string, so a reader has to test for emptiness to learn that no
    // URL is set.
    virtual QString firmwareUpgradeSingleURL() const { return QString(); }
    // Both pixel getters answer a constant 0 and query no screen. A reader that scales by the
    // value needs a test for 0 first, since multiplying by it gives 0 and dividing by it gives
    // infinity.
    virtual float devicePixelRatio() const { return 0.0f; }
    virtual float devicePixelDensity() const { return 0.0f; }
    // Returns the same object on each call, which the CONSTANT property relies on. An override
    // must likewise return one lasting object and not a new one per call.
    virtual KVXFlyViewOptions* flyView() const { return _flyViewOptions; }

signals:
    void showSensorCalibrationAccelChanged(bool show);
    void showSensorCalibrationAirspeedChanged(bool show);
    void showSensorCalibrationCompassChanged(bool show);
    void showSensorCalibrationGyroChanged(bool show);
    void showSensorCalibrationLevelChanged(bool show);
    void allowJoystickSelectionChanged(bool allow);
    void missionWaypointsOnlyChanged(bool missionWaypointsOnly);
    void multiVehicleEnabledChanged(bool multiVehicleEnabled);
    void showFirmwareUpgradeChanged(bool show);
    // From here on the signals carry no argument, unlike those above. Bindings work with both
    // forms, because QML reads the getter again and does not use the signal's argument.
    void showMissionAbsoluteAltitudeChanged();
    void showOfflineMapExportChanged();
    void showOfflineMapImportChanged();
    void showSimpleMissionStartChanged();
    void devicePixelRatioChanged();
    void devicePixelDensityChanged();

private:
    KVXFlyViewOptions* _flyViewOptions = nullptr; // kept for the life of the process
};
