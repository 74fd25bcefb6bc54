#pragma once

// The one process-wide owner of the twenty settings groups, and the operator's unit settings as the
// fact system's unit translators read them. Created by the first call of instance() with every
// group pointer null; init() creates the groups, the units group first because every other group's
// metadata chooses its unit translators from it while its file is read.
//
// The core plugin must exist before init() (KVXCorePlugin::instance()), so that its group visibility
// and setting filters apply to the groups built here.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include "FactUnitsProvider.h"

#include <QtCore/QObject>

class UnitsSettings;
class ADSBVehicleManagerSettings;
class APMMavlinkStreamRateSettings;
class AppSettings;
class AutoConnectSettings;
class BatteryIndicatorSettings;
class BrandImageSettings;
class MavlinkActionsSettings;
class FirmwareUpgradeSettings;
class FlightMapSettings;
class FlightModeSettings;
class FlyViewSettings;
class GimbalControllerSettings;
class MapsSettings;
class OfflineMapsSettings;
class PlanViewSettings;
class RemoteIDSettings;
class RTKSettings;
class VideoSettings;
class Viewer3DSettings;

Q_MOC_INCLUDE("ADSBVehicleManagerSettings.h")
Q_MOC_INCLUDE("APMMavlinkStreamRateSettings.h")
Q_MOC_INCLUDE("AppSettings.h")
Q_MOC_INCLUDE("AutoConnectSettings.h")
Q_MOC_INCLUDE("BatteryIndicatorSettings.h")
Q_MOC_INCLUDE("BrandImageSettings.h")
Q_MOC_INCLUDE("FirmwareUpgradeSettings.h")
Q_MOC_INCLUDE("FlightMapSettings.h")
Q_MOC_INCLUDE("FlightModeSettings.h")
Q_MOC_INCLUDE("FlyViewSettings.h")
Q_MOC_INCLUDE("GimbalControllerSettings.h")
Q_MOC_INCLUDE("MapsSettings.h")
Q_MOC_INCLUDE("MavlinkActionsSettings.h")
Q_MOC_INCLUDE("OfflineMapsSettings.h")
Q_MOC_INCLUDE("PlanViewSettings.h")
Q_MOC_INCLUDE("RTKSettings.h")
Q_MOC_INCLUDE("RemoteIDSettings.h")
Q_MOC_INCLUDE("UnitsSettings.h")
Q_MOC_INCLUDE("VideoSettings.h")
Q_MOC_INCLUDE("Viewer3DSettings.h")

class SettingsManager : public QObject, public FactUnitsProvider
{
    Q_OBJECT

    Q_PROPERTY(ADSBVehicleManagerSettings* adsbVehicleManagerSettings READ adsbVehicleManagerSettings CONSTANT)
    Q_PROPERTY(APMMavlinkStreamRateSettings* apmMavlinkStreamRateSettings READ apmMavlinkStreamRateSettings CONSTANT)
    Q_PROPERTY(AppSettings* appSettings READ appSettings CONSTANT)
    Q_PROPERTY(AutoConnectSettings* autoConnectSettings READ autoConnectSettings CONSTANT)
    Q_PROPERTY(BatteryIndicatorSettings* batteryIndicatorSettings READ batteryIndicatorSettings CONSTANT)
    Q_PROPERTY(BrandImageSettings* brandImageSettings READ brandImageSettings CONSTANT)
    Q_PROPERTY(MavlinkActionsSettings* mavlinkActionsSettings READ mavlinkActionsSettings CONSTANT)
    Q_PROPERTY(FirmwareUpgradeSettings* firmwareUpgradeSettings READ firmwareUpgradeSettings CONSTANT)
    Q_PROPERTY(FlightMapSettings* flightMapSettings READ flightMapSettings CONSTANT)
    Q_PROPERTY(FlightModeSettings* flightModeSettings READ flightModeSettings CONSTANT)
    Q_PROPERTY(FlyViewSettings* flyViewSettings READ flyViewSettings CONSTANT)
    Q_PROPERTY(GimbalControllerSettings* gimbalControllerSettings READ gimbalControllerSettings CONSTANT)
    Q_PROPERTY(MapsSettings* mapsSettings READ mapsSettings CONSTANT)
    Q_PROPERTY(OfflineMapsSettings* offlineMapsSettings READ offlineMapsSettings CONSTANT)
    Q_PROPERTY(PlanViewSettings* planViewSettings READ planViewSettings CONSTANT)
    Q_PROPERTY(RemoteIDSettings* remoteIDSettings READ remoteIDSettings CONSTANT)
    Q_PROPERTY(RTKSettings* rtkSettings READ rtkSettings CONSTANT)
    Q_PROPERTY(UnitsSettings* unitsSettings READ unitsSettings CONSTANT)
    Q_PROPERTY(VideoSettings* videoSettings READ videoSettings CONSTANT)
    Q_PROPERTY(Viewer3DSettings* viewer3DSettings READ viewer3DSettings CONSTANT)

public:
    // Normally reached through instance(); tests build their own.
    explicit SettingsManager(QObject* parent = nullptr);
    ~SettingsManager() override;

