/*
 * Builds the fixed-wing mode list and answers generic requests from it. The constructor installs
 * the modes and fills a parameter rename table that is shared by every instance, and later calls
 * only read that table. Requests arrive as shared mode numbers and leave as Plane's own custom
 * mode numbers, so the constants used in the list and in the translation must stay the same.
 */
#include "ArduPlaneFirmwarePlugin.h"

namespace {

// A function-local static is created on first use, so the table exists whenever a constructor
// runs, whatever the order of static initialisation.
FirmwarePlugin::remapParamNameMajorVersionMap_t& remapTable()
{
    static FirmwarePlugin::remapParamNameMajorVersionMap_t table;
    return table;
}

void fillRemapTable()
{
    // The initialiser of a local static runs once per process, so constructing a second plugin
    // does not fill the table again.
    static const bool filled = [] {
        // Indexed by major, then minor version. The key is the newer parameter name, the value the
        // one older firmware used.
        FirmwarePlugin::remapParamNameMap_t& v310 = remapTable()[3][10];
        v310[QStringLiteral("BATT_ARM_VOLT")] = QStringLiteral("ARMING_VOLT_MIN");
        v310[QStringLiteral("BATT2_ARM_VOLT")] = QStringLiteral("ARMING_VOLT2_MIN");
        return true;
    }();
    Q_UNUSED(filled)
}

constexpr uint32_t planeAuto = 10;
constexpr uint32_t planeRtl = 11;
constexpr uint32_t planeGuided = 15;

} // namespace

ArduPlaneFirmwarePlugin::ArduPlaneFirmwarePlugin()
    : _loiterName(tr("Loiter"))
    , _stabilizeName(tr("Stabilize"))
{
    // The third value of each row is the custom mode number. Number 9 is not in the list.
    const FlightModeList list = {
        { tr("Manual"), 0, 0, true, true, true, true },
        { tr("Circle"), 0, 1, true, true, true, true },
        { _stabilizeName, 0, 2, true, true, true, true },
        { tr("Training"), 0, 3, true, true, true, true },
        { tr("Acro"), 0, 4, true, true, true, true },
        { tr("FBW A"), 0, 5, true, true, true, true },
        { tr("FBW B"), 0, 6, true, true, true, true },
        { tr("Cruise"), 0, 7, true, true, true, true },
        { tr("Autotune"), 0, 8, true, true, true, true },
        { tr("Auto"), 0, planeAuto, true, true, true, true },
        { tr("RTL"), 0, planeRtl, true, true, true, true },
        { _loiterName, 0, 12, true, true, true, true },
        { tr("Takeoff"), 0, 13, true, true, true, true },
        { tr("Avoid ADSB"), 0, 14, true, true, true, true },
        { tr("Guided"), 0, planeGuided, true, true, true, true },
        { tr("Initializing"), 0, 16, true, true, true, true },
        { tr("QuadPlane Stabilize"), 0, 17, true, true, true, true },
        { tr("QuadPlane Hover"), 0, 18, true, true, true, true },
        { tr("QuadPlane Loiter"), 0, 19, true, true, true, true },
        { tr("QuadPlane Land"), 0, 20, true, true, true, true },
        { tr("QuadPlane RTL"), 0, 21, true, true, true, true },
        { tr("QuadPlane AutoTune"), 0, 22, true, true, true, true },
        { tr("QuadPlane Acro"), 0, 23, true, true, true, true },
        { tr("Thermal"), 0, 24, true, true, true, true },
        { tr("Loiter to QLand"), 0, 25, true, true, true, true },
        { tr("Autoland"), 0, 26, true, true, true, true },
    };
    _installModes(list, true, true);
    fillRemapTable();
}

ArduPlaneFirmwarePlugin::~ArduPlaneFirmwarePlugin() = default;

// Turns sharedAutoMode into 10, for example. A shared mode without a Plane counterpart gives
// noCustomMode, which callers must check for.
uint32_t ArduPlaneFirmwarePlugin::firmwareCustomMode(uint32_t modeNumber) const
{
    switch (modeNumber) {
    case sharedAutoMode:
        return planeAuto;
    case sharedGuidedMode:
        return planeGuided;
    case sharedRtlMode:
    case sharedSmartRtlMode: // Plane has no Smart RTL: its RTL stands in
        return planeRtl;
    default:
        return noCustomMode;
    }
}

QString ArduPlaneFirmwarePlugin::pauseFlightMode() const
{
    return _loiterName;
}

QString ArduPlaneFirmwarePlugin::stabilizedFlightMode() const
{
    return _modeName(2, _stabilizeName);
}

QString ArduPlaneFirmwarePlugin::offlineEditingParamFile(Vehicle*) const
{
    return QStringLiteral(":/FirmwarePlugin/APM/Plane.OfflineEditing.params");
}

QString ArduPlaneFirmwarePlugin::autoDisarmParameter(Vehicle*) const
{
    return QStringLiteral("LAND_DISARMDELAY");
}

const FirmwarePlugin::remapParamNameMajorVersionMap_t& ArduPlaneFirmwarePlugin::parameterNameRemapTable() const
{
    return remapTable();
}

int ArduPlaneFirmwarePlugin::lastRemapMinorVersion(int majorVersion) const
{
    // Must match the highest minor version filled in above: 3 gives 10, while 4 gives -1 because
    // the table has no entries for it.
    return majorVersion == 3 ? 10 : -1;
}

void ArduPlaneFirmwarePlugin::refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList)
{
    // The flags are set before the merge so that the merged modes carry them. They are the same
    // two values the constructor passes to _installModes.
    _setFlags(modeList, true, true);
    mergeAvailableFlightModes(vehicle, modeList);
}
