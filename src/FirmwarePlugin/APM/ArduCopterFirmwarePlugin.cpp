/*
 * Supplies what is particular to ArduPilot's Copter: its flight modes, its renamed parameters and
 * its answers about the frame. The constructor installs the mode table and fills a rename table
 * shared by all instances. The mode getters then refer to the same numbers and name members as
 * that table, so a mode changed in one place must be changed in the other. Frame questions are
 * answered from the given vehicle, not from state kept in the plugin.
 */
#include "ArduCopterFirmwarePlugin.h"

#include "APMFirmwarePluginInstanceData.h"
#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"

namespace {

// Filled once, by the first construction; parameter name from that version on -> name before it.
FirmwarePlugin::remapParamNameMajorVersionMap_t& remapTable()
{
    // A local static is built on first use, so the table does not depend on the order in which
    // other statics are initialised.
    static FirmwarePlugin::remapParamNameMajorVersionMap_t table;
    return table;
}

void fillRemapTable()
{
    // The initialiser of a local static runs once, even with several plugin instances; the lambda
    // exists to hang the filling on that guarantee.
    static const bool filled = [] {
        FirmwarePlugin::remapParamNameMinorVersionRemapMap_t& major3 = remapTable()[3];
        FirmwarePlugin::remapParamNameMap_t& v36 = major3[6];
        // The key is the newer name: code asks for BATT_AMP_PERVLT, and for firmware before 3.6
        // the name to use is BATT_AMP_PERVOL.
        v36[QStringLiteral("BATT_AMP_PERVLT")] = QStringLiteral("BATT_AMP_PERVOL");
        v36[QStringLiteral("BATT2_AMP_PERVLT")] = QStringLiteral("BATT2_AMP_PERVOL");
        v36[QStringLiteral("BATT_LOW_MAH")] = QStringLiteral("FS_BATT_MAH");
        v36[QStringLiteral("BATT_LOW_VOLT")] = QStringLiteral("FS_BATT_VOLTAGE");
        v36[QStringLiteral("BATT_FS_LOW_ACT")] = QStringLiteral("FS_BATT_ENABLE");
        v36[QStringLiteral("PSC_ACCZ_P")] = QStringLiteral("ACCEL_Z_P");
        v36[QStringLiteral("PSC_ACCZ_I")] = QStringLiteral("ACCEL_Z_I");
        FirmwarePlugin::remapParamNameMap_t& v37 = major3[7];
        v37[QStringLiteral("BATT_ARM_VOLT")] = QStringLiteral("ARMING_VOLT_MIN");
        v37[QStringLiteral("BATT2_ARM_VOLT")] = QStringLiteral("ARMING_VOLT2_MIN");
        // Covers six channels, from RC7_OPTION for CH7_OPT to RC12_OPTION for CH12_OPT.
        for (int channel = 7; channel <= 12; channel++) {
            v37[QStringLiteral("RC%1_OPTION").arg(channel)] = QStringLiteral("CH%1_OPT").arg(channel);
        }
        v37[QStringLiteral("TUNE_MAX")] = QStringLiteral("TUNE_LOW");
        return true;
    }();
    Q_UNUSED(filled)
}

} // namespace

ArduCopterFirmwarePlugin::ArduCopterFirmwarePlugin()
    : _stabilizeName(tr("Stabilize"))
    , _acroName(tr("Acro"))
    , _altHoldName(tr("Altitude Hold"))
    , _autoName(tr("Auto"))
    , _guidedName(tr("Guided"))
    , _loiterName(tr("Loiter"))
    , _rtlName(tr("RTL"))
    , _circleName(tr("Circle"))
    , _landName(tr("Land"))
    , _driftName(tr("Drift"))
    , _sportName(tr("Sport"))
    , _flipName(tr("Flip"))
    , _autotuneName(tr("Autotune"))
    , _posHoldName(tr("Position Hold"))
    , _brakeName(tr("Brake"))
    , _throwName(tr("Throw"))
    , _avoidAdsbName(tr("Avoid ADSB"))
    , _guidedNoGpsName(tr("Guided No GPS"))
    , _smartRtlName(tr("Smart RTL"))
    , _flowHoldName(tr("Flow Hold"))
    , _followName(tr("Follow"))
    , _zigZagName(tr("ZigZag"))
    , _systemIdName(tr("SystemID"))
    , _autoRotateName(tr("AutoRotate"))
    , _autoRtlName(tr("AutoRTL"))
    , _turtleName(tr("Turtle"))
{
    // Pairs Copter's custom mode numbers with the translated names. Numbers 8, 10 and 12 have no
    // entry. Pointing at the members is fine because they are all initialised before this body
    // runs, and it keeps the list and the getters on the same strings.
    const struct {
        uint32_t mode;
        const QString* name;
    } modes[] = {
        { 0, &_stabilizeName },
        { 1, &_acroName },
        { 2, &_altHoldName },
        { 3, &_autoName },
        { 4, &_guidedName },
        { 5, &_loiterName },
        { 6, &_rtlName },
        { 7, &_circleName },
        { 9, &_landName },
        { 11, &_driftName },
        { 13, &_sportName },
        { 14, &_flipName },
        { 15, &_autotuneName },
        { 16, &_posHoldName },
        { 17, &_brakeName },
        { 18, &_throwName },
        { 19, &_avoidAdsbName },
        { 20, &_guidedNoGpsName },
        { 21, &_smartRtlName },
        { 22, &_flowHoldName },
        { 23, &_followName },
        { 24, &_zigZagName },
        { 25, &_systemIdName },
        { 26, &_autoRotateName },
        { 27, &_autoRtlName },
        { 28, &_turtleName },
    };
    FlightModeList list;
    for (const auto& mode : modes) {
        list.append({ *mode.name, 0, mode.mode, true, true, false, true });
    }
    _installModes(list, false, true);
    // Filled during construction, so parameterNameRemapTable cannot hand out an empty table from a
    // finished plugin.
    fillRemapTable();
}

