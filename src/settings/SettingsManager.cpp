/*
 * Brings the settings up in two phases: construction registers the manager as the unit provider,
 * and init() builds the groups as its children. Between the two, group getters return null and
 * unit queries get the built-in defaults. Once the units group exists, the same queries read its
 * facts. The _unitsSettings pointer therefore serves both as the mark that init() has run and as
 * the switch between defaults and stored choices.
 */
#include "SettingsManager.h"

#include "ADSBVehicleManagerSettings.h"
#include "APMMavlinkStreamRateSettings.h"
#include "AppSettings.h"
#include "AutoConnectSettings.h"
#include "BatteryIndicatorSettings.h"
#include "BrandImageSettings.h"
#include "FirmwareUpgradeSettings.h"
#include "FlightMapSettings.h"
#include "FlightModeSettings.h"
#include "FlyViewSettings.h"
#include "GimbalControllerSettings.h"
#include "KVXProcessWide.h"
#include "MapsSettings.h"
#include "MavlinkActionsSettings.h"
#include "OfflineMapsSettings.h"
#include "PlanViewSettings.h"
#include "RTKSettings.h"
#include "RemoteIDSettings.h"
#include "UnitsSettings.h"
#include "VideoSettings.h"
#include "Viewer3DSettings.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(SettingsManagerLog, "kvx.settings.settingsmanager")

SettingsManager::SettingsManager(QObject* parent)
    : QObject(parent)
{
    // The manager is handed to QML as an object, and the QML engine must not take over its
    // lifetime.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // Before any group exists, so every metadata built from now on sees the unit settings.
    FactUnitsProvider::setProvider(this);
}

SettingsManager::~SettingsManager()
{
    // Another manager built later may have registered itself in the meantime; its registration has
    // to survive the end of this one.
    if (FactUnitsProvider::provider() == this) {
        FactUnitsProvider::setProvider(nullptr);
    }
    // The groups are children; they go with the QObject destructor, after the provider is removed.
    _unitsSettings = nullptr;
}

SettingsManager* SettingsManager::instance()
{
    return KVXProcessWide<SettingsManager>::instance();
}

void SettingsManager::init()
{
    // A second call must not replace the groups, because callers may already hold pointers to them
    // and their facts.
    if (_unitsSettings) {
        return;
    }
    qCDebug(SettingsManagerLog) << "Creating the settings groups";
    // The pointer is assigned only after the constructor returns, so a unit query made while this
    // group is being built still gets the defaults. Keep this line ahead of the other groups.
    _unitsSettings = new UnitsSettings(this);
    _adsbVehicleManagerSettings = new ADSBVehicleManagerSettings(this);
    _apmMavlinkStreamRateSettings = new APMMavlinkStreamRateSettings(this);
    _appSettings = new AppSettings(this);
    _autoConnectSettings = new AutoConnectSettings(this);
    _batteryIndicatorSettings = new BatteryIndicatorSettings(this);
    _brandImageSettings = new BrandImageSettings(this);
    _mavlinkActionsSettings = new MavlinkActionsSettings(this);
    _firmwareUpgradeSettings = new FirmwareUpgradeSettings(this);
    _flightMapSettings = new FlightMapSettings(this);
    _flightModeSettings = new FlightModeSettings(this);
    _flyViewSettings = new FlyViewSettings(this);
    _gimbalControllerSettings = new GimbalControllerSettings(this);
    _mapsSettings = new MapsSettings(this);
    _offlineMapsSettings = new OfflineMapsSettings(this);
    _planViewSettings = new PlanViewSettings(this);
    _remoteIDSettings = new RemoteIDSettings(this);
    _rtkSettings = new RTKSettings(this);
    _videoSettings = new VideoSettings(this);
    _viewer3DSettings = new Viewer3DSettings(this);
}

void SettingsManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<SettingsManager>(
        "Korvane.SettingsManager", 1, 0, "SettingsManager", QStringLiteral("Reference only"));
}

// The first query for a unit class creates the matching fact, which loads its stored value; later
// queries read the cached fact. The result is the enumerator's number, for example 4 when the
// speed unit is knots.
uint SettingsManager::unitsSetting(FactMetaData::UnitClass unitClass) const
{
    if (!_unitsSettings) {
        return FactUnitsProvider::defaultSetting(unitClass);
    }
    switch (unitClass) {
    case FactMetaData::UnitHorizontalDistance:
        return _unitsSettings->horizontalDistanceUnits()->rawValue().toUInt();
    case FactMetaData::UnitVerticalDistance:
        return _unitsSettings->verticalDistanceUnits()->rawValue().toUInt();
    case FactMetaData::UnitArea:
        return _unitsSettings->areaUnits()->rawValue().toUInt();
    case FactMetaData::UnitSpeed:
        return _unitsSettings->speedUnits()->rawValue().toUInt();
    case FactMetaData::UnitTemperature:
        return _unitsSettings->temperatureUnits()->rawValue().toUInt();
    case FactMetaData::UnitWeight:
        return _unitsSettings->weightUnits()->rawValue().toUInt();
    }
    // Reached only when unitClass matches none of the cases above.
    return FactUnitsProvider::defaultSetting(unitClass);
}
