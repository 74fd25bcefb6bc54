/*
 * Supplies the ground vehicle's modes, its mode number translation and its old parameter names.
 * Construction installs the mode list and fills a process-wide rename table, which the later
 * queries hand out unchanged. Names needed again after construction are kept as members and reused
 * in the list, so an answer such as the pause mode matches an installed mode exactly.
 */
#include "ArduRoverFirmwarePlugin.h"

#include "KVXAppServices.h"

namespace {

// Both the filling code and parameterNameRemapTable go through this accessor, so they work on one
// table.
FirmwarePlugin::remapParamNameMajorVersionMap_t& remapTable()
{
    static FirmwarePlugin::remapParamNameMajorVersionMap_t table;
    return table;
}

void fillRemapTable()
{
    // Runs on the first construction only. The bool exists just to give the static something to
    // initialise.
    static const bool filled = [] {
        FirmwarePlugin::remapParamNameMap_t& v35 = remapTable()[3][5];
        v35[QStringLiteral("BATT_ARM_VOLT")] = QStringLiteral("ARMING_VOLT_MIN");
        v35[QStringLiteral("BATT2_ARM_VOLT")] = QStringLiteral("ARMING_VOLT2_MIN");
        return true;
    }();
    Q_UNUSED(filled)
}

// Used both in the mode list and in firmwareCustomMode. A number changed in one place only would
// make a request select a different mode from the one listed.
constexpr uint32_t roverAuto = 10;
constexpr uint32_t roverRtl = 11;
constexpr uint32_t roverSmartRtl = 12;
constexpr uint32_t roverGuided = 15;

} // namespace

ArduRoverFirmwarePlugin::ArduRoverFirmwarePlugin()
    : _holdName(tr("Hold"))
    , _followName(tr("Follow"))
    , _manualName(tr("Manual"))
{
    // The members are initialised before this body runs, so the list can use them. Numbers 13 and
    // 14 are left out.
    const FlightModeList list = {
        { _manualName, 0, 0, true, true, false, true },
        { tr("Acro"), 0, 1, true, true, false, true },
        { tr("Learning"), 0, 2, true, true, false, true },
        { tr("Steering"), 0, 3, true, true, false, true },
        { _holdName, 0, 4, true, true, false, true },
        { tr("Loiter"), 0, 5, true, true, false, true },
        { _followName, 0, 6, true, true, false, true },
        { tr("Simple"), 0, 7, true, true, false, true },
        { tr("Dock"), 0, 8, true, true, false, true },
        { tr("Circle"), 0, 9, true, true, false, true },
        { tr("Auto"), 0, roverAuto, true, true, false, true },
        { tr("RTL"), 0, roverRtl, true, true, false, true },
        { tr("Smart RTL"), 0, roverSmartRtl, true, true, false, true },
        { tr("Guided"), 0, roverGuided, true, true, false, true },
        { tr("Initializing"), 0, 16, true, true, false, true },
    };
    _installModes(list, false, true);
    fillRemapTable();
}

ArduRoverFirmwarePlugin::~ArduRoverFirmwarePlugin() = default;

// Smart RTL has a mode of its own here, so sharedRtlMode gives 11 and sharedSmartRtlMode gives 12.
uint32_t ArduRoverFirmwarePlugin::firmwareCustomMode(uint32_t modeNumber) const
{
    switch (modeNumber) {
    case sharedAutoMode:
        return roverAuto;
    case sharedGuidedMode:
        return roverGuided;
    case sharedRtlMode:
        return roverRtl;
    case sharedSmartRtlMode:
        return roverSmartRtl;
    default:
        return noCustomMode;
    }
}

QString ArduRoverFirmwarePlugin::pauseFlightMode() const
{
    return _holdName;
}

QString ArduRoverFirmwarePlugin::followFlightMode() const
{
    return _followName;
}

QString ArduRoverFirmwarePlugin::stabilizedFlightMode() const
{
    return _modeName(0, _manualName);
}

bool ArduRoverFirmwarePlugin::supportsNegativeThrust(Vehicle*) const
{
    return true;
}

// Replaces the altitude command with a message to the user: the arguments are ignored and nothing
// is sent to the vehicle.
void ArduRoverFirmwarePlugin::guidedModeChangeAltitude(Vehicle*, double, bool)
{
    KVXAppServices::showAppMessage(QStringLiteral("Change altitude not supported."));
}

QString ArduRoverFirmwarePlugin::offlineEditingParamFile(Vehicle*) const
{
    return QStringLiteral(":/FirmwarePlugin/APM/Rover.OfflineEditing.params");
}

const FirmwarePlugin::remapParamNameMajorVersionMap_t& ArduRoverFirmwarePlugin::parameterNameRemapTable() const
{
    return remapTable();
}

int ArduRoverFirmwarePlugin::lastRemapMinorVersion(int majorVersion) const
{
    // Follows the [3][5] entry above. If a later minor version is added to the table, this number
    // has to rise with it.
    return majorVersion == 3 ? 5 : -1;
}

void ArduRoverFirmwarePlugin::refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList)
{
    // Works on the method's own copy of the list, and before the merge, so the merged modes
    // already have their flags.
    _setFlags(modeList, false, true);
    mergeAvailableFlightModes(vehicle, modeList);
}