ArduCopterFirmwarePlugin::~ArduCopterFirmwarePlugin() = default;

// The four shared modes have the same numbers in Copter and pass through unchanged. Any other
// number gives noCustomMode, even one that is a Copter mode in the table above.
uint32_t ArduCopterFirmwarePlugin::firmwareCustomMode(uint32_t modeNumber) const
{
    switch (modeNumber) {
    case sharedAutoMode:
    case sharedGuidedMode:
    case sharedRtlMode:
    case sharedSmartRtlMode:
        return modeNumber;
    default:
        return noCustomMode;
    }
}

QString ArduCopterFirmwarePlugin::pauseFlightMode() const
{
    // Pausing means Brake, mode 17. In this and the getters below, the number and the name must
    // come from the same row of the constructor's table.
    return _modeName(17, _brakeName);
}

QString ArduCopterFirmwarePlugin::landFlightMode() const
{
    return _modeName(9, _landName);
}

QString ArduCopterFirmwarePlugin::takeoffFlightModeName() const
{
    // Copter has no takeoff mode in the table; takeoff uses the guided mode.
    return guidedModeName();
}

QString ArduCopterFirmwarePlugin::stabilizedFlightMode() const
{
    return _modeName(0, _stabilizeName);
}

QString ArduCopterFirmwarePlugin::takeControlFlightMode() const
{
    return _modeName(5, _loiterName);
}

QString ArduCopterFirmwarePlugin::followFlightMode() const
{
    return _modeName(23, _followName);
}

void ArduCopterFirmwarePlugin::guidedModeLand(Vehicle* vehicle)
{
    // Landing is done by switching to the Land mode.
    setFlightModeAndWait(vehicle, landFlightMode());
}

bool ArduCopterFirmwarePlugin::coaxialMotors(Vehicle* vehicle) const
{
    // The vehicle's own last "Frame:" text: another Copter's frame says nothing about this one.
    const APMFirmwarePluginInstanceData* const data = instanceData(vehicle);
    // Without instance data, for example before any is attached to the vehicle, the answer is
    // false.
    return data && data->coaxialFrame;
}

bool ArduCopterFirmwarePlugin::xConfigMotors(Vehicle* vehicle) const
{
    // Read without an existence check, so firmware without it is reported missing.
    ParameterManager* const parameters = vehicle->parameterManager();
    Fact* const frame = parameters ? parameters->getParameter(-1, QStringLiteral("FRAME")) : nullptr;
    // Zero gives false and any other frame value true; a missing parameter manager or a null fact
    // also gives false.
    return frame && frame->rawValue().toInt() != 0;
}

QString ArduCopterFirmwarePlugin::offlineEditingParamFile(Vehicle*) const
{
    return QStringLiteral(":/FirmwarePlugin/APM/Copter.OfflineEditing.params");
}

QString ArduCopterFirmwarePlugin::autoDisarmParameter(Vehicle*) const
{
    return QStringLiteral("DISARM_DELAY");
}

const FirmwarePlugin::remapParamNameMajorVersionMap_t& ArduCopterFirmwarePlugin::parameterNameRemapTable() const
{
    // The reference is to the shared static, so it stays valid after this plugin is gone.
    return remapTable();
}

int ArduCopterFirmwarePlugin::lastRemapMinorVersion(int majorVersion) const
{
    // Must match the highest minor version filled in fillRemapTable: entries for 3.8 would need
    // this raised to 8. Other major versions have no renames and give -1.
    return majorVersion == 3 ? 7 : -1;
}

void ArduCopterFirmwarePlugin::refreshAvailableFlightModes(Vehicle* vehicle, FlightModeList modeList)
{
    // The list was passed by value, so the caller's copy is unaffected. The two flags are the ones
    // the constructor gives _installModes, and they are set before the merge so that the vehicle's
    // modes carry them.
    _setFlags(modeList, false, true);
    mergeAvailableFlightModes(vehicle, modeList);
}
