#pragma once

// What a firmware plugin keeps for one vehicle. Plugin objects serve every vehicle of their kind at
// once, so anything that differs between two such vehicles lives here, owned by the vehicle (its
// QObject parent), never in the plugin: what the vehicle has told about its commands, and the
// flight modes the vehicle itself reported (its standard modes), which would otherwise replace the
// offer of every other vehicle sharing the plugin.
//
// Threading: GUI thread only.

#include "FlightModeEntry.h"

#include <QtCore/QMap>
#include <QtCore/QObject>

class FirmwarePluginInstanceData : public QObject
{
    Q_OBJECT

public:
    enum CommandSupportedResult {
        CommandSupported,
        CommandUnsupported,
        CommandSupportUnknown,
    };
    Q_ENUM(CommandSupportedResult)

    explicit FirmwarePluginInstanceData(QObject* parent = nullptr);
    ~FirmwarePluginInstanceData() override;

    // What the firmware family is known to do with a command before this vehicle has answered it.
    virtual CommandSupportedResult commandSupport(int command) const;

    // MAV_CMD -> what this vehicle's acknowledgements have shown.
    QMap<int, CommandSupportedResult> commandSupportedMap;

    // The modes this vehicle reported, merged with the plugin's names; used instead of the
    // plugin's own table once hasOwnFlightModes is set.
    bool hasOwnFlightModes = false;
    FlightModeList availableFlightModes;
    FlightModeCustomModeMap customModeNames;

signals:
    // The vehicle's own modes changed what it offers (emitted by the plugin's merge).
    void availableFlightModesChanged();
};
