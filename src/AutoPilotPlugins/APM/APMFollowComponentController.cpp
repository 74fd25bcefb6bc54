/*
 * Creates three settings-backed values from a JSON description and hands them to the page as plain
 * facts. The metadata map is loaded in the initializer list because the constructor body looks up
 * each value's entry in it. The controller is the parent of all three facts, so they go away with
 * it.
 */
#include "APMFollowComponentController.h"

#include "FirmwarePlugin.h"
#include "SettingsFact.h"
#include "Vehicle.h"

APMFollowComponentController::APMFollowComponentController(QObject* parent)
    : FactPanelController(parent)
    , _metaDataMap(
          FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/APMFollowComponent.FactMetaData.json"), this))
{
    const QString group = QLatin1String(settingsGroup);
    _angleFact = new SettingsFact(group, _metaDataMap.value(QStringLiteral("angle")), this);
    _distanceFact = new SettingsFact(group, _metaDataMap.value(QStringLiteral("distance")), this);
    _heightFact = new SettingsFact(group, _metaDataMap.value(QStringLiteral("height")), this);
}

// The conversion from SettingsFact to Fact needs the full class definition, which the header only
// forward-declares; the getters are therefore defined here.
Fact* APMFollowComponentController::angle() const
{
    return _angleFact;
}

Fact* APMFollowComponentController::distance() const
{
    return _distanceFact;
}

Fact* APMFollowComponentController::height() const
{
    return _heightFact;
}

bool APMFollowComponentController::roverFirmware() const
{
    // QObject::inherits compares class names as text at run time, so renaming the plug-in class
    // would make this false without a compile error.
    return _vehicle && _vehicle->firmwarePlugin() && _vehicle->firmwarePlugin()->inherits("ArduRoverFirmwarePlugin");
}