    // Created on the first call; destroyed with the application object, after which a call creates
    // a new one; null once the process has begun to exit.
    static SettingsManager* instance();

    // Creates the groups; once.
    void init();

    static void registerQmlTypes();

    uint unitsSetting(FactMetaData::UnitClass unitClass) const override;

    ADSBVehicleManagerSettings* adsbVehicleManagerSettings() const { return _adsbVehicleManagerSettings; }
    APMMavlinkStreamRateSettings* apmMavlinkStreamRateSettings() const { return _apmMavlinkStreamRateSettings; }
    AppSettings* appSettings() const { return _appSettings; }
    AutoConnectSettings* autoConnectSettings() const { return _autoConnectSettings; }
    BatteryIndicatorSettings* batteryIndicatorSettings() const { return _batteryIndicatorSettings; }
    BrandImageSettings* brandImageSettings() const { return _brandImageSettings; }
    MavlinkActionsSettings* mavlinkActionsSettings() const { return _mavlinkActionsSettings; }
    FirmwareUpgradeSettings* firmwareUpgradeSettings() const { return _firmwareUpgradeSettings; }
    FlightMapSettings* flightMapSettings() const { return _flightMapSettings; }
    FlightModeSettings* flightModeSettings() const { return _flightModeSettings; }
    FlyViewSettings* flyViewSettings() const { return _flyViewSettings; }
    GimbalControllerSettings* gimbalControllerSettings() const { return _gimbalControllerSettings; }
    MapsSettings* mapsSettings() const { return _mapsSettings; }
    OfflineMapsSettings* offlineMapsSettings() const { return _offlineMapsSettings; }
    PlanViewSettings* planViewSettings() const { return _planViewSettings; }
    RemoteIDSettings* remoteIDSettings() const { return _remoteIDSettings; }
    RTKSettings* rtkSettings() const { return _rtkSettings; }
    UnitsSettings* unitsSettings() const { return _unitsSettings; }
    VideoSettings* videoSettings() const { return _videoSettings; }
    Viewer3DSettings* viewer3DSettings() const { return _viewer3DSettings; }

private:
    UnitsSettings* _unitsSettings = nullptr; // child
    ADSBVehicleManagerSettings* _adsbVehicleManagerSettings = nullptr; // child
    APMMavlinkStreamRateSettings* _apmMavlinkStreamRateSettings = nullptr; // child
    AppSettings* _appSettings = nullptr; // child
    AutoConnectSettings* _autoConnectSettings = nullptr; // child
    BatteryIndicatorSettings* _batteryIndicatorSettings = nullptr; // child
    BrandImageSettings* _brandImageSettings = nullptr; // child
    MavlinkActionsSettings* _mavlinkActionsSettings = nullptr; // child
    FirmwareUpgradeSettings* _firmwareUpgradeSettings = nullptr; // child
    FlightMapSettings* _flightMapSettings = nullptr; // child
    FlightModeSettings* _flightModeSettings = nullptr; // child
    FlyViewSettings* _flyViewSettings = nullptr; // child
    GimbalControllerSettings* _gimbalControllerSettings = nullptr; // child
    MapsSettings* _mapsSettings = nullptr; // child
    OfflineMapsSettings* _offlineMapsSettings = nullptr; // child
    PlanViewSettings* _planViewSettings = nullptr; // child
    RemoteIDSettings* _remoteIDSettings = nullptr; // child
    RTKSettings* _rtkSettings = nullptr; // child
    VideoSettings* _videoSettings = nullptr; // child
    Viewer3DSettings* _viewer3DSettings = nullptr; // child
};
